#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace velmora::delivery {

// `velmora-admin [--home DIR] print-note NUMBER [--format NAME] --pdf OUT.pdf [--home DIR]`:
// prints a saved note as the note records print it again (mode "s") into a PDF file, for
// batch printing and archiving. The format is the company's default unless --format names
// another. The note's state is left as it is.
//
// `args` are velmora-admin's arguments; "print-note" and a --home option may stand anywhere.
// resolveHome turns the --home option (empty when absent) into the application folder.
// Returns 0 done, 1 failed (message on err), 2 wrong arguments (usage on err).
int runPrintNoteCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                        const std::function<QString(const QString &homeOption)> &resolveHome);

QString printNoteCommandUsage();

} // namespace velmora::delivery
