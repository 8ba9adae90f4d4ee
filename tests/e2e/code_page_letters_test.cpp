// The letters of code page 437 above 127 typed into the fields that take text: the name is
// folded to the capitals the code page has and kept as code page bytes in TAXCASES; fields of
// digits and the password still refuse them.
#include <gtest/gtest.h>

#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

Outcome fromNamePrompt(const std::string& keys) {
    writeCaseFile({});
    return runScript(kToNamePrompt + keys);
}

TEST(CodePageLetters, TheNameShowsTheCapitalsTheCodePageHas) {
    const struct {
        std::string typed;  // UTF-8, as in a key script
        std::string shown;  // code page 437 bytes
    } cases[] = {
        {"josé müller", "JOS\x90 M\x9aLLER"},
        {"ñandú",
         "\xa5"
         "AND\xa3"},                                     // ú has no capital in the code page
        {"çà ä å æ ö", "\x80\x85 \x8e \x8f \x92 \x99"},  // à stays à: no À
        {"JOSÉ MÜLLER", "JOS\x90 M\x9aLLER"},
        {"straße ½",
         "STRA\xe1"
         "E \xab"},
        {"{Code 130}{Code 200}", "\x90\xc8"},  // a {Code N} types the byte N as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDir dir;
        const Outcome r = fromNamePrompt(c.typed);
        EXPECT_EQ(r.context(), 710);
        EXPECT_TRUE(showsAt(r.screen(), 5, 13, c.shown)) << dump(r.screen());
        EXPECT_EQ(count(r.sounds, "beep"), 0);
        const Outcome named = fromNamePrompt(c.typed + "{Enter}");
        EXPECT_EQ(named.context(), 900);
        EXPECT_EQ(named.session->tc.taxpayerName, c.shown);
    }
}

TEST(CodePageLetters, TheNameIsStoredAsCodePageBytes) {
    TempDir dir;
    CaseInput c;
    c.name = "josé müller";
    c.page1 = {"20000", "", "", "", ""};
    const Outcome r = fromNamePrompt(toPage4End(c) + "{F6}");
    ASSERT_EQ(r.context(), 5000) << dump(r.screen());
    ASSERT_TRUE(showsAt(r.screen(), 21, 46, "  SAVED        Rec. # 1 ")) << dump(r.screen());
    const std::string file = readFile(kCaseFileName);
    ASSERT_EQ(file.size(), 2u * kRecordLength);
    const std::string record = file.substr(kRecordLength);
    EXPECT_NE(record.find("JOS\x90 M\x9aLLER"), std::string::npos);
    EXPECT_EQ(record.find("JOS "), std::string::npos);

    // Called up again, the name comes back as it was typed.
    const Outcome again = runScript(kToNamePrompt + std::string("1{Enter}"));
    EXPECT_EQ(again.session->tc.taxpayerName, "JOS\x90 M\x9aLLER");
}

TEST(CodePageLetters, AWorksheetItemTakesThem) {
    TempDir dir;
    const Outcome r =
        fromNamePrompt(toAgeBlindEnd(CaseInput{}) + " {F4}café crème{Enter}500{Enter}");
    EXPECT_EQ(r.session->worksheet.itemText[1], "CAF\x90 CR\x8aME");
    EXPECT_EQ(count(r.sounds, "beep"), 0);
}

TEST(CodePageLetters, FieldsOfDigitsAndThePasswordRefuseThem) {
    const struct {
        std::string keys;
        int context;
    } cases[] = {
        {"JOHN{Enter}12é", 900},                    // the number
        {"JOHN{Enter}123{Enter}{F1}2NN 1é", 2000},  // an amount
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        const Outcome before = fromNamePrompt(c.keys.substr(0, c.keys.size() - 2));
        const Outcome r = fromNamePrompt(c.keys);
        EXPECT_EQ(r.context(), c.context);
        EXPECT_EQ(count(r.sounds, "beep"), count(before.sounds, "beep") + 1);
        EXPECT_EQ(r.screen().version(), before.screen().version()) << dump(r.screen());
    }
    // The password prompt of a first run.
    TempDir dir;
    const Outcome before = runScript("{Enter}");
    const Outcome r = runScript("{Enter}é");
    EXPECT_EQ(r.context(), 30000);
    EXPECT_EQ(count(r.sounds, "beep"), count(before.sounds, "beep") + 1);
}

}  // namespace
}  // namespace quorvale::testing
