// Invoice records: totals and unit-price rules, saving header and lines as one, copy,
// delete, search and the buyer/seller particulars, on both engines.
#include "invoice/Invoices.h"

#include "core/UserError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::invoice::InvoiceHeader;
using velmora::invoice::InvoiceLine;
using velmora::invoice::Invoices;

namespace {

// Sets just the name and the two fields that totals() adds up; a test that needs a rate or 其它4
// inserts it afterwards.
InvoiceLine line(const QString &name, double amount, double tax)
{
    return {{u"货物应税名称"_s, name}, {u"金额"_s, amount}, {u"税额"_s, tax}};
}

// Turns a refusal into its message, so tests can compare texts. An empty result means nothing was
// refused; an exception of another type is not caught and fails the test.
QString refusal(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const UserError &e) {
        return e.message();
    }
    return {};
}

TEST(InvoiceRules, TotalsAreAmountsPlusTaxesRoundedToTheFen)
{
    struct Case {
        QVector<InvoiceLine> lines;
        double figures;
        QString capitals;
    };
    // The first case adds amounts and taxes of both lines, 100 + 17 + 200 + 34 = 351. The last
    // gives 1200.5 + 156.065 = 1356.565, which goes down to 1356.56 because 6 is even. No lines at
    // all still give a written zero.
    const Case cases[] = {
        {{line(u"a"_s, 100, 17), line(u"b"_s, 200, 34)}, 351, u"叁佰伍拾壹圆整"_s},
        {{}, 0, u"零圆整"_s},
        // Empty amounts count nothing; a half fen goes to the even fen.
        {{InvoiceLine{{u"金额"_s, QVariant()}}, line(u"c"_s, 0.125, 0)}, 0.12, u"壹角贰分"_s},
        {{line(u"d"_s, 1200.5, 156.065)}, 1356.56, u"壹仟叁佰伍拾陆圆伍角陆分"_s},
    };
    for (const Case &c : cases) {
        const auto t = Invoices::totals(c.lines);
        EXPECT_DOUBLE_EQ(t.figures, c.figures);
        EXPECT_EQ(t.capitals, c.capitals);
    }
}

