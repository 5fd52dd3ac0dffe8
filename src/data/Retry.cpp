#include "data/Retry.h"

#include <QRandomGenerator>
#include <QThread>

namespace velmora::data {

void pauseBeforeRetry(int attempt)
{
    // A few milliseconds: the other transaction usually commits in that time.
    const int base = 5 * (attempt - 1);
    QThread::msleep(static_cast<unsigned long>(base + QRandomGenerator::global()->bounded(base + 1)));
}

} // namespace velmora::data
