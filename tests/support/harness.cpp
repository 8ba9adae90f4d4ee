#include "support/harness.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "app/main_loop.h"
#include "cli/options.h"
#include "console/key_script.h"
#include "screens/flow/flow.h"

namespace quorvale::testing {

Run runScript(const std::string& script, const RunOptions& options) {
    return runFrom(Target{Screen::ProgramStart}, nullptr, script, options);
}

Run runFrom(Target start, const std::function<void(Session&)>& setup, const std::string& script,
            const RunOptions& options) {
    Run run;
    run.console = std::make_unique<ScriptConsole>(parseKeyScript(script));
    run.session = std::make_unique<Session>(*run.console);
    run.session->settings.defaultPassword = options.defaultPassword;
    run.console->setFixedClock(parseClock(options.clock));
    if (!options.printer.empty())
        run.console->setPrinter(PrinterDestination::parse(options.printer));
    auto* sounds = &run.sounds;
    run.console->setSoundLog([sounds](const std::string& line) { sounds->push_back(line); });
    Session* session = run.session.get();
    run.console->setContextSource([session] { return code(session->run.screenContext); });
    if (setup) setup(*run.session);
    try {
        runFlow(*run.session, start);
        run.end = "program ended";
    } catch (const ScriptExhausted&) {
        run.end = "keys exhausted";
    }
    return run;
}

}  // namespace quorvale::testing
