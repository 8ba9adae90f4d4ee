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

std::string exemptionEachText() {
    std::string text = "$";
    text += amountText(kLaw1990.exemptionAmount, "#,###,###");
    return text;
}

std::string standardDeductionNoteText() {
    const auto& standard = kLaw1990.standardDeduction;
    std::string text = "Standard Deduction; Married Filing Jointly $";
    text += amountText(standard.joint, "#########");
    text += ", Single Filers $";
    text += amountText(standard.single, "#########");
    text += ", ";
    return text;
}

}  // namespace quorvale
