// velmora-admin report: one kind per window written as a workbook and as CSV, the printed
// statements and a plain list as PDF (read back with pdftotext), and the refusals with their
// exit codes, on both engines.
#include "reports/ReportCommand.h"

#include "office/WorkbookReader.h"
#include "reports/ReportTestData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::reporttest;

namespace {

// The templates of the source tree, at a path the build sets as a string literal. run() uses this
// folder unless a test passes another.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// What one run of the command left behind. The code starts at -1 so that it cannot be taken for
// success before the command has set it.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// The text of a PDF, which pdftotext writes to its standard output because the target is "-". With
// -layout the text keeps its place on the page by means of spaces, so words may come out with gaps
// between them. If the tool cannot be started the result is empty, hence the check for it before
// the first use.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, u"-layout"_s, pdf, u"-"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sheet as texts, row by row. The reader takes the first row as column names, so that row is
// put back at the head of the list.
QList<QStringList> sheetTexts(const QString &path)
{
    const office::Sheet sheet = office::WorkbookReader().read(path, u"Sheet1"_s);
    QList<QStringList> out{sheet.columns};
    for (const QVariantList &row : sheet.rows) {
        QStringList line;
        for (const QVariant &v : row)
            line << v.toString();
        out << line;
    }
    return out;
}

// The amounts are chosen so that the totals can be told apart: 张三 has 1000.5 + 257.5 = 1258, 李四
// 150, both together 1408, and the purchases 1200 + 88.8 + 500 = 1788.8. Output goes to a
// temporary folder that is removed with the fixture.
class ReportCommandTest : public test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        ASSERT_TRUE(m_dir.isValid());
        addProduct(db(), u"P1"_s, 30.0);
        addNote(db(), {u"N1"_s, u"张三"_s, QDate(2024, 5, 3), u"粤A1"_s, u"小刘"_s, u"已打印"_s});
        addLine(db(), {u"N1"_s, u"P1"_s, u"相册"_s, 2.0, 1000.5, 50.0});
        addLine(db(), {u"N1"_s, u"P1"_s, u"相纸"_s, 1.0, 257.5, 40.0, 80.0});
        addNote(db(), {u"N2"_s, u"李四"_s, QDate(2024, 6, 1), u"粤B2"_s, u"小王"_s});
        addLine(db(), {u"N2"_s, u"P1"_s, u"相册"_s, 3.0, 150.0, 50.0});
        addNote(db(), {u"N3"_s, u"张三"_s, QDate(2024, 6, 2)}); // no lines
        addPurchase(db(), u"JH1"_s, QDate(2024, 5, 2), u"星光相纸厂"_s);
        addPurchaseLine(db(), u"JH1"_s, u"相纸"_s, 20, 1200);
        addPurchaseLine(db(), u"JH1"_s, u"油墨"_s, 2, 88.8);
        addPurchase(db(), u"JH2"_s, QDate(2024, 5, 9), u"宏达材料"_s);
        addPurchaseLine(db(), u"JH2"_s, u"喷绘布"_s, 5, 500);
    }

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Runs the command on the fixture's open database, so no --home is needed; the word "report"
    // is put in front here and the tests pass only what follows it.
    Outcome run(QStringList args, const QString &templates = Shipped)
    {
        args.prepend(u"report"_s);
        Outcome r;
        QTextStream out(&r.out), err(&r.err);
        r.code = reports::runReportCommand(args, out, err, db(), templates);
        return r;
    }

  private:
    QTemporaryDir m_dir;
};

