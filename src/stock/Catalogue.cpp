#include "stock/Catalogue.h"

#include "core/Money.h"
#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Keyset.h"
#include "data/ListQuery.h"
#include "data/Retry.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "data/Search.h"
#include "delivery/DeliveryList.h"
#include "office/CellText.h"
#include "stock/StockTexts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

const QString Catalogue::Key = u"编号"_s;
const QString Catalogue::Code = u"商品编号"_s;
const QString Catalogue::Picture = u"商品图标"_s;
const QString Catalogue::Description = u"备注"_s;
const QString Catalogue::ExportTitle = u"货品资料"_s;
const QString Catalogue::DeleteQuestion = u"是否删除此商品资料?"_s;
const QString Catalogue::DuplicateQuestion = u"送货清单已存在此商品,是否确定输入重复商品?"_s;
const QString Catalogue::SavedMessage = u"资料已保存!"_s;
const QString Catalogue::Exists = u"已存在此商品!"_s;

namespace {

const QString Table = u"sp"_s;

// Values from 10^15 on no longer fit the money column (19 digits, 4 of them decimals).
constexpr double NumberLimit = 1e15;

using data::q;

const data::Schema::Table &spTable()
{
    return *data::Schema::table(Table);
}

const data::Schema::Column *spColumn(const QString &field)
{
    return data::Schema::column(Table, field);
}

QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<double>());
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// The fields a product may carry when written: everything but the key.
bool isWritable(const QString &field)
{
    return field != Catalogue::Key && spColumn(field) != nullptr;
}

// The writable fields of a parsed product, as parsed (an emptied text stays an empty text) but for
// money, rounded as every money column is stored.
data::RowWriter writerOf(data::Database &db, const Product &parsed)
{
    data::RowWriter row(db, Table);
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it) {
        if (!isWritable(it.key()))
            continue;
        if (spColumn(it.key())->type == data::Dialect::Type::Currency)
            row.set(it.key(), it.value());
        else
            row.setAsIs(it.key(), it.value());
    }
    return row;
}

// The eight fields the smart find looks in, with their parameter names.
struct FindField {
    QString field;
    QString param;
};
const QVector<FindField> &findFields()
{
    static const QVector<FindField> f{
        {u"商品编号"_s, u"bm"_s}, {u"名称"_s, u"mc"_s}, {u"出片尺寸"_s, u"cc"_s}, {u"类别"_s, u"lb"_s},
        {u"规格型号"_s, u"xh"_s}, {u"单位"_s, u"dw"_s}, {u"拼音码"_s, u"pym"_s},  {u"五笔码"_s, u"wbm"_s},
    };
    return f;
}

QString selectList()
{
    QStringList cols;
    for (const QString &f : Catalogue::fields())
        cols << q(f);
    return u"select "_s + cols.join(u", "_s) + u" from sp"_s;
}

// The columns of a listing, in the order of their field names, so each row's map is
// built by appending at its end instead of searching it.
struct ReadPlan {
    enum class Kind { Key, Number, Text };
    QVector<int> positions; // result column of each field, in field-name order
    QStringList names;
    QVector<Kind> kinds;
};

ReadPlan planFor(const QSqlQuery &query)
{
    QStringList names = Catalogue::fields();
    std::sort(names.begin(), names.end());
    const QSqlRecord rec = query.record();
    ReadPlan plan;
    for (const QString &f : std::as_const(names)) {
        plan.positions << rec.indexOf(f);
        plan.names << f;
        plan.kinds << (f == Catalogue::Key           ? ReadPlan::Kind::Key
                       : Catalogue::isNumberField(f) ? ReadPlan::Kind::Number
                                                     : ReadPlan::Kind::Text);
    }
    return plan;
}

// Empty fields are left out of the map (a missing field reads as a null QVariant):
// a list of 20,000 products then costs a third fewer allocations.
Product readProduct(const QSqlQuery &query, const ReadPlan &plan)
{
    Product p;
    for (qsizetype i = 0; i < plan.names.size(); ++i) {
        const QVariant v = query.value(plan.positions.at(i));
        if (v.isNull())
            continue;
        // Stored in the types a product carries, whatever the driver hands back
        // (PostgreSQL gives money columns as text).
        QVariant typed;
        switch (plan.kinds.at(i)) {
        case ReadPlan::Kind::Key:
            typed = v.toLongLong();
            break;
        case ReadPlan::Kind::Number:
            typed = v.toDouble();
            break;
        case ReadPlan::Kind::Text:
            typed = v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
            break;
        }
        p.insert(p.cend(), plan.names.at(i), typed);
    }
    return p;
}

} // namespace

