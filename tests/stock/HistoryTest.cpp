// The change history of the documents: every kind of change writes its row with the values before
// and after, in the transaction of the change (a refused or failed change writes none), for the
// user working on the connection.
#include "data/History.h"
#include "core/UserError.h"
#include "delivery/DeliveryRecords.h"
#include "delivery/RecordsTestData.h"
#include "invoice/Cheques.h"
#include "invoice/Invoices.h"
#include "stock/Purchases.h"
#include "support/TestDatabase.h"
#include <QSqlRecord>

#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::History;
using velmora::data::HistoryEntry;
using velmora::data::SqlText;
using velmora::delivery::DeliveryRecords;
using velmora::delivery::StateCommand;
using velmora::test::sessionFor;
namespace records = velmora::test::records;

namespace {

// Each test makes its changes through the services and then reads the history by kind and document
// number. The tests compare whole item, before and after texts, so a change in their wording shows
// up here.
class HistoryTest : public velmora::test::DbEngineTest {
  protected:
    // The user is set on the connection before any change, since the history takes the name from
    // there and not from the session passed to a call.
    void SetUpStore() override { db().setActor(u"张会计"_s); }

    // Counts the rows of all documents, so a row written under a wrong number is noticed too.
    int rows() { return db().scalar(SqlText(u"SELECT count(*) FROM \"单据历史\""_s)).toInt(); }
    QList<HistoryEntry> of(const QString &kind, const QString &number)
    {
        return History(db()).of(kind, number);
    }
    // item, before, after of the newest row of a document
    QStringList newest(const QString &kind, const QString &number)
    {
        const QList<HistoryEntry> h = of(kind, number);
        // An empty list makes the comparison in the test fail with a readable message, where
        // first() on an empty list would abort the run.
        if (h.isEmpty())
            return {};
        return {h.first().item, h.first().before, h.first().after};
    }
};

TEST_P(HistoryTest, ANotesStateItsLinesAndItsDeletionEachLeaveOneRow)
{
    DeliveryRecords recs(db());
    const qint64 rid = records::addNote(db(), u"2024050001"_s, u"张三"_s, DeliveryRecords::Unprinted);
    const qint64 line = records::addLine(db(), u"2024050001"_s, 1, 2, 10, 0, 0,
                                         {{u"商品编号"_s, u"P1"_s}, {u"名称"_s, u"相册"_s}});

    // A line's field, from → to.
    velmora::delivery::NoteLine changed;
    {
        // Loads every column of the stored line, so that the quantity set below is the only
        // difference. A line with just a few fields could count as further changes.
        QSqlQuery q = db().exec(SqlText(u"SELECT * FROM shdsp WHERE rid = :r"_s).bind(u"r"_s, line));
        ASSERT_TRUE(q.next());
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            changed.insert(rec.fieldName(i), q.value(i));
    }
    changed.insert(u"数量"_s, 3.0);
    recs.storeLine(rid, changed);
    EXPECT_EQ(newest(History::Note, u"2024050001"_s), (QStringList{u"商品 P1：数量"_s, u"2"_s, u"3"_s}));
    // The count also shows that the test data helpers write no history of their own.
    EXPECT_EQ(rows(), 1) << "one field changed, one row";

    // Added and removed lines.
    velmora::delivery::NoteLine added = recs.newLine(rid);
    added.insert(u"商品编号"_s, u"P2"_s);
    added.insert(u"名称"_s, u"相框"_s);
    added.insert(u"数量"_s, 1.0);
    // The returned line carries the rid given on insert, which the deletion below needs.
    added = recs.storeLine(rid, added);
    EXPECT_EQ(newest(History::Note, u"2024050001"_s),
              (QStringList{u"增加商品"_s, QString(), u"P2 相框 数量 1"_s}));
    recs.deleteLine(rid, added.value(u"rid"_s).toLongLong());
    EXPECT_EQ(newest(History::Note, u"2024050001"_s),
              (QStringList{u"删除商品"_s, u"P2 相框 数量 1"_s, QString()}));

    // The state, three ways; the same state again is no change.
    recs.applyState(sessionFor(u"管理"_s), StateCommand::Printed, rid);
    recs.applyState(sessionFor(u"管理"_s), StateCommand::SignedBack, rid);
    recs.applyState(sessionFor(u"管理"_s), StateCommand::Paid, rid);
    recs.applyState(sessionFor(u"管理"_s), StateCommand::Paid, rid);
    const QList<HistoryEntry> h = of(History::Note, u"2024050001"_s);
    // Six rows: the quantity, the added line, the removed line, and three states. The second Paid
    // wrote none. The newest is first, so h[0] is Paid, h[1] SignedBack and h[2] Printed.
    ASSERT_EQ(h.size(), 6);
    EXPECT_EQ((QStringList{h[0].item, h[0].before, h[0].after}),
              (QStringList{u"状态"_s, u"已签回"_s, u"已收款"_s}));
    EXPECT_EQ((QStringList{h[2].before, h[2].after}), (QStringList{u"未打印"_s, u"已打印"_s}));
    EXPECT_EQ(h[0].user, u"张会计"_s);
    EXPECT_EQ(h[0].workstation, History::workstation());
    // Nineteen characters is the length of a date and time down to the second, such as 2024-05-01
    // 09:30:00.
    EXPECT_EQ(h[0].time.size(), 19);

    // Refused: no row.
    const int before = rows();
    EXPECT_THROW(recs.applyState(sessionFor(u"操作"_s), StateCommand::Void, rid), UserError);
    EXPECT_THROW(recs.deleteNote(rid), UserError); // no longer unprinted
    EXPECT_EQ(rows(), before);

    const qint64 other = records::addNote(db(), u"2024050002"_s, u"李四"_s, DeliveryRecords::Unprinted);
    recs.deleteNote(other);
    // The row is found under the number of a note that no longer exists, so the history outlives
    // its document.
    EXPECT_EQ(newest(History::Note, u"2024050002"_s),
              (QStringList{u"删除送货单"_s, u"2024050002 李四"_s, QString()}));
}

// Two workstations changing one note at once: both changes are kept, in the order they were made.
TEST_P(HistoryTest, TwoWorkstationsChangingOneNoteGiveTwoRowsInOrder)
{
    const qint64 rid = records::addNote(db(), u"2024050009"_s, u"张三"_s, DeliveryRecords::Printed);
    QString failure;
    // The other workstation: a connection of its own, in a thread of its own.
    QThread *second = QThread::create([&] {
        try {
            // The connection is opened inside the thread that uses it, as Qt requires, and carries
            // its own user so that the two rows can be told apart.
            auto other = store().openAnother();
            other->setActor(u"李出纳"_s);
            DeliveryRecords(*other).applyState(sessionFor(u"管理"_s), StateCommand::SignedBack, rid);
        } catch (const std::exception &e) {
            // An exception must not leave the thread function, so its text is kept and checked
            // once the thread has ended.
            failure = QString::fromUtf8(e.what());
        }
    });
    second->start();
    // Runs while the other thread works, so either change may come first. The checks below hold
    // for both orders.
    DeliveryRecords(db()).applyState(sessionFor(u"管理"_s), StateCommand::Posted, rid);
    // Waits at most 20 seconds, so that two connections blocking each other fail the test instead
    // of hanging it.
    ASSERT_TRUE(second->wait(20000));
    delete second;
    EXPECT_EQ(failure, QString());
    // Newest first: whichever came second starts from what the first left.
    const QList<HistoryEntry> h = of(History::Note, u"2024050009"_s);
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[1].before, u"已打印"_s);
    // The two rows must form a chain. Had the second change started from a state read before the
    // first was stored, its before would be 已打印 again.
    EXPECT_EQ(h[0].before, h[1].after);
    // Compared as a set because it is not known which user came first.
    EXPECT_EQ((QSet<QString>{h[0].user, h[1].user}), (QSet<QString>{u"张会计"_s, u"李出纳"_s}));
    // The note itself must end in the state that the newest row names, so history and document
    // agree.
    EXPECT_EQ(records::valueOf(db(), u"shd"_s, u"状态"_s, rid).toString(), h[0].after);
}

