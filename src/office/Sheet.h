#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace velmora::office {

// One worksheet read as a table, the way the import sees it: the first used row
// gives the column names, the later used rows are the records, first to last.
// The table spans the used columns; a column without a name is called "F" and its
// position within that span ("F1", "F2", ...). Rows without any value are left out.
struct Sheet {
    QString name;
    QStringList columns;
    // Each row has columns.size() values: the text the user sees in the cell, or a
    // null QVariant for an empty cell.
    QList<QVariantList> rows;

    // Row i keyed by column name; of two columns with the same name the first counts.
    QVariantMap rowMap(qsizetype i) const;
};

} // namespace velmora::office
