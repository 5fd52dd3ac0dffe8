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
    // Where the table stands in the worksheet, for messages and layouts: the row of the
    // column names and of each record (from 1, as the spreadsheet numbers them), and the
    // worksheet column of the first table column (from 0).
    int headerRow = 1;
    QList<int> rowNumbers;
    int firstColumn = 0;

    // Row i keyed by column name; of two columns with the same name the first counts.
    QVariantMap rowMap(qsizetype i) const;
    // The worksheet row of record i (from 1).
    int rowNumber(qsizetype i) const
    {
        return i < rowNumbers.size() ? rowNumbers.at(i) : headerRow + int(i) + 1;
    }

    // True when the sheet has the layout WorkbookExport writes: the title alone in C1,
    // the column titles in row 2, the records from row 3.
    bool isExportLayout(const QString &title) const;
    // The sheet of that layout read from its titles row: the titles are the column
    // names, the records follow. Only for a sheet that isExportLayout.
    Sheet belowTitle() const;
};

} // namespace velmora::office
