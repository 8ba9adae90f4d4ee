#pragma once
// Small TAXCASES files for the case store tests.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "screens/store/password.h"
#include "support/harness.h"

namespace quorvale::testing {

inline std::string bytesOf(const CaseRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

inline TaxCase storedCase(const std::string& name, float status = 2, float wages = 0) {
    TaxCase tc;
    tc.taxpayerName = name;
    tc.socialSecurityNo = "123-45-6789";
    tc.filingStatus = status;
    tc.wages = wages;
    tc.stampDate = "03-15-91";
    tc.stampTime = " 1:05 PM";
    return tc;
}

// A stored case with its typed lines: `amounts` fills lines 1 to 5, 7 and 9 to 17 in that
// order (as many as it holds); `persons` is line 19.
inline TaxCase storedCaseWith(const std::string& name, float status, float persons,
                              const std::vector<float>& amounts) {
    TaxCase tc = storedCase(name, status);
    for (std::size_t i = 0; i < amounts.size() && i < kTypedAmounts.size(); ++i)
        tc.*kTypedAmounts[i] = amounts[i];
    tc.exemptionPersons = persons;
    return tc;
}

// "CASE 1", "CASE 2", ... as cases 1 to n.
inline std::vector<TaxCase> numberedCases(int n) {
    std::vector<TaxCase> cases;
    for (int i = 1; i <= n; ++i)
        cases.push_back(storedCase("CASE " + std::to_string(i), 2, 1000.0f * i));
    return cases;
}

// TAXCASES in the current directory: the password record for `word`, then the cases.
inline void writeCaseFile(const std::vector<TaxCase>& cases, const std::string& word = "OPENSAFE") {
    std::string bytes = bytesOf(passwordRecord(TaxCase{}, word));
    for (const TaxCase& tc : cases) bytes += bytesOf(recordFromCase(tc));
    writeFile(kCaseFileName, bytes);
}

// Record n (from 1) of TAXCASES as bytes; "" when the file is shorter.
inline std::string storedRecord(int n) {
    const std::string file = readFile(kCaseFileName);
    const std::size_t at = static_cast<std::size_t>(n - 1) * kRecordLength;
    return file.size() >= at + kRecordLength ? file.substr(at, kRecordLength) : "";
}

// The file size limit of this process for the lifetime of the object: writes beyond it fail as
// on a full disk (the signal such a write raises is ignored, as the program does).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// Makes a file or folder immutable (even for root) while the object lives; ok() is false where
// the file system or the tools do not allow it.
class Immutable {
public:
    explicit Immutable(std::filesystem::path path) : path_(std::move(path)) {
        ok_ = std::system(("chattr +i '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() {
        if (ok_ && std::system(("chattr -i '" + path_.string() + "'").c_str()) != 0) {
        }
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return ok_; }

private:
    std::filesystem::path path_;
    bool ok_ = false;
};

}  // namespace quorvale::testing
