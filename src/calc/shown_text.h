#pragma once
// Text from a case file or from input as the tools write it onto a terminal: never a control
// character (an escape sequence in a name could clear the screen or retitle the window), the
// letters of the code page in UTF-8, or as plain-ASCII look-alikes (the screens' own fallback)
// where the terminal's character set is not UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvale {

// How the terminal takes characters beyond ASCII.
enum class Charset { Utf8, Ascii };

// A control character (C0, DEL, and the C1 controls U+0080 to U+009F) shows as this.
inline constexpr char kShownControl = '?';

// Bytes of code page 437 (a name, a stamp): printable ASCII as it is, a control byte as
// kShownControl, every other byte as the glyph the screen shows for it.
std::string shownCp437(std::string_view bytes, Charset charset);
// UTF-8 text (a field of an input file, an argument): the same, with a byte that is not part of
// valid UTF-8 as kShownControl; in Ascii a character the code page has as its look-alike, any
// other as kShownControl.
std::string shownUtf8(std::string_view text, Charset charset);
// The same, at most `most` characters, then "..." when the text was longer: a field as a
// message quotes it.
std::string shownUtf8(std::string_view text, Charset charset, std::size_t most);

// Text inside an XML document (the SVG charts): as shownUtf8 in UTF-8, with the five
// characters XML gives a meaning escaped.
std::string xmlEscaped(std::string_view text);

// The columns `shown` (the result of either function) takes: one a character.
std::size_t shownWidth(std::string_view shown);

}  // namespace quorvale
