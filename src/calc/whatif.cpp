#include "calc/whatif.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "console/cp437.h"
#include "console/number_forms.h"
#include "domain/form_lines.h"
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
            // A point of the sweep on the limit (a slope change found there) is its place.
            double at = b;
            for (double v : {a, b})
                for (const Point& p : points)
                    if (std::fabs(p.value - v) < 0.015) at = p.value;
            marks.push_back(
                {at, schedule->bands[static_cast<std::size_t>(std::min(bandA, bandB))].upperLimit});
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

namespace {

// The tax with the line at `value`, as the search for the turns reads it.
double turnTaxAt(const TaxReturn& base, int line, double value, const TaxLaw& law) {
    return computeReturn(withLine(base, line, value), law).taxLiability;
}

// How far the engine's tax (kept in singles) may stray from a straight line at tax t.
double straightTolerance(double t) { return 0.004 + 4e-7 * std::fabs(t); }

// The most places one sweep looks at: a tax that bends everywhere is not followed further.
constexpr std::size_t kMostBends = 1u << 16;

bool straightBetween(const TaxReturn& base, int line, double a, double ta, double b, double tb,
                     const TaxLaw& law) {
    const double tolerance = straightTolerance(std::max(std::fabs(ta), std::fabs(tb)));
    for (double f : {0.25, 0.5, 0.75}) {
        const double t = turnTaxAt(base, line, a + (b - a) * f, law);
        if (std::fabs(t - (ta + (tb - ta) * f)) > tolerance) return false;
    }
    return true;
}

// Where in [a, b] the tax bends, roughly: [a, b] is halved until each half runs straight (the
// bend is then where they meet) or is at most a dollar wide (its middle). True when [a, b] runs
// straight.
bool findBends(const TaxReturn& base, int line, double a, double ta, double b, double tb, int depth,
               std::vector<double>& out, const TaxLaw& law) {
    if (straightBetween(base, line, a, ta, b, tb, law)) return true;
    if (b - a <= 1 || depth > 48 || out.size() >= kMostBends) {
        out.push_back(a + (b - a) / 2);
        return false;
    }
    const double m = a + (b - a) / 2;
    const double tm = turnTaxAt(base, line, m, law);
    const std::size_t before = out.size();
    const bool left = findBends(base, line, a, ta, m, tm, depth + 1, out, law);
    const bool right = findBends(base, line, m, tm, b, tb, depth + 1, out, law);
    if (left && right && out.size() == before) out.push_back(m);
    return false;
}

// A straight line of the tax against the line's value.
struct Line {
    double slope, offset;  // the tax at 0 is offset
    double at(double v) const { return offset + slope * v; }
};

// The line through the tax at 9 values from a to b, fitted by least squares.
Line fittedLine(const TaxReturn& base, int line, double a, double b, const TaxLaw& law) {
    constexpr int kValues = 9;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < kValues; ++i) {
        const double v = a + (b - a) * i / (kValues - 1);
        const double d = v - a;  // measured from a, for precision
        const double t = turnTaxAt(base, line, v, law);
        sx += d;
        sy += t;
        sxx += d * d;
        sxy += d * t;
    }
    const double slope = (kValues * sxy - sx * sy) / (kValues * sxx - sx * sx);
    const double atA = (sy - slope * sx) / kValues;
    return {slope, atA - slope * a};
}

}  // namespace

