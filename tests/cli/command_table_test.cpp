// The one command line: every command (the program and each subcommand) takes -h, --opt=value
// as --opt value, names an unknown option with status 2, words each kind of failure alike, and
// gives one version everywhere.
#include "cli/command_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/command_line.h"
#include "cli/options.h"
#include "screens/store/store_fixtures.h"
#include "support/program_run.h"

namespace quorvale::testing {
namespace {

struct Ran {
    int status;
    std::string out, err;
};

// Runs quorvale with the arguments in the current folder, with the case file's password.
Ran run(const std::vector<std::string>& args) {
    ProgramIo io;
    io.out = "out.txt";
    io.err = "err.txt";
    io.set = {"QUORVALE_PASSWORD=OPENSAFE"};
    const int status = runProgram(args, io).status;
    return {status, readFile("out.txt"), readFile("err.txt")};
}

std::vector<std::string> with(std::string command, std::vector<std::string> args) {
    if (!command.empty()) args.insert(args.begin(), command);
    return args;
}

const std::string kVersion = std::string("quorvale ") + QUORVALE_PROJECT_VERSION;

// A folder with a case file of one case, a CSV file of one case and a TAXSIM file of one row.
class CommandTable : public ::testing::Test {
protected:
    void SetUp() override {
        TaxCase one = storedCase("JOHN DOE", 2, 30000);
        one.exemptionPersons = 1;
        writeCaseFile({one});
        writeFile("cases.csv",
                  "taxpayerName,filingStatus,wages,exemptionPersons\r\nA,2,1000,1\r\n");
        writeFile("rows.csv", "taxsimid,year,mstat,pwages\n1,1990,1,20000\n");
        writeFile("empty.keys", "");
    }
    TempDir dir_;
};

const char* const kCommands[] = {"", "taxsim", "whatif", "export", "import"};

TEST_F(CommandTable, EveryCommandTakesHelpAndVersionAndNamesAnUnknownOption) {
    for (const std::string command : kCommands) {
        SCOPED_TRACE("quorvale " + command);
        const std::string name = command.empty() ? "quorvale" : "quorvale " + command;
        const Ran shortHelp = run(with(command, {"-h"}));
        EXPECT_EQ(shortHelp.status, 0);
        EXPECT_EQ(shortHelp.out.rfind("Usage: " + name + " ", 0), 0u) << shortHelp.out;
        EXPECT_EQ(shortHelp.err, "");
        EXPECT_EQ(run(with(command, {"--help"})).out, shortHelp.out);

        const Ran version = run(with(command, {"--version"}));
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, kVersion + "\n");

        for (const std::string unknown : {"--nope", "--nope=3"}) {
            const Ran r = run(with(command, {unknown}));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, name + ": unknown option --nope\nTry '" + name + " --help'.\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

// Each command run once with its options as --opt value and once as --opt=value: the same
// status, output and files.
TEST_F(CommandTable, AValueJoinedWithEqualsIsTheValue) {
    const struct {
        std::vector<std::string> spaced, joined;
        const char* file;  // the file the run writes, compared too
    } runs[] = {
        {{"--keys", "empty.keys", "--snapshots", "snap.jsonl", "--clock", "1991-03-15T13:05:00"},
         {"--keys=empty.keys", "--snapshots=snap.jsonl", "--clock=1991-03-15T13:05:00"},
         "snap.jsonl"},
        {{"taxsim", "--provenance", "prov.txt", "rows.csv"},
         {"taxsim", "--provenance=prov.txt", "rows.csv"},
         "prov.txt"},
        {{"whatif", "--case", "1", "--line", "1", "--from", "0", "--to", "1000", "--step", "500",
          "--svg", "chart.svg"},
         {"whatif", "--case=1", "--line=1", "--from=0", "--to=1000", "--step=500",
          "--svg=chart.svg"},
         "chart.svg"},
        {{"export", "--format", "csv", "--output", "cases.out"},
         {"export", "--format=csv", "--output=cases.out"},
         "cases.out"},
        {{"import", "cases.csv", "--file", "NEW"}, {"import", "cases.csv", "--file=NEW"}, nullptr},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.joined.front());
        const Ran spaced = run(r.spaced);
        ASSERT_EQ(spaced.status, 0) << spaced.err;
        const std::string written = r.file ? readFile(r.file) : readFile("NEW");
        EXPECT_FALSE(written.empty());
        std::filesystem::remove(r.file ? r.file : "NEW");
        const Ran joined = run(r.joined);
        EXPECT_EQ(joined.status, 0) << joined.err;
        EXPECT_EQ(joined.out, spaced.out);
        EXPECT_EQ(r.file ? readFile(r.file) : readFile("NEW"), written);
    }
    EXPECT_EQ(readFile("prov.txt"), "# " + kVersion + "\n");
}

// One wording for each kind of failure, whichever command meets it.
TEST_F(CommandTable, EachKindOfFailureIsWordedOneWay) {
    const std::string noSuchFile = ": No such file or directory\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } runs[] = {
        // A file that cannot be opened.
        {{"taxsim", "missing.csv"}, 2, "quorvale taxsim: cannot open missing.csv" + noSuchFile},
        {{"whatif", "--case", "1", "--line", "1", "--from", "0", "--to", "1", "--step", "1",
          "--file", "missing"},
         1,
         "quorvale whatif: cannot open missing" + noSuchFile},
        {{"export", "--file", "missing"}, 1, "quorvale export: cannot open missing" + noSuchFile},
        {{"import", "missing.json"}, 2, "quorvale import: cannot open missing.json" + noSuchFile},
        // A file that cannot be written.
        {{"taxsim", "--provenance", "no/such/folder/p.txt", "rows.csv"},
         1,
         "quorvale taxsim: cannot write no/such/folder/p.txt" + noSuchFile},
        {{"whatif", "--case", "1", "--line", "1", "--from", "0", "--to", "1", "--step", "1",
          "--svg", "no/such/folder/c.svg"},
         1,
         "quorvale whatif: cannot write no/such/folder/c.svg" + noSuchFile},
        {{"export", "--output", "no/such/folder/out.json"},
         1,
         "quorvale export: cannot write no/such/folder/out.json" + noSuchFile},
        // A value that is not a number.
        {{"whatif", "--case", "1", "--line", "1", "--from", "0", "--to", "1", "--step", "abc"},
         2,
         "quorvale whatif: --step: \"abc\" is not a number\nTry 'quorvale whatif --help'.\n"},
        // A missing option value.
        {{"--file"}, 2, "quorvale: --file needs a value\nTry 'quorvale --help'.\n"},
        {{"taxsim", "--provenance"},
         2,
         "quorvale taxsim: --provenance needs a value\nTry 'quorvale taxsim --help'.\n"},
        {{"whatif", "--case"},
         2,
         "quorvale whatif: --case needs a value\nTry 'quorvale whatif --help'.\n"},
        {{"export", "--file"},
         2,
         "quorvale export: --file needs a value\nTry 'quorvale export --help'.\n"},
        {{"import", "cases.csv", "--file"},
         2,
         "quorvale import: --file needs a value\nTry 'quorvale import --help'.\n"},
        // A value given to a flag.
        {{"export", "--redact=yes"},
         2,
         "quorvale export: --redact takes no value\nTry 'quorvale export --help'.\n"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.args.front() + " " + r.args.back());
        const Ran ran = run(r.args);
        EXPECT_EQ(ran.status, r.status);
        EXPECT_EQ(ran.err, r.err);
    }
}

// The version of --version is the one of the tools' provenance lines and of the manual page.
TEST_F(CommandTable, OneVersionEverywhere) {
    EXPECT_EQ(versionText(), kVersion + "\n");
    const Ran rows = run({"taxsim", "rows.csv"});
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out.substr(0, rows.out.find("\r\n")), "# " + kVersion);
    const Ran sweep = run(
        {"whatif", "--case", "1", "--line", "1", "--from", "0", "--to", "100", "--step", "100"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.out.substr(0, sweep.out.find('\n')), "# " + kVersion);
    const std::string page = readFile(std::string(QUORVALE_BUILD_DIR) + "/quorvale.1");
    EXPECT_NE(page.find("\n.TH QUORVALE 1 \"2026\" \"" + kVersion + "\""), std::string::npos);
}

TEST(CommandHelp, EveryLineFitsIn80Columns) {
    std::vector<const Command*> all = {&programEntry()};
    for (const Command* c : subcommands()) all.push_back(c);
    for (const Command* c : all) {
        std::istringstream text(helpText(*c));
        for (std::string line; std::getline(text, line);)
            EXPECT_LE(line.size(), 80u) << c->fullName() << ": " << line;
    }
}

// The parser on its own: a small command of every kind of option.
struct Probe {
    std::string text;
    std::optional<std::string> maybe;
    bool flag = false;
    std::vector<std::string> plain;
};

Command probeCommand() {
    Command c;
    c.name = "probe";
    c.options = {valueOption("--text", "T", &Probe::text, "a text"),
                 valueOption("--maybe", "M", &Probe::maybe, "another"),
                 flagOption("--flag", &Probe::flag, "a flag"),
                 positionalArguments("FILE", &Probe::plain, "files")};
    return c;
}

TEST(CommandParser, ReadsEveryFormAndRefusesInOneWording) {
    const Command c = probeCommand();
    Probe p;
    EXPECT_EQ(parseInto(c, {"a", "--text", "-5", "--flag", "--maybe=x=y", "-", "--text=last"}, p),
              Asked::Run);
    EXPECT_EQ(p.text, "last");  // the last one given wins
    EXPECT_EQ(p.maybe, "x=y");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.plain, (std::vector<std::string>{"a", "-"}));
    Probe none;
    EXPECT_EQ(parseInto(c, {}, none), Asked::Run);
    EXPECT_FALSE(none.maybe);
    EXPECT_EQ(parseInto(c, {"--text", "1", "-h"}, none), Asked::Help);
    EXPECT_EQ(parseInto(c, {"--version"}, none), Asked::Version);

