#include "terminal/terminal_console.h"

// Curses function-like macros (border, clear, move ...) would clash with our own names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/platform_error.h"
#include "terminal/bell_speaker.h"
#include "terminal/emergency_restore.h"
#include "terminal/key_decoder.h"
#include "terminal/palette.h"

namespace quorvale {

using terminal::CellLook;
using terminal::ColourDepth;

namespace {

constexpr int kRows = ScreenBuffer::kRows;
constexpr int kColumns = ScreenBuffer::kColumns;
constexpr int kEscDelayMs = 40;  // long enough for a function key's sequence, too short to notice
constexpr int kReadFailuresAllowed = 100;

// What get_wch delivered: a character, or a curses key code.
struct RawInput {
    bool keyCode;
    std::uint32_t value;
};

bool sameCell(const Cell& a, const Cell& b) { return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg; }

// The escape codes that give the terminal back (attributes, colours, cursor, keypad, the
// normal screen), with any padding removed: only write() may send them.
std::string restoreCodes() {
    // CAN first: it cancels an escape sequence that a crash may have cut short.
    std::string codes = "\x18";
    for (const char* cap : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
        const char* s = tigetstr(cap);
        if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
        for (const char* p = s; *p;) {
            if (p[0] == '$' && p[1] == '<') {
                const char* end = std::strchr(p, '>');
                if (end) {
                    p = end + 1;
                    continue;
                }
            }
            codes += *p++;
        }
    }
    return codes;
}

// Whether the locale the environment names (LC_ALL, else LC_CTYPE, else LANG) is a UTF-8 one.
bool asksForUtf8() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) return false;
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

attr_t attributesOf(const CellLook& look) {
    attr_t a = A_NORMAL;
    if (look.bold) a |= A_BOLD;
    if (look.blink) a |= A_BLINK;
    if (look.reverse) a |= A_REVERSE;
    return a;
}

void putAt(int y, int x, wchar_t ch, const CellLook& look) {
    const wchar_t text[2] = {ch, L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attributesOf(look), static_cast<short>(look.pair), nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
}

// Splits a message into lines of at most `width` characters, at blanks where it can.
std::vector<std::string> wrapText(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        while (static_cast<int>(word.size()) > width) {
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
            word.erase(0, static_cast<std::size_t>(width));
        }
        if (line.empty()) {
            line = word;
        } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
            line += ' ' + word;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Blanks the whole window in the terminal's default colours.
void clearForExit() {
    for (const char* cap : {"sgr0", "op", "clear"}) {
        const char* s = tigetstr(cap);
        if (s != nullptr && s != reinterpret_cast<char*>(-1)) ::putp(s);
    }
    std::fflush(stdout);
}

}  // namespace

struct TerminalConsole::State {
    SCREEN* term = nullptr;
    ColourDepth depth = ColourDepth::None;
    std::array<wchar_t, 256> glyphs{};

    int lines = 0, columns = 0;  // the window
    int top = 0, left = 0;       // where row 1, column 1 of the screen is in it
    bool tooSmall = false;
    bool messageShown = false;
    bool suspended = false;  // the terminal is lent to a printer command

    // What the terminal shows now, so that only changes are drawn.
    std::array<Cell, kRows * kColumns> shown{};
    bool shownValid = false;
    std::uint64_t shownVersion = 0;
    int shownBorder = -1;
    int cursorSet = -1;  // the last curs_set value

    std::deque<RawInput> pending;
};

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
    State& st = *state_;
    // Wide characters need the user's character set; numbers are read and written in one fixed
    // form whatever the locale says.
    if (std::setlocale(LC_ALL, "") == nullptr && asksForUtf8()) {
        // The locale named is not installed, but the terminal speaks UTF-8 all the same.
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool unicode =
        codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    std::setlocale(LC_NUMERIC, "C");
    for (int b = 0; b < 256; ++b) {
        const auto code = static_cast<std::uint8_t>(b);
        const char32_t u = cp437::toUnicode(code);
        st.glyphs[code] = unicode && ::wcwidth(static_cast<wchar_t>(u)) == 1
                              ? static_cast<wchar_t>(u)
                              : static_cast<wchar_t>(cp437::toAscii(code));
    }

    const int fd = ::fileno(stdout);
    termios shellModes{};
    const bool haveModes = ::tcgetattr(fd, &shellModes) == 0;
    // Before curses starts, so that curses leaves the ending signals to us.
    terminal::installSignalHandlers();
    // The size is the terminal's own, whatever LINES and COLUMNS an earlier shell left behind:
    // curses sets them from the terminal before it reads them.
    ::use_tioctl(TRUE);
    st.term = ::newterm(nullptr, stdout, stdin);
    const char* term = std::getenv("TERM");
    if (st.term == nullptr) {
        terminal::removeSignalHandlers();
        throw PlatformError("cannot use the terminal (TERM=" + std::string(term ? term : "") +
                            "): unknown terminal type or no terminal description");
    }
    ::set_term(st.term);
    // A terminal that cannot place the cursor (TERM=dumb, a printing terminal) cannot show the
    // screen at all.
    const char* cup = ::tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        ::endwin();
        ::delscreen(st.term);
        st.term = nullptr;
        terminal::removeSignalHandlers();
        throw PlatformError("cannot use the terminal (TERM=" + std::string(term ? term : "") +
                            "): it cannot place the cursor");
    }
    // Raw: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys of the program, not of the terminal.
    ::raw();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::intrflush(stdscr, FALSE);
    if (std::getenv("ESCDELAY") == nullptr) ::set_escdelay(kEscDelayMs);

    const bool colours = ::has_colors() && ::start_color() == OK;
    st.depth = terminal::chooseDepth(colours, colours ? COLORS : 0, colours ? COLOR_PAIRS : 0);
    if (st.depth != ColourDepth::None) {
        // Pair 0 cannot be defined like the others; black on black is the pair it stands for.
        ::assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int pair = 1; pair < terminal::pairCount(st.depth); ++pair) {
            const auto c = terminal::pairColours(st.depth, pair);
            ::init_pair(static_cast<short>(pair), static_cast<short>(c.foreground),
                        static_cast<short>(c.background));
        }
    }
    ::curs_set(0);
    st.cursorSet = 0;
    if (haveModes) terminal::armRestore(fd, shellModes, restoreCodes());

