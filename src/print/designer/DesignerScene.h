#pragma once

#include "print/ReportTemplate.h"
#include "print/designer/DesignerSelection.h"
#include "print/designer/ObjectItem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QVector>

namespace velmora::print {

class BandItem;

// The designer's drawing: one page of a template, to scale. Scene units are millimetres from
// the sheet's top-left corner. The scene owns the mouse: it selects, drags and resizes, and
// reports finished gestures as signals; it never changes the template itself. The designer
// turns each signal into one undoable edit and rebuilds the scene from the edited template.
class DesignerScene : public QGraphicsScene {
    Q_OBJECT
  public:
    explicit DesignerScene(QObject *parent = nullptr);

    // Rebuilds every item from the page. `background` is the picture to show behind the page
    // (the page's own, or one loaded from its background file).
    void setPage(const ReportPage &page, const QImage &background);

    // Where each band of a page is drawn (scene mm), in the page's band order. Bands stack in
    // the order a first printed page shows them (title, header, data, summary) from the top
    // margin; page footers sit on the bottom margin when there is room, as printed.
    static QVector<QRectF> bandRects(const ReportPage &page);
    QRectF bandRect(int band) const;

    QList<ObjectRef> selectedObjects() const { return m_selectedObjects; }
    int selectedBand() const { return m_selectedBand; }
    void setSelection(const QList<ObjectRef> &objects, int band);

    ObjectItem *objectItem(const ObjectRef &ref) const;
    BandItem *bandItem(int band) const;
    // Scene point at the centre of an object, for tests and for placing things.
    QPointF objectCenter(const ObjectRef &ref) const;

    // Pixels per scene millimetre of the view, so handles keep their size on screen.
    void setPixelsPerMm(double pixels);
    double handleSizeMm() const;

    // Movements and sizes from the mouse are rounded to this step (mm).
    static constexpr double MouseStepMm = 0.1;

  Q_SIGNALS:
    void selectionEdited(); // the user changed the selection with the mouse
    void objectsMoved(const QList<ObjectRef> &objects, QPointF deltaMm);
    void objectResized(ObjectRef object, QRectF rectMm); // band-relative
    void bandResized(int band, double heightMm);
    void cursorMoved(QPointF sceneMm);

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

  private:
    enum class Gesture { None, Move, Resize, BandResize };

    ObjectItem *objectAt(const QPointF &scenePos) const;
    int bandAt(const QPointF &scenePos) const;
    bool nearBandBottom(int band, const QPointF &scenePos) const;
    void applySelectionToItems();
    void updateCursor(const QPointF &scenePos);
    static double roundStep(double value);

    QVector<BandItem *> m_bandItems;
    QVector<QVector<ObjectItem *>> m_objectItems; // [band][index]
    QVector<QRectF> m_bandRects;
    QList<ObjectRef> m_selectedObjects;
    int m_selectedBand = -1;
    double m_pixelsPerMm = 96.0 / 25.4;

    Gesture m_gesture = Gesture::None;
    QPointF m_pressScene;
    QPoint m_pressScreen;
    bool m_dragStarted = false;
    ObjectItem::Handle m_handle = ObjectItem::NoHandle;
    QRectF m_startRect;
    QPointF m_delta;
};

} // namespace velmora::print
