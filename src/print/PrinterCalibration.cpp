/*
 * Checks, stores and applies a printer's offset and scale, and builds the grid sheet that shows
 * how far off a printer is. load and save share one entry format, three numbers under the key from
 * keyOf, and both put the values through check. calibrated works on a copy of a prepared page,
 * while alignmentGrid returns an ordinary template that still has to be prepared.
 */
#include "print/PrinterCalibration.h"

#include "core/UserError.h"
#include "print/PrinterMemory.h"

#include <QSettings>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

const QString Group = u"calibration/"_s;

QString number(double v)
{
    return QString::number(v, 'g', 12);
}

} // namespace

QString PrinterCalibration::check(const Calibration &c)
{
    auto offsetOk = [](double v) { return std::isfinite(v) && std::abs(v) <= MaxOffsetMm; };
    if (!offsetOk(c.dxMm))
        return u"横向偏移 %1 毫米超出范围，应在 -%2 到 %2 毫米之间。"_s.arg(number(c.dxMm),
                                                                            number(MaxOffsetMm));
    if (!offsetOk(c.dyMm))
        return u"纵向偏移 %1 毫米超出范围，应在 -%2 到 %2 毫米之间。"_s.arg(number(c.dyMm),
                                                                            number(MaxOffsetMm));
    // NaN compares false with both limits, so without isfinite it would pass as a valid scale.
    if (!std::isfinite(c.scalePercent) || c.scalePercent < MinScalePercent ||
        c.scalePercent > MaxScalePercent)
        return u"缩放比例 %1% 超出范围，应在 %2% 到 %3% 之间。"_s.arg(
            number(c.scalePercent), number(MinScalePercent), number(MaxScalePercent));
    return {};
}

QString PrinterCalibration::keyOf(const QString &printerName)
{
    QString key = printerName;
    // The percent sign goes first, or the ones added by the other two replacements would be
    // escaped again. The name "\\srv\p" becomes "%5C%5Csrv%5Cp", and two different names give two
    // different keys.
    key.replace(u'%', u"%25"_s).replace(u'/', u"%2F"_s).replace(u'\\', u"%5C"_s);
    return Group + key;
}

Calibration PrinterCalibration::load(const QString &printerName)
{
    const QString ini = PrinterMemory::settingsFile();
    if (ini.isEmpty() || printerName.isEmpty())
        return {};
    const QString stored = QSettings(ini, QSettings::IniFormat).value(keyOf(printerName)).toString();
    // "dx dy scale": one line per printer, readable and editable in the file.
    const QStringList parts = stored.split(u' ', Qt::SkipEmptyParts);
    // A missing entry gives no parts and ends here too. A damaged one is dropped whole, never used
    // in part.
    if (parts.size() != 3)
        return {};
    bool ok[3] = {};
    const Calibration c{parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]), parts[2].toDouble(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || !check(c).isEmpty())
        return {};
    return c;
}

void PrinterCalibration::save(const QString &printerName, const Calibration &c)
{
    // Refusals come before the file is touched, so they leave the stored entry as it was.
    if (const QString problem = check(c); !problem.isEmpty())
        throw core::UserError(problem);
    if (printerName.isEmpty())
        throw core::UserError(u"没有选择打印机，无法保存校准。"_s);
    const QString ini = PrinterMemory::settingsFile();
    if (ini.isEmpty())
        throw core::UserError(u"没有设置文件，无法保存校准。"_s);
    QSettings settings(ini, QSettings::IniFormat);
    if (c.isIdentity())
        settings.remove(keyOf(printerName));
    else
        settings.setValue(keyOf(printerName),
                          u"%1 %2 %3"_s.arg(number(c.dxMm), number(c.dyMm), number(c.scalePercent)));
    // setValue and remove may only change memory; sync writes the file, so status is asked after
    // it.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw core::UserError(u"无法写入设置文件“%1”，校准没有保存。"_s.arg(ini));
}

PreparedPage calibrated(const PreparedPage &page, const Calibration &c)
{
    if (c.isIdentity())
        return page;
    const double s = c.scalePercent / 100.0;
    PreparedPage out = page;
    for (PlacedObject &o : out.objects) {
        const QRectF r = o.pageRect;
        // Scaled first, then moved, so the offset is in real millimetres on paper: at 98 % and dx
        // 1.5, x 100 becomes 99.5 and a width of 50 becomes 49.
        o.pageRect = QRectF(r.x() * s + c.dxMm, r.y() * s + c.dyMm, r.width() * s, r.height() * s);
        if (s == 1.0)
            continue;
        // Type, strokes and spacing shrink or grow with the page, as on a copier.
        auto scaled = std::make_shared<ReportObject>(*o.source);
        // The source is shared with the page passed in and with the object's other printings, so
        // the changes go into a copy; scaled in place, it would be scaled once per printing.
        scaled->font.size *= s;
        scaled->frame.width *= s;
        scaled->lineWidth *= s;
        scaled->padding *= s;
        scaled->charSpacing *= s;
        scaled->pitch *= s;
        scaled->minFontSize *= s;
        // Zero, which stands for the object's own size, stays zero, and the copy's scaled font
        // size then counts.
        o.fontSize *= float(s);
        o.source = std::move(scaled);
    }
    return out;
}

