#include "calc/shown_text.h"

#include <cstdint>
#include <optional>

#include "console/cp437.h"

namespace quorvale {
namespace {

bool isControl(char32_t cp) { return cp < 32 || (cp >= 127 && cp < 160); }

}  // namespace

std::string shownCp437(std::string_view bytes, Charset charset) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto code = static_cast<std::uint8_t>(b);
        if (code < 32 || code == 127) {
            out += kShownControl;
        } else if (code < 128) {
            out += b;
        } else if (charset == Charset::Utf8) {
            cp437::appendUtf8(out, cp437::toUnicode(code));
        } else {
            out += cp437::toAscii(code);
        }
    }
    return out;
}

std::string shownUtf8(std::string_view text, Charset charset, std::size_t most) {
    std::string out;
    std::size_t shown = 0;
    std::size_t i = 0;
    for (; i < text.size() && shown < most; ++shown) {
        char32_t cp = 0;
        const std::size_t length = cp437::decodeUtf8(text, i, cp);
        if (length == 0) {
            out += kShownControl;
            ++i;
            continue;
        }
        if (isControl(cp)) {
            out += kShownControl;
        } else if (cp < 128 || charset == Charset::Utf8) {
            out.append(text.substr(i, length));
        } else {
            const std::optional<std::uint8_t> code = cp437::fromUnicode(cp);
            out += code ? cp437::toAscii(*code) : kShownControl;
        }
        i += length;
    }
    if (i < text.size()) out += "...";
    return out;
}

std::string shownUtf8(std::string_view text, Charset charset) {
    return shownUtf8(text, charset, text.size());
}

std::size_t shownWidth(std::string_view shown) {
    std::size_t n = 0;
    for (char c : shown)
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    // A control character, or a byte that is no UTF-8 (a name from an old file may hold any),
    // becomes '?', so the chart stays well-formed XML.
    for (char c : shownUtf8(text, Charset::Utf8)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace quorvale
