#include "calc/whatif.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "console/number_forms.h"
#include "domain/line_rules.h"
#include "domain/rate_schedule.h"
#include "domain/tax_case.h"

namespace quorvale::whatif {
namespace {

int bandOf(const TaxReturn& r, const TaxLines& lines, const TaxLaw& law) {
    const RateSchedule* schedule = rateScheduleFor(r.filingStatus, law);
    const std::optional<ScheduleTax> due =
        scheduleTax(r.filingStatus, lines.taxableIncome, r.exemptionPersons, law);
    if (!schedule || !due) return -1;
    return static_cast<int>(due->band - schedule->bands.data());
}

// The member of a double-precision return that names the same line as a single's member.
double BasicTaxReturn<double>::*widenedMember(float TaxReturn::*m) {
    using Exact = BasicTaxReturn<double>;
    struct Pair {
        float TaxReturn::*single;
        double Exact::*exact;
    };
    static constexpr Pair kPairs[] = {
        {&TaxReturn::wages, &Exact::wages},
        {&TaxReturn::interestDividends, &Exact::interestDividends},
        {&TaxReturn::capitalGainLoss, &Exact::capitalGainLoss},
        {&TaxReturn::passiveIncomeLoss, &Exact::passiveIncomeLoss},
        {&TaxReturn::otherIncome, &Exact::otherIncome},
        {&TaxReturn::retirementDeduction, &Exact::retirementDeduction},
        {&TaxReturn::medicalGross, &Exact::medicalGross},
        {&TaxReturn::taxesPaid, &Exact::taxesPaid},
        {&TaxReturn::mortgageInterest, &Exact::mortgageInterest},
        {&TaxReturn::personalInterest, &Exact::personalInterest},
        {&TaxReturn::investmentInterest, &Exact::investmentInterest},
        {&TaxReturn::charitableContributions, &Exact::charitableContributions},
        {&TaxReturn::casualtyLosses, &Exact::casualtyLosses},
        {&TaxReturn::miscGross, &Exact::miscGross},
        {&TaxReturn::movingExpenses, &Exact::movingExpenses},
        {&TaxReturn::exemptionPersons, &Exact::exemptionPersons},
    };
    for (const Pair& p : kPairs)
        if (p.single == m) return p.exact;
    return nullptr;
}

// The tax in double precision of the return with the line at value (a line kept as typed holds
// the value itself, not its single): the marginal column is the difference of two of these,
// which single precision would blur at high incomes.
double exactTaxAt(const TaxReturn& base, int line, double value, const TaxLaw& law) {
    BasicTaxReturn<double> r = convertedReturn<double>(withLine(base, line, value));
    if (const FormLineField* f = typedField(line); f && f->sweep && f->kept == Kept::AsTyped)
        if (double BasicTaxReturn<double>::*m = widenedMember(f->inReturn)) r.*m = value;
    return computeReturn(r, law).taxLiability;
}

int bandAt(const TaxReturn& base, int line, double value, const TaxLaw& law) {
    const TaxReturn r = withLine(base, line, value);
    return bandOf(r, computeReturn(r, law), law);
}

std::string fixed2(double x) {
    if (x == 0) x = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

// A whole number with thousands separated by commas: 19,450.
std::string grouped(double x) {
    const long long n = std::llround(x);
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string lineName(int line) { return "line " + std::to_string(line); }

std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            // Bytes outside printable ASCII (a name from an old file may hold any) become '?',
            // so the chart stays well-formed XML.
            default:
                out += (u >= 32 && u < 127) ? c : '?';
        }
    }
    return out;
}

// A step between ticks of 1, 2 or 5 times a power of ten, for about `ticks` ticks.
double niceStep(double range, int ticks) {
    if (!(range > 0)) return 1;
    const double raw = range / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

struct Range {
    double low, high;
    double span() const { return high - low; }
};

// A range with room from `low` to `high` that starts and ends on a tick.
Range tickRange(double low, double high, double step) {
    Range r{std::floor(low / step) * step, std::ceil(high / step) * step};
    if (r.high <= r.low) r.high = r.low + step;
    return r;
}

}  // namespace

bool isSweepLine(int line) {
    const FormLineField* f = typedField(line);
    return f && f->sweep;
}

TaxReturn withLine(const TaxReturn& base, int line, double value) {
    TaxReturn r = base;
    if (const FormLineField* f = typedField(line); f && f->sweep)
        r.*f->inReturn = keptAmount(f->kept, toSingle(value), base.filingStatus);
    return r;
}

namespace {

// A step that does not divide the range still ends at the last value not beyond `to`; the small
// allowance keeps a value that decimal steps reach exactly.
double valuesOf(double from, double to, double step) {
    return std::floor((to - from) / step + 1e-9) + 1;
}

}  // namespace

std::optional<std::string> sweepProblem(double from, double to, double step) {
    const double n = valuesOf(from, to, step);
    if (n <= static_cast<double>(kMostSweepPoints)) return std::nullopt;
    return "the sweep has more than " + std::to_string(kMostSweepPoints) +
           " values; take a larger --step";
}

long sweepCount(double from, double to, double step) {
    const double n = valuesOf(from, to, step);
    // NaN and anything beyond the most stay within a long.
    if (!(n <= static_cast<double>(kMostSweepPoints))) return kMostSweepPoints + 1;
    return static_cast<long>(n);
}

std::vector<Point> sweep(const TaxReturn& base, int line, double from, double to, double step,
                         const TaxLaw& law) {
    std::vector<Point> points;
    const long n = sweepCount(from, to, step);
    points.reserve(static_cast<std::size_t>(n));
    const double more = countsPersons(line) ? 1 : 100;
    for (long i = 0; i < n; ++i) {
        Point p;
        p.value = from + static_cast<double>(i) * step;
        const TaxReturn r = withLine(base, line, p.value);
        const TaxLines lines = computeReturn(r, law);
        p.agi = lines.adjustedGrossIncome;
        p.taxable = lines.taxableIncome;
        p.tax = lines.taxLiability;
        p.marginal =
            exactTaxAt(base, line, p.value + more, law) - exactTaxAt(base, line, p.value, law);
        p.average = p.agi > 0 ? p.tax / p.agi * 100 : 0;
        p.band = bandOf(r, lines, law);
        points.push_back(p);
    }
    return points;
}

std::vector<BandMark> bandMarks(const TaxReturn& base, int line, const std::vector<Point>& points,
                                const TaxLaw& law) {
    std::vector<BandMark> marks;
    const RateSchedule* schedule = rateScheduleFor(base.filingStatus, law);
    if (!schedule) return marks;
    // Between a and b the band changes; halve until the change lies within a cent (or, for the
    // persons, between two whole counts), once for each limit crossed.
    auto find = [&](auto&& self, double a, int bandA, double b, int bandB, int depth) -> void {
        if (bandA == bandB || bandA < 0 || bandB < 0) return;
        const double mid = countsPersons(line) ? std::floor((a + b) / 2) : (a + b) / 2;
        if (b - a <= 0.01 || depth > 60 || mid <= a || mid >= b) {
            marks.push_back(
                {b, schedule->bands[static_cast<std::size_t>(std::min(bandA, bandB))].upperLimit});
            return;
        }
        const int bandMid = bandAt(base, line, mid, law);
        self(self, a, bandA, mid, bandMid, depth + 1);
        self(self, mid, bandMid, b, bandB, depth + 1);
    };
    for (std::size_t i = 1; i < points.size(); ++i)
        find(find, points[i - 1].value, points[i - 1].band, points[i].value, points[i].band, 0);
    return marks;
}

std::string table(const std::vector<Point>& points, int line) {
    constexpr std::size_t kWide = 15, kNarrow = 12;
    const bool persons = countsPersons(line);
    std::string out = rightAligned(lineName(line), kWide) + rightAligned("AGI", kWide) +
                      rightAligned("taxable", kWide) + rightAligned("tax", kWide) +
                      rightAligned(persons ? "+1 person $" : "marginal %", kNarrow) +
                      rightAligned("average %", kNarrow) + "\n";
    for (const Point& p : points) {
        out += rightAligned(persons ? grouped(p.value) : fixed2(p.value), kWide);
        out += rightAligned(fixed2(p.agi), kWide) + rightAligned(fixed2(p.taxable), kWide) +
               rightAligned(fixed2(p.tax), kWide) + rightAligned(fixed2(p.marginal), kNarrow) +
               rightAligned(fixed2(p.average), kNarrow) + "\n";
    }
    return out;
}

std::string svg(const std::vector<Point>& points, const std::vector<BandMark>& marks, int line,
                std::string_view title) {
    constexpr double kWidth = 900, kHeight = 540;
    constexpr double kLeft = 90, kRight = 810, kTop = 60, kBottom = 460;
    const bool persons = countsPersons(line);

    double xLow = points.empty() ? 0 : points.front().value;
    double xHigh = points.empty() ? 1 : points.back().value;
    if (xHigh <= xLow) {
        xLow -= 1;
        xHigh += 1;
    }
    double taxLow = 0, taxHigh = 0, rateLow = 0, rateHigh = persons ? 0 : 40;
    for (const Point& p : points) {
        taxLow = std::min(taxLow, p.tax);
        taxHigh = std::max(taxHigh, p.tax);
        rateLow = std::min(rateLow, p.marginal);
        rateHigh = std::max(rateHigh, p.marginal);
    }
    const double xStep = niceStep(xHigh - xLow, 6);
    const Range tax = tickRange(taxLow, taxHigh, niceStep(taxHigh - taxLow, 5));
    const double taxStep = niceStep(taxHigh - taxLow, 5);
    const double rateStep = niceStep(rateHigh - rateLow, 4);
    const Range rate = tickRange(rateLow, rateHigh, rateStep);

    auto x = [&](double v) { return kLeft + (v - xLow) / (xHigh - xLow) * (kRight - kLeft); };
    auto yTax = [&](double v) { return kBottom - (v - tax.low) / tax.span() * (kBottom - kTop); };
    auto yRate = [&](double v) {
        return kBottom - (v - rate.low) / rate.span() * (kBottom - kTop);
    };
    auto num = [](double v) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
        return std::string(buf, r.ptr);
    };

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
         num(kHeight) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += "<text x=\"" + num(kWidth / 2) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
         xmlEscaped(title) + "</text>\n";

