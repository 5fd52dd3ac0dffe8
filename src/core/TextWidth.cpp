/*
 * Builds and throws the refusal for text exceeding its field's width.
 */
#include "core/TextWidth.h"

#include "core/UserError.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

QString tooLongMessage(const QString &field, int width, qsizetype length)
{
    return field + u"最多只能输入"_s + QString::number(width) + u"个字符,现在是"_s + QString::number(length) +
           u"个字符。"_s;
}

void checkWidth(const QString &field, int width, const QString &value)
{
    // Zero or negative width means no limit; size() counts UTF-16 units, so a surrogate pair
    // counts as two.
    if (width > 0 && value.size() > width)
        throw UserError(tooLongMessage(field, width, value.size()));
}

} // namespace velmora::core
