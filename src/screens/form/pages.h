#pragma once
// The four form pages.
#include "screens/flow/flow.h"

namespace quorvale {

struct Session;

// Each page is entered from its top, at a line's ask step, or at its end-of-page wait.
[[noreturn]] void showGrossIncomePage(Session& s, PageEntry entry = PageEntry::Top, int line = 0);
[[noreturn]] void showAdjustedGrossIncomePage(Session& s, PageEntry entry = PageEntry::Top,
                                              int line = 0);
[[noreturn]] void showItemizedDeductionsPage(Session& s, PageEntry entry = PageEntry::Top,
                                             int line = 0);
// Page 4: Top is showPage4, Redraw is drawPage4, AskLine is enterExemptions. A Redraw's detail
// names a refusal of the count that a worksheet gave, shown on the page drawn again.
// Line 18 on page 3: keeps the larger of the itemized total and the standard deduction plus the
// increase, and says so on the two rows below fieldRow + 1.
void applyStandardDeduction(Session& s);

[[noreturn]] void showPage4(Session& s, PageEntry entry = PageEntry::Top, int detail = 0);

}  // namespace quorvale
