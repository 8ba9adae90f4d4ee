#include "console/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "console/cp437.h"

namespace quorvale {

KeyScriptError::KeyScriptError(int line, int column, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + what),
      line_(line),
      column_(column) {}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char above 127 can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<int> number(std::string_view s, int low, int high) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be the number: " 12 " gives 12, but "12x", "+5" and a value too large
    // for int give nothing.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

constexpr ScriptItem keyItem(Key key) { return ScriptItem{ScriptItem::Kind::Key, key}; }
constexpr ScriptItem charItem(std::uint8_t c) { return keyItem(Key::character(c)); }
constexpr ScriptItem scanItem(std::uint8_t s) { return keyItem(Key::scan(s)); }
// altScan gives 0 for anything but a letter, so only letters belong here.
constexpr ScriptItem altItem(char letter) { return scanItem(keys::altScan(letter)); }

// clang-format off
constexpr KeyName kKeyNames[] = {
    {"Enter", charItem(keys::kEnter)},     {"Esc", charItem(keys::kEsc)},
    {"BkSp", charItem(keys::kBackspace)},  {"Tab", charItem(keys::kTab)},
    {"Space", charItem(' ')},              {"LBrace", charItem('{')},
    {"Snap", {ScriptItem::Kind::Snap, {}}},
    {"Burst", {ScriptItem::Kind::BurstBegin, {}}},
    {"/Burst", {ScriptItem::Kind::BurstEnd, {}}},
    {"F1", scanItem(keys::kF1)},   {"F2", scanItem(keys::kF2)},   {"F3", scanItem(keys::kF3)},
    {"F4", scanItem(keys::kF4)},   {"F5", scanItem(keys::kF5)},   {"F6", scanItem(keys::kF6)},
    {"F7", scanItem(keys::kF7)},   {"F8", scanItem(keys::kF8)},   {"F9", scanItem(keys::kF9)},
    {"F10", scanItem(keys::kF10)},
    {"Alt-A", altItem('A')}, {"Alt-B", altItem('B')}, {"Alt-C", altItem('C')},
    {"Alt-D", altItem('D')}, {"Alt-E", altItem('E')}, {"Alt-F", altItem('F')},
    {"Alt-G", altItem('G')}, {"Alt-H", altItem('H')}, {"Alt-I", altItem('I')},
    {"Alt-J", altItem('J')}, {"Alt-K", altItem('K')}, {"Alt-L", altItem('L')},
    {"Alt-M", altItem('M')}, {"Alt-N", altItem('N')}, {"Alt-O", altItem('O')},
    {"Alt-P", altItem('P')}, {"Alt-Q", altItem('Q')}, {"Alt-R", altItem('R')},
    {"Alt-S", altItem('S')}, {"Alt-T", altItem('T')}, {"Alt-U", altItem('U')},
    {"Alt-V", altItem('V')}, {"Alt-W", altItem('W')}, {"Alt-X", altItem('X')},
    {"Alt-Y", altItem('Y')}, {"Alt-Z", altItem('Z')},
};
// clang-format on

// The numbered forms, written with one blank before the number.
constexpr std::string_view kScanName = "Scan";
constexpr std::string_view kCodeName = "Code";

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when a lowered name is this table name.
bool isName(std::string_view lowered, std::string_view name) {
    // Only the table's side is lowered here: passing "Enter" as `lowered` would not match the name
    // "Enter". The sizes are compared first so that equal stays inside both texts.
    return lowered.size() == name.size() &&
           std::equal(lowered.begin(), lowered.end(), name.begin(),
                      [](char a, char b) { return a == asciiLower(b); });
}

// True when `lowered` starts with the numbered form's word and one blank ("scan ").
bool isNumbered(std::string_view lowered, std::string_view word) {
    // The strict comparison guarantees that a character follows the word. A bare "scan" is
    // therefore not a numbered form and ends as an unknown key name.
    return lowered.size() > word.size() && isName(lowered.substr(0, word.size()), word) &&
           lowered[word.size()] == ' ';
}

// A character the formatter writes as its own glyph: the parser reads that glyph back as it.
bool writtenAsItself(std::uint8_t c) {
    // These bytes are refused whatever their glyph. A closing brace may pass, since the parser
    // gives it a meaning only after an opening one.
    if (c <= ' ' || c == 127 || c == 255 || c == '{') return false;
    auto back = cp437::fromUnicode(cp437::toUnicode(c));
    // A byte whose glyph reads back as a different byte fails here and gets its {Code N} form
    // instead.
    return back && *back == c;
}

// A key name in its braces. (Appended: GCC 12 warns falsely, -Wrestrict, about a text joined to
// a temporary string with "+" in an optimised build.)
std::string braced(std::string_view name) {
    std::string out = "{";
    out += name;
    out += '}';
    return out;
}

// A key name as an error message quotes it: at most the first 60 characters, cut at a
// character's boundary.
std::string quotedName(std::string_view name) {
    constexpr std::size_t kShown = 60;
    std::size_t end = 0, characters = 0;
    while (end < name.size() && characters < kShown) {
        ++end, ++characters;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) >> 6) == 2) ++end;
    }
    return braced(std::string(name.substr(0, end)) + (end < name.size() ? "..." : ""));
}

