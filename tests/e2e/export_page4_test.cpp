// The derived lines an export writes for a case are what page 4 holds and shows for that case
// when it is called up by its number in a fresh run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "cli/transfer_commands.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

TaxCase stored(const std::string& name, float status, float persons, std::vector<float> amounts) {
    return storedCaseWith(name, status, persons, amounts);
}

std::vector<TaxCase> table() {
    std::vector<TaxCase> cases = {
        stored("SINGLE STANDARD", 2, 1, {30000}),
        stored("JOINT ITEMIZED", 1, 4,
               {90000, 1200, -2500, -800, 700, 2000, 9000, 4000, 12000, 300, 500, 2500, 700, 6000,
                300}),
        stored("SEPARATE TOP BAND", 3, 1, {260000}),
        stored("HEAD BAND 3", 4, 3, {120000, 0, 0, 0, 0, 1000}),
        stored("NO TAXABLE INCOME", 2, 1, {4000}),
        stored("LINE 6 BELOW LINE 7", 2, 1, {1500, 0, 0, 0, 0, 2000}),
        stored("A LOSS", 2, 1, {-5000, 0, 0, 0, 0, 0, 4000, 0, 0, 0, 0, 0, 0, 3000}),
        stored("FRACTIONS", 2, 2,
               {33333.5f, 7.25f, 0.1f, -0.5f, 0, 0.75f, 5001, 1, 1, 1.9f, 1, 1, 1, 999, 1}),
        stored("NEGATIVES REFUSED BY PAGE 3", 4, 1,
               {45000, 0, 0, 0, 0, -300, 0, -50, -6000, -70, -80, -90, -100, 0, -110}),
        stored("AUDIT FLAG", 1, 30, {400000}),
        stored("\x8E\x99\x9A NAMES", 3, 2, {61000.25f}),
    };
    std::mt19937 random(44);
    for (int k = 1; k <= 30; ++k) {
        std::vector<float> amounts;
        for (int i = 0; i < 15; ++i) {
            const int whole = static_cast<int>(random() % 300001) - 60000;
            amounts.push_back(random() % 3 == 0 ? 0.0f
                                                : static_cast<float>(whole) / (k % 2 ? 1 : 4));
        }
        const float status = static_cast<float>(1 + k % 4);
        cases.push_back(stored("RANDOM " + std::to_string(k), status,
                               static_cast<float>((status == 1 ? 2 : 1) + random() % 12), amounts));
    }
    return cases;
}

float single(const nlohmann::json& value) {
    // The number as written: the shortest decimal of the single.
    const std::string text = value.dump();
    float x = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return x;
}

TEST(ExportPage4, TheDerivedLinesAreWhatPage4HoldsForTheCaseCalledUp) {
    TempDir dir;
    const std::vector<TaxCase> cases = table();
    writeCaseFile(cases);
    ::setenv("QUORVALE_PASSWORD", "OPENSAFE", 1);
    ASSERT_EQ(runExport({"--output", "cases.json"}), 0);
    ::unsetenv("QUORVALE_PASSWORD");
    const nlohmann::json doc = nlohmann::json::parse(readFile("cases.json"));
    ASSERT_EQ(doc["cases"].size(), cases.size());

    const struct {
        const char* name;
        float TaxCase::*field;
    } lines[] = {
        {"totalIncome", &TaxCase::totalIncome},
        {"adjustedGrossIncome", &TaxCase::adjustedGrossIncome},
        {"medicalDeduction", &TaxCase::medicalDeduction},
        {"miscDeduction", &TaxCase::miscDeduction},
        {"totalDeductions", &TaxCase::totalDeductions},
        {"exemptionAmount", &TaxCase::exemptionAmount},
        {"taxableIncome", &TaxCase::taxableIncome},
        {"taxLiability", &TaxCase::taxLiability},
    };
    int standard = 0, taxed = 0, fractions = 0;
    for (std::size_t k = 1; k <= cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        const nlohmann::json& exported = doc["cases"][k - 1];
        EXPECT_EQ(exported["caseNumber"], k);
        // The case called up answers the age and blindness questions of its status with no.
        const std::string answers = cases[k - 1].jointReturn() ? "NNNN " : "NN ";
        const testing::Run r =
            runScript(kToNamePrompt + std::to_string(k) + "{Enter}{F1}" + answers + "{F1}{F1}{F1}");
        ASSERT_EQ(r.context(), 5000) << dump(r.screen());
        const TaxCase& shown = r.session->tc;
        for (const auto& line : lines) {
            const float value = single(exported[line.name]);
            EXPECT_EQ(std::memcmp(&value, &(shown.*line.field), sizeof value), 0)
                << line.name << ": exported " << exported[line.name] << ", page 4 "
                << shown.*line.field;
        }
        EXPECT_EQ(exported["standardDeductionUsed"].get<bool>(), shown.standardDeductionUsed);
        EXPECT_EQ(exported["bracketRate"].get<float>(), r.session->bracket.rate);
        // The figures page 4 shows are those values through its mask.
        const struct {
            int row;
            const char* name;
        } figures[] = {{4, "exemptionAmount"}, {7, "taxableIncome"}, {11, "taxLiability"}};
        for (const auto& f : figures)
            EXPECT_TRUE(
                showsAt(r.screen(), f.row, 45, formatMask(single(exported[f.name]), "#,###,###")))
                << f.name << "\n"
                << dump(r.screen());
        const float tax = single(exported["taxLiability"]);
        standard += shown.standardDeductionUsed;
        taxed += tax > 0;
        fractions += std::floor(tax) != tax;
    }
    // The table covers what it means to cover.
    EXPECT_GT(standard, 3);
    EXPECT_LT(standard, static_cast<int>(cases.size()) - 3);
    EXPECT_GT(taxed, 10);
    EXPECT_GT(fractions, 5);
}

}  // namespace
}  // namespace quorvale::testing
