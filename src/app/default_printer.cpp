#include "app/default_printer.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace quorvale {
namespace {

bool commandExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

PrinterDestination defaultPrinter() {
    if (commandExists("lp"))
        return PrinterDestination::parse(
            "|lp -s -o media=Letter -o cpi=10 -o lpi=6 -o page-top=0 -o page-bottom=0 "
            "-o page-left=18 -o page-right=18");
    return PrinterDestination::parse("quorvale-estimate.txt");
}

}  // namespace quorvale
