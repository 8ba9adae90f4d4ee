#include "console/terminal/screen_writer.h"

#include <utility>

namespace quorvale::terminal {

ScreenWriter::ScreenWriter(TerminalCodes codes, int columns)
    : codes_(std::move(codes)), columns_(columns) {}

void ScreenWriter::setColumns(int columns) {
    columns_ = columns;
    cursorY_ = cursorX_ = -1;
}

void ScreenWriter::forget() {
    lookKnown_ = false;
    cursorY_ = cursorX_ = -1;
    cursorShown_ = -1;
}

void ScreenWriter::setLook(const DrawLook& want) {
    const bool colours = static_cast<bool>(codes_.foreground);
    // Attributes are switched off only all together, which also gives back the default colours.
    const bool dropsSomething = (look_.bold && !want.bold) || (look_.blink && !want.blink) ||
                                (look_.reverse && !want.reverse) ||
                                (want.foreground < 0 && look_.foreground >= 0) ||
                                (want.background < 0 && look_.background >= 0);
    if (!lookKnown_ || dropsSomething) {
        out_ += codes_.reset;
        look_ = DrawLook{};
        lookKnown_ = true;
    }
    if (want.bold && !look_.bold) out_ += codes_.bold;
    if (want.blink && !look_.blink) out_ += codes_.blink;
    if (want.reverse && !look_.reverse) out_ += codes_.reverse;
    if (colours) {
        if (want.foreground >= 0 && want.foreground != look_.foreground)
            out_ += codes_.foreground(want.foreground);
        if (want.background >= 0 && want.background != look_.background)
            out_ += codes_.background(want.background);
    }
    look_ = want;
    if (!colours) look_.foreground = look_.background = -1;
}

DrawLook ScreenWriter::blankLook(const DrawLook& look) const {
    DrawLook want = look;
    // A blank shows only its background: whatever foreground, bold or blink is set will do.
    if (!look.reverse && lookKnown_ && !look_.reverse) {
        want.foreground = look_.foreground;
        want.bold = look_.bold;
        want.blink = look_.blink;
    }
    return want;
}

void ScreenWriter::put(int y, int x, std::string_view glyph, const DrawLook& look) {
    placeCursor(y, x);
    setLook(glyph == " " ? blankLook(look) : look);
    out_ += glyph;
    // At the end of a row the terminal holds the cursor there or wraps, as it likes.
    if (++cursorX_ >= columns_) cursorY_ = cursorX_ = -1;
}

void ScreenWriter::putRun(int y, int x, char ch, int count, const DrawLook& look) {
    if (count <= 0) return;
    const std::string repeated =
        codes_.repeat && count > 1 ? codes_.repeat(ch, count) : std::string();
    if (repeated.empty() || repeated.size() >= static_cast<std::size_t>(count)) {
        const char glyph[2] = {ch, '\0'};
        for (int i = 0; i < count; ++i) put(y, x + i, glyph, look);
        return;
    }
    placeCursor(y, x);
    setLook(ch == ' ' ? blankLook(look) : look);
    out_ += repeated;
    cursorX_ += count;
    if (cursorX_ >= columns_) cursorY_ = cursorX_ = -1;
}

void ScreenWriter::placeCursor(int y, int x) {
    if (y == cursorY_ && x == cursorX_) return;
    out_ += codes_.move(y, x);
    cursorY_ = y;
    cursorX_ = x;
}

std::size_t ScreenWriter::moveCost(int y, int x) const {
    if (y == cursorY_ && x == cursorX_) return 0;
    return codes_.move(y, x).size();
}

void ScreenWriter::showCursor(bool visible) {
    const int want = visible ? 1 : 0;
    if (cursorShown_ == want) return;
    out_ += visible ? codes_.showCursor : codes_.hideCursor;
    cursorShown_ = want;
}

void ScreenWriter::append(std::string_view codes) { out_ += codes; }

std::string ScreenWriter::take() { return std::exchange(out_, std::string()); }

}  // namespace quorvale::terminal
