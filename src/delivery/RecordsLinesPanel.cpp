/*
 * Shows the lines of one note in a grid and lets them be added, changed and deleted, with at most
 * one unsaved line at a time, held as a row index in m_pendingLine. A line command first has the
 * note checked by DeliveryRecords and then opens the grid; an edited cell marks its row as
 * pending. Storing writes that row, puts the stored values back into the grid and reports the
 * note's new totals. Changing rows stores without asking, while leaving the grid asks first.
 */
#include "delivery/RecordsLinesPanel.h"

#include "delivery/DeliveryTexts.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/MenuAction.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString Amount = u"金额"_s;

// Changing one of these recomputes the line amount.
const QStringList AmountInputs = {u"数量"_s, u"售价"_s, u"散数"_s, u"散数单价"_s, u"折扣"_s};

} // namespace

RecordsLinesPanel::RecordsLinesPanel(DeliveryRecords &records, QWidget *parent)
    : QWidget(parent), m_records(records)
{
    setObjectName(u"RecordsLinesPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildGrid();
    layout->addWidget(cpgrid);
    buildMenu();
}

RecordsLinesPanel::~RecordsLinesPanel()
{
    ui::detachChildren(this);
}

void RecordsLinesPanel::buildGrid()
{
    using ui::ColumnSpec;
    const QColor red(Qt::red);

    cpgrid = new ui::DataGrid(this);
    cpgrid->setObjectName(u"cpgrid"_s);
    cpgrid->setAccessibleName(u"送货单商品"_s);
    const auto line = [](const QString &field, const QString &title, int width, bool visible = true) {
        return ColumnSpec{.field = field, .title = title, .width = width, .visible = visible};
    };
    const auto number = [&](const QString &field, const QString &title, int width, bool visible = true) {
        ColumnSpec c = line(field, title, width, visible);
        c.numeric = true;
        return c;
    };
    ColumnSpec quantity = number(u"数量"_s, u"数量"_s, 50);
    quantity.footer = ColumnSpec::Footer::Sum;
    quantity.footerColor = red;
    ColumnSpec amount = number(Amount, u"金额"_s, 80);
    amount.footer = ColumnSpec::Footer::Sum;
    amount.footerColor = red;
    amount.readOnly = true; // follows the fees and the quantity
    ColumnSpec unit = line(u"单位"_s, u"单位"_s, 50, false);
    unit.footer = ColumnSpec::Footer::Text;
    unit.footerText = u"合计："_s;
    unit.footerAlign = Qt::AlignRight;
    unit.footerColor = red;
    // The stored field and the shown title can differ: 散数 is headed 出片费 and 售价 is headed 制作费. Code
    // has to address the cells by field, never by title.
    cpgrid->setColumns({
        line(u"采购单号"_s, u"采购单号"_s, 80, false),
        line(u"商品编号"_s, u"编号/条码"_s, 100),
        line(u"名称"_s, u"名称"_s, 100, false),
        line(u"规格型号"_s, u"产品规格"_s, 100),
        line(u"类别"_s, u"出片尺寸"_s, 150),
        quantity,
        number(u"散数"_s, u"出片费"_s, 60),
        number(u"售价"_s, u"制作费"_s, 60),
        number(u"散数单价"_s, u"设计费"_s, 60),
        amount,
        line(u"备注"_s, u"备注"_s, 90),
        unit,
        line(u"散数单位"_s, u"散数单位"_s, 60, false),
        number(u"税率"_s, u"税率%"_s, 50, false),
        number(u"含税单价"_s, u"含税单价"_s, 60, false),
        number(u"税额"_s, u"税额"_s, 60, false),
        number(u"折扣"_s, u"折扣(%)"_s, 50, false),
        number(u"单位数量"_s, u"单位数量"_s, 60, false),
        line(u"产地"_s, u"产地"_s, 80, false),
    });
    cpgrid->setReadOnly(true);
    cpgrid->setRowHeight(20);
    cpgrid->setEvenRowColour(QColor(0xC0, 0xDC, 0xC0));
    connect(cpgrid, &ui::DataGrid::focusLeft, this, &RecordsLinesPanel::cpgridExit);
    connect(cpgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field) { cpgridCellEdited(row, field); });
    connect(cpgrid, &ui::DataGrid::currentRowChanged, this, &RecordsLinesPanel::cpgridCurrentRowChanged);
    // Said once the editor is closed: a message during the commit would break the editor.
    connect(cpgrid, &ui::DataGrid::editRefused, this, [this](int, const QString &field) {
        const ui::ColumnSpec *col = cpgrid->column(field);
        ui::Dialogs::instance().warning(this, texts::info(),
                                        texts::notANumber(col ? col->shownTitle() : field));
    });
}

