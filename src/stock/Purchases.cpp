/*
 * Keeps purchase documents in two tables, purM for the headers and purD for the lines, and works
 * with the products in sp, which fill new lines and whose stock posting changes. Lines hang on
 * their header by the document number rather than by rid, so renumbering has to move them as well.
 * A method that changes an existing document opens a transaction, locks the header row, refuses a
 * posted document, writes and then commits, so an exception on the way leaves nothing half stored.
 * Posting goes one way: post sets the state, and nothing here sets it back.
 */
#include "stock/Purchases.h"

#include "data/History.h"
#include "stock/StockTexts.h"

#include "core/Money.h"
#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/ListQuery.h"
#include "data/Numbering.h"
#include "data/Retry.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "data/UsedValues.h"
#include "stock/Catalogue.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

// This text is also the value written to 状态 and the one isPosted compares with, so changing it
// would make documents already posted count as open.
const QString Purchases::Posted = u"已过账"_s;
const QString Purchases::SavedMessage = u"进货资料已经保存！"_s;
const QString Purchases::CopiedMessage = u"进货单资料已复制"_s;
const QString Purchases::PostedMessage = u"进货单货品已经过账!"_s;
const QString Purchases::AlreadyPosted = u"此进货单已经过账,不能再过账!"_s;
const QString Purchases::PostedNoEntry = u"进货单已经过账，不能再增加商品!"_s;
const QString Purchases::PostedNoDelete = u"进货单已过账，不能删除！"_s;
const QString Purchases::PostedNoLineDelete = u"进货货品已经过账,不能删除!"_s;
const QString Purchases::PostedNoChange = u"进货单已经过账，不能再修改!"_s;
const QString Purchases::DeleteQuestion = u"您确定要删除这笔进货单吗?"_s;
const QString Purchases::LineDeleteQuestion = u"您确定要删除这笔进货记录吗?"_s;
const QString Purchases::GoneMessage = u"此进货单已不存在（可能已在其他电脑上删除）!"_s;
const QString Purchases::EmptyNumber = u"进货编号不能为空!"_s;
const QString Purchases::NumberTaken = u"此进货编号已经存在!"_s;

namespace {

// These names are both the columns in the SQL and the keys of a PurchaseLine map, which lets
// values pass between the two without a translation.
const QString Id = u"ID"_s;
const QString Number = u"单据编号"_s;
const QString Code = u"商品编号"_s;
const QString Name = u"名称"_s;
const QString Quantity = u"数量"_s;
const QString Price = u"进价"_s;
const QString Discount = u"折扣"_s;
const QString Amount = u"金额"_s;
const QString State = u"状态"_s;
const QString Date = u"日期"_s;
const QString Supplier = u"供应商"_s;
const QString Warehouse = u"仓库名称"_s;
const QString Operator = u"工号"_s;
const QString Stock = u"库存"_s;

using data::q;

// How a line is named in the history: by its product code (its name when it has none).
QString lineLabel(const QVariantMap &line)
{
    const QString code = line.value(u"商品编号"_s).toString().trimmed();
    return u"商品 "_s + (code.isEmpty() ? line.value(u"名称"_s).toString().trimmed() : code);
}

QString lineDescription(const QVariantMap &line)
{
    // mid(3) drops the "商品 " that lineLabel puts in front. Code A1, name 茶 and a quantity shown as
    // 2 give "A1 茶 数量 2".
    QStringList parts{lineLabel(line).mid(3)};
    if (const QString name = line.value(u"名称"_s).toString().trimmed(); !name.isEmpty())
        parts << name;
    parts << u"数量 "_s + data::History::shown(line.value(u"数量"_s));
    return parts.join(u' ');
}

// A missing or unreadable number counts as 0, which lets lineAmount work on a line that is only
// partly filled.
double numberOr0(const PurchaseLine &line, const QString &field)
{
    return core::numberOf(line.value(field)).value_or(0.0);
}

// headerFrom reads these columns by position, so a change of order or a new column here has to be
// matched there.
const QString HeaderColumns = u"rid, \"单据编号\", \"日期\", \"供应商\", \"仓库名称\", \"工号\", \"状态\""_s;

PurchaseHeader headerFrom(const QSqlQuery &query)
{
    PurchaseHeader h;
    h.rid = query.value(0).toLongLong();
    h.number = query.value(1).toString();
    const QVariant date = query.value(2);
    // The date may arrive as a QDate or as text. The first ten characters cut off a time part, so
    // "2024-03-05T00:00:00" is read as 2024-03-05.
    h.date = date.typeId() == QMetaType::QDate ? date.toDate()
                                               : QDate::fromString(date.toString().left(10), Qt::ISODate);
    h.supplier = query.value(3).toString();
    h.warehouse = query.value(4).toString();
    h.operatorName = query.value(5).toString();
    h.state = query.value(6).toString();
    return h;
}

// A line's field into the row written: the amount is held as money, as the price is, though its
// column is a plain number.
void setLineField(data::RowWriter &row, const QString &field, const QVariant &v)
{
    // Only the amount is rounded here. Other fields, and an amount without a readable number, are
    // handed on as they are, so a null remains a null.
    const std::optional<double> d = field == Amount ? core::numberOf(v) : std::nullopt;
    row.set(field, d ? QVariant(core::round4(*d)) : v);
}

void checkLineTexts(const PurchaseLine &line)
{
    for (const QString &f : Purchases::lineFields())
        if (!Purchases::isNumberField(f))
            core::checkWidth(f, Purchases::maxLength(f), line.value(f).toString());
}

// A new document's number is free when it is handed out, yet another workstation may give an
// open document that number before this one is stored: the unique index refuses it, and the
// whole creation runs again with the next free number.
template <typename Fn> PurchaseHeader numbered(data::Database &db, Fn fn)
{
    // A rerun happens only for a duplicate and only when no transaction is open. One still open at
    // this point belongs to the caller, and its earlier work could not be repeated from here. The
    // third duplicate in a row is passed on.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            return data::retryOnConflict(db, fn);
        } catch (const data::DbError &e) {
            if (!e.isDuplicate() || db.inTransaction() || attempt >= attempts)
                throw;
        }
    }
}

} // namespace

