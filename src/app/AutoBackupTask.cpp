#include "app/AutoBackupTask.h"

#include "data/Backup.h"
#include "data/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

AutoBackupTask::AutoBackupTask(const data::DbSettings &settings, QString folder, QObject *parent)
    : QObject(parent), m_settings(settings), m_folder(std::move(folder))
{
}

AutoBackupTask::~AutoBackupTask()
{
    // The worker uses this object's settings and folder, so it must end before they are destroyed.
    wait();
}

QString AutoBackupTask::backupOnce(bool *failed)
{
    qInfo("%s", qUtf8Printable(u"开始自动备份数据库"_s));
    try {
        const QString file = data::AutoBackup(m_settings, m_folder).run();
        if (failed)
            *failed = false;
        const QString text = u"数据库已自动备份到 %1"_s.arg(QDir::toNativeSeparators(file));
        qInfo("%s", qUtf8Printable(text));
        return text;
    } catch (const data::DbError &e) {
        if (failed)
            *failed = true;
        // One line: the note stands in the status bar.
        const QString text = u"自动备份没有完成：%1"_s.arg(QString(e.message()).replace(u'\n', u' '));
        qWarning("%s", qUtf8Printable(text));
        return text;
    }
}

QString AutoBackupTask::takeRecordedFailure()
{
    if (m_failureRecord.isEmpty() || !QFileInfo::exists(m_failureRecord))
        return {};
    QFile f(m_failureRecord);
    QString text;
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    QFile::remove(m_failureRecord);
    // "yyyy-MM-dd HH:mm" and the note, on one line.
    const QString when = text.section(u' ', 0, 1);
    QString why = text.section(u' ', 2);
    if (why.isEmpty())
        why = u"自动备份没有完成。"_s;
    const QString line = u"上次关闭程序时（%1）%2"_s.arg(when, why);
    qWarning("%s", qUtf8Printable(line));
    return line;
}

bool AutoBackupTask::startIfDue()
{
    if (!enabled() || m_thread || !data::AutoBackup(m_settings, m_folder).dueToday())
        return false;
    Q_EMIT note(u"正在备份数据库……"_s);
    m_thread = QThread::create([this] {
        bool failed = false;
        const QString text = backupOnce(&failed);
        // Delivered in the thread of this object (the GUI thread).
        QMetaObject::invokeMethod(
            this,
            [this, text, failed] {
                Q_EMIT note(text);
                Q_EMIT finished(!failed);
            },
            Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowPriority);
    return true;
}

void AutoBackupTask::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    // QThread::create leaves ownership with the caller, and a thread must have finished before it
    // is deleted.
    delete m_thread;
    m_thread = nullptr;
}

QString AutoBackupTask::runNow()
{
    wait();
    if (!enabled())
        return {};
    bool failed = false;
    const QString text = backupOnce(&failed);
    if (!m_failureRecord.isEmpty()) {
        if (failed) {
            QFile f(m_failureRecord);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(
                    (QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm"_s) + u' ' + text).toUtf8());
        } else {
            QFile::remove(m_failureRecord);
        }
    }
    Q_EMIT note(text);
    Q_EMIT finished(!failed);
    return text;
}

} // namespace velmora::app
