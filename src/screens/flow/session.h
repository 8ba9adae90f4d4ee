#pragma once
// The run-wide state every screen reads and writes: one instance for the whole run.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/case_file.h"
#include "domain/password_code.h"
#include "domain/tax_case.h"
#include "screens/flow/dispatch.h"
#include "screens/flow/screen_context.h"

namespace quorvale {

class Console;

// The codes of the help page shown (RunState::helpPage); 0 while none is.
inline constexpr int kHelpPage1 = 1200;
inline constexpr int kHelpPage2 = 1300;
inline constexpr int kHelpPage3 = 1350;
// EntryState::lineChangeUsed once a line has been changed in this run.
inline constexpr int kLineChangeUsed = 10000;

// The values of the spine: which screen is worked, help, the run flag, the password and the
// ties to the case file.
struct RunState {
    ScreenContext screenContext = ScreenContext::StartUp;
    int helpPage = 0;  // 0, or kHelpPage1, kHelpPage2, kHelpPage3 while that page is shown
    bool keepRunning = false;
    std::string endingKey;  // empty after Enter; otherwise one character (a scan code)
    int endingKeyCode = 0;
    bool cursorShown = false;
    std::string enteredPassword;  // the encoded form of the word typed in this run
    bool passwordOk = false;
    bool retrievedCase = false;
    bool caseFileInUse = false;
    bool listingCases = false;
    bool caseSaved = false;
    int caseNumber = 0;
    int recordCount = 0;
    int recordNumber = 0;
    std::array<std::string, 2> functionKeyBar;
    // A line page 4 shows once, on row 22, at its next wait (code page 437 text): where the
    // estimate just printed went.
    std::string page4Note;
};

// One row of the input profile table: which keys a key reader accepts.
struct InputProfile {
    int lowChar = 0;
    int highChar = 0;
    std::string_view allowedChars;  // constant texts (entry/key_profiles.h)
    int lowScan = 0;
    int highScan = 0;
    std::string_view extraScans;  // one character per scan code
    bool foldUpper = false;
};

// The key readers' shared values: the profile table, the field parameters and the results.
struct EntryState {
    std::array<InputProfile, 21> profiles{};
    int activeProfile = 1;
    int fieldRow = 1;
    int fieldColumn = 1;
    int fieldWidth = 1;
    std::string fieldText;
    std::string lastKey;
    int lastKeyCode = 0;
    bool lastKeyExtended = false;
    int lineChangeUsed = 0;  // kLineChangeUsed once a line has been changed in this run
    int changeLineNo = 0;
    std::string currentLineLabel;
    std::string pageNumberText;
    // The editor's column counter, read by the key reader for the dashes of the number field.
    int cursorColumn = 1;
    // The last entry ended with Enter on a field that still showed what the page drew there.
    bool fieldUnchanged = false;
};

// The values of the worksheet, reused by every worksheet from the start.
struct WorksheetState {
    static constexpr int kItems = 101;  // indices 0 to 100; items 1 to 99 are asked
    std::array<std::string, kItems> itemText;
    std::array<float, kItems> itemAmount{};
    int itemNo = 0;
    float total = 0;
    int rowBase = 0;
    int savedRow = 0;
    int savedColumn = 0;
};

// The bracket the last tax computation found.
struct BracketResult {
    float rate = 0;
    std::string beginsText;
    std::string endsText;
    std::string description;

    void take(const Bracket& b) {
        rate = static_cast<float>(b.rate);
        beginsText = b.beginsText;
        endsText = b.endsText;
        description = b.description;
    }
};

struct Settings {
    std::string defaultPassword = kDefaultPassword;
    // The case file every screen reads and writes: TAXCASES in the current folder unless the
    // program was started on another (--file).
    std::string caseFile = kCaseFileName;
};

struct Session {
    explicit Session(Console& console) : con(console) {}

    Console& con;
    // The function-key dispatcher, installed by the program (see core/dispatch.h).
    KeyDispatcher dispatcher = nullptr;
    Settings settings;
    RunState run;
    TaxCase tc;
    EntryState entry;
    WorksheetState worksheet;
    BracketResult bracket;
    // Page 4's change check.
    float changeFingerprint = 0;
    float savedFingerprint = 0;
    // The case file ties.
    int overwriteRecord = 0;
    // The 128 bytes the case was loaded from: a save over its record first checks that no other
    // run changed the record since.
    std::array<std::uint8_t, 128> loadedBytes{};
    int requestedRecord = 0;
    bool checkingPassword = false;
};

}  // namespace quorvale
