#include "data/Schema.h"

#include "core/Money.h"
#include "data/Database.h"
#include "data/NoteSums.h"
#include "data/RowWriter.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

using T = Dialect::Type;
using Column = Schema::Column;

Column text(const QString &name, int width = 50)
{
    return {name, T::Text, width};
}

// A column of a type without a width.
template <T Type> Column typed(const QString &name)
{
    return {name, Type, 0};
}
const auto dbl = typed<T::Double>;
const auto money = typed<T::Currency>;
const auto lng = typed<T::Long>;
const auto autoKey = typed<T::AutoNumber>;
const auto yesNo = typed<T::YesNo>;
const auto date = typed<T::DateTime>;
const auto memo = typed<T::Memo>;
const auto picture = typed<T::Picture>;

// The line fields shared by the working list and the saved note lines, without the key.
QList<Column> lineFields()
{
    // cust_sp and shdsp both take this list, so a field added or widened here changes in both and
    // they cannot drift apart.
    return {
        text(u"商品编号"_s), text(u"名称"_s, 100), text(u"规格型号"_s),  text(u"类别"_s),
        text(u"产地"_s),     text(u"单位"_s),      dbl(u"数量"_s),       dbl(u"售价"_s),
        dbl(u"折扣"_s),      dbl(u"金额"_s),       dbl(u"散数"_s),       money(u"散数单价"_s),
        dbl(u"税率"_s),      dbl(u"含税单价"_s),   money(u"税额"_s),     dbl(u"单位数量"_s),
        dbl(u"其它3"_s),     text(u"散数单位"_s),  text(u"采购单号"_s),  text(u"条码"_s),
        text(u"其它1"_s),    text(u"其它2"_s),     text(u"备注"_s, 200), text(u"客户名称"_s, 250),
        lng(u"psid"_s),
    };
}

// Tables the original keeps without a key get a hidden AutoNumber `rid`, so a row can be
// changed or deleted on its own even when its natural values repeat (duplicate note numbers).
const Column rowKey = autoKey(u"rid"_s);

