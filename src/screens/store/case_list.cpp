#include "screens/store/case_list.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/number_forms.h"
#include "console/platform_error.h"
#include "domain/case_file.h"
#include "domain/case_store.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/case_ops.h"
#include "screens/flow/dispatch.h"
#include "screens/flow/flow.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/flow/stamp.h"
#include "screens/store/identification.h"
#include "screens/store/password.h"

namespace quorvale {
namespace {

void writeListHeader(ScreenBuffer& sc) {
    sc.colours(0, 4).at(1, 30).writeLine("  RECORDS ON FILE   ");
    sc.setColours(14, 9, 9);
}

// The number of records now. The count kept in the run may be stale: a new case and a
// start-over set it to 0, and a save adds a record.
int freshCount(Session& s) {
    CaseFile file = openCaseFile(FileLock::Shared, s.settings.caseFile);
    if (!file.readable()) throw PlatformError(file.problem());
    s.run.recordCount = file.countRecords();
    return s.run.recordCount;
}

// More records than one screen of the list can show (22 rows of 6 zones).
constexpr int kScreenRecords = 160;

std::string fitted(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// A save that did not happen: why on row 21, what becomes of the case on row 22.
void showNotSaved(ScreenBuffer& sc, const std::string& why, const char* whatNow) {
    sc.colours(15, 9).at(21, 2).repeat(' ', 78);
    sc.colours(7, 12).at(21, 3).write("NOT SAVED:");
    sc.colours(15, 9).write(std::string(" ").append(fitted(why, 66)));
    sc.at(22, 2).repeat(' ', 78);
    sc.colours(14, 9).at(22, 3).write(whatNow);
    sc.setColours(15, 9, 9);
}

// The case stays in memory, untouched, and the user may try again.
void showNotSaved(ScreenBuffer& sc, const std::string& problem) {
    showNotSaved(sc, problem + ".",
                 "The case is still here: mend the fault and press <F6> again, or go on.");
}

// A re-save that found its record changed by another run: that run's case stays, this one stays
// in memory, no longer tied to the record, and the next F6 appends it.
void showChangedMeanwhile(ScreenBuffer& sc) {
    showNotSaved(sc, "the stored case was changed by another run since called up.",
                 "Its changes are kept; this case is still here: <F6> saves it as a new case.");
}

}  // namespace

void checkRecordNumber(Session& s) {
    if (s.run.recordNumber > s.run.recordCount) {
        s.con.beep();
        s.run.keepRunning = false;
        s.con.screen().clear();
        goTo(Screen::TitleScreen);
    }
    if (s.run.recordNumber <= 1) {
        s.con.beep();
        s.con.screen().clear();
        goTo(Screen::StartCase);
    }
}

void listCases(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    s.con.tone(300, 0.7);
    s.run.cursorShown = false;
    s.tc.taxpayerName.clear();
    s.run.listingCases = true;
    sc.at(1, 1);
    for (int i = 0; i < 6; ++i) sc.repeat(' ', 254, true);
    writeListHeader(sc);
    s.run.retrievedCase = true;
    sc.lineEnd();
    s.run.recordNumber = 1;
    s.run.cursorShown = false;
    // A screen's records are read at once, under one shared lock, with one read: the file is
    // counted then, and what the screen shows is the file as it was at that moment. After each
    // key the file is opened and counted afresh, as another run may have added or removed
    // cases meanwhile.
    std::vector<CaseRecord> held(kScreenRecords);
    int heldFirst = 0;  // the record held first; 0 when nothing is held
    int heldCount = 0;
    int counted = 0;  // the count when they were read
    for (;;) {
        sc.setColours(14, 9, 9);
        const int wanted = s.run.recordNumber;
        if (heldFirst == 0 || (wanted >= heldFirst + heldCount && wanted <= counted)) {
            CaseFile file = openCaseFile(FileLock::Shared, s.settings.caseFile);
            if (!file.readable()) throw PlatformError(file.problem());
            counted = file.countRecords();
            heldFirst = wanted;
            heldCount = wanted >= 1 && wanted <= counted
                            ? std::min(kScreenRecords, counted - wanted + 1)
                            : 0;
            if (!file.readRecords(wanted, heldCount, held.data()))
                throw PlatformError(file.problem());
        }
        s.run.recordCount = counted;
        if (wanted > counted) {
            sc.at(22, 1);
            s.run.listingCases = false;
            retrieveByNumber(s);
        }
        const CaseRecord& record = held[static_cast<std::size_t>(wanted - heldFirst)];
        ++s.run.recordNumber;
        const int caseNo = s.run.recordNumber - 2;
        if (caseNo >= 1)
            sc.writeToNextZone(plainNumber(static_cast<float>(caseNo)) + "  " + nameField(record));
        if (sc.cursorRow() == 22) {
            writeListHeader(sc);
            pressAnyKey(s);
            heldFirst = 0;
        }
    }
}

void retrieveByNumber(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    for (;;) {
        s.run.screenContext = ScreenContext::RecordList;
        // The name prompt's row: digits, and the function keys but F3 and F4 (there is no line
        // to change and no worksheet here) and F10.
        activeProfile(s) = profiles::kRecordNumber;
        e.fieldColumn = 50;
        e.fieldWidth = 4;
        s.run.cursorShown = true;
        writeListHeader(sc);
        sc.colours(14, 9).at(24, 2).write("To Retrieve a Case <");
        sc.colours(30, 10).write(" Enter" + std::string(1, 27));
        sc.colours(14, 9).write("> Record Number;");
        sc.colours(0, 0).repeat(' ', 9);
        sc.colours(14, 9).write("  <F2>").write(std::string(1, 26)).write("<F10> To List Again");
        e.fieldRow = 24;
        sc.at(24, 50);
        editField(s);
        sc.clear();
        e.fieldRow = 1;
        s.run.recordNumber = toInt32(leadingNumber(e.fieldText) + 1);
        checkRecordNumber(s);
        s.run.listingCases = false;
        if (!s.run.endingKey.empty()) {
            s.run.retrievedCase = false;
            handKeyToDispatcher(s);
            // The key had nothing to do here (F6): ask again, still on the list's path.
            s.run.retrievedCase = true;
            continue;
        }
        // Only a case really called up carries a number; the paths above start a new case.
        s.run.caseNumber = s.run.recordNumber - 1;
        loadStoredCase(s, s.run.recordNumber);
        markLoaded(s);
        sc.setCursorVisible(false);
        sc.at(2, 1);
        for (int i = 0; i < 21; ++i) sc.repeat(' ', 79, true);
        sc.at(25, 1).repeat(' ', 70);
        sc.at(24, 1).lineEnd();
        sc.lineEnd();
        confirmCase(s);
    }
}

void retrieveDirect(Session& s, int n) {
    s.requestedRecord = n < INT_MAX ? n + 1 : INT_MAX;
    s.run.caseFileInUse = true;
    if (s.requestedRecord > freshCount(s)) goTo(Screen::RestartAll);
    s.run.retrievedCase = true;
    s.run.caseNumber = n;
    loadStoredCase(s, s.requestedRecord);
    markLoaded(s);
    // Shown at the confirmation and on the pages as case n, like a case picked from the list.
    s.run.recordNumber = s.requestedRecord;
    confirmCase(s);
}

void loadStoredCase(Session& s, int n) {
    CaseFile file = openCaseFile(FileLock::Shared, s.settings.caseFile);
    if (!file.readable()) throw PlatformError(file.problem());
    s.run.recordCount = file.countRecords();
    const std::optional<CaseRecord> record = file.readRecord(n);
    if (!record) throw PlatformError(file.problem());
    file.close();
    takeStoredCase(s, *record, n);
}

void takeStoredCase(Session& s, const CaseRecord& record, int n) {
    loadCase(s.tc, record);
    s.overwriteRecord = n;
    s.loadedBytes = record.bytes;
    s.tc.caseHeading = s.tc.taxpayerName + " " + s.tc.socialSecurityNo + " ";
    statusLabelAfterLoad(s);
    s.tc.recordLoaded = true;
    s.run.caseFileInUse = true;
}

void saveCase(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    s.con.tone(450, 0.7);
    s.con.tone(900, 8);
    s.run.screenContext = ScreenContext::AfterSave;
    const Stamp before{tc.stampDate, tc.stampTime};
    makeStamp(s);
    const CaseRecord record = recordFromCase(tc);

    // Record 1 of an empty file belongs to the password: it is written first, as a set-up with
    // the default word would have, so that the case becomes case 1.
    TaxCase blank;
    blank.stampDate = tc.stampDate;
    blank.stampTime = tc.stampTime;
    const SaveOutcome saved =
        saveRecord(s.settings.caseFile, record, s.overwriteRecord, s.loadedBytes,
                   passwordRecord(blank, s.settings.defaultPassword));
    const FileOutcome& outcome = saved.outcome;
    const bool changedMeanwhile = saved.changedMeanwhile;
    const int appendedAs = saved.appendedAs;
    if (!outcome.ok || changedMeanwhile) {
        tc.stampDate = before.date;
        tc.stampTime = before.time;
        if (changedMeanwhile) {
            s.overwriteRecord = 0;
            showChangedMeanwhile(sc);
        } else {
            showNotSaved(sc, outcome.problem);
        }
        return;
    }
    s.run.caseSaved = true;
    if (appendedAs > 0) {
        s.run.recordCount = appendedAs;
        s.run.caseNumber = appendedAs;
    }
    s.run.recordNumber = 0;
    s.overwriteRecord = 0;

    sc.at(21, 3).repeat(' ', 20);
    sc.colours(7, 12).at(21, 46).write("  SAVED  ");
    sc.colours(15, 9)
        .write("      Rec. #")
        .writeLine(plainNumber(static_cast<float>(s.run.recordCount)));
    if (s.run.retrievedCase && tc.recordLoaded) {
        sc.at(21, 45).writeLine("Re-");
        sc.at(21, 55).writeLine("With Changes as Rec#" +
                                plainNumber(static_cast<float>(s.run.caseNumber)));
    }
}

}  // namespace quorvale
