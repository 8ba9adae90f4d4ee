#include "console/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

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
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<int> number(std::string_view s, int low, int high) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Decodes one UTF-8 character at text[i]; returns its length, or 0 when malformed: a stray or
// missing continuation byte, an overlong form (C1 81 for "A"), a surrogate or a code point
// beyond U+10FFFF.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = b0 < 0x80         ? 1
                      : (b0 >> 5) == 6  ? 2
                      : (b0 >> 4) == 14 ? 3
                      : (b0 >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || i + len > text.size()) return 0;
    cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b >> 6) != 2) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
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
    return "{" + std::string(name.substr(0, end)) + (end < name.size() ? "...}" : "}");
}

// The message for malformed text at text[i], with the bytes that start it.
std::string invalidUtf8(std::string_view text, std::size_t i) {
    std::string bytes;
    for (std::size_t k = i; k < text.size() && k < i + 4; ++k) {
        if (k > i && (static_cast<unsigned char>(text[k]) >> 6) != 2) break;
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(text[k]);
        if (!bytes.empty()) bytes += ' ';
        bytes += kHex[b >> 4];
        bytes += kHex[b & 15];
    }
    return std::string("not valid UTF-8 text (") + (bytes.size() > 2 ? "bytes " : "byte ") + bytes +
           ")";
}

bool validUtf8(std::string_view text) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

ScriptItem keyItem(Key key) { return ScriptItem{ScriptItem::Kind::Key, key}; }

std::optional<ScriptItem> namedItem(std::string_view name, std::string& problem) {
    const std::string n = lower(name);
    if (n == "enter") return keyItem(Key::character(keys::kEnter));
    if (n == "esc") return keyItem(Key::character(keys::kEsc));
    if (n == "bksp") return keyItem(Key::character(keys::kBackspace));
    if (n == "tab") return keyItem(Key::character(keys::kTab));
    if (n == "space") return keyItem(Key::character(' '));
    if (n == "lbrace") return keyItem(Key::character('{'));
    if (n == "snap") return ScriptItem{ScriptItem::Kind::Snap, {}};
    if (n == "burst") return ScriptItem{ScriptItem::Kind::BurstBegin, {}};
    if (n == "/burst") return ScriptItem{ScriptItem::Kind::BurstEnd, {}};
    if (n.size() >= 2 && n[0] == 'f') {
        if (auto f = number(std::string_view(n).substr(1), 1, 10))
            return keyItem(Key::scan(static_cast<std::uint8_t>(keys::kF1 + *f - 1)));
    }
    if (n.size() == 5 && n.compare(0, 4, "alt-") == 0 && n[4] >= 'a' && n[4] <= 'z')
        return keyItem(Key::scan(keys::altScan(n[4])));
    if (n.compare(0, 5, "scan ") == 0) {
        if (auto v = number(std::string_view(n).substr(5), 0, 255))
            return keyItem(Key::scan(static_cast<std::uint8_t>(*v)));
        problem = "scan code out of range (0 to 255) in " + quotedName(name);
        return std::nullopt;
    }
    if (n.compare(0, 5, "code ") == 0) {
        if (auto v = number(std::string_view(n).substr(5), 1, 255))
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
    std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte-order mark
    while (i < text.size()) {
        const char c = text[i];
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
            int nameLine = line, nameColumn = column + 1;
            for (char n : text.substr(i + 1, close - i - 1)) {
                if (n == '\n') {
                    ++nameLine, nameColumn = 1;
                } else {
                    ++nameColumn;
                    if (n != '\r') name.push_back(n);
                }
            }
            if (!validUtf8(name))
                throw KeyScriptError(line, column, "not valid UTF-8 text in a key name");
            std::string problem;
            auto item = namedItem(name, problem);
            if (!item) throw KeyScriptError(line, column, problem);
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
        const std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0) throw KeyScriptError(line, column, invalidUtf8(text, i));
        auto byte = cp437::fromUnicode(cp);
        if (!byte) throw KeyScriptError(line, column, "a character the keyboard cannot type");
        items.push_back(keyItem(Key::character(*byte)));
        i += len;
        ++column;
    }
    if (inBurst) throw KeyScriptError(burstLine, burstColumn, "{Burst} without {/Burst}");
    return items;
}

}  // namespace quorvale
