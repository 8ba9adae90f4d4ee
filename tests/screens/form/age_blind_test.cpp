// The age and blindness questions through the headless console.
#include <gtest/gtest.h>

#include <algorithm>

#include "screens/form/page_setup.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test

constexpr const char* kQuestion[] = {
    "Will Taxpayer be age 65 or over on Jan. 1, 1991?             ",
    "Will Spouse be age 65 or over on Jan. 1, 1991?               ",
    "Does Taxpayer qualify for increase due to blindness?         ",
    "Does Spouse qualify for increase due to blindness?           ",
};

Outcome ageBlind(int status, const std::string& keys) {
    return runFrom(
        Target{Screen::AgeBlindness},
        [status](Session& s) {
            prepareCase(s, status);
            s.tc.ageBlindIncrease = 9999;  // left by an earlier case
        },
        keys);
}

TEST(AgeBlindness, QuestionsAndIncreaseByStatus) {
    TempDir dir;
    const struct {
        int status;
        const char* answers;
        std::vector<int> rowsAsked;
        float increase;
        const char* total;
    } cases[] = {
        {1, "YYNN", {15, 16, 17, 18}, 1300, "1,300"},
        {1, "yyyy", {15, 16, 17, 18}, 2600, "2,600"},
        {2, "ny", {15, 17}, 800, "  800"},
        {3, "YY", {15, 17}, 1300, "1,300"},
        {3, "YN", {15, 17}, 650, "  650"},
        {4, "YY", {15, 17}, 1600, "1,600"},
        {4, "NN", {15, 17}, 0, "    0"},
    };
    for (const auto& c : cases) {
        const Outcome r = ageBlind(c.status, c.answers);
        ASSERT_EQ(r.end, "keys exhausted");
        EXPECT_EQ(r.context(), 400);
        EXPECT_EQ(r.session->tc.ageBlindIncrease, c.increase) << c.status << c.answers;
        const ScreenBuffer& sc = r.screen();
        for (int row = 15; row <= 18; ++row) {
            const auto at = std::find(c.rowsAsked.begin(), c.rowsAsked.end(), row);
            const bool asked = at != c.rowsAsked.end();
            EXPECT_EQ(showsAt(sc, row, 3, kQuestion[row - 15]), asked) << c.status << " " << row;
            if (!asked) continue;
            const char answer = c.answers[at - c.rowsAsked.begin()];
            const bool yes = answer == 'Y' || answer == 'y';
            EXPECT_TRUE(showsAt(sc, row, 64, yes ? "  YES   " : "   NO   ")) << dump(sc);
            EXPECT_TRUE(coloursAt(sc, row, 64, 8, 0, yes ? 10 : 4));
        }
        const std::string total =
            std::string("Total Increase in Standard Deduction due to Age and/or Blindness  $") +
            c.total;
        EXPECT_TRUE(showsAt(sc, 20, 3, total)) << dump(sc);
        EXPECT_TRUE(coloursAt(sc, 20, 3, static_cast<int>(total.size()), 14, 9));
        EXPECT_EQ(r.sounds.size(), c.rowsAsked.size());
    }
}

TEST(AgeBlindness, ScreenTextsAndColours) {
    TempDir dir;
    const Outcome r = ageBlind(1, "Y");
    const ScreenBuffer& sc = r.screen();
    EXPECT_TRUE(showsAt(sc, 7, 30, "<Married-Joint Return>"));
    EXPECT_EQ(screenText(sc, ScreenRegion::line(12, 2, 79)),
              "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒");
    EXPECT_TRUE(coloursAt(sc, 12, 2, 78, 9, 15));
    EXPECT_TRUE(showsAt(sc, 13, 14, "Increase in standard Deductions for age and blindness"));
    EXPECT_TRUE(coloursAt(sc, 13, 14, 53, 9, 15));
    EXPECT_TRUE(showsAt(sc, 15, 64, "  YES   "));
    EXPECT_TRUE(showsAt(sc, 16, 3, kQuestion[1]));
    EXPECT_TRUE(coloursAt(sc, 16, 3, 61, 15, 9));
    EXPECT_TRUE(showsAt(sc, 16, 64, "(Y or N)"));
    EXPECT_TRUE(coloursAt(sc, 16, 64, 8, 26, 0));
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"tone 600 0.7"}));
}

TEST(AgeBlindness, OnlyYesAndNoAreTaken) {
    TempDir dir;
    const Outcome r = ageBlind(2, "{F1}5{Enter}xn");
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"beep", "beep", "beep", "beep", "tone 300 0.7"}));
    EXPECT_TRUE(showsAt(r.screen(), 15, 64, "   NO   "));
}

TEST(AgeBlindness, AnyKeyThenGoesToPage1) {
    TempDir dir;
    const Outcome waiting = ageBlind(2, "NN");
    EXPECT_TRUE(showsAt(waiting.screen(), 22, 22, "       Hit any Key to Continue       "));
    EXPECT_TRUE(coloursAt(waiting.screen(), 22, 22, 37, 9, 15));
    const Outcome on = ageBlind(2, "NN{F8}");
    EXPECT_EQ(on.end, "keys exhausted");
    EXPECT_EQ(on.context(), 2000);
    EXPECT_TRUE(showsAt(on.screen(), 4, 3, "1. Wages, Salary and Business Income_____$"));
}

}  // namespace
}  // namespace quorvale::testing
