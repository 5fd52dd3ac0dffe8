/*
 * Keeps invoices in two tables, one header row in `title` and its goods lines in `detail`, tied
 * together by cid. Callers work on variant maps keyed by column name: newHeader(), edited(),
 * withBuyer() and withSeller() prepare them, and save() checks them, works out the totals and
 * writes header, lines and history in one transaction. A cid or id of 0 means not stored yet and
 * leads to an insert. The column lists of the SELECTs and the functions that read the rows back
 * share headerFields() and lineFields(), so the order of those lists ties them together. Rule
 * violations are thrown as core::UserError, and save() makes its checks before it writes.
 */
#include "invoice/Invoices.h"

#include "data/History.h"
#include "invoice/InvoiceTexts.h"

#include "core/Capitals.h"
#include "core/DateText.h"
#include "core/Money.h"
#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Keyset.h"
#include "data/ListQuery.h"
#include "data/RowWriter.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

const QString Invoices::SavedMessage = u"资料保存成功!"_s;
const QString Invoices::CipherVersion = u"密码版本01"_s;
const QString Invoices::GoneMessage = u"这张发票已不存在（可能已在其他电脑上删除）!"_s;
const QString Invoices::BadDate = u"开票日期不是有效的日期，请按“2024-05-03”的格式输入!"_s;
const QString Invoices::RateRange = u"税率必须在0到100之间!"_s;
const QString Invoices::OutOfRange = texts::outOfRange();

namespace {

const QString Cid = u"cid"_s;
const QString Id = u"id"_s;
const QString Number = u"发票号码"_s;
const QString Date = u"开票日期"_s;
const QString Remark = u"备注"_s;
const QString Figures = u"小写金额"_s;
const QString Capitals = u"大写金额"_s;
const QString Paid = u"是否收款"_s;
const QString Version = u"密码5"_s;
const QString Quantity = u"数量"_s;
const QString Price = u"单价"_s;
const QString Amount = u"金额"_s;
const QString Rate = u"税率"_s;
const QString Tax = u"税额"_s;
const QString Inclusive = u"其它4"_s;
// The particulars a header copies from a buyer or seller unit, in the order of the fields
// they go to.
const QStringList UnitFields{u"单位名称"_s, u"纳税人识别号"_s, u"地址电话"_s, u"开户行及帐号"_s};
// Index i here, in SellerFields and in UnitFields is the same particular, because withBuyer() and
// withSeller() copy by position. A change to one list needs the same change in the other two.
const QStringList BuyerFields{u"购货单位名称"_s, u"购货纳税人识别号"_s, u"购货单位地址"_s, u"购货单位银行"_s};
const QStringList SellerFields{u"销货单位名称"_s, u"销货纳税人识别号"_s, u"销货单位地址"_s,
                               u"销货单位银行"_s};
// Without a rate of its own a line's tax-inclusive price carries 17 %.
constexpr double DefaultDivisor = 1.17;

using data::q;

// A null that still carries the type double, so an empty number field keeps its numeric type in
// the map.
QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<double>());
}

QVariant numberValue(const QVariant &v)
{
    const std::optional<double> d = core::numberOf(v);
    return d ? QVariant(*d) : nullNumber();
}

// Text made of blanks counts as empty too, so a cleared number cell is taken as no value and not
// refused as a bad number.
bool emptyValue(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Accepts a date, a date with time, or text whose first ten characters are an ISO date:
// "2024-05-03 00:00:00" gives 3 May 2024. Other text gives an invalid QDate and no error.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Text is compared by hand because QVariant::toBool() takes a string such as "f" for true; here it
// reads as false.
bool boolOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true"_s || s == u"1"_s || s == u"t"_s;
    }
    return v.toBool();
}

// headerFrom() reads this result by position: cid is column 0 and field i is column i + 1. Put a
// new column in headerFields(), not here.
QString headerColumns()
{
    QStringList cols{Cid};
    for (const QString &f : Invoices::headerFields())
        cols << q(f);
    return cols.join(u", "_s);
}

// Two keys come first, so lineFrom() finds field i in column i + 2.
QString lineColumns()
{
    QStringList cols{Id, Cid};
    for (const QString &f : Invoices::lineFields())
        cols << q(f);
    return cols.join(u", "_s);
}

