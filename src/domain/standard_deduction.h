#pragma once
// The 1990 standard deduction, raised for age and blindness, against the itemized total.
namespace quorvale {

// The standard deduction for filing status 1 to 4; 0 for any other.
float standardDeduction(int filingStatus);
// What each yes on the age and blindness screen adds for the filing status; 0 for any other.
float ageBlindUnit(int filingStatus);

// Line 18: the larger of the itemized total and the standard deduction plus the increase.
struct DeductionChoice {
    float standard = 0;  // the status's amount plus the increase
    bool standardUsed = false;
    float total = 0;
};
DeductionChoice chooseDeduction(int filingStatus, float itemized, float ageBlindIncrease);

}  // namespace quorvale
