#pragma once
// Moving cases between TAXCASES and the case in memory: listing, calling up and saving.
namespace quorvale {

struct Session;
struct CaseRecord;

[[noreturn]] void listCases(Session& s);
// Returns when recordNumber is acceptable; otherwise beeps and leaves for the title screen
// (beyond the file: the program ends) or the case start (case number 0 or less).
void checkRecordNumber(Session& s);
[[noreturn]] void retrieveByNumber(Session& s);
// A case number n (1 or more) typed at the name prompt.
[[noreturn]] void retrieveDirect(Session& s, int n);
// Reads record n into the case in memory.
void loadStoredCase(Session& s, int n);
// The load itself, of a record read as record n: the case fields, its heading and status label,
// and the tie to record n that a later save overwrites.
void takeStoredCase(Session& s, const CaseRecord& record, int n);
// F6 on page 4: writes the case and shows the saved message; returns to the dispatcher.
void saveCase(Session& s);

}  // namespace quorvale
