/*
 * Keeps a customer's delivery list in cust_sp, computes its lines, finds products in sp and stores
 * the customer's header row in cust. A line travels as a ListRow, a map from column name to value:
 * load reads it, edited or withProduct returns a changed copy with a fresh amount, and store
 * writes it back. The rule methods write nothing to the database, so a change is lost unless the
 * caller stores the row. Lines belong to a customer by name, while the header row is found by
 * psid. Bad amounts leave as core::UserError, thrown before the write they would spoil.
 */
#include "delivery/DeliveryList.h"

#include "core/Capitals.h"
#include "core/Money.h"
#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "data/Search.h"
#include "data/UsedValues.h"
#include "delivery/CustomerTree.h"
#include "delivery/DeliveryTexts.h"
#include "parties/CompanyData.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

// These names serve both as keys of a ListRow and as column names in the SQL below, so they must
// match the schema exactly. Some are shared: 商品编号, 名称 and 规格型号 are also read from sp, and 客户名称
// from cust.
const QString Id = u"id"_s;
const QString Code = u"商品编号"_s;
const QString Name = u"名称"_s;
const QString Model = u"规格型号"_s;
const QString Size = u"类别"_s;
const QString Quantity = u"数量"_s;
const QString Price = u"售价"_s; // 制作费 here
const QString Discount = u"折扣"_s;
const QString Amount = u"金额"_s;
const QString OutputFee = u"散数"_s;     // 出片费 here
const QString DesignFee = u"散数单价"_s; // 设计费 here
const QString TaxRate = u"税率"_s;
const QString TaxPrice = u"含税单价"_s;
const QString Tax = u"税额"_s;
const QString Customer = u"客户名称"_s;
const QString Psid = u"psid"_s;

using core::AmountLimit;

using data::q;

using core::numberOf;

// An empty field counts as 0 in sums and amounts, so a half-filled line can still be computed.
double numberOr0(const ListRow &row, const QString &field)
{
    return numberOf(row.value(field)).value_or(0.0);
}

// A null that still carries the type double, so an empty amount is bound as a missing number and
// not as an untyped value.
QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<double>());
}

} // namespace

// The limit comes from the schema, so the width checks here follow a changed column without an
// edit.
int DeliveryList::maxLength(const QString &table, const QString &field)
{
    return data::Schema::textWidth(table, field);
}

namespace {

void checkWidth(const QString &table, const QString &field, const QString &value)
{
    core::checkWidth(field, DeliveryList::maxLength(table, field), value);
}

// A stored row as the grid holds it: numbers as doubles (PostgreSQL returns money
// columns as their own type), empty ones null.
ListRow rowFrom(const QSqlQuery &query, const QSqlRecord &rec)
{
    ListRow row;
    for (int i = 0; i < rec.count(); ++i) {
        const QString field = rec.fieldName(i);
        const QVariant v = query.value(i);
        // The two keys stay 64-bit integers; a double would lose exactness above 2^53. They are
        // therefore tested before the number fields.
        if (field == Id || field == Psid)
            row.insert(field, v.isNull() ? QVariant() : QVariant(v.toLongLong()));
        else if (DeliveryList::isNumberField(field))
            row.insert(field, v.isNull() ? QVariant() : QVariant(v.toDouble()));
        else
            row.insert(field, v.isNull() ? QVariant() : QVariant(v.toString()));
    }
    return row;
}

// The sp columns a lookup delivers. withProduct reads its values from such a map by these names,
// so a column dropped here would arrive there as null.
const QStringList &productFields()
{
    static const QStringList fields{u"编号"_s,   u"商品编号"_s, u"名称"_s,   u"规格型号"_s, u"出片尺寸"_s,
                                    u"出片费"_s, u"制作费"_s,   u"设计费"_s, u"类别"_s,     u"单位"_s,
                                    u"产地"_s,   u"拼音码"_s,   u"五笔码"_s};
    return fields;
}

QString productColumns()
{
    QStringList cols;
    for (const QString &f : productFields())
        cols << q(f);
    return cols.join(u", "_s);
}

// A missing number passes as finite; infinity and NaN do not.
bool finite(const ListRow &row, const QString &field)
{
    const std::optional<double> d = numberOf(row.value(field));
    return !d || std::isfinite(*d);
}

} // namespace

