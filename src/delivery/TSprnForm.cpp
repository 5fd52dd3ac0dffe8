/*
 * Runs a reusable modal window in which the user picks a layout name and previews, designs or
 * calibrates it for the note handed in beforehand. The name box is the single source of the
 * choice: list clicks and the stored default only write into it, and the print, design and
 * calibration buttons read it back through one check. Printing and designing fill the same report
 * object, then pass it to a replaceable callback. Two flags, reset with each new note, tell the
 * caller whether printing failed without any layout having been shown.
 */
#include "delivery/TSprnForm.h"

#include "data/Schema.h"
#include "delivery/DeliveryTexts.h"
#include "delivery/NoteFormats.h"
#include "print/CalibrationDialog.h"
#include "print/designer/ReportDesigner.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/WidthValidator.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

TSprnForm::TSprnForm(data::Database &db, const QString &templatesDir, QWidget *parent)
    : QDialog(parent), m_db(db), m_printer(db, templatesDir)
{
    setObjectName(u"SprnForm"_s);
    setWindowTitle(u"选择送货单打印格式"_s);
    setModal(true);
    resize(420, 460);

    REdit = new QLineEdit(this);
    REdit->setObjectName(u"REdit"_s);
    REdit->setAccessibleName(u"报表格式"_s);

    rlist = new QListWidget(this);
    rlist->setObjectName(u"rlist"_s);
    rlist->setAccessibleName(u"报表格式列表"_s);

    rmcLabel = new QLabel(u"报表名称："_s, this);
    rmc = new QLineEdit(this);
    rmc->setObjectName(u"rmc"_s);
    rmc->setAccessibleName(u"报表名称"_s);
    rmcLabel->setBuddy(rmc);
    // Limits the typed name to the width the schema gives the 报表名称 column of bbmc.
    ui::WidthValidator::install(rmc, u"报表名称"_s, data::Schema::textWidth(u"bbmc"_s, u"报表名称"_s));

    addbtn = ui::makeButton(u"addbtn"_s, u"加入 &T"_s, this);
    delbtn = ui::makeButton(u"delbtn"_s, u"删除 &D"_s, this);
    setbtn = ui::makeButton(u"setbtn"_s, u"报表设置&S"_s, this);
    prnbtn = ui::makeButton(u"prnbtn"_s, u"打印 &P"_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"关闭 &X"_s, this);
    calbtn = ui::makeButton(u"calbtn"_s, u"打印机校准 &C"_s, this);

    // Holds the mode as text for mode() to read back. It is in no layout and hidden explicitly,
    // otherwise it would appear with the window.
    ptype = new QLabel(NotePrintData::pageMode(), this);
    ptype->setObjectName(u"ptype"_s);
    ptype->setAccessibleName(u"打印方式"_s);
    ptype->hide();

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(rmcLabel);
    nameRow->addWidget(rmc, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addbtn, delbtn, setbtn, prnbtn, closebtn})
        buttons->addWidget(b);
    // On a row of its own: the window is narrow and this is set once per printer.
    auto *calRow = new QHBoxLayout;
    calRow->addStretch(1);
    calRow->addWidget(calbtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(REdit);
    layout->addWidget(rlist, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    layout->addLayout(calRow);

    connect(rlist, &QListWidget::itemClicked, this, &TSprnForm::rlistClick);
    connect(rlist, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current, QListWidgetItem *) {
                // Moving through the list with the keys chooses as a click does.
                if (current && rlist->hasFocus())
                    rlistClick(current);
            });
    connect(addbtn, &QPushButton::clicked, this, &TSprnForm::addbtnClick);
    connect(delbtn, &QPushButton::clicked, this, &TSprnForm::delbtnClick);
    connect(setbtn, &QPushButton::clicked, this, &TSprnForm::setbtnClick);
    connect(prnbtn, &QPushButton::clicked, this, &TSprnForm::prnbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &TSprnForm::closebtnClick);
    connect(calbtn, &QPushButton::clicked, this, &TSprnForm::calbtnClick);

    // The defaults are callbacks so that the setters can swap them without touching the button
    // handlers.
    m_previewer = [](print::Report &report, QWidget *owner) { report.preview(owner); };
    m_designer = [](print::Report &report, QWidget *owner) { print::ReportDesigner::design(report, owner); };
    m_calibrationOpener = [](const QString &path, QWidget *owner) {
        print::CalibrationDialog::open(path, owner);
    };
}

TSprnForm::~TSprnForm() = default;

