// Line 3 counts a net capital loss up to the 1990 limit (3,000; 1,500 on a separate return) on
// every page, in the printed estimate, in the record, in the export and in the batch calculator
// alike; page 1 shows the loss as typed and the limit beside the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "calc/case_transfer.h"
#include "calc/taxsim.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "e2e/binary_run.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

struct LossCase {
    int status;
    std::string line3;  // as typed
    float counted;      // line 3 as it counts
    float agi;
    float tax;
    const char* memo;  // what row 6 shows from column 3, or nullptr when the label stays
};

const LossCase kCases[] = {
    // A single filer with wages 30,000 and a loss of 8,000: AGI 27,000, as taxsim has it.
    {2, "-8000", -3000, 27000, 3547.50f, "3.Loss Typed $ -8000 Limit $ 3000 ________   -3,000"},
    {3, "-8000", -1500, 28500, 4533.75f, "3.Loss Typed $ -8000 Limit $ 1500 ________   -1,500"},
    {4, "-3001", -3000, 27000, 2722.50f, "3.Loss Typed $ -3001 Limit $ 3000 ________   -3,000"},
    {1, "-3000", -3000, 27000, 2617.50f, nullptr},
    {3, "-1500", -1500, 28500, 4533.75f, nullptr},
    {2, "-2000", -2000, 28000, 3827.50f, nullptr},
    {2, "8000", 8000, 38000, 6627.50f, nullptr},
};

CaseInput inputOf(const LossCase& c) {
    CaseInput in;
    in.status = c.status;
    in.answers = c.status == 1 ? "NNNN" : "NN";
    in.page1 = {"30000", "", c.line3, "", ""};
    in.persons = c.status == 1 || c.status == 4 ? "2" : "1";  // a head of household: 1 dependent
    return in;
}

taxsim::Row taxsimRow(const LossCase& c) {
    taxsim::Row row;
    row[taxsim::Year] = 1990;
    row[taxsim::Mstat] = c.status == 1 ? 2 : c.status == 3 ? 6 : 1;
    row[taxsim::Depx] = c.status == 4 ? 1 : 0;
    row[taxsim::Pwages] = 30000;
    row[taxsim::Stcg] = std::stod(c.line3);
    return row;
}

TEST(CapitalLoss, EveryPlaceCountsTheLossUpToTheLimit) {
    for (const LossCase& c : kCases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + ", line 3 " + c.line3);
        TempDir dir;
        writeCaseFile({});
        RunOptions printing;
        printing.printer = "estimate.txt";
        const testing::Run r =
            runScript(kToNamePrompt + toPage4End(inputOf(c)) + "{Alt-P}x{F6}", printing);
        const TaxCase& tc = r.session->tc;
        EXPECT_EQ(tc.capitalGainLoss, c.counted);
        EXPECT_EQ(tc.totalIncome, c.agi);
        EXPECT_EQ(tc.adjustedGrossIncome, c.agi);
        EXPECT_EQ(tc.taxLiability, c.tax);

        // Page 4 shows the tax.
        EXPECT_TRUE(showsAt(r.screen(), 11, 45, formatMask(c.tax, "#,###,###")))
            << dump(r.screen());

        // The printed estimate: line 3 as it counts, line 6, the tax.
        const std::vector<std::string> printed = lines(readFile("estimate.txt"), "\r\n");
        ASSERT_GT(printed.size(), 47u);
        EXPECT_EQ(printed[10], "    3. Net Capital Gain or (Loss)_____________" +
                                   formatMask(c.counted, "##,###,###"));
        EXPECT_EQ(printed[14], "    6. Total Income  (ADD LINES 1-5)_________$" +
                                   formatMask(c.agi, "##,###,###"));
        const std::string line21 =
            "    21. ESTIMATED 1990 TOTAL TAX LIABILITY___$ " + formatMask(c.tax, "#,###,###");
        EXPECT_NE(std::find(printed.begin(), printed.end(), line21), printed.end())
            << readFile("estimate.txt");

        // The record keeps the counted amount, and the export derives from it what page 4 holds.
        CaseFile file = openCaseFile();
        ASSERT_EQ(file.countRecords(), 2);
        const std::optional<CaseRecord> record = file.readRecord(2);
        ASSERT_TRUE(record);
        TaxCase stored;
        loadCase(stored, *record);
        EXPECT_EQ(stored.capitalGainLoss, c.counted);
        std::ostringstream json;
        CaseExporter exporter(json, TransferFormat::Json, false);
        exporter.begin();
        exporter.add(1, *record);
        exporter.end();
        const nlohmann::json exported = nlohmann::json::parse(json.str())["cases"][0];
        EXPECT_EQ(exported["capitalGainLoss"].get<float>(), c.counted);
        EXPECT_EQ(exported["adjustedGrossIncome"].get<float>(), c.agi);
        EXPECT_EQ(exported["taxLiability"].get<float>(), c.tax);

        // The batch calculator on the same row.
        const taxsim::Results batch = taxsim::computeRow(taxsimRow(c));
        EXPECT_EQ(batch.v10, c.agi);
        EXPECT_EQ(batch.v28, c.tax);
    }
}

