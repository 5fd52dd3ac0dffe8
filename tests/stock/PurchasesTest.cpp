// Purchases: the line amount, the product entry box, posting into stock (once, whole or not
// at all, also from two workstations at the same moment), copying, deleting and the smart
// query, on both engines.
#include "stock/Purchases.h"

#include "core/UserError.h"
#include "data/Database.h"
#include "support/HeldWrite.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <atomic>
#include <latch>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::stock::PurchaseHeader;
using velmora::stock::PurchaseLine;
using velmora::stock::Purchases;
using Kind = velmora::stock::Purchases::Entry::Kind;

namespace {

// An invalid variant marks a column to be left empty; product() turns it into a typed null.
QVariant none()
{
    return QVariant();
}

// Gives each test a store with three products and the Purchases object under test, and runs on the
// engine the parameter selects.
class PurchasesTest : public velmora::test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        m_purchases = std::make_unique<Purchases>(db());
        // P1 is the product with a known stock of 10 and a discount. P2 and P20 start with empty
        // stock, and their codes overlap, which the matching test relies on.
        product(u"P1"_s, u"水晶相册"_s, 5.0, 90.0, 10.0);
        product(u"P2"_s, u"木纹相框"_s, 2.5, none(), none());
        product(u"P20"_s, u"相册内页"_s, 1.0, none(), none());
    }

    void product(const QString &code, const QString &name, const QVariant &price, const QVariant &discount,
                 const QVariant &stock, const QString &pinyin = {})
    {
        // Missing values are bound as nulls of the column's type, not as invalid variants, so an
        // empty price, discount or stock is stored as null and not as 0.
        db().exec(
            SqlText(
                u"INSERT INTO sp (\"商品编号\", \"名称\", \"进价\", \"折扣\", \"库存\", \"单位\", \"拼音码\")"_s)
                .add(u" VALUES (:c, :n, :p, :d, :k, :u, :py)"_s)
                .bind(u"c"_s, code)
                .bind(u"n"_s, name)
                .bind(u"p"_s, price.isValid() ? price : QVariant(QMetaType::fromType<double>()))
                .bind(u"d"_s, discount.isValid() ? discount : QVariant(QMetaType::fromType<double>()))
                .bind(u"k"_s, stock.isValid() ? stock : QVariant(QMetaType::fromType<double>()))
                .bind(u"u"_s, u"本"_s)
                .bind(u"py"_s,
                      pinyin.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(pinyin)));
    }

    // 库存 of a product; invalid when empty.
    QVariant stock(const QString &code)
    {
        // An unknown product also gives a null, so the result does not tell a missing product from
        // one with empty stock.
        return db().scalar(SqlText(u"SELECT \"库存\" FROM sp WHERE \"商品编号\" = :c"_s).bind(u"c"_s, code));
    }

    // Has no ID, so storeLine adds it as a new line. A line read back from lines() carries its ID
    // and is updated in place.
    PurchaseLine line(const QString &code, const QVariant &quantity, const QVariant &price = {},
                      const QVariant &discount = {})
    {
        return {{u"商品编号"_s, code}, {u"数量"_s, quantity}, {u"进价"_s, price}, {u"折扣"_s, discount}};
    }

    // A stored open document with the given lines.
    PurchaseHeader document(const QVector<PurchaseLine> &lines)
    {
        // The date gives the number its month, so documents made here are numbered JH202603 and
        // onward.
        PurchaseHeader h = m_purchases->create(QDate(2026, 3, 5), u"A"_s);
        // Taken by value: storeLine gets a copy to work on, and the caller's list stays as it was.
        for (PurchaseLine l : lines)
            m_purchases->storeLine(h.rid, l);
        return h;
    }

    // Turns a refusal into its message so a test can compare it in one line. An empty result means
    // nothing was refused; an exception of another type passes through and fails the test.
    QString refusal(const std::function<void()> &fn)
    {
        try {
            fn();
        } catch (const UserError &e) {
            return e.message();
        }
        return {};
    }

    Purchases &purchases() { return *m_purchases; }

  private:
    std::unique_ptr<Purchases> m_purchases;
};

