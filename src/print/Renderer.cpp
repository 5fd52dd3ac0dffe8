#include "print/Renderer.h"

#include "print/Barcode.h"
#include "print/TemplateXml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Its PDF text extracts exactly (Noto CJK's comes out as radicals), so printed output prefers it.
const QString &printFallbackFamily()
{
    static const QString family = u"WenQuanYi Zen Hei"_s;
    return family;
}

QString installedFamily(const QString &family)
{
    static QHash<QString, bool> known;
    auto it = known.constFind(family);
    if (it == known.constEnd())
        it = known.insert(family, !family.isEmpty() && QFontDatabase::hasFamily(family));
    return it.value() ? family : QString();
}

int textFlags(const ReportObject &o, bool wrap)
{
    int flags = 0;
    switch (o.hAlign) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (o.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (wrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QFont objectFont(const ReportObject &o)
{
    QFont font = Renderer::resolveFont(o.font);
    // Only wrapped text takes the spacing from the font; unwrapped text is laid out a character
    // at a time (below), because the font's spacing is scaled by the device's resolution and
    // would throw an amount out of its digit boxes in a PDF or on a printer.
    if (o.charSpacing != 0 && o.wordWrap)
        font.setLetterSpacing(QFont::AbsoluteSpacing, o.charSpacing * Renderer::FontUnitsPerMm);
    return font;
}

// Unwrapped text with spacing after every character, in font units inside `box`: the same
// places on screen, in a PDF and on paper. The spacing after the last character is left out
// when aligning, so a right-aligned amount ends at the box's right edge.
void drawSpacedText(QPainter &painter, const ReportObject &o, const QRectF &box)
{
    const QFontMetricsF fm(painter.font());
    const double spacing = o.charSpacing * Renderer::FontUnitsPerMm;
    const QStringList lines = o.text.split(u'\n');
    const double lineHeight = fm.lineSpacing();
    const double total = lineHeight * lines.size() - fm.leading();
    double y = 0;
    if (o.vAlign == VAlign::Center)
        y = (box.height() - total) / 2;
    else if (o.vAlign == VAlign::Bottom)
        y = box.height() - total;
    for (const QString &line : lines) {
        QStringList glyphs;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
            glyphs << line.mid(i, n);
            i += n - 1;
        }
        double width = 0;
        QVector<double> advances;
        for (const QString &g : glyphs) {
            advances << fm.horizontalAdvance(g);
            width += advances.last();
        }
        if (!glyphs.isEmpty())
            width += spacing * double(glyphs.size() - 1);
        double x = 0;
        if (o.hAlign == HAlign::Right)
            x = box.width() - width;
        else if (o.hAlign == HAlign::Center)
            x = (box.width() - width) / 2;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            painter.drawText(QPointF(box.left() + x, box.top() + y + fm.ascent()), glyphs[i]);
            x += advances[i] + spacing;
        }
        y += lineHeight;
    }
}

void paintFrame(QPainter &painter, const Frame &frame, const QRectF &r)
{
    if (!frame.any() || frame.width <= 0)
        return;
    QPen pen(frame.color.isValid() ? frame.color : QColor(Qt::black));
    pen.setWidthF(frame.width);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (frame.left && frame.top && frame.right && frame.bottom) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        return;
    }
    if (frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter &painter, const ReportObject &o, const QRectF &r)
{
    if (o.fill.isValid())
        painter.fillRect(r, o.fill);
    if (!o.text.isEmpty()) {
        const QRectF inner = r.adjusted(o.padding, o.padding, -o.padding, -o.padding);
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.translate(inner.topLeft());
        painter.scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
        painter.setFont(objectFont(o));
        painter.setPen(o.color.isValid() ? o.color : QColor(Qt::black));
        QRectF box(0, 0, std::max(0.0, inner.width()) * Renderer::FontUnitsPerMm,
                   std::max(0.0, inner.height()) * Renderer::FontUnitsPerMm);
        if (o.charSpacing != 0 && !o.wordWrap) {
            drawSpacedText(painter, o, box);
        } else {
            // Letter spacing also follows the last character; without this a right-aligned
            // text would stop one spacing short of the edge.
            if (o.charSpacing > 0 && (o.hAlign == HAlign::Right || o.hAlign == HAlign::Center))
                box.setWidth(box.width() + o.charSpacing * Renderer::FontUnitsPerMm);
            painter.drawText(box, textFlags(o, o.wordWrap), o.text);
        }
        painter.restore();
    }
    paintFrame(painter, o.frame, r);
}

void paintPicture(QPainter &painter, const ReportObject &o, const QRectF &r, bool designMode)
{
    if (o.fill.isValid())
        painter.fillRect(r, o.fill);
    if (!o.image.isNull()) {
        QRectF target = r;
        if (o.keepAspect) {
            const QSizeF s = QSizeF(o.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(),
                            s.height());
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, o.image);
    } else if (designMode) {
        QPen pen(QColor(160, 160, 160));
        pen.setWidthF(0.2);
        painter.setPen(pen);
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
    }
    paintFrame(painter, o.frame, r);
}

} // namespace