    const struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{"--text"}, "--text needs a value"},
        {{"--flag", "--maybe"}, "--maybe needs a value"},
        {{"--text", "--flag"}, "--text needs a value"},
        {{"--flag=1"}, "--flag takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--texts", "1"}, "unknown option --texts"},
        {{"-x"}, "unknown option -x"},
    };
    for (const auto& r : refused) {
        Probe q;
        try {
            parseInto(c, r.args, q);
            ADD_FAILURE() << "accepted: " << r.args.front();
        } catch (const CommandError& e) {
            EXPECT_EQ(std::string(e.what()), r.says);
            EXPECT_EQ(e.status(), 2);
            EXPECT_TRUE(e.hint());
        }
    }
    EXPECT_EQ(notANumber("--step", "abc"), "--step: \"abc\" is not a number");
    EXPECT_EQ(cannotOpen("a", "b"), "cannot open a: b");
    EXPECT_EQ(cannotWrite("a", "b"), "cannot write a: b");
}

TEST(ProgramOptions, TheCaseFileOption) {
    EXPECT_EQ(parseOptions({}, nullptr).caseFile, "TAXCASES");
    EXPECT_EQ(parseOptions({"--file", "elsewhere/CASES"}, nullptr).caseFile, "elsewhere/CASES");
    EXPECT_EQ(parseOptions({"--file=other"}, nullptr).caseFile, "other");
}

}  // namespace
}  // namespace quorvale::testing
