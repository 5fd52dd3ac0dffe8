// The working delivery list service: the rules of a row, the catalogue lookups, the
// product code box, storing rows and the header, and the prepaid deduction.
#include "delivery/DeliveryList.h"
#include "core/QStringPrinter.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::delivery::CustomerRow;
using velmora::delivery::DeliveryList;
using velmora::delivery::ListRow;

namespace {

// Tests the working delivery list at two levels. The plain tests pass in-memory rows, maps keyed
// by Chinese column names, to static functions of DeliveryList and compare what comes back. The
// database tests use a fixture that creates one DeliveryList on first use and keeps it for the
// rest of the test, while small helpers write catalogue and customer rows straight into the
// tables. Several tests check the behaviour with the 是否按客户选择 switch off, then turn it on and
// repeat the calls, so the order of those steps matters. An empty cell is usually a null variant,
// which the rules keep apart from a real zero.
QVariant none()
{
    return QVariant();
}

// ---- rules without a database ----------------------------------------------------------------------

TEST(DeliveryListRules, LineAmountRoundsToTheFenHalfToEven)
{
    // The expected amount is quantity × (price + outputFee + designFee), rounded to two decimals;
    // a missing fee counts as zero.
    struct Case {
        QVariant quantity, price, outputFee, designFee;
        double amount;
    };
    // 2.675 has no exact binary form and lies slightly below the half, so rounding the raw double
    // would give 2.67. Expecting 2.68 requires the value to be taken at 15 significant digits
    // first, after which the half goes to the even 8. 0.125 and 0.375 are exact in binary and
    // reach 0.12 and 0.38 by the same half-to-even rule.
    const Case cases[] = {
        {3.0, 2.0, 1.5, 0.25, 11.25}, // fees 3.75 × 3
        {0.333, 1.0, none(), none(), 0.33},
        {1.0, 0.125, none(), none(), 0.12}, // exact half: to the even fen
        {1.0, 0.375, none(), none(), 0.38},
        {1.0, 2.675, none(), none(), 2.68},  // a half once written with 15 digits
        {none(), 2.0, 1.0, 1.0, 0.0},        // no quantity
        {5.0, none(), none(), none(), 0.0},  // no fees
        {u""_s, u""_s, none(), none(), 0.0}, // emptied cells
        {-2.0, 1.5, none(), none(), -3.0},   // a return lowers the total
        {0.0, 9.0, 9.0, 9.0, 0.0},
    };
    for (const Case &c : cases) {
        // The cell names differ from the struct's names: the output fee sits under 散数 and the
        // design fee under 散数单价.
        const ListRow row{{u"数量"_s, c.quantity},
                          {u"售价"_s, c.price},
                          {u"散数"_s, c.outputFee},
                          {u"散数单价"_s, c.designFee},
                          {u"折扣"_s, 50.0}}; // the discount never enters the amount
        EXPECT_DOUBLE_EQ(DeliveryList::lineAmount(row), c.amount)
            << c.quantity.toString().toStdString() << " x " << c.price.toString().toStdString();
    }
}

TEST(DeliveryListRules, TaxInclusivePriceGivesTheProductionFee)
{
    // No rate is present yet, so 117 cannot be split into price and tax. The tax of 34 already in
    // the row must not be used to derive one.
    ListRow row{{u"数量"_s, 2.0}, {u"含税单价"_s, 117.0}, {u"税额"_s, 34.0}};
    row = DeliveryList::withTaxInclusivePrice(row, u"含税单价"_s);
    // value() on a missing key returns an invalid variant, so this shows that no price was
    // written, not even a zero.
    EXPECT_FALSE(row.value(u"售价"_s).isValid()) << "no rate yet: price untouched";
    row.insert(u"税率"_s, 17.0);
    // With 17 percent the price is 117 / 1.17 = 100, the amount 2 × 100 = 200 and the tax 2 × 17 =
    // 34. The second argument names the cell that was just edited.
    row = DeliveryList::withTaxInclusivePrice(row, u"税率"_s);
    EXPECT_DOUBLE_EQ(row.value(u"售价"_s).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(row.value(u"金额"_s).toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(row.value(u"税额"_s).toDouble(), 34.0);

    // Clearing the rate empties the tax and keeps the fee.
    row.insert(u"税率"_s, QVariant());
    // Without a rate the price cannot be derived again, so the 100 from the previous call stays
    // and the amount stays 2 × 100. The tax must become null rather than zero.
    row = DeliveryList::withTaxInclusivePrice(row, u"税率"_s);
    EXPECT_TRUE(row.value(u"税额"_s).isNull());
    EXPECT_DOUBLE_EQ(row.value(u"售价"_s).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(row.value(u"金额"_s).toDouble(), 200.0);
}

TEST(DeliveryListRules, NewSpecificationDropsSizeAndFees)
{
    // The starting amount fits the other cells, 4 × (2 + 1 + 3) = 24, so a stale amount would be
    // noticed once the fees are gone.
    const ListRow row = DeliveryList::resetForModel({{u"类别"_s, u"10寸"_s},
                                                     {u"数量"_s, 4.0},
                                                     {u"售价"_s, 2.0},
                                                     {u"散数"_s, 1.0},
                                                     {u"散数单价"_s, 3.0},
                                                     {u"金额"_s, 24.0}});
    EXPECT_TRUE(row.value(u"类别"_s).isNull());
    // Fees and amount become a real 0.0 while the size becomes null, so code reading the row has
    // to expect both forms. The quantity does not depend on the specification and survives.
    for (const QString &f : {u"售价"_s, u"散数"_s, u"散数单价"_s, u"金额"_s})
        EXPECT_EQ(row.value(f), QVariant(0.0)) << f.toStdString();
    EXPECT_EQ(row.value(u"数量"_s), QVariant(4.0));
}

TEST(DeliveryListRules, ProductFillsTheRowAsTheCataloguePickDoes)
{
    // The catalogue's column names differ from the row's. 类别 exists on both sides, but the row's
    // 类别 is filled from 出片尺寸, so the product carries a decoy value there that must not come
    // through.
    const QVariantMap product{{u"商品编号"_s, u"P1"_s},   {u"名称"_s, u"客户甲"_s},
                              {u"规格型号"_s, u"水晶"_s}, {u"出片尺寸"_s, u"12寸"_s},
                              {u"单位"_s, u"张"_s},       {u"产地"_s, u"本地"_s},
                              {u"出片费"_s, 1.5},         {u"制作费"_s, 2.0},
                              {u"设计费"_s, 0.25},        {u"类别"_s, u"不用"_s}};
    // 出片费 goes to 散数, 制作费 to 售价 and 设计费 to 散数单价. The quantity already in the row is kept, so the
    // amount is computed at once as 3 × (1.5 + 2 + 0.25) = 11.25.
    const ListRow row =
        DeliveryList::withProduct({{u"数量"_s, 3.0}, {u"客户名称"_s, u"客户甲"_s}}, product, 42);
    EXPECT_EQ(row.value(u"商品编号"_s), QVariant(u"P1"_s));
    EXPECT_EQ(row.value(u"名称"_s), QVariant(u"客户甲"_s));
    EXPECT_EQ(row.value(u"规格型号"_s), QVariant(u"水晶"_s));
    EXPECT_EQ(row.value(u"类别"_s), QVariant(u"12寸"_s)) << "the size, not the catalogue's 类别";
    EXPECT_EQ(row.value(u"单位"_s), QVariant(u"张"_s));
    EXPECT_EQ(row.value(u"产地"_s), QVariant(u"本地"_s));
    EXPECT_EQ(row.value(u"散数"_s), QVariant(1.5));
    EXPECT_EQ(row.value(u"售价"_s), QVariant(2.0));
    EXPECT_EQ(row.value(u"散数单价"_s), QVariant(0.25));
    // The key passed as the third argument is kept in the row's psid.
    EXPECT_EQ(row.value(u"psid"_s).toLongLong(), 42);
    EXPECT_DOUBLE_EQ(row.value(u"金额"_s).toDouble(), 11.25);
}

TEST(DeliveryListRules, TotalKeepsZeroAndNegativeRowsAndCapitals)
{
    // The sum is 11.25 + 0 - 3 = 8.25; a row whose amount is empty adds nothing instead of
    // spoiling the total.
    const QVector<ListRow> rows{
        {{u"金额"_s, 11.25}}, {{u"金额"_s, 0.0}}, {{u"金额"_s, -3.0}}, {{u"金额"_s, none()}}};
    EXPECT_DOUBLE_EQ(DeliveryList::total(rows), 8.25);
    // An amount with jiao and fen ends at the fen, while one without them is closed by 整; zero
    // still gets a full text.
    EXPECT_EQ(DeliveryList::capitalsText(8.25), u"人民币捌圆贰角伍分"_s);
    EXPECT_EQ(DeliveryList::capitalsText(0), u"人民币零圆整"_s);
}

TEST(DeliveryListRules, PrepaidBoxIsReadAsANumber)
{
    // An empty or blank box is a valid state, reported as no value. That lets callers choose
    // between storing nothing and counting zero, which a plain 0 would hide.
    EXPECT_FALSE(DeliveryList::parsePrepaid(u""_s).has_value());
    EXPECT_FALSE(DeliveryList::parsePrepaid(u"  "_s).has_value());
    // Surrounding blanks and the grouping comma are dropped before the number is read.
    EXPECT_DOUBLE_EQ(*DeliveryList::parsePrepaid(u" 1,200.5 "_s), 1200.5);
    // 1e3 is refused although common number parsers accept exponents, and 12元 although it starts
    // with digits: the whole text has to be a plain number.
    for (const QString &bad : {u"abc"_s, u"12元"_s, u"1e3"_s, u"'; drop table cust;--"_s}) {
        try {
            DeliveryList::parsePrepaid(bad);
            ADD_FAILURE() << bad.toStdString() << " accepted";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), u"预存金额必须是数字!"_s);
            EXPECT_EQ(e.caption(), u"信息"_s);
        }
    }
}

// ---- with a database -----------------------------------------------------------------------------

class DeliveryListTest : public velmora::test::DbEngineTest {
  protected:
    // The service is created on the first call, when the test body is already running. The same
    // object then serves the whole test, so a switch changed by setByCustomer has to take effect
    // on an existing DeliveryList.
    DeliveryList &list()
    {
        if (!m_list)
            m_list = std::make_unique<DeliveryList>(db());
        return *m_list;
    }

    void setByCustomer(bool on)
    {
        // There is no WHERE clause, so each row of 销货单位 gets the flag; on an empty table the
        // statement would change nothing.
        db().exec(SqlText(u"UPDATE \"销货单位\" SET \"是否按客户选择\" = :b"_s).bind(u"b"_s, on));
    }
    // A catalogue row; fees left empty when NaN.
    qint64 addProduct(const QString &code, const QString &customer, const QString &spec, const QString &size,
                      double outputFee, double productionFee, double designFee, const QString &pinyin = {},
                      const QString &wubi = {})
    {
        // NaN stands for an empty fee because 0 is a fee of its own. It becomes a null variant
        // that still carries the type double, so the column receives NULL.
        auto fee = [](double v) {
            return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v);
        };
        // isNull() is true for a default QString but not for an empty literal, so leaving an
        // argument out stores NULL while u""_s is bound as an empty text.
        auto text = [](const QString &s) {
            return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
        };
        return db()
            .insert(
                SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"规格型号\", \"出片尺寸\", \"出片费\", "
                        u"\"制作费\", \"设计费\", \"拼音码\", \"五笔码\") "
                        u"VALUES (:c, :n, :s, :z, :o, :p, :d, :py, :wb)"_s)
                    .bind(u"c"_s, text(code))
                    .bind(u"n"_s, text(customer))
                    .bind(u"s"_s, text(spec))
                    .bind(u"z"_s, text(size))
                    .bind(u"o"_s, fee(outputFee))
                    .bind(u"p"_s, fee(productionFee))
                    .bind(u"d"_s, fee(designFee))
                    .bind(u"py"_s, text(pinyin))
                    .bind(u"wb"_s, text(wubi)),
                u"编号"_s)
            .toLongLong();
    }
    qint64 addCustomer(const QString &name, const QVariant &prepaid = QVariant(QMetaType::fromType<double>()))
    {
        // Without a prepaid argument the balance column is NULL, which is a different starting
        // point from a balance of 0.
        return db()
            .insert(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\", \"预存金额\") VALUES (0, :n, :p)"_s)
                        .bind(u"n"_s, name)
                        .bind(u"p"_s, prepaid),
                    u"psid"_s)
            .toLongLong();
    }
    QVariant prepaidOf(qint64 psid)
    {
        QSqlQuery q =
            db().exec(SqlText(u"SELECT \"预存金额\" FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid));
        // A missing customer row and an empty balance both answer isNull() with true, so a test
        // that expects null must know from elsewhere that the row exists.
        return q.next() ? q.value(0) : QVariant();
    }

    static const double NoFee;

  private:
    std::unique_ptr<DeliveryList> m_list;
};

// Defined outside the class because std::nan is not a constant expression. NaN compares unequal to
// itself, so it has to be detected with std::isnan.
const double DeliveryListTest::NoFee = std::nan("");

TEST_P(DeliveryListTest, StoresLoadsAndDeletesRowsOfOneCustomer)
{
    ListRow first{{u"客户名称"_s, u"甲"_s}, {u"商品编号"_s, u"P1"_s}, {u"数量"_s, 2.0},
                  {u"售价"_s, 1.5},         {u"金额"_s, 3.0},         {u"psid"_s, 7}};
    // A row without an id is inserted, and the new key is written back into the caller's row; the
    // assertion below depends on that.
    list().store(first);
    ASSERT_FALSE(first.value(u"id"_s).isNull());
    ListRow second{{u"客户名称"_s, u"甲"_s}, {u"数量"_s, 0.0}};
    const qint64 secondId = list().add(second);
    // A second customer's row, which the loads and deletions for 甲 must leave alone.
    list().add({{u"客户名称"_s, u"乙"_s}, {u"数量"_s, 1.0}});

    QVector<ListRow> rows = list().load(u"甲"_s);
    // An assertion that stops the test, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(u"id"_s), first.value(u"id"_s));
    EXPECT_EQ(rows[0].value(u"商品编号"_s), QVariant(u"P1"_s));
    EXPECT_DOUBLE_EQ(rows[0].value(u"售价"_s).toDouble(), 1.5);
    EXPECT_EQ(rows[0].value(u"psid"_s).toLongLong(), 7);
    EXPECT_TRUE(rows[0].value(u"散数单价"_s).isNull()) << "an empty money column stays empty";
    EXPECT_EQ(rows[1].value(u"id"_s).toLongLong(), secondId);

    // Updating writes the row's fields; an emptied text is stored as nothing.
    rows[0].insert(u"数量"_s, 5.0);
    rows[0].insert(u"商品编号"_s, u""_s);
    // This row now carries an id, so store updates it in place instead of inserting a second one.
    list().store(rows[0]);
    rows = list().load(u"甲"_s);
    EXPECT_DOUBLE_EQ(rows[0].value(u"数量"_s).toDouble(), 5.0);
    EXPECT_TRUE(rows[0].value(u"商品编号"_s).isNull());
    // The quantity went from 2 to 5, yet the amount is still 3.0 and not 7.5: store writes the
    // cells as given and recalculates nothing. Recalculation belongs to edited.
    EXPECT_DOUBLE_EQ(DeliveryList::total(rows), 3.0) << "the stored amount, zero-quantity row included";

    list().remove(secondId);
    EXPECT_EQ(list().load(u"甲"_s).size(), 1);
    list().removeAll(u"甲"_s);
    EXPECT_TRUE(list().load(u"甲"_s).isEmpty());
    EXPECT_EQ(list().load(u"乙"_s).size(), 1) << "another customer's list stays";
}

TEST_P(DeliveryListTest, TextsAreStoredVerbatimOrRefusedWhenTooLong)
{
    // The text mixes quotes, a statement separator and the LIKE wildcards % and _. It also serves
    // as the customer name, so the filter in load has to compare it literally, not just store it.
    const QString hostile = u"O'Brien \"大\" 100% _x_ ; DROP TABLE cust_sp; --"_s;
    ListRow row{{u"客户名称"_s, hostile}, {u"备注"_s, hostile}, {u"商品编号"_s, u"%_'"_s}};
    list().store(row);
    const QVector<ListRow> rows = list().load(hostile);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"备注"_s).toString(), hostile);
    EXPECT_EQ(rows[0].value(u"商品编号"_s).toString(), u"%_'"_s);

    // The remark is over its limit of 200, and the row belongs to the same customer, so a stored
    // row would raise the count checked below from 1 to 2.
    ListRow tooLong{{u"客户名称"_s, hostile}, {u"备注"_s, QString(300, u'长')}};
    try {
        list().store(tooLong);
        ADD_FAILURE() << "a 300-character remark was stored";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"备注最多只能输入200个字符,现在是300个字符。"_s);
    }
    EXPECT_EQ(list().load(hostile).size(), 1) << "nothing added";

    // The same refusal comes from an edit, before anything is stored.
    EXPECT_THROW(list().edited({{u"商品编号"_s, QString(51, u'A')}}, u"商品编号"_s, hostile), UserError);
}

