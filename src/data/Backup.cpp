#include "data/Backup.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

void backupTo(Database &db, const QString &file)
{
    if (db.dialect().driver() == DbSettings::Driver::Postgres) {
        const DbSettings &s = db.settings();
        throw DbError(
            u"PostgreSQL 数据库 %1 请用服务器的 pg_dump 备份，例如：pg_dump -h %2 -p %3 -U %4 -Fc %5 > 备份文件"_s
                .arg(db.displayName(), s.host.isEmpty() ? u"localhost"_s : s.host)
                .arg(s.port)
                .arg(s.user.isEmpty() ? u"postgres"_s : s.user, s.databaseName));
    }
    const QFileInfo target(file);
    const QString targetPath = target.absoluteFilePath();
    if (file.trimmed().isEmpty())
        throw DbError(u"没有指定备份文件。"_s);
    if (targetPath == QFileInfo(db.settings().path).absoluteFilePath())
        throw DbError(u"备份文件不能是正在使用的数据库文件 %1。"_s.arg(QDir::toNativeSeparators(targetPath)));
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw DbError(u"备份文件夹 %1 不存在或不能写入。"_s.arg(QDir::toNativeSeparators(folder.absoluteFilePath())));

    // The copy is written beside the target and moved over it only when complete, so a
    // failed backup never destroys the previous one.
    const QString partial = targetPath + u".part-"_s + QUuid::createUuid().toString(QUuid::Id128);
    try {
        db.exec(SqlText(u"VACUUM INTO :file"_s).bind(u"file"_s, partial));
    } catch (const DbError &e) {
        QFile::remove(partial);
        throw DbError(u"备份到 %1 失败：%2"_s.arg(QDir::toNativeSeparators(targetPath), e.message()));
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(targetPath.toStdU16String()), ec);
    if (ec) {
        QFile::remove(partial);
        throw DbError(u"备份文件 %1 不能写入：%2"_s.arg(QDir::toNativeSeparators(targetPath),
                                                       QString::fromLocal8Bit(ec.message())));
    }
}

} // namespace velmora::data
