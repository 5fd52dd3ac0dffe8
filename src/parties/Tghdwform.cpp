/*
 * Runs an editable grid of buyer units on top of a BuyerUnits store. A grid row is a map, and an
 * edit puts a mark into that map; writePending later collects the marked rows, saves them and
 * clears the marks. Leaving a row, the save button, an import and a confirmed close go through
 * writePending, so the mark is what tells unsaved rows from stored ones. The handlers commit the
 * open cell editor before they act on the marks, so a value still being typed is not missed.
 */
#include "parties/Tghdwform.h"
#include "ui/AccessibleNames.h"
#include "ui/ImportProgress.h"

#include "core/Texts.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::parties {

namespace {

// Row maps carry this mark while they hold changes not yet written.
const QString Pending = u"_pending"_s;

} // namespace

Tghdwform::Tghdwform(data::Database &db, QWidget *parent) : QDialog(parent), m_buyers(db)
{
    setObjectName(u"ghdwform"_s);
    setWindowTitle(u"购货单位----导入Excel资料格式及资料页名称要求，请看帮助"_s);
    buildUi();
}

Tghdwform::~Tghdwform() = default;

void Tghdwform::buildUi()
{
    ghgrid = new ui::DataGrid(this);
    ghgrid->setObjectName(u"ghgrid"_s);
    ghgrid->setAccessibleName(u"购货单位"_s);
    QVector<ui::ColumnSpec> columns{
        {.field = BuyerUnits::Name, .width = 200},
        {.field = BuyerUnits::TaxNumber, .width = 160, .code = true},
        {.field = BuyerUnits::AddressPhone, .width = 160},
        {.field = BuyerUnits::BankAccount, .width = 160},
    };
    // The limits are looked up by field name, so a column added above gets its own without more
    // code here.
    for (ui::ColumnSpec &c : columns)
        c.maxLength = BuyerUnits::maxLength(c.field);
    ghgrid->setColumns(columns);
    ghgrid->setEvenRowColour(QColor(0xf4, 0xf8, 0xff));

    addbtn = ui::makeButton(u"addbtn"_s, u"&A增加"_s, this);
    savebtn = ui::makeButton(u"savebtn"_s, u"&S保存"_s, this);
    delbtn = ui::makeButton(u"delbtn"_s, u"&D删除"_s, this);
    inbtn = ui::makeButton(u"inbtn"_s, u"&I导入购货单位"_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"&X关闭"_s, this);
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {addbtn, savebtn, delbtn, inbtn})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(closebtn);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    pgb = ui::makeImportProgress(this);
    pgb->hide();
    StatusBar1->addPermanentWidget(pgb);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(ghgrid, 1);
    layout->addWidget(StatusBar1);
    // The four columns, the row numbers and the scroll bar; fits 1024 × 768.
    resize(760, 520);

    // An edit only marks its row; the write follows from the row change connected next, or from
    // one of the buttons.
    connect(ghgrid, &ui::DataGrid::cellEdited, this, &Tghdwform::markEdited);
    connect(ghgrid, &ui::DataGrid::currentRowChanged, this, &Tghdwform::currentRowMoved);
    connect(addbtn, &QPushButton::clicked, this, &Tghdwform::addbtnClick);
    connect(savebtn, &QPushButton::clicked, this, &Tghdwform::savebtnClick);
    connect(delbtn, &QPushButton::clicked, this, &Tghdwform::delbtnClick);
    connect(inbtn, &QPushButton::clicked, this, &Tghdwform::inbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &Tghdwform::closebtnClick);
}

void Tghdwform::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and must not replace the rows under the user.
    QDialog::showEvent(event);
    // A change left pending at the last closing is shown again as it was.
    if (!event->spontaneous() && !hasPendingEdits())
        reload();
}

void Tghdwform::reload()
{
    ui::Dialogs::guarded(this, [this] {
        QVector<QVariantMap> rows = m_buyers.list();
        // With -1 here, a row change raised by setRows finds no left row to write, so an old index
        // is not applied to the new rows. The list is fetched first, so a failed read leaves the
        // grid as it was.
        m_lastRow = -1;
        ghgrid->setRows(std::move(rows));
        m_lastRow = ghgrid->currentRow();
    });
}

// Indexes outside the grid, including the -1 of m_lastRow, count as not pending, so callers need
// no range check.
bool Tghdwform::isPending(int row) const
{
    return row >= 0 && row < ghgrid->rowCount() && ghgrid->value(row, Pending).toBool();
}

bool Tghdwform::hasPendingEdits() const
{
    const QVector<QVariantMap> &rows = ghgrid->rows();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const QVariantMap &r) { return r.value(Pending).toBool(); });
}

