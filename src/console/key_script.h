#pragma once
// Key scripts: the keystrokes of a headless run, written as text ("ABC{Enter}{F1}{Snap}").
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

}  // namespace quorvale
