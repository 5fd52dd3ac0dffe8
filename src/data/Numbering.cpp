#include "data/Numbering.h"

#include "core/DateText.h"
#include "core/NumberRules.h"
#include "data/Database.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

struct CounterRow {
    qint64 rid = 0;
    QString periodKey;
    QVariant counter;
};

CounterRow readCounter(Database &db, const QString &keyField, const QString &counterField)
{
    // Column names go in by arg because a placeholder can only stand for a value. The row with the
    // lowest rid is the one in use, and forUpdate() adds the dialect's locking clause, if it has
    // one.
    QSqlQuery q = db.exec(
        SqlText(u"SELECT rid, \"%1\", \"%2\" FROM djno ORDER BY rid LIMIT 1"_s.arg(keyField, counterField) +
                db.dialect().forUpdate()));
    if (!q.next())
        throw DbError(u"单号表 djno 中没有记录，无法生成单号（%1）。"_s.arg(db.displayName()));
    CounterRow row{q.value(0).toLongLong(), q.value(1).toString(), q.value(2)};
    q.finish();
    return row;
}

qint64 counterValue(const CounterRow &row, const QString &counterField)
{
    bool ok = false;
    // For a null counter the conversion is skipped and ok stays false, so an empty counter throws
    // instead of counting as 0.
    const qint64 n = row.counter.isNull() ? 0 : row.counter.toLongLong(&ok);
    if (!ok)
        throw DbError(u"单号表 djno 的计数器“%1”是空的，无法生成单号。"_s.arg(counterField));
    return n;
}

void storeCounter(Database &db, qint64 rid, const QString &counterField, qint64 value)
{
    db.exec(SqlText(u"UPDATE djno SET \"%1\" = :n WHERE rid = :rid"_s.arg(counterField))
                .bind(u"n"_s, value)
                .bind(u"rid"_s, rid));
}

void restartPeriod(Database &db, qint64 rid, const QString &keyField, const QString &counterField,
                   const QString &key)
{
    db.exec(SqlText(u"UPDATE djno SET \"%1\" = :k, \"%2\" = 1 WHERE rid = :rid"_s.arg(keyField, counterField))
                .bind(u"k"_s, key)
                .bind(u"rid"_s, rid));
}

// The numbers of one prefix in one table: the notes' 送货单号 in shd, the purchases' 单据编号 in
// purM.
struct Series {
    QString table;
    QString field;
    QString prefix;

    QString column() const { return Dialect::quote(field); }
    QString number(qint64 sequence) const { return prefix + core::sequenceText(sequence); }
};

bool taken(Database &db, const Series &series, qint64 sequence)
{
    return db
        .scalar(SqlText(u"SELECT 1 FROM %1 WHERE %2 = :n"_s.arg(series.table, series.column()))
                    .bind(u"n"_s, series.number(sequence)))
        .isValid();
}

// The highest sequence of the series among the numbers `condition` selects (all when empty),
// by value: the longest numbers first, then by text, since "9999" sorts above "10000" as text.
// A sequence more than one digit wider than `around` is passed: the sequence grows a digit at a
// time, so such a number is a daily one under the monthly prefix (yyyyMM + dd + four digits) or
// typed by hand far ahead, and counting on from it would skip the series' own numbers.
std::optional<qint64> highestOfSeries(Database &db, const Series &series, qint64 around,
                                      const QString &condition, const QVariant &value)
{
    const QString col = series.column();
    const qsizetype longest = series.prefix.size() + core::sequenceText(qMax<qint64>(around, 0)).size() + 1;
    SqlText sql(u"SELECT %1 FROM %2 WHERE length(%1) <= :longest"_s.arg(col, series.table));
    sql.bind(u"longest"_s, longest);
    // An empty prefix would be bound as no value, which equals nothing.
    if (!series.prefix.isEmpty())
        sql.add(u" AND substr(%1, 1, :plen) = :prefix"_s.arg(col))
            .bind(u"plen"_s, series.prefix.size())
            .bind(u"prefix"_s, series.prefix);
    if (!condition.isEmpty())
        sql.add(u" AND "_s + condition).bind(u"v"_s, value);
    sql.add(u" ORDER BY length(%1) DESC, %1 DESC"_s.arg(col));
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        if (const std::optional<qint64> seq = core::sequenceInSeries(q.value(0).toString(), series.prefix)) {
            q.finish();
            return seq;
        }
    }
    return std::nullopt;
}

// The sequence after the highest number saved today (`today` selects them by the bound value
// :v), or nullopt when none was saved today. Today's numbers of the series count by their
// whole sequence; without one, the highest of the day by text counts by its last four
// characters, and fails when they are not digits.
std::optional<qint64> nextAfterToday(Database &db, const Series &series, qint64 counter, const QString &today,
                                     const QVariant &value)
{
    if (const std::optional<qint64> seq = highestOfSeries(db, series, counter, today, value))
        return *seq + 1;
    const QVariant highest = db.scalar(
        SqlText(u"SELECT max(%1) AS djbh FROM %2 WHERE "_s.arg(series.column(), series.table) + today)
            .bind(u"v"_s, value));
    if (highest.isNull())
        return std::nullopt;
    const QString number = highest.toString();
    const std::optional<qint64> seq = core::sequenceFromNumber(number);
    if (!seq)
        throw DbError(u"今天已保存的最大单号“%1”的后四位不是数字，无法推算下一个单号。"_s.arg(number));
    return *seq + 1;
}

