#include "calc/tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <tuple>

#include "calc/shown_text.h"
#include "domain/law1990.h"

namespace quorvale::tables {
namespace {

constexpr const std::array<double, kAgiClasses - 1>& kClassEdges = kAgiClassEdges1990;

// A change in whole cents.
long long centsOf(double x) { return std::llround(x * 100); }

// A figure to the cent, never "-0".
double toCents(double x) {
    const double c = std::round(x * 100) / 100;
    return c == 0 ? 0.0 : c;
}

std::string fixed2(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", toCents(x));
    return buffer;
}

// 1,234,567.89
std::string grouped2(double x) {
    std::string plain = fixed2(x);
    const bool negative = plain[0] == '-';
    if (negative) plain.erase(0, 1);
    const std::size_t dot = plain.find('.');
    std::string whole = plain.substr(0, dot);
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return (negative ? "-" : "") + out + plain.substr(dot);
}

std::string optionalText(const std::optional<double>& v, bool groupedForm) {
    if (!v) return "";
    return groupedForm ? grouped2(*v) : fixed2(*v);
}

struct ColumnSpec {
    const char* text;  // heading of the text table
    const char* key;   // CSV and JSON name
};
constexpr ColumnSpec kColumns[] = {
    {"Returns", "returns"},
    {"AGI", "agi"},
    {"Tax current law", "fiitaxCurrent"},
    {"Tax reform", "fiitaxReform"},
    {"Change", "change"},
    {"Change %", "changePercent"},
    {"Avg change", "averageChange"},
    {"% up", "increasedPercent"},
    {"% down", "decreasedPercent"},
};

std::vector<std::optional<double>> valuesOf(const Sums& s) {
    const Figures f = figuresOf(s);
    return {f.returns,       f.agi,           f.current,        f.reformed,      f.change,
            f.percentChange, f.averageChange, f.increasedShare, f.decreasedShare};
}

}  // namespace

bool before(const Record& a, const Record& b) {
    return std::tie(a.agi, a.current, a.reformed, a.weight) <
           std::tie(b.agi, b.current, b.reformed, b.weight);
}

void Sums::add(const Record& r) {
    returns += r.weight;
    agi += r.weight * r.agi;
    current += r.weight * r.current;
    reformed += r.weight * r.reformed;
    const long long change = centsOf(r.reformed - r.current);
    if (change >= 1) increased += r.weight;
    if (change <= -1) decreased += r.weight;
}

void Sums::add(const Sums& s) {
    returns += s.returns;
    agi += s.agi;
    current += s.current;
    reformed += s.reformed;
    increased += s.increased;
    decreased += s.decreased;
}

std::size_t agiClassOf(double agi) {
    std::size_t c = 0;
    while (c < kAgiClasses - 1 && agi >= kClassEdges[c]) ++c;
    return c;
}

std::string agiClassLabel(std::size_t c) {
    auto dollars = [](double x) {
        std::string s = grouped2(x);
        return s.substr(0, s.size() - 3);
    };
    if (c == 0) return "Below " + dollars(kClassEdges[0]);
    if (c >= kAgiClasses - 1) return dollars(kClassEdges[kAgiClasses - 2]) + " and over";
    return dollars(kClassEdges[c - 1]) + "-" + dollars(kClassEdges[c]);
}

DecileBuilder::DecileBuilder(double totalWeight) : totalWeight_(totalWeight) {
    table_.grouping = Grouping::Decile;
    table_.groups.assign(10, Sums{});
}

void DecileBuilder::closeGroup() {
    if (!open_) return;
    const double middle = cumulative_ + group_.returns / 2;
    std::size_t d = 0;
    if (totalWeight_ > 0) {
        const double tenths = std::floor(middle * 10 / totalWeight_);
        d = tenths < 0 ? 0 : static_cast<std::size_t>(std::min(tenths, 9.0));
    }
    table_.groups[d].add(group_);
    table_.total.add(group_);
    cumulative_ += group_.returns;
    group_ = Sums{};
    open_ = false;
}

void DecileBuilder::add(const Record& r) {
    if (open_ && r.agi != groupAgi_) closeGroup();
    open_ = true;
    groupAgi_ = r.agi;
    group_.add(r);
}

Table DecileBuilder::finish() {
    closeGroup();
    return table_;
}

Figures figuresOf(const Sums& s) {
    Figures f{s.returns, s.agi, s.current, s.reformed, s.reformed - s.current, {}, {}, {}, {}};
    if (toCents(s.current) > 0) f.percentChange = f.change / s.current * 100;
    if (s.returns > 0) {
        f.averageChange = f.change / s.returns;
        f.increasedShare = s.increased / s.returns * 100;
        f.decreasedShare = s.decreased / s.returns * 100;
    }
    return f;
}

std::string groupLabel(const Table& t, std::size_t i) {
    if (i >= t.groups.size()) return "Total";
    if (t.grouping == Grouping::Decile) return "Decile " + std::to_string(i + 1);
    return agiClassLabel(i);
}

std::string text(const Table& t, const std::string& title) {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> heading = {t.grouping == Grouping::Decile ? "AGI decile"
                                                                       : "AGI class"};
    for (const ColumnSpec& c : kColumns) heading.push_back(c.text);
    cells.push_back(heading);
    for (std::size_t i = 0; i <= t.groups.size(); ++i) {
        const Sums& s = i < t.groups.size() ? t.groups[i] : t.total;
        std::vector<std::string> row = {groupLabel(t, i)};
        for (const std::optional<double>& v : valuesOf(s)) row.push_back(optionalText(v, true));
        cells.push_back(row);
    }
    std::vector<std::size_t> widths(heading.size(), 0);
    for (const auto& row : cells)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    std::string out = title + "\n";
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += c == 0 ? row[c] + pad : "  " + pad + row[c];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string csv(const Table& t) {
    std::string out = "group";
    for (const ColumnSpec& c : kColumns) out += std::string(",") + c.key;
    out += "\n";
    for (std::size_t i = 0; i <= t.groups.size(); ++i) {
        const Sums& s = i < t.groups.size() ? t.groups[i] : t.total;
        const std::string label = groupLabel(t, i);
        const bool quoted = label.find(',') != std::string::npos;
        if (quoted) out += '"';
        out += label;
        if (quoted) out += '"';
        for (const std::optional<double>& v : valuesOf(s)) {
            out += ',';
            out += optionalText(v, false);
        }
        out += "\n";
    }
    return out;
}

std::string json(const Table& t, const std::string& title, const std::string& provenance) {
    using Json = nlohmann::ordered_json;
    Json rows = Json::array();
    for (std::size_t i = 0; i <= t.groups.size(); ++i) {
        const Sums& s = i < t.groups.size() ? t.groups[i] : t.total;
        Json row = Json::object();
        row["group"] = groupLabel(t, i);
        const auto values = valuesOf(s);
        for (std::size_t c = 0; c < values.size(); ++c)
            row[kColumns[c].key] = values[c] ? Json(toCents(*values[c])) : Json(nullptr);
        rows.push_back(row);
    }
    Json out = Json::object();
    if (!provenance.empty()) out["provenance"] = provenance;
    out["title"] = title;
    out["groupedBy"] = t.grouping == Grouping::Decile ? "decile" : "agi";
    out["rows"] = rows;
    return out.dump(2) + "\n";
}

std::string svg(const Table& t, const std::string& title) {
    constexpr double kWidth = 720, kHeight = 400, kLeft = 90, kRight = 20, kTop = 50, kBottom = 70;
    const std::size_t n = t.groups.size();
    double low = 0, high = 0;
    for (const Sums& s : t.groups) {
        low = std::min(low, toCents(s.reformed - s.current));
        high = std::max(high, toCents(s.reformed - s.current));
    }
    if (high == low) high = low + 1;
    const double plotHeight = kHeight - kTop - kBottom;
    auto y = [&](double v) { return kTop + (high - v) / (high - low) * plotHeight; };
    const double slot = (kWidth - kLeft - kRight) / static_cast<double>(n);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"400\" "
        "viewBox=\"0 0 720 400\" font-family=\"sans-serif\" font-size=\"12\">\n"
        "<rect width=\"720\" height=\"400\" fill=\"white\"/>\n";
    out += "<text x=\"360\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">" + xmlEscaped(title) +
           "</text>\n";
    out += "<text x=\"360\" y=\"40\" text-anchor=\"middle\">change in total fiitax, dollars, " +
           std::string(t.grouping == Grouping::Decile ? "by decile of AGI" : "by AGI class") +
           " under the current law</text>\n";
    char buffer[512];
    // The zero line and the axis's two ends.
    std::snprintf(buffer, sizeof buffer,
                  "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"black\"/>\n",
                  kLeft, y(0), kWidth - kRight, y(0));
    out += buffer;
    for (double v : {low, 0.0, high}) {
        std::snprintf(buffer, sizeof buffer,
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%s</text>\n", kLeft - 6,
                      y(v) + 4, xmlEscaped(grouped2(v)).c_str());
        out += buffer;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double change = toCents(t.groups[i].reformed - t.groups[i].current);
        const double x = kLeft + slot * static_cast<double>(i) + slot * 0.15;
        const double top = std::min(y(change), y(0));
        const double height = std::fabs(y(change) - y(0));
        std::snprintf(buffer, sizeof buffer,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\">"
                      "<title>%s: %s</title></rect>\n",
                      x, top, slot * 0.7, height, change > 0 ? "#b03030" : "#3060b0",
                      xmlEscaped(groupLabel(t, i)).c_str(), grouped2(change).c_str());
        out += buffer;
        const std::string label =
            t.grouping == Grouping::Decile ? std::to_string(i + 1) : agiClassLabel(i);
        std::snprintf(buffer, sizeof buffer,
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"%d\">%s"
                      "</text>\n",
                      x + slot * 0.35, kHeight - kBottom + 18,
                      t.grouping == Grouping::Decile ? 12 : 9, xmlEscaped(label).c_str());
        out += buffer;
    }
    out += "</svg>\n";
    return out;
}

}  // namespace quorvale::tables
