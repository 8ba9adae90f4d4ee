#pragma once
// The age and blindness questions between the filing status screen and page 1.
namespace quorvale {

struct Session;

// Asks the questions for the filing status, sums the increase of the standard deduction and
// goes on to page 1.
[[noreturn]] void askAgeBlindIncrease(Session& s);
// One answer for the question on row fieldRow: Y adds the status's unit to the increase.
void askYesNo(Session& s);

}  // namespace quorvale
