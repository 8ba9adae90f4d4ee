#pragma once
// The two ways quorvale runs: headless from a key script, or in the user's terminal.
#include <cstddef>
#include <memory>
#include <string>

#include "app/options.h"
#include "console/console.h"

namespace quorvale {

// The largest key script a run reads: a script is held whole before the first key.
inline constexpr std::size_t kKeyScriptLimit = std::size_t{64} << 20;  // 64 MiB

// The bytes of the key script at path ("-": standard input), read as a stream. A folder, a
// read error or a script larger than `limit` is a UsageError; nothing larger than the limit is
// ever held.
std::string readKeyScript(const std::string& path, std::size_t limit = kKeyScriptLimit);

// Runs the key script of options.keys; returns the exit status. A malformed script throws
// UsageError before the first key is delivered.
int runHeadless(const Options& options);
// Runs in the given terminal console until the program ends.
int runInteractive(const Options& options, std::unique_ptr<Console> console);

}  // namespace quorvale
