/*
 * Inserts change rows for documents into one history table and reads them back. A comparison turns
 * both versions of each field into display text, and a field that differs becomes one row, with
 * its texts cut to fixed widths before they are bound. Reading selects a document's rows newest
 * first and can reshape them into maps keyed by column title. No transaction is begun here, so a
 * caller who wants the rows to stand or fall with the change must already have one open.
 */
#include "data/History.h"

#include "data/Database.h"

#include <QLocale>
#include <QSysInfo>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

constexpr qsizetype ValueWidth = 255;

// A value longer than its column keeps its start and says it was longer.
QString fitted(const QString &text, qsizetype width)
{
    if (text.size() <= width)
        return text;
    // One place is kept for the ellipsis, so 300 units at width 255 become 254 plus "…". The width
    // must be at least 2, because back() needs a non-empty string.
    QString cut = text.left(width - 1);
    // A cut between the halves of a surrogate pair would leave an invalid character, so the stray
    // first half goes too.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut + u'…';
}

} // namespace

QString History::workstation()
{
    // The name is looked up once and kept until the program ends.
    static const QString name = [] {
        const QString host = QSysInfo::machineHostName().trimmed();
        return host.isEmpty() ? u"本机"_s : host;
    }();
    return name;
}

QString History::shown(const QVariant &value)
{
    // A field absent from a map arrives here as an invalid variant and so reads the same as NULL:
    // empty text.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not a false
        // change.
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? u"是"_s : u"否"_s;
    default:
        return value.toString();
    }
}

void History::record(const QString &kind, const QString &number, const QString &item, const QString &before,
                     const QString &after, const QDateTime &now)
{
    // An empty actor means that nobody is logged in, and the row is put down to the command line.
    const QString user = m_db.actor().isEmpty() ? u"命令行"_s : m_db.actor();
    m_db.exec(SqlText(u"INSERT INTO \"单据历史\" (\"单据类型\", \"单据编号\", \"项目\", \"原值\", \"新值\", "
                      u"\"用户\", \"电脑\", \"时间\") VALUES (:k, :n, :i, :b, :a, :u, :w, :t)"_s)
                  .bind(u"k"_s, kind)
                  .bind(u"n"_s, fitted(number, 50))
                  .bind(u"i"_s, fitted(item, 100))
                  .bind(u"b"_s, fitted(before, ValueWidth))
                  .bind(u"a"_s, fitted(after, ValueWidth))
                  .bind(u"u"_s, fitted(user, 50))
                  .bind(u"w"_s, fitted(workstation(), 100))
                  .bind(u"t"_s, now.toString(u"yyyy-MM-dd HH:mm:ss"_s)));
}

int History::recordChanges(const QString &kind, const QString &number, const QString &prefix,
                           const QVariantMap &before, const QVariantMap &after, const QStringList &fields,
                           const QDateTime &now)
{
    int written = 0;
    for (const QString &field : fields) {
        const QString was = shown(before.value(field));
        const QString is = shown(after.value(field));
        // The texts are compared, not the variants, so an integer 2 and a double 2.0 count as
        // unchanged.
        if (was == is)
            continue;
        record(kind, number, prefix + field, was, is, now);
        ++written;
    }
    return written;
}

QList<HistoryEntry> History::of(const QString &kind, const QString &number)
{
    QList<HistoryEntry> rows;
    // The row number decides the order, since several rows can share the same second in the time
    // column.
    QSqlQuery q =
        m_db.exec(SqlText(u"SELECT \"单据类型\", \"单据编号\", \"项目\", \"原值\", \"新值\", \"用户\", "
                          u"\"电脑\", \"时间\" FROM \"单据历史\" WHERE \"单据类型\" = :k AND "
                          u"\"单据编号\" = :n ORDER BY \"编号\" DESC"_s)
                      .bind(u"k"_s, kind)
                      .bind(u"n"_s, number));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(7).toString()});
    return rows;
}

QVector<QVariantMap> History::rowsOf(const QString &kind, const QString &number)
{
    QVector<QVariantMap> rows;
    for (const HistoryEntry &e : of(kind, number))
        rows.append({{u"时间"_s, e.time},
                     {u"用户"_s, e.user},
                     {u"电脑"_s, e.workstation},
                     {u"项目"_s, e.item},
                     {u"原值"_s, e.before},
                     {u"新值"_s, e.after}});
    return rows;
}

} // namespace velmora::data