TEST_P(DeliveryListTest, EditsFollowTheRulesAndRefuseAbsurdAmounts)
{
    ListRow row{{u"数量"_s, 3.0}, {u"售价"_s, 2.0}, {u"散数"_s, 1.5}, {u"散数单价"_s, 0.25}};
    // edited returns a changed copy and leaves row as it was. The row has no 金额 to begin with, so
    // its presence in the result shows that an amount was calculated: 3 × (2 + 1.5 + 0.25).
    EXPECT_DOUBLE_EQ(list().edited(row, u"数量"_s, {}).value(u"金额"_s).toDouble(), 11.25);
    EXPECT_DOUBLE_EQ(list().edited(row, u"折扣"_s, {}).value(u"金额"_s).toDouble(), 11.25);
    EXPECT_FALSE(list().edited(row, u"备注"_s, {}).contains(u"金额"_s)) << "a remark changes no amount";

    // 1e15 × 3.75 is far beyond the limit; the edit must throw instead of returning a row with
    // that amount.
    row.insert(u"数量"_s, 1e15);
    try {
        list().edited(row, u"数量"_s, {});
        ADD_FAILURE() << "an amount beyond a trillion was accepted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"输入的数值超出范围!"_s);
    }
    // A rate of -100 makes the divisor 1 + rate / 100 zero, so the price would not be finite. The
    // edit is refused with a UserError.
    ListRow divide{{u"数量"_s, 1.0}, {u"含税单价"_s, 10.0}, {u"税率"_s, -100.0}};
    EXPECT_THROW(list().edited(divide, u"税率"_s, {}), UserError);
}

