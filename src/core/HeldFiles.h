#pragma once

#include <QString>

namespace velmora::core {

// The database files this process holds open through SQLite, by file identity (whatever path
// leads there). Any other open and close of such a file, or of its journals, would drop the
// locks SQLite keeps on it: whoever is about to read or replace a file the user named asks here
// first.
class HeldFiles {
  public:
    // Counts one more holder of the file at `path`; returns false when it does not exist.
    static bool hold(const QString &path, quint64 *device, quint64 *inode);
    static void release(quint64 device, quint64 inode);
    // True when `path` is a held file, or one of its journals ("-wal", "-shm", "-journal").
    static bool isHeld(const QString &path);
};

} // namespace velmora::core
