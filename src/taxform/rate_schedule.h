#pragma once
// The four 1990 rate schedules, one per filing status, and the tax they give.
namespace quorvale {

struct Session;

// Sets tc.taxLiability and the bracket (rate and its three texts) for tc.filingStatus,
// tc.taxableIncome and tc.exemptionPersons. Outside statuses 1 to 4 nothing changes.
void computeTax(Session& s);

}  // namespace quorvale