// The sequence given when its number is free; otherwise the one after the highest of the
// series (a number typed ahead of the counter, notes of a period the numbering mode switched
// back to, a counter reset by hand), never a number the table holds.
qint64 freeSequence(Database &db, const Series &series, qint64 sequence)
{
    while (taken(db, series, sequence)) {
        // The number on offer is of the series, so the highest is at least its sequence; a
        // sequence of a negative counter is none, and the next one is tried.
        const std::optional<qint64> highest = highestOfSeries(db, series, sequence, {}, {});
        sequence = qMax(sequence, highest.value_or(sequence)) + 1;
    }
    return sequence;
}

// A new period: the counter starts again at 1 under the period's key, and the first free number
// of the series is given.
QString restartedNumber(Database &db, const CounterRow &row, const QString &keyField,
                        const QString &counterField, const QString &periodKey, const Series &series)
{
    restartPeriod(db, row.rid, keyField, counterField, periodKey);
    const qint64 free = freeSequence(db, series, 1);
    if (free != 1)
        storeCounter(db, row.rid, counterField, free);
    return series.number(free);
}

// The same period: the counter re-aligned with the numbers saved today (`today` selects them by
// the bound value :v), so numbers taken by another copy of the program, or a counter reset by
// hand, are not handed out again; then the first free number from the counter on is given.
QString realignedNumber(Database &db, const CounterRow &row, const QString &keyField,
                        const QString &counterField, const Series &series, qint64 counter,
                        const QString &today, const QVariant &value)
{
    if (const std::optional<qint64> next = nextAfterToday(db, series, counter, today, value))
        storeCounter(db, row.rid, counterField, *next);
    const qint64 sequence = counterValue(readCounter(db, keyField, counterField), counterField);
    const qint64 free = freeSequence(db, series, sequence);
    if (free != sequence)
        storeCounter(db, row.rid, counterField, free);
    return series.number(free);
}

} // namespace

std::pair<QString, QString> Numbering::noteFormat()
{
    QSqlQuery q = m_db.exec(SqlText(u"SELECT \"月天格式\", \"自定格式\" FROM \"销货单位\" ORDER BY "_s +
                                    Dialect::orderBy(u"\"中文简称\""_s) + u", rid"_s));
    std::pair<QString, QString> format;
    if (q.next())
        format = {q.value(0).toString(), q.value(1).toString()};
    q.finish();
    return format;
}

QString Numbering::offerNoteNumber(const QDate &today)
{
    const auto [monthDay, custom] = noteFormat();
    return offerNoteNumber(today, monthDay, custom);
}

QString Numbering::offerNoteNumber(const QDate &today, const QString &monthDayFormat,
                                   const QString &customFormat)
{
    Database::Transaction tx(m_db);
    const QString number = offerInTransaction(today, monthDayFormat, customFormat);
    tx.commit();
    return number;
}

QString Numbering::offerInTransaction(const QDate &today, const QString &monthDayFormat,
                                      const QString &customFormat)
{
    const QString keyField = u"送货单日期"_s;
    const QString counterField = u"送货单号"_s;
    const Series notes{u"shd"_s, u"送货单号"_s, core::notePrefix(today, monthDayFormat, customFormat)};
    const CounterRow row = readCounter(m_db, keyField, counterField);
    if (row.periodKey.trimmed() != notes.prefix.trimmed())
        return restartedNumber(m_db, row, keyField, counterField, notes.prefix, notes);
    return realignedNumber(m_db, row, keyField, counterField, notes, row.counter.toLongLong(),
                           u"shd.\"日期\" = :v"_s, core::deliveryDateText(today));
}

QString Numbering::advanceNoteCounter(const QDate &today)
{
    const auto [monthDay, custom] = noteFormat();
    return advanceNoteCounter(today, monthDay, custom);
}

QString Numbering::advanceNoteCounter(const QDate &today, const QString &monthDayFormat,
                                      const QString &customFormat)
{
    const QString counterField = u"送货单号"_s;
    Database::Transaction tx(m_db);
    const CounterRow row = readCounter(m_db, u"送货单日期"_s, counterField);
    // After note 0008 is saved the counter goes from 8 to 9, and today's highest note leads to 9
    // as well. In a new period the restart overwrites the increment.
    storeCounter(m_db, row.rid, counterField, counterValue(row, counterField) + 1);
    const QString number = offerInTransaction(today, monthDayFormat, customFormat);
    tx.commit();
    return number;
}

QString Numbering::startPurchaseNumber(const QDate &today)
{
    const QString keyField = u"进仓单日期"_s;
    const QString counterField = u"进仓单号"_s;
    Database::Transaction tx(m_db);
    const CounterRow row = readCounter(m_db, keyField, counterField);
    const qint64 started = counterValue(row, counterField) + 1;
    storeCounter(m_db, row.rid, counterField, started);

    const QString period = core::purchasePrefix(today);
    const Series purchases{u"purM"_s, u"单据编号"_s, u"JH"_s + period};
    const QString number = row.periodKey.trimmed() != period.trimmed()
                               ? restartedNumber(m_db, row, keyField, counterField, period, purchases)
                               : realignedNumber(m_db, row, keyField, counterField, purchases, started,
                                                 u"purm.\"日期\" = :v"_s, m_db.dialect().dateValue(today));
    tx.commit();
    return number;
}

} // namespace velmora::data
