#pragma once
// The personal password that guards the stored cases, kept encoded in record 1 of TAXCASES.
#include <string>
#include <string_view>

namespace quorvale {

struct Session;

// The password prompt; ends in the identification screen, or a full restart after a set-up.
[[noreturn]] void askPassword(Session& s);
// The fixed digest of a word: a blank followed by the decimal digits of a whole number.
std::string encodePassword(std::string_view word);
// Whether a stored name field holds an encoded password (a blank followed by digits only).
bool isEncodedPassword(std::string_view text);

}  // namespace quorvale