QFont Renderer::resolveFont(const FontSpec &spec)
{
    QFont font;
    const QString family = installedFamily(spec.family);
    if (family.isEmpty())
        font.setFamilies({printFallbackFamily(), u"Noto Sans CJK SC"_s});
    else
        font.setFamilies({family, printFallbackFamily(), u"Noto Sans CJK SC"_s});
    const double size = std::clamp(spec.size, 1.0, 500.0);
    font.setPixelSize(std::max(1, int(std::lround(size * 25.4 / 72.0 * FontUnitsPerMm))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Layout in font units must not depend on the device: no hinting, outlines only.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    return font;
}

double Renderer::textHeightMm(const ReportObject &object, const QString &text, double widthMm)
{
    if (text.isEmpty())
        return 2 * object.padding;
    const QFontMetricsF fm(objectFont(object));
    const double inner = std::max(0.1, widthMm - 2 * object.padding) * FontUnitsPerMm;
    const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e7), textFlags(object, object.wordWrap), text);
    return r.height() / FontUnitsPerMm + 2 * object.padding;
}

QImage Renderer::loadPicture(const QString &file, const QString &baseDir)
{
    if (file.isEmpty())
        return {};
    const QString path =
        QDir::isAbsolutePath(file) || baseDir.isEmpty() ? file : QDir(baseDir).filePath(file);
    // Only a regular file: reading a FIFO or a device would hang the report or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxPictureBytes)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray data = f.read(MaxPictureBytes + 1);
    if (data.size() > MaxPictureBytes)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() &&
        (size.width() > TemplateXml::MaxImageSide || size.height() > TemplateXml::MaxImageSide))
        return {};
    return reader.read();
}

void Renderer::paintObject(QPainter &painter, const ReportObject &object, QPointF origin,
                           const PaintOptions &options)
{
    if (!object.visible && !options.designMode)
        return;
    const QRectF r = object.rect.translated(origin);
    painter.save();
    if (!object.visible)
        painter.setOpacity(0.35);
    switch (object.kind) {
    case ObjectKind::Text:
        paintText(painter, object, r);
        break;
    case ObjectKind::Picture:
        paintPicture(painter, object, r, options.designMode);
        break;
    case ObjectKind::Barcode:
        if (object.fill.isValid())
            painter.fillRect(r, object.fill);
        if (r.width() > 0 && r.height() > 0)
            Barcode::paint(painter, object, r);
        paintFrame(painter, object.frame, r);
        break;
    case ObjectKind::Line: {
        if (object.lineWidth > 0 && object.lineColor.isValid()) {
            QPen pen(object.lineColor);
            pen.setWidthF(object.lineWidth);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
        }
        break;
    }
    case ObjectKind::Rect: {
        QPen pen = Qt::NoPen;
        if (object.lineWidth > 0 && object.lineColor.isValid()) {
            pen = QPen(object.lineColor);
            pen.setWidthF(object.lineWidth);
        }
        painter.setPen(pen);
        painter.setBrush(object.fill.isValid() ? QBrush(object.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(r);
        break;
    }
    }
    if (options.designMode && !object.frame.any() && object.kind != ObjectKind::Line &&
        object.kind != ObjectKind::Rect) {
        QPen pen(QColor(150, 150, 150), 0.1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
    painter.restore();
}

void Renderer::paintBand(QPainter &painter, const Band &band, QPointF origin, const PaintOptions &options)
{
    for (const ReportObject &object : band.objects)
        paintObject(painter, object, origin, options);
}

void Renderer::paintBackground(QPainter &painter, const QImage &background, const QSizeF &sheetMm)
{
    if (background.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(QPointF(0, 0), sheetMm), background);
    painter.restore();
}

} // namespace velmora::print
