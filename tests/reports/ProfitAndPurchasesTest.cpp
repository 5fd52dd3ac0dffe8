// The profit report (the formula in the database, containment of the name boxes, the chart's
// sums) and the purchase reconciliation (its filters and the opening list), on both engines.
#include "reports/ProfitReport.h"
#include "reports/PurchaseReconciliation.h"
#include "reports/ReportLookups.h"

#include "core/UserError.h"
#include "reports/ReportTestData.h"
#include "support/TestDatabase.h"

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::reporttest;
using reports::ProfitFilters;
using reports::ProfitReport;
using reports::PurchaseFilters;
using reports::PurchaseReconciliation;

namespace {

// The texts of one field, one entry per row in row order. A null or absent value becomes an empty
// string, so the expected lists write QString() where a row has no value.
QStringList column(const QVector<QVariantMap> &rows, const QString &field)
{
    QStringList out;
    for (const QVariantMap &r : rows)
        out << r.value(field).toString();
    return out;
}

// Runs fn and hands back the message of the UserError it throws. An empty result means that
// nothing was refused; an exception of another type passes through and fails the test.
QString refusal(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const core::UserError &e) {
        return e.message();
    }
    return {};
}

// The lines' amount is 0 throughout, so a profit can come only from quantity, price, discount and
// the catalogue's 进价. 张三 is contained in 张三丰, which lets the tests tell containment from equality.
class ProfitReportTest : public test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        addProduct(db(), u"P1"_s, 30.0);
        // In the catalogue but without a 进价, while P9 below is not in the catalogue at all. Both
        // must give an empty profit, not one reckoned with a price of 0.
        addProduct(db(), u"P2"_s, QVariant());
        addNote(db(), {u"N1"_s, u"张三"_s, QDate(2024, 5, 3), u"粤A1"_s, u"小刘"_s, u"已打印"_s});
        addLine(db(), {u"N1"_s, u"P1"_s, u"相册"_s, 2.0, 0.0, 50.0, QVariant()});
        addLine(db(), {u"N1"_s, u"P1"_s, u"相册"_s, 2.0, 0.0, 50.0, 80.0});
        addLine(db(), {u"N1"_s, u"P1"_s, u"相册"_s, 2.0, 0.0, 50.0, 100.0});
        addLine(db(), {u"N1"_s, u"P9"_s, u"不在目录"_s, 2.0, 0.0, 50.0, QVariant()});
        addLine(db(), {u"N1"_s, u"P2"_s, u"无进价"_s, 2.0, 0.0, 50.0, QVariant()});
        // N2 gets no lines: the report still owes it a row, but no profit.
        addNote(db(), {u"N2"_s, u"李四"_s, QDate(2024, 6, 1), u"粤B2"_s, u"小王"_s, u"已作废"_s});
        addNote(db(), {u"N3"_s, u"张三丰"_s, QDate(2024, 6, 2), u"粤A3"_s, u"小王"_s, u"未打印"_s});
        addLine(db(), {u"N3"_s, u"P1"_s, u"相册"_s, 1.0, 0.0, 40.0, QVariant()});
    }
};