Catalogue::Catalogue(data::Database &db) : m_db(db) {}

const QVector<CatalogueColumn> &Catalogue::columns()
{
    // This edition's titles: 名称 holds the customer, and the stock fields stand in for
    // the sizes and fees where the delivery grid reads them.
    static const QVector<CatalogueColumn> c{
        {u"商品编号"_s, u"编号/条码"_s, 100, true, true}, {u"名称"_s, u"客户"_s, 100, true, true},
        {u"规格型号"_s, u"产品规格"_s, 100, true, true},  {u"出片尺寸"_s, u"出片尺寸"_s, 120, true, false},
        {u"出片费"_s, u"出片费"_s, 80, true, false},      {u"制作费"_s, u"制作费"_s, 80, true, false},
        {u"设计费"_s, u"设计费"_s, 80, true, false},      {u"类别"_s, u"出片尺寸"_s, 120, false, true},
        {u"进价"_s, u"出片费"_s, 80, false, true},        {u"售价"_s, u"制作费"_s, 80, false, true},
        {u"含税单价"_s, u"设计费"_s, 80, false, true},    {u"单位"_s, u"单位"_s, 50, false, true},
        {u"单位数量"_s, u"单位数量"_s, 80, false, true},  {u"折扣"_s, u"折扣(%)"_s, 60, false, true},
        {u"库存"_s, u"库存"_s, 80, false, true},          {u"库存下限"_s, u"库存下限"_s, 80, false, true},
        {u"库存上限"_s, u"库存上限"_s, 80, false, true},  {u"备注"_s, u"备注"_s, 100, true, true},
        {u"拼音码"_s, u"拼音码"_s, 60, true, true},       {u"五笔码"_s, u"五笔码"_s, 60, true, true},
    };
    return c;
}

const QStringList &Catalogue::fields()
{
    static const QStringList f = [] {
        QStringList out;
        for (const data::Schema::Column &c : spTable().columns)
            if (c.name != Picture)
                out << c.name;
        return out;
    }();
    return f;
}

bool Catalogue::isNumberField(const QString &field)
{
    // Asked for every cell of a listing, so looked up in a set.
    static const QSet<QString> numbers = [] {
        QSet<QString> out;
        for (const data::Schema::Column &c : spTable().columns)
            if (c.name != Key &&
                (c.type == data::Dialect::Type::Double || c.type == data::Dialect::Type::Currency))
                out.insert(c.name);
        return out;
    }();
    return numbers.contains(field);
}

bool Catalogue::isSortable(const QString &field)
{
    for (const CatalogueColumn &c : columns())
        if (c.field == field)
            return c.sortable;
    return false;
}

int Catalogue::maxLength(const QString &field)
{
    const data::Schema::Column *c = spColumn(field);
    return c && c->type == data::Dialect::Type::Text ? c->width : 0;
}

QString Catalogue::titleOf(const QString &field)
{
    for (const CatalogueColumn &c : columns())
        if (c.field == field)
            return c.title;
    return field;
}

// ---- listing -------------------------------------------------------------------------------

namespace {

// The smart-find condition: the text anywhere in one of the eight fields. Binds its
// parameters into `sql`.
QString findCondition(data::SqlText &sql, data::Database &db, const QString &text)
{
    const data::Dialect &dialect = db.dialect();
    QStringList conditions;
    const QString pattern = data::Dialect::containsPattern(text);
    for (const FindField &f : findFields()) {
        conditions << dialect.likeContains(q(f.field), u":"_s + f.param);
        sql.bind(f.param, pattern);
    }
    const QString any = conditions.join(u" or "_s);
    // The catalogue's search index narrows a text few products hold; the LIKE conditions decide.
    const data::Dialect::SearchIndex &search = data::Schema::searchIndex(u"sp"_s);
    if (!data::narrowSearch(db, search, text, 500))
        return any;
    sql.bind(u"fts"_s, dialect.searchValue(text));
    return u"("_s + any + u") and "_s + dialect.searchFilter(search, u":fts"_s);
}

} // namespace