InvoiceHeader headerFrom(const QSqlQuery &query)
{
    InvoiceHeader h;
    h.insert(Cid, query.value(0).toLongLong());
    const QStringList &fields = Invoices::headerFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString &f = fields.at(i);
        const QVariant v = query.value(i + 1);
        // Date, paid flag and total get their own types, with an unreadable total read as 0.0. The
        // other fields become text, a null turning into an empty string, so callers need not tell
        // the two apart.
        if (f == Date)
            h.insert(f, dateOf(v));
        else if (f == Paid)
            h.insert(f, boolOf(v));
        else if (f == Figures)
            h.insert(f, core::numberOf(v).value_or(0.0));
        else
            h.insert(f, v.isNull() ? QString() : v.toString());
    }
    return h;
}

InvoiceLine lineFrom(const QSqlQuery &query)
{
    InvoiceLine line;
    line.insert(Id, query.value(0).toLongLong());
    line.insert(Cid, query.value(1).toLongLong());
    const QStringList &fields = Invoices::lineFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString &f = fields.at(i);
        const QVariant v = query.value(i + 2);
        // A number column without a value stays null and is not turned into 0: a missing rate and
        // a rate of 0 give different unit prices.
        if (Invoices::isNumberField(f))
            line.insert(f, numberValue(v));
        else
            line.insert(f, v.isNull() ? QString() : v.toString());
    }
    return line;
}

// Missing and null keys both give 0, which save() treats as not stored yet.
qint64 keyOf(const QVariantMap &row, const QString &field)
{
    const QVariant v = row.value(field);
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace

Invoices::Invoices(data::Database &db) : m_db(db) {}

// ---- fields --------------------------------------------------------------------------------------

const QStringList &Invoices::headerFields()
{
    // The order is that of the SELECT columns and also the order in which checkHeader() looks for
    // the first text that is too wide.
    static const QStringList fields{Number,
                                    Date,
                                    BuyerFields.at(0),
                                    BuyerFields.at(1),
                                    BuyerFields.at(2),
                                    BuyerFields.at(3),
                                    SellerFields.at(0),
                                    SellerFields.at(1),
                                    SellerFields.at(2),
                                    SellerFields.at(3),
                                    u"收款人"_s,
                                    Remark,
                                    Figures,
                                    Capitals,
                                    Paid,
                                    u"密码1"_s,
                                    u"密码2"_s,
                                    u"密码3"_s,
                                    u"密码4"_s,
                                    Version};
    return fields;
}

const QStringList &Invoices::lineFields()
{
    static const QStringList fields{
        u"货物应税名称"_s, u"规格型号"_s, u"单位"_s,  Quantity,  Price,      Amount,    Rate, Tax,
        u"其它1"_s,        u"其它2"_s,    u"其它3"_s, Inclusive, u"其它5"_s, u"其它6"_s};
    return fields;
}

const QStringList &Invoices::searchFields()
{
    static const QStringList fields{
        Number, BuyerFields.at(0), BuyerFields.at(3), BuyerFields.at(2), BuyerFields.at(1), u"收款人"_s,
        Remark};
    return fields;
}

bool Invoices::isNumberField(const QString &field)
{
    // Decides how a line field is read, checked and edited: fields listed here are numbers that
    // may be empty, the rest are text limited by width.
    static const QStringList numbers{Quantity, Price, Amount, Rate, Tax, Inclusive, u"其它5"_s, u"其它6"_s};
    return numbers.contains(field);
}

int Invoices::maxLength(const QString &field)
{
    // The width comes from the schema of `detail` for line fields and of `title` for everything
    // else, so a name from neither list is looked up in `title`.
    if (lineFields().contains(field))
        return data::Schema::textWidth(u"detail"_s, field);
    return data::Schema::textWidth(u"title"_s, field);
}

// ---- rules ---------------------------------------------------------------------------------------

InvoiceHeader Invoices::newHeader()
{
    // Fills the fields with empty text first, then overwrites those that need another type or
    // value. The order matters, since the loop would wipe the typed defaults. Cid 0 makes save()
    // insert the invoice.
    InvoiceHeader h;
    for (const QString &f : headerFields())
        h.insert(f, QString());
    h.insert(Cid, 0);
    h.insert(Date, QDate());
    h.insert(Figures, 0.0);
    h.insert(Paid, false);
    h.insert(Remark, u" "_s);
    h.insert(Version, CipherVersion);
    return h;
}

// Blank text is allowed and gives an invalid QDate, meaning no date; text that cannot be read as a
// date throws BadDate.
QDate Invoices::parseDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<QDate> d = core::parseDateText(text);
    if (!d)
        throw core::UserError(BadDate);
    return *d;
}

