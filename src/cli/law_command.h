#pragma once
// quorvale law: the law the engine uses written as JSON, or a reform file checked.
#include "cli/command_line.h"

namespace quorvale {

// The row of the command table.
const Command& lawEntry();

}  // namespace quorvale