TEST_P(HistoryTest, APurchaseItsLinesItsPostingAndARefusedPosting)
{
    velmora::stock::Purchases purchases(db());
    velmora::stock::PurchaseHeader h = purchases.create(QDate(2024, 5, 3), u"小王"_s);
    velmora::stock::PurchaseLine line{
        {u"商品编号"_s, u"6901"_s}, {u"名称"_s, u"相纸"_s}, {u"数量"_s, 10.0}, {u"进价"_s, 5.0}};
    purchases.storeLine(h.rid, line);
    EXPECT_EQ(newest(History::Purchase, h.number),
              (QStringList{u"增加商品"_s, QString(), u"6901 相纸 数量 10"_s}));
    line.insert(u"数量"_s, 12.0);
    // The same line is stored again, and the history must show a changed quantity from 10 to 12,
    // not a second added line.
    purchases.storeLine(h.rid, line);
    EXPECT_EQ(newest(History::Purchase, h.number), (QStringList{u"商品 6901：数量"_s, u"10"_s, u"12"_s}));
    h.supplier = u"星光相纸厂"_s;
    purchases.saveHeader(h);
    EXPECT_EQ(newest(History::Purchase, h.number), (QStringList{u"供应商"_s, QString(), u"星光相纸厂"_s}));
    purchases.post(h.rid);
    EXPECT_EQ(newest(History::Purchase, h.number), (QStringList{u"过账"_s, u"未过账"_s, u"已过账"_s}));
    const int before = rows();
    // A posted purchase can be neither posted again nor have its lines changed, and neither
    // attempt may add a row.
    EXPECT_THROW(purchases.post(h.rid), UserError);
    EXPECT_THROW(purchases.storeLine(h.rid, line), UserError);
    EXPECT_EQ(rows(), before);
}

