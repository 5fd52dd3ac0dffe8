#pragma once

#include "print/ReportTemplate.h"
#include "print/designer/DesignerSelection.h"

#include <QGraphicsItem>
#include <QVector>

namespace velmora::print {

// One report object in the designer. It paints through the report renderer (design mode), so
// the designer shows the same pixels as preview and print, and adds the selection outline and
// the resize handles on top. The item sits at its band's origin; the object's own rectangle is
// band-relative, as in the model.
class ObjectItem : public QGraphicsItem {
  public:
    enum Handle {
        NoHandle = -1,
        TopLeft,
        Top,
        TopRight,
        Right,
        BottomRight,
        Bottom,
        BottomLeft,
        Left,
        LineStart,
        LineEnd // the two ends of a line object
    };

    ObjectItem(ObjectRef ref, const ReportObject &object, QPointF bandOrigin);

    const ObjectRef &ref() const { return m_ref; }
    const ReportObject &object() const { return m_object; }
    QPointF bandOrigin() const { return m_bandOrigin; }

    // Shows a moved or resized rectangle while the mouse drags (band-relative mm).
    void setPreviewRect(const QRectF &rect);

    void setSelectedState(bool selected, bool withHandles);
    bool selectedState() const { return m_selected; }
    // Handle size in scene millimetres, so handles keep their size on screen at any zoom.
    void setHandleSize(double mm);

    // The handle under a scene point, or NoHandle. Only when the handles are shown.
    Handle handleAt(const QPointF &scenePos) const;
    // The object's rectangle after dragging `handle` by `delta` (mm). A line keeps its
    // direction; other objects come out normalised (dragging past the opposite edge flips).
    static QRectF resized(const QRectF &rect, Handle handle, QPointF delta);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  private:
    QVector<QPointF> handlePoints() const; // item coordinates, indexed like Handle (lines: 2)
    QRectF outline() const;

    ObjectRef m_ref;
    ReportObject m_object;
    QPointF m_bandOrigin;
    bool m_selected = false;
    bool m_handles = false;
    double m_handleMm = 1.5;
};

} // namespace velmora::print
