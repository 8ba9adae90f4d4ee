// A test tool for the printing checks against a real CUPS server: builds the printed estimate
// of a fixed case and either writes its bytes to a file or sends it through the console's
// printer, exactly as Alt-P on page 4 does.
//
//   quorvale_print_probe report FILE    the report's bytes into FILE
//   quorvale_print_probe print DEST     to DEST (a file, or |COMMAND)
//   quorvale_print_probe print-default  to the printer an interactive run uses by default
#include <fstream>
#include <iostream>
#include <string>

#include "app/default_printer.h"
#include "console/script_console.h"
#include "screens/flow/session.h"
#include "screens/print/estimate.h"

using namespace quorvale;

namespace {

// The longest report: a standard deduction raised for age, a passive loss, 11 persons.
void fillCase(Session& s) {
    TaxCase& tc = s.tc;
    tc.stampDate = "03-15-1991";
    tc.stampTime = "13:05:00";
    tc.caseHeading = "ABCDEFGHIJKLMNOPQRSTUVWXYZA 123-45-6789 ";
    tc.filingStatusLabel = "< Head of Household  >";
    tc.filingStatus = 4;
    tc.wages = 9999999;
    tc.interestDividends = 1234;
    tc.capitalGainLoss = -2500;
    tc.passiveIncomeLoss = -150;
    tc.passiveLossGross = -1500;
    tc.totalIncome = 10'000'000 - 1417;
    tc.retirementDeduction = 2000;
    tc.adjustedGrossIncome = 10'000'000 - 3417;
    tc.medicalGross = 5000;
    tc.taxesPaid = 3000;
    tc.personalInterest = 120;
    tc.miscGross = 900;
    tc.totalDeductions = 5350;
    tc.standardDeductionUsed = true;
    tc.ageBlindIncrease = 800;
    tc.exemptionPersons = 11;
    tc.exemptionAmount = 22550;
    tc.taxableIncome = 9'968'683;
    tc.taxLiability = 2'791'337;
    s.bracket = BracketResult{28, "$134,930", " [No limit]",
                              "$37,780 +28% of Amt over $134,930 +Recapture Exmptns"};
    s.run.caseNumber = 7;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    ScriptConsole console({});
    Session s(console);
    fillCase(s);
    const std::string report = buildEstimateReport(s);
    if (mode == "report" && argc == 3) {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << report;
        return out ? 0 : 1;
    }
    if ((mode == "print" && argc == 3) || (mode == "print-default" && argc == 2)) {
        console.setPrinter(mode == "print" ? PrinterDestination::parse(argv[2]) : defaultPrinter());
        const PrintOutcome outcome = console.print(report);
        if (!outcome.ok) {
            std::cerr << "not printed: " << outcome.problem << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "usage: quorvale_print_probe report FILE | print DEST | print-default\n";
    return 2;
}
