#include "core/TerminalCells.h"

namespace velmora::core {

int terminalCells(const QString &text)
{
    int used = 0;
    for (const QChar c : text)
        used += c.unicode() >= 0x1100 ? 2 : 1;
    return used;
}

} // namespace velmora::core
