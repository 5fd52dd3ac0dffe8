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
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <optional>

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
void drawSpacedText(QPainter &painter, const ReportObject &o, const QRectF &box, const QString &text)
{
    const QFontMetricsF fm(painter.font());
    const double spacing = o.charSpacing * Renderer::FontUnitsPerMm;
    const QStringList lines = text.split(u'\n');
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


// The painter holds the object's font, its user space is font units (1/100 mm) and `r` is the
// object's rectangle in them. `line`, when given, is the laid-out single line of `text` (see
// isSingleLine).
void paintTextInFontUnits(QPainter &painter, const ReportObject &o, const QRectF &r, const QString &text,
                          const TextCache::Line *line);

QPen framePen(const Frame &frame, double unitsPerMm)
{
    QPen pen(frame.color.isValid() ? frame.color : QColor(Qt::black));
    pen.setWidthF(frame.width * unitsPerMm);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void paintFrame(QPainter &painter, const Frame &frame, const QRectF &r, double unitsPerMm = 1.0)
{
    if (!frame.any() || frame.width <= 0)
        return;
    painter.setPen(framePen(frame, unitsPerMm));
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

QRectF inFontUnits(const QRectF &mm)
{
    const double k = Renderer::FontUnitsPerMm;
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

// Text that the painter would lay out as one plain line: no breaks, tabs or length variants, no
// spaces at its ends (trailing spaces count differently when aligned), no underline drawn
// after the line, a painter not forced right to left.
bool isSingleLine(const ReportObject &o, const QString &text, const QPainter &painter)
{
    if (o.wordWrap || o.charSpacing != 0 || o.hAlign == HAlign::Justify || o.font.underline ||
        text.isEmpty() || painter.layoutDirection() == Qt::RightToLeft || text.front().isSpace() ||
        text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x9c || u == QChar::LineSeparator ||
            u == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

// One line laid out as the painter lays out an unwrapped text in a box: the same layout, kept
// with its glyphs so that drawing it again shapes nothing.
struct TextCache::Line {
    QTextLayout layout;
    double width = 0;   // natural width, what the painter aligns the box test by
    double advance = 0; // what the painter aligns the drawn line by
    double height = 0;
    QRectF ink; // glyph boxes, relative to the layout's origin

    Line(const QString &text, const QPainter &painter) : layout(text, painter.font())
    {
        QTextOption option;
        option.setTextDirection(painter.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        width = line.naturalTextWidth();
        advance = line.horizontalAdvance();
        height = line.ascent() + line.descent();
        for (const QGlyphRun &run : layout.glyphRuns())
            ink |= run.boundingRect();
    }
};

namespace {

void paintTextInFontUnits(QPainter &painter, const ReportObject &o, const QRectF &r, const QString &text,
                          const TextCache::Line *line)
{
    if (o.fill.isValid())
        painter.fillRect(r, o.fill);
    if (!text.isEmpty()) {
        const double pad = o.padding * Renderer::FontUnitsPerMm;
        const QRectF inner = r.adjusted(pad, pad, -pad, -pad);
        QRectF box(inner.topLeft(), QSizeF(std::max(0.0, inner.width()), std::max(0.0, inner.height())));
        // Text takes only the colour of the pen. A frame of the same colour lends it its pen, so
        // a page of framed cells is drawn without a change of pen from cell to cell.
        const QColor color = o.color.isValid() ? o.color : QColor(Qt::black);
        const QPen frame = framePen(o.frame, Renderer::FontUnitsPerMm);
        if (o.frame.any() && o.frame.width > 0 && frame.color() == color)
            painter.setPen(frame);
        else
            painter.setPen(color);
        std::optional<TextCache::Line> own;
        if (!line && isSingleLine(o, text, painter))
            line = &own.emplace(text, painter);
        if (line) {
            // Placed as the painter places a text in a box; clipped only where the clip would
            // cut something: the box when the line overflows it, the object when ink leaves it.
            double yoff = 0;
            if (o.vAlign == VAlign::Bottom)
                yoff = box.height() - line->height;
            else if (o.vAlign == VAlign::Center)
                yoff = (box.height() - line->height) / 2;
            double boundsX = 0, drawX = 0;
            if (o.hAlign == HAlign::Right) {
                boundsX = box.width() - line->width;
                drawX = box.width() - line->advance;
            } else if (o.hAlign == HAlign::Center) {
                boundsX = (box.width() - line->width) / 2;
                drawX = (box.width() - line->advance) / 2;
            }
            const QRectF bounds(box.x() + boundsX, box.y() + yoff, line->width, line->height);
            const QPointF at(box.x() + drawX, box.y() + yoff);
            const bool clipBox = !box.contains(bounds);
            const bool clipObject = clipBox || !r.contains(line->ink.translated(at));
            if (clipObject) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                if (clipBox)
                    painter.setClipRect(box, Qt::IntersectClip);
            }
            line->layout.lineAt(0).draw(&painter, at);
            if (clipObject)
                painter.restore();
        } else {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            if (o.charSpacing != 0 && !o.wordWrap) {
                drawSpacedText(painter, o, box, text);
            } else {
                // Letter spacing also follows the last character; without this a right-aligned
                // text would stop one spacing short of the edge.
                if (o.charSpacing > 0 && (o.hAlign == HAlign::Right || o.hAlign == HAlign::Center))
                    box.setWidth(box.width() + o.charSpacing * Renderer::FontUnitsPerMm);
                painter.drawText(box, textFlags(o, o.wordWrap), text);
            }
            painter.restore();
        }
    }
    paintFrame(painter, o.frame, r, Renderer::FontUnitsPerMm);
}

// A text object painted on its own: the painter in millimetres, as paintObject takes it.
void paintText(QPainter &painter, const ReportObject &o, const QRectF &r)
{
    painter.save();
    painter.scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
    if (!o.text.isEmpty())
        painter.setFont(objectFont(o));
    paintTextInFontUnits(painter, o, inFontUnits(r), o.text, nullptr);
    painter.restore();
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

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

ObjectPainter::ObjectPainter(QPainter &painter, TextCache *cache)
    : m_painter(painter), m_ownCache(cache ? nullptr : std::make_unique<TextCache>()),
      m_cache(cache ? cache : m_ownCache.get())
{
    m_painter.save();
    m_mm = m_painter.transform();
    m_painter.scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
}

ObjectPainter::~ObjectPainter()
{
    m_painter.restore();
}

void ObjectPainter::useFont(const ReportObject &object)
{
    const double spacing = object.wordWrap ? object.charSpacing * Renderer::FontUnitsPerMm : 0.0;
    auto &fonts = m_cache->m_fonts;
    auto same = [&](const TextCache::KnownFont &f) { return f.spacing == spacing && f.spec == object.font; };
    if (m_font >= 0 && same(fonts[m_font]))
        return;
    int found = -1;
    for (int i = 0; i < fonts.size() && found < 0; ++i)
        if (same(fonts[i]))
            found = i;
    if (found < 0) {
        fonts.append({object.font, spacing, objectFont(object)});
        found = int(fonts.size()) - 1;
    }
    m_font = found;
    m_painter.setFont(fonts[found].font);
}

void ObjectPainter::paintText(const ReportObject &object, const QRectF &rect, const QString &text)
{
    if (!object.visible)
        return;
    const TextCache::Line *line = nullptr;
    if (!text.isEmpty()) {
        useFont(object);
        if (isSingleLine(object, text, m_painter)) {
            auto &lines = m_cache->m_lines;
            if (lines.size() >= TextCache::MaxLayouts)
                lines.clear();
            std::shared_ptr<TextCache::Line> &cached = lines[std::make_pair(m_font, text)];
            if (!cached)
                cached = std::make_shared<TextCache::Line>(text, m_painter);
            line = cached.get();
        }
    }
    paintTextInFontUnits(m_painter, object, inFontUnits(rect), text, line);
}

void ObjectPainter::paintObject(const ReportObject &object)
{
    if (object.kind == ObjectKind::Text) {
        paintText(object, object.rect, object.text);
        return;
    }
    m_painter.save();
    m_painter.setTransform(m_mm);
    Renderer::paintObject(m_painter, object);
    m_painter.restore();
}

} // namespace velmora::print
