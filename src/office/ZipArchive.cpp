/*
 * Reads a zip container through minizip on top of a QIODevice and hands out its parts as streams.
 * The constructor walks the whole directory once, holds the declared counts and sizes against the
 * limits and fills m_entries, so contains() and open() answer from that hash. open() moves the one
 * minizip cursor to the saved position and wraps the entry in a ZipEntryDevice, which reads
 * through the same m_zip handle and adds to m_unpackedSoFar. Such a device must be closed or
 * destroyed before the archive is.
 */
#include "office/ZipArchive.h"

#include "office/WorkbookError.h"
#include "office/ZipEntryDevice.h"

#include <QIODevice>
#include <unzip.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// minizip reads through these callbacks, so an archive can sit in a file or in
// memory alike; the "stream" is the device itself.
voidpf ZCALLBACK ioOpen(voidpf opaque, const void *, int mode)
{
    auto *device = static_cast<QIODevice *>(opaque);
    // Reading is the one mode supported; the null makes unzOpen2_64 fail, which the constructor
    // reports as "not a zip container".
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !device->isReadable())
        return nullptr;
    return device;
}

uLong ZCALLBACK ioRead(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 n = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buf), qint64(size));
    // uLong is unsigned, so a -1 would turn into a huge byte count; minizip gets 0 instead and
    // sees a short read.
    return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK ioWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK ioTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QIODevice *>(stream)->pos());
}

long ZCALLBACK ioSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *device = static_cast<QIODevice *>(stream);
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = device->pos();
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = device->size();
        break;
    default:
        return -1;
    }
    // Tested while still unsigned, because an offset beyond the qint64 range would turn negative
    // in the cast below. The second test covers the sum: in 1000 bytes, SEEK_CUR from 900 by 200
    // passes here but gives 1100 and is refused, while 1000 itself, the end, is allowed.
    if (offset > ZPOS64_T(device->size()))
        return -1;
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > device->size())
        return -1;
    return device->seek(target) ? 0 : -1;
}

// The device belongs to the caller, so unzClose leaves it open.
int ZCALLBACK ioClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ioError(voidpf, voidpf)
{
    return 0;
}

} // namespace

ZipArchive::ZipArchive(QIODevice *device, const ReadLimits &limits) : m_limits(limits)
{
    // minizip jumps between the directory near the end of the container and the parts before it,
    // which a sequential device cannot do.
    if (!device || !device->isOpen() || device->isSequential())
        throw WorkbookError(u"workbook cannot be read"_s);

    zlib_filefunc64_def io{};
    io.zopen64_file = ioOpen;
    io.zread_file = ioRead;
    io.zwrite_file = ioWrite;
    io.ztell64_file = ioTell;
    io.zseek64_file = ioSeek;
    io.zclose_file = ioClose;
    io.zerror_file = ioError;
    io.opaque = device;
    m_zip = unzOpen2_64("workbook", &io);
    if (!m_zip)
        throw WorkbookError(u"not a zip container"_s);

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(m_zip, &global) != UNZ_OK) {
        // The destructor does not run when the constructor throws, so each throw from here on has
        // to close the handle first.
        unzClose(m_zip);
        throw WorkbookError(u"damaged zip directory"_s);
    }
    if (global.number_entry > ZPOS64_T(m_limits.maxEntries)) {
        unzClose(m_zip);
        throw WorkbookError(u"zip container with %1 parts"_s.arg(global.number_entry));
    }

    quint64 total = 0;
    int rc = unzGoToFirstFile(m_zip);
    for (int count = 0; rc == UNZ_OK; rc = unzGoToNextFile(m_zip)) {
        // The directory may hold more records than its header admits.
        if (++count > m_limits.maxEntries) {
            unzClose(m_zip);
            throw WorkbookError(u"zip container with too many parts"_s);
        }
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            unzClose(m_zip);
            throw WorkbookError(u"damaged zip directory"_s);
        }
        total += info.uncompressed_size;
        // The single size is tested as well as the sum because the sum can wrap: 10 bytes plus a
        // declared 2^64 - 5 gives 5, which the second test alone would let pass.
        if (info.uncompressed_size > quint64(m_limits.maxTotalBytes) ||
            total > quint64(m_limits.maxTotalBytes)) {
            unzClose(m_zip);
            throw WorkbookError(u"zip container unpacks to more than %1 bytes"_s.arg(m_limits.maxTotalBytes));
        }
        if (info.size_filename >= sizeof name)
            continue; // no part we read has such a name
        unz64_file_pos pos{};
        unzGetFilePos64(m_zip, &pos);
        const QByteArray key(name, qsizetype(info.size_filename));
        // Of several records with the same name the first one counts; the later ones have still
        // been added to count and total above.
        if (m_entries.contains(key))
            continue;
        Entry entry;
        entry.position = pos.pos_in_zip_directory;
        entry.entryNumber = pos.num_of_file;
        entry.packed = info.compressed_size;
        entry.unpacked = info.uncompressed_size;
        entry.encrypted = (info.flag & 1) != 0;
        m_entries.insert(key, entry);
    }
    // The loop also stops on an error code; only the end-of-list code shows that the directory was
    // walked to its end.
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        unzClose(m_zip);
        throw WorkbookError(u"damaged zip directory"_s);
    }
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

bool ZipArchive::contains(const QString &name) const
{
    return m_entries.contains(name.toUtf8());
}

std::unique_ptr<ZipEntryDevice> ZipArchive::open(const QString &name)
{
    const auto it = m_entries.constFind(name.toUtf8());
    if (it == m_entries.cend())
        throw WorkbookError(u"part %1 is missing"_s.arg(name));
    const Entry &entry = *it;
    if (entry.encrypted)
        throw WorkbookError(u"part %1 is encrypted"_s.arg(name));
    if (entry.unpacked > quint64(m_limits.maxEntryBytes))
        throw WorkbookError(u"part %1 unpacks to %2 bytes"_s.arg(name).arg(entry.unpacked));
    // Small parts may be packed at any ratio, as the test starts above ratioFloorBytes. A packed
    // size of 0 counts as 1 to keep the division defined. The division drops the remainder: with a
    // maxRatio of 100, 1000 packed bytes may declare up to 100999.
    if (entry.unpacked > quint64(m_limits.ratioFloorBytes) &&
        entry.unpacked / std::max<quint64>(entry.packed, 1) > quint64(m_limits.maxRatio))
        throw WorkbookError(u"part %1 is packed %2 times"_s.arg(name).arg(
            entry.unpacked / std::max<quint64>(entry.packed, 1)));

    unz64_file_pos pos{};
    pos.pos_in_zip_directory = entry.position;
    pos.num_of_file = entry.entryNumber;
    if (unzGoToFilePos64(m_zip, &pos) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
        throw WorkbookError(u"part %1 cannot be unpacked"_s.arg(name));
    auto device = std::make_unique<ZipEntryDevice>(this, name, qint64(entry.packed), qint64(entry.unpacked));
    device->open(QIODevice::ReadOnly);
    return device;
}

} // namespace velmora::office