DeliveryList::DeliveryList(data::Database &db) : m_db(db) {}

// The columns of cust_sp as the schema lists them, without id, which picks the row and is not
// written as a value. The list is built on the first call and then kept, so a column added to the
// schema is checked and saved with no change here.
const QStringList &DeliveryList::rowFields()
{
    static const QStringList fields = [] {
        QStringList out;
        for (const data::Schema::Table &t : data::Schema::tables()) {
            if (t.name != u"cust_sp"_s)
                continue;
            for (const data::Schema::Column &c : t.columns)
                if (c.name != Id)
                    out << c.name;
        }
        return out;
    }();
    return fields;
}

// Decides how a column is treated: those named here are read as doubles and skip the width check,
// the rest (apart from the keys) are text. A new numeric column must be added here, or rowFrom
// turns it into a string.
bool DeliveryList::isNumberField(const QString &field)
{
    static const QStringList numbers{Quantity, Price,    Discount, Amount,        OutputFee, DesignFee,
                                     TaxRate,  TaxPrice, Tax,      u"单位数量"_s, u"其它3"_s};
    return numbers.contains(field);
}

// ---- loading and storing ---------------------------------------------------------------------

QVector<ListRow> DeliveryList::load(const QString &customerName)
{
    // Ordering by id gives the lines the same sequence on every load.
    QSqlQuery query =
        m_db.exec(data::SqlText(u"SELECT * FROM cust_sp WHERE "_s + q(Customer) + u" = :kh ORDER BY id"_s)
                      .bind(u"kh"_s, customerName));
    QVector<ListRow> rows;
    const QSqlRecord rec = query.record();
    while (query.next())
        rows.append(rowFrom(query, rec));
    return rows;
}

qint64 DeliveryList::add(const ListRow &row)
{
    // The texts are checked before the insert, so a value that is refused leaves the table
    // untouched.
    for (const QString &f : rowFields())
        checkText(f, row.value(f));
    return data::RowWriter(m_db, u"cust_sp"_s).set(rowFields(), row).insert().toLongLong();
}

// Rewrites the columns of rowFields for the stored line with this id. The row must already have
// its id, since a null one would turn into 0 here; store makes that choice.
void DeliveryList::update(const ListRow &row)
{
    for (const QString &f : rowFields())
        checkText(f, row.value(f));
    data::RowWriter(m_db, u"cust_sp"_s)
        .set(rowFields(), row)
        .update(u"id = :id"_s, {{u"id"_s, row.value(Id).toLongLong()}});
}

// A row without an id is new. The key from the insert is put into the caller's row, so storing the
// same row again updates it and does not insert a second line. If add throws, the id stays null
// and the row still counts as new.
void DeliveryList::store(ListRow &row)
{
    if (row.value(Id).isNull())
        row.insert(Id, add(row));
    else
        update(row);
}

void DeliveryList::remove(qint64 id)
{
    m_db.exec(data::SqlText(u"DELETE FROM cust_sp WHERE id = :id"_s).bind(u"id"_s, id));
}

// Deletes the lines stored under the customer's name and also those given by id, which reaches
// lines the name does not match. An id already deleted by the first statement does no harm.
void DeliveryList::removeAll(const QString &customerName, const QVector<qint64> &alsoIds)
{
    // Both kinds of delete share one transaction; an exception on the way skips the commit.
    data::Database::Transaction t(m_db);
    m_db.exec(data::SqlText(u"DELETE FROM cust_sp WHERE "_s + q(Customer) + u" = :kfmc"_s)
                  .bind(u"kfmc"_s, customerName));
    for (qint64 id : alsoIds)
        remove(id);
    t.commit();
}

// Checks text columns against their schema width. Numbers, keys and nulls have no width to check
// and pass.
void DeliveryList::checkText(const QString &field, const QVariant &value)
{
    if (isNumberField(field) || field == Psid || field == Id || value.isNull())
        return;
    checkWidth(u"cust_sp"_s, field, value.toString());
}

// ---- rules -------------------------------------------------------------------------------------

