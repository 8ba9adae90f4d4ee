// The 1990 law as data: the schedules, their texts and the amounts by status that the records
// of law1990.h make, the one conversion of a stored status, the form lines' table, and the
// engine computing with a law given at run time.
#include "domain/law1990.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "domain/credits.h"
#include "domain/line_rules.h"
#include "domain/rate_schedule.h"
#include "domain/standard_deduction.h"
#include "domain/tax_case.h"
#include "domain/tax_engine.h"
#include "domain/tax_law.h"

namespace quorvale {
namespace {

struct PrintedBand {
    int status, band;
    float upper;
    double base;
    int percent;
    const char* begins;
    const char* ends;
    const char* description;
};

constexpr float kNone = std::numeric_limits<float>::infinity();

// The four schedules as the 1990 instructions print them.
const PrintedBand kPrinted[] = {
    {1, 0, 32450, 0, 15, "$ 0", "$32,450", "            15% of amount over $ 0 "},
    {1, 1, 78400, 4867.50, 28, "$32,450", "$78,400",
     "      $4,867.50 + 28% of amount over $32,450"},
    {1, 2, 162770, 17733.50, 33, "$78,400", "$162,770",
     "     $17,733.50 + 33% of amount over $78,400"},
    {1, 3, kNone, 45575.60, 28, "$162,770", " [No limit]",
     "$45,576 +28% of Amt over $162,770 +Recapture Exmptns"},
    {2, 0, 19450, 0, 15, "$ 0", "$19,450", "            15% of amount over $ 0 "},
    {2, 1, 47050, 2917.50, 28, "$19,450", "$47,050",
     "      $2,917.50 + 28% of amount over $19,450"},
    {2, 2, 97620, 10645.50, 33, "$47,050", "$97,620",
     "     $10,645.50 + 33% of amount over $47,050"},
    {2, 3, kNone, 27333.60, 28, "$97,620", " [No limit]",
     "$27,334 +28% of Amt over $97,620 +Recapture Exmptns"},
    {3, 0, 16225, 0, 15, "$ 0", "$16,225", "            15% of amount over $ 0 "},
    {3, 1, 39200, 2433.75, 28, "$16,225", "$39,200",
     "      $2,433.75 + 28% of amount over $16,225"},
    {3, 2, 123570, 8866.75, 33, "$39,200", "$123,570",
     "      $8,866.75 + 33% of amount over $39,200"},
    {3, 3, kNone, 36708.85, 28, "$123,570", " [No limit]",
     "$36,709 +28% of Amt over $123,570 +Recapture Exmptns"},
    {4, 0, 26050, 0, 15, "$ 0", "$26,050", "            15% of amount over $ 0 "},
    {4, 1, 67200, 3907.50, 28, "$26,050", "$67,200",
     "      $3,907.50 + 28% of amount over $26,050"},
    {4, 2, 134930, 15429.50, 33, "$67,200", "$134,930",
     "     $15,429.50 + 33% of amount over $67,200"},
    {4, 3, kNone, 37780.40, 28, "$134,930", " [No limit]",
     "$37,780 +28% of Amt over $134,930 +Recapture Exmptns"},
};

TEST(Law1990, TheRecordsMakeThePrintedSchedulesAndTheirTexts) {
    for (const PrintedBand& p : kPrinted) {
        SCOPED_TRACE("status " + std::to_string(p.status) + ", band " + std::to_string(p.band + 1));
        const RateSchedule* s = rateScheduleFor(static_cast<FilingStatus>(p.status));
        ASSERT_NE(s, nullptr);
        const RateBand& b = s->bands[static_cast<std::size_t>(p.band)];
        EXPECT_EQ(b.upperLimit, p.upper);
        EXPECT_EQ(b.base, p.base);
        EXPECT_EQ(b.ratePercent, p.percent);
        EXPECT_EQ(b.beginsText, p.begins);
        EXPECT_EQ(b.endsText, p.ends);
        EXPECT_EQ(b.description, p.description);
        EXPECT_EQ(s->recapturePerPerson, 574);
    }
}

TEST(Law1990, AmountsByStatus) {
    const struct {
        FilingStatus status;
        float standard, unit;
        double capitalLossLimit, socialSecurityBase;
    } rows[] = {
        {FilingStatus::MarriedJointly, 5450, 650, 3000, 32000},
        {FilingStatus::Single, 3250, 800, 3000, 25000},
        {FilingStatus::MarriedSeparately, 2725, 650, 1500, 0},
        {FilingStatus::HeadOfHousehold, 4750, 800, 3000, 25000},
        {FilingStatus::None, 0, 0, 3000, 25000},
        {FilingStatus::Unknown, 0, 0, 3000, 25000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.status));
        EXPECT_EQ(standardDeduction(r.status), r.standard);
        EXPECT_EQ(ageBlindUnit(r.status), r.unit);
        EXPECT_EQ(capitalLossLimit(r.status), r.capitalLossLimit);
        // The base shows where half the benefits begin to be taxed.
        EXPECT_EQ(taxableBenefits(2, r.socialSecurityBase - 1, r.status), 0);
        EXPECT_EQ(taxableBenefits(2, r.socialSecurityBase, r.status), 0.5);
    }
    EXPECT_EQ(kExemptionEach, 2050);
    EXPECT_EQ(exemptionAmount(3), 6150);
}

TEST(Law1990, TheStoredStatusIsConvertedInOnePlace) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float stored;
        FilingStatus status;
        CountCheck withNoPerson;  // as the count check of line 19 answers for 0 persons
    } rows[] = {
        {0, FilingStatus::None, CountCheck::Accepted},
        {1, FilingStatus::MarriedJointly, CountCheck::TooFew},
        {2, FilingStatus::Single, CountCheck::TooFew},
        {3, FilingStatus::MarriedSeparately, CountCheck::TooFew},
        {4, FilingStatus::HeadOfHousehold, CountCheck::TooFew},
        {7.5f, FilingStatus::Unknown, CountCheck::TooFew},
        {5, FilingStatus::Unknown, CountCheck::TooFew},
        {1.5f, FilingStatus::Unknown, CountCheck::TooFew},
        {0.5f, FilingStatus::None, CountCheck::Accepted},
        {-1, FilingStatus::None, CountCheck::Accepted},
        {nan, FilingStatus::None, CountCheck::Accepted},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        EXPECT_EQ(filingStatusOf(r.stored), r.status);
        EXPECT_EQ(checkExemptionCount(filingStatusOf(r.stored), 0), r.withNoPerson);
        TaxCase tc;
        tc.filingStatus = r.stored;
        EXPECT_EQ(tc.status(), r.status);
        EXPECT_EQ(taxReturnOf(tc).filingStatus, r.status);
        EXPECT_EQ(isFilingStatus(r.status),
                  r.stored >= 1 && r.stored <= 4 && std::floor(r.stored) == r.stored);
    }
}

