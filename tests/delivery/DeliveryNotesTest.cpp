// Saving a customer's working list as a delivery note: the header and lines written, the
// counter, the after-save maintenance, the number checks and the all-or-nothing transaction.
#include "delivery/DeliveryNotes.h"

#include "NoteFixture.h"
#include "core/DateText.h"
#include "core/NumberRules.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "support/HeldWrite.h"

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::delivery::DeliveryNotes;
using velmora::delivery::NumberTakenError;

namespace {

// Saves a customer's working list as a note and then inspects the tables it touches: the header in
// shd, the lines in shdsp, the counter, the balance in cust, the catalogue sp and the list
// cust_sp. The save helper joins the header, session and clock of the shared fixture into one
// call, and most tests set up customer and rows, save, and count or read back. Refusals are
// checked by comparing the tables and the counter with their state before the call, because a save
// has to take effect as a whole or leave nothing behind.
class DeliveryNotesTest : public velmora::test::NoteFixture {
  protected:
    DeliveryNotes::SaveResult save(const QString &number, bool printed = false, bool deduct = false,
                                   const QString &prepaid = u"500"_s)
    {
        // Each call uses a new DeliveryNotes, so whatever one save passes on to the next has to
        // come from the database. The clock is passed in as now, which fixes the month in the
        // numbers and the day of saving.
        return DeliveryNotes(db()).save(header(number, prepaid), customer, printed, session(), now, deduct);
    }
};

TEST_F(DeliveryNotesTest, ListWithoutPositiveQuantityIsRefusedAndNothingWritten)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 0);
    addRow(customer, u"B"_s, u"12寸"_s, -2);
    // Read before the attempt, because a refused save must not use up a number.
    const qint64 before = counter();
    try {
        // Deduction is switched on, so the unchanged balance below proves that the refusal comes
        // before it.
        save(u"2024050001"_s, false, true);
        FAIL() << "saved a list with nothing to deliver";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"送货数量不能为零!"_s);
        EXPECT_EQ(e.caption(), u"信息"_s);
    }
    EXPECT_EQ(count(u"shd"_s), 0);
    EXPECT_EQ(count(u"shdsp"_s), 0);
    EXPECT_EQ(counter(), before);
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0) << "no deduction without a note";
    // The same check can be called without saving and refuses the same list.
    EXPECT_THROW(DeliveryNotes(db()).requireDeliverableRows(customer), UserError);
}

