#pragma once

#include <QGraphicsItem>
#include <QString>

namespace velmora::print {

// A band of the designer's page: a tinted strip the width of the printable area, with a tab
// left of the sheet naming its kind and its name (or data set), so the label never covers
// the band's content and still shows on pages without margins. Its objects are separate
// items; the strip paints no report content.
class BandItem : public QGraphicsItem {
  public:
    // `rect` in scene millimetres; the sheet's left edge is at x = 0.
    BandItem(int bandIndex, const QRectF &rect, const QString &kind, const QString &detail, bool bandVisible);

    static constexpr double LabelWidthMm = 24.0;

    int bandIndex() const { return m_index; }
    const QRectF &stripRect() const { return m_rect; }
    // The tab left of the sheet, in scene millimetres.
    QRectF labelRect() const;

    void setSelectedState(bool selected);
    bool selectedState() const { return m_selected; }
    // Shows a new height while the bottom edge is dragged.
    void setPreviewHeight(double heightMm);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  private:
    int m_index;
    QRectF m_rect;
    QString m_kind;
    QString m_detail;
    bool m_bandVisible;
    bool m_selected = false;
};

} // namespace velmora::print