// The message for malformed text at text[i], with the bytes that start it.
std::string invalidUtf8(std::string_view text, std::size_t i) {
    std::string bytes;
    // Four bytes is the longest UTF-8 character. The run stops before a byte that cannot continue
    // it: E2 82 followed by "A" is shown as "E2 82".
    for (std::size_t k = i; k < text.size() && k < i + 4; ++k) {
        if (k > i && (static_cast<unsigned char>(text[k]) >> 6) != 2) break;
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(text[k]);
        if (!bytes.empty()) bytes += ' ';
        bytes += kHex[b >> 4];
        bytes += kHex[b & 15];
    }
    // One byte takes two hex digits, so a longer text means several bytes.
    return std::string("not valid UTF-8 text (") + (bytes.size() > 2 ? "bytes " : "byte ") + bytes +
           ")";
}

bool validUtf8(std::string_view text) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = cp437::decodeUtf8(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::optional<ScriptItem> namedItem(std::string_view name, std::string& problem) {
    // The name is lowered once, and the tests below rely on that. The problem text quotes the name
    // as it was written.
    const std::string n = lower(name);
    for (const KeyName& k : kKeyNames)
        if (isName(n, k.name)) return k.item;
    // Function keys are also read with their number written loosely ("F01", "F 2").
    if (n.size() >= 2 && n[0] == 'f') {
        // The codes of F1 to F10 are consecutive, so "F 2" gives 59 + 2 - 1 = 60, which is kF2.
        // "F11" is out of range here and falls through to the unknown name.
        if (auto f = number(std::string_view(n).substr(1), 1, 10))
            return keyItem(Key::scan(static_cast<std::uint8_t>(keys::kF1 + *f - 1)));
    }
    if (isNumbered(n, kScanName)) {
        if (auto v = number(std::string_view(n).substr(kScanName.size() + 1), 0, 255))
            return keyItem(Key::scan(static_cast<std::uint8_t>(*v)));
        problem = "scan code out of range (0 to 255) in " + quotedName(name);
        return std::nullopt;
    }
    if (isNumbered(n, kCodeName)) {
        // The range starts at 1, unlike that of Scan, because character 0 has no form in a script.
        if (auto v = number(std::string_view(n).substr(kCodeName.size() + 1), 1, 255))
            return keyItem(Key::character(static_cast<std::uint8_t>(*v)));
        problem = "character code out of range (1 to 255) in " + quotedName(name);
        return std::nullopt;
    }
    problem = "unknown key name " + quotedName(name);
    return std::nullopt;
}

}  // namespace

