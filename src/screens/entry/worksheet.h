#pragma once
// F4: build a line's amount from a list of items (on page 4, the list of exemption names).
namespace quorvale {

struct Session;

// Returns when F9 carries the total back; fieldText then holds the total.
void openWorksheet(Session& s);
void drawWorksheetScreen(Session& s);
void offerPrintScreen(Session& s);

}  // namespace quorvale
