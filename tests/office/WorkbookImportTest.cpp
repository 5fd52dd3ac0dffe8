#include "office/WorkbookImport.h"
#include "OfficeTestSupport.h"

#include <QFile>
#include <QSet>
#include <stdexcept>

using namespace velmora::office;
using velmora::core::UserError;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString ErrorText = u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"_s;

// A buyer table as the buyer window keeps it: the key is the name.
struct BuyerTable {
    QStringList stored;
    QList<std::pair<qsizetype, qsizetype>> progress;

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
        table.stored = {u"广州图文 50%"_s};
        const ImportResult result = importWorkbook(officetest::fixture(u"购货单位."_s + ext), table.callbacks());
        EXPECT_TRUE(result.ok) << result.detail.toStdString();
        EXPECT_EQ(result.message, u"导入操作成功！"_s);
        EXPECT_EQ(result.caption, u"操作提示"_s);
        EXPECT_EQ(result.icon, UserError::Icon::Information);
        EXPECT_EQ(result.appended, 3);
        EXPECT_EQ(result.skipped, 1);
        EXPECT_EQ(table.stored, (QStringList{u"广州图文 50%"_s, u"上海光影图像有限公司"_s, u"北京\"星光\"影像"_s,
                                             u"深圳快印"_s}));
        // The bar gets its maximum first, then moves one step per row, skipped or not.
        EXPECT_EQ(table.progress, (QList<std::pair<qsizetype, qsizetype>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));

        // A second import of the same workbook adds nothing and still succeeds.
        const ImportResult again = importWorkbook(officetest::fixture(u"购货单位."_s + ext), table.callbacks());
        EXPECT_TRUE(again.ok);
        EXPECT_EQ(again.appended, 0);
        EXPECT_EQ(again.skipped, 4);
    }
}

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
    const ImportResult failed = importWorkbook(officetest::fixture(u"购货单位.xlsx"_s), table.callbacks(2));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, ErrorText);
    EXPECT_EQ(failed.caption, u"错误提示"_s);
    EXPECT_EQ(failed.icon, UserError::Icon::Error);
    EXPECT_EQ(failed.detail, u"database is locked"_s);
    EXPECT_EQ(failed.appended, 2);
    EXPECT_EQ(table.stored, (QStringList{u"上海光影图像有限公司"_s, u"北京\"星光\"影像"_s}));

    // A sheet without 开户行及帐号 fails at its first new buyer; stored buyers stay.
    QTemporaryDir dir;
    const QString path = csvFile(dir, u"购货单位.csv"_s, u"单位名称,纳税人识别号,地址电话\n甲,1,\n乙,2,\n"_s);
    BuyerTable partial;
    partial.stored = {u"甲"_s};
    const ImportResult missing = importWorkbook(path, partial.callbacks());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.skipped, 1);
    EXPECT_EQ(missing.appended, 0);
    EXPECT_EQ(partial.stored, QStringList{u"甲"_s});
    EXPECT_TRUE(missing.detail.contains(u"开户行及帐号"_s));
    EXPECT_EQ(missing.notice().message(), ErrorText);
}

TEST(WorkbookImport, AWorkbookThatCannotBeReadImportsNothing)
{
    QTemporaryDir dir;
    const QString renamed = dir.filePath(u"购货单位2024.xlsx"_s);
    ASSERT_TRUE(QFile::copy(officetest::fixture(u"购货单位.xlsx"_s), renamed));
    for (const QString &path : {renamed, dir.filePath(u"不存在.xls"_s)}) {
        BuyerTable table;
        const ImportResult result = importWorkbook(path, table.callbacks());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, ErrorText);
        EXPECT_TRUE(table.stored.isEmpty());
        EXPECT_TRUE(table.progress.isEmpty());
    }
}