bool PurchaseHeader::isPosted() const
{
    // Trimmed, so a state read back with padding blanks still counts as posted.
    return state.trimmed() == Purchases::Posted;
}

Purchases::Purchases(data::Database &db) : m_db(db) {}

const QStringList &Purchases::lineFields()
{
    // Lines are selected in this order and their values read back by index in the same order, so
    // both sides have to keep using this one list. ID and 单据编号 are left out because they are
    // handled separately.
    static const QStringList fields{Code,   Name,          u"单位"_s, Quantity,  Price,    Discount,
                                    Amount, u"规格型号"_s, u"类别"_s, u"产地"_s, u"备注"_s};
    return fields;
}

bool Purchases::isNumberField(const QString &field)
{
    return field == Quantity || field == Price || field == Discount || field == Amount;
}

int Purchases::maxLength(const QString &field)
{
    // The line table is asked first and the header table only when that gives 0, so a field known
    // to both gets the limit of purD.
    if (const int w = data::Schema::textWidth(u"purD"_s, field))
        return w;
    return data::Schema::textWidth(u"purM"_s, field);
}

// ---- rules ---------------------------------------------------------------------------------

double Purchases::lineAmount(const PurchaseLine &line)
{
    // The discount is the percentage that is paid. Quantity 3 at price 20 with discount 90 gives
    // 54, and with no discount 60. A discount of 0 is not the same as none: it gives 0.
    const double amount = numberOr0(line, Quantity) * numberOr0(line, Price);
    const std::optional<double> discount = core::numberOf(line.value(Discount));
    return discount ? amount * *discount / 100.0 : amount;
}

PurchaseLine Purchases::edited(PurchaseLine line, const QString &field)
{
    // The line arrives with the new value already in the field; the result is a copy with that
    // value normalised and the amount brought up to date. An edit of the amount itself is kept as
    // typed until quantity, price or discount is edited next.
    const QVariant value = line.value(field);
    if (isNumberField(field)) {
        // A cleared cell has to be told apart from unreadable text, since neither yields a number:
        // the first is kept as null, the second is refused.
        const bool empty =
            value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
        const std::optional<double> d = core::numberOf(value);
        if (!empty && !d)
            throw core::UserError(texts::notANumber(field));
        // The limit applies to both signs and excludes the limit itself. Negative numbers within
        // it are accepted.
        if (d && (!std::isfinite(*d) || std::abs(*d) >= core::AmountLimit))
            throw core::UserError(texts::outOfRange());
        line.insert(field, d ? QVariant(*d) : QVariant());
        if (field != Amount) {
            // Quantity and price can each be within the limit while their product is not, so the
            // result is checked again before it goes into the line.
            const double amount = lineAmount(line);
            if (!std::isfinite(amount) || std::abs(amount) >= core::AmountLimit)
                throw core::UserError(texts::outOfRange());
            line.insert(Amount, amount);
        }
    } else {
        core::checkWidth(field, maxLength(field), value.toString());
    }
    return line;
}

