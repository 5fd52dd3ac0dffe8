#pragma once

#include <QString>
#include <functional>

namespace velmora::data {

// What kind of filesystem holds a file. A database on a network filesystem (NFS, SMB/CIFS and
// the FUSE filesystems that carry them) cannot be shared safely: SQLite's write-ahead log needs
// shared memory, which such filesystems do not give, and their file locks are unreliable.
struct FileSystemKind {
    QString type;         // the kernel's name: "ext4", "nfs4", "cifs", "fuse.sshfs", ...
    bool network = false; // NFS, SMB/CIFS, another network filesystem, or FUSE carrying one

    // The filesystem of the folder that holds `path` (the file need not exist yet). Reads only
    // the mount table and statfs: the file itself is never opened.
    static FileSystemKind of(const QString &path);
    // The kind from a statfs magic number and the mount table's type name (either may be 0 or
    // empty): the rule the detection applies, kept apart so that it can be tested as a table.
    static FileSystemKind classify(long magic, const QString &mountType);
    // Replaces the detection of `of` (tests: a network folder where none can be mounted);
    // empty restores it.
    static void setProbe(std::function<FileSystemKind(const QString &path)> probe);
};

} // namespace velmora::data