std::vector<double> slopeChanges(const TaxReturn& base, int line, const std::vector<Point>& points,
                                 const TaxLaw& law) {
    std::vector<double> out;
    const FormLineField* field = typedField(line);
    if (!field || !field->sweep || countsPersons(line) || field->kept == Kept::InterestTenth ||
        points.size() < 2)
        return out;
    // First where, roughly; places within a dollar are one.
    std::vector<double> found;
    bool straightBefore = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point &a = points[i - 1], &b = points[i];
        const bool straight = findBends(base, line, a.value, a.tax, b.value, b.tax, 0, found, law);
        // Two straight steps of the sweep that meet at an angle: the bend is on the point.
        if (straight && straightBefore) {
            const Point& before = points[i - 2];
            const double width = std::min(a.value - before.value, b.value - a.value);
            const double noise =
                4 * straightTolerance(std::max(std::fabs(before.tax), std::fabs(b.tax))) / width;
            const double slopeBefore = (a.tax - before.tax) / (a.value - before.value);
            const double slopeAfter = (b.tax - a.tax) / (b.value - a.value);
            if (std::fabs(slopeAfter - slopeBefore) > std::max(1e-4, noise))
                found.push_back(a.value);
        }
        straightBefore = straight;
    }
    std::sort(found.begin(), found.end());
    std::vector<double> rough;
    for (double x : found)
        if (rough.empty() || x - rough.back() > 1) rough.push_back(x);
    // Then exactly: the straight lines either side of each place, taken far enough from it (up
    // to 100 dollars, and never past halfway to the next place or the ends of the range), meet
    // at the bend.
    const double low = points.front().value, high = points.back().value;
    for (std::size_t k = 0; k < rough.size(); ++k) {
        const double x = rough[k];
        const double before = k > 0 ? rough[k - 1] : low,
                     after = k + 1 < rough.size() ? rough[k + 1] : high;
        const double reach = std::min({100.0, (x - before) / 2, (after - x) / 2});
        if (!(reach > 0.02)) {
            if (x > low && x < high) out.push_back(std::round(x * 100) / 100);
            continue;
        }
        // Each side's line fitted through a few values (least squares), which evens out the
        // rounding of the engine's singles.
        const Line left = fittedLine(base, line, x - reach, x - reach / 2, law);
        const Line right = fittedLine(base, line, x + reach / 2, x + reach, law);
        const double noise =
            4 * straightTolerance(std::max(std::fabs(left.at(x)), std::fabs(right.at(x)))) /
            (reach / 2);
        if (std::fabs(left.slope - right.slope) <= std::max(1e-4, noise)) continue;  // no bend
        double at = (right.at(0) - left.at(0)) / (left.slope - right.slope);
        if (!(std::fabs(at - x) <= reach / 2)) at = x;
        // The engine's singles still leave the meeting point some cents out; a bend that close
        // to a whole dollar is on it.
        at = std::fabs(at - std::round(at)) < 0.05 ? std::round(at) : std::round(at * 100) / 100;
        if (at == 0) at = 0;  // not -0
        if (at > low && at < high && (out.empty() || at > out.back())) out.push_back(at);
    }
    return out;
}

std::vector<Point> withSlopeChanges(const TaxReturn& base, int line,
                                    const std::vector<Point>& points, const TaxLaw& law) {
    std::vector<Point> out;
    out.reserve(points.size());
    std::size_t i = 0;
    for (double x : slopeChanges(base, line, points, law)) {
        while (i < points.size() && points[i].value < x) out.push_back(points[i++]);
        // A point there already (to the cent) is the point.
        if (i < points.size() && std::fabs(points[i].value - x) < 0.005) continue;
        if (!out.empty() && std::fabs(out.back().value - x) < 0.005) continue;
        out.push_back(sweep(base, line, x, x, 1, law).front());
    }
    while (i < points.size()) out.push_back(points[i++]);
    return out;
}

