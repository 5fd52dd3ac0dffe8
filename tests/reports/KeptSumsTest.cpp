// The reports read from the sums the database keeps (data::NoteSums) give what the lines give:
// every kind, the profit report and its chart, over a generated shop of three years that the
// triggers then see changed, for a table of filters (no filter, each filter, date ranges across
// month and year ends, exact and widened names), whole and read page by page, on both engines.
#include "data/DemoData.h"
#include "data/NoteSums.h"
#include "reports/DeliveryStatistics.h"
#include "reports/ProfitReport.h"
#include "reports/ReportQuery.h"
#include "reports/ReportTestData.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::reporttest;
using reports::DeliveryStatistics;
using reports::ProfitFilters;
using reports::ProfitReport;
using reports::ReadFrom;
using reports::StatFilters;
using reports::StatKind;

namespace {

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

std::string describe(StatKind kind, const StatFilters &f)
{
    return QString(
               DeliveryStatistics::kindText(kind) + u" ["_s +
               QStringList{f.dateFrom, f.dateTo, f.customer, f.plate, f.salesperson, f.product}.join(u'|') +
               u']')
        .toStdString();
}

class KeptSumsTest : public test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        data::SyntheticSize size;
        size.customers = 40;
        size.catalogue = 120;
        size.notes = 1500;
        size.lines = 4500;
        size.purchases = 3;
        size.years = 3;
        data::generateSynthetic(db(), size);
        const QVariant last = db().scalar(data::SqlText(u"SELECT max(\"日期2\") FROM shd"_s));
        m_last = last.typeId() == QMetaType::QDate ? last.toDate()
                                                   : QDate::fromString(last.toString().left(10), Qt::ISODate);
        m_busiest = db().scalar(data::SqlText(u"SELECT \"客户名称\" FROM shd GROUP BY \"客户名称\" "
                                              u"ORDER BY count(*) DESC, \"客户名称\" LIMIT 1"_s))
                        .toString();

        // What a generated shop lacks: an empty name, a note without lines and one without a
        // date, names that hold the pattern characters and ASCII letters in either case, lines
        // without a quantity or an amount, a code the catalogue holds twice.
        const QDate day = m_last.addMonths(-14);
        addNote(db(), {u"E1"_s, QString(), day, u"AB_1"_s, u"赵敏"_s});
        addLine(db(), {u"E1"_s, u"SP000001"_s, u"相册"_s, 2.0, 30.0, 15.0});
        addNote(db(), {u"E2"_s, u"无明细公司"_s, day, QString(), QString()});
        addNote(db(), {u"E3"_s, u"没有日期公司"_s, QDate(), u"ab_1"_s, u"赵敏"_s});
        addLine(db(), {u"E3"_s, u"SP000002"_s, u"相框"_s, 1.0, 12.5, 12.5, 80.0});
        addNote(db(), {u"E4"_s, u"ABC公司"_s, day.addDays(3), u"粤Ab1"_s});
        addLine(db(), {u"E4"_s, u"SP000003"_s, u"海报"_s, QVariant(), 40.0, 20.0});
        addNote(db(), {u"E5"_s, u"abc公司"_s, day.addDays(40), u"粤aB1"_s});
        addLine(db(), {u"E5"_s, u"SP000003"_s, u"海报"_s, 3.0, QVariant(), 20.0});
        addNote(db(), {u"E6"_s, u"五折_50%公司"_s, m_last, u"粤A5"_s});
        addLine(db(), {u"E6"_s, u"SP000004"_s, u"展架"_s, 4.0, 88.8, 22.2, 50.0});
        addProduct(db(), u"SP000004"_s, 7.5);
        addProduct(db(), u"SP000004"_s, QVariant());

