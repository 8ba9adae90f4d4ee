#include "console/terminal/key_bar.h"

#include <string>

namespace quorvale::terminal {
namespace {

// Characters of a row as seen: hidden text (in its own background colour) is a blank.
std::string visibleRow(const ScreenBuffer& screen, int row) {
    std::string text;
    for (int c = 1; c <= ScreenBuffer::kColumns; ++c) {
        const Cell& cell = screen.cell(row, c);
        text += hidden(cell) || cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
    }
    return text;
}

// The length of a "<Fn>" at `at`, with its key number; 0 when there is none.
int labelTag(const std::string& text, std::size_t at, int& number) {
    if (text.compare(at, 2, "<F") != 0) return 0;
    std::size_t i = at + 2;
    int n = 0, digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 2)
        n = n * 10 + (text[i++] - '0'), ++digits;
    if (digits == 0 || i >= text.size() || text[i] != '>' || n < 1 || n > 10) return 0;
    number = n;
    return static_cast<int>(i + 1 - at);
}

}  // namespace

std::optional<Key> keyBarKeyAt(const ScreenBuffer& screen, int row, int column) {
    if (row < kKeyBarFirstRow || row > kKeyBarLastRow) return std::nullopt;
    if (column < 1 || column > ScreenBuffer::kColumns) return std::nullopt;
    const std::string text = visibleRow(screen, row);
    const std::size_t want = static_cast<std::size_t>(column - 1);
    for (std::size_t start = 0; start < text.size(); ++start) {
        int number = 0;
        const int tag = labelTag(text, start, number);
        if (tag == 0) continue;
        // The words of the label: blanks right after the tag are part of it, then the label
        // runs to the next tag or to two blanks in a row.
        std::size_t end = start + static_cast<std::size_t>(tag);
        while (end < text.size() && text[end] == ' ') ++end;
        while (end < text.size()) {
            int ignored = 0;
            if (labelTag(text, end, ignored) != 0) break;
            if (text[end] == ' ' && (end + 1 >= text.size() || text[end + 1] == ' ')) break;
            ++end;
        }
        // Trailing blanks are not the label's.
        std::size_t last = end;
        while (last > start && text[last - 1] == ' ') --last;
        if (want >= start && want < last)
            return Key::scan(static_cast<std::uint8_t>(keys::kF1 + number - 1));
        start = end - 1;
    }
    return std::nullopt;
}

}  // namespace quorvale::terminal