std::string axisName(int line) {
    std::string name;
    for (char c : lineLabel(line))
        if (c != '_' && c != '$') name += c;
    // Line 7's label holds the field's brackets, "(          )".
    if (const std::size_t open = name.rfind('(');
        open != std::string::npos &&
        name.find_first_not_of(' ', open + 1) == name.find(')', open + 1))
        name.erase(open);
    std::string out;
    for (char c : name)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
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

namespace {

// What a chart of the points spans: the values swept (one either side of a single value, 0 to 1
// without points), the tax from 0 and the marginal rate from 0 (to 40% at least, but for a
// count of persons).
struct ChartBounds {
    double xLow, xHigh, taxLow, taxHigh, rateLow, rateHigh;
};
ChartBounds chartBounds(const std::vector<Point>& points, bool persons) {
    ChartBounds b{points.empty() ? 0 : points.front().value,
                  points.empty() ? 1 : points.back().value,
                  0,
                  0,
                  0,
                  persons ? 0.0 : 40.0};
    if (b.xHigh <= b.xLow) {
        b.xLow -= 1;
        b.xHigh += 1;
    }
    for (const Point& p : points) {
        b.taxLow = std::min(b.taxLow, p.tax);
        b.taxHigh = std::max(b.taxHigh, p.tax);
        b.rateLow = std::min(b.rateLow, p.marginal);
        b.rateHigh = std::max(b.rateHigh, p.marginal);
    }
    return b;
}

}  // namespace

std::string svg(const std::vector<Point>& points, const std::vector<BandMark>& marks, int line,
                std::string_view title) {
    constexpr double kWidth = 900, kHeight = 560;
    // The title, the legend and the labels of the band limits lie above the plot, where no curve
    // passes.
    constexpr double kLeft = 90, kRight = 810, kTop = 100, kBottom = 480, kLegend = 46;
    const bool persons = countsPersons(line);

    const ChartBounds bounds = chartBounds(points, persons);
    const double xLow = bounds.xLow, xHigh = bounds.xHigh, taxLow = bounds.taxLow,
                 taxHigh = bounds.taxHigh, rateLow = bounds.rateLow, rateHigh = bounds.rateHigh;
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
         "\" text-anchor=\"middle\">" + xmlEscaped(axisName(line)) +
         (persons ? " (persons)" : " (dollars)") + "</text>\n";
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
    // Their labels in two rows above the plot, a label in the lower row unless it would run into
    // the one before there.
    s += "<g fill=\"#555555\" font-size=\"10\" text-anchor=\"middle\">\n";
    {
        constexpr double kCharWidth = 5.6;  // about, at 10 px
        double rowEnd[2] = {-1e9, -1e9};
        for (const BandMark& m : marks) {
            const std::string label = "taxable income " + grouped(m.limit);
            const double half = static_cast<double>(label.size()) * kCharWidth / 2;
            const double at = std::clamp(x(m.value), half + 2, kWidth - half - 2);
            const int row = at - half > rowEnd[0] + 4 ? 0 : 1;
            rowEnd[row] = at + half;
            const double y = row == 0 ? kTop - 8 : kTop - 22;
            s += "<text x=\"" + num(at) + "\" y=\"" + num(y) + "\">" + label + "</text>\n";
        }
    }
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
    s += "<line x1=\"" + num(kLeft + 10) + "\" y1=\"" + num(kLegend) + "\" x2=\"" +
         num(kLeft + 40) + "\" y2=\"" + num(kLegend) +
         "\" stroke=\"#1f4e9c\" stroke-width=\"2\"/>\n";
    s += "<text x=\"" + num(kLeft + 46) + "\" y=\"" + num(kLegend + 4) + "\">tax</text>\n";
    s += "<line x1=\"" + num(kLeft + 90) + "\" y1=\"" + num(kLegend) + "\" x2=\"" +
         num(kLeft + 120) + "\" y2=\"" + num(kLegend) +
         "\" stroke=\"#b22222\" stroke-width=\"1.5\"/>\n";
    s += "<text x=\"" + num(kLeft + 126) + "\" y=\"" + num(kLegend + 4) + "\">" +
         (persons ? "change for one more person" : "marginal rate") + "</text>\n";
    s += "<line x1=\"" + num(kLeft + 260) + "\" y1=\"" + num(kLegend) + "\" x2=\"" +
         num(kLeft + 290) + "\" y2=\"" + num(kLegend) +
         "\" stroke=\"#777777\" stroke-dasharray=\"4 4\"/>\n";
    s += "<text x=\"" + num(kLeft + 296) + "\" y=\"" + num(kLegend + 4) +
         "\">band limit of the rate schedule</text>\n";
    s += "</g>\n";
    s += "</svg>\n";
    return s;
}

namespace {

// A grid of cells, each 2 x 4 dots in braille or one dot in ASCII; rows counted from the top.
class DotGrid {
public:
    DotGrid(int columns, int rows, Charset charset)
        : columns_(columns),
          rows_(rows),
          braille_(charset == Charset::Utf8),
          dots_(static_cast<std::size_t>(columns * rows), 0),
          marks_(static_cast<std::size_t>(columns), false) {}

    int dotColumns() const { return columns_ * (braille_ ? 2 : 1); }
    int dotRows() const { return rows_ * (braille_ ? 4 : 1); }

    // Dot (x, y), y counted from the bottom.
    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= dotColumns() || y >= dotRows()) return;
        const int top = dotRows() - 1 - y;
        const int cx = braille_ ? x / 2 : x, cy = braille_ ? top / 4 : top;
        std::uint8_t bit = 1;
        if (braille_) {
            static constexpr std::uint8_t kBits[2][4] = {{0x01, 0x02, 0x04, 0x40},
                                                         {0x08, 0x10, 0x20, 0x80}};
            bit = kBits[x % 2][top % 4];
        }
        dots_[static_cast<std::size_t>(cy * columns_ + cx)] |= bit;
    }
    // A dotted column where no dot is: a band limit.
    void markColumn(int column) {
        if (column >= 0 && column < columns_) marks_[static_cast<std::size_t>(column)] = true;
    }

    std::string row(int r) const {
        std::string out;
        for (int c = 0; c < columns_; ++c) {
            const std::uint8_t d = dots_[static_cast<std::size_t>(r * columns_ + c)];
            if (d != 0) {
                if (braille_) {
                    cp437::appendUtf8(out, char32_t{0x2800} + d);
                } else {
                    out += '*';
                }
            } else if (marks_[static_cast<std::size_t>(c)]) {
                if (braille_) {
                    cp437::appendUtf8(out, char32_t{0x2506});  // a dashed vertical line
                } else {
                    out += ':';
                }
            } else {
                out += ' ';
            }
        }
        return out;
    }

private:
    int columns_, rows_;
    bool braille_;
    std::vector<std::uint8_t> dots_;
    std::vector<bool> marks_;
};

