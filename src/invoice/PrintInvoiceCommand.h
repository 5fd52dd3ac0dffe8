#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// `velmora-admin [--home DIR] print-invoice CID [--layout NAME] --pdf OUT.pdf`: prints a stored
// invoice on one of its layouts into a PDF file, filled as the invoice window's print menu
// fills it. NAME is a template name without ".fr3" (default "zzsfpa4", the A4 invoice) and
// must be a plain file name.
//
// `args` are velmora-admin's arguments; "print-invoice" and a --home option may stand anywhere.
// resolveHome turns the --home option (empty when absent) into the application folder.
// Returns 0 done, 1 failed (message on err: no such invoice, a damaged template...), 2 wrong
// arguments (usage on err).
int runPrintInvoiceCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                           const std::function<QString(const QString &homeOption)> &resolveHome);

// The same on an open database with the templates of templatesDir (tests, either engine).
int runPrintInvoiceCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                           const QString &templatesDir);

QString printInvoiceCommandUsage();

} // namespace velmora::invoice
