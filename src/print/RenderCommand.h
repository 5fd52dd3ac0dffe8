#pragma once

#include <QStringList>
#include <QTextStream>

namespace velmora::print {

class Report;

// `velmora-admin render TEMPLATE --data FILE.json --pdf OUT.pdf [--text NAME=VALUE]... [--png DIR]`
// and a few more options (see renderCommandUsage()). `args` may start with "render".
// The JSON maps data set names to lists of row objects, or to {"columns": [...], "rows": [...]}
// where rows are objects or arrays in column order. Returns the process exit code:
// 0 done, 1 failed (message on err), 2 wrong arguments (usage on err).
int runRenderCommand(const QStringList &args, QTextStream &out, QTextStream &err);

QString renderCommandUsage();

// Reads a data file of the form above and binds its data sets to the report.
// Returns false with *error (Chinese) when the file cannot be read or has the wrong shape.
bool bindJsonData(Report &report, const QString &path, QString *error);

} // namespace velmora::print
