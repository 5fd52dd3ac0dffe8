#include "reports/PagedRows.h"

#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridView.h"

#include <QScrollBar>

namespace velmora::reports {

PagedRows::PagedRows(ui::DataGrid *grid, QWidget *window) : QObject(grid), m_grid(grid), m_window(window)
{
    QScrollBar *bar = grid->view()->verticalScrollBar();
    // Read on a screenful before the end, so scrolling down does not stop at a page edge.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_more && value >= bar->maximum() - bar->pageStep())
            fetchMore();
    });
    connect(grid, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        if (m_more && row >= 0 && row >= m_grid->rowCount() - 1)
            fetchMore();
    });
}

void PagedRows::show(QVector<QVariantMap> rows, Reader reader)
{
    m_reader = std::move(reader);
    m_more = false; // setRows moves the current row: nothing is read on meanwhile
    const bool full = rows.size() >= m_pageSize;
    m_grid->setRows(std::move(rows));
    m_more = full && m_reader;
}

void PagedRows::clear()
{
    m_reader = nullptr;
    m_more = false;
    m_grid->setRows({});
}

bool PagedRows::fetchMore()
{
    if (!m_more || m_grid->rowCount() == 0)
        return false;
    ReportPage next{m_grid->row(m_grid->rowCount() - 1), m_pageSize};
    QVector<QVariantMap> rows;
    m_more = false; // no second read while a failure is being shown
    bool cancelled = false;
    if (!ui::Dialogs::guarded(m_window, [&] {
            try {
                rows = m_reader(next);
            } catch (const data::DbError &e) {
                if (!e.isCancelled())
                    throw;
                cancelled = true;
            }
        }))
        return false;
    if (cancelled) {
        // The user stopped this read: the next scroll reads the page again.
        m_more = true;
        return false;
    }
    m_more = rows.size() >= m_pageSize;
    for (const QVariantMap &row : rows)
        m_grid->appendRow(row);
    return !rows.isEmpty();
}

} // namespace velmora::reports