PurchaseLine Purchases::withProduct(PurchaseLine line, const QVariantMap &product)
{
    // Fields named by the fill are overwritten, even with null when the product has no value for
    // them; fields it does not name keep what the line held.
    const QVariantMap fill = Catalogue::purchaseFill(product);
    for (auto it = fill.constBegin(); it != fill.constEnd(); ++it) {
        const QVariant &v = it.value();
        if (isNumberField(it.key())) {
            const std::optional<double> d = core::numberOf(v);
            line.insert(it.key(), d ? QVariant(*d) : QVariant());
        } else {
            // The catalogue's names are wider than the line's column.
            const QString text = v.isNull() ? QString() : v.toString().left(maxLength(it.key()));
            line.insert(it.key(), text.isEmpty() ? QVariant() : QVariant(text));
        }
    }
    // Worked out after the loop, because the fill may bring both price and discount and the map's
    // key order says nothing about which comes first.
    line.insert(Amount, lineAmount(line));
    return line;
}

// ---- documents -----------------------------------------------------------------------------

QVector<PurchaseHeader> Purchases::headers(const QString &text, const PurchaseHeader *after, int limit)
{
    data::ListQuery list(u"SELECT "_s + HeaderColumns + u" FROM purM"_s);
    list.containsAny(m_db.dialect(), {Date, Number, Supplier, Warehouse, Operator, State}, text);
    // Paging continues from the last header seen instead of counting rows, so rows added or
    // deleted earlier in the list do not shift the next page. After number P5 with rid 7 come P5
    // with rid 9 and then P6, but not P5 with rid 3.
    if (after) {
        list.where(u"("_s + q(Number) + u" > :an OR ("_s + q(Number) + u" = :an AND rid > :ar))"_s);
        list.sql().bind(u"an"_s, after->number).bind(u"ar"_s, after->rid);
    }
    // The order has to be number and then rid, exactly what the condition above compares; with
    // another order, pages would skip or repeat headers.
    QSqlQuery query = m_db.execForwardOnly(list.page(data::Dialect::orderBy(q(Number)) + u", rid"_s, limit));
    QVector<PurchaseHeader> result;
    while (query.next())
        result.append(headerFrom(query));
    return result;
}

std::optional<PurchaseHeader> Purchases::header(qint64 rid)
{
    QSqlQuery query = m_db.exec(
        data::SqlText(u"SELECT "_s + HeaderColumns + u" FROM purM WHERE rid = :rid"_s).bind(u"rid"_s, rid));
    if (!query.next())
        return std::nullopt;
    return headerFrom(query);
}

QVector<PurchaseLine> Purchases::lines(const QString &number)
{
    QStringList cols{q(Id)};
    for (const QString &f : lineFields())
        cols << q(f);
    QSqlQuery query = m_db.exec(data::SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM purD"_s)
                                    .add(u" WHERE "_s + q(Number) + u" = :bh ORDER BY "_s + q(Id))
                                    .bind(u"bh"_s, number));
    QVector<PurchaseLine> result;
    while (query.next()) {
        PurchaseLine line{{Id, query.value(0).toLongLong()}, {Number, number}};
        // Column 0 is the ID, so the field at index i is found in column i + 1.
        for (int i = 0; i < lineFields().size(); ++i) {
            const QString &f = lineFields().at(i);
            const QVariant v = query.value(i + 1);
            if (v.isNull())
                line.insert(f, QVariant());
            else
                line.insert(f, isNumberField(f) ? QVariant(v.toDouble()) : QVariant(v.toString()));
        }
        result.append(line);
    }
    return result;
}

