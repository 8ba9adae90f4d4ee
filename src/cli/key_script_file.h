#pragma once
// Reading the key script of a headless run.
#include <cstddef>
#include <string>

namespace quorvale {

// The largest key script a run reads: a script is held whole before the first key.
inline constexpr std::size_t kKeyScriptLimit = std::size_t{64} << 20;  // 64 MiB

// The bytes of the key script at path ("-": standard input), read as a stream. A folder, a
// read error or a script larger than `limit` is an inputError (CommandError, status 2); nothing
// larger than the limit is ever held.
std::string readKeyScript(const std::string& path, std::size_t limit = kKeyScriptLimit);

}  // namespace quorvale
