#pragma once

#include "stock/Catalogue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>

namespace velmora::stock {

// The edits the catalogue list holds until they are saved. The list shows the stored
// products the query selects (rows 0 .. storedCount()-1, each with its pending changes
// on top), then the products added since the last save. A typed value is kept as the
// text typed, so that a number column holding text is refused by the save, with the
// column named, rather than lost on the way.
//
// Nothing is written until save(), except a delete, which is immediate, and a product
// added by its code, which is stored at once and joins the stored rows. Errors come from
// the Catalogue (core::UserError, data::DbError); a refused save or delete leaves the
// buffer as it was. The catalogue must outlive the buffer.
class CatalogueEditBuffer {
  public:
    explicit CatalogueEditBuffer(Catalogue &catalogue);

    // A product as the list shows it: numbers as their shortest decimal text.
    static QVariantMap shownRow(Product product);

    // The list's rows for the stored products a query read (Catalogue::list): each as
    // shown with its pending changes on top, then the new rows. These products become
    // the stored rows, in that order.
    QVector<QVariantMap> rowsFor(QVector<Product> stored);
    // The next page of the same query: the rows to insert at storedCount() (before the
    // new rows), as rowsFor shows them. A product the list already holds (one added by
    // its code meanwhile) is left out. These products join the stored rows.
    QVector<QVariantMap> appendStored(QVector<Product> stored);
    // Each stored or new row as the list shows it, for the products a query reads one at a
    // time (Catalogue::read) in place of the stored rows held: pending changes on top, then
    // the new rows. Changes nothing; the buffer and the reader must outlive the source.
    std::function<bool(QVariantMap &row)> shownRows(Catalogue::ProductReader stored) const;

    int storedCount() const { return int(m_keys.size()); }
    int rowCount() const { return storedCount() + int(m_newRows.size()); }
    // The key of a stored row; -1 for a new row or a row out of range.
    qint64 keyOf(int row) const;
    // The row of a stored product; -1 when the list does not show it.
    int rowOfKey(qint64 key) const;

    // A value typed (or a picture or description set) in a row: pending until saved.
    void recordEdit(int row, const QString &field, const QVariant &value);
    // An empty new row after the last one; returns its row.
    int addNew();
    // Adds a product by its code (Catalogue::addByCode) and places it after the stored
    // rows; returns that row and the product as shown, or nothing for an empty text.
    std::optional<std::pair<int, QVariantMap>> addByCode(const QString &text);
    // Deletes the row: a stored product from the catalogue at once (its pending changes
    // go with it), a new row from the buffer.
    void remove(int row);

    bool hasPending() const { return !m_changes.isEmpty() || !m_newRows.isEmpty(); }
    void discard();
    // Writes every pending change and new row in one transaction, then forgets them.
    // Returns the key that `row` holds after saving: its stored key, the key given to a
    // new row, or -1 (no row, or an empty new row that was not stored). The list is
    // to be loaded again afterwards.
    qint64 save(int row);

  private:
    Catalogue &m_catalogue;
    QVariantMap shownWithChanges(Product product) const;

    QVector<qint64> m_keys;               // the stored rows, in list order
    QSet<qint64> m_addedByCode;           // stored rows added by code since the list was read
    QHash<qint64, QVariantMap> m_changes; // changed fields of stored products by key
    QVector<QVariantMap> m_newRows;       // rows added since the last save
};

} // namespace velmora::stock
