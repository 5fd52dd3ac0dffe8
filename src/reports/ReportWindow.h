#pragma once

#include "office/WorkbookExport.h"
#include "reports/ReportControls.h"
#include "reports/ReportLookups.h"
#include "reports/ResultSource.h"
#include "reports/WindowWork.h"

#include <QDialog>
#include <QPushButton>
#include <optional>

class QCheckBox;
class QLineEdit;
class QSplitter;
class QToolButton;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
class FilterField;
class PagedRowModel;
} // namespace velmora::ui

namespace velmora::reports {

class ReportChart;
struct StatementLayout;

// What the report windows share: the filter panel, the result grid read a page at a time with
// the footer sums over the whole result, the chart beside it with its check box, and the reading,
// printing and exporting of a result. The reading is done on a connection of the window's own
// while the window shows that it is busy; one cancelled (取消, Esc) leaves the grid as it was.
class ReportWindow : public QDialog {
    Q_OBJECT
  public:
    // The rows a page of the grid holds.
    static constexpr int PageRows = 1000;

    ~ReportWindow() override;

    // Where and how exports are written and opened (tests keep them in a scratch folder).
    void setExportOptions(const office::ExportOptions &options) { m_exportOptions = options; }

    ReportChart *chart() const { return m_chart; }
    // The result grid's pager.
    ui::PagedRowModel *pages() const;
    // The filter field behind a box and its drop-down, by the box's name.
    ui::FilterField *filterField(const QString &editName) const;

    QCheckBox *chartChk = nullptr; // 显示图表

  protected:
    // The database must outlive the window.
    ReportWindow(data::Database &db, QWidget *parent);

    // Names the window and gives it its caption and size; modal. A maximised window keeps
    // `size` for when it is restored.
    void setUp(const QString &name, const QString &title, const QSize &size, bool maximised);

    // The shared widgets, each made when the window asks for it: the focus follows the order
    // they are made in. The panel of the filter boxes ("filterPanel"), laid out by m_filters with
    // name boxes at least nameWidth pixels wide.
    QWidget *makeFilterPanel(int nameWidth);
    // A date box at (row, col) of the panel, its drop-down a calendar.
    void placeDate(int row, int col, const QString &editName, const QString &buttonName, const QString &label,
                   QLineEdit *&edit, QToolButton *&button);
    // A name box at (row, col) of the panel, its drop-down offering the values of `lookup`.
    void placeList(int row, int col, const QString &editName, const QString &buttonName, const QString &label,
                   QLineEdit *&edit, QToolButton *&button, Lookup lookup);
    // A command button whose click runs `slot` of the window.
    template <typename Window>
    QPushButton *command(const QString &name, const QString &caption, void (Window::*slot)())
    {
        QPushButton *button = makeCommand(name, caption);
        connect(button, &QPushButton::clicked, static_cast<Window *>(this), slot);
        return button;
    }
    // chartChk, checked; toggling it runs updateChart.
    void makeChartCheck();
    // The result grid over `columns`: read-only, whole rows selected, PageRows rows a page.
    ui::DataGrid *makeGrid(const QString &name, const QString &accessibleName,
                           const QVector<ReportColumn> &columns);
    // The grid with the chart beside it, or below it in a narrow window ("resultSplit").
    QSplitter *makeResultSplit();

    // The pickers of the two date boxes open on today minus 30 days and today; the boxes stay as
    // they are.
    void resetPickers(const QString &fromEdit, const QString &toEdit);

    // The first page of a result and its sums, read on the window's connection while the window
    // shows `text`, with what `alongside` reads there with them (given the first page). `check`
    // refuses before anything is read. A refusal is shown and leaves everything as it was; a
    // database failure is shown, then `failed` runs. Nothing when refused, failed or cancelled.
    struct FirstPage {
        QVector<QVariantMap> rows;
        ReportSums sums;
    };
    std::optional<FirstPage>
    readFirst(const QString &text, const std::function<void()> &check, const ResultSource &source,
              const std::function<void(data::Database &db, const QVector<QVariantMap> &rows)> &alongside,
              const std::function<void()> &failed);
    // Shows what readFirst read: the next pages are read from `source` on the window's connection
    // as the grid is scrolled; the chart is worked out again.
    void showResult(const ResultSource &source, FirstPage first);
    // No result: the grid and its sums emptied, the chart emptied and not read again (the failure
    // that led here has been said).
    void clearResult();

    // Follows the result or the check box (showResult and chartChk call it).
    virtual void updateChart() = 0;
    // The chart is shown when `shown`; true when its figures are to be worked out now: it is
    // shown and the result changed since they were (a hidden chart costs no second pass).
    bool chartDue(bool shown);
    // Reads the chart's figures with `job` on the window's connection; false, the chart emptied,
    // when that failed (shown) or was cancelled.
    bool readChart(const std::function<void(data::Database &db)> &job);

    // Previews the statement of every row of `source`; a failure is shown.
    void previewStatement(const QString &templatesDir, const StatementLayout &layout,
                          const ResultSource &source);
    // Exports the grid's shown columns for every row of `source` (empty: the title alone).
    void exportResult(const QString &title, const ResultSource &source);

    data::Database &m_db;
    WindowWork m_work;
    controls::FilterPanel m_filters;
    ReportChart *m_chart = nullptr;

  private:
    QPushButton *makeCommand(const QString &name, const QString &caption);

    ui::DataGrid *m_grid = nullptr;
    QVector<ReportColumn> m_columns;
    office::ExportOptions m_exportOptions;
    bool m_chartStale = false;
};

} // namespace velmora::reports
