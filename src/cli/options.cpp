#include "cli/options.h"

#include <cctype>
#include <cstdio>

#include "domain/password_code.h"

namespace quorvale {

namespace {

std::string checkedPassword(const std::string& word, const std::string& from) {
    if (!isDefaultPasswordWord(word)) throw UsageError(from + " must be eight letters A to Z");
    return word;
}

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

Options parseOptions(const std::vector<std::string>& args, const char* envPassword) {
    Options o;
    std::optional<std::string> password;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto takeValue = [&]() -> std::string {
            if (value) return *value;
            if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
            return args[++i];
        };
        if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--keys") {
            o.keys = takeValue();
        } else if (name == "--snapshots") {
            o.snapshots = takeValue();
        } else if (name == "--printer") {
            o.printer = takeValue();
            if (*o.printer == "|" || o.printer->empty())
                throw UsageError("--printer needs a file path or |COMMAND");
        } else if (name == "--sound-log") {
            o.soundLog = takeValue();
        } else if (name == "--clock") {
            const std::string t = takeValue();
            o.clock = parseClock(t);
            if (!o.clock) throw UsageError("--clock " + t + ": expected YYYY-MM-DDTHH:MM:SS");
        } else if (name == "--default-password") {
            password = checkedPassword(takeValue(), "--default-password");
        } else if (name == "--sound") {
            o.sound = takeValue();
            if (o.sound != "auto" && o.sound != "tones" && o.sound != "bell" && o.sound != "off")
                throw UsageError("--sound must be auto, tones, bell or off");
        } else if (name == "--file") {
            o.caseFile = takeValue();
            if (o.caseFile.empty()) throw UsageError("--file needs a path");
        } else if (name == "--sound-wav") {
            o.soundWav = takeValue();
        } else if (name == "--no-mouse" || name == "--no-color" || name == "--cursor-follows") {
            if (value) throw UsageError("option " + name + " takes no value");
            if (name == "--no-mouse") o.noMouse = true;
            if (name == "--no-color") o.noColor = true;
            if (name == "--cursor-follows") o.cursorFollows = true;
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    // The option wins over the environment, which is only checked when it is the one in force.
    if (password) {
        o.defaultPassword = *password;
    } else if (envPassword) {
        o.defaultPassword = checkedPassword(envPassword, "QUORVALE_DEFAULT_PASSWORD");
    }
    if (o.snapshots && !o.keys) throw UsageError("--snapshots needs --keys (headless runs only)");
    return o;
}

std::string usageText() {
    return R"(Usage: quorvale [options]
       quorvale taxsim [FILE|-]     1990 tax for rows of TAXSIM input (CSV); see taxsim --help
       quorvale whatif --case N ... a stored case with one line varied; see whatif --help
       quorvale export [--format json|csv] [--redact] [--output FILE] [--file PATH]
       quorvale import FILE [--file PATH]

Estimates 1990 US federal income tax on an 80 x 25 colour text screen.

  --keys FILE              run headless: keystrokes come from FILE (- = standard input),
                           a UTF-8 key script of at most 64 MiB
  --snapshots FILE         headless only: screen snapshots as JSON Lines
  --printer DEST           where the printed estimate goes: a file (appended), or |COMMAND
                           (each report piped into COMMAND). Default in the terminal: the
                           default CUPS printer through lp when lp is installed, otherwise
                           the file quorvale-estimate.txt in the current folder; a headless
                           run without --printer prints to no device.
  --sound auto|tones|bell|off
                           in the terminal: auto (default: tones on the sound device when
                           one opens, else beeps ring the terminal bell), tones (the sound
                           device only), bell (beeps ring the bell, tones are silent) or off
  --sound-wav FILE         write every tone and beep of the run, in order, into one WAV file
  --sound-log FILE         write every beep and tone to FILE, one per line
  --clock YYYY-MM-DDTHH:MM:SS
                           a fixed date and time for the whole run
  --file PATH              the case file (default TAXCASES in the current folder)
  --default-password WORD  the default password (eight letters A to Z; also the variable
                           QUORVALE_DEFAULT_PASSWORD); default OPENSAFE
  --no-mouse               in the terminal: leave the mouse to the terminal's own text
                           selection (by default a click on a key-bar label acts as its key)
  --no-color               in the terminal: the terminal's default colours, with reverse,
                           bold and blink marking fields and prompts (also the variable
                           NO_COLOR, when set and not empty)
  --cursor-follows         in the terminal: keep the cursor on the field or prompt that
                           waits, for screen readers and braille displays
  -h, --help               this text
  --version                the version

In the terminal, Esc then a digit is a function key (1 to 9 for F1 to F9, 0 for F10).
The case file TAXCASES is kept in the current folder, unless --file names another.

export writes every case of the case file as JSON (the default) or CSV, with the lines
derived for it; import appends the cases of such a file, each checked first. Both ask for
the password (or take QUORVALE_PASSWORD). 'quorvale export --help' and 'quorvale import
--help' tell more. For example:
  quorvale export --output cases-backup.json           a backup a person can read
  quorvale export --format csv --output cases.csv      for a spreadsheet
  quorvale import cases-backup.json --file /new/place/TAXCASES     moving cases
)";
}

}  // namespace quorvale
