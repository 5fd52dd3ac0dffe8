// The import of an old shop's Access database into the store, on both engines: the test files
// compared with their manifests (counts, sums, Null counts, spot rows, pictures by hash), the
// counters and numbers that follow the old ones, the refusals that leave the store as it was,
// and the variants no test file holds (made up in memory).
#include "Manifest.h"
#include "MemorySource.h"
#include "core/PasswordHash.h"
#include "data/Numbering.h"
#include "data/Schema.h"
#include "legacy/LegacyImport.h"
#include "legacy/MdbFile.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::legacy;
using legacytest::fixture;
using velmora::data::Schema;
using velmora::data::SqlText;
using Type = LegacyTable::Type;

namespace {

class ImportTest : public velmora::test::DbEngineTest {
  protected:
    qint64 count(const QString &sql) { return db().scalar(SqlText(sql)).toLongLong(); }

    // The store's rows of a table in the order they were copied, as records.
    QList<QSqlRecord> rowsOf(const QString &table)
    {
        const Schema::Column *key = nullptr;
        for (const Schema::Table &t : Schema::tables())
            if (t.name == table)
                for (const Schema::Column &c : t.columns)
                    if (c.type == velmora::data::Dialect::Type::AutoNumber && !key)
                        key = &c;
        // The small scratch tables have no key: read in the order they were written.
        QSqlQuery q = db().exec(SqlText(u"SELECT * FROM "_s + Schema::sqlName(table) +
                                        (key ? u" ORDER BY "_s + Schema::sqlName(key->name) : QString())));
        QList<QSqlRecord> rows;
        while (q.next())
            rows << q.record();
        return rows;
    }

    // Every named row of the manifest as the store holds it.
    void expectSpotRows(const QJsonObject &m, const QString &table)
    {
        const QList<QSqlRecord> rows = rowsOf(table);
        const QList<QJsonObject> named = legacytest::namedRows(m, table);
        for (const QJsonObject &row : named) {
            const qint64 ordinal = row.value(u"_ordinal").toInteger();
            ASSERT_LE(ordinal, rows.size());
            const QSqlRecord &r = rows.at(ordinal - 1);
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (it.key().startsWith(u'_') || r.indexOf(it.key()) < 0)
                    continue;
                SCOPED_TRACE(u"%1 第 %2 行 %3"_s.arg(table).arg(ordinal).arg(it.key()).toStdString());
                expectValue(legacytest::columnType(m, table, it.key()), table, it.key(), it.value(),
                            r.value(it.key()));
            }
        }
    }

    void importAsManifest(const QString &name);

    void expectValue(const QString &type, const QString &table, const QString &field, const QJsonValue &want,
                     const QVariant &got)
    {
        if (table == u"usertable"_s && field == u"密码"_s) {
            if (want.isNull()) {
                EXPECT_TRUE(got.isNull());
            } else {
                EXPECT_TRUE(velmora::core::isPasswordHash(got.toString()));
                EXPECT_TRUE(velmora::core::verifyPassword(got.toString(), want.toString()));
            }
            return;
        }
        if (want.isNull() || (want.isString() && want.toString().isEmpty())) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            return;
        }
        if (type.startsWith(u"Picture"_s)) {
            EXPECT_EQ(legacytest::sha256(got.toByteArray()), want.toObject().value(u"sha256").toString());
        } else if (type == u"Date/Time"_s) {
            const QDate date = QDate::fromString(want.toString().left(10), Qt::ISODate);
            if (table == u"shd"_s && field == u"日期"_s)
                EXPECT_EQ(got.toString(), date.toString(u"yyyy年MM月dd日"_s));
            else
                EXPECT_EQ(got.toDate(), date);
        } else if (type == u"Double"_s) {
            EXPECT_EQ(got.toDouble(), want.toString().toDouble());
        } else if (type == u"Currency"_s) {
            EXPECT_EQ(std::llround(got.toDouble() * 10000), legacytest::tenThousandths(want.toString()));
        } else if (type == u"Yes/No"_s) {
            EXPECT_EQ(got.toBool(), want.toBool());
        } else if (want.isDouble()) {
            EXPECT_EQ(got.toLongLong(), qint64(want.toDouble()));
        } else {
            EXPECT_EQ(got.toString(), want.toString());
        }
    }
};

