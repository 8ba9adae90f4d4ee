// Worksheets opened with F4 from the lines of the real pages: the items are summed, F9 carries
// the total back, and the page is drawn again from its top showing the line.
#include <gtest/gtest.h>

#include <functional>

#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

const std::string kItems = "rent{Enter}500{Enter}gas{Enter}250{Enter}end{Enter}";
const std::string kSide(1, char(186));

struct Sheet {
    int page;
    std::string toLine;  // from the name prompt to the line's field
    std::string label;
    std::vector<Shown> carried;  // the page after F9
    int nextRow;                 // the field the page then waits in
    std::function<void(const TaxCase&)> holds;
};

Outcome run(const std::string& keys) {
    writeCaseFile({});
    return runScript(kToNamePrompt + keys);
}

CaseInput wages20000() {
    CaseInput c;
    c.page1 = {"20000", "", "", "", ""};
    return c;
}

TEST(WorksheetFlow, TheTotalOfTwoItemsIsCarriedBackToTheLine) {
    const Sheet sheets[] = {
        {1,
         toAgeBlindEnd(CaseInput{}) + " ",
         "1. Wages, Salary and Business Income_____$",
         {{3, 27, " G R O S S   I N C O M E ", 9, 7}, {4, 45, "      750", 15, 9}},
         5,
         [](const TaxCase& tc) {
             EXPECT_EQ(tc.wages, 750);
             EXPECT_TRUE(tc.lineFromWorksheet[1]);
         }},
        {2,
         toPage1End(wages20000()) + "{F1}",
         "7. DEDUCT IRA, Keogh, 401(k), other_____$(          )",
         {{3, 19, " A D J U S T E D   G R O S S   I N C O M E ", 9, 7},
          {4, 45, "      750", 4, 9},
          {8, 45, "   19,250", 14, 9}},
         22,
         [](const TaxCase& tc) { EXPECT_EQ(tc.adjustedGrossIncome, 19250); }},
        {3,
         toPage2End(wages20000()) + "{F1}Y{Enter}",
         "10. Taxes Paid_____________________________",
         {{3, 20, " I T E M I Z E D   D E D U C T I O N S ", 9, 7},
          {4, 45, "        0", 15, 9},
          {5, 45, "      750", 15, 9}},
         6,
         [](const TaxCase& tc) {
             EXPECT_EQ(tc.taxesPaid, 750);
             EXPECT_TRUE(tc.lineEntered[9]);  // the itemize question is not asked again
         }},
    };
    for (const Sheet& w : sheets) {
        SCOPED_TRACE("page " + std::to_string(w.page));
        TempDir dir;
        const Outcome summed = run(w.toLine + "{F4}" + kItems + " ");
        const ScreenBuffer& sc = summed.screen();
        expectShown(sc, {
                            {1, 1, "WORKSHEET <-LINE " + w.label.substr(0, 40), 14, 9},
                            {2, 1, "No.  Item Description  ", 9, 0},
                            {3, 3, " 1 RENT", -1, 0},
                            {3, 32, "      500", 15, 9},
                            {3, 45, "      500", 15, 9},
                            {4, 3, " 2 GAS", -1, 0},
                            {4, 45, "      750", 15, 9},
                            {5, 1, "     TOTAL", 14, 9},
                            {5, 30, "       $750", 14, 9},
                            {6, 33, "========", 14, 9},
                            {8, 65, kSide + " To Line " + w.label.substr(0, 3), 14, 9},
                            {10, 65, kSide + " Page No. " + std::to_string(w.page), 14, 9},
                        });
        EXPECT_EQ(summed.sounds.back(), "beep");  // the print-screen pause

        const Outcome carried = run(w.toLine + "{F4}" + kItems + " {F9}");
        ASSERT_EQ(carried.context(), 1000 + 1000 * w.page) << dump(carried.screen());
        expectShown(carried.screen(), w.carried);
        EXPECT_EQ(carried.session->entry.fieldRow, w.nextRow);
        EXPECT_FALSE(showsAt(carried.screen(), 1, 1, "WORKSHEET"));
        w.holds(carried.session->tc);
        // F4 sounded its tone and the worksheet its three beeps; nothing was refused.
        EXPECT_EQ(count(carried.sounds, "tone 650 0.7"), 1);
        EXPECT_EQ(count(carried.sounds, "beep"), 3);
    }
}

TEST(WorksheetFlow, ExemptionNamesOnAJointReturnGiveLine19ItsPersons) {
    CaseInput joint = wages20000();
    joint.status = 1;
    joint.answers = "NNNN";
    const std::string toLine19 = toPage3End(joint) + "{F1}";
    const std::string names = "{F4}{Enter}JANE{Enter}{Enter}TOM{Enter}5{Enter}END{Enter} ";
    TempDir dir;
    const Outcome listed = run(toLine19 + names);
    expectShown(listed.screen(), {
                                     {2, 6, "List exemptions Name;    ", 9, 0},
                                     {2, 35, "Number        Total", 9, 0},
                                     {3, 6, "SELF AND SPOUSE", -1, 0},
                                     {3, 32, "        2", 15, 9},
                                     {4, 6, "JANE", -1, 0},
                                     {4, 32, "        1", 15, 9},
                                     {5, 6, "TOM", -1, 0},
                                     {5, 32, "        1", 15, 9},  // the 5 typed counts one
                                     {5, 45, "        4", 15, 9},
                                     {6, 1, "     TOTAL EXEMPTIONS", 14, 9},
                                     {6, 39, " 4", 14, 9},
                                 });
    const Outcome carried = run(toLine19 + names + "{F9}");
    ASSERT_EQ(carried.context(), 5000) << dump(carried.screen());
    expectShown(carried.screen(), {{3, 16, " E S T I M A T E D", 9, 7},
                                   {4, 17, " 4 times $2,050 equals     $    8,200", -1, 0},
                                   {7, 45, "    6,350", 11, 9}});
    const TaxCase& tc = carried.session->tc;
    EXPECT_EQ(tc.exemptionPersons, 4);
    EXPECT_EQ(tc.exemptionAmount, 8200);
    EXPECT_TRUE(tc.lineFromWorksheet[19]);
    EXPECT_TRUE(tc.lineEntered[19]);
}

}  // namespace
}  // namespace quorvale::testing
