#include "support/harness.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "app/options.h"
#include "console/key_script.h"
#include "core/flow.h"

namespace quorvale::testing {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("quorvale-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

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

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace quorvale::testing