// The price is the inclusive price divided by 1 + rate / 100 and rounded to seven decimals, as in
// 113 / 1.13 = 100 or 1 / 1.06 = 0.9433962.
TEST(InvoiceRules, UnitPriceFromTheTaxInclusivePrice)
{
    struct Case {
        double inclusive;
        // No rate and a rate of zero differ: without a rate 17 is taken, so 117 gives 100, while a
        // rate of 0 leaves 50 at 50.
        std::optional<double> rate;
        double price;
    };
    const Case cases[] = {
        {117, std::nullopt, 100},
        {1, std::nullopt, 0.8547009},
        {113, 13.0, 100},
        {106, 6.0, 100},
        {1, 13.0, 0.8849558},
        {1, 6.0, 0.9433962},
        {50, 0.0, 50}, // a zero rate is a rate:
                       // nothing to take off
        {-117, std::nullopt, -100},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(Invoices::unitPrice(c.inclusive, c.rate), c.price) << c.inclusive;

    // The price follows a change of 其它4, with the line's rate, and a change of the rate
    // while 其它4 is filled; without 其它4 a rate leaves the price typed.
    InvoiceLine l{{u"税率"_s, 13.0}, {u"单价"_s, 7.0}};
    // The value goes in as text, the way it would be typed; it must be read as a number, and 226 /
    // 1.13 = 200 replaces the old price of 7.
    l.insert(u"其它4"_s, u"226"_s);
    // edited() has to be told which field changed, since that decides whether the price is worked
    // out again, and its result must be assigned back.
    l = Invoices::edited(l, u"其它4"_s);
    EXPECT_DOUBLE_EQ(l.value(u"单价"_s).toDouble(), 200);
    EXPECT_DOUBLE_EQ(l.value(u"其它4"_s).toDouble(), 226);
    // With 其它4 still at 226 the new rate gives 226 / 1.06 = 213.2075472.
    l.insert(u"税率"_s, 6.0);
    l = Invoices::edited(l, u"税率"_s);
    EXPECT_DOUBLE_EQ(l.value(u"单价"_s).toDouble(), 213.2075472);
    // With 其它4 gone there is nothing to work the price out from, so it stays at the last value
    // even though the rate goes back to 13.
    l.remove(u"其它4"_s);
    l.insert(u"税率"_s, 13.0);
    l = Invoices::edited(l, u"税率"_s);
    EXPECT_DOUBLE_EQ(l.value(u"单价"_s).toDouble(), 213.2075472);
}

TEST(InvoiceRules, BadInputIsRefusedWithItsReason)
{
    const QString longName(300, u'名');
    struct Case {
        QString field;
        QVariant value;
        QString message;
    };
    // The name is 251 characters long, one over its limit, and the message quotes both the limit
    // and the actual length.
    const Case lineCases[] = {
        {u"税率"_s, -5.0, Invoices::RateRange},
        {u"税率"_s, 1000.0, Invoices::RateRange},
        {u"数量"_s, u"abc"_s, u"数量必须是数字!"_s},
        {u"金额"_s, 1e13, Invoices::OutOfRange},
        {u"货物应税名称"_s, QString(251, u'货'), u"货物应税名称最多只能输入250个字符,现在是251个字符。"_s},
    };
    for (const Case &c : lineCases) {
        // The line holds nothing but the field under test, so the message can't come from another
        // check.
        InvoiceLine l{{c.field, c.value}};
        EXPECT_EQ(refusal([&] { Invoices::edited(l, c.field); }), c.message) << c.field.toStdString();
    }
    // Both 0 and 100 are accepted as rates, so the refusals above must not creep into this range.
    for (const double ok : {0.0, 100.0, 13.0}) {
        InvoiceLine l{{u"税率"_s, ok}};
        EXPECT_EQ(refusal([&] { Invoices::edited(l, u"税率"_s); }), QString());
    }

    InvoiceHeader h = Invoices::newHeader();
    h.insert(u"购货单位名称"_s, longName);
    EXPECT_EQ(refusal([&] { Invoices::checkHeader(h); }),
              u"购货单位名称最多只能输入255个字符,现在是300个字符。"_s);
    // A month 13, a word, and 29 February in a year that is not a leap year: the date has to
    // exist, not merely look like one.
    for (const QString &bad : {u"2024-13-01"_s, u"昨天"_s, u"2023-02-29"_s})
        EXPECT_EQ(refusal([&] { Invoices::parseDate(bad); }), Invoices::BadDate) << bad.toStdString();
    // The Chinese form is accepted too, with month and day of a single digit.
    EXPECT_EQ(Invoices::parseDate(u"2024年5月3日"_s), QDate(2024, 5, 3));
    // Blank input is no error but gives an invalid QDate, which callers have to expect as "no
    // date".
    EXPECT_FALSE(Invoices::parseDate(u"  "_s).isValid());
    // An invoice number is a text: letters are kept as typed.
    h = Invoices::newHeader();
    // Starts from a new header, as the old one still has the name that is too long and would be
    // refused for that.
    h.insert(u"发票号码"_s, u"No.A-0012"_s);
    EXPECT_EQ(refusal([&] { Invoices::checkHeader(h); }), QString());
}

// Fixture for the tests on stored invoices. Its helpers go through Invoices itself, except
// count(), which asks the tables directly and so also sees lines whose header is gone.
class InvoicesTest : public velmora::test::DbEngineTest {
  protected:
    // The service is made when the test's database is ready and released in TearDownStore, so no
    // test inherits one from another.
    void SetUpStore() override { m_invoices = std::make_unique<Invoices>(db()); }
    void TearDownStore() override { m_invoices.reset(); }

    Invoices &inv() { return *m_invoices; }

    // Saves a new invoice and returns its id, which save() writes into the header it is given. The
    // lines are taken by value because save() fills in their ids too.
    qint64 stored(const QString &number, QVector<InvoiceLine> lines = {}, const QString &buyer = {})
    {
        InvoiceHeader h = Invoices::newHeader();
        h.insert(u"发票号码"_s, number);
        h.insert(u"开票日期"_s, QDate(2024, 5, 3));
        h.insert(u"购货单位名称"_s, buyer);
        inv().save(h, lines);
        return h.value(u"cid"_s).toLongLong();
    }

    // The table name becomes part of the SQL text unquoted, so pass only fixed plain names such as
    // title and detail.
    qint64 count(const QString &table)
    {
        return db().scalar(SqlText(u"SELECT COUNT(*) FROM "_s + table)).toLongLong();
    }

    // Keeps the order of list(), so comparing the result checks the sorting along with the
    // matches.
    QStringList numbers(const QString &search)
    {
        QStringList result;
        for (const InvoiceHeader &h : inv().list(search))
            result << h.value(u"发票号码"_s).toString();
        return result;
    }

  private:
    std::unique_ptr<Invoices> m_invoices;
};

TEST_P(InvoicesTest, SaveWritesHeaderLinesAndTotalsAndReadsThemBack)
{
    InvoiceHeader h = Invoices::newHeader();
    h.insert(u"发票号码"_s, u"04512087"_s);
    h.insert(u"开票日期"_s, QDate(2024, 5, 3));
    h.insert(u"密码1"_s, u"<3*8+/-12>"_s);
    QVector<InvoiceLine> lines{line(u"写真"_s, 100, 17), line(u"展板"_s, 200, 34)};
    // Only the second line gets a rate and 其它4, so the read back covers lines with and without
    // these fields; 234 is its amount plus tax.
    lines[1].insert(u"税率"_s, 17.0);
    lines[1].insert(u"其它4"_s, 234.0);
    // save() works on the caller's objects: afterwards the header has its id and total, and each
    // line its own id and the id of the invoice.
    inv().save(h, lines);

    const qint64 cid = h.value(u"cid"_s).toLongLong();
    ASSERT_GT(cid, 0);
    EXPECT_DOUBLE_EQ(h.value(u"小写金额"_s).toDouble(), 351);
    for (const InvoiceLine &l : lines) {
        EXPECT_GT(l.value(u"id"_s).toLongLong(), 0);
        EXPECT_EQ(l.value(u"cid"_s).toLongLong(), cid);
    }

    const auto back = inv().header(cid);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value(u"发票号码"_s).toString(), u"04512087"_s);
    EXPECT_EQ(back->value(u"开票日期"_s).toDate(), QDate(2024, 5, 3));
    // newHeader() puts a single blank into the remark, and it must survive storing unchanged,
    // because the empty search finds an otherwise empty invoice by it.
    EXPECT_EQ(back->value(u"备注"_s).toString(), u" "_s);
    EXPECT_EQ(back->value(u"密码5"_s).toString(), Invoices::CipherVersion);
    EXPECT_EQ(back->value(u"密码1"_s).toString(), u"<3*8+/-12>"_s);
    EXPECT_EQ(back->value(u"大写金额"_s).toString(), u"叁佰伍拾壹圆整"_s);
    EXPECT_FALSE(back->value(u"是否收款"_s).toBool());
    const QVector<InvoiceLine> read = inv().lines(cid);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].value(u"货物应税名称"_s).toString(), u"写真"_s);
    EXPECT_DOUBLE_EQ(read[1].value(u"其它4"_s).toDouble(), 234);
    EXPECT_DOUBLE_EQ(read[1].value(u"税额"_s).toDouble(), 34);

    // Edit a line, add one, remove one, mark paid: one save.
    QVector<InvoiceLine> next = read;
    next[0].insert(u"金额"_s, 300.0);
    // The id has to be taken before the line leaves the vector, since save() is told by id which
    // stored lines to delete.
    const qint64 removed = next[1].value(u"id"_s).toLongLong();
    next.removeAt(1);
    next.append(line(u"安装"_s, 10, 1.3));
    h.insert(u"是否收款"_s, true);
    // The header already has its id, so this save updates the stored invoice instead of making a
    // second one.
    inv().save(h, next, {removed});
    EXPECT_EQ(h.value(u"cid"_s).toLongLong(), cid);
    const QVector<InvoiceLine> after = inv().lines(cid);
    ASSERT_EQ(after.size(), 2);
    EXPECT_DOUBLE_EQ(after[0].value(u"金额"_s).toDouble(), 300);
    EXPECT_EQ(after[1].value(u"货物应税名称"_s).toString(), u"安装"_s);
    // The total follows the new set of lines: 300 + 17 + 10 + 1.3 = 328.3.
    EXPECT_DOUBLE_EQ(inv().header(cid)->value(u"小写金额"_s).toDouble(), 328.3);
    EXPECT_TRUE(inv().header(cid)->value(u"是否收款"_s).toBool());
}

