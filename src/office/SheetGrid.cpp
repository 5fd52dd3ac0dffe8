/*
 * Gathers cells sparsely by row, then lays them out as a dense table. setCell() widens the used
 * column span as texts arrive; toSheet() gives each used row that width, the topmost becoming the
 * column names.
 */
#include "office/SheetGrid.h"

#include "office/WorkbookError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

SheetGrid::SheetGrid(const ReadLimits &limits) : m_limits(limits) {}

void SheetGrid::setCell(qint64 row, qint64 column, const QString &text)
{
    if (row < 0 || column < 0 || row >= m_limits.maxRows || column >= m_limits.maxColumns)
        throw WorkbookError(
            u"cell outside the sheet bounds (row %1, column %2)"_s.arg(row + 1).arg(column + 1));
    if (text.isEmpty())
        return;
    // A cell given twice counts twice, since both texts are stored until toSheet() picks the last.
    if (++m_cells > m_limits.maxCells)
        throw WorkbookError(u"more than %1 cells"_s.arg(m_limits.maxCells));
    const int c = int(column);
    m_rows[int(row)].emplace_back(c, text);
    if (m_minColumn < 0 || c < m_minColumn)
        m_minColumn = c;
    m_maxColumn = std::max(m_maxColumn, c);
}

Sheet SheetGrid::toSheet(const QString &name) const
{
    Sheet sheet;
    sheet.name = name;
    if (m_rows.empty())
        return sheet;

    // 300 rows spanning 16384 columns need 4,915,200 places, above the default maxCells, even if
    // they hold only 600 texts.
    const int width = m_maxColumn - m_minColumn + 1;
    // Sparse cells far apart would become a huge table once laid out in rows.
    if (qint64(width) * qint64(m_rows.size()) > m_limits.maxCells)
        throw WorkbookError(
            u"used range of %1 rows by %2 columns is too large"_s.arg(m_rows.size()).arg(width));

    // Places without a text remain null QVariants, which is how a Sheet marks empty cells.
    auto layOut = [&](const std::vector<std::pair<int, QString>> &cells) {
        QVariantList values(width);
        // Later duplicates win: a file that names a cell twice shows its last value.
        for (const auto &[column, text] : cells)
            values[column - m_minColumn] = text;
        return values;
    };

    // The map is sorted by row, so the first entry is the topmost used row whatever order the
    // cells came in. Rows without text have no entry, hence the separate rowNumbers.
    auto it = m_rows.begin();
    sheet.headerRow = it->first + 1;
    sheet.firstColumn = m_minColumn;
    const QVariantList header = layOut(it->second);
    sheet.columns.reserve(width);
    for (int c = 0; c < width; ++c) {
        const QString title = header.at(c).toString();
        sheet.columns.append(title.isEmpty() ? u"F%1"_s.arg(c + 1) : title);
    }
    sheet.rows.reserve(qsizetype(m_rows.size()) - 1);
    sheet.rowNumbers.reserve(qsizetype(m_rows.size()) - 1);
    for (++it; it != m_rows.end(); ++it) {
        sheet.rows.append(layOut(it->second));
        sheet.rowNumbers.append(it->first + 1);
    }
    return sheet;
}

} // namespace velmora::office
