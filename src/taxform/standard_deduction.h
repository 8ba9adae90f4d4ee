#pragma once
// The 1990 standard deduction, raised for age and blindness, against the itemized total.
namespace quorvale {

struct Session;

// The standard deduction for filing status 1 to 4; 0 for any other.
float standardDeduction(int filingStatus);
// What each yes on the age and blindness screen adds for the filing status; 0 for any other.
float ageBlindUnit(int filingStatus);

// Line 18: keeps the larger of the itemized total and the standard deduction plus the increase,
// and says so on rows 14 and 15 (the page has fieldRow at 13).
void applyStandardDeduction(Session& s);

}  // namespace quorvale
