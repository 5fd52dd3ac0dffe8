// The chart's figures: bars summed per name and cut to the largest with the rest as one
// bar "其他", and lines over the months in calendar order.
#include "reports/ChartData.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::reports::ChartData;

namespace {

TEST(ChartDataTest, BarsAddANamesValuesAndKeepTheLargest)
{
    // Summed per name this gives 乙 5 + 4 = 9, 甲 7, 丁 3, the empty name 2 and 丙 1. The empty name
    // is shown as BlankName and ranked like the others.
    const QVector<QPair<QString, double>> values = {{u"乙"_s, 5}, {u"甲"_s, 7},   {u"丙"_s, 1},
                                                    {u"乙"_s, 4}, {QString(), 2}, {u"丁"_s, 3}};
    // A top of 5 equals the number of names, so no rest bar appears. With 2, the rest is 3 + 2 + 1
    // = 6.
    const struct {
        int top;
        QStringList names;
        QVector<double> bars;
    } cases[] = {
        {10, {u"乙"_s, u"甲"_s, u"丁"_s, ChartData::BlankName, u"丙"_s}, {9, 7, 3, 2, 1}},
        {5, {u"乙"_s, u"甲"_s, u"丁"_s, ChartData::BlankName, u"丙"_s}, {9, 7, 3, 2, 1}},
        {2, {u"乙"_s, u"甲"_s, ChartData::OtherName}, {9, 7, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.top);
        const ChartData chart = ChartData::bars(u"t"_s, u"金额"_s, values, c.top);
        EXPECT_EQ(chart.kind, ChartData::Kind::Bars);
        EXPECT_EQ(chart.categories, c.names);
        // first() must not be called on an empty list, so a wrong size ends the test here.
        ASSERT_EQ(chart.series.size(), 1);
        EXPECT_EQ(chart.series.first().values, c.bars);
    }
    EXPECT_TRUE(ChartData::bars(u"t"_s, u"金额"_s, {}).isEmpty());
}

TEST(ChartDataTest, MonthLineRunsInCalendarOrder)
{
    // Month 12 comes twice and adds up to 51. Month 3 keeps its place despite a value of 0, while
    // months that do not occur get no category.
    const ChartData chart = ChartData::monthLine(u"t"_s, u"金额"_s, {{12, 50}, {1, 115}, {12, 1}, {3, 0}});
    EXPECT_EQ(chart.kind, ChartData::Kind::Lines);
    EXPECT_EQ(chart.categories, (QStringList{u"1月"_s, u"3月"_s, u"12月"_s}));
    ASSERT_EQ(chart.series.size(), 1);
    EXPECT_EQ(chart.series.first().values, (QVector<double>{115, 0, 51}));
}

TEST(ChartDataTest, MonthLinesKeepTheLargestNamesAndSumTheRest)
{
    // The totals decide who stays: 乙 50, 甲 30, 丙 4, 丁 3.
    const QVector<ChartData::NameMonthValue> values = {
        {u"甲"_s, 1, 10}, {u"甲"_s, 2, 20}, {u"乙"_s, 2, 50}, {u"丙"_s, 1, 4}, {u"丁"_s, 3, 3},
    };
    const ChartData chart = ChartData::monthLines(u"t"_s, u"金额"_s, values, 2);
    // The axis covers the months of all names; month 3 comes from 丁 alone, which is not kept as a
    // line.
    EXPECT_EQ(chart.categories, (QStringList{u"1月"_s, u"2月"_s, u"3月"_s}));
    ASSERT_EQ(chart.series.size(), 3);
    EXPECT_EQ(chart.series.at(0).name, u"乙"_s);
    EXPECT_EQ(chart.series.at(0).values, (QVector<double>{0, 50, 0})) << "a month without a value is 0";
    EXPECT_EQ(chart.series.at(1).name, u"甲"_s);
    EXPECT_EQ(chart.series.at(1).values, (QVector<double>{10, 20, 0}));
    EXPECT_EQ(chart.series.at(2).name, ChartData::OtherName);
    // 丙 gives the 4 in month 1 and 丁 the 3 in month 3.
    EXPECT_EQ(chart.series.at(2).values, (QVector<double>{4, 0, 3}));

    EXPECT_EQ(ChartData::monthLines(u"t"_s, u"金额"_s, values, 5).series.size(), 4)
        << "no 其他 without a rest";
}

} // namespace
