// TAXCASES files that no run of the program writes: torn, random, with numbers no mask holds,
// with names of control characters and high bytes, with a first record that is no password.
// Each is listed, called up, shown on the pages and printed without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "console/cp437.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "screens/store/password.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::bytesOf;
using testing::dump;
using testing::readFile;
using testing::runFrom;
using testing::showsAt;
using testing::storedCase;
using testing::TempDir;
using testing::textAt;
using testing::writeFile;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::string kPasswordRecord = bytesOf(passwordRecord(TaxCase{}, "OPENSAFE"));

testing::Run atNamePrompt(const std::string& keys) {
    testing::RunOptions options;
    options.printer = "estimate.txt";
    return runFrom(
        Target{Screen::Identification}, [](Session& s) { s.run.passwordOk = true; }, keys, options);
}

// The glyphs a snapshot shows for `length` cells from row, column, as UTF-8.
std::string glyphsAt(const ScreenBuffer& sc, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) out += cp437::toUtf8(sc.charAt(row, c));
    return out;
}

// Every report line ends with CR LF, keeps to 80 columns and holds no other control character.
void expectPrintable(const std::string& report) {
    std::size_t from = 0;
    while (from < report.size()) {
        const std::size_t end = report.find("\r\n", from);
        ASSERT_NE(end, std::string::npos) << "a report line without CR LF";
        const std::string line = report.substr(from, end - from);
        EXPECT_LE(line.size(), 80u) << line;
        for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c != 127) << "code " << int(c);
        from = end + 2;
    }
}

TEST(DamagedFile, ATornLastRecordIsNeitherListedNorCalledUp) {
    TempDir dir;
    const std::string bytes = kPasswordRecord + bytesOf(recordFromCase(storedCase("CASE 1"))) +
                              bytesOf(recordFromCase(storedCase("CASE 2", 2, 2000))) +
                              bytesOf(recordFromCase(storedCase("TORN"))).substr(0, 77);
    writeFile(kCaseFileName, bytes);

    const testing::Run listed = atNamePrompt("{F10}");
    EXPECT_TRUE(showsAt(listed.screen(), 3, 1, " 1   CASE 1")) << dump(listed.screen());
    EXPECT_TRUE(showsAt(listed.screen(), 3, 43, " 2   CASE 2"));
    EXPECT_EQ(textAt(listed.screen(), 4, 1, 80), std::string(80, ' '));

    const testing::Run second = atNamePrompt("{F10}2{Enter}{F1}NN ");
    EXPECT_EQ(second.context(), code(ScreenContext::Page1));
    EXPECT_TRUE(showsAt(second.screen(), 4, 45, "    2,000")) << dump(second.screen());

    // The torn record lies beyond the last whole one: the guard ends the program.
    const testing::Run torn = atNamePrompt("{F10}3{Enter}");
    EXPECT_EQ(torn.end, "program ended");
    EXPECT_EQ(torn.sounds.back(), "beep");
    EXPECT_EQ(readFile(kCaseFileName), bytes);
}

TEST(DamagedFile, NumbersThatNoMaskHoldsShowAsTheMaskWritesThem) {
    TempDir dir;
    TaxCase odd = storedCase("ODD NUMBERS", 2);
    odd.wages = kInf;
    odd.interestDividends = kNaN;
    odd.capitalGainLoss = -kInf;
    odd.otherIncome = 1e38f;
    odd.retirementDeduction = -1e38f;
    odd.taxesPaid = 1e38f;
    odd.mortgageInterest = kNaN;
    odd.exemptionPersons = 1;
    writeFile(kCaseFileName, kPasswordRecord + bytesOf(recordFromCase(odd)));
    const std::string mask = "#,###,###";

    const testing::Run page1 = atNamePrompt("1{Enter}{F1}NN ");
    const ScreenBuffer& sc = page1.screen();
    const struct {
        int row;
        float value;
    } lines[] = {{4, kInf}, {5, kNaN}, {6, -kInf}};
    for (const auto& line : lines)
        EXPECT_TRUE(showsAt(sc, line.row, 45, formatMask(line.value, mask))) << line.row << "\n"
                                                                             << dump(sc);
    EXPECT_EQ(formatMask(kInf, mask), "     %Inf");
    // A value too long for the mask is written in full: it runs on past the frame.
    const std::string huge = formatMask(1e38f, mask);
    EXPECT_EQ(huge.substr(0, 12), "%99,999,996,");
    EXPECT_TRUE(showsAt(sc, 12, 45, huge.substr(0, 36))) << dump(sc);
    EXPECT_TRUE(showsAt(sc, 15, 45, formatMask(kNaN, mask)));  // line 6, their sum

    const testing::Run page3 = atNamePrompt("1{Enter}{F1}NN {F1}{F1}");
    EXPECT_EQ(page3.context(), code(ScreenContext::Page3));
    EXPECT_TRUE(showsAt(page3.screen(), 5, 45, huge.substr(0, 36))) << dump(page3.screen());
    EXPECT_TRUE(showsAt(page3.screen(), 6, 45, formatMask(kNaN, mask)));

    const testing::Run printed = atNamePrompt("1{Enter}{F1}NN {F1}{F1}{F1}{Alt-P}x");
    EXPECT_EQ(printed.end, "keys exhausted");
    EXPECT_EQ(printed.context(), code(ScreenContext::Page4));
    const std::string report = readFile("estimate.txt");
    EXPECT_NE(report.find("Income_____$      %Inf"), std::string::npos) << report;
    EXPECT_NE(report.find("__________      %NaN"), std::string::npos);
    expectPrintable(report);
}

