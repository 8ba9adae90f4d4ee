#include "app/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>

#include "app/default_printer.h"
#include "app/main_loop.h"
#include "cli/key_script_file.h"
#include "console/key_script.h"
#include "console/script_console.h"
#include "console/sound/sound_speaker.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

std::unique_ptr<Speaker> speakerFor(SoundMode mode, const Options& options,
                                    std::function<void()> bell) {
    try {
        return makeSpeaker(mode, options.soundWav, std::move(bell));
    } catch (const std::runtime_error& e) {
        throw inputError(e.what());
    }
}

// A headless run never opens a sound device: its sounds reach only the sound log and the WAV
// file. In the terminal, what the back end does for a beep stays the bell that --sound falls
// back to.
void configureSpeaker(Console& console, const Options& options, bool headless) {
    if (headless) {
        if (options.soundWav) console.setSpeaker(speakerFor(SoundMode::Off, options, {}));
        return;
    }
    std::shared_ptr<Speaker> terminal = console.takeSpeaker();
    auto bell = [terminal] {
        if (terminal) terminal->beep();
    };
    console.setSpeaker(
        speakerFor(soundModeNamed(options.sound).value_or(SoundMode::Auto), options, bell));
}

// The settings both kinds of run share: sound log, speaker, printer, clock.
void configure(Console& console, const Options& options, bool headless,
               std::shared_ptr<std::ofstream>& soundLog) {
    if (options.soundLog) {
        soundLog = std::make_shared<std::ofstream>(*options.soundLog, std::ios::trunc);
        if (!*soundLog) throw inputError("cannot write the sound log " + *options.soundLog);
        console.setSoundLog([log = soundLog](const std::string& line) {
            *log << line << '\n';
            log->flush();
        });
    }
    configureSpeaker(console, options, headless);
    if (options.printer) {
        console.setPrinter(PrinterDestination::parse(*options.printer));
    } else if (!headless) {
        console.setPrinter(defaultPrinter());
    }
    console.setFixedClock(options.clock);
}

}  // namespace

int runHeadless(const Options& options) {
    std::vector<ScriptItem> script;
    try {
        script = parseKeyScript(readKeyScript(*options.keys));
    } catch (const KeyScriptError& e) {
        throw inputError("key script " + *options.keys + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw inputError("key script " + *options.keys + ": too large to hold in memory");
    }
    ScriptConsole console(std::move(script));
    std::ofstream snapshots;
    if (options.snapshots) {
        snapshots.open(*options.snapshots, std::ios::trunc);
        if (!snapshots) throw inputError("cannot write the snapshots " + *options.snapshots);
        console.setSnapshotStream(&snapshots);
    }
    std::shared_ptr<std::ofstream> soundLog;
    configure(console, options, true, soundLog);
    Session session(console);
    session.settings.defaultPassword = options.defaultPassword;
    session.settings.caseFile = options.caseFile;
    console.setContextSource([&session] { return code(session.run.screenContext); });
    try {
        runFlow(session);
        console.finish("program ended");
    } catch (const ScriptExhausted&) {
        console.finish("keys exhausted");
    }
    return 0;
}

int runInteractive(const Options& options, std::unique_ptr<Console> console) {
    std::shared_ptr<std::ofstream> soundLog;
    configure(*console, options, false, soundLog);
    Session session(*console);
    session.settings.defaultPassword = options.defaultPassword;
    session.settings.caseFile = options.caseFile;
    runFlow(session);
    return 0;
}

}  // namespace quorvale
