// Screens this build does not have yet: reaching one ends the run cleanly, naming it.
#include <memory>
#include <string>

#include "app/help.h"
#include "core/not_built.h"
#include "print/estimate.h"
#include "taxform/age_blind.h"
#include "taxform/pages.h"

namespace quorvale {

void showHelpPage(Session&, int page) { throw NotBuilt("help page " + std::to_string(page)); }
void showDisclaimer(Session&) { throw NotBuilt("the disclaimer"); }
void showGrossIncomePage(Session&, PageEntry, int) { throw NotBuilt("page 1"); }
void showAdjustedGrossIncomePage(Session&, PageEntry, int) { throw NotBuilt("page 2"); }
void showItemizedDeductionsPage(Session&, PageEntry, int) { throw NotBuilt("page 3"); }
void showPage4(Session&, PageEntry) { throw NotBuilt("page 4"); }
void printEstimate(Session&) { throw NotBuilt("the printed estimate"); }
void askAgeBlindIncrease(Session&) { throw NotBuilt("the age and blindness questions"); }
std::string buildEstimateReport(const Session&) { throw NotBuilt("the printed estimate"); }

}  // namespace quorvale

#include "taxform/rate_schedule.h"

namespace quorvale {
void computeTax(Session&) { throw NotBuilt("the rate schedules"); }
}  // namespace quorvale
