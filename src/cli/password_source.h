#pragma once
// The password that guards the tools beside the screens: from QUORVALE_PASSWORD, or asked on
// the terminal without echo when standard input is one.
#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

// The word as the program's password field leaves it: letters folded to upper case. Empty when
// the word cannot be a password (more than eight characters, or one the field refuses);
// `problem` then says why.
std::optional<std::string> passwordWord(std::string_view given, std::string& problem);

// The word for `caseFile`: QUORVALE_PASSWORD when it is set, else asked on the terminal (Enter
// alone gives the default word, as at the program's prompt). Empty, with `problem` saying why,
// when there is no word: not set and no terminal to ask, or not a password.
std::optional<std::string> obtainPassword(const std::string& caseFile, std::string& problem);

}  // namespace quorvale
