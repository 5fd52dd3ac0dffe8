#include "legacy/OlePicture.h"

#include <QByteArrayView>
#include <optional>

namespace velmora::legacy {

namespace {

// Little-endian reads that refuse to run past the end.
class Cursor {
  public:
    explicit Cursor(QByteArrayView bytes, qsizetype at = 0) : m_bytes(bytes), m_at(at) {}

    bool has(qsizetype n) const { return n >= 0 && m_at >= 0 && m_at + n <= m_bytes.size(); }
    std::optional<quint32> u16()
    {
        if (!has(2))
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data() + m_at);
        m_at += 2;
        return quint32(p[0] | (p[1] << 8));
    }
    std::optional<quint32> u32()
    {
        if (!has(4))
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data() + m_at);
        m_at += 4;
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }
    // A zero-terminated string, the terminator passed.
    std::optional<QByteArrayView> cString()
    {
        const qsizetype end = m_bytes.indexOf('\0', m_at);
        if (m_at < 0 || end < 0)
            return std::nullopt;
        const QByteArrayView s = m_bytes.sliced(m_at, end - m_at);
        m_at = end + 1;
        return s;
    }
    std::optional<QByteArrayView> take(qsizetype n)
    {
        if (!has(n))
            return std::nullopt;
        const QByteArrayView s = m_bytes.sliced(m_at, n);
        m_at += n;
        return s;
    }
    bool skip(qsizetype n)
    {
        if (!has(n))
            return false;
        m_at += n;
        return true;
    }

  private:
    QByteArrayView m_bytes;
    qsizetype m_at;
};

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

bool imageStart(QByteArrayView b)
{
    return startsWith(b, "BM") || startsWith(b, "\xff\xd8\xff") || startsWith(b, "\x89PNG\r\n\x1a\n") ||
           startsWith(b, "GIF87a") || startsWith(b, "GIF89a") || startsWith(b, QByteArrayView("II*\0", 4)) ||
           startsWith(b, QByteArrayView("MM\0*", 4));
}

// A bitmap file is exactly as long as its header says; anything after it is not the image.
QByteArrayView trimmedBitmap(QByteArrayView b)
{
    if (!startsWith(b, "BM"))
        return b;
    Cursor c(b, 2);
    const std::optional<quint32> size = c.u32();
    if (size && *size >= 26 && *size <= quint32(b.size()))
        return b.first(*size);
    return b;
}

// The image in a server's native data: the data itself, or an image file inside it (a
// server that wraps its file in a structure of its own).
std::optional<QByteArrayView> imageIn(QByteArrayView native)
{
    if (imageStart(native))
        return trimmedBitmap(native);
    for (QByteArrayView signature : {QByteArrayView("\xff\xd8\xff"), QByteArrayView("\x89PNG\r\n\x1a\n"),
                                     QByteArrayView("GIF89a"), QByteArrayView("GIF87a")}) {
        const qsizetype at = native.indexOf(signature);
        if (at >= 0)
            return native.sliced(at);
    }
    // A bitmap file inside: its length field must fit what follows.
    for (qsizetype at = native.indexOf("BM"); at >= 0; at = native.indexOf("BM", at + 1)) {
        Cursor c(native, at + 2);
        const std::optional<quint32> size = c.u32();
        if (size && *size >= 26 && at + qsizetype(*size) <= native.size())
            return native.sliced(at, *size);
    }
    return std::nullopt;
}

// The Object Packager's native data: a signature, the label, the original path, then for an
// embedded file its type (3), the path it was unpacked to, and the file's bytes.
std::optional<QByteArrayView> packagedFile(QByteArrayView native)
{
    Cursor c(native);
    if (c.u16() != 2u || !c.cString() || !c.cString() || !c.skip(2))
        return std::nullopt;
    if (c.u16() != 3u)
        return std::nullopt;
    const std::optional<quint32> pathLength = c.u32();
    if (!pathLength || !c.skip(*pathLength))
        return std::nullopt;
    const std::optional<quint32> size = c.u32();
    if (!size)
        return std::nullopt;
    return c.take(*size);
}

} // namespace

bool looksLikeImage(const QByteArray &bytes)
{
    return imageStart(bytes);
}

OlePicture unwrapOlePicture(const QByteArray &stored)
{
    OlePicture out;
    const QByteArrayView all(stored);
    Cursor header(all);
    // The OLE object header of Access: signature 0x1C15, its own size, the object type, the
    // lengths and places of the object and class names.
    if (header.u16() == 0x1c15u) {
        const std::optional<quint32> headerSize = header.u16();
        header.skip(4); // object type
        const std::optional<quint32> nameLength = header.u16();
        header.skip(2); // class name length
        const std::optional<quint32> nameOffset = header.u16();
        if (headerSize && *headerSize >= 20 && qsizetype(*headerSize) < all.size()) {
            if (nameLength && nameOffset && *nameLength > 0 && *nameOffset + *nameLength <= *headerSize) {
                QByteArrayView name = all.sliced(*nameOffset, *nameLength);
                if (name.endsWith('\0'))
                    name.chop(1);
                out.objectName = QString::fromLatin1(name);
            }
            // The OLE 1 stream: version, format (2 = embedded), class, topic and item names,
            // then the native data with its length.
            Cursor ole(all, *headerSize);
            ole.u32();
            const std::optional<quint32> format = ole.u32();
            const std::optional<quint32> classLength = ole.u32();
            std::optional<QByteArrayView> className = classLength ? ole.take(*classLength) : std::nullopt;
            const std::optional<quint32> topicLength = ole.u32();
            const bool topic = topicLength && ole.skip(*topicLength);
            const std::optional<quint32> itemLength = ole.u32();
            const bool item = itemLength && ole.skip(*itemLength);
            const std::optional<quint32> nativeLength = ole.u32();
            const std::optional<QByteArrayView> native =
                format == 2u && className && topic && item && nativeLength ? ole.take(*nativeLength)
                                                                           : std::nullopt;
            if (native) {
                QByteArrayView cls = *className;
                if (cls.endsWith('\0'))
                    cls.chop(1);
                if (cls == "Package") {
                    if (const std::optional<QByteArrayView> file = packagedFile(*native);
                        file && imageStart(*file)) {
                        out.image = file->toByteArray();
                        out.wrapping = OlePicture::Wrapping::Package;
                        return out;
                    }
                } else if (const std::optional<QByteArrayView> image = imageIn(*native)) {
                    out.image = image->toByteArray();
                    out.wrapping = OlePicture::Wrapping::Ole;
                    return out;
                }
            }
        }
    } else if (imageStart(all)) {
        out.image = stored;
        out.wrapping = OlePicture::Wrapping::Raw;
        return out;
    }
    out.image = stored;
    out.wrapping = OlePicture::Wrapping::Unknown;
    return out;
}

} // namespace velmora::legacy
