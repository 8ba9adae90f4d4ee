#include "screens/entry/field_entry.h"

#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "console/key_script.h"
#include "console/script_console.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::coloursAt;
using testing::showsAt;

// A session with a scripted keyboard, set to edit a field in the given screen context.
struct Bench {
    explicit Bench(const std::string& script, ScreenContext context = ScreenContext::Page1)
        : console(parseKeyScript(script)), s(console) {
        s.dispatcher = dispatchKey;
        s.run.screenContext = context;
        s.entry.fieldRow = 6;
        console.screen().setColours(15, 9);
        console.screen().clear();
        console.setSoundLog([this](const std::string& line) { sounds.push_back(line); });
    }
    int beeps() const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), "beep")); }
    ScreenBuffer& sc() { return console.screen(); }

    ScriptConsole console;
    Session s;
    std::vector<std::string> sounds;
};

TEST(AmountField, TypedAmountsAndTheirLimits) {
    const struct {
        const char* keys;
        const char* text;
        int beeps;
    } cases[] = {
        {"{Enter}", "", 0},
        {"1234567{Enter}", "1234567", 0},
        {"12345678{Enter}{Enter}", "", 1},    // the eighth digit empties the field
        {"12345678{Enter}9{Enter}", "9", 1},  // ...and the key after it is swallowed
        {"-12345{Enter}", "-12345 ", 0},      // a minus sign takes two positions
        {"-123456{Enter}{Enter}", "", 1},
        {"123{BkSp}{Enter}", "12", 0},
        {"{BkSp}{Enter}", "", 1},
        {"12a{Enter}", "12", 1},  // letters beep in amount fields
        {"5 0{Enter}", "5 0", 0},
        {"99{Esc}7{Enter}", "7", 0},
    };
    for (const auto& c : cases) {
        Bench b(c.keys);
        enterAmount(b.s, FieldUse::Line);
        EXPECT_EQ(b.s.entry.fieldText, c.text) << c.keys;
        EXPECT_EQ(b.beeps(), c.beeps) << c.keys;
        EXPECT_TRUE(b.s.run.endingKey.empty()) << c.keys;
    }
}

TEST(AmountField, TypedTextIsBlackOnWhiteAtColumn45AndRow23IsBlankedAtTheEnd) {
    Bench b("42{Enter}");
    b.sc().at(23, 1).write("message row");
    enterAmount(b.s, FieldUse::Line);
    EXPECT_TRUE(showsAt(b.sc(), 6, 45, "42"));
    EXPECT_TRUE(coloursAt(b.sc(), 6, 45, 2, 0, 7));
    EXPECT_TRUE(showsAt(b.sc(), 23, 1, std::string(80, ' ')));
    EXPECT_EQ(b.sc().foreground(), 14);  // the amount is then shown in yellow
}

TEST(AmountField, EscBlanksTenColumnsBeforeTheFirstLineChangeAndPaintsABarAfter) {
    Bench before("123{Esc}{Enter}");
    enterAmount(before.s, FieldUse::Line);
    EXPECT_TRUE(coloursAt(before.sc(), 6, 45, 10, 15, 9));
    EXPECT_TRUE(showsAt(before.sc(), 6, 45, std::string(10, ' ')));

    Bench after("123{Esc}{Enter}");
    after.s.entry.lineChangeUsed = 10000;
    enterAmount(after.s, FieldUse::Line);
    EXPECT_TRUE(coloursAt(after.sc(), 6, 45, 9, 0, 7));
    EXPECT_TRUE(showsAt(after.sc(), 6, 45, std::string(9, ' ')));
}

TEST(AmountField, AFieldStillShowingThePagesAmountIsReportedUnchanged) {
    Bench b("{Enter}");
    b.sc().at(6, 45).write("    1,234");
    enterAmount(b.s, FieldUse::Line);
    EXPECT_TRUE(b.s.entry.fieldUnchanged);
    Bench typed("{Esc}5{Enter}");
    typed.sc().at(6, 45).write("    1,234");
    enterAmount(typed.s, FieldUse::Line);
    EXPECT_FALSE(typed.s.entry.fieldUnchanged);
    EXPECT_EQ(typed.s.entry.fieldText, "5");
}

TEST(AmountField, FunctionKeysGoToTheDispatcherOthersBeep) {
    Bench b("{F9}{F10}{Alt-P}{F1}");
    try {
        enterAmount(b.s, FieldUse::Line);
        FAIL() << "F1 did not leave the page";
    } catch (const Transition& t) {
        EXPECT_EQ(t.target.screen, Screen::Page2);
    }
    EXPECT_EQ(b.sounds, (std::vector<std::string>{"beep", "beep", "beep", "tone 750 0.7"}));
}

