#include "data/DemoData.h"

#include "core/Capitals.h"
#include "core/ChequeDate.h"
#include "core/DateText.h"
#include "core/Money.h"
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
    double outputFee; // 出片费
    double makeFee;   // 制作费
    double designFee; // 设计费
    double cost;      // 进价: the material a unit takes, as the suppliers charge it
};

const QList<Product> &products()
{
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
    static const QStringList all = {u"A4"_s,        u"A3"_s,     u"60×90cm"_s, u"80×180cm"_s, u"80×200cm"_s,
                                    u"120×240cm"_s, u"1.2×2m"_s, u"2×3m"_s,    u"3×6m"_s,     u"5寸"_s,
                                    u"6寸"_s,       u"7寸"_s,    u"10寸"_s,    u"12寸"_s,     u"24寸"_s};
    return all;
}

using core::lineAmount;

QString savedAt(const QDate &day, int minuteOfDay)
{
    return core::shortDateTime(QDateTime(day, QTime(8, 0).addSecs(minuteOfDay * 60)));
}

// Next sequence of a period (yyyyMM), counting from 1.
class PeriodCounter {
  public:
    qint64 next(const QString &period) { return ++m_last[period]; }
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
    db.exec(SqlText(u"UPDATE djno SET \"送货单日期\" = :nk, \"送货单号\" = :nn, "
                    u"\"进仓单日期\" = :pk, \"进仓单号\" = :pn"_s)
                .bind(u"nk"_s, period)
                .bind(u"nn"_s, notes.last(period) + 1)
                .bind(u"pk"_s, period)
                .bind(u"pn"_s, qMax<qint64>(1, purchases.last(period))));
}

void requireEmpty(Database &db)
{
    for (const QString &table : {u"cust"_s, u"shd"_s, u"sp"_s, u"purM"_s})
        if (db.scalar(SqlText(u"SELECT count(*) FROM "_s + table)).toLongLong() > 0)
            throw DbError(
                u"数据库 %1 里已经有资料，示例数据只能放进新建的空数据库。"_s.arg(db.displayName()));
}

// The synthetic shop goes in by multi-row INSERTs; a refusal says it was the demo data.
RowWriter::Batch::Options batchOptions(int rowsPerStatement)
{
    return {rowsPerStatement, 0, [](const QString &engine) { return u"示例数据写入失败：%1"_s.arg(engine); }};
}

const QStringList lineColumns = {u"id"_s,   u"商品编号"_s, u"名称"_s,     u"规格型号"_s, u"类别"_s,
                                 u"单位"_s, u"数量"_s,     u"售价"_s,     u"散数"_s,     u"散数单价"_s,
                                 u"金额"_s, u"备注"_s,     u"客户名称"_s, u"送货单号"_s};

const QStringList noteColumns = {u"送货单号"_s, u"日期"_s,     u"日期2"_s,    u"客户名称"_s, u"送货地址"_s,
                                 u"联系电话"_s, u"送货车牌"_s, u"开单人员"_s, u"发货方式"_s, u"业务员"_s,
                                 u"收款方式"_s, u"客户编号"_s, u"录入人员"_s, u"录入时间"_s, u"总金额"_s,
                                 u"大写金额"_s, u"状态"_s,     u"签回人员"_s, u"签回时间"_s};

const QStringList custColumns = {u"psid"_s,     u"FatherId"_s, u"客户名称"_s, u"送货地址"_s,
                                 u"联系电话"_s, u"送货车牌"_s, u"开单人员"_s, u"发货方式"_s,
                                 u"业务员"_s,   u"收款方式"_s, u"客户编号"_s, u"预存金额"_s};

const QStringList spColumns = {u"商品编号"_s, u"名称"_s,   u"规格型号"_s, u"出片尺寸"_s, u"出片费"_s,
                               u"制作费"_s,   u"设计费"_s, u"类别"_s,     u"单位"_s,     u"拼音码"_s,
                               u"进价"_s,     u"售价"_s,   u"库存"_s,     u"库存下限"_s, u"库存上限"_s};

const QStringList workColumns = {u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"类别"_s,
                                 u"单位"_s,     u"数量"_s, u"售价"_s,     u"散数"_s,
                                 u"散数单价"_s, u"金额"_s, u"客户名称"_s, u"psid"_s};

