#pragma once

#include "office/ReadLimits.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

class QIODevice;

namespace velmora::office {

class ZipEntryDevice;

// Read-only view of a zip container (an .xlsx) on a seekable, open device, with the
// unpacking bounds of ReadLimits: too many parts, too much unpacked data in all, a
// part too large or packed too tightly are refused before anything is unpacked, and
// the bytes actually unpacked are counted again while reading.
// Throws WorkbookError. The device must outlive the archive.
class ZipArchive {
  public:
    ZipArchive(QIODevice *device, const ReadLimits &limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Part names are compared byte for byte with their UTF-8 form.
    bool contains(const QString &name) const;

    // Opens one part for sequential reading; only one part may be open at a time.
    // A read that breaks a bound or finds damaged data ends the stream early and
    // leaves the reason in ZipEntryDevice::failure().
    std::unique_ptr<ZipEntryDevice> open(const QString &name);

  private:
    friend class ZipEntryDevice;
    struct Entry {
        quint64 position = 0; // offset of the central directory record
        quint64 entryNumber = 0;
        quint64 packed = 0;
        quint64 unpacked = 0;
        bool encrypted = false;
    };

    void *m_zip = nullptr;
    ReadLimits m_limits;
    QHash<QByteArray, Entry> m_entries;
    qint64 m_unpackedSoFar = 0;
};

} // namespace velmora::office
