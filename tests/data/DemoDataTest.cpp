// The demo shop and the synthetic generator: believable, consistent rows on both engines.
#include "data/DemoData.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using velmora::data::DbError;
using velmora::data::SqlText;

namespace {

// The base class supplies the database, so each TEST_P below runs once for every engine that is
// instantiated.
class DemoDataTest : public velmora::test::DbEngineTest {
  protected:
    qint64 count(const QString &sql) { return db().scalar(SqlText(sql)).toLongLong(); }
};

TEST_P(DemoDataTest, DemoShopIsConsistent)
{
    velmora::data::populateDemo(db());
    EXPECT_GT(count(u"SELECT count(*) FROM cust WHERE FatherId <> 0"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM cust c WHERE FatherId <> 0 AND NOT EXISTS "
                    u"(SELECT 1 FROM cust p WHERE p.psid = c.FatherId)"_s),
              0);
    EXPECT_GT(count(u"SELECT count(*) FROM sp"_s), 0);
    EXPECT_GT(count(u"SELECT count(*) FROM cust_sp"_s), 0);
    EXPECT_EQ(count(u"SELECT count(DISTINCT \"状态\") FROM shd"_s), 6);
    // Every note's total is the sum of its lines, and its capitals say so.
    EXPECT_EQ(count(u"SELECT count(*) FROM shd WHERE abs(\"总金额\" - (SELECT sum(\"金额\") FROM shdsp "
                    u"WHERE shdsp.\"送货单号\" = shd.\"送货单号\")) > 0.005"_s),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM shd WHERE \"大写金额\" NOT LIKE '人民币%'"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM purM WHERE \"状态\" = '已过账'"_s), 2);
    EXPECT_GT(count(u"SELECT count(*) FROM detail"_s), 0);

