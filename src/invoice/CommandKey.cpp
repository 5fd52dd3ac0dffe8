/*
 * Parses a typed record key and reports the outcome through the returned text, so `key` counts
 * only when that text is empty: "-3" is parsed and stored, yet refused.
 */
#include "invoice/CommandKey.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

QString readCommandKey(const QString &value, const QString &what, qint64 &key)
{
    if (value.isEmpty())
        return u"缺少"_s + what;
    bool ok = false;
    key = value.trimmed().toLongLong(&ok);
    if (!ok || key <= 0)
        return what + u"应为正整数：%1"_s.arg(value);
    return QString();
}

} // namespace velmora::invoice
