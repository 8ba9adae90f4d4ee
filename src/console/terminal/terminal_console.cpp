#include "console/terminal/terminal_console.h"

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
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/locale_charset.h"
#include "console/platform_error.h"
#include "console/terminal/bell_speaker.h"
#include "console/terminal/emergency_restore.h"
#include "console/terminal/key_bar.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/palette.h"
#include "console/terminal/screen_writer.h"

namespace quorvale {

using terminal::CellLook;
using terminal::ColourDepth;
using terminal::DrawLook;

namespace {

constexpr int kRows = ScreenBuffer::kRows;
constexpr int kColumns = ScreenBuffer::kColumns;
constexpr int kEscDelayMs = 40;  // long enough for a function key's sequence, too short to notice
constexpr int kReadFailuresAllowed = 100;

// A cell as the terminal shows it: its glyph and look, where a blank's foreground, bold and
// blink do not count (they cannot be seen).
struct Drawn {
    std::uint8_t glyph = 0;
    DrawLook look;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};
constexpr std::uint8_t kBlank = ' ';
constexpr int kMaxGap = 8;
constexpr int kMinRepeat = 8;  // shorter runs are written out

// xterm's mouse modes: reports of presses and releases, in the SGR form.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// A capability string without its padding ("$<5>"): only write() sends these codes.
std::string withoutPadding(const char* s) {
    std::string codes;
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return codes;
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
    return codes;
}

std::string capability(const char* name) { return withoutPadding(tigetstr(name)); }

bool hasCapability(const char* name) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

// Attributes (and colours, when any were set), the cursor and the mouse as the shell expects them.
std::string resetCodes(bool colours, bool mouse) {
    std::string codes = capability("sgr0");
    if (colours) codes += capability("op");
    codes += capability("cnorm");
    if (mouse) codes += kMouseOff;
    return codes;
}

// The escape codes that give the terminal back after a signal: the reset, a clear screen (as at
// a normal end, so that nothing of a resized screen stays behind), keypad and the normal screen.
std::string restoreCodes(bool colours, bool mouse) {
    // CAN first: it cancels an escape sequence that a crash may have cut short.
    std::string codes = "\x18";
    codes += resetCodes(colours, mouse);
    codes += capability("clear");
    codes += capability("rmkx");
    codes += capability("rmcup");
    return codes;
}

// Writes all of `bytes`, going on after interruptions; false when the terminal is gone.
bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

DrawLook drawLook(const CellLook& look, ColourDepth depth) {
    DrawLook d;
    d.bold = look.bold;
    d.blink = look.blink;
    d.reverse = look.reverse;
    if (depth != ColourDepth::None) {
        const auto c = terminal::pairColours(depth, look.pair);
        d.foreground = c.foreground;
        d.background = c.background;
    }
    return d;
}

terminal::TerminalCodes terminalCodes(ColourDepth depth) {
    terminal::TerminalCodes codes;
    codes.reset = capability("sgr0");
    codes.bold = capability("bold");
    codes.blink = capability("blink");
    codes.reverse = capability("rev");
    codes.showCursor = capability("cnorm");
    codes.hideCursor = capability("civis");
    const std::string rep = capability("rep");
    if (!rep.empty())
        codes.repeat = [rep](char ch, int count) {
            return withoutPadding(::tiparm(rep.c_str(), ch, count));
        };
    const std::string cup = capability("cup");
    codes.move = [cup](int y, int x) { return withoutPadding(::tiparm(cup.c_str(), y, x)); };
    if (depth != ColourDepth::None) {
        const std::string setaf = capability("setaf"), setab = capability("setab");
        codes.foreground = [setaf](int c) { return withoutPadding(::tiparm(setaf.c_str(), c)); };
        codes.background = [setab](int c) { return withoutPadding(::tiparm(setab.c_str(), c)); };
    }
    return codes;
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
}  // namespace

struct TerminalConsole::State {
    explicit State(const TerminalSettings& s)
        : settings(s), writer(terminal::TerminalCodes{}, kColumns) {}

    TerminalSettings settings;
    SCREEN* term = nullptr;
    WINDOW* input = nullptr;  // a pad: reading keys from it never makes curses draw
    int fd = -1;
    ColourDepth depth = ColourDepth::None;
    std::array<std::string, 256> glyphs{};  // each code's glyph in the terminal's encoding
    terminal::ScreenWriter writer;
    bool mouseOn = false;        // the terminal is in mouse mode now
    bool lastCellWraps = false;  // writing the window's last cell would scroll it

    int lines = 0, columns = 0;  // the window
    int top = 0, left = 0;       // where row 1, column 1 of the screen is in it
    bool tooSmall = false;
    bool messageShown = false;
    bool suspended = false;  // the terminal is lent to a printer command