PurchaseLine Purchases::storedLine(qint64 lineId)
{
    // Gives an empty map when the line no longer exists, which storeLine and removeLine test with
    // isEmpty. The ID and the document number are not part of the result.
    QStringList cols;
    for (const QString &f : lineFields())
        cols << q(f);
    QSqlQuery query = m_db.exec(
        data::SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM purD WHERE "_s + q(Id) + u" = :id"_s)
            .bind(u"id"_s, lineId));
    PurchaseLine line;
    if (query.next())
        for (int i = 0; i < lineFields().size(); ++i)
            line.insert(lineFields().at(i), query.value(i));
    return line;
}

PurchaseHeader Purchases::lockHeader(qint64 rid)
{
    // To be called inside a transaction, since a row lock lasts only until that ends. Callers use
    // the header returned here for the state and number, not the one shown on screen, because
    // another workstation may have posted or renumbered the document meanwhile. A dialect without
    // row locks adds nothing to the statement.
    QSqlQuery query = m_db.exec(data::SqlText(u"SELECT "_s + HeaderColumns +
                                              u" FROM purM WHERE rid = :rid"_s + m_db.dialect().forUpdate())
                                    .bind(u"rid"_s, rid));
    if (!query.next())
        throw core::UserError(GoneMessage);
    return headerFrom(query);
}

PurchaseHeader Purchases::insertHeader(const QDate &today, const QString &operatorName,
                                       const QString &warehouse, const QString &supplier)
{
    // Runs in the caller's transaction, so the header disappears again if a later step fails. An
    // operator name that is too long is cut to the column instead of refused. The state is written
    // as null, which makes the new document an open one.
    PurchaseHeader h;
    h.number = data::Numbering(m_db).startPurchaseNumber(today);
    h.date = today;
    h.operatorName = operatorName.left(maxLength(Operator));
    h.warehouse = warehouse;
    h.supplier = supplier;
    h.rid = data::RowWriter(m_db, u"purM"_s)
                .setAsIs(Number, h.number)
                .setAsIs(Date, m_db.dialect().dateValue(today))
                .set(Supplier, h.supplier)
                .set(Warehouse, h.warehouse)
                .set(Operator, h.operatorName)
                .set(State, QVariant())
                .insert()
                .toLongLong();
    return h;
}

PurchaseHeader Purchases::create(const QDate &today, const QString &operatorName)
{
    return numbered(m_db, [&] {
        // Opened inside the repeated function, so a refused attempt is rolled back completely and
        // the next one asks for a number afresh.
        data::Database::Transaction tx(m_db);
        PurchaseHeader h = insertHeader(today, operatorName, {}, {});
        tx.commit();
        return h;
    });
}

PurchaseHeader Purchases::copy(qint64 rid, const QDate &today, const QString &operatorName)
{
    return numbered(m_db, [&] {
        data::Database::Transaction tx(m_db);
        // The state is not checked, so a posted document can be copied as well. Only warehouse and
        // supplier are taken over; number, date and operator are new, and the copy starts open.
        const PurchaseHeader from = lockHeader(rid);
        PurchaseHeader h = insertHeader(today, operatorName, from.warehouse, from.supplier);
        QStringList cols;
        for (const QString &f : lineFields())
            cols << q(f);
        const QString list = cols.join(u", "_s);
        // The ID is not among the copied columns, so the new lines get their own. Selecting in ID
        // order is meant to keep the lines in the sequence of the source, as lines are listed by
        // ID.
        m_db.exec(data::SqlText(u"INSERT INTO purD ("_s + q(Number) + u", "_s + list + u')')
                      .add(u" SELECT :nbh, "_s + list + u" FROM purD WHERE "_s + q(Number) + u" = :obh"_s)
                      .add(u" ORDER BY "_s + q(Id))
                      .bind(u"nbh"_s, h.number)
                      .bind(u"obh"_s, from.number));
        tx.commit();
        return h;
    });
}