TEST_F(DeliveryNotesTest, HeaderHoldsEveryFieldAndTheTotalOfAllRows)
{
    addCustomer(customer);
    const qint64 kept = addRow(customer, u"A"_s, u"10寸"_s, 2); // 4 × 2 = 8
    addRow(customer, u"B"_s, u"12寸"_s, 0);                     // 0
    addRow(customer, u"C"_s, u"16寸"_s, -1, 1.0, 1.0, 0.25);    // -2.25, a return
    // The first flag makes a save teach the catalogue, the second makes it clear the customer's
    // list; both are off so that neither blurs this test.
    setFlags(false, false);

    const DeliveryNotes::SaveResult r = save(u"2024050001"_s);
    EXPECT_EQ(r.number, u"2024050001"_s);
    // One line is copied, yet the total covers all three rows: 8 + 0 - 2.25 = 5.75. The lines of a
    // note therefore need not add up to its total.
    EXPECT_EQ(r.lines, 1);
    EXPECT_DOUBLE_EQ(r.total, 5.75);
    EXPECT_EQ(r.nextNumber, u"2024050002"_s);

    QSqlQuery q = db().exec(SqlText(u"SELECT * FROM shd"_s));
    ASSERT_TRUE(q.next());
    auto field = [&](const char *name) { return q.value(QString::fromUtf8(name)); };
    EXPECT_EQ(field("送货单号").toString(), u"2024050001"_s);
    EXPECT_EQ(field("客户名称").toString(), customer);
    EXPECT_EQ(field("送货地址").toString(), u"深圳市福田区深南大道 1 号"_s);
    EXPECT_EQ(field("联系电话").toString(), u"0755-1234"_s);
    EXPECT_EQ(field("送货车牌").toString(), u"粤B12345"_s);
    EXPECT_EQ(field("开单人员").toString(), u"小王"_s);
    EXPECT_EQ(field("发货方式").toString(), u"送货"_s);
    EXPECT_EQ(field("收款方式").toString(), u"月结"_s);
    EXPECT_EQ(field("业务员").toString(), u"老李"_s);
    EXPECT_EQ(field("客户编号").toString(), u"K001"_s);
    EXPECT_EQ(field("备注").toString(), u"请当面点清 50% \"加急\""_s);
    EXPECT_EQ(field("录入人员").toString(), u"B"_s);
    EXPECT_EQ(field("录入时间").toString(), u"2024-05-07 10:20:30"_s);
    // The two date columns differ in kind: 日期 holds the chosen delivery date as text, 日期2 the day
    // of saving as a date.
    EXPECT_EQ(field("日期").toString(), deliveryDate) << "the delivery date chosen on the page";
    EXPECT_EQ(field("日期2").toDate(), QDate(2024, 5, 7)) << "the day of saving";
    EXPECT_DOUBLE_EQ(field("预存金额").toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(field("总金额").toDouble(), 5.75) << "negative rows lower the total";
    EXPECT_EQ(field("大写金额").toString(), u"人民币伍圆柒角伍分"_s);
    EXPECT_EQ(field("状态").toString(), u"未打印"_s);
    // Ends the active result set before further statements are run.
    q.finish();

    QSqlQuery line = db().exec(SqlText(u"SELECT * FROM shdsp"_s));
    ASSERT_TRUE(line.next());
    // The line takes over the key of its cust_sp row instead of getting a new one, so a line can
    // be traced back to the list row it came from.
    EXPECT_EQ(line.value(u"id"_s).toLongLong(), kept) << "a line keeps its list row's key";
    EXPECT_EQ(line.value(u"送货单号"_s).toString(), u"2024050001"_s);
    EXPECT_EQ(line.value(u"规格型号"_s).toString(), u"A"_s);
    EXPECT_EQ(line.value(u"类别"_s).toString(), u"10寸"_s);
    EXPECT_EQ(line.value(u"商品编号"_s).toString(), u"P-A"_s);
    EXPECT_DOUBLE_EQ(line.value(u"数量"_s).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(line.value(u"散数"_s).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(line.value(u"散数单价"_s).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(line.value(u"金额"_s).toDouble(), 8.0);
    EXPECT_EQ(line.value(u"客户名称"_s).toString(), customer);
    // These columns are not carried over from the list and stay NULL in the line.
    for (const QString &notCopied : {u"条码"_s, u"其它1"_s, u"其它3"_s, u"psid"_s})
        EXPECT_TRUE(line.value(notCopied).isNull()) << notCopied.toStdString();
    EXPECT_FALSE(line.next()) << "rows of quantity 0 or less are not copied";
    line.finish();

    EXPECT_EQ(count(u"cust_sp"_s), 3) << "the list stays without 是否删除";
}

TEST_F(DeliveryNotesTest, PrintedStateAndAnEmptyPrepaidBox)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 1);
    // The last argument is the text of the prepaid box. Left empty it is stored as NULL, so the
    // note does not claim a balance of 0.
    save(u"2024050001"_s, true, false, u""_s);
    EXPECT_EQ(value(u"SELECT \"状态\" FROM shd"_s).toString(), u"已打印"_s);
    EXPECT_TRUE(value(u"SELECT \"预存金额\" FROM shd"_s).isNull()) << "an empty box stores no balance";
}

TEST_F(DeliveryNotesTest, ClearingTheListDeletesUndeliveredRowsToo)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    addRow(customer, u"B"_s, u"12寸"_s, 0);
    addRow(u"别的客户"_s, u"A"_s, u"10寸"_s, 3);
    setFlags(false, true);
    save(u"2024050001"_s);
    // The row with quantity 0 does not become a line, but it is deleted from the list together
    // with the delivered one.
    EXPECT_EQ(count(u"shdsp"_s), 1);
    EXPECT_EQ(count(u"cust_sp"_s, u"\"客户名称\" = :n"_s, {{u"n"_s, customer}}), 0);
    EXPECT_EQ(count(u"cust_sp"_s), 1) << "another customer's list is untouched";
}

TEST_F(DeliveryNotesTest, CatalogueLearnsNewCombinationsOnce)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 2, 1.5, 2.0, 0.5);
    addRow(customer, u"B"_s, u"12寸"_s, 0); // not delivered, still learnt
    addRow(customer, u""_s, u"16寸"_s, 1);  // no specification: matches nothing
    setFlags(true, false);

    save(u"2024050001"_s);
    // The list was not cleared, so the second save meets the same three rows again. A and B must
    // be recognised as known this time.
    save(u"2024050002"_s);

    // A combination counts as known when specification, size and customer name all match; the same
    // goods for another customer would be a different entry.
    const QString where = u"\"规格型号\" = :xh AND \"出片尺寸\" = :cc AND \"名称\" = :mc"_s;
    EXPECT_EQ(count(u"sp"_s, where, {{u"xh"_s, u"A"_s}, {u"cc"_s, u"10寸"_s}, {u"mc"_s, customer}}), 1);
    EXPECT_EQ(count(u"sp"_s, where, {{u"xh"_s, u"B"_s}, {u"cc"_s, u"12寸"_s}, {u"mc"_s, customer}}), 1);
    EXPECT_EQ(count(u"sp"_s, u"\"出片尺寸\" = :cc"_s, {{u"cc"_s, u"16寸"_s}}), 2)
        << "a row without specification is appended at every save";

    // Checks which fee lands where: the row's 散数 becomes 出片费, 售价 becomes 制作费 and 散数单价 becomes 设计费,
    // the reverse of filling a row from the catalogue.
    QSqlQuery q =
        db().exec(SqlText(u"SELECT \"商品编号\", \"出片费\", \"制作费\", \"设计费\" FROM sp WHERE "_s
                          u"\"规格型号\" = 'A'"_s));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"P-A"_s);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.5);
}

