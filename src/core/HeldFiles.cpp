/*
 * Counts the holders of each file for the whole process, keyed by device and inode, so links to
 * one file share an entry. One mutex guards the count. The caller keeps the pair that hold returns
 * and gives it to release, which therefore works even after the path was renamed or deleted.
 */
#include "core/HeldFiles.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPair>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

namespace {

using Id = QPair<quint64, quint64>;

struct Held {
    QMutex mutex;
    QHash<Id, int> count;
};

Held &held()
{
    static Held h;
    return h;
}

bool identity(const QString &path, Id *id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *id = Id(quint64(st.st_dev), quint64(st.st_ino));
    return true;
}

} // namespace

bool HeldFiles::hold(const QString &path, quint64 *device, quint64 *inode)
{
    Id id;
    if (!identity(path, &id))
        return false;
    const QMutexLocker lock(&held().mutex);
    ++held().count[id];
    *device = id.first;
    *inode = id.second;
    return true;
}

void HeldFiles::release(quint64 device, quint64 inode)
{
    const QMutexLocker lock(&held().mutex);
    const Id id(device, inode);
    // The last release removes the entry, which lets isHeld return early on an empty table.
    if (--held().count[id] <= 0)
        held().count.remove(id);
}

bool HeldFiles::isHeld(const QString &path)
{
    // For "trfp.db-wal" this also tries "trfp.db", since a journal has an inode of its own.
    QStringList candidates{path};
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            candidates << path.left(path.size() - suffix.size());
    const QMutexLocker lock(&held().mutex);
    if (held().count.isEmpty())
        return false;
    for (const QString &candidate : candidates) {
        Id id;
        if (identity(candidate, &id) && held().count.value(id) > 0)
            return true;
    }
    return false;
}

} // namespace velmora::core
