#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace velmora::core {
class OutputFile;
}

namespace velmora::office {

// Writes a zip file (deflated parts, UTF-8 names) as core::OutputFile writes every output: into a
// temporary file beside the target, here readable by its owner only, which finish() puts in place
// when complete; a writer destroyed before finish() leaves no file, and a target that is no
// regular file is refused. Throws core::UserError naming the file and the reason.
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
    std::unique_ptr<core::OutputFile> m_output;
    void *m_zip = nullptr;
};

} // namespace velmora::office
