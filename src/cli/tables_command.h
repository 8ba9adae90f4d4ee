#pragma once
// quorvale tables: a sample of TAXSIM rows under the current law and a reform, as the weighted
// table of who pays more, by decile of AGI or by AGI class.
#include "cli/command_line.h"

namespace quorvale {

// The row of the command table.
const Command& tablesEntry();

}  // namespace quorvale
