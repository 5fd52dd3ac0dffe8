#pragma once

#include "data/DbSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora::data {

class Database;

// Writes a consistent copy of the live SQLite database to `file` (replacing an older backup
// there), while other copies of the program keep working. The live file is only read: it is
// opened read-only and no write lock is taken, so a read-only database can be backed up and a
// workstation that is saving does not make the backup wait. The copy is created readable by its
// owner only. Throws DbError when the target is the live database (by file identity, whatever
// path leads to it) or one of its journal files, exists but is not a regular file, cannot be
// written, when the live file is not one of our databases, and on PostgreSQL (whose tool is
// pg_dump).
void backupTo(const DbSettings &settings, const QString &file);
void backupTo(Database &db, const QString &file);

// Checks that `file` is a sound backup of ours: a regular SQLite file that passes
// integrity_check and carries a schema version this program can use. Throws DbError naming
// the file and the problem. Reads only.
void checkBackupFile(const QString &file);

// Puts the backup `file` back in place of the database of `settings`, after checking it
// (checkBackupFile) and after keeping a copy of the current database in `keepFolder`.
// Other copies of the program may stay connected: the content is replaced in one
// transaction. Returns the path of the kept copy (empty when there was no current file).
// Throws DbError; on PostgreSQL it only says that pg_restore is the tool.
QString restoreFrom(const DbSettings &settings, const QString &file, const QString &keepFolder);

// Automatic backups: one copy a day (`trfp-YYYYMMDD.db` for trfp.db) in a folder, the last
// KeepDaily copies and the last copy of each of the last KeepMonthly months kept.
class AutoBackup {
  public:
    static constexpr int KeepDaily = 14;
    static constexpr int KeepMonthly = 12;
    using Clock = std::function<QDate()>;

    // clock gives today's date (tests pass a fake one); the system date when empty.
    AutoBackup(const DbSettings &settings, QString folder, Clock clock = {});

    // The folder of the settings' [backup] section of velmora.ini in homeDir: `backup/` beside
    // the database by default, `folder=` (relative to homeDir) moves it; `auto=false` turns
    // automatic backups off (then it returns an empty text). Empty on PostgreSQL.
    static QString folderFor(const DbSettings &settings, const QString &homeDir);

    // The file of a day's copy.
    QString fileFor(const QDate &day) const;
    // True when today has no copy yet (the first start of the day).
    bool dueToday() const;
    // Writes today's copy (replacing it), then deletes the copies the rotation no longer keeps.
    // Creates the folder when missing. Returns the file written. Throws DbError.
    QString run();
    // Deletes the daily copies beyond what is kept; other files in the folder are never
    // touched. Returns the deleted files.
    QStringList rotate() const;

  private:
    DbSettings m_settings;
    QString m_folder;
    QString m_baseName;
    Clock m_clock;
};

// The message for PostgreSQL, whose backups and restores are the server's tools.
QString postgresBackupMessage(const DbSettings &settings, bool restore);

} // namespace velmora::data