TEST(PurchaseLineAmount, FollowsQuantityPriceAndDiscountUnrounded)
{
    // The amount is quantity × price × discount / 100. The sixth row gives 3 × 0.333 × 0.333 =
    // 0.332667, where rounding to the fen would give 0.33.
    struct Case {
        QVariant quantity, price, discount;
        double amount;
    };
    const QVector<Case> cases{
        {10.0, 5.0, 90.0, 45.0},         // a discount is the percentage paid
        {10.0, 5.0, QVariant(), 50.0},   // empty: no discount
        {10.0, 5.0, 0.0, 0.0},           // zero: nothing paid
        {-5.0, 2.0, QVariant(), -10.0},  // corrections go negative
        {QVariant(), 5.0, 90.0, 0.0},    // empty quantity counts 0
        {3.0, 0.333, 33.3, 0.332667},    // not rounded to the fen
        {u"2"_s, u"1.5"_s, u"50"_s, 1.5} // typed text reads as numbers
    };
    for (const Case &c : cases) {
        const PurchaseLine l{{u"数量"_s, c.quantity}, {u"进价"_s, c.price}, {u"折扣"_s, c.discount}};
        // The tolerance covers floating point error only; an amount rounded to two places would
        // miss it by far.
        EXPECT_NEAR(Purchases::lineAmount(l), c.amount, 1e-12)
            << c.quantity.toString().toStdString() << " x " << c.price.toString().toStdString();
    }
}

TEST(PurchaseLineAmount, EditedRefusesTextAndFollowsChanges)
{
    PurchaseLine l{{u"数量"_s, 10.0}, {u"进价"_s, 5.0}};
    // The discount arrives as text, as it would from an edit field. edited() turns the named
    // column into a number and works out the amount again: 10 × 5 × 90 / 100 = 45.
    l.insert(u"折扣"_s, u"90"_s);
    l = Purchases::edited(l, u"折扣"_s);
    EXPECT_EQ(l.value(u"折扣"_s), 90.0);
    EXPECT_EQ(l.value(u"金额"_s).toDouble(), 45.0);

    // The refused text stays in this copy, because edited() returns its result and throws before
    // returning one; the next insert replaces it.
    l.insert(u"数量"_s, u"abc"_s);
    try {
        Purchases::edited(l, u"数量"_s);
        FAIL() << "text taken as a quantity";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"数量必须是数字!"_s);
    }
    // A proper number can still be refused for its size.
    l.insert(u"数量"_s, 1e12);
    EXPECT_THROW(Purchases::edited(l, u"数量"_s), UserError);
    l.insert(u"备注"_s, QString(101, u'x'));
    EXPECT_THROW(Purchases::edited(l, u"备注"_s), UserError);
}

TEST_P(PurchasesTest, ScanningTheSameCodeTwiceCountsTwo)
{
    const PurchaseHeader h = purchases().create(QDate(2026, 3, 5), u"A"_s);
    // Blanks around a scanned code are ignored: this finds P1.
    const auto first = purchases().enterProduct(h.rid, u"  P1 "_s);
    EXPECT_EQ(first.kind, Kind::Added);
    QVector<PurchaseLine> lines = purchases().lines(h.number);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(u"名称"_s), u"水晶相册"_s);
    EXPECT_EQ(lines[0].value(u"单位"_s), u"本"_s);
    EXPECT_EQ(lines[0].value(u"数量"_s), 1.0);
    // The catalogue holds a discount of 90 for P1, but the new line takes none of it: 1 × 5 = 5,
    // and the discount column stays empty.
    EXPECT_EQ(lines[0].value(u"金额"_s), 5.0); // a scan counts at the price
    EXPECT_FALSE(lines[0].value(u"折扣"_s).isValid());

    // With a discount typed on the line, the second scan follows it.
    lines[0].insert(u"折扣"_s, 90.0);
    // The line was read from the store and has its ID, so this changes it and adds no second one.
    purchases().storeLine(h.rid, lines[0]);
    const auto second = purchases().enterProduct(h.rid, u"P1"_s);
    EXPECT_EQ(second.kind, Kind::Incremented);
    EXPECT_EQ(second.lineId, first.lineId);
    lines = purchases().lines(h.number);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(u"数量"_s), 2.0);
    // The amount is worked out again from the line's own discount: 2 × 5 × 90 / 100 = 9.
    EXPECT_DOUBLE_EQ(lines[0].value(u"金额"_s).toDouble(), 9.0);
}