    resized();

    setSpeaker(std::make_unique<terminal::BellSpeaker>([this] { present(); }));
}

TerminalConsole::~TerminalConsole() {
    State& st = *state_;
    if (st.term == nullptr) return;
    // A terminal that was resized may keep rows of the screen it gives back (rows the window
    // gained, or lines pushed out when it shrank): the screen is left blank in the terminal's
    // own colours first, so that nothing of the program remains there.
    clearForExit();
    ::endwin();
    terminal::disarmRestore();
    terminal::removeSignalHandlers();
    ::delscreen(st.term);
}

void TerminalConsole::present() {
    State& st = *state_;
    if (st.suspended) return;
    if (st.tooSmall) {
        if (st.messageShown) return;
        const CellLook look = terminal::messageLook(st.depth);
        for (int y = 0; y < st.lines; ++y)
            for (int x = 0; x < st.columns; ++x) putAt(y, x, L' ', look);
        std::vector<std::string> lines;
        const int width = std::max(1, st.columns);
        for (const std::string& sentence :
             {std::string("Quorvale needs a window of at least 80 x 25."),
              "This one is " + std::to_string(st.columns) + " x " + std::to_string(st.lines) +
                  ": please make it larger."})
            for (std::string& line : wrapText(sentence, width)) lines.push_back(std::move(line));
        int y = std::max(0, (st.lines - static_cast<int>(lines.size())) / 2);
        for (const std::string& line : lines) {
            if (y >= st.lines) break;
            int x = std::max(0, (st.columns - static_cast<int>(line.size())) / 2);
            for (char c : line) putAt(y, x++, static_cast<wchar_t>(c), look);
            ++y;
        }
        if (st.cursorSet != 0) ::curs_set(0), st.cursorSet = 0;
        ::leaveok(stdscr, TRUE);
        ::wrefresh(stdscr);
        st.messageShown = true;
        return;
    }

    const ScreenBuffer& sc = screen();
    bool changed = false;
    if (!st.shownValid || sc.version() != st.shownVersion) {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const Cell& cell = sc.cell(r + 1, c + 1);
                Cell& was = st.shown[static_cast<std::size_t>(r * kColumns + c)];
                if (st.shownValid && sameCell(cell, was)) continue;
                const CellLook look = terminal::lookOf(cell, st.depth);
                putAt(st.top + r, st.left + c, look.blank ? L' ' : st.glyphs[cell.ch], look);
                was = cell;
                changed = true;
            }
        }
        st.shownValid = true;
        st.shownVersion = sc.version();
    }
    if (sc.border() != st.shownBorder) {
        const CellLook look = terminal::borderLook(sc.border(), st.depth);
        for (int y = 0; y < st.lines; ++y) {
            const bool besideScreen = y >= st.top && y < st.top + kRows;
            for (int x = 0; x < st.columns; ++x) {
                if (besideScreen && x == st.left) x += kColumns;
                if (x >= st.columns) break;
                putAt(y, x, L' ', look);
            }
        }
        st.shownBorder = sc.border();
        changed = true;
    }

    const bool visible = sc.cursorVisible();
    const int wanted = visible ? 1 : 0;
    int y = 0, x = 0;
    getyx(stdscr, y, x);
    const int cursorY = st.top + sc.cursorRow() - 1;
    const int cursorX = st.left + std::min(sc.cursorColumn(), kColumns) - 1;
    const bool moved = visible && (changed || y != cursorY || x != cursorX);
    if (!changed && !moved && wanted == st.cursorSet) return;
    if (!visible && st.cursorSet != 0) ::curs_set(0), st.cursorSet = 0;
    ::leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) ::wmove(stdscr, cursorY, cursorX);
    ::wrefresh(stdscr);
    if (visible && st.cursorSet != 1) ::curs_set(1), st.cursorSet = 1;
}