QList<Schema::Table> buildTables()
{
    QList<Schema::Table> t;

    t.append({u"cust"_s,
              {autoKey(u"psid"_s), lng(u"FatherId"_s), text(u"客户名称"_s, 250), text(u"送货地址"_s, 255),
               text(u"联系电话"_s), text(u"送货车牌"_s), text(u"开单人员"_s), text(u"发货方式"_s),
               text(u"业务员"_s), text(u"收款方式"_s), text(u"客户编号"_s), text(u"备注"_s, 255),
               dbl(u"预存金额"_s)}});

    QList<Column> custSp{autoKey(u"id"_s)};
    custSp += lineFields();
    t.append({u"cust_sp"_s, custSp});

    // Header texts are widened to the customer row they are copied from.
    t.append({u"shd"_s,
              {rowKey,
               text(u"送货单号"_s),
               text(u"日期"_s),
               date(u"日期2"_s),
               text(u"客户名称"_s, 250),
               text(u"送货地址"_s, 255),
               text(u"联系电话"_s),
               text(u"送货车牌"_s),
               text(u"开单人员"_s),
               text(u"发货方式"_s),
               text(u"业务员"_s),
               text(u"收款方式"_s),
               text(u"客户编号"_s),
               text(u"备注"_s, 255),
               text(u"录入人员"_s),
               text(u"录入时间"_s),
               dbl(u"预存金额"_s),
               money(u"总金额"_s),
               text(u"大写金额"_s, 255),
               text(u"状态"_s),
               text(u"签回人员"_s),
               text(u"签回时间"_s),
               text(u"采购单号"_s)}});

    QList<Column> shdsp{rowKey, lng(u"id"_s)};
    shdsp += lineFields();
    shdsp.append(text(u"送货单号"_s));
    t.append({u"shdsp"_s, shdsp});

    t.append({u"sp"_s, {autoKey(u"编号"_s),  text(u"商品编号"_s), text(u"名称"_s, 100),  text(u"规格型号"_s),
                        text(u"出片尺寸"_s), dbl(u"出片费"_s),    dbl(u"制作费"_s),      dbl(u"设计费"_s),
                        text(u"类别"_s),     text(u"单位"_s),     text(u"产地"_s),       text(u"拼音码"_s),
                        text(u"五笔码"_s),   money(u"进价"_s),    dbl(u"售价"_s),        dbl(u"含税单价"_s),
                        dbl(u"单位数量"_s),  dbl(u"折扣"_s),      dbl(u"库存"_s),        dbl(u"库存下限"_s),
                        dbl(u"库存上限"_s),  memo(u"备注"_s),     picture(u"商品图标"_s)}});

    t.append({u"purM"_s,
              {rowKey, text(u"单据编号"_s), date(u"日期"_s), text(u"供应商"_s, 100), text(u"仓库名称"_s),
               text(u"工号"_s), text(u"状态"_s)}});

    t.append({u"purD"_s,
              {autoKey(u"ID"_s), text(u"单据编号"_s), text(u"商品编号"_s), text(u"规格型号"_s),
               text(u"类别"_s), text(u"产地"_s), text(u"名称"_s), text(u"单位"_s, 10), dbl(u"数量"_s),
               dbl(u"折扣"_s), dbl(u"金额"_s), money(u"进价"_s), text(u"备注"_s, 100)}});

    t.append({u"title"_s,
              {autoKey(u"cid"_s),
               text(u"发票号码"_s),
               date(u"开票日期"_s),
               text(u"购货单位名称"_s, 255),
               text(u"购货纳税人识别号"_s),
               text(u"购货单位地址"_s, 255),
               text(u"购货单位银行"_s, 255),
               text(u"销货单位名称"_s, 255),
               text(u"销货纳税人识别号"_s),
               text(u"销货单位地址"_s, 255),
               text(u"销货单位银行"_s, 255),
               text(u"收款人"_s),
               text(u"备注"_s, 255),
               dbl(u"小写金额"_s),
               text(u"大写金额"_s, 255),
               yesNo(u"是否收款"_s),
               text(u"密码1"_s, 255),
               text(u"密码2"_s, 255),
               text(u"密码3"_s, 255),
               text(u"密码4"_s, 255),
               text(u"密码5"_s, 255)}});

    t.append({u"detail"_s,
              {autoKey(u"id"_s), lng(u"cid"_s), text(u"货物应税名称"_s, 250), text(u"规格型号"_s),
               text(u"单位"_s, 20), dbl(u"数量"_s), dbl(u"单价"_s), dbl(u"税率"_s), money(u"金额"_s),
               money(u"税额"_s), text(u"其它1"_s), text(u"其它2"_s), text(u"其它3"_s), dbl(u"其它4"_s),
               dbl(u"其它5"_s), dbl(u"其它6"_s)}});

    const QList<Column> unitFields{text(u"单位名称"_s, 255), text(u"纳税人识别号"_s),
                                   text(u"地址电话"_s, 255), text(u"开户行及帐号"_s, 255)};
    QList<Column> buyers{rowKey};
    buyers += unitFields;
    t.append({u"购货单位"_s, buyers});

    QList<Column> sellers{rowKey};
    sellers += unitFields;
    sellers += {text(u"中文名称"_s, 255),   text(u"英文名称"_s, 255), text(u"中文简称"_s, 100),
                text(u"公司地址"_s, 255),   text(u"公司电话"_s, 100), text(u"公司传真"_s, 100),
                text(u"公司网址"_s, 100),   text(u"公司邮箱"_s, 100), text(u"手机"_s, 100),
                text(u"经营范围"_s, 255),   picture(u"公司图标"_s),   text(u"月天格式"_s),
                text(u"自定格式"_s),        text(u"默认格式"_s, 100), yesNo(u"是否删除"_s),
                yesNo(u"是否按客户选择"_s), yesNo(u"是否自动追加"_s)};
    t.append({u"销货单位"_s, sellers});

    // 密码 holds a password hash (up to 128 characters), never the password.
    t.append({u"usertable"_s,
              {rowKey, text(u"用户"_s), text(u"密码"_s, 255), text(u"职务"_s), text(u"权限"_s),
               yesNo(u"提示"_s)}});

    t.append(
        {u"djno"_s,
         {rowKey, text(u"送货单日期"_s), lng(u"送货单号"_s), text(u"进仓单日期"_s), lng(u"进仓单号"_s)}});

    t.append({u"bbmc"_s, {autoKey(u"编号"_s), text(u"报表名称"_s, 100)}});

    QList<Column> setlm{rowKey};
    for (const QString &f : {u"采购单号"_s, u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"数量"_s, u"售价"_s,
                             u"散数"_s, u"散数单价"_s, u"折扣"_s, u"税率"_s, u"含税单价"_s, u"税额"_s,
                             u"金额"_s, u"单位"_s, u"产地"_s, u"类别"_s, u"备注"_s})
        setlm.append(yesNo(f));
    t.append({u"setlm"_s, setlm});

    QList<Column> zp{autoKey(u"编号"_s)};
    for (const QString &f :
         {u"银行名称"_s, u"付款行名称"_s, u"出票人帐号"_s, u"存根银行"_s, u"收款人"_s, u"用途"_s,
          u"单位主管"_s, u"会计"_s, u"币别"_s, u"附加信息1"_s, u"附加信息2"_s, u"附加信息3"_s, u"金额大写"_s})
        zp.append(text(f, 100));
    for (const QString &f :
         {u"日期年大"_s, u"日期月大"_s, u"日期日大"_s, u"日期年小"_s, u"日期月小"_s, u"日期日小"_s})
        zp.append(text(f, 20));
    zp.append(dbl(u"金额小写"_s));
    t.append({u"zp"_s, zp});

    for (const QString &name : {u"qry1"_s, u"qry3"_s})
        t.append({name, {lng(u"cid"_s), text(u"hcom"_s, 255), dbl(u"tje"_s)}});

    // Invoice position settings: nothing reads them by field, so a key and a few texts.
    for (const QString &name : {u"fpset1"_s, u"fpset2"_s, u"fpset3"_s})
        t.append({name,
                  {autoKey(u"id"_s), text(u"项目"_s), text(u"上边距"_s), text(u"左边距"_s), text(u"字体"_s),
                   text(u"备注"_s, 255)}});
    t.append(
        {u"fpdz"_s, {autoKey(u"id"_s), text(u"名称"_s, 100), text(u"内容"_s, 255), text(u"备注"_s, 255)}});

    // The program's own: one row per change of a saved document, never edited or deleted
    // (data::History).
    t.append({u"单据历史"_s,
              {autoKey(u"编号"_s), text(u"单据类型"_s, 20), text(u"单据编号"_s), text(u"项目"_s, 100),
               text(u"原值"_s, 255), text(u"新值"_s, 255), text(u"用户"_s), text(u"电脑"_s, 100),
               text(u"时间"_s, 19)}});
    return t;
}

