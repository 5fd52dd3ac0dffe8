/*
 * Reads, checks and writes the cheque rows of table zp and turns a record into texts for a print
 * layout. The list from fields() ties the parts together: save checks lengths, writes and compares
 * history by it, and stored selects by it. Amounts pass checkAmount, which the edit panel uses
 * too, so both apply the same limits. Both save and remove change the row and its history in one
 * transaction. For printing, objectTexts pairs object names with texts and report puts them into a
 * loaded template.
 */
#include "invoice/Cheques.h"

#include "data/History.h"
#include "invoice/InvoiceTexts.h"
#include "invoice/StoredRow.h"

#include "core/Capitals.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/RowWriter.h"

#include <QDir>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// The short date texts keep their leading zero, so they are texts too, but narrow ones.
bool isDateField(const QString &field)
{
    // The prefix covers the six date fields, in capitals and in figures.
    return field.startsWith(u"日期"_s);
}

QVariantMap rowOf(const QSqlQuery &query)
{
    // The key stays as the database gave it, and a null text becomes an empty string, so readers
    // of the map need not tell the two apart.
    return storedRow(query, [](const QString &field, const QVariant &value) {
        if (field == Cheques::Amount)
            return storedNumber(value);
        if (field == Cheques::Key)
            return value;
        return QVariant(value.isNull() ? QString() : value.toString());
    });
}

QString twoDecimals(double v)
{
    return QString::number(core::round2(v), 'f', 2);
}

} // namespace

// The key is deliberately absent from fields(), so save does not write it as an ordinary column.
const QString Cheques::Key = u"编号"_s;
const QString Cheques::Amount = u"金额小写"_s;
const QString Cheques::Currency = u"币别"_s;

Cheques::Cheques(data::Database &db) : m_db(db) {}

const QStringList &Cheques::fields()
{
    static const QStringList f{u"银行名称"_s,   u"日期年大"_s,  u"日期月大"_s, u"日期日大"_s, u"付款行名称"_s,
                               u"出票人帐号"_s, u"金额大写"_s,  u"金额小写"_s, u"存根银行"_s, u"附加信息1"_s,
                               u"附加信息2"_s,  u"附加信息3"_s, u"日期年小"_s, u"日期月小"_s, u"日期日小"_s,
                               u"收款人"_s,     u"用途"_s,      u"单位主管"_s, u"会计"_s,     u"币别"_s};
    return f;
}

int Cheques::maxLength(const QString &field)
{
    // 0 means that no text length applies: the amount is checked by value, and an unknown name has
    // no width.
    if (field == Amount || !fields().contains(field))
        return 0;
    return isDateField(field) ? 20 : 100;
}

const QStringList &Cheques::currencies()
{
    static const QStringList c{u"人民币"_s, u"美元"_s, u"港币"_s, u"欧元"_s};
    return c;
}

QVector<QVariantMap> Cheques::list()
{
    QSqlQuery q = m_db.exec(data::SqlText(u"select * from zp order by \"编号\""_s));
    QVector<QVariantMap> rows;
    while (q.next())
        rows.append(rowOf(q));
    return rows;
}

std::optional<QVariantMap> Cheques::find(qint64 key)
{
    QSqlQuery q =
        m_db.exec(data::SqlText(u"select * from zp"_s).add(u"where \"编号\"=:key"_s).bind(u"key"_s, key));
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

// Checks everything before touching the database, then updates or inserts. The returned key can
// differ from the one passed in, when the old row was gone, so the caller must go on with the
// returned one.
QVariant Cheques::save(const QVariantMap &record)
{
    for (const QString &field : fields()) {
        const int width = maxLength(field);
        if (width > 0 && record.value(field).toString().size() > width)
            throw core::UserError(u"“%1”最多 %2 个字，请改短后再保存。"_s.arg(field).arg(width));
    }
    // The amount is optional: without one the checks below are skipped.
    const std::optional<double> amount = core::numberOf(record.value(Amount));
    if (amount) {
        const AmountCheck check = checkAmount(twoDecimals(*amount));
        // twoDecimals has already rounded, so checkAmount cannot see a third decimal. The
        // comparison does: 12.345 differs from its rounded value, and the Ok is replaced by
        // TooManyDecimals.
        if (check != AmountCheck::Ok || core::round2(*amount) != *amount)
            throw core::UserError(
                amountMessage(check == AmountCheck::Ok ? AmountCheck::TooManyDecimals : check));
    }
    // Every field in one statement: a failure leaves the row as it was.
    data::RowWriter row(m_db, u"zp"_s);
    row.set(fields(), record);
    // The row and its history in one transaction: a failure leaves both as they were.
    data::Database::Transaction tx(m_db);
    data::History history(m_db);
    const QVariant key = record.value(Key);
    if (!key.isNull() && key.isValid()) {
        // The old values must be read before the update; the second stored(key) then reads the new
        // ones for comparison.
        const QVariantMap before = stored(key);
        if (row.update(u"\"编号\"=:key"_s, {{u"key"_s, key}}) > 0) {
            history.recordChanges(data::History::Cheque, key.toString(), QString(), before, stored(key),
                                  fields());
            tx.commit();
            return key;
        }
        // Deleted meanwhile (another workstation): written anew rather than lost.
    }
    // Reached by a new record and by one whose row has vanished. The history entry needs the key
    // made here.
    const QVariant made = row.insert();
    // The entry reads as payee, space, amount; trimmed drops the space when one side is empty.
    history.record(data::History::Cheque, made.toString(), u"登记"_s, QString(),
                   QString(record.value(u"收款人"_s).toString() + u' ' +
                           data::History::shown(amount ? QVariant(*amount) : QVariant()))
                       .trimmed());
    tx.commit();
    return made;
}

QVariantMap Cheques::stored(const QVariant &key)
{
    // Naming the columns in fields() order lets the loop below match value i to field i. Values
    // stay raw here, nulls included, unlike those of rowOf. The result is empty when the key has
    // no row.
    QStringList names;
    for (const QString &f : fields())
        names << u"\"%1\""_s.arg(f);
    QSqlQuery q =
        m_db.exec(data::SqlText(u"select "_s + names.join(u", "_s) + u" from zp where \"编号\"=:key"_s)
                      .bind(u"key"_s, key));
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < fields().size(); ++i)
            row.insert(fields().at(i), q.value(i));
    return row;
}

