#pragma once
// The one command-line layer of quorvale: every command (the program itself and each
// subcommand) is one Command, a row of the command table (command_table.h) with its name, its
// prose and its options, each bound to a member of the command's own struct. One parser (CLI11
// under the hood) reads every command line, one formatter writes every --help, and the manual
// page and the shell completions are generated from the same rows (cli_docs.h). Every failure
// of a command is one CommandError: its exit status and its whole message.
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quorvale {

// The exit statuses of every command.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // a failure of the run
inline constexpr int kExitUsage = 2;   // bad usage or bad input

// A failure that ends a command: the status, the message (without the "quorvale CMD: "
// prefix) and whether a hint to --help follows it.
class CommandError : public std::runtime_error {
public:
    CommandError(int status, const std::string& message, bool hint)
        : std::runtime_error(message), status_(status), hint_(hint) {}
    int status() const { return status_; }
    bool hint() const { return hint_; }

private:
    int status_;
    bool hint_;
};

// Bad usage (status 2, with the hint to --help).
CommandError usageError(const std::string& message);
// Bad input the command read (status 2, no hint): a row, a file that cannot be read.
CommandError inputError(const std::string& message);
// A failure of the run (status 1).
CommandError runFailure(const std::string& message);

// One wording for each kind of failure, whichever command meets it:
//   cannot open PATH: REASON          cannot read PATH: REASON
//   cannot write PATH: REASON         cannot lock PATH: REASON
//   --x: "abc" is not a number        --x needs a value         --x takes no value
//   unknown option --x                unexpected argument X
std::string cannotOpen(const std::string& path, const std::string& reason);
std::string cannotRead(const std::string& path, const std::string& reason);
std::string cannotWrite(const std::string& path, const std::string& reason);
std::string cannotLock(const std::string& path, const std::string& reason);
std::string notANumber(std::string_view option, std::string_view text);
std::string needsAValue(std::string_view option);
std::string takesNoValue(std::string_view option);
std::string unknownOption(std::string_view option);
std::string unexpectedArgument(std::string_view argument);
// The reason of the system error `err` (strerror).
std::string systemReason(int err);
// The reason of errno after a failed call, or "input/output error" when a stream failed with
// errno 0.
std::string lastSystemReason();

// What the completions offer for an option's value.
enum class Values {
    None,    // a flag: no value
    Text,    // any text: nothing to offer
    Files,   // a file name
    Choice,  // one of `choices`
};

// One option of a command, as the parser, the help, the manual page and the completions see it.
struct OptionSpec {
    std::string name;       // "--case"; a positional argument: its name, "FILE"
    std::string shortName;  // "-h", or empty
    std::string valueName;  // "N", "FILE"; empty for a flag and for choices shown as a|b
    std::string help;       // the text of --help and of the manual page
    std::string brief;      // a few words for the zsh completion, when the help's first are not
    Values values = Values::None;
    std::vector<std::string> choices;  // Values::Choice: the values, in the order shown
    bool required = false;             // shown without brackets in the synopsis
    bool positional = false;           // a plain argument; `name` is what the synopsis shows
    std::string synopsis;              // what the synopsis shows instead, when not empty
    // Binds the option to the member of the command's struct at `into`.
    std::function<CLI::Option*(CLI::App&, const std::string& names, void* into)> bind;

    bool takesValue() const { return values != Values::None; }
    // The value's name, or its choices as a|b|c when it has no name.
    std::string valueWord() const;
    // "[--case N]", "--case N", "[--format json|csv]", "[FILE|-]".
    std::string synopsisWord() const;
    // "-h, --help", "--case N", "--sound auto|tones|bell|off".
    std::string helpWord() const;
};

// The helpers the binders call, so that this header needs no CLI11.
CLI::Option* addStringOption(CLI::App& app, const std::string& names,
                             std::function<void(const std::string&)> store);
CLI::Option* addFlag(CLI::App& app, const std::string& names, bool& into);
CLI::Option* addPositionals(CLI::App& app, const std::string& names,
                            std::vector<std::string>& into);

// An option with a value, stored (as typed) into the field `field(args)` of the command's
// struct: a std::string, or a std::optional<std::string> that stays empty when the option is
// not given.
template <class Args, class Field>
OptionSpec valueOptionAt(std::string name, std::string valueName, Field field, std::string help,
                         Values values = Values::Text) {
    OptionSpec o;
    o.name = std::move(name);
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    o.values = values;
    o.bind = [field](CLI::App& app, const std::string& names, void* into) {
        return addStringOption(app, names, [field, into](const std::string& v) {
            field(*static_cast<Args*>(into)) = v;
        });
    };
    return o;
}

// A flag: the field becomes true when it is given.
template <class Args, class Field>
OptionSpec flagOptionAt(std::string name, Field field, std::string help) {
    OptionSpec o;
    o.name = std::move(name);
    o.help = std::move(help);
    o.bind = [field](CLI::App& app, const std::string& names, void* into) {
        return addFlag(app, names, field(*static_cast<Args*>(into)));
    };
    return o;
}

// The same, for a member of the command's struct.
template <class Args, class T>
OptionSpec valueOption(std::string name, std::string valueName, T Args::*member, std::string help,
                       Values values = Values::Text) {
    return valueOptionAt<Args>(
        std::move(name), std::move(valueName), [member](Args& a) -> T& { return a.*member; },
        std::move(help), values);
}

template <class Args>
OptionSpec flagOption(std::string name, bool Args::*member, std::string help) {
    return flagOptionAt<Args>(
        std::move(name), [member](Args& a) -> bool& { return a.*member; }, std::move(help));
}

// An option with one of a fixed set of values (checked by the command, in its own words).
template <class Args, class T>
OptionSpec choiceOption(std::string name, T Args::*member, std::vector<std::string> choices,
                        std::string help) {
    OptionSpec o = valueOption(std::move(name), "", member, std::move(help), Values::Choice);
    o.choices = std::move(choices);
    return o;
}

// The plain arguments, in order, into a std::vector<std::string> member.
template <class Args>
OptionSpec positionalArguments(std::string name, std::vector<std::string> Args::*member,
                               std::string help, Values values = Values::Files) {
    OptionSpec o;
    o.name = std::move(name);
    o.help = std::move(help);
    o.values = values;
    o.positional = true;
    o.bind = [member](CLI::App& app, const std::string& names, void* into) {
        return addPositionals(app, names, static_cast<Args*>(into)->*member);
    };
    return o;
}

// The streams of one command run.
struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// One row of the command table.
struct Command {
    std::string name;            // "taxsim"; empty for the program itself
    std::string summary;         // one line: the program's --help and the manual page list it
    std::string synopsis;        // the synopsis after the name, when not made of the options
    std::string usageMore;       // more lines of usage after the first
    bool unsyncedStdio = false;  // standard streams unsynchronised from C's, for speed
    std::string description;     // the prose of --help before the options
    std::string footer;          // the prose after them (input forms, the password, exit status)
    std::vector<OptionSpec> options;  // -h/--help and --version are added to every command
    // Reads the arguments into a fresh struct of the command's own and runs it. Null for the
    // program itself, which main() runs.
    std::function<int(const std::vector<std::string>& args, CommandIo& io)> run;

    // "quorvale taxsim", or "quorvale".
    std::string fullName() const;
    // The options -h/--help and --version that every command takes, after its own.
    std::vector<OptionSpec> allOptions() const;
};

// The result of reading one command line.
enum class Asked { Run, Help, Version };

// Reads `args` (without the program's and the command's names) into `into`, a struct of the
// command's own bound by its options. Throws CommandError (status 2, with the hint) for an
// unknown option, a missing value, a value given to a flag, or an unexpected argument.
Asked parseCommandLine(const Command& command, const std::vector<std::string>& args, void* into);

template <class Args>
Asked parseInto(const Command& command, const std::vector<std::string>& args, Args& into) {
    return parseCommandLine(command, args, &into);
}

// "Usage: quorvale whatif --case N ...", wrapped under its first word; `lead` begins it.
std::string synopsisLine(const Command& command, std::string_view lead);
// The --help text of a command, at most 80 columns wide.
std::string helpText(const Command& command);
// "quorvale 3.1.0": what --version prints, for every command.
std::string versionText();

// Write the help of a command, or the version, to io.out; return 0.
int printHelp(const Command& command, CommandIo& io);
int printVersion(CommandIo& io);

// Runs a typed command: parses into Args, answers -h/--help and --version, and otherwise calls
// exec. Every failure comes back as CommandError.
template <class Args, class Exec>
int runParsed(const Command& command, const std::vector<std::string>& args, CommandIo& io,
              Exec exec) {
    Args a;
    switch (parseInto(command, args, a)) {
        case Asked::Help:
            return printHelp(command, io);
        case Asked::Version:
            return printVersion(io);
        case Asked::Run:
            break;
    }
    return exec(a, io);
}

// Runs a command with every failure reported on io.err the one way: "quorvale CMD: MESSAGE",
// then "Try 'quorvale CMD --help'." for bad usage. The calculators' own errors (a malformed
// CSV file) are bad input; anything else a failure of the run. Returns the exit status.
int runReported(const Command& command, const std::vector<std::string>& args, CommandIo& io);

// Reads a number the way the tools read one (readNumberField); throws usageError with
// notANumber when `text` is none, and when it is beyond the largest amount.
double numberValue(std::string_view option, const std::string& text);

}  // namespace quorvale
