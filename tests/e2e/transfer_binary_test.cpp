// `quorvale export` and `quorvale import` run as the built program: round trips of whole case
// files, the password, and files that are refused with the case file left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "domain/case_file.h"
#include "domain/password_code.h"
#include "domain/tax_case.h"
#include "e2e/binary_run.h"
#include "screens/store/store_fixtures.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `quorvale ARGS` in the current folder with QUORVALE_PASSWORD set to `password` (unset
// when empty) and standard input from /dev/null, so that no terminal can be asked.
ToolRun tool(const std::vector<std::string>& args, std::optional<std::string> password) {
    ProgramIo io;
    io.out = "tool.out";
    io.err = "tool.err";
    if (password) {
        io.set.push_back("QUORVALE_PASSWORD=" + *password);
    } else {
        io.unset.push_back("QUORVALE_PASSWORD");
    }
    ToolRun run;
    run.status = runProgram(args, io).status;
    run.out = readFile("tool.out");
    run.err = readFile("tool.err");
    std::filesystem::remove("tool.out");
    std::filesystem::remove("tool.err");
    return run;
}

std::string passwordBytes(const std::string& word) {
    TaxCase held;
    held.stampDate = "01-02-90";
    held.stampTime = " 8:15 AM";
    return bytesOf(passwordRecord(held, word));
}

TaxCase filled(const std::string& name, int status, float persons, std::vector<float> amounts) {
    return storedCaseWith(name, static_cast<float>(status), persons, amounts);
}

// The case files of the round trips.
struct CaseFileImage {
    const char* what;
    std::string bytes;
};

std::vector<CaseFileImage> caseFiles() {
    std::vector<CaseFileImage> out;
    const std::string pw = passwordBytes("SECRET1");
    const auto image = [&](const std::vector<TaxCase>& cases) {
        std::string bytes = pw;
        for (const TaxCase& tc : cases) bytes += bytesOf(recordFromCase(tc));
        return bytes;
    };
    out.push_back(
        {"every status", image({filled("JOHN DOE", 1, 2, {52000, 120, 0, 0, 0, 2000}),
                                filled("MARY ROE", 2, 1, {31000}),
                                filled("SAM POE", 3, 1, {88000, 0, 0, 0, 0, 0, 900, 3000, 6000}),
                                filled("ALEX LOW", 4, 3, {46000, 0, 0, 0, 0, 0, 0, 0, 0, 250})})});
    std::vector<TaxCase> glyphs = {filled("\x80\x81\x82\x83\x84 \x9A\xA5\xB0\xB1\xB2", 2, 1, {1}),
                                   filled("\xC9\xCD\xBB\xBA\xC8\xBC\xE0\xE1\xE2\xE3", 1, 2, {2}),
                                   filled("\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC"
                                          "\xFD\xFE\xFF",
                                          4, 1, {3})};
    glyphs[1].socialSecurityNo = "\x9B\x9C\x9D-\xAB\xAC-\xAD\xAE\xAF";
    out.push_back({"code page 437 glyphs above 127", image(glyphs)});
    out.push_back({"negative amounts and fractions",
                   image({filled("LOSSES", 2, 1, {-5000.5f, 0.25f, -3000, -1500, -0.0f, -1e7f}),
                          filled("CENTS", 1, 4,
                                 {33333.33f, 7.07f, 0.1f, 0, 99999992, 0, 5001.5f, 1, 1, 19.9f, 1,
                                  1, 1, 999.99f, 1e-7f})})});
    std::mt19937 random(1000);
    std::vector<TaxCase> many;
    for (int k = 1; k <= 1000; ++k) {
        const int status = 1 + k % 4;
        std::vector<float> amounts;
        for (int i = 0; i < 15; ++i)
            amounts.push_back(static_cast<float>(static_cast<int>(random() % 2000001) - 500000) /
                              (random() % 4 == 0 ? 100.0f : 1.0f));
        TaxCase tc = filled("CASE " + std::to_string(k), status,
                            static_cast<float>(2 + random() % 29), amounts);
        tc.socialSecurityNo = std::to_string(100000000 + k * 4099);
        many.push_back(tc);
    }
    out.push_back({"1,000 cases", image(many)});
    return out;
}

