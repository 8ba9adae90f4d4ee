#pragma once
// The labels of the 21 lines of the form, as the pages show them and the printed estimate prints
// them: one table, read by both.
#include <array>
#include <string_view>

namespace quorvale {

struct FormLineText {
    std::string_view label;       // as the page shows it
    std::string_view secondRow;   // a label of two rows: the second (line 8)
    std::string_view printLabel;  // where the printed estimate words it otherwise
};

// Indexed by line number 1 to 21; entry 0 belongs to no line.
inline constexpr std::array<FormLineText, 22> kFormLineTexts{{
    {},
    {"1. Wages, Salary and Business Income_____$", {}, {}},
    {"2. Interest and Dividend Income __________", {}, {}},
    {"3. Net Capital Gain or (Loss)_____________", {}, {}},
    {"4. Net Passive Income or (Loss)___________", {}, {}},
    {"5. Other Income___________________________", {}, {}},
    {"6. Total Income  (ADD LINES 1-5)_________$", {}, {}},
    {"7. DEDUCT IRA, Keogh, 401(k), other_____$(          )",
     {},
     "7. DEDUCT IRA, Keogh, 401(k), other_______$("},
    {"8. ADJUSTED GROSS INCOME", "   (LINE 6 MINUS LINE 7)_________________$", {}},
    {" 9. Medical Expenses_____________________$", {}, {}},
    {"10. Taxes Paid_____________________________", {}, {}},
    {"11. Home Mortgage Interest_________________", {}, {}},
    {"12. Credit-card/Other personal Interest____", {}, {}},
    {"13. Investment Interest Expense____________", {}, {}},
    {"14. Charitable Contributions_______________", {}, {}},
    {"15. Casualty Losses________________________", {}, {}},
    {"16. Miscellaneous Expenses_________________", {}, {}},
    {"17. Moving Expenses________________________", {}, {}},
    {"18. TOTAL DEDUCTIONS______________________$", {}, {}},
    {"19. EXEMPTIONS____________________________", {}, "19. EXEMPTIONS "},
    {"20. Taxable Income_______________________$ ", {}, {}},
    {"21. ESTIMATED 1990 TOTAL TAX LIABILITY___$ ", {}, {}},
}};

// The label of line n on its page.
constexpr std::string_view lineLabel(int n) {
    return kFormLineTexts[static_cast<std::size_t>(n)].label;
}
// The label of line n on the printed estimate.
constexpr std::string_view printedLineLabel(int n) {
    const FormLineText& t = kFormLineTexts[static_cast<std::size_t>(n)];
    return t.printLabel.empty() ? t.label : t.printLabel;
}

}  // namespace quorvale
