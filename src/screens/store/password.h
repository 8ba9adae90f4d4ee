#pragma once
// The personal password that guards the stored cases, kept encoded in record 1 of TAXCASES.
#include "domain/password_code.h"

namespace quorvale {

struct Session;
struct FileOutcome;

// The password prompt; ends in the identification screen, or a full restart after a set-up.
[[noreturn]] void askPassword(Session& s);
// Reads record 1 and sets passwordOk from enteredPassword (or, for a record that holds a plain
// word, from the word typed in fieldText). Fails only when the file cannot be read.
FileOutcome checkPassword(Session& s);
// The first-run set-up for a file without records; ends in a full restart (or, when the
// password record cannot be written, in the identification screen without access).
[[noreturn]] void setUpPassword(Session& s);

}  // namespace quorvale
