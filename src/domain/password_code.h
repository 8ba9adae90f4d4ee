#pragma once
// The password record of TAXCASES: record 1 holds the encoded word in its name field.
#include <string>
#include <string_view>

#include "domain/case_file.h"

namespace quorvale {

struct TaxCase;

// The defaultPassword setting: the word the password prompt offers, unless the run sets another.
inline constexpr char kDefaultPassword[] = "OPENSAFE";
// Whether a word can be the default password: eight letters A to Z.
constexpr bool isDefaultPasswordWord(std::string_view word) {
    if (word.size() != 8) return false;
    for (char c : word)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// The fixed digest of a word: a blank followed by the decimal digits of a whole number.
std::string encodePassword(std::string_view word);
// Whether a stored name field holds an encoded password (a blank followed by digits only).
bool isEncodedPassword(std::string_view text);
// The password record for the word: the fields of `held` (its stamp included) with the encoded
// word as the name.
CaseRecord passwordRecord(const TaxCase& held, std::string_view word);
// Whether record 1 accepts the word typed (`encoded` is its digest): an encoded record matches
// the digest, a record of an older file that holds the word itself matches the word.
bool passwordMatches(const CaseRecord& first, std::string_view encoded, std::string_view word);
bool passwordMatches(const CaseRecord& first, std::string_view word);

}  // namespace quorvale
