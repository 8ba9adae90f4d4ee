#pragma once
// quorvale whatif: a stored case with one typed line varied over a range, as a table and an
// SVG chart.
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorvale {

// The arguments after "whatif". Returns the exit status: 0 done; 1 the case file cannot be
// read, the password is wrong or missing, the case is damaged, or the chart cannot be written;
// 2 a bad argument (a case number the file does not hold included).
int runWhatif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The row of the command table.
const Command& whatifEntry();

}  // namespace quorvale