QList<Schema::Index> buildIndexes()
{
    return {
        {u"cust"_s, {u"客户名称"_s}},
        {u"cust"_s, {u"FatherId"_s}},
        {u"cust_sp"_s, {u"客户名称"_s}},
        {u"cust_sp"_s, {u"psid"_s}},
        // A note's lines and a purchase's lines are joined to it by its number: two documents
        // of one number would share their lines.
        {u"shd"_s, {u"送货单号"_s}, false, true},
        // A document's history, newest first.
        {u"单据历史"_s, {u"单据类型"_s, u"单据编号"_s, u"编号"_s}},
        // The reports group and filter notes by customer, plate, salesperson and date and
        // join their lines by number: these read from the index alone.
        {u"shd"_s, {u"日期2"_s, u"送货单号"_s}},
        {u"shd"_s, {u"客户名称"_s, u"日期2"_s, u"送货单号"_s}},
        {u"shd"_s, {u"送货车牌"_s, u"日期2"_s, u"送货单号"_s}},
        {u"shd"_s, {u"业务员"_s, u"日期2"_s, u"送货单号"_s}},
        {u"shd"_s, {u"日期"_s}},
        // The register newest first (all notes; the filtered query) on PostgreSQL.
        {u"shd"_s, {u"日期"_s, u"送货单号"_s, u"rid"_s}, true},
        {u"shd"_s, {u"送货单号"_s, u"rid"_s}, true},
        // A customer's notes in the order the list shows them, and their sum, from the index.
        {u"shd"_s, {u"客户名称"_s, u"日期"_s, u"送货单号"_s, u"总金额"_s}},
        // The sum over every note from the index alone.
        {u"shd"_s, {u"总金额"_s}},
        // The drop-down lists of used values skip from one value to the next through these.
        {u"shd"_s, {u"状态"_s}},
        {u"shd"_s, {u"签回人员"_s}},
        {u"shd"_s, {u"开单人员"_s}},
        {u"shd"_s, {u"收款方式"_s}},
        {u"shd"_s, {u"发货方式"_s}},
        {u"shdsp"_s, {u"名称"_s}},
        {u"shdsp"_s, {u"送货单号"_s, u"数量"_s, u"金额"_s}},
        {u"shdsp"_s, {u"商品编号"_s}},
        {u"sp"_s, {u"商品编号"_s}},
        {u"sp"_s, {u"名称"_s}},
        {u"sp"_s, {u"规格型号"_s, u"出片尺寸"_s}},
        {u"purM"_s, {u"单据编号"_s}, false, true},
        {u"purM"_s, {u"日期"_s}},
        {u"purM"_s, {u"供应商"_s}},
        {u"purM"_s, {u"仓库名称"_s}},
        {u"purD"_s, {u"单据编号"_s}},
        {u"purD"_s, {u"名称"_s}},
        {u"detail"_s, {u"cid"_s}},
        {u"title"_s, {u"开票日期"_s}},
        {u"购货单位"_s, {u"单位名称"_s}},
        {u"usertable"_s, {u"用户"_s}},
    };
}

bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

const QList<Schema::Table> &Schema::tables()
{
    // Built on the first call and kept until the program ends, so the pointers that column()
    // returns into this list stay valid.
    static const QList<Table> all = buildTables();
    return all;
}

const QList<Schema::Index> &Schema::indexes()
{
    static const QList<Index> all = buildIndexes();
    return all;
}

const QList<Dialect::SearchIndex> &Schema::searchIndexes()
{
    // The second value names the key column and has to match the table's AutoNumber column: rid
    // for shd, 编号 for sp.
    static const QList<Dialect::SearchIndex> all = {
        {u"shd"_s,
         u"rid"_s,
         {u"日期"_s, u"送货单号"_s, u"客户名称"_s, u"状态"_s, u"签回人员"_s, u"送货车牌"_s, u"送货地址"_s,
          u"联系电话"_s, u"开单人员"_s, u"业务员"_s, u"录入人员"_s, u"备注"_s, u"收款方式"_s}},
        {u"sp"_s,
         u"编号"_s,
         {u"商品编号"_s, u"名称"_s, u"出片尺寸"_s, u"类别"_s, u"规格型号"_s, u"单位"_s, u"拼音码"_s,
          u"五笔码"_s}},
    };
    return all;
}

const Dialect::SearchIndex &Schema::searchIndex(const QString &table)
{
    for (const Dialect::SearchIndex &ix : searchIndexes())
        if (ix.table == table)
            return ix;
    // The table must be one of those in searchIndexes(), spelled exactly as there; getting here
    // with another name is undefined behaviour.
    Q_UNREACHABLE();
}

bool Schema::isSearchTable(const QString &name)
{
    for (const Dialect::SearchIndex &ix : searchIndexes()) {
        // The test with the underscore also covers the helper tables that SQLite's full-text
        // modules name after the main one, while a longer name without the underscore does not
        // match.
        const QString fts = Dialect::searchName(ix);
        if (name.compare(fts, Qt::CaseInsensitive) == 0 || name.startsWith(fts + u'_', Qt::CaseInsensitive))
            return true;
    }
    return false;
}

const Schema::Table *Schema::table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int Schema::textWidth(const QString &table, const QString &field)
{
    const Column *c = column(table, field);
    return c && c->type == Dialect::Type::Text ? c->width : 0;
}

const Schema::Column *Schema::column(const QString &table, const QString &field)
{
    if (const Table *t = Schema::table(table))
        for (const Column &c : t->columns)
            if (c.name == field)
                return &c;
    return nullptr;
}

