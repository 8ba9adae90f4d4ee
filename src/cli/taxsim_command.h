#pragma once
// quorvale taxsim: the batch calculator on the command line. Reads rows of the reference
// calculator's CSV input form and writes one row of results for each, streaming.
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorvale {

// The arguments after "taxsim"; `in` stands for "-" (or no file). Returns the exit status: 0
// done, 1 the output could not be written, 2 a usage error or a bad input row (the message on
// `err` names the row and the column).
int runTaxsim(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err);
// The row of the command table.
const Command& taxsimEntry();

}  // namespace quorvale
