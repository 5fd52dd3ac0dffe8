#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace velmora::invoice {

// A blank bank cheque with its stub, drawn to scale (180 × 80 mm: the stub on the left, the
// cheque on the right of the perforation), for the cheque window to lay its edits over.
// The same geometry places the objects of the shipped cheque templates.
class ChequeFace : public QWidget {
    Q_OBJECT
  public:
    static constexpr double WidthMm = 180;
    static constexpr double HeightMm = 80;
    static constexpr double PerforationMm = 50;
    // The digit boxes from 亿 to 分 and the cell of the currency symbol before them.
    static constexpr double DigitsLeftMm = 123;
    static constexpr double DigitCellMm = 5;
    static constexpr int DigitCells = 11;

    // pixelsPerMm sets the drawn size (fixed).
    explicit ChequeFace(double pixelsPerMm, QWidget *parent = nullptr);

    // Where the edit or object of that name lies on the form, in mm; a null rectangle for an
    // unknown name. Names as the templates use them (skr for the payee of the cheque).
    static QRectF placeMm(const QString &name);
    // The same in this widget's pixels.
    QRect place(const QString &name) const;
    // Puts a child widget on the place of `name`.
    void lay(QWidget *child, const QString &name) const;

    double pixelsPerMm() const { return m_scale; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    double m_scale;
};

} // namespace velmora::invoice
