#include "screens/flow/law_texts.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// The texts that page 4 and the printed estimate build from the law's records.
TEST(LawTexts, TheFiguresAsThePagesWriteThem) {
    EXPECT_EQ(exemptionEachText(), "$2,050");
    EXPECT_EQ(standardDeductionNoteText(),
              "Standard Deduction; Married Filing Jointly $5450, Single Filers $3250, ");
}

}  // namespace
}  // namespace quorvale
