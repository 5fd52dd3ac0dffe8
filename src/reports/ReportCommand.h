#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace velmora::data {
class Database;
}

namespace velmora::reports {

// `velmora-admin [--home DIR] report KIND [--from DATE] [--to DATE] [--customer TEXT]
// [--plate TEXT] [--salesperson TEXT] [--product TEXT] [--state TEXT] [--supplier TEXT]
// (--xlsx FILE | --csv FILE | --pdf FILE)`, for month-end runs and scheduled jobs.
//
// KIND is one of the eight delivery statistics kinds, "利润统计" or "进货对账表"; each takes
// the filters its window has. The rows come from the same service as the window, the
// workbook has the window's export layout (the kind's text as title, the shown columns).
// --pdf prints the statements through their shipped templates (the customer statement as
// the window prints it: in date order, not filtered by product) and every other kind as a
// plain list of its shown columns.
//
// `args` are velmora-admin's arguments; "report" and a --home option may stand anywhere.
// resolveHome turns the --home option (empty when absent) into the application folder.
// Returns 0 done (a line on out; --help: the usage on out), 1 failed (message on err), 2 refused: wrong
// arguments (usage on err), a required filter missing or a date that cannot be read (the report's own message
// on err).
int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                     const std::function<QString(const QString &homeOption)> &resolveHome);

// The same on an open database, with the templates of templatesDir (tests, either engine).
int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                     const QString &templatesDir);

QString reportCommandUsage();

} // namespace velmora::reports
