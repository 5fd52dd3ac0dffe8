// The report export: the sheet's layout read back, numbers as number cells, progress and
// cancelling, and the same rows as CSV.
#include "reports/ReportExport.h"
#include "reports/DeliveryStatistics.h"

#include "office/WorkbookReader.h"
#include "reports/ReportTestData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::reporttest;
using reports::DeliveryStatistics;
using reports::StatKind;

namespace {

// Gives each test a small store and a temporary folder. N1 has one line and N2 has none, so every
// report must cope with a note whose amount is empty. Tests take their rows from statement() and
// their target from options().
class ReportExportTest : public test::DbTest {
  protected:
    void SetUpStore() override
    {
        addNote(db(), {u"N1"_s, u"张三"_s, QDate(2024, 5, 3), u"粤A1"_s});
        // The leading zeros show whether a code stays text, and the comma and quotes in the name
        // force quoting in the CSV.
        addLine(db(), {u"N1"_s, u"0012"_s, u"相册, \"大\""_s, 2.0, 100.5});
        addNote(db(), {u"N2"_s, u"李四"_s, QDate(2024, 6, 1)});
    }

    std::function<qint64(const reports::RowSink &)> statement(StatKind kind,
                                                              const reports::StatFilters &f = {})
    {
        // The filters are copied because the closure runs later, inside the export; the fixture is
        // held by pointer and must outlive it.
        return [this, kind, f](const reports::RowSink &sink) {
            return DeliveryStatistics(db()).forEachRow(kind, f, sink);
        };
    }

    office::ExportOptions options()
    {
        office::ExportOptions o;
        o.folder = m_dir.path();
        // Reports success without starting a program, which is what makes `opened` true in the
        // result.
        o.open = [](const QString &) { return true; };
        return o;
    }

    QStringList files() { return QDir(m_dir.path()).entryList(QDir::Files); }

  private:
    QTemporaryDir m_dir;
};

QList<QStringList> texts(const office::Sheet &sheet)
{
    // An empty cell becomes an empty string, so each line keeps the width of its row.
    QList<QStringList> out;
    for (const QVariantList &row : sheet.rows) {
        QStringList line;
        for (const QVariant &v : row)
            line << v.toString();
        out << line;
    }
    return out;
}

TEST_F(ReportExportTest, TheSheetHoldsTitleShownColumnsAndRecords)
{
    const QVector<reports::ReportColumn> columns = DeliveryStatistics::shownColumns(StatKind::Customer);
    const reports::ReportExportResult result = reports::exportReport(
        u"送货统计报表(客户)"_s, columns, statement(StatKind::Customer, {.customer = u"%"_s}), options());
    ASSERT_FALSE(result.cancelled);
    EXPECT_EQ(result.export_.records, 2);
    EXPECT_TRUE(result.export_.opened);
    const office::Sheet sheet = office::WorkbookReader().read(result.export_.filePath, u"Sheet1"_s);
    // The reader takes the first row as column names. The title sits in C1, so the two blank cells
    // before it read as F1 and F2, and a two-column report comes back three wide.
    EXPECT_EQ(sheet.columns, (QStringList{u"F1"_s, u"F2"_s, u"送货统计报表(客户)"_s}));
    EXPECT_EQ(texts(sheet), (QList<QStringList>{{u"客户名称"_s, u"金额"_s, QString()},
                                                {u"李四"_s, QString(), QString()},
                                                {u"张三"_s, u"100.5"_s, QString()}}));
}

TEST_F(ReportExportTest, TheStatementKeepsCodesAsTextAndDatesAsShortDates)
{
    const QString path = QDir(options().folder).filePath(u"对账单.xlsx"_s);
    // Two rows: the line of N1, and N2 once although it has no lines.
    EXPECT_EQ(reports::writeReport(path, u"对账单"_s,
                                   DeliveryStatistics::shownColumns(StatKind::PrintStatement),
                                   statement(StatKind::PrintStatement)),
              2);
    const office::Sheet sheet = office::WorkbookReader().read(path, u"Sheet1"_s).belowTitle();
    EXPECT_EQ(sheet.columns.mid(0, 3), (QStringList{u"日期"_s, u"送货单号"_s, u"客户名称"_s}));
    const QVariantMap first = sheet.rowMap(0);
    EXPECT_EQ(first.value(u"日期"_s).toString(), u"2024-05-03"_s);
    // Stored as a number, the code would read back as 12.
    EXPECT_EQ(first.value(u"商品编号"_s).toString(), u"0012"_s);
    EXPECT_EQ(first.value(u"数量"_s).toString(), u"2"_s);
}

TEST_F(ReportExportTest, ProgressIsReportedAndCancellingRemovesTheFile)
{
    // With the line of N1 this makes 1201 rows; N2 no longer adds an empty one.
    for (int i = 0; i < 1200; ++i)
        addLine(db(), {u"N2"_s, u"P"_s, u"相纸"_s, 1.0, 1.0});
    QList<qint64> seen;
    const reports::ReportExportResult done =
        reports::exportReport(u"送货对账单"_s, DeliveryStatistics::shownColumns(StatKind::Statement),
                              statement(StatKind::Statement), options(), [&](qint64 rows) {
                                  seen << rows;
                                  return true;
                              });
    // Progress comes every 500 rows and once more at the end with the full count.
    EXPECT_EQ(seen, (QList<qint64>{500, 1000, 1201}));
    EXPECT_EQ(done.export_.records, 1201);
    EXPECT_EQ(files().size(), 1);

    // The callback returns false at 1000, so this run stops with rows already handed over.
    const reports::ReportExportResult cancelled = reports::exportReport(
        u"送货对账单"_s, DeliveryStatistics::shownColumns(StatKind::Statement),
        statement(StatKind::Statement), options(), [](qint64 rows) { return rows < 1000; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.export_.filePath.isEmpty());
    EXPECT_EQ(files().size(), 1) << "the cancelled file is gone";
}

TEST_F(ReportExportTest, CsvHoldsTheSameRows)
{
    const QString path = QDir(options().folder).filePath(u"statement.csv"_s);
    QVector<reports::ReportColumn> columns = DeliveryStatistics::shownColumns(StatKind::PrintStatement);
    // The blank inside the title must not reach the header line, where 日期 is expected.
    columns[0].title = u"日 期"_s;
    EXPECT_EQ(reports::writeReport(path, u"对账单"_s, columns.mid(0, 1) + columns.mid(6, 3),
                                   statement(StatKind::PrintStatement)),
              2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte order mark for spreadsheet programs";
    // The first three bytes are the mark. The title is the third field, as it is in C1 of a sheet;
    // the name is quoted with its inner quotes doubled.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), u",,对账单\r\n日期,名称,产品规格,出片尺寸\r\n"_s
                                               u"2024-05-03,\"相册, \"\"大\"\"\",,\r\n2024-06-01,,,\r\n"_s);
}

} // namespace