void Purchases::saveHeader(const PurchaseHeader &header)
{
    // Widths and the empty number are checked before the transaction starts, so input that cannot
    // be stored does not lock the header.
    const std::pair<QString, const QString *> texts[] = {{Number, &header.number},
                                                         {Supplier, &header.supplier},
                                                         {Warehouse, &header.warehouse},
                                                         {Operator, &header.operatorName}};
    for (const auto &[field, value] : texts)
        core::checkWidth(field, maxLength(field), *value);
    const QString number = header.number.trimmed();
    if (number.isEmpty())
        throw core::UserError(EmptyNumber);

    data::Database::Transaction tx(m_db);
    const PurchaseHeader stored = lockHeader(header.rid);
    if (stored.isPosted())
        throw core::UserError(PostedNoChange);
    // The check and the move of the lines are needed only for a new number. The line update must
    // use the stored number, because that is what the lines still carry.
    if (number != stored.number) {
        const QVariant other = m_db.scalar(
            data::SqlText(u"SELECT rid FROM purM WHERE "_s + q(Number) + u" = :bh AND rid <> :rid"_s)
                .bind(u"bh"_s, number)
                .bind(u"rid"_s, header.rid));
        if (other.isValid())
            throw core::UserError(NumberTaken);
        // The lines belong to the document, whatever it is numbered.
        m_db.exec(
            data::SqlText(u"UPDATE purD SET "_s + q(Number) + u" = :nbh WHERE "_s + q(Number) + u" = :obh"_s)
                .bind(u"nbh"_s, number)
                .bind(u"obh"_s, stored.number));
    }
    try {
        data::RowWriter(m_db, u"purM"_s)
            .setAsIs(Number, number)
            .setAsIs(Date, m_db.dialect().dateValue(header.date))
            .set(Supplier, header.supplier)
            .set(Warehouse, header.warehouse)
            .set(Operator, header.operatorName)
            .update(u"rid = :rid"_s, {{u"rid"_s, header.rid}});
    } catch (const data::DbError &e) {
        // Another workstation stored the number after the check above; its lines moved back
        // with the rollback.
        if (e.isDuplicate())
            throw core::UserError(NumberTaken);
        throw;
    }
    // Both headers are put into the same form for the history. The number is trimmed as it is when
    // stored, so blanks typed around it do not appear as a change.
    const auto fieldsOf = [](const PurchaseHeader &h) {
        return QVariantMap{{u"单据编号"_s, h.number.trimmed()},
                           {u"日期"_s, h.date.toString(u"yyyy-MM-dd"_s)},
                           {u"供应商"_s, h.supplier},
                           {u"仓库名称"_s, h.warehouse},
                           {u"工号"_s, h.operatorName}};
    };
    // Filed under the new number: after P1 becomes P2 the entry stands under P2, with P1 among the
    // old values.
    data::History(m_db).recordChanges(data::History::Purchase, number, QString(), fieldsOf(stored),
                                      fieldsOf(header),
                                      {u"单据编号"_s, u"日期"_s, u"供应商"_s, u"仓库名称"_s, u"工号"_s});
    tx.commit();
}

void Purchases::storeLine(qint64 rid, PurchaseLine &line)
{
    // A line without an ID is inserted and one with an ID is updated. On return the caller's line
    // holds the ID and the document number, so storing it again updates the same row.
    checkLineTexts(line);
    data::Database::Transaction tx(m_db);
    const PurchaseHeader h = lockHeader(rid);
    if (h.isPosted())
        throw core::UserError(line.value(Id).isNull() ? PostedNoEntry : PostedNoChange);
    const bool isNew = line.value(Id).isNull();
    const PurchaseLine before = isNew ? PurchaseLine() : storedLine(line.value(Id).toLongLong());
    data::RowWriter row(m_db, u"purD"_s);
    // The number comes from the locked header and not from the line, so a line loaded before a
    // renumbering elsewhere still joins its document.
    row.setAsIs(Number, h.number);
    for (const QString &f : lineFields())
        setLineField(row, f, line.value(f));
    if (isNew) {
        line.insert(Id, row.insert().toLongLong());
    } else if (row.update(q(Id) + u" = :id"_s, {{u"id"_s, line.value(Id).toLongLong()}}) < 1) {
        // Deleted elsewhere meanwhile: what the user typed is kept as a new line.
        line.remove(Id);
        // This transaction ends first because the call below opens its own, locks the header and
        // checks the state again. With the ID removed that call takes the insert branch, so it
        // cannot come back here a second time.
        tx.commit();
        storeLine(rid, line);
        return;
    }
    line.insert(Number, h.number);
    {
        // Read back after the write, so the history compares what the table holds before and
        // after, with the amount rounded, and not what was typed.
        const PurchaseLine after = storedLine(line.value(Id).toLongLong());
        data::History history(m_db);
        if (isNew || before.isEmpty())
            history.record(data::History::Purchase, h.number, u"增加商品"_s, QString(),
                           lineDescription(after));
        else
            history.recordChanges(data::History::Purchase, h.number, lineLabel(after) + u"："_s, before,
                                  after, lineFields());
    }
    tx.commit();
}

