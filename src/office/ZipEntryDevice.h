#pragma once

#include <QIODevice>
#include <QString>

namespace velmora::office {

class ZipArchive;

// One part of a ZipArchive as a sequential, read-only device, so an XML reader can
// stream it without holding it whole. Created by ZipArchive::open.
class ZipEntryDevice : public QIODevice {
  public:
    ZipEntryDevice(ZipArchive *archive, QString name, qint64 packedSize, qint64 declaredSize);
    ~ZipEntryDevice() override;

    bool isSequential() const override { return true; }
    void close() override;

    // Why the stream ended early ("" when it did not): damaged data or a broken bound.
    const QString &failure() const { return m_failure; }

  protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

  private:
    void fail(const QString &why);

    ZipArchive *m_archive;
    QString m_name;
    qint64 m_packedSize;
    qint64 m_declaredSize;
    qint64 m_read = 0;
    bool m_finished = false;
    QString m_failure;
};

} // namespace velmora::office
