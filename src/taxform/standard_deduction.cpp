#include "taxform/standard_deduction.h"

#include "console/console.h"
#include "console/number_forms.h"
#include "core/session.h"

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

void applyStandardDeduction(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    const int status = tc.status();
    const float standard =
        toSingle(static_cast<double>(standardDeduction(status)) + tc.ageBlindIncrease);
    const int messageRow = s.entry.fieldRow + 2;
    if (status >= 1 && status <= 4 && tc.totalDeductions < standard) {
        tc.standardDeductionUsed = true;
        tc.totalDeductions = standard;
        sc.colours(30, 0, 0).at(messageRow, 56).write("Standard ");
        sc.colours(14, 9, 9).write(" deduction used");
        if (tc.ageBlindIncrease > 0) {
            sc.colours(9, 15).at(messageRow - 1, 78).write("  ");
            sc.at(messageRow - 1, 2)
                .write(" Standard Deduction includes Additional Amount for Elderly or Blind of $" +
                       joinedNumber(tc.ageBlindIncrease));
        }
        return;
    }
    tc.standardDeductionUsed = false;
    // A line change can bring the itemized total above the standard amount while the page still
    // shows the messages of its last drawing.
    sc.colours(15, 9, 9).at(messageRow, 56).repeat(' ', 24);
    sc.at(messageRow - 1, 2).repeat(' ', 78);
}

}  // namespace quorvale
