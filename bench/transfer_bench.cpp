// Export and import of 100,000 cases (about 80 MB of JSON), each as the subcommand runs it:
// the password checked, the file read, every case converted, written and, on import, flushed to
// the disk. Goal: under 0.5 s each. Beside them, the two readers of the JSON cases on the same
// document in memory: the fast parser (simdjson, on several threads) and the stream reader that
// decides whenever the fast one gives up.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "calc/case_transfer.h"
#include "cli/transfer_commands.h"
#include "domain/case_file.h"
#include "domain/password_code.h"
#include "domain/tax_case.h"

namespace {

using namespace quorvale;

constexpr int kCases = 100000;

void put(std::ofstream& out, const CaseRecord& r) {
    out.write(reinterpret_cast<const char*>(r.bytes.data()), kRecordLength);
}

// A folder with TAXCASES of 100,000 varied cases (glyphs in names, fractions, losses) and the
// exports of both forms, made once.
class TransferFolder {
public:
    TransferFolder() : previous_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() /
                ("quorvale-transfer-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
        ::setenv("QUORVALE_PASSWORD", "OPENSAFE", 1);
        std::ofstream out(kCaseFileName, std::ios::binary | std::ios::trunc);
        put(out, passwordRecord(TaxCase{}, "OPENSAFE"));
        std::mt19937 random(100000);
        const auto amount = [&] {
            const int whole = static_cast<int>(random() % 400001) - 50000;
            return random() % 4 == 0 ? 0.0f : static_cast<float>(whole) / (random() % 2 ? 1 : 8);
        };
        for (int i = 1; i <= kCases; ++i) {
            TaxCase tc;
            tc.taxpayerName = "TAXPAYER \x8E\x99\x9A " + std::to_string(i);
            tc.socialSecurityNo = "123-45-" + std::to_string(1000 + i % 9000);
            tc.filingStatus = static_cast<float>(1 + i % 4);
            for (float TaxCase::*f : kTypedAmounts) tc.*f = amount();
            tc.exemptionPersons = static_cast<float>(2 + i % 9);
            tc.stampDate = "03-15-91";
            tc.stampTime = " 1:05 PM";
            put(out, recordFromCase(tc));
        }
        out.close();
        runExport({"--output", "cases.json"});
        runExport({"--format", "csv", "--output", "cases.csv"});
    }
    ~TransferFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TransferFolder(const TransferFolder&) = delete;
    TransferFolder& operator=(const TransferFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

TransferFolder& folder() {
    static TransferFolder f;
    return f;
}

void BM_Export100k(benchmark::State& state, const char* format) {
    folder();
    for (auto _ : state) {
        if (runExport({"--format", format, "--output", std::string("out.") + format}) != 0)
            state.SkipWithError("export failed");
    }
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(std::string("out.") + format));
}

void BM_Import100k(benchmark::State& state, const char* format) {
    folder();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("IMPORTED");
        state.ResumeTiming();
        if (runImport({std::string("cases.") + format, "--file", "IMPORTED"}) != 0)
            state.SkipWithError("import failed");
    }
    if (std::filesystem::file_size("IMPORTED") != (kCases + 1u) * kRecordLength)
        state.SkipWithError("not every case was imported");
}

// fast: the fast parser alone; stream: the stream reader alone.
void BM_ReadJson100k(benchmark::State& state, bool fast) {
    folder();
    std::ifstream in("cases.json", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const Stamp now{"03-15-91", " 1:05 PM"};
    long cases = 0;
    for (auto _ : state) {
        std::istringstream from(text);
        cases = 0;
        const CaseSink count = [&](const CaseRecord&) { ++cases; };
        if (fast) {
            if (!readJsonQuickly(from, now, count)) state.SkipWithError("the fast parser gave up");
        } else {
            readTransferStream(from, now, count);
        }
    }
    if (cases != kCases) state.SkipWithError("not every case was read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_ReadJson100k, fast, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJson100k, stream, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export100k, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export100k, csv, "csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import100k, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import100k, csv, "csv")->Unit(benchmark::kMillisecond);

}  // namespace
