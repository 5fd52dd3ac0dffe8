#include "data/SqliteDialect.h"

namespace velmora::data {

QString SqliteDialect::columnType(Type type, int width) const
{
    Q_UNUSED(width) // SQLite does not enforce text widths
    switch (type) {
    case Type::AutoNumber:
        // AUTOINCREMENT: a deleted key is never handed out again, as with the original auto numbers.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Type::Long:
        return QStringLiteral("INTEGER");
    case Type::Double:
    case Type::Currency:
        return QStringLiteral("REAL");
    case Type::Text:
    case Type::Memo:
        return QStringLiteral("TEXT");
    case Type::Picture:
        return QStringLiteral("BLOB");
    case Type::YesNo:
        // Declared BOOLEAN so Qt reports the field as a boolean; stored as 0/1.
        return QStringLiteral("BOOLEAN");
    case Type::DateTime:
        return QStringLiteral("DATE");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::monthOf(const QString &dateExpr) const
{
    return QStringLiteral("CAST(strftime('%m', ") + dateExpr + QStringLiteral(") AS INTEGER)");
}

QString SqliteDialect::yearOf(const QString &dateExpr) const
{
    return QStringLiteral("CAST(strftime('%Y', ") + dateExpr + QStringLiteral(") AS INTEGER)");
}

QVariant SqliteDialect::dateValue(const QDate &date) const
{
    // ISO text sorts and compares chronologically, and strftime() reads it.
    if (!date.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return date.toString(Qt::ISODate);
}

QStringList SqliteDialect::sessionSetup(const DbSettings &settings) const
{
    return {
        QStringLiteral("PRAGMA busy_timeout = %1").arg(settings.busyTimeoutMs),
        QStringLiteral("PRAGMA foreign_keys = OFF"),
        // WAL lets several copies of the program read while one writes.
        QStringLiteral("PRAGMA journal_mode = WAL"),
        // FULL: a note the program has said is saved survives a power cut (NORMAL may lose
        // the last commits).
        QStringLiteral("PRAGMA synchronous = FULL"),
        // 128 MB of pages (taken only as they are read): a report reads its index pages once
        // for the page and again for the sums, without going back to the file.
        QStringLiteral("PRAGMA cache_size = -131072"),
    };
}

QString SqliteDialect::tableCountSql() const
{
    return QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
}

QString SqliteDialect::tableExistsSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:t)");
}

QString SqliteDialect::columnNamesSql() const
{
    return QStringLiteral("SELECT name FROM pragma_table_info(:t) ORDER BY cid");
}

QString SqliteDialect::indexNamesSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
}

} // namespace velmora::data
