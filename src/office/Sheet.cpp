#include "office/Sheet.h"

namespace velmora::office {

QVariantMap Sheet::rowMap(qsizetype i) const
{
    QVariantMap map;
    const QVariantList &row = rows.at(i);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (!map.contains(columns.at(c)))
            map.insert(columns.at(c), row.value(c));
    }
    return map;
}

} // namespace velmora::office
