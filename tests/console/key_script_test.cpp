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

}  // namespace
}  // namespace quorvale