Catalogue::ProductReader Catalogue::read(const CatalogueQuery &query)
{
    const data::Dialect &dialect = m_db.dialect();
    data::ListQuery list(selectList());
    if (query.smartFind)
        list.where(u"("_s + findCondition(list.sql(), m_db, query.text) + u")"_s);

    // Only whitelisted field names ever reach the statement's text. Names and other
    // Chinese texts sort by pinyin; codes keep their character order. The page condition
    // compares by the same expressions the ORDER BY sorts by.
    const auto sortExpr = [&](const QString &field) {
        static const QStringList codes{Code, u"拼音码"_s, u"五笔码"_s};
        return isNumberField(field) || codes.contains(field) ? q(field) : dialect.byName(q(field));
    };
    const bool titleSort = !query.sortField.isEmpty() && isSortable(query.sortField);
    QStringList fields;
    if (titleSort)
        fields << query.sortField;
    else if (!query.smartFind)
        fields << u"名称"_s;
    // The key last keeps rows with equal values in a fixed order, so pages never overlap.
    QVector<data::KeysetKey> keys;
    for (const QString &f : std::as_const(fields))
        keys << data::KeysetKey{sortExpr(f), titleSort ? query.sortOrder : Qt::AscendingOrder,
                                query.after ? query.after->value(f) : QVariant()};
    keys << data::KeysetKey{q(Key), Qt::AscendingOrder, query.after ? query.after->value(Key) : QVariant()};
    if (query.after)
        list.where(data::Keyset::after(list.sql(), keys));

    auto result = std::make_shared<QSqlQuery>(
        m_db.execForwardOnly(list.page(data::Keyset::orderBy(keys), query.limit)));
    return [result, plan = planFor(*result)]() -> std::optional<Product> {
        if (!result->next())
            return std::nullopt;
        return readProduct(*result, plan);
    };
}

QVector<Product> Catalogue::list(const CatalogueQuery &query)
{
    const ProductReader next = read(query);
    QVector<Product> rows;
    if (query.limit > 0)
        rows.reserve(query.limit);
    while (std::optional<Product> p = next())
        rows.append(std::move(*p));
    return rows;
}

Product Catalogue::product(qint64 key)
{
    QSqlQuery result =
        m_db.exec(data::SqlText(selectList()).add(u"where "_s + q(Key) + u" = :k"_s).bind(u"k"_s, key));
    if (!result.next())
        return {};
    return readProduct(result, planFor(result));
}

// ---- editing -------------------------------------------------------------------------------

qint64 Catalogue::addByCode(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return -1;
    core::checkWidth(titleOf(Code), maxLength(Code), text);

    const data::Dialect &dialect = m_db.dialect();
    const QString pattern = data::Dialect::containsPattern(text);
    data::SqlText check(u"select "_s + q(Key) + u" from sp"_s);
    check.add(u"where ("_s + dialect.likeContains(q(Code), u":bh"_s) + u")  or ("_s +
              dialect.likeContains(q(u"名称"_s), u":mc"_s) + u") or ("_s +
              dialect.likeContains(q(u"拼音码"_s), u":pym"_s) + u") or ("_s +
              dialect.likeContains(q(u"五笔码"_s), u":wbm"_s) + u")"_s);
    for (const QString &p : {u"bh"_s, u"mc"_s, u"pym"_s, u"wbm"_s})
        check.bind(p, pattern);
    if (m_db.scalar(check).isValid())
        throw core::UserError(Exists);

    Product p;
    p.insert(Code, text);
    return insert(p);
}

