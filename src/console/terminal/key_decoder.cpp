#include "console/terminal/key_decoder.h"

#include <curses.h>

#include <string>
#include <utility>

#include "console/cp437.h"

namespace quorvale::terminal {
namespace {

struct CodeScan {
    int keyCode;
    std::uint8_t scan;
};

// The cursor block and keypad, as the PC keyboard reports them.
constexpr CodeScan kCursorKeys[] = {
    {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_B2, 76}, {KEY_RIGHT, 77},
    {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83}, {KEY_BTAB, 15},
    {KEY_A1, 71},   {KEY_A3, 73},   {KEY_C1, 79},    {KEY_C3, 81},
};

}  // namespace

std::optional<Key> keyFromCode(int keyCode) {
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10))
        return Key::scan(static_cast<std::uint8_t>(keys::kF1 + (keyCode - KEY_F(1))));
    if (keyCode == KEY_F(11)) return Key::scan(133);
    if (keyCode == KEY_F(12)) return Key::scan(134);
    if (keyCode == KEY_ENTER) return Key::character(keys::kEnter);
    if (keyCode == KEY_BACKSPACE) return Key::character(keys::kBackspace);
    for (const CodeScan& k : kCursorKeys)
        if (k.keyCode == keyCode) return Key::scan(k.scan);
    return std::nullopt;
}

std::optional<Key> keyFromCharacter(char32_t ch) {
    switch (ch) {
        case 0:  // Ctrl-Space: a zero character would read as the start of an extended key
            return std::nullopt;
        case '\n':
        case '\r':
            return Key::character(keys::kEnter);
        case 8:
        case 127:
            return Key::character(keys::kBackspace);
        default:
            break;
    }
    if (auto byte = cp437::fromUnicode(ch)) return Key::character(*byte);
    return std::nullopt;
}

std::optional<Key> altKey(char32_t ch) {
    if (ch > 127) return std::nullopt;
    const std::uint8_t scan = keys::altScan(static_cast<char>(ch));
    if (scan == 0) return std::nullopt;
    return Key::scan(scan);
}

std::optional<Key> escDigitKey(char32_t ch) {
    if (ch == U'0') return Key::scan(keys::kF10);
    if (ch >= U'1' && ch <= U'9')
        return Key::scan(static_cast<std::uint8_t>(keys::kF1 + (ch - U'1')));
    return std::nullopt;
}

namespace {

constexpr int kShift = 4, kAlt = 8, kCtrl = 16, kMotion = 32;
constexpr int kMaxCoordinate = 100000;

MouseReport fromButtonBits(int bits, bool press, int column, int row) {
    MouseReport r;
    r.modifiers = (bits & (kShift | kAlt | kCtrl)) != 0;
    r.motion = (bits & kMotion) != 0;
    r.button = bits & ~(kShift | kAlt | kCtrl | kMotion);
    r.press = press;
    r.column = column;
    r.row = row;
    return r;
}

// A decimal number without sign or leading blanks, within limits; advances `text` past it.
std::optional<int> takeNumber(std::string_view& text) {
    std::size_t i = 0;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > kMaxCoordinate) return std::nullopt;
        ++i;
    }
    if (i == 0) return std::nullopt;
    text.remove_prefix(i);
    return static_cast<int>(value);
}

}  // namespace

std::optional<MouseReport> parseSgrMouse(std::string_view rest) {
    const auto bits = takeNumber(rest);
    if (!bits || rest.empty() || rest.front() != ';') return std::nullopt;
    rest.remove_prefix(1);
    const auto column = takeNumber(rest);
    if (!column || rest.empty() || rest.front() != ';') return std::nullopt;
    rest.remove_prefix(1);
    const auto row = takeNumber(rest);
    if (!row || rest.size() != 1 || (rest.front() != 'M' && rest.front() != 'm'))
        return std::nullopt;
    if (*column < 1 || *row < 1) return std::nullopt;
    return fromButtonBits(*bits, rest.front() == 'M', *column, *row);
}

std::optional<MouseReport> parseX10Mouse(std::uint32_t button, std::uint32_t column,
                                         std::uint32_t row) {
    if (button < 32 || column < 33 || row < 33 || button > 255 || column > 255 || row > 255)
        return std::nullopt;
    const int bits = static_cast<int>(button) - 32;
    // Button 3 is a release, of whichever button it was.
    const bool release = (bits & 3) == 3 && (bits & 64) == 0;
    return fromButtonBits(release ? (bits & ~3) : bits, !release, static_cast<int>(column) - 32,
                          static_cast<int>(row) - 32);
}

