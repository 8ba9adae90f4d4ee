// After Alt-P with --printer FILE, page 4 says on row 22 that the estimate was added to the
// file; with no printer, or a printer command, the screens are as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/flow_scripts.h"
#include "screens/print/estimate.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

CaseInput wages20000() {
    CaseInput c;
    c.page1 = {"20000", "", "", "", ""};
    return c;
}

Outcome printed(const std::string& printer, const std::string& after = "") {
    writeCaseFile({});
    RunOptions options;
    options.printer = printer;
    return runScript(kToNamePrompt + toPage4End(wages20000()) + "{Alt-P}x" + after, options);
}

std::string row(const Outcome& r, int n) { return r.screen().rowText(n); }

TEST(PrintNote, AFilePrinterIsNamedOnRow22) {
    TempDir dir;
    const Outcome none = printed("");
    const Outcome file = printed("estimates.txt");
    ASSERT_EQ(file.context(), 5000) << dump(file.screen());
    EXPECT_TRUE(showsAt(file.screen(), 22, 3, "Estimate added to estimates.txt  "))
        << dump(file.screen());
    EXPECT_TRUE(coloursAt(file.screen(), 22, 3, 31, 14, 9));
    EXPECT_FALSE(readFile("estimates.txt").empty());
    // Nothing else differs from a run that prints to no device.
    for (int r = 1; r <= 25; ++r) {
        if (r != 22) {
            EXPECT_EQ(row(file, r), row(none, r)) << "row " << r;
        }
    }
    EXPECT_EQ(file.sounds, none.sounds);
    EXPECT_EQ(file.screen().cursorRow(), none.screen().cursorRow());
    EXPECT_EQ(file.screen().cursorColumn(), none.screen().cursorColumn());
}

TEST(PrintNote, NoNoteWithoutAFileAndOnlyOnce) {
    TempDir dir;
    const std::string blank = std::string(78, ' ');
    for (const std::string printer : {"", "|cat > /dev/null"}) {
        SCOPED_TRACE(printer);
        const Outcome r = printed(printer);
        EXPECT_EQ(row(r, 22).substr(1, 78), blank);
    }
    // Page 4 drawn again (F2, then F1 back) shows it no more.
    const Outcome again = printed("estimates.txt", "{F2}{F1}");
    ASSERT_EQ(again.context(), 5000) << dump(again.screen());
    EXPECT_EQ(row(again, 22).substr(1, 78), blank) << dump(again.screen());
}

TEST(PrintNote, ALongPathIsCutAtItsStart) {
    TempDir dir;
    const std::string folder = std::string(40, 'a') + "/" + std::string(30, 'b');
    std::filesystem::create_directories(folder);
    const Outcome r = printed(folder + "/case.txt");
    const std::string want = "Estimate added to .../" + std::string(30, 'b') + "/case.txt";
    EXPECT_TRUE(showsAt(r.screen(), 22, 3, want)) << dump(r.screen());
    EXPECT_EQ(row(r, 22).substr(2 + want.size()), std::string(77 - want.size(), ' ') + "\xba");
}

TEST(PrintNote, TheNoteFitsInsideTheFrame) {
    const struct {
        std::string path;
        std::string note;
    } cases[] = {
        {"est.txt", "Estimate added to est.txt"},
        {"/tmp/x/report.txt", "Estimate added to /tmp/x/report.txt"},
        {std::string(59, 'p'), "Estimate added to " + std::string(59, 'p')},
        {std::string(60, 'p'), "Estimate added to ..." + std::string(56, 'p')},
        {"/" + std::string(70, 'd') + "/est.txt", "Estimate added to .../est.txt"},
        {"caf\xc3\xa9.txt", "Estimate added to caf\x82.txt"},        // é in code page 437
        {"\xe2\x82\xac\x1b[2J.txt", "Estimate added to ??[2J.txt"},  // €, ESC
        {"a\xff.txt", "Estimate added to a?.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string note = addedToFileNote(c.path);
        EXPECT_EQ(note, c.note);
        EXPECT_LE(note.size(), static_cast<std::size_t>(kPage4NoteWidth));
    }
}

}  // namespace
}  // namespace quorvale::testing