Product Catalogue::parseProduct(const Product &product)
{
    Product out;
    for (auto it = product.cbegin(); it != product.cend(); ++it) {
        const QString &field = it.key();
        const QVariant &v = it.value();
        if (field == Key) {
            out.insert(Key, v);
        } else if (field == Picture) {
            const QByteArray bytes = v.toByteArray();
            out.insert(Picture, v.isNull() || bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                                              : QVariant(bytes));
        } else if (isNumberField(field)) {
            if (v.isNull()) {
                out.insert(field, nullNumber());
                continue;
            }
            const QString text = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
            if (v.typeId() == QMetaType::QString && text.isEmpty()) {
                out.insert(field, nullNumber());
                continue;
            }
            const std::optional<double> d = core::numberOf(v);
            if (!d)
                throw core::UserError(titleOf(field) + u"必须输入数字,“"_s + v.toString() + u"”不是数字!"_s);
            if (!std::isfinite(*d) || std::fabs(*d) >= NumberLimit)
                throw core::UserError(texts::outOfRangeIn(titleOf(field)));
            out.insert(field, *d);
        } else if (isWritable(field)) {
            const QString text = v.isNull() ? QString() : v.toString();
            const int width = maxLength(field);
            core::checkWidth(titleOf(field), width, text);
            out.insert(field, v.isNull() ? nullText() : QVariant(text));
        }
    }
    return out;
}

QVector<qint64> Catalogue::save(const QVector<Product> &products)
{
    QVector<Product> parsed;
    parsed.reserve(products.size());
    for (const Product &p : products)
        parsed.append(parseProduct(p));

    // Stored products are written in the order of their keys, whatever the order of the rows:
    // a posting, or another workstation saving the same products, locks them in that order too,
    // so neither waits for a row the other holds.
    QVector<qsizetype> stored;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        const QVariant key = parsed.at(i).value(Key);
        if (key.isValid() && !key.isNull())
            stored.append(i);
    }
    std::stable_sort(stored.begin(), stored.end(), [&](qsizetype a, qsizetype b) {
        return parsed.at(a).value(Key).toLongLong() < parsed.at(b).value(Key).toLongLong();
    });

    return data::retryOnConflict(m_db, [&] {
        QVector<qint64> keys(parsed.size(), -1);
        data::Database::Transaction tx(m_db);
        for (const qsizetype i : stored) {
            const qint64 key = parsed.at(i).value(Key).toLongLong();
            update(key, parsed.at(i));
            keys[i] = key;
        }
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            const Product &p = parsed.at(i);
            const QVariant key = p.value(Key);
            if (key.isValid() && !key.isNull())
                continue;
            // A new product left blank is nothing to store.
            bool hasValue = false;
            for (auto it = p.cbegin(); it != p.cend() && !hasValue; ++it)
                hasValue = it.key() != Key && !it.value().isNull() && !it.value().toString().isEmpty();
            if (!hasValue && !p.value(Picture).toByteArray().isEmpty())
                hasValue = true;
            if (hasValue)
                keys[i] = insert(p);
        }
        tx.commit();
        return keys;
    });
}

qint64 Catalogue::insert(const Product &parsed)
{
    return writerOf(m_db, parsed).insert().toLongLong();
}

void Catalogue::update(qint64 key, const Product &parsed)
{
    writerOf(m_db, parsed).update(q(Key) + u" = :k"_s, {{u"k"_s, key}});
}

void Catalogue::remove(qint64 key)
{
    m_db.exec(data::SqlText(u"DELETE FROM sp WHERE "_s + q(Key) + u" = :k"_s).bind(u"k"_s, key));
}

// ---- pictures ------------------------------------------------------------------------------

QByteArray Catalogue::picture(qint64 key)
{
    return m_db
        .scalar(data::SqlText(u"select "_s + q(Picture) + u" from sp where "_s + q(Key) + u" = :k"_s)
                    .bind(u"k"_s, key))
        .toByteArray();
}

// ---- picks ---------------------------------------------------------------------------------

bool Catalogue::onDeliveryList(const QString &code, const QString &customerName)
{
    // The delivery list owns its rows and the rule of what counts as the same product.
    return delivery::DeliveryList(m_db).isOnList(code, customerName);
}

QVariantMap Catalogue::purchaseFill(const Product &product)
{
    QVariantMap fill;
    for (const QString &f :
         {u"商品编号"_s, u"名称"_s, u"类别"_s, u"规格型号"_s, u"单位"_s, u"进价"_s, u"折扣"_s, u"产地"_s})
        fill.insert(f, product.value(f));
    return fill;
}

// ---- workbooks -----------------------------------------------------------------------------

office::ExportResult Catalogue::exportList(const QVector<CatalogueColumn> &shownColumns,
                                           const QVector<QVariantMap> &rows,
                                           const office::ExportOptions &options)
{
    return exportList(
        shownColumns,
        [&rows, next = qsizetype(0)](QVariantMap &row) mutable {
            if (next >= rows.size())
                return false;
            row = rows.at(next++);
            return true;
        },
        options);
}