TEST_P(InvoicesTest, ARefusedSaveWritesNothing)
{
    // A bad line after good ones: neither the new header nor any line is stored.
    InvoiceHeader h = Invoices::newHeader();
    // The first line is good and the second has a rate out of range, so a save that wrote line by
    // line before checking would leave something in the tables.
    QVector<InvoiceLine> lines{line(u"写真"_s, 100, 17), InvoiceLine{{u"税率"_s, 1000.0}}};
    EXPECT_THROW(inv().save(h, lines), UserError);
    EXPECT_EQ(count(u"title"_s), 0);
    EXPECT_EQ(count(u"detail"_s), 0);
    // The caller's header must not keep an id for an invoice that was never stored, or the next
    // save would take it for an existing one.
    EXPECT_EQ(h.value(u"cid"_s).toLongLong(), 0);

    // A stored invoice keeps its lines when a save is refused; one deleted meanwhile is
    // refused, not written again.
    const qint64 cid = stored(u"1"_s, {line(u"a"_s, 1, 0)});
    InvoiceHeader current = *inv().header(cid);
    QVector<InvoiceLine> mine = inv().lines(cid);
    current.insert(u"销货单位名称"_s, QString(300, u'x'));
    // This save also asks to delete the only line. The refusal comes from the long seller name,
    // and the line must still be there afterwards.
    EXPECT_THROW(inv().save(current, mine, {mine[0].value(u"id"_s).toLongLong()}), UserError);
    EXPECT_EQ(inv().lines(cid).size(), 1);
    inv().remove(cid);
    // The name is made valid again, so the only reason left to refuse the save is that the invoice
    // no longer exists.
    current.insert(u"销货单位名称"_s, u"ok"_s);
    try {
        inv().save(current, mine);
        ADD_FAILURE() << "saved a deleted invoice";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), Invoices::GoneMessage);
    }
    EXPECT_EQ(count(u"title"_s), 0);
    EXPECT_EQ(count(u"detail"_s), 0);
}

