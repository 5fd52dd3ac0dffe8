/*
 * Runs a command that writes one report to a PDF file. run() parses the words and lets the
 * command's Steps read them, fill the report, check it and word the success line, while it handles
 * preparing, exporting and exit codes itself. The Shop gives the steps the templates folder and
 * the database, each worked out on first use.
 */
#include "print/PdfCommand.h"

#include "core/UserError.h"
#include "data/Database.h"
#include "data/DbError.h"

#include <QDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

PdfCommand::Shop::Shop(std::function<QString(const QString &homeOption)> resolveHome)
    : m_resolveHome(std::move(resolveHome))
{
}

// Both answers are given up front, so templatesDir() and db() do not resolve a home folder. Only a
// pointer to the database is kept, so it must outlive the Shop.
PdfCommand::Shop::Shop(data::Database &db, QString templatesDir)
    : m_templatesDir(std::move(templatesDir)), m_db(&db)
{
}

PdfCommand::Shop::~Shop() = default;

QString PdfCommand::Shop::folder()
{
    // A separate flag, so the resolver runs once even if it returns an empty folder.
    if (!m_resolved) {
        m_folder = m_resolveHome(m_homeOption);
        m_resolved = true;
    }
    return m_folder;
}

QString PdfCommand::Shop::templatesDir()
{
    if (!m_templatesDir)
        m_templatesDir = QDir(folder()).filePath(u"templates"_s);
    return *m_templatesDir;
}

data::Database &PdfCommand::Shop::db()
{
    // m_opened owns a database opened here, while m_db points to whichever one is in use.
    if (!m_db) {
        m_opened = data::Database::openExisting(folder());
        m_db = m_opened.get();
    }
    return *m_db;
}

PdfCommand::PdfCommand(QString word, QStringList options, QString usage)
    : m_word(std::move(word)), m_options(std::move(options)), m_usage(std::move(usage))
{
    m_options.prepend(u"--pdf"_s);
    m_options.prepend(u"--home"_s);
}

// run() does not call this, so a missing path is reported only where a command asks, for instance
// in its read step. Blanks alone count as missing.
QString PdfCommand::outputProblem(const core::CommandArgs &words)
{
    return output(words).trimmed().isEmpty() ? u"请用 --pdf 指定输出文件"_s : QString();
}

int PdfCommand::run(const QStringList &args, QTextStream &out, QTextStream &err, const Steps &steps,
                    Shop &shop) const
{
    const core::CommandArgs words = core::parseCommandArgs(args, m_word, m_options);
    if (words.help || !words.problem.isEmpty())
        return core::usageExit(out, err, words.problem, m_usage);
    if (const QString problem = steps.read(words); !problem.isEmpty())
        return core::usageExit(out, err, problem, m_usage);
    // Set before fill, because folder() keeps the first answer it gets.
    shop.m_homeOption = words.option(u"--home"_s);

    try {
        Report report = steps.fill(shop);
        if (!report.prepare())
            return core::failureExit(out, err, report.errorString());
        if (steps.check) {
            // A warning goes to err and does not stop the export or change the exit code.
            if (const QString warning = steps.check(report); !warning.isEmpty()) {
                err << warning << '\n';
                err.flush();
            }
        }
        if (!report.exportPdf(output(words)))
            return core::failureExit(out, err, report.errorString());
        out << steps.done(report) << '\n';
        out.flush();
        return 0;
    } catch (const core::UserError &e) {
        return core::failureExit(out, err, e.message());
    } catch (const data::DbError &e) {
        return core::failureExit(out, err, e.message());
    }
}

} // namespace velmora::print