bool isPlainLeftPress(const MouseReport& report) {
    return report.press && report.button == 0 && !report.motion && !report.modifiers;
}

}  // namespace quorvale::terminal

namespace quorvale::terminal {
namespace {

constexpr std::uint8_t kBel = 7, kCan = 0x18, kSub = 0x1a;

constexpr Decoded keyOf(Key key) { return Decoded{Decoded::Kind::Key, key, {}}; }
constexpr Decoded ignored() { return Decoded{}; }
constexpr Decoded escKey() { return keyOf(Key::character(keys::kEsc)); }
constexpr RawInput byteInput(std::uint8_t b) { return RawInput{false, b}; }

bool isByte(const std::optional<RawInput>& in) { return in && !in->keyCode && in->value <= 255; }

// The keys of the keypad (application mode), the cursor block and F1 to F4 in their SS3 form
// ("Esc O" and one letter), for terminals that send them where their description does not say.
std::optional<Key> singleShiftKey(std::uint8_t final) {
    if (final >= 'p' && final <= 'y')
        return Key::character(static_cast<std::uint8_t>('0' + final - 'p'));
    switch (final) {
        case 'j':
            return Key::character('*');
        case 'k':
            return Key::character('+');
        case 'l':
            return Key::character(',');
        case 'm':
            return Key::character('-');
        case 'n':
            return Key::character('.');
        case 'o':
            return Key::character('/');
        case 'X':
            return Key::character('=');
        case 'M':
            return Key::character(keys::kEnter);
        case 'A':
            return Key::scan(72);
        case 'B':
            return Key::scan(80);
        case 'C':
            return Key::scan(77);
        case 'D':
            return Key::scan(75);
        case 'H':
            return Key::scan(71);
        case 'F':
            return Key::scan(79);
        case 'P':
            return Key::scan(keys::kF1);
        case 'Q':
            return Key::scan(keys::kF2);
        case 'R':
            return Key::scan(keys::kF3);
        case 'S':
            return Key::scan(keys::kF4);
        default:
            return std::nullopt;
    }
}

}  // namespace

InputDecoder::InputDecoder(Reader read, SingleByte singleByte)
    : read_(std::move(read)), singleByte_(std::move(singleByte)) {}

std::optional<RawInput> InputDecoder::take(int timeoutMs) {
    if (!pending_.empty()) {
        const RawInput in = pending_.front();
        pending_.pop_front();
        return in;
    }
    return read_(timeoutMs);
}

std::optional<Decoded> InputDecoder::next(int timeoutMs) {
    const auto in = take(timeoutMs);
    if (!in) return std::nullopt;
    if (in->keyCode) {
        if (in->value == static_cast<std::uint32_t>(KEY_RESIZE))
            return Decoded{Decoded::Kind::Resize, {}, {}};
        if (const auto key = keyFromCode(static_cast<int>(in->value))) return keyOf(*key);
        return ignored();
    }
    if (in->value > 255) return ignored();
    const auto b = static_cast<std::uint8_t>(in->value);
    if (b == keys::kEsc) return escape();
    if (b < 0x80) return fromCharacter(b);
    if (singleByte_) {
        if (const auto ch = singleByte_(b)) return fromCharacter(*ch);
        return ignored();
    }
    return utf8(b);
}

Decoded InputDecoder::fromCharacter(char32_t ch) {
    if (const auto key = keyFromCharacter(ch)) return keyOf(*key);
    // Ctrl-Space gives nothing; a character the code page lacks cannot be typed.
    if (ch == 0) return ignored();
    return Decoded{Decoded::Kind::Refused, {}, {}};
}

Decoded InputDecoder::utf8(std::uint8_t lead) {
    const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                              : 0;
    // A continuation byte on its own, or a byte that never begins a character.
    if (length == 0) return ignored();
    std::string bytes(1, static_cast<char>(lead));
    while (bytes.size() < length) {
        const auto in = take(kSequenceWaitMs);
        if (!in) return ignored();
        if (!isByte(in) || (in->value & 0xc0) != 0x80) {
            giveBack(*in);
            return ignored();
        }
        bytes.push_back(static_cast<char>(in->value));
    }
    char32_t cp = 0;
    // An overlong form, a surrogate or a code point beyond U+10FFFF.
    if (cp437::decodeUtf8(bytes, 0, cp) != length) return ignored();
    return fromCharacter(cp);
}

Decoded InputDecoder::escape() {
    // Curses has already waited for the rest of a sequence, so whatever belongs to this Esc is
    // here by now.
    const auto next = take(0);
    if (!next) return escKey();
    if (!isByte(next)) {
        giveBack(*next);
        return escKey();
    }
    const auto ch = static_cast<std::uint8_t>(next->value);
    if (ch == '[') return controlSequence();
    if (ch == ']') return controlString();
    // Esc P is Alt-P and Esc O is Alt-O, unless the terminal sends more with them at once:
    // then they open a DCS string or an SS3 sequence.
    if (ch == 'P' || ch == 'O') {
        if (const auto more = take(0)) {
            giveBack(*more);
            const bool opens =
                ch == 'P' || (isByte(more) && more->value >= 0x30 && more->value <= 0x7e);
            if (opens) return ch == 'P' ? controlString() : singleShift();
        }
    }
    if (const auto alt = altKey(ch)) return keyOf(*alt);
    if (const auto fkey = escDigitKey(ch)) return keyOf(*fkey);
    giveBack(*next);
    return escKey();
}

Decoded InputDecoder::controlSequence() {
    auto in = take(kSequenceWaitMs);
    // "Esc [" alone: Esc, and the bracket is read as typed.
    if (!isByte(in)) {
        if (in) giveBack(*in);
        giveBack(byteInput('['));
        return escKey();
    }
    if (in->value == 'M') {
        // A mouse report in the X10 form: three bytes follow, whatever their values.
        std::uint32_t v[3] = {};
        for (std::uint32_t& x : v) {
            const auto b = take(kSequenceWaitMs);
            if (!isByte(b)) {
                if (b) giveBack(*b);
                return ignored();
            }
            x = b->value;
        }
        if (const auto report = parseX10Mouse(v[0], v[1], v[2]))
            return Decoded{Decoded::Kind::Mouse, {}, *report};
        return ignored();
    }
    std::string kept;
    bool cut = false;  // longer than what is kept
    for (;;) {
        const auto c = static_cast<std::uint8_t>(in->value);
        if (c >= 0x40 && c <= 0x7e) {
            if (cut || kept.empty() || kept.front() != '<' || (c != 'M' && c != 'm'))
                return ignored();
            kept.push_back(static_cast<char>(c));
            if (const auto report = parseSgrMouse(std::string_view(kept).substr(1)))
                return Decoded{Decoded::Kind::Mouse, {}, *report};
            return ignored();
        }
        if (c >= 0x20 && c <= 0x3f) {
            if (kept.size() < kSequenceKept)
                kept.push_back(static_cast<char>(c));
            else
                cut = true;
        } else {
            // Not part of a sequence: CAN and SUB cancel it, anything else is read as usual.
            if (c != kCan && c != kSub) giveBack(*in);
            return ignored();
        }
        in = take(kSequenceWaitMs);
        if (!in) return ignored();
        if (!isByte(in)) {
            giveBack(*in);
            return ignored();
        }
    }
}

Decoded InputDecoder::controlString() {
    auto in = take(kSequenceWaitMs);
    // "Esc ]" alone: Esc, and the bracket is read as typed. (A DCS comes here only with more.)
    if (!isByte(in)) {
        if (in) giveBack(*in);
        giveBack(byteInput(']'));
        return escKey();
    }
    for (;;) {
        const auto c = static_cast<std::uint8_t>(in->value);
        if (c == kBel) return ignored();
        if (c == keys::kEsc) {
            // ST is Esc and a backslash; any other Esc begins something new.
            const auto after = take(kSequenceWaitMs);
            if (isByte(after) && after->value == '\\') return ignored();
            if (after) giveBack(*after);
            giveBack(*in);
            return ignored();
        }
        if (c == kCan || c == kSub) return ignored();
        if (c < 0x20) {
            giveBack(*in);
            return ignored();
        }
        in = take(kSequenceWaitMs);
        if (!in) return ignored();
        if (!isByte(in)) {
            giveBack(*in);
            return ignored();
        }
    }
}

Decoded InputDecoder::singleShift() {
    bool parameters = false;
    for (;;) {
        const auto in = take(kSequenceWaitMs);
        if (!in) return ignored();
        if (!isByte(in)) {
            giveBack(*in);
            return ignored();
        }
        const auto c = static_cast<std::uint8_t>(in->value);
        if (c >= 0x40 && c <= 0x7e) {
            if (parameters) return ignored();
            if (const auto key = singleShiftKey(c)) return keyOf(*key);
            return ignored();
        }
        if (c >= 0x20 && c <= 0x3f) {
            parameters = true;
            continue;
        }
        if (c != kCan && c != kSub) giveBack(*in);
        return ignored();
    }
}

}  // namespace quorvale::terminal
