/*
 * Fills an empty database with sample business data, either a small hand-written shop
 * (populateDemo) or a random one of a chosen size (generateSynthetic). Both build rows with the
 * same helper functions and write them through RowWriter batches whose column lists must match
 * those helpers value by value. Customers come first, then the price catalogue, working lists,
 * notes with their lines, and purchases, because later rows copy names, codes and fees from
 * earlier ones. Counters kept per month number the documents, and alignCounters stores where they
 * ended. Dates are counted back from the current day, so the data looks recent whenever it is
 * made.
 */
#include "data/DemoData.h"

#include "core/Capitals.h"
#include "core/ChequeDate.h"
#include "core/DateText.h"
#include "core/Money.h"
#include "core/NoteState.h"
#include "core/NumberRules.h"
#include "data/Database.h"
#include "data/RowWriter.h"
#include "data/Schema.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <cmath>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// ---------------------------------------------------------------------------------------
// What an image-production shop sells: product (spec), output size, unit, fees and what the
// shop pays for the material. The production fee is the price the profit report weighs
// against the purchase price, so it stays well above it.

struct Product {
    QString spec;   // 规格型号
    QString pinyin; // 拼音码
    QString unit;
    // The three fees go separately into working lists and note lines, and their sum is the sale
    // price of a catalogue row.
    double outputFee; // 出片费
    double makeFee;   // 制作费
    double designFee; // 设计费
    // Used for the catalogue's purchase price and for purchase lines; it plays no part in what a
    // note comes to.
    double cost;      // 进价: the material a unit takes, as the suppliers charge it
};

const QList<Product> &products()
{
    // Other tables refer to a product by its position here: the price list in populateDemo by
    // fixed index, generateSynthetic by a random one. Inserting or reordering entries changes
    // which product those rows show, so a new product belongs at the end.
    static const QList<Product> all = {
        {u"户外写真"_s, u"HWXZ"_s, u"平方米"_s, 6, 22, 0, 9},
        {u"室内写真"_s, u"SNXZ"_s, u"平方米"_s, 8, 30, 0, 12},
        {u"PP背胶"_s, u"PPBJ"_s, u"平方米"_s, 6, 24, 0, 10},
        {u"KT板写真"_s, u"KTBXZ"_s, u"块"_s, 10, 35, 10, 16},
        {u"灯箱片"_s, u"DXP"_s, u"平方米"_s, 10, 48, 0, 22},
        {u"喷绘布"_s, u"PHB"_s, u"平方米"_s, 3, 9, 0, 4},
        {u"易拉宝"_s, u"YLB"_s, u"套"_s, 15, 75, 20, 38},
        {u"X展架"_s, u"XZJ"_s, u"套"_s, 10, 50, 20, 26},
        {u"油画布"_s, u"YHB"_s, u"平方米"_s, 20, 90, 0, 45},
        {u"相纸冲印"_s, u"XZCY"_s, u"张"_s, 0.3, 1.2, 0, 0.45},
        {u"婚纱相册"_s, u"HSXC"_s, u"本"_s, 60, 520, 200, 260},
        {u"背景布"_s, u"BJB"_s, u"平方米"_s, 8, 38, 0, 18},
        {u"雪弗板展板"_s, u"XFBZB"_s, u"块"_s, 12, 60, 15, 28},
        {u"车身贴"_s, u"CST"_s, u"平方米"_s, 10, 55, 30, 24},
        {u"水晶相框"_s, u"SJXK"_s, u"个"_s, 10, 85, 0, 42},
        {u"证件照"_s, u"ZJZ"_s, u"版"_s, 2, 18, 0, 3},
    };
    return all;
}

const QStringList &sizes()
{
    // Drawn from at random by generateSynthetic; populateDemo writes its sizes out in its price
    // list.
    static const QStringList all = {u"A4"_s,        u"A3"_s,     u"60×90cm"_s, u"80×180cm"_s, u"80×200cm"_s,
                                    u"120×240cm"_s, u"1.2×2m"_s, u"2×3m"_s,    u"3×6m"_s,     u"5寸"_s,
                                    u"6寸"_s,       u"7寸"_s,    u"10寸"_s,    u"12寸"_s,     u"24寸"_s};
    return all;
}

using core::lineAmount;
using core::NoteState;

QString savedAt(const QDate &day, int minuteOfDay)
{
    // Minutes count from 08:00, so 300 gives 13:00. QTime wraps at midnight, so a value of 960 or
    // more would land early on the same day; the callers stay below 600.
    return core::shortDateTime(QDateTime(day, QTime(8, 0).addSecs(minuteOfDay * 60)));
}

// Next sequence of a period (yyyyMM), counting from 1.
class PeriodCounter {
  public:
    // operator[] creates a missing period with 0, so the first number handed out is 1.
    qint64 next(const QString &period) { return ++m_last[period]; }
    // Reads without creating an entry; a period with no documents gives 0.
    qint64 last(const QString &period) const { return m_last.value(period); }

  private:
    QHash<QString, qint64> m_last;
};

// Leaves djno as the program would find it after these documents: the note counter on the
// number after this month's last note, the purchase counter on this month's last purchase.
void alignCounters(Database &db, const PeriodCounter &notes, const PeriodCounter &purchases)
{
    const QDate today = QDate::currentDate();
    const QString period = core::purchasePrefix(today);
    // The two counters follow different rules. After three notes and two purchases this month the
    // note counter is 4, the next free number, while the purchase counter is 2, the last one used.
    // With no documents this month both are 1. Being an UPDATE, it relies on djno already having
    // its row.
    db.exec(SqlText(u"UPDATE djno SET \"送货单日期\" = :nk, \"送货单号\" = :nn, "
                    u"\"进仓单日期\" = :pk, \"进仓单号\" = :pn"_s)
                .bind(u"nk"_s, period)
                .bind(u"nn"_s, notes.last(period) + 1)
                .bind(u"pk"_s, period)
                .bind(u"pn"_s, qMax<qint64>(1, purchases.last(period))));
}

void requireEmpty(Database &db)
{
    // Rows in customers, notes, catalogue or purchases stop the fill. Both entry points call this
    // before their first write, since the keys and document numbers they assign start from 1 and
    // could collide with existing ones.
    for (const QString &table : {u"cust"_s, u"shd"_s, u"sp"_s, u"purM"_s})
        if (db.scalar(SqlText(u"SELECT count(*) FROM "_s + table)).toLongLong() > 0)
            throw DbError(
                u"数据库 %1 里已经有资料，示例数据只能放进新建的空数据库。"_s.arg(db.displayName()));
}

// The synthetic shop goes in by multi-row INSERTs; a refusal says it was the demo data.
RowWriter::Batch::Options batchOptions(int rowsPerStatement)
{
    // The function wraps the engine's own text in a message that names the demo data.
    return {rowsPerStatement, 0, [](const QString &engine) { return u"示例数据写入失败：%1"_s.arg(engine); }};
}

