// Painting a page in one pass (kept layouts, no clip where nothing is cut) draws exactly what
// laying each text into its box with QPainter::drawText draws.
#include "print/Renderer.h"
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// Pixels are millimetres times dpi / 25.4, rounded to the nearest: a 200 x 60 mm sheet at 300 dpi
// becomes 2362 x 709 px. The fill is needed because a new QImage starts with uninitialised pixels,
// and two sheets are later compared in every pixel.
QImage blankSheet(const QSizeF &mm, int dpi = 300)
{
    const double scale = dpi / 25.4;
    QImage image(QSize(int(std::lround(mm.width() * scale)), int(std::lround(mm.height() * scale))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// After this call one painter unit is one millimetre, so object rectangles can be used as they
// stand. The dpi has to be the one the sheet was made with, or the drawing no longer fills it to
// scale. Both sides of a comparison go through here, so they share the same antialiasing hints.
void toMillimetres(QPainter &painter, int dpi = 300)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(dpi / 25.4, dpi / 25.4);
}

// Where two images differ, for the failure message.
std::string differences(const QImage &a, const QImage &b)
{
    // Stays null until a differing pixel is found; a null box at the end gives the empty string.
    QRect box;
    int worst = 0;
    // The loops take their bounds from the first image alone, so both images must have the same
    // size.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Colours are reduced to grey before they are compared, so two different colours of
            // equal grey count as alike here. The tests therefore decide with operator== and use
            // this text only to explain a failure.
            const int d = std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            if (d > 0) {
                // Uniting a null rectangle with a pixel gives that pixel; later ones widen the box
                // until it encloses all differences.
                box |= QRect(x, y, 1, 1);
                worst = std::max(worst, d);
            }
        }
    return box.isNull() ? std::string()
                        : QStringLiteral(": differ in (%1,%2 %3x%4) px, by up to %5 grey levels")
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height())
                              .arg(worst)
                              .toStdString();
}

int alignmentFlags(const ReportObject &o)
{
    // Whatever is neither Right nor Center falls through to left, and below, whatever is neither
    // Bottom nor Center to top.
    const int h = o.hAlign == HAlign::Right    ? Qt::AlignRight
                  : o.hAlign == HAlign::Center ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
    const int v = o.vAlign == VAlign::Bottom   ? Qt::AlignBottom
                  : o.vAlign == VAlign::Center ? Qt::AlignVCenter
                                               : Qt::AlignTop;
    return h | v;
}

