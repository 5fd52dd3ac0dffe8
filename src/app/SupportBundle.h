#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::data {
class Database;
}

namespace velmora::app {

// What a shop sends to whoever supports it (velmora-admin support-bundle OUT.zip): the versions
// (program, schema, Qt, SQLite or the server, the system), the settings with every secret masked,
// the log files, the rows of each table counted and the printers known. No row of the shop's
// data and no password goes into it.
class SupportBundle {
  public:
    struct Part {
        QString name; // the path inside the zip
        QByteArray data;
    };

    // The parts for the application folder `home`. `db` is the shop's database, or nullptr when it
    // could not be opened: `openError` then says why, in the bundle, and the rest is gathered all
    // the same.
    static QList<Part> gather(const QString &home, data::Database *db, const QString &openError);
    // Writes the parts as a zip file (office::ZipWriter: complete or not at all). Throws
    // core::UserError.
    static void write(const QString &zipPath, const QList<Part> &parts);
};

} // namespace velmora::app