// Adds amounts and taxes over the lines and rounds once at the end, so rounding errors of single
// lines do not pile up. Amounts 100 and 50 with taxes 17 and 8.5 give 175.5. A missing number
// counts as 0. The capitals are made from the rounded figure, so both express the same sum.
InvoiceTotals Invoices::totals(const QVector<InvoiceLine> &lines)
{
    double amounts = 0, taxes = 0;
    for (const InvoiceLine &line : lines) {
        amounts += core::numberOf(line.value(Amount)).value_or(0.0);
        taxes += core::numberOf(line.value(Tax)).value_or(0.0);
    }
    InvoiceTotals t;
    t.figures = core::round2(amounts + taxes);
    t.capitals = core::amountToCapitals(t.figures);
    return t;
}

double Invoices::unitPrice(double taxInclusive, std::optional<double> ratePercent)
{
    // A missing rate and a rate of 0 differ: 117 without a rate is divided by 1.17 and gives 100,
    // with rate 0 it stays 117, and 106 at rate 6 gives 100. 100 without a rate gives 85.4700855.
    const double divisor = ratePercent ? 1.0 + *ratePercent / 100.0 : DefaultDivisor;
    // Seven decimals, an exact half to the even neighbour (nearbyint rounds so by default).
    const double r = std::nearbyint(taxInclusive / divisor * 1e7) / 1e7;
    // Negative zero compares equal to 0.0, so a tiny negative price that rounds away comes back as
    // plain 0.
    return r == 0.0 ? 0.0 : r;
}

// Throws at the first field that breaks a rule, in the order of lineFields(). It changes nothing,
// so edited() and save() can both rely on it.
void Invoices::checkLine(const InvoiceLine &line)
{
    for (const QString &f : lineFields()) {
        const QVariant v = line.value(f);
        if (!isNumberField(f)) {
            core::checkWidth(f, maxLength(f), v.isNull() ? QString() : v.toString());
            continue;
        }
        // An empty number is valid; a line may lack a quantity, price or rate.
        if (emptyValue(v))
            continue;
        const std::optional<double> d = core::numberOf(v);
        if (!d)
            throw core::UserError(texts::notANumber(f));
        // Both ends are allowed. The condition is written as a negated range so that NaN, for
        // which every comparison is false, is refused as well; the limit check below is built the
        // same way.
        if (f == Rate && !(*d >= 0.0 && *d <= 100.0))
            throw core::UserError(RateRange);
        if (!(std::fabs(*d) < core::AmountLimit))
            throw core::UserError(OutOfRange);
    }
}

// Applies the rules after one field was typed in and returns the new line. The line is taken by
// value, so on a throw the caller still has its old one. `field` is the one just changed, and the
// whole line is checked at the end, so a fault in another field also stops the edit.
InvoiceLine Invoices::edited(InvoiceLine line, const QString &field)
{
    if (isNumberField(field)) {
        const QVariant v = line.value(field);
        if (!emptyValue(v) && !core::numberOf(v))
            throw core::UserError(texts::notANumber(field));
        // Replaces typed text by a double, or by a typed null when it was blank, so later steps do
        // not have to parse it again.
        line.insert(field, numberValue(v));
        // The unit price follows the tax-inclusive one, and the rate too: typed after the
        // inclusive price, the rate replaces the 17 % the price was first worked out with.
        if (field == Inclusive || field == Rate) {
            // Without a tax-inclusive price the unit price stays as typed. With 113 entered first,
            // the price is 96.5811966; typing rate 13 afterwards makes it 100. A rate out of range
            // may be used here for a moment, but checkLine() below then throws and the result is
            // dropped.
            if (const std::optional<double> inclusive = core::numberOf(line.value(Inclusive)))
                line.insert(Price, unitPrice(*inclusive, core::numberOf(line.value(Rate))));
        }
    }
    checkLine(line);
    return line;
}

InvoiceHeader Invoices::withBuyer(InvoiceHeader header, const QVariantMap &buyer)
{
    // The four particulars are overwritten even where the unit lacks one: an absent key gives
    // empty text, so nothing of the previous buyer stays behind.
    for (int i = 0; i < UnitFields.size(); ++i)
        header.insert(BuyerFields.at(i), buyer.value(UnitFields.at(i)).toString());
    return header;
}

InvoiceHeader Invoices::withSeller(InvoiceHeader header, const QVariantMap &seller)
{
    // Copies just the four shared particulars; the short name by which sellers() sorts its rows is
    // in the map too but does not go into the header.
    for (int i = 0; i < UnitFields.size(); ++i)
        header.insert(SellerFields.at(i), seller.value(UnitFields.at(i)).toString());
    return header;
}

