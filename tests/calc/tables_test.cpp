// The weighted tables: deciles by weight with ties kept together, the AGI classes' edges, and
// the figures of each row.
#include "calc/tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::testing {
namespace {

using tables::Record;

tables::Table decilesOf(std::vector<Record> records) {
    double total = 0;
    for (const Record& r : records) total += r.weight;
    std::sort(records.begin(), records.end(), tables::before);
    tables::DecileBuilder b(total);
    for (const Record& r : records) b.add(r);
    return b.finish();
}

TEST(Tables, AGroupOfEqualAgiGoesWhollyWhereTheMiddleOfItsWeightFalls) {
    // Total weight 10: a tenth is 1. AGI 100 (weight 2): middle at 1, exactly on a tenth, so
    // decile 2. AGI 200 and 200 (weights 1 and 2, one group of 3): cumulative 2 to 5, middle
    // 3.5, decile 4. AGI 300 (weight 0.5): middle 5.25, decile 6. AGI 400 (4.5): middle 7.75,
    // decile 8.
    const tables::Table t = decilesOf({{200, 2, 10, 11},
                                       {100, 2, 5, 5},
                                       {400, 4.5, 50, 40},
                                       {200, 1, 10, 10.004},
                                       {300, 0.5, 20, 20.01}});
    ASSERT_EQ(t.groups.size(), 10u);
    const double expected[10] = {0, 2, 0, 3, 0, 0.5, 0, 4.5, 0, 0};
    for (std::size_t d = 0; d < 10; ++d) EXPECT_EQ(t.groups[d].returns, expected[d]) << d;
    EXPECT_EQ(t.groups[3].agi, 600);
    EXPECT_EQ(t.groups[3].current, 30);
    EXPECT_NEAR(t.groups[3].reformed, 32.004, 1e-9);
    // A change under a cent is no change: 10 -> 10.004 counts neither way.
    EXPECT_EQ(t.groups[3].increased, 2);
    EXPECT_EQ(t.groups[3].decreased, 0);
    EXPECT_EQ(t.groups[5].increased, 0.5);  // a cent is a change
    EXPECT_EQ(t.groups[7].decreased, 4.5);
    EXPECT_EQ(t.total.returns, 10);
    EXPECT_NEAR(t.total.current, 10 + 30 + 10 + 225, 1e-9);
}

TEST(Tables, AgiClassesIncludeTheirLowerEdge) {
    const struct {
        double agi;
        std::size_t cls;
    } kCases[] = {{-5000, 0},    {9999.99, 0}, {10000, 1},  {19999, 1},  {20000, 2},  {30000, 3},
                  {49999.99, 3}, {50000, 4},   {100000, 5}, {199999, 5}, {200000, 6}, {1e9, 6}};
    for (const auto& c : kCases) EXPECT_EQ(tables::agiClassOf(c.agi), c.cls) << c.agi;
    EXPECT_EQ(tables::agiClassLabel(0), "Below 10,000");
    EXPECT_EQ(tables::agiClassLabel(3), "30,000-50,000");
    EXPECT_EQ(tables::agiClassLabel(6), "200,000 and over");
}

TEST(Tables, ThePercentChangeIsEmptyWithoutACurrentLawTotal) {
    tables::Sums s;
    s.add(Record{5000, 2, -700, -1400});
    const tables::Figures f = tables::figuresOf(s);
    EXPECT_FALSE(f.percentChange);
    EXPECT_EQ(*f.averageChange, -700);  // per return of the weight
    EXPECT_EQ(*f.decreasedShare, 100);
    const tables::Figures none = tables::figuresOf(tables::Sums{});
    EXPECT_FALSE(none.percentChange || none.averageChange || none.increasedShare);
}

}  // namespace
}  // namespace quorvale::testing
