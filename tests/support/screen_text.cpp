#include "support/screen_text.h"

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

std::string dump(const ScreenBuffer& sc) {
    std::string out;
    for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
        std::string line = sc.rowText(r);
        for (char& ch : line)
            if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
                ch = '.';
        out += (r < 10 ? " " : "") + std::to_string(r) + "|" + line + "|\n";
    }
    return out;
}

}  // namespace quorvale::testing
