#pragma once

#include <QString>

namespace velmora::data {

class Database;

// Writes a consistent copy of the live SQLite database to `file` (replacing it), while
// other copies of the program may keep working. Throws DbError when the copy cannot be
// written, inside an open transaction, and on PostgreSQL (whose tool is pg_dump).
void backupTo(Database &db, const QString &file);

} // namespace velmora::data
