// The row writer: values stored by their field's type or as given, the key of a new row, updates
// by condition, and the multi-row batches of the bulk loads, on both engines.
#include "data/RowWriter.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using velmora::data::DbError;
using velmora::data::RowWriter;
using velmora::data::SqlText;

namespace {

class RowWriterTest : public velmora::test::DbEngineTest {
  protected:
    // The fields of one cust_sp row, each as text ("NULL" for a null, money as stored).
    QStringList listRow(qint64 id, const QStringList &fields)
    {
        QStringList cols;
        for (const QString &f : fields)
            cols << velmora::data::Schema::sqlName(f);
        QSqlQuery q = db().exec(
            SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM cust_sp WHERE id = :id"_s).bind(u"id"_s, id));
        EXPECT_TRUE(q.next());
        QStringList out;
        for (int i = 0; i < fields.size(); ++i)
            out << (q.value(i).isNull() ? u"NULL"_s : QString::number(q.value(i).toDouble(), 'g', 15));
        return out;
    }
    QString text(const QString &sql)
    {
        const QVariant v = db().scalar(SqlText(sql));
        return v.isNull() ? u"NULL"_s : v.toString();
    }
};

TEST_P(RowWriterTest, InsertStoresEachFieldByItsTypeAndReturnsTheKey)
{
    RowWriter row(db(), u"cust_sp"_s);
    row.set(
           QStringList{u"数量"_s, u"散数单价"_s, u"psid"_s, u"售价"_s, u"备注"_s},
           QVariantMap{
               {u"数量"_s, u"2.5"_s}, {u"散数单价"_s, 1.234567}, {u"psid"_s, u"7"_s}, {u"备注"_s, QString()}})
        .set(u"名称"_s, u"写真"_s)
        .set(u"名称"_s, u"喷绘"_s) // set again: the last value, in the first place
        .setAsIs(u"规格型号"_s, QString(u""_s));
    const qint64 first = row.insert().toLongLong();
    const qint64 second = row.insert().toLongLong();
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);

    // A number from its text, money to four decimals, a whole number, a missing number and an
    // empty text as nulls.
    EXPECT_EQ(listRow(first, {u"数量"_s, u"散数单价"_s, u"psid"_s, u"售价"_s}),
              (QStringList{u"2.5"_s, u"1.2346"_s, u"7"_s, u"NULL"_s}));
    EXPECT_EQ(text(u"SELECT \"备注\" FROM cust_sp WHERE id = %1"_s.arg(first)), u"NULL"_s);
    EXPECT_EQ(text(u"SELECT \"名称\" FROM cust_sp WHERE id = %1"_s.arg(first)), u"喷绘"_s);
    // As given: the empty text stays a text.
    EXPECT_EQ(text(u"SELECT \"规格型号\" FROM cust_sp WHERE id = %1"_s.arg(first)), u""_s);
    EXPECT_TRUE(row.insertStatement().text().startsWith(u"INSERT INTO cust_sp (\"数量\", "_s));

    // No field: a row of defaults, with its key; a table without a key gives none.
    const qint64 empty = RowWriter(db(), u"cust_sp"_s).insert().toLongLong();
    EXPECT_EQ(empty, second + 1);
    EXPECT_FALSE(RowWriter(db(), u"qry1"_s).set(u"cid"_s, 3).insert().isValid());
    EXPECT_EQ(text(u"SELECT count(*) FROM qry1 WHERE cid = 3"_s), u"1"_s);
}

TEST_P(RowWriterTest, UpdateChangesTheRowsOfItsConditionAndSaysHowMany)
{
    QList<qint64> ids;
    for (const char16_t *name : {u"甲", u"乙", u"乙"})
        ids << RowWriter(db(), u"cust_sp"_s)
                   .set(u"客户名称"_s, QString::fromUtf16(name))
                   .insert()
                   .toLongLong();

    RowWriter change(db(), u"cust_sp"_s);
    change.set(u"数量"_s, 3).set(u"备注"_s, u""_s);
    // The condition's own values beside the writer's marks.
    EXPECT_EQ(
        change.update(u"\"客户名称\" = :kh AND id > :from"_s, {{u"kh"_s, u"乙"_s}, {u":from"_s, ids.at(0)}}),
        2);
    EXPECT_EQ(text(u"SELECT count(*) FROM cust_sp WHERE \"数量\" = 3"_s), u"2"_s);
    EXPECT_EQ(change.update(u"id = :id"_s, {{u"id"_s, ids.last() + 100}}), 0);
    // No field set: nothing runs.
    EXPECT_EQ(RowWriter(db(), u"cust_sp"_s).update(), 0);
    // No condition: every row.
    EXPECT_EQ(RowWriter(db(), u"cust_sp"_s).set(u"折扣"_s, 0.5).update(), 3);
}

TEST_P(RowWriterTest, BatchWritesFullStatementsAndTheRest)
{
    {
        RowWriter::Batch batch(db(), u"qry1"_s, {u"cid"_s, u"hcom"_s, u"tje"_s}, {3, 0, {}});
        for (int i = 1; i <= 7; ++i)
            batch.add({i, u"公司%1"_s.arg(i), i * 1.5});
        // Two full statements are written, the seventh row waits.
        EXPECT_EQ(text(u"SELECT count(*) FROM qry1"_s), u"6"_s);
        batch.flush();
    }
    EXPECT_EQ(text(u"SELECT count(*) FROM qry1"_s), u"7"_s);
    EXPECT_EQ(text(u"SELECT hcom FROM qry1 WHERE cid = 7"_s), u"公司7"_s);

    // Bytes beyond the limit are written before the batch is full.
    {
        RowWriter::Batch batch(db(), u"qry3"_s, {u"cid"_s, u"hcom"_s}, {100, 10, {}});
        batch.add({1, u"一二三四五六"_s});
        EXPECT_EQ(text(u"SELECT count(*) FROM qry3"_s), u"1"_s);
    }

    // Without a column each row is a row of defaults.
    RowWriter::Batch empty(db(), u"cust_sp"_s, {}, {});
    empty.add({});
    empty.add({});
    EXPECT_EQ(text(u"SELECT count(*) FROM cust_sp"_s), u"2"_s);

    // A refusal carries the caller's message around the engine's text.
    const auto failure = [](const QString &engine) {
        return u"写入失败：%1"_s.arg(engine.isEmpty() ? u"?"_s : u"…"_s);
    };
    try {
        RowWriter::Batch wrong(db(), u"qry1"_s, {u"没有这列"_s}, {1, 0, failure});
        wrong.add({1});
        ADD_FAILURE() << "an unknown column was written";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), u"写入失败：…"_s);
    }
}

VELMORA_INSTANTIATE_ENGINES(RowWriterTest);

} // namespace
