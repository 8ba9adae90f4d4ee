#pragma once
// `quorvale export` and `quorvale import`: the cases of a case file out to JSON or CSV and in
// again, guarded by the case file's password. Each returns the exit status: 0 done, 1 a wrong or
// missing password or a failure of the system, 2 a usage error or a file that cannot be
// imported.
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorvale {

// The arguments after the subcommand's name; standard input, output and error.
int runExport(const std::vector<std::string>& args);
int runImport(const std::vector<std::string>& args);

// The rows of the command table.
const Command& exportEntry();
const Command& importEntry();

}  // namespace quorvale
