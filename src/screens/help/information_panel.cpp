#include <string>

#include "console/console.h"
#include "screens/flow/session.h"
#include "screens/help/help.h"

namespace quorvale {

void showInformationPanel(Session& s) {
    struct Line {
        int row, column;
        const char* text;
    };
    static constexpr Line kLines[] = {
        {2, 43, "INFORMATION IN THIS TAX ESTIMATING"},
        {3, 50, "COMPUTER SOFTWARE IS"},
        {4, 45, "GENERALLY BASED ON THE TAX LAW"},
        {5, 50, "AS OF NOVEMBER, 1990"},
        {6, 0, ""},
        {7, 47, "A V A I L A B L E   F R E E"},
        {8, 45, "T A X   P U B L I C A T I O N S"},
        {9, 0, ""},
        {10, 43, "Many free publications, including"},
        {11, 43, "all those referred to in this pro-"},
        {12, 43, "gram, can be found in Publication"},
        {13, 43, "910, 'Guide to Free Tax Services'."},
        {14, 0, ""},
        {15, 43, "GENERAL GUIDES"},
        {16, 43, "17  Your Federal Income Tax"},
        {17, 43, "225 Farmer's Tax Guide"},
        {18, 43, "334 Tax Guide for Small Business"},
        {19, 43, "509 Tax Calenders for (YEAR)"},
        {20, 43, "553 Highlights of (YEAR) Tax Changes"},
        {21, 43, "595 Tax Guide for Commercial"},
        {22, 47, "Fishermen"},
    };
    ScreenBuffer& sc = s.con.screen();
    sc.setColours(14, 9);
    for (const Line& line : kLines) {
        // Row 2 is a line of 38 from column 41; the others run from column 1, 77 wide
        // (76 on row 4, 78 on row 20).
        const int start = line.row == 2 ? 41 : 1;
        const int width = line.row == 2 ? 38 : line.row == 4 ? 76 : line.row == 20 ? 78 : 77;
        std::string text(width, ' ');
        if (line.column > 0)
            text.replace(line.column - start, std::string(line.text).size(), line.text);
        sc.at(line.row, start).writeLine(text);
    }
}

}  // namespace quorvale
