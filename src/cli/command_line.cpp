#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "calc/csv.h"
#include "calc/number_field.h"
#include "cli/provenance.h"
#include "cli/terminal_charset.h"

namespace quorvale {

CommandError usageError(const std::string& message) {
    return CommandError(kExitUsage, message, true);
}
CommandError inputError(const std::string& message) {
    return CommandError(kExitUsage, message, false);
}
CommandError runFailure(const std::string& message) {
    return CommandError(kExitFailed, message, false);
}

std::string cannotOpen(const std::string& path, const std::string& reason) {
    return "cannot open " + path + ": " + reason;
}
std::string cannotRead(const std::string& path, const std::string& reason) {
    return "cannot read " + path + ": " + reason;
}
std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}
std::string cannotLock(const std::string& path, const std::string& reason) {
    return "cannot lock " + path + ": " + reason;
}
std::string notANumber(std::string_view option, std::string_view text) {
    return std::string(option) + ": \"" + std::string(text) + "\" is not a number";
}
std::string needsAValue(std::string_view option) { return std::string(option) + " needs a value"; }
std::string takesNoValue(std::string_view option) {
    return std::string(option) + " takes no value";
}
std::string unknownOption(std::string_view option) {
    return "unknown option " + std::string(option);
}
std::string unexpectedArgument(std::string_view argument) {
    return "unexpected argument " + std::string(argument);
}
std::string systemReason(int err) { return std::strerror(err); }
std::string lastSystemReason() { return errno != 0 ? systemReason(errno) : "input/output error"; }

std::string OptionSpec::valueWord() const {
    if (values != Values::Choice || !valueName.empty()) return valueName;
    std::string word;
    for (std::size_t i = 0; i < choices.size(); ++i) word += (i ? "|" : "") + choices[i];
    return word;
}

std::string OptionSpec::synopsisWord() const {
    if (!synopsis.empty()) return synopsis;
    const std::string word = positional || !takesValue() ? name : name + " " + valueWord();
    return required ? word : "[" + word + "]";
}

std::string OptionSpec::helpWord() const {
    if (positional) return name;
    const std::string names = shortName.empty() ? name : shortName + ", " + name;
    return takesValue() ? names + " " + valueWord() : names;
}

CLI::Option* addStringOption(CLI::App& app, const std::string& names,
                             std::function<void(const std::string&)> store) {
    return app.add_option_function<std::string>(names, std::move(store));
}

CLI::Option* addFlag(CLI::App& app, const std::string& names, bool& into) {
    return app.add_flag(names, into);
}

CLI::Option* addPositionals(CLI::App& app, const std::string& names,
                            std::vector<std::string>& into) {
    return app.add_option(names, into);
}

std::string Command::fullName() const { return name.empty() ? "quorvale" : "quorvale " + name; }

namespace {

struct Common {
    bool help = false;
    bool version = false;
};

// The options every command takes, bound to a Common.
std::vector<OptionSpec> commonOptions() {
    OptionSpec help = flagOption("--help", &Common::help, "this text");
    help.shortName = "-h";
    return {help, flagOption("--version", &Common::version, "the version")};
}

}  // namespace

std::vector<OptionSpec> Command::allOptions() const {
    std::vector<OptionSpec> all = options;
    for (OptionSpec& o : commonOptions()) all.push_back(std::move(o));
    return all;
}

namespace {

const OptionSpec* findOption(const std::vector<OptionSpec>& options, std::string_view name) {
    for (const OptionSpec& o : options)
        if (!o.positional && (o.name == name || (!o.shortName.empty() && o.shortName == name)))
            return &o;
    return nullptr;
}

// What the library would word its own way, or let by: a value missing at the end of the line
// or before another option, a value given to a flag. Checked first, so that each comes out in the
// words of every command.
void checkValues(const std::vector<OptionSpec>& options, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") return;
        const std::size_t eq = a.find('=');
        const bool joined = a.rfind("--", 0) == 0 && eq != std::string::npos;
        const OptionSpec* o = findOption(options, joined ? std::string_view(a).substr(0, eq) : a);
        if (!o) continue;
        if (joined) {
            if (!o->takesValue()) throw usageError(takesNoValue(o->name));
        } else if (o->takesValue()) {
            // A long option where the value should be is taken as the option, not the value.
            if (i + 1 == args.size() || (args[i + 1].size() > 2 && args[i + 1].rfind("--", 0) == 0))
                throw usageError(needsAValue(o->name));
            ++i;
        }
    }
}

}  // namespace

Asked parseCommandLine(const Command& command, const std::vector<std::string>& args, void* into) {
    const std::vector<OptionSpec> options = command.allOptions();
    checkValues(options, args);
    CLI::App app(command.summary, command.fullName());
    app.set_help_flag();
    app.allow_extras();
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    const auto bind = [&app](const OptionSpec& o, void* target) {
        o.bind(app, o.shortName.empty() ? o.name : o.shortName + "," + o.name, target);
    };
    for (const OptionSpec& o : command.options) bind(o, into);
    Common common;
    for (const OptionSpec& o : commonOptions()) bind(o, &common);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // An option followed by another option instead of its value.
        const std::string what = e.what();
        throw usageError(needsAValue(what.substr(0, what.find(':'))));
    } catch (const CLI::ParseError& e) {
        throw usageError(e.what());
    }
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra[0] == '-')
            throw usageError(unknownOption(extra.substr(0, extra.find('='))));
    }
    if (!app.remaining().empty()) throw usageError(unexpectedArgument(app.remaining().front()));
    if (common.help) return Asked::Help;
    if (common.version) return Asked::Version;
    return Asked::Run;
}

