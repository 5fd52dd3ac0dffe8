/*
 * Decides which folder holds a shop's database and templates, and fills a new one with the
 * templates that came with the program. resolve() takes the first that applies of the command-line
 * option, the environment value, the program's own folder and the user's data folder. Except for
 * the program's own folder, the choice goes through prepared(), which creates it and seeds its
 * templates.
 */
#include "app/AppHome.h"

#include "core/Texts.h"
#include "core/UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString prepared(const QString &home, const QString &shipped)
{
    const QString dir = absoluteClean(home);
    if (!QDir().mkpath(dir))
        throw core::UserError(u"无法创建应用程序文件夹：%1"_s.arg(QDir::toNativeSeparators(dir)),
                              core::texts::error(), core::UserError::Icon::Error);
    // Seed only on first start: a folder that already has templates/ belongs to the shop.
    if (!QFileInfo::exists(AppHome::templatesDir(dir)))
        AppHome::seedTemplates(shipped, dir);
    return dir;
}

// The installed data folder as seen from the executable's folder (bin/ -> share/velmora).
QString installedDataDir(const QString &exeDir)
{
    return absoluteClean(QDir(exeDir).filePath(QStringLiteral(VELMORA_DATA_FROM_BINDIR)));
}

} // namespace

// Templates beside the executable rule this out, even when the installed data folder has some too.
bool AppHome::isInstalled(const QString &exeDir)
{
    return !QFileInfo::exists(templatesDir(exeDir)) &&
           QFileInfo(templatesDir(installedDataDir(exeDir))).isDir();
}

QString AppHome::shippedTemplates(const QString &exeDir)
{
    return templatesDir(isInstalled(exeDir) ? installedDataDir(exeDir) : absoluteClean(exeDir));
}

QString AppHome::resolve(const QString &option, const QString &envValue, const QString &exeDir,
                         const QString &dataDir)
{
    const QString shipped = shippedTemplates(exeDir);
    if (!option.isEmpty())
        return prepared(option, shipped);
    if (!envValue.isEmpty())
        return prepared(envValue, shipped);
    // An installed program's folder (/usr/bin) is never a shop, even where root may write there.
    const QString exe = absoluteClean(exeDir);
    // A database already there is enough, even if the folder is read-only; otherwise it must be
    // writable. It is returned as it is, because the shipped templates of a program that is not
    // installed are looked for in this same folder.
    if (!isInstalled(exe) && (QFileInfo::exists(databaseFile(exe)) || QFileInfo(exe).isWritable()))
        return exe;
    return prepared(dataDir, shipped);
}

QString AppHome::resolve(const QString &option)
{
    return resolve(option, qEnvironmentVariable("VELMORA_HOME"), QCoreApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void AppHome::seedTemplates(const QString &shippedTemplates, const QString &home)
{
    const QDir from(shippedTemplates);
    const QDir to(templatesDir(home));
    // Nothing to copy, or the folder would be copied onto itself.
    if (!from.exists() || absoluteClean(from.path()) == absoluteClean(to.path()))
        return;
    QDirIterator it(from.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to.filePath(from.relativeFilePath(source));
        // Files already present are kept, so seeding again only adds missing ones and leaves
        // edited templates alone.
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy() does not create folders, so those of templates in subfolders are made
        // first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target); // a template that cannot be copied just stays missing
    }
}

QString AppHome::templatesDir(const QString &home)
{
    return QDir(home).filePath(u"templates"_s);
}

QString AppHome::databaseFile(const QString &home)
{
    return QDir(home).filePath(u"trfp.db"_s);
}

QString AppHome::helpDocument(const QString &home)
{
    return QDir(templatesDir(home)).filePath(u"Velmora影像制作管理帮助.html"_s);
}

} // namespace velmora::app
