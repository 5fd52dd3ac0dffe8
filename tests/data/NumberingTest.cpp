// Delivery-note and purchase numbers: periods, sequence texts, re-alignment with the
// documents saved today, failures that store nothing, and two writers at once.
#include "data/Numbering.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <latch>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Database;
using velmora::data::DbError;
using velmora::data::Numbering;
using velmora::data::SqlText;

namespace {

const QString monthly = u"每月从1开始"_s;
const QString daily = u"每天从1开始"_s;
const QString custom = u"自定格式"_s;

class NumberingTest : public velmora::test::DbEngineTest {
  protected:
    void setCompany(const QString &monthDay, const QString &customFormat = {})
    {
        db().exec(SqlText(u"UPDATE \"销货单位\" SET \"月天格式\" = :m, \"自定格式\" = :c"_s)
                      .bind(u"m"_s, monthDay)
                      .bind(u"c"_s, customFormat));
    }
    void setNoteCounter(const QString &key, qint64 n)
    {
        db().exec(SqlText(u"UPDATE djno SET \"送货单日期\" = :k, \"送货单号\" = :n"_s)
                      .bind(u"k"_s, key)
                      .bind(u"n"_s, n));
    }
    void setPurchaseCounter(const QString &key, qint64 n)
    {
        db().exec(SqlText(u"UPDATE djno SET \"进仓单日期\" = :k, \"进仓单号\" = :n"_s)
                      .bind(u"k"_s, key)
                      .bind(u"n"_s, n));
    }
    // The whole djno row as text, to show that a failure stored nothing.
    QString djnoRow()
    {
        QSqlQuery q =
            db().exec(u"SELECT \"送货单日期\", \"送货单号\", \"进仓单日期\", \"进仓单号\" FROM djno"_s);
        q.next();
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()}
            .join(u'|');
    }
    qint64 noteCounter() { return db().scalar(SqlText(u"SELECT \"送货单号\" FROM djno"_s)).toLongLong(); }
    // A saved note delivered on `delivered`.
    void saveNote(const QString &number, const QDate &delivered)
    {
        db().exec(
            SqlText(
                u"INSERT INTO shd (\"送货单号\", \"日期\", \"日期2\", \"状态\") VALUES (:no, :rq, :rq2, '未打印')"_s)
                .bind(u"no"_s, number)
                .bind(u"rq"_s, delivered.toString(u"yyyy年MM月dd日"_s))
                .bind(u"rq2"_s, db().dialect().dateValue(delivered)));
    }
    void savePurchase(const QString &number, const QDate &dated)
    {
        db().exec(SqlText(u"INSERT INTO purM (\"单据编号\", \"日期\") VALUES (:no, :d)"_s)
                      .bind(u"no"_s, number)
                      .bind(u"d"_s, db().dialect().dateValue(dated)));
    }
    Numbering numbering() { return Numbering(db()); }
};

const QDate may3(2024, 5, 3);

TEST_P(NumberingTest, FreshDatabaseOffersTheFirstNumberOfTheMonth)
{
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"2024050001"_s);
    // Offering again uses nothing up.
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"2024050001"_s);
    EXPECT_EQ(numbering().advanceNoteCounter(may3), u"2024050002"_s);
    EXPECT_EQ(djnoRow(), u"202405|2||1"_s);
}

TEST_P(NumberingTest, MonthlyFormatRestartsOnTheFirstOfTheMonth)
{
    setNoteCounter(u"202404"_s, 321);
    EXPECT_EQ(numbering().offerNoteNumber(QDate(2024, 4, 30)), u"2024040321"_s);
    EXPECT_EQ(numbering().offerNoteNumber(QDate(2024, 5, 1)), u"2024050001"_s);
    EXPECT_EQ(noteCounter(), 1);
}

TEST_P(NumberingTest, DailyFormatHoldsTheDay)
{
    setCompany(daily);
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"202405030001"_s);
    EXPECT_EQ(numbering().advanceNoteCounter(may3), u"202405030002"_s);
    EXPECT_EQ(numbering().offerNoteNumber(may3.addDays(1)), u"202405040001"_s);
}

TEST_P(NumberingTest, CustomFormatRunsAcrossDaysUntilItsTextChanges)
{
    setCompany(custom, u"A-"_s);
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"A-0001"_s);
    EXPECT_EQ(numbering().advanceNoteCounter(may3), u"A-0002"_s);
    EXPECT_EQ(numbering().advanceNoteCounter(QDate(2024, 6, 17)), u"A-0003"_s);
    EXPECT_EQ(numbering().offerNoteNumber(QDate(2025, 1, 1)), u"A-0003"_s);
    setCompany(custom, u"B-"_s);
    EXPECT_EQ(numbering().offerNoteNumber(QDate(2025, 1, 1)), u"B-0001"_s);
    // An unknown or empty setting also means the custom text.
    EXPECT_EQ(numbering().offerNoteNumber(may3, QString(), u"B-"_s), u"B-0001"_s);
    EXPECT_EQ(numbering().offerNoteNumber(may3, u" 每月从1开始 "_s, u"B-"_s), u"2024050001"_s);
}

