#include "cli/transfer_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "calc/case_transfer.h"
#include "cli/command_line.h"
#include "cli/guarded_cases.h"
#include "cli/password_source.h"
#include "domain/case_file.h"
#include "domain/case_store.h"
#include "domain/password_code.h"
#include "domain/tax_case.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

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

// The most bytes one import reads, and the bound on its memory: the input is read as a stream
// and every case goes to a scratch file as soon as it is checked, so memory holds one line or
// one case (at most 1 MiB) and a few blocks of 1 MiB whatever the size of the input.
constexpr std::uint64_t kMostImportBytes = std::uint64_t{4} << 30;  // 4 GiB

struct ExportArgs {
    std::string format = "json";
    bool redact = false;
    std::string output = "-";
    std::string file = kCaseFileName;
};

int exportCases(const ExportArgs& a) {
    const std::string& format = a.format;
    if (format != "json" && format != "csv")
        throw usageError("--format must be json or csv, not " + format);
    const std::string& path = a.file;
    const std::string& output = a.output;
    if (path.empty() || output.empty()) throw usageError("an empty file name");

    // Nothing waits under the lock: the password is asked for and the output opened first;
    // the records are copied aside under the shared lock, which goes before anything is
    // written.
    const std::string word = obtainPassword(path);
    struct stat caseFile {
    }, target{};
    if (output != "-" && ::stat(path.c_str(), &caseFile) == 0 &&
        ::stat(output.c_str(), &target) == 0 && caseFile.st_dev == target.st_dev &&
        caseFile.st_ino == target.st_ino)
        throw usageError(output + " is the case file itself; export to another file");
    OutputFile out(output);
    if (!out.ok()) throw runFailure(out.problem());
    RecordSpool spool(path);
    if (!spool.ok()) throw runFailure(spool.problem());
    spoolCases(path, word, spool);
    CaseExporter exporter(out.stream(),
                          format == "csv" ? TransferFormat::Csv : TransferFormat::Json, a.redact);
    exporter.begin();
    forEachSpooled(spool, [&](int caseNo, const CaseRecord& r) { exporter.add(caseNo, r); });
    exporter.end();
    if (!out.commit()) throw runFailure(out.problem());
    return kExitDone;
}

struct ImportArgs {
    std::vector<std::string> files;
    std::string file = kCaseFileName;
};

int importCases(const ImportArgs& a) {
    if (a.files.empty()) throw usageError("which file to import? quorvale import FILE");
    if (a.files.size() > 1) throw usageError(unexpectedArgument(a.files[1]));
    const std::string& input = a.files.front();
    const std::string& path = a.file;
    if (path.empty() || input.empty()) throw usageError("an empty file name");

    const std::string word = obtainPassword(path);
    // The word first: a wrong one reads nothing and writes nothing. A missing file is made only
    // once every case is checked.
    {
        CaseFile file = openCaseFile(FileLock::Shared, path, IfMissing::Report);
        if (!file.readable() && !file.missing()) throw runFailure(file.problem());
        if (file.tooShort()) throw runFailure(file.shortProblem() + "; nothing was imported");
        if (file.readable() && file.countRecords() >= 1) {
            CaseRecord first;
            if (!file.readRecords(1, 1, &first)) throw runFailure(file.problem());
            if (!passwordMatches(first, word)) throw runFailure(path + ": wrong password");
        }
    }

    // Every case checked, as it is read, into a scratch file; nothing is held in memory.
    const Stamp now = stampNow();
    // Where standard input stands when it is a regular file, to read it again from there.
    struct stat stdinStat {};
    const off_t startOfInput =
        input == "-" && ::fstat(STDIN_FILENO, &stdinStat) == 0 && S_ISREG(stdinStat.st_mode)
            ? ::lseek(STDIN_FILENO, 0, SEEK_CUR)
            : -1;
    InputFile source(input, kMostImportBytes);
    if (!source.problem().empty()) throw inputError(source.problem());
    RecordSpool spool(path);
    if (!spool.ok()) throw runFailure(spool.problem());
    {
        const std::string shownName = input == "-" ? "standard input" : input;
        std::istream in(&source);
        // A regular file can be read a second time (opened again by its name; standard input
        // from where it stood): JSON is then read by the fast parser, and should that give up,
        // read again from the start by the stream reader. The checks below look at the reading
        // that gave the verdict.
        InputFile* reading = &source;
        std::istream* stream = &in;
        std::unique_ptr<InputFile> second;
        std::unique_ptr<std::istream> secondStream;
        struct stat inputStat {};
        const bool named =
            input != "-" && ::stat(input.c_str(), &inputStat) == 0 && S_ISREG(inputStat.st_mode);
        ReopenInput again;
        if (named || startOfInput >= 0)
            again = [&]() -> std::istream* {
                if (!named && ::lseek(STDIN_FILENO, startOfInput, SEEK_SET) != startOfInput)
                    return nullptr;
                second = std::make_unique<InputFile>(input, kMostImportBytes);
                secondStream = std::make_unique<std::istream>(second.get());
                reading = second.get();
                stream = secondStream.get();
                return stream;
            };
        struct SpoolFull {};
        try {
            readTransferStream(
                in, now,
                [&](const CaseRecord& r) {
                    if (!spool.add(r)) throw SpoolFull{};
                },
                again);
        } catch (const TransferError& e) {
            if (reading->problem().empty())
                throw inputError(shownName + ": " + e.what() + "; nothing was imported");
        } catch (const SpoolFull&) {
            throw runFailure(spool.problem() + "; nothing was imported");
        }
        // The input ended early: too large, cut short, unreadable.
        if (!reading->problem().empty())
            throw reading->tooLarge() ? inputError(reading->problem() + "; nothing was imported")
                                      : runFailure(reading->problem() + "; nothing was imported");
        if (stream->bad())
            throw runFailure(cannotRead(shownName, lastSystemReason()) + "; nothing was imported");
    }

    // Under the file's exclusive lock: set up when empty, checked again otherwise, then all
    // appended at once.
    TaxCase held;
    held.stampDate = now.date;
    held.stampTime = now.time;
    const ImportOutcome done = importRecords(path, spool, word, passwordRecord(held, word));
    if (!done.outcome.ok)
        throw runFailure(done.outcome.problem +
                         (done.wrongPassword ? "" : "; nothing was imported"));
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
    return kExitDone;
}

}  // namespace

