#include "console/screen_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quorvale {
namespace {

std::string bytes(std::initializer_list<int> codes) {
    std::string out;
    for (int c : codes) out.push_back(static_cast<char>(c));
    return out;
}

// Counts UTF-8 characters (bytes that do not continue one).
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(ScreenText, ABlankScreenIs25LinesOf80Blanks) {
    ScreenBuffer sc;
    std::string expected;
    for (int r = 1; r <= 25; ++r) expected += std::string(80, ' ') + (r < 25 ? "\n" : "");
    EXPECT_EQ(screenText(sc), expected);
    std::string colours;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) colours += "70";
        if (r < 25) colours += "\n";
    }
    EXPECT_EQ(screenColours(sc), colours);
}

TEST(ScreenText, BoxDrawingReadsAsItsGlyphs) {
    ScreenBuffer sc;
    sc.colours(15, 1).at(3, 9).write(bytes({201, 205, 205, 187}));
    sc.at(4, 9).write(bytes({186}) + "ab" + bytes({186}));
    sc.at(5, 9).write(bytes({200, 205, 205, 188}));
    EXPECT_EQ(screenText(sc, {3, 9, 5, 12}),
              "╔══╗\n"
              "║ab║\n"
              "╚══╝");
    EXPECT_EQ(screenText(sc, {3, 8, 3, 13}), " ╔══╗ ");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(4, 10, 11)), "ab");
    // The whole screen keeps 80 characters a row whatever the glyphs.
    const std::string whole = screenText(sc);
    std::size_t start = 0;
    for (int r = 1; r <= 25; ++r) {
        const std::size_t end = r < 25 ? whole.find('\n', start) : whole.size();
        ASSERT_NE(end, std::string::npos) << r;
        EXPECT_EQ(characters(whole.substr(start, end - start)), 80u) << r;
        start = end + 1;
    }
}

TEST(ScreenText, EachByteShowsItsCodePage437Glyph) {
    const struct {
        int code;
        const char* glyph;
    } cases[] = {
        {0, " "},   {1, "☺"},   {27, "←"},  {32, " "},  {65, "A"},  {123, "{"},
        {127, "⌂"}, {130, "é"}, {176, "░"}, {177, "▒"}, {179, "│"}, {186, "║"},
        {196, "─"}, {205, "═"}, {219, "█"}, {221, "▌"}, {227, "π"}, {255, "\u00A0"},
    };
    for (const auto& c : cases) {
        ScreenBuffer sc;
        sc.at(25, 80).write(bytes({c.code}));
        EXPECT_EQ(screenText(sc, ScreenRegion::line(25, 80, 80)), c.glyph) << c.code;
    }
}

TEST(ScreenText, HiddenTextStillShows) {
    ScreenBuffer sc;
    sc.colours(1, 1).at(10, 40).write("secret");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(10, 40, 45)), "secret");
    EXPECT_EQ(screenColours(sc, ScreenRegion::line(10, 40, 41)), "1111");
}

TEST(ScreenText, ColourCodesAreForegroundAsWrittenThenBackgroundAsShown) {
    const struct {
        int fg, bg;
        const char* code;
    } cases[] = {
        {7, 0, "70"},  {15, 1, "f1"}, {14, 12, "e4"}, {0, 7, "07"},  {10, 9, "a1"},
        {16, 0, "g0"}, {28, 1, "s1"}, {31, 7, "v7"},  {9, 15, "97"},
    };
    for (const auto& c : cases) {
        ScreenBuffer sc;
        sc.colours(c.fg, c.bg).at(2, 2).write("x");
        EXPECT_EQ(screenColours(sc, ScreenRegion::line(2, 2, 2)), c.code) << c.fg << "/" << c.bg;
        EXPECT_EQ(colourCode(sc.cell(2, 2)), c.code);
    }
}

TEST(ScreenText, ColoursOfARegion) {
    ScreenBuffer sc;
    sc.colours(14, 12).at(1, 1).write("ab");
    sc.colours(15, 9).at(2, 2).write("c");
    EXPECT_EQ(screenColours(sc, {1, 1, 2, 3}),
              "e4e470\n"
              "70f170");
}

TEST(ScreenText, ARegionOffTheScreenOrEmptyIsRefused) {
    ScreenBuffer sc;
    const ScreenRegion bad[] = {
        {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 26, 1}, {1, 1, 1, 81}, {5, 1, 4, 1}, {1, 5, 1, 4},
    };
    for (const auto& r : bad) {
        EXPECT_THROW(screenText(sc, r), std::out_of_range) << r.top << "," << r.left;
        EXPECT_THROW(screenColours(sc, r), std::out_of_range) << r.top << "," << r.left;
    }
    EXPECT_EQ(screenText(sc, {25, 80, 25, 80}), " ");
}

}  // namespace
}  // namespace quorvale
