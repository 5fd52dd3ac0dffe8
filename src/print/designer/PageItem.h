#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>

namespace velmora::print {

// The sheet of paper in the designer: white, to scale (scene units are millimetres), with its
// margins dashed and the non-printing background picture drawn through the report renderer.
class PageItem : public QGraphicsItem {
  public:
    PageItem(const QSizeF &sheetMm, const QMarginsF &marginsMm, const QImage &background);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  private:
    QSizeF m_sheet;
    QMarginsF m_margins;
    QImage m_background;
};

} // namespace velmora::print