void Cheques::remove(const QVariant &key)
{
    // A record that was never saved has no key, so there is nothing to delete.
    if (key.isNull() || !key.isValid())
        return;
    data::Database::Transaction tx(m_db);
    // Read before the delete, because the history entry names the payee and amount of the row that
    // is gone.
    const QVariantMap before = stored(key);
    // No history is written when the row had already disappeared.
    if (m_db.exec(data::SqlText(u"delete from zp"_s).add(u"where \"编号\"=:key"_s).bind(u"key"_s, key))
            .numRowsAffected() > 0)
        data::History(m_db).record(
            data::History::Cheque, key.toString(), u"删除支票"_s,
            QString(before.value(u"收款人"_s).toString() + u' ' + data::History::shown(before.value(Amount)))
                .trimmed(),
            QString());
    tx.commit();
}

// The order of the tests decides which reason is given when several apply. *value is written only
// for Ok, so callers set their variable beforehand.
AmountCheck Cheques::checkAmount(const QString &typed, double *value)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return AmountCheck::Empty;
    QString body = text;
    const bool negative = body.startsWith(u'-');
    // The rest is still examined without its sign: "-5" is Negative, but "-abc" is NotANumber.
    if (negative)
        body = body.mid(1);
    int digits = 0, points = 0, decimals = 0;
    for (const QChar c : body) {
        if (c == u'.') {
            ++points;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
            // Digits after the point count in both totals: "12.345" ends with 5 digits, 1 point
            // and 3 decimals.
            if (points > 0)
                ++decimals;
        } else {
            // Only the ASCII digits and the point pass; a plus sign, a thousands comma, an
            // exponent or a full-width digit is refused.
            return AmountCheck::NotANumber;
        }
    }
    if (negative && points <= 1)
        return AmountCheck::Negative; // "-" alone too: the sign is what is refused
    // Refuses "." and "1.2.3", while "5." and ".5" are accepted.
    if (digits == 0 || points > 1)
        return AmountCheck::NotANumber;
    if (decimals > 2)
        return AmountCheck::TooManyDecimals;
    const double v = body.toDouble();
    // The limit itself is already too large.
    if (v >= AmountLimit)
        return AmountCheck::TooLarge;
    if (value)
        *value = v;
    return AmountCheck::Ok;
}

QString Cheques::amountMessage(AmountCheck check)
{
    switch (check) {
    case AmountCheck::NotANumber:
        return u"金额只能输入数字和小数点。"_s;
    case AmountCheck::Negative:
        return u"金额不能是负数。"_s;
    case AmountCheck::TooManyDecimals:
        return u"金额最多两位小数（到分）。"_s;
    case AmountCheck::TooLarge:
        return u"金额不能超过 999999999.99：支票只有亿至分十一个数字格。"_s;
    // Neither is a refusal, so both give an empty message. Without a default branch the compiler
    // can warn when a new AmountCheck value lacks a case.
    case AmountCheck::Ok:
    case AmountCheck::Empty:
        break;
    }
    return {};
}

// An empty result marks an unknown currency, and the edit panel relies on that. A name added to
// currencies() needs its prefix here too.
QString Cheques::currencyPrefix(const QString &currency)
{
    if (currency == u"人民币"_s)
        return u"￥"_s;
    if (currency == u"美元"_s)
        return u"USD"_s;
    if (currency == u"港币"_s)
        return u"HKD"_s;
    if (currency == u"欧元"_s)
        return u"EUR"_s;
    return {};
}