TEST(Law1990, TheTableOfTheFormLinesFeedsTheEngine) {
    TaxCase tc;
    float next = 1;
    for (const FormLineField& f : kFormLineFields) tc.*f.inCase = next++;
    const TaxReturn r = taxReturnOf(tc);
    int typed = 0;
    for (const FormLineField& f : kFormLineFields) {
        if (!f.typed()) continue;
        ++typed;
        EXPECT_EQ(r.*f.inReturn, tc.*f.inCase) << f.name;
        EXPECT_EQ(typedField(f.line), &f) << f.name;
    }
    EXPECT_EQ(typed, 16);
    // Every typed line once, and nothing for a derived one.
    for (int line : {6, 8, 18, 20, 21, 0, 22}) EXPECT_EQ(typedField(line), nullptr) << line;
    EXPECT_EQ(kTypedAmounts.front(), &TaxCase::wages);
    EXPECT_EQ(kTypedAmounts.back(), &TaxCase::movingExpenses);
}

// Returns across every band, status and path of the engine.
std::vector<TaxReturn> returns() {
    std::vector<TaxReturn> out;
    for (int i = 0; i < 2000; ++i) {
        TaxReturn r;
        r.filingStatus = static_cast<FilingStatus>(i % 6);  // none and unknown too
        r.wages = static_cast<float>((i * 7919) % 260000);
        r.interestDividends = static_cast<float>((i * 31) % 5000) + 0.25f;
        r.capitalGainLoss = static_cast<float>((i * 17) % 12000) - 6000;
        r.passiveIncomeLoss = i % 5 == 0 ? -300.5f : 0;
        r.retirementDeduction = static_cast<float>(i % 3 == 0 ? 2000 : 0);
        r.medicalGross = static_cast<float>((i * 13) % 12000);
        r.taxesPaid = static_cast<float>((i * 11) % 6000);
        r.mortgageInterest = static_cast<float>(i % 2 ? (i * 7) % 15000 : 0);
        r.personalInterest = static_cast<float>(i % 400);
        r.miscGross = static_cast<float>((i * 3) % 4000);
        r.exemptionPersons = static_cast<float>(1 + i % 5);
        r.ageBlindIncrease = static_cast<float>(i % 7 == 0 ? 800 : 0);
        out.push_back(r);
    }
    return out;
}

