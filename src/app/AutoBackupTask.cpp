/*
 * Writes the backup either on a worker thread (startIfDue) or on the caller's thread (runNow),
 * both through backupOnce(). m_thread stays set after the worker ends, until wait() clears it, so
 * startIfDue() starts nothing more before then.
 */
#include "app/AutoBackupTask.h"

#include "data/Backup.h"
#include "data/DbError.h"

#include <QDir>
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

QString AutoBackupTask::backupOnce()
{
    try {
        const QString file = data::AutoBackup(m_settings, m_folder).run();
        return u"数据库已自动备份到 %1"_s.arg(QDir::toNativeSeparators(file));
    } catch (const data::DbError &e) {
        // One line: the note stands in the status bar.
        return u"自动备份没有完成：%1"_s.arg(QString(e.message()).replace(u'\n', u' '));
    }
}

bool AutoBackupTask::startIfDue()
{
    if (!enabled() || m_thread || !data::AutoBackup(m_settings, m_folder).dueToday())
        return false;
    Q_EMIT note(u"正在备份数据库……"_s);
    m_thread = QThread::create([this] {
        const QString text = backupOnce();
        // Delivered in the thread of this object (the GUI thread).
        QMetaObject::invokeMethod(
            this, [this, text] { Q_EMIT note(text); }, Qt::QueuedConnection);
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
    // Joining first keeps two copies from being written at once.
    wait();
    if (!enabled())
        return {};
    const QString text = backupOnce();
    Q_EMIT note(text);
    return text;
}

} // namespace velmora::app