    // A shop's month: every delivered line earns against its purchase price, notes fall on
    // most days of a month, each invoice's total is its lines with their tax, a cheque pays
    // each posted purchase, and the stock alarm has products below and above their limits.
    EXPECT_EQ(count(u"SELECT count(*) FROM shdsp l JOIN sp ON sp.\"商品编号\" = l.\"商品编号\" "
                    u"WHERE l.\"售价\" <= sp.\"进价\""_s),
              0);
    EXPECT_GE(count(u"SELECT count(DISTINCT \"日期2\") FROM shd"_s), 12);
    EXPECT_EQ(count(u"SELECT count(*) FROM title t WHERE abs(t.\"小写金额\" - (SELECT sum(\"金额\" + "
                    u"\"税额\") FROM detail WHERE detail.cid = t.cid)) > 0.005"_s),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM title"_s), 2);
    EXPECT_EQ(
        count(
            u"SELECT count(*) FROM zp z WHERE abs(z.\"金额小写\" - (SELECT sum(d.\"金额\") FROM purD d "
            u"JOIN purM m ON m.\"单据编号\" = d.\"单据编号\" WHERE m.\"供应商\" = z.\"收款人\" AND m.\"状态\" = '已过账')) < 0.005"_s),
        2);
    EXPECT_GT(count(u"SELECT count(*) FROM sp WHERE \"库存\" < \"库存下限\""_s), 0);
    EXPECT_GT(count(u"SELECT count(*) FROM sp WHERE \"库存\" > \"库存上限\""_s), 0);
    EXPECT_FALSE(db().scalar(SqlText(u"SELECT \"中文名称\" FROM \"销货单位\""_s)).toString().isEmpty());

    // The counters continue after the demo documents.
    velmora::data::Numbering numbering(db());
    const QString offer = numbering.offerNoteNumber(QDate::currentDate());
    EXPECT_EQ(count(u"SELECT count(*) FROM shd WHERE \"送货单号\" >= '"_s + offer + u"'"_s), 0)
        << offer.toStdString();
    const QString purchase = numbering.startPurchaseNumber(QDate::currentDate());
    EXPECT_EQ(count(u"SELECT count(*) FROM purM WHERE \"单据编号\" = '"_s + purchase + u"'"_s), 0)
        << purchase.toStdString();

    // Only into an empty database.
    EXPECT_THROW(velmora::data::populateDemo(db()), DbError);
}

TEST_P(DemoDataTest, SyntheticShopHasTheAskedSize)
{
    // The sizes are small but differ from each other, so a mixed-up field shows in the counts.
    velmora::data::SyntheticSize size;
    size.customers = 60;
    size.catalogue = 120;
    size.notes = 400;
    size.lines = 1500;
    size.purchases = 90;
    size.years = 2;
    const QDate before = QDate::currentDate();
    velmora::data::generateSynthetic(db(), size);
    const QDate after = QDate::currentDate(); // the run may cross midnight
    EXPECT_EQ(count(u"SELECT count(*) FROM cust"_s), 60);
    // One customer in ten is a top-level one; the other 54 need an existing parent, which the next
    // check looks for.
    EXPECT_EQ(count(u"SELECT count(*) FROM cust WHERE FatherId = 0"_s), 6);
    EXPECT_EQ(count(u"SELECT count(*) FROM cust c WHERE FatherId <> 0 AND NOT EXISTS "
                    u"(SELECT 1 FROM cust p WHERE p.psid = c.FatherId)"_s),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM sp"_s), 120);
    EXPECT_EQ(count(u"SELECT count(*) FROM shd"_s), 400);
    EXPECT_EQ(count(u"SELECT count(DISTINCT \"送货单号\") FROM shd"_s), 400);
    EXPECT_EQ(count(u"SELECT count(*) FROM shdsp"_s), 1500);
    // 1500 lines on 400 notes make 3.75 on average, but the total alone would not reveal a note
    // that has none.
    EXPECT_EQ(
        count(
            u"SELECT count(*) FROM shd WHERE NOT EXISTS (SELECT 1 FROM shdsp WHERE shdsp.\"送货单号\" = shd.\"送货单号\")"_s),
        0);
    EXPECT_EQ(count(u"SELECT count(*) FROM purM"_s), 90);
    // A purchase may have several lines, so their number has only a lower bound.
    EXPECT_GE(count(u"SELECT count(*) FROM purD"_s), 90);
    // Ten years end today; the delivery date text matches the saved day.
    const QDate last = db().scalar(SqlText(u"SELECT max(\"日期2\") FROM shd"_s)).toDate();
    EXPECT_TRUE(last == before || last == after) << last.toString().toStdString();
    // Each underscore matches exactly one character, so the text needs four digits' room for the
    // year and two each for month and day, as in 2024年05月03日.
    EXPECT_EQ(count(u"SELECT count(*) FROM shd WHERE \"日期\" NOT LIKE '____年__月__日'"_s), 0);
    // Keys given by the generator do not collide with the next ones the database hands out.
    const qint64 key =
        db().insert(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (0, '新客户')"_s), u"psid"_s)
            .toLongLong();
    // The generator wrote the keys 1 to 60 itself. A counter in the database that had not been
    // moved along would hand out a key already in use.
    EXPECT_EQ(key, 61);

    // Same seed, same shop: a second database generated alike holds the same rows.
    velmora::test::TestDatabase other(store().engine());
    velmora::data::generateSynthetic(other.db(), size);
    const auto fingerprint = [](velmora::data::Database &d) {
        QStringList parts;
        // The limit leaves out customer 61, which was added above to the first database only.
        QSqlQuery q = d.exec(SqlText(u"SELECT \"客户名称\" FROM cust WHERE psid <= 60 ORDER BY psid"_s));
        while (q.next())
            parts << q.value(0).toString();
        q = d.exec(
            SqlText(u"SELECT \"送货单号\", \"客户名称\", \"总金额\" FROM shd ORDER BY \"送货单号\""_s));
        // Amounts are fixed to two decimals so that the comparison does not depend on how a double
        // is printed.
        while (q.next())
            parts << q.value(0).toString() + q.value(1).toString() +
                         QString::number(q.value(2).toDouble(), 'f', 2);
        return parts;
    };
    const QStringList mine = fingerprint(db());
    const QStringList theirs = fingerprint(other.db());
    // 60 customers and 400 notes make 460 entries. Without this check, two empty lists would count
    // as equal.
    ASSERT_EQ(mine.size(), 460);
    // Comparing inside EXPECT_TRUE keeps a failure to one line instead of printing both lists.
    EXPECT_TRUE(mine == theirs) << "the same seed gave another shop";
}

// Parameterized tests run only once they are instantiated; this line supplies the engines.
VELMORA_INSTANTIATE_ENGINES(DemoDataTest);

} // namespace