// A text object as the plain painter paints it: the text laid into the box inside the padding
// by drawText, clipped to the object, in font units; then its frame.
void paintPlainly(QPainter &painter, const ReportObject &o)
{
    const double k = Renderer::FontUnitsPerMm;
    painter.save();
    // Shrinking the painter by k and multiplying every length by k cancel out: 5 mm becomes 5k
    // units and lands at 5 mm again. Only the unit in which the font is laid out changes.
    painter.scale(1 / k, 1 / k);
    const QRectF r(o.rect.x() * k, o.rect.y() * k, o.rect.width() * k, o.rect.height() * k);
    const double pad = o.padding * k;
    const QRectF inner = r.adjusted(pad, pad, -pad, -pad);
    // The clip is the object's rectangle, not the padded one, so a text too large for its box may
    // run into the padding but not past the object's edge.
    painter.setClipRect(r);
    painter.setFont(Renderer::resolveFont(o.font));
    painter.setPen(o.color);
    // Padding counts twice in each direction, so a box narrower than two paddings would get a
    // negative size; it is held at zero instead.
    painter.drawText(
        QRectF(inner.topLeft(), QSizeF(std::max(0.0, inner.width()), std::max(0.0, inner.height()))),
        alignmentFlags(o) | (o.wordWrap ? Qt::TextWordWrap : 0), o.text);
    // Half of the frame's pen lies outside the rectangle, so the clip has to go before the frame
    // is drawn or its outer half would be cut off.
    painter.setClipping(false);
    if (o.frame.any()) {
        QPen pen(o.frame.color);
        pen.setWidthF(o.frame.width * k);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
    painter.restore();
}

// Each case is drawn three ways: by the plain reference painter, by Renderer::paintObject alone,
// and by ObjectPainter with a cache. All have to match the reference in every pixel.
TEST(PagePainting, TextsLandWhereTheBoxLayoutPutsThem)
{
    // The cases are filled in by position, so the field order matters. A case that sets a late
    // field must spell out the ones before it: turning the frame on also means writing 9, false,
    // 0.5 and black.
    struct Case {
        const char *what;
        QString text;
        QRectF rect;
        HAlign h;
        VAlign v;
        double size = 9;
        bool bold = false;
        double padding = 0.5;
        QColor color = Qt::black;
        bool frame = false;
        bool wrap = false;
    };
    const std::vector<Case> cases = {
        {"date, left top", u"2024-05-01"_s, {5, 5, 24, 6}, HAlign::Left, VAlign::Top},
        {"amount, right centre, framed",
         u"1,234,567.50"_s,
         {5, 15, 21, 6},
         HAlign::Right,
         VAlign::Center,
         9,
         false,
         0.5,
         Qt::black,
         true},
        {"name, centred at the bottom",
         u"华彩广告 写真 60×90"_s,
         {5, 25, 60, 8},
         HAlign::Center,
         VAlign::Bottom},
        {"title, bold", u"送货对账单"_s, {70, 5, 120, 10}, HAlign::Center, VAlign::Center, 16, true},
        {"too wide for its box: cut at the box",
         u"一二三四五六七八九十甲乙丙丁戊"_s,
         {70, 20, 20, 6},
         HAlign::Right,
         VAlign::Center},
        {"too tall for its box", u"S2024000123"_s, {100, 20, 40, 3}, HAlign::Left, VAlign::Center, 14},
        {"no padding, flush with the edge",
         u"P1999"_s,
         {150, 20, 8.5, 5},
         HAlign::Right,
         VAlign::Top,
         9,
         false,
         0},
        {"red text in a black frame",
         u"本页合计：8.00"_s,
         {150, 30, 40, 6},
         HAlign::Left,
         VAlign::Center,
         9,
         false,
         0.5,
         Qt::red,
         true},
        {"two lines", u"第一行\n第二行"_s, {5, 40, 30, 12}, HAlign::Left, VAlign::Top},
        {"spaces at the ends", u" 40cm "_s, {40, 40, 20, 6}, HAlign::Right, VAlign::Center},
        {"wrapped name, centred",
         u"明日影像制作有限公司东莞分公司"_s,
         {70, 35, 24, 12},
         HAlign::Center,
         VAlign::Center,
         9,
         false,
         0.5,
         Qt::black,
         true,
         true},
        {"wrapped words, right",
         u"Large format print 60x90 glossy"_s,
         {100, 35, 22, 14},
         HAlign::Right,
         VAlign::Bottom,
         9,
         false,
         0.5,
         Qt::black,
         false,
         true},
        {"wrapped past the bottom of its box",
         u"远方数码图文设计与喷绘写真输出中心"_s,
         {130, 45, 15, 6},
         HAlign::Left,
         VAlign::Top,
         9,
         false,
         0.5,
         Qt::black,
         true,
         true},
    };
    for (const Case &c : cases) {
        ReportObject o;
        o.text = c.text;
        o.rect = c.rect;
        o.hAlign = c.h;
        o.vAlign = c.v;
        o.font.size = c.size;
        o.font.bold = c.bold;
        o.padding = c.padding;
        o.color = c.color;
        o.frame.setAll(c.frame);
        o.wordWrap = c.wrap;

        // Large enough for every rectangle above; the furthest right edge is 190 mm and the lowest
        // bottom edge 52 mm. Each case gets fresh sheets, so cases cannot draw over each other.
        const QSizeF sheet(200, 60);
        QImage plain = blankSheet(sheet), alone = blankSheet(sheet);
        {
            // The surrounding block destroys the painter, which ends the painting before the image
            // is compared.
            QPainter p(&plain);
            toMillimetres(p);
            paintPlainly(p, o);
        }
        {
            QPainter p(&alone);
            toMillimetres(p);
            Renderer::paintObject(p, o);
        }
        EXPECT_TRUE(alone == plain) << c.what << differences(alone, plain);
        // Twice through one cache, as on two pages of one output: the kept layout draws the same.
        TextCache cache;
        // The first round starts with an empty cache and the second finds what the first left
        // there, so both filling and reusing the cache are held against the reference.
        for (int page = 1; page <= 2; ++page) {
            QImage onePass = blankSheet(sheet);
            QPainter p(&onePass);
            toMillimetres(p);
            {
                // Has its own block so that it is gone before the painter it works on is ended.
                ObjectPainter objects(p, &cache);
                objects.paintText(o, o.rect, o.text);
            }
            // Ended by hand, since this painter would otherwise live until after the comparison.
            p.end();
            EXPECT_TRUE(onePass == plain) << c.what << ", page " << page << differences(onePass, plain);
        }
    }
}

// Every value follows from the row number and the variant alone, so runs repeat exactly while the
// two variants differ. Row 4 of variant 1 has quantity 5, price 37.5 and amount 187.5.
QVector<QVariantMap> statementRows(int n, int variant)
{
    QVector<QVariantMap> rows;
    for (int i = 0; i < n; ++i) {
        const double qty = (i + variant) % 7;
        const double price = ((i * 3 + variant) % 5) * 12.5;
        // Days stay within 1 to 28 and are valid dates. Three rows in a row share a delivery
        // number and customers come round every nine rows, so the same texts return on later pages
        // and a cache has something to reuse.
        rows << QVariantMap{
            {u"日期2"_s, u"2024-05-%1"_s.arg(1 + (i + variant) % 28, 2, 10, QLatin1Char('0'))},
            {u"送货单号"_s, u"S2024%1"_s.arg(i / 3 + variant, 6, 10, QLatin1Char('0'))},
            {u"客户名称"_s, u"客户%1号影像制作有限公司"_s.arg((i + variant) % 9)},
            {u"送货车牌"_s, u"粤B%1"_s.arg(10000 + i % 40)},
            {u"商品编号"_s, u"P%1"_s.arg((i + variant) % 50)},
            {u"规格型号"_s, variant ? u"喷绘 120×240"_s : u"写真 60×90"_s},
            {u"类别"_s, u"40cm"_s},
            {u"散数"_s, 0.0},
            {u"数量"_s, qty},
            {u"售价"_s, price},
            {u"散数单价"_s, 0.0},
            {u"金额"_s, qty * price}};
    }
    return rows;
}

// Each page painted on its own, with nothing kept from another page.
QVector<QImage> pagesAlone(const Report &report)
{
    QVector<QImage> out;
    for (const PreparedPage &page : report.pages()) {
        // The same 100 dpi must go to the sheet and to the painter's scale.
        QImage image = blankSheet(page.size, 100);
        QPainter p(&image);
        toMillimetres(p, 100);
        Report::paintPage(p, page, false);
        // The painter is still active on the image, so QImage makes a deep copy here instead of
        // sharing the pixels.
        out << image;
    }
    return out;
}

// The pages painted in order through one cache, as a PDF or a print job paints them.
QVector<QImage> pagesInOnePass(const Report &report, TextCache &cache)
{
    QVector<QImage> out;
    for (const PreparedPage &page : report.pages()) {
        QImage image = blankSheet(page.size, 100);
        QPainter p(&image);
        toMillimetres(p, 100);
        // The cache is the only difference from pagesAlone; size, dpi and hints agree, so the
        // results can be compared pixel by pixel.
        Report::paintPage(p, page, false, &cache);
        out << image;
    }
    return out;
}

TEST(PagePainting, KeptLayoutsPaintEveryPageOfAStatementAsPaintedAlone)
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/templates/dzd.fr3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const ReportTemplate t = TemplateXml::fromXml(file.readAll(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Report report;
    report.setTemplate(t);
    // A fixed moment keeps a printed date from changing between runs.
    report.setPrintDateTime(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    report.setText(u"khmc"_s, u"客户名称：华彩广告"_s);
    TextCache cache;
    // The same cache across a change of the bound data: a layout is kept by its text and font,
    // so the new rows never show an old text.
    for (int variant : {0, 1}) {
        report.bindDataset(u"dzdbdst"_s, statementRows(300, variant));
        ASSERT_TRUE(report.prepare());
        // With more than two pages, layouts kept from one page are really met again on others.
        ASSERT_GT(report.pages().size(), 2);
        const QVector<QImage> alone = pagesAlone(report);
        const QVector<QImage> onePass = pagesInOnePass(report, cache);
        // Stops here on unequal counts, because the loop below indexes both lists by the first
        // one's size.
        ASSERT_EQ(alone.size(), onePass.size());
        for (qsizetype i = 0; i < alone.size(); ++i)
            EXPECT_TRUE(alone[i] == onePass[i]) << "data " << variant << ", page " << i + 1;
    }
}

} // namespace