void RecordsLinesPanel::buildMenu()
{
    mxxgpop = new QMenu(cpgrid);
    mxxgpop->setObjectName(u"mxxgpop"_s);
    N27 = ui::addMenuAction(mxxgpop, u"N27"_s, u"增加"_s, this, &RecordsLinesPanel::N27Click);
    N25 = ui::addMenuAction(mxxgpop, u"N25"_s, u"修改"_s, this, &RecordsLinesPanel::N25Click);
    N26 = ui::addMenuAction(mxxgpop, u"N26"_s, u"删除"_s, this, &RecordsLinesPanel::N26Click);
    cpgrid->setContextMenu(mxxgpop);
}

// ---- showing --------------------------------------------------------------------------------------

void RecordsLinesPanel::showNoteLines(qint64 rid, const QString &noteNumber)
{
    // The index belongs to the rows about to be replaced. Clearing it first keeps a row change
    // caused by setRows from storing a line under the wrong note.
    m_pendingLine = -1;
    m_note = rid;
    m_noteNumber = noteNumber;
    QVector<NoteLine> lines;
    // When the read fails, lines stays empty, so the grid does not go on showing another note's
    // lines under this number.
    if (rid != 0)
        ui::Dialogs::guarded(this, [&] { lines = m_records.lines(noteNumber); });
    cpgrid->setRows(std::move(lines));
}

void RecordsLinesPanel::reload()
{
    // Only the rows are replaced; whether the grid is open for editing stays as it was.
    showNoteLines(m_note, m_noteNumber);
}

void RecordsLinesPanel::closeForEditing()
{
    cpgrid->setReadOnly(true);
}

void RecordsLinesPanel::noteTotalsChanged()
{
    // No signal goes out when the note can no longer be found.
    if (const std::optional<NoteRow> note = m_records.note(m_note))
        Q_EMIT noteChanged(*note);
}

// ---- line commands ----------------------------------------------------------------------------------

bool RecordsLinesPanel::refuseLines(LineCommand command)
{
    // Without a note the command ends silently, as there is nothing to explain to the user.
    if (m_note == 0)
        return true;
    if (ui::Dialogs::guarded(this, [&] { m_records.checkLinesEditable(m_note, command); }))
        return false;
    // An earlier command may have left the grid open, so a refusal closes it again.
    cpgrid->setReadOnly(true);
    return true;
}

void RecordsLinesPanel::N27Click()
{
    // The line still being edited is written before a new one is appended, because only one row
    // can be pending. If that fails, no row is added.
    if (refuseLines(LineCommand::Add) || !storePendingLine())
        return;
    cpgrid->setReadOnly(false);
    ui::Dialogs::guarded(this, [&] {
        const int at = cpgrid->appendRow(m_records.newLine(m_note));
        // Set before setCurrent, so that the row change it causes finds the pending row itself and
        // does not try to store the new, still unfilled line.
        m_pendingLine = at;
        cpgrid->setCurrent(at, u"商品编号"_s);
        cpgrid->setFocus(Qt::OtherFocusReason);
    });
}