std::vector<ScriptItem> parseKeyScript(std::string_view text) {
    std::vector<ScriptItem> items;
    int line = 1;
    int column = 1;
    bool inBurst = false;
    int burstLine = 0, burstColumn = 0;
    // The mark is skipped without counting a column, so the first visible character is still at
    // column 1.
    std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte-order mark
    while (i < text.size()) {
        const char c = text[i];
        // A line end yields no item, so a script can be broken anywhere; the Enter key has to be
        // written as {Enter}.
        if (c == '\n') {
            ++line, column = 1, ++i;
            continue;
        }
        if (c == '\r') {
            ++i, ++column;
            continue;
        }
        if (c == '{') {
            const auto close = text.find('}', i + 1);
            if (close == std::string_view::npos) throw KeyScriptError(line, column, "unclosed {");
            // Line ends are ignored everywhere, inside a key name too.
            std::string name;
            // The position inside the name is counted apart, so the errors below still point at
            // the opening brace. For {F1} at column 5, nameColumn runs from 6 to 8, the column of
            // the closing brace, and the next character is at 9.
            int nameLine = line, nameColumn = column + 1;
            for (char n : text.substr(i + 1, close - i - 1)) {
                if (n == '\n') {
                    ++nameLine, nameColumn = 1;
                } else {
                    ++nameColumn;
                    if (n != '\r') name.push_back(n);
                }
            }
            // Checked before the lookup, whose error messages quote the name.
            if (!validUtf8(name))
                throw KeyScriptError(line, column, "not valid UTF-8 text in a key name");
            std::string problem;
            auto item = namedItem(name, problem);
            if (!item) throw KeyScriptError(line, column, problem);
            // Bursts do not nest and hold no snap, so one flag is enough. Where the burst began is
            // kept for the check after the loop.
            if (item->kind == ScriptItem::Kind::BurstBegin) {
                if (inBurst) throw KeyScriptError(line, column, "{Burst} inside a burst");
                inBurst = true, burstLine = line, burstColumn = column;
            } else if (item->kind == ScriptItem::Kind::BurstEnd) {
                if (!inBurst) throw KeyScriptError(line, column, "{/Burst} without {Burst}");
                inBurst = false;
            } else if (item->kind == ScriptItem::Kind::Snap && inBurst) {
                throw KeyScriptError(line, column, "{Snap} inside a burst");
            }
            items.push_back(*item);
            line = nameLine;
            column = nameColumn + 1;
            i = close + 1;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = cp437::decodeUtf8(text, i, cp);
        if (len == 0) throw KeyScriptError(line, column, invalidUtf8(text, i));
        auto byte = cp437::fromUnicode(cp);
        if (!byte) throw KeyScriptError(line, column, "a character the keyboard cannot type");
        items.push_back(keyItem(Key::character(*byte)));
        i += len;
        // Columns count characters, not bytes: an accented letter of two bytes moves i by 2 and
        // the column by 1.
        ++column;
    }
    // By now line and column stand at the end of the text, so the error names the place where the
    // burst was opened.
    if (inBurst) throw KeyScriptError(burstLine, burstColumn, "{Burst} without {/Burst}");
    return items;
}

// The table is static, so the span stays valid for the whole run.
std::span<const KeyName> keyNames() { return kKeyNames; }

namespace {

bool sameItem(const ScriptItem& a, const ScriptItem& b) {
    // The key counts only for items of kind Key; a Snap matches a Snap whatever its key holds. The
    // defaulted operator== would compare the key as well.
    return a.kind == b.kind && (a.kind != ScriptItem::Kind::Key || a.key == b.key);
}

bool isCharacter(const ScriptItem& item) {
    return item.kind == ScriptItem::Kind::Key && !item.key.extended;
}

}  // namespace

std::string keyName(const ScriptItem& item) {
    for (const KeyName& k : kKeyNames)
        if (sameItem(item, k.item)) return braced(k.name);
    const std::uint8_t code = item.key.code;
    auto numbered = [code](std::string_view word) {
        std::string name(word);
        name += ' ';
        name += std::to_string(code);
        return braced(name);
    };
    if (item.key.extended) return numbered(kScanName);
    if (code == 0) throw std::invalid_argument("character 0 has no form in a key script");
    if (writtenAsItself(code)) return {};
    return numbered(kCodeName);
}

std::string formatKeyScript(std::span<const ScriptItem> items) {
    auto asItself = [&](std::size_t i) {
        // The bounds test lets the caller ask about the item after the last one; the one before
        // the first is excluded by i > 0.
        return i < items.size() && isCharacter(items[i]) && writtenAsItself(items[i].key.code);
    };
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ScriptItem& item = items[i];
        // A blank does not count as written as itself, so a single blank between "a" and "b" gives
        // "a b", while two give "a{Space}{Space}b".
        if (isCharacter(item) && item.key.code == ' ' && i > 0 && asItself(i - 1) &&
            asItself(i + 1)) {
            out.push_back(' ');
            continue;
        }
        const std::string name = keyName(item);
        out += name.empty() ? cp437::toUtf8(item.key.code) : name;
    }
    return out;
}

}  // namespace quorvale
