#pragma once

#include <QString>
#include <Qt>

namespace velmora::stock {

// What the catalogue list currently shows. Until the first smart find it is the
// whole catalogue by name; from then on the products matching the smart-find text,
// by record number. A sort field, when set, replaces the order.
struct CatalogueQuery {
    bool smartFind = false;
    QString text;
    QString sortField; // empty: the query's own order
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    // The query after the smart-find text changed: the title sort is dropped.
    static CatalogueQuery find(const QString &text) { return {true, text, {}, Qt::AscendingOrder}; }
};

} // namespace velmora::stock
