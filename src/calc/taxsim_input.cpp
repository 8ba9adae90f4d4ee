#include "calc/taxsim_input.h"

#include <algorithm>
#include <set>

#include "calc/number_field.h"

namespace quorvale::taxsim {
namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string shownField(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 32 && u < 127 ? c : '?';
    }
    if (text.size() > 40) out += "...";
    return out;
}

InputHeader readInputHeader(const std::vector<std::string_view>& fields) {
    InputHeader h;
    std::set<std::string> names;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string_view text = fields[i];
        if (i == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        std::string name = lowered(trimmedField(text));
        if (name.empty())
            throw HeaderProblem("field " + std::to_string(i + 1) + " has no column name");
        if (!names.insert(name).second)
            throw HeaderProblem("the column " + shownField(name) + " is twice");
        h.columns.push_back(columnNamed(name));
        h.names.push_back(std::move(name));
    }
    return h;
}

std::optional<Column> missingRequiredColumn(const InputHeader& header) {
    for (Column required : {Year, Mstat})
        if (std::find(header.columns.begin(), header.columns.end(), required) ==
            header.columns.end())
            return required;
    return std::nullopt;
}

}  // namespace quorvale::taxsim
