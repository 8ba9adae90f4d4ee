// A TAXCASES image from outside: every record is decoded, called up and shown on the four pages
// and printed, and the file as a whole goes through the password check, the list, a call-up and
// a save. Nothing may crash, a record decodes and encodes back to the same bytes, the report
// keeps to 80 columns, and nothing in the file but the saved record changes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/number_forms.h"
#include "fuzz_run.h"
#include "screens/flow/case_ops.h"
#include "screens/print/estimate.h"
#include "screens/store/case_list.h"

using namespace quorvale;
using namespace quorvale::fuzzing;

namespace {

constexpr std::size_t kMaxRecords = 48;  // more says nothing new and only slows the list
// Each record walked through the pages costs about as much as the whole list: the first few and
// the torn one at the end are walked, the others are listed and the last is called up.
constexpr int kWalked = 8;

CaseRecord recordAt(std::string_view image, int n) {
    CaseRecord r;
    const std::size_t at = static_cast<std::size_t>(n - 1) * kRecordLength;
    if (at < image.size())
        std::memcpy(r.bytes.data(), image.data() + at,
                    std::min<std::size_t>(kRecordLength, image.size() - at));
    return r;
}

void checkReport(const Session& s) {
    const std::string report = buildEstimateReport(s);
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = report.find("\r\n", start);
        if (end == std::string::npos || end - start > 80) __builtin_trap();
        for (std::size_t i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(report[i]);
            if (c < 32 || c == 127) __builtin_trap();  // a command to the printer
        }
        start = end + 2;
    }
}

// One record called up from memory, as the list leaves it, and walked through the pages.
void showRecord(const CaseRecord& record, int n) {
    TaxCase decoded;
    loadCase(decoded, record);
    if (recordFromCase(decoded).bytes != record.bytes) __builtin_trap();
    if (decoded.taxpayerName.size() > kNameWidth) __builtin_trap();
    runKeys(
        script("{F1}{F1}{F1}{Alt-P}x{F2}{F2}{F2}"), Target{Screen::FilingStatus},
        [&](Session& s) {
            s.run.keepRunning = true;
            s.run.passwordOk = true;
            s.run.retrievedCase = true;
            s.run.recordNumber = n;
            s.run.caseNumber = n - 1;
            takeStoredCase(s, record, n);
            markLoaded(s);
            s.tc.shownCaseNo = n - 1;
        },
        [](Session& s, ScriptConsole&) { checkReport(s); });
}

// From the confirmation of a case called up to its page 1, whatever its stored status: a status
// outside 1 to 4 is asked for (2), then the questions of the status (two or four N), then any
// key; a key left over beeps.
const std::string kToPage1 = "2NNNN ";

std::string spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enterScratchFolder();
    std::string_view image(reinterpret_cast<const char*>(data),
                           std::min(size, kMaxRecords * kRecordLength + kRecordLength - 1));
    const int whole = static_cast<int>(image.size() / kRecordLength);

    // The records, the torn one at the end included (read as the bytes there, then zeros).
    const int records = whole + (image.size() % kRecordLength ? 1 : 0);
    for (int n = 1; n <= records; ++n)
        if (n <= kWalked || n == records) showRecord(recordAt(image, n), n);

    // The file itself: the password check (a first record that is no password included), the
    // list, and the last case called up, shown, printed and saved again.
    const int last = whole >= 2 ? whole - 1 : 1;
    const std::string pauses = spaces(whole / 38 + 1);
    putCaseFile(image);
    runKeys(script("{Enter}{F10}" + pauses + std::to_string(last) + "{Enter}{F1}" + kToPage1 +
                   "{F1}{F1}{F1}"),
            Target{Screen::PasswordPrompt},
            [](Session& s) { s.settings.defaultPassword = "OPENSAFE"; });

    putCaseFile(image);
    runKeys(
        script("{F10}" + pauses + std::to_string(last) + "{Enter}{F1}" + kToPage1 +
               "{F1}{F1}{F1}{Alt-P}x{F6}"),
        Target{Screen::Identification}, [](Session& s) { s.run.passwordOk = true; },
        [&](Session& s, ScriptConsole&) {
            // Only the record of the case called up may have been written.
            const std::string after = [] {
                std::string bytes;
                if (std::FILE* f = std::fopen(kCaseFileName, "rb")) {
                    char buf[4096];
                    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;)
                        bytes.append(buf, got);
                    std::fclose(f);
                }
                return bytes;
            }();
            if (after.size() != image.size()) __builtin_trap();
            for (int n = 1; n <= whole; ++n) {
                const bool saved = s.run.caseSaved && n == last + 1;
                const CaseRecord now = recordAt(after, n);
                if (saved && now.bytes != recordFromCase(s.tc).bytes) __builtin_trap();
                if (!saved && now.bytes != recordAt(image, n).bytes) __builtin_trap();
            }
        });
    return 0;
}
