/*
 * Hands out delivery-note and purchase numbers from two pairs of period and counter in the first
 * row of djno. Inside one transaction the row is read, the counter restarts when the period text
 * differs, and otherwise it is lined up with the highest number saved for today. The note counter
 * holds the number on offer and moves on after a save; the purchase counter is moved on first and
 * then holds the number just given.
 */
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

// The sequence after the highest number saved today, or nullopt when none was saved today.
std::optional<qint64> nextAfterToday(Database &db, const SqlText &maxQuery)
{
    // max() over no rows yields NULL, which here means that nothing was saved today.
    const QVariant highest = db.scalar(maxQuery);
    if (highest.isNull())
        return std::nullopt;
    const QString number = highest.toString();
    const std::optional<qint64> seq = core::sequenceFromNumber(number);
    if (!seq)
        throw DbError(u"今天已保存的最大单号“%1”的后四位不是数字，无法推算下一个单号。"_s.arg(number));
    return *seq + 1;
}

// When the number on offer is taken already (the numbering mode was switched back to a
// period that has notes), the sequence after the highest note of the same prefix and
// length; otherwise the sequence given.
qint64 freeSequence(Database &db, const QString &prefix, qint64 sequence)
{
    // The full number also supplies the length to compare, which keeps out notes whose longer
    // prefix merely begins with this one.
    const QString number = prefix + core::sequenceText(sequence);
    if (!db.scalar(SqlText(u"SELECT 1 FROM shd WHERE \"送货单号\" = :n"_s).bind(u"n"_s, number)).isValid())
        return sequence;
    // Highest first; a number whose last four are not digits is no sequence and is passed.
    QSqlQuery q = db.exec(SqlText(u"SELECT \"送货单号\" FROM shd WHERE substr(\"送货单号\", 1, :len) = :p"_s)
                              .add(u" AND length(\"送货单号\") = :full ORDER BY \"送货单号\" DESC"_s)
                              .bind(u"len"_s, prefix.size())
                              .bind(u"p"_s, prefix)
                              .bind(u"full"_s, number.size()));
    while (q.next()) {
        if (const std::optional<qint64> seq = core::sequenceFromNumber(q.value(0).toString())) {
            q.finish();
            // With sequence 1 taken and 0012 the highest ending, the result is 13. A highest
            // ending below the given sequence leaves that sequence as it is, so the result never
            // goes down.
            return *seq >= sequence ? *seq + 1 : sequence;
        }
    }
    return sequence;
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

// Expects the caller to have opened the transaction and to commit it, so that advanceNoteCounter
// can join its increment and the offer in one.
QString Numbering::offerInTransaction(const QDate &today, const QString &monthDayFormat,
                                      const QString &customFormat)
{
    const QString keyField = u"送货单日期"_s;
    const QString counterField = u"送货单号"_s;
    const QString prefix = core::notePrefix(today, monthDayFormat, customFormat);
    CounterRow row = readCounter(m_db, keyField, counterField);
    // Both sides are trimmed, so blanks around the stored period do not start a new one.
    if (row.periodKey.trimmed() != prefix.trimmed()) {
        // This sets the counter to 1, so a second store is needed only when 0001 of this prefix is
        // already taken.
        restartPeriod(m_db, row.rid, keyField, counterField, prefix);
        const qint64 free = freeSequence(m_db, prefix, 1);
        if (free != 1)
            storeCounter(m_db, row.rid, counterField, free);
        return prefix + core::sequenceText(free);
    }
    // Re-align with the notes delivered today, so numbers taken by another copy of the
    // program, or a counter reset by hand, are not handed out again.
    const std::optional<qint64> next =
        nextAfterToday(m_db, SqlText(u"SELECT max(\"送货单号\") AS djbh FROM shd"_s)
                                 .add(u" WHERE shd.\"日期\" = :today"_s)
                                 .bind(u"today"_s, core::deliveryDateText(today)));
    // Overwrites the counter in either direction: with 12 stored and 0007 the highest today, it
    // becomes 8. Without a note today the counter stands.
    if (next)
        storeCounter(m_db, row.rid, counterField, *next);
    // Read again because the copy in row still holds the counter from before the store.
    row = readCounter(m_db, keyField, counterField);
    const qint64 sequence = counterValue(row, counterField);
    const qint64 free = freeSequence(m_db, prefix, sequence);
    if (free != sequence)
        storeCounter(m_db, row.rid, counterField, free);
    return prefix + core::sequenceText(free);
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
    const QString prefix = u"JH"_s;
    Database::Transaction tx(m_db);
    CounterRow row = readCounter(m_db, keyField, counterField);
    // With 4 stored and no purchase dated today, 5 is stored and returned. When the month has
    // changed, restartPeriod overwrites this step with 1.
    storeCounter(m_db, row.rid, counterField, counterValue(row, counterField) + 1);

    const QString period = core::purchasePrefix(today);
    if (row.periodKey.trimmed() != period.trimmed()) {
        restartPeriod(m_db, row.rid, keyField, counterField, period);
        tx.commit();
        return prefix + period + core::sequenceText(1);
    }
    const std::optional<qint64> next =
        nextAfterToday(m_db, SqlText(u"SELECT max(\"单据编号\") AS djbh FROM purM"_s)
                                 .add(u" WHERE purm.\"日期\" = :today"_s)
                                 .bind(u"today"_s, m_db.dialect().dateValue(today)));
    if (next)
        storeCounter(m_db, row.rid, counterField, *next);
    row = readCounter(m_db, keyField, counterField);
    const QString number = prefix + period + core::sequenceText(counterValue(row, counterField));
    tx.commit();
    return number;
}

} // namespace velmora::data