// 10000 lines of 0.01 + 0.01 add up to 200. The name of the last line shows that the end of the
// list was stored and the order kept.
TEST_P(InvoicesTest, ALongSalesListIsStoredWhole)
{
    QVector<InvoiceLine> lines;
    for (int i = 0; i < 10000; ++i)
        lines.append(line(QString::number(i), 0.01, 0.01));
    InvoiceHeader h = Invoices::newHeader();
    inv().save(h, lines);
    const qint64 cid = h.value(u"cid"_s).toLongLong();
    EXPECT_DOUBLE_EQ(inv().header(cid)->value(u"小写金额"_s).toDouble(), 200);
    const QVector<InvoiceLine> read = inv().lines(cid);
    ASSERT_EQ(read.size(), 10000);
    EXPECT_EQ(read.last().value(u"货物应税名称"_s).toString(), u"9999"_s);
}

TEST_P(InvoicesTest, CopyMakesANewUnpaidInvoiceOfTodayWithoutNumber)
{
    const qint64 cid =
        stored(u"04512087"_s, {line(u"写真"_s, 100, 17), line(u"展板"_s, 200, 34)}, u"明德中学"_s);
    InvoiceHeader h = *inv().header(cid);
    // Paid mark and cipher are set on the original so the copy has something to drop; the payee is
    // set to show what it must keep.
    h.insert(u"是否收款"_s, true);
    h.insert(u"密码2"_s, u"0123"_s);
    h.insert(u"收款人"_s, u"张丽"_s);
    QVector<InvoiceLine> ls = inv().lines(cid);
    inv().save(h, ls);

    // The date is handed in rather than taken from the clock, so the expected value is fixed.
    const qint64 copy = inv().copy(cid, QDate(2026, 12, 15));
    EXPECT_NE(copy, cid);
    const InvoiceHeader c = *inv().header(copy);
    EXPECT_EQ(c.value(u"发票号码"_s).toString(), QString());
    EXPECT_EQ(c.value(u"开票日期"_s).toDate(), QDate(2026, 12, 15));
    EXPECT_FALSE(c.value(u"是否收款"_s).toBool());
    EXPECT_EQ(c.value(u"密码2"_s).toString(), QString());
    EXPECT_EQ(c.value(u"购货单位名称"_s).toString(), u"明德中学"_s);
    EXPECT_EQ(c.value(u"收款人"_s).toString(), u"张丽"_s);
    EXPECT_DOUBLE_EQ(c.value(u"小写金额"_s).toDouble(), 351);
    const QVector<InvoiceLine> copied = inv().lines(copy);
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied[1].value(u"货物应税名称"_s).toString(), u"展板"_s);
    // The original is untouched.
    EXPECT_EQ(inv().lines(cid).size(), 2);
    EXPECT_TRUE(inv().header(cid)->value(u"是否收款"_s).toBool());

    inv().remove(copy);
    // An invoice that no longer exists can't be copied; this throws instead of making an empty
    // invoice.
    EXPECT_THROW(inv().copy(copy, QDate(2026, 12, 15)), UserError);
}

