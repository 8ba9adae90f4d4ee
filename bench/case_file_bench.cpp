// Listing a TAXCASES of 10,000 cases screen by screen (every record read with its own open and
// close of the file) and calling up the last case by its number. Goal: under 0.5 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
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

constexpr int kCases = 10000;

class CaseFileFolder {
public:
    CaseFileFolder() : previous_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() /
                ("quorvale-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
        std::ofstream out(kCaseFileName, std::ios::binary | std::ios::trunc);
        auto put = [&](const CaseRecord& r) {
            out.write(reinterpret_cast<const char*>(r.bytes.data()), kRecordLength);
        };
        put(passwordRecord(TaxCase{}, "OPENSAFE"));
        for (int i = 1; i <= kCases; ++i) {
            TaxCase tc;
            tc.taxpayerName = "TAXPAYER NUMBER " + std::to_string(i);
            tc.socialSecurityNo = "123-45-6789";
            tc.filingStatus = 2;
            tc.wages = 1000.0f * static_cast<float>(i % 97);
            put(recordFromCase(tc));
        }
    }
    ~CaseFileFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// F10 at the name prompt, a key at each pause of the list, F2 back to the name prompt, and
// the last case called up by its number (the list's own prompt takes three digits only).
std::string listAndCallUpLast() {
    std::string keys = "{F10}";
    for (int pause = 0; pause < kCases / 38; ++pause) keys += " ";
    keys += "{F2}" + std::to_string(kCases) + "{Enter}";
    return keys;
}

void BM_ListTenThousandCasesAndCallUpTheLast(benchmark::State& state) {
    CaseFileFolder folder;
    const std::vector<ScriptItem> script = parseKeyScript(listAndCallUpLast());
    for (auto _ : state) {
        ScriptConsole console(script);
        Session s(console);
        s.run.passwordOk = true;
        try {
            runFlow(s, Target{Screen::Identification});
        } catch (const ScriptExhausted&) {
        }
        if (s.tc.taxpayerName != "TAXPAYER NUMBER " + std::to_string(kCases))
            state.SkipWithError("the last case was not called up");
        benchmark::DoNotOptimize(s.tc.wages);
    }
}
BENCHMARK(BM_ListTenThousandCasesAndCallUpTheLast)->Unit(benchmark::kMillisecond);

}  // namespace