TEST_P(PurchasesTest, UnknownCodeBecomesALineOfItsOwn)
{
    const PurchaseHeader h = purchases().create(QDate(2026, 3, 5), u"A"_s);
    EXPECT_EQ(purchases().enterProduct(h.rid, u"X-9"_s).kind, Kind::Added);
    // The second entry finds the line by its code, though the catalogue has no such product to
    // find.
    EXPECT_EQ(purchases().enterProduct(h.rid, u"X-9"_s).kind, Kind::Incremented);
    const QVector<PurchaseLine> lines = purchases().lines(h.number);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(u"商品编号"_s), u"X-9"_s);
    EXPECT_FALSE(lines[0].value(u"名称"_s).isValid());
    EXPECT_EQ(lines[0].value(u"数量"_s), 2.0);

    // A code longer than its column is refused before anything is stored.
    const QString tooLong(200, u'7');
    // The message gives both the limit and the length typed, and the line count below shows that
    // nothing was stored.
    EXPECT_EQ(refusal([&] { purchases().enterProduct(h.rid, tooLong); }),
              u"商品编号最多只能输入50个字符,现在是200个字符。"_s);
    EXPECT_EQ(purchases().lines(h.number).size(), 1);
}

TEST_P(PurchasesTest, SeveralMatchesAddNothingAndAnExactCodeWins)
{
    // Two names beginning with 100, one of them followed by a percent sign, to tell a literal
    // match from an SQL wildcard.
    product(u"Q"_s, u"100%纯棉"_s, 1.0, none(), none());
    product(u"R"_s, u"100元卡"_s, 1.0, none(), none());
    const PurchaseHeader h = purchases().create(QDate(2026, 3, 5), u"A"_s);
    // 相册 is part of the names of P1 and P20, so the choice is left to the user and the document
    // stays empty.
    EXPECT_EQ(purchases().enterProduct(h.rid, u"相册"_s).kind, Kind::Several);
    EXPECT_TRUE(purchases().lines(h.number).isEmpty());

    // P2 is also part of P20's code; the exact code names it.
    EXPECT_EQ(purchases().enterProduct(h.rid, u"P2"_s).kind, Kind::Added);
    // "%" matches itself: one product, not both names starting with 100.
    EXPECT_EQ(purchases().enterProduct(h.rid, u"100%"_s).kind, Kind::Added);
    const QVector<PurchaseLine> lines = purchases().lines(h.number);
    ASSERT_EQ(lines.size(), 2);
    // Lines come back in the order they were entered.
    EXPECT_EQ(lines[0].value(u"商品编号"_s), u"P2"_s);
    EXPECT_EQ(lines[1].value(u"商品编号"_s), u"Q"_s);

    // The product picked for the several matches is entered like a single one.
    const QVariantMap picked{{u"商品编号"_s, u"P20"_s}, {u"名称"_s, u"相册内页"_s}, {u"进价"_s, 1.0}};
    // This is the second half of the Several case: the caller passes the chosen catalogue row, and
    // entering it again raises the quantity as a scan would.
    EXPECT_EQ(purchases().addProduct(h.rid, picked).kind, Kind::Added);
    EXPECT_EQ(purchases().addProduct(h.rid, picked).kind, Kind::Incremented);
}

TEST_P(PurchasesTest, PostingAddsEveryStoredQuantityOnce)
{
    // P1 ends at 10 - 5 + 2 = 7 and P2 at 0 + 3 = 3. The line with an unknown code must neither
    // fail the posting nor create a product.
    const PurchaseHeader h = document({
        line(u"P1"_s, -5.0, 5.0),     // stock 10 goes down
        line(u"P2"_s, 3.0, 2.5),      // empty stock counts 0
        line(u"NOPE"_s, 4.0),         // not in the catalogue: nothing
        line(u"P1"_s, 2.0, 5.0),      // a product on two lines gets both
        line(u"P20"_s, QVariant(), 1) // an empty quantity adds nothing
    });
    purchases().post(h.rid);
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 7.0);
    EXPECT_EQ(stock(u"P2"_s).toDouble(), 3.0);
    // Stays empty and does not become 0: a line without a quantity leaves the stock column
    // untouched.
    EXPECT_TRUE(stock(u"P20"_s).isNull());
    EXPECT_TRUE(stock(u"NOPE"_s).isNull());
    EXPECT_TRUE(purchases().header(h.rid)->isPosted());

    // Twice: refused, stock changed once.
    EXPECT_EQ(refusal([&] { purchases().post(h.rid); }), Purchases::AlreadyPosted);
    // Read again after the refusal, since a second posting that changed stock before refusing
    // would give 4.
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 7.0);
    // A posted document takes no more products and no changes.
    EXPECT_EQ(refusal([&] { purchases().enterProduct(h.rid, u"P1"_s); }), Purchases::PostedNoEntry);
    // Read back with its ID, so this tries to change a stored line. It has a different message
    // from entering a product.
    PurchaseLine l = purchases().lines(h.number).first();
    l.insert(u"数量"_s, 100.0);
    EXPECT_EQ(refusal([&] { purchases().storeLine(h.rid, l); }), Purchases::PostedNoChange);
}

