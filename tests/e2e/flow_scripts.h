#pragma once
// Key scripts of whole cases, from the program start, and the checks the flow tests share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {

// One case as a user types it. Amounts are the texts typed ("" is Enter alone).
struct CaseInput {
    std::string name = "JOHN DOE";
    std::string ssn = "123456789";
    int status = 2;
    std::string answers = "NN";  // Y or N for each age and blindness question of the status
    std::vector<std::string> page1 = {"", "", "", "", ""};  // lines 1 to 5
    std::string line7;
    bool itemize = false;
    std::vector<std::string> page3 = {"", "", "", "", "", "", "", "", ""};  // lines 9 to 17
    std::string persons = "1";
};

// The title screen and the password prompt of a folder whose TAXCASES holds the default
// password: the flow arrives at the name prompt with access to the stored cases.
inline constexpr char kToNamePrompt[] = "{Enter}{Enter}";

inline std::string typed(const std::vector<std::string>& amounts) {
    std::string keys;
    for (const std::string& a : amounts) keys += a + "{Enter}";
    return keys;
}

// From the name prompt to the age and blindness prompt "Hit any Key to Continue".
inline std::string toAgeBlindEnd(const CaseInput& c) {
    return c.name + "{Enter}" + c.ssn + "{Enter}{F1}" + std::to_string(c.status) + c.answers;
}
// ... on to page 1's end-of-page wait.
inline std::string toPage1End(const CaseInput& c) {
    return toAgeBlindEnd(c) + " " + typed(c.page1);
}
// ... on to page 2's end-of-page wait.
inline std::string toPage2End(const CaseInput& c) {
    return toPage1End(c) + "{F1}" + c.line7 + "{Enter}";
}
// ... on to page 3's end-of-page wait.
inline std::string toPage3End(const CaseInput& c) {
    std::string keys = toPage2End(c) + "{F1}";
    keys += c.itemize ? std::string("Y").append(typed(c.page3)) : std::string("N");
    return keys;
}
// ... on to page 4's end-of-page wait, the tax computed.
inline std::string toPage4End(const CaseInput& c) {
    return toPage3End(c) + "{F1}" + c.persons + "{Enter}";
}

// One text on the screen with the colours it is drawn in (a foreground of 16 to 31 blinks; a
// foreground of -1 leaves the colours unchecked).
struct Shown {
    int row, column;
    std::string text;
    int fg, bg;
};

inline void expectShown(const ScreenBuffer& sc, const std::vector<Shown>& cells,
                        const std::string& what = "") {
    for (const Shown& c : cells) {
        EXPECT_TRUE(showsAt(sc, c.row, c.column, c.text))
            << what << " row " << c.row << ", column " << c.column << ": \"" << c.text << "\"\n"
            << dump(sc);
        if (c.fg < 0) continue;
        EXPECT_TRUE(coloursAt(sc, c.row, c.column, static_cast<int>(c.text.size()), c.fg, c.bg))
            << what << " colours at row " << c.row << ", column " << c.column << ": \"" << c.text
            << "\" in " << c.fg << " on " << c.bg;
    }
}

inline int count(const std::vector<std::string>& sounds, const std::string& sound) {
    int n = 0;
    for (const std::string& s : sounds) n += s == sound;
    return n;
}

}  // namespace quorvale::testing
