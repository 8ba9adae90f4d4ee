// The reform on the command line: quorvale law and law --check, --reform for taxsim (the law
// written back as a reform gives the same bytes), and quorvale tables on a small weighted
// sample, every figure by hand, in each format.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "calc/reform.h"
#include "cli/command_table.h"
#include "cli/taxsim_command.h"

namespace quorvale::testing {
namespace {

const std::string kSource = QUORVALE_SOURCE_DIR;
const std::string kSample = kSource + "/tests/fixtures/tables_sample.csv";
const std::string kExemption = kSource + "/docs/examples/exemption2500.json";

struct Ran {
    int status;
    std::string out, err;
};

Ran run(const std::vector<std::string>& args, const std::string& input = "") {
    const Command* c = findSubcommand(args.front());
    EXPECT_NE(c, nullptr);
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandIo io{in, out, err};
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const int status = runReported(*c, rest, io);
    return {status, out.str(), err.str()};
}

std::string written(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Every line after the provenance line.
std::string afterFirstLine(const std::string& s) { return s.substr(s.find('\n') + 1); }

TEST(ReformCommands, TheLawIsItselfAReformThatChangesNothing) {
    const Ran law = run({"law"});
    ASSERT_EQ(law.status, 0) << law.err;
    EXPECT_EQ(law.out, reform::lawJson());
    const std::string file = written("law_as_reform.json", law.out);
    const Ran check = run({"law", "--check", file});
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(check.out.find("it changes nothing"), std::string::npos) << check.out;

    // taxsim under it: the same bytes after the provenance line, in both precisions and in
    // the 48 columns.
    std::string rows =
        "taxsimid,year,mstat,depx,pwages,swages,dividends,stcg,gssi,mortgage,"
        "childcare,age1,idtl,mtr\n";
    for (int i = 0; i < 60; ++i)
        rows += std::to_string(i + 1) + ",1990," + std::to_string(i % 3 == 0 ? 2 : 1) + "," +
                std::to_string(i % 4) + "," + std::to_string(3000 * i + 17) + "," +
                std::to_string(i % 3 == 0 ? 900 * i : 0) + "," + std::to_string(77 * i) + "," +
                std::to_string(i % 5 == 0 ? -4000 : 150 * i) + "," +
                std::to_string(i % 7 == 0 ? 9000 : 0) + "," + std::to_string(i * 190) + "," +
                std::to_string(i % 4 ? 1500 : 0) + "," + std::to_string(i % 4 ? 6 : 0) + ",2," +
                (i % 2 ? "85" : "11") + "\n";
    for (const char* single : {"", "--single"}) {
        std::vector<std::string> plain = {"taxsim", "-"};
        std::vector<std::string> reformed = {"taxsim", "--reform", file, "-"};
        if (*single) {
            plain.insert(plain.begin() + 1, single);
            reformed.insert(reformed.begin() + 1, single);
        }
        const Ran a = run(plain, rows);
        const Ran b = run(reformed, rows);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(afterFirstLine(a.out), afterFirstLine(b.out));
        EXPECT_NE(b.out.find("reform " + file + " sha256 "), std::string::npos);
    }
}

TEST(ReformCommands, CheckListsWhatAReformChanges) {
    const Ran check = run({"law", "--check", kExemption});
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("exemptionAmount: 2050 -> 2500"), std::string::npos) << check.out;
    // The digest is the SHA-256 of the file's bytes ({"exemptionAmount": 2500} and a newline).
    EXPECT_NE(check.out.find("sha256 "), std::string::npos);
    const Ran taxsim = run({"taxsim", "--reform", kExemption, "-"},
                           "taxsimid,year,mstat,pwages\n1,1990,1,30000\n");
    ASSERT_EQ(taxsim.status, 0) << taxsim.err;
    EXPECT_NE(taxsim.out.find("\r\n1,1990,0,4261.50,"), std::string::npos) << taxsim.out;
}

TEST(ReformCommands, ABadReformFileIsStatusTwoNamingTheParameter) {
    const struct {
        const char* json;
        const char* named;
    } kBad[] = {{R"({"exemptionAmunt": 2500})", "exemptionAmunt: unknown name"},
                {R"({"exemptionAmount": "2500"})", "exemptionAmount: a number is needed"},
                {R"({"rates": [0.15, 1.5]})", "rates: 1.5 is not a rate"},
                {R"({"exemptionAmount": -1})", "exemptionAmount: -1 is a negative amount"},
                {"exemption = 2500", "the reform is not JSON"}};
    for (const auto& b : kBad) {
        const std::string file = written("bad_reform.json", b.json);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"law", "--check", file},
              std::vector<std::string>{"taxsim", "--reform", file, "-"},
              std::vector<std::string>{"tables", "--reform", file, kSample}}) {
            const Ran r = run(args, "taxsimid,year,mstat\n1,1990,1\n");
            EXPECT_EQ(r.status, 2) << args.front() << " " << b.json;
            EXPECT_NE(r.err.find(b.named), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(run({"law", "--check", "/no/such/reform.json"}).status, 2);
}

// The sample by hand, under an exemption of 2,500 (total weight 10, a tenth is 1):
//   head of household 5,000, weight 2: fiitax -700 both (the earned income credit), middle of
//     its weight 1 -> decile 2;
//   single 8,000, weight 1: 405 -> 337.50 (2,700 and 2,250 taxable), middle 2.5 -> decile 3;
//   single 30,000 twice, weight 1 each: 4,387.50 -> 4,261.50, middle 4 -> decile 5;
//   joint 60,000 with two dependents, weight 3: 8,759.50 -> 8,255.50, middle 6.5 -> decile 7;
//   single 150,000, weight 2: 41,090 both (the exemptions are recaptured), middle 9 -> 10.
const char* const kDecilesCsv =
    "group,returns,agi,fiitaxCurrent,fiitaxReform,change,changePercent,averageChange,"
    "increasedPercent,decreasedPercent\n"
    "Decile 1,0.00,0.00,0.00,0.00,0.00,,,,\n"
    "Decile 2,2.00,10000.00,-1400.00,-1400.00,0.00,,0.00,0.00,0.00\n"
    "Decile 3,1.00,8000.00,405.00,337.50,-67.50,-16.67,-67.50,0.00,100.00\n"
    "Decile 4,0.00,0.00,0.00,0.00,0.00,,,,\n"
    "Decile 5,2.00,60000.00,8775.00,8523.00,-252.00,-2.87,-126.00,0.00,100.00\n"
    "Decile 6,0.00,0.00,0.00,0.00,0.00,,,,\n"
    "Decile 7,3.00,180000.00,26278.50,24766.50,-1512.00,-5.75,-504.00,0.00,100.00\n"
    "Decile 8,0.00,0.00,0.00,0.00,0.00,,,,\n"
    "Decile 9,0.00,0.00,0.00,0.00,0.00,,,,\n"
    "Decile 10,2.00,300000.00,82180.00,82180.00,0.00,0.00,0.00,0.00,0.00\n"
    // -1,831.50 of 116,238.50 is -1.5756%; 6 of the weight of 10 pay less.
    "Total,10.00,558000.00,116238.50,114407.00,-1831.50,-1.58,-183.15,0.00,60.00\n";

TEST(ReformCommands, TablesByDecileEqualTheHandComputation) {
    const Ran csv =
        run({"tables", "--reform", kExemption, "--weight", "weight", "--format", "csv", kSample});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(afterFirstLine(csv.out), kDecilesCsv);
    EXPECT_EQ(csv.out.rfind("# quorvale ", 0), 0u);

    // The same rows from standard input, as JSON: nulls where the CSV is empty.
    std::ifstream sample(kSample);
    const std::string rows((std::istreambuf_iterator<char>(sample)), {});
    const Ran json = run(
        {"tables", "--reform", kExemption, "--weight", "weight", "--format", "json", "-"}, rows);
    ASSERT_EQ(json.status, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["rows"].size(), 11u);
    EXPECT_EQ(j["rows"][1]["group"], "Decile 2");
    EXPECT_TRUE(j["rows"][1]["changePercent"].is_null());
    EXPECT_EQ(j["rows"][1]["fiitaxCurrent"], -1400.0);
    EXPECT_EQ(j["rows"][4]["averageChange"], -126.0);
    EXPECT_EQ(j["rows"][10]["group"], "Total");
    EXPECT_EQ(j["rows"][10]["fiitaxReform"], 114407.0);
    EXPECT_EQ(j["rows"][10]["changePercent"], -1.58);
    EXPECT_EQ(j["rows"][10]["decreasedPercent"], 60.0);
    EXPECT_TRUE(j["rows"][0]["averageChange"].is_null());
    EXPECT_NE(j["provenance"].get<std::string>().find("sha256"), std::string::npos);

    // The text: aligned columns, the same figures grouped by threes.
    const Ran text = run({"tables", "--reform", kExemption, "--weight", "weight", kSample});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Decile 7       3.00  180,000.00        26,278.50   24,766.50  "
                            "-1,512.00     -5.75     -504.00  0.00  100.00\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Total         10.00  558,000.00       116,238.50  114,407.00  "
                            "-1,831.50     -1.58     -183.15  0.00   60.00\n"),
              std::string::npos)
        << text.out;
}

