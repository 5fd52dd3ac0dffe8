/*
 * Reads xls, xlsx and csv input and compares the resulting tables cell by cell. The same fixture
 * in three formats must give one table, and hand-written xlsx parts and csv bytes cover cases the
 * fixtures lack. Throughout, a cell is either text or null: numbers, dates and truth values are
 * expected as strings. The first row with content gives the column names, and rows without content
 * give no record.
 */
#include "office/WorkbookReader.h"
#include "OfficeTestSupport.h"
#include "office/CsvReader.h"
#include "office/WorkbookError.h"

#include <QFile>
#include <QStringEncoder>

using namespace velmora::office;
using namespace Qt::Literals::StringLiterals;

namespace {

// What an empty cell reads as. In Qt 6 it does not equal a variant holding an empty string, nor
// does a number equal its text, so the comparisons below check the type as well as the value.
const QVariant null;

QVariantList texts(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

} // namespace

// The fixtures were saved by a real spreadsheet program from 购货单位.csv (see
// fixtures/README.md); all three must read as the same table.
class FixtureTest : public ::testing::TestWithParam<const char *> {};

TEST_P(FixtureTest, ReadsTheSheetNamedLikeTheFile)
{
    // The parameter is the extension without its dot, so the test runs once for each format in the
    // list below.
    const QString path = officetest::fixture(u"购货单位."_s + QString::fromUtf8(GetParam()));
    const Sheet sheet = WorkbookReader().readSheetNamedLikeFile(path);

    EXPECT_EQ(sheet.name, u"购货单位"_s);
    EXPECT_EQ(sheet.columns, (QStringList{u"单位名称"_s, u"纳税人识别号"_s, u"地址电话"_s, u"开户行及帐号"_s,
                                          u"数量"_s, u"日期"_s, u"登记时间"_s, u"有效"_s}));
    // The empty fifth line of the sheet is no record.
    ASSERT_EQ(sheet.rows.size(), 4);

    const bool xls = path.endsWith(u".xls"_s);
    // FreeXL hands over TRUE and FALSE as the numbers 1 and 0.
    const QVariant yes = xls ? QVariant(u"1"_s) : QVariant(u"TRUE"_s);
    const QVariant no = xls ? QVariant(u"0"_s) : QVariant(u"FALSE"_s);
    // The long digit strings must come back without an exponent or lost digits, 0.1 without
    // rounding noise, and dates without a time unless the cell has one.
    const QList<QVariantList> expected = {
        texts({u"上海光影图像有限公司"_s, u"91310000123456789X"_s, u"上海市徐汇区漕溪北路1号 021-12345678"_s,
               u"工商银行徐汇支行 1001234567890"_s, u"12.5"_s, u"2024-05-03"_s, u"2024-05-03 14:30:00"_s,
               yes}),
        texts({u"北京\"星光\"影像"_s, u"91110000987654321A"_s, u"北京市朝阳区 010-87654321"_s, null, u"3"_s,
               u"2023-12-31"_s, null, no}),
        texts({u"广州图文 50%"_s, null, null, null, u"-4"_s, null, null, null}),
        texts({u"深圳快印"_s, u"1234567890123"_s, null, null, u"0.1"_s, null, null, null}),
    };
    for (qsizetype r = 0; r < expected.size(); ++r) {
        for (qsizetype c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(sheet.rows[r][c], expected[r][c]) << "row " << r + 1 << ", column " << c + 1;
    }
    // Rows are counted from 0 without the header, so 1 is the second record.
    EXPECT_EQ(sheet.rowMap(1).value(u"单位名称"_s).toString(), u"北京\"星光\"影像"_s);
}

INSTANTIATE_TEST_SUITE_P(Formats, FixtureTest, ::testing::Values("xls", "xlsx", "csv"));

TEST(WorkbookReader, SheetNameIsTheFileNameWithoutFolderAndExtension)
{
    const struct {
        QString path;
        QString sheet;
    } cases[] = {
        {u"/home/a/资料/购货单位.xls"_s, u"购货单位"_s},
        {u"/home/a/资料/购货单位.xlsx"_s, u"购货单位"_s}, // four characters off would leave "购货单位."
        {u"产品.2024.xlsx"_s, u"产品.2024"_s},
        {u"buyers.CSV"_s, u"buyers"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorkbookReader::sheetNameFor(c.path), c.sheet);
}

TEST(WorkbookReader, AWorkbookWithoutTheSheetNamedLikeTheFileIsAnError)
{
    QTemporaryDir dir;
    // A csv file holds no sheet name that could disagree with its file name, so it has no place
    // here.
    for (const QString &ext : {u"xls"_s, u"xlsx"_s}) {
        const QString copy = dir.filePath(u"其他资料."_s + ext);
        ASSERT_TRUE(QFile::copy(officetest::fixture(u"购货单位."_s + ext), copy));
        EXPECT_THROW(WorkbookReader().readSheetNamedLikeFile(copy), WorkbookError) << ext.toStdString();
        EXPECT_EQ(WorkbookReader().sheetNames(copy), QStringList{u"购货单位"_s});
    }
    // The sheet matches whatever the case of the file name.
    officetest::writeXlsx(
        dir.filePath(u"buyers.xlsx"_s), u"BUYERS"_s,
        officetest::sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>"));
    EXPECT_EQ(WorkbookReader().readSheetNamedLikeFile(dir.filePath(u"buyers.xlsx"_s)).columns,
              QStringList{u"名称"_s});
}

TEST(WorkbookReader, XlsxCellKindsAndLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"表.xlsx"_s);
    // Cells refer to these entries by position, from 0. Entry 1 is split into two runs that must
    // be joined with the trailing blank kept, while its phonetic text is left out. Entry 2 holds
    // the escape _x0009_, which stands for a tab.
    const QByteArray shared =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>名称</t></si>"
        "<si><r><t>富</t></r><r><t xml:space=\"preserve\">文本 </t></r><rPh><t>ふりがな</t></rPh></si>"
        "<si><t>tab_x0009_here</t></si>"
        "</sst>";
    // A cell's `s` counts from 0 within cellXfs alone: s="1" is the custom date format and s="2" a
    // time format. The entry in cellStyleXfs is there to catch a reader that counts it too, which
    // would shift both by one.
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts><numFmt numFmtId=\"170\" "
        "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/><xf numFmtId=\"21\"/></cellXfs></styleSheet>";
    // Columns start at B; the header has a gap (C) and cells come without references.
    const QByteArray data =
        "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"D2\" "
        "t=\"inlineStr\"><is><t>数</t></is></c></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c t=\"b\"><v>1</v></c><c><v>1.5E-3</v></c></row>"
        "<row><c r=\"B4\" t=\"s\"><v>2</v></c><c t=\"e\"><v>#N/A</v></c><c s=\"1\"><v>45415</v></c></row>"
        "<row r=\"9\"><c r=\"B9\" t=\"str\"><f>A1</f><v>公式</v></c><c r=\"D9\" s=\"2\"><v>0.25</v></c></row>"
        "<row r=\"10\"><c r=\"B10\" t=\"d\"><v>2024-05-03T08:00:00</v></c><c r=\"C10\" t=\"s\"/></row>";
    officetest::writeXlsx(path, u"表"_s, officetest::sheetXml(data), shared, styles);

    const Sheet sheet = WorkbookReader().readSheetNamedLikeFile(path);
    // Names for untitled columns count from the first used column: the table starts at B, so the
    // gap at C is its second column, F2.
    EXPECT_EQ(sheet.columns, (QStringList{u"名称"_s, u"F2"_s, u"数"_s}));
    ASSERT_EQ(sheet.rows.size(), 4);
    EXPECT_EQ(sheet.rows[0], (QVariantList{u"富文本 "_s, u"TRUE"_s, u"0.0015"_s}));
    // Day number 45415 is 2024-05-03. In the next record 0.25 is a quarter of a day, so 06:00:00.
    EXPECT_EQ(sheet.rows[1], (QVariantList{u"tab\there"_s, u"#N/A"_s, u"2024-05-03"_s}));
    EXPECT_EQ(sheet.rows[2], (QVariantList{u"公式"_s, null, u"06:00:00"_s}));
    EXPECT_EQ(sheet.rows[3], (QVariantList{u"2024-05-03 08:00:00"_s, null, null}));
}

TEST(CsvReader, EncodingsAndQuoting)
{
    // Covers mixed line ends, a comma and a line break inside quotes, doubled quotes, an empty
    // last field, a line of nothing but a comma, which gives no record, and a last line without a
    // line end.
    const QString text = u"名称,备注\r\n\"上海, 光影\",\"两行\n文字\"\n\"他说\"\"好\"\"\",\n,\n末行,50%"_s;
    const QList<QVariantList> rows = {
        {u"上海, 光影"_s, u"两行\n文字"_s},
        {u"他说\"好\""_s, null},
        {u"末行"_s, u"50%"_s},
    };
    QStringEncoder gb("GB18030");
    // Whether Qt has this converter depends on its build and the system, so the test stops here
    // rather than compare badly encoded bytes.
    ASSERT_TRUE(gb.isValid());
    // The encoding is not passed to the reader, which has to tell it from the bytes. With the byte
    // order mark, the first column must still be "名称" without a stray character in front.
    const QByteArray encodings[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), gb.encode(text)};
    for (const QByteArray &bytes : encodings) {
        const Sheet sheet = CsvReader::read(bytes, u"s"_s, {});
        EXPECT_EQ(sheet.columns, (QStringList{u"名称"_s, u"备注"_s}));
        EXPECT_EQ(sheet.rows, rows);
    }
    // A quote still open at the end of the data is an error, not a field that runs to the end.
    EXPECT_THROW(CsvReader::read("a,b\n\"open", u"s"_s, {}), WorkbookError);
}