TEST_F(DeliveryNotesTest, EmptyOrUsedNumberIsRefusedWithTheNextFreeOne)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 1);
    save(u"2024050001"_s);
    const qint64 before = counter();

    struct Case {
        QString number;
        QString message;
    };
    // Blanks alone count as an empty number. All three cases suggest 0002, since 0001 was saved
    // above.
    const Case cases[] = {
        {u""_s, u"送货单号不能为空，请使用新的送货单号: 2024050002"_s},
        {u"   "_s, u"送货单号不能为空，请使用新的送货单号: 2024050002"_s},
        {u"2024050001"_s, u"送货单号已存在，请使用新的送货单号: 2024050002"_s},
    };
    for (const Case &c : cases) {
        // Step 0 runs the header check alone, step 1 the full save. Both must refuse with the same
        // message and suggestion, so a number cannot pass the check and then fail for a different
        // stated reason.
        for (int step = 0; step < 2; ++step) {
            try {
                if (step == 0)
                    DeliveryNotes(db()).checkHeader(header(c.number), now.date());
                else
                    save(c.number);
                ADD_FAILURE() << "accepted " << c.number.toStdString();
            } catch (const NumberTakenError &e) {
                EXPECT_EQ(e.message(), c.message);
                EXPECT_EQ(e.caption(), u"信息"_s);
                EXPECT_EQ(e.suggestion(), u"2024050002"_s);
            }
        }
    }
    EXPECT_EQ(count(u"shd"_s), 1);
    EXPECT_EQ(count(u"shdsp"_s), 1);
    // Offering a number in a refusal does not reserve it: after six refusals the counter is where
    // it was.
    EXPECT_EQ(counter(), before);
}

TEST_F(DeliveryNotesTest, SuggestionSkipsNumbersSavedOnOtherDays)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 1);
    // Notes delivered on other days are invisible to the counter's re-alignment.
    for (const QString &n : {u"2024050002"_s, u"2024050003"_s})
        db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"日期\") VALUES (:n, '2024年05月01日')"_s)
                      .bind(u"n"_s, n));
    save(u"2024050001"_s);
    // After 0001 the counter would go on to 0002. That number and 0003 are found taken, so the
    // search moves up to 0004.
    EXPECT_EQ(DeliveryNotes(db()).nextFreeNumber(now.date()), u"2024050004"_s);
    try {
        save(u"2024050003"_s);
        FAIL();
    } catch (const NumberTakenError &e) {
        EXPECT_EQ(e.suggestion(), u"2024050004"_s);
    }
}

