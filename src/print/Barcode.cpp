/*
 * Turns text into barcode geometry with zint and paints it into a report. encode checks the data,
 * lets zint lay out the symbol and copies the rectangles into a BarcodeSymbol in zint's units;
 * paint scales them to a target in millimetres and adds the readable line, or draws the error text
 * instead. Failures found while encoding travel in the symbol's error text, so callers test ok()
 * before they use its size or bars.
 */
#include "print/Barcode.h"

#include "core/Lookup.h"
#include "print/Renderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

int symbology(BarcodeType type)
{
    static constexpr std::pair<BarcodeType, int> symbologies[] = {{BarcodeType::Code128, BARCODE_CODE128},
                                                                  {BarcodeType::Ean13, BARCODE_EANX},
                                                                  {BarcodeType::QrCode, BARCODE_QRCODE},
                                                                  {BarcodeType::Code39, BARCODE_CODE39}};
    // A type without an entry in the table is encoded as Code 128.
    return core::lookup(symbologies, type, int(BARCODE_CODE128));
}

// Lets a unique_ptr own the C allocation, so each early return in encode releases the symbol.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

BarcodeSymbol Barcode::encode(BarcodeType type, const QString &data)
{
    BarcodeSymbol out;
    // Set before the first early return, so a failed symbol also tells its kind.
    out.isMatrix = type == BarcodeType::QrCode;
    if (data.isEmpty()) {
        out.error = u"条码内容为空"_s;
        return out;
    }
    // Far beyond any symbology's capacity; refuse before zint sees it.
    if (data.size() > 4000) {
        out.error = u"条码内容太长"_s;
        return out;
    }
    if (type == BarcodeType::Ean13) {
        // isDigit also accepts digits of other scripts, such as the full-width "１"; the second
        // test leaves only ASCII.
        for (QChar c : data)
            if (!c.isDigit() || c.unicode() > 0x7f) {
                out.error = u"EAN-13 条码只能是数字"_s;
                return out;
            }
        // The thirteenth digit of an EAN-13 is a check digit computed from the others, so twelve
        // digits already carry the whole number.
        if (data.size() != 12 && data.size() != 13) {
            out.error = u"EAN-13 条码应为 12 或 13 位数字"_s;
            return out;
        }
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        out.error = u"条码生成失败"_s;
        return out;
    }
    symbol->symbology = symbology(type);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 1; // fills symbol->text; the line itself is drawn by us
    // The blank margins become part of the symbol's width, so they are scaled with the bars and
    // count in the module total.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    if (type == BarcodeType::QrCode && !isAscii(data))
        symbol->eci = 26; // UTF-8, so Chinese text scans back as written
    const QByteArray utf8 = data.toUtf8();
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                             int(utf8.size()));
    // Codes below ZINT_ERROR are warnings, for which zint has still produced a symbol.
    if (rc >= ZINT_ERROR) {
        out.error = u"条码数据无效：%1"_s.arg(QString::fromUtf8(symbol->errtxt));
        return out;
    }
    // Read before show_hrt is switched off below. Where zint supplies no text, the input itself is
    // used.
    out.humanText = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    if (out.humanText.isEmpty())
        out.humanText = data;
    // Bars only: hide the text for the vector, so the vector's height is the bars' height.
    symbol->show_hrt = 0;
    rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = u"条码数据无效：%1"_s.arg(QString::fromUtf8(symbol->errtxt));
        return out;
    }
    // The vector belongs to the symbol and is freed with it, so the rectangles are copied out
    // before returning.
    const zint_vector *v = symbol->vector;
    out.size = QSizeF(v->width, v->height);
    // Zero means no bar seen yet. A one-dimensional symbol 202 units wide whose thinnest bar
    // measures 2 units comes to 101 modules, margins included.
    double narrowest = 0;
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7) { // foreground or black
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
            if (r->width > 0 && (narrowest == 0 || r->width < narrowest))
                narrowest = r->width;
        }
    // The narrowest bar of a 1D symbol is one module wide.
    if (!out.isMatrix && narrowest > 0)
        out.modules = v->width / narrowest;
    if (out.bars.isEmpty() || out.size.isEmpty())
        out.error = u"条码生成失败"_s;
    return out;
}

// Returns the first character the type cannot take, or an empty string when there is none. Length
// is not judged here; encode does that.
QString Barcode::refusedCharacter(BarcodeType type, const QString &data)
{
    static const QString code39 = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%"_s;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = data.at(i);
        bool ok = true;
        switch (type) {
        case BarcodeType::Code128:
            ok = c.unicode() <= 0xff;
            break;
        case BarcodeType::Code39:
            // Lower case passes through toUpper. The range test is still needed, because "ı"
            // (U+0131) has the ASCII letter "I" as its upper case and would slip through.
            ok = code39.contains(c.toUpper()) && c.unicode() < 0x80;
            break;
        case BarcodeType::Ean13:
            ok = c >= u'0' && c <= u'9';
            break;
        case BarcodeType::QrCode:
            break;
        }
        // A character outside the basic plane occupies two units, and both are returned so the
        // caller does not get half of it.
        if (!ok)
            return data.mid(i, c.isHighSurrogate() && i + 1 < data.size() ? 2 : 1);
    }
    return {};
}

