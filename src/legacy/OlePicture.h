#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::legacy {

// A picture field of an Access file, unwrapped. Access's picture control stores an image it
// embeds as an OLE object: a header naming the object and its class, an OLE 1 stream with the
// server's native data (a bitmap file for Paint, the packed file for the Object Packager) and
// a presentation trailer. Other programs wrote the image bytes as they are.
struct OlePicture {
    enum class Wrapping {
        Raw,     // the field held the image file as it is
        Ole,     // an OLE object whose native data is (or holds) the image
        Package, // an OLE object of the Object Packager holding the image file
        Unknown, // neither: kept as stored
    };
    QByteArray image; // the image file's bytes; the stored bytes when Unknown
    Wrapping wrapping = Wrapping::Unknown;
    QString objectName; // the OLE header's object name ("Bitmap Image", "Package"), when wrapped
};

// The image inside a stored picture value (never empty for a value that is not empty).
OlePicture unwrapOlePicture(const QByteArray &stored);

// Whether bytes begin like an image file (BMP, JPEG, PNG, GIF, TIFF).
bool looksLikeImage(const QByteArray &bytes);

} // namespace velmora::legacy
