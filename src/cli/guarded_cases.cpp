#include "cli/guarded_cases.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "cli/command_line.h"
#include "domain/password_code.h"

namespace quorvale {

CaseFile openGuarded(const std::string& path, const std::string& word, int& records) {
    CaseFile file = openCaseFile(FileLock::Shared, path, IfMissing::Report);
    if (file.missing()) throw runFailure(cannotOpen(path, systemReason(ENOENT)));
    if (!file.readable()) throw runFailure(file.problem());
    records = file.countRecords();
    if (records >= 1) {
        CaseRecord first;
        if (!file.readRecords(1, 1, &first)) throw runFailure(file.problem());
        if (!passwordMatches(first, word)) throw runFailure(path + ": wrong password");
    }
    return file;
}

void spoolCases(const std::string& path, const std::string& word, RecordSpool& spool) {
    int records = 0;
    CaseFile file = openGuarded(path, word, records);
    std::vector<CaseRecord> block(static_cast<std::size_t>(RecordSpool::kBlockRecords));
    for (long n = 2; n <= records; n += RecordSpool::kBlockRecords) {
        const long count = std::min<long>(RecordSpool::kBlockRecords, records - n + 1);
        if (!file.readRecords(static_cast<int>(n), static_cast<int>(count), block.data()))
            throw runFailure(file.problem());
        for (long i = 0; i < count; ++i)
            if (!spool.add(block[static_cast<std::size_t>(i)])) throw runFailure(spool.problem());
    }
    if (!spool.flush()) throw runFailure(spool.problem());
}

void forEachSpooled(RecordSpool& spool,
                    const std::function<void(int caseNo, const CaseRecord& record)>& take) {
    std::vector<CaseRecord> block(static_cast<std::size_t>(RecordSpool::kBlockRecords));
    for (long n = 0; n < spool.count(); n += RecordSpool::kBlockRecords) {
        const long count = std::min(RecordSpool::kBlockRecords, spool.count() - n);
        if (!spool.read(n, count, block.data())) throw runFailure(spool.problem());
        for (long i = 0; i < count; ++i)
            take(static_cast<int>(n + i + 1), block[static_cast<std::size_t>(i)]);
    }
}

}  // namespace quorvale
