#include "core/NameOrder.h"

#include <QCollator>
#include <QLocale>

namespace velmora::core {

int compareNames(QStringView a, QStringView b)
{
    // A collator is not safe to share between threads; each thread keeps its own.
    thread_local const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const int c = collator.compare(a, b);
    return c != 0 ? c : a.compare(b);
}

} // namespace velmora::core
