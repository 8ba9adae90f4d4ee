#pragma once
// The keys each prompt accepts, as constants: a prompt puts its profile into the profile table
// before it reads, instead of setting the fields one by one.
#include <array>
#include <cstddef>
#include <string_view>

#include "console/key.h"
#include "screens/flow/session.h"

namespace quorvale::profiles {

// A text of key codes, one byte each: the characters of `chars`, then the given codes (control
// characters and scan codes).
template <std::size_t N>
struct KeyText {
    std::array<char, N> codes{};
    constexpr operator std::string_view() const { return {codes.data(), N}; }
};

template <std::size_t N, typename... Codes>
constexpr KeyText<N - 1 + sizeof...(Codes)> keyText(const char (&chars)[N], Codes... more) {
    KeyText<N - 1 + sizeof...(Codes)> t;
    std::size_t i = 0;
    for (; i + 1 < N; ++i) t.codes[i] = chars[i];
    ((t.codes[i++] = static_cast<char>(more)), ...);
    return t;
}

using namespace keys;

inline constexpr auto kEnterBkspEsc = keyText("", kEnter, kBackspace, kEsc);
// An amount: digits, the signs, a blank, Esc, Enter and BkSp.
inline constexpr auto kAmountChars = keyText("1234567890-+", kEsc, ' ', kEnter, kBackspace);
inline constexpr auto kF1F2 = keyText("", kF1, kF2);
inline constexpr auto kF1F2F3 = keyText("", kF1, kF2, kF3);
inline constexpr auto kF10F1F2 = keyText("", kF10, kF1, kF2);
inline constexpr auto kPasswordScans = keyText("", kF2, kF7, kF8, kF1, kF2);
inline constexpr auto kPasswordLineScans = keyText("", kF2, kF7, kF8);
inline constexpr auto kF10Only = keyText("", kF10);
inline constexpr auto kPage4EndChars = keyText("1234", kEnter, kBackspace);
inline constexpr auto kPage4LoadedScans = keyText("", kAltP, kF1, kF2, kF3);
inline constexpr auto kPage4NewScans = keyText("", kAltP, kF3, kF5, kF6, kF7, kF8);
inline constexpr auto kSsnChars = keyText("1234567890-", kBackspace, kEnter, kEsc, '-');
inline constexpr auto kF6Only = keyText("", kF6);
inline constexpr auto kF4F9 = keyText("", kF4, kF9);
inline constexpr auto kF9Only = keyText("", kF9);
inline constexpr auto kWorksheetAmountChars = keyText("", kEnter, kBackspace, kEsc, '-');

// The amount field of a form line: F1 to F8 end it.
inline constexpr InputProfile kAmountLine{0, 0, kAmountChars, kF1, kF8, "", true};
// The field of a prompt that is no form line: no worksheet (F4) and, off the form pages, no line
// change (F3).
inline constexpr InputProfile kAmountPrompt{0, 0, kAmountChars, kF5, kF8, kF1F2, true};
inline constexpr InputProfile kAmountPromptOnPage{0, 0, kAmountChars, kF5, kF8, kF1F2F3, true};
// The highest code of a text that takes letters: every character of the code page above the
// control characters, the letters with accents (é, Ñ, ...) among them.
inline constexpr int kTextHigh = 255;

// The case start and the name prompt take any printable character; with the password given, F10
// lists the stored cases.
inline constexpr InputProfile kTextPrompt{32, kTextHigh, kAmountChars, kF5, kF8, kF1F2, true};
inline constexpr InputProfile kNamePromptWithCases{32,  kTextHigh, kAmountChars, kF5,
                                                   kF8, kF10F1F2,  true};
// The password keeps to printable ASCII.
inline constexpr InputProfile kPasswordPrompt{32,  127, kAmountChars, kF5, kF8, kPasswordScans,
                                              true};
// The same prompts as fields of a form line (F1 to F8, with the prompt's own keys).
inline constexpr InputProfile kTextLine{32, kTextHigh, kAmountChars, kF1, kF8, "", true};
inline constexpr InputProfile kNameLineWithCases{32,  kTextHigh, kAmountChars, kF1,
                                                 kF8, kF10Only,  true};
inline constexpr InputProfile kPasswordLine{32,  127, kAmountChars, kF1, kF8, kPasswordLineScans,
                                            true};

// The end-of-page wait of pages 1 to 3: F1, F2, F3 and F5 to F8; F4 has no line to work on.
inline constexpr InputProfile kPageEnd{0, 0, "", kF5, kF8, kF1F2F3, false};
// Page 4's wait: the count of a worksheet line (1 to 4), Enter, BkSp, and the keys of the page;
// a case read from the file takes the same keys as one that was called up.
inline constexpr InputProfile kPage4EndLoaded{0,   0, kPage4EndChars, kF5, kF8, kPage4LoadedScans,
                                              true};
inline constexpr InputProfile kPage4EndNew{0, 0, kPage4EndChars, kF1, kF2, kPage4NewScans, true};
// Page 4's note field after Enter at its wait: any printable character, with the same keys.
inline constexpr InputProfile kPage4NoteLoaded{32,  127, kEnterBkspEsc, kF5, kF8, kPage4LoadedScans,
                                               true};
inline constexpr InputProfile kPage4NoteNew{32, 127, kEnterBkspEsc, kF1, kF2, kPage4NewScans, true};
// The help pages: F1 and F2 only.
inline constexpr InputProfile kHelpPage{0, 0, "", kF1, kF2, "", true};
// The age and blindness questions: Y or N (on that screen only).
inline constexpr InputProfile kYesNo{0, 0, "YyNn", 0, 0, "", true};
inline constexpr InputProfile kNoAnswer{0, 0, "", 0, 0, "", true};
// The filing status: 1 to 4.
inline constexpr InputProfile kFilingStatus{0, 0, "1234", 0, 0, "", true};
// The social security number: digits and the dash; F6 ends it like Enter.
inline constexpr InputProfile kSocialSecurityNo{'0', '9', kSsnChars, 0, 0, kF6Only, true};
// The confirmation of a called-up case: F1 proceeds, F2 starts over.
inline constexpr InputProfile kConfirmCase{0, 0, "", 0, 0, kF1F2, false};
// The record number of a case to call up: digits, and F1, F2 and F5 to F8.
inline constexpr InputProfile kRecordNumber{'0', '9', kAmountChars, kF5, kF8, kF1F2, true};
// A worksheet: a description (any printable character) and its amount (digits and the minus
// sign), F4 and F9 at both; at the end of the list only F9 carries the total back.
inline constexpr InputProfile kWorksheetDescription{32, kTextHigh, kEnterBkspEsc, 0,
                                                    0,  kF4F9,     true};
inline constexpr InputProfile kWorksheetAmount{48, 57, kWorksheetAmountChars, 0, 0, kF4F9, true};

}  // namespace quorvale::profiles