// Must stay in step with lineRow, value by value. The headings do not all say what is stored: 名称
// holds the customer, 类别 the size, 售价 the production fee, 散数 the output fee and 散数单价 the design
// fee.
const QStringList lineColumns = {u"id"_s,   u"商品编号"_s, u"名称"_s,     u"规格型号"_s, u"类别"_s,
                                 u"单位"_s, u"数量"_s,     u"售价"_s,     u"散数"_s,     u"散数单价"_s,
                                 u"金额"_s, u"备注"_s,     u"客户名称"_s, u"送货单号"_s};

// Order of the values in noteRow. 日期 takes the date as text and 日期2 the same day as the dialect's
// date value.
const QStringList noteColumns = {u"送货单号"_s, u"日期"_s,     u"日期2"_s,    u"客户名称"_s, u"送货地址"_s,
                                 u"联系电话"_s, u"送货车牌"_s, u"开单人员"_s, u"发货方式"_s, u"业务员"_s,
                                 u"收款方式"_s, u"客户编号"_s, u"录入人员"_s, u"录入时间"_s, u"总金额"_s,
                                 u"大写金额"_s, u"状态"_s,     u"签回人员"_s, u"签回时间"_s};

// Order of the values in custRow.
const QStringList custColumns = {u"psid"_s,     u"FatherId"_s, u"客户名称"_s, u"送货地址"_s,
                                 u"联系电话"_s, u"送货车牌"_s, u"开单人员"_s, u"发货方式"_s,
                                 u"业务员"_s,   u"收款方式"_s, u"客户编号"_s, u"预存金额"_s};

// Order of the values in priceRow. The size is stored twice, as 出片尺寸 and as 类别, and 售价 is the sum
// of the three fees here, unlike in note lines, where it is the production fee alone.
const QStringList spColumns = {u"商品编号"_s, u"名称"_s,   u"规格型号"_s, u"出片尺寸"_s, u"出片费"_s,
                               u"制作费"_s,   u"设计费"_s, u"类别"_s,     u"单位"_s,     u"拼音码"_s,
                               u"进价"_s,     u"售价"_s,   u"库存"_s,     u"库存下限"_s, u"库存上限"_s};

// Order of the values in workRow, with the fees placed as in a note line.
const QStringList workColumns = {u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"类别"_s,
                                 u"单位"_s,     u"数量"_s, u"售价"_s,     u"散数"_s,
                                 u"散数单价"_s, u"金额"_s, u"客户名称"_s, u"psid"_s};

// Filled by rows written out at the two places that add purchase heads, so a change here touches
// both functions.
const QStringList purMColumns = {u"单据编号"_s, u"日期"_s, u"供应商"_s, u"仓库名称"_s, u"工号"_s, u"状态"_s};
// Order of the values in purchaseLineRow. 金额 has to stay last: populateDemo reads a line's amount
// back with last().
const QStringList purDColumns = {u"单据编号"_s, u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"类别"_s,
                                 u"单位"_s,     u"数量"_s,     u"进价"_s, u"金额"_s};

// psid is the position in the customer list plus 1, and father is the parent's psid, or 0 at the
// top level. prepaid holds a number or NoNumber.
struct Customer {
    qint64 psid;
    qint64 father;
    QString name, address, phone, plate, writer, shipping, salesman, payment, code;
    QVariant prepaid;
};

QVariantList custRow(const Customer &c)
{
    return {c.psid,   c.father,   c.name,     c.address, c.phone, c.plate,
            c.writer, c.shipping, c.salesman, c.payment, c.code,  c.prepaid};
}

// A catalogue row: the product at its fees in `size`, priced for `customer`. stock, lower and
// upper: the stock and its limits, null numbers for an item not stocked.
QVariantList priceRow(const QString &code, const QString &customer, const Product &prod, const QString &size,
                      const QVariant &stock, const QVariant &lower, const QVariant &upper)
{
    // For 易拉宝 the fees 15, 75 and 20 make a sale price of 110, beside a purchase price of 38. The
    // customer's name goes into the 名称 column, which ties the price to its customer.
    return {code,           customer,     prod.spec,      size,
            prod.outputFee, prod.makeFee, prod.designFee, size,
            prod.unit,      prod.pinyin,  prod.cost,      prod.outputFee + prod.makeFee + prod.designFee,
            stock,          lower,        upper};
}

// A row of a customer's working list: `q` of the catalogue row `code`.
QVariantList workRow(const QString &code, const Customer &c, const Product &prod, const QString &size,
                     double q)
{
    // The customer is written twice by name and once by psid. The amount comes from lineAmount
    // with the fees in the same order as for notes, so equal quantities cost the same in both.
    return {code,           c.name,
            prod.spec,      size,
            prod.unit,      q,
            prod.makeFee,   prod.outputFee,
            prod.designFee, lineAmount(q, prod.makeFee, prod.outputFee, prod.designFee),
            c.name,         c.psid};
}

// A note's line: `q` of the catalogue row `code`, coming to `amount`.
QVariantList lineRow(int id, const QString &code, const QString &customer, const Product &prod,
                     const QString &size, double q, double amount, const QString &number)
{
    // The amount is passed in and not computed here, because the caller also adds it to the note's
    // total and the two must agree. The empty string is the remark.
    return {id,           code,           customer,       prod.spec, size,      prod.unit, q,
            prod.makeFee, prod.outputFee, prod.designFee, amount,    QString(), customer,  number};
}

// Whether a note in this state has been signed back (and so carries who and when).
bool signedBack(const QString &state)
{
    // Posted and paid notes count too, since those states come after signing back. Unprinted,
    // printed and void notes do not.
    return state == NoteState::SignedBack || state == NoteState::Posted || state == NoteState::Paid;
}

// A note of customer c, entered by `enteredBy` at `enteredAt`; signed back by A at `signedAt`
// when its state says so.
QVariantList noteRow(const Dialect &d, const QString &number, const QDate &day, const Customer &c,
                     const QString &enteredBy, const QString &enteredAt, double total, const QString &state,
                     const QString &signedAt)
{
    // Callers may pass a signing time for a note in any state; it is dropped, together with the
    // signer, unless the state includes a signature. The total is stored both as a number and in
    // capitals, and both come from the same value.
    const bool back = signedBack(state);
    return {number,
            core::deliveryDateText(day),
            d.dateValue(day),
            c.name,
            c.address,
            c.phone,
            c.plate,
            c.writer,
            c.shipping,
            c.salesman,
            c.payment,
            c.code,
            enteredBy,
            enteredAt,
            total,
            QString(u"人民币"_s + core::amountToCapitals(total)),
            state,
            back ? u"A"_s : QString(),
            back ? signedAt : QString()};
}

// A purchase line: `q` of the catalogue row `code` at the product's purchase price.
QVariantList purchaseLineRow(const QString &number, const QString &code, const Product &prod,
                             const QString &size, double q)
{
    // The product's spec fills both 名称 and 规格型号; a purchase has no customer to name there.
    return {number, code, prod.spec, prod.spec, size, prod.unit, q, prod.cost, core::round2(prod.cost * q)};
}