// Spread over 50 mm, 101 modules are about 0.495 mm each. The result is 0.0 when encoding fails;
// encode computes a module count only for one-dimensional symbols.
double Barcode::moduleWidthMm(BarcodeType type, const QString &data, double widthMm)
{
    const BarcodeSymbol symbol = encode(type, data);
    return symbol.ok() && symbol.modules > 0 ? widthMm / symbol.modules : 0.0;
}

// A module needs 1.4 printer dots but at least 0.15 mm. At 203 dpi the dots decide, with about
// 0.175 mm; at 300 dpi they would give 0.119 mm, so 0.15 applies. A dpi of zero or less is treated
// as 1 to avoid dividing by zero.
double Barcode::minimumModuleMm(int dpi)
{
    return std::max(0.15, 1.4 * 25.4 / std::max(dpi, 1));
}

QString Barcode::sampleData(BarcodeType type)
{
    static constexpr std::pair<BarcodeType, QStringView> samples[] = {{BarcodeType::Code128, u"SAMPLE001"},
                                                                      {BarcodeType::Ean13, u"690123456789"},
                                                                      {BarcodeType::QrCode, u"示例条码"},
                                                                      {BarcodeType::Code39, u"SAMPLE01"}};
    return core::textOf(samples, type, u"SAMPLE001");
}

bool Barcode::paint(QPainter &painter, const ReportObject &object, const QRectF &rectMm)
{
    const BarcodeSymbol symbol = encode(object.barcodeType, object.text);
    painter.save();
    if (!symbol.ok()) {
        // The message may need more room than the barcode had, so it is clipped to keep it off
        // neighbouring objects.
        painter.setClipRect(rectMm);
        QFont font = Renderer::resolveFont({object.font.family, std::min(object.font.size, 9.0)});
        // Text is laid out in font units: the painter is scaled down by FontUnitsPerMm and the
        // rectangle scaled up by the same factor, so both cover the same area on paper.
        painter.translate(rectMm.topLeft());
        painter.scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
        painter.setFont(font);
        painter.setPen(Qt::red);
        const QRectF r(0, 0, rectMm.width() * Renderer::FontUnitsPerMm,
                       rectMm.height() * Renderer::FontUnitsPerMm);
        painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, symbol.error);
        painter.restore();
        return false;
    }
    QRectF area = rectMm;
    double textHeight = 0;
    const bool drawText = object.showText && !symbol.isMatrix && !symbol.humanText.isEmpty();
    if (drawText) {
        // A 10 point font asks for 10 * 25.4 / 72 * 1.25, about 4.41 mm. In an object 20 mm high
        // that fits under the 8 mm cap; at 8 mm high the line gets 3.2 mm, so the bars keep at
        // least 60 percent.
        textHeight = std::min(object.font.size * 25.4 / 72.0 * 1.25, area.height() * 0.4);
        area.setHeight(area.height() - textHeight);
    }
    // An outline would widen the bars and antialiasing would grey their edges, and a scanner reads
    // exactly those widths.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    double sx = area.width() / symbol.size.width();
    double sy = area.height() / symbol.size.height();
    QPointF origin = area.topLeft();
    // Bars may stretch differently in each direction, but matrix modules must stay square, so the
    // smaller factor serves both and the rest is split evenly. A 25 by 25 symbol in 50 by 30 mm
    // gets 1.2, not 2, and starts 10 mm from the left.
    if (symbol.isMatrix) {
        sx = sy = std::min(sx, sy);
        origin += QPointF((area.width() - symbol.size.width() * sx) / 2,
                          (area.height() - symbol.size.height() * sy) / 2);
    }
    for (const QRectF &bar : symbol.bars)
        painter.drawRect(QRectF(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx,
                                bar.height() * sy));
    if (drawText) {
        const QRectF textRect(rectMm.left(), area.bottom(), rectMm.width(), textHeight);
        painter.translate(textRect.topLeft());
        painter.scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
        const double width = textRect.width() * Renderer::FontUnitsPerMm;
        // A long code's line shrinks to the symbol's width rather than lose its ends; past the
        // smallest size it ends in "…".
        FontSpec spec = object.font;
        QFont font = Renderer::resolveFont(spec);
        const double natural = QFontMetricsF(font).horizontalAdvance(symbol.humanText);
        QString line = symbol.humanText;
        if (natural > width) {
            // Rounded down to a tenth so the line does not come out wider than intended: 10 points
            // with 130 units of text in 100 gives 7.69, hence 7.6. MinTextSize takes over below
            // that, and elidedText shortens the line only if it is still too wide.
            spec.size = std::max(MinTextSize, std::floor(spec.size * width / natural * 10) / 10);
            font = Renderer::resolveFont(spec);
            line = QFontMetricsF(font).elidedText(line, Qt::ElideRight, width);
        }
        painter.setFont(font);
        painter.setPen(object.color.isValid() ? object.color : QColor(Qt::black));
        painter.drawText(QRectF(0, 0, width, textRect.height() * Renderer::FontUnitsPerMm),
                         Qt::AlignHCenter | Qt::AlignTop, line);
    }
    painter.restore();
    return true;
}

} // namespace velmora::print
