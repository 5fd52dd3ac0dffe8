/*
 * Checks how numbers and other cell values become text, first from a bare pattern and then through
 * a column's settings. Each test walks a table of cases and adds the input to the failure message.
 * EXPECT lets the remaining cases run after one fails.
 */
#include "ui/NumberFormat.h"
#include "ui/ColumnSpec.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::ColumnSpec;
using velmora::ui::NumberFormat;

TEST(NumberFormat, Patterns)
{
    struct Case {
        double value;
        QString pattern;
        QString expected;
    };
    // A pattern may have sections for positive, negative and zero values, split by semicolons.
    // With the second section, -5 becomes (5.00): the brackets replace the minus sign. A # drops a
    // digit that is not needed, so 0.5 gives .5, while 0 pads, so 7 under 000 gives 007.
    const std::vector<Case> cases{
        {1234.5, u"0.00"_s, u"1234.50"_s},
        {1234.5, u"#,##0.00"_s, u"1,234.50"_s},
        {1234567.891, u"#,##0.00"_s, u"1,234,567.89"_s},
        {-1234.5, u"#,##0.00"_s, u"-1,234.50"_s},
        {0.5, u"#,##0.00"_s, u"0.50"_s},
        {999.995, u"#,##0.00"_s, u"1,000.00"_s}, // rounding carries into a new group
        {-0.001, u"0.00"_s, u"0.00"_s},          // no "-0.00"
        {2.675, u"0.00"_s, u"2.68"_s},           // rounded as typed, not as stored in binary
        {0.125, u"0.00"_s, u"0.13"_s},
        {-2.675, u"0.00"_s, u"-2.68"_s},
        {0.000123, u"0.0000"_s, u"0.0001"_s},
        {123456789012345.0, u"#,##0"_s, u"123,456,789,012,345"_s},
        {12.3, u"0.##"_s, u"12.3"_s},
        {12, u"0.##"_s, u"12"_s},
        {0.5, u"#.##"_s, u".5"_s},
        {7, u"000"_s, u"007"_s},
        {-5, u"#,##0.00;(#,##0.00)"_s, u"(5.00)"_s},
        {0, u"#,##0.00;-#,##0.00;#"_s, QString()}, // zero section of "#" hides zeros
        {3, u"#,##0.00;-#,##0.00;#"_s, u"3.00"_s},
        {12.5, u"￥#,##0.00元"_s, u"￥12.50元"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberFormat::pattern(c.value, c.pattern), c.expected)
            << c.value << " with " << c.pattern.toStdString();
}

TEST(NumberFormat, CellDisplayFollowsTheColumn)
{
    // The cases below hold pointers to these columns, so the columns must be declared first and
    // outlive the table.
    ColumnSpec plain;
    ColumnSpec twoDecimals{.decimals = 2};
    ColumnSpec money{.displayFormat = u"#,##0.00"_s};
    ColumnSpec hidden{.decimals = 2, .hideZero = true};
    struct Case {
        QVariant value;
        const ColumnSpec *column;
        QString expected;
    };
    // An empty value stays empty even under a money format, instead of showing 0.00. Hiding zeros
    // affects only zero itself: 0.25 in the same column is still shown with its two decimals.
    const std::vector<Case> cases{
        {QVariant(), &money, QString()},
        {11.25, &plain, u"11.25"_s},
        {0.1 + 0.2, &plain, u"0.3"_s}, // shortest form, not 0.30000000000000004
        {3.0, &plain, u"3"_s},
        {42, &plain, u"42"_s},
        {2.5, &twoDecimals, u"2.50"_s},
        {1234.5, &money, u"1,234.50"_s},
        {u"1234.5"_s, &money, u"1,234.50"_s}, // money handed back as text still formats
        {u"A4"_s, &plain, u"A4"_s},
        {0.0, &hidden, QString()},
        {0.25, &hidden, u"0.25"_s},
        {QDate(2024, 5, 3), &plain, u"2024-05-03"_s},
        {QDateTime(QDate(2024, 5, 3), QTime(8, 5, 9)), &plain, u"2024-05-03 08:05:09"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberFormat::display(c.value, *c.column), c.expected) << c.value.toString().toStdString();
}
