// Screens this build does not have yet: reaching one ends the run cleanly, naming it.
#include <memory>
#include <string>

#include "app/help.h"
#include "core/not_built.h"
#include "entry/line_change.h"
#include "entry/worksheet.h"
#include "print/estimate.h"
#include "store/case_list.h"
#include "store/identification.h"
#include "store/password.h"
#include "taxform/pages.h"

namespace quorvale {

void showHelpPage(Session&, int page) { throw NotBuilt("help page " + std::to_string(page)); }
void showDisclaimer(Session&) { throw NotBuilt("the disclaimer"); }
void askPassword(Session&) { throw NotBuilt("the password prompt"); }
std::string encodePassword(std::string_view) { throw NotBuilt("the password encoding"); }
bool isEncodedPassword(std::string_view) { throw NotBuilt("the password encoding"); }
void showIdentification(Session&) { throw NotBuilt("the identification screen"); }
void confirmCase(Session&) { throw NotBuilt("the confirmation prompt"); }
void chooseFilingStatus(Session&) { throw NotBuilt("the filing status screen"); }
void statusLabelAfterLoad(Session&) { throw NotBuilt("the status label"); }
void listCases(Session&) { throw NotBuilt("the case list"); }
void retrieveByNumber(Session&) { throw NotBuilt("the record-number prompt"); }
void retrieveDirect(Session&, int) { throw NotBuilt("calling up a case by its number"); }
void loadStoredCase(Session&, int) { throw NotBuilt("loading a case"); }
void saveCase(Session&) { throw NotBuilt("saving"); }
void changeLine(Session&) { throw NotBuilt("the line change"); }
void openWorksheet(Session&) { throw NotBuilt("the worksheet"); }
void drawWorksheetScreen(Session&) { throw NotBuilt("the worksheet"); }
void offerPrintScreen(Session&) { throw NotBuilt("the worksheet"); }
void printEstimate(Session&) { throw NotBuilt("the printed estimate"); }
std::string buildEstimateReport(const Session&) { throw NotBuilt("the printed estimate"); }

}  // namespace quorvale

#include "taxform/rate_schedule.h"

namespace quorvale {
void computeTax(Session&) { throw NotBuilt("the rate schedules"); }
}  // namespace quorvale