void RecordsLinesPanel::N25Click()
{
    if (refuseLines(LineCommand::Change))
        return;
    // The grid opens even when no row is current; the user can then pick a line and type into it.
    cpgrid->setReadOnly(false);
    const int row = cpgrid->currentRow();
    if (row < 0)
        return;
    markPending(row);
    cpgrid->setFocus(Qt::OtherFocusReason);
}

void RecordsLinesPanel::N26Click()
{
    if (refuseLines(LineCommand::Remove))
        return;
    cpgrid->setReadOnly(false);
    const int row = cpgrid->currentRow();
    if (row < 0)
        return;
    if (!ui::Dialogs::instance().question(this, texts::info(), u"您真的要删除这个商品吗?"_s))
        return;
    const qint64 lineRid = cpgrid->row(row).value(u"rid"_s).toLongLong();
    ui::Dialogs::guarded(this, [&] {
        // A line that was added but never stored has no rid, which reads as 0. Nothing is deleted
        // for it; the reload below takes it off the grid.
        if (lineRid != 0)
            m_records.deleteLine(m_note, lineRid);
        noteTotalsChanged();
    });
    reload();
}

// ---- the line being edited ----------------------------------------------------------------------------

void RecordsLinesPanel::markPending(int row)
{
    // With row 2 pending and row 5 edited, row 2 is written first. If it is refused, it stays the
    // pending one and row 5 is not marked.
    if (m_pendingLine >= 0 && m_pendingLine != row && !storePendingLine())
        return;
    m_pendingLine = row;
}

bool RecordsLinesPanel::storePendingLine()
{
    // True means that nothing stands in the way of going on, which includes having nothing to
    // store. Committing the open cell can signal an edit that leads back here; m_storing makes
    // that inner call return at once instead of storing twice.
    if (m_pendingLine < 0 || m_storing)
        return true;
    if (m_pendingLine >= cpgrid->rowCount()) {
        m_pendingLine = -1;
        return true;
    }
    m_storing = true;
    if (!cpgrid->commitEdit()) {
        m_storing = false;
        return false;
    }
    // Read after the commit, which may itself have marked a row through cpgridCellEdited.
    const int row = m_pendingLine;
    bool ok = false;
    ui::Dialogs::guarded(this, [&] {
        const NoteLine stored = m_records.storeLine(m_note, cpgrid->row(row));
        cpgrid->setChangedValues(row, stored);
        // Reached only once the line is written. If storeLine throws, the row stays pending and
        // its values remain in the grid to be corrected and stored again.
        m_pendingLine = -1;
        noteTotalsChanged();
        ok = true;
    });
    m_storing = false;
    return ok;
}

void RecordsLinesPanel::cpgridCellEdited(int row, const QString &field)
{
    markPending(row);
    // The amount column cannot be edited by hand, so it is worked out anew from the row, which
    // already holds the new value.
    if (AmountInputs.contains(field))
        cpgrid->setValue(row, Amount, DeliveryRecords::lineAmount(cpgrid->row(row)));
}

void RecordsLinesPanel::cpgridCurrentRowChanged(int row)
{
    // Moving to another line writes the one being edited, as leaving a record does.
    if (m_pendingLine < 0 || row == m_pendingLine || m_storing)
        return;
    // A line that could not be written takes the selection back. The row change this causes ends
    // at the test above, because the row is then the pending one.
    if (!storePendingLine())
        cpgrid->setCurrent(m_pendingLine);
}

void RecordsLinesPanel::cpgridExit()
{
    settlePendingLine();
}

bool RecordsLinesPanel::settlePendingLine()
{
    // The open cell is committed before the test for a pending line, since the commit is what
    // marks the row. Testing first would miss a value still in the editor.
    if (!cpgrid->commitEdit())
        return false;
    if (m_pendingLine < 0)
        return true;
    if (ui::Dialogs::instance().question(this, texts::info(), texts::saveChanges()))
        return storePendingLine();
    // Not saved: the lines show what is stored.
    reload();
    // Declining to save also counts as settled, so the calling command goes on.
    return true;
}

} // namespace velmora::delivery
