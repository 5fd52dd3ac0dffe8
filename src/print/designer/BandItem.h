#pragma once

#include <QGraphicsItem>
#include <QString>

namespace velmora::print {

// A band of the designer's page: a tinted strip the width of the printable area, labelled with
// its kind and name. Its objects are separate items; the strip paints no report content.
class BandItem : public QGraphicsItem {
public:
    // `rect` in scene millimetres.
    BandItem(int bandIndex, const QRectF &rect, const QString &label, bool bandVisible);

    int bandIndex() const { return m_index; }
    const QRectF &stripRect() const { return m_rect; }

    void setSelectedState(bool selected);
    bool selectedState() const { return m_selected; }
    // Shows a new height while the bottom edge is dragged.
    void setPreviewHeight(double heightMm);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int m_index;
    QRectF m_rect;
    QString m_label;
    bool m_bandVisible;
    bool m_selected = false;
};

} // namespace velmora::print
