// The sums the database keeps of the notes: equal to what the lines give after every kind of
// write (by whatever path), computed once for a store of the previous version and after a bulk
// load, not counted twice by a restore, and checked by verify(), on both engines.
#include "data/NoteSums.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "support/TestDatabase.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Database;
using velmora::data::NoteSums;
using velmora::data::Schema;
using velmora::data::SqlText;
using velmora::test::Engine;

namespace {

QString differences(Database &db)
{
    qint64 total = 0;
    QStringList out;
    for (const NoteSums::Difference &d : NoteSums::verify(db, 5, &total))
        out << d.where + u' ' + d.measure + u": "_s + d.kept.toString() + u" / "_s + d.computed.toString();
    return total == 0 ? QString() : u"%1: "_s.arg(total) + out.join(u"; "_s);
}

double customerAmount(Database &db, const QString &name)
{
    return db
        .scalar(SqlText(u"SELECT am FROM sums_total WHERE k = 1 AND vn = 0 AND vv = :v"_s).bind(u"v"_s, name))
        .toDouble();
}

class NoteSumsTest : public velmora::test::DbEngineTest {
  protected:
    void run(const QString &sql)
    {
        db().exec(SqlText(sql).bind(u"d"_s, db().dialect().dateValue(QDate(2024, 5, 3))));
    }
};

TEST_P(NoteSumsTest, FollowEveryWriteOfANoteALineOrAPrice)
{
    // Each write as another program or a later change of the code might do it, checked in turn.
    const QStringList writes = {
        u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"送货车牌\", \"业务员\", \"日期2\") VALUES ('N1', '甲', '粤A1', '王', :d)"_s,
        u"INSERT INTO shdsp (\"送货单号\", \"商品编号\", \"数量\", \"金额\", \"售价\") VALUES ('N1', 'P1', 2, 20, 10)"_s,
        u"INSERT INTO shdsp (\"送货单号\", \"商品编号\", \"数量\", \"金额\", \"售价\", \"折扣\") VALUES "
        u"('N1', 'P2', 1, 5, 5, 80), ('N1', NULL, NULL, 7, 3, NULL)"_s,
        // Lines before their note, a note without lines, a note without a customer or a date.
        u"INSERT INTO shdsp (\"送货单号\", \"商品编号\", \"数量\", \"金额\", \"售价\") VALUES ('N2', 'P1', 4, 40, 10)"_s,
        u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"日期2\") VALUES ('N2', '乙', :d), ('N3', '丙', :d)"_s,
        u"INSERT INTO shd (\"送货单号\") VALUES ('N4')"_s,
        u"INSERT INTO shdsp (\"送货单号\", \"商品编号\", \"数量\", \"金额\", \"售价\") VALUES ('N4', 'P2', 1, 1, 1)"_s,
        // Prices: a catalogue row, a second one for the same code, an empty price, a change, a delete.
        u"INSERT INTO sp (\"商品编号\", \"进价\") VALUES ('P1', 6)"_s,
        u"INSERT INTO sp (\"商品编号\", \"进价\") VALUES ('P1', 7), ('P2', NULL)"_s,
        u"UPDATE sp SET \"进价\" = 8 WHERE \"商品编号\" = 'P2'"_s,
        u"UPDATE sp SET \"商品编号\" = 'P2' WHERE \"进价\" = 7"_s,
        u"DELETE FROM sp WHERE \"进价\" = 6"_s,
        // A line changed, moved to another note, deleted.
        u"UPDATE shdsp SET \"数量\" = 3, \"金额\" = NULL, \"折扣\" = 50 WHERE \"送货单号\" = 'N1' AND \"商品编号\" = 'P1'"_s,
        u"UPDATE shdsp SET \"送货单号\" = 'N3' WHERE \"送货单号\" = 'N2'"_s,
        u"DELETE FROM shdsp WHERE \"商品编号\" IS NULL"_s,
        // A note moved to another customer, plate, salesperson and month, renumbered, its state
        // changed (nothing to count), then deleted with its lines.
        u"UPDATE shd SET \"客户名称\" = '丁', \"送货车牌\" = NULL, \"业务员\" = '李', \"日期2\" = :d WHERE \"送货单号\" = 'N4'"_s,
        u"UPDATE shd SET \"送货单号\" = 'N9' WHERE \"送货单号\" = 'N3'"_s,
        u"UPDATE shd SET \"状态\" = '已收款'"_s,
        u"DELETE FROM shdsp WHERE \"送货单号\" = 'N1'"_s,
        u"DELETE FROM shd WHERE \"送货单号\" IN ('N1', 'N2')"_s,
        u"DELETE FROM shd"_s,
    };
    ASSERT_TRUE(NoteSums::kept(db()));
    for (const QString &sql : writes) {
        run(sql);
        EXPECT_EQ(differences(db()), QString()) << sql.toStdString();
    }
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM sums_month"_s)).toInt(), 0)
        << "no empty rows are kept";
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM sums_total"_s)).toInt(), 0);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM sums_profit"_s)).toInt(), 0);
}

