/*
 * Streams one zip entry, unpacking a chunk per readData call and holding the real byte counts
 * against the declared size and the limits. The entry is the current file of the archive's minizip
 * handle, and m_archive doubles as the sign that it is still open: it turns null once the entry is
 * closed, by close() or at the end of the data. A failure is final, and its reason stays readable
 * after close().
 */
#include "office/ZipEntryDevice.h"

#include "office/ZipArchive.h"

#include <climits>
#include <unzip.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

ZipEntryDevice::ZipEntryDevice(ZipArchive *archive, QString name, qint64 packedSize, qint64 declaredSize)
    : m_archive(archive), m_name(std::move(name)), m_packedSize(packedSize), m_declaredSize(declaredSize)
{
}

ZipEntryDevice::~ZipEntryDevice()
{
    // The base class destructor can no longer reach this override, so the entry is closed here.
    close();
}

void ZipEntryDevice::close()
{
    if (m_archive) {
        unzCloseCurrentFile(m_archive->m_zip);
        m_archive = nullptr;
    }
    QIODevice::close();
}

void ZipEntryDevice::fail(const QString &why)
{
    if (m_failure.isEmpty())
        m_failure = why;
    m_finished = true;
}

qint64 ZipEntryDevice::readData(char *data, qint64 maxSize)
{
    // For a sequential device QIODevice takes -1 as the end, while 0 only means nothing to read
    // right now.
    if (m_finished || !m_archive)
        return -1;
    if (maxSize <= 0)
        return 0; // minizip would answer 0 too, which means the end
    const int chunk = int(std::min<qint64>(maxSize, INT_MAX / 2));
    const int n = unzReadCurrentFile(m_archive->m_zip, data, unsigned(chunk));
    if (n < 0) {
        fail(u"part %1 is damaged"_s.arg(m_name));
        return -1;
    }
    if (n == 0) {
        m_finished = true;
        // minizip compares the checksum on closing, and only for an entry read to its declared
        // end; one that stops short closes without that error, hence the size comparison below.
        const int rc = unzCloseCurrentFile(m_archive->m_zip);
        m_archive = nullptr;
        if (rc != UNZ_OK)
            fail(u"part %1 fails its checksum"_s.arg(m_name));
        else if (m_read != m_declaredSize)
            fail(u"part %1 is truncated (%2 of %3 bytes)"_s.arg(m_name).arg(m_read).arg(m_declaredSize));
        return -1;
    }
    m_read += n;
    const ReadLimits &limits = m_archive->m_limits;
    // Shared by all parts and never reset, so a part opened and read twice counts twice.
    m_archive->m_unpackedSoFar += n;
    if (m_read > m_declaredSize || m_read > limits.maxEntryBytes)
        fail(u"part %1 unpacks beyond its size"_s.arg(m_name));
    else if (m_archive->m_unpackedSoFar > limits.maxTotalBytes)
        fail(u"workbook unpacks to more than %1 bytes"_s.arg(limits.maxTotalBytes));
    else if (m_read > limits.ratioFloorBytes && m_read / std::max<qint64>(m_packedSize, 1) > limits.maxRatio)
        fail(u"part %1 is packed too tightly"_s.arg(m_name));
    // The chunk that breaks a bound is already in the buffer but is not handed on.
    return m_failure.isEmpty() ? n : -1;
}

} // namespace velmora::office