    // Grid and ticks.
    s += "<g stroke=\"#dddddd\">\n";
    for (double t = tax.low; t <= tax.high + taxStep / 2; t += taxStep)
        s += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(yTax(t)) + "\" x2=\"" + num(kRight) +
             "\" y2=\"" + num(yTax(t)) + "\"/>\n";
    s += "</g>\n";
    s += "<g text-anchor=\"end\" fill=\"#1f4e9c\">\n";
    for (double t = tax.low; t <= tax.high + taxStep / 2; t += taxStep)
        s += "<text x=\"" + num(kLeft - 6) + "\" y=\"" + num(yTax(t) + 4) + "\">" + grouped(t) +
             "</text>\n";
    s += "</g>\n";
    s += "<g text-anchor=\"start\" fill=\"#b22222\">\n";
    for (double t = rate.low; t <= rate.high + rateStep / 2; t += rateStep)
        s += "<text x=\"" + num(kRight + 6) + "\" y=\"" + num(yRate(t) + 4) + "\">" + grouped(t) +
             "</text>\n";
    s += "</g>\n";
    s += "<g text-anchor=\"middle\">\n";
    const double firstX = std::ceil(xLow / xStep) * xStep;
    for (double t = firstX; t <= xHigh + xStep / 1e6; t += xStep)
        s += "<text x=\"" + num(x(t)) + "\" y=\"" + num(kBottom + 18) + "\">" + grouped(t) +
             "</text>\n<line x1=\"" + num(x(t)) + "\" y1=\"" + num(kBottom) + "\" x2=\"" +
             num(x(t)) + "\" y2=\"" + num(kBottom + 5) + "\" stroke=\"black\"/>\n";
    s += "</g>\n";