// Imports a test file into the fresh store and compares it with its manifest.
void ImportTest::importAsManifest(const QString &name)
{
    const QJsonObject m = legacytest::manifest(name + u".manifest.json"_s);
    ASSERT_FALSE(m.isEmpty());
    const ImportReport report = LegacyImport(db()).run(fixture(name + u".mdb"_s));
    ASSERT_TRUE(report.succeeded) << report.failure.toStdString() << report.text().toStdString();
    EXPECT_TRUE(report.figuresAgree());
    EXPECT_TRUE(report.unknownTables.isEmpty());
    const QJsonObject tables = m.value(u"tables").toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject expected = it.value().toObject();
        const ImportReport::Table *t = report.table(it.key());
        ASSERT_TRUE(t && t->found());
        const qint64 rows = expected.value(u"rows").toInteger();
        EXPECT_EQ(t->rowsRead, rows);
        EXPECT_EQ(t->rowsWritten, rows);
        EXPECT_EQ(count(u"SELECT count(*) FROM "_s + Schema::sqlName(it.key())), rows);

        // The sums of the old file as the generator computed them, and the store's.
        const QJsonObject sums = expected.value(u"sums").toObject();
        for (auto s = sums.begin(); s != sums.end(); ++s) {
            const QJsonObject sum = s.value().toObject();
            const bool currency = sum.value(u"type").toString() == u"Currency"_s;
            const ImportReport::Sum *found = nullptr;
            for (const ImportReport::Sum &one : t->sums)
                if (one.field == s.key())
                    found = &one;
            const Schema::Column *c = Schema::column(it.key(), s.key());
            if (!c || c->type == velmora::data::Dialect::Type::Text) {
                // Not a number here (the invoice position tables keep texts or other fields).
                EXPECT_EQ(found, nullptr);
                continue;
            }
            ASSERT_NE(found, nullptr) << s.key().toStdString();
            const QString want = sum.value(currency ? u"sum" : u"sum_binary").toString();
            EXPECT_EQ(found->old.count() ? found->old.exact() : (currency ? u"0.0000"_s : u"0"_s), want)
                << s.key().toStdString();
            EXPECT_TRUE(found->equal()) << s.key().toStdString();
        }
        // Null and the empty text are one in the store.
        const QJsonObject nulls = expected.value(u"null_counts").toObject();
        const QJsonObject empty = expected.value(u"empty_text_counts").toObject();
        for (auto n = nulls.begin(); n != nulls.end(); ++n) {
            if (!Schema::column(it.key(), n.key()))
                continue;
            const qint64 stored = count(u"SELECT count(*) FROM "_s + Schema::sqlName(it.key()) +
                                        u" WHERE "_s + Schema::sqlName(n.key()) + u" IS NULL"_s);
            EXPECT_EQ(stored, n.value().toInteger() + empty.value(n.key()).toInteger())
                << n.key().toStdString();
        }
        expectSpotRows(m, it.key());
    }
}

TEST_P(ImportTest, ThreeYearShopAsItsManifest)
{
    importAsManifest(u"shop-a"_s);
}

TEST_P(ImportTest, Access2003ShopAsItsManifest)
{
    importAsManifest(u"shop-c-2003"_s);
}

// The keys and numbers the shop goes on with after the import follow the old file's.
TEST_P(ImportTest, CountersAndNumbersFollowTheOldOnes)
{
    ASSERT_TRUE(LegacyImport(db()).run(fixture(u"shop-a.mdb"_s)).succeeded);
    // Past the old file's own counter: psid 188 to 190 were deleted customers.
    EXPECT_EQ(
        db().insert(SqlText(u"INSERT INTO cust (\"客户名称\", FatherId) VALUES ('新客户', 0)"_s), u"psid"_s)
            .toLongLong(),
        191);
    EXPECT_EQ(db().insert(SqlText(u"INSERT INTO sp (\"商品编号\") VALUES ('NEW')"_s), u"编号"_s).toLongLong(),
              813);
    EXPECT_EQ(db().insert(SqlText(u"INSERT INTO title (\"发票号码\") VALUES ('1')"_s), u"cid"_s).toLongLong(),
              163);

    velmora::data::Numbering numbering(db());
    const QDate lastDay(2008, 12, 27);
    const QString note = numbering.offerNoteNumber(lastDay);
    EXPECT_TRUE(note.startsWith(u"200812"_s)) << note.toStdString();
    EXPECT_GE(note.mid(6).toInt(), 118);
    EXPECT_EQ(count(u"SELECT count(*) FROM shd WHERE \"送货单号\" = '"_s + note + u"'"_s), 0);
    const QString purchase = numbering.startPurchaseNumber(lastDay);
    EXPECT_TRUE(purchase.startsWith(u"JH200812"_s)) << purchase.toStdString();
    EXPECT_GT(purchase.mid(8).toInt(), 10);
    EXPECT_EQ(count(u"SELECT count(*) FROM purM WHERE \"单据编号\" = '"_s + purchase + u"'"_s), 0);

    // Each imported document's history starts with one row saying where it came from.
    for (const auto &[kind, table] : {std::pair{u"送货单"_s, u"shd"_s}, std::pair{u"进货单"_s, u"purM"_s},
                                      std::pair{u"发票"_s, u"title"_s}, std::pair{u"支票"_s, u"zp"_s}})
        EXPECT_EQ(count(u"SELECT count(*) FROM \"单据历史\" WHERE \"单据类型\" = '"_s + kind +
                        u"' AND \"项目\" = '从旧版数据库导入'"_s),
                  count(u"SELECT count(*) FROM "_s + table) - (table == u"title"_s ? 1 : 0))
            << kind.toStdString();
}