double DeliveryList::lineAmount(const ListRow &row)
{
    // The order of the arguments matters: quantity, price (制作费), output fee (出片费), design fee
    // (设计费). They are all doubles, so the compiler would not notice a swap.
    return core::lineAmount(numberOr0(row, Quantity), numberOr0(row, Price), numberOr0(row, OutputFee),
                            numberOr0(row, DesignFee));
}

ListRow DeliveryList::withAmount(ListRow row)
{
    row.insert(Amount, lineAmount(row));
    return row;
}

// Derives the price from the price with tax: 113 at a rate of 13 gives 113 / 1.13 = 100. Unless
// both numbers are present the price stays as it is. The price must be set before withAmount runs,
// because the amount is computed from it.
ListRow DeliveryList::withTaxInclusivePrice(ListRow row, const QString &changedField)
{
    const std::optional<double> rate = numberOf(row.value(TaxRate));
    const std::optional<double> inclusive = numberOf(row.value(TaxPrice));
    if (rate && inclusive)
        row.insert(Price, core::round2(*inclusive / (*rate / 100.0 + 1.0)));
    // Emptying the rate also empties the tax amount, which would otherwise remain from the old
    // rate.
    if (changedField == TaxRate && !rate)
        row.insert(Tax, QVariant());
    return withAmount(std::move(row));
}

// Fills the three fees from the catalogue product with the same model and size; the line's 类别 is
// compared with 出片尺寸 in sp. When products are kept by customer, 名称 in sp must also equal the
// customer's name. If no product matches, the fees stay and just the amount is computed again.
ListRow DeliveryList::withCatalogueFees(ListRow row, const QString &customerName)
{
    const QString model = row.value(Model).toString();
    const QString size = row.value(Size).toString();
    const bool byCustomer = productsByCustomer();
    // Empty values are stored as nothing, and nothing equals nothing.
    if (!model.isEmpty() && !size.isEmpty() && !(byCustomer && customerName.isEmpty())) {
        data::SqlText sql(u"SELECT "_s + q(u"出片费"_s) + u", "_s + q(u"制作费"_s) + u", "_s +
                          q(u"设计费"_s) + u" FROM sp WHERE (("_s + q(Model) + u" = :xh) AND ("_s +
                          q(u"出片尺寸"_s) + u" = :cc))"_s);
        sql.bind(u"xh"_s, model).bind(u"cc"_s, size);
        if (byCustomer)
            sql.add(u" AND ("_s + q(Name) + u" = :mc)"_s).bind(u"mc"_s, customerName);
        // Several products may match; the first by 编号 is used, so the result does not depend on
        // the order the database happens to return.
        sql.add(u" ORDER BY "_s + q(u"编号"_s) + u" LIMIT 1"_s);
        QSqlQuery query = m_db.exec(sql);
        if (query.next()) {
            // These targets follow the order of the SELECT: 出片费, 制作费, 设计费. A fee that is empty in
            // the catalogue leaves the line's own value in place.
            const QString targets[] = {OutputFee, Price, DesignFee};
            for (int i = 0; i < 3; ++i)
                if (const std::optional<double> fee = numberOf(query.value(i)))
                    row.insert(targets[i], *fee);
        }
    }
    return withAmount(std::move(row));
}

// Called with the new value already in the row; field names the column that changed and decides
// what is computed again. It works on a copy, so when it throws the caller still has its row as it
// was.
ListRow DeliveryList::edited(ListRow row, const QString &field, const QString &customerName)
{
    checkText(field, row.value(field));
    static const QStringList amountInputs{Quantity, Price, Discount, OutputFee, DesignFee};
    if (amountInputs.contains(field))
        row = withAmount(std::move(row));
    else if (field == TaxRate || field == TaxPrice)
        row = withTaxInclusivePrice(std::move(row), field);
    else if (field == Size)
        row = withCatalogueFees(std::move(row), customerName);

    // The tax calculation can divide by zero: a rate of -100 makes the divisor 0. Writing the test
    // as "not below the limit" also catches NaN, for which every ordered comparison is false.
    const std::optional<double> amount = numberOf(row.value(Amount));
    if (!finite(row, Price) || (amount && !(std::fabs(*amount) < AmountLimit)))
        throw core::UserError(texts::outOfRange());
    return row;
}

