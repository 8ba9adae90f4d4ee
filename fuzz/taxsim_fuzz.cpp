// The batch calculator reads any CSV a user hands it. The two ways of reading a record (copies
// through the parser, views split where they lie) give the same records, lines and errors; and
// a run ends with status 0 or 2, every row written with the columns of the run (the ten basic
// ones or the reference's 48; a text report, idtl 5, is not CSV).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "calc/csv.h"
#include "cli/taxsim_command.h"

namespace {

struct Read {
    std::vector<std::vector<std::string>> records;
    std::vector<long> lines;
    long errorLine = 0;
};

template <typename Field>
Read readAll(const std::string& text) {
    std::istringstream in(text);
    quorvale::CsvReader reader(in);
    Read out;
    std::vector<Field> fields;
    try {
        while (reader.next(fields)) {
            out.records.emplace_back(fields.begin(), fields.end());
            out.lines.push_back(reader.line());
        }
    } catch (const quorvale::CsvError& e) {
        out.errorLine = e.line();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Read copies = readAll<std::string>(text);
    const Read views = readAll<std::string_view>(text);
    if (copies.records != views.records || copies.lines != views.lines ||
        copies.errorLine != views.errorLine)
        __builtin_trap();

    std::istringstream in(text);
    std::ostringstream out, err;
    const int status = quorvale::runTaxsim({}, in, out, err);
    if (status != 0 && status != 2) __builtin_trap();
    if (status == 2 && err.str().empty()) __builtin_trap();
    std::istringstream written(out.str());
    std::string line;
    std::size_t columns = 0;
    for (int n = 0; std::getline(written, line); ++n) {
        if (n == 0) continue;                                  // the version
        if (n == 1 && line.rfind("taxsimid,", 0) != 0) break;  // the text report
        std::size_t commas = 0;
        for (char c : line) commas += c == ',';
        if (n == 1) columns = commas;
        if (commas != columns || (columns != 9 && columns != 47)) __builtin_trap();
    }
    return 0;
}
