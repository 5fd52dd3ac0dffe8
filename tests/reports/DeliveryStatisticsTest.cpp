// The delivery statistics: each kind's rows and sums, the columns and titles per kind, the
// required fields and unreadable dates, the name patterns, and paging by key, on both engines.
#include "reports/DeliveryStatistics.h"

#include "core/UserError.h"
#include "reports/ReportTestData.h"
#include "support/TestDatabase.h"

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::reporttest;
using reports::DeliveryStatistics;
using reports::StatFilters;
using reports::StatKind;

namespace {

// Runs every TEST_P below against the same five notes, which SetUpStore inserts. Most expected
// numbers are worked out from those rows, so changing a quantity, amount or date there shifts
// results in several tests at once.
class DeliveryStatisticsTest : public test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        // Built before any row exists, so the expectations count on the queries reading the store
        // when they are called.
        m_stats = std::make_unique<DeliveryStatistics>(db());
        // 张三 in December 2009 and 2010, 张三公司 in January 2011, 李四 without lines in
        // January 2010, 王五 after the range.
        addNote(db(), {u"N1"_s, u"张三"_s, QDate(2010, 12, 5), u"粤A1"_s, u"小刘"_s, u"已打印"_s});
        // The last two values are quantity and amount. N1 totals 130 over two lines, and the
        // second line lets a product filter keep part of a note.
        addLine(db(), {u"N1"_s, u"P1"_s, u"相册"_s, 2.0, 100.0});
        addLine(db(), {u"N1"_s, u"P2"_s, u"相框"_s, 1.0, 30.0});
        addNote(db(), {u"N2"_s, u"张三"_s, QDate(2009, 12, 1), u"粤A2"_s, u"小刘"_s});
        addLine(db(), {u"N2"_s, u"P1"_s, u"相册"_s, 3.0, 60.0});
        // The state 已作废 does not take a note out of the statistics: the expected total of 700
        // includes the 10 of N3.
        addNote(db(), {u"N3"_s, u"张三公司"_s, QDate(2011, 1, 31), u"粤A1"_s, u"小王"_s, u"已作废"_s});
        addLine(db(), {u"N3"_s, u"P3"_s, u"海报"_s, 1.0, 10.0});
        // No addLine follows for N4. It checks that a note without lines still gives a row, and
        // that its empty amount does not spoil a group's sum.
        addNote(db(), {u"N4"_s, u"李四"_s, QDate(2010, 1, 15), u"粤A1"_s, u"小王"_s});
        // One day past 2011-01-31, the end of the range used by the month tests. There its 500
        // must drop out, leaving 200 of the 700.
        addNote(db(), {u"N5"_s, u"王五"_s, QDate(2011, 2, 1), u"粤B9"_s, u"小刘"_s});
        addLine(db(), {u"N5"_s, u"P1"_s, u"相册"_s, 5.0, 500.0});
    }

    DeliveryStatistics &stats() { return *m_stats; }

    // One field of each row, in order ("" for an empty value).
    QStringList column(const QVector<QVariantMap> &rows, const QString &field)
    {
        // An invalid QVariant turns into an empty string, so a missing field and an empty value
        // look alike here. Tests that need the difference call isValid() on the row itself.
        QStringList out;
        for (const QVariantMap &r : rows)
            out << r.value(field).toString();
        return out;
    }

    // Gives the message of the UserError that rows() throws, or an empty string when it goes
    // through. An expected QString() in a case table therefore means "accepted". The caption and
    // icon are checked on the way, and a mismatch there does not stop the message from being
    // returned.
    QString refusal(StatKind kind, const StatFilters &f)
    {
        try {
            stats().rows(kind, f);
        } catch (const core::UserError &e) {
            EXPECT_EQ(e.caption(), u"信息"_s);
            EXPECT_EQ(e.icon(), core::UserError::Icon::Warning);
            return e.message();
        }
        return {};
    }

  private:
    // Null until SetUpStore has run; stats() dereferences it without a check.
    std::unique_ptr<DeliveryStatistics> m_stats;
};