namespace {

constexpr std::size_t kWidth = 80;

// `text` wrapped at kWidth, its first line after `first` (already `column` wide), every
// further line indented to `column`.
std::string wrapped(std::string first, std::size_t column, std::string_view text) {
    std::string out = first;
    std::size_t at = first.size();
    bool lineStart = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += "\n" + std::string(column, ' ');
            at = column;
            lineStart = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
        const std::string_view word = text.substr(i, end - i);
        if (!lineStart && at + 1 + word.size() > kWidth) {
            out += "\n" + std::string(column, ' ');
            at = column;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++at;
        }
        out += word;
        at += word.size();
        lineStart = false;
        i = end;
        while (i < text.size() && text[i] == ' ') ++i;
    }
    return out + "\n";
}

// The widest option word that still leaves room for its text on the same line.
constexpr std::size_t kMostHelpColumn = 27;

std::string optionList(const std::vector<OptionSpec>& options) {
    std::size_t column = 0;
    for (const OptionSpec& o : options) {
        const std::size_t w = 2 + o.helpWord().size() + 2;
        if (w <= kMostHelpColumn) column = std::max(column, w);
    }
    std::string out;
    for (const OptionSpec& o : options) {
        std::string left = "  " + o.helpWord();
        if (left.size() + 2 > column) {
            out += left + "\n";
            left = std::string(column, ' ');
        } else {
            left.resize(column, ' ');
        }
        out += wrapped(left, column, o.help);
    }
    return out;
}

}  // namespace

std::string synopsisLine(const Command& command, std::string_view lead) {
    const std::string start = std::string(lead) + command.fullName();
    std::string out = start;
    std::size_t at = start.size();
    std::vector<std::string> words;
    if (!command.synopsis.empty()) {
        words.push_back(command.synopsis);
    } else {
        for (const OptionSpec& o : command.options) words.push_back(o.synopsisWord());
    }
    for (const std::string& w : words) {
        if (at + 1 + w.size() > kWidth && at > start.size()) {
            out += "\n" + std::string(start.size(), ' ');
            at = start.size();
        }
        out += " " + w;
        at += 1 + w.size();
    }
    return out + "\n";
}

namespace {

// Prose as the help shows it, at most kWidth wide: a paragraph's lines joined and wrapped
// again; a run of indented lines (a list, examples in columns) kept as it is when every line
// fits, else joined and wrapped at its indent.
std::string reflowed(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    const auto indentOf = [](std::string_view line) {
        return std::min(line.find_first_not_of(' '), line.size());
    };
    std::string out;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].empty()) {
            out += "\n";
            ++i;
            continue;
        }
        const std::size_t indent = indentOf(lines[i]);
        std::size_t j = i;
        bool fits = true;
        std::string joined;
        while (j < lines.size() && !lines[j].empty() && (indentOf(lines[j]) > 0) == (indent > 0)) {
            fits = fits && lines[j].size() <= kWidth;
            if (!joined.empty()) joined += ' ';
            joined += lines[j].substr(indentOf(lines[j]));
            ++j;
        }
        if (indent > 0 && fits) {
            for (std::size_t k = i; k < j; ++k) out += std::string(lines[k]) + "\n";
        } else {
            out += wrapped(std::string(indent, ' '), indent, joined);
        }
        i = j;
    }
    return out;
}

}  // namespace

std::string helpText(const Command& command) {
    std::string out = synopsisLine(command, "Usage: ") + command.usageMore;
    if (!command.description.empty()) out += "\n" + reflowed(command.description);
    out += "\n" + optionList(command.allOptions());
    if (!command.footer.empty()) out += "\n" + reflowed(command.footer);
    return out;
}

std::string versionText() { return "quorvale " + std::string(fullVersion()) + "\n"; }

int printHelp(const Command& command, CommandIo& io) {
    io.out << helpText(command);
    return kExitDone;
}

int printVersion(CommandIo& io) {
    io.out << versionText();
    return kExitDone;
}

int runReported(const Command& command, const std::vector<std::string>& args, CommandIo& io) {
    const auto report = [&](const CommandError& e) {
        io.out.flush();
        io.err << command.fullName() << ": " << shownMessage(e.what()) << "\n";
        if (e.hint()) io.err << "Try '" << command.fullName() << " --help'.\n";
        return e.status();
    };
    try {
        return command.run(args, io);
    } catch (const CommandError& e) {
        return report(e);
    } catch (const CsvError& e) {
        return report(inputError(e.what()));
    } catch (const std::exception& e) {
        return report(runFailure(e.what()));
    }
}

double numberValue(std::string_view option, const std::string& text) {
    const std::optional<double> v = readNumberField(text);
    if (!v || trimmedField(text).empty()) throw usageError(notANumber(option, text));
    if (!(std::fabs(*v) <= kLargestAmount))
        throw usageError(std::string(option) + " " + text + " is beyond the largest amount, 1e9");
    return *v;
}

}  // namespace quorvale
