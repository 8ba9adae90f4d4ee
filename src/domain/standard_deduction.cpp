/*
 * Looks up the deduction amounts for a filing status and sets the raised standard deduction
 * against the itemized total.
 */
#include "domain/standard_deduction.h"

#include "console/number_forms.h"

namespace quorvale {
namespace {

struct StatusAmounts {
    float standard;
    float ageBlindUnit;
};

// Indexed by filing status; row 0 is no status.
constexpr StatusAmounts kByStatus[] = {
    {0, 0}, {5450, 650}, {3250, 800}, {2725, 650}, {4750, 800},
};

const StatusAmounts& amountsFor(int filingStatus) {
    return filingStatus >= 1 && filingStatus <= 4 ? kByStatus[filingStatus] : kByStatus[0];
}

}  // namespace

float standardDeduction(int filingStatus) { return amountsFor(filingStatus).standard; }
float ageBlindUnit(int filingStatus) { return amountsFor(filingStatus).ageBlindUnit; }

DeductionChoice chooseDeduction(int filingStatus, float itemized, float ageBlindIncrease) {
    DeductionChoice choice;
    choice.standard =
        toSingle(static_cast<double>(standardDeduction(filingStatus)) + ageBlindIncrease);
    // A tie keeps the itemized total, and so does a status outside 1 to 4, whatever the increase.
    // Status 2 with an increase of 800 gives 4050, so 3000 itemized loses and 4050 itemized stays.
    choice.standardUsed = filingStatus >= 1 && filingStatus <= 4 && itemized < choice.standard;
    choice.total = choice.standardUsed ? choice.standard : itemized;
    return choice;
}

}  // namespace quorvale
