#pragma once
// The command table: the program itself and every subcommand beside the screens, in the order
// the help and the manual page list them. main() looks a subcommand up here; --help, the
// manual page and the shell completions are written from these rows alone.
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace quorvale {

// The program's own row (no name; main() runs it), with the subcommands' usage and list in
// its help.
const Command& programEntry();
// The subcommands: taxsim, whatif, export, import, show, list, law, tables.
const std::vector<const Command*>& subcommands();
// The subcommand of that name, or null.
const Command* findSubcommand(std::string_view name);

}  // namespace quorvale
