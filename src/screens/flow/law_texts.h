#pragma once
// The texts of the screens and the printed estimate that show a figure of the law, built from
// the law's records (domain/law1990.h) with the number forms, so that no text spells a figure.
#include <string>

namespace quorvale {

// The exemption amount after a "$", grouped: "$2,050".
std::string exemptionEachText();
// The first line of the standard-deduction note: the amounts of statuses 1 and 2 after "$",
// ungrouped.
std::string standardDeductionNoteText();

}  // namespace quorvale
