// Page 4 through the headless console.
#include <gtest/gtest.h>

#include "console/number_forms.h"
#include "screens/form/page_setup.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test
using Sounds = std::vector<std::string>;

constexpr char kLabel19[] = "19. EXEMPTIONS____________________________";

struct Figures {
    int status = 2;
    float agi = 20000;
    float deductions = 3250;
};

void prepare(Session& s, const Figures& f) {
    prepareCase(s, f.status);
    answerPages(s, 3);
    s.tc.adjustedGrossIncome = f.agi;
    s.tc.totalDeductions = f.deductions;
}

Outcome page4(const std::string& keys, Figures f = {}) {
    return runFrom(
        Target{Screen::Page4}, [f](Session& s) { prepare(s, f); }, keys);
}

TEST(Page4, Line19AsksForThePersonsWithItsNotes) {
    TempDir dir;
    const Outcome r = page4("");
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_EQ(r.context(), 5000);
    const ScreenBuffer& sc = r.screen();
    EXPECT_TRUE(showsAt(sc, 1, 45, "Page 4"));
    EXPECT_TRUE(showsAt(sc, 3, 16, " E S T I M A T E D   T A X    L I A B I L I T Y "));
    EXPECT_TRUE(coloursAt(sc, 3, 16, 48, 9, 7));
    EXPECT_TRUE(showsAt(sc, 4, 3, "19. EXEMPTIONS__(No. Persons)"));
    EXPECT_TRUE(coloursAt(sc, 4, 3, 42, 15, 9));
    EXPECT_TRUE(showsAt(sc, 4, 56, "*$2,050 each exemption."));
    EXPECT_TRUE(coloursAt(sc, 4, 56, 23, 14, 9));
    EXPECT_TRUE(showsAt(sc, 5, 25, "See Tax Publication -501 For Information on Exemptions"));
    EXPECT_TRUE(coloursAt(sc, 5, 25, 54, 14, 9));
    EXPECT_EQ(r.session->entry.currentLineLabel, kLabel19);
    EXPECT_EQ(r.session->entry.fieldRow, 4);
    EXPECT_EQ(r.session->entry.fieldColumn, 45);
}

TEST(Page4, CountRules) {
    TempDir dir;
    const struct {
        int status;
        const char* keys;
        bool accepted;
        int messageColumn;  // 0: no refusal text
        const char* message;
        bool audit;
    } cases[] = {
        {1, "1{Enter}", false, 49, "At least claim self & spouse ", false},
        {1, "2{Enter}", true, 0, "", false},
        {2, "0{Enter}", false, 52, "At least claim self         ", false},
        {3, "{Enter}", false, 52, "At least claim self         ", false},
        {4, "0{Enter}", false, 52, "At least claim self         ", false},
        {4, "1{Enter}", true, 0, "", false},
        {2, "30{Enter}", true, 0, "", true},
        {2, "31{Enter}", false, 0, "", false},
        {2, "10{Enter}", true, 0, "", false},
        {2, "11{Enter}", true, 0, "", true},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.status) + " " + c.keys;
        Figures f;
        f.status = c.status;
        const Outcome r = page4(c.keys, f);
        const ScreenBuffer& sc = r.screen();
        const TaxCase& tc = r.session->tc;
        EXPECT_EQ(tc.lineEntered[19], c.accepted) << what;
        if (!c.accepted) {
            EXPECT_EQ(r.end, "keys exhausted") << what;
            EXPECT_EQ(r.sounds, Sounds{"beep"}) << what;
            EXPECT_EQ(tc.exemptionPersons, 0) << what;  // a refused count is not kept
            if (c.messageColumn) {
                EXPECT_TRUE(showsAt(sc, 4, c.messageColumn, c.message)) << what << "\n" << dump(sc);
                EXPECT_TRUE(coloursAt(sc, 4, c.messageColumn, 28, 0, 4)) << what;
            } else {
                // Over 30: no text; the count is asked again from its note.
                EXPECT_TRUE(showsAt(sc, 4, 45, "  ")) << what;
                EXPECT_TRUE(showsAt(sc, 4, 56, "*$2,050 each exemption.")) << what;
            }
            continue;
        }
        const float persons = static_cast<float>(std::stoi(c.keys));
        EXPECT_EQ(tc.exemptionPersons, persons) << what;
        EXPECT_EQ(tc.exemptionAmount, persons * 2050) << what;
        const std::string count = " " + std::to_string(static_cast<int>(persons)) + " ";
        EXPECT_TRUE(showsAt(sc, 4, 17, count + "times $2,050 equals ")) << what << "\n" << dump(sc);
        EXPECT_TRUE(showsAt(sc, 4, 45, formatMask(persons * 2050, "#,###,###"))) << what;
        EXPECT_EQ(showsAt(sc, 4, 56, char(27) + std::string("Possible Audit Flag")), c.audit)
            << what;
        if (c.audit) {
            EXPECT_TRUE(coloursAt(sc, 4, 56, 20, 16, 12)) << what;
        }
        EXPECT_EQ(r.sounds, c.audit ? Sounds{"beep"} : Sounds{}) << what;
    }
}

