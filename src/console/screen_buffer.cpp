#include "console/screen_buffer.h"

#include <algorithm>

namespace quorvale {

void ScreenBuffer::reset() {
    fg_ = 7;
    bg_ = 0;
    border_ = 0;
    cursorVisible_ = true;
    shapeStart_ = 6;
    shapeEnd_ = 7;
    clear();
}

void ScreenBuffer::clear() {
    for (auto& row : cells_) row.fill(Cell{' ', fg_, bg_});
    row_ = 1;
    column_ = 1;
    ++version_;
}

void ScreenBuffer::locate(int row, int column) {
    row_ = std::clamp(row, 1, kRows);
    column_ = std::clamp(column, 1, kColumns);
    ++version_;
}

void ScreenBuffer::scroll() {
    std::move(cells_.begin() + 1, cells_.begin() + kScrollRows, cells_.begin());
    cells_[kScrollRows - 1].fill(Cell{' ', fg_, bg_});
}

void ScreenBuffer::lineEnd() {
    column_ = 1;
    if (row_ == kRows) return;
    if (row_ == kScrollRows) {
        scroll();
    } else {
        ++row_;
    }
    ++version_;
}

void ScreenBuffer::put(std::uint8_t ch) {
    if (column_ > kColumns) {
        if (row_ == kRows) return;
        lineEnd();
    }
    cells_[row_ - 1][column_ - 1] = Cell{ch, fg_, bg_};
    ++column_;
}

ScreenBuffer& ScreenBuffer::write(std::string_view text, bool withLineEnd) {
    for (char c : text) put(static_cast<std::uint8_t>(c));
    if (withLineEnd) lineEnd();
    ++version_;
    return *this;
}

ScreenBuffer& ScreenBuffer::repeat(std::uint8_t ch, int count, bool withLineEnd) {
    for (int i = 0; i < count; ++i) put(ch);
    if (withLineEnd) lineEnd();
    ++version_;
    return *this;
}

void ScreenBuffer::writeToNextZone(std::string_view text) {
    write(text);
    constexpr int kZone = 14;
    int next = ((column_ - 1) / kZone + 1) * kZone + 1;
    if (column_ > kColumns || next > kColumns) {
        lineEnd();
    } else {
        column_ = next;
    }
}

std::uint8_t ScreenBuffer::charAt(int row, int column) const {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return ' ';
    return cells_[row - 1][column - 1].ch;
}

const Cell& ScreenBuffer::cell(int row, int column) const {
    return cells_[std::clamp(row, 1, kRows) - 1][std::clamp(column, 1, kColumns) - 1];
}

std::string ScreenBuffer::rowText(int row) const {
    std::string out;
    for (int c = 1; c <= kColumns; ++c) out.push_back(static_cast<char>(charAt(row, c)));
    return out;
}

}  // namespace quorvale
