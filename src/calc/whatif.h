#pragma once
// What-if sweeps: one typed line of a return varied over a range of values, the tax engine at
// each, as a table and as an SVG chart. Pure: the command reads the case and writes the files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/shown_text.h"
#include "domain/tax_engine.h"
#include "domain/tax_law.h"

namespace quorvale::whatif {

// The lines a sweep may vary: the typed lines 1 to 5, 7, 9 to 17 (9 and 16 as their gross
// amounts, before the floors), and 19 (the persons).
bool isSweepLine(int line);
// Line 19 counts persons; every other sweep line is dollars.
inline bool countsPersons(int line) { return line == 19; }

// The return with line `line` set to `value` as if it were typed on its page: a loss on line 4
// keeps one tenth, line 12 its whole tenth, lines 7 and 15 lose their sign.
TaxReturn withLine(const TaxReturn& base, int line, double value);

struct Point {
    double value = 0;
    double agi = 0;
    double taxable = 0;
    double tax = 0;
    // The change of the tax when the line grows by 100 dollars, which is the rate in percent;
    // for line 19 the change for one more person, in dollars.
    double marginal = 0;
    double average = 0;  // the tax in percent of AGI; 0 without a positive AGI
    int band = -1;       // the band of the rate schedule from 0 (1990: 0 to 3); -1 without one
};

// The most values one sweep computes.
inline constexpr long kMostSweepPoints = 100000;
// Why a sweep from `from` to `to` by `step` (step > 0, from <= to) cannot be run: it would have
// more than kMostSweepPoints values (a step too small for its range). Empty when it can; found
// in floating point, before anything is counted or allocated.
std::optional<std::string> sweepProblem(double from, double to, double step);
// The number of values from `from` to `to` inclusive by `step` (step > 0, from <= to), at most
// kMostSweepPoints + 1 (any larger count is told by sweepProblem).
long sweepCount(double from, double to, double step);
// Under `law`: the 1990 law, or a reform of it.
std::vector<Point> sweep(const TaxReturn& base, int line, double from, double to, double step,
                         const TaxLaw& law = kTaxLaw1990);

// The values of the line inside the sweep's range where the slope of the tax changes: the band
// limits, the first dollar of taxable income, the floors of lines 9 and 16, the switch between
// the standard and the itemized deductions, the capital-loss limit, the end of the exemption
// recapture, any other turn of the engine's tax (the return a sweep varies has no credits).
// Found from the tax alone: where it bends between the points, the straight pieces either side
// are fitted and met, to a cent (a turn within five cents of a whole dollar is put on it, as the
// engine's singles blur the last cents). None for line 19 (whole persons) and line 12 (whose
// tenth moves in whole dollars, a step at every ten).
std::vector<double> slopeChanges(const TaxReturn& base, int line, const std::vector<Point>& points,
                                 const TaxLaw& law = kTaxLaw1990);
// The points with one more at each slope change, in order of the value, so that the table and
// the chart turn where the tax does.
std::vector<Point> withSlopeChanges(const TaxReturn& base, int line,
                                    const std::vector<Point>& points,
                                    const TaxLaw& law = kTaxLaw1990);

// The name of the line for the chart's axis: its label on the form, without the leaders and
// dollar signs ("1. Wages, Salary and Business Income").
std::string axisName(int line);

// Where the taxable income crosses a band limit of the schedule between two points of the
// sweep: the value of the line (found to a cent by halving) and the limit crossed.
struct BandMark {
    double value = 0;
    double limit = 0;
};
std::vector<BandMark> bandMarks(const TaxReturn& base, int line, const std::vector<Point>& points,
                                const TaxLaw& law = kTaxLaw1990);

// The table: a heading line, then one line per point, columns aligned on the right.
std::string table(const std::vector<Point>& points, int line);
// The chart: tax and marginal rate against the value of the line, with axes, labels and the
// band limits marked (their labels above the plot, where no curve passes). `title` is UTF-8
// text, escaped for XML (a control character or a byte that is no UTF-8 as '?').
std::string svg(const std::vector<Point>& points, const std::vector<BandMark>& marks, int line,
                std::string_view title);

// The same chart for a terminal: at most `width` columns, curves in braille dots (Utf8) or in
// plain ASCII, the band limits as dotted columns; lines ended by LF. `title` is terminal text
// already (shownCp437, shownUtf8).
std::string textChart(const std::vector<Point>& points, const std::vector<BandMark>& marks,
                      int line, std::string_view title, Charset charset, int width = 80);

}  // namespace quorvale::whatif
