#pragma once

namespace quorvale {

// The code of the screen being worked. The numbers are fixed: screens compare them, the key
// dispatcher turns one into another, and snapshots report them.
enum class ScreenContext : int {
    FilingStatusEntry = 0,
    AgeBlindness = 400,
    CaseStart = 700,
    Identification = 710,
    SsnEntry = 900,
    RecordList = 975,
    Page1 = 2000,
    Page2 = 3000,
    Page3 = 4000,
    Page4 = 5000,
    AfterSave = 13000,
    PasswordEntry = 30000,
    NewCaseReset = 32000,
    StartUp = 38000,
};

constexpr int code(ScreenContext c) { return static_cast<int>(c); }

// Form pages 1 to 4 (contexts 2000 to 5000).
constexpr bool isFormPage(ScreenContext c) { return code(c) > 1999 && code(c) < 5001; }

}  // namespace quorvale