// The size and fees belonged to the previous model. They are cleared here and come back when a
// size is chosen and edited looks up the fees.
ListRow DeliveryList::resetForModel(ListRow row)
{
    row.insert(Size, QVariant());
    row.insert(OutputFee, 0.0);
    row.insert(Price, 0.0);
    row.insert(DesignFee, 0.0);
    return withAmount(std::move(row));
}

// Gives a line without an owner to this customer and leaves an owned line alone. True means the
// row was changed and still has to be stored, since nothing is written here.
bool DeliveryList::claimOwner(ListRow &row, const QString &customerName)
{
    if (!row.value(Customer).toString().isEmpty())
        return false;
    row.insert(Customer, customerName);
    return true;
}

// Copies a product, as lookupCode returns it, into a line. The names differ between the tables:
// 出片尺寸 goes to 类别, 制作费 to 售价, 设计费 to 散数单价 and 出片费 to 散数. Unlike withCatalogueFees, an empty fee
// overwrites the old one with null. The quantity is kept and goes into the new amount.
ListRow DeliveryList::withProduct(ListRow row, const QVariantMap &product, qint64 psid)
{
    auto text = [&](const QString &field) {
        const QVariant v = product.value(field);
        return v.isNull() ? QVariant() : QVariant(v.toString());
    };
    auto number = [&](const QString &field) {
        const std::optional<double> d = numberOf(product.value(field));
        return d ? QVariant(*d) : QVariant();
    };
    row.insert(Psid, psid);
    row.insert(Code, text(Code));
    row.insert(Name, text(Name));
    row.insert(Size, text(u"出片尺寸"_s));
    row.insert(Model, text(Model));
    row.insert(u"单位"_s, text(u"单位"_s));
    row.insert(Price, number(u"制作费"_s));
    row.insert(u"产地"_s, text(u"产地"_s));
    row.insert(DesignFee, number(u"设计费"_s));
    row.insert(OutputFee, number(u"出片费"_s));
    return withAmount(std::move(row));
}

// ---- pick lists and lookups --------------------------------------------------------------------

bool DeliveryList::productsByCustomer()
{
    return parties::CompanyData(m_db).productsByCustomer();
}

// Without a customer name the models of the whole catalogue are listed, even when products are
// kept by customer; sizes and lookupCode find nothing in that case.
QStringList DeliveryList::models(const QString &customerName)
{
    // Grouped, not DISTINCT, so PostgreSQL may order by the pinyin collation.
    data::SqlText sql(u"SELECT "_s + q(Model) + u" FROM sp"_s);
    // The condition that is always true lets the customer filter be appended with AND, whether or
    // not it is needed.
    sql.add(u"WHERE (1=1)"_s);
    if (!customerName.isEmpty() && productsByCustomer())
        sql.add(u" AND ("_s + q(Name) + u" = :kh)"_s).bind(u"kh"_s, customerName);
    sql.add(u" GROUP BY "_s + q(Model) + u" ORDER BY "_s + m_db.dialect().byName(q(Model)));
    QSqlQuery query = m_db.exec(sql);
    QStringList out;
    while (query.next())
        if (!query.value(0).isNull())
            out << query.value(0).toString();
    return out;
}

QStringList DeliveryList::sizes(const QString &model, const QString &customerName)
{
    const bool byCustomer = productsByCustomer();
    QStringList out;
    if (!model.isEmpty() && !(byCustomer && customerName.isEmpty())) {
        data::SqlText sql(u"SELECT "_s + q(u"出片尺寸"_s) + u" FROM sp WHERE ("_s + q(Model) + u" = :xh)"_s);
        sql.bind(u"xh"_s, model);
        if (byCustomer)
            sql.add(u" AND ("_s + q(Name) + u" = :mc)"_s).bind(u"mc"_s, customerName);
        sql.add(u" GROUP BY "_s + q(u"出片尺寸"_s) + u" ORDER BY "_s +
                m_db.dialect().byName(q(u"出片尺寸"_s)));
        QSqlQuery query = m_db.exec(sql);
        while (query.next())
            if (!query.value(0).isNull())
                out << query.value(0).toString();
    }
    // The result has at least one entry: a single blank stands in when there is no model, no
    // usable customer or no size.
    if (out.isEmpty())
        out << u" "_s;
    return out;
}

