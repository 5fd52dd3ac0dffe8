#pragma once

#include "data/DbSettings.h"

#include <QObject>
#include <QString>

class QThread;

namespace velmora::app {

// Runs the automatic backup of the database (data::AutoBackup) on a thread of its own, so the
// operator keeps working while the copy is written. Reports the outcome as a Chinese note.
class AutoBackupTask : public QObject {
    Q_OBJECT
  public:
    // folder: where the copies go (data::AutoBackup::folderFor); empty turns the task off.
    AutoBackupTask(const data::DbSettings &settings, QString folder, QObject *parent = nullptr);
    // Waits for a copy still being written.
    ~AutoBackupTask() override;

    bool enabled() const { return !m_folder.isEmpty(); }
    // Starts today's copy in the background when today has none yet (the first start of the
    // day). Returns false when nothing was started.
    bool startIfDue();
    // The copy on closing: waits for a running one, then writes today's copy again. Blocks.
    // Returns the note (also emitted).
    QString runNow();
    // Waits until a started copy is written.
    void wait();

    // Where a failed copy on closing is recorded, to be told at the next start (the program
    // is gone by the time it fails). Empty: not recorded.
    void setFailureRecord(const QString &file) { m_failureRecord = file; }
    // The failure recorded by an earlier closing, as the line to show ("上次关闭程序时…"), and
    // the record removed; empty when the last closing's copy was written.
    QString takeRecordedFailure();

  Q_SIGNALS:
    // "正在备份数据库……", then where the copy went or why it failed.
    void note(const QString &text);
    // After note: whether the copy was written.
    void finished(bool written);

  private:
    QString backupOnce(bool *failed = nullptr);

    data::DbSettings m_settings;
    QString m_folder;
    QThread *m_thread = nullptr;
    QString m_failureRecord;
};

} // namespace velmora::app
