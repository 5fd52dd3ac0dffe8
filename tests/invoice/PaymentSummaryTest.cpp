// The payment summaries: filters, the scratch rows of each connection, the tables dropped
// on the way, and the two reports, on both engines.
#include "invoice/PaymentSummary.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::invoice::PaymentSummary;
using velmora::invoice::SummaryFilter;
using velmora::invoice::SummaryKind;
using velmora::test::DbEngineTest;

namespace {

// Fixture for the summaries: it puts invoices straight into the title table, so these tests do not
// depend on the code that saves invoices.
class PaymentSummaryTest : public DbEngineTest {
  protected:
    void addInvoice(velmora::data::Database &on, const QString &number, const QString &date,
                    const QString &buyer, double total, std::optional<bool> paid)
    {
        const auto &d = on.dialect();
        // The date is converted by the dialect of the connection in use. A missing paid mark is
        // bound as a null of type Bool, not as false, so that the row really has no mark.
        on.exec(
            SqlText(
                u"insert into title (\"发票号码\", \"开票日期\", \"购货单位名称\", \"小写金额\", \"是否收款\")"_s)
                .add(u" values (:n, :d, :b, :t, :p)"_s)
                .bind(u"n"_s, number)
                .bind(u"d"_s, d.dateValue(QDate::fromString(date, Qt::ISODate)))
                .bind(u"b"_s, buyer)
                .bind(u"t"_s, total)
                .bind(u"p"_s, paid ? QVariant(*paid) : QVariant(QMetaType(QMetaType::Bool))));
    }
    // Four invoices around May 2024; 00000007 has no paid mark at all.
    void addInvoices()
    {
        // The dates sit on both ends of May and one day outside each, to show up any error at a
        // range limit. The rows are stored out of number order, so a sorted result cannot come
        // from insertion order.
        addInvoice(db(), u"00000012"_s, u"2024-05-31"_s, u"乙公司"_s, 200.5, false);
        addInvoice(db(), u"00000003"_s, u"2024-05-01"_s, u"甲公司"_s, 100, true);
        addInvoice(db(), u"00000020"_s, u"2024-06-01"_s, u"甲公司"_s, 300, false);
        addInvoice(db(), u"00000007"_s, u"2024-04-30"_s, u"乙公司"_s, 50.25, std::nullopt);
    }
    // Reduces the rows to their hcom texts in the order received, so one comparison covers both
    // the selection and the sorting.
    static QStringList hcoms(const QVector<QVariantMap> &rows)
    {
        QStringList h;
        for (const QVariantMap &r : rows)
            h << r.value(u"hcom"_s).toString();
        return h;
    }
    static QString templates() { return QStringLiteral(VELMORA_SOURCE_DIR "/templates"); }
};

// The expected hcom: a space, the number, two spaces, the buyer. It sorts as text, and the zero
// padding makes that agree with the order of the numbers.
const QString H3 = u" 00000003  甲公司"_s;
const QString H7 = u" 00000007  乙公司"_s;
const QString H12 = u" 00000012  乙公司"_s;
const QString H20 = u" 00000020  甲公司"_s;

TEST_P(PaymentSummaryTest, FiltersSelectTheRowsOrderedByHcom)
{
    addInvoices();
    struct Case {
        const char *what;
        SummaryKind kind;
        SummaryFilter filter;
        QStringList expected;
    };
    // The filter holds start, end and buyer. Dates count only when both are given, so a lone end
    // date is not even parsed. A buyer must match in full: 甲 does not find 甲公司. For the unpaid
    // list an absent mark counts as unpaid, which is why H7 is in it.
    const QVector<Case> cases = {
        {"no filter", SummaryKind::All, {}, {H3, H7, H12, H20}},
        {"only the start date", SummaryKind::All, {u"2024-05-01"_s, {}, {}}, {H3, H7, H12, H20}},
        {"only the end date (even unreadable)", SummaryKind::All, {{}, u"前天"_s, {}}, {H3, H7, H12, H20}},
        {"range, both ends included", SummaryKind::All, {u"2024-05-01"_s, u"2024-05-31"_s, {}}, {H3, H12}},
        {"range in other formats", SummaryKind::All, {u"2024/5/1"_s, u"2024年5月31日"_s, {}}, {H3, H12}},
        {"buyer", SummaryKind::All, {{}, {}, u"甲公司"_s}, {H3, H20}},
        {"range and buyer", SummaryKind::All, {u"2024-05-01"_s, u"2024-06-30"_s, u"甲公司"_s}, {H3, H20}},
        {"end before start", SummaryKind::All, {u"2024-06-01"_s, u"2024-05-01"_s, {}}, {}},
        {"unpaid leaves out the paid", SummaryKind::Unpaid, {}, {H7, H12, H20}},
        {"unpaid in a range", SummaryKind::Unpaid, {u"2024-05-01"_s, u"2024-05-31"_s, {}}, {H12}},
        {"unpaid of a buyer", SummaryKind::Unpaid, {{}, {}, u"甲公司"_s}, {H20}},
        {"a buyer with no invoice", SummaryKind::Unpaid, {{}, {}, u"甲"_s}, {}},
    };
    // One object serves all the cases, so each fill() also has to clear away the rows of the case
    // before it.
    PaymentSummary summary(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(summary.fill(c.kind, c.filter), c.expected.size());
        EXPECT_EQ(hcoms(summary.rows(c.kind)), c.expected);
    }
    // A row carries its invoice's key and total.
    const QVector<QVariantMap> rows = summary.run(SummaryKind::All, {u"2024-05-31"_s, u"2024-05-31"_s, {}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"tje"_s).toDouble(), 200.5);
    EXPECT_EQ(rows[0].value(u"cid"_s).toLongLong(),
              db().scalar(SqlText(u"select cid from title where \"发票号码\" = '00000012'"_s)).toLongLong());
    // Four invoices give two names, each once. 甲 comes before 乙 although 乙公司 was stored first and
    // has the lower code point.
    EXPECT_EQ(summary.buyers(), (QStringList{u"甲公司"_s, u"乙公司"_s}));
}

TEST_P(PaymentSummaryTest, NoMatchingInvoiceIsRefusedWithNoRecords)
{
    PaymentSummary summary(db());
    for (SummaryKind kind : {SummaryKind::All, SummaryKind::Unpaid}) {
        try {
            // An empty result is refused by run(); fill() simply returns 0 for it, as the filter
            // cases above show.
            summary.run(kind, {});
            ADD_FAILURE() << "no refusal";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), u"没有记录"_s);
            EXPECT_EQ(e.caption(), u"信息"_s);
        }
    }
    // One paid invoice is enough for the full summary but leaves the unpaid one empty, so the
    // refusal depends on the kind asked for.
    addInvoice(db(), u"1"_s, u"2024-05-01"_s, u"甲公司"_s, 1, true);
    EXPECT_THROW(summary.run(SummaryKind::Unpaid, {}), UserError);
    EXPECT_EQ(summary.run(SummaryKind::All, {}).size(), 1);
}