TEST(TransferBinary, ExportThenImportGivesTheRecordsBackByteForByte) {
    for (const CaseFileImage& image : caseFiles()) {
        for (const std::string format : {"json", "csv"}) {
            SCOPED_TRACE(std::string(image.what) + " through " + format);
            TempDir dir;
            std::filesystem::create_directory("old");
            std::filesystem::create_directory("new");
            writeFile("old/TAXCASES", image.bytes);
            const ToolRun out = tool({"export", "--file", "old/TAXCASES", "--format", format,
                                      "--output", "cases." + format},
                                     "secret1");
            ASSERT_EQ(out.status, 0) << out.err;
            EXPECT_EQ(out.out, "");
            EXPECT_EQ(readFile("old/TAXCASES"), image.bytes);
            // The new folder's file holds the same password record.
            writeFile("new/TAXCASES", image.bytes.substr(0, kRecordLength));
            const ToolRun in =
                tool({"import", "cases." + format, "--file", "new/TAXCASES"}, "SECRET1");
            ASSERT_EQ(in.status, 0) << in.err;
            const std::string back = readFile("new/TAXCASES");
            ASSERT_EQ(back.size(), image.bytes.size());
            for (std::size_t at = kRecordLength; at < back.size(); at += kRecordLength)
                ASSERT_EQ(back.substr(at, kRecordLength), image.bytes.substr(at, kRecordLength))
                    << "record " << at / kRecordLength + 1;
            const long cases = static_cast<long>(back.size() / kRecordLength) - 1;
            EXPECT_EQ(in.out, std::to_string(cases) + (cases == 1 ? " case" : " cases") +
                                  " imported into new/TAXCASES as case 1 to " +
                                  std::to_string(cases) + ".\n");
        }
    }
}

TEST(TransferBinary, ImportIntoAMissingFileSetsItUpWithThePassword) {
    TempDir dir;
    TaxCase john = storedCase("JOHN DOE", 2, 52000);
    john.exemptionPersons = 1;
    writeCaseFile({john}, "SECRET1");
    ASSERT_EQ(tool({"export", "--output", "cases.json"}, "secret1").status, 0);
    std::filesystem::create_directory("moved");
    const ToolRun in = tool({"import", "cases.json", "--file", "moved/TAXCASES"}, "SECRET1");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out,
              "1 case imported into moved/TAXCASES (new, with the password set up) as case 1.\n");
    // An empty case file is set up the same way.
    writeFile("empty", "");
    const ToolRun intoEmpty = tool({"import", "cases.json", "--file", "empty"}, "SECRET1");
    EXPECT_EQ(intoEmpty.status, 0) << intoEmpty.err;
    EXPECT_EQ(readFile("empty").size(), 2u * kRecordLength);
    const std::string moved = readFile("moved/TAXCASES");
    ASSERT_EQ(moved.size(), 2u * kRecordLength);
    EXPECT_EQ(moved.substr(kRecordLength), storedRecord(2));
    CaseRecord first;
    std::memcpy(first.bytes.data(), moved.data(), kRecordLength);
    const std::string encoded = encodePassword("SECRET1");
    EXPECT_EQ(nameField(first), encoded + std::string(kNameWidth - encoded.size(), ' '));
    EXPECT_TRUE(passwordMatches(first, "SECRET1"));
    struct stat st {};
    ASSERT_EQ(::stat("moved/TAXCASES", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The program opens it with that word and calls the case up.
    std::filesystem::current_path("moved");
    writeFile("keys", "{Enter}{Esc}SECRET1{Enter}1{Enter}{F1}NN ");
    ASSERT_EQ(quorvale({"--keys", "keys", "--snapshots", "snaps"}).status, 0);
    const std::vector<Snapshot> snaps = readSnapshots("snaps");
    ASSERT_FALSE(snaps.empty());
    EXPECT_EQ(snaps.back().context, 2000);
    EXPECT_TRUE(rowHas(snaps.back(), 2, "JOHN DOE 123-45-6789")) << snaps.back().text[1];
    EXPECT_TRUE(rowHas(snaps.back(), 4, "52,000")) << snaps.back().text[3];
    std::filesystem::current_path("..");
}

TEST(TransferBinary, AWrongOrMissingPasswordReadsNothingAndWritesNothing) {
    TempDir dir;
    writeCaseFile({storedCase("JOHN DOE", 2, 52000)}, "SECRET1");
    const std::string before = readFile(kCaseFileName);
    writeFile("cases.csv", "filingStatus,exemptionPersons\r\n2,1\r\n");
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> password;
        std::string message;
    } runs[] = {
        {{"export"}, "OPENSAFE", "quorvale export: TAXCASES: wrong password\n"},
        {{"export", "--output", "out.json"},
         "SECRET",
         "quorvale export: TAXCASES: wrong password\n"},
        {{"export"},
         std::nullopt,
         "quorvale export: no password: set QUORVALE_PASSWORD, or run from a terminal to be "
         "asked\n"},
        {{"export"}, "SECRET1XX", "quorvale export: a password has at most eight characters\n"},
        {{"import", "cases.csv"}, "OPENSAFE", "quorvale import: TAXCASES: wrong password\n"},
        {{"import", "cases.csv"},
         std::nullopt,
         "quorvale import: no password: set QUORVALE_PASSWORD, or run from a terminal to be "
         "asked\n"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.args.front() + " " + r.password.value_or("(none)"));
        const ToolRun run = tool(r.args, r.password);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, r.message);
        EXPECT_EQ(readFile(kCaseFileName), before);
        EXPECT_FALSE(std::filesystem::exists("out.json"));
    }
    // Letters fold to upper case, as the password field folds them.
    EXPECT_EQ(tool({"export"}, "Secret1").status, 0);
}

