/*
 * Carries a report window from its filter boxes to a paged grid, a chart, a print preview and an
 * export. A window first builds its widgets, the filter panel before its boxes and the grid before
 * the split; a query then goes through readFirst, whose page and sums are handed to showResult.
 * Most reading goes through m_work, which passes each job the connection to read on. m_chartStale
 * links result and chart: showResult sets it, and chartDue clears it once the figures are to be
 * read.
 */
#include "reports/ReportWindow.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "reports/ReportChart.h"
#include "reports/StatementPrint.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"
#include "ui/PagedRowModel.h"

#include <QCheckBox>
#include <QDate>
#include <QSplitter>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

ReportWindow::ReportWindow(data::Database &db, QWidget *parent) : QDialog(parent), m_db(db), m_work(db, this)
{
}

// Done in the destructor's body, while this class's members are still alive: Qt's base classes
// delete the remaining child widgets only after those members are gone.
ReportWindow::~ReportWindow()
{
    ui::detachChildren(this);
}

// Usable only after makeGrid: until then m_grid is null.
ui::PagedRowModel *ReportWindow::pages() const
{
    return m_grid->model();
}

ui::FilterField *ReportWindow::filterField(const QString &editName) const
{
    return m_filters.field(editName);
}

void ReportWindow::setUp(const QString &name, const QString &title, const QSize &size, bool maximised)
{
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    if (maximised)
        setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(size);
    if (maximised)
        setWindowState(Qt::WindowMaximized);
}

QPushButton *ReportWindow::makeCommand(const QString &name, const QString &caption)
{
    return ui::makeButton(name, caption, this);
}

// Comes before placeDate and placeList, which put their boxes into the layout m_filters builds
// here. The fixed vertical policy leaves spare window height to the other widgets.
QWidget *ReportWindow::makeFilterPanel(int nameWidth)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"filterPanel"_s);
    panel->setAccessibleName(u"查询条件"_s);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_filters.build(panel, nameWidth);
    return panel;
}

void ReportWindow::placeDate(int row, int col, const QString &editName, const QString &buttonName,
                             const QString &label, QLineEdit *&edit, QToolButton *&button)
{
    m_filters.place(row, col, true, editName, buttonName, label, edit, button);
}

void ReportWindow::placeList(int row, int col, const QString &editName, const QString &buttonName,
                             const QString &label, QLineEdit *&edit, QToolButton *&button, Lookup lookup)
{
    ui::FilterField *field = m_filters.place(row, col, false, editName, buttonName, label, edit, button);
    data::Database &db = m_db;
    // The lookup is not run here but handed over as a callback. It holds the database by
    // reference, which is why the database has to outlive the window.
    controls::fillOnDemand(field, this, [&db, lookup] { return lookupValues(db, lookup); });
}

void ReportWindow::makeChartCheck()
{
    chartChk = new QCheckBox(u"显示图表"_s, this);
    chartChk->setObjectName(u"chartChk"_s);
    chartChk->setAccessibleName(u"显示图表"_s);
    // Checked before the signal is connected, so this first change does not call updateChart while
    // the window is still being built.
    chartChk->setChecked(true);
    connect(chartChk, &QCheckBox::toggled, this, [this] { updateChart(); });
}

// The columns are kept because showResult, clearResult and exportResult need them again to fill
// the footer and to choose what is exported. The page size set on the model is the one readFirst
// uses for the first page.
ui::DataGrid *ReportWindow::makeGrid(const QString &name, const QString &accessibleName,
                                     const QVector<ReportColumn> &columns)
{
    m_columns = columns;
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(name);
    m_grid->setAccessibleName(accessibleName);
    m_grid->setColumns(controls::gridColumns(columns));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setRowHeight(20);
    controls::fitToWindow(m_grid);
    m_grid->model()->setPageSize(PageRows);
    return m_grid;
}

// Needs the grid from makeGrid. The chart starts hidden; chartDue decides later whether it shows.
QSplitter *ReportWindow::makeResultSplit()
{
    m_chart = new ReportChart(this);
    m_chart->hide();
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"resultSplit"_s);
    split->setChildrenCollapsible(false);
    split->addWidget(m_grid);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    controls::placeChart(this, split);
    return split;
}

// Both names must belong to boxes already placed, as the fields found are used without a test.
void ReportWindow::resetPickers(const QString &fromEdit, const QString &toEdit)
{
    const QDate today = QDate::currentDate();
    filterField(fromEdit)->setCalendarDate(today.addDays(-30));
    filterField(toEdit)->setCalendarDate(today);
}