void Invoices::checkHeader(const InvoiceHeader &header)
{
    for (const QString &f : headerFields()) {
        // These three are not text. The date is checked below, and save() replaces the total with
        // one worked out from the lines.
        if (f == Date || f == Paid || f == Figures)
            continue;
        core::checkWidth(f, maxLength(f), header.value(f).toString());
    }
    const QVariant date = header.value(Date);
    if (!date.isNull() && date.typeId() != QMetaType::QDate)
        parseDate(date.toString()); // a typed text: refused unless it reads as a date
}

// ---- reading -------------------------------------------------------------------------------------

QVector<InvoiceHeader> Invoices::list(const QString &text, qint64 beforeCid, int limit)
{
    // Pages by key instead of by offset: newest first, continuing below `beforeCid`. If the last
    // row shown was cid 8, passing 8 goes on with the next lower cid, even when invoices were
    // added or deleted meanwhile. With 0 or less it starts at the newest.
    data::ListQuery list(u"SELECT "_s + headerColumns() + u" FROM title"_s);
    list.containsAny(m_db.dialect(), searchFields(), text);
    const QVector<data::KeysetKey> keys{
        {Cid, Qt::DescendingOrder, beforeCid > 0 ? QVariant(beforeCid) : QVariant()}};
    if (beforeCid > 0)
        list.where(data::Keyset::after(list.sql(), keys));
    QSqlQuery query = m_db.execForwardOnly(list.page(data::Keyset::orderBy(keys), limit));
    QVector<InvoiceHeader> result;
    while (query.next())
        result.append(headerFrom(query));
    return result;
}

std::optional<InvoiceHeader> Invoices::header(qint64 cid)
{
    QSqlQuery query =
        m_db.exec(data::SqlText(u"SELECT "_s + headerColumns() + u" FROM title WHERE cid = :cid"_s)
                      .bind(u"cid"_s, cid));
    if (!query.next())
        return std::nullopt;
    return headerFrom(query);
}

// Sorted by id, so the lines come back in a fixed order. An unknown cid gives an empty list, not
// an error.
QVector<InvoiceLine> Invoices::lines(qint64 cid)
{
    QSqlQuery query =
        m_db.exec(data::SqlText(u"SELECT "_s + lineColumns() + u" FROM detail WHERE cid = :cid ORDER BY id"_s)
                      .bind(u"cid"_s, cid));
    QVector<InvoiceLine> result;
    while (query.next())
        result.append(lineFrom(query));
    return result;
}

QVector<QVariantMap> Invoices::units(const QString &table, const QString &orderField)
{
    QStringList cols;
    for (const QString &f : UnitFields)
        cols << q(f);
    // The sort column is selected once: if it is one of the four particulars there are four
    // columns, otherwise it becomes the fifth, and the loop below relies on that position for its
    // name.
    if (!UnitFields.contains(orderField))
        cols << q(orderField);
    const data::Dialect &d = m_db.dialect();
    // The row key rid is the second sort key, so units with equal names keep the same order from
    // one call to the next. Table and column names cannot be bound as values and are quoted by
    // q().
    QSqlQuery query = m_db.exec(data::SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + q(table) +
                                              u" ORDER BY "_s + d.byName(q(orderField)) + u", rid"_s));
    QVector<QVariantMap> result;
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < cols.size(); ++i) {
            const QString field = i < UnitFields.size() ? UnitFields.at(i) : orderField;
            row.insert(field, query.value(i).isNull() ? QString() : query.value(i).toString());
        }
        result.append(row);
    }
    return result;
}

QVector<QVariantMap> Invoices::buyers()
{
    return units(u"购货单位"_s, u"单位名称"_s);
}

// Sorted by a short name that is not among the four particulars, so these rows carry five entries
// where those of buyers() have four.
QVector<QVariantMap> Invoices::sellers()
{
    return units(u"销货单位"_s, u"中文简称"_s);
}

// ---- writing -------------------------------------------------------------------------------------