// The old program did not keep note numbers unique: two notes of one number are imported as
// they are and named, the unique index gives way to a plain one for this store, and every
// later opening names the repeat again until it is mended.
TEST_P(ImportTest, RepeatedNumbersAreImportedAndNamed)
{
    const auto indexes = [&] {
        QStringList names;
        QSqlQuery q = db().exec(SqlText(db().dialect().indexNamesSql()));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    db().takeNotices();
    const ImportReport r = LegacyImport(db()).run(fixture(u"shop-a.mdb"_s));
    ASSERT_TRUE(r.succeeded) << r.failure.toStdString();
    ASSERT_EQ(r.repeats.size(), 1);
    EXPECT_EQ(r.repeats.first().field, u"送货单号"_s);
    EXPECT_EQ(r.repeats.first().values, QStringList{u"2007090110（2 张）"_s});
    EXPECT_TRUE(r.text().contains(u"送货单 shd 的 送货单号 有 1 个重复：2007090110（2 张）"_s));
    // Dates a shop should look at again: an empty date box, a year typed as 1006.
    EXPECT_TRUE(r.text().contains(u"shd.日期：2 行的日期在 1900 年以前"_s)) << r.text().toStdString();
    EXPECT_TRUE(r.text().contains(u"第 1005 行（送货单号 2006110079） 1006-11-18"_s));
    EXPECT_EQ(count(u"SELECT count(*) FROM shd WHERE \"送货单号\" = '2007090110'"_s), 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM shdsp WHERE \"送货单号\" = '2007090110'"_s), 6);
    const QStringList after = indexes();
    EXPECT_FALSE(after.contains(u"ux_shd_送货单号"_s)) << after.join(u' ').toStdString();
    EXPECT_TRUE(after.contains(u"ix_shd_送货单号"_s));
    EXPECT_TRUE(after.contains(u"ux_purm_单据编号"_s)) << "the purchases repeat no number";
    const QStringList notices = store().openAnother()->takeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(u"2007090110"_s)) << notices.first().toStdString();
}