// Only a differing value marks the row. Typing the stored value back later does not take the mark
// away, because each edit is compared with the value just before it.
void Tghdwform::markEdited(int row, const QString &, const QVariant &oldValue, const QVariant &newValue)
{
    if (!ui::DataGrid::sameValue(oldValue, newValue))
        ghgrid->setValue(row, Pending, true);
}

void Tghdwform::currentRowMoved(int row)
{
    // The row the cursor leaves is written, as a data-aware grid posts it.
    const int left = m_lastRow;
    // Moved on before the write, so that a row change raised while the write or its message box
    // runs already starts from the new row. A refused write leaves the mark, and the save button
    // can try that row again.
    m_lastRow = row;
    if (left != row && isPending(left))
        writePending(left);
}

bool Tghdwform::writePending(int onlyRow)
{
    // The two lists run in step: buyers[n] is the content of grid row indexes[n]. With rows 2 and
    // 5 pending, keys[0] goes back to row 2 and keys[1] to row 5, so save has to return one key
    // per buyer in the same order.
    QVector<int> indexes;
    QVector<QVariantMap> buyers;
    for (int i = 0; i < ghgrid->rowCount(); ++i) {
        if ((onlyRow < 0 || i == onlyRow) && isPending(i)) {
            indexes.append(i);
            buyers.append(ghgrid->row(i));
        }
    }
    if (buyers.isEmpty())
        return true;
    QVector<QVariant> keys;
    if (!ui::Dialogs::guarded(this, [&] { keys = m_buyers.save(buyers); }))
        return false;
    // An added row gets its key here, which a later delete needs. The marks go only after the save
    // succeeded.
    for (int i = 0; i < indexes.size(); ++i) {
        ghgrid->setValue(indexes[i], BuyerUnits::Key, keys[i]);
        ghgrid->setValue(indexes[i], Pending, QVariant());
    }
    return true;
}

void Tghdwform::addbtnClick()
{
    if (!ghgrid->commitEdit())
        return;
    // The row starts out marked, so it counts as unsaved even while blank. Moving to it leaves the
    // previous row, which currentRowMoved then writes if it is pending.
    const int row = ghgrid->appendRow({{Pending, true}});
    ghgrid->setCurrent(row, BuyerUnits::Name);
    ghgrid->setFocus();
}

void Tghdwform::savebtnClick()
{
    if (ghgrid->commitEdit())
        writePending();
}

void Tghdwform::delbtnClick()
{
    const int row = ghgrid->currentRow();
    if (row < 0 || !ghgrid->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, core::texts::question(), core::texts::deleteRecord()))
        return;
    const QVariant key = ghgrid->value(row, BuyerUnits::Key);
    if (!ui::Dialogs::guarded(this, [&] { m_buyers.remove(key); }))
        return;
    // The deleted row's edits go with it: nothing is left to write when the cursor moves.
    ghgrid->setValue(row, Pending, QVariant());
    ghgrid->removeRow(row);
    // The rows below have moved up by one, so the old index could now stand for another buyer.
    m_lastRow = ghgrid->currentRow();
}

void Tghdwform::inbtnClick()
{
    // What the grid holds is stored first: the import reads the same table.
    if (!ghgrid->commitEdit() || !writePending())
        return;
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"导入购货单位"_s, QString(), u"Excel 文件 (*.xls *.xlsx);;CSV 文件 (*.csv)"_s);
    if (!path.isEmpty()) {
        pgb->setValue(0);
        pgb->show();
        const office::ImportResult result = m_buyers.importFile(path, ui::importProgressOn(pgb));
        pgb->hide();
        pgb->setValue(0);
        // Refreshed before the notice opens, so the imported rows are already in view behind it.
        reload();
        ui::Dialogs::instance().show(this, result.notice());
    }
    reload();
}

// False keeps the window open: either the cell editor refused its value or the save failed.
bool Tghdwform::confirmClose()
{
    if (!ghgrid->commitEdit())
        return false;
    if (!hasPendingEdits())
        return true;
    if (ui::Dialogs::instance().question(this, core::texts::info(), core::texts::saveChanges()))
        return writePending();
    return true; // the edit stays pending for the next showing
}

void Tghdwform::closebtnClick()
{
    close();
}

void Tghdwform::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The qualified call skips the override below, which would ask the same question a second
    // time.
    QDialog::reject();
}

// Escape arrives here without a close event, so the question has to be asked on this path too.
void Tghdwform::reject()
{
    if (confirmClose())
        QDialog::reject();
}

} // namespace velmora::parties
