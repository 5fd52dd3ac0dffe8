#pragma once

#include "ui/RowTableModel.h"

#include <functional>
#include <optional>

namespace velmora::ui {

// The rows of a long list read a page at a time by key (data::Keyset), never by count: the
// list's first rows when it starts, then each next page, read after the last row read, when
// the view asks for it (canFetchMore/fetchMore: the list is scrolled to its end, or its end
// is in view) or the last row read becomes current (DataGrid). So a register of ten years
// opens at once, and rows that arrive or leave between two pages neither shift nor repeat one.
//
// The window gives the reader: ui runs no SQL, the reader calls the service's query with the
// row to follow. A page read on demand that fails is shown through Dialogs over the widget
// the model belongs to (its parent, the grid); the rows shown stay and nothing more is read
// until the list starts again. Every DataGrid holds one; without a reader it is a plain
// RowTableModel (the whole list given at once).
class PagedRowModel : public RowTableModel {
    Q_OBJECT
  public:
    // At most `limit` rows of the list that follow `after` in its order (nothing: from its
    // first row), as read. Throws core::UserError or data::DbError.
    using Reader = std::function<QVector<QVariantMap>(const std::optional<QVariantMap> &after, int limit)>;

    // For a list that shows its rows otherwise than read, or holds rows of its own below them
    // (pending edits on top, products not stored yet). An unset member: the rows are shown as
    // read, a page goes in at the end, and reading is never held.
    struct Placement {
        // The rows to show for rows read: the list's first rows (`first`, replacing every row)
        // or a later page.
        std::function<QVector<QVariantMap>(QVector<QVariantMap> read, bool first)> shown;
        // The row a later page goes in before.
        std::function<int()> end;
        // True while no page may be read (it would push the row being typed out of view).
        std::function<bool()> held;
    };

    static constexpr int DefaultPageSize = 200;

    explicit PagedRowModel(QObject *parent = nullptr);

    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : DefaultPageSize; }
    void setPlacement(Placement placement) { m_placement = std::move(placement); }

    // A new list read by `reader`: its first rows (a page, or `atLeast` rows when more, so a
    // list read again stays as far as it had been read) replace every row. Throws what the
    // reader throws; the rows shown then stay as they were. DataGrid::setPages calls this.
    void start(Reader reader, int atLeast = 0);
    // A new list whose first rows were read already, elsewhere (off the window's thread, with
    // figures read alongside them): `first` replaces every row, and `reader` reads on after its
    // last row when `first` holds a whole page. DataGrid::setPages calls this.
    void start(QVector<QVariantMap> first, Reader reader);
    // Nothing more is read: the rows held are the whole list.
    void stop();

    // Whether every row of the list has been read.
    bool allLoaded() const { return !m_more; }
    // The rows read since the list started (a list read again reads as many).
    int readCount() const { return m_readCount; }
    // The row the next page goes in before: just after the rows read.
    int end() const;
    // Reads the next page now. False when there was none, reading is held, or it failed (the
    // failure has been shown). A read the user cancelled (the reader throws data::DbError
    // Kind::Cancelled) shows nothing and is read again when the view next asks.
    bool readPage();

    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

  private:
    void begin(QVector<QVariantMap> read, int limit, Reader reader);
    QVector<QVariantMap> shown(QVector<QVariantMap> read, bool first) const;

    Reader m_reader;
    Placement m_placement;
    int m_pageSize = DefaultPageSize;
    std::optional<QVariantMap> m_last; // the last row read, as read: the next page follows it
    int m_readCount = 0;
    bool m_more = false;
};

} // namespace velmora::ui
