/*
 * A dialog that browses, edits, deletes and prints cheque records kept in the database. A grid
 * lists the records and chequePanel shows the current one; signals from the panel lead to
 * beginEdit, which turns browsing into a pending edit or insert, and storePending writes that
 * record and reads the list again. m_mode, m_key and m_row describe the current record together
 * and have to stay in step, while m_syncing is held true when the code itself moves the grid, so
 * that gridRowChanged ignores the move. Printing takes the panel's contents as they stand, without
 * storing them first.
 */
#include "invoice/TzpForm.h"

#include "ui/DetachChildren.h"
#include "ui/HistoryTabs.h"
#include "ui/MenuAction.h"
#include "ui/ScreenCentre.h"

#include "data/History.h"
#include "invoice/InvoiceTexts.h"
#include "ui/HistoryPanel.h"

#include "print/CalibrationDialog.h"

#include "core/Capitals.h"
#include "core/Money.h"
#include "invoice/ChequeAmountEdit.h"
#include "invoice/ChequeEditPanel.h"
#include "invoice/Cheques.h"
#include "print/designer/ReportDesigner.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

// Templates are looked for beside the executable until setTemplatesDir names another place.
// Calibration, preview and design are held as functions, so a caller can put its own in place of
// the windows opened by default.
TzpForm::TzpForm(data::Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_dir(QDir(QCoreApplication::applicationDirPath()).filePath(u"templates"_s)),
      m_calibrate(&print::CalibrationDialog::open)
{
    setObjectName(u"zpForm"_s);
    setWindowTitle(u"支票打印"_s);
    buildUi();
    buildMenu();
    m_previewer = [](print::Report &report, QWidget *owner) { report.preview(owner); };
    m_designer = [](print::Report &report, QWidget *owner) { print::ReportDesigner::design(report, owner); };
}

TzpForm::~TzpForm()
{
    // The dialog hides as it goes, and the focus leaving the amount box would call back into
    // this window, which is no longer whole by then.
    ui::detachChildren(this);
}

void TzpForm::buildUi()
{
    chequePanel = new ChequeEditPanel(this);
    // These four signals can make the record pending, since their handlers go through beginEdit.
    // The two below touch only the hint label.
    connect(chequePanel, &ChequeEditPanel::edited, this, &TzpForm::beginEdit);
    connect(chequePanel, &ChequeEditPanel::datePicked, this, &TzpForm::zpdateChange);
    connect(chequePanel, &ChequeEditPanel::currencyChanged, this, &TzpForm::sbbChange);
    connect(chequePanel, &ChequeEditPanel::amountLeft, this, &TzpForm::zpjeExit);
    connect(chequePanel, &ChequeEditPanel::amountRefused, this,
            [this](const QString &message) { jeHint->setText(message); });
    // A refusal stays in view while the amount is typed again.
    connect(chequePanel, &ChequeEditPanel::amountEntered, this, [this] { jeHint->clear(); });

    ptype = new QLabel(this);
    ptype->setObjectName(u"ptype"_s);
    ptype->hide();
    jeHint = new QLabel(this);
    jeHint->setObjectName(u"jeHint"_s);
    jeHint->setStyleSheet(u"color: #b00000"_s);

    zpgrid = new ui::DataGrid(this);
    zpgrid->setObjectName(u"zpgrid"_s);
    zpgrid->setAccessibleName(u"支票记录"_s);
    QVector<ui::ColumnSpec> columns;
    for (const QString &field : Cheques::fields()) {
        ui::ColumnSpec c{.field = field, .title = field, .width = 80, .readOnly = true};
        // The capitals column carries the label of the footer, and the amount column carries the
        // sum itself.
        if (field == u"金额大写"_s) {
            c.width = 200;
            c.footer = ui::ColumnSpec::Footer::Text;
            c.footerText = u"合计："_s;
        } else if (field == Cheques::Amount) {
            c.width = 100;
            c.footer = ui::ColumnSpec::Footer::Sum;
            c.decimals = 2;
        } else if (field.startsWith(u"日期"_s)) {
            c.width = 64;
        } else if (field == u"银行名称"_s || field == u"付款行名称"_s || field == u"出票人帐号"_s) {
            c.width = 120;
        }
        columns.append(c);
    }
    zpgrid->setColumns(columns);
    zpgrid->setReadOnly(true);
    zpgrid->setRowSelect(true);
    connect(zpgrid, &ui::DataGrid::currentRowChanged, this, &TzpForm::gridRowChanged);

    auto button = [this](const QString &name, const QString &caption, void (TzpForm::*slot)()) {
        QPushButton *b = ui::makeButton(name, caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    BitBtn2 = button(u"BitBtn2"_s, u"增加&A"_s, &TzpForm::BitBtn2Click);
    BitBtn3 = button(u"BitBtn3"_s, u"修改&E"_s, &TzpForm::BitBtn3Click);
    BitBtn4 = button(u"BitBtn4"_s, u"保存&S"_s, &TzpForm::BitBtn4Click);
    BitBtn5 = button(u"BitBtn5"_s, u"删除&D"_s, &TzpForm::BitBtn5Click);
    BitBtn1 = button(u"BitBtn1"_s, u"打印&P"_s, &TzpForm::BitBtn1Click);
    BitBtn6 = button(u"BitBtn6"_s, u"关闭&X"_s, &TzpForm::BitBtn6Click);

    auto *buttons = new QHBoxLayout;
    // The hint takes the free width of the row, which keeps the buttons at the right whether or
    // not it holds a message.
    buttons->addWidget(jeHint, 1);
    for (QPushButton *b : {BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn1, BitBtn6})
        buttons->addWidget(b);
    auto *faceRow = new QHBoxLayout;
    faceRow->addStretch(1);
    faceRow->addWidget(chequePanel);
    faceRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(faceRow);
    layout->addLayout(buttons);
    // The register, and beside it the shown cheque's history.
    std::tie(zpTabs, historyPanel) =
        ui::makeHistoryTabs(u"zpTabs"_s, zpgrid, u"支票记录"_s, u"支票记录与历史"_s, this);
    // showHistory does nothing while the other page is in front, so turning to the history page
    // has to ask for the rows then.
    connect(zpTabs, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    layout->addWidget(zpTabs, 1);
    zpgrid->setMinimumHeight(150);
    // The 12 is the left and right layout margin, 6 each, added to the panel's own width.
    resize(chequePanel->width() + 12, 680);
}

void TzpForm::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = ui::addMenuAction(PopupMenu1, u"N1"_s, u"支票打印(横打)"_s, this, &TzpForm::N1Click);
    N2 = ui::addMenuAction(PopupMenu1, u"N2"_s, u"支票打印(纵打)"_s, this, &TzpForm::N2Click);
    N3 = ui::addMenuAction(PopupMenu1, u"N3"_s, u"无存根支票打印(横打)"_s, this, &TzpForm::N3Click);
    N4 = ui::addMenuAction(PopupMenu1, u"N4"_s, u"无存根支票打印(纵打)"_s, this, &TzpForm::N4Click);
    N5 = PopupMenu1->addSeparator();
    N5->setObjectName(u"N5"_s);
    N6 = ui::addMenuAction(PopupMenu1, u"N6"_s, u"支票打印(横打) 设置"_s, this, &TzpForm::N6Click);
    N7 = ui::addMenuAction(PopupMenu1, u"N7"_s, u"支票打印(纵打) 设置"_s, this, &TzpForm::N7Click);
    N8 = ui::addMenuAction(PopupMenu1, u"N8"_s, u"无存根支票打印(横打) 设置"_s, this, &TzpForm::N8Click);
    N9 = ui::addMenuAction(PopupMenu1, u"N9"_s, u"无存根支票打印(纵打) 设置"_s, this, &TzpForm::N9Click);
    PopupMenu1->addSeparator();
    N10 = ui::addMenuAction(PopupMenu1, u"N10"_s, u"打印机校准（支票）... &C"_s, this, &TzpForm::N10Click);
}

void TzpForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, whatever window opened it.
    ui::centreOnScreen(this, screen());
    // Reading the list again puts stored values back into the panel, so a pending record is left
    // alone when the window is shown again.
    if (m_mode == Mode::Browse)
        refresh();
}

void TzpForm::refresh()
{
    // The list is read before load is entered, so a read that throws leaves the grid, the mode and
    // the current record as they were.
    ui::Dialogs::guarded(this, [this] { load(Cheques(m_db).list(), m_key); });
}

// Puts the rows into the grid and makes the one with keepKey current, or the first when the key is
// null or gone, or none (-1) when there are no rows. It ends in Browse and drops whatever was
// pending. refresh passes m_key itself as keepKey, so the search has to be finished before
// showRecord overwrites m_key.
void TzpForm::load(const QVector<QVariantMap> &rows, const QVariant &keepKey)
{
    m_syncing = true;
    zpgrid->setRows(rows);
    int at = rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows.size(); ++i)
        if (!keepKey.isNull() && rows[i].value(Cheques::Key) == keepKey)
            at = i;
    if (at >= 0)
        zpgrid->setCurrent(at);
    m_syncing = false;
    m_mode = Mode::Browse;
    m_row = at;
    showRecord(at >= 0 ? rows[at] : QVariantMap());
}

// Fills the history page for m_key, and only when that page is in front, so moving through the
// register costs no history reads otherwise.
void TzpForm::showHistory()
{
    if (zpTabs->currentWidget() != historyPanel)
        return;
    // A new record has no key yet, and the page must not keep the rows of the cheque shown before
    // it.
    if (m_key.isNull() || !m_key.isValid()) {
        historyPanel->clear();
        return;
    }
    const QString number = m_key.toString();
    QVector<QVariantMap> rows;
    if (ui::Dialogs::guarded(this, [&] { rows = data::History(m_db).rowsOf(data::History::Cheque, number); }))
        historyPanel->show(u"支票 "_s + number, rows);
}

void TzpForm::showRecord(const QVariantMap &record)
{
    // Set before showHistory, which looks the rows up by m_key.
    m_key = record.value(Cheques::Key);
    showHistory();
    chequePanel->showRecord(record);
    jeHint->clear();
}

// Makes the current record pending before a change is taken in. Once a record is pending further
// calls do nothing, so an Insert is never turned into an Edit.
void TzpForm::beginEdit()
{
    if (m_mode != Mode::Browse)
        return;
    if (zpgrid->rowCount() == 0) {
        // On an empty register editing starts a new record.
        m_syncing = true;
        // The panel is not filled again here, because it may already hold the input that started
        // the record.
        m_row = zpgrid->appendRow({});
        zpgrid->setCurrent(m_row);
        m_syncing = false;
        m_key = QVariant();
        m_mode = Mode::Insert;
        return;
    }
    m_mode = Mode::Edit;
}

void TzpForm::leaveAmount()
{
    // An accelerator key runs its command without taking the focus: the amount being typed is
    // then taken as if it had been left.
    if (chequePanel->zpje->hasFocus())
        zpjeExit();
}

// Writes the pending record and returns to Browse. It returns true when nothing is pending too, so
// callers can use it as leave to go on to another record.
bool TzpForm::storePending()
{
    // This comes before the mode is tested, because taking the amount can itself turn Browse into
    // Edit, and that change has to be written as well.
    leaveAmount();
    if (m_mode == Mode::Browse)
        return true;
    QVariant key;
    const bool ok =
        ui::Dialogs::guarded(this, [&] { key = Cheques(m_db).save(chequePanel->collect(m_key)); });
    if (!ok)
        return false; // the record stays in its mode with what was typed
    // The key that save returned is what refresh looks for, so a newly inserted record stays
    // current wherever it lands in the list.
    m_key = key;
    // load sets Browse too, but it runs only if the list could be read; the record is stored by
    // now in either case.
    m_mode = Mode::Browse;
    refresh();
    return true;
}

// Follows the user to another row, writing a pending record first. If that write fails, the grid
// goes back to the record being edited.
void TzpForm::gridRowChanged(int row)
{
    if (m_syncing || row == m_row)
        return;
    // The key is taken before storing, because storing reloads the grid and the row number may
    // then belong to another cheque.
    const QVariant target = row >= 0 ? zpgrid->value(row, Cheques::Key) : QVariant();
    if (m_mode != Mode::Browse) {
        const int back = m_row;
        if (!storePending()) {
            m_syncing = true;
            if (back >= 0 && back < zpgrid->rowCount())
                zpgrid->setCurrent(back);
            m_syncing = false;
            return;
        }
        // The list was read again: find the row that was chosen by its key.
        for (int i = 0; i < zpgrid->rowCount(); ++i) {
            // If the chosen row has no key or is no longer listed, the record just saved stays
            // current, as refresh left it.
            if (!target.isNull() && zpgrid->value(i, Cheques::Key) == target) {
                m_syncing = true;
                zpgrid->setCurrent(i);
                m_syncing = false;
                m_row = i;
                showRecord(zpgrid->row(i));
            }
        }
        return;
    }
    m_row = row;
    showRecord(row >= 0 ? zpgrid->row(row) : QVariantMap());
}

void TzpForm::BitBtn2Click()
{
    if (!storePending())
        return;
    m_syncing = true;
    m_row = zpgrid->appendRow({{Cheques::Currency, u"人民币"_s}});
    zpgrid->setCurrent(m_row);
    m_syncing = false;
    // The same values as in the new grid row, so that panel and grid agree. There is no key among
    // them, so m_key becomes null and the history page is emptied.
    showRecord({{Cheques::Currency, u"人民币"_s}});
    // Set after the panel is filled, so that a beginEdit set off by the filling could not leave
    // the mode at Edit.
    m_mode = Mode::Insert;
    chequePanel->yxmc->setFocus();
}

void TzpForm::BitBtn3Click()
{
    beginEdit();
}

void TzpForm::BitBtn4Click()
{
    if (m_mode == Mode::Browse && zpgrid->rowCount() == 0)
        return; // nothing to save
    if (storePending())
        ui::Dialogs::instance().information(this, texts::info(), u"资料已经保存"_s);
}

// Deletes the current record after asking. Edits pending on a stored record are dropped with it,
// not written first.
void TzpForm::BitBtn5Click()
{
    if (zpgrid->rowCount() == 0)
        return;
    if (!ui::Dialogs::instance().question(this, texts::question(), u"您是否确定要删除这笔支票记录吗?"_s))
        return;
    if (m_mode == Mode::Insert) {
        // A record never written: dropping it is the delete.
        m_mode = Mode::Browse;
        // With a null key, refresh goes to the first record, and the unsaved row disappears
        // because the grid is filled from the database.
        m_key = QVariant();
        refresh();
        return;
    }
    const QVariant key = m_key;
    if (!ui::Dialogs::guarded(this, [&] { Cheques(m_db).remove(key); }))
        return;
    m_mode = Mode::Browse;
    // Kept aside because refresh resets m_row to the first row. When row 0 was deleted, that is
    // already the right place.
    const int row = m_row;
    m_key = QVariant();
    refresh();
    // Stay near the deleted row.
    if (row > 0 && zpgrid->rowCount() > 0) {
        // When the last row goes, the one before it is taken: with 5 rows and row 4 deleted, 4
        // remain and min(4, 3) gives row 3.
        const int at = qMin(row, zpgrid->rowCount() - 1);
        m_syncing = true;
        zpgrid->setCurrent(at);
        m_syncing = false;
        m_row = at;
        showRecord(zpgrid->row(at));
    }
}

void TzpForm::BitBtn1Click()
{
    PopupMenu1->popup(QCursor::pos());
}

void TzpForm::BitBtn6Click()
{
    close();
}

// Picking a date counts as an edit, so it is written by the next storePending, and on an empty
// register it starts a new record.
void TzpForm::zpdateChange(const QDate &date)
{
    beginEdit();
    chequePanel->showDate(date);
}

// Carries the typed amount over to the capitals and the stub. Besides the focus leaving the box,
// leaveAmount calls it before a record is stored or printed.
void TzpForm::zpjeExit()
{
    double amount = 0;
    const bool hasAmount = Cheques::checkAmount(chequePanel->zpje->text(), &amount) == AmountCheck::Ok;
    // Passing through an empty amount of an empty register starts no record.
    if (!hasAmount && zpgrid->rowCount() == 0)
        return;
    beginEdit();
    if (hasAmount)
        chequePanel->jedxedit->setText(core::amountToCapitals(amount));
    // With a currency chosen, currencyStep does the rest, as it does when the currency changes.
    // Without one the amount goes to cje with two decimals, so 1234.5 becomes "1234.50".
    if (!chequePanel->sbb->currentText().isEmpty())
        chequePanel->currencyStep();
    else if (hasAmount)
        chequePanel->cje->setText(QString::number(core::round2(amount), 'f', 2));
}

void TzpForm::sbbChange()
{
    beginEdit();
    chequePanel->currencyStep();
}

// layout names the template to open, while fillKind decides how the texts are filled in. The two
// differ for the settings entries, which open a fixed template but fill it by the kind last
// printed.
void TzpForm::printWith(const QString &layout, const ChequeKind &fillKind, bool design)
{
    leaveAmount();
    // The edits as they stand, stored or not, are what is printed.
    const QVector<ObjectText> texts =
        Cheques::objectTexts(chequePanel->collect(m_key), chequePanel->mm->text(), fillKind);
    if (!ui::Dialogs::guarded(this, [&] { zpprn = Cheques::report(m_dir, layout, texts); }))
        return;
    if (design)
        m_designer(zpprn, this);
    else
        m_previewer(zpprn, this);
}

void TzpForm::previewKind(const QString &kind)
{
    // The hidden label is the memory of the last kind: the settings and calibration entries read
    // it back later.
    ptype->setText(kind);
    const ChequeKind chosen = Cheques::kind(kind);
    printWith(chosen.layout, chosen, false);
}

void TzpForm::N1Click()
{
    previewKind(u"横打"_s);
}

void TzpForm::N2Click()
{
    previewKind(u"纵打"_s);
}

void TzpForm::N3Click()
{
    previewKind(u"无存根横打"_s);
}

void TzpForm::N4Click()
{
    previewKind(u"无存根纵打"_s);
}

void TzpForm::N10Click()
{
    // The cheque layout of the print kind last chosen: its page size and feed for the grid.
    m_calibrate(QDir(m_dir).filePath(Cheques::kind(ptype->text()).layout + u".fr3"_s), this);
}

void TzpForm::N6Click()
{
    printWith(u"gsxjhd"_s, Cheques::kind(ptype->text()), true);
}

void TzpForm::N7Click()
{
    printWith(u"gsxjzd"_s, Cheques::kind(ptype->text()), true);
}

void TzpForm::N8Click()
{
    printWith(u"wcgzphd"_s, Cheques::kind(ptype->text()), true);
}

void TzpForm::N9Click()
{
    printWith(u"wcgzpzd"_s, Cheques::kind(ptype->text()), true);
}

} // namespace velmora::invoice
