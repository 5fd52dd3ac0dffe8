/*
 * Builds the import window and carries one import from the chosen path to the final message.
 * startBtnClick blocks inside the import call, and its progress callback pumps the event loop, so
 * the other handlers can run in the middle of it. They share two members: m_running tells them
 * that an import is on the stack, and m_cancel is how they ask it to stop. setRunning brackets the
 * import and keeps the widgets in step with m_running.
 */
#include "app/TmdbForm.h"

#include "app/AppHome.h"
#include "core/Texts.h"
#include "data/Database.h"
#include "legacy/LegacyImport.h"
#include "ui/Dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

TmdbForm::TmdbForm(data::Database &db, const QString &home, QWidget *parent)
    : QDialog(parent), m_db(db), m_home(home)
{
    setObjectName(u"mdbForm"_s);
    setWindowTitle(u"从旧版数据库导入"_s);
    setAccessibleName(windowTitle());

    auto *intro =
        new QLabel(u"把旧版程序的数据库文件（trfp.mdb）中的客户、送货单、商品、进货单、发票、支票和用户"
                   u"导入本程序。请先关闭旧版程序，再把 trfp.mdb 复制过来。导入在一个事务中进行：出错或"
                   u"取消时数据库保持原样。"_s,
                   this);
    intro->setWordWrap(true);

    fileEdit = new QLineEdit(this);
    fileEdit->setObjectName(u"fileEdit"_s);
    fileEdit->setAccessibleName(u"旧版数据库文件"_s);
    fileBtn = new QPushButton(u"选择文件 &F..."_s, this);
    fileBtn->setObjectName(u"fileBtn"_s);
    fileBtn->setAccessibleName(u"选择文件"_s);
    // A dialog presses an auto-default button on Enter, so this is turned off on all three
    // buttons; Enter in the path field then neither opens the file chooser nor starts an import.
    fileBtn->setAutoDefault(false);
    charsetBox = new QComboBox(this);
    charsetBox->setObjectName(u"charsetBox"_s);
    charsetBox->setAccessibleName(u"文字编码"_s);
    // The visible text is for the user; the item data, here auto, is what the import call
    // receives.
    charsetBox->addItem(u"自动"_s, u"auto"_s);
    for (const QString &c : {u"GBK"_s, u"BIG5"_s, u"CP1252"_s})
        charsetBox->addItem(c, c);

    auto *form = new QGridLayout;
    auto *fileLabel = new QLabel(u"旧版数据库文件："_s, this);
    fileLabel->setBuddy(fileEdit);
    form->addWidget(fileLabel, 0, 0);
    form->addWidget(fileEdit, 0, 1);
    form->addWidget(fileBtn, 0, 2);
    auto *charsetLabel = new QLabel(u"文字编码（只用于 Access 97 的文件）："_s, this);
    charsetLabel->setBuddy(charsetBox);
    form->addWidget(charsetLabel, 1, 0);
    form->addWidget(charsetBox, 1, 1, 1, 2, Qt::AlignLeft);

    stepLabel = new QLabel(this);
    stepLabel->setObjectName(u"stepLabel"_s);
    stepLabel->setAccessibleName(u"导入进度"_s);
    stepLabel->setWordWrap(true);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(u"progressBar"_s);
    progressBar->setAccessibleName(u"导入进度"_s);
    // A range of 0 to 0 would show the busy animation, so an idle bar uses 0 to 1 with value 0.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    reportText = new QPlainTextEdit(this);
    reportText->setObjectName(u"reportText"_s);
    reportText->setAccessibleName(u"导入报告"_s);
    reportText->setReadOnly(true);
    reportText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report lines its figures up in columns.
    reportText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reportText->hide();

    startBtn = new QPushButton(u"开始导入 &S"_s, this);
    startBtn->setObjectName(u"startBtn"_s);
    startBtn->setAccessibleName(u"开始导入"_s);
    startBtn->setAutoDefault(false);
    // Created without text because setRunning, called at the end of the constructor, supplies its
    // caption and accessible name.
    cancelBtn = new QPushButton(this);
    cancelBtn->setObjectName(u"cancelBtn"_s);
    cancelBtn->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startBtn);
    buttons->addWidget(cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(stepLabel);
    layout->addWidget(progressBar);
    layout->addWidget(reportText, 1);
    layout->addLayout(buttons);
    resize(720, 260);

    connect(fileBtn, &QPushButton::clicked, this, &TmdbForm::fileBtnClick);
    connect(startBtn, &QPushButton::clicked, this, &TmdbForm::startBtnClick);
    connect(cancelBtn, &QPushButton::clicked, this, &TmdbForm::cancelBtnClick);
    setRunning(false);
}

TmdbForm::~TmdbForm() = default;

// Disabling the start button matters beyond appearance: events are processed during the import, so
// a second click would otherwise enter startBtnClick again while the first call is still on the
// stack. The cancel button stays enabled because it is the way to stop.
void TmdbForm::setRunning(bool running)
{
    m_running = running;
    fileEdit->setEnabled(!running);
    fileBtn->setEnabled(!running);
    charsetBox->setEnabled(!running);
    startBtn->setEnabled(!running);
    cancelBtn->setText(running ? u"取消 &C"_s : u"关闭 &X"_s);
    cancelBtn->setAccessibleName(running ? u"取消"_s : u"关闭"_s);
}

