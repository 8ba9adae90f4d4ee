#pragma once
// Runs the whole program in-process from a key script, in a fresh temporary folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/script_console.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "support/temp_dir.h"

namespace quorvale::testing {

struct RunOptions {
    std::string clock = "1991-03-15T13:05:00";
    std::string defaultPassword = "OPENSAFE";
    std::string printer;  // "" prints to no device
};

struct Run {
    std::unique_ptr<ScriptConsole> console;
    std::unique_ptr<Session> session;
    std::string end;                  // "keys exhausted" or "program ended"
    std::vector<std::string> sounds;  // the sound log
    const ScreenBuffer& screen() const { return console->screen(); }
    int context() const { return code(session->run.screenContext); }
};

// Runs the script in the current directory (use a TempDir) until it ends.
Run runScript(const std::string& script, const RunOptions& options = {});
// The same, starting at `start` after `setup` has prepared the session (a case, a context).
Run runFrom(Target start, const std::function<void(Session&)>& setup, const std::string& script,
            const RunOptions& options = {});

}  // namespace quorvale::testing