void Invoices::save(InvoiceHeader &header, QVector<InvoiceLine> &lines, const QVector<qint64> &removedLineIds)
{
    // The checks run before the transaction is opened, so a refused invoice costs no write and no
    // lock.
    checkHeader(header);
    for (const InvoiceLine &line : lines)
        checkLine(line);
    // The total is worked out from the lines whatever the header holds. Lines that are each within
    // the limit can still exceed it together, hence the second check.
    const InvoiceTotals t = totals(lines);
    if (!(std::fabs(t.figures) < core::AmountLimit))
        throw core::UserError(OutOfRange);

    const data::Dialect &d = m_db.dialect();
    // Work goes on in a copy, so that the caller's header is unchanged if a later step throws.
    InvoiceHeader stored = header;
    stored.insert(Figures, t.figures);
    stored.insert(Capitals, t.capitals);

    data::RowWriter title(m_db, u"title"_s);
    for (const QString &f : headerFields()) {
        const QVariant v = stored.value(f);
        if (f == Date) {
            // A QDate is taken as it is and typed text is parsed; a null value stays an invalid
            // date. The result is also put into `stored`, so the caller gets a QDate back even
            // after passing text.
            QDate date = v.typeId() == QMetaType::QDate ? v.toDate() : QDate();
            if (!v.isNull() && v.typeId() != QMetaType::QDate)
                date = parseDate(v.toString());
            title.setAsIs(f, d.dateValue(date));
            stored.insert(f, date);
        } else if (f == Paid) {
            title.setAsIs(f, d.boolValue(boolOf(v)));
        } else {
            title.set(f, v);
        }
    }

    // From here to commit() a throw leaves with the transaction uncommitted, so header, lines and
    // history stand or fall together.
    data::Database::Transaction tx(m_db);
    qint64 cid = keyOf(header, Cid);
    // Taken before the insert, because cid is no longer 0 after it and recordHistory() has to know
    // the difference.
    const bool isNew = cid == 0;
    std::optional<InvoiceHeader> before;
    QVector<InvoiceLine> linesBefore;
    if (cid == 0) {
        cid = title.insert().toLongLong();
    } else {
        // The header row is selected with the dialect's forUpdate() clause before the old state is
        // read, so that `before` and the update below refer to the same row. No row means the
        // invoice has been deleted, and the save stops instead of creating it again.
        QSqlQuery lock = m_db.exec(
            data::SqlText(u"SELECT cid FROM title WHERE cid = :cid"_s + d.forUpdate()).bind(u"cid"_s, cid));
        if (!lock.next())
            throw core::UserError(GoneMessage);
        lock.finish();
        // Header and lines are read before the update; afterwards the old values needed for the
        // history would be gone.
        before = this->header(cid);
        linesBefore = this->lines(cid);
        title.update(u"cid = :cid"_s, {{u"cid"_s, cid}});
    }

    // The cid in the condition keeps a stray id from deleting a line of another invoice. An id
    // that no longer exists matches nothing and does no harm.
    for (const qint64 id : removedLineIds)
        m_db.exec(data::SqlText(u"DELETE FROM detail WHERE id = :id AND cid = :cid"_s)
                      .bind(u"id"_s, id)
                      .bind(u"cid"_s, cid));

    // New keys are gathered here and not written into `lines`, which must stay as it was until the
    // commit.
    QVector<qint64> newIds(lines.size(), 0);
    for (int n = 0; n < lines.size(); ++n) {
        data::RowWriter detail(m_db, u"detail"_s);
        detail.set(lineFields(), lines.at(n));
        qint64 id = keyOf(lines.at(n), Id);
        // A line another workstation removed meanwhile is stored again rather than lost.
        if (id != 0 && detail.update(u"id = :id AND cid = :cid"_s, {{u"id"_s, id}, {u"cid"_s, cid}}) == 0)
            id = 0;
        if (id == 0)
            id = detail.setAsIs(Cid, cid).insert().toLongLong();
        newIds[n] = id;
    }
    // Must follow the writes and precede the commit: it reads the new state back from the
    // database, and its entries belong to the same transaction.
    recordHistory(cid, isNew, before, linesBefore);
    tx.commit();

    // Only a committed save hands out its keys.
    stored.insert(Cid, cid);
    header = stored;
    for (int n = 0; n < lines.size(); ++n) {
        lines[n].insert(Id, newIds.at(n));
        lines[n].insert(Cid, cid);
    }
}