TEST_P(ReportCommandTest, AGroupedKindAsWorkbookAndAsCsv)
{
    const QString xlsx = path(u"customers.xlsx"_s);
    Outcome r = run({u"送货统计报表(客户)"_s, u"--customer"_s, u"%"_s, u"--xlsx"_s, xlsx});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Two customers make two rows, though there are three notes.
    EXPECT_TRUE(r.out.contains(u"2 行"_s)) << r.out.toStdString();
    // The title stands in the third cell; F1 and F2 are the names the reader gives to the two
    // blank cells before it. The CSV below shows the same cells as two leading commas.
    EXPECT_EQ(sheetTexts(xlsx), (QList<QStringList>{{u"F1"_s, u"F2"_s, u"送货统计报表(客户)"_s},
                                                    {u"客户名称"_s, u"金额"_s, QString()},
                                                    {u"李四"_s, u"150"_s, QString()},
                                                    {u"张三"_s, u"1258"_s, QString()}}));

    const QString csv = path(u"plates.csv"_s);
    r = run({u"送货统计报表(车牌)"_s, u"--plate"_s, u"粤A1"_s, u"--csv"_s, csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first three bytes are the UTF-8 byte order mark, skipped so that the comparison starts
    // at the title row.
    EXPECT_EQ(QString::fromUtf8(file.readAll().mid(3)),
              u",,送货统计报表(车牌)\r\n送货车牌,金额\r\n粤A1,1258\r\n"_s);
}

// A target that is a device or a pipe is refused and left as it was; a customer's name that a
// spreadsheet would run as a formula is written as text.
TEST_P(ReportCommandTest, OutputsNeverHarmWhatStandsAtTheTargetAndCsvCellsStayText)
{
    const QString fifo = path(u"pipe.csv"_s);
    // A plain open for writing waits on a pipe that nobody reads, so the command has to refuse
    // this target before it opens it, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList kind{u"送货统计报表(客户)"_s, u"--customer"_s, u"%"_s};
    for (const QStringList &output : {QStringList{u"--xlsx"_s, u"/dev/full"_s}, QStringList{u"--csv"_s, fifo},
                                      QStringList{u"--pdf"_s, u"/dev/null"_s}}) {
        const Outcome r = run(kind + output);
        EXPECT_NE(r.code, 0) << output.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(u"不是普通文件"_s)) << r.err.toStdString();
    }
    // Writing to a temporary file and renaming it over the target would leave a regular file here,
    // even if the command then reported an error. The file types show that the device and the pipe
    // are still what they were.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    addNote(db(),
            {u"N9"_s, u"=HYPERLINK(\"http://x\",\"点我\")"_s, QDate(2024, 5, 4), u"+cmd|' /C calc'!A0"_s});
    // A negative amount begins with a formula character too, but it is a number and must stay one.
    addLine(db(), {u"N9"_s, u"P1"_s, u"相册"_s, 1.0, -20.0, 50.0});
    const QString csv = path(u"formulas.csv"_s);
    ASSERT_EQ(run({u"送货统计报表(车牌)"_s, u"--plate"_s, u"%"_s, u"--csv"_s, csv}).code, 0);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The plate gets an apostrophe in front, which makes it text to a spreadsheet; -20 is written
    // without one.
    EXPECT_TRUE(text.contains(u"\r\n'+cmd|' /C calc'!A0,-20\r\n"_s)) << text.toStdString();
}

