/*
 * Runs the workbook writer from start to finish inside temporary folders. Each test hands over a
 * callback that fills one record per call and returns false at the end, then checks the result by
 * reading the sheet back, or by opening its XML inside the package where the type of a cell
 * matters. The layout expected is a title in C1, the column titles in row 2 and the records from
 * row 3. The reader takes the first filled row as column names, so after a normal export the
 * titles come back as the first data row.
 */
#include "office/WorkbookExport.h"
#include "OfficeTestSupport.h"
#include "office/WorkbookError.h"
#include "office/WorkbookReader.h"
#include "office/ZipArchive.h"
#include "office/ZipEntryDevice.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

using namespace velmora::office;
using velmora::core::UserError;
using namespace Qt::Literals::StringLiterals;

namespace {

// Hands out the rows of a list, as a grid adapter would.
RowSource fromList(const QList<QStringList> &rows)
{
    // The position sits behind a shared pointer because the lambda cannot change what it captured
    // by value, and so that copies of one source go on from the same place. A source is used up
    // after one pass, so each export needs a new one. The list itself is copied, which lets
    // callers pass a temporary.
    auto next = std::make_shared<qsizetype>(0);
    return [rows, next](QStringList &row) {
        if (*next >= rows.size())
            return false;
        row = rows.at((*next)++);
        return true;
    };
}

// The texts of a sheet read back, with empty cells as "".
QList<QStringList> texts(const Sheet &sheet)
{
    QList<QStringList> out;
    for (const QVariantList &row : sheet.rows) {
        QStringList line;
        for (const QVariant &v : row)
            line.append(v.toString());
        out.append(line);
    }
    return out;
}

} // namespace

// The titles lose their inner spaces on the way out, the records keep theirs.
TEST(WorkbookExport, RoundTripKeepsEveryText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"导出.xlsx"_s);
    const QStringList titles = {u"客户 名称"_s, u"月 份"_s, u"金额"_s, u"备注"_s};
    // Each value could be changed by a careless writer: "0012" must keep its zeros, "=SUM(A1:A2)"
    // must stay a text, and the quotes, line break, tab and markup characters must survive the
    // XML. The last record fills only column D, so a cell must keep its place after three blanks.
    const QList<QStringList> rows = {
        {u"上海\"光影\"图像"_s, u"2024-05"_s, u"1234.5"_s, u"50%"_s},
        {u"北京星光"_s, u""_s, u"0012"_s, u"=SUM(A1:A2)"_s},
        {u"广州 图文"_s, u"2024-05-03 14:30:00"_s, u"-0.1"_s, u"两行\n文字\t&<>"_s},
        {u""_s, u""_s, u""_s, u"末列"_s},
    };
    // The count returned covers the records only, not the title or the row of column titles.
    EXPECT_EQ(WorkbookExport::writeFile(path, u"利润统计"_s, titles, fromList(rows)), 4);

    const Sheet sheet = WorkbookReader().read(path, u"Sheet1"_s);
    // Row 1 holds only the title, in C1.
    EXPECT_EQ(sheet.columns, (QStringList{u"F1"_s, u"F2"_s, u"利润统计"_s, u"F4"_s}));
    QList<QStringList> expected = {{u"客户名称"_s, u"月份"_s, u"金额"_s, u"备注"_s}};
    expected += rows;
    EXPECT_EQ(texts(sheet), expected);
}

// With no records the column titles are left out as well.
TEST(WorkbookExport, WithoutRecordsOnlyTheTitleIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"空.xlsx"_s);
    EXPECT_EQ(WorkbookExport::writeFile(path, u"低于库存下限产品"_s, {u"名称"_s, u"库存"_s}, fromList({})),
              0);
    const Sheet sheet = WorkbookReader().read(path, u"Sheet1"_s);
    // Nothing but C1 is filled, so no F1 or F2 is made up for the columns before it. In the round
    // trip the wider rows below bring those names in.
    EXPECT_EQ(sheet.columns, QStringList{u"低于库存下限产品"_s});
    EXPECT_TRUE(sheet.rows.isEmpty());

    // An empty title (a stock alarm before a list was chosen) leaves C1 empty.
    const QString untitled = dir.filePath(u"无标题.xlsx"_s);
    WorkbookExport::writeFile(untitled, QString(), {u"名称"_s}, fromList({{u"甲"_s}}));
    const Sheet second = WorkbookReader().read(untitled, u"Sheet1"_s);
    // With row 1 empty, the column titles in row 2 become the names and the record is the only row
    // left.
    EXPECT_EQ(second.columns, QStringList{u"名称"_s});
    EXPECT_EQ(texts(second), QList<QStringList>{{u"甲"_s}});
}

