#include "screens/flow/frames.h"

#include <string>

#include "console/console.h"
#include "screens/flow/session.h"

namespace quorvale {

void discardTypeAhead(Session& s) {
    while (s.con.pollKey()) {
    }
}

void pressAnyKey(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.setCursorVisible(false);
    sc.colours(26, 0).at(25, 33).write("Press A  <Key>");
    sc.setColours(15, 9);
    s.con.waitKey();
    discardTypeAhead(s);
    sc.clear();
    sc.at(3, 1);
}

namespace {

void drawFrame(ScreenBuffer& sc, int top, int bottom, int left, int right) {
    const int inner = right - left - 1;
    sc.at(top, left).write(std::string(1, static_cast<char>(201)));
    sc.repeat(205, inner).write(std::string(1, static_cast<char>(187)));
    for (int row = top + 1; row < bottom; ++row)
        sc.at(row, left).write(std::string(1, static_cast<char>(186)), true);
    for (int row = top + 1; row < bottom; ++row)
        sc.at(row, right).write(std::string(1, static_cast<char>(186)), true);
}

void drawBottom(ScreenBuffer& sc, int row, int left, int right) {
    sc.at(row, left).write(std::string(1, static_cast<char>(200)));
    sc.repeat(205, right - left - 1).write(std::string(1, static_cast<char>(188)));
}

}  // namespace

void drawPageFrame(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    drawBottom(sc, 23, 1, 80);
    sc.setColours(15, 9);
    drawFrame(sc, 1, 23, 1, 80);
}

void drawPasswordFrame(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    drawBottom(sc, 15, 20, 61);
    sc.setColours(15, 9);
    drawFrame(sc, 5, 15, 20, 61);
}

void drawInfoFrame(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    drawFrame(sc, 1, 23, 40, 79);
    drawBottom(sc, 23, 40, 79);
}

}  // namespace quorvale
