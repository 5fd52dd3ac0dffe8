// The printed statements through the shipped layouts: page sums on every page but the last,
// the total over every row, "第 x 页 共 y 页", zeros hidden and money formats, read from the
// prepared pages; a missing and a damaged template.
#include "reports/StatementPrint.h"

#include "core/UserError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::print::PreparedPage;
using velmora::print::Report;
using velmora::reports::StatementLayout;
using velmora::reports::statementReport;

namespace {

// The path comes from a compile-time definition and points into the source tree, so these tests
// exercise the real template files and not copies made for testing.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// "1234.5" -> "1,234.50": money as the statements print it.
QString money(double v)
{
    // Rounds to whole cents first, then formats with two decimals: 1234.5 becomes 123450 / 100 and
    // then "1234.50".
    QString digits = QString::number(std::llround(v * 100) / 100.0, 'f', 2);
    // Starts three places left of the point and walks left, so an insertion never shifts a
    // position still to be visited. With "1234567.00" the point is at 7: commas go in at 4 and
    // then 1, giving "1,234,567.00". Stopping at 0 keeps "625.00" from gaining a leading comma.
    for (qsizetype i = digits.indexOf(u'.') - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

// Sixty-one delivery lines over two customers: zeros in every number column now and then,
// a note without lines, amounts past a thousand.
QVector<QVariantMap> deliveryRows(bool oneCustomer = false)
{
    QVector<QVariantMap> rows;
    for (int i = 0; i < 61; ++i) {
        // Integer division groups the rows: three share a date and two share a note number, so row
        // 9 falls on 4 May in note S20240004. The customer condition reads as (oneCustomer || i %
        // 2), so without the flag odd and even rows alternate between two names.
        QVariantMap r{{u"日期2"_s, QDate(2024, 5, 1 + i / 3)},
                      {u"送货单号"_s, u"S2024%1"_s.arg(i / 2, 4, 10, QChar(u'0'))},
                      {u"客户名称"_s, oneCustomer || i % 2 ? u"华彩广告"_s : u"明日影像"_s},
                      {u"送货车牌"_s, u"粤B0001"_s}};
        // Row 9 leaves the number keys out instead of setting them to zero. Its cells have no
        // value to print, while the sums computed by the tests read the absent key as 0.
        if (i != 9) { // note 4 has no lines
            const double qty = i % 5;
            const double price = i % 4 == 0 ? 0 : 12.5 * (i % 7) + 300 * (i % 3);
            r.insert(u"商品编号"_s, u"P%1"_s.arg(i));
            r.insert(u"规格型号"_s, u"写真"_s);
            r.insert(u"数量"_s, qty);
            r.insert(u"散数"_s, i % 3 ? 8.0 : 0.0);
            r.insert(u"售价"_s, price);
            r.insert(u"散数单价"_s, 0.0);
            r.insert(u"金额"_s, qty * price + (i % 3 ? 8.0 : 0.0));
        }
        rows << r;
    }
    return rows;
}

// Supplier counterpart of deliveryRows: a single supplier, and dates given as ready text where the
// delivery rows carry a QDate. Single amounts stay below a thousand (at most 3 × 45.5 × 5 =
// 682.50), so only sums can need a thousands comma.
QVector<QVariantMap> purchaseRows()
{
    QVector<QVariantMap> rows;
    for (int i = 0; i < 61; ++i) {
        QVariantMap r{{u"日期"_s, u"2024-05-%1"_s.arg(1 + i / 3, 2, 10, QChar(u'0'))},
                      {u"单据编号"_s, u"JH%1"_s.arg(i / 2)},
                      {u"供应商"_s, u"星光相纸厂"_s}};
        // Row 4 has no value fields at all. Its quantity would have been 4 % 4 = 0 anyway, so the
        // expected sums do not depend on it.
        if (i != 4) {
            r.insert(u"名称"_s, u"相纸"_s);
            r.insert(u"数量"_s, double(i % 4));
            r.insert(u"进价"_s, 45.5 * (i % 6));
            r.insert(u"金额"_s, (i % 4) * 45.5 * (i % 6));
        }
        rows << r;
    }
    return rows;
}

QString textOf(const PreparedPage &page, const QString &name)
{
    const auto placed = page.named(name);
    return placed.isEmpty() ? u"<none>"_s : placed.first()->text();
}

// One case of the page-sum test. The layout is held by reference, so it has to outlive the case;
// the rows are kept because the expected sums are recomputed from them.
struct Sheet {
    const StatementLayout &layout;
    QVector<QVariantMap> rows;
    QStringList summed; // the fields with page sums and a total
};

TEST(StatementPrint, PageSumsTotalsAndPageNumbersOfBothStatements)
{
    const Sheet sheets[] = {
        {velmora::reports::deliveryStatement(), deliveryRows(), {u"金额"_s}},
        {velmora::reports::supplierStatement(), purchaseRows(), {u"数量"_s, u"金额"_s}},
    };
    for (const Sheet &s : sheets) {
        SCOPED_TRACE(s.layout.templateName.toStdString());
        Report report = statementReport(Shipped, s.layout, s.rows);
        // Fixed before prepare() so that the printed date checked below does not depend on the day
        // the test runs.
        report.setPrintDateTime(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
        ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
        const auto &pages = report.pages();
        // With a single page the first would also be the last, and the page-sum branch would never
        // be checked.
        ASSERT_GE(pages.size(), 2);

        // Index of the first source row on the current page; it moves on by the number of rows
        // found there, so the slices summed below neither overlap nor leave gaps.
        qsizetype row = 0;
        for (const PreparedPage &page : pages) {
            const bool last = page.number == pages.size();
            SCOPED_TRACE(page.number);
            EXPECT_EQ(textOf(page, u"pageNo"_s), u"第 %1 页 共 %2 页"_s.arg(page.number).arg(pages.size()));
            EXPECT_EQ(textOf(page, u"printDate"_s), u"打印日期：2024-06-01"_s);
            // The rows of this page follow those of the pages before.
            const qsizetype onPage = page.named(u"d_金额"_s).size();
            // Amount cells stand for rows here: one is placed even for a row without an amount,
            // with empty text, so the count includes row 9 of the deliveries.
            ASSERT_GT(onPage, 0);
            for (const QString &field : s.summed) {
                double sum = 0;
                for (qsizetype i = row; i < row + onPage; ++i)
                    sum += s.rows[i].value(field).toDouble();
                // Only the amount is printed as money; a quantity sum is plain, so the purchase
                // quantities total "90" and not "90.00".
                const QString expected = field == u"金额"_s ? money(sum) : QString::number(sum);
                EXPECT_EQ(textOf(page, u"pageSum_"_s + field), last ? u"<none>"_s : expected)
                    << field.toStdString();
            }
            EXPECT_EQ(textOf(page, u"pageSumLabel"_s), last ? u"<none>"_s : u"本页合计："_s);
            EXPECT_EQ(textOf(page, u"totalLabel"_s), last ? u"总计："_s : u"<none>"_s);
            row += onPage;
        }
        // Catches rows dropped or printed twice at a page break, which sums alone could miss when
        // the row's values are zero.
        EXPECT_EQ(row, s.rows.size());
        for (const QString &field : s.summed) {
            double total = 0;
            for (const QVariantMap &r : s.rows)
                total += r.value(field).toDouble();
            const QString expected = field == u"金额"_s ? money(total) : QString::number(total);
            EXPECT_EQ(textOf(pages.last(), u"total_"_s + field), expected) << field.toStdString();
        }
    }
}

TEST(StatementPrint, NumberCellsHideZerosAndAmountsReadAsMoney)
{
    const QVector<QVariantMap> rows = deliveryRows();
    Report report = statementReport(Shipped, velmora::reports::deliveryStatement(), rows);
    ASSERT_TRUE(report.prepare());
    const PreparedPage &first = report.pages().first();
    // Cells are indexed by source row below, which works only while the first page holds at least
    // ten rows.
    const auto amount = first.named(u"d_金额"_s), qty = first.named(u"d_数量"_s);
    const auto fee = first.named(u"d_散数"_s), price = first.named(u"d_售价"_s);
    const auto date = first.named(u"d_日期2"_s);
    // Row 0: nothing but zeros; row 5: 0 × 0 + 8; row 2: 2 × (25 + 600) + 8; row 9: no lines.
    EXPECT_EQ(qty[0]->text(), QString());
    EXPECT_EQ(price[0]->text(), QString());
    EXPECT_EQ(amount[0]->text(), QString());
    EXPECT_EQ(fee[5]->text(), u"8"_s);
    EXPECT_EQ(amount[2]->text(), u"1,258.00"_s);
    // The unit price has no money format: 12.5 × 2 + 300 × 2 prints as "625", without decimals.
    EXPECT_EQ(price[2]->text(), u"625"_s);
    EXPECT_EQ(amount[9]->text(), QString());
    // The date still prints for the row without lines, so its empty amount is a blank cell and not
    // a missing row.
    EXPECT_EQ(date[9]->text(), u"2024-05-04"_s);
    // Column headings come from the layout and may differ from the field name that identifies the
    // object.
    EXPECT_EQ(first.named(u"h_规格型号"_s).first()->text(), u"产品规格"_s);
    EXPECT_EQ(first.named(u"h_类别"_s).first()->text(), u"出片尺寸"_s);
}

TEST(StatementPrint, TheHeaderNamesTheOneCustomerOrSupplier)
{
    // Yields the party text of the first page. "<no page>" keeps a report without pages apart from
    // a header left blank, which matters for the empty row list below: it must still produce a
    // page.
    auto party = [](const StatementLayout &layout, const QVector<QVariantMap> &rows) {
        Report report = statementReport(Shipped, layout, rows);
        EXPECT_TRUE(report.prepare());
        return report.pages().isEmpty() ? u"<no page>"_s : textOf(report.pages().first(), layout.partyObject);
    };
    using velmora::reports::deliveryStatement;
    EXPECT_EQ(party(deliveryStatement(), deliveryRows(true)), u"客户名称：华彩广告"_s);
    // Two customers in the rows leave the header blank instead of naming the first one.
    EXPECT_EQ(party(deliveryStatement(), deliveryRows(false)), QString());
    EXPECT_EQ(party(deliveryStatement(), {}), QString());
    EXPECT_EQ(party(velmora::reports::supplierStatement(), purchaseRows()), u"供应商：星光相纸厂"_s);
}

TEST(StatementPrint, AMissingTemplateIsAnEmptyReportADamagedOneARefusal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Report missing = statementReport(dir.path(), u"dzd"_s, u"dzdbdst"_s, deliveryRows());
    EXPECT_TRUE(missing.isEmpty());
    // Preparing an empty report succeeds and yields no pages, so a missing template is not an
    // error for the caller.
    EXPECT_TRUE(missing.prepare());
    EXPECT_TRUE(missing.pages().isEmpty());

    const struct {
        QByteArray content;
    } damaged[] = {{"<report version=\"1\"><page><band kind=\"nonsense\""}, {"\x00\x01garbage"}, {""}};
    for (const auto &d : damaged) {
        // The same file is overwritten for each case, and its name has to match the delivery
        // layout's template; otherwise the load would take the missing-template path and throw
        // nothing.
        QFile f(QDir(dir.path()).filePath(u"dzd.fr3"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.content);
        f.close();
        try {
            // The result is dropped because the refusal has to come while the report is built,
            // before any prepare().
            statementReport(dir.path(), velmora::reports::deliveryStatement(), deliveryRows());
            ADD_FAILURE() << "a damaged template was loaded: " << d.content.toStdString();
        } catch (const UserError &e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(e.icon(), UserError::Icon::Error);
        }
    }
    // A template that is merely absent gives an empty report, as above, so the exception shows
    // that a name leading out of the folder is itself refused.
    EXPECT_THROW(statementReport(dir.path(), u"../dzd"_s, u"dzdbdst"_s, {}), UserError);
}

// A statement of any length is read from its source as it is laid out: the preview keeps a
// window of pages, reaches every one, and the totals are those of every row.
TEST(StatementPrint, AStatementOfAnyLengthIsReadAsItIsLaidOutNotHeld)
{
    using velmora::reports::RowSink;
    // Enough rows to overflow the kept pages; at 1.25 each they total exactly 75,000.00, with no
    // rounding error since 1.25 is exact in binary.
    constexpr int Rows = 60000;
    int passes = 0;
    // Follows the row source contract: an empty sink only asks for the count, and a sink returning
    // false stops the pass, with the refused row included in the returned number. The counter
    // shows how often the rows are read.
    const auto source = [&passes](const RowSink &sink) -> qint64 {
        ++passes;
        for (int i = 0; i < Rows; ++i)
            if (sink && !sink({{u"客户名称"_s, u"甲公司"_s},
                               {u"送货单号"_s, u"S%1"_s.arg(i, 6, 10, QLatin1Char('0'))},
                               {u"金额"_s, 1.25}}))
                return i + 1;
        return Rows;
    };
    qint64 counted = 0;
    Report report = statementReport(Shipped, velmora::reports::deliveryStatement(), source, &counted);
    EXPECT_EQ(counted, Rows);
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
    const int pages = report.pageCount();
    // Unless the page count exceeds the window, no page would have been dropped and the re-reading
    // below would not be tested.
    ASSERT_GT(pages, Report::MaxKeptPages);
    EXPECT_EQ(report.pages().size(), Report::MaxKeptPages);
    // Passes used up by building and preparing; a higher count later proves that a page was laid
    // out anew.
    const int read = passes;

    // The last page: its rows, the header's party and page count, the total of every row.
    const velmora::print::PreparedPage *last = report.page(pages - 1);
    ASSERT_TRUE(last);
    EXPECT_GT(passes, read) << "laid out again from the source";
    // page() takes an index from 0, while the printed number starts at 1.
    EXPECT_EQ(last->number, pages);
    const QStringList lines = last->textLines();
    EXPECT_TRUE(lines.join(u'\n').contains(u"客户名称：甲公司"_s));
    EXPECT_TRUE(lines.join(u'\n').contains(u"第 %1 页 共 %1 页"_s.arg(pages)))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(u"S%1"_s.arg(Rows - 1, 6, 10, QLatin1Char('0'))));
    EXPECT_TRUE(lines.last().contains(u"75,000.00"_s)) << lines.last().toStdString();
    // A page in the middle, then the first again.
    ASSERT_TRUE(report.page(pages / 2));
    EXPECT_EQ(report.page(pages / 2)->number, pages / 2 + 1);
    // Going back to the start after later pages checks that the window can also move backwards.
    ASSERT_TRUE(report.page(0));
    EXPECT_TRUE(report.page(0)->textLines().join(u'\n').contains(u"S000000"_s));
}

} // namespace
