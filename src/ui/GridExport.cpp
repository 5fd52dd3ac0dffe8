/*
 * Hands a grid's visible columns and its rows to the workbook writer, which pulls the rows one at
 * a time through a callback.
 */
#include "ui/GridExport.h"

#include "office/CellText.h"
#include "ui/DataGrid.h"

namespace velmora::ui {

office::ExportResult ExportGridToExcel(const DataGrid &grid, const QString &title,
                                       const office::ExportOptions &options)
{
    QStringList fields;
    QStringList titles;
    for (const ColumnSpec &c : grid.columns()) {
        if (!grid.isColumnVisible(c.field))
            continue;
        // Field and title are added in pairs, which keeps each value under its own title.
        fields << c.field;
        // Two-line titles are written on one line.
        titles << QString(c.shownTitle()).remove(u'|');
    }
    const QVector<QVariantMap> &rows = grid.rows();
    qsizetype next = 0;
    // Captures the local variables by reference, so it may be called only until this function
    // returns.
    office::RowSource source = [&](QStringList &out) {
        if (next >= rows.size())
            return false;
        const QVariantMap &r = rows.at(next++);
        out.clear();
        for (const QString &f : fields)
            out << office::plainText(r.value(f));
        return true;
    };
    return office::WorkbookExport::exportRows(title, titles, source, options);
}

} // namespace velmora::ui