        // The triggers see the shop change after it was loaded.
        const QStringList changes = {
            u"UPDATE shdsp SET \"数量\" = \"数量\" + 1, \"金额\" = \"金额\" * 1.5 WHERE rid % 9 = 0"_s,
            u"UPDATE shdsp SET \"送货单号\" = 'E2' WHERE rid % 97 = 0"_s,
            u"DELETE FROM shdsp WHERE rid % 31 = 0"_s,
            u"UPDATE shd SET \"客户名称\" = 'ABC公司' WHERE rid % 101 = 0"_s,
            u"UPDATE shd SET \"送货车牌\" = NULL, \"业务员\" = '王强' WHERE rid % 53 = 0"_s,
            u"DELETE FROM shd WHERE rid % 89 = 0"_s,
            u"UPDATE sp SET \"进价\" = \"进价\" * 2 WHERE \"编号\" % 5 = 0"_s,
            u"DELETE FROM sp WHERE \"编号\" % 17 = 0"_s,
        };
        for (const QString &sql : changes)
            db().exec(data::SqlText(sql));
        db().exec(data::SqlText(u"UPDATE shd SET \"日期2\" = :d WHERE rid % 61 = 0"_s)
                      .bind(u"d"_s, db().dialect().dateValue(m_last.addYears(-1))));
        ASSERT_TRUE(data::NoteSums::kept(db()));
    }

    // The date ranges of the table: every date, across a year's end with no whole month, whole
    // months over two years, a few days of one month, one day, and ends inside their months.
    QVector<std::pair<QString, QString>> ranges() const
    {
        const QDate yearEnd(m_last.year() - 1, 12, 20);
        const QDate month(m_last.addMonths(-5).year(), m_last.addMonths(-5).month(), 1);
        return {
            {u"2000-01-01"_s, iso(m_last)},
            {iso(yearEnd), iso(QDate(m_last.year(), 1, 12))},
            {iso(month.addYears(-2)), iso(month.addMonths(1).addDays(-1))},
            {iso(month.addDays(3)), iso(month.addDays(12))},
            {iso(m_last.addMonths(-14)), iso(m_last.addMonths(-14))},
            {iso(m_last.addMonths(-30).addDays(17)), iso(m_last.addDays(-45))},
        };
    }

    // Names: everyone, exactly one, a prefix, one character, letters in the other case, the
    // pattern characters typed, none.
    QStringList customers() const
    {
        return {u"%"_s,         m_busiest, m_busiest.left(2) + u'%', u"_BC公司"_s, u"abc公司"_s,
                u"五折_50%%"_s, u"没有"_s};
    }

    void expectSame(StatKind kind, const StatFilters &f, bool paged = false)
    {
        DeliveryStatistics kept(db());
        DeliveryStatistics lines(db(), ReadFrom::Lines);
        const QVector<QVariantMap> whole = lines.rows(kind, f);
        EXPECT_TRUE(kept.rows(kind, f) == whole) << describe(kind, f);
        EXPECT_EQ(kept.sums(kind, f), lines.sums(kind, f)) << describe(kind, f);
        if (paged) {
            EXPECT_TRUE(allPages([&](const reports::ReportPage &p) { return kept.rows(kind, f, p); }, 97) ==
                        whole)
                << describe(kind, f);
        }
    }

    QDate m_last;
    QString m_busiest;
};

TEST_P(KeptSumsTest, EveryKindGivesWhatTheLinesGive)
{
    for (const auto &[from, to] : ranges()) {
        for (const QString &name : customers())
            expectSame(StatKind::CustomerMonth, {.dateFrom = from, .dateTo = to, .customer = name});
        for (const QString &plate : {u"%"_s, u"粤%"_s, u"ab_1"_s, u"粤AB1"_s})
            expectSame(StatKind::PlateMonth, {.dateFrom = from, .dateTo = to, .plate = plate});
        for (const QString &person : {u"%"_s, u"王%"_s, u"赵敏"_s})
            expectSame(StatKind::SalespersonMonth, {.dateFrom = from, .dateTo = to, .salesperson = person});
        expectSame(StatKind::Month, {.dateFrom = from, .dateTo = to});
        // The statement's footer, with and without a name, and with a product (from the lines).
        for (const QString &name : {QString(), u"%"_s, m_busiest})
            expectSame(StatKind::Statement, {.dateFrom = from, .dateTo = to, .customer = name});
        expectSame(StatKind::PrintStatement, {.dateFrom = from, .dateTo = to, .customer = m_busiest});
    }
    // The kinds without a month take no dates.
    for (const QString &name : customers())
        expectSame(StatKind::Customer, {.dateFrom = iso(m_last), .dateTo = iso(m_last), .customer = name});
    for (const QString &plate : {u"%"_s, u"AB%"_s, u"粤aB1"_s})
        expectSame(StatKind::Plate, {.plate = plate});
    for (const QString &person : {u"%"_s, u"赵%"_s})
        expectSame(StatKind::Salesperson, {.salesperson = person});
    for (const QString &product : {QString(), u"%"_s, u"海报"_s})
        expectSame(StatKind::Statement, {.product = product});
}

TEST_P(KeptSumsTest, PagesOfLongResultsJoinToTheWholeResult)
{
    // The statement by name reads a few names' notes a page; the grouped kinds page their groups.
    for (const QString &name : {QString(), u"%"_s, m_busiest, u"abc%"_s})
        expectSame(StatKind::Statement, {.customer = name}, true);
    expectSame(StatKind::CustomerMonth,
               {.dateFrom = u"2000-01-01"_s, .dateTo = iso(m_last), .customer = u"%"_s}, true);
    expectSame(StatKind::Customer, {.customer = u"%"_s}, true);
}

