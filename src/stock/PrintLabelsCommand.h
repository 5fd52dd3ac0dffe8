#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace velmora::stock {

// `velmora-admin [--home DIR] print-labels CODE --count N [--layout NAME] --pdf OUT.pdf`:
// a sheet (or roll) of barcode labels for the product whose 商品编号 is CODE, written to a
// PDF file without a display. NAME is a label template of the templates folder without
// ".fr3" (sptm, the A4 sheet of 60, by default; sptm40x30 for the thermal roll).
//
// `args` are velmora-admin's arguments; "print-labels" and a --home option may stand
// anywhere. resolveHome turns the --home option (empty when absent) into the application
// folder. Returns 0 done, 1 failed (message on err), 2 wrong arguments (usage on err).
int runPrintLabelsCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                          const std::function<QString(const QString &homeOption)> &resolveHome);

QString printLabelsCommandUsage();

} // namespace velmora::stock
