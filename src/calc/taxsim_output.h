#pragma once
// What the batch calculator writes for a row: the output columns of an idtl, their values as
// the CSV shows them, the CSV text of a row and the text report of idtl 5. One definition for
// the command and the Python module.
#include <string>
#include <string_view>
#include <vector>

#include "calc/taxsim.h"

namespace quorvale::taxsim {

// The header line of the output, ended by CR LF: the basic columns (idtl 0), or the
// reference's 48 columns (idtl 2, `detail`).
std::string_view outputHeader(bool detail);
// The same column names, in order.
const std::vector<std::string>& outputColumns(bool detail);

// An amount as the output writes it: rounded to cents, halves of a cent away from zero, never
// -0. Amounts of 1e15 and beyond (which no accepted row gives) are kept as they are.
double shownAmount(double x);
// The values of the output columns of a row (outputColumns(detail).size() of them) into `out`,
// each the number its CSV field shows.
void outputValues(const Row& row, const Results& results, bool detail, double* out);
// The CSV line of a row, ended by CR LF, added to `out`.
void appendOutputRow(std::string& out, const Row& row, const Results& results, bool detail);
// The most a CSV line of a row takes.
inline constexpr std::size_t kOutputRowBytes = 1024;
// The same line written at `line` (with room for kOutputRowBytes); returns its end.
char* putOutputRow(char* line, const Row& row, const Results& results, bool detail);
// An amount as a field of the output shows it, written at p (with room for 48 characters):
// two decimals, halves of a cent away from zero, never -0.00; amounts of 1e15 and beyond in
// the scientific form of six decimals. Returns the end.
char* putAmount(char* p, double x);

// The results with one dollar more of the income the row's marginal rates are taken for (the
// taxpayer's wages when it names none), for the second column of the text report.
Results dollarMore(const Row& row, Precision precision, const TaxLaw& law = kTaxLaw1990);
// The text report of idtl 5 for a row: the results as given and with a dollar more.
void appendReport(std::string& out, const Row& row, const Results& results, const Results& more);

}  // namespace quorvale::taxsim
