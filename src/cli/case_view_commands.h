#pragma once
// `quorvale show` and `quorvale list`: the cases of a case file without the screens, guarded by
// its password as export is. show writes one case as its printed estimate (or as export writes
// it), list one row per case with its number, name, filing status, AGI, taxable income and tax.
#include "cli/command_line.h"

namespace quorvale {

// The rows of the command table.
const Command& showEntry();
const Command& listEntry();

}  // namespace quorvale
