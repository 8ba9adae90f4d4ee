#pragma once
// Alt-P on page 4: the one-sheet summary of the case on the printer.
#include <string>
#include <string_view>

namespace quorvale {

struct Session;
struct TaxCase;
struct BracketResult;

// The prompt, the key wait, then the report to the printer; returns to the dispatcher.
void printEstimate(Session& s);
// The report as the printer receives it: 80-column text lines ended by CR LF.
std::string buildEstimateReport(const Session& s);
// The same for a case, the bracket page 4 found for it and the number it was called up by.
std::string buildEstimateReport(const TaxCase& tc, const BracketResult& bracket, int caseNumber);
// What page 4 says after the estimate was added to the file at `path` (as the user named it):
// at most kPage4NoteWidth cells of code page 437 text, a long path cut at its start.
std::string addedToFileNote(std::string_view path);
inline constexpr int kPage4NoteWidth = 77;  // columns 3 to 79, inside the page frame

}  // namespace quorvale
