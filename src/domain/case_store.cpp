#include "domain/case_store.h"

#include <optional>

#include "domain/password_code.h"

namespace quorvale {

SetUpOutcome setUpPassword(const std::string& path, const CaseRecord& password) {
    CaseFile file = openCaseFile(FileLock::Exclusive, path);
    if (!file.readable()) return {SetUpResult::Failed, file.problem()};
    if (file.countRecords() > 0) return {SetUpResult::SetUpMeanwhile, {}};
    const FileOutcome written = file.writeRecord(1, password);
    if (!written.ok) return {SetUpResult::Failed, written.problem};
    return {};
}

SaveOutcome saveRecord(const std::string& path, const CaseRecord& record, int overwrite,
                       const std::array<std::uint8_t, kRecordLength>& loaded,
                       const CaseRecord& passwordForEmpty) {
    SaveOutcome out;
    // Held alone from the count or the comparison to the write: another run's save waits.
    CaseFile file = openCaseFile(FileLock::Exclusive, path);
    if (!file.readable()) {
        out.outcome = {false, file.problem()};
        return out;
    }
    if (overwrite > 1) {
        const std::optional<CaseRecord> stored = overwrite <= file.countRecords()
                                                     ? file.readRecord(overwrite)
                                                     : std::optional<CaseRecord>(CaseRecord{});
        if (!stored) {
            out.outcome = {false, file.problem()};
        } else if (stored->bytes != loaded) {
            out.changedMeanwhile = true;
        } else {
            out.outcome = file.writeRecord(overwrite, record);
        }
        return out;
    }
    int count = file.countRecords();
    if (count == 0) {
        // Record 1 belongs to the password: it is written first, so that the case becomes
        // case 1.
        out.outcome = file.writeRecord(1, passwordForEmpty);
        if (out.outcome.ok) count = 1;
    }
    if (out.outcome.ok) out.outcome = file.writeRecord(count + 1, record);
    if (out.outcome.ok) out.appendedAs = count;
    return out;
}

SaveOutcome appendRecord(const std::string& path, const CaseRecord& record) {
    SaveOutcome out;
    CaseFile file = openCaseFile(FileLock::Exclusive, path);
    if (!file.readable()) {
        out.outcome = {false, file.problem()};
        return out;
    }
    const int count = file.countRecords();
    out.outcome = file.writeRecord(count + 1, record);
    if (out.outcome.ok) out.appendedAs = count;
    return out;
}

ImportOutcome importRecords(const std::string& path, RecordSpool& spool, std::string_view word,
                            const CaseRecord& passwordForEmpty) {
    ImportOutcome out;
    CaseFile file = openCaseFile(FileLock::Exclusive, path);
    if (!file.readable()) {
        out.outcome = {false, file.problem()};
        return out;
    }
    if (file.tooShort()) {
        out.outcome = {false, file.shortProblem()};
        return out;
    }
    const int whole = file.countRecords();
    if (whole >= 1) {
        const std::optional<CaseRecord> first = file.readRecord(1);
        if (!first) {
            out.outcome = {false, file.problem()};
            return out;
        }
        if (!passwordMatches(*first, word)) {
            out.wrongPassword = true;
            out.outcome = {false, file.name() + ": wrong password"};
            return out;
        }
    }
    out.setUp = whole == 0;
    long first = 0;
    out.outcome = file.appendRecords(out.setUp ? &passwordForEmpty : nullptr, spool, first);
    out.firstCase = out.setUp ? 1 : first - 1;
    return out;
}

}  // namespace quorvale
