// The batch calculator for Python: columns of TAXSIM input as numpy arrays in, the output
// columns of an idtl as one array out. The Python package (quorvale/__init__.py) turns data
// frames and dicts into the arrays and the array into a data frame.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/number_field.h"
#include "calc/reform.h"
#include "calc/shown_text.h"
#include "calc/taxsim.h"
#include "calc/taxsim_output.h"
#include "calc/work_pool.h"

namespace py = pybind11;

namespace quorvale {
namespace {

using taxsim::Column;

// A number as a message quotes it, as the command quotes a field: "12.5", "nan".
std::string quotedNumber(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return messageNumber(x);
}

// The first bad row a range found: its index and the message without "row N".
struct BadRow {
    std::size_t index = 0;
    std::string rest;
};

struct Input {
    std::vector<std::optional<Column>> columns;  // none for a column the calculator does not read
    std::vector<std::string> names;
    std::vector<const double*> values;
    std::optional<std::size_t> idField;
};

std::string whereRow(const Input& in, std::size_t i) {
    if (in.idField && std::isfinite(in.values[*in.idField][i]))
        return " (taxsimid " + quotedNumber(in.values[*in.idField][i]) + ")";
    return "";
}

std::string fieldProblem(double value) {
    if (!std::isfinite(value)) return "\"" + quotedNumber(value) + "\" is not a number";
    if (!(std::fabs(value) <= taxsim::kLargestRowAmount))
        return quotedNumber(value) +
               " is too large: amounts up to 100,000,000,000 are accepted (beyond them the tax in "
               "double precision no longer keeps its cents)";
    return "this calculator does not read the column; a value other than 0 would be ignored";
}

// Rows [begin, end) into `out` (column j of row i at out[j * n + i]); the first bad row into
// `bad`, which then ends the range.
void computeRange(const Input& in, std::size_t n, std::size_t begin, std::size_t end, double mtr,
                  bool detail, taxsim::Precision precision, const TaxLaw& law, double* out,
                  std::optional<BadRow>& bad, const std::atomic<std::size_t>& firstBad) {
    const std::size_t k = taxsim::outputColumns(detail).size();
    double values[64];
    taxsim::Row start;
    start[taxsim::Mtr] = mtr;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > firstBad.load(std::memory_order_relaxed)) return;  // an earlier row failed
        taxsim::Row row = start;
        for (std::size_t c = 0; c < in.values.size(); ++c) {
            const double v = in.values[c][i];
            if (!(std::fabs(v) <= taxsim::kLargestRowAmount) || (!in.columns[c] && v != 0)) {
                bad =
                    BadRow{i, whereRow(in, i) + ", column " + in.names[c] + ": " + fieldProblem(v)};
                return;
            }
            if (in.columns[c]) row[*in.columns[c]] = v;
        }
        if (const auto problem = taxsim::checkRow(row)) {
            bad = BadRow{i, whereRow(in, i) + ", column " +
                                std::string(taxsim::columnName(problem->column)) + ": " +
                                problem->what};
            return;
        }
        const taxsim::Results results = taxsim::computeRow(row, precision, law);
        taxsim::outputValues(row, results, detail, values);
        for (std::size_t j = 0; j < k; ++j) out[j * n + i] = values[j];
    }
}

// The law of a reform given as JSON text: the 1990 law read with the reform's changes. A
// refused reform raises ValueError with the message of `quorvale law --check`, after `label`
// (the file's name) when there is one; a byte of it that is no UTF-8 (the parser quotes what it
// read) shows as '?', as the command shows it.
std::unique_ptr<const reform::EngineLaw> reformedLaw(const std::string& json,
                                                     const std::string& label) {
    const reform::Parsed parsed = reform::parseReform(json, kLaw1990);
    if (!parsed.law)
        throw py::value_error(shownUtf8(
            label.empty() ? parsed.problem : label + ": " + parsed.problem, Charset::Utf8));
    return reform::engineLawOf(*parsed.law);
}