TEST_P(PurchasesTest, PostingThatFailsChangesNothing)
{
    // P1 comes before the failing P2, so its stock change is the one that has to be undone.
    const PurchaseHeader h = document({line(u"P1"_s, 4.0), line(u"P2"_s, 3.0)});
    // The second line's stock update fails, as a full disk or a lost server would.
    if (engine() == velmora::test::Engine::Sqlite) {
        // RAISE(ABORT) undoes just the failing statement in SQLite and leaves the transaction
        // open, so the earlier changes are undone only if the posting rolls back.
        db().exec(SqlText(u"CREATE TRIGGER fail_p2 BEFORE UPDATE ON sp WHEN NEW.\"商品编号\" = 'P2' "
                          u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
    } else {
        // PostgreSQL triggers call a function, so the failure needs a function and a trigger here.
        db().exec(SqlText(u"CREATE FUNCTION fail_p2() RETURNS trigger LANGUAGE plpgsql AS "
                          u"$$ BEGIN RAISE EXCEPTION 'disk full'; END $$"_s));
        db().exec(SqlText(u"CREATE TRIGGER fail_p2 BEFORE UPDATE ON sp FOR EACH ROW "
                          u"WHEN (NEW.\"商品编号\" = 'P2') EXECUTE FUNCTION fail_p2()"_s));
    }
    // A failing store surfaces as DbError, apart from the UserError used for refusals.
    EXPECT_THROW(purchases().post(h.rid), velmora::data::DbError);
    EXPECT_FALSE(purchases().header(h.rid)->isPosted());
    // With the posted mark still unset and P1 at 10, neither part of the posting was kept.
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 10.0);

    // PostgreSQL wants the table named when a trigger is dropped; SQLite does not accept it.
    db().exec(SqlText(engine() == velmora::test::Engine::Sqlite ? u"DROP TRIGGER fail_p2"_s
                                                                : u"DROP TRIGGER fail_p2 ON sp"_s));
    // The same document posts once the cause is gone, so the failed attempt left nothing in the
    // way: 10 + 4 = 14 and 0 + 3 = 3.
    purchases().post(h.rid);
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 14.0);
    EXPECT_EQ(stock(u"P2"_s).toDouble(), 3.0);
}

TEST_P(PurchasesTest, TwoWorkstationsPostingAtOnceChangeStockOnce)
{
    const PurchaseHeader h = document({line(u"P1"_s, 6.0), line(u"P2"_s, 1.0)});
    for (int round = 0; round < 3; ++round) {
        // The first round posts the original. Later rounds post a copy, which is open again
        // although its source is posted, with the same quantities.
        const PurchaseHeader doc = round == 0 ? h : purchases().copy(h.rid, QDate(2026, 3, 6), u"A"_s);
        // Atomic because both threads count into them.
        std::atomic<int> posted{0}, refused{0}, failed{0};
        std::latch start(2);
        auto workstation = [&] {
            try {
                // Opened inside the thread, as a Qt SQL connection belongs to the thread that
                // opened it, and a workstation has a connection of its own.
                auto other = velmora::data::Database::open(store().settings());
                Purchases p(*other);
                // Holds both threads until both connections are open, so the two postings really
                // compete and do not run one after the other.
                start.arrive_and_wait();
                p.post(doc.rid);
                ++posted;
            } catch (const UserError &e) {
                (e.message() == Purchases::AlreadyPosted ? refused : failed)++;
            } catch (...) {
                ++failed;
            }
        };
        std::thread a(workstation), b(workstation);
        a.join();
        b.join();
        // One posting wins and the other is told the document is already posted. A lock or busy
        // error counts as failed, so it cannot pass for a refusal.
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(failed, 0);
    }
    // Three rounds of 6 on top of 10 make 28. A document counted twice would show as 6 too many.
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 10.0 + 3 * 6.0);
    EXPECT_EQ(stock(u"P2"_s).toDouble(), 3.0);
}

