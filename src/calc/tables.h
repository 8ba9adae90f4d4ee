#pragma once
// The weighted tables of a reform over a sample of returns: for each decile of AGI under the
// current law (or each 1990 AGI class) the weighted number of returns, total AGI, total fiitax
// under each law, the change, and the shares of returns whose tax rises or falls. Pure: the
// command reads the rows and computes them; this groups, sums and writes.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::tables {

// One return: its AGI and fiitax under the current law, its fiitax under the reform, its
// weight. 32 bytes, as the spool of a large sample holds them.
struct Record {
    double agi = 0;
    double weight = 1;
    double current = 0;
    double reformed = 0;
};
static_assert(sizeof(Record) == 32);

// Records in the order the deciles need them: by AGI, then by the other figures, so that any
// two runs order equal records alike.
bool before(const Record& a, const Record& b);

// The sums of a group of returns (every figure weighted).
struct Sums {
    double returns = 0;
    double agi = 0;
    double current = 0;
    double reformed = 0;
    double increased = 0;  // the weight of returns whose tax rises by at least one cent
    double decreased = 0;  // and falls by at least one cent
    void add(const Record& r);
    void add(const Sums& s);
};

enum class Grouping { Decile, AgiClass };

// The seven 1990 AGI classes, each including its lower edge: below 10,000, 10,000-20,000, ...,
// 200,000 and over.
inline constexpr std::size_t kAgiClasses = 7;
std::size_t agiClassOf(double agi);
std::string agiClassLabel(std::size_t c);

struct Table {
    Grouping grouping = Grouping::Decile;
    std::vector<Sums> groups;  // 10 deciles or 7 classes
    Sums total;
};

// Deciles by weight from records given in `before` order: each decile a tenth of the total
// weight, a group of equal AGI wholly in the decile where the middle of its cumulative weight
// falls (exactly on a tenth: the higher one). Fed one record at a time, memory stays fixed.
class DecileBuilder {
public:
    explicit DecileBuilder(double totalWeight);
    void add(const Record& r);
    Table finish();

private:
    void closeGroup();
    double totalWeight_;
    double cumulative_ = 0;
    bool open_ = false;
    double groupAgi_ = 0;
    Sums group_;
    Table table_;
};

// The figures of a row of the table. Percent change empty when the current-law total is 0 or
// below; the average change empty when the group holds no weight; shares in percent.
struct Figures {
    double returns, agi, current, reformed, change;
    std::optional<double> percentChange;
    std::optional<double> averageChange;
    std::optional<double> increasedShare, decreasedShare;
};
Figures figuresOf(const Sums& s);

// "Decile 1" ... or the AGI class's label; the total row "Total".
std::string groupLabel(const Table& t, std::size_t i);

// The table as aligned text, as CSV (a header row, one row per group and the total) or as JSON.
// `title` heads the text and is the JSON's "title".
std::string text(const Table& t, const std::string& title);
std::string csv(const Table& t);
// The JSON names its provenance first when one is given.
std::string json(const Table& t, const std::string& title, const std::string& provenance = "");
// The change in total fiitax by group as an SVG bar chart.
std::string svg(const Table& t, const std::string& title);

}  // namespace quorvale::tables