// A null that still has the type double, for empty numeric columns. It counts as valid in
// QVariant's sense, unlike a default-constructed QVariant, and code here relies on that difference
// to tell "not given" from a value.
const QVariant NoNumber = QVariant(QMetaType(QMetaType::Double));

void syncKeys(Database &db, const QString &table, const QString &column)
{
    // For a table whose keys were written explicitly, so that the engine's own numbering continues
    // after them. A dialect that needs no such step returns empty SQL.
    const QString sql = db.dialect().syncAutoNumberSql(table, column);
    if (!sql.isEmpty())
        db.exec(sql);
}

} // namespace

// ---------------------------------------------------------------------------------------

void populateDemo(Database &db)
{
    // Checked before the transaction opens, so a database that already holds data is left
    // untouched.
    requireEmpty(db);
    const Dialect &d = db.dialect();
    const QDate today = QDate::currentDate();
    // Covers the whole fill; the one commit is the last statement, after the counters are set.
    Database::Transaction tx(db);

    // An UPDATE, so the seller's row must already exist. :n is bound once and fills two columns.
    // The name, tax number, address and bank are repeated as literals in the invoices below and
    // have to change together with these.
    db.exec(SqlText(u"UPDATE \"销货单位\" SET \"中文名称\" = :n, \"英文名称\" = :en, \"中文简称\" = :short, "
                    u"\"公司地址\" = :addr, \"公司电话\" = :tel, \"公司传真\" = :fax, \"公司网址\" = :web, "
                    u"\"公司邮箱\" = :mail, \"手机\" = :mobile, \"经营范围\" = :scope, \"单位名称\" = :n, "
                    u"\"纳税人识别号\" = :tax, \"地址电话\" = :addrtel, \"开户行及帐号\" = :bank"_s)
                .bind(u"n"_s, u"青禾影像制作有限公司"_s)
                .bind(u"en"_s, u"Qinghe Imaging Co., Ltd."_s)
                .bind(u"short"_s, u"青禾影像"_s)
                .bind(u"addr"_s, u"东湖市滨江路128号创意园3栋"_s)
                .bind(u"tel"_s, u"0571-8800 1234"_s)
                .bind(u"fax"_s, u"0571-8800 1235"_s)
                .bind(u"web"_s, u"www.qinghe-imaging.example"_s)
                .bind(u"mail"_s, u"service@qinghe-imaging.example"_s)
                .bind(u"mobile"_s, u"139 0000 1234"_s)
                .bind(u"scope"_s, u"写真喷绘、相片冲印、展板展架、婚纱相册、平面设计"_s)
                .bind(u"tax"_s, u"91330100MA2DEMO01X"_s)
                .bind(u"addrtel"_s, u"东湖市滨江路128号 0571-88001234"_s)
                .bind(u"bank"_s, u"东湖银行滨江支行 6222 0000 1234 5678"_s));

    // Kept as a const template; each use binds on its own copy, so values of one buyer do not
    // carry over to the next.
    const SqlText addBuyer(
        u"INSERT INTO \"购货单位\" (\"单位名称\", \"纳税人识别号\", \"地址电话\", \"开户行及帐号\") "
        u"VALUES (:n, :t, :a, :b)"_s);
    // The details of both buyers are repeated word for word in the invoice list below.
    db.exec(SqlText(addBuyer)
                .bind(u"n"_s, u"东湖市明德中学"_s)
                .bind(u"t"_s, u"12330100DEMO0002"_s)
                .bind(u"a"_s, u"东湖市学院路6号 0571-86001111"_s)
                .bind(u"b"_s, u"东湖银行学院路支行 6222 0000 2222"_s));
    db.exec(SqlText(addBuyer)
                .bind(u"n"_s, u"锦程地产营销有限公司"_s)
                .bind(u"t"_s, u"91330100DEMO0003"_s)
                .bind(u"a"_s, u"东湖市中山北路88号 0571-87002222"_s)
                .bind(u"b"_s, u"东湖商业银行中山支行 6222 0000 3333"_s));

    // The customer tree: schools under the education bureau, sales offices under a
    // developer, a studio, and walk-in customers.
    struct Node {
        QString name;
        int parent; // index into nodes, -1 for top level
        QString address, phone, plate, salesman, payment;
        QVariant prepaid;
    };
    // The position in this list is what parent, Price::node and Note::node refer to, and position
    // plus 1 becomes the psid. Entry 5, with parent 4, gets psid 6 and FatherId 5; a parent of -1
    // becomes FatherId 0. New customers belong at the end.
    const QList<Node> nodes = {
        {u"东湖市教育局"_s,
         -1,
         u"东湖市人民路1号"_s,
         u"0571-86000000"_s,
         u"浙A·D1234"_s,
         u"王敏"_s,
         u"月结"_s,
         {}},
        {u"东湖市明德中学"_s, 0, u"东湖市学院路6号"_s, u"0571-86001111"_s, u"浙A·D1234"_s, u"王敏"_s,
         u"月结"_s, 2000.0},
        {u"东湖市实验小学"_s,
         0,
         u"东湖市青年路22号"_s,
         u"0571-86002222"_s,
         u"浙A·D1234"_s,
         u"王敏"_s,
         u"月结"_s,
         {}},
        {u"锦程地产"_s,
         -1,
         u"东湖市中山北路88号"_s,
         u"0571-87000000"_s,
         u"浙A·F5678"_s,
         u"李强"_s,
         u"转账"_s,
         {}},
        {u"锦程地产营销中心"_s, 3, u"东湖市中山北路88号1楼"_s, u"0571-87002222"_s, u"浙A·F5678"_s, u"李强"_s,
         u"转账"_s, 5000.0},
        {u"锦程花园售楼部"_s,
         4,
         u"东湖市滨湖大道300号"_s,
         u"0571-87003333"_s,
         u"浙A·F5678"_s,
         u"李强"_s,
         u"转账"_s,
         {}},
        {u"光影婚纱摄影"_s, -1, u"东湖市解放路56号"_s, u"0571-85004444"_s, u""_s, u"陈静"_s, u"现金"_s,
         800.0},
        {u"散客"_s, -1, u""_s, u""_s, u""_s, u""_s, u"现金"_s, {}},
    };
    QList<Customer> customers;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes.at(i);
        // A customer with a van plate gets deliveries and one without collects the goods. Codes
        // run K001, K002 and so on.
        customers.append({i + 1, n.parent + 1, n.name, n.address, n.phone, n.plate, u"张丽"_s,
                          n.plate.isEmpty() ? u"自提"_s : u"送货"_s, n.salesman, n.payment,
                          u"K%1"_s.arg(i + 1, 3, 10, QChar(u'0')),
                          n.prepaid.isValid() ? n.prepaid : NoNumber});
    }
    {
        RowWriter::Batch insert(db, u"cust"_s, custColumns, batchOptions(100));
        for (const Customer &c : customers)
            insert.add(custRow(c));
        insert.flush();
        // Runs after the flush, when the last explicit key is in the table.
        syncKeys(db, u"cust"_s, u"psid"_s);
    }

    // Each customer has its own prices for the products it buys. Stocked items (display
    // stands, albums, frames and the two media bought by the roll) carry their stock and
    // limits: after the postings below, the albums and frames are short and the X stands
    // over their upper limit, so the stock alarm has something to say.
    struct Price {
        // node and product are positions in nodes and products(). Left out, the three stock values
        // stay invalid and are stored as nulls: the item is not stocked.
        int node;
        int product;
        QString size;
        QVariant stock{}, lower{}, upper{};
    };
    // A row's position gives its code and is how notes, purchases and invoices name it, so a row
    // inserted in the middle would shift them all. Stocks after the posted purchases: the X stands
    // at index 7 go from 8 to 18, over their limit of 15, and the roll-up stands at index 1 from 6
    // to 26, within 10 to 40. Albums (2, lower limit 3) and frames (4, lower limit 6) stay short,
    // as their purchase is still open.
    const QList<Price> prices = {
        {1, 1, u"80×180cm"_s},
        {1, 6, u"80×200cm"_s, 6.0, 10.0, 40.0},
        {1, 12, u"120×240cm"_s},
        {2, 3, u"60×90cm"_s},
        {2, 9, u"6寸"_s},
        {4, 0, u"3×6m"_s, 120.0, 100.0, 500.0},
        {4, 4, u"1.2×2m"_s, 15.0, 20.0, 100.0},
        {4, 7, u"80×180cm"_s, 8.0, 5.0, 15.0},
        {5, 5, u"3×6m"_s},
        {5, 13, u"2×3m"_s},
        {6, 10, u"12寸"_s, 2.0, 3.0, 20.0},
        {6, 14, u"10寸"_s, 4.0, 6.0, 30.0},
        {6, 11, u"2×3m"_s},
        {7, 9, u"5寸"_s},
        {7, 15, u"A4"_s},
    };
    // Index 0 gives SP0001, index 14 SP0015.
    const auto codeOf = [](qsizetype priceIndex) {
        return u"SP%1"_s.arg(priceIndex + 1, 4, 10, QChar(u'0'));
    };
    // Tests isValid() and not isNull(), because only a value left out of the price list is to be
    // replaced.
    const auto orNull = [](const QVariant &v) { return v.isValid() ? v : NoNumber; };
    {
        RowWriter::Batch insert(db, u"sp"_s, spColumns, batchOptions(100));
        for (qsizetype i = 0; i < prices.size(); ++i) {
            const Price &p = prices.at(i);
            insert.add(priceRow(codeOf(i), customers.at(p.node).name, products().at(p.product), p.size,
                                orNull(p.stock), orNull(p.lower), orNull(p.upper)));
        }
        insert.flush();
    }

    // Working lists: a standing order at the school and the developer's sales office.
    {
        RowWriter::Batch insert(db, u"cust_sp"_s, workColumns, batchOptions(100));
        for (qsizetype i = 0; i < prices.size(); ++i) {
            const Price &p = prices.at(i);
            // Nodes 1 and 4 have three prices each, so this writes six rows: quantity 2 for the
            // school, 1 for the sales office.
            if (p.node == 1 || p.node == 4)
                insert.add(workRow(codeOf(i), customers.at(p.node), products().at(p.product), p.size,
                                   p.node == 1 ? 2 : 1));
        }
        insert.flush();
    }

    // A month of notes, most for the school and the developer's sales office, in every state:
    // the oldest paid, then posted, signed back, printed, and today's not yet printed.
    struct Note {
        // The customer comes from node and the code, size and fees from the price index, so the
        // prices listed for a note should be that customer's own.
        int node;
        int daysAgo;
        QString state;
        QList<std::pair<int, double>> lines; // price index, quantity
    };
    // Ordered from oldest to newest, because numbers are given in this order and should rise with
    // the date.
    const QList<Note> notes = {
        {1, 27, NoteState::Paid, {{0, 4}, {1, 2}}},
        {4, 25, NoteState::Paid, {{5, 18}, {6, 2.4}}},
        {6, 23, NoteState::Posted, {{10, 1}, {11, 2}, {12, 6}}},
        {1, 20, NoteState::Posted, {{2, 3}, {0, 6}}},
        {4, 18, NoteState::SignedBack, {{7, 4}, {5, 36}}},
        {2, 16, NoteState::Void, {{3, 6}}},
        {5, 14, NoteState::SignedBack, {{8, 18}, {9, 4}}},
        {7, 12, NoteState::Printed, {{13, 48}, {14, 3}}},
        {1, 10, NoteState::SignedBack, {{1, 4}, {0, 3.2}}},
        {4, 8, NoteState::Printed, {{6, 4.8}, {7, 2}}},
        {6, 6, NoteState::Printed, {{10, 2}, {11, 1}}},
        {1, 4, NoteState::Printed, {{0, 2}, {2, 1}}},
        {4, 2, NoteState::Unprinted, {{5, 54}, {7, 3}}},
        {6, 0, NoteState::Unprinted, {{12, 4}, {11, 3}}},
        {1, 0, NoteState::Unprinted, {{0, 4}, {1, 1}}},
    };
    PeriodCounter noteSeq;
    {
        RowWriter::Batch insertNotes(db, u"shd"_s, noteColumns, batchOptions(100));
        RowWriter::Batch insertLines(db, u"shdsp"_s, lineColumns, batchOptions(100));
        // Runs on across notes, so line ids are unique in the table and do not restart with each
        // note.
        int lineId = 1;
        for (const Note &n : notes) {
            const QDate day = today.addDays(-n.daysAgo);
            const QString period = core::purchasePrefix(day);
            // Year and month plus a sequence that restarts with each month; when the 27 days cross
            // a month's end, the later notes begin again at 1.
            const QString number = period + core::sequenceText(noteSeq.next(period));
            const Customer &c = customers.at(n.node);
            double total = 0;
            for (const auto &[priceIndex, q] : n.lines) {
                const Price &p = prices.at(priceIndex);
                const Product &prod = products().at(p.product);
                const double amount = lineAmount(q, prod.makeFee, prod.outputFee, prod.designFee);
                // The total is the sum of exactly the amounts stored with the lines.
                total += amount;
                insertLines.add(
                    lineRow(lineId++, codeOf(priceIndex), c.name, prod, p.size, q, amount, number));
            }
            // Entry time depends on the customer: node 4 gives 60 + 68 = 128 minutes after 08:00,
            // so 10:08. The signing time, 13:00 the next day, is passed for each note and dropped
            // by noteRow where it does not apply.
            insertNotes.add(noteRow(d, number, day, c, u"B"_s, savedAt(day, 60 + n.node * 17), total, n.state,
                                    savedAt(day.addDays(1), 300)));
        }
        // The lines go in first: each note's kept sums are then added from all its lines at once.
        insertLines.flush();
        insertNotes.flush();
    }

    // The month's purchases of stocked items at their purchase prices: the two oldest are
    // posted and their quantities are in stock, the newer two still open.
    struct Purchase {
        // posted decides three things together: the state on the head, whether the stock rises and
        // whether the amount counts towards the supplier's cheque.
        int daysAgo;
        QString supplier;
        bool posted;
        QList<std::pair<int, double>> lines; // price index, quantity
    };
    // The supplier names of the posted entries are looked up again for the cheques, so they must
    // be spelled the same there.
    const QList<Purchase> purchases = {
        {26, u"东湖展具批发部"_s, true, {{1, 20}, {7, 10}}},
        {19, u"飞扬喷绘耗材行"_s, true, {{5, 200}, {6, 50}}},
        {8, u"华彩相册厂"_s, false, {{10, 5}, {11, 10}}},
        {2, u"东湖展具批发部"_s, false, {{1, 10}}},
    };
    PeriodCounter purchaseSeq;
    QHash<QString, double> received; // what each supplier's posted notes come to
    {
        RowWriter::Batch heads(db, u"purM"_s, purMColumns, batchOptions(100));
        RowWriter::Batch lines(db, u"purD"_s, purDColumns, batchOptions(100));
        for (const Purchase &p : purchases) {
            const QDate day = today.addDays(-p.daysAgo);
            const QString period = core::purchasePrefix(day);
            const QString number = u"JH"_s + period + core::sequenceText(purchaseSeq.next(period));
            heads.add({number, d.dateValue(day), p.supplier, u"主仓库"_s, u"A"_s,
                       p.posted ? u"已过账"_s : QString()});
            for (const auto &[priceIndex, q] : p.lines) {
                const QString code = codeOf(priceIndex);
                const QVariantList line =
                    purchaseLineRow(number, code, products().at(prices.at(priceIndex).product),
                                    prices.at(priceIndex).size, q);
                lines.add(line);
                if (!p.posted)
                    continue;
                // last() is the amount, the final value of purchaseLineRow. The display supplier's
                // posted purchase comes to 20 × 38 + 10 × 26 = 1020 and the print material
                // supplier's to 200 × 9 + 50 × 22 = 2900. An open purchase of the same supplier is
                // not counted.
                received[p.supplier] += line.last().toDouble();
                // Works on catalogue rows flushed earlier, so the catalogue has to be written
                // before the purchases. coalesce makes a null stock count as 0; without it the sum
                // would stay null.
                db.exec(
                    SqlText(
                        u"UPDATE sp SET \"库存\" = coalesce(\"库存\", 0) + :q WHERE \"商品编号\" = :code"_s)
                        .bind(u"q"_s, q)
                        .bind(u"code"_s, code));
            }
        }
        heads.flush();
        lines.flush();
    }

    // Invoices for two buyers of the register, each for one delivered note at 13 %: the
    // school's, paid, and the developer's, still unpaid (the payment summary lists it).
    struct InvoiceLine {
        QString goods;
        int priceIndex;
        double quantity;
    };
    struct Invoice {
        QString number;
        int daysAgo;
        QString buyer, taxId, address, bank;
        bool paid;
        QList<InvoiceLine> lines;
    };
    // The lines repeat those of two notes above: the first those of the school's note 27 days ago
    // (prices 0 and 1, quantities 4 and 2), the second those of the sales office's note 18 days
    // ago. Each invoice is dated three days after its note. A change to those notes belongs here
    // as well.
    const QList<Invoice> invoices = {
        {u"04512087"_s,
         24,
         u"东湖市明德中学"_s,
         u"12330100DEMO0002"_s,
         u"东湖市学院路6号 0571-86001111"_s,
         u"东湖银行学院路支行 6222 0000 2222"_s,
         true,
         {{u"*广告服务*室内写真"_s, 0, 4}, {u"*广告服务*易拉宝"_s, 1, 2}}},
        {u"04512088"_s,
         15,
         u"锦程地产营销有限公司"_s,
         u"91330100DEMO0003"_s,
         u"东湖市中山北路88号 0571-87002222"_s,
         u"东湖商业银行中山支行 6222 0000 3333"_s,
         false,
         {{u"*广告服务*X展架"_s, 7, 4}, {u"*广告服务*户外写真"_s, 5, 36}}},
    };
    // A percentage, stored as 13 in the detail rows and divided by 100 in the arithmetic.
    const double rate = 13;
    const SqlText addDetail(
        u"INSERT INTO detail (cid, \"货物应税名称\", \"规格型号\", \"单位\", \"数量\", \"单价\", "
        u"\"税率\", \"金额\", \"税额\", \"其它4\") VALUES (:cid, :n, :x, :u, :q, :p, :r, :je, :se, :hs)"_s);
    for (const Invoice &inv : invoices) {
        // The head stores the total, and the detail rows need the head's key, so the lines are
        // added up first and written in a second pass.
        double figures = 0;
        for (const InvoiceLine &l : inv.lines) {
            const Product &prod = products().at(prices.at(l.priceIndex).product);
            figures += lineAmount(l.quantity, prod.makeFee, prod.outputFee, prod.designFee);
        }
        figures = core::round2(figures);
        // Returns the new head's cid, which ties the detail rows to it.
        const QVariant cid = db.insert(
            SqlText(u"INSERT INTO title (\"发票号码\", \"开票日期\", \"购货单位名称\", \"购货纳税人识别号\", "
                    u"\"购货单位地址\", "
                    u"\"购货单位银行\", \"销货单位名称\", \"销货纳税人识别号\", \"销货单位地址\", "
                    u"\"销货单位银行\", \"收款人\", \"小写金额\", \"大写金额\", \"是否收款\", \"备注\", "
                    u"\"密码5\") "
                    u"VALUES (:no, :d, :gn, :gt, :ga, :gb, :xn, :xt, :xa, :xb, :sk, :je, :dx, :paid, ' ', "
                    u":mm5)"_s)
                .bind(u"no"_s, inv.number)
                .bind(u"d"_s, d.dateValue(today.addDays(-inv.daysAgo)))
                .bind(u"gn"_s, inv.buyer)
                .bind(u"gt"_s, inv.taxId)
                .bind(u"ga"_s, inv.address)
                .bind(u"gb"_s, inv.bank)
                .bind(u"xn"_s, u"青禾影像制作有限公司"_s)
                .bind(u"xt"_s, u"91330100MA2DEMO01X"_s)
                .bind(u"xa"_s, u"东湖市滨江路128号 0571-88001234"_s)
                .bind(u"xb"_s, u"东湖银行滨江支行 6222 0000 1234 5678"_s)
                .bind(u"sk"_s, u"张丽"_s)
                .bind(u"je"_s, figures)
                .bind(u"dx"_s, core::amountToCapitals(figures))
                .bind(u"paid"_s, d.boolValue(inv.paid))
                .bind(u"mm5"_s, u"密码版本01"_s),
            u"cid"_s);
        for (const InvoiceLine &l : inv.lines) {
            const Price &p = prices.at(l.priceIndex);
            const Product &prod = products().at(p.product);
            // The note's price is the price with tax; the invoice splits it.
            const double inclusive = prod.makeFee + prod.outputFee + prod.designFee;
            const double gross = lineAmount(l.quantity, prod.makeFee, prod.outputFee, prod.designFee);
            // Only the net amount is worked out from the rate; the tax is the remainder, so net
            // and tax add up to the gross again. A gross of 152.00 gives 134.51 net and 17.49 tax.
            const double net = core::round2(gross / (1 + rate / 100));
            db.exec(SqlText(addDetail)
                        .bind(u"cid"_s, cid)
                        .bind(u"n"_s, l.goods)
                        .bind(u"x"_s, p.size)
                        .bind(u"u"_s, prod.unit)
                        .bind(u"q"_s, l.quantity)
                        .bind(u"p"_s, std::nearbyint(inclusive / (1 + rate / 100) * 1e7) / 1e7)
                        .bind(u"r"_s, rate)
                        .bind(u"je"_s, net)
                        .bind(u"se"_s, core::round2(gross - net))
                        .bind(u"hs"_s, inclusive));
        }
    }

    // Cheques paid to the suppliers of the two posted purchases.
    const SqlText addCheque(
        u"INSERT INTO zp (\"银行名称\", \"付款行名称\", \"出票人帐号\", \"存根银行\", \"收款人\", \"用途\", "
        u"\"单位主管\", \"会计\", \"币别\", \"附加信息1\", \"金额大写\", \"金额小写\", \"日期年大\", "
        u"\"日期月大\", \"日期日大\", \"日期年小\", \"日期月小\", \"日期日小\") "
        u"VALUES (:bank, :payer, :account, :stub, :payee, :use, :head, :acc, :cur, :note, :dx, :xx, "
        u":yd, :md, :dd, :y, :m, :dday)"_s);
    // The names must match the suppliers of the posted purchases exactly, since an unknown name
    // would give an amount of 0. The days put each cheque after its purchase: 20 against 26 days
    // ago, 12 against 19.
    const std::pair<QString, int> cheques[] = {{u"东湖展具批发部"_s, 20}, {u"飞扬喷绘耗材行"_s, 12}};
    for (const auto &[payee, daysAgo] : cheques) {
        const double amount = core::round2(received.value(payee));
        // The date goes in twice, in capitals and in ordinary figures, each split into year, month
        // and day.
        const core::ChequeDateTexts date = core::chequeDateTexts(today.addDays(-daysAgo));
        db.exec(SqlText(addCheque)
                    .bind(u"bank"_s, u"东湖银行滨江支行"_s)
                    .bind(u"payer"_s, u"东湖银行滨江支行"_s)
                    .bind(u"account"_s, u"6222 0000 1234 5678"_s)
                    .bind(u"stub"_s, u"东湖银行滨江支行"_s)
                    .bind(u"payee"_s, payee)
                    .bind(u"use"_s, u"货款"_s)
                    .bind(u"head"_s, u"陈明"_s)
                    .bind(u"acc"_s, u"李芳"_s)
                    .bind(u"cur"_s, u"人民币"_s)
                    .bind(u"note"_s, u"进货款"_s)
                    .bind(u"dx"_s, core::amountToCapitals(amount))
                    .bind(u"xx"_s, amount)
                    .bind(u"yd"_s, date.yearCapitals)
                    .bind(u"md"_s, date.monthCapitals)
                    .bind(u"dd"_s, date.dayCapitals)
                    .bind(u"y"_s, date.year)
                    .bind(u"m"_s, date.month)
                    .bind(u"dday"_s, date.day));
    }

    // Needs both counters complete, so it follows the last note and the last purchase, still
    // inside the transaction.
    alignCounters(db, noteSeq, purchaseSeq);
    tx.commit();
}