TEST_P(ProfitReportTest, TheFormulaIsComputedByTheDatabase)
{
    ProfitReport report(db());
    const QVector<QVariantMap> rows = report.rows({.customer = u"张三"_s});
    // 2 × (50 − 30) = 40; 折扣 80: 2 × (40 − 30) = 20; 100: 40; no product or no 进价: empty.
    EXPECT_EQ(column(rows, u"利润"_s),
              (QStringList{u"40"_s, u"20"_s, u"40"_s, QString(), QString(), u"10"_s}));
    EXPECT_EQ(column(rows, u"送货单号"_s),
              (QStringList{u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N3"_s}))
        << "containment: 张三丰 too";
    EXPECT_EQ(rows.first().value(u"进价"_s).toDouble(), 30.0);
    const reports::ReportSums sums = report.sums({.customer = u"张三"_s});
    // 40 + 20 + 40 + 10 = 110: the two empty profits are passed over and do not make the sum
    // empty. The quantity does count their lines: 5 × 2 + 1 = 11.
    EXPECT_EQ(sums.value(u"利润"_s).toDouble(), 110.0);
    EXPECT_EQ(sums.value(u"数量"_s).toDouble(), 11.0);

    // The catalogue's price is read when the report runs.
    db().exec(data::SqlText(u"UPDATE sp SET \"进价\" = 20 WHERE \"商品编号\" = 'P1'"_s));
    // With 20 as the price: 2 × (50 − 20) = 60, 2 × (40 − 20) = 40, 60 again, and 1 × (40 − 20) =
    // 20. The same report object is asked, so a price remembered from the first run would show
    // here.
    EXPECT_EQ(column(report.rows({.customer = u"张三"_s}), u"利润"_s),
              (QStringList{u"60"_s, u"40"_s, u"60"_s, QString(), QString(), u"20"_s}));
}

TEST_P(ProfitReportTest, FiltersMatchByContainment)
{
    ProfitReport report(db());
    struct Case {
        ProfitFilters filters;
        QStringList notes;
        const char *why;
    };
    // The notes are listed once per line and in the order of their customers, 李四, 张三, 张三丰. The
    // pattern 三_ needs a character after 三, so 张三 drops out and 张三丰 stays. A lone quote has to
    // give no rows, not an SQL error.
    const QVector<Case> cases = {
        {{}, {u"N2"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N3"_s}, "everything, by customer"},
        {{.state = u"已"_s}, {u"N2"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s}, "part of a state"},
        {{.plate = u"A"_s, .salesperson = u"王"_s}, {u"N3"_s}, "plate and salesperson"},
        {{.customer = u"三_"_s}, {u"N3"_s}, "_ typed is one character"},
        {{.dateFrom = u"2024-06-01"_s, .dateTo = u"2024-06-30"_s}, {u"N2"_s, u"N3"_s}, "dates"},
        {{.dateTo = u"2024-06-30"_s},
         {u"N2"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N1"_s, u"N3"_s},
         "one date"},
        {{.customer = u"'"_s}, {}, "a quote"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(report.rows(c.filters), u"送货单号"_s), c.notes) << c.why;
    // A note without lines: one row, no profit.
    const QVector<QVariantMap> none = report.rows({.customer = u"李四"_s});
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none.first().value(u"利润"_s).isValid());
    // The note has a row, but there is no line to add up, so the sums come back empty and not as
    // zeros.
    EXPECT_TRUE(report.sums({.customer = u"李四"_s}).isEmpty());

    // The shape of 2024-02-30 is right but there is no such day. The message names the box at
    // fault: 日期从 here, 到 below, where the first date is good.
    EXPECT_EQ(refusal([&] { report.rows({.dateFrom = u"2024-02-30"_s, .dateTo = u"2024-03-01"_s}); }),
              u"日期格式不正确（日期从）: 2024-02-30"_s);
    EXPECT_EQ(refusal([&] { report.sums({.dateFrom = u"2024-03-01"_s, .dateTo = u"x"_s}); }),
              u"日期格式不正确（到）: x"_s);
}

// SQLite's own LIKE folds the case of ASCII letters alone, so full-width letters and é need more
// than a plain LIKE to match their other case.
TEST_P(ProfitReportTest, NamesBeyondAsciiMatchTheirOtherCaseOnBothEngines)
{
    addNote(db(), {u"N6"_s, u"ａｂｃ广告"_s, QDate(2024, 6, 3), u"浙ｄ12345"_s, u"élodie"_s, u"已打印"_s});
    addLine(db(), {u"N6"_s, u"P1"_s, u"相册"_s, 1.0, 0.0, 50.0, QVariant()});
    ProfitReport report(db());
    const ProfitFilters filters[] = {
        {.customer = u"ＡＢＣ"_s}, {.plate = u"浙Ｄ"_s}, {.salesperson = u"ÉLO"_s}, {.customer = u"Ｃ广"_s}};
    // Each filter sets one box, so joining the three boxes in the message prints just the text
    // that was searched.
    for (const ProfitFilters &f : filters)
        EXPECT_EQ(column(report.rows(f), u"送货单号"_s), QStringList{u"N6"_s})
            << QString(f.customer + f.plate + f.salesperson).toStdString();
}

TEST_P(ProfitReportTest, ProfitPerCustomerLargestFirst)
{
    ProfitReport report(db());
    const QVector<QPair<QString, double>> chart = report.profitByCustomer({});
    // A customer whose profits are all empty gets no bar, not a bar of 0. 张三's 100 is 40 + 20 +
    // 40, without the two lines that have no profit.
    ASSERT_EQ(chart.size(), 2) << "李四 has no profit at all";
    EXPECT_EQ(chart.at(0), (QPair<QString, double>(u"张三"_s, 100.0)));
    EXPECT_EQ(chart.at(1), (QPair<QString, double>(u"张三丰"_s, 10.0)));
}

TEST_P(ProfitReportTest, PagesJoinToTheWholeResult)
{
    addProduct(db(), u"P1"_s, 25.0); // a code held twice gives its lines twice
    ProfitReport report(db());
    const QVector<QVariantMap> whole = report.rows({});
    EXPECT_EQ(whole.size(), 11);
    // A limit of 1 puts a page end between the two rows that one line gives. A page that resumed
    // after the line alone, without telling its catalogue rows apart, would lose the second.
    for (int limit : {1, 2, 5})
        EXPECT_TRUE(allPages([&](const reports::ReportPage &p) { return report.rows({}, p); }, limit) ==
                    whole)
            << limit;
}

TEST(ProfitReportColumns, ThirteenWithTheirFooters)
{
    const QVector<reports::ReportColumn> &c = ProfitReport::columns();
    ASSERT_EQ(c.size(), 13);
    EXPECT_EQ(c.at(7).field, u"名称"_s);
    EXPECT_EQ(c.at(7).footerText, u"合计:"_s);
    EXPECT_EQ(c.at(10).shownTitle(), u"折扣%"_s);
    EXPECT_EQ(c.at(12).footer, reports::ReportColumn::Footer::Sum);
    EXPECT_EQ(ProfitReport::Title, u"利润统计"_s);
}

// One supplier's name begins with the other's, so an exact name and a widened one give different
// rows. JH2 has no lines and must still appear, with an empty product.
class PurchaseReconciliationTest : public test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        // Stored out of the run's order, so the opening list and the run differ.
        addPurchase(db(), u"JH3"_s, QDate(2024, 5, 9), u"华彩纸业"_s);
        addPurchaseLine(db(), u"JH3"_s, u"相纸"_s, 10, 100);
        addPurchase(db(), u"JH1"_s, QDate(2024, 5, 1), u"华彩"_s);
        addPurchaseLine(db(), u"JH1"_s, u"相纸"_s, 5, 50);
        addPurchaseLine(db(), u"JH1"_s, u"墨水"_s, 2, 80);
        addPurchase(db(), u"JH2"_s, QDate(2024, 4, 1), u"白云"_s);
    }
};

TEST_P(PurchaseReconciliationTest, Filters)
{
    PurchaseReconciliation report(db());
    struct Case {
        PurchaseFilters filters;
        QStringList notes;
        QStringList products;
        const char *why;
    };
    // Unlike the profit report's boxes, a supplier matches as a whole name until % widens it. A
    // product filter drops JH2, which has no line to match. The date range takes in its first day,
    // JH1's, and ends a day before JH3.
    const QVector<Case> cases = {
        {{}, {u"JH2"_s, u"JH1"_s, u"JH1"_s, u"JH3"_s}, {QString(), u"相纸"_s, u"墨水"_s, u"相纸"_s}, "all"},
        {{.supplier = u"华彩"_s}, {u"JH1"_s, u"JH1"_s}, {u"相纸"_s, u"墨水"_s}, "exactly that supplier"},
        {{.supplier = u"华彩%"_s},
         {u"JH1"_s, u"JH1"_s, u"JH3"_s},
         {u"相纸"_s, u"墨水"_s, u"相纸"_s},
         "widened"},
        {{.product = u"相纸"_s}, {u"JH1"_s, u"JH3"_s}, {u"相纸"_s, u"相纸"_s}, "only that product's lines"},
        {{.dateFrom = u"2024-05-01"_s, .dateTo = u"2024-05-08"_s},
         {u"JH1"_s, u"JH1"_s},
         {u"相纸"_s, u"墨水"_s},
         "dates"},
    };
    for (const Case &c : cases) {
        const QVector<QVariantMap> rows = report.rows(c.filters, true);
        EXPECT_EQ(column(rows, u"单据编号"_s), c.notes) << c.why;
        EXPECT_EQ(column(rows, u"名称"_s), c.products) << c.why;
    }
    // 10 + 5 + 2 = 17 pieces and 100 + 50 + 80 = 230.
    const reports::ReportSums sums = report.sums({.supplier = u"华彩%"_s});
    EXPECT_EQ(sums.value(u"数量"_s).toDouble(), 17.0);
    EXPECT_EQ(sums.value(u"金额"_s).toDouble(), 230.0);
    // The row holds the date as ISO text, not as a QDate.
    EXPECT_EQ(report.rows({}, true).at(1).value(u"日期"_s), QVariant(u"2024-05-01"_s));
    EXPECT_EQ(refusal([&] { report.rows({.dateFrom = u"2024-05-09"_s, .dateTo = u"2024-05-01"_s}, true); }),
              u"结束日期不能早于开始日期!"_s);
}

TEST_P(PurchaseReconciliationTest, TheOpeningListIsEveryLineInStoredOrder)
{
    PurchaseReconciliation report(db());
    // A run with these filters would be refused for its dates; the opening list, asked for with
    // false, must not even look at them.
    const PurchaseFilters ignored{.dateFrom = u"bad"_s, .dateTo = u"bad"_s, .supplier = u"白云"_s};
    const QVector<QVariantMap> rows = report.rows(ignored, false);
    EXPECT_EQ(column(rows, u"单据编号"_s), (QStringList{u"JH3"_s, u"JH1"_s, u"JH1"_s, u"JH2"_s}));
    EXPECT_EQ(report.sums(ignored, false).value(u"金额"_s).toDouble(), 230.0);
    QVector<QVariantMap> paged;
    reports::ReportPage page{.limit = 3};
    // The last row of a page is the cursor for the next, and an empty page ends the loop: four
    // rows come as 3, then 1, then none.
    for (QVector<QVariantMap> got; (got = report.rows(ignored, false, page)).size() > 0;
         page.after = got.last())
        paged += got;
    EXPECT_TRUE(paged == rows);
}

TEST_P(PurchaseReconciliationTest, PagesJoinToTheWholeResult)
{
    PurchaseReconciliation report(db());
    for (const PurchaseFilters &f : {PurchaseFilters{}, PurchaseFilters{.product = u"相纸"_s}}) {
        const QVector<QVariantMap> whole = report.rows(f, true);
        // A limit of 2 ends the first page between JH1's two lines, so the next page has to resume
        // inside a purchase.
        for (int limit : {1, 2})
            EXPECT_TRUE(allPages([&](const reports::ReportPage &p) { return report.rows(f, true, p); },
                                 limit) == whole)
                << limit;
    }
}

TEST_P(PurchaseReconciliationTest, LookupsAreTheDistinctValuesByPinyin)
{
    addNote(db(), {u"N1"_s, u"张三"_s, QDate(2024, 5, 3), u"粤A1"_s, u"小刘"_s, u"已打印"_s});
    addNote(db(), {u"N2"_s, u"安安"_s, QDate(2024, 5, 3), QString(), u"小刘"_s, u"已打印"_s});
    addNote(db(), {u"N3"_s, u"张三"_s, QDate(2024, 5, 3), QString(), QString(), u"未打印"_s});
    addLine(db(), {u"N1"_s, u"P1"_s, u"相册"_s, 1.0});
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::Customer), (QStringList{u"安安"_s, u"张三"_s}));
    // N2 and N3 have no plate; the empty value is not offered as a choice.
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::Plate), QStringList{u"粤A1"_s});
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::Salesperson), QStringList{u"小刘"_s});
    // By code point 已 would come before 未; by pinyin wei precedes yi. In the same way 白云 (bai)
    // comes before 华彩 (hua) below.
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::State), (QStringList{u"未打印"_s, u"已打印"_s}));
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::Product), QStringList{u"相册"_s});
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::Supplier),
              (QStringList{u"白云"_s, u"华彩"_s, u"华彩纸业"_s}));
    // Products of purchases are a separate list from those of delivery notes: 相册 stands on a
    // note's line and is missing here.
    EXPECT_EQ(reports::lookupValues(db(), reports::Lookup::PurchaseProduct),
              (QStringList{u"墨水"_s, u"相纸"_s}));
}

// The bodies of TEST_P run only for suites that are instantiated, so a new TEST_P fixture needs
// its own line here.
VELMORA_INSTANTIATE_ENGINES(ProfitReportTest);
VELMORA_INSTANTIATE_ENGINES(PurchaseReconciliationTest);

} // namespace
