// A whole headless run in-process: a script of 10,000 keys that starts at the title screen,
// works a case to its tax on page 4, starts a new case with F7, and again, until the keys run
// out. Goal: under 100 ms and under 10 MB peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_loop.h"
#include "console/key_script.h"
#include "console/script_console.h"
#include "domain/case_file.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "screens/store/password.h"

namespace {

using namespace quorvale;

constexpr std::size_t kKeys = 10000;

// A folder whose TAXCASES holds the default password, current while the object lives.
class PasswordFolder {
public:
    PasswordFolder() : previous_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() /
                ("quorvale-run-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
        const CaseRecord r = passwordRecord(TaxCase{}, "OPENSAFE");
        std::ofstream(kCaseFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(r.bytes.data()), kRecordLength);
    }
    ~PasswordFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// One case from the title screen to page 4, then F7 back to the title screen. The first pass
// also answers the password prompt; later ones go straight to the name prompt.
std::string oneCase(bool first) {
    return std::string(first ? "{Enter}{Enter}" : "{Enter}") +
           "JOHN Q TAXPAYER{Enter}123456789{Enter}{F1}1NNNN " +
           "45000{Enter}1200{Enter}-3000{Enter}-15000{Enter}800{Enter}{F1}" + "2000{Enter}{F1}" +
           "Y6000{Enter}3500{Enter}9000{Enter}1234{Enter}{Enter}750{Enter}{Enter}1500{Enter}" +
           "{Enter}{F1}" + "3{Enter}{F7}";
}

std::vector<ScriptItem> tenThousandKeys(int& cases) {
    std::string keys;
    cases = 0;
    while (parseKeyScript(keys).size() < kKeys) {
        keys += oneCase(cases == 0);
        ++cases;
    }
    std::vector<ScriptItem> script = parseKeyScript(keys);
    script.resize(kKeys);
    return script;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_HeadlessRunOfTenThousandKeys(benchmark::State& state) {
    PasswordFolder folder;
    int cases = 0;
    const std::vector<ScriptItem> script = tenThousandKeys(cases);
    for (auto _ : state) {
        ScriptConsole console(script);
        Session s(console);
        try {
            runFlow(s);
        } catch (const ScriptExhausted&) {
        }
        if (console.keysRead() != static_cast<long>(kKeys))
            state.SkipWithError("the run did not read every key");
        benchmark::DoNotOptimize(s.tc.taxLiability);
    }
    state.counters["cases"] = cases;
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_HeadlessRunOfTenThousandKeys)->Unit(benchmark::kMillisecond);

}  // namespace
