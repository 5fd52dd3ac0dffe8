#pragma once

#include "reports/ReportTypes.h"

#include <QObject>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QWidget;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::reports {

// Shows a long result in a DataGrid a page at a time: the first page at once, and the
// next one, read by key after the last row shown, when the list is scrolled near its end
// or the last row becomes current. A failure while reading on is shown through
// ui::Dialogs; the rows shown stay. A read the user cancelled (the reader throws data::DbError
// Kind::Cancelled) is tried again at the next scroll.
class PagedRows : public QObject {
    Q_OBJECT
  public:
    // Reads one page of the result (ReportPage: after which row, how many).
    using Reader = std::function<QVector<QVariantMap>(const ReportPage &page)>;
    static constexpr int DefaultPageSize = 1000;

    // The grid and the window (the parent of messages) must outlive this object.
    PagedRows(ui::DataGrid *grid, QWidget *window);

    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : DefaultPageSize; }
    // The page a new result starts with.
    ReportPage firstPage() const { return {std::nullopt, m_pageSize}; }

    // Shows firstPage (read through reader with firstPage()); reader reads on from there.
    void show(QVector<QVariantMap> rows, Reader reader);
    // No result: the grid is emptied and nothing is read on.
    void clear();

    // Whether every row of the result is in the grid.
    bool allLoaded() const { return !m_more; }
    // Reads the next page into the grid; false when there was none or it failed.
    bool fetchMore();

  private:
    ui::DataGrid *m_grid;
    QWidget *m_window;
    Reader m_reader;
    int m_pageSize = DefaultPageSize;
    bool m_more = false;
};

} // namespace velmora::reports
