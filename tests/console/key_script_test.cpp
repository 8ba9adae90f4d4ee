#include "console/key_script.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>

namespace quorvale {
namespace {

using Kind = ScriptItem::Kind;

ScriptItem key(Key k) { return {Kind::Key, k}; }

TEST(KeyScript, NamesAndCharacters) {
    const auto items = parseKeyScript(
        "a {Enter}{esc}{BKSP}{Tab}{Space}\n{F1}{f10}{Alt-P}{alt-q}"
        "{Scan 0}{Code 255}{LBrace}}{Snap}{Burst}12{/Burst}\r\n");
    const std::vector<ScriptItem> expected = {
        key(Key::character('a')), key(Key::character(' ')), key(Key::character(13)),
        key(Key::character(27)),  key(Key::character(8)),   key(Key::character(9)),
        key(Key::character(32)),  key(Key::scan(59)),       key(Key::scan(68)),
        key(Key::scan(25)),       key(Key::scan(16)),       key(Key::scan(0)),
        key(Key::character(255)), key(Key::character('{')), key(Key::character('}')),
        {Kind::Snap, {}},         {Kind::BurstBegin, {}},   key(Key::character('1')),
        key(Key::character('2')), {Kind::BurstEnd, {}},
    };
    EXPECT_EQ(items, expected);
}

TEST(KeyScript, LineEndsAreIgnoredInsideNamesAndAByteOrderMarkIsSkipped) {
    const auto items = parseKeyScript("\xEF\xBB\xBF{En\r\nter}a");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key, Key::character(13));
    EXPECT_EQ(items[1].key, Key::character('a'));
}

TEST(KeyScript, UnicodeGlyphsTypeTheirCodePage437Byte) {
    const auto items = parseKeyScript("é═");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key.code, 130);
    EXPECT_EQ(items[1].key.code, 205);
}

TEST(KeyScript, MalformedScriptsNameLineAndColumn) {
    const struct {
        const char* script;
        int line, column;
    } cases[] = {
        {"ab{Nope}", 1, 3},        {"x\n  {Enter", 2, 3},
        {"{Scan 256}", 1, 1},      {"{Code 0}", 1, 1},
        {"{F11}", 1, 1},           {"{Burst}a", 1, 1},
        {"a{/Burst}", 1, 2},       {"{Burst}{Snap}{/Burst}", 1, 8},
        {"ok\n\xff", 2, 1},        {"{Alt-1}", 1, 1},
        {"{Code x}", 1, 1},        {"{}", 1, 1},
        {"{En\nter}x{Bad}", 2, 6}, {"\xEF\xBB\xBF{Bad}", 1, 1},
    };
    for (const auto& c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const KeyScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.script;
            EXPECT_EQ(e.column(), c.column) << c.script;
        }
    }
}

TEST(KeyScript, InvalidUtf8IsRefusedWithItsLineAndColumn) {
    // Overlong forms (C1 81 would read as "A"), surrogates, code points beyond U+10FFFF, stray
    // and missing continuation bytes, bytes that never start a character.
    const struct {
        const char* script;
        int line, column;
        const char* says;
    } cases[] = {
        {"\xC1\x81", 1, 1, "not valid UTF-8 text (bytes C1 81)"},
        {"ab\n\xC0\x80", 2, 1, "not valid UTF-8 text (bytes C0 80)"},
        {"x\xE0\x80\x81", 1, 2, "(bytes E0 80 81)"},
        {"\xE0\x9F\xBF", 1, 1, "(bytes E0 9F BF)"},
        {"\xED\xA0\x80", 1, 1, "(bytes ED A0 80)"},
        {"\xF0\x8F\xBF\xBF", 1, 1, "(bytes F0 8F BF BF)"},
        {"\xF4\x90\x80\x80", 1, 1, "(bytes F4 90 80 80)"},
        {"\xF8\x88\x80\x80\x80", 1, 1, "(bytes F8 88 80 80)"},
        {"a\x80", 1, 2, "(byte 80)"},
        {"\xC3", 1, 1, "(byte C3)"},
        {"{Enter}\xE2\x95", 1, 8, "(bytes E2 95)"},
        {"{\xC1\x81}", 1, 1, "not valid UTF-8 text in a key name"},
    };
    for (const auto& c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const KeyScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.script;
            EXPECT_EQ(e.column(), c.column) << c.script;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The shortest forms at each length still type their glyphs.
    const auto items = parseKeyScript("\xC2\xA0\xE2\x95\x90");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key.code, 255);
    EXPECT_EQ(items[1].key.code, 205);
}