    // What the terminal shows now, so that only changes are drawn.
    std::array<Drawn, kRows * kColumns> shown{};
    bool shownValid = false;
    std::uint64_t shownVersion = 0;
    int shownBorder = -1;

    std::unique_ptr<terminal::InputDecoder> decoder;
};

TerminalConsole::TerminalConsole(const TerminalSettings& settings)
    : state_(std::make_unique<State>(settings)) {
    State& st = *state_;
    // Wide characters need the user's character set; numbers are read and written in one fixed
    // form whatever the locale says.
    if (std::setlocale(LC_ALL, "") == nullptr && localeAsksForUtf8()) {
        // The locale named is not installed, but the terminal speaks UTF-8 all the same.
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool unicode =
        codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    // A locale of one byte a character (ISO-8859-1, KOI8-R ...) has its bytes read by it; a
    // UTF-8 locale, and the plain ASCII of the C locale (the terminal may well send UTF-8 all the
    // same), have them read as UTF-8.
    const bool ascii =
        codeset && (strcasecmp(codeset, "ANSI_X3.4-1968") == 0 ||
                    strcasecmp(codeset, "ASCII") == 0 || strcasecmp(codeset, "US-ASCII") == 0);
    std::setlocale(LC_NUMERIC, "C");
    for (int b = 0; b < 256; ++b) {
        const auto code = static_cast<std::uint8_t>(b);
        const char32_t u = cp437::toUnicode(code);
        const wchar_t glyph = unicode && ::wcwidth(static_cast<wchar_t>(u)) == 1
                                  ? static_cast<wchar_t>(u)
                                  : static_cast<wchar_t>(cp437::toAscii(code));
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(bytes, glyph, &state);
        st.glyphs[code] =
            n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, n);
    }

    st.fd = ::fileno(stdout);
    termios shellModes{};
    const bool haveModes = ::tcgetattr(st.fd, &shellModes) == 0;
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
    if (!hasCapability("cup")) {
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
    st.input = ::newpad(1, 1);
    if (st.input == nullptr) {
        ::endwin();
        terminal::removeSignalHandlers();
        ::delscreen(st.term);
        st.term = nullptr;
        throw PlatformError("cannot use the terminal: out of memory");
    }
    ::keypad(st.input, TRUE);
    // Bytes are read one by one (curses still turns the sequences it knows into key codes) and
    // decoded here, so that a byte that is no part of a character cannot stop the keyboard.
    WINDOW* input = st.input;
    terminal::InputDecoder::SingleByte singleByte;
    if (!unicode && !ascii && MB_CUR_MAX == 1)
        singleByte = [](std::uint8_t b) -> std::optional<char32_t> {
            const char c = static_cast<char>(b);
            wchar_t wc = 0;
            std::mbstate_t state{};
            const std::size_t n = std::mbrtowc(&wc, &c, 1, &state);
            if (n != 1) return std::nullopt;
            return static_cast<char32_t>(wc);
        };
    st.decoder = std::make_unique<terminal::InputDecoder>(
        [input](int timeoutMs) -> std::optional<terminal::RawInput> {
            ::wtimeout(input, timeoutMs);
            const int ch = ::wgetch(input);
            if (ch == ERR) return std::nullopt;
            return terminal::RawInput{ch >= KEY_MIN, static_cast<std::uint32_t>(ch)};
        },
        std::move(singleByte));
    ::intrflush(st.input, FALSE);
    // Mouse reports are read here, whatever form the terminal description gives them.
    ::keyok(KEY_MOUSE, FALSE);
    if (std::getenv("ESCDELAY") == nullptr) ::set_escdelay(kEscDelayMs);

    // The screen is drawn with the terminal's own codes, not through curses' windows: that
    // keeps every refresh to the changed cells, in one write.
    const bool colours =
        settings.colour && ::has_colors() && hasCapability("setaf") && hasCapability("setab");
    st.depth = terminal::chooseDepth(colours, colours ? ::tigetnum("colors") : 0,
                                     colours ? ::tigetnum("pairs") : 0);
    st.writer = terminal::ScreenWriter(terminalCodes(st.depth), kColumns);
    st.lastCellWraps = ::tigetflag("am") > 0 && ::tigetflag("xenl") <= 0;
    // Only where the terminal description knows mouse reports.
    st.settings.mouse = settings.mouse && hasCapability("kmous");
    if (haveModes)
        terminal::armRestore(st.fd, shellModes,
                             restoreCodes(st.depth != ColourDepth::None, st.settings.mouse));

    resized();

    setSpeaker(std::make_unique<terminal::BellSpeaker>([this] { present(); }));
}

TerminalConsole::~TerminalConsole() {
    State& st = *state_;
    if (st.term == nullptr) return;
    // Attributes, colours, cursor and mouse as the shell expects them; curses does the rest. A
    // terminal that was resized may keep rows of the screen it gives back (rows the window
    // gained, or lines pushed out when it shrank): the screen is left blank in the terminal's
    // own colours first, so that nothing of the program remains there.
    send(resetCodes(st.depth != ColourDepth::None, st.mouseOn) + capability("clear"));
    ::endwin();
    terminal::disarmRestore();
    terminal::removeSignalHandlers();
    ::delwin(st.input);
    ::delscreen(st.term);
}

void TerminalConsole::send(const std::string& bytes) {
    if (!bytes.empty()) writeAll(state_->fd, bytes);
}

void TerminalConsole::present() {
    State& st = *state_;
    if (st.suspended) return;
    terminal::ScreenWriter& out = st.writer;
    if (st.settings.mouse && !st.mouseOn) {
        out.append(kMouseOn);
        st.mouseOn = true;
    }
    auto putCell = [&](int y, int x, const std::string& glyph, const CellLook& look) {
        if (st.lastCellWraps && y == st.lines - 1 && x == st.columns - 1) return;
        out.put(y, x, look.blank ? std::string(" ") : glyph, drawLook(look, st.depth));
    };
    if (st.tooSmall) {
        if (!st.messageShown) {
            const CellLook look = terminal::messageLook(st.depth);
            std::vector<std::string> rows(static_cast<std::size_t>(st.lines),
                                          std::string(static_cast<std::size_t>(st.columns), ' '));
            std::vector<std::string> lines;
            const int width = std::max(1, st.columns);
            for (const std::string& sentence :
                 {std::string("Quorvale needs a window of at least 80 x 25."),
                  "This one is " + std::to_string(st.columns) + " x " + std::to_string(st.lines) +
                      ": please make it larger."})
                for (std::string& line : wrapText(sentence, width))
                    lines.push_back(std::move(line));
            int y = std::max(0, (st.lines - static_cast<int>(lines.size())) / 2);
            for (const std::string& line : lines) {
                if (y >= st.lines) break;
                const int x = std::max(0, (st.columns - static_cast<int>(line.size())) / 2);
                rows[static_cast<std::size_t>(y)].replace(static_cast<std::size_t>(x), line.size(),
                                                          line);
                ++y;
            }
            for (y = 0; y < st.lines; ++y)
                for (int x = 0; x < st.columns; ++x)
                    putCell(y, x,
                            std::string(
                                1, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]),
                            look);
            out.showCursor(false);
            st.messageShown = true;
        }
        send(out.take());
        return;
    }

    const ScreenBuffer& sc = screen();
    auto drawnOf = [&st](const Cell& cell) {
        const CellLook look = terminal::lookOf(cell, st.depth);
        Drawn d{look.blank ? kBlank : cell.ch, drawLook(look, st.depth)};
        if (st.glyphs[d.glyph] == " ") d.glyph = kBlank;
        if (d.glyph == kBlank && !d.look.reverse) {
            d.look.foreground = -1;
            d.look.bold = d.look.blink = false;
        }
        return d;
    };
    auto putScreenCell = [&](int y, int x, const Cell& cell) {
        putCell(y, x, st.glyphs[cell.ch], terminal::lookOf(cell, st.depth));
    };
    if (!st.shownValid || sc.version() != st.shownVersion) {
        std::array<Drawn, kColumns> row{};
        for (int r = 0; r < kRows; ++r) {
            const int y = st.top + r;
            int previous = -1;  // the last column drawn on this row
            for (int c = 0; c < kColumns; ++c) {
                row[static_cast<std::size_t>(c)] = drawnOf(sc.cell(r + 1, c + 1));
            }
            for (int c = 0; c < kColumns; ++c) {
                const Drawn& now = row[static_cast<std::size_t>(c)];
                Drawn& was = st.shown[static_cast<std::size_t>(r * kColumns + c)];
                if (st.shownValid && now == was) continue;
                // A run of one plain character (a row of blanks) is sent once with a count,
                // where the terminal can repeat characters.
                if (st.glyphs[now.glyph].size() == 1) {
                    int end = c + 1;
                    // Of the cells that changed: the unchanged ones after them need nothing.
                    while (end < kColumns && row[static_cast<std::size_t>(end)] == now &&
                           !(st.shownValid &&
                             st.shown[static_cast<std::size_t>(r * kColumns + end)] == now))
                        ++end;
                    if (st.lastCellWraps && y == st.lines - 1 && st.left + end == st.columns) --end;
                    if (end - c >= kMinRepeat) {
                        out.putRun(
                            y, st.left + c, st.glyphs[now.glyph][0], end - c,
                            drawLook(terminal::lookOf(sc.cell(r + 1, c + 1), st.depth), st.depth));
                        for (int g = c; g < end; ++g)
                            st.shown[static_cast<std::size_t>(r * kColumns + g)] = now;
                        previous = end - 1;
                        c = end - 1;
                        continue;
                    }
                }
                // A short gap of unchanged cells in the look already set costs less drawn
                // again than a cursor move over it.
                if (previous >= 0 && c - previous - 1 >= 1 && c - previous - 1 <= kMaxGap) {
                    const Drawn& before = row[static_cast<std::size_t>(previous)];
                    std::size_t cost = 0;
                    bool fits = true;
                    for (int g = previous + 1; g < c && fits; ++g) {
                        const Drawn& d = row[static_cast<std::size_t>(g)];
                        fits = d.glyph == kBlank && !d.look.reverse && !before.look.reverse
                                   ? d.look.background == before.look.background
                                   : d.look == before.look;
                        cost += st.glyphs[d.glyph].size();
                    }
                    if (fits && cost < out.moveCost(y, st.left + c))
                        for (int g = previous + 1; g < c; ++g)
                            putScreenCell(y, st.left + g, sc.cell(r + 1, g + 1));
                }
                putScreenCell(y, st.left + c, sc.cell(r + 1, c + 1));
                was = now;
                previous = c;
            }
        }
        st.shownValid = true;
        st.shownVersion = sc.version();
    }
    if (sc.border() != st.shownBorder) {
        const CellLook look = terminal::borderLook(sc.border(), st.depth);
        const std::string blank = " ";
        for (int y = 0; y < st.lines; ++y) {
            const bool besideScreen = y >= st.top && y < st.top + kRows;
            for (int x = 0; x < st.columns; ++x) {
                if (besideScreen && x == st.left) x += kColumns;
                if (x >= st.columns) break;
                putCell(y, x, blank, look);
            }
        }
        st.shownBorder = sc.border();
    }

    // A screen reader follows the terminal's cursor: with cursorFollows it stays on the field
    // or prompt that waits, shown, whether or not the screen shows its own.
    const bool visible = sc.cursorVisible() || st.settings.cursorFollows;
    if (visible)
        out.placeCursor(st.top + sc.cursorRow() - 1,
                        st.left + std::min(sc.cursorColumn(), kColumns) - 1);
    out.showCursor(visible);
    send(out.take());
}

std::optional<Key> TerminalConsole::pollKey() {
    State& st = *state_;
    for (;;) {
        present();
        const auto in = st.decoder->next(0);
        if (!in) return std::nullopt;
        // While the window is too small the user cannot see what a key would do: it is dropped.
        if (auto key = keyOf(*in); key && !st.tooSmall) return key;
    }
}

Key TerminalConsole::waitKey() {
    State& st = *state_;
    int failures = 0;
    for (;;) {
        present();
        errno = 0;
        const auto in = st.decoder->next(-1);
        if (!in) {
            // A blocking read fails only when the terminal is gone or broken.
            if (++failures > kReadFailuresAllowed)
                throw PlatformError(std::string("cannot read the keyboard: ") +
                                    (errno ? std::strerror(errno) : "end of input"));
            continue;
        }
        failures = 0;
        if (auto key = keyOf(*in); key && !st.tooSmall) return *key;
    }
}

std::optional<Key> TerminalConsole::keyOf(const terminal::Decoded& in) {
    using Kind = terminal::Decoded::Kind;
    switch (in.kind) {
        case Kind::Key:
            return in.key;
        case Kind::Mouse:
            if (!terminal::isPlainLeftPress(in.mouse)) return std::nullopt;
            return clickAt(in.mouse.row, in.mouse.column);
        case Kind::Resize:
            resized();
            return std::nullopt;
        case Kind::Refused:
            // No field could take it: refused as a field refuses a key it does not accept.
            if (!state_->tooSmall) beep();
            return std::nullopt;
        case Kind::Ignored:
            break;
    }
    return std::nullopt;
}

std::optional<Key> TerminalConsole::clickAt(int terminalRow, int terminalColumn) {
    const State& st = *state_;
    if (st.tooSmall || st.suspended) return std::nullopt;
    const int row = terminalRow - st.top;
    const int column = terminalColumn - st.left;
    return terminal::keyBarKeyAt(screen(), row, column);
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
    st.writer.setColumns(st.columns);
    st.writer.forget();
}

void TerminalConsole::beforePrinting() {
    State& st = *state_;
    present();
    send(resetCodes(st.depth != ColourDepth::None, st.mouseOn));
    st.mouseOn = false;
    ::def_prog_mode();
    ::endwin();
    st.suspended = true;
}

void TerminalConsole::afterPrinting() {
    State& st = *state_;
    st.suspended = false;
    // Curses takes the terminal back (its modes and the program's screen); then everything is
    // drawn again.
    ::wrefresh(stdscr);
    resized();
}

std::unique_ptr<Console> makeTerminalConsole(const TerminalSettings& settings) {
    return std::make_unique<TerminalConsole>(settings);
}

}  // namespace quorvale
