#include "terminal/terminal_console.h"

#include "core/not_built.h"

namespace quorvale {

std::unique_ptr<Console> makeTerminalConsole() { throw NotBuilt("the terminal console"); }

}  // namespace quorvale
