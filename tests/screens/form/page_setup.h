#pragma once
// A case prepared for a form page, as the identification and filing status screens leave it.
#include <string>

#include "screens/flow/session.h"

namespace quorvale::testing {

inline constexpr char kBarLine1[] =
    " <F1>Next Page    <F2>Prior Page      <F3>Change Line Amt. <F4>Use a WorkSheet  ";
inline constexpr char kBarLine2[] =
    " <F5>HELP         <F6>SAVE At Page 4  <F7>START New Case   <F8>EXIT Program     ";
inline constexpr char kHeading[] = "JANE Q PUBLIC 123-45-6789 ";

inline const char* statusLabel(int status) {
    const char* labels[] = {"", "<Married-Joint Return>", "<    Single Filer    >",
                            "<Married- Filing Sep.>", "< Head of Household  >"};
    return status >= 0 && status <= 4 ? labels[status] : "";
}

inline void prepareCase(Session& s, int status = 2) {
    s.run.functionKeyBar = {kBarLine1, kBarLine2};
    s.run.keepRunning = true;
    s.tc.taxpayerName = "JANE Q PUBLIC";
    s.tc.socialSecurityNo = "123-45-6789";
    s.tc.caseHeading = kHeading;
    s.tc.filingStatus = static_cast<float>(status);
    s.tc.filingStatusLabel = statusLabel(status);
}

// Every line of pages 1 to `lastPage` counts as answered (all amounts as the case holds them).
inline void answerPages(Session& s, int lastPage) {
    const int lastLine[] = {0, 5, 7, 17, 19};
    for (int line = 1; line <= lastLine[lastPage]; ++line) s.tc.lineEntered[line] = true;
}

}  // namespace quorvale::testing
