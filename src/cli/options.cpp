#include "cli/options.h"

#include <cctype>
#include <cstdio>

#include "cli/command_table.h"
#include "domain/password_code.h"

namespace quorvale {

namespace {

std::string checkedPassword(const std::string& word, const std::string& from) {
    if (!isDefaultPasswordWord(word)) throw usageError(from + " must be eight letters A to Z");
    return word;
}

// The options as typed, before the checks.
struct ProgramArgs {
    Options o;
    std::optional<std::string> clock;
    std::optional<std::string> password;
};

}  // namespace

std::optional<std::tm> parseClock(const std::string& text) {
    int y, mo, d, h, mi, sec;
    char tail;
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h,
                                         &mi, &sec, &tail) != 6)
        return std::nullopt;
    const std::string shape = "dddd-dd-ddTdd:dd:dd";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap) return std::nullopt;
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d;
    t.tm_hour = h, t.tm_min = mi, t.tm_sec = sec;
    return t;
}

Command programCommand() {
    Command c;
    c.summary = "interactive estimator of 1990 US federal income tax";
    c.synopsis = "[options]";
    c.description = R"(Estimates 1990 US federal income tax on an 80 x 25 colour text screen.
)";
    c.footer =
        R"(In the terminal, Esc then a digit is a function key (1 to 9 for F1 to F9, 0 for F10).
The case file TAXCASES is kept in the current folder, unless --file names another.

export writes every case of the case file as JSON (the default) or CSV, with the lines
derived for it; import appends the cases of such a file, each checked first. Both ask for
the password (or take QUORVALE_PASSWORD). 'quorvale export --help' and 'quorvale import
--help' tell more. For example:
  quorvale export --output cases-backup.json        a backup a person can read
  quorvale export --format csv --output cases.csv   for a spreadsheet
  quorvale import cases-backup.json --file /new/place/TAXCASES   moving cases
)";
    using A = ProgramArgs;
    c.options = {
        valueOptionAt<A>(
            "--keys", "FILE", [](A & a) -> auto& { return a.o.keys; },
            "run headless: keystrokes come from FILE (- = standard input), a UTF-8 key script of "
            "at most 64 MiB",
            Values::Files),
        valueOptionAt<A>(
            "--snapshots", "FILE", [](A & a) -> auto& { return a.o.snapshots; },
            "headless only: screen snapshots as JSON Lines", Values::Files),
        valueOptionAt<A>(
            "--printer", "DEST", [](A & a) -> auto& { return a.o.printer; },
            "where the printed estimate goes: a file (appended), or |COMMAND (each report piped "
            "into COMMAND). Default in the terminal: the default CUPS printer through lp when lp "
            "is installed, otherwise the file quorvale-estimate.txt in the current folder; a "
            "headless run without --printer prints to no device.",
            Values::Files),
        valueOptionAt<A>(
            "--sound", "", [](A & a) -> auto& { return a.o.sound; },
            "in the terminal: auto (default: tones on the sound device when one opens, else beeps "
            "ring the terminal bell), tones (the sound device only), bell (beeps ring the bell, "
            "tones are silent) or off",
            Values::Choice),
        valueOptionAt<A>(
            "--sound-wav", "FILE", [](A & a) -> auto& { return a.o.soundWav; },
            "write every tone and beep of the run, in order, into one WAV file", Values::Files),
        valueOptionAt<A>(
            "--sound-log", "FILE", [](A & a) -> auto& { return a.o.soundLog; },
            "write every beep and tone to FILE, one per line", Values::Files),
        valueOptionAt<A>(
            "--clock", "YYYY-MM-DDTHH:MM:SS", [](A & a) -> auto& { return a.clock; },
            "a fixed date and time for the whole run"),
        valueOptionAt<A>(
            "--default-password", "WORD", [](A & a) -> auto& { return a.password; },
            "the default password (eight letters A to Z; also the variable "
            "QUORVALE_DEFAULT_PASSWORD); default OPENSAFE"),
        valueOptionAt<A>(
            "--file", "PATH", [](A & a) -> auto& { return a.o.caseFile; },
            "the case file (default TAXCASES in the current folder)", Values::Files),
        flagOptionAt<A>(
            "--no-mouse", [](A & a) -> auto& { return a.o.noMouse; },
            "in the terminal: leave the mouse to the terminal's own text selection (by default a "
            "click on a key-bar label acts as its key)"),
        flagOptionAt<A>(
            "--no-color", [](A & a) -> auto& { return a.o.noColor; },
            "in the terminal: the terminal's default colours, with reverse, bold and blink "
            "marking fields and prompts (also the variable NO_COLOR, when set and not empty)"),
        flagOptionAt<A>(
            "--cursor-follows", [](A & a) -> auto& { return a.o.cursorFollows; },
            "in the terminal: keep the cursor on the field or prompt that waits, for screen "
            "readers and braille displays"),
    };
    for (OptionSpec& o : c.options) {
        if (o.name == "--sound") {
            o.choices = {"auto", "tones", "bell", "off"};
            o.brief = "what beeps and tones sound through in the terminal";
        }
        if (o.name == "--keys") o.brief = "run headless: keystrokes come from FILE";
        if (o.name == "--no-mouse") o.brief = "leave the mouse to the terminal's text selection";
        if (o.name == "--no-color") o.brief = "draw in the terminal's default colours";
        if (o.name == "--cursor-follows")
            o.brief = "keep the cursor on the field or prompt that waits";
    }
    return c;
}

Options parseOptions(const std::vector<std::string>& args, const char* envPassword) {
    ProgramArgs a;
    const Asked asked = parseInto(programEntry(), args, a);
    Options o = a.o;
    o.help = asked == Asked::Help;
    o.version = asked == Asked::Version;
    if (o.printer && (*o.printer == "|" || o.printer->empty()))
        throw usageError("--printer needs a file path or |COMMAND");
    if (a.clock) {
        o.clock = parseClock(*a.clock);
        if (!o.clock) throw usageError("--clock " + *a.clock + ": expected YYYY-MM-DDTHH:MM:SS");
    }
    std::optional<std::string> password;
    if (a.password) password = checkedPassword(*a.password, "--default-password");
    if (o.sound != "auto" && o.sound != "tones" && o.sound != "bell" && o.sound != "off")
        throw usageError("--sound must be auto, tones, bell or off");
    // The option wins over the environment, which is only checked when it is the one in force.
    if (password) {
        o.defaultPassword = *password;
    } else if (envPassword) {
        o.defaultPassword = checkedPassword(envPassword, "QUORVALE_DEFAULT_PASSWORD");
    }
    if (o.snapshots && !o.keys) throw usageError("--snapshots needs --keys (headless runs only)");
    return o;
}

}  // namespace quorvale
