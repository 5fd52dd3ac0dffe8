#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace velmora::ui {

// Reads any image file Qt can decode (judged by content, not by the name's extension),
// scales it down so neither side exceeds maxSide pixels, and returns it as PNG bytes.
// Throws core::UserError for a file that cannot be opened or is not a picture.
QByteArray pngFromImageFile(const QString &path, int maxSide);

// Writes `image` as a PNG file at `path` by the program's rule for outputs (core::OutputFile:
// beside the target first, in place only when complete). Throws core::UserError saying why not.
void writePngFile(const QImage &image, const QString &path);

} // namespace velmora::ui