std::optional<ReportWindow::FirstPage>
ReportWindow::readFirst(const QString &text, const std::function<void()> &check, const ResultSource &source,
                        const std::function<void(data::Database &, const QVector<QVariantMap> &)> &alongside,
                        const std::function<void()> &failed)
{
    // The job fills `first` through a reference. If it is cancelled or throws, whatever was read
    // so far is dropped with it and the grid is never touched.
    FirstPage first;
    const int pageSize = pages()->pageSize();
    try {
        // A refusal comes before anything is read.
        check();
        const bool done = m_work.run(text, [&](data::Database &db) {
            first.rows = source.rows(db, {std::nullopt, pageSize});
            first.sums = source.sums(db);
            if (alongside)
                alongside(db, first.rows);
        });
        if (!done)
            return std::nullopt; // cancelled: the grid as it was
    } catch (const core::UserError &e) {
        // A refusal does not run `failed`, so the previous result stays; only a database failure
        // does.
        ui::Dialogs::instance().show(this, e);
        return std::nullopt;
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        failed();
        return std::nullopt;
    }
    return first;
}

void ReportWindow::showResult(const ResultSource &source, FirstPage first)
{
    // The pager keeps its own copy of source.rows, so later pages can be read after the caller's
    // ResultSource is gone.
    m_grid->setPages(std::move(first.rows), [this, rows = source.rows](
                                                const std::optional<QVariantMap> &after, int limit) {
        QVector<QVariantMap> next;
        // A cancelled read has no page to give; the exception keeps the empty `next` from passing
        // for one.
        if (!m_work.run(u"正在读取……"_s, [&](data::Database &db) { next = rows(db, {after, limit}); }))
            throw data::DbError(u"操作已取消。"_s, data::DbError::Kind::Cancelled);
        return next;
    });
    controls::showSums(m_grid, m_columns, first.sums);
    // Set before updateChart, since chartDue reports nothing to do while the flag is false.
    m_chartStale = true;
    updateChart();
}

void ReportWindow::clearResult()
{
    m_grid->setRows({});
    controls::showSums(m_grid, m_columns, {});
    m_chart->clear();
    // With the flag down, ticking the check box later finds nothing due until the next showResult.
    m_chartStale = false;
}

// A true answer also clears the flag, so the caller must read the figures then: a second call
// returns false. If a result arrives while the box is unticked, the flag stays up and the first
// tick gives true; unticking and ticking again gives false and shows the figures already there.
bool ReportWindow::chartDue(bool shown)
{
    m_chart->setVisible(shown);
    // isVisibleTo asks whether the chart would show along with the window, so the answer also
    // holds before the window itself is on screen.
    if (!m_chart->isVisibleTo(this) || !m_chartStale)
        return false;
    m_chartStale = false;
    return true;
}

bool ReportWindow::readChart(const std::function<void(data::Database &)> &job)
{
    // Stays false both when the job is cancelled and when guarded ends it on a failure, so both
    // cases empty the chart.
    bool read = false;
    ui::Dialogs::guarded(this, [&] { read = m_work.run(u"正在统计……"_s, job); });
    if (!read)
        m_chart->clear();
    return read;
}

void ReportWindow::previewStatement(const QString &templatesDir, const StatementLayout &layout,
                                    const ResultSource &source)
{
    ui::Dialogs::guarded(this, [&] {
        // Read afresh at every pass over the rows: a statement of any length, never held. The
        // passes made before the preview opens read on the window's connection while the window
        // shows it waits; the pages the preview lays out again later read here, where the report
        // lives.
        bool inPreview = false;
        bool cancelled = false;
        // The flags are captured by reference, so `rows` and the report built on it must not
        // outlive this block. The source is copied.
        const RowSource rows = [this, source, &inPreview, &cancelled](const RowSink &sink) -> qint64 {
            if (inPreview)
                return source.forEachRow(m_db, sink);
            qint64 n = 0;
            const bool read =
                m_work.stream(u"正在准备打印……"_s, source.forEachRow, [&](const QVariantMap &row) {
                    ++n;
                    return sink(row);
                });
            // Once set it stays set: a later pass that completes cannot hide an earlier cancelled
            // one, and no preview opens on partly read rows.
            cancelled = cancelled || !read;
            return n;
        };
        print::Report report = statementReport(templatesDir, layout, rows);
        if (!cancelled)
            report.prepare();
        if (cancelled)
            return;
        // Switched only after prepare has made its passes; from here on `rows` reads directly on
        // m_db.
        inPreview = true;
        report.preview(this);
    });
}

void ReportWindow::exportResult(const QString &title, const ResultSource &source)
{
    // Both callbacks hold their own copy of the source. An empty one yields 0 rows and a count of
    // 0 without being called.
    m_work.exportRows(
        title, controls::shownColumns(m_grid, m_columns),
        [source](data::Database &db, const QStringList &fields, const ValuesSink &sink) -> qint64 {
            return source ? source.forEachValues(db, fields, sink) : 0;
        },
        [source](data::Database &db, qint64 limit) -> qint64 {
            return source ? source.countUpTo(db, limit) : 0;
        },
        m_exportOptions);
}

} // namespace velmora::reports
