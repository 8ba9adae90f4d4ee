#pragma once
// Alt-P on page 4: the one-sheet summary of the case on the printer.
#include <string>

namespace quorvale {

struct Session;

// The prompt, the key wait, then the report to the printer; returns to the dispatcher.
void printEstimate(Session& s);
// The report as the printer receives it: 80-column text lines ended by CR LF.
std::string buildEstimateReport(const Session& s);

}  // namespace quorvale
