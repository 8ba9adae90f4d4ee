#pragma once
// What a terminal reports, turned into the keys of a PC keyboard.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"

namespace quorvale::terminal {

// A curses key code (KEY_F(1), KEY_ENTER, ...): function keys and the cursor block give their
// PC scan codes, Enter and Backspace their characters; codes without a PC key give nothing.
std::optional<Key> keyFromCode(int keyCode);

// A character typed in the terminal: line feed and carriage return are Enter (13), DEL and
// backspace are Backspace (8), control characters stay themselves (raw mode lets Ctrl-C through
// as 3), anything else is the code page 437 byte of its glyph; characters the code page does
// not have give nothing.
std::optional<Key> keyFromCharacter(char32_t ch);

// Esc followed at once by this character: Alt with that letter, if it is a letter.
std::optional<Key> altKey(char32_t ch);

// Esc followed at once by a digit: 1 to 9 are F1 to F9, 0 is F10 (for terminals that keep the
// function keys for themselves, and keyboards without them).
std::optional<Key> escDigitKey(char32_t ch);

// A mouse report of the terminal, in screen-independent terms.
struct MouseReport {
    int button = 0;  // the button number without the modifier and motion bits (0 is the left)
    bool press = false;
    bool motion = false;
    bool modifiers = false;  // Shift, Alt or Ctrl held
    int column = 0;          // of the terminal window, from 1
    int row = 0;
};

// The rest of an SGR mouse report after its "ESC [ <": "B;X;Y" then 'M' (press) or 'm'
// (release). nullopt unless it is exactly that.
std::optional<MouseReport> parseSgrMouse(std::string_view rest);

// The three bytes after "ESC [ M" of a report in the older X10 form (button, column and row,
// each plus 32), which terminals without the SGR form send.
std::optional<MouseReport> parseX10Mouse(std::uint32_t button, std::uint32_t column,
                                         std::uint32_t row);

// Whether a report is a press of the left button alone: the only one that acts.
bool isPlainLeftPress(const MouseReport& report);

// One unit of what the terminal sends, as curses gives it: a byte, or a key code of a sequence
// that curses recognised (KEY_F(1), KEY_RESIZE ...).
struct RawInput {
    bool keyCode = false;
    std::uint32_t value = 0;
    friend bool operator==(const RawInput&, const RawInput&) = default;
};

// What one read of the terminal input came to.
struct Decoded {
    enum class Kind {
        Key,      // a key of the PC keyboard
        Mouse,    // a mouse report (`mouse`)
        Resize,   // the window changed size
        Refused,  // a character the code page does not have: it cannot be typed
        Ignored,  // nothing: a stray byte, a sequence that means nothing here, an unknown key code
    };
    Kind kind = Kind::Ignored;
    Key key;
    MouseReport mouse;
};

// Turns the terminal's bytes and key codes into keys. Text comes as UTF-8 (or, where the
// locale is another, one byte a character through `singleByte`); a byte that neither begins
// nor continues a valid UTF-8 character is dropped, and what follows is read as usual. Escape
// sequences are read whole: CSI up to its final byte, OSC and DCS up to ST or BEL, SS3 up to
// its final byte; only mouse reports and the SS3 forms of the keypad, cursor and F1 to F4 keys
// mean something, every other sequence is dropped, never typed. A sequence ends early, dropped, at
// a pause in the input or at a byte that cannot belong to it (which is then read as usual); of
// a long sequence only its first bytes are kept, the rest is skipped to its end.
class InputDecoder {
public:
    // Reads the next unit, waiting at most `timeoutMs` (-1: for ever, 0: not at all).
    using Reader = std::function<std::optional<RawInput>(int timeoutMs)>;
    // The character of a byte of a locale with one byte a character, if it is one.
    using SingleByte = std::function<std::optional<char32_t>(std::uint8_t)>;

    // How long the rest of a character or a sequence may keep the decoder waiting.
    static constexpr int kSequenceWaitMs = 40;
    // The bytes of a sequence kept for reading it (a mouse report fits many times over).
    static constexpr std::size_t kSequenceKept = 64;

    explicit InputDecoder(Reader read, SingleByte singleByte = {});

    // Decodes the next input, waiting for its first unit at most `timeoutMs`; nullopt when none
    // came in that time.
    std::optional<Decoded> next(int timeoutMs);

private:
    std::optional<RawInput> take(int timeoutMs);
    void giveBack(const RawInput& in) { pending_.push_front(in); }
    Decoded fromCharacter(char32_t ch);
    Decoded utf8(std::uint8_t lead);
    Decoded escape();
    Decoded controlSequence();
    Decoded controlString();
    Decoded singleShift();

    Reader read_;
    SingleByte singleByte_;
    std::deque<RawInput> pending_;
};

}  // namespace quorvale::terminal