TEST_P(NumberingTest, SwitchingTheModeOffersTheNextFreeNumber)
{
    // Notes of the custom prefix were saved earlier; the shop switched to monthly numbering
    // and back again: the number offered is past the saved ones, not 0001 again.
    setCompany(custom, u"A-"_s);
    saveNote(u"A-0001"_s, may3.addDays(-20));
    saveNote(u"A-0002"_s, may3.addDays(-20));
    saveNote(u"A-00X3"_s, may3.addDays(-20)); // not a sequence: ignored
    setNoteCounter(u"202405"_s, 7);
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"A-0003"_s);
    EXPECT_EQ(noteCounter(), 3);
    EXPECT_EQ(numbering().advanceNoteCounter(may3), u"A-0004"_s);

    // Within a period, a counter reset by hand to a number taken earlier moves on as well.
    saveNote(u"A-0004"_s, may3.addDays(-1));
    setNoteCounter(u"A-"_s, 4);
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"A-0005"_s);
}

TEST_P(NumberingTest, SequenceTextWidths)
{
    const QList<std::pair<qint64, QString>> cases = {
        {7, u"2024050007"_s}, {999, u"2024050999"_s}, {1000, u"2024051000"_s}, {10000, u"20240510000"_s}};
    for (const auto &[counter, offer] : cases) {
        setNoteCounter(u"202405"_s, counter);
        EXPECT_EQ(numbering().offerNoteNumber(may3), offer) << counter;
    }
}

TEST_P(NumberingTest, PastTheTenThousandthNumberTheNextIsFreeAndAboveTheHighest)
{
    // As text "…9999" sorts above "…10000", and "10000" ends in "0000": both once handed out a
    // number that was taken. Taken numbers ahead of the counter, dated other days, are passed too.
    const QDate today(2027, 5, 20);
    setNoteCounter(u"202705"_s, 9999);
    setPurchaseCounter(u"202705"_s, 9998);
    for (const QString &n : {u"2027059998"_s, u"2027059999"_s, u"20270510000"_s}) {
        saveNote(n, today);
        savePurchase(u"JH"_s + n, today);
    }
    EXPECT_EQ(numbering().offerNoteNumber(today), u"20270510001"_s);
    EXPECT_EQ(numbering().startPurchaseNumber(today), u"JH20270510001"_s);

    for (const QString &n : {u"20270510001"_s, u"20270510002"_s, u"20270510007"_s}) {
        saveNote(n, today.addDays(-1));
        savePurchase(u"JH"_s + n, today.addDays(-1));
    }
    EXPECT_EQ(numbering().offerNoteNumber(today), u"20270510008"_s);
    EXPECT_EQ(noteCounter(), 10008);
    EXPECT_EQ(numbering().startPurchaseNumber(today), u"JH20270510008"_s);
    // Begun and not saved: given back on the same day.
    EXPECT_EQ(numbering().startPurchaseNumber(today), u"JH20270510008"_s);
    EXPECT_EQ(djnoRow(), u"202705|10008|202705|10008"_s);
}

TEST_P(NumberingTest, ANewMonthsFirstPurchaseNumberIsFreeToo)
{
    // The counter still on April, a purchase of May typed by hand earlier.
    setPurchaseCounter(u"202404"_s, 12);
    savePurchase(u"JH2024050001"_s, QDate(2024, 4, 30));
    EXPECT_EQ(numbering().startPurchaseNumber(may3), u"JH2024050002"_s);
    EXPECT_EQ(djnoRow(), u"|1|202405|2"_s);
}

TEST_P(NumberingTest, DailyNumbersUnderTheMonthlyPrefixAreNoPartOfItsSequence)
{
    // Switched from daily to monthly numbering on the 17th: the day's daily numbers start with
    // the monthly prefix too, and would read as sequence 170002.
    saveNote(u"202405170001"_s, QDate(2024, 5, 17));
    saveNote(u"202405170002"_s, QDate(2024, 5, 17));
    setNoteCounter(u"20240517"_s, 3);
    EXPECT_EQ(numbering().offerNoteNumber(QDate(2024, 5, 17)), u"2024050001"_s);
    saveNote(u"2024050001"_s, QDate(2024, 5, 17));
    EXPECT_EQ(numbering().advanceNoteCounter(QDate(2024, 5, 17)), u"2024050002"_s);
}

TEST_P(NumberingTest, CounterFollowsTheHighestNoteDeliveredToday)
{
    setNoteCounter(u"202405"_s, 3);
    saveNote(u"2024050004"_s, may3);
    saveNote(u"2024050005"_s, may3);
    saveNote(u"2024050009"_s, may3.addDays(-1)); // another day does not count
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"2024050006"_s);
    EXPECT_EQ(noteCounter(), 6);
}

