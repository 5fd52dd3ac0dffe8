#pragma once

#include <QString>

namespace velmora::core {

// The one refusal of a text longer than the field that stores it, in characters:
// "<field>最多只能输入N个字符,现在是M个字符。"
QString tooLongMessage(const QString &field, int width, qsizetype length);

// Throws UserError(tooLongMessage(...)) when width > 0 and value holds more characters.
void checkWidth(const QString &field, int width, const QString &value);

} // namespace velmora::core
