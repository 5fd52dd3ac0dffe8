#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::ui {

// Reads any image file Qt can decode (judged by content, not by the name's extension),
// scales it down so neither side exceeds maxSide pixels, and returns it as PNG bytes.
// Throws core::UserError for a file that cannot be opened or is not a picture.
QByteArray pngFromImageFile(const QString &path, int maxSide);

} // namespace velmora::ui