ReportTemplate alignmentGrid(QSizeF pageMm, PaperFeed feed)
{
    ReportTemplate t;
    t.title = u"校准网格"_s; // also the job name in the queue: kept short
    ReportPage page;
    page.name = u"grid"_s;
    page.paper = PaperSize::Custom;
    page.customSize = pageMm;
    page.landscape = false;
    page.margins = QMarginsF();
    page.feed = feed;
    Band band;
    band.kind = BandKind::ReportTitle;
    band.name = u"grid"_s;
    band.height = pageMm.height();

    const double w = pageMm.width(), h = pageMm.height();
    auto line = [&band](const QString &name, QPointF from, QPointF to, double width, const QColor &color) {
        ReportObject o;
        o.kind = ObjectKind::Line;
        o.name = name;
        o.rect = QRectF(from, to);
        o.lineWidth = width;
        o.lineColor = color;
        band.objects << o;
    };
    auto label = [&band](const QString &name, const QRectF &rect, const QString &text, HAlign align) {
        ReportObject o;
        o.kind = ObjectKind::Text;
        o.name = name;
        o.rect = rect;
        o.text = text;
        o.font.size = 5;
        o.padding = 0;
        o.hAlign = align;
        o.color = QColor(0x40, 0x40, 0x40);
        band.objects << o;
    };
    auto style = [](int mm) -> std::pair<double, QColor> {
        // Tens are tested before fives, being multiples of both: 20 gets the darkest line, 15 the
        // middle one, 13 the lightest.
        if (mm % 10 == 0)
            return {0.15, QColor(0x70, 0x70, 0x70)};
        if (mm % 5 == 0)
            return {0.1, QColor(0xA0, 0xA0, 0xA0)};
        return {0.05, QColor(0xD0, 0xD0, 0xD0)};
    };
    for (int x = 1; x < w; ++x) {
        const auto [width, color] = style(x);
        line(u"v%1"_s.arg(x), {double(x), 0}, {double(x), h}, width, color);
    }
    for (int y = 1; y < h; ++y) {
        const auto [width, color] = style(y);
        line(u"h%1"_s.arg(y), {0, double(y)}, {w, double(y)}, width, color);
    }
    // Labels along the top and the left edge, just past each 10 mm line.
    for (int x = 10; x + 6 < w; x += 10)
        label(u"lx%1"_s.arg(x), QRectF(x + 0.5, 1, 8, 3), QString::number(x), HAlign::Left);
    // The 4 mm keep the whole label box on the sheet: at a height of 297 mm the last label is 290,
    // at 294 it is 280.
    for (int y = 10; y + 4 < h; y += 10)
        label(u"ly%1"_s.arg(y), QRectF(1, y + 0.5, 8, 3), QString::number(y), HAlign::Left);

    // The crosses, with their intended position written beside them.
    const double in = GridCrossInsetMm, arm = 6;
    const QPointF corners[] = {{in, in}, {w - in, in}, {in, h - in}, {w - in, h - in}};
    int n = 0;
    for (const QPointF &c : corners) {
        ++n;
        line(u"crossH%1"_s.arg(n), c - QPointF(arm, 0), c + QPointF(arm, 0), 0.3, Qt::black);
        line(u"crossV%1"_s.arg(n), c - QPointF(0, arm), c + QPointF(0, arm), 0.3, Qt::black);
        // The label stands on the side of the cross towards the middle of the sheet. On 210 by 297
        // mm the fourth cross is at 200, 287, and its box runs from 174 to 199 across and from
        // 282.5 to 286 down.
        const bool right = c.x() > w / 2, bottom = c.y() > h / 2;
        const QRectF box(right ? c.x() - 26 : c.x() + 1, bottom ? c.y() - 4.5 : c.y() + 1, 25, 3.5);
        label(u"crossLabel%1"_s.arg(n), box,
              u"%1, %2 mm"_s.arg(QString::number(c.x(), 'g', 6), QString::number(c.y(), 'g', 6)),
              right ? HAlign::Right : HAlign::Left);
    }
    // Appending copies, so the band must be complete before it goes into the page, and the page
    // before it goes into the template.
    page.bands << band;
    t.pages << page;
    return t;
}

} // namespace velmora::print