namespace {

std::optional<RawInput> readRaw(std::deque<RawInput>& pending, int timeoutMs) {
    if (!pending.empty()) {
        RawInput in = pending.front();
        pending.pop_front();
        return in;
    }
    ::wtimeout(stdscr, timeoutMs);
    wint_t ch = 0;
    const int rc = ::wget_wch(stdscr, &ch);
    if (rc == ERR) return std::nullopt;
    return RawInput{rc == KEY_CODE_YES, static_cast<std::uint32_t>(ch)};
}

}  // namespace

std::optional<Key> TerminalConsole::pollKey() {
    State& st = *state_;
    for (;;) {
        present();
        const auto in = readRaw(st.pending, 0);
        if (!in) return std::nullopt;
        // While the window is too small the user cannot see what a key would do: it is dropped.
        if (auto key = decode(in->keyCode, in->value); key && !st.tooSmall) return key;
    }
}

Key TerminalConsole::waitKey() {
    State& st = *state_;
    int failures = 0;
    for (;;) {
        present();
        errno = 0;
        const auto in = readRaw(st.pending, -1);
        if (!in) {
            // A blocking read fails only when the terminal is gone or broken.
            if (++failures > kReadFailuresAllowed)
                throw PlatformError(std::string("cannot read the keyboard: ") +
                                    (errno ? std::strerror(errno) : "end of input"));
            continue;
        }
        failures = 0;
        if (auto key = decode(in->keyCode, in->value); key && !st.tooSmall) return *key;
    }
}

std::optional<Key> TerminalConsole::decode(bool keyCode, std::uint32_t value) {
    State& st = *state_;
    if (keyCode) {
        if (value == KEY_RESIZE) {
            resized();
            return std::nullopt;
        }
        return terminal::keyFromCode(static_cast<int>(value));
    }
    if (value == keys::kEsc) {
        // Alt with a letter comes as Esc and the letter together; curses has already waited
        // for the rest of a sequence, so whatever belongs to this Esc is here by now.
        if (const auto next = readRaw(st.pending, 0)) {
            if (!next->keyCode)
                if (const auto alt = terminal::altKey(static_cast<char32_t>(next->value)))
                    return alt;
            st.pending.push_front(*next);
        }
        return Key::character(keys::kEsc);
    }
    return terminal::keyFromCharacter(static_cast<char32_t>(value));
}

void TerminalConsole::resized() {
    State& st = *state_;
    getmaxyx(stdscr, st.lines, st.columns);
    st.tooSmall = st.lines < kRows || st.columns < kColumns;
    st.top = std::max(0, (st.lines - kRows) / 2);
    st.left = std::max(0, (st.columns - kColumns) / 2);
    st.messageShown = false;
    st.shownValid = false;
    st.shownBorder = -1;
    // Whatever the terminal made of its contents while it changed size, draw it all again.
    ::clearok(curscr, TRUE);
}

void TerminalConsole::beforePrinting() {
    present();
    ::def_prog_mode();
    ::endwin();
    state_->suspended = true;
}

void TerminalConsole::afterPrinting() {
    state_->suspended = false;
    ::wrefresh(stdscr);
}

std::unique_ptr<Console> makeTerminalConsole() { return std::make_unique<TerminalConsole>(); }

}  // namespace quorvale
