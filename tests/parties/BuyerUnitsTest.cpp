// Buyer units: the register's writes, and the workbook import with its refusals, on both
// engines. Workbooks are written in the test (real .xlsx through libxlsxwriter, or .csv).
#include "parties/BuyerUnits.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::parties::BuyerUnits;
using velmora::test::DbEngineTest;

namespace {

// Runs the buyer register against a database and checks the stored rows after the calls. The
// buyer() helper makes the field maps that add() and save() take, and find(), list() and names()
// read the outcome back. The import tests first write a workbook into the fixture's temporary
// directory, hand its path to importFile(), then compare the returned message and the table. Where
// they differ matters: a refused save() writes nothing, while an import stopped at a row keeps the
// rows before it.
const QString Success = u"导入操作成功！"_s;
// Refusal messages are compared exactly with this text plus an optional detail, so the \r breaks
// and the punctuation are part of what is tested.
const QString Invalid = u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"_s;

// An .xlsx whose sheet `sheet` holds `rows` from A1 on, all cells text.
QString writeXlsx(const QTemporaryDir &dir, const QString &file, const QString &sheet,
                  const QVector<QStringList> &rows)
{
    const QString path = dir.filePath(file);
    // The library takes a narrow file name, so the Chinese path goes through encodeName; the sheet
    // name and the cell texts must be UTF-8 instead.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, sheet.toUtf8().constData());
    // An empty string writes no cell, so that place in the sheet is really absent, while the cells
    // after it keep their column.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(),
                                       nullptr);
    // Closing is what writes the file to disk and frees the workbook with its sheets; before this
    // the path leads to nothing an import could read.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

// Writes UTF-8 without a byte order mark. An earlier file of the same name is replaced, which the
// retry test uses, and the text is flushed when `f` goes out of scope.
QString writeCsv(const QTemporaryDir &dir, const QString &file, const QString &text)
{
    const QString path = dir.filePath(file);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

const QStringList Header{u"单位名称"_s, u"纳税人识别号"_s, u"地址电话"_s, u"开户行及帐号"_s};

class BuyerUnitsTest : public DbEngineTest {
  protected:
    // Names come in the order list() gives them, so a test expecting several sorts both sides
    // first.
    QStringList names()
    {
        QStringList n;
        for (const QVariantMap &b : BuyerUnits(db()).list())
            n << b.value(BuyerUnits::Name).toString();
        return n;
    }
    // The map holds no key, so it stands for a buyer not yet stored; a map for update() is taken
    // from find().
    QVariantMap buyer(const QString &name, const QString &tax = {}, const QString &address = {},
                      const QString &bank = {})
    {
        return {{BuyerUnits::Name, name},
                {BuyerUnits::TaxNumber, tax},
                {BuyerUnits::AddressPhone, address},
                {BuyerUnits::BankAccount, bank}};
    }
    QTemporaryDir dir;
};

TEST_P(BuyerUnitsTest, AddUpdateSaveAndRemove)
{
    BuyerUnits units(db());
    const QVariant a = units.add(buyer(u"乙公司"_s, u"91110000X"_s, u"北京 010-1"_s, u"工行 123"_s));
    const QVariant b = units.add(buyer(u"甲公司"_s));
    ASSERT_TRUE(a.isValid() && b.isValid());
    EXPECT_EQ(units.find(a).value(BuyerUnits::BankAccount).toString(), u"工行 123"_s);

    // Starting from the stored row keeps whatever identifies it, so update() changes that row and
    // returns the same key.
    QVariantMap changed = units.find(a);
    changed[BuyerUnits::AddressPhone] = u"上海 021-2"_s;
    EXPECT_EQ(units.update(changed), a);
    EXPECT_EQ(units.find(a).value(BuyerUnits::AddressPhone).toString(), u"上海 021-2"_s);

    // save: a new buyer, an update, and an appended row left blank (not stored), in one go.
    changed[BuyerUnits::TaxNumber] = u"91310000Y"_s;
    // The result has one key for each row passed, in the same order. The blank row gets an invalid
    // key in its place, hence size 3 with only two rows written.
    const QVector<QVariant> keys = units.save({changed, buyer(u"丙公司"_s), buyer({})});
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0], a);
    EXPECT_TRUE(keys[1].isValid());
    EXPECT_FALSE(keys[2].isValid());
    EXPECT_EQ(units.find(a).value(BuyerUnits::TaxNumber).toString(), u"91310000Y"_s);

    units.remove(b);
    EXPECT_TRUE(units.find(b).isEmpty());
    // Three buyers were stored (乙, 甲, 丙) and one was removed.
    EXPECT_EQ(units.list().size(), 2);
    EXPECT_TRUE(units.exists(u"丙公司"_s));
    EXPECT_FALSE(units.exists(u"甲公司"_s));

    // A buyer deleted by another workstation while edited here is stored again.
    units.remove(a);
    EXPECT_TRUE(units.find(units.update(changed)).value(BuyerUnits::Name) == u"乙公司"_s);
}

TEST_P(BuyerUnitsTest, TextsLongerThanTheirFieldsAreRefusedAndNothingIsWritten)
{
    BuyerUnits units(db());
    EXPECT_THROW(units.add(buyer(QString(256, u'名'))), UserError);
    // One refused row in a save writes none of the others.
    EXPECT_THROW(units.save({buyer(u"甲公司"_s), buyer(u"乙公司"_s, QString(51, u'9'))}), UserError);
    // Covers both refusals above. In the save the acceptable row stands first, so writing row by
    // row would have left 甲公司 here.
    EXPECT_TRUE(units.list().isEmpty());
    EXPECT_NO_THROW(units.add(buyer(QString(255, u'名'))));
}

