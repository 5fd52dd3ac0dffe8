#pragma once

#include "legacy/ImportReport.h"

#include <QString>
#include <atomic>
#include <functional>

namespace velmora::data {
class Database;
}

namespace velmora::legacy {

class LegacySource;

// Brings an old shop's Access database (trfp.mdb) into the store: every table this program
// knows, by its stored name, field by field, each value as the old program meant it (dates
// from their stored numbers, exact Currency, whole memos, pictures without Access's OLE
// wrapping, passwords as hashes), AutoNumber keys kept and the counters moved past them.
// One transaction: a refusal, a failure or a cancel leaves the store as it was. A store that
// already holds delivery notes is refused.
//
// Runs on the thread that owns the Database; the progress callback runs on it too (a window
// keeps its events flowing there, and sets the cancel flag from its cancel button).
class LegacyImport {
  public:
    struct Progress {
        QString table;   // the table being copied, or the step after the copy
        qint64 row = 0;  // rows of it copied so far
        qint64 rows = 0; // rows it has (0 for a step)
        qint64 done = 0; // rows of all tables copied so far
        qint64 total = 0;
    };

    explicit LegacyImport(data::Database &db);

    // Called when a table starts, every few hundred rows (at most about twenty times a
    // second) and at each step after the copy.
    void setProgress(std::function<void(const Progress &)> progress) { m_progress = std::move(progress); }
    // Read before every row; once true the import stops and rolls back.
    void setCancelFlag(const std::atomic_bool *cancel) { m_cancel = cancel; }
    // The folder of the report templates: delivery-note layouts of the old file without a
    // template there are named in the report.
    void setTemplatesFolder(const QString &folder) { m_templates = folder; }

    // "auto", "GBK", "BIG5" or "CP1252" as typed (case ignored); empty when it is none.
    static QString charsetOption(const QString &typed);
    // Whether the store holds delivery notes (the import is then refused).
    static bool storeHasNotes(data::Database &db);

    // Imports an Access file. Never throws for the file or the store: a refusal (not an
    // Access file, damaged, a store with notes, a value too long) or a failure comes back as
    // a report that did not succeed, with its message, and the store unchanged.
    ImportReport run(const QString &mdbPath, const QString &charset = QStringLiteral("auto"));
    // The same from any source of old tables.
    ImportReport run(LegacySource &source);

    // The folder the report is written to: beside the store's file, or the application folder
    // for a database server.
    static QString reportFolder(const data::Database &db, const QString &appFolder);
    // Writes the report's text into `folder` as 旧版数据导入报告-yyyyMMdd-HHmmss.txt (through
    // core::OutputFile) and returns its path. Throws core::UserError naming the file when it
    // cannot be written.
    static QString writeReport(const ImportReport &report, const QString &folder);

  private:
    class Copy;

    data::Database &m_db;
    std::function<void(const Progress &)> m_progress;
    const std::atomic_bool *m_cancel = nullptr;
    QString m_templates;
};

} // namespace velmora::legacy