// Asks the stored rows, not the lines on screen; lineOfCode does that for rows in memory.
bool DeliveryList::isOnList(const QString &productCode, const QString &customerName)
{
    return m_db
        .scalar(data::SqlText(u"SELECT "_s + q(Code) + u" FROM cust_sp"_s)
                    .add(u"WHERE ("_s + q(Code) + u" = :spno) AND ("_s + q(Customer) + u" = :kf)"_s)
                    .bind(u"spno"_s, productCode)
                    .bind(u"kf"_s, customerName))
        .isValid();
}

// Searches from the end, so the last of several equal codes wins: for A, B, A the code A gives 2.
// Blanks around the codes are ignored, and an empty code gives -1, so it never matches a line
// without a code.
int DeliveryList::lineOfCode(const QVector<ListRow> &rows, const QString &productCode)
{
    const QString code = productCode.trimmed();
    if (code.isEmpty())
        return -1;
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows.at(i).value(Code).toString().trimmed() == code)
            return int(i);
    return -1;
}

bool DeliveryList::anyCustomer()
{
    return m_db.scalar(data::SqlText(u"SELECT psid FROM cust LIMIT 1"_s)).isValid();
}

// Tries the exact code first and searches for a part of the text only when that finds nothing. The
// count is 0, 1 or 2, where 2 means "more than one"; the product is filled only for a count of 1.
// Empty text, or a missing customer name when products are kept by customer, returns before any
// product is searched.
DeliveryList::CodeMatch DeliveryList::lookupCode(const QString &text, const QString &customerName)
{
    CodeMatch match;
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return match;
    const bool byCustomer = productsByCustomer();
    if (byCustomer && customerName.isEmpty())
        return match;

    // Completes and runs either query. Its conditions must already stand in brackets, or the
    // customer filter would bind to the last OR alone. LIMIT 2 is enough to tell a single match
    // from several.
    auto run = [&](data::SqlText sql) {
        if (byCustomer)
            sql.add(u" AND ("_s + q(Name) + u" = :mc)"_s).bind(u"mc"_s, customerName);
        sql.add(u" ORDER BY "_s + q(u"编号"_s) + u" LIMIT 2"_s);
        QSqlQuery query = m_db.exec(sql);
        const QSqlRecord rec = query.record();
        int count = 0;
        while (query.next()) {
            if (++count == 1)
                for (int i = 0; i < rec.count(); ++i)
                    match.product.insert(rec.fieldName(i), query.value(i));
        }
        match.count = count;
        // With two matches the first product was already copied, so it is removed again and no
        // arbitrary choice reaches the caller.
        if (count != 1)
            match.product.clear();
        return count;
    };

    // A scanned barcode or a typed code names its product exactly.
    if (run(data::SqlText(u"SELECT "_s + productColumns() + u" FROM sp WHERE ("_s + q(Code) + u" = :t)"_s)
                .bind(u"t"_s, typed)) > 0)
        return match;

    const data::Dialect &dialect = m_db.dialect();
    QStringList conditions;
    for (const QString &f : {Code, Name, u"拼音码"_s, u"五笔码"_s})
        conditions << dialect.likeContains(q(f), u":p"_s);
    data::SqlText contains(u"SELECT "_s + productColumns() + u" FROM sp WHERE ("_s +
                           conditions.join(u" OR "_s) + u')');
    contains.bind(u"p"_s, data::Dialect::containsPattern(typed));
    // The catalogue's search index narrows the scan; the LIKE conditions decide.
    const data::Dialect::SearchIndex &search = data::Schema::searchIndex(u"sp"_s);
    if (data::narrowSearch(m_db, search, typed, 500))
        contains.add(u" AND "_s + dialect.searchFilter(search, u":s"_s))
            .bind(u"s"_s, dialect.searchValue(typed));
    run(contains);
    return match;
}

// ---- totals --------------------------------------------------------------------------------------

double DeliveryList::total(const QVector<ListRow> &rows)
{
    double sum = 0;
    for (const ListRow &row : rows)
        sum += numberOr0(row, Amount);
    return core::round4(sum); // held as money
}

QString DeliveryList::capitalsText(double total)
{
    return u"人民币"_s + core::amountToCapitals(total);
}

// ---- header row ----------------------------------------------------------------------------------

