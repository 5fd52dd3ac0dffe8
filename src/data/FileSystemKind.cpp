#include "data/FileSystemKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/vfs.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// statfs magic numbers of network filesystems (linux/magic.h and the filesystems' own headers).
struct Magic {
    unsigned long value;
    const char *name;
};
constexpr Magic networkMagics[] = {
    {0x6969, "nfs"},        {0x517B, "smbfs"},    {0xFF534D42, "cifs"},  {0xFE534D42, "smb2"},
    {0x564C, "ncpfs"},      {0x5346414F, "afs"},  {0x6B414653, "kafs"},  {0x00C36400, "ceph"},
    {0x01021997, "9p"},     {0x73757245, "coda"}, {0x19830326, "fhgfs"}, {0x013111A8, "ibrix"},
    {0x0BD00BD0, "lustre"}, {0x47504653, "gpfs"}, {0xBEEFDEAD, "snfs"},  {0x2BAD1DEA, "vxfs"},
};
constexpr unsigned long FuseMagic = 0x65735546;

// Type names of the mount table that are network filesystems, and the FUSE subtypes that carry one.
const QStringList &networkTypes()
{
    static const QStringList types{
        u"nfs"_s,   u"nfs4"_s, u"cifs"_s,   u"smb"_s,   u"smb3"_s,      u"smbfs"_s,  u"ncpfs"_s,
        u"afs"_s,   u"ceph"_s, u"9p"_s,     u"coda"_s,  u"glusterfs"_s, u"lustre"_s, u"gpfs"_s,
        u"ocfs2"_s, u"gfs2"_s, u"beegfs"_s, u"davfs"_s, u"moosefs"_s,
    };
    return types;
}

const QStringList &networkFuseTypes()
{
    static const QStringList types{
        u"sshfs"_s,     u"smbnetfs"_s,  u"davfs"_s,      u"davfs2"_s,  u"rclone"_s,    u"s3fs"_s,
        u"glusterfs"_s, u"curlftpfs"_s, u"gvfsd-fuse"_s, u"ceph"_s,    u"ceph-fuse"_s, u"nfs"_s,
        u"afpfs"_s,     u"wdfs"_s,      u"goofys"_s,     u"gcsfuse"_s, u"blobfuse"_s,  u"juicefs"_s,
        u"moosefs"_s,   u"mfs"_s,       u"lizardfs"_s,   u"sftpfs"_s,  u"onedriver"_s, u"webdav"_s,
    };
    return types;
}

// Unescapes the mount table's octal escapes ("\040" for a space).
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

// The mount table's type of the mount that holds `folder` (the longest mount point above it).
QString mountTypeOf(const QString &folder)
{
    QFile table(u"/proc/self/mountinfo"_s);
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QString best;
    qsizetype bestLength = -1;
    while (!table.atEnd()) {
        const QByteArray line = table.readLine().trimmed();
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 7)
            continue;
        const qsizetype dash = fields.indexOf("-");
        if (dash < 0 || dash + 1 >= fields.size())
            continue;
        const QString point = unescapeMountField(fields[4]);
        const bool under =
            folder == point || point == u"/"_s ||
            (folder.size() > point.size() && folder.startsWith(point) && folder.at(point.size()) == u'/');
        if (under && point.size() >= bestLength) {
            bestLength = point.size();
            best = QString::fromUtf8(fields[dash + 1]);
        }
    }
    return best;
}

std::function<FileSystemKind(const QString &)> &probe()
{
    static std::function<FileSystemKind(const QString &)> p;
    return p;
}

} // namespace

void FileSystemKind::setProbe(std::function<FileSystemKind(const QString &path)> p)
{
    probe() = std::move(p);
}

FileSystemKind FileSystemKind::classify(long magic, const QString &mountType)
{
    FileSystemKind kind;
    const QString type = mountType.trimmed().toLower();
    kind.type = type;
    const unsigned long m = static_cast<unsigned long>(magic) & 0xFFFFFFFFUL;
    for (const Magic &n : networkMagics) {
        if (m == n.value) {
            kind.network = true;
            if (kind.type.isEmpty())
                kind.type = QString::fromLatin1(n.name);
            return kind;
        }
    }
    if (type.startsWith(u"fuse."_s) || type.startsWith(u"fuseblk."_s)) {
        const QString sub = type.section(u'.', 1);
        kind.network = networkFuseTypes().contains(sub);
        return kind;
    }
    if (type == u"fuse"_s || type == u"fuseblk"_s || (type.isEmpty() && m == FuseMagic)) {
        if (kind.type.isEmpty())
            kind.type = u"fuse"_s;
        return kind; // a FUSE filesystem that does not say what it carries is taken as local
    }
    kind.network = networkTypes().contains(type);
    return kind;
}

FileSystemKind FileSystemKind::of(const QString &path)
{
    if (probe())
        return probe()(path);
    // The folder: the file may not exist yet, and statfs on the folder never opens the file.
    QString folder = QFileInfo(path).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        folder = canonical;
    struct statfs st {};
    const long magic = ::statfs(QFile::encodeName(folder).constData(), &st) == 0 ? long(st.f_type) : 0;
    return classify(magic, mountTypeOf(folder));
}

} // namespace velmora::data
