#pragma once

#include <QWidget>
#include <functional>

class QTableView;

namespace velmora::ui {

// The footer row under a grid: one cell per shown column, lined up with the
// column titles and following the grid's horizontal scrolling.
class GridFooter : public QWidget {
    Q_OBJECT
  public:
    struct Cell {
        QString text;
        QColor colour;
        Qt::Alignment align;
        bool number = false; // never cut: shown as "###" when the column is too narrow
    };
    // Pixels between a cell's edges and its text, left and right together.
    static constexpr int TextMargins = 7;
    using CellProvider = std::function<Cell(int column)>;

    GridFooter(QTableView *view, CellProvider cells, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QTableView *m_view;
    CellProvider m_cells;
};

} // namespace velmora::ui
