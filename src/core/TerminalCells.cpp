#include "core/TerminalCells.h"

#include <algorithm>

namespace velmora::core {

int terminalCells(const QString &text)
{
    int used = 0;
    for (const QChar c : text)
        used += c.unicode() >= 0x1100 ? 2 : 1;
    return used;
}

QString paddedToCells(const QString &text, int cells)
{
    return text + QString(std::max(1, cells - terminalCells(text)), u' ');
}

} // namespace velmora::core
