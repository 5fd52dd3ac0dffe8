#pragma once

#include "data/DbSettings.h"

#include <QString>

class QSqlDatabase;

namespace velmora::data {

// Chinese names sort in pinyin order (阿, 北, 大, ... 张), as the shop's Windows sorted
// them, not by character code.
//
// On SQLite the collation "pinyin" is registered on the open connection, comparing as
// core::compareNames does (QCollator for zh_CN, ICU); on PostgreSQL the server's ICU collation for Chinese is
// used when it has one ("zh-x-icu"). install returns the name to use in COLLATE, or an
// empty string when the connection has none (the engine's own order then stands).
class NameCollation {
  public:
    static constexpr const char *SqliteName = "pinyin";

    static QString install(QSqlDatabase &db, DbSettings::Driver driver);
};

} // namespace velmora::data