    // Axes and their labels.
    s += "<g stroke=\"black\" fill=\"none\">\n";
    s += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(kTop) + "\" x2=\"" + num(kLeft) +
         "\" y2=\"" + num(kBottom) + "\"/>\n";
    s += "<line x1=\"" + num(kRight) + "\" y1=\"" + num(kTop) + "\" x2=\"" + num(kRight) +
         "\" y2=\"" + num(kBottom) + "\"/>\n";
    s += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(kBottom) + "\" x2=\"" + num(kRight) +
         "\" y2=\"" + num(kBottom) + "\"/>\n";
    s += "</g>\n";
    s += "<text x=\"" + num((kLeft + kRight) / 2) + "\" y=\"" + num(kBottom + 42) +
         "\" text-anchor=\"middle\">" + lineName(line) + (persons ? " (persons)" : " (dollars)") +
         "</text>\n";
    s += "<text transform=\"translate(24 " + num((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" fill=\"#1f4e9c\">tax (dollars)</text>\n";
    s += "<text transform=\"translate(" + num(kWidth - 24) + " " + num((kTop + kBottom) / 2) +
         ") rotate(90)\" text-anchor=\"middle\" fill=\"#b22222\">" +
         (persons ? "tax change for one more person (dollars)" : "marginal rate (%)") + "</text>\n";

    // The band limits.
    s += "<g stroke=\"#777777\" stroke-dasharray=\"4 4\">\n";
    for (const BandMark& m : marks)
        s += "<line x1=\"" + num(x(m.value)) + "\" y1=\"" + num(kTop) + "\" x2=\"" +
             num(x(m.value)) + "\" y2=\"" + num(kBottom) + "\"/>\n";
    s += "</g>\n";
    s += "<g fill=\"#555555\" font-size=\"10\" text-anchor=\"start\">\n";
    for (const BandMark& m : marks)
        s += "<text transform=\"translate(" + num(x(m.value) + 3) + " " + num(kTop + 4) +
             ") rotate(90)\">taxable income " + grouped(m.limit) + "</text>\n";
    s += "</g>\n";

    // The tax, and the marginal rate as steps.
    std::string taxPath, ratePath;
    // Appended piece by piece (GCC 12 warns falsely, -Wrestrict, about a text joined to a
    // temporary string with "+" in an optimised build).
    auto point = [](std::string& path, const std::string& px, const std::string& py) {
        if (!path.empty()) path += ' ';
        path += px;
        path += ',';
        path += py;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (i) point(ratePath, num(x(p.value)), num(yRate(points[i - 1].marginal)));
        point(taxPath, num(x(p.value)), num(yTax(p.tax)));
        point(ratePath, num(x(p.value)), num(yRate(p.marginal)));
    }
    s += "<polyline fill=\"none\" stroke=\"#1f4e9c\" stroke-width=\"2\" points=\"" + taxPath +
         "\"/>\n";
    s += "<polyline fill=\"none\" stroke=\"#b22222\" stroke-width=\"1.5\" points=\"" + ratePath +
         "\"/>\n";

    // The legend.
    s += "<g font-size=\"12\">\n";
    s += "<line x1=\"" + num(kLeft + 10) + "\" y1=\"" + num(kTop - 14) + "\" x2=\"" +
         num(kLeft + 40) + "\" y2=\"" + num(kTop - 14) +
         "\" stroke=\"#1f4e9c\" stroke-width=\"2\"/>\n";
    s += "<text x=\"" + num(kLeft + 46) + "\" y=\"" + num(kTop - 10) + "\">tax</text>\n";
    s += "<line x1=\"" + num(kLeft + 90) + "\" y1=\"" + num(kTop - 14) + "\" x2=\"" +
         num(kLeft + 120) + "\" y2=\"" + num(kTop - 14) +
         "\" stroke=\"#b22222\" stroke-width=\"1.5\"/>\n";
    s += "<text x=\"" + num(kLeft + 126) + "\" y=\"" + num(kTop - 10) + "\">" +
         (persons ? "change for one more person" : "marginal rate") + "</text>\n";
    s += "<line x1=\"" + num(kLeft + 260) + "\" y1=\"" + num(kTop - 14) + "\" x2=\"" +
         num(kLeft + 290) + "\" y2=\"" + num(kTop - 14) +
         "\" stroke=\"#777777\" stroke-dasharray=\"4 4\"/>\n";
    s += "<text x=\"" + num(kLeft + 296) + "\" y=\"" + num(kTop - 10) +
         "\">band limit of the rate schedule</text>\n";
    s += "</g>\n";
    s += "</svg>\n";
    return s;
}

}  // namespace quorvale::whatif