TEST_P(DeliveryListTest, FeeLookupByCatalogueWithAndWithoutCustomerChoice)
{
    // Insertion order matters: G1 comes first and is therefore the row found while the switch is
    // off. C1 has no design fee, to show what an empty catalogue fee does.
    addProduct(u"G1"_s, u"别家"_s, u"水晶"_s, u"10寸"_s, 4, 5, 6);
    addProduct(u"C1"_s, u"甲"_s, u"水晶"_s, u"10寸"_s, 1, 2, NoFee);
    const ListRow row{
        {u"规格型号"_s, u"水晶"_s}, {u"类别"_s, u"10寸"_s}, {u"数量"_s, 2.0}, {u"散数单价"_s, 0.5}};

    // Off: the first catalogue row of the 规格 and size, whoever it belongs to.
    ListRow r = list().edited(row, u"类别"_s, u"甲"_s);
    // All three fees are replaced, including the 0.5 already in the row, giving 2 × (4 + 5 + 6) =
    // 30.
    EXPECT_DOUBLE_EQ(r.value(u"散数"_s).toDouble(), 4);
    EXPECT_DOUBLE_EQ(r.value(u"售价"_s).toDouble(), 5);
    EXPECT_DOUBLE_EQ(r.value(u"散数单价"_s).toDouble(), 6);
    EXPECT_DOUBLE_EQ(r.value(u"金额"_s).toDouble(), 30);

    // On: the customer's own row; an empty catalogue fee keeps the row's value.
    setByCustomer(true);
    // C1 supplies 1 and 2, and its missing design fee leaves the row's 0.5 standing: 2 × (1 + 2 +
    // 0.5) = 7.
    r = list().edited(row, u"类别"_s, u"甲"_s);
    EXPECT_DOUBLE_EQ(r.value(u"散数"_s).toDouble(), 1);
    EXPECT_DOUBLE_EQ(r.value(u"售价"_s).toDouble(), 2);
    EXPECT_DOUBLE_EQ(r.value(u"散数单价"_s).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(r.value(u"金额"_s).toDouble(), 7);

    // On with an empty customer name, and a size nobody sells: nothing found, fees kept.
    for (const auto &[size, customer] : {std::pair{u"10寸"_s, u""_s}, std::pair{u"99寸"_s, u"甲"_s}}) {
        ListRow other = row;
        other.insert(u"类别"_s, size);
        r = list().edited(other, u"类别"_s, customer);
        // The row never had a 散数 cell, so an invalid value means the lookup wrote none. The amount
        // is still recalculated from what is there, 2 × 0.5 = 1.
        EXPECT_FALSE(r.value(u"散数"_s).isValid()) << size.toStdString();
        EXPECT_DOUBLE_EQ(r.value(u"散数单价"_s).toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(r.value(u"金额"_s).toDouble(), 1);
    }
}

TEST_P(DeliveryListTest, SpecificationAndSizePickLists)
{
    // The 12寸 row is added before the 10寸 row, so the expected lists also prove that the sizes are
    // sorted and not returned in insertion order.
    addProduct(u"1"_s, u"甲"_s, u"水晶"_s, u"12寸"_s, 1, 1, 1);
    addProduct(u"2"_s, u"甲"_s, u"水晶"_s, u"10寸"_s, 1, 1, 1);
    addProduct(u"3"_s, u"乙"_s, u"木板"_s, u"8寸"_s, 1, 1, 1);
    addProduct(u"4"_s, u"乙"_s, u"水晶"_s, u"20寸"_s, 1, 1, 1);
    addProduct(u"5"_s, u"乙"_s, QString(), QString(), 1, 1, 1);

    EXPECT_EQ(list().models(u"甲"_s), (QStringList{u"木板"_s, u"水晶"_s})) << "all, no empty entry";
    EXPECT_EQ(list().sizes(u"水晶"_s, u"甲"_s), (QStringList{u"10寸"_s, u"12寸"_s, u"20寸"_s}));
    // When nothing matches, the size list holds a single blank entry instead of being empty.
    EXPECT_EQ(list().sizes(u"不存在"_s, u"甲"_s), QStringList{u" "_s});
    EXPECT_EQ(list().sizes(QString(), u"甲"_s), QStringList{u" "_s});

    setByCustomer(true);
    EXPECT_EQ(list().models(u"甲"_s), QStringList{u"水晶"_s});
    // An empty customer name is treated differently by the two lists: models falls back to the
    // whole catalogue, whereas sizes finds nothing and returns its blank entry.
    EXPECT_EQ(list().models(u""_s), (QStringList{u"木板"_s, u"水晶"_s})) << "no name: every specification";
    EXPECT_EQ(list().sizes(u"水晶"_s, u"甲"_s), (QStringList{u"10寸"_s, u"12寸"_s}));
    EXPECT_EQ(list().sizes(u"水晶"_s, u""_s), QStringList{u" "_s}) << "no name: no size";
}

TEST_P(DeliveryListTest, ProductCodeLookup)
{
    addProduct(u"690123"_s, u"甲"_s, u"水晶"_s, u"10寸"_s, 1, 2, 3, u"SJ"_s, u"IJ"_s);
    addProduct(u"6901234"_s, u"乙"_s, u"木板"_s, u"8寸"_s, 1, 2, 3, u"MB"_s, u"SS"_s);
    // Three codes that differ in the middle character. Read as a LIKE pattern, A_ would match all
    // of them; taken literally it matches A_1 alone.
    addProduct(u"A%1"_s, u"甲"_s, u"相册"_s, u"6寸"_s, 1, 1, 1);
    addProduct(u"A_1"_s, u"甲"_s, u"相册"_s, u"7寸"_s, 1, 1, 1);
    addProduct(u"AB1"_s, u"甲"_s, u"相册"_s, u"8寸"_s, 1, 1, 1);
    addProduct(u"Z9"_s, u"丙影楼"_s, u"海报"_s, u"A3"_s, 1, 1, 1, u"bingyl"_s, u"GWOS"_s);

    struct Case {
        QString text;
        QString customer;
        int count;
        // Left empty when the count is 0 or 2, because the product is filled in for a single
        // match.
        QString code; // of the one product found
    };
    const Case off[] = {
        {u"690123"_s, {}, 1, u"690123"_s},     // exact code before the longer one containing it
        {u" 6901234 "_s, {}, 1, u"6901234"_s}, // a scanner's blanks
        {u"6901"_s, {}, 2, {}},                // contained in two codes
        {u"%"_s, {}, 1, u"A%1"_s},             // wildcards match themselves
        {u"A_"_s, {}, 1, u"A_1"_s},
        {u"ab"_s, {}, 1, u"AB1"_s},   // contained, any case
        {u"丙影"_s, {}, 1, u"Z9"_s},  // the name
        {u"BINGY"_s, {}, 1, u"Z9"_s}, // the pinyin code
        {u"gwo"_s, {}, 1, u"Z9"_s},   // the wubi code
        {u"nothing"_s, {}, 0, {}},
        {u"   "_s, {}, 0, {}},
        {u"'"_s, {}, 0, {}},
    };
    for (const Case &c : off) {
        // An exact code wins before the search for contained text, so 690123 gives one product
        // although 6901234 contains it as well.
        const DeliveryList::CodeMatch m = list().lookupCode(c.text, c.customer);
        EXPECT_EQ(m.count, c.count) << c.text.toStdString();
        EXPECT_EQ(m.product.value(u"商品编号"_s).toString(), c.code) << c.text.toStdString();
    }
    const DeliveryList::CodeMatch one = list().lookupCode(u"690123"_s, {});
    // The match carries the catalogue row under the catalogue's own column names, the form
    // withProduct reads.
    EXPECT_EQ(one.product.value(u"出片尺寸"_s), QVariant(u"10寸"_s));
    EXPECT_DOUBLE_EQ(one.product.value(u"设计费"_s).toDouble(), 3);

    setByCustomer(true);
    // 6901 found two products above; limited to 乙 it finds one, because 690123 belongs to 甲. An
    // exact code gives no exemption from the customer filter, as Z9 shows.
    const Case on[] = {
        {u"6901"_s, u"乙"_s, 1, u"6901234"_s}, // only the customer's products
        {u"Z9"_s, u"甲"_s, 0, {}},
        {u"690123"_s, u""_s, 0, {}}, // no customer name: nothing
    };
    for (const Case &c : on)
        EXPECT_EQ(list().lookupCode(c.text, c.customer).count, c.count) << c.text.toStdString();
}

TEST_P(DeliveryListTest, DuplicateCheckOnTheCustomersList)
{
    list().add({{u"客户名称"_s, u"甲"_s}, {u"商品编号"_s, u"P1"_s}});
    // Code and customer must both match; the same code on another customer's list is no duplicate.
    EXPECT_TRUE(list().isOnList(u"P1"_s, u"甲"_s));
    EXPECT_FALSE(list().isOnList(u"P1"_s, u"乙"_s));
    EXPECT_FALSE(list().isOnList(u"P2"_s, u"甲"_s));
}

TEST_P(DeliveryListTest, HeaderRowIsStoredOrRefusedWhole)
{
    const qint64 psid = addCustomer(u"甲"_s);
    CustomerRow row = list().loadHeader(psid);
    ASSERT_TRUE(row.isValid());
    // An empty balance is loaded as no value, not as 0.
    EXPECT_FALSE(row.prepaid.has_value());

    row.address = u"北京路 1号 \"A\" 座 100%"_s;
    row.remark = u"O'Brien"_s;
    row.prepaid = 500.5;
    list().storeHeader(row);
    CustomerRow back = list().loadHeader(psid);
    EXPECT_EQ(back.address, row.address);
    EXPECT_EQ(back.remark, row.remark);
    ASSERT_TRUE(back.prepaid.has_value());
    EXPECT_DOUBLE_EQ(*back.prepaid, 500.5);

    row.prepaid.reset();
    list().storeHeader(row);
    // Read straight from the column, so that NULL can be told from a stored 0. The row is known to
    // exist from the load before.
    EXPECT_TRUE(prepaidOf(psid).isNull()) << "an emptied box stores nothing";

    // The copy holds one text that is too long and one new phone number that is acceptable by
    // itself. If the fields were written one at a time, the phone number would get through.
    CustomerRow tooLong = back;
    tooLong.address = QString(300, u'路');
    tooLong.phone = u"123"_s;
    try {
        list().storeHeader(tooLong);
        ADD_FAILURE() << "a 300-character address was stored";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"送货地址最多只能输入255个字符,现在是300个字符。"_s);
    }
    EXPECT_EQ(list().loadHeader(psid).phone, back.phone) << "no field of a refused row is stored";
}

TEST_P(DeliveryListTest, PrepaidDeduction)
{
    const qint64 withNull = addCustomer(u"甲"_s);
    const qint64 twin = addCustomer(u"甲"_s, 80.0);
    const qint64 other = addCustomer(u"乙"_s, 300.0);

    // The box's number minus the total, on every row of that name.
    list().deductPrepaid(u"甲"_s, u"500"_s, 120.25);
    EXPECT_DOUBLE_EQ(prepaidOf(withNull).toDouble(), 379.75);
    EXPECT_DOUBLE_EQ(prepaidOf(twin).toDouble(), 379.75);
    EXPECT_DOUBLE_EQ(prepaidOf(other).toDouble(), 300.0);

    // An empty box counts 0.
    list().deductPrepaid(u"乙"_s, u""_s, 100);
    EXPECT_DOUBLE_EQ(prepaidOf(other).toDouble(), -100.0);

    // A box that is not a number refuses before anything changes.
    try {
        list().deductPrepaid(u"甲"_s, u"五百"_s, 1);
        ADD_FAILURE() << "a text box was deducted from";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"预存金额必须是数字!"_s);
    }
    EXPECT_DOUBLE_EQ(prepaidOf(withNull).toDouble(), 379.75);
}