TEST_P(PurchasesTest, WorkstationsPostingSharedProductsInOppositeOrdersAllPost)
{
    // Each document holds the same products, half of them in the opposite order: posted in line
    // order, two workstations would each lock a product the other waits for.
    constexpr int workstations = 4;
    constexpr int postsEach = 20;
    const QStringList codes{u"P1"_s, u"P2"_s, u"P20"_s};
    std::vector<std::vector<qint64>> documents(workstations);
    for (int w = 0; w < workstations; ++w) {
        for (int i = 0; i < postsEach; ++i) {
            QVector<PurchaseLine> lines;
            // For an even w + i the lines are P1 × 1, P2 × 2, P20 × 3; for an odd one P20 × 1, P2
            // × 2, P1 × 3. Neighbouring workstations therefore run in opposite orders at the same
            // step.
            for (int c = 0; c < codes.size(); ++c)
                lines.append(line(codes.at((w + i) % 2 ? codes.size() - 1 - c : c), 1.0 + c));
            // Documents are stored from the main thread before the others start, so the threads do
            // nothing but post.
            documents[w].push_back(document(lines).rid);
        }
    }
    // Sized in advance with one element per thread, so the threads write to separate strings and
    // need no lock.
    std::vector<std::string> errors(workstations);
    std::latch start(workstations);
    std::vector<std::thread> threads;
    for (int w = 0; w < workstations; ++w) {
        // w is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, w] {
            try {
                // Declared outside the inner try so the connection lives on through the posting
                // loop.
                std::unique_ptr<velmora::data::Database> mine;
                try {
                    mine = store().openAnother();
                } catch (...) {
                    // A thread that fails to connect still counts down; otherwise the others would
                    // wait at the latch without end.
                    start.count_down();
                    throw;
                }
                start.arrive_and_wait();
                Purchases p(*mine);
                for (const qint64 rid : documents[w])
                    p.post(rid);
            } catch (const velmora::data::DbError &e) {
                errors[w] = e.message().toStdString();
            } catch (const UserError &e) {
                errors[w] = e.message().toStdString();
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int w = 0; w < workstations; ++w)
        EXPECT_EQ(errors[w], std::string()) << "workstation " << w;
    // Each document adds 1 to one end product, 2 to P2 and 3 to the other end: half each way.
    constexpr int posts = workstations * postsEach;
    // 80 postings, 40 in each order: P1 gains 40 × (1 + 3) = 160 and ends at 170, while P2 and P20
    // reach 160 from empty stock. A lost update would leave less.
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 10.0 + posts / 2 * (1.0 + 3.0));
    EXPECT_EQ(stock(u"P2"_s).toDouble(), posts * 2.0);
    EXPECT_EQ(stock(u"P20"_s).toDouble(), posts / 2 * (1.0 + 3.0));
}

TEST_P(PurchasesTest, CopyOfAPostedDocumentIsAnOpenCorrection)
{
    PurchaseHeader h = document({line(u"P1"_s, 2.0, 5.0, 90.0), line(u"P2"_s, 1.0, 2.5)});
    h.warehouse = u"一号仓"_s;
    h.supplier = u"华光纸业"_s;
    // Stored before posting, so the copy below has header fields to take over.
    purchases().saveHeader(h);
    purchases().post(h.rid);

    const PurchaseHeader c = purchases().copy(h.rid, QDate(2026, 4, 1), u"B"_s);
    EXPECT_NE(c.number, h.number);
    // The number follows the month of the copy's date, not that of the source.
    EXPECT_TRUE(c.number.startsWith(u"JH202604"_s));
    // Read from the store, so the checks cover what was saved and not just the header copy()
    // returned.
    const PurchaseHeader stored = *purchases().header(c.rid);
    EXPECT_FALSE(stored.isPosted());
    EXPECT_EQ(stored.date, QDate(2026, 4, 1));
    EXPECT_EQ(stored.warehouse, u"一号仓"_s);
    EXPECT_EQ(stored.supplier, u"华光纸业"_s);
    EXPECT_EQ(stored.operatorName, u"B"_s);
    const QVector<PurchaseLine> from = purchases().lines(h.number);
    QVector<PurchaseLine> copied = purchases().lines(c.number);
    ASSERT_EQ(copied.size(), 2);
    for (int i = 0; i < 2; ++i) {
        PurchaseLine a = from[i], b = copied[i];
        // The line's ID and document number have to differ; with both removed the rest must be
        // equal, amount and discount included.
        a.remove(u"ID"_s), a.remove(u"单据编号"_s), b.remove(u"ID"_s), b.remove(u"单据编号"_s);
        EXPECT_EQ(a, b);
    }
    // The correction goes negative and posts.
    copied[0].insert(u"数量"_s, -2.0);
    // The copy posts -2 against the +2 of the original, which brings P1 back to 10.
    purchases().storeLine(c.rid, copied[0]);
    purchases().post(c.rid);
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 10.0);
}

