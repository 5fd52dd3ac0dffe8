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

QStringList SqliteDialect::autoNumberFloorSql(const QString &, const QString &) const
{
    // AUTOINCREMENT keeps the counter in sqlite_sequence, already past every key stored; its
    // row is made by the first insert, so a table without rows has none yet.
    return {
        QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, :n) WHERE name = :t"),
        QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT :t, :n "
                       "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = :t)"),
    };
}

QString SqliteDialect::monthOf(const QString &dateExpr) const
{
    return QStringLiteral("CAST(strftime('%m', ") + dateExpr + QStringLiteral(") AS INTEGER)");
}

QString SqliteDialect::yearOf(const QString &dateExpr) const
{
    return QStringLiteral("CAST(strftime('%Y', ") + dateExpr + QStringLiteral(") AS INTEGER)");
}

QString SqliteDialect::yearMonthOf(const QString &dateExpr) const
{
    return QStringLiteral("substr(") + dateExpr + QStringLiteral(", 1, 7)");
}

QString SqliteDialect::isPlainDate(const QString &dateExpr) const
{
    // date() gives back the very text only for a real day written yyyy-MM-dd.
    return QStringLiteral("(typeof(%1) = 'text' AND coalesce(date(%1) = %1, 0) = 1)").arg(dateExpr);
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
        // WAL lets several copies of the program read while one writes. A file in a network
        // folder (one workstation only) keeps a rollback journal: WAL needs shared memory that
        // network filesystems do not give.
        settings.rollbackJournal ? QStringLiteral("PRAGMA journal_mode = DELETE")
                                 : QStringLiteral("PRAGMA journal_mode = WAL"),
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

// ---- contains-search: an external-content FTS5 table with the trigram tokenizer ----------------

namespace {

QString quotedColumns(const Dialect::SearchIndex &index, const QString &prefix)
{
    QStringList cols;
    for (const QString &c : index.columns)
        cols << prefix + Dialect::quote(c);
    return cols.join(QStringLiteral(", "));
}

} // namespace

QString SqliteDialect::searchPrerequisiteSql() const
{
    return {};
}

QString SqliteDialect::searchExistsSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :n");
}

QString SqliteDialect::searchSupportSql() const
{
    return {};
}

QStringList SqliteDialect::createSearchSql(const SearchIndex &index, const QString &) const
{
    const QString fts = searchName(index);
    const QString table = index.table;
    const QString key = quote(index.key);
    const QString cols = quotedColumns(index, {});
    const QString newCols = quotedColumns(index, QStringLiteral("new."));
    const QString oldCols = quotedColumns(index, QStringLiteral("old."));
    // The index holds no copy of the texts (content=): the triggers hand it the old values to
    // remove and the new ones to add, and only when a searched column changes.
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                       "tokenize='trigram')")
            .arg(fts, cols, table, index.key),
        QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN "
                       "INSERT INTO %1 (rowid, %3) VALUES (new.%4, %5); END")
            .arg(fts, table, cols, key, newCols),
        QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN "
                       "INSERT INTO %1 (%1, rowid, %3) VALUES ('delete', old.%4, %5); END")
            .arg(fts, table, cols, key, oldCols),
        QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %3, %4 ON %2 BEGIN "
                       "INSERT INTO %1 (%1, rowid, %3) VALUES ('delete', old.%4, %5); "
                       "INSERT INTO %1 (rowid, %3) VALUES (new.%4, %6); END")
            .arg(fts, table, cols, key, oldCols, newCols),
        QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(fts),
    };
}

QStringList SqliteDialect::dropSearchSql(const SearchIndex &index) const
{
    const QString fts = searchName(index);
    return {
        QStringLiteral("DROP TRIGGER IF EXISTS %1_ai").arg(fts),
        QStringLiteral("DROP TRIGGER IF EXISTS %1_ad").arg(fts),
        QStringLiteral("DROP TRIGGER IF EXISTS %1_au").arg(fts),
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(fts),
    };
}

QString SqliteDialect::searchFilter(const SearchIndex &index, const QString &param) const
{
    return quote(index.key) + QStringLiteral(" IN (") + searchKeysSql(index, param) + u')';
}

QString SqliteDialect::searchKeysSql(const SearchIndex &index, const QString &param) const
{
    const QString p = placeholder(param);
    const QString fts = searchName(index);
    return QStringLiteral("SELECT rowid FROM ") + fts + QStringLiteral(" WHERE ") + fts +
           QStringLiteral(" MATCH ") + p;
}

QString SqliteDialect::searchValue(const QString &text) const
{
    // One phrase: the trigrams of the text, in a row, in any one column. Case is folded.
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// ---- kept sums: a trigger per event, run for each row as it changes ------------------------------

namespace {

QString changedRow(const Dialect::RowTrigger &t, const QString &row, int sign)
{
    QStringList cols{QString::number(sign) + QStringLiteral(" AS sg")};
    for (const QString &c : t.columns)
        cols << row + u'.' + Dialect::quote(c) + QStringLiteral(" AS ") + Dialect::quote(c);
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "));
}

QString triggerBody(const Dialect::RowTrigger &t, const QString &changed)
{
    return QStringLiteral(" BEGIN ") + t.statements(changed).join(QStringLiteral("; ")) +
           QStringLiteral("; END");
}

} // namespace

QStringList SqliteDialect::createRowTriggerSql(const RowTrigger &t) const
{
    const QString now = u'(' + changedRow(t, QStringLiteral("new"), 1) + u')';
    const QString before = u'(' + changedRow(t, QStringLiteral("old"), -1) + u')';
    const QString both = u'(' + changedRow(t, QStringLiteral("new"), 1) + QStringLiteral(" UNION ALL ") +
                         changedRow(t, QStringLiteral("old"), -1) + u')';
    QStringList cols;
    for (const QString &c : t.columns)
        cols << quote(c);
    const QString on = QStringLiteral(" ON ") + t.table;
    return {
        QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT").arg(t.name) + on + triggerBody(t, now),
        QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE").arg(t.name) + on + triggerBody(t, before),
        // Only a change of a column the sums read runs them.
        QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %2")
                .arg(t.name, cols.join(QStringLiteral(", "))) +
            on + triggerBody(t, both),
    };
}

QStringList SqliteDialect::dropRowTriggerSql(const RowTrigger &t) const
{
    // The store's own: with a backup attached, a name the store lacks would find the backup's.
    QStringList out;
    for (const char *suffix : {"_ai", "_ad", "_au"})
        out << QStringLiteral("DROP TRIGGER IF EXISTS main.") + t.name + QLatin1String(suffix);
    return out;
}

QString SqliteDialect::triggerExistsSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name = :n");
}

} // namespace velmora::data