// Converts a value to what the column is bound with. Whatever numberOf cannot read as a number
// becomes a null that still carries its type, and so does empty text, which means that an empty
// string and a missing value are stored alike.
QVariant Schema::storedValue(const Column &column, const QVariant &value)
{
    switch (column.type) {
    case T::AutoNumber:
    case T::Long: {
        const std::optional<double> d = core::numberOf(value);
        // The cast drops the fraction toward zero: 3.7 becomes 3 and -3.7 becomes -3.
        return d ? QVariant(qint64(*d)) : QVariant(QMetaType::fromType<qint64>());
    }
    case T::Double:
    case T::Currency: {
        const std::optional<double> d = core::numberOf(value);
        if (!d)
            return QVariant(QMetaType::fromType<double>());
        return column.type == T::Currency ? core::round4(*d) : *d;
    }
    case T::Picture:
    case T::YesNo:
    case T::DateTime:
        return value; // bytes, truth values and dates are bound as they come
    case T::Text:
    case T::Memo:
        break;
    }
    const QString text = value.isNull() ? QString() : value.toString();
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString Schema::sqlName(const QString &name)
{
    // ASCII names stay unquoted so that case does not matter: PostgreSQL folds purM to purm in the
    // CREATE as well as in later queries. Quoting it in one place only would name a different
    // table there.
    return isAscii(name) ? name : Dialect::quote(name);
}

int Schema::storedVersion(Database &db)
{
    // A result of -1 means there is no version table at all; a version table without a row gives
    // 0.
    if (!db.tableExists(u"velmora_schema"_s))
        return -1;
    const QVariant v = db.scalar(SqlText(u"SELECT max(version) FROM velmora_schema"_s));
    return v.isNull() ? 0 : v.toInt();
}

void Schema::create(Database &db)
{
    const Dialect &d = db.dialect();
    for (const Table &table : tables()) {
        QStringList cols;
        for (const Column &c : table.columns)
            cols << sqlName(c.name) + u' ' + d.columnType(c.type, c.width);
        db.exec(u"CREATE TABLE "_s + sqlName(table.name) + u" ("_s + cols.join(u", "_s) + u')');
    }
    createIndexes(db);
    db.exec(u"CREATE TABLE velmora_schema (version INTEGER NOT NULL)"_s);
    db.exec(SqlText(u"INSERT INTO velmora_schema (version) VALUES (:v)"_s).bind(u"v"_s, currentVersion));
    seed(db);
}

namespace {

// The index's name as the catalogue holds it, and as SQL writes it.
QString bareIndexName(const Schema::Index &ix)
{
    return (ix.unique ? u"ux_"_s : u"ix_"_s) + ix.table.toLower() + u'_' + ix.columns.join(u'_') +
           (ix.descending ? u"_desc"_s : QString());
}

QString indexName(const Schema::Index &ix)
{
    return Schema::sqlName(bareIndexName(ix));
}

// The plain index a unique one stands in for while the rows repeat a value.
Schema::Index plainOf(const Schema::Index &ix)
{
    Schema::Index plain = ix;
    plain.unique = false;
    return plain;
}

// Whether the engine gets the index at all.
bool wanted(Database &db, const Schema::Index &ix)
{
    return !ix.descending || db.dialect().driver() == DbSettings::Driver::Postgres;
}

void createIndex(Database &db, const Schema::Index &ix)
{
    if (!wanted(db, ix))
        return;
    QStringList cols;
    for (const QString &c : ix.columns)
        cols << Schema::sqlName(c) + (ix.descending ? u" DESC NULLS LAST"_s : QString());
    db.exec((ix.unique ? u"CREATE UNIQUE INDEX IF NOT EXISTS "_s : u"CREATE INDEX IF NOT EXISTS "_s) +
            indexName(ix) + u" ON "_s + Schema::sqlName(ix.table) + u" ("_s + cols.join(u", "_s) + u')');
}

// What the shop calls the rows of a table with a unique index.
QString documentsOf(const QString &table)
{
    if (table == u"shd"_s)
        return u"送货单"_s;
    if (table == u"purM"_s)
        return u"进货单"_s;
    return QString();
}

// The values that more than one row holds: at most `listed`, in order, and how many there are.
std::pair<QStringList, qint64> repeatedValues(Database &db, const Schema::Index &ix, int listed)
{
    QStringList cols;
    QStringList notNull;
    for (const QString &c : ix.columns) {
        cols << Schema::sqlName(c);
        notNull << Schema::sqlName(c) + u" IS NOT NULL"_s;
    }
    const QString list = cols.join(u", "_s);
    QSqlQuery q = db.execForwardOnly(SqlText(u"SELECT "_s + list + u" FROM "_s + Schema::sqlName(ix.table) +
                                             u" WHERE "_s + notNull.join(u" AND "_s) + u" GROUP BY "_s +
                                             list + u" HAVING count(*) > 1 ORDER BY "_s + list));
    QStringList values;
    qint64 count = 0;
    while (q.next()) {
        if (++count > listed)
            continue;
        QStringList parts;
        for (int i = 0; i < cols.size(); ++i) {
            const QString v = q.value(i).toString();
            parts << (v.isEmpty() ? u"（空）"_s : v);
        }
        values << parts.join(u'/');
    }
    return {values, count};
}

// A unique index where the rows allow it. Where they repeat a value, the plain index serves
// the queries instead and the opening names the values, so the shop can mend them; the next
// opening tries again.
void createUnique(Database &db, const Schema::Index &ix, const QSet<QString> &present)
{
    constexpr int Listed = 20;
    const auto [values, count] = repeatedValues(db, ix, Listed);
    const Schema::Index plain = plainOf(ix);
    if (count == 0) {
        createIndex(db, ix);
        if (present.contains(bareIndexName(plain)))
            db.exec(u"DROP INDEX "_s + indexName(plain));
        return;
    }
    if (!present.contains(bareIndexName(plain)))
        createIndex(db, plain);
    const QString documents = documentsOf(ix.table);
    QString text = u"%1表 %2 的%3有重复，没有建立唯一索引：%4"_s.arg(
        documents, ix.table, ix.columns.join(u'、'), values.join(u'、'));
    if (count > Listed)
        text += u" 等 %1 个"_s.arg(count);
    text += u"。请改正重复的%1，下次打开数据库时会建立唯一索引。"_s.arg(ix.columns.join(u'、'));
    db.addNotice(text);
}

// Every index of the list that the catalogue lacks.
void createMissing(Database &db, const QSet<QString> &present)
{
    for (const Schema::Index &ix : Schema::indexes()) {
        if (present.contains(bareIndexName(ix)))
            continue;
        if (ix.unique)
            createUnique(db, ix, present);
        else
            createIndex(db, ix);
    }
}

QSet<QString> indexNames(Database &db)
{
    QSet<QString> present;
    // Read to the end and closed before anything is dropped: SQLite refuses to change the
    // catalogue under an open read of it.
    QSqlQuery names = db.exec(SqlText(db.dialect().indexNamesSql()));
    while (names.next())
        present.insert(names.value(0).toString());
    return present;
}

} // namespace

void Schema::createSearch(Database &db)
{
    const Dialect &d = db.dialect();
    QList<Dialect::SearchIndex> missing;
    for (const Dialect::SearchIndex &ix : searchIndexes())
        if (!db.scalar(SqlText(d.searchExistsSql()).bind(u"n"_s, Dialect::searchName(ix))).isValid())
            missing << ix;
    // Every opening comes here: with everything in place, nothing more is asked of the server.
    if (missing.isEmpty())
        return;
    QString support;
    if (!d.searchPrerequisiteSql().isEmpty()) {
        // Without the extension (not installed, or no right to add it) the search still finds
        // the same rows, only without the index.
        try {
            // After an error PostgreSQL refuses further statements in the same transaction, so
            // this one gets a Transaction of its own and its failure can be ignored.
            Database::Transaction inner(db);
            db.exec(d.searchPrerequisiteSql());
            inner.commit();
        } catch (const DbError &) {
        }
    }
    if (!d.searchSupportSql().isEmpty()) {
        support = db.scalar(SqlText(d.searchSupportSql())).toString();
        // Leaving here creates nothing, and the indexes still count as missing, so the next call
        // tries again.
        if (support.isEmpty())
            return;
    }
    for (const Dialect::SearchIndex &ix : missing)
        for (const QString &statement : d.createSearchSql(ix, support))
            db.exec(statement);
}

void Schema::createIndexes(Database &db)
{
    createMissing(db, indexNames(db));
    createSearch(db);
    NoteSums::ensure(db);
}

void Schema::updateIndexes(Database &db)
{
    // Indexes an earlier build made, since widened so the reports read from the index alone.
    static const QList<Index> retired = {
        {u"shd"_s, {u"日期2"_s}},
        {u"shd"_s, {u"客户名称"_s}},
        {u"shdsp"_s, {u"送货单号"_s}},
    };
    const QSet<QString> present = indexNames(db);
    for (const Index &ix : retired)
        if (present.contains(bareIndexName(ix)))
            db.exec(u"DROP INDEX "_s + indexName(ix));
    createMissing(db, present);
    createSearch(db);
    NoteSums::ensure(db);
}

void Schema::dropIndexes(Database &db)
{
    // A bulk load is not counted row by row: the sums are computed once it is in.
    NoteSums::drop(db);
    for (const Index &ix : indexes())
        db.exec(u"DROP INDEX IF EXISTS "_s + indexName(ix));
    dropUniqueIndexes(db);
    for (const Dialect::SearchIndex &ix : searchIndexes())
        for (const QString &statement : db.dialect().dropSearchSql(ix))
            db.exec(statement);
}

void Schema::dropUniqueIndexes(Database &db)
{
    // Only what the store's own catalogue holds: with a backup attached, a name the store
    // lacks would find the backup's index and drop that.
    const QSet<QString> present = indexNames(db);
    for (const Index &ix : indexes()) {
        if (!ix.unique)
            continue;
        for (const Index &one : {ix, plainOf(ix)})
            if (present.contains(bareIndexName(one)))
                db.exec(u"DROP INDEX "_s + indexName(one));
    }
}

void Schema::migrate(Database &db, int fromVersion)
{
    // Each step brings the version before it one further.
    if (fromVersion < 2) {
        // 2: the search indexes and the indexes the lists and sums read from.
        updateIndexes(db);
    }
    if (fromVersion < 3) {
        // 3: the documents' change history.
        for (const Table &table : tables()) {
            if (table.name != u"单据历史"_s || db.tableExists(table.name))
                continue;
            QStringList cols;
            for (const Column &c : table.columns)
                cols << sqlName(c.name) + u' ' + db.dialect().columnType(c.type, c.width);
            db.exec(u"CREATE TABLE "_s + sqlName(table.name) + u" ("_s + cols.join(u", "_s) + u')');
        }
        updateIndexes(db);
    }
    if (fromVersion < 4) {
        // 4: the sums of the notes the reports read, computed once from the lines and kept
        // by the database from then on.
        NoteSums::ensure(db);
    }
    if (fromVersion < currentVersion)
        db.exec(SqlText(u"UPDATE velmora_schema SET version = :v"_s).bind(u"v"_s, currentVersion));
}

void Schema::seed(Database &db)
{
    const Dialect &d = db.dialect();
    const SqlText addUser(u"INSERT INTO usertable (\"用户\", \"密码\", \"职务\", \"权限\", \"提示\") "
                          u"VALUES (:u, NULL, '', :r, :t)"_s);
    db.exec(SqlText(addUser).bind(u"u"_s, u"A"_s).bind(u"r"_s, u"管理"_s).bind(u"t"_s, d.boolValue(false)));
    db.exec(SqlText(addUser).bind(u"u"_s, u"B"_s).bind(u"r"_s, u"操作"_s).bind(u"t"_s, d.boolValue(false)));

    db.exec(u"INSERT INTO djno (\"送货单日期\", \"送货单号\", \"进仓单日期\", \"进仓单号\") "
            u"VALUES ('', 1, '', 1)"_s);

    RowWriter setlm(db, u"setlm"_s);
    for (const Column &c : table(u"setlm"_s)->columns)
        if (c.type == T::YesNo)
            setlm.setAsIs(c.name, d.boolValue(true));
    setlm.insert();

    db.exec(SqlText(u"INSERT INTO \"销货单位\" (\"月天格式\", \"默认格式\", \"是否删除\", "
                    u"\"是否按客户选择\", \"是否自动追加\") VALUES (:fmt, :layout, :f, :f, :f)"_s)
                .bind(u"fmt"_s, u"每月从1开始"_s)
                .bind(u"layout"_s, u"三联送货单"_s)
                .bind(u"f"_s, d.boolValue(false)));

    for (const QString &layout : {u"三联送货单"_s, u"A5送货单"_s, u"A4送货单"_s})
        db.exec(SqlText(u"INSERT INTO bbmc (\"报表名称\") VALUES (:n)"_s).bind(u"n"_s, layout));
}

} // namespace velmora::data