TEST_P(InvoicesTest, RemoveTakesTheLinesAndTheHeaderOfOneInvoiceOnly)
{
    const qint64 a = stored(u"A"_s, {line(u"a1"_s, 1, 0), line(u"a2"_s, 2, 0)});
    const qint64 b = stored(u"B"_s, {line(u"b1"_s, 3, 0)});
    inv().remove(a);
    // header() returns an optional, which is empty for an id that isn't stored.
    EXPECT_FALSE(inv().header(a));
    EXPECT_TRUE(inv().lines(a).isEmpty());
    EXPECT_TRUE(inv().header(b));
    EXPECT_EQ(inv().lines(b).size(), 1);
    EXPECT_NO_THROW(inv().remove(a)); // already gone
}

TEST_P(InvoicesTest, SearchMatchesSevenFieldsAsSubstringsNewestFirst)
{
    // A new header with nothing typed is still found by the empty search (its blank remark).
    InvoiceHeader fresh = Invoices::newHeader();
    QVector<InvoiceLine> none;
    inv().save(fresh, none);
    // The number contains both wildcards of SQL LIKE, for the cases below that search for them as
    // plain characters.
    stored(u"100%_off"_s);
    stored(u"N1"_s, {}, u"O'Brien 影像"_s);
    // Stores an invoice whose number is the name of the field that was filled, so a search result
    // reads as the list of fields that matched.
    const auto put = [&](const QString &field, const QString &value) {
        InvoiceHeader h = Invoices::newHeader();
        h.insert(u"发票号码"_s, field);
        h.insert(field, value);
        QVector<InvoiceLine> nolines;
        inv().save(h, nolines);
    };
    // The number field itself is left out, because put() would overwrite the number it has just
    // set as a label.
    for (const QString &f : Invoices::searchFields())
        if (f != u"发票号码"_s)
            put(f, u"甲乙丙"_s + f);
    put(u"销货单位名称"_s, u"甲乙丙"_s); // not searched

    const QStringList all = numbers(QString());
    // Ten in all: the fresh header, 100%_off, N1, six searched fields besides the number, and the
    // seller's name.
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(all.last(), QString()); // the fresh header, oldest
    // Newest first means the reverse of the order in which searchFields() names the fields, so a
    // change of that order changes this list.
    EXPECT_EQ(numbers(u"乙丙"_s), (QStringList{u"备注"_s, u"收款人"_s, u"购货纳税人识别号"_s,
                                               u"购货单位地址"_s, u"购货单位银行"_s, u"购货单位名称"_s}));
    // Each stored value ends in its own field name, so the longer text matches just one invoice.
    EXPECT_EQ(numbers(u"甲乙丙备注"_s), QStringList{u"备注"_s});
    struct Case {
        QString text;
        QStringList found;
    };
    // If "%" or "_" reached the database as a wildcard, these searches would also find other
    // invoices; a quote must be matched as an ordinary character as well.
    const Case cases[] = {
        {u"%"_s, {u"100%_off"_s}},
        {u"_"_s, {u"100%_off"_s}},
        {u"0%_o"_s, {u"100%_off"_s}},
        {u"'"_s, {u"N1"_s}},
        {u"o'brien"_s, {u"N1"_s}}, // letters match without regard to case
        {u"zzz"_s, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numbers(c.text), c.found) << c.text.toStdString();
}

TEST_P(InvoicesTest, ListReadsPagesByKey)
{
    QVector<qint64> cids;
    for (int i = 0; i < 5; ++i)
        cids << stored(QString::number(i));
    // The second argument is the id to continue below, with 0 for the start, and the third is the
    // page size. The first page therefore holds cids[4] and cids[3].
    const auto first = inv().list(QString(), 0, 2);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].value(u"cid"_s).toLongLong(), cids[4]);
    // A header removed between two pages shifts nothing.
    inv().remove(cids[2]);
    // Continues below the last id read. Since cids[2] has been removed, the page fills up with the
    // next two older ones.
    const auto second = inv().list(QString(), first.last().value(u"cid"_s).toLongLong(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].value(u"cid"_s).toLongLong(), cids[1]);
    EXPECT_EQ(second[1].value(u"cid"_s).toLongLong(), cids[0]);
}