py::tuple taxsimArrays(const std::vector<std::string>& names,
                       const std::vector<py::array_t<double, py::array::c_style>>& arrays, int idtl,
                       double mtr, const std::string& precisionName, std::optional<unsigned> jobs,
                       const std::optional<std::string>& reformJson,
                       const std::string& reformLabel) {
    if (idtl != 0 && idtl != 2)
        throw py::value_error("idtl " + std::to_string(idtl) +
                              ": the data frame holds the columns of idtl 0 or 2 (idtl 5 is the "
                              "command's text report)");
    if (precisionName != "double" && precisionName != "single")
        throw py::value_error("precision \"" + precisionName + "\": \"double\" or \"single\"");
    if (!taxsim::marginalIncome(mtr).known)
        throw py::value_error("mtr " + quotedNumber(mtr) + ": not a code the calculator knows");
    if (names.size() != arrays.size()) throw py::value_error("a name for each column");
    if (jobs && *jobs == 0) throw py::value_error("jobs 0: at least 1");
    std::unique_ptr<const reform::EngineLaw> reformed;
    if (reformJson) reformed = reformedLaw(*reformJson, reformLabel);
    const TaxLaw& law = reformed ? reformed->taxLaw : kTaxLaw1990;
    Input in;
    std::size_t n = 0;
    for (std::size_t c = 0; c < arrays.size(); ++c) {
        const py::array_t<double, py::array::c_style>& a = arrays[c];
        if (a.ndim() != 1) throw py::value_error("column " + names[c] + ": not one-dimensional");
        if (c == 0) n = static_cast<std::size_t>(a.shape(0));
        if (static_cast<std::size_t>(a.shape(0)) != n)
            throw py::value_error("column " + names[c] + ": " + std::to_string(a.shape(0)) +
                                  " rows, the column " + names[0] + " has " + std::to_string(n));
        in.columns.push_back(taxsim::columnNamed(names[c]));
        if (in.columns.back() == taxsim::TaxsimId) in.idField = c;
        in.names.push_back(names[c]);
        in.values.push_back(a.data());
    }
    const bool detail = idtl == 2;
    const std::size_t k = taxsim::outputColumns(detail).size();
    // Column-major: each output column is one contiguous array, as a data frame keeps it.
    py::array_t<double, py::array::f_style> out(
        {static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(k)});
    double* into = out.mutable_data();
    const taxsim::Precision precision =
        precisionName == "single" ? taxsim::Precision::Single : taxsim::Precision::Double;
    const unsigned threads = jobs ? *jobs : availableCores();
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(threads, n / 4096 + 1));
    std::optional<BadRow> first;
    std::mutex firstMutex;
    std::atomic<std::size_t> firstBad = SIZE_MAX;
    {
        py::gil_scoped_release released;
        parallelRanges(n, static_cast<unsigned>(parts), [&](std::size_t begin, std::size_t end) {
            std::optional<BadRow> found;
            computeRange(in, n, begin, end, mtr, detail, precision, law, into, found, firstBad);
            if (!found) return;
            std::lock_guard lock(firstMutex);
            if (!first || found->index < first->index) {
                firstBad = found->index;
                first = std::move(found);
            }
        });
    }
    if (first) throw py::value_error("row " + std::to_string(first->index + 1) + first->rest);
    return py::make_tuple(out, taxsim::outputColumns(detail));
}

}  // namespace
}  // namespace quorvale

PYBIND11_MODULE(_quorvale, m) {
    m.doc() = "The 1990 batch calculator of quorvale (use the quorvale package).";
    m.def("taxsim_arrays", &quorvale::taxsimArrays, py::arg("names"), py::arg("arrays"),
          py::arg("idtl"), py::arg("mtr"), py::arg("precision"), py::arg("jobs"),
          py::arg("reform") = py::none(), py::arg("reform_label") = "",
          "The output columns of the rows given as float64 arrays: (array of shape (rows, "
          "columns), column names), under the 1990 law or the reform given as JSON text. "
          "Raises ValueError for a bad row or a refused reform.");
    m.def(
        "check_reform",
        [](const std::string& json, const std::string& label) {
            quorvale::reformedLaw(json, label);
        },
        py::arg("reform"), py::arg("reform_label") = "",
        "Raises ValueError, naming the parameter, when the reform (JSON text) is refused.");
    m.def(
        "law_json", [] { return quorvale::reform::lawJson(quorvale::kLaw1990); },
        "The 1990 law as JSON text: each parameter with its description and value.");
    m.def(
        "input_columns",
        [] {
            std::vector<std::string> names;
            for (int c = 0; c < quorvale::taxsim::kColumnCount; ++c)
                names.emplace_back(
                    quorvale::taxsim::columnName(static_cast<quorvale::taxsim::Column>(c)));
            return names;
        },
        "The TAXSIM input columns the calculator reads.");
    m.def(
        "output_columns", [](int idtl) { return quorvale::taxsim::outputColumns(idtl == 2); },
        py::arg("idtl"), "The output columns of idtl 0 or 2.");
}
