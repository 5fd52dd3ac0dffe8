#pragma once

#include <QString>
#include <QStringList>

namespace velmora::data {

class Database;

// The values a field holds, each once, without empty ones, in pinyin order: the drop-down
// lists of values used before. A field that leads an index is read by skipping from one value
// to the next through it (a step per value, however many rows hold it); any other field by
// grouping all its rows. `table` and `field` are the schema's names, never typed text.
QStringList usedValues(Database &db, const QString &table, const QString &field);

} // namespace velmora::data
