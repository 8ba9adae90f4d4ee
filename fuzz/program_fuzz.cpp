// The whole program driven by a random key sequence: each input byte picks a key (or a short
// sequence that a user types as one, such as "END" and Enter on a worksheet), from a fresh
// folder or one with stored cases. Nothing may crash or hang, and TAXCASES keeps whole records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key.h"
#include "domain/case_file.h"
#include "fuzz_run.h"
#include "screens/store/password.h"

using namespace quorvale;
using namespace quorvale::fuzzing;

namespace {

constexpr std::size_t kMaxKeys = 1500;  // keeps every input quick

ScriptItem key(Key k) { return ScriptItem{ScriptItem::Kind::Key, k}; }

std::vector<std::vector<ScriptItem>> makeTokens() {
    std::vector<std::vector<ScriptItem>> tokens;
    auto chars = [&](const std::string& text) {
        std::vector<ScriptItem> items;
        for (char c : text) items.push_back(key(Key::character(static_cast<std::uint8_t>(c))));
        tokens.push_back(items);
    };
    auto scan = [&](std::uint8_t code) { tokens.push_back({key(Key::scan(code))}); };
    for (char c : std::string("0123456789")) chars(std::string(1, c));
    for (int i = 0; i < 6; ++i) chars("\r");
    chars("\x1b");
    chars("\b");
    chars(" ");
    chars("\t");
    chars("-");
    chars("+");
    chars(".");
    for (char c : std::string("YNynQqEDXA")) chars(std::string(1, c));
    chars("END\r");
    chars("52000\r");
    chars("JOHN DOE\r");
    chars("123456789\r");
    chars("\x01");  // a control character
    chars("\xe9");  // a character of 128 and above
    for (std::uint8_t f = keys::kF1; f <= keys::kF10; ++f) scan(f);
    scan(keys::kF1);
    scan(keys::kF1);
    scan(keys::kF2);
    scan(keys::kAltP);
    scan(keys::altScan('A'));
    scan(133);  // F11: no key the program knows
    tokens.push_back({ScriptItem{ScriptItem::Kind::BurstBegin, {}}});
    tokens.push_back({ScriptItem{ScriptItem::Kind::BurstEnd, {}}});
    return tokens;
}

std::string bytesOf(const CaseRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

// The folder the program starts in, picked by the first byte.
std::string startingFile(std::uint8_t choice) {
    if (choice % 3 == 0) return "";
    std::string bytes = bytesOf(passwordRecord(TaxCase{}, "OPENSAFE"));
    const int cases = choice % 3 == 1 ? 3 : 40;
    for (int i = 1; i <= cases; ++i) {
        TaxCase tc;
        tc.taxpayerName = "CASE " + std::to_string(i);
        tc.socialSecurityNo = "123-45-6789";
        tc.filingStatus = static_cast<float>(1 + i % 4);
        tc.wages = 1000.0f * static_cast<float>(i);
        tc.exemptionPersons = 2;
        tc.stampDate = "03-15-91";
        tc.stampTime = " 1:05 PM";
        bytes += bytesOf(recordFromCase(tc));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::vector<ScriptItem>> tokens = makeTokens();
    enterScratchFolder();
    if (size == 0) return 0;
    putCaseFile(startingFile(data[0]));
    std::vector<ScriptItem> items;
    for (std::size_t i = 1; i < size && items.size() < kMaxKeys; ++i) {
        const auto& token = tokens[data[i] % tokens.size()];
        items.insert(items.end(), token.begin(), token.end());
    }
    runKeys(
        std::move(items), Target{Screen::ProgramStart},
        [](Session& s) { s.settings.defaultPassword = "OPENSAFE"; },
        [](Session&, ScriptConsole& console) {
            if (caseFileSize() % kRecordLength != 0) __builtin_trap();
            (void)console.snapshot("keys exhausted");
        });
    return 0;
}
