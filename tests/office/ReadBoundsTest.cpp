#include "OfficeTestSupport.h"
#include "office/WorkbookError.h"
#include "office/WorkbookReader.h"

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

using namespace velmora::office;
using namespace Qt::Literals::StringLiterals;

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(ReadBounds, ZipBombIsRefusedBeforeItIsUnpacked)
{
    QTemporaryDir dir;
    // 16 MB of blanks pack into some 16 KB: a thousand to one.
    const QByteArray bomb = officetest::sheetXml(QByteArray(16 * 1024 * 1024, ' '));
    const QString path = dir.filePath(u"炸弹.xlsx"_s);
    officetest::writeXlsx(path, u"炸弹"_s, bomb);
    try {
        WorkbookReader().readSheetNamedLikeFile(path);
        FAIL() << "a zip bomb was read";
    } catch (const WorkbookError &e) {
        EXPECT_TRUE(e.detail().contains(u"packed"_s)) << e.what();
    }

    // The same sheet packed loosely is still refused by the per-part bound.
    ReadLimits small;
    small.maxEntryBytes = 1024 * 1024;
    EXPECT_THROW(WorkbookReader(small).readSheetNamedLikeFile(path), WorkbookError);
    // And by the bound on everything a workbook unpacks to.
    ReadLimits total;
    total.maxTotalBytes = 4 * 1024 * 1024;
    EXPECT_THROW(WorkbookReader(total).readSheetNamedLikeFile(path), WorkbookError);
}

TEST(ReadBounds, AbsurdSheetDimensionsAreRefused)
{
    QTemporaryDir dir;
    // A few hundred rows and one cell in the last column span millions of cells once
    // laid out as a table.
    QByteArray wide;
    for (int r = 1; r <= 300; ++r)
        wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                "\"><v>1</v></c></row>";
    wide += "<row r=\"301\"><c r=\"XFD301\"><v>2</v></c></row>";
    const QByteArray cases[] = {
        wide,
        // Beyond the last row and column a sheet can have.
        "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>",
        "<row r=\"-5\"><c><v>1</v></c></row>",
        // A shared string that is not there.
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>",
    };
    for (const QByteArray &data : cases) {
        const QString path = dir.filePath(u"表.xlsx"_s);
        QFile::remove(path);
        officetest::writeXlsx(path, u"表"_s, officetest::sheetXml(data));
        EXPECT_THROW(WorkbookReader().readSheetNamedLikeFile(path), WorkbookError) << data.constData();
    }

    // A row count beyond the caller's bound.
    ReadLimits limits;
    limits.maxRows = 100;
    QByteArray rows;
    for (int r = 1; r <= 101; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                "\"><v>1</v></c></row>";
    const QString path = dir.filePath(u"行.xlsx"_s);
    officetest::writeXlsx(path, u"行"_s, officetest::sheetXml(rows));
    EXPECT_THROW(WorkbookReader(limits).readSheetNamedLikeFile(path), WorkbookError);
    limits.maxRows = 101;
    EXPECT_EQ(WorkbookReader(limits).readSheetNamedLikeFile(path).rows.size(), 100);
}

TEST(ReadBounds, XlsDeclaringMillionsOfCellsIsRefusedBeforeLoading)
{
    // Patch the fixture's DIMENSION record (6 rows by 8 columns) to claim a million rows.
    QByteArray data = readFile(officetest::fixture(u"购货单位.xls"_s));
    QByteArray record("\x00\x02\x0e\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x08\x00", 16);
    const qsizetype at = data.indexOf(record);
    ASSERT_GE(at, 0);
    qToLittleEndian<quint32>(1048576, data.data() + at + 8);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"购货单位.xls"_s, data);
    try {
        WorkbookReader().readSheetNamedLikeFile(path);
        FAIL() << "the sheet was loaded";
    } catch (const WorkbookError &e) {
        EXPECT_TRUE(e.detail().contains(u"claim"_s)) << e.what();
    }
}

TEST(ReadBounds, DamagedFilesGiveAnErrorNotACrash)
{
    QTemporaryDir dir;
    const QByteArray xlsx = readFile(officetest::fixture(u"购货单位.xlsx"_s));
    const QByteArray xls = readFile(officetest::fixture(u"购货单位.xls"_s));

    // A record running past the end of the workbook stream (a crash in FreeXL once).
    QByteArray overrun = xls;
    const qsizetype sst = overrun.indexOf(QByteArray("\xfc\x00\xa1\x01", 4));
    ASSERT_GE(sst, 0);
    qToLittleEndian<quint16>(8000, overrun.data() + sst + 2);

    QList<std::pair<QString, QByteArray>> files = {
        {u"购货单位.xls"_s, overrun},
        {u"购货单位.xlsx"_s, xlsx.left(xlsx.size() / 2)},
        {u"购货单位.xlsx"_s, xlsx.left(30)},
        {u"购货单位.xls"_s, xls.left(xls.size() / 2)},
        {u"购货单位.xls"_s, xls.left(600)},
        {u"购货单位.xls"_s, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(2000, '\xff')},
        {u"购货单位.xlsx"_s, QByteArray()},
        {u"购货单位.txt"_s, "单位名称\n甲"},                     // neither a workbook nor named .csv
        {u"购货单位.csv"_s, QByteArray("\x80\xff\x81,\xff", 5)}, // neither UTF-8 nor GB18030
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QTemporaryDir caseDir;
        const QString path = writeFile(caseDir, files[i].first, files[i].second);
        EXPECT_THROW(WorkbookReader().readSheetNamedLikeFile(path), WorkbookError) << "case " << i;
    }

    // Well-packed containers with bad XML inside.
    const QByteArray sheets[] = {
        officetest::sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"), // unclosed elements
        "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaa\">]><worksheet><sheetData><row><c "
        "t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData></worksheet>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet><sheetData><row><c "
        "t=\"inlineStr\"><is><t>\xff\xfe</t></is></c></row></sheetData></worksheet>",
        officetest::sheetXml(QByteArray(200000, '<')),
    };
    for (const QByteArray &sheet : sheets) {
        const QString path = dir.filePath(u"表.xlsx"_s);
        QFile::remove(path);
        officetest::writeXlsx(path, u"表"_s, sheet);
        EXPECT_THROW(WorkbookReader().readSheetNamedLikeFile(path), WorkbookError)
            << sheet.left(80).constData();
    }

    // Nesting a hundred thousand levels deep neither overflows the stack nor hangs.
    const QString deep = dir.filePath(u"深.xlsx"_s);
    officetest::writeXlsx(
        deep, u"深"_s,
        officetest::sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" +
                             QByteArray(100000 * 3, 'x').replace("xxx", "<a>") + "<t>深</t>" +
                             QByteArray(100000 * 4, 'x').replace("xxxx", "</a>") + "</is></c></row>"));
    EXPECT_EQ(WorkbookReader().readSheetNamedLikeFile(deep).columns, QStringList{u"深"_s});
}

// A workbook named by the user that is a pipe or a device is refused at once, never read.
TEST(ReadBounds, APipeOrADeviceIsRefusedWithoutBeingRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("客户.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        try {
            velmora::office::WorkbookReader().readSheetNamedLikeFile(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const velmora::office::WorkbookError &e) {
            EXPECT_TRUE(e.detail().contains(path)) << e.detail().toStdString();
        }
    }
}
