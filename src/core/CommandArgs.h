#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;

namespace velmora::core {

// The words of one velmora-admin command that prints: "<command> [VALUE] --option value ...",
// options also as "--option=value". At most one VALUE (a note number, a product code).
struct CommandArgs {
    QString value;
    bool hasValue = false;
    QHash<QString, QString> options; // by name with its dashes ("--pdf"); the last one given
    bool help = false;               // --help or -h
    QString problem;                 // why the words were refused; empty when they were not

    bool has(const QString &option) const { return options.contains(option); }
    QString option(const QString &name, const QString &fallback = QString()) const
    {
        return options.value(name, fallback);
    }
};

// `valueOptions` are the options the command takes, each with a value; any other word that
// starts with "--", or a second VALUE, is refused.
CommandArgs parseCommandArgs(const QStringList &args, const QString &command,
                             const QStringList &valueOptions);

// How a command stops: what it already wrote to `out` comes first, then on `err` the problem
// (when there is one) and the usage text, exit code 2 ...
int usageExit(QTextStream &out, QTextStream &err, const QString &problem, const QString &usage);
// ... or the message of a failure, exit code 1.
int failureExit(QTextStream &out, QTextStream &err, const QString &message);

} // namespace velmora::core
