/*
 * Turns a picture file into PNG bytes of limited size, and writes an image out as a PNG file. Both
 * refuse by throwing core::UserError with a text for the user.
 */
#include "ui/ImageFile.h"

#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "core/UserError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

QByteArray pngFromImageFile(const QString &path, int maxSide)
{
    if (const QString problem = core::InputFile::problem(path, core::InputFile::PictureLimit, u"图片文件"_s);
        !problem.isEmpty())
        throw core::UserError(problem);
    if (!QFileInfo(path).isReadable())
        throw core::UserError(u"无法打开文件: "_s + path);

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // This size is the one before autotransform turns the picture; as the limit is the same for
    // both sides, a quarter turn cannot break it. With maxSide 800, a 4000 x 3000 photo is decoded
    // at 800 x 600.
    const QSize size = reader.size();
    // Decoding straight to the bounded size keeps a huge photo from filling memory.
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw core::UserError(u"所选文件不是可以识别的图片,请选择 PNG、JPG、BMP 或 GIF 图片文件。"_s);
    // Catches pictures whose size the reader could not tell beforehand, which were decoded whole.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void writePngFile(const QImage &image, const QString &path)
{
    core::OutputFile output(path);
    // A null image or a failed save throws here, so commit is never reached with an incomplete
    // file.
    if (image.isNull() || !image.save(&output.device(), "PNG"))
        throw core::UserError(core::OutputFile::failure(path, u"图片没有写完"_s));
    output.commit();
}

} // namespace velmora::ui