// A store with notes, and files that are no readable Access file, are refused; the store is
// as it was.
TEST_P(ImportTest, RefusalsLeaveTheStoreAsItWas)
{
    const auto unchanged = [&] {
        EXPECT_EQ(count(u"SELECT count(*) FROM cust"_s), 0);
        EXPECT_EQ(count(u"SELECT count(*) FROM usertable"_s), 2); // the seeded A and B
        EXPECT_EQ(count(u"SELECT count(*) FROM bbmc"_s), 3);
    };
    QFile good(fixture(u"shop-c-2003.mdb"_s));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray damagedBytes = good.readAll();
    // A data page of a table in the middle of the file.
    damagedBytes.replace(100 * 4096, 4096, QByteArray(4096, '\0'));
    const QString damaged = store().folder() + u"/damaged.mdb"_s;
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damagedBytes);
    }
    struct Case {
        QString file;
        QString says;
    };
    const QList<Case> cases = {
        {fixture(u"shop-c-truncated.mdb"_s), u"shop-c-truncated.mdb 不完整"_s},
        {fixture(u"shop-c-text.mdb"_s), u"shop-c-text.mdb 不是 Access 数据库文件"_s},
        {damaged, u"damaged.mdb 已损坏"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const ImportReport r = LegacyImport(db()).run(c.file);
        EXPECT_FALSE(r.succeeded);
        EXPECT_TRUE(r.failure.contains(c.says)) << r.failure.toStdString();
        EXPECT_TRUE(r.text().contains(c.says));
        unchanged();
    }
    if (engine() == velmora::test::Engine::Sqlite) {
        // The store itself is never opened as an old file: that would drop its locks.
        const ImportReport live = LegacyImport(db()).run(store().settings().path);
        EXPECT_TRUE(live.failure.contains(u"是正在使用的数据库文件"_s)) << live.failure.toStdString();
    }
    const ImportReport charset = LegacyImport(db()).run(fixture(u"shop-c-2003.mdb"_s), u"UTF-8"_s);
    EXPECT_TRUE(charset.failure.contains(u"不认识的文字编码：UTF-8"_s));

    // A text longer than its field: named by table, row, key and field; nothing written.
    legacytest::MemorySource source;
    legacytest::MemoryTableData &cust = source.add(
        u"cust"_s,
        {{u"psid"_s, Type::Long, 0, true}, {u"FatherId"_s, Type::Long}, {u"客户名称"_s, Type::Text, 255}});
    cust.rows = {{qint64(1), qint64(0), u"甲"_s}, {qint64(7), qint64(0), QString(251, u'长')}};
    const ImportReport tooLong = LegacyImport(db()).run(source);
    EXPECT_FALSE(tooLong.succeeded);
    ASSERT_EQ(tooLong.refused.size(), 1);
    EXPECT_TRUE(tooLong.refused.first().contains(u"表 cust 第 2 行（psid 7，客户名称"_s))
        << tooLong.refused.first().toStdString();
    EXPECT_TRUE(
        tooLong.refused.first().contains(u"的字段 客户名称：有 251 个字符，超过了本程序的宽度 250 个字符"_s));
    unchanged();

    ASSERT_TRUE(LegacyImport(db()).run(fixture(u"shop-c-2003.mdb"_s)).succeeded);
    const qint64 notes = count(u"SELECT count(*) FROM shd"_s);
    const ImportReport second = LegacyImport(db()).run(fixture(u"shop-c-2003.mdb"_s));
    EXPECT_FALSE(second.succeeded);
    EXPECT_TRUE(second.failure.contains(u"已经有送货单"_s)) << second.failure.toStdString();
    EXPECT_EQ(count(u"SELECT count(*) FROM shd"_s), notes);
}

