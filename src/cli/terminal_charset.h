#pragma once
// The character set of the user's locale, as the tools beside the screens write their text in
// it: UTF-8 when the locale's codeset is UTF-8, plain ASCII otherwise.
#include "calc/shown_text.h"

namespace quorvale {

// Reads the locale from the environment (LC_ALL, LC_CTYPE, LANG) once; numbers stay in the C
// locale's form.
Charset terminalCharset();

}  // namespace quorvale
