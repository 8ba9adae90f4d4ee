#include "cli/terminal_charset.h"

#include "console/locale_charset.h"

#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <clocale>
#include <string>

namespace quorvale {

Charset terminalCharset() {
    static const Charset charset = [] {
        // The locale is taken from the environment only to read its codeset, then put back, so
        // that messages and numbers read and write as before.
        const char* current = std::setlocale(LC_ALL, nullptr);
        const std::string before = current ? current : "C";
        // A UTF-8 locale that is not installed still means a UTF-8 terminal, as the screens
        // take it.
        if (std::setlocale(LC_ALL, "") == nullptr && localeAsksForUtf8())
            std::setlocale(LC_CTYPE, "C.UTF-8");
        const char* codeset = nl_langinfo(CODESET);
        const bool utf8 =
            codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
        std::setlocale(LC_ALL, before.c_str());
        return utf8 ? Charset::Utf8 : Charset::Ascii;
    }();
    return charset;
}

std::string shownMessage(std::string_view message) {
    std::string out;
    for (std::size_t from = 0; from <= message.size();) {
        const std::size_t end = std::min(message.find('\n', from), message.size());
        if (from > 0) out += '\n';
        out += shownUtf8(message.substr(from, end - from), terminalCharset());
        from = end + 1;
    }
    return out;
}

}  // namespace quorvale
