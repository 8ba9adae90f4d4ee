#include "cli/command_table.h"

#include "cli/case_view_commands.h"
#include "cli/law_command.h"
#include "cli/options.h"
#include "cli/tables_command.h"
#include "cli/taxsim_command.h"
#include "cli/transfer_commands.h"
#include "cli/whatif_command.h"

namespace quorvale {

const std::vector<const Command*>& subcommands() {
    static const std::vector<const Command*> table = {
        &taxsimEntry(), &whatifEntry(), &exportEntry(), &importEntry(),
        &showEntry(),   &listEntry(),   &lawEntry(),    &tablesEntry()};
    return table;
}

const Command* findSubcommand(std::string_view name) {
    for (const Command* c : subcommands())
        if (c->name == name) return c;
    return nullptr;
}

const Command& programEntry() {
    static const Command program = [] {
        Command c = programCommand();
        std::size_t widest = 0;
        for (const Command* sub : subcommands()) {
            c.usageMore += synopsisLine(*sub, "       ");
            widest = std::max(widest, sub->name.size());
        }
        std::string list = "Commands beside the screens ('quorvale COMMAND --help' tells more):\n";
        for (const Command* sub : subcommands())
            list += "  " + sub->name + std::string(widest + 2 - sub->name.size(), ' ') +
                    sub->summary + "\n";
        c.footer = list + "\n" + c.footer;
        return c;
    }();
    return program;
}

}  // namespace quorvale