TEST(Page4, RefusedCountIsNotKeptWhenThePageIsLeft) {
    TempDir dir;
    Figures f;
    f.status = 1;
    const Outcome r = page4("1{Enter}{F2}N{F1}", f);
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_EQ(r.context(), 5000);
    EXPECT_FALSE(r.session->tc.lineEntered[19]);
    EXPECT_EQ(r.session->tc.exemptionPersons, 0);
    EXPECT_TRUE(showsAt(r.screen(), 4, 56, "*$2,050 each exemption.")) << dump(r.screen());
}

// The line change enters the question with the page on the screen; Enter on the amount still
// shown there keeps the count, where reading "4,100" would claim 4 persons.
TEST(Page4, EnterOnTheAmountShownKeepsTheCount) {
    TempDir dir;
    const struct {
        const char* keys;
        float persons;
    } cases[] = {{"{Enter}", 2}, {"{Esc}3{Enter}", 3}};
    for (const auto& c : cases) {
        const Outcome r = runFrom(
            Target{Screen::Page4, PageEntry::AskLine},
            [](Session& s) {
                prepare(s, Figures{1, 20000, 5450});
                s.run.screenContext = ScreenContext::Page4;
                s.tc.lineEntered[19] = true;
                s.tc.exemptionPersons = 2;
                s.con.screen().colours(15, 9).at(4, 45).write("    4,100");
            },
            c.keys);
        EXPECT_EQ(r.session->tc.exemptionPersons, c.persons) << c.keys;
        EXPECT_EQ(r.session->tc.exemptionAmount, c.persons * 2050) << c.keys;
    }
}

// A count from the exemption worksheet that the checks refuse is shown on page 4, drawn again
// over the worksheet's screen (the redraw carries 1 for too many persons, 2 for too few).
TEST(Page4, RefusedWorksheetCountIsShownOnThePageDrawnAgain) {
    TempDir dir;
    auto setup = [](Session& s) {
        prepare(s, Figures{1, 20000, 5450});
        s.run.screenContext = ScreenContext::Page4;
        s.tc.lineFromWorksheet[19] = true;
    };
    const Outcome tooFew = runFrom(Target{Screen::Page4, PageEntry::Redraw, 2}, setup, "");
    EXPECT_EQ(tooFew.sounds, Sounds{"beep"});
    EXPECT_TRUE(showsAt(tooFew.screen(), 3, 16, " E S T I M A T E D"));
    EXPECT_TRUE(showsAt(tooFew.screen(), 4, 49, "At least claim self & spouse "));
    EXPECT_TRUE(showsAt(tooFew.screen(), 4, 3, "19. EXEMPTIONS__(No. Persons)"));

    const Outcome tooMany = runFrom(Target{Screen::Page4, PageEntry::Redraw, 1}, setup, "");
    EXPECT_EQ(tooMany.sounds, Sounds{"beep"});
    EXPECT_TRUE(showsAt(tooMany.screen(), 4, 56, "*$2,050 each exemption."));
    EXPECT_FALSE(tooMany.session->tc.lineEntered[19]);
}

// Without a filing status page 4 asks for one instead of computing a tax.
TEST(Page4, MissingFilingStatusSendsTheUserToTheStatusScreen) {
    TempDir dir;
    Figures f;
    f.status = 0;
    const Outcome waiting = page4("", f);
    ASSERT_EQ(waiting.end, "keys exhausted");
    EXPECT_EQ(waiting.sounds, Sounds{"beep"});
    EXPECT_TRUE(showsAt(waiting.screen(), 4, 52, "Get Marital Status    "));
    EXPECT_TRUE(coloursAt(waiting.screen(), 4, 52, 22, 0, 4));
    EXPECT_FALSE(showsAt(waiting.screen(), 4, 3, kLabel19));

    const Outcome on = page4("x", f);
    EXPECT_EQ(on.context(), 0) << on.end;  // the filing status screen
    EXPECT_FALSE(on.session->tc.lineEntered[19]);
}