TEST_P(NoteSumsTest, AStoreOfThePreviousVersionGetsItsSumsOnce)
{
    run(u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"日期2\") VALUES ('N1', '甲', :d)"_s);
    run(u"INSERT INTO shdsp (\"送货单号\", \"数量\", \"金额\") VALUES ('N1', 2, 20), ('N1', 1, 5)"_s);
    // Version 2 had neither the sums nor their triggers.
    NoteSums::drop(db());
    for (const QString &table : NoteSums::tables())
        db().exec(u"DROP TABLE "_s + table);
    db().exec(SqlText(u"UPDATE velmora_schema SET version = 2"_s));

    const std::unique_ptr<Database> upgraded = store().openAnother();
    EXPECT_EQ(Schema::storedVersion(*upgraded), Schema::currentVersion);
    EXPECT_TRUE(NoteSums::kept(*upgraded));
    EXPECT_EQ(customerAmount(*upgraded, u"甲"_s), 25.0);
    EXPECT_EQ(differences(*upgraded), QString());
    // And kept from then on.
    upgraded->exec(SqlText(u"INSERT INTO shdsp (\"送货单号\", \"数量\", \"金额\") VALUES ('N1', 1, 1)"_s));
    EXPECT_EQ(customerAmount(*upgraded, u"甲"_s), 26.0);
}

TEST_P(NoteSumsTest, ABulkLoadIsCountedOnceItIsIn)
{
    Schema::dropIndexes(db());
    EXPECT_FALSE(NoteSums::kept(db())) << "rows loaded now are not counted one by one";
    run(u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"日期2\") VALUES ('N1', '甲', :d)"_s);
    run(u"INSERT INTO shdsp (\"送货单号\", \"数量\", \"金额\") VALUES ('N1', 2, 20)"_s);
    Schema::createIndexes(db());
    EXPECT_TRUE(NoteSums::kept(db()));
    EXPECT_EQ(customerAmount(db(), u"甲"_s), 20.0);
    EXPECT_EQ(differences(db()), QString());
}

TEST_P(NoteSumsTest, VerifySaysWhereTheSumsDifferAndRebuildMendsThem)
{
    run(u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"日期2\") VALUES ('N1', '甲', :d), ('N2', '乙', :d)"_s);
    run(u"INSERT INTO shdsp (\"送货单号\", \"数量\", \"金额\") VALUES ('N1', 2, 20), ('N2', 1, 5)"_s);
    db().exec(SqlText(u"UPDATE sums_total SET am = am + 0.5 WHERE vv = '甲'"_s));
    db().exec(SqlText(u"DELETE FROM sums_month WHERE vv = '乙' AND ym <> ''"_s));
    qint64 total = 0;
    const QVector<NoteSums::Difference> found = NoteSums::verify(db(), 10, &total);
    ASSERT_EQ(total, 2);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).where, u"客户 乙，2024-05（5月）"_s);
    EXPECT_FALSE(found.at(0).kept.isValid()) << "the row is missing from the sums";
    EXPECT_EQ(found.at(1).where, u"客户 甲"_s);
    EXPECT_EQ(found.at(1).measure, u"金额"_s);
    EXPECT_EQ(found.at(1).kept.toDouble(), 20.5);
    EXPECT_EQ(found.at(1).computed.toDouble(), 20.0);
    EXPECT_EQ(NoteSums::verify(db(), 1, &total).size(), 1) << "only as many as asked for";

    NoteSums::rebuild(db());
    EXPECT_EQ(differences(db()), QString());
}

VELMORA_INSTANTIATE_ENGINES(NoteSumsTest);

// A restore copies the notes and lines of the backup into the live file: their sums are those
// of the backup, not added to the sums the triggers would count for every copied row.
TEST(NoteSumsRestore, TheRestoredNotesAreCountedOnce)
{
    velmora::test::TestDatabase live(Engine::Sqlite);
    const auto add = [&](const QString &number, double amount) {
        live.db().exec(
            SqlText(
                u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"日期2\") VALUES (:n, '甲', '2024-05-03')"_s)
                .bind(u"n"_s, number));
        live.db().exec(SqlText(u"INSERT INTO shdsp (\"送货单号\", \"数量\", \"金额\") VALUES (:n, 1, :a)"_s)
                           .bind(u"n"_s, number)
                           .bind(u"a"_s, amount));
    };
    add(u"N1"_s, 10);
    const QString backup = QDir(live.folder()).filePath(u"b.db"_s);
    velmora::data::backupTo(live.settings(), backup);
    add(u"N2"_s, 100);
    live.close();

    velmora::data::restoreFrom(live.settings(), backup, QDir(live.folder()).filePath(u"kept"_s));
    const std::unique_ptr<Database> db = live.openAnother();
    EXPECT_TRUE(NoteSums::kept(*db));
    EXPECT_EQ(customerAmount(*db, u"甲"_s), 10.0);
    EXPECT_EQ(differences(*db), QString());
}

} // namespace
