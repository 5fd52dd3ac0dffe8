#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QTextStream;

namespace velmora::data {
class Database;
}

namespace velmora::app {

// velmora-admin: the command line for set-up and maintenance, without a display.
//
//   velmora-admin [--home DIR] COMMAND [ARGS...]
//
// Exit codes: 0 done, 1 the command failed (message on stderr), 2 a usage error
// (usage on stderr). New commands are one row of the table in commands().
class AdminCommands {
  public:
    using Handler = int (*)(AdminCommands &self, const QStringList &args);
    struct Command {
        QString name;
        QString arguments; // as shown in the usage
        QString summary;   // one line, Chinese
        Handler run;
    };

    AdminCommands(QTextStream &out, QTextStream &err);
    ~AdminCommands();

    // Runs the command line (without the program name). Needs a QCoreApplication.
    int run(const QStringList &arguments);

    // The command word of a command line: its first argument that is neither an option nor
    // an option's value. Empty when there is none.
    static QString commandWord(const QStringList &arguments);

    static const QList<Command> &commands();
    static QString usage();

    // For the handlers.
    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }
    // The application folder (--home, VELMORA_HOME, ...).
    QString home();
    // Opens the database of the application folder once. createIfMissing=false refuses
    // to create a new SQLite file. Throws data::DbError.
    data::Database &database(bool createIfMissing = true);
    // Prints the usage on stderr and returns 2.
    int usageError(const QString &message);

  private:
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_homeOption;
    QString m_home;
    QString m_command; // the command running, for the log
    std::unique_ptr<data::Database> m_db;
};

} // namespace velmora::app
