#pragma once
// The function-key labels of the key bar ("<F1>Next Page", "<F2>Prior Page" ...), found on the
// screen itself, so that a click on one can stand for its key wherever a bar is shown.
#include <optional>

#include "console/key.h"
#include "console/screen_buffer.h"

namespace quorvale::terminal {

// The rows that carry the key bar.
constexpr int kKeyBarFirstRow = 24;
constexpr int kKeyBarLastRow = 25;

// The function key whose label covers row, column of the screen (from 1), if any. A label is
// "<Fn>" (n from 1 to 10) and the words after it, up to the next label or a gap of two or more
// blanks; only labels on the key bar rows count, and only where they can be seen.
std::optional<Key> keyBarKeyAt(const ScreenBuffer& screen, int row, int column);

}  // namespace quorvale::terminal
