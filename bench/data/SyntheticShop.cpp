/*
 * Builds the database the benchmarks share once, and opens connections to it. The requested scale
 * fixes the row counts, and these counts with the schema version form the name of the cache file,
 * so a change of either leads to a fresh file. Generation runs only when that name does not exist
 * yet. A lock file beside it makes concurrent programs take turns, and renaming the finished
 * database is the last step.
 */
#include "data/SyntheticShop.h"

#include "data/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace velmora::bench {

data::SyntheticSize syntheticSize()
{
    data::SyntheticSize size;
    bool ok = false;
    const double scale = qEnvironmentVariable("VELMORA_BENCH_SCALE").toDouble(&ok);
    // An unset, unreadable, zero or negative scale keeps the default counts. The floors matter for
    // tiny scales: 0.001 turns 5,000 customers into 5, which is raised to 10.
    if (ok && scale > 0 && scale != 1) {
        const auto scaled = [scale](int n) { return qMax(1, int(n * scale)); };
        size.customers = qMax(10, scaled(size.customers));
        size.catalogue = scaled(size.catalogue);
        size.notes = scaled(size.notes);
        // Uses the notes count already scaled above, so there are never fewer lines than notes.
        size.lines = qMax(size.notes, scaled(size.lines));
        size.purchases = scaled(size.purchases);
    }
    return size;
}

QString syntheticShopPath()
{
    const data::SyntheticSize size = syntheticSize();
    const QDir cache(QStringLiteral(VELMORA_BENCH_CACHE));
    cache.mkpath(u"."_s);
    const QString path = cache.filePath(u"shop-%1-%2-%3-%4-%5-v%6.db"_s.arg(size.customers)
                                            .arg(size.catalogue)
                                            .arg(size.notes)
                                            .arg(size.lines)
                                            .arg(size.purchases)
                                            .arg(data::Schema::currentVersion));
    QLockFile lock(path + u".lock"_s);
    // Zero stops a lock from being judged stale by its age. With the default of 30 seconds a
    // waiting program could take over while a long generation is still running.
    lock.setStaleLockTime(0);
    lock.lock();
    // Checked only under the lock: a program that had to wait finds the file the holder has just
    // finished.
    if (QFile::exists(path))
        return path;

    // Built under another name and moved into place when complete, so an interrupted run
    // never leaves a half-filled shop behind.
    const QString building = path + u".building"_s;
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(building + suffix);
    std::fprintf(stderr, "Generating the synthetic shop %s ...\n",
                 qPrintable(QDir::toNativeSeparators(path)));
    QElapsedTimer timer;
    timer.start();
    {
        // The inner scope closes the connection before the rename, which moves the main file only
        // and not its -wal or -shm companions.
        data::DbSettings settings;
        settings.path = building;
        auto db = data::Database::open(settings);
        data::generateSynthetic(*db, size);
    }
    if (!QFile::rename(building, path))
        throw data::DbError(u"不能把 %1 改名为 %2"_s.arg(building, path));
    std::fprintf(stderr, "Generated in %.1f s\n", timer.elapsed() / 1000.0);
    return path;
}

std::unique_ptr<data::Database> openSyntheticShop()
{
    data::DbSettings settings;
    settings.path = syntheticShopPath();
    settings.createIfMissing = false;
    return data::Database::open(settings);
}

} // namespace velmora::bench
