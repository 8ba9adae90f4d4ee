// Screens this build does not have yet: reaching one ends the run cleanly, naming it.
#include <memory>
#include <string>

#include "core/not_built.h"
#include "taxform/age_blind.h"
#include "taxform/pages.h"

namespace quorvale {

void showGrossIncomePage(Session&, PageEntry, int) { throw NotBuilt("page 1"); }
void showAdjustedGrossIncomePage(Session&, PageEntry, int) { throw NotBuilt("page 2"); }
void showItemizedDeductionsPage(Session&, PageEntry, int) { throw NotBuilt("page 3"); }
void showPage4(Session&, PageEntry) { throw NotBuilt("page 4"); }
void askAgeBlindIncrease(Session&) { throw NotBuilt("the age and blindness questions"); }

}  // namespace quorvale