TEST(AmountField, PromptsOtherThanLinesRefuseTheWorksheetKey) {
    Bench b("{F4}{Enter}");
    enterAmount(b.s, FieldUse::Prompt);
    EXPECT_EQ(b.sounds, (std::vector<std::string>{"beep"}));
    Bench name("{F3}{F4}AB{Enter}", ScreenContext::Identification);
    enterAmount(name.s, FieldUse::Prompt);
    EXPECT_EQ(name.beeps(), 2);
    EXPECT_EQ(name.s.entry.fieldText, "AB");
}

TEST(NameField, TakesTwentySevenCharactersFoldedToUpperCase) {
    const std::string name27 = "abcdefghijklmnopqrstuvwxyz1";
    Bench b(name27 + "{Enter}", ScreenContext::Identification);
    enterAmount(b.s, FieldUse::Prompt);
    EXPECT_EQ(b.s.entry.fieldText, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1");
    Bench over(name27 + "Z!{Enter}", ScreenContext::Identification);  // the 28th empties it
    enterAmount(over.s, FieldUse::Prompt);
    EXPECT_EQ(over.s.entry.fieldText, "");
    EXPECT_EQ(over.beeps(), 1);
    // The overflow leaves a bar one column shorter than Esc does.
    EXPECT_TRUE(coloursAt(over.sc(), 6, 13, 26, 7, 0));
    EXPECT_TRUE(coloursAt(over.sc(), 6, 39, 2, 15, 9));
}

TEST(NameField, BackspaceErasesTheWholeName) {
    Bench b("JOHN{BkSp}X{Enter}", ScreenContext::Identification);
    b.s.entry.fieldRow = 5;
    enterAmount(b.s, FieldUse::Prompt);
    EXPECT_EQ(b.s.entry.fieldText, "X");
    EXPECT_TRUE(coloursAt(b.sc(), 5, 14, 26, 7, 0));
}

TEST(PasswordField, TypingOverwritesTheDefaultTextFromTheLeftInvisibly) {
    Bench b("abc{Enter}", ScreenContext::PasswordEntry);
    b.s.entry.fieldRow = 10;
    b.sc().at(10, 36).write("OPENSAFE");
    enterAmount(b.s, FieldUse::Prompt);
    EXPECT_EQ(b.s.entry.fieldText, "ABCNSAFE");
    EXPECT_TRUE(coloursAt(b.sc(), 10, 36, 3, 0, 0));
    const std::string snapshot = b.console.snapshot(nullptr);
    EXPECT_EQ(snapshot.find("ABC"), std::string::npos);
}

TEST(PasswordField, EscEmptiesItAndANinthCharacterOverflows) {
    Bench esc("{Esc}{Enter}", ScreenContext::PasswordEntry);
    esc.s.entry.fieldRow = 10;
    esc.sc().at(10, 36).write("OPENSAFE");
    enterAmount(esc.s, FieldUse::Prompt);
    EXPECT_EQ(esc.s.entry.fieldText, "");
    Bench nine("{Esc}ABCDEFGHI{Enter}{Enter}", ScreenContext::PasswordEntry);
    enterAmount(nine.s, FieldUse::Prompt);
    EXPECT_EQ(nine.s.entry.fieldText, "");
    EXPECT_EQ(nine.beeps(), 1);
}

TEST(NumberField, DashesAreWrittenAfterThreeAndFiveDigits) {
    Bench b("123456789{Enter}", ScreenContext::SsnEntry);
    b.s.entry.fieldRow = 5;
    b.s.entry.activeProfile = 2;
    b.s.entry.profiles[2] = profiles::kSocialSecurityNo;
    b.s.entry.fieldColumn = 50;
    b.s.entry.fieldWidth = 14;
    editField(b.s);
    EXPECT_EQ(b.s.entry.fieldText, "123-45-6789");
    EXPECT_TRUE(showsAt(b.sc(), 5, 50, "123-45-6789"));
}

TEST(KeyReader, RefusedKeysBeepAndLettersFoldOnlyWhenAsked) {
    Bench b("xYy");
    b.s.entry.activeProfile = 2;
    b.s.entry.profiles[2] = InputProfile{0, 0, "YyNn", 0, 0, "", true};
    readKey(b.s);
    EXPECT_EQ(b.s.entry.lastKeyCode, 'Y');
    readKey(b.s);
    EXPECT_EQ(b.s.entry.lastKeyCode, 'Y');  // y folded
    EXPECT_EQ(b.beeps(), 1);
}

}  // namespace
}  // namespace quorvale
