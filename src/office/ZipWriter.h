#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace velmora::office {

// Writes a zip file (deflated parts, UTF-8 names) through a hidden partial file in the target's
// folder, readable by its owner only, which finish() moves over the target when it is complete;
// a writer destroyed before finish() leaves no file. A target that exists but is not a regular
// file is refused. Throws core::UserError naming the file and the reason.
class ZipWriter {
  public:
    explicit ZipWriter(const QString &path);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void add(const QString &name, const QByteArray &data,
             const QDateTime &modified = QDateTime::currentDateTime());
    void finish();

  private:
    QString m_path;
    QString m_partial;
    void *m_zip = nullptr;
};

} // namespace velmora::office