// `text` cut to `width` characters.
std::string cutTo(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t n = 0;
    for (char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && n++ == width) break;
        out += c;
    }
    return out;
}

std::string leftPadded(const std::string& text, std::size_t width) {
    const std::size_t w = shownWidth(text);
    return w >= width ? text : std::string(width - w, ' ') + text;
}

// The curve of `value` (tax or marginal rate) along the dots of a panel: each dot column takes
// the value at its place (the tax between points on a straight line, the marginal rate as it
// stands from its point on), and the dots between one column's height and the next are filled,
// so that a step of the rate shows as an upright line at its value.
template <class ValueAt>
void drawCurve(DotGrid& grid, double xLow, double xHigh, Range range, ValueAt valueAt) {
    int last = -1;
    const int columns = grid.dotColumns(), rows = grid.dotRows();
    for (int i = 0; i < columns; ++i) {
        const double v = xLow + (xHigh - xLow) * i / std::max(1, columns - 1);
        const double t = valueAt(v);
        const int y = static_cast<int>(std::lround((t - range.low) / range.span() * (rows - 1)));
        if (last >= 0)
            for (int k = std::min(last, y) + 1; k < std::max(last, y); ++k) grid.set(i, k);
        grid.set(i, y);
        last = y;
    }
}

}  // namespace