TEST(WorkbookExport, ExportWritesANewFileAndOpensIt)
{
    QTemporaryDir dir;
    QStringList opened;
    ExportOptions options;
    options.folder = dir.path();
    // Stands in for starting a spreadsheet program: it notes the path and reports success, which
    // the result passes on as "opened".
    options.open = [&opened](const QString &path) {
        opened.append(path);
        return true;
    };
    const ExportResult first =
        WorkbookExport::exportRows(u"货品资料"_s, {u"名称"_s}, fromList({{u"甲"_s}}), options);
    const ExportResult second =
        WorkbookExport::exportRows(u"货品资料"_s, {u"名称"_s}, fromList({{u"乙"_s}}), options);

    // Two exports in the same second still get two files.
    EXPECT_NE(first.filePath, second.filePath);
    EXPECT_EQ(opened, (QStringList{first.filePath, second.filePath}));
    for (const ExportResult &r : {first, second}) {
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.records, 1);
        EXPECT_EQ(QFileInfo(r.filePath).absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(QFileInfo(r.filePath).fileName().startsWith(u"货品资料_"_s));
        EXPECT_TRUE(r.notice().message().contains(QDir::toNativeSeparators(r.filePath)));
        EXPECT_EQ(r.notice().icon(), UserError::Icon::Information);
    }

    // Without a program for the file the user is told where it is and to open it.
    options.open = [](const QString &) { return false; };
    // The title becomes the start of the file name, so the characters a path cannot carry are
    // dropped: "a/b:c" gives "abc_". No records and a failed opening still leave a finished file.
    const ExportResult unopened = WorkbookExport::exportRows(u"a/b:c"_s, {u"名称"_s}, fromList({}), options);
    EXPECT_FALSE(unopened.opened);
    EXPECT_TRUE(QFileInfo::exists(unopened.filePath));
    EXPECT_TRUE(QFileInfo(unopened.filePath).fileName().startsWith(u"abc_"_s));
    EXPECT_TRUE(unopened.notice().message().contains(u"请自行打开"_s));
}

TEST(WorkbookExport, AFailedExportLeavesNoFile)
{
    QTemporaryDir dir;
    ExportOptions options;
    options.folder = dir.path();
    options.open = [](const QString &) { return true; };
    int calls = 0;
    const RowSource failing = [&calls](QStringList &row) -> bool {
        // The first two calls deliver a row and the third throws, so the export breaks off with
        // records already taken.
        if (++calls == 3)
            throw std::runtime_error("connection lost");
        row = {u"x"_s};
        return true;
    };
    // The source's own exception must reach the caller unchanged, and the folder must hold no
    // half-written file afterwards.
    EXPECT_THROW(WorkbookExport::exportRows(u"统计"_s, {u"名称"_s}, failing, options), std::runtime_error);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A folder that cannot be written is a message, not a crash.
    options.folder = dir.filePath(u"没有这个文件夹"_s);
    // The folder does not exist, and the export reports that instead of creating it.
    EXPECT_THROW(WorkbookExport::exportRows(u"统计"_s, {u"名称"_s}, fromList({}), options), UserError);
}

TEST(WorkbookExport, TypedCellsWriteNumbersAsNumbersAndCodesAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"货品资料.xlsx"_s);
    // One record with a text that looks like a number, a double, an integer and a null that still
    // carries the type double.
    const QList<QVariantList> records = {
        {u"0012"_s, 12.5, qlonglong(3), QVariant(QMetaType::fromType<double>())}};
    qsizetype next = 0;
    const CellSource source = [&](QVariantList &row) {
        if (next >= records.size())
            return false;
        row = records.at(next++);
        return true;
    };
    // The last argument names the sheet, apart from the title in C1. A colon is not allowed in a
    // sheet name, so "货品:资料" has to come out as "货品资料".
    WorkbookExport::writeCells(path, u"货品资料"_s, {u"编号"_s, u"出片费"_s, u"数量"_s, u"空"_s}, source,
                               u"货品:资料"_s);
    EXPECT_EQ(WorkbookReader().sheetNames(path), QStringList{u"货品资料"_s})
        << "a name the spreadsheet takes";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZipArchive zip(&file, ReadLimits{});
    // The reader's texts look the same for a number and for a text cell, so the cell types can
    // only be checked in the sheet's XML.
    const auto part = zip.open(u"xl/worksheets/sheet1.xml"_s);
    ASSERT_TRUE(part);
    const QByteArray xml = part->readAll();
    EXPECT_TRUE(xml.contains("<c r=\"A3\" t=\"inlineStr\">")) << "the code stays text: " << xml.toStdString();
    EXPECT_TRUE(xml.contains("<c r=\"B3\"><v>12.5</v></c>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<c r=\"C3\"><v>3</v></c>")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("r=\"D3\"")) << "no value, no cell";

    const Sheet sheet = WorkbookReader().read(path, u"货品资料"_s);
    // The missing D3 reads back as an empty text because the titles in row 2 stretch the sheet to
    // column D.
    EXPECT_EQ(texts(sheet).last(), (QStringList{u"0012"_s, u"12.5"_s, u"3"_s, QString()}));
}