TEST(KeyScript, AMessageQuotesAtMostSixtyCharactersOfABadName) {
    const struct {
        std::string script;
        std::string quoted;
    } cases[] = {
        {"{" + std::string(5000, 'x') + "}", "{" + std::string(60, 'x') + "...}"},
        {"{" + std::string(60, 'y') + "}", "{" + std::string(60, 'y') + "}"},
        {"{Scan " + std::string(4000, '9') + "}", "{Scan " + std::string(55, '9') + "...}"},
        // Cut at a character's boundary: 59 letters and then a two-byte glyph.
        {"{" + std::string(59, 'z') + "\xC3\xA9\xC3\xA9}",
         "{" + std::string(59, 'z') + "\xC3\xA9...}"},
    };
    for (const auto& c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted";
        } catch (const KeyScriptError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.quoted), std::string::npos) << what;
            EXPECT_LT(what.size(), 130u);
        }
    }
}

TEST(KeyScript, ErrorMessagesNameTheProblem) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"{Nope}", "line 1, column 1: unknown key name {Nope}"},
        {"a{Scan 256}", "line 1, column 2: scan code out of range (0 to 255) in {Scan 256}"},
        {"{Code 0}", "line 1, column 1: character code out of range (1 to 255) in {Code 0}"},
        {"{code x}", "line 1, column 1: character code out of range (1 to 255) in {code x}"},
        {"{Scan5}", "line 1, column 1: unknown key name {Scan5}"},
        {"{F11}", "line 1, column 1: unknown key name {F11}"},
        {"{Alt-1}", "line 1, column 1: unknown key name {Alt-1}"},
        {"{Alt-AB}", "line 1, column 1: unknown key name {Alt-AB}"},
        {"{ Enter}", "line 1, column 1: unknown key name { Enter}"},
        {"\n {Enter", "line 2, column 2: unclosed {"},
        {"{Burst}{Burst}", "line 1, column 8: {Burst} inside a burst"},
        {"{/Burst}", "line 1, column 1: {/Burst} without {Burst}"},
        {"{Burst}{Snap}", "line 1, column 8: {Snap} inside a burst"},
        {"x{Burst}", "line 1, column 2: {Burst} without {/Burst}"},
    };
    for (const auto& c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const KeyScriptError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.script;
        }
    }
}

TEST(KeyScript, FunctionKeysAndNumbersMayBeWrittenLoosely) {
    const struct {
        const char* script;
        Key key;
    } cases[] = {
        {"{F01}", Key::scan(59)},         {"{f 2 }", Key::scan(60)},
        {"{F010}", Key::scan(68)},        {"{SCAN   71 }", Key::scan(71)},
        {"{scan 007}", Key::scan(7)},     {"{CODE 65}", Key::character('A')},
        {"{cOdE  1}", Key::character(1)}, {"{ALT-z}", Key::scan(44)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseKeyScript(c.script), std::vector<ScriptItem>{key(c.key)}) << c.script;
    }
}

// The names a script may use and the keys they stand for.
TEST(KeyScriptNames, TheTableHoldsEveryNameOfTheScriptLanguage) {
    std::set<std::string> expected = {"Enter",  "Esc",  "BkSp",  "Tab",   "Space",
                                      "LBrace", "Snap", "Burst", "/Burst"};
    for (int f = 1; f <= 10; ++f) expected.insert(std::string("F").append(std::to_string(f)));
    for (char l = 'A'; l <= 'Z'; ++l) expected.insert(std::string("Alt-") + l);
    std::set<std::string> names;
    std::set<std::string> lowered;
    for (const KeyName& k : keyNames()) {
        names.insert(std::string(k.name));
        std::string low(k.name);
        for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(lowered.insert(low).second) << "two names alike but for case: " << k.name;
        for (const KeyName& other : keyNames())
            if (&other != &k) {
                EXPECT_FALSE(other.item == k.item) << k.name << " " << other.name;
            }
    }
    EXPECT_EQ(names, expected);
}

TEST(KeyScriptNames, KeysOfTheNames) {
    const struct {
        const char* name;
        ScriptItem item;
    } cases[] = {
        {"Enter", key(Key::character(13))}, {"Esc", key(Key::character(27))},
        {"BkSp", key(Key::character(8))},   {"Tab", key(Key::character(9))},
        {"Space", key(Key::character(32))}, {"LBrace", key(Key::character('{'))},
        {"F1", key(Key::scan(59))},         {"F10", key(Key::scan(68))},
        {"Alt-A", key(Key::scan(30))},      {"Alt-P", key(Key::scan(25))},
        {"Alt-Z", key(Key::scan(44))},      {"Snap", {Kind::Snap, {}}},
        {"Burst", {Kind::BurstBegin, {}}},  {"/Burst", {Kind::BurstEnd, {}}},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const KeyName& k : keyNames())
            if (k.name == c.name) {
                found = true;
                EXPECT_EQ(k.item, c.item) << c.name;
            }
        EXPECT_TRUE(found) << c.name;
    }
}

// A script with just this name in it (a burst mark needs its partner to be valid).
std::string alone(const KeyName& k) {
    const std::string text = "{" + std::string(k.name) + "}";
    if (k.item.kind == Kind::BurstBegin) return text + "{/Burst}";
    if (k.item.kind == Kind::BurstEnd) return "{Burst}" + text;
    return text;
}

