#include "print/Renderer.h"

#include "core/InputFile.h"

#include "print/Barcode.h"
#include "print/Expression.h"
#include "print/TemplateXml.h"
#include "print/TextFitter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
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
    return Renderer::objectFont(o);
}

// Text set a character at a time: spacing after each character, or a cell for each.
bool spacedText(const ReportObject &o)
{
    return o.pitch > 0 || (o.charSpacing != 0 && !o.wordWrap);
}

// Unwrapped text with spacing after every character, or each character centred in a cell of the
// object's pitch, in font units inside `box`: the same places on screen, in a PDF and on paper.
// The spacing after the last character is left out when aligning, so a right-aligned amount ends
// at the box's right edge; with a pitch, the last cell ends there.
void drawSpacedText(QPainter &painter, const ReportObject &o, const QRectF &box, const QString &text)
{
    const QFontMetricsF fm(painter.font());
    const double pitch = o.pitch * Renderer::FontUnitsPerMm;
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
            width += pitch > 0 ? pitch : advances.last();
        }
        if (!glyphs.isEmpty() && pitch <= 0)
            width += spacing * double(glyphs.size() - 1);
        double x = 0;
        if (o.hAlign == HAlign::Right)
            x = box.width() - width;
        else if (o.hAlign == HAlign::Center)
            x = (box.width() - width) / 2;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const double inCell = pitch > 0 ? (pitch - advances[i]) / 2 : 0.0;
            painter.drawText(QPointF(box.left() + x + inCell, box.top() + y + fm.ascent()), glyphs[i]);
            x += pitch > 0 ? pitch : advances[i] + spacing;
        }
        y += lineHeight;
    }
}

// The painter holds the object's font, its user space is font units (1/100 mm) and `r` is the
// object's rectangle in them. `block`, when given, is `text` laid out for the object's box (see
// canLayOut).
void paintTextInFontUnits(QPainter &painter, const ReportObject &o, const QRectF &r, const QString &text,
                          const TextCache::Block *block);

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

// The box inside the padding of an object standing at `r` (font units).
QRectF textBox(const ReportObject &o, const QRectF &r)
{
    const double pad = o.padding * Renderer::FontUnitsPerMm;
    const QRectF inner = r.adjusted(pad, pad, -pad, -pad);
    return QRectF(inner.topLeft(), QSizeF(std::max(0.0, inner.width()), std::max(0.0, inner.height())));
}

