/*
 * Feeds workbooks to the import through callbacks that store into plain lists, then checks the
 * result, its message and what was stored. For each row the import asks "exists" whether to skip
 * it and otherwise calls "append". An exception from a callback ends the import, but the rows
 * appended before it stay, and the message names the worksheet row. The fixtures hold the same
 * four buyers as xls, xlsx and csv, so one set of expectations serves all three.
 */
#include "office/WorkbookImport.h"
#include "OfficeTestSupport.h"
#include "office/WorkbookExport.h"

#include <QFile>
#include <QSet>
#include <stdexcept>

using namespace velmora::office;
using velmora::core::UserError;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every failure message starts with this text; a row number or reason, where there is one, follows
// after two "\r".
const QString ErrorText = u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"_s;

// A buyer table as the buyer window keeps it: the key is the name.
struct BuyerTable {
    QStringList stored;
    QList<std::pair<qsizetype, qsizetype>> progress;

    // The callbacks hold a pointer to this table, so it must outlive them and stay in place.
    // "append" throws once "stored" has failAt entries, counting those put in beforehand; -1 never
    // matches a size.
    ImportCallbacks callbacks(int failAt = -1)
    {
        ImportCallbacks cb;
        cb.progress = [this](qsizetype done, qsizetype total) { progress.append({done, total}); };
        cb.exists = [this](const QVariantMap &row) {
            return stored.contains(columnValue(row, u"单位名称"_s).toString());
        };
        cb.append = [this, failAt](const QVariantMap &row) {
            if (stored.size() == failAt)
                throw std::runtime_error("database is locked");
            const QString name = columnValue(row, u"单位名称"_s).toString();
            // The values are not needed, but columnValue throws when the sheet lacks the column.
            // Asking before the name is stored keeps a buyer with missing columns out of the
            // table.
            columnValue(row, u"纳税人识别号"_s);
            columnValue(row, u"地址电话"_s);
            columnValue(row, u"开户行及帐号"_s);
            stored.append(name);
        };
        return cb;
    }
};

QString csvFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    // The file is flushed and closed when it goes out of scope, so the import finds the whole text
    // under the returned path.
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return path;
}

} // namespace

TEST(WorkbookImport, ImportsEachFixtureAndSkipsWhatIsStored)
{
    for (const QString &ext : {u"xls"_s, u"xlsx"_s, u"csv"_s}) {
        BuyerTable table;
        // One of the fixture's four buyers is already stored, which gives one skipped and three
        // appended.
        table.stored = {u"广州图文 50%"_s};
        const ImportResult result =
            importWorkbook(officetest::fixture(u"购货单位."_s + ext), table.callbacks());
        EXPECT_TRUE(result.ok) << result.detail.toStdString();
        EXPECT_EQ(result.message, u"导入操作成功！"_s);
        EXPECT_EQ(result.caption, u"操作提示"_s);
        EXPECT_EQ(result.icon, UserError::Icon::Information);
        EXPECT_EQ(result.appended, 3);
        EXPECT_EQ(result.skipped, 1);
        EXPECT_EQ(table.stored, (QStringList{u"广州图文 50%"_s, u"上海光影图像有限公司"_s,
                                             u"北京\"星光\"影像"_s, u"深圳快印"_s}));
        // The bar gets its maximum first, then moves one step per row, skipped or not.
        EXPECT_EQ(table.progress,
                  (QList<std::pair<qsizetype, qsizetype>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));

        // A second import of the same workbook adds nothing and still succeeds.
        const ImportResult again =
            importWorkbook(officetest::fixture(u"购货单位."_s + ext), table.callbacks());
        EXPECT_TRUE(again.ok);
        EXPECT_EQ(again.appended, 0);
        EXPECT_EQ(again.skipped, 4);
    }
}

// "exists" is asked row by row, after the earlier rows were appended, so the second 甲 is found
// although the table started empty.
TEST(WorkbookImport, ANameListedTwiceIsImportedOnce)
{
    QTemporaryDir dir;
    const QString path = csvFile(dir, u"购货单位.csv"_s,
                                 u"单位名称,纳税人识别号,地址电话,开户行及帐号\n甲,1,,\n乙,2,,\n甲,3,,\n"_s);
    BuyerTable table;
    const ImportResult result = importWorkbook(path, table.callbacks());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(table.stored, (QStringList{u"甲"_s, u"乙"_s}));
    EXPECT_EQ(result.skipped, 1);
}

TEST(WorkbookImport, AnErrorKeepsTheRowsStoredBeforeIt)
{
    // A failing store on the third new row.
    BuyerTable table;
    // Two buyers from rows 2 and 3 are stored, then the third meets failAt in row 4.
    const ImportResult failed = importWorkbook(officetest::fixture(u"购货单位.xlsx"_s), table.callbacks(2));
    EXPECT_FALSE(failed.ok);
    // The message names the worksheet row that failed (the header is row 1).
    EXPECT_EQ(failed.message, ErrorText + u"\r\r第4行"_s);
    EXPECT_EQ(failed.caption, u"错误提示"_s);
    EXPECT_EQ(failed.icon, UserError::Icon::Error);
    // The text of an ordinary exception goes into the detail only; the message shown to the user
    // stops at the row number.
    EXPECT_EQ(failed.detail, u"row 4: database is locked"_s);
    EXPECT_EQ(failed.appended, 2);
    EXPECT_EQ(table.stored, (QStringList{u"上海光影图像有限公司"_s, u"北京\"星光\"影像"_s}));

    // A sheet without 开户行及帐号 fails at its first new buyer; stored buyers stay.
    QTemporaryDir dir;
    const QString path = csvFile(dir, u"购货单位.csv"_s, u"单位名称,纳税人识别号,地址电话\n甲,1,\n乙,2,\n"_s);
    BuyerTable partial;
    // 甲 in row 2 is skipped by its name alone, so the missing column is not noticed until 乙 in row
    // 3 reaches "append".
    partial.stored = {u"甲"_s};
    const ImportResult missing = importWorkbook(path, partial.callbacks());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.skipped, 1);
    EXPECT_EQ(missing.appended, 0);
    EXPECT_EQ(partial.stored, QStringList{u"甲"_s});
    EXPECT_TRUE(missing.detail.contains(u"开户行及帐号"_s));
    EXPECT_EQ(missing.notice().message(), ErrorText + u"\r\r第3行"_s);
}

