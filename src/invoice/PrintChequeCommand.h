#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// `velmora-admin [--home DIR] print-cheque NUMBER --kind 横打|纵打|无存根横打|无存根纵打 --pdf OUT.pdf`:
// prints the cheque of that 编号 into a PDF file on the kind's template, filled as the cheque
// window fills it (the field mm, never stored, prints empty).
// Returns 0 done, 1 failed (message on err), 2 wrong arguments (usage on err).
int runPrintChequeCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                          const std::function<QString(const QString &homeOption)> &resolveHome);

// The same on an open database with the templates of templatesDir (tests, either engine).
int runPrintChequeCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                          const QString &templatesDir);

QString printChequeCommandUsage();

} // namespace velmora::invoice
