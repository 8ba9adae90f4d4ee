#include "cli/transfer_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "calc/case_transfer.h"
#include "cli/password_source.h"
#include "domain/case_file.h"
#include "domain/case_store.h"
#include "domain/password_code.h"
#include "domain/tax_case.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A fault that ends the command with its status; the message goes to standard error.
struct Stop {
    int status;
    std::string message;
    bool refusedFile = false;  // a file that cannot be imported, not a usage error
};

std::string obtainWord(const std::string& path) {
    std::string problem;
    const std::optional<std::string> word = obtainPassword(path, problem);
    if (!word) throw Stop{kFailed, problem};
    return *word;
}

// The stamp of this moment, as a save makes it.
Stamp stampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return stampFor(date, time);
}

// The arguments of a subcommand: options with a value (`--name VALUE` or `--name=VALUE`),
// flags, and plain arguments.
struct Parsed {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> plain;
    bool help = false;
};

Parsed parseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                 const std::vector<std::string>& flags) {
    Parsed p;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (name == "--help" || name == "-h") {
            p.help = true;
            continue;
        }
        if (name == "-" || name.rfind("-", 0) != 0) {
            p.plain.push_back(name);
            continue;
        }
        std::optional<std::string> value;
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        const bool isValued = std::find(valued.begin(), valued.end(), name) != valued.end();
        const bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
        if (!isValued && !isFlag) throw Stop{kUsage, "unknown option " + args[i]};
        if (isFlag) {
            if (value) throw Stop{kUsage, "option " + name + " takes no value"};
            p.options.emplace_back(name, "");
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) throw Stop{kUsage, "option " + name + " needs a value"};
            value = args[++i];
        }
        p.options.emplace_back(name, *value);
    }
    return p;
}

std::optional<std::string> option(const Parsed& p, const std::string& name) {
    std::optional<std::string> found;
    for (const auto& [n, v] : p.options)
        if (n == name) found = v;  // the last one given wins
    return found;
}

int report(const char* command, const Stop& stop) {
    std::cerr << "quorvale " << command << ": " << stop.message << "\n";
    if (stop.status == kUsage && !stop.refusedFile)
        std::cerr << "Try 'quorvale " << command << " --help'.\n";
    return stop.status;
}

// The most bytes one import reads, and the bound on its memory: the input is read as a stream
// and every case goes to a scratch file as soon as it is checked, so memory holds one line or
// one case (at most 1 MiB) and a few blocks of 1 MiB whatever the size of the input.
constexpr std::uint64_t kMostImportBytes = std::uint64_t{4} << 30;  // 4 GiB

int exportCases(const std::vector<std::string>& args) {
    const Parsed p = parseArgs(args, {"--format", "--output", "--file"}, {"--redact"});
    if (p.help) {
        std::cout << exportUsage();
        return kDone;
    }
    if (!p.plain.empty()) throw Stop{kUsage, "unexpected argument " + p.plain.front()};
    const std::string format = option(p, "--format").value_or("json");
    if (format != "json" && format != "csv")
        throw Stop{kUsage, "--format must be json or csv, not " + format};
    const std::string path = option(p, "--file").value_or(kCaseFileName);
    const std::string output = option(p, "--output").value_or("-");
    if (path.empty() || output.empty()) throw Stop{kUsage, "an empty file name"};

    // Nothing waits under the lock: the password is asked for and the output opened first;
    // the records are copied aside under the shared lock, which goes before anything is
    // written.
    const std::string word = obtainWord(path);
    struct stat caseFile {
    }, target{};
    if (output != "-" && ::stat(path.c_str(), &caseFile) == 0 &&
        ::stat(output.c_str(), &target) == 0 && caseFile.st_dev == target.st_dev &&
        caseFile.st_ino == target.st_ino)
        throw Stop{kUsage, output + " is the case file itself; export to another file"};
    OutputFile out(output);
    if (!out.ok()) throw Stop{kFailed, out.problem()};
    RecordSpool spool(path);
    if (!spool.ok()) throw Stop{kFailed, spool.problem()};
    {
        CaseFile file = openCaseFile(FileLock::Shared, path, IfMissing::Report);
        if (!file.readable()) throw Stop{kFailed, file.problem()};
        const int records = file.countRecords();
        if (records >= 1) {
            CaseRecord first;
            if (!file.readRecords(1, 1, &first)) throw Stop{kFailed, file.problem()};
            if (!passwordMatches(first, word)) throw Stop{kFailed, path + ": wrong password"};
        }
        std::vector<CaseRecord> block(static_cast<std::size_t>(RecordSpool::kBlockRecords));
        for (long n = 2; n <= records; n += RecordSpool::kBlockRecords) {
            const long count = std::min<long>(RecordSpool::kBlockRecords, records - n + 1);
            if (!file.readRecords(static_cast<int>(n), static_cast<int>(count), block.data()))
                throw Stop{kFailed, file.problem()};
            for (long i = 0; i < count; ++i)
                if (!spool.add(block[static_cast<std::size_t>(i)]))
                    throw Stop{kFailed, spool.problem()};
        }
        if (!spool.flush()) throw Stop{kFailed, spool.problem()};
    }
    CaseExporter exporter(out.stream(),
                          format == "csv" ? TransferFormat::Csv : TransferFormat::Json,
                          option(p, "--redact").has_value());
    exporter.begin();
    std::vector<CaseRecord> block(static_cast<std::size_t>(RecordSpool::kBlockRecords));
    for (long n = 0; n < spool.count(); n += RecordSpool::kBlockRecords) {
        const long count = std::min(RecordSpool::kBlockRecords, spool.count() - n);
        if (!spool.read(n, count, block.data())) throw Stop{kFailed, spool.problem()};
        for (long i = 0; i < count; ++i)
            exporter.add(static_cast<int>(n + i + 1), block[static_cast<std::size_t>(i)]);
    }
    exporter.end();
    if (!out.commit()) throw Stop{kFailed, out.problem()};
    return kDone;
}

