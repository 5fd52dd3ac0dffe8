#pragma once

#include "office/ReadLimits.h"
#include "office/Sheet.h"

#include <map>
#include <utility>
#include <vector>

namespace velmora::office {

// Collects the cells a reader finds, in any order, and turns them into a Sheet.
// Enforces the row, column and cell bounds of ReadLimits as cells arrive, so a
// crafted file is refused before it can fill memory. Throws WorkbookError.
class SheetGrid {
  public:
    explicit SheetGrid(const ReadLimits &limits);

    // row and column from 0. An empty text is an empty cell and is not kept; a cell
    // given twice keeps its last text.
    void setCell(qint64 row, qint64 column, const QString &text);

    Sheet toSheet(const QString &name) const;

  private:
    ReadLimits m_limits;
    std::map<int, std::vector<std::pair<int, QString>>> m_rows;
    qint64 m_cells = 0;
    int m_minColumn = -1;
    int m_maxColumn = -1;
};

} // namespace velmora::office
