#pragma once

#include <QString>

namespace velmora::core {

// How many cells of a terminal (or of a fixed-width font) `text` takes: two for a Chinese
// character (and anything else from U+1100 on), one for the rest. Columns are lined up by it.
int terminalCells(const QString &text);

} // namespace velmora::core
