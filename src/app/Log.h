#pragma once

#include <QString>
#include <QStringList>

namespace velmora::app {

// The program's log for whoever supports the shop: `velmora.log` in the application folder
// (the user's data folder when installed), one line per message:
//
//   2027-01-03 10:32:05 [用户 A] [窗口 TJhForm 进货入库] 错误 text
//
// Qt's messages (qInfo, qWarning, qCritical) of every part of the program go there, and on to
// standard error as before. Each file is kept under MaxBytes: a full log moves to velmora.log.1,
// that one to velmora.log.2 and so on, the oldest of KeptFiles dropped. Whatever could be a secret
// (a password=… option, the password of a connection URL) is masked before it is written.
class Log {
  public:
    static constexpr qint64 MaxBytes = 1024 * 1024;
    // The older files kept beside velmora.log (velmora.log.1 … velmora.log.3).
    static constexpr int KeptFiles = 3;

    // Starts writing to the log of `homeDir`. A folder that cannot take it leaves the program
    // without a log (stated on standard error), never stops it. In the desktop program the
    // active window is followed from then on.
    static void install(const QString &homeDir);
    // The log file, empty before install().
    static QString path();
    // The log files of homeDir that exist, newest first.
    static QStringList files(const QString &homeDir);

    // A line in the log file alone, not on standard error (the command line's own account of its
    // work); nothing before install().
    static void note(QtMsgType type, const QString &text);

    // The user logged in, named on every line from now on; empty for none.
    static void setUser(const QString &name);
    // What the lines name as their window where there is no window (the command line).
    static void setWindow(const QString &name);

    // The account the program runs as (each has a shop of its own in its data folder).
    static QString systemUser();

    // The text with every password or secret in it replaced by ***.
    static QString withoutSecrets(const QString &text);
};

} // namespace velmora::app