void Purchases::removeLine(qint64 rid, qint64 lineId)
{
    data::Database::Transaction tx(m_db);
    const PurchaseHeader h = lockHeader(rid);
    if (h.isPosted())
        throw core::UserError(PostedNoLineDelete);
    // Read before the delete, since the history needs the description. If the line is already gone
    // the map is empty, the delete matches nothing and no entry is recorded.
    const PurchaseLine before = storedLine(lineId);
    m_db.exec(data::SqlText(u"DELETE FROM purD WHERE "_s + q(Id) + u" = :id"_s).bind(u"id"_s, lineId));
    if (!before.isEmpty())
        data::History(m_db).record(data::History::Purchase, h.number, u"删除商品"_s, lineDescription(before),
                                   QString());
    tx.commit();
}

// ---- product entry -------------------------------------------------------------------------

Purchases::Entry Purchases::enterProduct(qint64 rid, const QString &text)
{
    // Blank input gives a default Entry without touching the database. Otherwise an exact code is
    // tried first, then a search for the text within code, name, 拼音码 and 五笔码. One match is
    // entered, several are reported without storing anything, and with none the typed text itself
    // becomes the code of a new line.
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    data::Database::Transaction tx(m_db);
    const PurchaseHeader h = lockHeader(rid);
    if (h.isPosted())
        throw core::UserError(PostedNoEntry);

    QStringList cols;
    for (const QString &f : {Code, Name, u"规格型号"_s, u"单位"_s, Price, u"类别"_s, u"产地"_s, Discount})
        cols << q(f);
    // Two rows are enough to tell none, one and several apart, so the count returned is 0, 1 or 2.
    // Only the first row's values go into product.
    auto find = [&](data::SqlText sql, QVariantMap &product) {
        sql.add(u" ORDER BY "_s + q(u"编号"_s) + u" LIMIT 2"_s);
        QSqlQuery query = m_db.exec(sql);
        const QSqlRecord rec = query.record();
        int count = 0;
        while (query.next())
            if (++count == 1)
                for (int i = 0; i < rec.count(); ++i)
                    product.insert(rec.fieldName(i), query.value(i));
        return count;
    };
    QVariantMap product;
    // A scanned barcode names its product exactly, even where it is part of longer codes.
    int found =
        find(data::SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM sp WHERE "_s + q(Code) + u" = :t"_s)
                 .bind(u"t"_s, typed),
             product);
    if (found == 0) {
        const QString any =
            data::ListQuery::anyContains(m_db.dialect(), {Code, Name, u"拼音码"_s, u"五笔码"_s}, u"p"_s);
        product.clear();
        found = find(data::SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM sp WHERE "_s + any)
                         .bind(u"p"_s, data::Dialect::containsPattern(typed)),
                     product);
    }
    // With products A1 and A12, typing A1 is an exact match and is entered, while typing A finds
    // both and ends here. The transaction has only read so far, so leaving without a commit loses
    // nothing.
    if (found >= 2)
        return {Entry::Kind::Several, 0};
    // The typed text is about to be stored as a code, so it has to fit that column.
    if (found == 0) {
        core::checkWidth(Code, maxLength(Code), typed);
        product.clear();
    }
    // For a product that was found its own code is passed on, not the typed text; otherwise a
    // product found by name would miss the line that already holds its code.
    const Entry entry = enter(h, product, found == 1 ? product.value(Code).toString() : typed);
    tx.commit();
    return entry;
}

Purchases::Entry Purchases::addProduct(qint64 rid, const QVariantMap &product)
{
    // The product is already known, so the search is skipped, but the header is locked and its
    // state checked just as in enterProduct.
    data::Database::Transaction tx(m_db);
    const PurchaseHeader h = lockHeader(rid);
    if (h.isPosted())
        throw core::UserError(PostedNoEntry);
    const Entry entry = enter(h, product, product.value(Code).toString());
    tx.commit();
    return entry;
}

