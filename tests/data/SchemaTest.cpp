// The stored tables and fields, the seed of a new database, and the way both engines
// answer to the names the rest of the program writes.
#include "data/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Schema;
using velmora::data::SqlText;

namespace {

// The fixture adds nothing of its own. db() and store() come from DbEngineTest, and each TEST_P
// body runs once for each engine the last line of the file supplies.
class SchemaTest : public velmora::test::DbEngineTest {};

TEST_P(SchemaTest, EveryTableAndFieldIsStoredUnderItsName)
{
    // The expected names come from Schema::tables() itself, so a new table is checked here without
    // any change. A field renamed in that definition would go unnoticed, which is what the
    // hand-written list in the next test catches.
    for (const Schema::Table &table : Schema::tables()) {
        // A missing table ends the test here, since its column list would mean nothing.
        ASSERT_TRUE(db().tableExists(table.name)) << table.name.toStdString();
        const QStringList stored = db().columnNames(table.name);
        QStringList expected;
        for (const Schema::Column &c : table.columns)
            expected << c.name;
        // Unquoted ASCII names fold to lower case on PostgreSQL; Chinese names stay as written.
        EXPECT_EQ(stored.size(), expected.size()) << table.name.toStdString();
        // Columns are compared by position, so their order counts too. The shorter length bounds
        // the loop: a difference in size is already reported above, and at(i) must not run past
        // either list.
        for (qsizetype i = 0; i < qMin(stored.size(), expected.size()); ++i)
            EXPECT_EQ(stored.at(i).toLower(), expected.at(i).toLower())
                << table.name.toStdString() << " column " << i;
    }
}

// These names are written out by hand and do not come from Schema::tables(), so renaming or
// removing one of them in the definition fails here. A table with an empty list is only checked
// for being there and readable.
TEST_P(SchemaTest, SpecifiedFieldsArePresent)
{
    // A sample of fields as other parts of the program write them, table by table.
    const QList<std::pair<QString, QStringList>> expected = {
        {u"cust"_s, {u"psid"_s, u"FatherId"_s, u"客户名称"_s, u"预存金额"_s, u"客户编号"_s}},
        {u"cust_sp"_s, {u"id"_s, u"散数单价"_s, u"含税单价"_s, u"其它3"_s, u"psid"_s, u"客户名称"_s}},
        {u"shd"_s,
         {u"送货单号"_s, u"日期"_s, u"日期2"_s, u"录入时间"_s, u"大写金额"_s, u"签回时间"_s, u"采购单号"_s}},
        {u"shdsp"_s, {u"id"_s, u"送货单号"_s, u"条码"_s, u"其它1"_s, u"其它2"_s}},
        {u"sp"_s,
         {u"编号"_s, u"出片尺寸"_s, u"出片费"_s, u"制作费"_s, u"设计费"_s, u"五笔码"_s, u"库存上限"_s,
          u"商品图标"_s}},
        {u"purm"_s, {u"单据编号"_s, u"日期"_s, u"供应商"_s, u"仓库名称"_s, u"工号"_s, u"状态"_s}},
        {u"PURD"_s, {u"ID"_s, u"进价"_s, u"备注"_s}},
        {u"title"_s, {u"cid"_s, u"开票日期"_s, u"是否收款"_s, u"密码5"_s}},
        {u"detail"_s, {u"货物应税名称"_s, u"其它4"_s, u"其它6"_s}},
        {u"购货单位"_s, {u"单位名称"_s, u"纳税人识别号"_s, u"地址电话"_s, u"开户行及帐号"_s}},
        {u"销货单位"_s,
         {u"中文简称"_s, u"公司图标"_s, u"月天格式"_s, u"自定格式"_s, u"默认格式"_s, u"是否删除"_s,
          u"是否按客户选择"_s, u"是否自动追加"_s}},
        {u"usertable"_s, {u"用户"_s, u"密码"_s, u"职务"_s, u"权限"_s, u"提示"_s}},
        {u"djno"_s, {u"送货单日期"_s, u"送货单号"_s, u"进仓单日期"_s, u"进仓单号"_s}},
        {u"bbmc"_s, {u"编号"_s, u"报表名称"_s}},
        {u"setlm"_s, {u"采购单号"_s, u"散数单价"_s, u"含税单价"_s, u"类别"_s, u"备注"_s}},
        {u"zp"_s, {u"编号"_s, u"日期日小"_s, u"金额小写"_s, u"附加信息3"_s}},
        {u"qry1"_s, {u"cid"_s, u"hcom"_s, u"tje"_s}},
        {u"qry3"_s, {u"cid"_s, u"hcom"_s, u"tje"_s}},
        {u"fpset1"_s, {}},
        {u"fpset2"_s, {}},
        {u"fpset3"_s, {}},
        {u"fpdz"_s, {}},
    };
    for (const auto &[table, fields] : expected) {
        ASSERT_TRUE(db().tableExists(table)) << table.toStdString();
        // select * as the windows do; QSqlRecord finds names regardless of case.
        const QSqlRecord rec = db().exec(u"SELECT * FROM "_s + Schema::sqlName(table)).record();
        // indexOf gives -1 for an unknown name. The record describes the columns of the result, so
        // the check works on tables without rows too.
        for (const QString &f : fields)
            EXPECT_GE(rec.indexOf(f), 0) << table.toStdString() << "." << f.toStdString();
    }
    // The opposite case: a tableExists that said yes to everything would pass all the checks
    // above.
    EXPECT_FALSE(db().tableExists(u"nosuchtable"_s));
}

// The rows are read to the end and the last next() must fail, so an extra seeded row is as much an
// error as a missing one. The test must run on a store nothing else has written to.
TEST_P(SchemaTest, NewDatabaseIsSeeded)
{
    QSqlQuery users =
        db().exec(u"SELECT \"用户\", \"密码\", \"权限\", \"提示\" FROM usertable ORDER BY \"用户\""_s);
    ASSERT_TRUE(users.next());
    EXPECT_EQ(users.value(0).toString(), u"A"_s);
    // The password has to be a null. An empty text would fail here, although toString() reads the
    // same for both.
    EXPECT_TRUE(users.value(1).isNull());
    EXPECT_EQ(users.value(2).toString(), u"管理"_s);
    EXPECT_FALSE(users.value(3).toBool());
    ASSERT_TRUE(users.next());
    EXPECT_EQ(users.value(0).toString(), u"B"_s);
    EXPECT_TRUE(users.value(1).isNull());
    EXPECT_EQ(users.value(2).toString(), u"操作"_s);
    EXPECT_FALSE(users.next());

    QSqlQuery djno = db().exec(u"SELECT * FROM djno"_s);
    ASSERT_TRUE(djno.next());
    // A null and an empty QString compare equal, so this accepts either form of a missing date.
    EXPECT_EQ(djno.value(u"送货单日期"_s).toString(), QString());
    EXPECT_EQ(djno.value(u"送货单号"_s).toInt(), 1);
    EXPECT_EQ(djno.value(u"进仓单日期"_s).toString(), QString());
    EXPECT_EQ(djno.value(u"进仓单号"_s).toInt(), 1);
    EXPECT_FALSE(djno.next());

    QSqlQuery setlm = db().exec(u"SELECT * FROM setlm"_s);
    ASSERT_TRUE(setlm.next());
    const QSqlRecord rec = setlm.record();
    // Every column but rid must read as true, and a null would read as false and fail. The count
    // keeps the loop honest: a column added to or dropped from setlm changes 17 and has to be
    // entered here.
    int flags = 0;
    for (int i = 0; i < rec.count(); ++i) {
        if (rec.fieldName(i).compare(u"rid"_s, Qt::CaseInsensitive) == 0)
            continue;
        EXPECT_TRUE(setlm.value(i).toBool()) << rec.fieldName(i).toStdString();
        ++flags;
    }
    EXPECT_EQ(flags, 17);
    EXPECT_FALSE(setlm.next());

    // The Chinese names stand unquoted here, unlike in the users query, so this also shows that
    // both engines take them that way.
    QSqlQuery company = db().exec(u"select  * from 销货单位 order by 中文简称"_s);
    ASSERT_TRUE(company.next());
    EXPECT_EQ(company.value(u"月天格式"_s).toString(), u"每月从1开始"_s);
    EXPECT_EQ(company.value(u"默认格式"_s).toString(), u"三联送货单"_s);
    for (const QString &flag : {u"是否删除"_s, u"是否按客户选择"_s, u"是否自动追加"_s}) {
        // Checked apart from the value, because toBool() turns a null into false and the next line
        // alone would let a missing default pass.
        EXPECT_FALSE(company.value(flag).isNull()) << flag.toStdString();
        EXPECT_FALSE(company.value(flag).toBool()) << flag.toStdString();
    }
    EXPECT_TRUE(company.value(u"中文名称"_s).toString().isEmpty());
    EXPECT_TRUE(company.value(u"自定格式"_s).toString().isEmpty());
    EXPECT_FALSE(company.next());

    QStringList layouts;
    // PostgreSQL lets SELECT DISTINCT be ordered only by what it selects, so 编号 is fetched
    // although only the name in column 1 is used.
    QSqlQuery bbmc = db().exec(u"select distinct 编号, 报表名称 from bbmc order by 编号"_s);
    while (bbmc.next())
        layouts << bbmc.value(1).toString();
    EXPECT_EQ(layouts, (QStringList{u"三联送货单"_s, u"A5送货单"_s, u"A4送货单"_s}));

    for (const QString &empty : {u"cust"_s, u"cust_sp"_s, u"shd"_s, u"shdsp"_s, u"sp"_s, u"purM"_s, u"purD"_s,
                                 u"title"_s, u"detail"_s, u"购货单位"_s, u"zp"_s})
        EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM "_s + Schema::sqlName(empty))).toInt(), 0)
            << empty.toStdString();
    EXPECT_EQ(Schema::storedVersion(db()), Schema::currentVersion);
}

TEST_P(SchemaTest, AsciiTableNamesAnswerInAnyCase)
{
    // The statements of the program write purM, purm and PURD for the same tables.
    db().exec(SqlText(u"INSERT INTO purM (\"单据编号\", \"日期\") VALUES (:no, :d)"_s)
                  .bind(u"no"_s, u"JH2024050001"_s)
                  .bind(u"d"_s, db().dialect().dateValue(QDate(2024, 5, 3))));
    // The row goes in as purd and is summed as purD below, while the heading goes in as purM and
    // is counted as purm. If case mattered, one of these statements would fail.
    db().exec(u"INSERT INTO purd (\"单据编号\", \"数量\") VALUES ('JH2024050001', 2)"_s);
    EXPECT_EQ(
        db().scalar(SqlText(u"SELECT count(*) FROM purm WHERE purm.单据编号 = 'JH2024050001'"_s)).toInt(), 1);
    EXPECT_EQ(
        db().scalar(
                SqlText(u"SELECT sum(purD.数量) FROM purM LEFT JOIN purD ON purM.单据编号 = purD.单据编号"_s))
            .toDouble(),
        2.0);
    // The point is that fatherId and FATHERID are accepted for the FatherId column. No row
    // matches, and scalar then gives an invalid QVariant.
    EXPECT_EQ(db().scalar(SqlText(u"select fatherId from cust where FATHERID = 1"_s)), QVariant());
}

TEST_P(SchemaTest, AutoNumbersCountOnAndAreReturned)
{
    // The statement is kept without a value. Each insert binds to a fresh copy, so one row's name
    // never carries over to the next.
    const SqlText add = SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (0, :n)"_s);
    const QVariant first = db().insert(SqlText(add).bind(u"n"_s, u"甲"_s), u"psid"_s);
    const QVariant second = db().insert(SqlText(add).bind(u"n"_s, u"乙"_s), u"psid"_s);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
    // The highest key is the one deleted, because that is where numbering by the largest key
    // present would repeat itself: with keys 1 and 2 and 2 deleted, the next must be 3.
    db().exec(SqlText(u"DELETE FROM cust WHERE psid = :p"_s).bind(u"p"_s, second));
    // A deleted key is not handed out again.
    const QVariant third = db().insert(SqlText(add).bind(u"n"_s, u"丙"_s), u"psid"_s);
    EXPECT_EQ(third.toLongLong(), second.toLongLong() + 1);
}

TEST_P(SchemaTest, AStoreFromAnEarlierBuildGetsTheIndexesOfThisOne)
{
    // A store made before the reports' indexes: the narrow date index instead of the wide one.
    db().exec(SqlText(u"DROP INDEX \"ix_shd_日期2_送货单号\""_s));
    // Only the indexes are set back; the stored version number stays current. Opening must
    // therefore mend the indexes even when the version gives no sign of a change.
    db().exec(SqlText(u"CREATE INDEX \"ix_shd_日期2\" ON shd (\"日期2\")"_s));
    const auto indexNames = [](velmora::data::Database &d) {
        QStringList names;
        QSqlQuery q = d.exec(SqlText(d.dialect().indexNamesSql()));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    // Opening a further connection to the same store is what brings the indexes up to date, so the
    // names are read through that connection.
    const std::unique_ptr<velmora::data::Database> again = store().openAnother();
    const QStringList names = indexNames(*again);
    EXPECT_TRUE(names.contains(u"ix_shd_日期2_送货单号"_s)) << names.join(u' ').toStdString();
    EXPECT_FALSE(names.contains(u"ix_shd_日期2"_s));
    // Opened again with everything in place, nothing changes.
    const std::unique_ptr<velmora::data::Database> third = store().openAnother();
    EXPECT_EQ(indexNames(*third).size(), names.size());
}

TEST_P(SchemaTest, DocumentNumbersAreUniqueInANewStore)
{
    for (const auto &[table, field] :
         {std::pair{u"shd"_s, u"送货单号"_s}, std::pair{u"purM"_s, u"单据编号"_s}}) {
        const SqlText add(u"INSERT INTO %1 (\"%2\") VALUES (:n)"_s.arg(table, field));
        db().exec(SqlText(add).bind(u"n"_s, u"JH2024050001"_s));
        try {
            db().exec(SqlText(add).bind(u"n"_s, u"JH2024050001"_s));
            // Reached only if the second insert went through. The catch then asks for a duplicate
            // error, so a failure of another kind does not count as the refusal.
            ADD_FAILURE() << table.toStdString() << ": a second row of one number was stored";
        } catch (const velmora::data::DbError &e) {
            EXPECT_TRUE(e.isDuplicate()) << e.message().toStdString();
        }
        // Rows without a number are no repeats.
        db().exec(u"INSERT INTO %1 (\"%2\") VALUES (NULL)"_s.arg(table, field));
        // The second null is the real check. There is no expectation around it, because a refusal
        // would throw and fail the test.
        db().exec(u"INSERT INTO %1 (\"%2\") VALUES (NULL)"_s.arg(table, field));
    }
}

TEST_P(SchemaTest, AnOlderStoreWithRepeatedNumbersOpensAndNamesThem)
{
    // As an earlier build left it: plain indexes, and numbers that repeat.
    for (const auto &[table, field] :
         {std::pair{u"shd"_s, u"送货单号"_s}, std::pair{u"purM"_s, u"单据编号"_s}}) {
        // The unique index has to go before the repeats below can be stored. Index names hold the
        // table in lower case, so purM gives ux_purm_单据编号.
        db().exec(u"DROP INDEX \"ux_%1_%2\""_s.arg(table.toLower(), field));
        db().exec(u"CREATE INDEX \"ix_%1_%2\" ON %3 (\"%2\")"_s.arg(table.toLower(), field, table));
    }
    const auto addRows = [&](const QString &table, const QString &field, const QString &number, int times) {
        for (int i = 0; i < times; ++i)
            db().exec(
                SqlText(u"INSERT INTO %1 (\"%2\") VALUES (:n)"_s.arg(table, field)).bind(u"n"_s, number));
    };
    // Twenty-two numbers from 2024050001 to 2024050022, each stored twice. That is two more than
    // the notice lists, so its shortened form is tested.
    for (int i = 1; i <= 22; ++i)
        addRows(u"shd"_s, u"送货单号"_s, u"202405%1"_s.arg(i, 4, 10, QChar(u'0')), 2);
    // This number and JH2027019999 are stored once and must not appear in a notice. JH20270110000
    // is stored three times and must be named once.
    addRows(u"shd"_s, u"送货单号"_s, u"2024050100"_s, 1);
    addRows(u"purM"_s, u"单据编号"_s, u"JH2027019999"_s, 1);
    addRows(u"purM"_s, u"单据编号"_s, u"JH20270110000"_s, 3);

    const auto indexNames = [](velmora::data::Database &d) {
        QStringList names;
        QSqlQuery q = d.exec(SqlText(d.dialect().indexNamesSql()));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    std::unique_ptr<velmora::data::Database> again = store().openAnother();
    QStringList names = indexNames(*again);
    EXPECT_FALSE(names.contains(u"ux_shd_送货单号"_s));
    EXPECT_TRUE(names.contains(u"ix_shd_送货单号"_s)) << "the queries keep their index";
    const QStringList notices = again->takeNotices();
    // Stops the test on a wrong count, since at(0) and at(1) below need both notices.
    ASSERT_EQ(notices.size(), 2) << notices.join(u'\n').toStdString();
    // The first twenty numbers are written out, then the total of 22. The purM notice has one
    // number and so no total.
    EXPECT_EQ(notices.at(0), u"送货单表 shd 的送货单号有重复，没有建立唯一索引：2024050001、2024050002、"
                             u"2024050003、2024050004、2024050005、2024050006、2024050007、2024050008、"
                             u"2024050009、2024050010、2024050011、2024050012、2024050013、2024050014、"
                             u"2024050015、2024050016、2024050017、2024050018、2024050019、2024050020 等 22 "
                             u"个。请改正重复的送货单号，下次打开数据库时会建立唯一索引。"_s);
    EXPECT_EQ(notices.at(1), u"进货单表 purM 的单据编号有重复，没有建立唯一索引：JH20270110000。请改正重复的"
                             u"单据编号，下次打开数据库时会建立唯一索引。"_s);

    // Mended: the next opening makes the unique indexes and drops the plain ones.
    again.reset();
    // Keeps the row with the lowest rid for each number: of the 45 rows in shd 23 remain, and of
    // the 4 in purM 2. No number repeats any more, which the unique indexes require.
    db().exec(u"DELETE FROM shd WHERE rid NOT IN (SELECT min(rid) FROM shd GROUP BY \"送货单号\")"_s);
    db().exec(u"DELETE FROM purM WHERE rid NOT IN (SELECT min(rid) FROM purM GROUP BY \"单据编号\")"_s);
    again = store().openAnother();
    EXPECT_TRUE(again->takeNotices().isEmpty());
    names = indexNames(*again);
    for (const QString &name : {u"ux_shd_送货单号"_s, u"ux_purm_单据编号"_s})
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString &name : {u"ix_shd_送货单号"_s, u"ix_purm_单据编号"_s})
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
}

TEST_P(SchemaTest, BoundValuesFollowTheStoredType)
{
    // Money is rounded to four decimals before it is stored, so that both engines hold the same
    // value; other numbers are stored as they come; empty values become nulls.
    const Schema::Column *tax = Schema::column(u"shdsp"_s, u"税额"_s);
    // The table name is given in capitals on purpose: the lookup must find shdsp all the same.
    const Schema::Column *qty = Schema::column(u"SHDSP"_s, u"数量"_s);
    const Schema::Column *psid = Schema::column(u"cust_sp"_s, u"psid"_s);
    const Schema::Column *name = Schema::column(u"shdsp"_s, u"名称"_s);
    // The pointers are dereferenced below, so a column that was not found has to end the test
    // here.
    ASSERT_TRUE(tax && qty && psid && name);
    EXPECT_EQ(Schema::column(u"shdsp"_s, u"没有"_s), nullptr);
    struct Case {
        const Schema::Column *column;
        QVariant in;
        QVariant out;
    };
    // Only the money column rounds: 1.234567 becomes 1.2346 as 税额 but stays whole as 数量. The text
    // -0.00005 lies halfway between two steps and must give 0, not -0.0001. A key given as text
    // comes back as a whole number.
    const Case cases[] = {
        {tax, 1.234567, 1.2346},   {tax, u"-0.00005"_s, 0.0},   {tax, 2.5, 2.5},
        {qty, 1.234567, 1.234567}, {psid, u"12"_s, qint64(12)}, {name, u"相纸"_s, u"相纸"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        EXPECT_EQ(Schema::storedValue(*c.column, c.in), c.out);
    }
    // Both forms of nothing, a null text and an invalid QVariant, must become null for each of the
    // four columns, the text column included.
    for (const Schema::Column *c : {tax, qty, psid, name}) {
        const QVariant empty = Schema::storedValue(*c, QString());
        EXPECT_TRUE(empty.isNull());
        EXPECT_EQ(Schema::storedValue(*c, QVariant()).isNull(), true);
    }

    // The same stored value on either engine.
    db().exec(SqlText(u"INSERT INTO shdsp (\"送货单号\", \"税额\") VALUES ('S1', :v)"_s)
                  .bind(u"v"_s, Schema::storedValue(*tax, 0.123456789)));
    // An exact comparison is possible because 0.123456789 was already rounded to 0.1235 before it
    // was bound, so neither engine has anything left to round.
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"税额\" FROM shdsp WHERE \"送货单号\" = 'S1'"_s)).toDouble(),
              0.1235);
}

// Supplies the engines as parameters; without it the TEST_P bodies above would have nothing to run
// with.
VELMORA_INSTANTIATE_ENGINES(SchemaTest);

} // namespace