TEST(TransferBinary, AFaultyFileIsRefusedNamingTheCaseAndFieldAndChangesNothing) {
    TempDir dir;
    writeCaseFile({storedCase("JOHN DOE", 2, 52000)});
    const std::string before = readFile(kCaseFileName);
    const std::string header = "taxpayerName,filingStatus,wages,exemptionPersons\r\n";
    const std::string good = R"({"filingStatus": 2, "exemptionPersons": 1})";
    const struct {
        const char* what;
        std::string file;
        std::string content;
        std::string message;
    } cases[] = {
        {"a malformed row", "rows.csv", header + "A,2,1,1\r\nB,2,\"1,1\r\n",
         "rows.csv: malformed CSV at line 3: "},
        {"an unknown field", "cases.json",
         R"({"format": "quorvale-cases", "version": 1, "cases": [)" + good + ", " +
             R"({"filingStatus": 2, "exemptionPersons": 1, "wagez": 1}]})",
         "cases.json: case 2, field \"wagez\": unknown field; nothing was imported\n"},
        {"a status of 5", "status.csv", header + "A,2,1,1\r\nB,2,1,1\r\nC,5,1,1\r\n",
         "status.csv: case 3 (line 4), field filingStatus: \"5\" is not a filing status"},
        {"a name of 28 characters", "name.json",
         R"({"format": "quorvale-cases", "version": 1, "cases": [)"
         R"({"taxpayerName": "ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "filingStatus": 2, )"
         R"("exemptionPersons": 1}]})",
         "name.json: case 1, field taxpayerName: the text has 28 characters, at most 27 fit; "
         "nothing was imported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.file, c.content);
        const ToolRun run = tool({"import", c.file}, "OPENSAFE");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("quorvale import: " + c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find("--help"), std::string::npos) << "not a usage error";
        EXPECT_EQ(readFile(kCaseFileName), before);
        // Nor is a missing case file created.
        const ToolRun elsewhere = tool({"import", c.file, "--file", "none/TAXCASES"}, "OPENSAFE");
        EXPECT_EQ(elsewhere.status, 2);
        EXPECT_FALSE(std::filesystem::exists("none"));
        std::filesystem::create_directory("none");
        EXPECT_EQ(tool({"import", c.file, "--file", "none/TAXCASES"}, "OPENSAFE").status, 2);
        EXPECT_FALSE(std::filesystem::exists("none/TAXCASES"));
        std::filesystem::remove("none");
    }
}