void Invoices::recordHistory(qint64 cid, bool isNew, const std::optional<InvoiceHeader> &before,
                             const QVector<InvoiceLine> &linesBefore)
{
    // Reads the invoice back instead of using the caller's maps, so both sides of the comparison
    // went through headerFrom() and have the same types.
    const std::optional<InvoiceHeader> after = header(cid);
    if (!after)
        return;
    data::History history(m_db);
    const QString number = after->value(Number).toString();
    // A new invoice gets one entry with its total; its lines are not listed one by one.
    if (isNew || !before) {
        history.record(data::History::Invoice, number, u"保存"_s, QString(),
                       data::History::shown(after->value(Figures)));
        return;
    }
    // 是否收款 reads as 收款 in the history: paid or unpaid.
    QVariantMap was = *before, is = *after;
    const auto paidText = [](const QVariant &v) {
        return v.isNull() ? u"未收款"_s : (v.toBool() || v.toString() == u"1"_s ? u"已收款"_s : u"未收款"_s);
    };
    if (paidText(was.value(Paid)) != paidText(is.value(Paid)))
        history.record(data::History::Invoice, number, u"收款"_s, paidText(was.value(Paid)),
                       paidText(is.value(Paid)));
    // The paid flag has had its own entry above, so it is taken out here to avoid reporting the
    // same change twice.
    QStringList fields = headerFields();
    fields.removeAll(Paid);
    history.recordChanges(data::History::Invoice, number, QString(), was, is, fields);
    // Lines by their key: added, removed, changed.
    QMap<qint64, InvoiceLine> old;
    for (const InvoiceLine &l : linesBefore)
        old.insert(keyOf(l, Id), l);
    // Names a line by its goods; a line with a blank name is shown by its id, such as "货物 12".
    const auto label = [](const InvoiceLine &l) -> QString {
        const QString name = l.value(u"货物应税名称"_s).toString().trimmed();
        return u"货物 "_s + (name.isEmpty() ? QString::number(keyOf(l, Id)) : name);
    };
    for (const InvoiceLine &l : lines(cid)) {
        const qint64 id = keyOf(l, Id);
        if (!old.contains(id)) {
            // mid(3) cuts off the prefix "货物 ", which is two characters and a space, because the
            // action already says that goods were added. A line that save() had to store again
            // under a new id shows up here as added.
            history.record(data::History::Invoice, number, u"增加货物"_s, QString(), label(l).mid(3));
            continue;
        }
        // take() removes the matched line from `old`, so what remains after the loop are the lines
        // that no longer exist.
        history.recordChanges(data::History::Invoice, number, label(l) + u"："_s, old.take(id), l,
                              lineFields());
    }
    for (const InvoiceLine &l : std::as_const(old))
        history.record(data::History::Invoice, number, u"删除货物"_s, label(l).mid(3), QString());
}

void Invoices::remove(qint64 cid)
{
    // The history entry comes first because it needs the number and total of the row about to go.
    // If the invoice is already gone, nothing is recorded and the deletes match no header, without
    // an error. Lines are deleted before the header they belong to.
    data::Database::Transaction tx(m_db);
    if (const std::optional<InvoiceHeader> h = header(cid))
        data::History(m_db).record(data::History::Invoice, h->value(Number).toString(), u"删除发票"_s,
                                   data::History::shown(h->value(Figures)), QString());
    m_db.exec(data::SqlText(u"DELETE FROM detail WHERE cid = :cid"_s).bind(u"cid"_s, cid));
    m_db.exec(data::SqlText(u"DELETE FROM title WHERE cid = :cid"_s).bind(u"cid"_s, cid));
    tx.commit();
}

qint64 Invoices::copy(qint64 cid, const QDate &today)
{
    // The source is read and the copy stored in one transaction. save() opens its own inside it,
    // so Database::Transaction has to allow nesting here.
    data::Database::Transaction tx(m_db);
    std::optional<InvoiceHeader> source = header(cid);
    if (!source)
        throw core::UserError(GoneMessage);
    InvoiceHeader h = *source;
    // With cid 0 save() inserts a new header. Number, paid flag and the four fields cleared below
    // belong to the source invoice and start afresh; buyer, seller, remark and the other fields
    // are carried over.
    h.insert(Cid, 0);
    h.insert(Number, QString());
    h.insert(Date, today);
    h.insert(Paid, false);
    for (const QString &f : {u"密码1"_s, u"密码2"_s, u"密码3"_s, u"密码4"_s})
        h.insert(f, QString());
    QVector<InvoiceLine> copied = lines(cid);
    for (InvoiceLine &line : copied) {
        // Without their keys the lines are inserted as new ones; with the old id, save() would
        // first try to update a line under the new cid.
        line.remove(Id);
        line.remove(Cid);
    }
    save(h, copied);
    tx.commit();
    // save() has written the new key into h, so this is the cid of the copy, not of the source.
    return keyOf(h, Cid);
}

} // namespace velmora::invoice
