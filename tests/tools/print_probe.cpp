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
#include "support/printed_case.h"

using namespace quorvale;

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    ScriptConsole console({});
    Session s(console);
    testing::fillCase(s, testing::longestCase());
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