// A regular file (named, or as standard input) is read by the fast parser, a pipe by the
// stream reader alone: the same cases land, and a fault late in a large file gets the same
// message and status.
TEST(TransferBinary, ALargeJsonFileImportsAsThroughAPipe) {
    TempDir dir;
    std::string sound = R"({"format": "quorvale-cases", "version": 1, "cases": [)";
    for (int k = 1; k <= 20000; ++k)
        sound += std::string(k > 1 ? ",\n  " : "\n  ") + R"({"taxpayerName": "CASE )" +
                 std::to_string(k) + R"(", "filingStatus": )" + std::to_string(1 + k % 4) +
                 R"(, "wages": )" + std::to_string(k * 7) + "." + std::to_string(k % 100) +
                 R"(, "exemptionPersons": )" + std::to_string(2 + k % 5) + "}";
    sound += "\n]}\n";
    std::string faulty = sound;
    faulty.replace(faulty.find("\"CASE 19000\", \"filingStatus\": 1"), 31,
                   "\"CASE 19000\", \"filingStatus\": 9");
    struct Imported {
        int status = -1;
        std::string out, err, records;  // the message with the input's name taken off
    };
    // `how`: "named", "stdin" (from the file) or "pipe".
    const auto import = [](const std::string& content, const std::string& how) {
        writeFile("cases.json", content);
        ProgramIo io;
        io.in = how == "pipe" ? "pipe.json" : how == "stdin" ? "cases.json" : "/dev/null";
        io.out = "run.out";
        io.err = "run.err";
        io.set.push_back("QUORVALE_PASSWORD=OPENSAFE");
        std::thread writer;
        if (how == "pipe") {
            EXPECT_EQ(::mkfifo("pipe.json", 0600), 0);
            writer = std::thread(
                [&] { std::ofstream(std::string("pipe.json"), std::ios::binary) << content; });
        }
        Imported run;
        run.status = runProgram({"import", how == "named" ? "cases.json" : "-"}, io).status;
        if (writer.joinable()) writer.join();
        std::filesystem::remove("pipe.json");
        run.out = readFile("run.out");
        run.err = readFile("run.err");
        const std::string name = how == "named" ? "cases.json" : "standard input";
        const std::size_t at = run.err.find(name);
        if (at != std::string::npos) run.err.erase(at, name.size());
        if (std::filesystem::exists(kCaseFileName)) {
            run.records = readFile(kCaseFileName).substr(kRecordLength);
            std::filesystem::remove(kCaseFileName);
        }
        return run;
    };
    // The pipe's reader stops at the fault; the rest of what the writer has cannot go.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const auto& [what, content] : {std::pair{"sound", sound}, std::pair{"faulty", faulty}}) {
        const Imported piped = import(content, "pipe");
        if (content == sound) {
            EXPECT_EQ(piped.status, 0);
            EXPECT_EQ(piped.records.size(), 20000u * kRecordLength);
        } else {
            EXPECT_EQ(piped.status, 2);
            EXPECT_NE(piped.err.find("case 19000, field filingStatus: 9 is not a filing status"),
                      std::string::npos)
                << piped.err;
        }
        for (const char* how : {"named", "stdin"}) {
            SCOPED_TRACE(std::string(what) + ", " + how);
            const Imported run = import(content, how);
            EXPECT_EQ(run.status, piped.status);
            EXPECT_EQ(run.out, piped.out);
            EXPECT_EQ(run.err, piped.err);
            EXPECT_EQ(run.records, piped.records);
        }
    }
    std::signal(SIGPIPE, previous);
}

TEST(TransferBinary, UsageErrorsAndTheHelpTexts) {
    TempDir dir;
    writeCaseFile({});
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } runs[] = {
        {{"export", "--format", "xml"},
         2,
         "quorvale export: --format must be json or csv, not xml\n"},
        {{"export", "--bogus"}, 2, "quorvale export: unknown option --bogus\n"},
        {{"export", "--output"}, 2, "quorvale export: --output needs a value\n"},
        {{"import"}, 2, "quorvale import: which file to import? quorvale import FILE\n"},
        {{"import", "missing.json"},
         2,
         "quorvale import: cannot open missing.json: No such file or directory\n"},
        {{"export", "--output", "TAXCASES"},
         2,
         "quorvale export: TAXCASES is the case file itself; export to another file\n"},
        {{"export", "--file", "nowhere/TAXCASES"},
         1,
         "quorvale export: cannot open nowhere/TAXCASES: No such file or directory\n"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.args.back());
        const ToolRun run = tool(r.args, "OPENSAFE");
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.err.rfind(r.err, 0), 0u) << run.err;
    }
    const ToolRun help = tool({"export", "--help"}, std::nullopt);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: quorvale export [--format json|csv]", 0), 0u);
    const ToolRun main = tool({"--help"}, std::nullopt);
    EXPECT_NE(main.out.find("quorvale import FILE [--file PATH]"), std::string::npos);
}

TEST(TransferBinary, AnExportToAFileIsPrivateAndReplacesItOnlyWhenComplete) {
    TempDir dir;
    writeCaseFile({storedCase("JOHN DOE", 2, 52000)});
    writeFile("cases.json", "older backup");
    ASSERT_EQ(tool({"export", "--output", "cases.json", "--redact"}, "OPENSAFE").status, 0);
    const std::string json = readFile("cases.json");
    EXPECT_EQ(json.rfind("{\"format\": \"quorvale-cases\", \"version\": 1, \"cases\": [\n", 0), 0u);
    EXPECT_EQ(json.find("JOHN"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat("cases.json", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link is written through, not replaced.
    std::filesystem::create_symlink("cases.json", "link.csv");
    const ToolRun throughLink =
        tool({"export", "--output", "link.csv", "--format", "csv"}, "OPENSAFE");
    EXPECT_EQ(throughLink.status, 0) << throughLink.err;
    EXPECT_TRUE(std::filesystem::is_symlink("link.csv"));
    EXPECT_EQ(readFile("cases.json").rfind("caseNumber,taxpayerName,", 0), 0u);
    std::filesystem::remove("link.csv");
    // Nothing is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, 2);  // TAXCASES and cases.json
}

}  // namespace
}  // namespace quorvale::testing