// Every integer type is a number cell, not only those the database drivers hand out: a short
// or a long from a computed column used to become text.
TEST(WorkbookExport, EveryIntegerTypeIsANumberCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"件数.xlsx"_s);
    bool given = false;
    const CellSource source = [&](QVariantList &row) {
        if (given)
            return false;
        given = true;
        // Each value is wrapped with its exact C++ type, since a plain 7 would be stored as an int
        // and leave the short, unsigned and long cases untested.
        row = {QVariant::fromValue(short(7)), QVariant::fromValue(ushort(8)), QVariant::fromValue(long(9)),
               QVariant::fromValue(ulong(10)), true};
        return true;
    };
    WorkbookExport::writeCells(path, u"件数"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, source, u"件数"_s);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZipArchive zip(&file, ReadLimits{});
    const auto part = zip.open(u"xl/worksheets/sheet1.xml"_s);
    ASSERT_TRUE(part);
    const QByteArray xml = part->readAll();
    for (const char *cell : {"<c r=\"A3\"><v>7</v></c>", "<c r=\"B3\"><v>8</v></c>",
                             "<c r=\"C3\"><v>9</v></c>", "<c r=\"D3\"><v>10</v></c>"})
        EXPECT_TRUE(xml.contains(cell)) << cell << " in " << xml.toStdString();
    EXPECT_TRUE(xml.contains("<c r=\"E3\" t=\"inlineStr\">"))
        << "a truth value stays a word: " << xml.toStdString();
}

// The rows stream through the writer's own threads in batches: many of them come out whole and
// in order, blanks at either end of a text and characters XML cannot hold survive, and the
// package holds the parts a spreadsheet program reads first.
TEST(WorkbookExport, ManyRowsStreamInOrderAndThePackageIsWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"多行.xlsx"_s);
    constexpr int Rows = 5000;
    qsizetype next = 0;
    const CellSource source = [&](QVariantList &row) {
        if (next >= Rows)
            return false;
        // The content follows from the index, so any lost or swapped row shows up: record 1 is "
        // 第1行 ", 0.25 and a text with U+0001, which XML 1.0 forbids. Quarters are exact in binary,
        // so the doubles can be compared for equality. Records 0, 7, 14 and so on have no third
        // value.
        row = {u"  第%1行 "_s.arg(next), double(next) / 4,
               next % 7 == 0 ? QVariant() : QVariant(u"a\u0001b"_s)};
        ++next;
        return true;
    };
    EXPECT_EQ(WorkbookExport::writeCells(path, u"清单"_s, {u"名称"_s, u"数"_s, u"备注"_s}, source, u"明细"_s),
              Rows);

    const Sheet sheet = WorkbookReader().read(path, u"明细"_s);
    // Stops the test on a wrong count, because the loop below indexes rows up to Rows.
    ASSERT_EQ(sheet.rows.size(), Rows + 1); // the titles, then the records
    for (int i = 0; i < Rows; ++i) {        // every row: each batch is made in halves on two threads
        const QVariantList &row = sheet.rows.at(i + 1);
        EXPECT_EQ(row.value(0).toString(), u"  第%1行 "_s.arg(i)) << i;
        EXPECT_EQ(row.value(1).toDouble(), double(i) / 4) << i;
        EXPECT_EQ(row.value(2).toString(), i % 7 == 0 ? QString() : u"a\u0001b"_s) << i;
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZipArchive zip(&file, ReadLimits{});
    for (const QString &name : {u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"xl/workbook.xml"_s,
                                u"xl/_rels/workbook.xml.rels"_s, u"xl/styles.xml"_s})
        EXPECT_TRUE(zip.open(name)) << name.toStdString();
}
