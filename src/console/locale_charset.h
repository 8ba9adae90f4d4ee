#pragma once
// What the user's locale says of the terminal's character set.
namespace quorvale {

// Whether the locale the environment names (LC_ALL, else LC_CTYPE, else LANG) is a UTF-8 one,
// installed or not.
bool localeAsksForUtf8();

}  // namespace quorvale