std::string textChart(const std::vector<Point>& points, const std::vector<BandMark>& marks,
                      int line, std::string_view title, Charset charset, int width) {
    constexpr int kLabelWidth = 9;  // the values on the left, then the axis
    const int columns = std::max(10, width - kLabelWidth - 1);
    constexpr int kTaxRows = 12, kRateRows = 6;
    const bool persons = countsPersons(line);
    const bool utf8 = charset == Charset::Utf8;
    const std::string vertical = utf8 ? "\u2502" : "|", corner = utf8 ? "\u2514" : "+",
                      across = utf8 ? "\u2500" : "-", tick = utf8 ? "\u252C" : "+";

    std::string out = cutTo(title, static_cast<std::size_t>(width)) + "\n";
    if (points.empty()) return out;
    const ChartBounds bounds = chartBounds(points, persons);
    const double xLow = bounds.xLow, xHigh = bounds.xHigh, taxLow = bounds.taxLow,
                 taxHigh = bounds.taxHigh, rateLow = bounds.rateLow, rateHigh = bounds.rateHigh;
    const Range tax = tickRange(taxLow, taxHigh, niceStep(taxHigh - taxLow, 5));
    const Range rate = tickRange(rateLow, rateHigh, niceStep(rateHigh - rateLow, 4));

    // The point at or before v.
    const auto pointAt = [&](double v) {
        const auto it = std::upper_bound(points.begin(), points.end(), v,
                                         [](double x, const Point& p) { return x < p.value; });
        return it == points.begin() ? points.begin() : it - 1;
    };
    const auto taxAtValue = [&](double v) {
        const auto p = pointAt(v);
        const auto q = p + 1;
        if (q == points.end() || q->value == p->value) return p->tax;
        return p->tax + (q->tax - p->tax) * (v - p->value) / (q->value - p->value);
    };
    const auto rateAtValue = [&](double v) { return pointAt(v)->marginal; };
    const auto columnOf = [&](double v) {
        return static_cast<int>(std::lround((v - xLow) / (xHigh - xLow) * (columns - 1)));
    };

    DotGrid taxGrid(columns, kTaxRows, charset), rateGrid(columns, kRateRows, charset);
    for (const BandMark& m : marks) {
        taxGrid.markColumn(columnOf(m.value));
        rateGrid.markColumn(columnOf(m.value));
    }
    drawCurve(taxGrid, xLow, xHigh, tax, taxAtValue);
    drawCurve(rateGrid, xLow, xHigh, rate, rateAtValue);

    const auto panel = [&](const DotGrid& grid, int rows, Range range, const std::string& unit,
                           const std::string& name) {
        out += leftPadded(name, kLabelWidth) + "\n";
        for (int r = 0; r < rows; ++r) {
            std::string label;
            if (r == 0) label = grouped(range.high) + unit;
            if (r == rows - 1) label = grouped(range.low) + unit;
            out += leftPadded(label, kLabelWidth - 1) + " " + vertical + grid.row(r) + "\n";
        }
    };
    panel(taxGrid, kTaxRows, tax, "", "tax $");
    panel(rateGrid, kRateRows, rate, persons ? "" : "%", persons ? "+1 pers $" : "marginal");

    // The x axis: ticks, their values, and the line's name.
    const double xStep = niceStep(xHigh - xLow, 5);
    std::string axis = std::string(kLabelWidth, ' ') + corner;
    std::string values(static_cast<std::size_t>(kLabelWidth + 1 + columns), ' ');
    std::vector<int> ticks;
    for (double t = std::ceil(xLow / xStep) * xStep; t <= xHigh + xStep / 1e6; t += xStep) {
        const int c = columnOf(t);
        const std::string text = grouped(t);
        const int from = kLabelWidth + 1 + c - static_cast<int>(text.size()) / 2;
        if (from < 0 || from + static_cast<int>(text.size()) > static_cast<int>(values.size()))
            continue;
        if (from > 0 && values[static_cast<std::size_t>(from - 1)] != ' ') continue;
        values.replace(static_cast<std::size_t>(from), text.size(), text);
        ticks.push_back(c);
    }
    for (int c = 0; c < columns; ++c)
        axis += std::find(ticks.begin(), ticks.end(), c) != ticks.end() ? tick : across;
    while (!values.empty() && values.back() == ' ') values.pop_back();
    out += axis + "\n" + values + "\n";
    const std::string name = axisName(line) + (persons ? " (persons)" : " (dollars)");
    const std::size_t room = static_cast<std::size_t>(kLabelWidth + 1 + columns);
    out += std::string(name.size() < room ? (room - name.size()) / 2 + kLabelWidth / 2 : 0, ' ') +
           cutTo(name, static_cast<std::size_t>(width)) + "\n";

    // The band limits, named below the chart.
    if (!marks.empty()) {
        std::string text = std::string(utf8 ? "\u2506" : ":") + " band limits:";
        std::size_t at = shownWidth(text);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const std::string item = " taxable income " + grouped(marks[i].limit) + " at " +
                                     fixed2(marks[i].value) + (i + 1 < marks.size() ? ";" : "");
            if (at + item.size() > static_cast<std::size_t>(width)) {
                text += "\n ";
                at = 1;
            }
            text += item;
            at += item.size();
        }
        out += text + "\n";
    }
    return out;
}

}  // namespace quorvale::whatif