TEST(ReformCommands, TablesByAgiClassAndWithoutAWeight) {
    const Ran byClass = run({"tables", "--reform", kExemption, "--weight", "WEIGHT", "--by", "agi",
                             "--format", "csv", kSample});
    ASSERT_EQ(byClass.status, 0) << byClass.err;
    EXPECT_EQ(afterFirstLine(byClass.out),
              "group,returns,agi,fiitaxCurrent,fiitaxReform,change,changePercent,averageChange,"
              "increasedPercent,decreasedPercent\n"
              "\"Below 10,000\",3.00,18000.00,-995.00,-1062.50,-67.50,,-22.50,0.00,33.33\n"
              "\"10,000-20,000\",0.00,0.00,0.00,0.00,0.00,,,,\n"
              "\"20,000-30,000\",0.00,0.00,0.00,0.00,0.00,,,,\n"
              // 30,000 is the lower edge of its class.
              "\"30,000-50,000\",2.00,60000.00,8775.00,8523.00,-252.00,-2.87,-126.00,0.00,100.00\n"
              "\"50,000-100,000\",3.00,180000.00,26278.50,24766.50,-1512.00,-5.75,-504.00,0.00,"
              "100.00\n"
              "\"100,000-200,000\",2.00,300000.00,82180.00,82180.00,0.00,0.00,0.00,0.00,0.00\n"
              "\"200,000 and over\",0.00,0.00,0.00,0.00,0.00,,,,\n"
              "Total,10.00,558000.00,116238.50,114407.00,-1831.50,-1.58,-183.15,0.00,60.00\n");
    // Every row of weight 1 (the weight column is then a column taxsim does not read, and 0
    // is required of it: the sample's weights are refused).
    const Ran unweighted = run({"tables", "--reform", kExemption, "--format", "csv", kSample});
    EXPECT_EQ(unweighted.status, 2);
    EXPECT_NE(unweighted.err.find("column weight"), std::string::npos) << unweighted.err;
    const Ran plain = run({"tables", "--reform", kExemption, "--format", "csv", "-"},
                          "taxsimid,year,mstat,pwages\n1,1990,1,30000\n2,1990,1,30000\n");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("\nTotal,2.00,60000.00,8775.00,8523.00,-252.00,-2.87,-126.00,0.00,"
                             "100.00\n"),
              std::string::npos)
        << plain.out;
    // A bad weight or row: status 2 naming the line and column.
    const Ran bad = run({"tables", "--weight", "w", "-"},
                        "taxsimid,year,mstat,pwages,w\n1,1990,1,30000,1\n2,1990,1,30000,-1\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 3, column w"), std::string::npos) << bad.err;
    EXPECT_EQ(run({"tables", "--weight", "nosuch", kSample}).status, 2);
}

}  // namespace
}  // namespace quorvale::testing