TEST(DamagedFile, NamesWithControlCharactersAndHighBytesShowTheirGlyphs) {
    TempDir dir;
    CaseRecord raw = recordFromCase(storedCase("", 2));
    setNameField(raw, std::string("\x01\x0d\x0a"
                                  "AB\xe9\xb2\xdb\x00Z\x0c\x1b",
                                  12));
    writeFile(kCaseFileName, kPasswordRecord + bytesOf(raw));
    const std::string shown = "☺♪◙ABΘ▓█ Z♀←";

    const testing::Run listed = atNamePrompt("{F10}");
    EXPECT_EQ(glyphsAt(listed.screen(), 3, 6, 12), shown) << dump(listed.screen());
    EXPECT_NE(listed.console->snapshot(nullptr).find(shown), std::string::npos);

    const testing::Run page1 = atNamePrompt("1{Enter}{F1}NN ");
    EXPECT_EQ(glyphsAt(page1.screen(), 2, 3, 12), shown) << dump(page1.screen());
    EXPECT_TRUE(showsAt(page1.screen(), 2, 15, " 123-45-6789"));

    const testing::Run printed = atNamePrompt("1{Enter}{F1}NN {F1}{F1}{F1}{Alt-P}x");
    const std::string report = readFile("estimate.txt");
    EXPECT_NE(report.find("    ???AB\xe9\xb2\xdb?Z?? 123-45-6789"), std::string::npos) << report;
    expectPrintable(report);
}

TEST(DamagedFile, AFirstRecordThatIsNoPasswordClosesTheStoredCasesButNotNewOnes) {
    std::mt19937 random(11);
    std::string noise(kRecordLength, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const struct {
        const char* what;
        std::string record;
    } firsts[] = {
        {"a case", bytesOf(recordFromCase(storedCase("JOHN DOE")))},
        {"random bytes", noise},
        {"zeros", std::string(kRecordLength, '\0')},
        {"blanks", std::string(kRecordLength, ' ')},
    };
    const std::string newCase =
        "{Enter}{Enter}{F10}JANE ROE{Enter}123456789{Enter}{F1}2NNx52000{Enter}{Enter}{Enter}"
        "{Enter}{Enter}{F1}{Enter}{F1}N{F1}1{Enter}{F6}";
    for (const auto& first : firsts) {
        SCOPED_TRACE(first.what);
        TempDir dir;
        const std::string stored = bytesOf(recordFromCase(storedCase("CASE 1")));
        writeFile(kCaseFileName, first.record + stored);
        const testing::Run run = testing::runScript(newCase);
        const ScreenBuffer& sc = run.screen();
        EXPECT_FALSE(run.session->run.passwordOk);
        EXPECT_EQ(run.sounds.at(0), "beep");  // F10 refused at the name prompt
        EXPECT_TRUE(showsAt(sc, 21, 46, "  SAVED        Rec. # 2 ")) << dump(sc);
        const std::string file = readFile(kCaseFileName);
        ASSERT_EQ(file.size(), 3u * kRecordLength);
        EXPECT_EQ(file.substr(0, 2 * kRecordLength), first.record + stored);
        EXPECT_EQ(file.substr(2 * kRecordLength, 8), "JANE ROE");
    }
}

TEST(DamagedFile, RandomRecordsAreCalledUpShownOnEveryPageAndPrinted) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        TempDir dir;
        std::mt19937 random(seed);
        std::string bytes = kPasswordRecord + std::string(5 * kRecordLength, '\0');
        for (std::size_t i = kRecordLength; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(random());
        writeFile(kCaseFileName, bytes);
        for (int caseNo = 1; caseNo <= 5; ++caseNo) {
            const testing::Run run = atNamePrompt(
                std::to_string(caseNo) + "{Enter}{F1}2NNx{F1}{F1}{F1}{Alt-P}x{F2}{F2}{F2}");
            EXPECT_EQ(run.end, "keys exhausted");
            EXPECT_EQ(run.context(), code(ScreenContext::Page1)) << dump(run.screen());
            EXPECT_EQ(run.session->overwriteRecord, caseNo + 1);
        }
        expectPrintable(readFile("estimate.txt"));
        EXPECT_EQ(readFile(kCaseFileName), bytes);
    }
}

}  // namespace
}  // namespace quorvale
