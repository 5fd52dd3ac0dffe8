#pragma once

#include <QString>
#include <QVariantMap>
#include <Qt>
#include <optional>

namespace velmora::stock {

// What the catalogue list currently shows. Until the first smart find it is the
// whole catalogue by name; from then on the products matching the smart-find text,
// by record number. A sort field, when set, replaces the order.
struct CatalogueQuery {
    bool smartFind = false;
    QString text;
    QString sortField; // empty: the query's own order
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // Key-set paging: the last product shown, as it was read (the page starts after it in
    // the list's order; nothing: from the first), and at most `limit` products (negative:
    // all of them).
    std::optional<QVariantMap> after{};
    int limit = -1;

    // The query after the smart-find text changed: the title sort is dropped.
    static CatalogueQuery find(const QString &text)
    {
        CatalogueQuery q;
        q.smartFind = true;
        q.text = text;
        return q;
    }
};

} // namespace velmora::stock
