/*
 * Paints the picture afresh on each paint event, back to front: the light field, the dark band,
 * the film strip, the lens and then the two lines of text. Widths follow the widget, while the
 * band, lens and text keep fixed pixel sizes at the top left.
 */
#include "app/LoginBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

LoginBackground::LoginBackground(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"bgimage"_s);
    setAccessibleName(u"背景图片"_s);
    // Qt then skips clearing the widget before painting, which relies on paintEvent() filling the
    // whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LoginBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    const QRectF band(0, 0, all.width(), BandHeight);

    // Light field for the form.
    QLinearGradient field(0, BandHeight, 0, all.height());
    field.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    field.setColorAt(1, QColor(0xdd, 0xe6, 0xf1));
    p.fillRect(all, field);

    // Dark band: deep blue into ink, like a darkroom.
    QLinearGradient dark(0, 0, all.width(), BandHeight);
    dark.setColorAt(0, QColor(0x12, 0x2a, 0x4c));
    dark.setColorAt(1, QColor(0x1f, 0x4e, 0x79));
    p.fillRect(band, dark);

    // A thin film strip along the band's lower edge.
    const qreal stripTop = BandHeight - 14;
    p.fillRect(QRectF(0, stripTop, all.width(), 14), QColor(0x0b, 0x17, 0x29));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe9, 0xc4, 0x6a, 170));
    // Holes 9 pixels wide start at x = 6, 24, 42 and so on, leaving gaps of 9; the last may be cut
    // by the right edge.
    for (qreal x = 6; x < all.width(); x += 18)
        p.drawRoundedRect(QRectF(x, stripTop + 4, 9, 6), 1.5, 1.5);

    // Lens aperture: six blades around a glowing centre.
    const QPointF c(58, 48);
    const qreal r = 32;
    QRadialGradient glow(c, r);
    glow.setColorAt(0, QColor(0xff, 0xe2, 0x9a));
    glow.setColorAt(0.45, QColor(0xe9, 0xa4, 0x3a));
    glow.setColorAt(1, QColor(0x9c, 0x4d, 0x1c));
    p.setBrush(glow);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(0x12, 0x2a, 0x4c, 200), 2.2));
    for (int i = 0; i < 6; ++i) {
        // Each blade runs from the rim to a point 100 degrees further round at 0.42 of the radius.
        // For i = 0 that is from (90, 48) to about (55.7, 61.2), as y grows downwards.
        const qreal a = qDegreesToRadians(60.0 * i);
        const QPointF outer = c + QPointF(std::cos(a), std::sin(a)) * r;
        const qreal b = a + qDegreesToRadians(100.0);
        const QPointF inner = c + QPointF(std::cos(b), std::sin(b)) * (r * 0.42);
        p.drawLine(outer, inner);
    }
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 210), 2));
    // Without clearing the brush, this second circle would be filled with the glow and cover the
    // blades.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);

    // Product name.
    QFont title = font();
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(104, 18, all.width() - 110, 34), Qt::AlignLeft | Qt::AlignVCenter,
               u"Velmora 影像制作管理软件"_s);
    QFont sub = font();
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(0xc9, 0xd8, 0xea));
    p.drawText(QRectF(106, 54, all.width() - 110, 22), Qt::AlignLeft | Qt::AlignVCenter,
               u"出片 · 制作 · 设计 · 送货"_s);
}

} // namespace velmora::app