// ---------------------------------------------------------------------------------------

SyntheticSize SyntheticSize::forYears(double years)
{
    SyntheticSize size;
    // The member defaults stand for ten years, so five years halve them. seed is not scaled.
    const double scale = years / 10;
    const auto scaled = [scale](int n, int least) { return std::max(least, int(std::lround(n * scale))); };
    // The lower limits of 10 customers and 20 catalogue rows keep the later random draws from
    // having nothing to choose from, however short the time.
    size.customers = scaled(size.customers, 10);
    size.catalogue = scaled(size.catalogue, 20);
    size.notes = scaled(size.notes, 1);
    // Each note gets at least one line, so there can never be fewer lines than notes; rounding
    // alone could break that for small sizes.
    size.lines = std::max(size.notes, scaled(size.lines, 1));
    size.purchases = scaled(size.purchases, 1);
    // The time span is in whole years, rounded up: 2.5 years of data are spread over 3.
    size.years = std::max(1, int(std::ceil(years)));
    return size;
}

// Builds a shop of the given size in stages, each under its own transaction, with indexes dropped
// during the load and made again at the end. Customers and catalogue are also kept in memory, so
// later stages pick from them without queries.
void generateSynthetic(Database &db, const SyntheticSize &size)
{
    requireEmpty(db);
    const Dialect &d = db.dialect();
    const bool sqlite = d.driver() == DbSettings::Driver::Sqlite;
    // One generator serves all stages, so adding, removing or moving a single draw changes
    // everything drawn after it. The distributions are left to the standard library, so the same
    // seed can give different data with another one.
    std::mt19937 rng(size.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // Busy customers get most of the notes.
    auto skewed = [&](int n) {
        // Squaring moves the draw towards 0: with 100 customers, 0.5 gives index 25, so half of
        // the notes go to the first quarter of the list. qMin covers a draw that rounds up to 1.
        const double r = std::uniform_real_distribution<double>(0, 1)(rng);
        return qMin(n - 1, int(n * r * r));
    };
    const int rowsPerStatement = 100;

    if (sqlite) {
        // A bulk load into a new file: no journal (a failure leaves a file to throw away
        // anyway) and a large page cache. Another open connection keeps WAL, which is
        // only slower.
        db.exec(u"PRAGMA journal_mode = DELETE"_s);
        // These settings are made before the first transaction opens, since SQLite does not change
        // the journal or synchronous mode inside one.
        db.exec(u"PRAGMA journal_mode = OFF"_s);
        db.exec(u"PRAGMA synchronous = OFF"_s);
        // A negative cache size counts KiB, so this is 128 MiB. The end of the function sets it to
        // -2000, SQLite's usual value.
        db.exec(u"PRAGMA cache_size = -131072"_s);
    }
    // Building the indexes once over finished tables is cheaper than updating them for each
    // inserted row. createIndexes at the end is the counterpart.
    Schema::dropIndexes(db);

    // Customers: one in ten top-level, the others below a top-level customer or one of
    // its branches.
    static const QStringList cities = {u"东湖"_s, u"西岭"_s, u"南川"_s, u"北塘"_s, u"青山"_s,
                                       u"临江"_s, u"白沙"_s, u"金水"_s, u"长乐"_s, u"安平"_s};
    static const QStringList brands = {u"华彩"_s, u"金鼎"_s, u"嘉禾"_s, u"远景"_s, u"新锐"_s, u"博雅"_s,
                                       u"恒信"_s, u"瑞丰"_s, u"天成"_s, u"明远"_s, u"星辰"_s, u"和润"_s};
    static const QStringList trades = {u"地产"_s, u"广告"_s, u"传媒"_s, u"婚纱摄影"_s, u"教育"_s,
                                       u"餐饮"_s, u"汽车"_s, u"医药"_s, u"商贸"_s,     u"文化"_s};
    static const QStringList branches = {u"营销中心"_s, u"门店"_s,   u"分公司"_s,
                                         u"市场部"_s,   u"售楼部"_s, u"办事处"_s};
    static const QStringList salesmen = {u"王敏"_s, u"李强"_s, u"陈静"_s, u"赵磊"_s, u"孙悦"_s};
    static const QStringList payments = {u"现金"_s, u"月结"_s, u"转账"_s, u"微信"_s};
    static const QStringList writers = {u"张丽"_s, u"刘洋"_s};

    QList<Customer> customers;
    customers.reserve(size.customers);
    // 250 customers give 25 top-level ones at indexes 0 to 24; at least one is made, so that the
    // branches have a parent.
    const int topLevel = qMax(1, size.customers / 10);
    {
        Database::Transaction tx(db);
        RowWriter::Batch insert(db, u"cust"_s, custColumns, batchOptions(rowsPerStatement));
        for (int i = 0; i < size.customers; ++i) {
            Customer c;
            c.psid = i + 1;
            const QString city = cities.at(uniform(0, int(cities.size()) - 1));
            if (i < topLevel) {
                c.father = 0;
                // The brand changes with each customer and the trade after every 12, so the pairs
                // repeat after 120; the number at the end keeps the names apart. Index 13 gives a
                // city followed by 金鼎广告14号.
                c.name = city + brands.at(i % brands.size()) +
                         trades.at((i / brands.size()) % trades.size()) + u"%1号"_s.arg(i + 1);
            } else {
                // Only from twice topLevel on, when there are branches enough to choose from, does
                // one customer in five go below another branch.
                const bool deep = i >= 2 * topLevel && chance(0.2);
                // The parent's index is always smaller than i, so the parent already exists, its
                // name can be read and no cycle can arise.
                const int parent = deep ? uniform(topLevel, i - 1) : uniform(0, topLevel - 1);
                c.father = parent + 1;
                c.name = customers.at(parent).name + u'-' +
                         branches.at(uniform(0, int(branches.size()) - 1)) + QString::number(i + 1);
            }
            c.address = city + u"市"_s + brands.at(uniform(0, int(brands.size()) - 1)) +
                        u"路%1号"_s.arg(uniform(1, 999));
            // "1", nine digits starting with 3 to 9 and one more digit make the 11 digits of a
            // mobile number. The last is drawn separately because ten digits would not fit an int.
            c.phone = u"1%1"_s.arg(uniform(300000000, 999999999)) + QString::number(uniform(0, 9));
            c.plate = chance(0.7) ? u"浙A·%1"_s.arg(uniform(10000, 99999)) : QString();
            c.writer = writers.at(uniform(0, 1));
            c.shipping = c.plate.isEmpty() ? u"自提"_s : u"送货"_s;
            c.salesman = salesmen.at(uniform(0, int(salesmen.size()) - 1));
            c.payment = payments.at(uniform(0, int(payments.size()) - 1));
            c.code = u"K%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
            // One customer in five has a prepaid amount, from 100 to 10000 in steps of 100; the
            // rest get a null.
            c.prepaid = chance(0.2) ? QVariant(double(uniform(1, 100) * 100)) : NoNumber;
            insert.add(custRow(c));
            customers.append(c);
        }
        insert.flush();
        syncKeys(db, u"cust"_s, u"psid"_s);
        tx.commit();
    }

    // The catalogue: price rows of products and sizes, each for a customer.
    struct CatalogueRow {
        // Just what notes, working lists and purchases copy from a catalogue row. The fees are
        // looked up through product, so they agree with those stored in the catalogue.
        QString code;
        int product;
        QString size;
    };
    QList<CatalogueRow> catalogue;
    catalogue.reserve(size.catalogue);
    {
        Database::Transaction tx(db);
        RowWriter::Batch insert(db, u"sp"_s, spColumns, batchOptions(rowsPerStatement));
        for (int i = 0; i < size.catalogue; ++i) {
            const int p = uniform(0, int(products().size()) - 1);
            const Product &prod = products().at(p);
            const CatalogueRow row{u"SP%1"_s.arg(i + 1, 6, 10, QChar(u'0')), p,
                                   sizes().at(uniform(0, int(sizes().size()) - 1))};
            const bool stocked = chance(0.3);
            // Drawn in this order: the same seed makes the same shop.
            const QString &owner = customers.at(uniform(0, int(customers.size()) - 1)).name;
            // About three rows in ten are stocked, with 0 to 80 units against fixed limits of 10
            // and 60, so some fall below the lower limit and some above the upper one.
            const QVariant stock = stocked ? QVariant(double(uniform(0, 80))) : NoNumber;
            insert.add(priceRow(row.code, owner, prod, row.size, stock, stocked ? QVariant(10.0) : NoNumber,
                                stocked ? QVariant(60.0) : NoNumber));
            catalogue.append(row);
        }
        insert.flush();
        tx.commit();
    }

    // Working lists: two standing rows for every fifth customer.
    {
        Database::Transaction tx(db);
        RowWriter::Batch insert(db, u"cust_sp"_s, workColumns, batchOptions(rowsPerStatement));
        // Takes customers 0, 5, 10 and so on. The quantity may be 0, and both draws may hit the
        // same catalogue row.
        for (int i = 0; i < customers.size(); i += 5) {
            for (int k = 0; k < 2 && !catalogue.isEmpty(); ++k) {
                const CatalogueRow &row = catalogue.at(uniform(0, int(catalogue.size()) - 1));
                const Product &prod = products().at(row.product);
                const double q = uniform(0, 5);
                insert.add(workRow(row.code, customers.at(i), prod, row.size, q));
            }
        }
        insert.flush();
        tx.commit();
    }

    // Notes and their lines, day by day up to today.
    const QDate today = QDate::currentDate();
    // The extra day makes the span exactly the given number of years with today included; for one
    // year up to 10 May it starts on 11 May of the year before.
    const QDate first = today.addYears(-qMax(1, size.years)).addDays(1);
    const qint64 days = first.daysTo(today) + 1;
    PeriodCounter noteSeq;
    {
        RowWriter::Batch notes(db, u"shd"_s, noteColumns, batchOptions(rowsPerStatement));
        RowWriter::Batch lines(db, u"shdsp"_s, lineColumns, batchOptions(rowsPerStatement));
        std::unique_ptr<Database::Transaction> tx = std::make_unique<Database::Transaction>(db);
        // Raised to the number of notes in case the caller's size asks for fewer lines; the bounds
        // below need at least one line per note.
        qint64 linesLeft = qMax<qint64>(size.lines, size.notes);
        int lineId = 1;
        for (int i = 0; i < size.notes; ++i) {
            // Spreads the notes evenly, the first on the first day and the last on today. With 365
            // days and 1000 notes, note 500 falls on day 500 × 364 / 999 = 182. The product is
            // taken in 64 bits, as it could overflow an int. Dates never go back, so numbers rise
            // with them. A single note falls on the first day.
            const QDate day = first.addDays(qint64(i) * (days - 1) / qMax(1, size.notes - 1));
            const qint64 age = day.daysTo(today);
            const QString period = core::purchasePrefix(day);
            const QString number = period + core::sequenceText(noteSeq.next(period));
            const Customer &c = customers.at(skewed(int(customers.size())));

            // One to seven lines, keeping the total on target.
            const qint64 notesLeft = size.notes - i;
            int count = uniform(1, 7);
            // The lower bound is what the remaining notes could not take at seven lines each; the
            // upper one leaves each of them a line. With 20 lines for 3 notes the bounds are 6 and
            // 18, so a draw of 2 becomes 6. If more than seven lines per note are asked for, the
            // lower bound passes seven and the first note takes the surplus.
            count = int(qBound<qint64>(qMax<qint64>(1, linesLeft - 7 * (notesLeft - 1)), count,
                                       linesLeft - (notesLeft - 1)));
            if (notesLeft == 1)
                count = int(linesLeft);
            linesLeft -= count;

            double total = 0;
            for (int k = 0; k < count; ++k) {
                const CatalogueRow &row = catalogue.at(uniform(0, int(catalogue.size()) - 1));
                const Product &prod = products().at(row.product);
                const double q = uniform(1, 20);
                const double amount = lineAmount(q, prod.makeFee, prod.outputFee, prod.designFee);
                total += amount;
                lines.add(lineRow(lineId++, row.code, c.name, prod, row.size, q, amount, number));
            }
            QString state;
            const int r = uniform(0, 99);
            // Notes older than 60 days are mostly settled: 70 in 100 paid, 20 posted, 5 signed
            // back and 5 void. Of the newer ones 20 are unprinted, 40 printed, 25 signed back and
            // 15 posted.
            if (age > 60)
                state = r < 70   ? NoteState::Paid
                        : r < 90 ? NoteState::Posted
                        : r < 95 ? NoteState::SignedBack
                                 : NoteState::Void;
            else
                state = r < 20   ? NoteState::Unprinted
                        : r < 60 ? NoteState::Printed
                        : r < 85 ? NoteState::SignedBack
                                 : NoteState::Posted;
            // The two clerks take turns, and the entry time moves on a minute per note, from 08:00
            // to 17:59, before it starts again.
            notes.add(noteRow(d, number, day, c, i % 2 ? u"A"_s : u"B"_s, savedAt(day, i % 600), total, state,
                              signedBack(state) ? savedAt(day.addDays(2), 120) : QString()));
            // True for the 50,000th note, the 100,000th and so on, which keeps a single
            // transaction from growing with the whole data set. Both batches are flushed first, so
            // that a commit holds complete notes with their lines.
            if (i % 50000 == 49999) {
                notes.flush();
                lines.flush();
                tx->commit();
                // The new transaction is constructed before the old object is destroyed, so the
                // old one must already be committed here.
                tx = std::make_unique<Database::Transaction>(db);
            }
        }
        notes.flush();
        lines.flush();
        // Commits what came after the last full block of 50,000, or everything in a smaller shop.
        tx->commit();
    }

    // Purchases with one to five lines; those older than a month are posted.
    static const QStringList suppliers = {u"东湖展具批发部"_s,   u"华彩相册厂"_s,     u"金水耗材商行"_s,
                                          u"远景喷绘材料公司"_s, u"安平相纸经销部"_s, u"青山包装材料厂"_s};
    PeriodCounter purchaseSeq;
    {
        Database::Transaction tx(db);
        RowWriter::Batch heads(db, u"purM"_s, purMColumns, batchOptions(rowsPerStatement));
        RowWriter::Batch lines(db, u"purD"_s, purDColumns, batchOptions(rowsPerStatement));
        for (int i = 0; i < size.purchases; ++i) {
            // Spread over the same days as the notes, by the same rule.
            const QDate day = first.addDays(qint64(i) * (days - 1) / qMax(1, size.purchases - 1));
            const QString period = core::purchasePrefix(day);
            const QString number = u"JH"_s + period + core::sequenceText(purchaseSeq.next(period));
            // Every seventh purchase, starting with the first, goes to the second warehouse. Those
            // more than 30 days old are marked posted; unlike in populateDemo, no stock is raised
            // for them, as the catalogue's stock was drawn at random.
            heads.add({number, d.dateValue(day), suppliers.at(uniform(0, int(suppliers.size()) - 1)),
                       i % 7 == 0 ? u"二号仓库"_s : u"主仓库"_s, i % 2 ? u"A"_s : u"B"_s,
                       day.daysTo(today) > 30 ? u"已过账"_s : QString()});
            const int count = uniform(1, 5);
            for (int k = 0; k < count; ++k) {
                const CatalogueRow &row = catalogue.at(uniform(0, int(catalogue.size()) - 1));
                const Product &prod = products().at(row.product);
                lines.add(purchaseLineRow(number, row.code, prod, row.size, uniform(1, 50)));
            }
        }
        heads.flush();
        lines.flush();
        // Waits for the purchases, although the notes are long finished, because it writes both
        // counters in one statement.
        alignCounters(db, noteSeq, purchaseSeq);
        tx.commit();
    }

    // Runs after the last stage has committed, over the full tables.
    Schema::createIndexes(db);
    if (sqlite) {
        // No ANALYZE: the statistics are those the program itself leaves as it is used (its
        // connections close with PRAGMA optimize), as in a shop it grew.
        db.exec(u"PRAGMA synchronous = NORMAL"_s);
        // Back to the write-ahead log for normal use, outside any transaction as at the start.
        db.exec(u"PRAGMA journal_mode = WAL"_s);
        db.exec(u"PRAGMA cache_size = -2000"_s);
    } else {
        // Gives the PostgreSQL planner statistics for the freshly loaded tables at once; until
        // they are gathered it would plan queries on poor estimates.
        db.exec(u"ANALYZE"_s);
    }
}

} // namespace velmora::data
