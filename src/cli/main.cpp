// quorvale: the interactive estimator of 1990 US federal income tax.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "cli/options.h"
#include "cli/run.h"
#include "cli/taxsim_command.h"
#include "cli/transfer_commands.h"
#include "cli/whatif_command.h"
#include "console/key_script.h"
#include "console/platform_error.h"
#include "console/script_console.h"
#include "console/terminal/terminal_console.h"

using namespace quorvale;

int main(int argc, char** argv) {
    // The subcommands beside the screens.
    const std::string_view command = argc >= 2 ? argv[1] : "";
    if (command == "taxsim") return taxsimCommand(argc, argv);
    if (command == "whatif") return whatifCommand(argc, argv);
    if (command == "export" || command == "import") {
        const std::vector<std::string> rest(argv + 2, argv + argc);
        return command == "export" ? runExport(rest) : runImport(rest);
    }
    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc),
                               std::getenv("QUORVALE_DEFAULT_PASSWORD"));
    } catch (const UsageError& e) {
        std::cerr << "quorvale: " << e.what() << "\nTry 'quorvale --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "quorvale 3.1\n";
        return 0;
    }
    // A file limit or a full disk must come back as an error, not end the program unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        if (options.keys) return runHeadless(options);
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            std::cerr << "quorvale: standard input and output must be a terminal; use --keys FILE "
                         "for a headless run\n";
            return 2;
        }
        TerminalSettings terminal;
        terminal.mouse = !options.noMouse;
        const char* noColor = std::getenv("NO_COLOR");
        terminal.colour = !options.noColor && (noColor == nullptr || *noColor == '\0');
        terminal.cursorFollows = options.cursorFollows;
        return runInteractive(options, makeTerminalConsole(terminal));
    } catch (const UsageError& e) {
        std::cerr << "quorvale: " << e.what() << "\n";
        return 2;
    } catch (const PlatformError& e) {
        std::cerr << "quorvale: " << e.what() << "\n";
        return 1;
    }
}
