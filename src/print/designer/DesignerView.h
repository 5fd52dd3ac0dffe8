#pragma once

#include <QGraphicsView>

namespace velmora::print {

class DesignerScene;

// Shows the designer scene at a zoom where 100 % is true size on the screen. Arrow keys nudge
// the selection (0.5 mm; with Shift 5 mm), Delete removes it, Ctrl+wheel zooms.
class DesignerView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit DesignerView(DesignerScene *scene, QWidget *parent = nullptr);

    static constexpr double NudgeMm = 0.5;
    static constexpr double BigNudgeMm = 5.0;
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 8.0;

    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0 = 100 %
    double pixelsPerMm() const;

  Q_SIGNALS:
    void nudgeRequested(double dxMm, double dyMm);
    void deleteRequested();
    void zoomChanged(double zoom);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

  private:
    DesignerScene *m_scene;
    double m_zoom = 1.0;
};

} // namespace velmora::print