TEST_F(DeliveryNotesTest, FreeNumberPassesLongRunsOfTakenNumbers)
{
    // The first gap above a sequence, across the change from four digits to five; numbers that
    // only look alike take nothing, and the number being saved counts as taken.
    const auto take = [&](const QString &number) {
        db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"日期\") VALUES (:n, '2024年05月01日')"_s)
                      .bind(u"n"_s, number));
    };
    struct Case {
        // Each pair is one run of stored numbers with both ends included; {1, 1500} followed by
        // {1502, 1600} leaves 1501 as the gap.
        QList<std::pair<int, int>> runs; // sequences taken, inclusive
        QStringList lookalikes;
        // The search begins above this sequence, so 9989 means that 9990 is the first candidate.
        qint64 from;
        // A number treated as taken although it is not in the table, as the one being saved would
        // be.
        QString taken;
        QString expected;
    };
    // In the third case 9990 to 10002 are stored and 10003 is the number being saved, which leaves
    // 10004. In the fourth, the lookalikes include 20240500004, whose sequence equals 4 as a
    // number but is written with five digits; it must not block 2024050004.
    const QList<Case> cases = {
        {{{1, 1500}, {1502, 1600}}, {}, 1, {}, u"2024051501"_s},
        {{{1, 9999}}, {}, 0, {}, u"20240510000"_s},
        {{{9990, 9999}, {10000, 10002}}, {}, 9989, u"20240510003"_s, u"20240510004"_s},
        {{{1, 3}},
         {u"2024050004X"_s, u"202405 005"_s, u"20240500004"_s, u"2024050+04"_s},
         1,
         {},
         u"2024050004"_s},
        {{}, {}, 41, u"2024050042"_s, u"2024050043"_s},
    };
    for (const Case &c : cases) {
        // The cases share one table, so the numbers of the previous case are removed first.
        db().exec(SqlText(u"DELETE FROM shd"_s));
        // Up to 9,999 inserts share one transaction here instead of being committed one by one.
        velmora::data::Database::Transaction tx(db());
        for (const auto &[from, to] : c.runs)
            for (int n = from; n <= to; ++n)
                take(u"202405"_s + velmora::core::sequenceText(n));
        for (const QString &n : c.lookalikes)
            take(n);
        tx.commit();
        EXPECT_EQ(DeliveryNotes(db()).firstFreeAfter(u"202405"_s, c.from, c.taken), c.expected)
            << c.expected.toStdString();
    }
}

TEST_F(DeliveryNotesTest, NumberThatWouldStopTodaysNumberingIsRefused)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 1);
    // Delivered today, the highest number of the day would be one the counter cannot read on.
    auto h = header(u"特急-A"_s);
    // The date is set to today on purpose: the rule concerns numbers that would take part in
    // finding the day's highest number.
    h.dateText = velmora::core::deliveryDateText(now.date());
    for (int step = 0; step < 2; ++step) {
        try {
            if (step == 0)
                DeliveryNotes(db()).checkHeader(h, now.date());
            else
                DeliveryNotes(db()).save(h, customer, false, session(), now);
            ADD_FAILURE() << "accepted at step " << step;
        } catch (const NumberTakenError &e) {
            EXPECT_EQ(
                e.message(),
                u"送货单号“特急-A”的最后四位不是数字，保存后无法推算下一个送货单号，请使用新的送货单号: 2024050001"_s);
            // Nothing has been saved yet, so the suggestion is the first number of the month.
            EXPECT_EQ(e.suggestion(), u"2024050001"_s);
        }
    }
    EXPECT_EQ(count(u"shd"_s), 0);
    // Delivered on another day it does not take part in the re-alignment: kept as typed.
    EXPECT_EQ(save(u"特急-A"_s).nextNumber, u"2024050002"_s);
}

TEST_F(DeliveryNotesTest, TooLongTextsAndABadPrepaidBoxAreRefusedBeforeWriting)
{
    addCustomer(customer);
    addRow(customer, u"A"_s, u"10寸"_s, 1);
    // Takes the header by value and requires both entry points to refuse it, the save as well as
    // the check made on its own.
    auto refused = [&](velmora::delivery::DeliveryListHeader h) {
        EXPECT_THROW(DeliveryNotes(db()).save(h, customer, false, session(), now), UserError);
        EXPECT_THROW(DeliveryNotes(db()).checkHeader(h, now.date()), UserError);
    };
    auto h = header(u"2024050001"_s);
    h.noteNumber = QString(51, u'9');
    refused(h);
    // Each case starts from a fresh valid header, so the one altered field must be the cause of
    // the refusal.
    h = header(u"2024050001"_s);
    h.plate = QString(300, u'粤');
    refused(h);
    h = header(u"2024050001"_s, u"五百"_s);
    refused(h);
    EXPECT_EQ(count(u"shd"_s), 0);
}

