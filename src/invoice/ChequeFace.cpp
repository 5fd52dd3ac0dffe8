/*
 * Draws an empty cheque with its stub in millimetres and tells where each named entry lies on it.
 * The table in places() serves both uses: paintEvent takes the lines under the entries from it,
 * and place() scales the same rectangles to pixels for child widgets. Captions, frames and digit
 * boxes have coordinates of their own, so moving an entry means adjusting those by hand.
 */
#include "invoice/ChequeFace.h"

#include <QPainter>
#include <QPen>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// The rectangle is in form millimetres, but the text size is in points and is converted when
// painted.
struct Caption {
    QRectF mm;
    QString text;
    double pt;
    Qt::Alignment align;
};

const QColor Ink(0x1e, 0x4f, 0x7a); // the blue of the printed form

// Each value is x, y, width and height from the form's top left corner. Apart from sbb and zpdate,
// the names are those for which Cheques::objectTexts supplies texts, so a renamed entry must
// change in both.
const QHash<QString, QRectF> &places()
{
    static const QHash<QString, QRectF> p{
        // stub
        {u"cgyx"_s, {3, 10, 45, 6}},
        {u"fjxx1"_s, {3, 21, 45, 5}},
        {u"fjxx2"_s, {3, 26.5, 45, 5}},
        {u"fjxx3"_s, {3, 32, 45, 5}},
        {u"yyx"_s, {16, 39, 11, 5}},
        {u"mmx"_s, {30, 39, 7, 5}},
        {u"ddx"_s, {40, 39, 7, 5}},
        {u"cskr"_s, {15, 46, 33, 5}},
        {u"cje"_s, {15, 52, 33, 5}},
        {u"cyt"_s, {15, 58, 33, 5}},
        {u"zg"_s, {14, 70, 13, 5}},
        {u"hj"_s, {34, 70, 14, 5}},
        // cheque
        {u"yxmc"_s, {58, 3, 80, 7}},
        {u"yyd"_s, {76, 12, 17, 5}},
        {u"mmd"_s, {96, 12, 11, 5}},
        {u"ddd"_s, {110, 12, 12, 5}},
        {u"zpdate"_s, {125, 12, 5, 5}},
        {u"fkh"_s, {148, 12, 30, 5}},
        {u"skr"_s, {67, 18, 63, 5}},
        {u"cprzh"_s, {148, 18, 30, 5}},
        {u"sbb"_s, {54.5, 25.5, 12.5, 5.5}},
        {u"jedx"_s, {67, 25, 51, 12}},
        {u"jexx"_s, {118, 29.5, 60, 7.5}},
        {u"yt"_s, {65, 39, 55, 5}},
        {u"mm"_s, {131, 39, 47, 5}},
    };
    return p;
}

// Captions fill the gaps between entries: 年 on the stub spans 27 to 30 mm, exactly between the end
// of yyx and the start of mmx.
const QVector<Caption> &captions()
{
    const Qt::Alignment l = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment c = Qt::AlignCenter;
    static const QVector<Caption> cs{
        {{3, 3, 45, 6}, u"银行支票存根"_s, 11, c},
        {{3, 17, 20, 4}, u"附加信息"_s, 8, l},
        {{3, 39, 13, 5}, u"出票日期"_s, 8, l},
        {{27, 39, 3, 5}, u"年"_s, 8, l},
        {{37, 39, 3, 5}, u"月"_s, 8, l},
        {{47, 39, 3, 5}, u"日"_s, 8, l},
        {{3, 46, 12, 5}, u"收款人："_s, 8, l},
        {{3, 52, 12, 5}, u"金　额："_s, 8, l},
        {{3, 58, 12, 5}, u"用　途："_s, 8, l},
        {{3, 70, 11, 5}, u"单位主管"_s, 7, l},
        {{27, 70, 7, 5}, u"会计"_s, 7, l},
        {{138, 3, 20, 7}, u"支　票"_s, 14, l},
        {{54, 12, 22, 5}, u"出票日期(大写)"_s, 8, l},
        {{93, 12, 3, 5}, u"年"_s, 8, l},
        {{107, 12, 3, 5}, u"月"_s, 8, l},
        {{122, 12, 3, 5}, u"日"_s, 8, l},
        {{131, 12, 17, 5}, u"付款行名称："_s, 8, l},
        {{54, 18, 13, 5}, u"收款人："_s, 8, l},
        {{131, 18, 17, 5}, u"出票人账号："_s, 8, l},
        {{54, 25, 13, 6}, u"人民币"_s, 8, c},
        {{54, 31, 13, 6}, u"(大写)"_s, 8, c},
        {{54, 39, 11, 5}, u"用途："_s, 8, l},
        {{122, 39, 9, 5}, u"密码："_s, 8, l},
        {{54, 46, 60, 5}, u"上列款项请从"_s, 8, l},
        {{54, 51, 60, 5}, u"我账户内支付"_s, 8, l},
        {{54, 62, 40, 5}, u"出票人签章"_s, 8, l},
        {{140, 62, 16, 5}, u"复核"_s, 8, l},
        {{160, 62, 16, 5}, u"记账"_s, 8, l},
    };
    return cs;
}

} // namespace