TEST_P(HistoryTest, AnInvoicePaidOrUnpaidAndAChequeChanged)
{
    velmora::invoice::Invoices invoices(db());
    velmora::invoice::InvoiceHeader header = velmora::invoice::Invoices::newHeader();
    header.insert(u"发票号码"_s, u"00012345"_s);
    header.insert(u"购货单位"_s, u"东湖中学"_s);
    QVector<velmora::invoice::InvoiceLine> lines{
        {{u"货物应税名称"_s, u"写真"_s}, {u"数量"_s, 2.0}, {u"单价"_s, 100.0}, {u"金额"_s, 200.0}}};
    invoices.save(header, lines);
    // Only the item is compared; value(0) gives an empty text if there is no row, so the check
    // fails without aborting.
    EXPECT_EQ(newest(History::Invoice, u"00012345"_s).value(0), u"保存"_s);
    header.insert(u"是否收款"_s, true);
    invoices.save(header, lines);
    EXPECT_EQ(newest(History::Invoice, u"00012345"_s), (QStringList{u"收款"_s, u"未收款"_s, u"已收款"_s}));
    // One row for the first save and one for the payment. Saving the same lines again with the
    // header adds nothing.
    EXPECT_EQ(of(History::Invoice, u"00012345"_s).size(), 2) << "nothing else changed";

    velmora::invoice::Cheques cheques(db());
    QVariantMap cheque{{u"收款人"_s, u"星光相纸厂"_s}, {u"金额小写"_s, 1890.9}};
    const QVariant key = cheques.save(cheque);
    // With its key set, the next save changes the stored cheque instead of adding another.
    cheque.insert(u"编号"_s, key);
    cheque.insert(u"用途"_s, u"货款"_s);
    cheques.save(cheque);
    EXPECT_EQ(newest(History::Cheque, key.toString()), (QStringList{u"用途"_s, QString(), u"货款"_s}));
    cheques.remove(key);
    EXPECT_EQ(newest(History::Cheque, key.toString()),
              (QStringList{u"删除支票"_s, u"星光相纸厂 1890.9"_s, QString()}));
    // The first save, the changed 用途 and the deletion. The rows stay readable under the key after
    // the cheque is gone.
    EXPECT_EQ(of(History::Cheque, key.toString()).size(), 3);
}

VELMORA_INSTANTIATE_ENGINES(HistoryTest);

} // namespace
