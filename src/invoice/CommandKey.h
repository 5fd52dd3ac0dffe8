#pragma once

#include <QString>

namespace velmora::invoice {

// The key a print command is given for its record: a positive whole number. Sets `key` and
// gives an empty text when `value` is one, else what is wrong, naming the key as `what`
// ("支票的编号").
QString readCommandKey(const QString &value, const QString &what, qint64 &key);

} // namespace velmora::invoice