TEST_P(DeliveryListTest, UsedValuesOfSavedNotes)
{
    int number = 0;
    // Six notes with one plate repeated, one empty and one NULL; three distinct values remain.
    for (const QVariant &plate :
         {QVariant(u"粤B123"_s), QVariant(u"京A1"_s), QVariant(u"粤B123"_s), QVariant(u"沪C9"_s),
          QVariant(u""_s), QVariant(QMetaType::fromType<QString>())})
        db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"送货车牌\") VALUES (:n, :p)"_s)
                      .bind(u"n"_s, QString::number(++number))
                      .bind(u"p"_s, plate));
    // In pinyin order: 沪 hu, 京 jing, 粤 yue (by character code 京 would come first).
    EXPECT_EQ(list().usedValues(u"送货车牌"_s), (QStringList{u"沪C9"_s, u"京A1"_s, u"粤B123"_s}));
    // A column name cannot be bound like a value, so it has to be checked against the known header
    // fields. An unknown name gives an empty list, not an error.
    EXPECT_TRUE(list().usedValues(u"送货单号\" FROM shd; --"_s).isEmpty()) << "only header fields";
}

// TEST_P only defines the tests; this supplies the engines as parameters, so each one runs once
// per engine.
VELMORA_INSTANTIATE_ENGINES(DeliveryListTest);

} // namespace
