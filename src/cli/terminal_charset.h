#pragma once
// The character set of the user's locale, as the tools beside the screens write their text in
// it: UTF-8 when the locale's codeset is UTF-8, plain ASCII otherwise.
#include <string>
#include <string_view>

#include "calc/shown_text.h"

namespace quorvale {

// Reads the locale from the environment (LC_ALL, LC_CTYPE, LANG) once; numbers stay in the C
// locale's form.
Charset terminalCharset();

// A message as it goes to the terminal: whatever input it quotes (a field, a name, a path), no
// control character reaches the terminal but the message's own line ends, and letters come in
// the locale's characters.
std::string shownMessage(std::string_view message);

}  // namespace quorvale
