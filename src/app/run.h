#pragma once
// The two ways quorvale runs: headless from a key script, or in the user's terminal.
#include <cstddef>
#include <memory>
#include <string>

#include "cli/key_script_file.h"
#include "cli/options.h"
#include "console/console.h"

namespace quorvale {

// Runs the key script of options.keys; returns the exit status. A malformed script throws
// CommandError (status 2) before the first key is delivered.
int runHeadless(const Options& options);
// Runs in the given terminal console until the program ends.
int runInteractive(const Options& options, std::unique_ptr<Console> console);

}  // namespace quorvale