Purchases::Entry Purchases::enter(const PurchaseHeader &header, const QVariantMap &product,
                                  const QString &code)
{
    // Expects the caller to hold the transaction and the header lock. With row locks, two
    // workstations entering the same code then take turns, and the second finds the line of the
    // first instead of adding another. If several lines have the code, the one with the lowest ID
    // is used.
    QSqlQuery existing = m_db.exec(data::SqlText(u"SELECT "_s + q(Id) + u", "_s + q(Quantity) + u", "_s +
                                                 q(Price) + u", "_s + q(Discount) + u" FROM purD"_s)
                                       .add(u" WHERE TRIM("_s + q(Code) + u") = :c AND TRIM("_s + q(Number) +
                                            u") = :bh ORDER BY "_s + q(Id))
                                       .bind(u"c"_s, code.trimmed())
                                       .bind(u"bh"_s, header.number.trimmed()));
    if (existing.next()) {
        // An empty quantity or price counts 0.
        const auto number = [&](int i) {
            // A null must stay null for the discount: lineAmount reads a missing discount as the
            // full price but a discount of 0 as an amount of 0.
            return existing.value(i).isNull() ? QVariant() : QVariant(existing.value(i).toDouble());
        };
        // The line's own price and discount are used, so changes made to it by hand survive
        // another scan. Quantity 2, price 15 and discount 80 become quantity 3 and amount 36.
        const PurchaseLine line{
            {Quantity, number(1).toDouble() + 1.0}, {Price, number(2)}, {Discount, number(3)}};
        const qint64 id = existing.value(0).toLongLong();
        // The values needed have been read, so the query is closed before the same connection runs
        // the update.
        existing.finish();
        m_db.exec(data::SqlText(u"UPDATE purD SET "_s + q(Quantity) + u" = :sl, "_s + q(Amount) +
                                u" = :je WHERE "_s + q(Id) + u" = :id"_s)
                      .bind(u"sl"_s, line.value(Quantity))
                      .bind(u"je"_s, core::round4(lineAmount(line)))
                      .bind(u"id"_s, id));
        return {Entry::Kind::Incremented, id};
    }
    existing.finish();

    PurchaseLine line{{Quantity, 1.0}};
    // An empty product means nothing was found: the line gets just the code and quantity 1, and
    // the price is left for the user to fill in.
    if (product.isEmpty()) {
        line.insert(Code, code);
    } else {
        line = withProduct(line, product);
        // A scanned product counts at its price: the catalogue's discount is not applied.
        line.remove(Discount);
        // withProduct has already worked the discount into the amount, so it is calculated again
        // without it: price 20 with discount 90 goes from 18 back to 20.
        line.insert(Amount, lineAmount(line));
    }
    checkLineTexts(line);
    data::RowWriter row(m_db, u"purD"_s);
    row.setAsIs(Number, header.number);
    for (auto it = line.constBegin(); it != line.constEnd(); ++it)
        setLineField(row, it.key(), it.value());
    return {Entry::Kind::Added, row.insert().toLongLong()};
}

// ---- posting and deleting ------------------------------------------------------------------

void Purchases::checkPostable(qint64 rid)
{
    // Looks without a lock, so the answer can be out of date a moment later; post repeats the
    // check under the lock.
    const std::optional<PurchaseHeader> h = header(rid);
    if (!h)
        throw core::UserError(GoneMessage);
    if (h->isPosted())
        throw core::UserError(AlreadyPosted);
}

