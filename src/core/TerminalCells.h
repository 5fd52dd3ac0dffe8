#pragma once

#include <QString>

namespace velmora::core {

// How many cells of a terminal (or of a fixed-width font) `text` takes: two for a Chinese
// character (and anything else from U+1100 on), one for the rest. Columns are lined up by it.
int terminalCells(const QString &text);

// The text with blanks after it up to `cells` cells; at least one blank, so columns never run
// together.
QString paddedToCells(const QString &text, int cells);

} // namespace velmora::core