// ---- With the rate schedules ----

TEST(Page4, WholePageWithTaxBracketAndScheduleExtract) {
    TempDir dir;
    const Outcome r = page4("2{Enter}", Figures{1, 20000, 5450});
    ASSERT_EQ(r.end, "keys exhausted");
    const ScreenBuffer& sc = r.screen();
    const struct {
        int row, column;
        std::string text;
        int fg, bg;
    } expected[] = {
        {4, 3, "19. EXEMPTIONS", 15, 9},
        {4, 17, " 2 times $2,050 equals     $", 14, 9},
        {4, 45, "    4,100", 14, 9},
        {5, 2, std::string(78, '_'), 14, 9},  // in the colours the entry left
        {6, 59, " 15 % BRACKET BEGINS", 11, 9},
        {7, 3, "20. Taxable Income_______________________$", 11, 9},
        {7, 45, "   10,450", 11, 9},
        {7, 59, " at $ 0", 11, 9},
        {8, 2, std::string(78, '_'), 15, 9},
        {11, 3, "21. ESTIMATED 1990 TOTAL TAX LIABILITY___$", 12, 9},
        {11, 45, "    1,568", 12, 9},
        {11, 60, "<Alt-", 14, 9},
        {11, 65, "P", 18, 0},
        {11, 66, "> to Print All", 14, 9},
        {12, 1, "╠══════════════════════════════════════════════════════════════════════════════╣",
         15, 9},
        {14, 3, "LINE 20", 15, 9},
        {15, 3, "TAXABLE                                    THIS AMOUNT", 15, 9},
        {16, 3, "INCOME                                     INCLUDED IN ", 15, 9},
        {17, 3, "IS OVER    BUT NOT OVER                    TOTAL ON LINE 21.", 15, 9},
        {18, 3, "~~~~~~~    ~~~~~~~~~~~~  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", 15,
         9},
        {19, 3, "$ 0", 14, 9},
        {19, 12, "  $32,450", 14, 9},
        {19, 28, "            15% of amount over $ 0 ", 14, 9},
        {20, 2, std::string(78, '~'), 15, 9},
        {21, 3, "This is a ", 15, 9},
        {21, 13, " NEW", 30, 0},
        {21, 17, " File.  For future reference, 'SAVE' using <F6>.", 14, 9},
        {24, 1, " <F1>Next Page    ", 7, 9},
        {24, 19, "<F2>", 29, 9},
        {25, 19, "<F6>SAVE At Page 4", 7, 9},  // no resave reminder on a first drawing
    };
    for (const auto& e : expected) {
        const int cells = cellCount(e.text);
        EXPECT_EQ(screenText(sc, ScreenRegion::line(e.row, e.column, e.column + cells - 1)), e.text)
            << dump(sc);
        EXPECT_TRUE(coloursAt(sc, e.row, e.column, cells, e.fg, e.bg)) << "colours of " << e.text;
    }
    const TaxCase& tc = r.session->tc;
    EXPECT_EQ(tc.exemptionAmount, 4100);
    EXPECT_EQ(tc.taxableIncome, 10450);
    EXPECT_FLOAT_EQ(tc.taxLiability, 1567.5f);
    EXPECT_EQ(r.session->entry.fieldRow, 23);
    EXPECT_EQ(r.session->entry.fieldColumn, 45);
    EXPECT_FALSE(r.session->run.cursorShown);
}

TEST(Page4, NoTaxableIncomeShowsZeroTaxInTheLowestBracket) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page4},
        [](Session& s) {
            prepare(s, Figures{2, 5000, 3250});
            s.bracket.rate = 28;  // left by an earlier computation
            s.tc.taxLiability = 999;
        },
        "1{Enter}");
    EXPECT_EQ(r.session->tc.taxableIncome, 0);
    EXPECT_EQ(r.session->tc.taxLiability, 0);
    EXPECT_TRUE(showsAt(r.screen(), 7, 45, "        0"));
    EXPECT_TRUE(showsAt(r.screen(), 11, 45, "        0"));
    EXPECT_TRUE(showsAt(r.screen(), 6, 59, " 15 % BRACKET BEGINS")) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 19, 12, "  $19,450"));
}