office::ExportResult Catalogue::exportList(const QVector<CatalogueColumn> &shownColumns, RowSource nextRow,
                                           const office::ExportOptions &options)
{
    QStringList titles;
    for (const CatalogueColumn &c : shownColumns)
        titles << c.title;
    const office::CellSource source = exportCells(shownColumns, std::move(nextRow));
    office::ExportOptions named = options;
    named.sheetName = ExportTitle; // the import finds its own export by this sheet
    return office::WorkbookExport::exportCells(ExportTitle, titles, source, named);
}

office::CellSource Catalogue::exportCells(const QVector<CatalogueColumn> &shownColumns,
                                          const QVector<QVariantMap> &rows)
{
    return exportCells(shownColumns, [&rows, next = qsizetype(0)](QVariantMap &row) mutable {
        if (next >= rows.size())
            return false;
        row = rows.at(next++);
        return true;
    });
}

office::CellSource Catalogue::exportCells(const QVector<CatalogueColumn> &shownColumns, RowSource nextRow)
{
    // Numbers go out as numbers, so the sheet can reckon with them; codes and other texts
    // as text, so a code like 0012 keeps its zeros.
    return [&shownColumns, nextRow = std::move(nextRow)](QVariantList &row) {
        QVariantMap r;
        if (!nextRow(r))
            return false;
        for (const CatalogueColumn &c : shownColumns) {
            const QVariant v = r.value(c.field);
            bool number = false;
            const double d = isNumberField(c.field) && !v.isNull() ? v.toDouble(&number) : 0.0;
            if (number)
                row << d;
            else
                row << office::plainText(v);
        }
        return true;
    };
}

QStringList Catalogue::importColumnNames(const QStringList &columns, bool exportLayout)
{
    // A field's title names it; two columns of the same title (a shown column and a hidden
    // one titled alike) name their fields in list order, as the export wrote them.
    auto byTitle = [](const QString &name, int occurrence) -> QString {
        for (const CatalogueColumn &c : Catalogue::columns())
            if (office::WorkbookExport::columnTitle(c.title) == name && occurrence-- == 0)
                return c.field;
        return {};
    };
    auto byField = [](const QString &name) -> QString {
        for (const QString &f : Catalogue::fields())
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return {};
    };
    QStringList out;
    QHash<QString, int> seen;
    for (const QString &name : columns) {
        const int occurrence = seen[name]++;
        // The export's own sheet speaks in titles; a sheet made by hand in field names,
        // with a title where no field has that name.
        QString field = exportLayout ? byTitle(name, occurrence) : byField(name);
        if (field.isEmpty())
            field = exportLayout ? byField(name) : byTitle(name, occurrence);
        out << (field.isEmpty() || out.contains(field) ? name : field);
    }
    return out;
}

bool Catalogue::codeExists(const QString &code)
{
    data::SqlText sql(u"select "_s + q(Key) + u" from sp where "_s + q(Code) + u" = :c"_s);
    sql.bind(u"c"_s, code);
    return m_db.scalar(sql).isValid();
}

office::ImportResult Catalogue::importFile(const QString &path,
                                           const std::function<void(qsizetype, qsizetype)> &progress)
{
    office::ImportCallbacks callbacks;
    callbacks.progress = progress;
    callbacks.exportTitle = ExportTitle;
    callbacks.columnNames = &Catalogue::importColumnNames;
    callbacks.exists = [this](const QVariantMap &row) {
        const QVariant code = office::columnValue(row, Code);
        return !code.isNull() && codeExists(code.toString());
    };
    callbacks.append = [this](const QVariantMap &row) {
        Product p;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            // The sheet's column names are matched to the stored fields, exactly or
            // ignoring case; the key and the picture are never imported.
            for (const QString &f : fields()) {
                if (f != Key && it.key().compare(f, Qt::CaseInsensitive) == 0 && !p.contains(f)) {
                    p.insert(f, it.value());
                    break;
                }
            }
        }
        insert(parseProduct(p));
    };
    return office::importWorkbook(path, callbacks);
}

} // namespace velmora::stock
