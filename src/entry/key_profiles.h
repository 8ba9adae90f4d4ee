#pragma once
// The keys each prompt accepts, as constants: a prompt puts its profile into the profile table
// before it reads, instead of setting the fields one by one.
#include <string_view>

#include "console/key.h"
#include "core/session.h"

namespace quorvale::profiles {

// Characters and scan codes as texts of one byte each.
#define QUORVALE_KEY(k) static_cast<char>(keys::k)

inline constexpr char kEnterBkspEsc[] = {QUORVALE_KEY(kEnter), QUORVALE_KEY(kBackspace),
                                         QUORVALE_KEY(kEsc), '\0'};
// An amount: digits, the signs, a blank, Esc, Enter and BkSp.
inline constexpr char kAmountChars[] = {'1',
                                        '2',
                                        '3',
                                        '4',
                                        '5',
                                        '6',
                                        '7',
                                        '8',
                                        '9',
                                        '0',
                                        '-',
                                        '+',
                                        QUORVALE_KEY(kEsc),
                                        ' ',
                                        QUORVALE_KEY(kEnter),
                                        QUORVALE_KEY(kBackspace),
                                        '\0'};
inline constexpr char kF1F2[] = {QUORVALE_KEY(kF1), QUORVALE_KEY(kF2), '\0'};
inline constexpr char kF1F2F3[] = {QUORVALE_KEY(kF1), QUORVALE_KEY(kF2), QUORVALE_KEY(kF3), '\0'};
inline constexpr char kF10F1F2[] = {QUORVALE_KEY(kF10), QUORVALE_KEY(kF1), QUORVALE_KEY(kF2), '\0'};
inline constexpr char kPasswordScans[] = {QUORVALE_KEY(kF2), QUORVALE_KEY(kF7), QUORVALE_KEY(kF8),
                                          QUORVALE_KEY(kF1), QUORVALE_KEY(kF2), '\0'};
inline constexpr char kPasswordLineScans[] = {QUORVALE_KEY(kF2), QUORVALE_KEY(kF7),
                                              QUORVALE_KEY(kF8), '\0'};
inline constexpr char kF10[] = {QUORVALE_KEY(kF10), '\0'};
inline constexpr char kPage4EndChars[] = {
    '1', '2', '3', '4', QUORVALE_KEY(kEnter), QUORVALE_KEY(kBackspace), '\0'};
inline constexpr char kPage4LoadedScans[] = {QUORVALE_KEY(kAltP), QUORVALE_KEY(kF1),
                                             QUORVALE_KEY(kF2), QUORVALE_KEY(kF3), '\0'};
inline constexpr char kPage4NewScans[] = {QUORVALE_KEY(kAltP),
                                          QUORVALE_KEY(kF3),
                                          QUORVALE_KEY(kF5),
                                          QUORVALE_KEY(kF6),
                                          QUORVALE_KEY(kF7),
                                          QUORVALE_KEY(kF8),
                                          '\0'};
inline constexpr char kSsnChars[] = {'1',
                                     '2',
                                     '3',
                                     '4',
                                     '5',
                                     '6',
                                     '7',
                                     '8',
                                     '9',
                                     '0',
                                     '-',
                                     QUORVALE_KEY(kBackspace),
                                     QUORVALE_KEY(kEnter),
                                     QUORVALE_KEY(kEsc),
                                     '-',
                                     '\0'};
inline constexpr char kF6[] = {QUORVALE_KEY(kF6), '\0'};
inline constexpr char kF4F9[] = {QUORVALE_KEY(kF4), QUORVALE_KEY(kF9), '\0'};
inline constexpr char kF9[] = {QUORVALE_KEY(kF9), '\0'};
inline constexpr char kWorksheetAmountChars[] = {QUORVALE_KEY(kEnter), QUORVALE_KEY(kBackspace),
                                                 QUORVALE_KEY(kEsc), '-', '\0'};

#undef QUORVALE_KEY

// The amount field of a form line: F1 to F8 end it.
inline constexpr InputProfile kAmountLine{0, 0, kAmountChars, keys::kF1, keys::kF8, "", true};
// The field of a prompt that is no form line: no worksheet (F4) and, off the form pages, no line
// change (F3).
inline constexpr InputProfile kAmountPrompt{0, 0, kAmountChars, keys::kF5, keys::kF8, kF1F2, true};
inline constexpr InputProfile kAmountPromptOnPage{0,         0,       kAmountChars, keys::kF5,
                                                  keys::kF8, kF1F2F3, true};
// The case start and the name prompt take any printable character; with the password given, F10
// lists the stored cases.
inline constexpr InputProfile kTextPrompt{32, 127, kAmountChars, keys::kF5, keys::kF8, kF1F2, true};
inline constexpr InputProfile kNamePromptWithCases{32,        127,      kAmountChars, keys::kF5,
                                                   keys::kF8, kF10F1F2, true};
inline constexpr InputProfile kPasswordPrompt{
    32, 127, kAmountChars, keys::kF5, keys::kF8, kPasswordScans, true};
// The same prompts as fields of a form line (F1 to F8, with the prompt's own keys).
inline constexpr InputProfile kTextLine{32, 127, kAmountChars, keys::kF1, keys::kF8, "", true};
inline constexpr InputProfile kNameLineWithCases{32,        127,  kAmountChars, keys::kF1,
                                                 keys::kF8, kF10, true};
inline constexpr InputProfile kPasswordLine{
    32, 127, kAmountChars, keys::kF1, keys::kF8, kPasswordLineScans, true};

// The end-of-page wait of pages 1 to 3: F1, F2, F3 and F5 to F8; F4 has no line to work on.
inline constexpr InputProfile kPageEnd{0, 0, "", keys::kF5, keys::kF8, kF1F2F3, false};
// Page 4's wait: the count of a worksheet line (1 to 4), Enter, BkSp, and the keys of the page;
// a case read from the file takes the same keys as one that was called up.
inline constexpr InputProfile kPage4EndLoaded{
    0, 0, kPage4EndChars, keys::kF5, keys::kF8, kPage4LoadedScans, true};
inline constexpr InputProfile kPage4EndNew{
    0, 0, kPage4EndChars, keys::kF1, keys::kF2, kPage4NewScans, true};
// Page 4's note field after Enter at its wait: any printable character, with the same keys.
inline constexpr InputProfile kPage4NoteLoaded{
    32, 127, kEnterBkspEsc, keys::kF5, keys::kF8, kPage4LoadedScans, true};
inline constexpr InputProfile kPage4NoteNew{
    32, 127, kEnterBkspEsc, keys::kF1, keys::kF2, kPage4NewScans, true};
// The help pages: F1 and F2 only.
inline constexpr InputProfile kHelpPage{0, 0, "", keys::kF1, keys::kF2, "", true};
// The age and blindness questions: Y or N (on that screen only).
inline constexpr InputProfile kYesNo{0, 0, "YyNn", 0, 0, "", true};
inline constexpr InputProfile kNoAnswer{0, 0, "", 0, 0, "", true};
// The filing status: 1 to 4.
inline constexpr InputProfile kFilingStatus{0, 0, "1234", 0, 0, "", true};
// The social security number: digits and the dash; F6 ends it like Enter.
inline constexpr InputProfile kSocialSecurityNo{'0', '9', kSsnChars, 0, 0, kF6, true};
// The confirmation of a called-up case: F1 proceeds, F2 starts over.
inline constexpr InputProfile kConfirmCase{0, 0, "", 0, 0, kF1F2, false};
// The record number of a case to call up: digits, and F1, F2 and F5 to F8.
inline constexpr InputProfile kRecordNumber{'0',       '9',   kAmountChars, keys::kF5,
                                            keys::kF8, kF1F2, true};
// A worksheet: a description (any printable character) and its amount (digits and the minus
// sign), F4 and F9 at both; at the end of the list only F9 carries the total back.
inline constexpr InputProfile kWorksheetDescription{32, 127, kEnterBkspEsc, 0, 0, kF4F9, true};
inline constexpr InputProfile kWorksheetAmount{48, 57, kWorksheetAmountChars, 0, 0, kF4F9, true};

}  // namespace quorvale::profiles