TEST_P(PurchasesTest, DeletingRefusesPostedDocumentsAndLeavesStock)
{
    const PurchaseHeader posted = document({line(u"P1"_s, 1.0)});
    purchases().post(posted.rid);
    // checkRemovable gives the same refusal as remove without deleting, so a caller can ask
    // beforehand.
    EXPECT_EQ(refusal([&] { purchases().checkRemovable(posted.rid); }), Purchases::PostedNoDelete);
    EXPECT_EQ(refusal([&] { purchases().remove(posted.rid); }), Purchases::PostedNoDelete);
    const qint64 lineId = purchases().lines(posted.number).first().value(u"ID"_s).toLongLong();
    EXPECT_EQ(refusal([&] { purchases().removeLine(posted.rid, lineId); }), Purchases::PostedNoLineDelete);
    // The refusals above must have left the line in place.
    EXPECT_EQ(purchases().lines(posted.number).size(), 1);

    const PurchaseHeader open = document({line(u"P1"_s, 5.0), line(u"P2"_s, 1.0)});
    purchases().removeLine(open.rid, purchases().lines(open.number).first().value(u"ID"_s).toLongLong());
    EXPECT_EQ(purchases().lines(open.number).size(), 1);
    purchases().remove(open.rid);
    EXPECT_FALSE(purchases().header(open.rid));
    EXPECT_TRUE(purchases().lines(open.number).isEmpty());
    // 10 plus the 1 that was posted. The open document's 5 never reached stock, so deleting it
    // takes nothing back.
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 11.0);
    // Deleting a missing document is no error, while the operations in the next test report it as
    // gone.
    EXPECT_NO_THROW(purchases().remove(open.rid)); // already gone
}

TEST_P(PurchasesTest, ADocumentDeletedElsewhereIsNamedClearly)
{
    const PurchaseHeader h = document({line(u"P1"_s, 1.0)});
    // A second connection to the same store acts as the other workstation, so this side's header
    // is out of date without knowing it.
    auto other = store().openAnother();
    Purchases(*other).remove(h.rid);
    PurchaseLine l = line(u"P2"_s, 1.0);
    // Storing, entering, posting, saving and copying give the same message, so none of them may
    // succeed silently or recreate the document.
    EXPECT_EQ(refusal([&] { purchases().storeLine(h.rid, l); }), Purchases::GoneMessage);
    EXPECT_EQ(refusal([&] { purchases().enterProduct(h.rid, u"P1"_s); }), Purchases::GoneMessage);
    EXPECT_EQ(refusal([&] { purchases().post(h.rid); }), Purchases::GoneMessage);
    EXPECT_EQ(refusal([&] { purchases().saveHeader(h); }), Purchases::GoneMessage);
    EXPECT_EQ(refusal([&] { purchases().copy(h.rid, QDate(2026, 3, 5), u"A"_s); }), Purchases::GoneMessage);
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 10.0);
}

TEST_P(PurchasesTest, RenumberingTakesTheLinesAlong)
{
    PurchaseHeader h = document({line(u"P1"_s, 1.0)});
    const PurchaseHeader other = purchases().create(QDate(2026, 3, 5), u"A"_s);
    // Takes a number in use by another document. The refused number remains in h, which is why it
    // is set anew before each attempt.
    h.number = other.number;
    EXPECT_EQ(refusal([&] { purchases().saveHeader(h); }), Purchases::NumberTaken);
    // Blanks alone count as an empty number.
    h.number = u"  "_s;
    EXPECT_EQ(refusal([&] { purchases().saveHeader(h); }), Purchases::EmptyNumber);
    h.number = u"JH-OWN-1"_s;
    purchases().saveHeader(h);
    // Lines belong to a document through its number, so renumbering has to move them too. The
    // posting below shows they are found under the new number: 10 + 1 = 11.
    EXPECT_EQ(purchases().lines(u"JH-OWN-1"_s).size(), 1);
    purchases().post(h.rid);
    EXPECT_EQ(stock(u"P1"_s).toDouble(), 11.0);
}

