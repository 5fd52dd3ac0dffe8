#pragma once

#include "legacy/ImportReport.h"

#include <QDialog>
#include <atomic>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace velmora::data {
class Database;
}

namespace velmora::app {

// "从旧版数据库导入": the old program's Access file brought into a store without notes. The
// window only asks for the file, shows the progress (the table and row being copied) and the
// report; LegacyImport does the work, in the window's thread, with this window's events kept
// flowing so that "取消" can stop it (the store is then as it was). Modal.
class TmdbForm : public QDialog {
    Q_OBJECT
  public:
    // home: the application folder (templates, and the report for a database server).
    TmdbForm(data::Database &db, const QString &home, QWidget *parent = nullptr);
    ~TmdbForm() override;

    // Whether an import succeeded: the window was then accepted, and the program has to start
    // afresh on the imported shop.
    bool imported() const { return m_imported; }
    const legacy::ImportReport &report() const { return m_report; }
    // Where the last report was written; empty when it could not be.
    const QString &reportFile() const { return m_reportFile; }

    QLineEdit *fileEdit = nullptr;
    QPushButton *fileBtn = nullptr;  // 选择文件 &F...
    QComboBox *charsetBox = nullptr; // 自动, GBK, BIG5, CP1252
    QLabel *stepLabel = nullptr;     // the table and row being copied, then the result
    QProgressBar *progressBar = nullptr;
    QPlainTextEdit *reportText = nullptr;
    QPushButton *startBtn = nullptr;  // 开始导入 &S
    QPushButton *cancelBtn = nullptr; // 取消 &C while importing, 关闭 &X otherwise

  public Q_SLOTS:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void fileBtnClick();
    void startBtnClick();
    void cancelBtnClick();
    void setRunning(bool running);

    data::Database &m_db;
    QString m_home;
    std::atomic_bool m_cancel = false;
    bool m_running = false;
    bool m_imported = false;
    legacy::ImportReport m_report;
    QString m_reportFile;
};

} // namespace velmora::app