const QStringList purMColumns = {u"单据编号"_s, u"日期"_s, u"供应商"_s, u"仓库名称"_s, u"工号"_s, u"状态"_s};
const QStringList purDColumns = {u"单据编号"_s, u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"类别"_s,
                                 u"单位"_s,     u"数量"_s,     u"进价"_s, u"金额"_s};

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

void syncKeys(Database &db, const QString &table, const QString &column)
{
    const QString sql = db.dialect().syncAutoNumberSql(table, column);
    if (!sql.isEmpty())
        db.exec(sql);
}

} // namespace

// ---------------------------------------------------------------------------------------

void populateDemo(Database &db)
{
    requireEmpty(db);
    const Dialect &d = db.dialect();
    const QDate today = QDate::currentDate();
    Database::Transaction tx(db);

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

    const SqlText addBuyer(
        u"INSERT INTO \"购货单位\" (\"单位名称\", \"纳税人识别号\", \"地址电话\", \"开户行及帐号\") "
        u"VALUES (:n, :t, :a, :b)"_s);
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
    const SqlText addCustomer(
        u"INSERT INTO cust (FatherId, \"客户名称\", \"送货地址\", \"联系电话\", \"送货车牌\", "
        u"\"开单人员\", \"发货方式\", \"业务员\", \"收款方式\", \"客户编号\", \"预存金额\") "
        u"VALUES (:f, :n, :a, :p, :c, :w, :s, :y, :k, :code, :pre)"_s);
    QList<qint64> keys;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes.at(i);
        const qint64 father = n.parent < 0 ? 0 : keys.at(n.parent);
        keys << db.insert(SqlText(addCustomer)
                              .bind(u"f"_s, father)
                              .bind(u"n"_s, n.name)
                              .bind(u"a"_s, n.address)
                              .bind(u"p"_s, n.phone)
                              .bind(u"c"_s, n.plate)
                              .bind(u"w"_s, u"张丽"_s)
                              .bind(u"s"_s, n.plate.isEmpty() ? u"自提"_s : u"送货"_s)
                              .bind(u"y"_s, n.salesman)
                              .bind(u"k"_s, n.payment)
                              .bind(u"code"_s, u"K%1"_s.arg(i + 1, 3, 10, QChar(u'0')))
                              .bind(u"pre"_s,
                                    n.prepaid.isValid() ? n.prepaid : QVariant(QMetaType(QMetaType::Double))),
                          u"psid"_s)
                    .toLongLong();
    }

    // Each customer has its own prices for the products it buys. Stocked items (display
    // stands, albums, frames and the two media bought by the roll) carry their stock and
    // limits: after the postings below, the albums and frames are short and the X stands
    // over their upper limit, so the stock alarm has something to say.
    struct Price {
        int node;
        int product;
        QString size;
        QVariant stock{}, lower{}, upper{};
    };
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
    const auto codeOf = [](qsizetype priceIndex) {
        return u"SP%1"_s.arg(priceIndex + 1, 4, 10, QChar(u'0'));
    };
    const auto orNull = [](const QVariant &v) {
        return v.isValid() ? v : QVariant(QMetaType(QMetaType::Double));
    };
    const SqlText addPrice(
        u"INSERT INTO sp (\"商品编号\", \"名称\", \"规格型号\", \"出片尺寸\", \"出片费\", \"制作费\", "
        u"\"设计费\", \"类别\", \"单位\", \"拼音码\", \"进价\", \"售价\", \"库存\", \"库存下限\", "
        u"\"库存上限\") "
        u"VALUES (:no, :n, :x, :c, :o, :m, :dz, :lb, :u, :py, :jj, :sj, :kc, :lo, :hi)"_s);
    for (qsizetype i = 0; i < prices.size(); ++i) {
        const Price &p = prices.at(i);
        const Product &prod = products().at(p.product);
        db.exec(SqlText(addPrice)
                    .bind(u"no"_s, codeOf(i))
                    .bind(u"n"_s, nodes.at(p.node).name)
                    .bind(u"x"_s, prod.spec)
                    .bind(u"c"_s, p.size)
                    .bind(u"o"_s, prod.outputFee)
                    .bind(u"m"_s, prod.makeFee)
                    .bind(u"dz"_s, prod.designFee)
                    .bind(u"lb"_s, p.size)
                    .bind(u"u"_s, prod.unit)
                    .bind(u"py"_s, prod.pinyin)
                    .bind(u"jj"_s, prod.cost)
                    .bind(u"sj"_s, prod.makeFee + prod.outputFee + prod.designFee)
                    .bind(u"kc"_s, orNull(p.stock))
                    .bind(u"lo"_s, orNull(p.lower))
                    .bind(u"hi"_s, orNull(p.upper)));
    }

    // Working lists: a standing order at the school and the developer's sales office.
    const SqlText addWork(
        u"INSERT INTO cust_sp (\"商品编号\", \"名称\", \"规格型号\", \"类别\", \"单位\", \"数量\", "
        u"\"售价\", \"散数\", \"散数单价\", \"金额\", \"客户名称\", psid) "
        u"VALUES (:no, :n, :x, :c, :u, :q, :m, :o, :dz, :je, :kh, :psid)"_s);
    for (qsizetype i = 0; i < prices.size(); ++i) {
        const Price &p = prices.at(i);
        if (p.node != 1 && p.node != 4)
            continue;
        const Product &prod = products().at(p.product);
        const double q = p.node == 1 ? 2 : 1;
        db.exec(SqlText(addWork)
                    .bind(u"no"_s, codeOf(i))
                    .bind(u"n"_s, nodes.at(p.node).name)
                    .bind(u"x"_s, prod.spec)
                    .bind(u"c"_s, p.size)
                    .bind(u"u"_s, prod.unit)
                    .bind(u"q"_s, q)
                    .bind(u"m"_s, prod.makeFee)
                    .bind(u"o"_s, prod.outputFee)
                    .bind(u"dz"_s, prod.designFee)
                    .bind(u"je"_s, lineAmount(q, prod.makeFee, prod.outputFee, prod.designFee))
                    .bind(u"kh"_s, nodes.at(p.node).name)
                    .bind(u"psid"_s, keys.at(p.node)));
    }

    // A month of notes, most for the school and the developer's sales office, in every state:
    // the oldest paid, then posted, signed back, printed, and today's not yet printed.
    struct Note {
        int node;
        int daysAgo;
        QString state;
        QList<std::pair<int, double>> lines; // price index, quantity
    };
    const QList<Note> notes = {
        {1, 27, u"已收款"_s, {{0, 4}, {1, 2}}},
        {4, 25, u"已收款"_s, {{5, 18}, {6, 2.4}}},
        {6, 23, u"已过账"_s, {{10, 1}, {11, 2}, {12, 6}}},
        {1, 20, u"已过账"_s, {{2, 3}, {0, 6}}},
        {4, 18, u"已签回"_s, {{7, 4}, {5, 36}}},
        {2, 16, u"已作废"_s, {{3, 6}}},
        {5, 14, u"已签回"_s, {{8, 18}, {9, 4}}},
        {7, 12, u"已打印"_s, {{13, 48}, {14, 3}}},
        {1, 10, u"已签回"_s, {{1, 4}, {0, 3.2}}},
        {4, 8, u"已打印"_s, {{6, 4.8}, {7, 2}}},
        {6, 6, u"已打印"_s, {{10, 2}, {11, 1}}},
        {1, 4, u"已打印"_s, {{0, 2}, {2, 1}}},
        {4, 2, u"未打印"_s, {{5, 54}, {7, 3}}},
        {6, 0, u"未打印"_s, {{12, 4}, {11, 3}}},
        {1, 0, u"未打印"_s, {{0, 4}, {1, 1}}},
    };
    const SqlText addNote(
        u"INSERT INTO shd (\"送货单号\", \"日期\", \"日期2\", \"客户名称\", \"送货地址\", \"联系电话\", "
        u"\"送货车牌\", \"开单人员\", \"发货方式\", \"业务员\", \"收款方式\", \"客户编号\", \"录入人员\", "
        u"\"录入时间\", \"总金额\", \"大写金额\", \"状态\", \"签回人员\", \"签回时间\") "
        u"VALUES (:no, :rq, :rq2, :kh, :dz, :dh, :cp, :kd, :fh, :yw, :sk, :bh, :lr, :lrsj, :je, :dx, :zt, :qh, :qhsj)"_s);
    const SqlText addLine(
        u"INSERT INTO shdsp (id, \"商品编号\", \"名称\", \"规格型号\", \"类别\", \"单位\", \"数量\", "
        u"\"售价\", \"散数\", \"散数单价\", \"金额\", \"客户名称\", \"送货单号\") "
        u"VALUES (:id, :no, :n, :x, :c, :u, :q, :m, :o, :dz, :je, :kh, :sno)"_s);
    PeriodCounter noteSeq;
    int lineId = 1;
    for (const Note &n : notes) {
        const QDate day = today.addDays(-n.daysAgo);
        const QString period = core::purchasePrefix(day);
        const QString number = period + core::sequenceText(noteSeq.next(period));
        double total = 0;
        for (const auto &[priceIndex, q] : n.lines) {
            const Price &p = prices.at(priceIndex);
            const Product &prod = products().at(p.product);
            const double amount = lineAmount(q, prod.makeFee, prod.outputFee, prod.designFee);
            total += amount;
            db.exec(SqlText(addLine)
                        .bind(u"id"_s, lineId++)
                        .bind(u"no"_s, codeOf(priceIndex))
                        .bind(u"n"_s, nodes.at(n.node).name)
                        .bind(u"x"_s, prod.spec)
                        .bind(u"c"_s, p.size)
                        .bind(u"u"_s, prod.unit)
                        .bind(u"q"_s, q)
                        .bind(u"m"_s, prod.makeFee)
                        .bind(u"o"_s, prod.outputFee)
                        .bind(u"dz"_s, prod.designFee)
                        .bind(u"je"_s, amount)
                        .bind(u"kh"_s, nodes.at(n.node).name)
                        .bind(u"sno"_s, number));
        }
        const Node &c = nodes.at(n.node);
        const bool signedBack = n.state == u"已签回"_s || n.state == u"已过账"_s || n.state == u"已收款"_s;
        db.exec(SqlText(addNote)
                    .bind(u"no"_s, number)
                    .bind(u"rq"_s, core::deliveryDateText(day))
                    .bind(u"rq2"_s, d.dateValue(day))
                    .bind(u"kh"_s, c.name)
                    .bind(u"dz"_s, c.address)
                    .bind(u"dh"_s, c.phone)
                    .bind(u"cp"_s, c.plate)
                    .bind(u"kd"_s, u"张丽"_s)
                    .bind(u"fh"_s, c.plate.isEmpty() ? u"自提"_s : u"送货"_s)
                    .bind(u"yw"_s, c.salesman)
                    .bind(u"sk"_s, c.payment)
                    .bind(u"bh"_s, u"K%1"_s.arg(n.node + 1, 3, 10, QChar(u'0')))
                    .bind(u"lr"_s, u"B"_s)
                    .bind(u"lrsj"_s, savedAt(day, 60 + n.node * 17))
                    .bind(u"je"_s, total)
                    .bind(u"dx"_s, QString(u"人民币"_s + core::amountToCapitals(total)))
                    .bind(u"zt"_s, n.state)
                    .bind(u"qh"_s, signedBack ? u"A"_s : QString())
                    .bind(u"qhsj"_s, signedBack ? savedAt(day.addDays(1), 300) : QString()));
    }

    // The month's purchases of stocked items at their purchase prices: the two oldest are
    // posted and their quantities are in stock, the newer two still open.
    struct Purchase {
        int daysAgo;
        QString supplier;
        bool posted;
        QList<std::pair<int, double>> lines; // price index, quantity
    };
    const QList<Purchase> purchases = {
        {26, u"东湖展具批发部"_s, true, {{1, 20}, {7, 10}}},
        {19, u"飞扬喷绘耗材行"_s, true, {{5, 200}, {6, 50}}},
        {8, u"华彩相册厂"_s, false, {{10, 5}, {11, 10}}},
        {2, u"东湖展具批发部"_s, false, {{1, 10}}},
    };
    PeriodCounter purchaseSeq;
    QHash<QString, double> received; // what each supplier's posted notes come to
    for (const Purchase &p : purchases) {
        const QDate day = today.addDays(-p.daysAgo);
        const QString period = core::purchasePrefix(day);
        const QString number = u"JH"_s + period + core::sequenceText(purchaseSeq.next(period));
        db.exec(
            SqlText(
                u"INSERT INTO purM (\"单据编号\", \"日期\", \"供应商\", \"仓库名称\", \"工号\", \"状态\") "
                u"VALUES (:no, :d, :g, :ck, :gh, :zt)"_s)
                .bind(u"no"_s, number)
                .bind(u"d"_s, d.dateValue(day))
                .bind(u"g"_s, p.supplier)
                .bind(u"ck"_s, u"主仓库"_s)
                .bind(u"gh"_s, u"A"_s)
                .bind(u"zt"_s, p.posted ? u"已过账"_s : QString()));
        for (const auto &[priceIndex, q] : p.lines) {
            const Product &prod = products().at(prices.at(priceIndex).product);
            const QString code = codeOf(priceIndex);
            const double amount = core::round2(prod.cost * q);
            if (p.posted)
                received[p.supplier] += amount;
            db.exec(
                SqlText(u"INSERT INTO purD (\"单据编号\", \"商品编号\", \"名称\", \"规格型号\", \"类别\", "
                        u"\"单位\", "
                        u"\"数量\", \"进价\", \"金额\") VALUES (:no, :code, :n, :x, :c, :u, :q, :jj, :je)"_s)
                    .bind(u"no"_s, number)
                    .bind(u"code"_s, code)
                    .bind(u"n"_s, prod.spec)
                    .bind(u"x"_s, prod.spec)
                    .bind(u"c"_s, prices.at(priceIndex).size)
                    .bind(u"u"_s, prod.unit)
                    .bind(u"q"_s, q)
                    .bind(u"jj"_s, prod.cost)
                    .bind(u"je"_s, amount));
            if (p.posted)
                db.exec(
                    SqlText(
                        u"UPDATE sp SET \"库存\" = coalesce(\"库存\", 0) + :q WHERE \"商品编号\" = :code"_s)
                        .bind(u"q"_s, q)
                        .bind(u"code"_s, code));
        }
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
    const double rate = 13;
    const SqlText addDetail(
        u"INSERT INTO detail (cid, \"货物应税名称\", \"规格型号\", \"单位\", \"数量\", \"单价\", "
        u"\"税率\", \"金额\", \"税额\", \"其它4\") VALUES (:cid, :n, :x, :u, :q, :p, :r, :je, :se, :hs)"_s);
    for (const Invoice &inv : invoices) {
        double figures = 0;
        for (const InvoiceLine &l : inv.lines) {
            const Product &prod = products().at(prices.at(l.priceIndex).product);
            figures += lineAmount(l.quantity, prod.makeFee, prod.outputFee, prod.designFee);
        }
        figures = core::round2(figures);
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
    const std::pair<QString, int> cheques[] = {{u"东湖展具批发部"_s, 20}, {u"飞扬喷绘耗材行"_s, 12}};
    for (const auto &[payee, daysAgo] : cheques) {
        const double amount = core::round2(received.value(payee));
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

    alignCounters(db, noteSeq, purchaseSeq);
    tx.commit();
}

// ---------------------------------------------------------------------------------------

SyntheticSize SyntheticSize::forYears(double years)
{
    SyntheticSize size;
    const double scale = years / 10;
    const auto scaled = [scale](int n, int least) { return std::max(least, int(std::lround(n * scale))); };
    size.customers = scaled(size.customers, 10);
    size.catalogue = scaled(size.catalogue, 20);
    size.notes = scaled(size.notes, 1);
    size.lines = std::max(size.notes, scaled(size.lines, 1));
    size.purchases = scaled(size.purchases, 1);
    size.years = std::max(1, int(std::ceil(years)));
    return size;
}

void generateSynthetic(Database &db, const SyntheticSize &size)
{
    requireEmpty(db);
    const Dialect &d = db.dialect();
    const bool sqlite = d.driver() == DbSettings::Driver::Sqlite;
    std::mt19937 rng(size.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // Busy customers get most of the notes.
    auto skewed = [&](int n) {
        const double r = std::uniform_real_distribution<double>(0, 1)(rng);
        return qMin(n - 1, int(n * r * r));
    };
    const int rowsPerStatement = 100;

    if (sqlite) {
        // A bulk load into a new file: no journal (a failure leaves a file to throw away
        // anyway) and a large page cache. Another open connection keeps WAL, which is
        // only slower.
        db.exec(u"PRAGMA journal_mode = DELETE"_s);
        db.exec(u"PRAGMA journal_mode = OFF"_s);
        db.exec(u"PRAGMA synchronous = OFF"_s);
        db.exec(u"PRAGMA cache_size = -131072"_s);
    }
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
                c.name = city + brands.at(i % brands.size()) +
                         trades.at((i / brands.size()) % trades.size()) + u"%1号"_s.arg(i + 1);
            } else {
                const bool deep = i >= 2 * topLevel && chance(0.2);
                const int parent = deep ? uniform(topLevel, i - 1) : uniform(0, topLevel - 1);
                c.father = parent + 1;
                c.name = customers.at(parent).name + u'-' +
                         branches.at(uniform(0, int(branches.size()) - 1)) + QString::number(i + 1);
            }
            c.address = city + u"市"_s + brands.at(uniform(0, int(brands.size()) - 1)) +
                        u"路%1号"_s.arg(uniform(1, 999));
            c.phone = u"1%1"_s.arg(uniform(300000000, 999999999)) + QString::number(uniform(0, 9));
            c.plate = chance(0.7) ? u"浙A·%1"_s.arg(uniform(10000, 99999)) : QString();
            c.writer = writers.at(uniform(0, 1));
            c.shipping = c.plate.isEmpty() ? u"自提"_s : u"送货"_s;
            c.salesman = salesmen.at(uniform(0, int(salesmen.size()) - 1));
            c.payment = payments.at(uniform(0, int(payments.size()) - 1));
            c.code = u"K%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
            c.prepaid = chance(0.2) ? QVariant(double(uniform(1, 100) * 100))
                                    : QVariant(QMetaType(QMetaType::Double));
            insert.add(custRow(c));
            customers.append(c);
        }
        insert.flush();
        syncKeys(db, u"cust"_s, u"psid"_s);
        tx.commit();
    }

    // The catalogue: price rows of products and sizes, each for a customer.
    struct CatalogueRow {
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
            insert.add({row.code, customers.at(uniform(0, int(customers.size()) - 1)).name, prod.spec,
                        row.size, prod.outputFee, prod.makeFee, prod.designFee, row.size, prod.unit,
                        prod.pinyin, prod.cost, prod.outputFee + prod.makeFee + prod.designFee,
                        stocked ? QVariant(double(uniform(0, 80))) : QVariant(QMetaType(QMetaType::Double)),
                        stocked ? QVariant(10.0) : QVariant(QMetaType(QMetaType::Double)),
                        stocked ? QVariant(60.0) : QVariant(QMetaType(QMetaType::Double))});
            catalogue.append(row);
        }
        insert.flush();
        tx.commit();
    }

    // Working lists: two standing rows for every fifth customer.
    {
        Database::Transaction tx(db);
        RowWriter::Batch insert(db, u"cust_sp"_s, workColumns, batchOptions(rowsPerStatement));
        for (int i = 0; i < customers.size(); i += 5) {
            for (int k = 0; k < 2 && !catalogue.isEmpty(); ++k) {
                const CatalogueRow &row = catalogue.at(uniform(0, int(catalogue.size()) - 1));
                const Product &prod = products().at(row.product);
                const double q = uniform(0, 5);
                insert.add({row.code, customers.at(i).name, prod.spec, row.size, prod.unit, q, prod.makeFee,
                            prod.outputFee, prod.designFee,
                            lineAmount(q, prod.makeFee, prod.outputFee, prod.designFee), customers.at(i).name,
                            customers.at(i).psid});
            }
        }
        insert.flush();
        tx.commit();
    }

    // Notes and their lines, day by day up to today.
    const QDate today = QDate::currentDate();
    const QDate first = today.addYears(-qMax(1, size.years)).addDays(1);
    const qint64 days = first.daysTo(today) + 1;
    PeriodCounter noteSeq;
    {
        RowWriter::Batch notes(db, u"shd"_s, noteColumns, batchOptions(rowsPerStatement));
        RowWriter::Batch lines(db, u"shdsp"_s, lineColumns, batchOptions(rowsPerStatement));
        std::unique_ptr<Database::Transaction> tx = std::make_unique<Database::Transaction>(db);
        qint64 linesLeft = qMax<qint64>(size.lines, size.notes);
        int lineId = 1;
        for (int i = 0; i < size.notes; ++i) {
            const QDate day = first.addDays(qint64(i) * (days - 1) / qMax(1, size.notes - 1));
            const qint64 age = day.daysTo(today);
            const QString period = core::purchasePrefix(day);
            const QString number = period + core::sequenceText(noteSeq.next(period));
            const Customer &c = customers.at(skewed(int(customers.size())));

            // One to seven lines, keeping the total on target.
            const qint64 notesLeft = size.notes - i;
            int count = uniform(1, 7);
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
                lines.add({lineId++, row.code, c.name, prod.spec, row.size, prod.unit, q, prod.makeFee,
                           prod.outputFee, prod.designFee, amount, QString(), c.name, number});
            }
            QString state;
            const int r = uniform(0, 99);
            if (age > 60)
                state = r < 70 ? u"已收款"_s : r < 90 ? u"已过账"_s : r < 95 ? u"已签回"_s : u"已作废"_s;
            else
                state = r < 20 ? u"未打印"_s : r < 60 ? u"已打印"_s : r < 85 ? u"已签回"_s : u"已过账"_s;
            const bool signedBack = state != u"未打印"_s && state != u"已打印"_s && state != u"已作废"_s;
            notes.add({number, core::deliveryDateText(day), d.dateValue(day), c.name, c.address, c.phone,
                       c.plate, c.writer, c.shipping, c.salesman, c.payment, c.code, i % 2 ? u"A"_s : u"B"_s,
                       savedAt(day, i % 600), total, QString(u"人民币"_s + core::amountToCapitals(total)),
                       state, signedBack ? u"A"_s : QString(),
                       signedBack ? savedAt(day.addDays(2), 120) : QString()});
            if (i % 50000 == 49999) {
                notes.flush();
                lines.flush();
                tx->commit();
                tx = std::make_unique<Database::Transaction>(db);
            }
        }
        notes.flush();
        lines.flush();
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
            const QDate day = first.addDays(qint64(i) * (days - 1) / qMax(1, size.purchases - 1));
            const QString period = core::purchasePrefix(day);
            const QString number = u"JH"_s + period + core::sequenceText(purchaseSeq.next(period));
            heads.add({number, d.dateValue(day), suppliers.at(uniform(0, int(suppliers.size()) - 1)),
                       i % 7 == 0 ? u"二号仓库"_s : u"主仓库"_s, i % 2 ? u"A"_s : u"B"_s,
                       day.daysTo(today) > 30 ? u"已过账"_s : QString()});
            const int count = uniform(1, 5);
            for (int k = 0; k < count; ++k) {
                const CatalogueRow &row = catalogue.at(uniform(0, int(catalogue.size()) - 1));
                const Product &prod = products().at(row.product);
                const double q = uniform(1, 50);
                const double cost = prod.cost;
                lines.add({number, row.code, prod.spec, prod.spec, row.size, prod.unit, q, cost,
                           core::round2(cost * q)});
            }
        }
        heads.flush();
        lines.flush();
        alignCounters(db, noteSeq, purchaseSeq);
        tx.commit();
    }

    Schema::createIndexes(db);
    if (sqlite) {
        // No ANALYZE: the statistics are those the program itself leaves as it is used (its
        // connections close with PRAGMA optimize), as in a shop it grew.
        db.exec(u"PRAGMA synchronous = NORMAL"_s);
        db.exec(u"PRAGMA journal_mode = WAL"_s);
        db.exec(u"PRAGMA cache_size = -2000"_s);
    } else {
        db.exec(u"ANALYZE"_s);
    }
}

} // namespace velmora::data