TEST_P(PurchasesTest, ANumberStoredElsewhereMeanwhileIsRefusedOrPassed)
{
    // Another workstation stores numbers while this one renumbers and begins a document: its
    // rows are not seen by the checks, and the unique index meets them.
    PurchaseHeader h = document({line(u"P1"_s, 1.0)});
    // Kept because h.number is overwritten below, while the store must still hold this one.
    const QString own = h.number;
    {
        velmora::test::HeldWrite other(store(), {u"INSERT INTO purM (\"单据编号\") VALUES ('JH-RACE')"_s});
        h.number = u"JH-RACE"_s;
        // The same message as for a number seen by the check, although here the clash shows only
        // at the unique index.
        EXPECT_EQ(refusal([&] { purchases().saveHeader(h); }), Purchases::NumberTaken);
        // The other write has to be finished before its error is read, and before the store is
        // checked below.
        other.join();
        EXPECT_EQ(other.error(), std::string());
    }
    // Header and line are still under the old number, so the refused renumbering was undone as a
    // whole.
    EXPECT_EQ(purchases().header(h.rid)->number, own);
    EXPECT_EQ(purchases().lines(own).size(), 1);
    EXPECT_TRUE(purchases().lines(u"JH-RACE"_s).isEmpty());

    // The number create would hand out next is stored meanwhile: it takes the one after.
    {
        // The document above took the first number of March 2026, so 0002 is next. create must go
        // on to 0003 and not report the clash.
        velmora::test::HeldWrite other(store(),
                                       {u"INSERT INTO purM (\"单据编号\") VALUES ('JH2026030002')"_s});
        EXPECT_EQ(purchases().create(QDate(2026, 3, 5), u"A"_s).number, u"JH2026030003"_s);
        other.join();
        EXPECT_EQ(other.error(), std::string());
    }
}

TEST_P(PurchasesTest, SmartQueryMatchesQuotesAndPercentLiterally)
{
    const QStringList suppliers{u"O'Brien"_s, u"100%纸业"_s, u"100元店"_s};
    // The suppliers hold a quote, which could end an SQL string, and a percent sign, a wildcard of
    // LIKE; the third shares the 100 with the second.
    for (const QString &s : suppliers) {
        PurchaseHeader h = purchases().create(QDate(2026, 3, 5), u"A"_s);
        h.supplier = s;
        purchases().saveHeader(h);
    }
    auto suppliersOf = [&](const QString &text) {
        QStringList found;
        for (const PurchaseHeader &h : purchases().headers(text))
            found << h.supplier;
        return found;
    };
    EXPECT_EQ(suppliersOf(u"'"_s), QStringList{u"O'Brien"_s});
    EXPECT_EQ(suppliersOf(u"%"_s), QStringList{u"100%纸业"_s});
    // The underscore is also a LIKE wildcard for one character. Taken literally it occurs in none
    // of the documents.
    EXPECT_EQ(suppliersOf(u"_"_s), QStringList());
    EXPECT_EQ(suppliersOf(u""_s), suppliers);          // by number: the order they were made
    EXPECT_EQ(suppliersOf(u"2026-03-05"_s).size(), 3); // the date as text
    EXPECT_EQ(suppliersOf(u"JH202603"_s).size(), 3);

    // Pages by key: the rest after the first, nothing after the last.
    const QVector<PurchaseHeader> all = purchases().headers({});
    // The header passed marks where the page begins and is itself left out: after the first of
    // three, two remain, and after the last, none.
    const QVector<PurchaseHeader> rest = purchases().headers({}, &all[0], 10);
    ASSERT_EQ(rest.size(), 2);
    EXPECT_EQ(rest[0].rid, all[1].rid);
    EXPECT_TRUE(purchases().headers({}, &all[2], 10).isEmpty());
    QStringList picks = purchases().suppliers();
    // Both lists are sorted, so the test checks which suppliers are offered and not their order.
    picks.sort();
    QStringList expected = suppliers;
    expected.sort();
    EXPECT_EQ(picks, expected);
}

// Without this line the TEST_P cases would have no engine to run on. The two PurchaseLineAmount
// tests need no store and stand outside it.
VELMORA_INSTANTIATE_ENGINES(PurchasesTest);

} // namespace
