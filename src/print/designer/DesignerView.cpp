/*
 * Scales the scene to physical size and turns keys and the wheel into requests. All zoom changes
 * pass through setZoom, which keeps the view transform and the scene's handle size in step. Nudges
 * and deletion are only signalled; nothing is edited here.
 */
#include "print/designer/DesignerView.h"

#include "print/designer/DesignerScene.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace velmora::print {

DesignerView::DesignerView(DesignerScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent), m_scene(scene)
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without tracking, moves arrive only while a button is held, and the scene could not update
    // its hover cursor or report the position.
    setMouseTracking(true);
    // Emits no signal, as the zoom is already 1.0, but sets the first transform and handle size.
    setZoom(1.0);
}

double DesignerView::pixelsPerMm() const
{
    // 25.4 mm make an inch: at 96 dpi and zoom 2.0 this is about 7.56.
    return m_zoom * logicalDpiX() / 25.4;
}

void DesignerView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const bool changed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    const double s = pixelsPerMm();
    setTransform(QTransform::fromScale(s, s));
    m_scene->setPixelsPerMm(s);
    if (changed)
        Q_EMIT zoomChanged(m_zoom);
}

void DesignerView::keyPressEvent(QKeyEvent *event)
{
    const double step = event->modifiers() & Qt::ShiftModifier ? BigNudgeMm : NudgeMm;
    switch (event->key()) {
    case Qt::Key_Left:
        // Returning here keeps the base class from also scrolling the view.
        Q_EMIT nudgeRequested(-step, 0);
        return;
    case Qt::Key_Right:
        Q_EMIT nudgeRequested(step, 0);
        return;
    case Qt::Key_Up:
        Q_EMIT nudgeRequested(0, -step);
        return;
    case Qt::Key_Down:
        Q_EMIT nudgeRequested(0, step);
        return;
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        return;
    default:
        break;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignerView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // The factors are reciprocal (1.25 × 0.8 = 1), so one step in and one out restore the zoom
        // unless a limit cut it off.
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        setZoom(m_zoom * factor);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

} // namespace velmora::print