bool sameSingle(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Law1990, ALawBuiltAtRunTimeGivesTheSameReturnsAsTheConstantOne) {
    volatile double exemption = kLaw1990.exemptionAmount;  // not known to the compiler
    Law law = kLaw1990;
    law.exemptionAmount = exemption;
    const LawTexts texts = lawTextsOf(law);
    const TaxLaw taxLaw = taxLawOf(law, texts);
    for (const TaxReturn& r : returns()) {
        const TaxLines a = computeReturn(r);
        const TaxLines b = computeReturn(r, taxLaw);
        for (float TaxLines::*line :
             {&TaxLines::capitalGainLoss, &TaxLines::totalIncome, &TaxLines::adjustedGrossIncome,
              &TaxLines::medicalDeduction, &TaxLines::miscDeduction, &TaxLines::itemizedDeductions,
              &TaxLines::standardDeduction, &TaxLines::totalDeductions, &TaxLines::exemptionAmount,
              &TaxLines::taxableIncome, &TaxLines::taxLiability, &TaxLines::passiveLossMemo})
            ASSERT_TRUE(sameSingle(a.*line, b.*line)) << a.*line << " " << b.*line;
        EXPECT_EQ(a.bracket.rate, b.bracket.rate);
        EXPECT_EQ(a.bracket.band, b.bracket.band);
        EXPECT_EQ(bracketTexts(r.filingStatus, a.bracket).description,
                  bracketTexts(r.filingStatus, b.bracket, taxLaw).description);
        EXPECT_EQ(bracketTexts(r.filingStatus, a.bracket).beginsText,
                  bracketTexts(r.filingStatus, b.bracket, taxLaw).beginsText);
    }
}

TEST(Law1990, AChangedParameterChangesTheReturnAsTheRuleSays) {
    TaxReturn single;
    single.filingStatus = FilingStatus::Single;
    single.wages = 30000;
    single.exemptionPersons = 1;
    EXPECT_EQ(computeReturn(single).taxableIncome, 24700);
    EXPECT_EQ(computeReturn(single).taxLiability, 4387.50f);

    Law law = kLaw1990;
    law.exemptionAmount = 2500;
    const LawTexts texts = lawTextsOf(law);
    const TaxLaw taxLaw = taxLawOf(law, texts);
    EXPECT_EQ(computeReturn(single, taxLaw).taxableIncome, 24250);
    EXPECT_EQ(computeReturn(single, taxLaw).taxLiability, 4261.50f);
    // The exemptions' recapture follows the exemption: 28% of 2,500.
    EXPECT_EQ(taxLaw.schedules[1].recapturePerPerson, 700);

    law = kLaw1990;
    law.capitalLossLimit.other = 5000;
    const LawTexts texts2 = lawTextsOf(law);
    const TaxLaw wider = taxLawOf(law, texts2);
    single.capitalGainLoss = -8000;
    EXPECT_EQ(computeReturn(single).capitalGainLoss, -3000);
    EXPECT_EQ(computeReturn(single, wider).capitalGainLoss, -5000);
    EXPECT_EQ(computeReturn(single, wider).adjustedGrossIncome, 25000);
}

TEST(Law1990, TheCreditsOfAReturn) {
    TaxReturn r;
    r.filingStatus = FilingStatus::HeadOfHousehold;
    r.wages = 9000;
    r.exemptionPersons = 2;
    const TaxLines lines = computeReturn(r);
    CreditInput in;
    in.dependents = 1;
    in.earnedIncome = 9000;
    in.careExpenses = 3000;
    in.careEarningsLimit = 9000;
    const Credits c = computeCredits(r, lines, in);
    // 14% of 6,810 is 953.40, at most 953; no phase-out below 10,730.
    EXPECT_EQ(c.earnedIncomeCredit, 953);
    // Line 21 is 22.50 (9,000 less 4,750 and 4,100 leaves 150): the care credit is held to it.
    EXPECT_EQ(lines.taxLiability, 22.5f);
    EXPECT_EQ(c.careCredit, 22.5);
    EXPECT_EQ(c.taxAfterCredits, -953);
    // None on a separate return.
    r.filingStatus = FilingStatus::MarriedSeparately;
    const Credits separate = computeCredits(r, computeReturn(r), in);
    EXPECT_EQ(separate.earnedIncomeCredit, 0);
    EXPECT_EQ(separate.careCredit, 0);
    EXPECT_EQ(careCredit(3000, 1, 9000, 50000), 720);   // 30% of 2,400
    EXPECT_EQ(careCredit(9000, 3, 30000, 50000), 960);  // 20% of 4,800
    EXPECT_EQ(careCreditRate(12001), 28);
}

}  // namespace
}  // namespace quorvale