TEST_P(InvoicesTest, BuyersAndSellersGiveTheirFourParticulars)
{
    // 乙 is inserted before 甲, so the order expected below can't come from the order of insertion.
    db().exec(SqlText(
        u"INSERT INTO \"购货单位\" (\"单位名称\", \"纳税人识别号\", \"地址电话\", \"开户行及帐号\") "
        u"VALUES ('乙公司', 'T2', '乙路2号', '乙银行 2'), ('甲公司', 'T1', '甲路1号', '甲银行 1')"_s));
    const auto buyers = inv().buyers();
    ASSERT_EQ(buyers.size(), 2);
    EXPECT_EQ(buyers[0].value(u"单位名称"_s).toString(), u"甲公司"_s); // jia before yi
    // withBuyer copies four fields under other names, 单位名称 to 购货单位名称 for example. Taking buyers[1]
    // shows that the given row is used and not simply the first.
    InvoiceHeader h = Invoices::withBuyer(Invoices::newHeader(), buyers[1]);
    EXPECT_EQ(h.value(u"购货单位名称"_s).toString(), u"乙公司"_s);
    EXPECT_EQ(h.value(u"购货纳税人识别号"_s).toString(), u"T2"_s);
    EXPECT_EQ(h.value(u"购货单位地址"_s).toString(), u"乙路2号"_s);
    EXPECT_EQ(h.value(u"购货单位银行"_s).toString(), u"乙银行 2"_s);

    // An UPDATE adds no rows, so this counts on the sellers' table having one already; the
    // assertion below stops the test if it is empty.
    db().exec(SqlText(u"UPDATE \"销货单位\" SET \"单位名称\" = '青禾', \"纳税人识别号\" = 'S1', "
                      u"\"地址电话\" = '滨江路', \"开户行及帐号\" = '滨江支行'"_s));
    const auto sellers = inv().sellers();
    ASSERT_FALSE(sellers.isEmpty());
    // The header that already has its buyer is passed on, so a result built from scratch would
    // lose 乙公司.
    h = Invoices::withSeller(h, sellers[0]);
    EXPECT_EQ(h.value(u"销货单位名称"_s).toString(), u"青禾"_s);
    EXPECT_EQ(h.value(u"销货纳税人识别号"_s).toString(), u"S1"_s);
    EXPECT_EQ(h.value(u"销货单位地址"_s).toString(), u"滨江路"_s);
    EXPECT_EQ(h.value(u"销货单位银行"_s).toString(), u"滨江支行"_s);
    EXPECT_EQ(h.value(u"购货单位名称"_s).toString(), u"乙公司"_s); // the buyer stays
}

// Runs every TEST_P of this fixture on each engine; the plain TEST cases above need no database
// and run once.
VELMORA_INSTANTIATE_ENGINES(InvoicesTest);

} // namespace