QString Cheques::jexxText(std::optional<double> amount, const QString &currency)
{
    if (!amount)
        return {};
    // The point is dropped because each digit has its own box: 1234.5 becomes "1234.50" and then
    // "123450", which with 人民币 prints as ￥123450.
    const QString digits = twoDecimals(*amount).remove(u'.').left(15);
    return QString(currencyPrefix(currency) + digits).trimmed();
}

QString Cheques::cjeText(std::optional<double> amount, const QString &currency)
{
    // No amount gives no text at all, rather than a lone currency prefix. Otherwise the point is
    // kept: 1234.5 in 美元 gives USD1234.50.
    if (!amount)
        return {};
    return currencyPrefix(currency) + twoDecimals(*amount);
}

const QVector<ChequeKind> &Cheques::kinds()
{
    static const QVector<ChequeKind> k{{u"横打"_s, u"gsxjhd"_s, true},
                                       {u"纵打"_s, u"gsxjzd"_s, true},
                                       {u"无存根横打"_s, u"wcgzphd"_s, false},
                                       {u"无存根纵打"_s, u"wcgzpzd"_s, false}};
    return k;
}

ChequeKind Cheques::kind(const QString &name)
{
    for (const ChequeKind &k : kinds())
        if (k.name == name)
            return k;
    // An unknown name falls back to the first entry, so the order in kinds() matters.
    return kinds().first();
}

const QStringList &Cheques::chequeObjects()
{
    static const QStringList o{u"yxmc"_s, u"yyd"_s,  u"mmd"_s,  u"ddd"_s, u"fkh"_s, u"cprzh"_s,
                               u"skr"_s,  u"jedx"_s, u"jexx"_s, u"yt"_s,  u"mm"_s};
    return o;
}

const QStringList &Cheques::stubObjects()
{
    static const QStringList o{u"cgyx"_s, u"fjxx1"_s, u"fjxx2"_s, u"fjxx3"_s, u"yyx"_s, u"mmx"_s,
                               u"ddx"_s,  u"cskr"_s,  u"cje"_s,   u"cyt"_s,   u"zg"_s,  u"hj"_s};
    return o;
}

// The names must match those in chequeObjects() and stubObjects(). mm is passed separately because
// the record has no field for it.
QVector<ObjectText> Cheques::objectTexts(const QVariantMap &record, const QString &mm, const ChequeKind &kind)
{
    auto text = [&record](const QString &field) { return record.value(field).toString(); };
    const std::optional<double> amount = core::numberOf(record.value(Amount));
    const QString currency = text(Currency);
    QVector<ObjectText> t{
        {u"yxmc"_s, text(u"银行名称"_s)},
        {u"yyd"_s, text(u"日期年大"_s)},
        {u"mmd"_s, text(u"日期月大"_s)},
        {u"ddd"_s, text(u"日期日大"_s)},
        {u"fkh"_s, text(u"付款行名称"_s)},
        {u"cprzh"_s, text(u"出票人帐号"_s)},
        {u"skr"_s, text(u"收款人"_s)},
        {u"jedx"_s, text(u"金额大写"_s)},
        {u"jexx"_s, jexxText(amount, currency)},
        {u"yt"_s, text(u"用途"_s)},
        {u"mm"_s, mm},
    };
    // Payee, purpose and amount come from the same fields as on the cheque, so the stub cannot
    // disagree with it.
    if (kind.stub) {
        t += QVector<ObjectText>{
            {u"cgyx"_s, text(u"存根银行"_s)},      {u"fjxx1"_s, text(u"附加信息1"_s)},
            {u"fjxx2"_s, text(u"附加信息2"_s)},    {u"fjxx3"_s, text(u"附加信息3"_s)},
            {u"yyx"_s, text(u"日期年小"_s)},       {u"mmx"_s, text(u"日期月小"_s)},
            {u"ddx"_s, text(u"日期日小"_s)},       {u"cskr"_s, text(u"收款人"_s)},
            {u"cje"_s, cjeText(amount, currency)}, {u"cyt"_s, text(u"用途"_s)},
            {u"zg"_s, text(u"单位主管"_s)},        {u"hj"_s, text(u"会计"_s)},
        };
    }
    return t;
}

QString Cheques::templatePath(const QString &templatesDir, const QString &layout)
{
    // Only joins the path; whether the file can be read shows when report loads it.
    return QDir(templatesDir).filePath(layout + u".fr3"_s);
}

print::Report Cheques::report(const QString &templatesDir, const QString &layout,
                              const QVector<ObjectText> &texts)
{
    print::Report report;
    // A template that fails to load ends here with its own error text, so no empty report is
    // returned.
    if (!report.load(templatePath(templatesDir, layout)))
        throw core::UserError(report.errorString(), texts::info(), core::UserError::Icon::Error);
    for (const ObjectText &t : texts)
        report.setText(t.first, t.second); // an object the layout lacks is skipped
    return report;
}

} // namespace velmora::invoice