void Purchases::post(qint64 rid)
{
    data::retryOnConflict(m_db, [&] {
        // The state is checked and set under the row's lock, so two workstations posting at
        // the same moment post once; the stock changes commit with the state or not at all.
        data::Database::Transaction tx(m_db);
        // The state is taken from the locked row. A second workstation that had to wait for the
        // lock reads it as posted and stops before any stock is moved.
        const PurchaseHeader h = lockHeader(rid);
        if (h.isPosted())
            throw core::UserError(AlreadyPosted);
        m_db.exec(data::SqlText(u"UPDATE purM SET "_s + q(State) + u" = :zt WHERE rid = :rid"_s)
                      .bind(u"zt"_s, Posted)
                      .bind(u"rid"_s, rid));
        data::History(m_db).record(data::History::Purchase, h.number, u"过账"_s,
                                   h.state.isEmpty() ? u"未过账"_s : h.state, Posted);

        // One change per product, whatever the order of the lines, and the products' rows locked
        // first in the order of their key: two documents posted at once that share products in
        // another order would otherwise each hold a row the other waits for.
        QMap<QString, double> moves;
        {
            QSqlQuery query =
                m_db.exec(data::SqlText(u"SELECT "_s + q(Code) + u", "_s + q(Quantity) + u" FROM purD"_s)
                              .add(u" WHERE "_s + q(Number) + u" = :bh ORDER BY "_s + q(Id))
                              .bind(u"bh"_s, h.number));
            // Quantities are summed by code: lines A 2, B 1 and A 3 give A 5 and B 1. A line
            // without a code or a quantity moves no stock. The map is local to this function, so a
            // rerun after a conflict starts from empty sums.
            while (query.next())
                if (!query.value(0).isNull() && !query.value(1).isNull())
                    moves[query.value(0).toString()] += query.value(1).toDouble();
        }
        // Skipped when there is nothing to move or the dialect has no row locks; the select is run
        // only for its locks and its rows are not read.
        if (!moves.isEmpty() && !m_db.dialect().forUpdate().isEmpty())
            m_db.exec(data::SqlText(u"SELECT "_s + q(u"编号"_s) + u" FROM sp WHERE "_s + q(Code) + u" IN"_s)
                          .add(u" (SELECT "_s + q(Code) + u" FROM purD WHERE "_s + q(Number) + u" = :bh)"_s)
                          .add(u" ORDER BY "_s + q(u"编号"_s) + m_db.dialect().forUpdate())
                          .bind(u"bh"_s, h.number))
                .finish();
        // An empty stock counts as 0, so adding 5 to it gives 5 where a plain sum would stay null.
        // A code with no row in sp matches nothing and changes no stock.
        const data::SqlText update = data::SqlText(u"UPDATE sp SET "_s + q(Stock) + u" = COALESCE("_s +
                                                   q(Stock) + u", 0) + :sl WHERE "_s + q(Code) + u" = :c"_s);
        for (auto it = moves.cbegin(); it != moves.cend(); ++it)
            m_db.exec(data::SqlText(update).bind(u"sl"_s, it.value()).bind(u"c"_s, it.key()));
        tx.commit();
    });
}

void Purchases::checkRemovable(qint64 rid)
{
    // A document that no longer exists passes, in line with remove, which returns quietly in that
    // case. The state is read without a lock, so remove checks it again.
    const std::optional<PurchaseHeader> h = header(rid);
    if (h && h->isPosted())
        throw core::UserError(PostedNoDelete);
}

void Purchases::remove(qint64 rid)
{
    data::Database::Transaction tx(m_db);
    // lockHeader is not used because it throws for a missing row, while here a document already
    // deleted elsewhere is simply done with.
    QSqlQuery query = m_db.exec(data::SqlText(u"SELECT "_s + HeaderColumns +
                                              u" FROM purM WHERE rid = :rid"_s + m_db.dialect().forUpdate())
                                    .bind(u"rid"_s, rid));
    if (!query.next())
        return;
    const PurchaseHeader h = headerFrom(query);
    query.finish();
    if (h.isPosted())
        throw core::UserError(PostedNoDelete);
    // Lines go with the last document of that number only: a number two documents share
    // keeps the other one's lines.
    const QVariant others = m_db.scalar(
        data::SqlText(u"SELECT COUNT(*) FROM purM WHERE "_s + q(Number) + u" = :bh AND rid <> :rid"_s)
            .bind(u"bh"_s, h.number)
            .bind(u"rid"_s, rid));
    if (others.toLongLong() == 0)
        m_db.exec(data::SqlText(u"DELETE FROM purD WHERE "_s + q(Number) + u" = :djno"_s)
                      .bind(u"djno"_s, h.number));
    m_db.exec(data::SqlText(u"DELETE FROM purM WHERE rid = :rid"_s).bind(u"rid"_s, rid));
    // Written in the same transaction, so the entry exists only if the document was really
    // deleted. Trimming drops the blank left behind the number when there is no supplier.
    data::History(m_db).record(data::History::Purchase, h.number, u"删除进货单"_s,
                               QString(h.number + u' ' + h.supplier).trimmed(), QString());
    tx.commit();
}

// ---- pick lists ----------------------------------------------------------------------------

QStringList Purchases::distinctValues(const QString &field)
{
    // The names come from the stored headers, so a new warehouse or supplier is offered once a
    // document using it has been saved.
    return data::usedValues(m_db, u"purM"_s, field);
}

QStringList Purchases::warehouses()
{
    return distinctValues(Warehouse);
}

QStringList Purchases::suppliers()
{
    return distinctValues(Supplier);
}

} // namespace velmora::stock
