/*
 * Sorts the words of a command line into options, one free value, a help request or a problem, and
 * ends commands with a message and exit code. Parsing stops at the first help word or problem.
 */
#include "core/CommandArgs.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

CommandArgs parseCommandArgs(const QStringList &args, const QString &command, const QStringList &valueOptions)
{
    CommandArgs out;
    bool commandSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Only the first occurrence is dropped; a repeat can be the VALUE.
        if (a == command && !commandSeen) {
            commandSeen = true;
            continue;
        }
        if (a == u"--help"_s || a == u"-h"_s) {
            out.help = true;
            return out;
        }
        // The next word is taken whatever it looks like, even if it starts with "--".
        if (valueOptions.contains(a)) {
            if (i + 1 >= args.size()) {
                out.problem = u"参数 %1 缺少值"_s.arg(a);
                return out;
            }
            out.options.insert(a, args[++i]);
            continue;
        }
        // Splits at the first "=": "--pdf=a=b" gives "a=b", and "--pdf=" gives an empty value.
        const qsizetype eq = a.indexOf(u'=');
        if (eq > 0 && valueOptions.contains(a.left(eq))) {
            out.options.insert(a.left(eq), a.mid(eq + 1));
            continue;
        }
        if (a.startsWith(u"--"_s) || out.hasValue) {
            out.problem = u"无法识别的参数：%1"_s.arg(a);
            return out;
        }
        out.value = a;
        out.hasValue = true;
    }
    return out;
}

int usageExit(QTextStream &out, QTextStream &err, const QString &problem, const QString &usage)
{
    out.flush();
    if (!problem.isEmpty())
        err << problem << '\n';
    err << usage;
    err.flush();
    return 2;
}

int failureExit(QTextStream &out, QTextStream &err, const QString &message)
{
    out.flush();
    err << message << '\n';
    err.flush();
    return 1;
}

} // namespace velmora::core
