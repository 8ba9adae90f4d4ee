#pragma once
// Code page 437: the character set of the screen, the keyboard and the case file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::cp437 {

// The Unicode code point of the glyph the PC shows for a byte (0 shows as a blank).
char32_t toUnicode(std::uint8_t code);

// The glyph of a byte as UTF-8 text (0 shows as a blank).
std::string toUtf8(std::uint8_t code);
// Decodes one UTF-8 character at text[i]; returns its length, or 0 when malformed: a stray or
// missing continuation byte, an overlong form (C1 81 for "A"), a surrogate or a code point
// beyond U+10FFFF.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp);
// Appends a code point of the basic multilingual plane as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// The byte whose glyph is this code point, if there is one. Plain ASCII maps to itself.
std::optional<std::uint8_t> fromUnicode(char32_t cp);

// The capital of a lower-case letter where the code page has it (a to z, and é to É, ü to Ü,
// ñ to Ñ, ç to Ç, ...); every other byte, à among them (the code page has no À), as it is.
std::uint8_t toUpper(std::uint8_t code);

// A plain-ASCII look-alike of the glyph, for terminals that cannot show Unicode.
char toAscii(std::uint8_t code);

}  // namespace quorvale::cp437
