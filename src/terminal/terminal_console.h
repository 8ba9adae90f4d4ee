#pragma once
// The console in the user's terminal, drawn with ncursesw.
#include <memory>

#include "console/console.h"

namespace quorvale {

// Takes over the terminal; it is restored when the console is destroyed, and on every signal
// that ends the program.
std::unique_ptr<Console> makeTerminalConsole();

}  // namespace quorvale