TEST_P(DeliveryStatisticsTest, StatementListsEveryLineWithNotesWithoutLinesAndSums)
{
    // Empty filters take all five notes. They give six rows because N1 appears once per line and
    // N4 once without any.
    const QVector<QVariantMap> rows = stats().rows(StatKind::Statement, {});
    // Names by pinyin (李, 王, 张), then date, then note number.
    EXPECT_EQ(column(rows, u"送货单号"_s),
              (QStringList{u"N4"_s, u"N5"_s, u"N2"_s, u"N1"_s, u"N1"_s, u"N3"_s}));
    EXPECT_EQ(column(rows, u"客户名称"_s).first(), u"李四"_s);
    // The note without lines: one row, the line columns empty.
    EXPECT_FALSE(rows.first().value(u"商品编号"_s).isValid());
    // Empty, not 0: a note without lines has no amount at all.
    EXPECT_FALSE(rows.first().value(u"金额"_s).isValid());
    // Values as the grid shows them: dates as text, numbers as doubles.
    EXPECT_EQ(rows.at(2).value(u"日期2"_s), QVariant(u"2009-12-01"_s));
    EXPECT_EQ(rows.at(2).value(u"数量"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(rows.at(2).value(u"金额"_s).toDouble(), 60.0);

    // Quantity 2 + 1 + 3 + 1 + 5 = 12 and amount 100 + 30 + 60 + 10 + 500 = 700; the empty values
    // of N4 add nothing.
    const reports::ReportSums sums = stats().sums(StatKind::Statement, {});
    EXPECT_EQ(sums.value(u"数量"_s).toDouble(), 12.0);
    EXPECT_EQ(sums.value(u"金额"_s).toDouble(), 700.0);
}

TEST_P(DeliveryStatisticsTest, StatementFilters)
{
    // Each case is run as a Statement and compared by note number, in order. N1 is listed twice
    // wherever both its lines pass the filter.
    struct Case {
        StatFilters filters;
        QStringList notes;
        const char *why;
    };
    // Designated initializers must follow the declaration order of StatFilters, and fields left
    // out keep their defaults. A product filter drops N4, which has no lines, and leaves N1 with
    // one row. A single date does not limit anything: from 2010-01-01 alone still lists N2 of
    // 2009. The date cases also mix four spellings of a date, and equal bounds cover that whole
    // day.
    const QVector<Case> cases = {
        {{.customer = u"张三"_s}, {u"N2"_s, u"N1"_s, u"N1"_s}, "a plain name matches exactly"},
        {{.customer = u"张三%"_s}, {u"N2"_s, u"N1"_s, u"N1"_s, u"N3"_s}, "% widens it"},
        {{.customer = u"张_"_s}, {u"N2"_s, u"N1"_s, u"N1"_s}, "_ is one character"},
        {{.customer = u"%"_s}, {u"N4"_s, u"N5"_s, u"N2"_s, u"N1"_s, u"N1"_s, u"N3"_s}, "% alone: everybody"},
        {{.customer = u" 张三"_s}, {}, "blanks count"},
        {{.product = u"相册"_s}, {u"N5"_s, u"N2"_s, u"N1"_s}, "only that product's lines"},
        {{.dateFrom = u"2010-01-01"_s, .dateTo = u"2010/12/31"_s}, {u"N4"_s, u"N1"_s, u"N1"_s}, "both dates"},
        {{.dateFrom = u"2010年1月15日"_s, .dateTo = u"2010.1.15"_s}, {u"N4"_s}, "inclusive days"},
        {{.dateFrom = u"2010-01-01"_s},
         {u"N4"_s, u"N5"_s, u"N2"_s, u"N1"_s, u"N1"_s, u"N3"_s},
         "one date: none"},
        {{.customer = u"O'Brien"_s}, {}, "a quote is just a character"},
        {{.customer = QString(10000, QChar(u'张'))}, {}, "a very long name"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(stats().rows(StatKind::Statement, c.filters), u"送货单号"_s), c.notes) << c.why;
}

TEST_P(DeliveryStatisticsTest, BackslashAndQuoteInANameMatchThemselves)
{
    // Stored as A\B'C, with one backslash. N7 differs from it in having a real percent sign in the
    // same place.
    addNote(db(), {u"N6"_s, u"A\\B'C"_s, QDate(2010, 3, 1)});
    addNote(db(), {u"N7"_s, u"A%B'C"_s, QDate(2010, 3, 1)});
    // The typed backslash stands for itself. Read as an escape, the pattern would mean AB'C and
    // find nothing.
    EXPECT_EQ(column(stats().rows(StatKind::Statement, {.customer = u"A\\B'C"_s}), u"送货单号"_s),
              QStringList{u"N6"_s});
    // The % spans \B in N6 and %B in N7, while a and c match A and C.
    QStringList both = column(stats().rows(StatKind::Statement, {.customer = u"a%'c"_s}), u"送货单号"_s);
    // Sorted because the order of the two names is not what is checked here.
    both.sort();
    EXPECT_EQ(both, (QStringList{u"N6"_s, u"N7"_s})) << "% typed widens, letters without regard to case";
}

// Names beyond ASCII (full-width, accented) match their other case on both engines, in
// every filter that takes a name.
TEST_P(DeliveryStatisticsTest, NamesBeyondAsciiMatchTheirOtherCaseOnBothEngines)
{
    // Customer, plate and salesperson are stored in lower case and typed in upper case below; the
    // product on the next line goes the other way round, so folding is checked in both directions.
    addNote(db(), {u"N6"_s, u"ａｂｃ广告"_s, QDate(2010, 3, 1), u"浙ｄ12345"_s, u"élodie"_s});
    addLine(db(), {u"N6"_s, u"P6"_s, u"Ｔ恤印花"_s, 1.0, 80.0});
    struct Case {
        StatKind kind;
        StatFilters filters;
        // The grouped kinds return their name under 客户名称 even when it is a plate or a salesperson.
        QString field; // of the rows
        QStringList values;
    };
    // The expected values keep the spelling in the store, not the one typed into the filter.
    const QVector<Case> cases = {
        {StatKind::Statement, {.customer = u"ＡＢＣ广告"_s}, u"送货单号"_s, {u"N6"_s}},
        {StatKind::Statement, {.product = u"ｔ恤%"_s}, u"送货单号"_s, {u"N6"_s}},
        {StatKind::Customer, {.customer = u"ＡＢＣ%"_s}, u"客户名称"_s, {u"ａｂｃ广告"_s}},
        {StatKind::Plate, {.plate = u"浙Ｄ%"_s}, u"客户名称"_s, {u"浙ｄ12345"_s}},
        {StatKind::Salesperson, {.salesperson = u"ÉLODIE"_s}, u"客户名称"_s, {u"élodie"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(stats().rows(c.kind, c.filters), c.field), c.values) << int(c.kind);
}

TEST_P(DeliveryStatisticsTest, PrintStatementOrdersByDateAndIgnoresTheProduct)
{
    // If the product counted, one line of N1 would remain. All four lines of 张三 and 张三公司 are
    // expected instead.
    const StatFilters f{.customer = u"张三%"_s, .product = u"相框"_s};
    const QVector<QVariantMap> rows = stats().rows(StatKind::PrintStatement, f);
    EXPECT_EQ(column(rows, u"送货单号"_s), (QStringList{u"N2"_s, u"N1"_s, u"N1"_s, u"N3"_s}));
    EXPECT_EQ(column(rows, u"名称"_s), (QStringList{u"相册"_s, u"相册"_s, u"相框"_s, u"海报"_s}));
    // 60 + 130 + 10 = 200; with the product applied it would be 30.
    EXPECT_EQ(stats().sums(StatKind::PrintStatement, f).value(u"金额"_s).toDouble(), 200.0);
}

TEST_P(DeliveryStatisticsTest, MonthKindAddsTheSameMonthOfDifferentYears)
{
    const StatFilters f{.dateFrom = u"2009-12-01"_s, .dateTo = u"2011-01-31"_s};
    // Rows come by month number, not by time, so January stands before December although December
    // 2009 is the earliest month in the range.
    const QVector<QVariantMap> rows = stats().rows(StatKind::Month, f);
    // An ASSERT, because at(0) and at(1) below need both rows to exist.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value(u"月份"_s), QVariant(1));
    EXPECT_EQ(rows.at(0).value(u"金额"_s).toDouble(), 10.0) << "January 2010 (no lines) and 2011";
    EXPECT_EQ(rows.at(1).value(u"月份"_s), QVariant(12));
    EXPECT_EQ(rows.at(1).value(u"金额"_s).toDouble(), 190.0) << "December 2009 and 2010";
    // The totals span both months: amount 10 + 190 = 200, quantity 1 + 3 + 3 = 7. N5 lies outside
    // the range.
    const reports::ReportSums sums = stats().sums(StatKind::Month, f);
    EXPECT_EQ(sums.value(u"金额"_s).toDouble(), 200.0);
    EXPECT_EQ(sums.value(u"数量"_s).toDouble(), 7.0);
}

TEST_P(DeliveryStatisticsTest, GroupedKinds)
{
    const QString from = u"2009-12-01"_s;
    const QString to = u"2011-01-31"_s;
    // The three lists run in parallel, one entry per expected row. An empty month belongs to the
    // kinds without a month, an empty amount to a group that has no lines.
    struct Case {
        StatKind kind;
        StatFilters filters;
        QStringList names;
        QStringList months;
        QStringList amounts;
    };
    // Groups sort by name before month, so 张三 with 12 precedes 张三公司 with 1. Plate 粤A1 adds 130 of
    // N1 and 10 of N3 to 140, N4 adding nothing; split by month that is 10 and 130. Without dates,
    // 小刘 gets 130 + 60 + 500 = 690, since N5 counts again. 李四 alone has an empty amount, not 0.
    const QVector<Case> cases = {
        {StatKind::CustomerMonth,
         {.dateFrom = from, .dateTo = to, .customer = u"张三%"_s},
         {u"张三"_s, u"张三公司"_s},
         {u"12"_s, u"1"_s},
         {u"190"_s, u"10"_s}},
        // No month: the dates and the product are ignored.
        {StatKind::Customer,
         {.dateFrom = u"2011-01-01"_s,
          .dateTo = u"2011-01-02"_s,
          .customer = u"张三"_s,
          .product = u"海报"_s},
         {u"张三"_s},
         {QString()},
         {u"190"_s}},
        {StatKind::Customer,
         {.customer = u"%"_s},
         {u"李四"_s, u"王五"_s, u"张三"_s, u"张三公司"_s},
         {QString(), QString(), QString(), QString()},
         {QString(), u"500"_s, u"190"_s, u"10"_s}},
        {StatKind::PlateMonth,
         {.dateFrom = from, .dateTo = to, .plate = u"粤A%"_s},
         {u"粤A1"_s, u"粤A1"_s, u"粤A2"_s},
         {u"1"_s, u"12"_s, u"12"_s},
         {u"10"_s, u"130"_s, u"60"_s}},
        {StatKind::Plate, {.plate = u"粤A1"_s}, {u"粤A1"_s}, {QString()}, {u"140"_s}},
        {StatKind::SalespersonMonth,
         {.dateFrom = from, .dateTo = to, .salesperson = u"小刘"_s},
         {u"小刘"_s},
         {u"12"_s},
         {u"190"_s}},
        {StatKind::Salesperson,
         {.salesperson = u"小%"_s},
         {u"小刘"_s, u"小王"_s},
         {QString(), QString()},
         {u"690"_s, u"10"_s}},
    };
    for (const Case &c : cases) {
        const QVector<QVariantMap> rows = stats().rows(c.kind, c.filters);
        const QString kind = DeliveryStatistics::kindText(c.kind);
        EXPECT_EQ(column(rows, u"客户名称"_s), c.names) << kind.toStdString();
        EXPECT_EQ(column(rows, u"月份"_s), c.months) << kind.toStdString();
        EXPECT_EQ(column(rows, u"金额"_s), c.amounts) << kind.toStdString();
    }
}

TEST_P(DeliveryStatisticsTest, ANoteSavedTodayIsInTodayToToday)
{
    // Read once, so the saved date and the filter text agree even if midnight passes during the
    // test.
    const QDate today = QDate::currentDate();
    addNote(db(), {u"T1"_s, u"赵六"_s, today});
    addLine(db(), {u"T1"_s, u"P1"_s, u"相册"_s, 1.0, 8.0});
    const QString text = today.toString(u"yyyy-MM-dd"_s);
    const QVector<QVariantMap> rows = stats().rows(StatKind::Statement, {.dateFrom = text, .dateTo = text});
    EXPECT_EQ(column(rows, u"送货单号"_s), QStringList{u"T1"_s});
}

TEST_P(DeliveryStatisticsTest, RefusalsComeBeforeAnythingIsRead)
{
    struct Case {
        StatKind kind;
        StatFilters filters;
        QString message;
    };
    // A readable date for the cases whose refusal must come from something else.
    const QString d = u"2010-01-01"_s;
    // The order of checks matters: with "abc" as a date and no customer, the missing customer is
    // reported. A date message names its field and repeats the text as typed. A single blank
    // counts as filled in and is then unreadable. A Statement with one date never reads it, so
    // "abc" passes there, and Customer ignores both dates.
    const QVector<Case> cases = {
        {StatKind::CustomerMonth, {.dateFrom = d, .dateTo = d}, u"日期和客户不能为空!"_s},
        {StatKind::CustomerMonth, {.dateFrom = d, .customer = u"张三"_s}, u"日期和客户不能为空!"_s},
        {StatKind::Customer, {.dateFrom = d, .dateTo = d}, u"客户不能为空!"_s},
        {StatKind::PlateMonth, {.dateTo = d, .plate = u"粤A1"_s}, u"日期和送货车牌不能为空!"_s},
        {StatKind::Plate, {.customer = u"张三"_s}, u"送货车牌不能为空!"_s},
        {StatKind::SalespersonMonth, {.dateFrom = d, .dateTo = d}, u"日期和业务员不能为空!"_s},
        {StatKind::Salesperson, {}, u"业务员不能为空!"_s},
        {StatKind::Month, {.dateFrom = d}, u"日期不能为空!"_s},
        // Required fields first, then the dates they hold.
        {StatKind::CustomerMonth, {.dateFrom = u"abc"_s, .dateTo = d}, u"日期和客户不能为空!"_s},
        {StatKind::Month,
         {.dateFrom = u"2024-13-45"_s, .dateTo = d},
         u"日期格式不正确（日期 从）: 2024-13-45"_s},
        {StatKind::Month, {.dateFrom = d, .dateTo = u"abc"_s}, u"日期格式不正确（到）: abc"_s},
        {StatKind::Statement, {.dateFrom = u" "_s, .dateTo = d}, u"日期格式不正确（日期 从）:  "_s},
        {StatKind::Statement, {.dateFrom = d, .dateTo = u"2009-12-31"_s}, u"结束日期不能早于开始日期!"_s},
        // What needs nothing refuses nothing.
        {StatKind::Statement, {.dateFrom = u"abc"_s}, QString()},
        {StatKind::Customer, {.dateFrom = u"abc"_s, .dateTo = u"abc"_s, .customer = u"张三"_s}, QString()},
        {StatKind::None, {}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.kind, c.filters), c.message)
            << DeliveryStatistics::kindText(c.kind).toStdString();
    // sums and the stream refuse alike.
    EXPECT_THROW(stats().sums(StatKind::Plate, {}), core::UserError);
    // The callback is empty, so the refusal has to come before a row is handed over.
    EXPECT_THROW(stats().forEachRow(StatKind::Month, {}, {}), core::UserError);
}

// A plain TEST, because the static functions used here need no database and so no engine.
TEST(DeliveryStatisticsKinds, NamesColumnsAndTitles)
{
    EXPECT_EQ(DeliveryStatistics::kindNames().size(), 8);
    // Going from name to kind and back must give the same name, which also shows that no two names
    // share a kind.
    for (const QString &name : DeliveryStatistics::kindNames())
        EXPECT_EQ(DeliveryStatistics::kindText(DeliveryStatistics::kindOf(name)), name);
    EXPECT_EQ(DeliveryStatistics::kindOf(u"对账单"_s), StatKind::PrintStatement);
    EXPECT_EQ(DeliveryStatistics::kindOf(QString()), StatKind::None);

    const QVector<reports::ReportColumn> &all = DeliveryStatistics::columns();
    // The full set; the kinds below show 14 or 15 of these columns, or two or three. ASSERT
    // protects the at(2) that follows.
    ASSERT_EQ(all.size(), 16);
    EXPECT_EQ(all.at(2).footerText, u"合计："_s);
    QStringList sums;
    for (const reports::ReportColumn &c : all)
        if (c.footer == reports::ReportColumn::Footer::Sum)
            sums << c.field;
    // The same two fields that sums() is read by in the tests above, so the footer has a value to
    // show.
    EXPECT_EQ(sums, (QStringList{u"数量"_s, u"金额"_s}));

    struct Case {
        StatKind kind;
        QStringList titles;
    };
    const QStringList statement = {u"日期"_s,     u"送货单号"_s, u"客户名称"_s, u"送货车牌"_s, u"业务员"_s,
                                   u"商品编号"_s, u"产品规格"_s, u"出片尺寸"_s, u"数量"_s,     u"出片费"_s,
                                   u"制作费"_s,   u"设计费"_s,   u"金额"_s,     u"备注"_s};
    QStringList printed = statement;
    // Index 6 puts 名称 between 商品编号 and 产品规格; the printed statement has no other difference in its
    // titles.
    printed.insert(6, u"名称"_s);
    const QVector<Case> cases = {
        {StatKind::Statement, statement},
        {StatKind::PrintStatement, printed},
        {StatKind::CustomerMonth, {u"客户名称"_s, u"月份"_s, u"金额"_s}},
        {StatKind::Customer, {u"客户名称"_s, u"金额"_s}},
        {StatKind::PlateMonth, {u"送货车牌"_s, u"月份"_s, u"金额"_s}},
        {StatKind::Plate, {u"送货车牌"_s, u"金额"_s}},
        {StatKind::SalespersonMonth, {u"业务员"_s, u"月份"_s, u"金额"_s}},
        {StatKind::Salesperson, {u"业务员"_s, u"金额"_s}},
        {StatKind::Month, {u"月份"_s, u"金额"_s}},
    };
    for (const Case &c : cases) {
        QStringList titles;
        // Checks both which columns a kind keeps and what they are called: the kinds without a
        // month drop 月份, and the name column takes the title of what is grouped.
        for (const reports::ReportColumn &col : DeliveryStatistics::shownColumns(c.kind))
            titles << col.shownTitle();
        EXPECT_EQ(titles, c.titles) << DeliveryStatistics::kindText(c.kind).toStdString();
    }
    // After a plate report the statement titles the name column 客户名称 again.
    EXPECT_EQ(DeliveryStatistics::nameTitle(StatKind::Plate), u"送货车牌"_s);
    EXPECT_EQ(DeliveryStatistics::nameTitle(StatKind::Statement), u"客户名称"_s);
}

TEST_P(DeliveryStatisticsTest, PagesJoinToTheWholeResult)
{
    // Many rows sharing customer, date and number, so the line key decides.
    for (int i = 0; i < 9; ++i)
        addLine(db(), {u"N1"_s, u"X%1"_s.arg(i), u"相册"_s, 1.0, 1.0});
    // Neither customer nor date. In SQL a comparison with NULL is not true, so a plain "greater
    // than the last key" could lose this row or the ones after it.
    addNote(db(), {u"N8"_s, QString(), QDate()});
    // The two kinds sort differently, so each needs its own check of the paging key.
    for (StatKind kind : {StatKind::Statement, StatKind::PrintStatement}) {
        const QVector<QVariantMap> whole = stats().rows(kind, {});
        // Six rows, nine added lines and N8 make 16. A limit of 1 cuts between all rows, 4 ends on
        // a full page, and 7 leaves a last page of 2.
        for (int limit : {1, 4, 7}) {
            const QVector<QVariantMap> paged =
                allPages([&](const reports::ReportPage &p) { return stats().rows(kind, {}, p); }, limit);
            EXPECT_TRUE(paged == whole) << limit;
        }
    }
    // PlateMonth refuses without both dates and a plate, so "no restriction" has to be written as
    // wide dates and %.
    const StatFilters months{.dateFrom = u"2009-01-01"_s, .dateTo = u"2011-12-31"_s, .plate = u"%"_s};
    // Four groups are expected, and a page of 2 cuts between 粤A1 and 粤A2, both in month 12.
    // Continuing by month alone would lose 粤A2, so the key needs the plate too.
    const QVector<QVariantMap> whole = stats().rows(StatKind::PlateMonth, months);
    EXPECT_TRUE(
        allPages([&](const reports::ReportPage &p) { return stats().rows(StatKind::PlateMonth, months, p); },
                 2) == whole);
}

TEST_P(DeliveryStatisticsTest, ARowArrivingBetweenPagesNeitherShiftsNorRepeatsOthers)
{
    const QVector<QVariantMap> before = stats().rows(StatKind::Statement, {});
    // Numbers the added notes, so each round inserts new note numbers and names.
    int added = 0;
    // A page takes two rows while one is added behind it, so the reading catches up and ends. With
    // a page size of 1 it would chase the new rows forever.
    const QVector<QVariantMap> paged =
        allPages([&](const reports::ReportPage &p) { return stats().rows(StatKind::Statement, {}, p); }, 2,
                 [&](int) {
                     // One before the pages already read (李 sorts early) and one after.
                     addNote(db(), {u"A%1"_s.arg(added), u"阿%1"_s.arg(added), QDate(2010, 1, 1)});
                     addNote(db(), {u"Z%1"_s.arg(added), u"庄%1"_s.arg(added), QDate(2010, 1, 1)});
                     ++added;
                 });
    // The slash keeps joined keys distinct: 1 and 12 give 1/12, while 11 and 2 give 11/2.
    QStringList seen;
    for (const QVariantMap &r : paged)
        seen << r.value(u"rid"_s).toString() + u'/' + r.value(u"lrid"_s).toString();
    // A copy, because removeDuplicates() changes the list in place and the original size is needed
    // for the comparison.
    QStringList unique = seen;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), seen.size()) << "no row twice";
    // Checked row by row, not as equal lists, because notes added behind the current page may
    // rightly turn up as well.
    for (const QVariantMap &r : before)
        EXPECT_TRUE(seen.contains(r.value(u"rid"_s).toString() + u'/' + r.value(u"lrid"_s).toString()))
            << "no row skipped";
}

TEST_P(DeliveryStatisticsTest, StreamHandsOverEveryRowInOrderAndStops)
{
    const QVector<QVariantMap> whole = stats().rows(StatKind::Statement, {});
    QVector<QVariantMap> streamed;
    // The return value is the number of rows handed to the callback.
    EXPECT_EQ(stats().forEachRow(StatKind::Statement, {},
                                 [&](const QVariantMap &row) {
                                     streamed << row;
                                     return true;
                                 }),
              whole.size());
    EXPECT_TRUE(streamed == whole);
    // Returning false stops the stream, and the row that was answered with false is still counted,
    // hence 1.
    EXPECT_EQ(stats().forEachRow(StatKind::Statement, {}, [](const QVariantMap &) { return false; }), 1);
}

TEST_P(DeliveryStatisticsTest, NoRowsNoSums)
{
    EXPECT_TRUE(stats().rows(StatKind::Customer, {.customer = u"没有"_s}).isEmpty());
    // No entry at all, not a sum of 0.
    EXPECT_TRUE(stats().sums(StatKind::Customer, {.customer = u"没有"_s}).isEmpty());
    // 李四 does have a row here, unlike 没有, but its amount is empty, so there is still nothing to
    // add up.
    EXPECT_TRUE(stats().sums(StatKind::Customer, {.customer = u"李四"_s}).isEmpty()) << "only empty values";
}

// Supplies the engines as parameters. GoogleTest runs TEST_P bodies only for an instantiated
// suite, so without this line just the plain TEST would run.
VELMORA_INSTANTIATE_ENGINES(DeliveryStatisticsTest);

} // namespace