TEST(CapitalLoss, PageOneShowsTheLossAsTypedAndTheLimitWhileTheLineIsWorked) {
    for (const LossCase& c : kCases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + ", line 3 " + c.line3);
        TempDir dir;
        writeCaseFile({});
        const CaseInput in = inputOf(c);
        // Lines 1 to 3 typed: page 1 asks line 4.
        const testing::Run typed = runScript(kToNamePrompt + toAgeBlindEnd(in) +
                                             " 30000{Enter}{Enter}" + c.line3 + "{Enter}");
        const ScreenBuffer& sc = typed.screen();
        if (c.memo) {
            EXPECT_TRUE(showsAt(sc, 6, 3, c.memo)) << dump(sc);
            EXPECT_TRUE(coloursAt(sc, 6, 5, 32, 15, 9));
        } else {
            EXPECT_TRUE(showsAt(
                sc, 6, 3,
                "3. Net Capital Gain or (Loss)_____________" + formatMask(c.counted, "#,###,###")))
                << dump(sc);
        }
        // Drawn again from its top (F2 at the page end), the page says the same.
        const testing::Run again = runScript(kToNamePrompt + toPage1End(in) + "{F2}");
        if (c.memo) {
            EXPECT_TRUE(showsAt(again.screen(), 6, 3, c.memo)) << dump(again.screen());
        }
        EXPECT_TRUE(showsAt(again.screen(), 15, 45, formatMask(c.agi, "#,###,###")));
    }
}

// A case stored before the limit (or by hand) with a larger loss: called up, page 1 counts it
// as the engine does, shows the loss it held, and a save keeps the counted amount.
TEST(CapitalLoss, ACaseFromTheFileWithALargerLossCountsTheLimit) {
    TempDir dir;
    TaxCase old = storedCaseWith("OLD LOSS", 2, 1, {30000, 0, -8000});
    writeCaseFile({old});
    const testing::Run page1 = runScript(std::string(kToNamePrompt) + "1{Enter}{F1}NN ");
    const ScreenBuffer& sc = page1.screen();
    EXPECT_TRUE(showsAt(sc, 6, 3, kCases[0].memo)) << dump(sc);
    EXPECT_TRUE(showsAt(sc, 15, 45, formatMask(27000, "#,###,###"))) << dump(sc);
    const testing::Run page4 =
        runScript(std::string(kToNamePrompt) + "1{Enter}{F1}NN {F1}{F1}{F1}");
    EXPECT_EQ(page4.session->tc.taxLiability, 3547.50f);
    EXPECT_EQ(computeReturn(taxReturnOf(old)).taxLiability, 3547.50f);
    EXPECT_EQ(computeReturn(taxReturnOf(old)).capitalGainLoss, -3000);
}

// The status is chosen before page 1, so the limit is known when line 3 is typed; the one way
// to a new status afterwards is a case from the file whose status is damaged, which is asked for
// again: line 3 then counts under the status chosen.
TEST(CapitalLoss, AStatusChosenAgainCountsUnderItsOwnLimit) {
    TempDir dir;
    writeCaseFile({storedCaseWith("ODD STATUS", 7, 1, {30000, 0, -8000})});
    const testing::Run r = runScript(std::string(kToNamePrompt) + "1{Enter}{F1}3NN ");
    EXPECT_EQ(r.session->tc.status(), FilingStatus::MarriedSeparately) << dump(r.screen());
    EXPECT_EQ(r.session->tc.capitalGainLoss, -1500);
    EXPECT_TRUE(showsAt(r.screen(), 6, 3, kCases[1].memo)) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 15, 45, formatMask(28500, "#,###,###"))) << dump(r.screen());
}

// The memo belongs to the case it was typed for: a case called up next shows its own line 3.
TEST(CapitalLoss, TheMemoGoesWithANewCaseAndACaseCalledUp) {
    TempDir dir;
    writeCaseFile({storedCaseWith("AT THE LIMIT", 2, 1, {30000, 0, -3000})});
    CaseInput in = inputOf(kCases[0]);
    const testing::Run r =
        runScript(kToNamePrompt + toPage1End(in) + "{F7}{Enter}{Enter}1{Enter}{F1}NN ");
    EXPECT_EQ(r.session->tc.taxpayerName, "AT THE LIMIT") << dump(r.screen());
    EXPECT_EQ(r.session->tc.capitalLossGross, 0);
    EXPECT_TRUE(showsAt(r.screen(), 6, 3, "3. Net Capital Gain or (Loss)_____________   -3,000"))
        << dump(r.screen());
}

}  // namespace
}  // namespace quorvale::testing
