#include "domain/password_code.h"

#include "console/number_forms.h"
#include "domain/tax_case.h"

namespace quorvale {
namespace {

// The two constants of the digest. They are part of the file format: every TAXCASES ever set up
// holds a password encoded with them, so they never change. The offset lies below every
// character the prompt accepts (32 to 127), so each character adds a term of its own and a
// blank counts; eight characters of code 127 give the largest sum, 96^2 * 204 + 1990 =
// 1882054, seven digits.
constexpr int kPasswordOffset = 31;
constexpr long kPasswordAddend = 1990;
constexpr int kPasswordLength = 8;

std::string withoutTrailingBlanks(std::string text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

}  // namespace

std::string encodePassword(std::string_view word) {
    long sum = 0;
    for (int i = 1; i <= kPasswordLength; ++i) {
        if (i > static_cast<int>(word.size())) break;
        const long term = (static_cast<unsigned char>(word[i - 1]) - kPasswordOffset) * long{i};
        sum += term * term;
    }
    sum += kPasswordAddend;
    return joinedNumber(static_cast<float>(sum));
}

bool isEncodedPassword(std::string_view text) {
    if (text.size() < 2 || text[0] != ' ') return false;
    for (char c : text.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

CaseRecord passwordRecord(const TaxCase& held, std::string_view word) {
    CaseRecord record = recordFromCase(held);
    setNameField(record, encodePassword(word));
    return record;
}

bool passwordMatches(const CaseRecord& first, std::string_view encoded, std::string_view word) {
    const std::string stored = withoutTrailingBlanks(nameField(first));
    // Older files may hold the word itself instead of its digest.
    return isEncodedPassword(stored) ? stored == encoded : stored == word;
}

bool passwordMatches(const CaseRecord& first, std::string_view word) {
    return passwordMatches(first, encodePassword(word), word);
}

}  // namespace quorvale
