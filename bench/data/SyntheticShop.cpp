/*
 * Builds large generated shops once and hands out connections to them afterwards. A size is turned
 * into a name that also carries the schema version, and that name picks the SQLite file or
 * PostgreSQL schema to reuse or fill. Both routes fill a store through the same generation step,
 * which ends by gathering planner statistics. An unfinished store must never pass for a complete
 * one: SQLite relies on a final rename, PostgreSQL on a marker table written last.
 */
#include "data/SyntheticShop.h"

#include "data/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSqlError>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace velmora::bench {

namespace {

QString sizeName(const data::SyntheticSize &size)
{
    return u"%1-%2-%3-%4-%5-%6y"_s.arg(size.customers)
        .arg(size.catalogue)
        .arg(size.notes)
        .arg(size.lines)
        .arg(size.purchases)
        .arg(size.years);
}

// The statistics a program that has been used leaves: PRAGMA optimize at the close of its
// connections samples the tables their queries read; here every table, once.
void leaveStatistics(data::Database &db)
{
    if (db.dialect().driver() == data::DbSettings::Driver::Sqlite) {
        // The limit holds for this connection only, so it is set just before ANALYZE; it bounds
        // the rows examined per index, which keeps the step short on millions of lines.
        db.exec(u"PRAGMA analysis_limit = 400"_s);
        db.exec(u"ANALYZE"_s);
    } else {
        db.exec(u"ANALYZE"_s);
    }
}

void generate(data::Database &db, const data::SyntheticSize &size, const QString &where)
{
    std::fprintf(stderr, "Generating the synthetic shop %s ...\n", qPrintable(where));
    QElapsedTimer timer;
    timer.start();
    data::generateSynthetic(db, size);
    leaveStatistics(db);
    std::fprintf(stderr, "Generated in %.1f s\n", timer.elapsed() / 1000.0);
}

} // namespace

data::SyntheticSize syntheticSize()
{
    data::SyntheticSize size;
    bool ok = false;
    const double scale = qEnvironmentVariable("VELMORA_BENCH_SCALE").toDouble(&ok);
    // An unset or unreadable variable leaves ok false, and zero or a negative scale is ignored
    // too, so the default size stands.
    if (ok && scale > 0 && scale != 1) {
        const auto scaled = [scale](int n) { return qMax(1, int(n * scale)); };
        // With scale 0.001, 5,000 customers come to 5 and are raised to 10; the number of years is
        // not scaled.
        size.customers = qMax(10, scaled(size.customers));
        size.catalogue = scaled(size.catalogue);
        size.notes = scaled(size.notes);
        // There are never fewer lines than notes, however small the scale.
        size.lines = qMax(size.notes, scaled(size.lines));
        size.purchases = scaled(size.purchases);
    }
    return size;
}

QString syntheticShopPath()
{
    return syntheticShopPath(syntheticSize());
}

QString syntheticShopPath(const data::SyntheticSize &size)
{
    const QDir cache(QStringLiteral(VELMORA_BENCH_CACHE));
    cache.mkpath(u"."_s);
    const QString path =
        cache.filePath(u"shop-%1-v%2.db"_s.arg(sizeName(size)).arg(data::Schema::currentVersion));
    QLockFile lock(path + u".lock"_s);
    // With 0 a lock does not expire by age, so a long generation is not taken over by a waiting
    // process.
    lock.setStaleLockTime(0);
    lock.lock();
    if (QFile::exists(path))
        return path;

    // Built under another name and moved into place when complete, so an interrupted run
    // never leaves a half-filled shop behind.
    const QString building = path + u".building"_s;
    // SQLite would pair a leftover -wal with the new database of the same name.
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(building + suffix);
    {
        // The block closes the connection before the file is renamed.
        data::DbSettings settings;
        settings.path = building;
        auto db = data::Database::open(settings);
        generate(*db, size, QDir::toNativeSeparators(path));
    }
    if (!QFile::rename(building, path))
        throw data::DbError(u"不能把 %1 改名为 %2"_s.arg(building, path));
    return path;
}

std::unique_ptr<data::Database> openSyntheticShop()
{
    return openSyntheticShop(syntheticSize());
}

std::unique_ptr<data::Database> openSyntheticShop(const data::SyntheticSize &size)
{
    data::DbSettings settings;
    settings.path = syntheticShopPath(size);
    settings.createIfMissing = false;
    return data::Database::open(settings);
}

std::unique_ptr<data::Database> openPostgresShop(const data::SyntheticSize &size)
{
    const QString connection = qEnvironmentVariable("VELMORA_BENCH_PG");
    if (connection.isEmpty())
        return nullptr;
    data::DbSettings settings = data::DbSettings::fromConnectionString(connection);
    // The name goes unquoted into the SQL below, where a hyphen would be a syntax error:
    // 5000-20000 becomes 5000_20000.
    settings.schema = QString(u"bench_"_s + sizeName(size) + u"_v%1"_s.arg(data::Schema::currentVersion))
                          .replace(u'-', u'_');
    // The schema is made (and an unfinished one dropped) on a plain connection of our own.
    const QString admin = u"velmora_bench_admin"_s;
    bool complete = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, admin);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.user);
        if (!db.open())
            throw data::DbError(db.lastError().text());
        QSqlQuery q(db);
        q.exec(
            u"SELECT 1 FROM information_schema.tables WHERE table_schema = '%1' AND table_name = 'bench_done'"_s
                .arg(settings.schema));
        complete = q.next();
        if (!complete) {
            q.exec(u"DROP SCHEMA IF EXISTS %1 CASCADE"_s.arg(settings.schema));
            if (!q.exec(u"CREATE SCHEMA %1"_s.arg(settings.schema)))
                throw data::DbError(q.lastError().text());
        }
        db.close();
    }
    // Qt wants every QSqlDatabase and QSqlQuery on a connection gone before it is removed, hence
    // the block above.
    QSqlDatabase::removeDatabase(admin);
    if (!complete) {
        auto db = data::Database::open(settings);
        generate(*db, size, u"PostgreSQL "_s + db->displayName() + u" schema "_s + settings.schema);
        // Written only after generation succeeds; without this table the next call drops the
        // schema and starts again.
        db->exec(u"CREATE TABLE bench_done (done INTEGER)"_s);
    }
    settings.createIfMissing = false;
    return data::Database::open(settings);
}

} // namespace velmora::bench
