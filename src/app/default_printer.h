#pragma once
// Where the printed estimate goes in an interactive run without --printer.
#include "console/console.h"

namespace quorvale {

// The default CUPS destination through lp when lp is installed, otherwise a file in the current
// folder.
PrinterDestination defaultPrinter();

}  // namespace quorvale