const Command& exportEntry() {
    static const Command command = [] {
        Command c;
        c.name = "export";
        c.summary = "every case of the case file as JSON or CSV, with its derived lines";
        c.description =
            R"(Writes every case of the case file, in file order, with the lines the program
derives for it. In CSV a text cell that begins with = + - @, a tab, a carriage
return or an apostrophe gets a leading apostrophe, so that a spreadsheet does
not evaluate it; import takes it off again, so every text comes back as it was.
)";
        c.footer = R"(The password comes from QUORVALE_PASSWORD, or is asked on the terminal.
)";
        c.options = {
            choiceOption("--format", &ExportArgs::format, {"json", "csv"},
                         "JSON (the default): {\"format\": \"quorvale-cases\", \"version\": 1, "
                         "\"cases\": [...]}; CSV: one header row, then one row per case "
                         "(RFC 4180, UTF-8)"),
            flagOption("--redact", &ExportArgs::redact,
                       "write names and social security numbers as empty texts"),
            valueOption("--output", "FILE", &ExportArgs::output,
                        "write to FILE (mode 0600) instead of standard output: written beside "
                        "FILE and put in its place when complete; never through another user's "
                        "link; a pipe only once it has a reader (3 s)",
                        Values::Files),
            valueOption("--file", "PATH", &ExportArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
        };
        c.options.front().brief = "JSON (the default) or CSV";
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<ExportArgs>(exportEntry(), args, io,
                                         [](const ExportArgs& a, CommandIo&) {
                                             // A file limit or a full disk must come back as an
                                             // error, not end the command part-way.
                                             std::signal(SIGXFSZ, SIG_IGN);
                                             return exportCases(a);
                                         });
        };
        return c;
    }();
    return command;
}

const Command& importEntry() {
    static const Command command = [] {
        Command c;
        c.name = "import";
        c.summary = "appends the cases of an export to the case file, each checked first";
        c.description =
            R"(Appends the cases of FILE (JSON or CSV as export writes them; - is standard
input) to the case file. A missing or empty case file is created with the
password set up. Every case is checked first; one fault and nothing is written.
caseNumber and the derived lines are ignored. The cases land all at once: an
import stopped at any moment leaves the old cases, which the next run restores.
A CSV line or record, or a JSON case, may take at most 1 MiB, and the whole
input at most 4 GiB (status 2 beyond); memory stays within about 16 MiB.
)";
        c.footer = R"(The password comes from QUORVALE_PASSWORD, or is asked on the terminal.
)";
        c.options = {
            positionalArguments("FILE", &ImportArgs::files,
                                "the cases to import (JSON or CSV); - is standard input"),
            valueOption("--file", "PATH", &ImportArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
        };
        c.options.front().required = true;
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<ImportArgs>(importEntry(), args, io,
                                         [](const ImportArgs& a, CommandIo&) {
                                             std::signal(SIGXFSZ, SIG_IGN);
                                             return importCases(a);
                                         });
        };
        return c;
    }();
    return command;
}

int runExport(const std::vector<std::string>& args) {
    CommandIo io{std::cin, std::cout, std::cerr};
    return runReported(exportEntry(), args, io);
}

int runImport(const std::vector<std::string>& args) {
    CommandIo io{std::cin, std::cout, std::cerr};
    return runReported(importEntry(), args, io);
}

}  // namespace quorvale