TEST_P(ReportCommandTest, ProfitAndReconciliationWithTheirOwnFilters)
{
    const QString csv = path(u"profit.csv"_s);
    Outcome r = run({u"利润统计"_s, u"--customer"_s, u"张"_s, u"--state"_s, u"已"_s, u"--csv"_s, csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The title, the headings and N1's two lines. 李四 fails the customer filter, and 张三's N3 has no
    // state that contains 已. SkipEmptyParts removes the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], u",,利润统计"_s);
    EXPECT_EQ(lines[1],
              u"日期,送货单号,客户名称,送货车牌,业务员,状态,商品编号,名称,数量,售价,折扣%,进价,利润"_s);
    // 2 × (50 − 30) and 1 × (40 × 0.8 − 30).
    EXPECT_TRUE(lines[2].endsWith(u",2,50,,30,40"_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(u",1,40,80,30,2"_s)) << lines[3].toStdString();

    const QString xlsx = path(u"purchases.xlsx"_s);
    r = run({u"进货对账表"_s, u"--supplier"_s, u"星光相纸厂"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s,
             u"2024-05-31"_s, u"--xlsx"_s, xlsx});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const office::Sheet sheet = office::WorkbookReader().read(xlsx, u"Sheet1"_s);
    EXPECT_EQ(sheet.columns.value(2), u"进货对账表"_s);
    // Drops the title row, so that the row of headings becomes the column names and rowMap() can
    // look cells up by them.
    const office::Sheet body = sheet.belowTitle();
    EXPECT_EQ(body.columns.size(), 16);
    ASSERT_EQ(body.rows.size(), 2);
    EXPECT_EQ(body.rowMap(0).value(u"供应商"_s).toString(), u"星光相纸厂"_s);
    EXPECT_EQ(body.rowMap(1).value(u"金额"_s).toString(), u"88.8"_s);
}

TEST_P(ReportCommandTest, RefusalsSayWhyAndWriteNothing)
{
    const QString out = path(u"out.xlsx"_s);
    // Words the command cannot take show the usage; a report's own refusal shows its message.
    const struct {
        QStringList args;
        // 2 stands for words or filters that are refused, 1 for an output that could not be
        // written.
        int code;
        // A part of the expected error text. Where it is left empty any text will do, since every
        // string contains the empty one; the check that err is not empty still holds.
        QString message;
        bool usage;
    } cases[] = {
        {{u"送货统计报表(客户)"_s, u"--xlsx"_s, out}, 2, u"客户不能为空!"_s, false},
        {{u"送货统计报表(月份)"_s, u"--from"_s, u"2024-05-01"_s, u"--xlsx"_s, out},
         2,
         u"日期不能为空!"_s,
         false},
        {{u"送货统计报表(业务员、月份)"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s,
          u"--pdf"_s, path(u"out.pdf"_s)},
         2,
         u"日期和业务员不能为空!"_s,
         false},
        {{u"送货对账单"_s, u"--from"_s, u"2024-13-45"_s, u"--to"_s, u"2024-05-01"_s, u"--xlsx"_s, out},
         2,
         u"2024-13-45"_s,
         false},
        {{u"利润统计"_s, u"--from"_s, u"abc"_s, u"--to"_s, u"2024-05-01"_s, u"--xlsx"_s, out},
         2,
         u"abc"_s,
         false},
        {{u"进货对账表"_s, u"--from"_s, u"2024-06-01"_s, u"--to"_s, u"2024-05-01"_s, u"--xlsx"_s, out},
         2,
         {},
         false},
        {{u"对账单"_s, u"--xlsx"_s, out}, 2, u"没有这种报表：对账单"_s, true},
        {{u"--xlsx"_s, out}, 2, u"缺少报表种类"_s, true},
        {{u"送货对账单"_s, u"--state"_s, u"已"_s, u"--xlsx"_s, out}, 2, u"没有 --state 条件"_s, true},
        {{u"利润统计"_s, u"--supplier"_s, u"星光"_s, u"--xlsx"_s, out}, 2, u"没有 --supplier 条件"_s, true},
        {{u"进货对账表"_s, u"--customer"_s, u"张三"_s, u"--xlsx"_s, out}, 2, u"没有 --customer 条件"_s, true},
        {{u"送货对账单"_s}, 2, u"--xlsx、--csv 或 --pdf"_s, true},
        {{u"送货对账单"_s, u"--xlsx"_s, out, u"--pdf"_s, path(u"out.pdf"_s)},
         2,
         u"--xlsx、--csv 或 --pdf"_s,
         true},
        {{u"送货对账单"_s, u"--csv"_s, out}, 2, u".csv 结尾"_s, true},
        {{u"送货对账单"_s, u"--xlsx"_s, path(u"out.csv"_s)}, 2, u".csv 结尾"_s, true},
        {{u"送货对账单"_s, u"--xlsx"_s, out, u"--colour"_s}, 2, u"无法识别的参数：--colour"_s, true},
        {{u"送货对账单"_s, u"--customer"_s}, 2, u"缺少值"_s, true},
        {{u"送货对账单"_s, u"--xlsx"_s, path(u"no such folder/out.xlsx"_s)}, 1, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(u"用法:"_s), c.usage) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The cases share one folder, so a file left behind by one of them fails the later ones as
        // well; the first trace reported names the culprit.
        EXPECT_TRUE(QDir(path(QString())).entryList(QDir::Files).isEmpty());
    }
}

TEST_P(ReportCommandTest, StatementsPrintThroughTheirTemplatesOtherKindsAsAList)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The runs below write to this same path, so each successful one has to replace the PDF before
    // it.
    const QString pdf = path(u"statement.pdf"_s);
    Outcome r = run({u"送货对账单"_s, u"--customer"_s, u"张三"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"送货对账单"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"客户名称：张三"_s)) << text.toStdString();
    // The spaces are removed from a copy, because remove() changes the string it is called on and
    // the checks below need the text as it was.
    EXPECT_TRUE(QString(text).remove(u' ').contains(u"第1页共1页"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"1,000.50"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"总计："_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"1,258.00"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"李四"_s));

    // The printed statement is the window's print: every product, with a word about it.
    r = run({u"送货对账单"_s, u"--customer"_s, u"张三"_s, u"--product"_s, u"相纸"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The run succeeds and still writes to err: text there is a remark, and the exit code alone
    // tells of failure. With the filter applied the total would be 257.50; 1,258.00 shows that
    // both products were printed.
    EXPECT_TRUE(r.err.contains(u"不按产品名称筛选"_s)) << r.err.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(u"1,258.00"_s));

    r = run({u"进货对账表"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    text = pdfText(pdf);
    // The printed heading is 进货对账单, while the kind is asked for as 进货对账表. With no filter both
    // purchases count: 1,200.00 + 88.80 + 500.00 = 1,788.80.
    EXPECT_TRUE(text.contains(u"进货对账单"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"1,788.80"_s)) << text.toStdString();

    r = run({u"送货统计报表(客户、月份)"_s, u"--customer"_s, u"%"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s,
             u"2024-06-30"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"送货统计报表(客户、月份)"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"合计："_s)) << text.toStdString();
    // 1,258.00 for 张三 and 150.00 for 李四, over both months.
    EXPECT_TRUE(text.contains(u"1,408.00"_s)) << text.toStdString();

    // Where the statement's layout is missing, an empty file would be no statement.
    QTemporaryDir empty;
    // The empty folder takes the place of the shipped templates. The run must fail with the name
    // of the layout it lacks and leave no file, not even a blank one.
    r = run({u"送货对账单"_s, u"--pdf"_s, path(u"none.pdf"_s)}, empty.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"dzd.fr3"_s)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(u"none.pdf"_s)));
}

VELMORA_INSTANTIATE_ENGINES(ReportCommandTest);

// The command opens the application folder's own database (SQLite here).
TEST(ReportCommandHome, OpensTheDatabaseOfTheApplicationFolder)
{
    // A plain TEST with its own store: the command is handed a folder here, not an open database,
    // and has to find and open the database itself while the store still has it open.
    test::TestDatabase store(test::Engine::Sqlite);
    addNote(store.db(), {u"N1"_s, u"张三"_s, QDate(2024, 5, 3)});
    addLine(store.db(), {u"N1"_s, u"P1"_s, u"相册"_s, 2.0, 12.5});
    const QString csv = QDir(store.folder()).filePath(u"out.csv"_s);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // --home stands before the word "report", so the command must accept it ahead of its own name.
    const int code = reports::runReportCommand(
        {u"--home"_s, store.folder(), u"report"_s, u"送货对账单"_s, u"--csv"_s, csv}, out, err,
        [&](const QString &home) { return home; });
    ASSERT_EQ(code, 0) << errText.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(u"张三"_s));
}

} // namespace
