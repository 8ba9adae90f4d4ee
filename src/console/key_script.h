#pragma once
// Key scripts: the keystrokes of a headless run, written as text ("ABC{Enter}{F1}{Snap}").
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace quorvale {

struct ScriptItem {
    enum class Kind { Key, Snap, BurstBegin, BurstEnd } kind = Kind::Key;
    Key key{};
    friend bool operator==(const ScriptItem&, const ScriptItem&) = default;
};

class KeyScriptError : public std::runtime_error {
public:
    KeyScriptError(int line, int column, const std::string& what);
    int line() const { return line_; }
    int column() const { return column_; }

private:
    int line_;
    int column_;
};

// Parses a whole script; a malformed one throws KeyScriptError naming its line and column.
std::vector<ScriptItem> parseKeyScript(std::string_view text);

// A key name of a script ("Enter", "F1", "Alt-P", "Snap") and the item it stands for. Names are
// matched without regard to case. Besides these, a script writes any extended key as
// {Scan N} (0 to 255) and any character as {Code N} (1 to 255).
struct KeyName {
    std::string_view name;
    ScriptItem item;
};

// Every key name, each item once: the parser reads them and the formatter writes them.
std::span<const KeyName> keyNames();

// The name of an item, braces included ("{Enter}", "{Space}", "{Scan 71}", "{Code 1}"), or
// empty for a character the formatter writes as its own glyph. Character 0 has no form in a
// script: throws std::invalid_argument.
std::string keyName(const ScriptItem& item);

// Writes items back as script text that parseKeyScript reads as the same items: a character
// with a key name as that name (so `{` is {LBrace}), an extended key as its name or {Scan N},
// a printable character (33 to 126 and 128 to 254) as its own glyph, any other as {Code N}.
// A blank is written as itself only between two characters written as themselves
// ("John Smith"); at either end, beside a name or beside another blank it is {Space}, so no
// blank is ever lost or miscounted. Items need not nest: the text of unbalanced bursts is
// written as given (and the parser rejects it). Character 0 throws as in keyName.
std::string formatKeyScript(std::span<const ScriptItem> items);

}  // namespace quorvale