TEST_P(KeptSumsTest, ProfitSumsChartAndPagesGiveWhatTheLinesGive)
{
    ProfitReport kept(db());
    ProfitReport lines(db(), ReadFrom::Lines);
    const QVector<ProfitFilters> cases = {
        {},
        {.customer = u"公司"_s},
        {.customer = m_busiest},
        {.customer = u"%"_s},
        {.customer = u"abc"_s},
        {.state = u"已"_s},
        {.dateFrom = iso(m_last.addMonths(-3)), .dateTo = iso(m_last)},
        {.plate = u"粤"_s, .salesperson = u"王"_s},
    };
    for (const ProfitFilters &f : cases) {
        const std::string what =
            QStringList{f.customer, f.state, f.dateFrom, f.plate}.join(u'|').toStdString();
        EXPECT_EQ(kept.sums(f), lines.sums(f)) << what;
        const auto chart = kept.profitByCustomer(f);
        const auto expected = lines.profitByCustomer(f);
        ASSERT_EQ(chart.size(), expected.size()) << what;
        for (qsizetype i = 0; i < chart.size(); ++i) {
            EXPECT_EQ(chart.at(i).first, expected.at(i).first) << what;
            EXPECT_NEAR(chart.at(i).second, expected.at(i).second, 1e-6) << what;
        }
        const QVector<QVariantMap> whole = lines.rows(f);
        EXPECT_TRUE(allPages([&](const reports::ReportPage &p) { return kept.rows(f, p); }, 211) == whole)
            << what;
    }
    EXPECT_TRUE(data::NoteSums::verify(db(), 10).isEmpty());
}

TEST_P(KeptSumsTest, WithoutTheTriggersTheLinesAnswer)
{
    // A bulk load in progress: the sums are not kept, so the reports read the lines.
    data::NoteSums::drop(db());
    addNote(db(), {u"L1"_s, m_busiest, m_last});
    addLine(db(), {u"L1"_s, u"SP000001"_s, u"相册"_s, 1000.0, 123456.0});
    const StatFilters f{.dateFrom = u"2000-01-01"_s, .dateTo = iso(m_last), .customer = m_busiest};
    expectSame(StatKind::CustomerMonth, f);
    expectSame(StatKind::Customer, f);
    EXPECT_EQ(ProfitReport(db()).sums({}), ProfitReport(db(), ReadFrom::Lines).sums({}));
    data::NoteSums::ensure(db());
    EXPECT_TRUE(data::NoteSums::verify(db(), 10).isEmpty()) << "what was written meanwhile is counted";
    expectSame(StatKind::CustomerMonth, f);
}

VELMORA_INSTANTIATE_ENGINES(KeptSumsTest);

// A 日期2 that is no plain day (text an old store may hold on SQLite) compares by its text: the
// month kinds then read the lines, and still give what the lines give.
TEST(KeptSumsOddDates, MonthKindsReadTheLines)
{
    test::TestDatabase store(test::Engine::Sqlite);
    data::Database &db = store.db();
    addNote(db, {u"N1"_s, u"甲"_s, QDate(2024, 3, 5)});
    addLine(db, {u"N1"_s, u"P"_s, u"相册"_s, 1.0, 10.0});
    addNote(db, {u"N2"_s, u"甲"_s, QDate(2024, 3, 6)});
    addLine(db, {u"N2"_s, u"P"_s, u"相册"_s, 1.0, 5.0});
    db.exec(data::SqlText(u"UPDATE shd SET \"日期2\" = '2024-03-06 10:00' WHERE \"送货单号\" = 'N2'"_s));
    EXPECT_FALSE(reports::detail::keptSums(db, true));
    EXPECT_TRUE(reports::detail::keptSums(db, false));
    const StatFilters f{.dateFrom = u"2024-01-01"_s, .dateTo = u"2024-03-06"_s, .customer = u"甲"_s};
    const QVector<QVariantMap> rows = DeliveryStatistics(db).rows(StatKind::CustomerMonth, f);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(u"金额"_s).toDouble(), 10.0)
        << "'2024-03-06 10:00' comes after '2024-03-06'";
    EXPECT_TRUE(DeliveryStatistics(db).rows(StatKind::Customer, {.customer = u"甲"_s}) ==
                DeliveryStatistics(db, ReadFrom::Lines).rows(StatKind::Customer, {.customer = u"甲"_s}));
    EXPECT_TRUE(data::NoteSums::verify(db, 10).isEmpty());
}

} // namespace
