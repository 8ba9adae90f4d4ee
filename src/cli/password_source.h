#pragma once
// The password that guards the tools beside the screens: from QUORVALE_PASSWORD, or asked on
// the terminal without echo when standard input is one.
#include <string>
#include <string_view>

namespace quorvale {

// The word as the program's password field leaves it: letters folded to upper case. A word
// that cannot be a password (more than eight characters, or one the field refuses) is a
// CommandError (status 1) that says why.
std::string passwordWord(std::string_view given);

// The word for `caseFile`: QUORVALE_PASSWORD when it is set, else asked on the terminal (Enter
// alone gives the default word, as at the program's prompt). No word (not set and no terminal
// to ask, or nothing typed) is a CommandError (status 1) that says why.
std::string obtainPassword(const std::string& caseFile);

}  // namespace quorvale