// A store that does not give back what was written (here a trigger that changes a value) fails
// the check: the import stops with the table marked, and nothing stays.
TEST_P(ImportTest, FiguresThatDifferFailTheImport)
{
    if (engine() == velmora::test::Engine::Postgres) {
        db().exec(
            u"CREATE FUNCTION drift() RETURNS trigger AS $$ BEGIN NEW.tje := NEW.tje + 0.01; RETURN NEW; "
            u"END $$ LANGUAGE plpgsql"_s);
        db().exec(u"CREATE TRIGGER drift BEFORE INSERT ON qry1 FOR EACH ROW EXECUTE FUNCTION drift()"_s);
    } else {
        db().exec(u"CREATE TRIGGER drift AFTER INSERT ON qry1 BEGIN "
                  u"UPDATE qry1 SET tje = tje + 0.01 WHERE rowid = new.rowid; END"_s);
    }
    const ImportReport r = LegacyImport(db()).run(fixture(u"shop-c-2003.mdb"_s), u"GBK"_s);
    EXPECT_FALSE(r.succeeded);
    EXPECT_TRUE(r.failure.contains(u"与旧文件不符"_s)) << r.failure.toStdString();
    const ImportReport::Table *qry1 = r.table(u"qry1"_s);
    ASSERT_NE(qry1, nullptr);
    EXPECT_EQ(qry1->rowsWritten, qry1->rowsRead);
    ASSERT_EQ(qry1->sums.size(), 1);
    EXPECT_FALSE(qry1->sums.first().equal());
    EXPECT_TRUE(r.text().contains(u"不符"_s));
    EXPECT_EQ(count(u"SELECT count(*) FROM shd"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM qry1"_s), 0);
    // A code page named for a Unicode file is said to be of no use.
    EXPECT_TRUE(r.text().contains(u"文字编码 GBK 没有用上"_s));
}

TEST_P(ImportTest, CancelLeavesTheStoreAsItWas)
{
    std::atomic_bool cancel = false;
    LegacyImport import(db());
    QStringList seen;
    import.setProgress([&](const LegacyImport::Progress &p) {
        if (seen.isEmpty() || seen.last() != p.table)
            seen << p.table;
    EXPECT_LE(p.done, p.total);
    if (p.table == u"shdsp"_s && p.row > 0)
        cancel = true;
});
import.setCancelFlag(&cancel);
const ImportReport r = import.run(fixture(u"shop-a.mdb"_s));
EXPECT_TRUE(r.cancelled);
EXPECT_FALSE(r.succeeded);
EXPECT_EQ(seen, (QStringList{u"cust"_s, u"cust_sp"_s, u"shd"_s, u"shdsp"_s}));
EXPECT_EQ(count(u"SELECT count(*) FROM shd"_s), 0);
EXPECT_EQ(count(u"SELECT count(*) FROM cust"_s), 0);
EXPECT_EQ(count(u"SELECT count(*) FROM usertable"_s), 2);
// Nothing of the cancelled import is in the way of the next one.
import.setCancelFlag(nullptr);
EXPECT_TRUE(import.run(fixture(u"shop-c-2003.mdb"_s)).succeeded);
} // namespace

// What no test file holds: a text 日期, a custom number prefix, a table and a field this
// program does not know, a table the old file lacks.
TEST_P(ImportTest, OldFilesOfOtherShapes)
{
    legacytest::MemorySource source;
    source.add(u"SHD"_s, {{u"送货单号"_s, Type::Text, 50},
                          {u"日期"_s, Type::Text, 50},
                          {u"日期2"_s, Type::DateTime},
                          {u"客户名称"_s, Type::Text, 250},
                          {u"总金额"_s, Type::Currency},
                          {u"结算方式"_s, Type::Text, 50}});
    source.add(u"销货单位"_s, {{u"中文简称"_s, Type::Text, 50},
                               {u"月天格式"_s, Type::Text, 50},
                               {u"自定格式"_s, Type::Text, 50},
                               {u"是否删除"_s, Type::YesNo}});
    source.add(u"djno"_s, {{u"送货单日期"_s, Type::Text, 50},
                           {u"送货单号"_s, Type::Long},
                           {u"进仓单日期"_s, Type::Text, 50},
                           {u"进仓单号"_s, Type::Long}});
    source.add(u"老客户"_s, {{u"名字"_s, Type::Text, 50}});
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2006, 1, 4)));
    source.tables[0].rows = {
        {u"GY0055"_s, u"2006-1-4"_s, day, u"甲"_s, qint64(123400), u"月结"_s},
        {u"GY0056"_s, u"2006年01月05日"_s, day + 1.5, u"乙"_s, qint64(-5), QVariant()},
        {u"GY0057"_s, u"2006/01/06 10:00:00"_s, day + 2, u"丙"_s, qint64(0), QVariant()},
        {u"GY0058"_s, u"明天"_s, day + 3, u"丁"_s, qint64(1), QVariant()},
    };
    source.tables[1].rows = {{u"光影"_s, u"自定格式"_s, u"GY"_s, false}};
    source.tables[2].rows = {{u"GY"_s, qint64(57), u"200601"_s, qint64(3)}};
    source.tables[3].rows = {{u"张三"_s}};

    const ImportReport r = LegacyImport(db()).run(source);
    ASSERT_TRUE(r.succeeded) << r.text().toStdString();
    QStringList dates;
    QSqlQuery q = db().exec(SqlText(u"SELECT \"日期\", \"日期2\" FROM shd ORDER BY rid"_s));
    while (q.next())
        dates << q.value(0).toString() + u' ' + q.value(1).toDate().toString(Qt::ISODate);
    EXPECT_EQ(dates, (QStringList{u"2006年01月04日 2006-01-04"_s, u"2006年01月05日 2006-01-05"_s,
                                  u"2006年01月06日 2006-01-06"_s, u"明天 2006-01-07"_s}));
    EXPECT_EQ(r.table(u"shd"_s)->oldName, u"SHD"_s);
    EXPECT_EQ(r.table(u"shd"_s)->sums.first().old.exact(), u"12.3396"_s);
    EXPECT_EQ(r.unknownTables, QStringList{u"老客户"_s});
    EXPECT_TRUE(r.table(u"shd"_s)->skippedFields.contains(u"结算方式（文本）"_s));
    EXPECT_TRUE(r.table(u"shd"_s)->missingFields.contains(u"状态"_s));
    EXPECT_FALSE(r.table(u"zp"_s)->found());
    const QString text = r.text();
    EXPECT_TRUE(text.contains(u"“明天”"_s));
    EXPECT_TRUE(text.contains(u"老客户"_s));
    EXPECT_TRUE(text.contains(u"shd.结算方式"_s));
    EXPECT_TRUE(text.contains(u"shd.日期2：1 行的日期带有时间"_s));
    // Tables the old file lacks keep what the new store holds: users, layouts.
    EXPECT_EQ(count(u"SELECT count(*) FROM usertable"_s), 2);
    // The custom prefix and its counter go on.
    EXPECT_EQ(velmora::data::Numbering(db()).offerNoteNumber(QDate(2006, 1, 8)), u"GY0059"_s);
}

VELMORA_INSTANTIATE_ENGINES(ImportTest);

} // namespace