int importCases(const std::vector<std::string>& args) {
    const Parsed p = parseArgs(args, {"--file"}, {});
    if (p.help) {
        std::cout << importUsage();
        return kDone;
    }
    if (p.plain.empty()) throw Stop{kUsage, "which file to import? quorvale import FILE"};
    if (p.plain.size() > 1) throw Stop{kUsage, "unexpected argument " + p.plain[1]};
    const std::string input = p.plain.front();
    const std::string path = option(p, "--file").value_or(kCaseFileName);
    if (path.empty() || input.empty()) throw Stop{kUsage, "an empty file name"};

    const std::string word = obtainWord(path);
    // The word first: a wrong one reads nothing and writes nothing. A missing file is made only
    // once every case is checked.
    {
        CaseFile file = openCaseFile(FileLock::Shared, path, IfMissing::Report);
        if (!file.readable() && !file.missing()) throw Stop{kFailed, file.problem()};
        if (file.tooShort()) throw Stop{kFailed, file.shortProblem() + "; nothing was imported"};
        if (file.readable() && file.countRecords() >= 1) {
            CaseRecord first;
            if (!file.readRecords(1, 1, &first)) throw Stop{kFailed, file.problem()};
            if (!passwordMatches(first, word)) throw Stop{kFailed, path + ": wrong password"};
        }
    }

    // Every case checked, as it is read, into a scratch file; nothing is held in memory.
    const Stamp now = stampNow();
    InputFile source(input, kMostImportBytes);
    if (!source.problem().empty()) throw Stop{kUsage, source.problem()};
    RecordSpool spool(path);
    if (!spool.ok()) throw Stop{kFailed, spool.problem()};
    {
        const std::string shownName = input == "-" ? "standard input" : input;
        std::istream in(&source);
        struct SpoolFull {};
        try {
            readTransferStream(in, now, [&](const CaseRecord& r) {
                if (!spool.add(r)) throw SpoolFull{};
            });
        } catch (const TransferError& e) {
            if (source.problem().empty())
                throw Stop{kUsage, shownName + ": " + e.what() + "; nothing was imported", true};
        } catch (const SpoolFull&) {
            throw Stop{kFailed, spool.problem() + "; nothing was imported"};
        }
        // The input ended early: too large, cut short, unreadable.
        if (!source.problem().empty())
            throw Stop{source.tooLarge() ? kUsage : kFailed,
                       source.problem() + "; nothing was imported", true};
        if (in.bad()) throw Stop{kFailed, shownName + " cannot be read; nothing was imported"};
    }

    // Under the file's exclusive lock: set up when empty, checked again otherwise, then all
    // appended at once.
    TaxCase held;
    held.stampDate = now.date;
    held.stampTime = now.time;
    const ImportOutcome done = importRecords(path, spool, word, passwordRecord(held, word));
    if (!done.outcome.ok)
        throw Stop{kFailed,
                   done.outcome.problem + (done.wrongPassword ? "" : "; nothing was imported")};
    const long cases = spool.count();
    const long first = done.firstCase;
    if (cases == 0) {
        std::cout << "No cases to import; " << path
                  << (done.setUp ? " is set up with the password" : " is unchanged") << ".\n";
    } else {
        std::cout << cases << (cases == 1 ? " case" : " cases") << " imported into " << path
                  << (done.setUp ? " (new, with the password set up)" : "") << " as case " << first;
        if (cases > 1) std::cout << " to " << first + cases - 1;
        std::cout << ".\n";
    }
    return kDone;
}

}  // namespace

std::string exportUsage() {
    return R"(Usage: quorvale export [--format json|csv] [--redact] [--output FILE]
                       [--file PATH]

Writes every case of the case file, in file order, with the lines the program
derives for it.

  --format json|csv  JSON (the default): {"format": "quorvale-cases",
                     "version": 1, "cases": [...]}; CSV: one header row, then
                     one row per case (RFC 4180, UTF-8)
  --redact           write names and social security numbers as empty texts
  --output FILE      write to FILE (mode 0600) instead of standard output: written
                     beside FILE and put in its place when complete; never through
                     another user's link; a pipe only once it has a reader (3 s)
  --file PATH        the case file (default TAXCASES in the current folder)

The password comes from QUORVALE_PASSWORD, or is asked on the terminal.
)";
}

std::string importUsage() {
    return R"(Usage: quorvale import FILE [--file PATH]

Appends the cases of FILE (JSON or CSV as export writes them; - is standard
input) to the case file. A missing or empty case file is created with the
password set up. Every case is checked first; one fault and nothing is written.
caseNumber and the derived lines are ignored. The cases land all at once: an
import stopped at any moment leaves the old cases, which the next run restores.
A CSV line or record, or a JSON case, may take at most 1 MiB, and the whole
input at most 4 GiB (status 2 beyond); memory stays within about 16 MiB.

  --file PATH        the case file (default TAXCASES in the current folder)

The password comes from QUORVALE_PASSWORD, or is asked on the terminal.
)";
}

int runExport(const std::vector<std::string>& args) {
    // A file limit or a full disk must come back as an error, not end the command part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return exportCases(args);
    } catch (const Stop& stop) {
        return report("export", stop);
    } catch (const std::exception& e) {
        return report("export", Stop{kFailed, e.what()});
    }
}

int runImport(const std::vector<std::string>& args) {
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return importCases(args);
    } catch (const Stop& stop) {
        return report("import", stop);
    } catch (const std::exception& e) {
        return report("import", Stop{kFailed, e.what()});
    }
}

}  // namespace quorvale
