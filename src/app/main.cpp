// quorvale: the interactive estimator of 1990 US federal income tax.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/options.h"
#include "cli/terminal_charset.h"
#include "console/platform_error.h"
#include "console/terminal/terminal_console.h"

using namespace quorvale;

namespace {

// The program itself: the screens, in the terminal or headless.
int runProgram(const std::vector<std::string>& args) {
    const Command& program = programEntry();
    const auto report = [&](const CommandError& e) {
        std::cerr << "quorvale: " << shownMessage(e.what()) << "\n";
        if (e.hint()) std::cerr << "Try 'quorvale --help'.\n";
        return e.status();
    };
    Options options;
    try {
        options = parseOptions(args, std::getenv("QUORVALE_DEFAULT_PASSWORD"));
    } catch (const CommandError& e) {
        return report(e);
    }
    CommandIo io{std::cin, std::cout, std::cerr};
    if (options.help) return printHelp(program, io);
    if (options.version) return printVersion(io);
    // A file limit or a full disk must come back as an error, not end the program unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        if (options.keys) return runHeadless(options);
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
            throw inputError(
                "standard input and output must be a terminal; use --keys FILE for a headless "
                "run");
        TerminalSettings terminal;
        terminal.mouse = !options.noMouse;
        const char* noColor = std::getenv("NO_COLOR");
        terminal.colour = !options.noColor && (noColor == nullptr || *noColor == '\0');
        terminal.cursorFollows = options.cursorFollows;
        return runInteractive(options, makeTerminalConsole(terminal));
    } catch (const CommandError& e) {
        return report(e);
    } catch (const PlatformError& e) {
        return report(runFailure(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A subcommand beside the screens is the first argument, looked up in the command table.
    if (!args.empty()) {
        if (const Command* command = findSubcommand(args.front())) {
            if (command->unsyncedStdio) std::ios::sync_with_stdio(false);
            CommandIo io{std::cin, std::cout, std::cerr};
            return runReported(*command, std::vector<std::string>(args.begin() + 1, args.end()),
                               io);
        }
    }
    return runProgram(args);
}
