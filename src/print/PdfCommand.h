#pragma once

#include "core/CommandArgs.h"
#include "print/Report.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QTextStream;

namespace velmora::data {
class Database;
}

namespace velmora::print {

// The frame of the velmora-admin commands that print one stored document into a PDF file
// (print-note, print-labels, print-invoice, print-cheque): the words read by
// core::parseCommandArgs, a refusal of them answered with the usage (exit 2), the report filled
// from the shop, prepared and written to the --pdf file with what the command says of it (exit 0),
// and any failure on the way (core::UserError, data::DbError, a report that cannot be prepared or
// written) answered with its message (exit 1). Each command brings its own words, checks, filling and
// closing line (Steps).
class PdfCommand {
  public:
    // Where a command's filling finds the shop. Each part is reached at its first use, so a
    // command refuses in the order it asks: the application folder (resolveHome of the --home
    // option) and the templates folder in it, then its database (Database::openExisting). Or a
    // database already open with a templates folder (tests, either engine).
    class Shop {
      public:
        // The shop of the application folder: resolveHome turns the --home option (empty when
        // absent) into it.
        explicit Shop(std::function<QString(const QString &homeOption)> resolveHome);
        // An open database and a templates folder; --home is not read.
        Shop(data::Database &db, QString templatesDir);
        ~Shop();
        Shop(const Shop &) = delete;
        Shop &operator=(const Shop &) = delete;

        QString templatesDir();
        data::Database &db();

      private:
        friend class PdfCommand;
        QString folder();

        std::function<QString(const QString &homeOption)> m_resolveHome;
        QString m_homeOption;
        QString m_folder;
        bool m_resolved = false;
        std::optional<QString> m_templatesDir;
        data::Database *m_db = nullptr;
        std::unique_ptr<data::Database> m_opened;
    };

    struct Steps {
        // Reads the command's own words; returns why they are refused (shown above the usage), or
        // nothing. The output file is checked here too, where the command checks it
        // (outputProblem).
        std::function<QString(const core::CommandArgs &words)> read;
        // The report filled from the shop. A refusal is a core::UserError (its message is shown).
        std::function<Report(Shop &shop)> fill;
        // Looks at the prepared report before it is written, when set: a refusal is a
        // core::UserError; what it returns (a warning, one or more lines) goes to err first.
        std::function<QString(const Report &prepared)> check;
        // What the command says once the file is written, from the prepared report; one or more
        // lines.
        std::function<QString(const Report &prepared)> done;
    };

    // `word` is the command ("print-note"), `options` the options it takes with a value beyond
    // --home and --pdf, `usage` its usage text.
    PdfCommand(QString word, QStringList options, QString usage);

    // `args` are velmora-admin's arguments; the command's word and a --home option may stand
    // anywhere. Returns 0 done, 1 failed (message on err), 2 wrong arguments (usage on err).
    int run(const QStringList &args, QTextStream &out, QTextStream &err, const Steps &steps,
            Shop &shop) const;

    // The output file named by --pdf ("请用 --pdf 指定输出文件" when it is missing or blank), or
    // nothing.
    static QString outputProblem(const core::CommandArgs &words);
    static QString output(const core::CommandArgs &words) { return words.option(QStringLiteral("--pdf")); }

  private:
    QString m_word;
    QStringList m_options;
    QString m_usage;
};

} // namespace velmora::print
