// The built program run headless: the printer file, the sound log, bursts of keys and the
// memory of a long run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/case_file.h"
#include "e2e/binary_run.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

TEST(HeadlessBinary, AWholeCaseSoundsItsTonesInOrder) {
    TempDir dir;
    writeCaseFile({});
    const Exit e = quorvale({"--keys", kFixtures + "whole_case.keys", "--sound-log", "sounds.txt",
                             "--snapshots", "snap.jsonl"});
    ASSERT_EQ(e.status, 0) << readFile("stderr.txt");
    EXPECT_EQ(lines(readFile("sounds.txt"), "\n"),
              lines(readFile(kFixtures + "whole_case.sounds"), "\n"));
    const std::vector<Snapshot> snaps = readSnapshots("snap.jsonl");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].end, "program ended");
    EXPECT_EQ(readFile(kCaseFileName).size(), 2u * kRecordLength);  // the one save
}

struct Report {
    const char* what;
    CaseInput input;
    std::size_t lines;
};

std::vector<Report> reports() {
    CaseInput itemized;
    itemized.page1 = {"50000", "", "", "", ""};
    itemized.itemize = true;
    itemized.page3 = {"", "5000", "", "", "", "", "", "", ""};
    CaseInput standard;
    standard.page1 = {"50000", "", "", "", ""};
    CaseInput elderly = standard;
    elderly.answers = "YN";
    return {{"itemized", itemized, 62}, {"standard", standard, 63}, {"elderly", elderly, 64}};
}

TEST(HeadlessBinary, AltPWritesTheReportToThePrinterFileAndTheKeysTypedMeanwhileAreDropped) {
    for (const Report& rep : reports()) {
        SCOPED_TRACE(rep.what);
        TempDir dir;
        writeCaseFile({});
        const std::string toPage4 = kToNamePrompt + toPage4End(rep.input);
        writeFile("print.keys", toPage4 + "{Alt-P}{Burst}x12{F1}{F6}{F8}{/Burst}");
        const Exit e = quorvale({"--keys", "print.keys", "--printer", "estimate.txt", "--snapshots",
                                 "snap.jsonl", "--sound-log", "sounds.txt"});
        ASSERT_EQ(e.status, 0) << readFile("stderr.txt");
        const std::string report = readFile("estimate.txt");
        const std::vector<std::string> printed = lines(report, "\r\n");
        ASSERT_EQ(printed.size(), rep.lines);
        for (const std::string& line : printed) {
            EXPECT_EQ(line.find_first_of("\r\n\f"), std::string::npos) << line;
            EXPECT_LE(line.size(), 80u) << line;
        }
        EXPECT_EQ(printed[0], std::string(44, ' ') + "Date 03-15-91  Time 1:05 PM");
        EXPECT_EQ(printed[4], "    JOHN DOE 123-45-6789  <    Single Filer    >");
        EXPECT_EQ(printed[8], "    1. Wages, Salary and Business Income_____$    50,000");
        EXPECT_EQ(printed[rep.lines - 5], "          Previously Saved as Record # 0 ");

        // The same run in-process prints the same bytes.
        RunOptions options;
        options.printer = "in-process.txt";
        runScript(toPage4 + "{Alt-P}x", options);
        EXPECT_EQ(readFile("in-process.txt"), report);

        // The key that started the printing and the five typed with it were read, not acted on.
        const std::vector<Snapshot> snaps = readSnapshots("snap.jsonl");
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(snaps[0].end, "keys exhausted");
        EXPECT_EQ(snaps[0].context, 5000);
        EXPECT_TRUE(rowHas(snaps[0], 3, "E S T I M A T E D")) << "page 4 is drawn again";
        EXPECT_EQ(readFile(kCaseFileName).size(), 128u);  // F6 saved nothing
        const std::vector<std::string> sounds = lines(readFile("sounds.txt"), "\n");
        EXPECT_NE(sounds.back(), "tone 500 0.7");  // nor did F8 end the program
        EXPECT_NE(sounds.back(), "tone 900 8");
    }
}