TEST_P(NumberingTest, OverwrittenNumberLeavesTheCounterAndIsFollowedNextTime)
{
    EXPECT_EQ(numbering().offerNoteNumber(may3), u"2024050001"_s);
    saveNote(u"2024050008"_s, may3); // the user typed another number over the offer
    EXPECT_EQ(noteCounter(), 1);
    EXPECT_EQ(numbering().advanceNoteCounter(may3), u"2024050009"_s);
    EXPECT_EQ(noteCounter(), 9);
}

TEST_P(NumberingTest, PurchaseNumbersRestartMonthlyAndComeBackOnTheSameDay)
{
    EXPECT_EQ(numbering().startPurchaseNumber(may3), u"JH2024050001"_s);
    savePurchase(u"JH2024050001"_s, may3);
    EXPECT_EQ(numbering().startPurchaseNumber(may3), u"JH2024050002"_s);
    // The second purchase was begun but not saved: the next start gives its number back.
    EXPECT_EQ(numbering().startPurchaseNumber(may3), u"JH2024050002"_s);
    // Without purchases dated today the counter simply moves on.
    EXPECT_EQ(numbering().startPurchaseNumber(may3.addDays(1)), u"JH2024050003"_s);
    EXPECT_EQ(numbering().startPurchaseNumber(QDate(2024, 6, 1)), u"JH2024060001"_s);
    // Purchases never touch the note counter.
    EXPECT_EQ(noteCounter(), 1);
}

TEST_P(NumberingTest, MalformedHighestNumberFailsAndStoresNothing)
{
    for (const QString &bad : {u"A12"_s, u"2024-05-0X"_s, u""_s}) {
        SCOPED_TRACE(bad.toStdString());
        db().exec(u"DELETE FROM shd"_s);
        db().exec(u"DELETE FROM purM"_s);
        setNoteCounter(u"202405"_s, 3);
        setPurchaseCounter(u"202405"_s, 3);
        saveNote(bad, may3);
        savePurchase(u"JH"_s + bad, may3);
        const QString before = djnoRow();
        EXPECT_THROW(numbering().offerNoteNumber(may3), DbError);
        EXPECT_THROW(numbering().advanceNoteCounter(may3), DbError);
        EXPECT_THROW(numbering().startPurchaseNumber(may3), DbError);
        EXPECT_EQ(djnoRow(), before);
    }
}

TEST_P(NumberingTest, MissingRowOrEmptyCounterFails)
{
    db().exec(u"UPDATE djno SET \"送货单号\" = NULL, \"送货单日期\" = '202405'"_s);
    EXPECT_THROW(numbering().offerNoteNumber(may3), DbError);
    EXPECT_THROW(numbering().advanceNoteCounter(may3), DbError);
    db().exec(u"DELETE FROM djno"_s);
    EXPECT_THROW(numbering().offerNoteNumber(may3), DbError);
    EXPECT_THROW(numbering().startPurchaseNumber(may3), DbError);
}

TEST_P(NumberingTest, TwoWritersNeverInterleave)
{
    // Each writer is another connection, as another copy of the program would be. Every
    // counter step is a read-modify-write; interleaved, steps would be lost or repeated.
    constexpr int writers = 3;
    constexpr int steps = 25;
    numbering().offerNoteNumber(QDate::currentDate());
    std::vector<QStringList> notes(writers), purchases(writers);
    std::vector<std::string> errors(writers);
    std::vector<std::thread> threads;
    const auto settings = store().settings();
    std::latch ready(writers); // all connections open before anyone starts
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            try {
                std::unique_ptr<Database> mine;
                try {
                    mine = Database::open(settings);
                } catch (...) {
                    ready.count_down();
                    throw;
                }
                ready.arrive_and_wait();
                Numbering n(*mine);
                const QDate today = QDate::currentDate();
                for (int i = 0; i < steps; ++i) {
                    notes[w] << n.advanceNoteCounter(today);
                    purchases[w] << n.startPurchaseNumber(today);
                }
            } catch (const DbError &e) {
                errors[w] = e.message().toStdString();
            }
        });
    }
    for (auto &t : threads)
        t.join();
    QSet<QString> allNotes, allPurchases;
    for (int w = 0; w < writers; ++w) {
        EXPECT_EQ(errors[w], std::string());
        for (const QString &n : notes[w])
            allNotes.insert(n);
        for (const QString &p : purchases[w])
            allPurchases.insert(p);
    }
    EXPECT_EQ(allNotes.size(), writers * steps);
    EXPECT_EQ(allPurchases.size(), writers * steps);
    EXPECT_EQ(noteCounter(), 1 + writers * steps);
}

VELMORA_INSTANTIATE_ENGINES(NumberingTest);

} // namespace