TEST_F(DeliveryNotesTest, DeductionIsMadeWithTheNote)
{
    addCustomer(customer, 500.0);
    addCustomer(customer, 80.0);             // a second row of the same name gets the same balance
    addRow(customer, u"A"_s, u"10寸"_s, 2);  // 8
    addRow(customer, u"B"_s, u"10寸"_s, -1); // -4
    // The total is 8 - 4 = 4, and the box says 300, so both customer rows become 296. The balances
    // stored before, 500 and 80, do not enter the calculation.
    save(u"2024050001"_s, true, true, u"300"_s);
    EXPECT_EQ(count(u"cust"_s, u"\"预存金额\" = 296"_s), 2) << "the box's number minus the total of all rows";
    EXPECT_DOUBLE_EQ(value(u"SELECT \"预存金额\" FROM shd"_s).toDouble(), 300.0)
        << "the note keeps the balance shown before the deduction";
}

TEST_F(DeliveryNotesTest, FailureMidwayLeavesNoHalfNote)
{
    addCustomer(customer, 500.0);
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    // Both flags are on, so the save has to reach the catalogue step and would clear the list
    // afterwards if it got through.
    setFlags(true, true);
    // The catalogue is gone: the maintenance after header, lines, deduction and counter fails.
    db().exec(SqlText(u"DROP TABLE sp"_s));
    const qint64 before = counter();
    // The failure arrives as a DbError, not as a message for the user. Deduction was requested, so
    // the 500 below shows that a balance already changed was put back with the rest.
    EXPECT_THROW(save(u"2024050001"_s, true, true), velmora::data::DbError);
    EXPECT_EQ(count(u"shd"_s), 0);
    EXPECT_EQ(count(u"shdsp"_s), 0);
    EXPECT_EQ(counter(), before);
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0);
    EXPECT_EQ(count(u"cust_sp"_s), 1);
}

TEST_F(DeliveryNotesTest, ANumberStoredElsewhereMeanwhileIsRefusedAndNothingWritten)
{
    // A writer that does not wait for the counter row stores the number while this save runs:
    // the unique index refuses the second note, and none of it is written.
    addCustomer(customer, 500.0);
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    {
        // The other writer inserts the same number directly, without going through DeliveryNotes
        // or touching the counter.
        velmora::test::HeldWrite other(store(), {u"INSERT INTO shd (\"送货单号\") VALUES ('2024050001')"_s});
        try {
            save(u"2024050001"_s, false, true);
            ADD_FAILURE() << "saved a number twice";
        } catch (const NumberTakenError &e) {
            // The refusal by the index reaches the caller as the same error, text and suggestion
            // as a number found taken by the ordinary check.
            EXPECT_EQ(e.message(), u"送货单号已存在，请使用新的送货单号: 2024050002"_s);
            EXPECT_EQ(e.suggestion(), u"2024050002"_s);
        }
        // Waits for the other writer before looking at the tables; its empty error text shows that
        // its own insert went through.
        other.join();
        EXPECT_EQ(other.error(), std::string());
    }
    // The one note present is the other writer's. The missing lines, the full balance and the
    // remaining list row show that this save left nothing.
    EXPECT_EQ(count(u"shd"_s), 1);
    EXPECT_EQ(count(u"shdsp"_s), 0);
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0);
    EXPECT_EQ(count(u"cust_sp"_s), 1);
    EXPECT_EQ(velmora::data::Numbering(db()).offerNoteNumber(now.date()), u"2024050002"_s);
}

TEST_F(DeliveryNotesTest, SavedNoteReadsBackForPrintingAgain)
{
    addCustomer(customer);
    // B is added before A, so an order by specification would turn the lines around; the order by
    // id keeps them as entered.
    addRow(customer, u"B"_s, u"12寸"_s, 1);
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    save(u"2024050001"_s);
    const auto note = DeliveryNotes(db()).savedNote(u"2024050001"_s);
    EXPECT_EQ(note.mode, u"s"_s);
    EXPECT_EQ(note.number, u"2024050001"_s);
    EXPECT_EQ(note.dateText, deliveryDate);
    // Written for the total of both rows, 1 × 4 + 2 × 4 = 12.
    EXPECT_EQ(note.capitals, u"人民币壹拾贰圆整"_s);
    EXPECT_EQ(note.header.value(u"送货车牌"_s).toString(), u"粤B12345"_s);
    // Stops the test on a wrong count, because the next line reads the first element.
    ASSERT_EQ(note.lines.size(), 2);
    EXPECT_EQ(note.lines[0].value(u"规格型号"_s).toString(), u"B"_s) << "lines in the order of id";
    // An unknown number is reported as a UserError instead of returning an empty note.
    EXPECT_THROW(DeliveryNotes(db()).savedNote(u"nope"_s), UserError);
}

} // namespace
