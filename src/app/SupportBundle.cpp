/*
 * Gathers diagnostic texts in memory and then writes them out as one zip. The helpers put a failed
 * read or query into their part as text, so one broken source does not cost the others. The
 * database pointer may be null, and the helpers that take it test it before use. Secrets are
 * masked here in the settings, the database name and the error from opening it; log files are
 * copied as they stand, because Log masks each line before writing it.
 */
#include "app/SupportBundle.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "core/InputFile.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/Schema.h"
#include "office/ZipWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSysInfo>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A file whole, or why it cannot be read.
QByteArray contents(const QString &path, qint64 limit, const QString &what)
{
    // On failure the reason takes the place of the bytes, so the part is still present in the
    // bundle and says why its content is absent.
    QString error;
    if (const std::optional<QByteArray> data = core::InputFile::read(path, limit, what, &error))
        return *data;
    return error.toUtf8();
}

QString serverVersion(data::Database &db)
{
    // SQLite has its own function for this, the other drivers answer version(). A failed query
    // becomes the text of the line instead of ending the whole report.
    try {
        if (db.dialect().driver() == data::DbSettings::Driver::Sqlite)
            return u"SQLite "_s + db.scalar(data::SqlText(u"SELECT sqlite_version()"_s)).toString();
        return db.scalar(data::SqlText(u"SELECT version()"_s)).toString();
    } catch (const data::DbError &e) {
        return e.message();
    }
}

QByteArray versions(const QString &home, data::Database *db, const QString &openError)
{
    QString t;
    t += u"程序：%1（%2）\n"_s.arg(applicationTitle(), applicationVersion());
    t += u"Qt：运行 %1，编译 %2\n"_s.arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    t += u"系统：%1，内核 %2 %3，%4\n"_s.arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                             QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    t += u"系统用户：%1\n"_s.arg(Log::systemUser());
    t += u"程序文件夹：%1\n"_s.arg(native(home));
    t += u"资料生成时间：%1\n"_s.arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    if (!db) {
        t += u"数据库：不能打开：%1\n"_s.arg(Log::withoutSecrets(openError));
        return t.toUtf8();
    }
    t += u"数据库：%1\n"_s.arg(Log::withoutSecrets(db->displayName()));
    t += u"数据库软件：%1\n"_s.arg(serverVersion(*db));
    // Stays -1 when the version cannot be read, so the line below then shows -1 beside the number
    // this program expects.
    int stored = -1;
    try {
        stored = data::Schema::storedVersion(*db);
    } catch (const data::DbError &) {
    }
    t += u"数据库结构版本：%1（本程序 %2）\n"_s.arg(stored).arg(data::Schema::currentVersion);
    return t.toUtf8();
}

// The shop's settings and what the program remembers (printers, calibration, window sizes).
QByteArray settings(const QString &home)
{
    QString t;
    for (const QString &name : {u"velmora.ini"_s, u"velmora-memory.ini"_s}) {
        const QString ini = QDir(home).filePath(name);
        t += u"# %1（密码和其他机密已换成 ***）\n"_s.arg(native(ini));
        if (!QFileInfo::exists(ini))
            t += u"# 没有这个文件\n"_s;
        else
            t += Log::withoutSecrets(
                QString::fromUtf8(contents(ini, core::InputFile::SettingsLimit, u"设置文件"_s)));
        t += u"\n\n"_s;
    }
    return t.toUtf8();
}

QByteArray tableCounts(data::Database *db)
{
    if (!db)
        return u"数据库没有打开，没有统计。\n"_s.toUtf8();
    QString t = u"表\t行数\n"_s;
    for (const data::Schema::Table &table : data::Schema::tables()) {
        QString count;
        // Caught inside the loop, so a table that cannot be counted fills its own row and the next
        // one is still tried. Line breaks in the message become spaces to keep one row per table.
        try {
            count = db->scalar(data::SqlText(u"SELECT count(*) FROM "_s + data::Schema::sqlName(table.name)))
                        .toString();
        } catch (const data::DbError &e) {
            count = u"不能统计：%1"_s.arg(QString(e.message()).replace(u'\n', u' '));
        }
        t += table.name + u'\t' + count + u'\n';
    }
    return t.toUtf8();
}

QByteArray printers()
{
    QString t;
    const QString preferred = QPrinterInfo::defaultPrinterName();
    t += u"默认打印机：%1\n"_s.arg(preferred.isEmpty() ? u"（没有）"_s : preferred);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    t += u"系统里的打印机（%1 台）：\n"_s.arg(names.size());
    for (const QString &name : names)
        t += u"  "_s + name + u'\n';
    return t.toUtf8();
}

} // namespace

QList<SupportBundle::Part> SupportBundle::gather(const QString &home, data::Database *db,
                                                 const QString &openError)
{
    QList<Part> parts{
        {u"versions.txt"_s, versions(home, db, openError)},
        {u"settings.txt"_s, settings(home)},
        {u"tables.txt"_s, tableCounts(db)},
        {u"printers.txt"_s, printers()},
    };
    // The limit is 2 * 1048576 = 2097152 bytes, twice what a log is kept under, which leaves room
    // for a file somewhat over its size. The names keep their number, as in logs/velmora.log.1.
    for (const QString &file : Log::files(home))
        parts.append(
            {u"logs/"_s + QFileInfo(file).fileName(), contents(file, 2 * Log::MaxBytes, u"日志文件"_s)});
    return parts;
}

void SupportBundle::write(const QString &zipPath, const QList<Part> &parts)
{
    office::ZipWriter zip(zipPath);
    for (const Part &part : parts)
        zip.add(part.name, part.data);
    // Reached only when every part was added: an exception from add() leaves the function before
    // the zip is finished.
    zip.finish();
}

} // namespace velmora::app