TEST_P(BuyerUnitsTest, ImportAddsNewNamesOnceAndSkipsStoredOnes)
{
    BuyerUnits units(db());
    units.add(buyer(u"老客户"_s, u"OLD"_s));
    // Four data rows: a new name with a fifth column to ignore, a stored name with other
    // particulars, the new name repeated, and a name holding both kinds of quote. Two of them are
    // added, giving three buyers.
    const QString path = writeXlsx(dir, u"购货单位.xlsx"_s, u"购货单位"_s,
                                   {Header + QStringList{u"备注"_s},
                                    {u"新客户"_s, u"91440000A"_s, u"广州 020-1"_s, u"建行 9"_s, u"不导入"_s},
                                    {u"老客户"_s, u"NEW"_s, u"改了"_s, u"改了"_s},
                                    {u"新客户"_s, u"另一个"_s, QString(), QString()},
                                    {u"O'Brien \"引号\""_s, QString(), QString(), QString()}});

    QVector<std::pair<qsizetype, qsizetype>> steps;
    const auto result = units.importFile(path, [&](qsizetype done, qsizetype total) {
        steps.append({done, total});
    });
    EXPECT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(result.message, Success);
    EXPECT_EQ(result.caption, u"操作提示"_s);
    QStringList stored = names();
    stored.sort();
    QStringList expected{u"O'Brien \"引号\""_s, u"老客户"_s, u"新客户"_s};
    expected.sort();
    EXPECT_EQ(stored, expected) << stored.join(u'|').toStdString();
    // The stored buyer keeps its particulars; the new one gets the first row's.
    for (const QVariantMap &b : units.list()) {
        if (b.value(BuyerUnits::Name) == u"老客户"_s) {
            EXPECT_EQ(b.value(BuyerUnits::TaxNumber).toString(), u"OLD"_s);
        }
        if (b.value(BuyerUnits::Name) == u"新客户"_s) {
            EXPECT_EQ(b.value(BuyerUnits::TaxNumber).toString(), u"91440000A"_s);
        }
    }
    // The progress bar counts every row, skipped or not.
    ASSERT_FALSE(steps.isEmpty());
    // The header row is not counted: the total is 4, and a first call with 0 done comes before any
    // row.
    EXPECT_EQ(steps.first(), (std::pair<qsizetype, qsizetype>(0, 4)));
    EXPECT_EQ(steps.last(), (std::pair<qsizetype, qsizetype>(4, 4)));

    // The same workbook again: nothing new, and still a success.
    const auto again = units.importFile(path);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.message, Success);
    EXPECT_EQ(again.appended, 0);
    EXPECT_EQ(units.list().size(), 3);
}

TEST_P(BuyerUnitsTest, ImportRefusalsLeaveTheStoredBuyersAsTheyWere)
{
    BuyerUnits units(db());
    units.add(buyer(u"老客户"_s, u"OLD"_s, u"地址"_s, u"银行"_s));
    struct Case {
        const char *what;
        QString path;
        QString addedToMessage; // after the standard text; empty: nothing
    };
    // Each file also differs in name, as they are all written before the first import. The CSV
    // lacks only the last column and repeats the stored buyer, so a partial import would show as a
    // second row or a changed address.
    const QVector<Case> cases = {
        {"sheet not named like the file",
         writeXlsx(dir, u"购货单位.xlsx"_s, u"Sheet1"_s, {Header, {u"新客户"_s, u"1"_s, u"2"_s, u"3"_s}}),
         u"\r\r文件中应有与文件同名的工作表“购货单位”，但只有：“Sheet1”"_s},
        {"a column missing",
         writeCsv(dir, u"缺列.csv"_s, u"单位名称,纳税人识别号,地址电话\n老客户,1,2\n新客户,1,2\n"_s),
         u"\r\r缺少列: 开户行及帐号"_s},
        {"not a workbook", writeCsv(dir, u"坏的.xlsx"_s, u"这不是工作簿"_s), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = units.importFile(c.path);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, Invalid + c.addedToMessage) << result.message.toStdString();
        EXPECT_EQ(result.caption, u"错误提示"_s);
        EXPECT_EQ(result.icon, UserError::Icon::Error);
        // Stops here on a wrong count, because the next line takes the first row.
        ASSERT_EQ(units.list().size(), 1);
        EXPECT_EQ(units.list().first().value(BuyerUnits::AddressPhone).toString(), u"地址"_s);
    }
}

TEST_P(BuyerUnitsTest, ANameTooLongStopsTheImportAtItsRowAndARetryAddsTheRest)
{
    BuyerUnits units(db());
    const QString longName(300, u'长');
    const QString path =
        writeCsv(dir, u"客户.csv"_s,
                 Header.join(u',') + u"\n第一家,1,2,3\n"_s + longName + u",1,2,3\n第三家,1,2,3\n"_s);
    // Row numbers in the message count the header as row 1, so 第一家 is row 2 and the 300-character
    // name is row 3.
    const auto result = units.importFile(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, Invalid + u"\r\r第3行: 单位名称最多只能输入255个字符,现在是300个字符。"_s);
    // The rows before it stay; the corrected sheet adds only what is missing.
    EXPECT_EQ(names(), QStringList{u"第一家"_s});
    const QString fixed =
        writeCsv(dir, u"客户.csv"_s, Header.join(u',') + u"\n第一家,1,2,3\n第二家,1,2,3\n第三家,1,2,3\n"_s);
    const auto retry = units.importFile(fixed);
    EXPECT_TRUE(retry.ok);
    // 第一家 is already stored and is skipped; 第二家 and 第三家 make the 2.
    EXPECT_EQ(retry.appended, 2);
    EXPECT_EQ(units.list().size(), 3);
}

VELMORA_INSTANTIATE_ENGINES(BuyerUnitsTest);

} // namespace
