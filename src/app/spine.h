#pragma once
// The spine of the program: start-up, the restart points, the title screen, the case start,
// the end, and the small screen helpers that other screens share.
namespace quorvale {

struct Session;

[[noreturn]] void startProgram(Session& s);
[[noreturn]] void restartAll(Session& s);
[[noreturn]] void restartNewCase(Session& s);
// Returns only when the Space bar path (the disclaimer) ends.
void showTitleScreen(Session& s);
[[noreturn]] void startCase(Session& s);

// Returns when recordNumber is acceptable; otherwise beeps and leaves for the title screen
// (beyond the file: the program ends) or the case start (case number 0 or less).
void checkRecordNumber(Session& s);

void discardTypeAhead(Session& s);
// The "Press A  <Key>" pause; on return the screen is cleared and the cursor at row 3, col 1.
void pressAnyKey(Session& s);

void drawPageFrame(Session& s);
void drawPasswordFrame(Session& s);
void drawInfoFrame(Session& s);

}  // namespace quorvale