TEST(WorkbookImport, TakesBackItsOwnExportAndNamesTheRowOfARefusal)
{
    QTemporaryDir dir;
    // Saved under another name in the spreadsheet: the sheet keeps the export's title.
    const QString path = dir.filePath(u"货品资料_20261215_101500.xlsx"_s);
    // The third record has a word where a price belongs, which "append" below refuses.
    const QList<QVariantList> records = {
        {u"0012"_s, u"星光影楼"_s, 12.5},
        {u"A-1"_s, QVariant(), 3},
        {u"B-2"_s, u"蓝天"_s, u"二元"_s},
    };
    qsizetype next = 0;
    const CellSource source = [&](QVariantList &row) {
        if (next >= records.size())
            return false;
        row = records.at(next++);
        return true;
    };
    ASSERT_EQ(WorkbookExport::writeCells(path, u"货品资料"_s, {u"编号/条码"_s, u"客 户"_s, u"出片费"_s},
                                         source, u"货品资料"_s),
              3);

    QList<QVariantMap> stored;
    QList<bool> layouts;
    ImportCallbacks cb;
    // The file name carries a date and time the sheet name lacks, so the sheet is found by this
    // title instead.
    cb.exportTitle = u"货品资料"_s;
    // Renames the export's column titles to the names the store uses. It is called once, with
    // exportLayout true because the column titles stand below a title row.
    cb.columnNames = [&](const QStringList &columns, bool exportLayout) {
        layouts.append(exportLayout);
        QStringList out = columns;
        out.replaceInStrings(u"编号/条码"_s, u"商品编号"_s);
        return out;
    };
    cb.append = [&](const QVariantMap &row) {
        // Unlike an ordinary exception, a UserError has its text added to the message after the
        // row number.
        if (row.value(u"出片费"_s).toString() == u"二元"_s)
            throw UserError(u"出片费必须输入数字,“二元”不是数字!"_s);
        stored.append(row);
    };
    const ImportResult result = importWorkbook(path, cb);
    EXPECT_EQ(layouts, QList<bool>{true});
    ASSERT_EQ(stored.size(), 2);
    // Number cells arrive as texts, 12.5 as "12.5", and the title "客 户" has lost its space.
    EXPECT_EQ(
        stored.at(0),
        (QVariantMap{{u"商品编号"_s, u"0012"_s}, {u"客户"_s, u"星光影楼"_s}, {u"出片费"_s, u"12.5"_s}}));
    EXPECT_EQ(stored.at(1).value(u"出片费"_s), u"3"_s);
    // An empty cell gives a null value here, not an empty text.
    EXPECT_TRUE(stored.at(1).value(u"客户"_s).isNull());
    // Rows 1 and 2 hold the title and the titles, so the third record stands in row 5.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, ErrorText + u"\r\r第5行: 出片费必须输入数字,“二元”不是数字!"_s);
    EXPECT_EQ(result.appended, 2);

    // Without the export's title the same file has no sheet named like it.
    EXPECT_FALSE(importWorkbook(path, ImportCallbacks{}).ok);
}

TEST(WorkbookImport, AWorkbookThatCannotBeReadImportsNothing)
{
    QTemporaryDir dir;
    // A file renamed, its sheet not: the message names the sheet looked for and those found.
    for (const QString &ext : {u"xlsx"_s, u"xls"_s}) {
        // The copy gets a new file name while the sheet inside keeps the old one. Csv is left out
        // because it holds no sheet name to differ.
        const QString renamed = dir.filePath(u"购货单位2024."_s + ext);
        ASSERT_TRUE(QFile::copy(officetest::fixture(u"购货单位."_s + ext), renamed));
        BuyerTable table;
        const ImportResult result = importWorkbook(renamed, table.callbacks());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message,
                  ErrorText + u"\r\r文件中应有与文件同名的工作表“购货单位2024”，但只有：“购货单位”"_s);
        EXPECT_TRUE(table.stored.isEmpty());
        // The failure comes before the first row, so not even the bar's maximum is reported.
        EXPECT_TRUE(table.progress.isEmpty());
    }
    BuyerTable table;
    const ImportResult missing = importWorkbook(dir.filePath(u"不存在.xls"_s), table.callbacks());
    EXPECT_FALSE(missing.ok);
    // With no file to read there is neither a row nor a sheet to name, and the general text stands
    // alone.
    EXPECT_EQ(missing.message, ErrorText);
    EXPECT_TRUE(table.stored.isEmpty());
}