ChequeFace::ChequeFace(double pixelsPerMm, QWidget *parent) : QWidget(parent), m_scale(pixelsPerMm)
{
    setObjectName(u"chequeFace"_s);
    // One pixel more than the scaled form in each direction: at 4 pixels per mm the widget is 721
    // by 321.
    setFixedSize(int(WidthMm * m_scale + 1), int(HeightMm * m_scale + 1));
    // Qt then does not clear the background, so paintEvent must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF ChequeFace::placeMm(const QString &name)
{
    return places().value(name);
}

// Rounds to whole pixels: at 4 pixels per mm, skr at (67, 18) sized 63 by 5 becomes (268, 72)
// sized 252 by 20.
QRect ChequeFace::place(const QString &name) const
{
    const QRectF r = placeMm(name);
    return QRectF(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale).toRect();
}

// The geometry is relative to this widget, so the child must have it as parent to land on the
// form. An unknown name gives the child an empty rectangle.
void ChequeFace::lay(QWidget *child, const QString &name) const
{
    child->setGeometry(place(name));
}

void ChequeFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filled before scaling, because rect() is in pixels.
    p.fillRect(rect(), QColor(0xf4, 0xf8, 0xfb));
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(m_scale, m_scale); // millimetres from here on
    // Pen widths are scaled too, so this line is 0.3 mm thick at each widget size.
    QPen pen(Ink, 0.3);
    p.setPen(pen);
    p.drawRect(QRectF(0.5, 0.5, WidthMm - 1, HeightMm - 1));
    QPen dashed(Ink, 0.3, Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(QPointF(PerforationMm, 1), QPointF(PerforationMm, HeightMm - 1));
    p.setPen(pen);
    // the lines under the stub's entries and the cheque's boxes
    for (const QString &n : {u"cgyx"_s, u"fjxx1"_s, u"fjxx2"_s, u"fjxx3"_s, u"cskr"_s, u"cje"_s, u"cyt"_s,
                             u"yxmc"_s, u"skr"_s, u"yt"_s, u"mm"_s, u"fkh"_s, u"cprzh"_s})
        p.drawLine(placeMm(n).bottomLeft(), placeMm(n).bottomRight());
    p.drawRect(QRectF(53, 11, 125, 26));
    p.drawLine(QPointF(53, 17), QPointF(178, 17));
    p.drawLine(QPointF(53, 24), QPointF(178, 24));
    p.drawLine(QPointF(130, 11), QPointF(130, 24));
    p.drawLine(QPointF(67, 24), QPointF(67, 37));
    // digit boxes with their units
    const double top = 25, head = 29.5, bottom = 37;
    // Needs one character for each of the DigitCells boxes, as the loop below indexes it by box.
    static const QString units = u"亿仟佰拾万仟佰拾元角分"_s;
    p.drawLine(QPointF(DigitsLeftMm, top), QPointF(DigitsLeftMm, bottom));
    p.drawLine(QPointF(DigitsLeftMm, head), QPointF(178, head));
    QFont font = p.font();
    font.setPointSizeF(6);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The boxes start at 123 mm, and eleven of 5 mm end at 178, the right edge of the frame. With
    // the symbol's 5 mm before them they span the 60 mm of jexx, which matches the twelve cells
    // ChequeAmountEdit draws.
    for (int i = 0; i < DigitCells; ++i) {
        const double x = DigitsLeftMm + i * DigitCellMm;
        if (i > 0)
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
        QFont f = font;
        f.setPixelSize(3); // mm
        p.setFont(f);
        p.drawText(QRectF(x, top, DigitCellMm, head - top), Qt::AlignCenter, QString(units.at(i)));
    }
    for (const Caption &c : captions()) {
        QFont f = font;
        // Under the scaled painter one font pixel is one millimetre. 8 pt gives 2.82 + 0.5, cut to
        // 3, and 14 pt gives 5; the lower bound of 1 keeps the size valid for Qt.
        f.setPixelSize(qMax(1, int(c.pt * 0.3528 + 0.5))); // points to mm
        p.setFont(f);
        p.drawText(c.mm, int(c.align), c.text);
    }
}

} // namespace velmora::invoice
