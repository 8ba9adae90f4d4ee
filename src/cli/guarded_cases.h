#pragma once
// The password-guarded reading of a case file that the tools share: the file open under its
// shared lock with the word checked on record 1, and its cases copied aside to a private scratch
// file so that nothing is formatted or written while the lock is held.
#include <functional>
#include <string>

#include "domain/case_file.h"

namespace quorvale {

// The case file open under its shared lock with the password checked on its first record;
// `records` is its count of records. A missing file, one that cannot be read and a wrong word
// are failures of the run (status 1).
CaseFile openGuarded(const std::string& path, const std::string& word, int& records);

// Every case of the file (records 2 on) copied into `spool` under the shared lock, which is let
// go before this returns.
void spoolCases(const std::string& path, const std::string& word, RecordSpool& spool);

// Each case of the spool in order, with its case number (from 1).
void forEachSpooled(RecordSpool& spool,
                    const std::function<void(int caseNo, const CaseRecord& record)>& take);

}  // namespace quorvale
