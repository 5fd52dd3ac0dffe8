/*
 * Combines stored products with unsaved edits to give the rows the list shows, and hands those
 * edits to the Catalogue on save. A row number below storedCount() indexes m_keys, and the key
 * found there leads to the pending values in m_changes; a higher one, less storedCount(), indexes
 * m_newRows. rowsFor starts the key list afresh for a query and appendStored extends it, so a
 * first page goes through rowsFor before later pages are appended.
 */
#include "stock/CatalogueEditBuffer.h"

#include "core/Money.h"

namespace velmora::stock {

CatalogueEditBuffer::CatalogueEditBuffer(Catalogue &catalogue) : m_catalogue(catalogue) {}

QVariantMap CatalogueEditBuffer::shownRow(Product product)
{
    QVariantMap row = std::move(product);
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (Catalogue::isNumberField(it.key()) && !it.value().isNull())
            it.value() = core::shortestDecimal(it.value().toDouble());
    }
    return row;
}

QVariantMap CatalogueEditBuffer::shownWithChanges(Product product) const
{
    // Read before the next line moves the product away.
    const qint64 key = product.value(Catalogue::Key).toLongLong();
    QVariantMap row = shownRow(std::move(product));
    // Pending edits stay on top of what the store holds.
    const auto change = m_changes.constFind(key);
    if (change != m_changes.cend())
        for (auto it = change->cbegin(); it != change->cend(); ++it)
            row.insert(it.key(), it.value());
    return row;
}

QVector<QVariantMap> CatalogueEditBuffer::rowsFor(QVector<Product> stored)
{
    QVector<QVariantMap> rows;
    rows.reserve(stored.size() + m_newRows.size());
    // Only the keys are rebuilt. m_changes stays, so an edit to a product outside this query is
    // still pending and is still written by save().
    m_keys.clear();
    m_keys.reserve(stored.size());
    m_addedByCode.clear();
    for (Product &p : stored) {
        m_keys.append(p.value(Catalogue::Key).toLongLong());
        rows.append(shownWithChanges(std::move(p)));
    }
    for (const QVariantMap &r : std::as_const(m_newRows))
        rows.append(r);
    return rows;
}

QVector<QVariantMap> CatalogueEditBuffer::appendStored(QVector<Product> stored)
{
    // Only the products added by code since the first page can be held twice; the rest of
    // the list is read by value and never overlaps.
    QVector<QVariantMap> rows;
    rows.reserve(stored.size());
    for (Product &p : stored) {
        const qint64 key = p.value(Catalogue::Key).toLongLong();
        // A second entry for the key would show the product twice, and rowOfKey would find only
        // the first.
        if (m_addedByCode.contains(key))
            continue;
        m_keys.append(key);
        rows.append(shownWithChanges(std::move(p)));
    }
    return rows;
}

std::function<bool(QVariantMap &row)> CatalogueEditBuffer::shownRows(Catalogue::ProductReader stored) const
{
    return [this, stored = std::move(stored), next = qsizetype(0)](QVariantMap &row) mutable {
        if (stored) {
            if (std::optional<Product> p = stored()) {
                row = shownWithChanges(std::move(*p));
                return true;
            }
            // Drops the drained reader, so later calls go straight to the new rows.
            stored = nullptr;
        }
        if (next >= m_newRows.size())
            return false;
        row = m_newRows.at(next++);
        return true;
    };
}

qint64 CatalogueEditBuffer::keyOf(int row) const
{
    if (row < 0 || row >= storedCount())
        return -1;
    return m_keys.at(row);
}

int CatalogueEditBuffer::rowOfKey(qint64 key) const
{
    return int(m_keys.indexOf(key));
}

void CatalogueEditBuffer::recordEdit(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= rowCount())
        return;
    // With 3 stored rows, row 2 edits the product m_keys[2], while row 4 edits m_newRows[1].
    // Typing in the same field again replaces the earlier value.
    if (row < storedCount())
        m_changes[m_keys.at(row)].insert(field, value);
    else
        m_newRows[row - storedCount()].insert(field, value);
}

int CatalogueEditBuffer::addNew()
{
    m_newRows.append(QVariantMap());
    return rowCount() - 1;
}

std::optional<std::pair<int, QVariantMap>> CatalogueEditBuffer::addByCode(const QString &text)
{
    const qint64 key = m_catalogue.addByCode(text);
    if (key < 0)
        return std::nullopt;
    QVariantMap shown = shownRow(m_catalogue.product(key));
    // Stored at once, so it joins the stored rows, ahead of the unsaved new ones.
    const int row = storedCount();
    // The row was taken before this append, so it is the index the key gets: after 5 stored rows
    // it is row 5, and each new row moves down by one.
    m_keys.append(key);
    m_addedByCode.insert(key);
    return std::make_pair(row, std::move(shown));
}

void CatalogueEditBuffer::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (row < storedCount()) {
        const qint64 key = m_keys.at(row);
        m_catalogue.remove(key); // throws before the buffer changes
        m_changes.remove(key);
        m_keys.remove(row);
    } else {
        m_newRows.remove(row - storedCount());
    }
}

void CatalogueEditBuffer::discard()
{
    m_changes.clear();
    m_newRows.clear();
}

qint64 CatalogueEditBuffer::save(int row)
{
    QVector<Product> pending;
    pending.reserve(m_changes.size() + m_newRows.size());
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        Product p = it.value();
        // The key makes the Catalogue update this product; the new rows appended below are
        // inserted instead.
        p.insert(Catalogue::Key, it.key());
        pending.append(std::move(p));
    }
    const qsizetype changedCount = pending.size();
    for (const QVariantMap &r : std::as_const(m_newRows))
        pending.append(r);

    const QVector<qint64> keys = m_catalogue.save(pending); // a refusal keeps everything pending
    // Resolved before discard(), which empties m_newRows and so shrinks rowCount().
    qint64 key = keyOf(row);
    // The keys come back in the order given: the changed products, then the new rows.
    if (row >= storedCount() && row < rowCount())
        key = keys.value(changedCount + (row - storedCount()), -1);
    discard();
    return key;
}

} // namespace velmora::stock