std::optional<double> DeliveryList::parsePrepaid(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> d = core::parseNumber(text);
    if (!d)
        throw core::UserError(texts::notANumber(u"预存金额"_s));
    if (std::abs(*d) >= AmountLimit)
        throw core::UserError(texts::outOfRange());
    return d;
}

// Pairs each cust column with the text meant for it. The prepaid amount is missing because it is a
// number and is checked in storeHeader.
void DeliveryList::checkHeaderText(const CustomerRow &row)
{
    const std::pair<QString, const QString *> fields[] = {
        {u"客户编号"_s, &row.code},     {Customer, &row.name},         {u"送货地址"_s, &row.address},
        {u"联系电话"_s, &row.phone},    {u"送货车牌"_s, &row.plate},   {u"开单人员"_s, &row.writer},
        {u"发货方式"_s, &row.shipping}, {u"收款方式"_s, &row.payment}, {u"业务员"_s, &row.salesperson},
        {u"备注"_s, &row.remark},
    };
    for (const auto &[field, value] : fields)
        checkWidth(u"cust"_s, field, *value);
}

CustomerRow DeliveryList::loadHeader(qint64 psid)
{
    return CustomerTree(m_db).loadRow(psid);
}

// Writes the eleven header columns in one statement, so the row must be complete: a field left
// empty in it replaces what was stored. The row is found by psid, which lets the name itself
// change.
void DeliveryList::storeHeader(const CustomerRow &row)
{
    checkHeaderText(row);
    if (row.prepaid && !std::isfinite(*row.prepaid))
        throw core::UserError(texts::notANumber(u"预存金额"_s));
    data::SqlText sql(u"UPDATE cust SET "_s + q(u"客户编号"_s) + u" = :code, "_s + q(Customer) +
                      u" = :name, "_s + q(u"送货地址"_s) + u" = :address, "_s + q(u"联系电话"_s) +
                      u" = :phone, "_s + q(u"送货车牌"_s) + u" = :plate, "_s + q(u"开单人员"_s) +
                      u" = :writer, "_s + q(u"发货方式"_s) + u" = :shipping, "_s + q(u"收款方式"_s) +
                      u" = :payment, "_s + q(u"业务员"_s) + u" = :sales, "_s + q(u"备注"_s) +
                      u" = :remark, "_s + q(u"预存金额"_s) + u" = :prepaid WHERE psid = :p"_s);
    sql.bind(u"code"_s, row.code)
        .bind(u"name"_s, row.name)
        .bind(u"address"_s, row.address)
        .bind(u"phone"_s, row.phone)
        .bind(u"plate"_s, row.plate)
        .bind(u"writer"_s, row.writer)
        .bind(u"shipping"_s, row.shipping)
        .bind(u"payment"_s, row.payment)
        .bind(u"sales"_s, row.salesperson)
        .bind(u"remark"_s, row.remark)
        .bind(u"prepaid"_s, row.prepaid ? QVariant(*row.prepaid) : nullNumber())
        .bind(u"p"_s, row.psid);
    m_db.exec(sql);
}

// Offers values from shd for these five columns; another field name gets an empty list without a
// query.
QStringList DeliveryList::usedValues(const QString &field)
{
    static const QStringList allowed{u"送货车牌"_s, u"开单人员"_s, u"发货方式"_s, u"收款方式"_s, u"业务员"_s};
    if (!allowed.contains(field))
        return {};
    return data::usedValues(m_db, u"shd"_s, field);
}

// The new balance comes from the text passed in, not from the stored amount: 500 less a total of
// 120.5 stores 379.5, and empty text counts as 0, so the balance goes negative. Text that is no
// amount throws before anything is written. The customer is found by name, so each cust row with
// that name gets the new value.
void DeliveryList::deductPrepaid(const QString &customerName, const QString &prepaidText, double total)
{
    const double balance = parsePrepaid(prepaidText).value_or(0.0);
    // The difference is taken here rather than in SQL: both engines then store the same double.
    m_db.exec(data::SqlText(u"UPDATE cust SET "_s + q(u"预存金额"_s) + u" = :v WHERE "_s + q(Customer) +
                            u" = :kfmc"_s)
                  .bind(u"v"_s, balance - total)
                  .bind(u"kfmc"_s, customerName));
}

} // namespace velmora::delivery
