#include "console/screen_text.h"

#include <stdexcept>

#include "console/cp437.h"

namespace quorvale {

namespace {

template <typename CellText>
std::string render(const ScreenBuffer& screen, ScreenRegion region, CellText cellText) {
    if (region.top < 1 || region.bottom > ScreenBuffer::kRows || region.top > region.bottom ||
        region.left < 1 || region.right > ScreenBuffer::kColumns || region.left > region.right)
        throw std::out_of_range("screen region rows " + std::to_string(region.top) + "-" +
                                std::to_string(region.bottom) + ", columns " +
                                std::to_string(region.left) + "-" + std::to_string(region.right) +
                                " is not a region of the 25 x 80 screen");
    std::string out;
    for (int r = region.top; r <= region.bottom; ++r) {
        if (r > region.top) out.push_back('\n');
        for (int c = region.left; c <= region.right; ++c) out += cellText(screen.cell(r, c));
    }
    return out;
}

}  // namespace

std::string colourCode(const Cell& cell) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    return {kDigits[cell.fg & 31], static_cast<char>('0' + (cell.bg & 7))};
}

std::string screenText(const ScreenBuffer& screen, ScreenRegion region) {
    return render(screen, region, [](const Cell& cell) { return cp437::toUtf8(cell.ch); });
}

std::string screenColours(const ScreenBuffer& screen, ScreenRegion region) {
    return render(screen, region, colourCode);
}

}  // namespace quorvale