TEST(KeyScriptNames, EveryNameParsesToItsItemInAnyCaseAndFormatsBackToItself) {
    for (const KeyName& k : keyNames()) {
        std::string upper(k.name), lower(k.name);
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& spelling : {std::string(k.name), upper, lower}) {
            const auto items = parseKeyScript(alone(KeyName{spelling, k.item}));
            const std::size_t at = k.item.kind == Kind::BurstEnd ? 1 : 0;
            ASSERT_GT(items.size(), at) << spelling;
            EXPECT_EQ(items[at], k.item) << spelling;
        }
        EXPECT_EQ(keyName(k.item), "{" + std::string(k.name) + "}");
        EXPECT_EQ(formatKeyScript(std::vector<ScriptItem>{k.item}),
                  "{" + std::string(k.name) + "}");
        EXPECT_EQ(formatKeyScript(parseKeyScript(alone(k))), alone(k));
    }
}

TEST(KeyScriptFormat, WritesReadableText) {
    const struct {
        const char* script;
        const char* formatted;
    } cases[] = {
        {"John Smith{Enter}", "John Smith{Enter}"},
        {" a  b ", "{Space}a{Space}{Space}b{Space}"},
        {"{Space}", "{Space}"},
        {"a b{Tab}c {F1}", "a b{Tab}c{Space}{F1}"},
        {"{enter}{ESC}{f01}{alt-p}", "{Enter}{Esc}{F1}{Alt-P}"},
        {"{LBrace}}", "{LBrace}}"},
        {"é═░", "é═░"},
        {"{Code 130}{Code 205}", "é═"},
        {"{Code 1}{Code 10}{Code 31}{Code 127}{Code 255}",
         "{Code 1}{Code 10}{Code 31}{Code 127}{Code 255}"},
        {"☺", "{Code 1}"},
        {"{Code 65}{Code 123}{Code 32}", "A{LBrace}{Space}"},
        {"{Scan 0}{Scan 71}{Scan 255}{Scan 25}", "{Scan 0}{Scan 71}{Scan 255}{Alt-P}"},
        {"a\r\nb", "ab"},
        {"{Snap}{Burst}12 3{/Burst}", "{Snap}{Burst}12 3{/Burst}"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatKeyScript(parseKeyScript(c.script)), c.formatted);
    EXPECT_EQ(formatKeyScript({}), "");
}

TEST(KeyScriptFormat, CharacterZeroHasNoScriptForm) {
    const std::vector<ScriptItem> items = {key(Key::character('a')), key(Key::character(0))};
    EXPECT_THROW(formatKeyScript(items), std::invalid_argument);
    EXPECT_THROW(keyName(items[1]), std::invalid_argument);
}

std::vector<ScriptItem> roundTrip(const std::vector<ScriptItem>& items) {
    return parseKeyScript(formatKeyScript(items));
}

TEST(KeyScriptFormat, EveryCharacterAndScanCodeRoundTrips) {
    for (int code = 1; code <= 255; ++code) {
        const ScriptItem c = key(Key::character(static_cast<std::uint8_t>(code)));
        const ScriptItem a = key(Key::character('a')), blank = key(Key::character(' '));
        const ScriptItem f1 = key(Key::scan(59));
        // Alone, between letters, between blanks and beside names.
        for (const std::vector<ScriptItem>& items : std::vector<std::vector<ScriptItem>>{
                 {c}, {a, c, a}, {blank, c, blank}, {a, blank, c, blank, a}, {f1, c, f1}, {c, c}}) {
            EXPECT_EQ(roundTrip(items), items) << code << ": " << formatKeyScript(items);
        }
    }
    for (int scan = 0; scan <= 255; ++scan) {
        const std::vector<ScriptItem> items = {key(Key::scan(static_cast<std::uint8_t>(scan))),
                                               key(Key::character('x'))};
        EXPECT_EQ(roundTrip(items), items) << scan;
    }
}

TEST(KeyScriptFormat, RandomScriptsRoundTrip) {
    std::mt19937 random(13);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto randomKey = [&] {
        switch (pick(4)) {
            case 0:
                return key(Key::character(' '));
            case 1:
                return key(Key::character(static_cast<std::uint8_t>('a' + pick(26))));
            case 2:
                return key(Key::scan(static_cast<std::uint8_t>(pick(256))));
            default:
                return key(Key::character(static_cast<std::uint8_t>(1 + pick(255))));
        }
    };
    for (int run = 0; run < 2000; ++run) {
        std::vector<ScriptItem> items;
        const int length = pick(24);
        for (int i = 0; i < length; ++i) {
            const int what = pick(12);
            if (what == 0) {
                items.push_back({Kind::Snap, {}});
            } else if (what == 1) {
                items.push_back({Kind::BurstBegin, {}});
                for (int k = pick(5); k > 0; --k) items.push_back(randomKey());
                items.push_back({Kind::BurstEnd, {}});
            } else {
                items.push_back(randomKey());
            }
        }
        ASSERT_EQ(roundTrip(items), items) << formatKeyScript(items);
    }
}

}  // namespace
}  // namespace quorvale