void TmdbForm::fileBtnClick()
{
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"选择旧版数据库文件"_s, fileEdit->text(), u"Access 数据库 (*.mdb *.accdb);;所有文件 (*)"_s);
    // An empty path leaves the field as it was, so an earlier choice is not lost.
    if (!path.isEmpty())
        fileEdit->setText(QDir::toNativeSeparators(path));
}

void TmdbForm::startBtnClick()
{
    // The field shows native separators while the import gets Qt's form: on Windows, "
    // C:\old\trfp.mdb " becomes "C:/old/trfp.mdb".
    const QString path = QDir::fromNativeSeparators(fileEdit->text().trimmed());
    if (path.isEmpty()) {
        ui::Dialogs::instance().warning(this, core::texts::info(),
                                        u"请先选择旧版的数据库文件（trfp.mdb）。"_s);
        fileBtn->setFocus();
        return;
    }
    // Cleared before any events are processed, so a cancel left from an earlier run cannot stop
    // this one, while a click during the first processEvents call below still counts.
    m_cancel = false;
    setRunning(true);
    stepLabel->setText(u"正在打开 %1……"_s.arg(QDir::toNativeSeparators(path)));
    // Shows the bar as busy until the first progress call brings a row total.
    progressBar->setRange(0, 0);
    QCoreApplication::processEvents();

    // The import is local to this call, while the flag and the widgets it reaches through the
    // callback belong to the window, so they outlive it.
    legacy::LegacyImport import(m_db);
    import.setTemplatesFolder(AppHome::templatesDir(m_home));
    import.setCancelFlag(&m_cancel);
    import.setProgress([this](const legacy::LegacyImport::Progress &p) {
        if (p.rows > 0)
            stepLabel->setText(u"正在导入 %1：%2 / %3 行"_s.arg(p.table).arg(p.row).arg(p.rows));
    else stepLabel->setText(p.table + u"……"_s);
    // The bar counts rows; the steps after the copy leave it full.
    const int total = int(std::min<qint64>(p.total, std::numeric_limits<int>::max()));
    // The bar works in int, so totals are capped at its largest value and the done count at the
    // total. With a total of 0 the maximum becomes 1 and the value 0, which avoids the busy
    // display.
    progressBar->setRange(0, std::max(1, total));
    progressBar->setValue(int(std::min<qint64>(p.done, total)));
    QCoreApplication::processEvents();
});
m_report = import.run(path, charsetBox->currentData().toString());
// Must come before the message boxes and accept(): while m_running is set, reject() and
// closeEvent() refuse to leave the window.
setRunning(false);
progressBar->setRange(0, 1);
progressBar->setValue(m_report.succeeded ? 1 : 0);

// Emptied first so that a failed write does not leave the path of an earlier report. A UserError
// from writing changes only the text in saved; the outcome of the import stands.
m_reportFile.clear();
QString saved;
try {
    m_reportFile =
        legacy::LegacyImport::writeReport(m_report, legacy::LegacyImport::reportFolder(m_db, m_home));
    saved = u"报告已保存到：%1"_s.arg(QDir::toNativeSeparators(m_reportFile));
} catch (const core::UserError &e) {
    saved = e.message();
}
reportText->setPlainText(m_report.text());
// The first report makes the window taller: a height of 260 grows to 560, while one already
// dragged to 700 stays. Later runs keep the user's size.
if (!reportText->isVisible()) {
    reportText->show();
    resize(width(), std::max(height(), 560));
}

if (m_report.succeeded) {
    // Set before accept(), so the caller can ask imported() as soon as the dialog returns.
    m_imported = true;
    stepLabel->setText(u"导入成功。"_s + saved);
    ui::Dialogs::instance().information(
        this, core::texts::info(),
        u"旧版数据已导入。%1\n\n程序将重新开始：请用旧版程序的用户名和密码登录。"_s.arg(saved));
    accept();
    return;
}
// A cancelled run is told apart from a failure and gets a plain notice; in both cases the window
// stays open for another attempt.
if (m_report.cancelled) {
    stepLabel->setText(u"导入已取消，数据库没有改变。"_s + saved);
    ui::Dialogs::instance().information(this, core::texts::info(), u"导入已取消，数据库没有改变。"_s);
    return;
}
stepLabel->setText(u"导入没有完成，数据库没有改变。"_s + saved);
ui::Dialogs::instance().error(this, core::texts::error(),
                              m_report.failure + u"\n\n数据库没有改变。"_s + saved);
} // namespace velmora::app

// During an import this only raises the flag; the window stays until run() returns to
// startBtnClick.
void TmdbForm::cancelBtnClick()
{
    if (m_running)
        m_cancel = true;
    else
        reject();
}

void TmdbForm::reject()
{
    // Escape while copying stops the import rather than leaving it running behind a hidden window.
    if (m_running) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

void TmdbForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_cancel = true;
        // Ignoring the event keeps the window open, since startBtnClick is still using its widgets
        // further up the stack.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace velmora::app