// Text whose layout in a box this file repeats exactly as the painter makes it: plain lines,
// word-wrapped or not, left to right; no breaks, tabs or length variants, no spaces at its ends
// (trailing spaces count differently when aligned), no letter spacing, justification or
// underline.
bool canLayOut(const ReportObject &o, const QString &text, const QPainter &painter)
{
    if (o.charSpacing != 0 || o.pitch > 0 || o.hAlign == HAlign::Justify || o.font.underline ||
        text.isEmpty() || painter.layoutDirection() == Qt::RightToLeft || text.front().isSpace() ||
        text.back().isSpace() || text.isRightToLeft())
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

// A text laid out as the painter lays it out in a box (QPainter::drawText with alignment flags):
// the same lines at the same places, kept with their glyphs so that drawing it again shapes
// nothing. Unwrapped text is one line whatever the box; wrapped text depends on the box's width,
// and on its height, as lines past the bottom are not laid out.
struct TextCache::Block {
    QTextLayout layout;
    double width = 0; // widest natural line width: what the box test goes by
    double height = 0;
    QVector<double> advances; // per line: what its alignment goes by
    QRectF ink;               // glyph boxes, relative to the layout's origin

    Block(const QString &text, const QPainter &painter, bool wrap, const QSizeF &box)
        : layout(text, painter.font())
    {
        QTextOption option;
        option.setTextDirection(painter.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        const double leading = QFontMetricsF(painter.font()).leading();
        layout.beginLayout();
        height = -leading;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(wrap ? box.width() : 0x01000000);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            advances << line.horizontalAdvance();
            if (height >= box.height())
                break;
        }
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            ink |= run.boundingRect();
    }
};

size_t qHash(const TextCache::Key &key, size_t seed)
{
    return qHashMulti(seed, key.font, key.text, key.box.width(), key.box.height());
}

namespace {

void paintTextInFontUnits(QPainter &painter, const ReportObject &o, const QRectF &r, const QString &text,
                          const TextCache::Block *block)
{
    if (o.fill.isValid())
        painter.fillRect(r, o.fill);
    if (!text.isEmpty()) {
        QRectF box = textBox(o, r);
        // Text takes only the colour of the pen. A frame of the same colour lends it its pen, so
        // a page of framed cells is drawn without a change of pen from cell to cell.
        const QColor color = o.color.isValid() ? o.color : QColor(Qt::black);
        const QPen frame = framePen(o.frame, Renderer::FontUnitsPerMm);
        if (o.frame.any() && o.frame.width > 0 && frame.color() == color)
            painter.setPen(frame);
        else
            painter.setPen(color);
        std::optional<TextCache::Block> own;
        if (!block && canLayOut(o, text, painter))
            block = &own.emplace(text, painter, o.wordWrap, box.size());
        if (block) {
            // Placed as the painter places a text in a box; clipped only where the clip would
            // cut something: the box when the text overflows it, the object when ink leaves it.
            double yoff = 0;
            if (o.vAlign == VAlign::Bottom)
                yoff = box.height() - block->height;
            else if (o.vAlign == VAlign::Center)
                yoff = (box.height() - block->height) / 2;
            auto xoff = [&](double width) {
                return o.hAlign == HAlign::Right    ? box.width() - width
                       : o.hAlign == HAlign::Center ? (box.width() - width) / 2
                                                    : 0.0;
            };
            const QRectF bounds(box.x() + xoff(block->width), box.y() + yoff, block->width, block->height);
            // Every line's ink lies within the block's ink moved by that line's alignment.
            const bool clipBox = !box.contains(bounds);
            bool clipObject = clipBox;
            for (qsizetype i = 0; i < block->advances.size() && !clipObject; ++i)
                clipObject =
                    !r.contains(block->ink.translated(box.x() + xoff(block->advances[i]), box.y() + yoff));
            if (clipObject) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                if (clipBox)
                    painter.setClipRect(box, Qt::IntersectClip);
            }
            for (qsizetype i = 0; i < block->advances.size(); ++i)
                block->layout.lineAt(int(i)).draw(
                    &painter, QPointF(box.x() + xoff(block->advances[i]), box.y() + yoff));
            if (clipObject)
                painter.restore();
        } else {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            if (spacedText(o)) {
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

// The designer's corner mark on a box too narrow for the numbers it shows at their widest:
// orange when they will shrink, red when even at the minimum size they show the overflow mark.
void markNumberOverflow(QPainter &painter, const ReportObject &o, const QRectF &r)
{
    TextFitter::Spans spans;
    const QString widest = TextFitter::widestNumbers(o, &spans);
    if (widest.isEmpty())
        return;
    static TextFitter fitter; // the designer paints in the GUI thread only
    const TextFitter::Result fit = fitter.fit(o, widest, r.size(), spans);
    if (fit.fit == TextFit::Fits)
        return;
    const double side = std::min({2.0, r.width() / 2, r.height() / 2});
    QPainterPath corner;
    corner.moveTo(r.topRight());
    corner.lineTo(r.topRight() - QPointF(side, 0));
    corner.lineTo(r.topRight() + QPointF(0, side));
    corner.closeSubpath();
    painter.save();
    painter.setOpacity(1.0);
    painter.fillPath(corner, fit.fit == TextFit::Shrunk ? QColor(240, 150, 0) : QColor(220, 0, 0));
    painter.restore();
}

} // namespace

QFont Renderer::objectFont(const ReportObject &o)
{
    QFont font = resolveFont(o.font);
    // Only wrapped text takes the spacing from the font; unwrapped text is laid out a character
    // at a time (drawSpacedText), because the font's spacing is scaled by the device's resolution
    // and would throw an amount out of its digit boxes in a PDF or on a printer.
    if (o.charSpacing != 0 && o.wordWrap && o.pitch <= 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, o.charSpacing * FontUnitsPerMm);
    return font;
}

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
    const std::optional<QByteArray> data =
        core::InputFile::read(path, MaxPictureBytes, u"图片文件"_s, nullptr);
    if (!data)
        return {};
    QBuffer buffer;
    buffer.setData(*data);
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
        if (r.width() > 0 && r.height() > 0) {
            // Data that comes from the report is not known yet: the designer shows a sample symbol.
            if (options.designMode && !Expression::compile(object.text).isLiteral()) {
                ReportObject sample = object;
                sample.text = Barcode::sampleData(object.barcodeType);
                Barcode::paint(painter, sample, r);
            } else {
                Barcode::paint(painter, object, r);
            }
        }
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
    if (options.designMode && object.kind == ObjectKind::Text)
        markNumberOverflow(painter, object, r);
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

void ObjectPainter::useFont(const ReportObject &object, double fontSize)
{
    const double spacing =
        object.wordWrap && object.pitch <= 0 ? object.charSpacing * Renderer::FontUnitsPerMm : 0.0;
    FontSpec spec = object.font;
    if (fontSize > 0)
        spec.size = fontSize;
    auto &fonts = m_cache->m_fonts;
    auto same = [&](const TextCache::KnownFont &f) { return f.spacing == spacing && f.spec == spec; };
    if (m_font >= 0 && same(fonts[m_font]))
        return;
    int found = -1;
    for (int i = 0; i < fonts.size() && found < 0; ++i)
        if (same(fonts[i]))
            found = i;
    if (found < 0) {
        // Shrunk texts bring sizes of their own: start over before the search grows long (the
        // layouts are kept by font, so they go too).
        if (fonts.size() >= 256) {
            fonts.clear();
            m_cache->m_blocks.clear();
        }
        ReportObject sized = object;
        sized.font = spec;
        fonts.append({spec, spacing, objectFont(sized)});
        found = int(fonts.size()) - 1;
    }
    m_font = found;
    m_painter.setFont(fonts[found].font);
}

void ObjectPainter::paintText(const ReportObject &object, const QRectF &rect, const QString &text,
                              double fontSize)
{
    if (!object.visible)
        return;
    const QRectF r = inFontUnits(rect);
    const TextCache::Block *block = nullptr;
    if (!text.isEmpty()) {
        useFont(object, fontSize);
        if (canLayOut(object, text, m_painter)) {
            auto &blocks = m_cache->m_blocks;
            if (blocks.size() >= TextCache::MaxLayouts)
                blocks.clear();
            // Unwrapped text is laid out the same in any box.
            const QSizeF box = object.wordWrap ? textBox(object, r).size() : QSizeF(-1, -1);
            std::shared_ptr<TextCache::Block> &cached = blocks[TextCache::Key{m_font, text, box}];
            if (!cached)
                cached = std::make_shared<TextCache::Block>(text, m_painter, object.wordWrap,
                                                            textBox(object, r).size());
            block = cached.get();
        }
    }
    paintTextInFontUnits(m_painter, object, r, text, block);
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
