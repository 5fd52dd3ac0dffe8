/*
 * Finds the catalogue products whose stock lies outside their limits, writes edits to them back
 * and exports the lists as workbooks. The column table ties the steps together: list() selects its
 * fields, store() accepts only fields found in it, and exportList() takes its headings and cells
 * from it less the limit that does not matter for the list. The service keeps nothing between
 * calls but the database reference, so a list is a snapshot and has to be read again to show a
 * stored change.
 */
#include "stock/StockAlarm.h"

#include "core/Money.h"
#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "office/CellText.h"
#include "stock/StockTexts.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

const QString StockAlarm::BelowTitle = u"低于库存下限产品"_s;
const QString StockAlarm::AboveTitle = u"高于库存上限产品"_s;
const QString StockAlarm::NoListMessage = u"请先选择“低于下限”或“高于上限”的产品列表，再导出!"_s;

namespace {

const QString Lower = u"库存下限"_s;
const QString Upper = u"库存上限"_s;

// Values from 10^15 on no longer fit the money column (19 digits, 4 of them decimals).
constexpr double NumberLimit = 1e15;

using data::q;

// Returns a pointer into the static table of columns(), so it stays valid after the call; null
// means the field is not part of the alarm list.
const CatalogueColumn *columnOf(const QString &field)
{
    for (const CatalogueColumn &c : StockAlarm::columns())
        if (c.field == field)
            return &c;
    return nullptr;
}

} // namespace

StockAlarm::StockAlarm(data::Database &db) : m_db(db) {}

const QVector<CatalogueColumn> &StockAlarm::columns()
{
    // Built on the first call and shared from then on. The order here is the order of the select
    // list, of the shown columns and of the exported headings.
    static const QVector<CatalogueColumn> c{
        {u"商品编号"_s, u"商品编号"_s, 80}, {u"名称"_s, u"名称"_s, 100}, {u"单位"_s, u"单位"_s, 50},
        {u"库存"_s, u"库存"_s, 80},         {Lower, Lower, 80},          {Upper, Upper, 80},
        {u"售价"_s, u"售价"_s, 80},         {u"进价"_s, u"进价"_s, 80},  {u"折扣"_s, u"折扣(%)"_s, 70},
        {u"规格型号"_s, u"规格型号"_s, 80}, {u"类别"_s, u"类别"_s, 80},  {u"产地"_s, u"产地"_s, 80},
    };
    return c;
}

QVector<CatalogueColumn> StockAlarm::shownColumns(Kind kind)
{
    const QString hidden = kind == Kind::BelowLower ? Upper : kind == Kind::AboveUpper ? Lower : QString();
    QVector<CatalogueColumn> out;
    for (const CatalogueColumn &c : columns())
        if (c.field != hidden)
            out.append(c);
    return out;
}

QString StockAlarm::title(Kind kind)
{
    switch (kind) {
    case Kind::BelowLower:
        return BelowTitle;
    case Kind::AboveUpper:
        return AboveTitle;
    case Kind::None:
        break;
    }
    return {};
}

bool StockAlarm::isNumberField(const QString &field)
{
    return Catalogue::isNumberField(field) && columnOf(field) != nullptr;
}

QVector<Product> StockAlarm::list(Kind kind)
{
    if (kind == Kind::None)
        return {};
    // The key goes first because the reading loop below recognises it by index 0; the table itself
    // does not contain it.
    QStringList fields{Catalogue::Key};
    for (const CatalogueColumn &c : columns())
        fields << c.field;
    QStringList selected;
    for (const QString &f : std::as_const(fields))
        selected << q(f);
    // An empty stock or limit compares as unknown, so the product is in neither list.
    const QString condition =
        kind == Kind::BelowLower ? q(u"库存"_s) + u"<"_s + q(Lower) : q(u"库存"_s) + u">"_s + q(Upper);
    data::SqlText sql(u"select "_s + selected.join(u", "_s) + u" from sp"_s);
    // The key as second sort term keeps products of the same 类别 in a repeatable order.
    sql.add(u"where "_s + condition + u" order by "_s + m_db.dialect().byName(q(u"类别"_s)) + u", "_s +
            q(Catalogue::Key));

    QSqlQuery result = m_db.execForwardOnly(sql);
    const QSqlRecord rec = result.record();
    QVector<int> positions;
    QVector<bool> numbers;
    for (const QString &f : std::as_const(fields)) {
        // Positions and number flags are worked out once here and share their index with fields,
        // so the row loop needs no lookup by name.
        positions << rec.indexOf(f);
        numbers << Catalogue::isNumberField(f);
    }
    QVector<Product> rows;
    while (result.next()) {
        Product p;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QVariant v = result.value(positions.at(i));
            // An empty field gets no entry in the product, which keeps it distinct from a stored
            // 0.
            if (v.isNull())
                continue;
            // Typed as a product carries them, whatever the driver hands back
            // (PostgreSQL gives money columns as text).
            if (i == 0)
                p.insert(fields.at(i), v.toLongLong());
            else if (numbers.at(i))
                p.insert(fields.at(i), v.toDouble());
            else
                p.insert(fields.at(i), v.toString());
        }
        rows.append(std::move(p));
    }
    return rows;
}

void StockAlarm::store(qint64 key, const QVariantMap &changes)
{
    // Changes are checked and converted into parsed first and saved in one call at the end, so a
    // refusal at the third field also leaves the first two unwritten.
    Product parsed;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const CatalogueColumn *column = columnOf(it.key());
        if (!column)
            continue;
        const QVariant &v = it.value();
        if (Catalogue::isNumberField(column->field)) {
            const QString text = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
            // A null value or blank text becomes a typed null, which empties the field; a typed
            // "0" goes on and is stored as the number 0.
            if (v.isNull() || (v.typeId() == QMetaType::QString && text.isEmpty())) {
                parsed.insert(column->field, QVariant(QMetaType::fromType<double>()));
                continue;
            }
            const std::optional<double> d = core::numberOf(v);
            if (!d)
                throw core::UserError(texts::notANumber(column->title));
            // Rejects infinities and NaN as well as size in both directions: 999999999999999
            // passes, while 1000000000000000 and its negative are refused.
            if (!std::isfinite(*d) || std::fabs(*d) >= NumberLimit)
                throw core::UserError(texts::outOfRangeIn(column->title));
            parsed.insert(column->field, *d);
        } else {
            // A null is measured as empty text but stays null when stored, whereas an empty text
            // is passed on as a text.
            const QString text = v.isNull() ? QString() : v.toString();
            core::checkWidth(column->title, Catalogue::maxLength(column->field), text);
            parsed.insert(column->field,
                          v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text));
        }
    }
    if (parsed.isEmpty())
        return;
    // Added only after the emptiness check; put in earlier, the key would make a call with nothing
    // but ignored fields look like a change.
    parsed.insert(Catalogue::Key, key);
    Catalogue(m_db).save({parsed});
}

office::ExportResult StockAlarm::exportList(Kind kind, const QVector<QVariantMap> &rows,
                                            const office::ExportOptions &options)
{
    if (kind == Kind::None)
        throw core::UserError(NoListMessage);
    // Headings and cells are both derived from this one vector, which keeps each value under its
    // own title.
    const QVector<CatalogueColumn> shown = shownColumns(kind);
    QStringList titles;
    for (const CatalogueColumn &c : shown)
        titles << c.title;
    const office::CellSource source = Catalogue::exportCells(shown, rows);
    return office::WorkbookExport::exportCells(title(kind), titles, source, options);
}

} // namespace velmora::stock
