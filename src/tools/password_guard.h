#pragma once
// The password guard of the tools that read stored cases: the word comes from the variable
// QUORVALE_PASSWORD or, when standard input is a terminal, is asked for there without echo; it
// is checked against record 1 of the case file.
#include <string>

#include "domain/case_file.h"

namespace quorvale {

struct GuardOutcome {
    bool ok = false;
    std::string problem;  // why access is refused, in words
};

// `fromEnvironment` is the value of QUORVALE_PASSWORD, or null when it is not set.
GuardOutcome guardCaseFile(const CaseRecord& first, const char* fromEnvironment);

}  // namespace quorvale