// The reminder shows on the first drawing after a figure changed, and only then.
TEST(Page4, ResaveReminderOnceAfterAChange) {
    TempDir dir;
    auto setup = [](Session& s) {
        prepare(s, Figures{2, 30000, 3250});
        answerPages(s, 4);
        s.tc.lineEntered[7] = false;
        s.tc.wages = 30000;
        s.tc.totalIncome = 30000;
        s.tc.exemptionPersons = 1;
    };
    const std::string change = "{F2}{F2}1000{Enter}{F1}{F1}";  // line 7 on page 2, back to 4
    const struct {
        std::string keys;
        bool reminder;
    } stages[] = {
        {"", false},                        // first drawing: nothing to compare with
        {"{F1}", false},                    // drawn again, no change
        {"{F1}" + change, true},            // line 8 changed
        {"{F1}" + change + "{F1}", false},  // drawn again after that
    };
    for (const auto& st : stages) {
        const Outcome r = runFrom(Target{Screen::Page4}, setup, st.keys);
        ASSERT_EQ(r.context(), 5000) << st.keys;
        const ScreenBuffer& sc = r.screen();
        EXPECT_EQ(showsAt(sc, 25, 19, "<F6>RESAVE Changes"), st.reminder) << st.keys << "\n"
                                                                          << dump(sc);
        if (st.reminder) {
            EXPECT_TRUE(coloursAt(sc, 25, 19, 4, 7, 9));
            EXPECT_TRUE(coloursAt(sc, 25, 23, 7, 14, 4));
            EXPECT_TRUE(coloursAt(sc, 25, 30, 7, 29, 9));
        }
    }
}

TEST(Page4, AuditWarningOnEveryDrawing) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page4},
        [](Session& s) {
            prepare(s, Figures{});
            s.tc.lineEntered[19] = true;
            s.tc.exemptionPersons = 11;
        },
        "{F1}");
    EXPECT_EQ(r.sounds, (Sounds{"beep", "tone 750 0.7", "beep"}));
    EXPECT_TRUE(showsAt(r.screen(), 4, 56, char(27) + std::string("Possible Audit Flag")));
    EXPECT_TRUE(showsAt(r.screen(), 4, 17, " 11 times $2,050 equals "));
    EXPECT_TRUE(coloursAt(r.screen(), 4, 17, 24, 15, 9));  // only shown: white
}

TEST(Page4, NewFileNoteOnlyForACaseNeverSaved) {
    TempDir dir;
    const struct {
        bool saved;
        int shownCaseNo;
        bool note;
    } cases[] = {{false, 0, true}, {true, 0, false}, {false, 3, false}};
    for (const auto& c : cases) {
        const Outcome r = runFrom(
            Target{Screen::Page4},
            [&](Session& s) {
                prepare(s, Figures{});
                s.tc.lineEntered[19] = true;
                s.tc.exemptionPersons = 1;
                s.run.caseSaved = c.saved;
                s.tc.shownCaseNo = c.shownCaseNo;
            },
            "");
        EXPECT_EQ(showsAt(r.screen(), 21, 3, "This is a  NEW File."), c.note)
            << c.saved << " " << c.shownCaseNo;
    }
}

}  // namespace
}  // namespace quorvale::testing

namespace quorvale::testing {
namespace {

// Regression: after a refusal the field still held the refused count or the refusal text, and
// Enter there kept the old count (0 persons passed), or a digit left of a refused "100" joined
// the next count (3 became 30).
TEST(Page4, ARefusedCountIsNeverKeptOrJoinedToTheNext) {
    TempDir dir;
    const Outcome again = page4("0{Enter}{Enter}");
    EXPECT_EQ(std::count(again.sounds.begin(), again.sounds.end(), "beep"), 2);
    EXPECT_FALSE(again.session->tc.lineEntered[19]);
    const Outcome next = page4("100{Enter}3{Enter}");
    EXPECT_EQ(next.session->tc.exemptionPersons, 3);
    EXPECT_TRUE(showsAt(next.screen(), 4, 17, " 3 times $2,050 equals "));
}

}  // namespace
}  // namespace quorvale::testing
