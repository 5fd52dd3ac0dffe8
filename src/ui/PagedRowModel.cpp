#include "ui/PagedRowModel.h"

#include "data/DbError.h"
#include "ui/Dialogs.h"

#include <QWidget>
#include <algorithm>

namespace velmora::ui {

PagedRowModel::PagedRowModel(QObject *parent) : RowTableModel(parent) {}

void PagedRowModel::start(Reader reader, int atLeast)
{
    const int limit = std::max(m_pageSize, atLeast);
    QVector<QVariantMap> read = reader(std::nullopt, limit);
    begin(std::move(read), limit, std::move(reader));
}

void PagedRowModel::start(QVector<QVariantMap> first, Reader reader)
{
    begin(std::move(first), m_pageSize, std::move(reader));
}

void PagedRowModel::begin(QVector<QVariantMap> read, int limit, Reader reader)
{
    m_reader = std::move(reader);
    m_more = false; // the view asks as the rows are set: nothing is read on meanwhile
    m_readCount = int(read.size());
    m_last = read.isEmpty() ? std::nullopt : std::optional<QVariantMap>(read.constLast());
    const bool full = read.size() >= limit;
    setRows(shown(std::move(read), true));
    m_more = full;
}

void PagedRowModel::stop()
{
    m_reader = nullptr;
    m_more = false;
    m_last.reset();
    m_readCount = 0;
}

int PagedRowModel::end() const
{
    return m_placement.end ? m_placement.end() : rowCount();
}

bool PagedRowModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more && m_reader && m_last && !(m_placement.held && m_placement.held());
}

void PagedRowModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readPage();
}

bool PagedRowModel::readPage()
{
    if (!canFetchMore())
        return false;
    QVector<QVariantMap> read;
    m_more = false; // no second read while a failure is being shown
    bool cancelled = false;
    if (!Dialogs::guarded(qobject_cast<QWidget *>(QObject::parent()), [&] {
            try {
                read = m_reader(m_last, m_pageSize);
            } catch (const data::DbError &e) {
                if (!e.isCancelled())
                    throw;
                cancelled = true;
            }
        }))
        return false;
    if (cancelled) {
        // The user stopped this read, not the list: the next ask reads the page again.
        m_more = true;
        return false;
    }
    if (read.isEmpty())
        return false;
    const bool more = read.size() == m_pageSize;
    m_readCount += int(read.size());
    m_last = read.constLast();
    const int at = end();
    insertRows(at, shown(std::move(read), false));
    m_more = more; // not before: the view asks again while the rows go in
    return true;
}

QVector<QVariantMap> PagedRowModel::shown(QVector<QVariantMap> read, bool first) const
{
    return m_placement.shown ? m_placement.shown(std::move(read), first) : read;
}

} // namespace velmora::ui
