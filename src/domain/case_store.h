#pragma once
// The operations on the case file that the screens and the tools share: the password set-up,
// the save of a case (an overwrite only of a record unchanged since it was loaded, else an
// append), and the import of many cases at once, all or nothing. Each opens the file at its
// path under the rules of case_file.h, locks it, works and closes it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/case_file.h"

namespace quorvale {

// The password set-up writes record 1, and only into an empty file: another run may have set
// up its password meanwhile, and that one stays.
enum class SetUpResult { Done, SetUpMeanwhile, Failed };
struct SetUpOutcome {
    SetUpResult result = SetUpResult::Done;
    std::string problem;  // when Failed
};
SetUpOutcome setUpPassword(const std::string& path, const CaseRecord& password);

// A save: `overwrite` above 1 writes over that record, provided it still holds `loaded` (the
// bytes it was loaded from); any other value appends, writing `passwordForEmpty` as record 1
// first when the file is empty.
struct SaveOutcome {
    FileOutcome outcome;
    bool changedMeanwhile = false;  // the record was changed by another run; nothing written
    int appendedAs = 0;             // the case number of an append
};
SaveOutcome saveRecord(const std::string& path, const CaseRecord& record, int overwrite,
                       const std::array<std::uint8_t, kRecordLength>& loaded,
                       const CaseRecord& passwordForEmpty);

// Appends one record at the end; `appendedAs` is its case number.
SaveOutcome appendRecord(const std::string& path, const CaseRecord& record);

// An import: under the exclusive lock, record 1 must accept `word` (or the file is empty and
// gets `passwordForEmpty` first), the record limit must leave room for all, and then every
// record of the spool is appended all or nothing (CaseFile::appendRecords).
struct ImportOutcome {
    FileOutcome outcome;
    bool wrongPassword = false;
    bool setUp = false;  // the file was empty and the password record was written first
    long firstCase = 0;  // the case number of the first record of the spool
};
ImportOutcome importRecords(const std::string& path, RecordSpool& spool, std::string_view word,
                            const CaseRecord& passwordForEmpty);

}  // namespace quorvale
