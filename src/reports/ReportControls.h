#pragma once

#include "reports/ReportTypes.h"
#include "ui/ColumnSpec.h"
#include "ui/FilterFields.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>

class QGridLayout;
class QSplitter;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace velmora::ui {
class DataGrid;
}

// The pieces the report windows build alike: their buttons, filter boxes with drop-downs,
// grid columns and footer sums.
namespace velmora::reports::controls {

// The layout every report window shares: the filter widgets stacked at the top, then a row of
// the commands with the close button at its right end, then the body (grid, or grid and
// chart) taking the rest of the height.
void layOutWindow(QWidget *window, const QList<QWidget *> &top, const QList<QWidget *> &commands,
                  QWidget *close, QWidget *body);

// The grid of a report window: its columns fit the window's width, the text columns giving way,
// so the money columns and their sums are in view at 1024 × 768.
void fitToWindow(ui::DataGrid *grid);
// The chart of a report window stands beside the grid when the window is wide, and below it
// when it is narrower than WideWindow, so that the grid keeps the window's whole width.
void placeChart(QWidget *window, QSplitter *split);
inline constexpr int WideWindow = 1400;

// A list drop-down filled by `values` when it opens and the list is stale (every list starts
// stale, and FilterPanel::markListsStale makes them so again). A failure is shown through
// ui::Dialogs and leaves the list as it was, still stale.
void fillOnDemand(ui::FilterField *field, QWidget *window, std::function<QStringList()> values);

// The filter boxes of a report window: label and box pairs on a grid, each label right-aligned
// before its box and leading the focus to it (its accelerator). Keeps the boxes for lookup by
// name. The panel's widgets belong to `panel`.
class FilterPanel {
  public:
    FilterPanel() = default;
    // Lays the pairs out on `panel`; name boxes are at least nameWidth pixels wide.
    void build(QWidget *panel, int nameWidth);
    // A box at (row, col) of the pairs: named editName (returned in edit), its drop-down button
    // buttonName (returned in button). A date box is typed with the input method off; a list
    // box keeps it on for Chinese names.
    ui::FilterField *place(int row, int col, bool date, const QString &editName, const QString &buttonName,
                           const QString &label, QLineEdit *&edit, QToolButton *&button);
    // Lets the last column take the spare width; call after the last place.
    void finish();
    // The box named editName, or nullptr.
    ui::FilterField *field(const QString &editName) const;
    // Every list drop-down is read again when it next opens (at each opening of the window,
    // so it offers what was saved meanwhile).
    void markListsStale() const;

  private:
    QWidget *m_panel = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_nameWidth = 150;
    int m_columns = 0;
    ui::FilterFields m_fields;
};

// Grid columns for the report's columns. The footer sums are shown as texts, since they
// come from the service over the whole result, not from the rows read so far.
QVector<ui::ColumnSpec> gridColumns(const QVector<ReportColumn> &columns);
// Writes the service's sums into the footer of the sum columns (empty when absent).
void showSums(ui::DataGrid *grid, const QVector<ReportColumn> &columns, const ReportSums &sums);
// The columns the grid shows now, in grid order, with their shown titles: what an export
// writes.
QVector<ReportColumn> shownColumns(const ui::DataGrid *grid, const QVector<ReportColumn> &columns);

} // namespace velmora::reports::controls
