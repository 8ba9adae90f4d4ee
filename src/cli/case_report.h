#pragma once
// A stored case as a fresh run shows it once it is called up by its number and walked to page
// 4 (no age or blindness increase): every derived line, the bracket, and the printed estimate.
// For the tools beside the screens, which show a case without them.
#include <string>

#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "screens/flow/session.h"

namespace quorvale {

struct CalledUpCase {
    TaxCase tc;
    BracketResult bracket;
};

CalledUpCase calledUpCase(const CaseRecord& record);
// The estimate Alt-P on page 4 prints for the case called up as `caseNumber`: code page 437
// text, lines of at most 80 columns ended by CR LF.
std::string calledUpEstimate(const CaseRecord& record, int caseNumber);

}  // namespace quorvale