// Call this before showing the window. Both flags must be cleared here because the window is
// reused: a failure left from the previous note would otherwise be reported for this one.
void TSprnForm::setPrintData(const NotePrintData &note)
{
    m_data = note;
    m_failed = false;
    m_shown = false;
    ptype->setText(note.mode);
}

QString TSprnForm::mode() const
{
    return ptype->text();
}

// When reading fails, formats stays empty and the list ends up cleared. Clearing deletes the
// items, so no item pointer may be kept across this call.
void TSprnForm::loadList()
{
    QVector<NoteFormats::Format> formats;
    ui::Dialogs::guarded(this, [&] { formats = NoteFormats(m_db).list(); });
    rlist->clear();
    for (const NoteFormats::Format &f : std::as_const(formats)) {
        auto *item = new QListWidgetItem(f.name, rlist);
        // The row shows only the name; delbtnClick needs this key to remove the right format.
        item->setData(Qt::UserRole, f.key);
    }
}

void TSprnForm::showEvent(QShowEvent *event)
{
    loadList();
    ui::Dialogs::guarded(this, [&] {
        const QString fallback = m_printer.defaultFormat();
        if (!fallback.isEmpty())
            REdit->setText(fallback);
    });
    // Centres on the free area of the primary screen. A frame of 420 by 460 on an area of 1920 by
    // 1040 starting at 0,0 lands at 750,290.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

// Accepting and rejecting both end here, so closed() is emitted however the window is dismissed.
// The base call comes first, so the window is already hidden when listeners run.
void TSprnForm::done(int result)
{
    QDialog::done(result);
    Q_EMIT closed();
}

void TSprnForm::rlistClick(QListWidgetItem *item)
{
    if (item)
        REdit->setText(item->text());
}

void TSprnForm::addbtnClick()
{
    // On failure the typed name stays in the box to be corrected; it is cleared only after a
    // successful add.
    if (!ui::Dialogs::guarded(this, [&] { NoteFormats(m_db).add(rmc->text()); }))
        return;
    loadList();
    rmc->clear();
}

void TSprnForm::delbtnClick()
{
    QListWidgetItem *item = rlist->currentItem();
    if (!item)
        return;
    if (!ui::Dialogs::instance().question(this, texts::question(), u"您确定要删除这个报表格式吗?"_s))
        return;
    // The item is still valid here; the reload below deletes it.
    if (!ui::Dialogs::guarded(this, [&] { NoteFormats(m_db).remove(item->data(Qt::UserRole).toLongLong()); }))
        return;
    loadList();
}

std::optional<QString> TSprnForm::chosenName()
{
    if (REdit->text().isEmpty()) {
        ui::Dialogs::instance().warning(this, texts::info(), u"请先选择打印报表格式"_s);
        return std::nullopt;
    }
    return REdit->text().trimmed();
}

void TSprnForm::prnbtnClick()
{
    const std::optional<QString> name = chosenName();
    if (!name)
        return;
    if (!ui::Dialogs::guarded(this,
                              [&] { m_printer.fill(m_report, *name, m_data, NotePrinter::Purpose::Run); })) {
        // Only a failed print sets this flag. If a later preview or design succeeds for the same
        // note, m_shown turns printFailed() false again.
        m_failed = true;
        return;
    }
    // Set before the callback runs, so printFailed() is already false while the preview is open.
    m_shown = true;
    m_previewer(m_report, this);
}

void TSprnForm::setbtnClick()
{
    const std::optional<QString> name = chosenName();
    if (!name)
        return;
    // A failure here leaves m_failed alone, since no print was asked for.
    if (!ui::Dialogs::guarded(this, [&] {
            // A format without a file yet is made here: the designer creates it on saving.
            m_printer.fill(m_report, *name, m_data, NotePrinter::Purpose::Design, true);
        }))
        return;
    m_shown = true;
    m_designer(m_report, this);
}

void TSprnForm::calbtnClick()
{
    // The chosen layout gives the test grid its sheet and the printer it was last printed on.
    const std::optional<QString> name = chosenName();
    if (!name)
        return;
    QString path;
    // Only the path is resolved; the report is not filled and neither flag changes, so calibrating
    // has no effect on printFailed().
    if (ui::Dialogs::guarded(this, [&] { path = m_printer.templatePath(*name); }))
        m_calibrationOpener(path, this);
}

void TSprnForm::closebtnClick()
{
    // Goes through done(), which emits closed().
    reject();
}

} // namespace velmora::delivery
