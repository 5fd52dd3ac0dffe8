/*
 * Packs byte arrays held in memory into a deflated zip, using minizip on a temporary file that
 * takes the target's place only at the end. The constructor opens the archive, each add() writes
 * one complete part, and finish() closes the archive and commits it. Call finish() once, after the
 * last add(), since it gives up the handle that add() writes through.
 */
#include "office/ZipWriter.h"

#include "core/OutputFile.h"
#include "core/UserError.h"

#include <QFile>

#include <cerrno>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// Bit 11 of a part's flags: its name is UTF-8.
constexpr uLong Utf8Names = 1u << 11;

} // namespace

ZipWriter::ZipWriter(const QString &path) : m_output(std::make_unique<core::OutputFile>(path))
{
    // What goes into a zip of ours (settings, logs) is for its owner's eyes.
    QFile::setPermissions(m_output->temporaryPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_zip = zipOpen64(QFile::encodeName(m_output->temporaryPath()).constData(), APPEND_STATUS_CREATE);
    if (!m_zip)
        throw core::UserError(core::OutputFile::failure(path, core::OutputFile::reason(errno)));
}

ZipWriter::~ZipWriter()
{
    // Still set only when finish() did not run; closing here releases the file before m_output,
    // which is destroyed after this body.
    if (m_zip)
        zipClose(static_cast<zipFile>(m_zip), nullptr);
}

void ZipWriter::add(const QString &name, const QByteArray &data, const QDateTime &modified)
{
    zip_fileinfo info{};
    const QDate d = modified.date();
    const QTime t = modified.time();
    // Months count from 0 here while the year is given in full: 5 March 2024 becomes month 2, year
    // 2024.
    info.tmz_date = {uInt(t.second()), uInt(t.minute()),    uInt(t.hour()),
                     uInt(d.day()),    uInt(d.month() - 1), uInt(d.year())};
    const QByteArray utf8 = name.toUtf8();
    auto *zip = static_cast<zipFile>(m_zip);
    if (zipOpenNewFileInZip4_64(zip, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0, Utf8Names, data.size() >= 0xffffffffLL) != ZIP_OK ||
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK)
        throw core::UserError(core::OutputFile::failure(m_output->target(), core::OutputFile::reason(errno)));
}

void ZipWriter::finish()
{
    const int closed = zipClose(static_cast<zipFile>(m_zip), nullptr);
    // Cleared before the result is checked, so that a throw below does not make the destructor
    // close the handle again.
    m_zip = nullptr;
    if (closed != ZIP_OK)
        throw core::UserError(core::OutputFile::failure(m_output->target(), core::OutputFile::reason(errno)));
    m_output->commit();
}

} // namespace velmora::office
