#pragma once
// The personal password that guards the stored cases, kept encoded in record 1 of TAXCASES.
#include <string>
#include <string_view>

namespace quorvale {

struct Session;
struct CaseRecord;
struct FileOutcome;
struct TaxCase;

// The password prompt; ends in the identification screen, or a full restart after a set-up.
[[noreturn]] void askPassword(Session& s);
// The fixed digest of a word: a blank followed by the decimal digits of a whole number.
std::string encodePassword(std::string_view word);
// Whether a stored name field holds an encoded password (a blank followed by digits only).
bool isEncodedPassword(std::string_view text);
// Reads record 1 and sets passwordOk from enteredPassword (or, for a record that holds a plain
// word, from the word typed in fieldText). Fails only when the file cannot be read.
FileOutcome checkPassword(Session& s);
// The first-run set-up for a file without records; ends in a full restart (or, when the
// password record cannot be written, in the identification screen without access).
[[noreturn]] void setUpPassword(Session& s);
// The password record for the word: the fields of `held` (its stamp included) with the encoded
// word as the name.
CaseRecord passwordRecord(const TaxCase& held, std::string_view word);

}  // namespace quorvale
