#include "support/screen_text.h"

#include "console/screen_text.h"

namespace quorvale::testing {

std::string textAt(const ScreenBuffer& sc, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c)
        out.push_back(static_cast<char>(sc.charAt(row, c)));
    return out;
}

bool showsAt(const ScreenBuffer& sc, int row, int column, const std::string& text) {
    return textAt(sc, row, column, static_cast<int>(text.size())) == text;
}

bool coloursAt(const ScreenBuffer& sc, int row, int column, int length, int fg, int bg) {
    for (int c = column; c < column + length; ++c) {
        const Cell& cell = sc.cell(row, c);
        if (cell.fg != fg || (cell.bg & 7) != (bg & 7)) return false;
    }
    return true;
}

int cellCount(std::string_view utf8) {
    int cells = 0;
    for (char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // lead bytes
    return cells;
}

std::string dump(const ScreenBuffer& sc) {
    const std::string text = screenText(sc);
    std::string out;
    std::size_t start = 0;
    for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (r < 10) out += ' ';
        out.append(std::to_string(r)).append("|").append(text, start, end - start).append("|\n");
        start = end + 1;
    }
    return out;
}

}  // namespace quorvale::testing