TEST(HeadlessBinary, EachPrintingIsAppendedToThePrinterFile) {
    TempDir dir;
    writeCaseFile({});
    writeFile("twice.keys", kToNamePrompt + toPage4End(CaseInput{}) + "{Alt-P}x{Alt-P}y");
    ASSERT_EQ(quorvale({"--keys", "twice.keys", "--printer", "estimate.txt"}).status, 0);
    const std::vector<std::string> printed = lines(readFile("estimate.txt"), "\r\n");
    ASSERT_EQ(printed.size(), 2u * 63);
    EXPECT_TRUE(std::equal(printed.begin(), printed.begin() + 63, printed.begin() + 63));
}

TEST(HeadlessBinary, ABurstIsDroppedWhereThePromptDiscardsTypeAheadAndTypedWhereItDoesNot) {
    TempDir dir;
    writeCaseFile({});
    writeFile("burst.keys",
              "{Burst}x{Enter}q{/Burst}{Snap}"  // the title screen drops the Enter and the q
              "{Enter}{Snap}"                   // password prompt
              "{Burst}{F1}2{/Burst}{Snap}"      // the status screen takes the 2 typed ahead
              "{Burst}NN x{F8}{/Burst}{Snap}"   // the questions take N N, the pause drops x F8
              "{Burst}100{Enter}200{Enter}{/Burst}{Snap}");  // amounts are typed in order
    ASSERT_EQ(quorvale({"--keys", "burst.keys", "--snapshots", "snap.jsonl"}).status, 0);
    const std::vector<Snapshot> snaps = readSnapshots("snap.jsonl");
    ASSERT_EQ(snaps.size(), 6u);
    const struct {
        long keysRead;
        int context;
    } expected[] = {{3, 38000}, {4, 30000}, {6, 400}, {11, 2000}, {19, 2000}, {19, 2000}};
    for (std::size_t i = 0; i < snaps.size(); ++i) {
        EXPECT_EQ(snaps[i].keysRead, expected[i].keysRead) << "snapshot " << i + 1;
        EXPECT_EQ(snaps[i].context, expected[i].context) << "snapshot " << i + 1;
    }
    EXPECT_EQ(snaps[0].end, "null");
    EXPECT_TRUE(rowHas(snaps[0], 18, "To Start A Case PRESS"));
    EXPECT_TRUE(rowHas(snaps[2], 15, "Will Taxpayer be age 65"));
    EXPECT_TRUE(rowHas(snaps[4], 4, "$      100")) << snaps[4].text[3];
    EXPECT_TRUE(rowHas(snaps[4], 5, "_      200")) << snaps[4].text[4];
    EXPECT_EQ(snaps[5].end, "keys exhausted");
}

// The cycle title screen, password prompt, filing status, page 1, F7 makes four transitions
// with seven keys; the padding is seven keys of the same length that the title screen ignores.
std::string longRun(int cycles, int paddedCycles) {
    std::string keys;
    for (int i = 0; i < cycles; ++i) keys += "{Enter}{F1}2NN {F7}";
    for (int i = cycles; i < paddedCycles; ++i) keys += "{F10}{F10}{F10}xyzw";
    return keys;
}

TEST(HeadlessBinary, ARunOfAHundredThousandTransitionsNeedsNoMoreMemoryThanOneOfAThousand) {
    TempDir dir;
    writeFile("short.keys", longRun(250, 25000));
    writeFile("long.keys", longRun(25000, 25000));
    ASSERT_EQ(readFile("short.keys").size(), readFile("long.keys").size());
    const Exit shortRun = quorvale({"--keys", "short.keys", "--snapshots", "short.jsonl"});
    const Exit longOne = quorvale({"--keys", "long.keys", "--snapshots", "long.jsonl"});
    ASSERT_EQ(shortRun.status, 0) << readFile("stderr.txt");
    ASSERT_EQ(longOne.status, 0) << readFile("stderr.txt");
    for (const char* file : {"short.jsonl", "long.jsonl"}) {
        const std::vector<Snapshot> end = readSnapshots(file);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].keysRead, 175000) << file;
        // Back at the title screen, which a new case reaches in the context of its reset.
        EXPECT_EQ(end[0].context, 32000) << file;
    }
    EXPECT_GT(shortRun.peakKilobytes, 0);
    // A leak of five bytes a transition, or a stack that grew with them, would show.
    EXPECT_LT(longOne.peakKilobytes, shortRun.peakKilobytes + 512)
        << "peak " << longOne.peakKilobytes << " KB against " << shortRun.peakKilobytes << " KB";
}

}  // namespace
}  // namespace quorvale::testing