TEST_P(PaymentSummaryTest, AnUnreadableDateNamesItsBoxAndKeepsTheLastRows)
{
    addInvoices();
    PaymentSummary summary(db());
    // Leaves four rows in place. The refused fills below must not clear them, which means the
    // dates have to be checked before the old rows are deleted.
    summary.fill(SummaryKind::All, {});
    struct Case {
        SummaryFilter filter;
        QString message;
    };
    // Both dates are filled in each time, since a single one would be ignored. The message names
    // the box at fault and repeats its text. SQL typed into a box is just another unreadable date,
    // and the title table must survive it.
    const QVector<Case> cases = {
        {{u"2024-13-01"_s, u"2024-05-31"_s, {}}, u"日期格式不正确（开票日期 从）: 2024-13-01"_s},
        {{u"2024-05-01"_s, u"五月底"_s, {}}, u"日期格式不正确（开票日期 到）: 五月底"_s},
        {{u"2024-05-01'; drop table title; --"_s, u"2024-05-31"_s, {}},
         u"日期格式不正确（开票日期 从）: 2024-05-01'; drop table title; --"_s},
    };
    for (const Case &c : cases) {
        try {
            summary.fill(SummaryKind::All, c.filter);
            ADD_FAILURE() << "no refusal";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(summary.rows(SummaryKind::All).size(), 4);
    }
    EXPECT_TRUE(db().tableExists(u"title"_s));
}

TEST_P(PaymentSummaryTest, TheOldHelperTablesAreDroppedWhenTheyExist)
{
    addInvoices();
    PaymentSummary summary(db());
    for (SummaryKind kind : {SummaryKind::All, SummaryKind::Unpaid}) {
        // The test creates the helper table itself, under the name that belongs to the kind, so
        // that there is something for run() to drop.
        const QString helper = PaymentSummary::droppedTable(kind);
        db().exec(u"CREATE TABLE %1 (cid INTEGER, hcom TEXT)"_s.arg(helper));
        ASSERT_TRUE(db().tableExists(helper));
        summary.run(kind, {});
        EXPECT_FALSE(db().tableExists(helper));
        // Without one, the run goes on as well.
        EXPECT_NO_THROW(summary.run(kind, {}));
    }
    // The shared scratch tables stay in the store, untouched.
    EXPECT_TRUE(db().tableExists(u"qry1"_s));
    EXPECT_TRUE(db().tableExists(u"qry3"_s));
}

TEST_P(PaymentSummaryTest, TwoWorkstationsRunningAtOnceSeeOnlyTheirOwnRows)
{
    addInvoices();
    // A second connection to the same store plays the other workstation. It is declared before the
    // summary that uses it and so outlives it.
    std::unique_ptr<velmora::data::Database> other = store().openAnother();
    PaymentSummary here(db());
    PaymentSummary there(*other);
    for (SummaryKind kind : {SummaryKind::All, SummaryKind::Unpaid}) {
        SCOPED_TRACE(PaymentSummary::scratchTable(kind).toStdString());
        // Interleaved: both fill before either reads.
        here.fill(kind, {{}, {}, u"甲公司"_s});
        // If the scratch rows were shared between connections, this fill would replace or mix with
        // the ones just written by the first.
        there.fill(kind, {{}, {}, u"乙公司"_s});
        const QStringList mine = hcoms(here.rows(kind));
        const QStringList theirs = hcoms(there.rows(kind));
        // 甲公司 has H3, which is paid, and H20, so the unpaid kind leaves H20 alone. Neither invoice
        // of 乙公司 is marked paid, so its list is the same for both kinds.
        EXPECT_EQ(mine, kind == SummaryKind::All ? QStringList({H3, H20}) : QStringList{H20});
        EXPECT_EQ(theirs, (QStringList{H7, H12}));
        // A new run replaces only its own connection's rows.
        there.fill(kind, {u"2024-05-31"_s, u"2024-05-31"_s, {}});
        EXPECT_EQ(hcoms(here.rows(kind)), mine);
        EXPECT_EQ(hcoms(there.rows(kind)), QStringList{H12});
    }
}

TEST_P(PaymentSummaryTest, TheReportsListTheRowsWithTheDatesAndTheTotal)
{
    addInvoices();
    PaymentSummary summary(db());
    for (SummaryKind kind : {SummaryKind::All, SummaryKind::Unpaid}) {
        // This range leaves out only 00000007. The full total is 100 + 200.5 + 300 = 600.50;
        // without the paid 100 it is 500.50.
        const SummaryFilter filter{u"2024-05-01"_s, u"2024-06-01"_s, {}};
        const QVector<QVariantMap> rows = summary.run(kind, filter);
        velmora::print::Report report = PaymentSummary::report(templates(), kind, rows, filter);
        ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
        ASSERT_EQ(report.pages().size(), 1);
        const QString page = report.pages().first().textLines().join(u'\n');
        SCOPED_TRACE(page.toStdString());
        EXPECT_TRUE(page.contains(kind == SummaryKind::All ? u"发票汇总"_s : u"未收款发票"_s));
        EXPECT_TRUE(page.contains(u"开票日期 从：2024-05-01  到：2024-06-01"_s));
        // Trimmed, so the check does not depend on the leading space of hcom surviving in the page
        // text.
        EXPECT_TRUE(page.contains(H12.trimmed()));
        EXPECT_TRUE(page.contains(u"200.50"_s));
        // H3 is the paid invoice: it has to be on the full report and must be missing from the
        // unpaid one.
        EXPECT_EQ(page.contains(H3.trimmed()), kind == SummaryKind::All);
        EXPECT_TRUE(page.contains(kind == SummaryKind::All ? u"600.50"_s : u"500.50"_s));
    }
}

TEST_P(PaymentSummaryTest, AMissingOrDamagedReportFileIsSaid)
{
    QTemporaryDir dir;
    // The directory holds this one file, with its XML cut off in the middle of a tag. A kind that
    // uses this name meets a damaged template, any other a missing one.
    QFile damaged(dir.filePath(u"wsk.prt"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<report version=\"1\"><page><band kind=");
    // Closing flushes the text to disk before report() opens the file.
    damaged.close();
    // Built by hand because report() works from the rows it is given; no invoice has to be stored
    // for this test.
    const QVector<QVariantMap> rows{{{u"hcom"_s, H3}, {u"tje"_s, 1.0}, {u"cid"_s, 1}}};
    for (SummaryKind kind : {SummaryKind::All, SummaryKind::Unpaid}) {
        try {
            PaymentSummary::report(dir.path(), kind, rows, {});
            ADD_FAILURE() << "no refusal";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().contains(PaymentSummary::templateFile(kind)))
                << e.message().toStdString();
            EXPECT_EQ(e.icon(), UserError::Icon::Error);
        }
    }
}

VELMORA_INSTANTIATE_ENGINES(PaymentSummaryTest);

} // namespace
