#pragma once

#include "print/ReportTemplate.h"

#include <QByteArray>
#include <QString>

// Reading and writing the XML template format (docs/templates.md). Reading is bounded: files
// over the size limit, too many objects or bands, nesting beyond the format's own depth and
// absurd dimensions are refused or clamped, so a damaged or hostile file never crashes or hangs.
namespace velmora::print {

class TemplateXml {
  public:
    // Limits applied while reading; exposed for tests and the designer.
    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
    static constexpr int MaxPages = 50;
    static constexpr int MaxBandsPerPage = 200;
    static constexpr int MaxObjects = 20000;      // over the whole template
    static constexpr int MaxImageSide = 10000;    // pixels, embedded pictures
    static constexpr double MaxLengthMm = 5000.0; // any page, band or object dimension

    // Parses a template. On failure returns an empty template and sets *error to a Chinese
    // message naming the line and the fault. `baseDir` resolves relative picture files.
    static ReportTemplate fromXml(const QByteArray &xml, QString *error, const QString &baseDir = {});

    // Writes a template; embedded pictures become base64 PNG. fromXml(toXml(t)) == t for any t
    // whose values lie within the limits.
    static QByteArray toXml(const ReportTemplate &tmpl);

    // File helpers. readFile: a missing file is not an error (empty template, *missing = true);
    // an unreadable or damaged one returns an empty template with *error set.
    static ReportTemplate readFile(const QString &path, QString *error, bool *missing = nullptr);
    // Writes atomically (QSaveFile), so a failed save never leaves half a template.
    static bool writeFile(const QString &path, const ReportTemplate &tmpl, QString *error);
};

} // namespace velmora::print
