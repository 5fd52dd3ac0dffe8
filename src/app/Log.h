#pragma once

#include <QString>

namespace velmora::app {

// The program's log for whoever supports the shop: `velmora.log` in the application folder,
// one line per message with the time, the kind and the text. Qt's messages (qInfo, qWarning,
// qCritical) of every part of the program go there, and on to standard error as before. Kept
// under 1 MB: the older half of the log moves to `velmora.log.1`.
class Log {
  public:
    static constexpr qint64 MaxBytes = 1024 * 1024;
    // Starts writing to the log of `homeDir`. A folder that cannot take it leaves the program
    // without a log (stated on standard error), never stops it.
    static void install(const QString &homeDir);
    // The log file, empty before install().
    static QString path();
};

} // namespace velmora::app
