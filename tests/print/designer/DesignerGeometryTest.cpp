// Where the designer draws bands, and how handles resize objects: pure geometry.
#include "print/designer/DesignerScene.h"
#include "print/designer/ObjectItem.h"

#include <gtest/gtest.h>

using namespace velmora::print;

namespace {

Band band(BandKind kind, double height)
{
    Band b;
    b.kind = kind;
    b.height = height;
    return b;
}

ReportPage page(QVector<Band> bands, double sheetHeight = 100)
{
    ReportPage p;
    p.paper = PaperSize::Custom;
    p.customSize = {200, sheetHeight};
    p.margins = {5, 10, 5, 10};
    p.bands = std::move(bands);
    return p;
}

} // namespace

TEST(DesignerGeometry, BandsStackAsOnTheFirstPrintedPage)
{
    // Model order deliberately scrambled: footer first, data before title.
    const ReportPage p =
        page({band(BandKind::PageFooter, 8), band(BandKind::MasterData, 6), band(BandKind::ReportTitle, 20),
              band(BandKind::PageHeader, 5), band(BandKind::ReportSummary, 12)});
    const QVector<QRectF> r = DesignerScene::bandRects(p);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[2], QRectF(5, 10, 190, 20)); // title at the top margin
    EXPECT_EQ(r[3], QRectF(5, 30, 190, 5));  // then the page header
    EXPECT_EQ(r[1], QRectF(5, 35, 190, 6));  // data
    EXPECT_EQ(r[4], QRectF(5, 41, 190, 12)); // summary
    EXPECT_EQ(r[0], QRectF(5, 82, 190, 8));  // footer on the bottom margin: 100 - 10 - 8
}

TEST(DesignerGeometry, FooterMovesBelowBandsThatReachTheBottom)
{
    const ReportPage p = page({band(BandKind::ReportTitle, 75), band(BandKind::PageFooter, 8)});
    const QVector<QRectF> r = DesignerScene::bandRects(p);
    EXPECT_EQ(r[1].top(), 85); // not 82, which would hide the title's last millimetres
}

TEST(DesignerGeometry, HandlesResize)
{
    const QRectF r(10, 10, 20, 6);
    struct Case {
        ObjectItem::Handle handle;
        QPointF delta;
        QRectF expected;
    };
    const Case cases[] = {
        {ObjectItem::BottomRight, {5, 2}, QRectF(10, 10, 25, 8)},
        {ObjectItem::TopLeft, {2, 1}, QRectF(12, 11, 18, 5)},
        {ObjectItem::Right, {-3, 7}, QRectF(10, 10, 17, 6)}, // side handles move one edge
        {ObjectItem::Top, {4, -2}, QRectF(10, 8, 20, 8)},
        {ObjectItem::Left, {25, 0}, QRectF(30, 10, 5, 6)},        // past the other edge: flipped
        {ObjectItem::LineEnd, {-30, 4}, QRectF(10, 10, -10, 10)}, // lines keep their direction
        {ObjectItem::LineStart, {0, 6}, QRectF(10, 16, 20, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectItem::resized(r, c.handle, c.delta), c.expected) << int(c.handle);
}
