#include "screens/flow/law_texts.h"

#include <string_view>

#include "console/number_forms.h"
#include "domain/law1990.h"

namespace quorvale {
namespace {

// A whole amount through a mask wide enough for any amount the law holds, without the blanks
// that right-align it.
std::string amountText(double amount, std::string_view mask) {
    const std::string masked = formatMask(static_cast<float>(amount), mask);
    return masked.substr(masked.find_first_not_of(' '));
}

}  // namespace

std::string exemptionEachText() { return "$" + amountText(kLaw1990.exemptionAmount, "#,###,###"); }

std::string standardDeductionNoteText() {
    const auto& standard = kLaw1990.standardDeduction;
    return "Standard Deduction; Married Filing Jointly $" +
           amountText(standard.joint, "#########") + ", Single Filers $" +
           amountText(standard.single, "#########") + ", ";
}

}  // namespace quorvale
