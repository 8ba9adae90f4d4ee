#include "console/key_script.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvale
