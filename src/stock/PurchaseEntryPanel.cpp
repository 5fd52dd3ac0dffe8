/*
 * Lets the user enter a purchase: a strip with the product entry box, the header fields, and an
 * editable grid of lines. An edited cell is first worked through by Purchases::edited, then its
 * row is marked pending in m_pendingLine. The pending row is written when the user moves to
 * another row, leaves the grid or edits a different line, and the result goes out as lineStored or
 * lineRefused. showLines must set the document first, because without a rid nothing is stored.
 */
#include "stock/PurchaseEntryPanel.h"

#include "core/UserError.h"
#include "stock/PurchaseBrowsePanel.h"
#include "stock/PurchaseHeaderPanel.h"
#include "stock/StockTexts.h"
#include "ui/CodeEntry.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

namespace {

const QString Id = u"ID"_s;

} // namespace

PurchaseEntryPanel::PurchaseEntryPanel(Purchases &purchases, QWidget *parent)
    : QWidget(parent), m_purchases(purchases)
{
    setObjectName(u"TabSheet1"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // buildStrip adds its row to the panel's layout itself, so the layout must exist by now, and
    // the call order gives the order on screen: strip, header, grid.
    buildStrip();
    tpan = new PurchaseHeaderPanel(this);
    layout->addWidget(tpan);
    buildGrid();
    layout->addWidget(jhgrid, 1);
}

PurchaseEntryPanel::~PurchaseEntryPanel()
{
    ui::detachChildren(this);
}

// The top strip: the product entry box, the title and the state.
void PurchaseEntryPanel::buildStrip()
{
    auto *strip = new QHBoxLayout;
    auto *entry = new ui::CodeEntry(u"编号/条码/名称/\n拼音码/五笔码  输入："_s,
                                    u"编号/条码/名称/拼音码/五笔码 输入"_s, 24, this);
    entry->label->setObjectName(u"Label1"_s);
    sp = entry->sp;
    tempedit = entry->tempedit;
    sp->setMinimumWidth(260);
    sp->setMaxLength(100);
    // The window takes the code once the focus has settled (the entry moves it again).
    connect(entry, &ui::CodeEntry::entered, this, &PurchaseEntryPanel::codeLeft, Qt::QueuedConnection);
    connect(entry, &ui::CodeEntry::left, this, &PurchaseEntryPanel::codeLeft, Qt::QueuedConnection);
    // Entering either this box or the grid raises headerLeft. Unlike codeLeft it is not queued, so
    // it is raised while the focus is still moving.
    connect(entry, &ui::CodeEntry::focusEntered, this, &PurchaseEntryPanel::headerLeft);
    auto *title = new QLabel(u"进货入库"_s, this);
    title->setObjectName(u"Label2"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    title->setFont(titleFont);
    ztedit = new QLineEdit(this);
    ztedit->setObjectName(u"ztedit"_s);
    ztedit->setAccessibleName(u"状态"_s);
    ztedit->setReadOnly(true);
    ztedit->setFocusPolicy(Qt::NoFocus);
    ztedit->setFixedWidth(90);
    ztedit->setFont(sp->font());
    ztedit->setStyleSheet(u"color: red;"_s);
    strip->addWidget(entry->label);
    strip->addWidget(sp);
    strip->addWidget(tempedit, 0, Qt::AlignBottom);
    strip->addStretch(1);
    strip->addWidget(title);
    strip->addStretch(1);
    strip->addWidget(ztedit);
    // The cast holds only because the constructor installs a QVBoxLayout before calling this;
    // another kind of layout there would need a change here too.
    static_cast<QVBoxLayout *>(layout())->addLayout(strip);
}

void PurchaseEntryPanel::buildGrid()
{
    jhgrid = new ui::DataGrid(this);
    jhgrid->setObjectName(u"jhgrid"_s);
    jhgrid->setAccessibleName(u"进货货品"_s);
    jhgrid->setToolTip(u"鼠标右键选择弹出菜单功能进行增加进货货品"_s);
    PurchaseBrowsePanel::setLineColumns(jhgrid, true);
    jhgrid->setEvenRowColour(QColor(0xcc, 0xff, 0xcc));

    PopupMenu1 = new QMenu(jhgrid);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = PopupMenu1->addAction(u"增加 &A"_s);
    N1->setObjectName(u"N1"_s);
    N2 = PopupMenu1->addAction(u"修改 &E"_s);
    N2->setObjectName(u"N2"_s);
    N3 = PopupMenu1->addAction(u"删除 &D"_s);
    N3->setObjectName(u"N3"_s);
    jhgrid->setContextMenu(PopupMenu1);

    // The new value is not passed on, since the handler reads it from the grid's row; the old one
    // is needed to put the cell back after a refusal.
    connect(jhgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field, const QVariant &oldValue, const QVariant &) {
                jhgridCellEdited(row, field, oldValue);
            });
    connect(jhgrid, &ui::DataGrid::editRefused, this,
            [this](int, const QString &field, const QString &) { jhgridEditRefused(field); });
    // Moving between cells of the same row keeps the line pending, so several edits to it are
    // stored together.
    connect(jhgrid, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        if (m_pendingLine >= 0 && m_pendingLine != row)
            storeLine();
    });
    connect(jhgrid, &ui::DataGrid::focusEntered, this, &PurchaseEntryPanel::headerLeft);
    // The result can be dropped here: a refusal has already been announced through lineRefused,
    // and the line stays pending.
    connect(jhgrid, &ui::DataGrid::focusLeft, this, [this] { storeLine(); });
}

// Replaces the document and drops a pending edit without storing it, so call storeLine first if
// the edit is to be kept.
void PurchaseEntryPanel::showLines(qint64 rid, const QVector<PurchaseLine> &lines, qint64 currentLineId)
{
    m_rid = rid;
    // Cleared before setRows, because a row change raised by the new rows would otherwise store a
    // row number of the old document under the new rid.
    m_pendingLine = -1;
    jhgrid->setRows(lines);
    // 0 asks for no particular line. Otherwise the cursor lands on the 数量 of the line with that
    // ID, ready for the quantity to be typed.
    if (currentLineId != 0)
        for (int r = 0; r < jhgrid->rowCount(); ++r)
            if (jhgrid->value(r, Id).toLongLong() == currentLineId) {
                jhgrid->setCurrent(r, u"数量"_s);
                break;
            }
}

// Only brings the rows on screen in line with a changed document number; nothing is stored here.
void PurchaseEntryPanel::renumberLines(const QString &number)
{
    for (int r = 0; r < jhgrid->rowCount(); ++r)
        jhgrid->setValue(r, u"单据编号"_s, number);
}

// There is room for one pending row only. If row 2 is pending and row 5 is edited, row 2 is stored
// first and then 5 takes its place.
void PurchaseEntryPanel::markLinePending(int row)
{
    if (m_pendingLine >= 0 && m_pendingLine != row)
        storeLine();
    m_pendingLine = row;
}

// True means that nothing is left to store, also when there was nothing to begin with; false means
// that the line was refused and is still pending.
bool PurchaseEntryPanel::storeLine()
{
    if (m_pendingLine < 0)
        return true;
    // A row number past the end of the grid, or a missing document, leaves nothing that could be
    // written, so the mark is dropped and this counts as done.
    if (m_pendingLine >= jhgrid->rowCount() || m_rid == 0) {
        m_pendingLine = -1;
        return true;
    }
    // The row number is copied because m_pendingLine is reset before the grid is updated below.
    const int at = m_pendingLine;
    PurchaseLine line = jhgrid->row(at);
    return ui::Dialogs::guarded(
        this,
        [&] {
            m_purchases.storeLine(m_rid, line);
            // Reached only if the store did not throw, so a refused line stays pending for another
            // try. Resetting before the grid is touched and lineStored goes out keeps a row or
            // focus change they cause from storing the same line twice.
            m_pendingLine = -1;
            // The ID is taken back from the line after storing, so that the grid's row carries it
            // and a later edit is stored under the same ID.
            jhgrid->setValue(at, Id, line.value(Id));
            jhgrid->setValue(at, u"单据编号"_s, line.value(u"单据编号"_s));
            Q_EMIT lineStored(line);
        },
        [this](const core::UserError &e) { Q_EMIT lineRefused(e.message()); });
}

void PurchaseEntryPanel::jhgridCellEdited(int row, const QString &field, const QVariant &oldValue)
{
    try {
        // Purchases::edited gets the whole row and the name of the changed field, and its result
        // is written back before the row is marked. If it throws, the marking is skipped, so a
        // refused value does not make the line pending.
        jhgrid->setChangedValues(row, Purchases::edited(jhgrid->row(row), field));
        markLinePending(row);
    } catch (const core::UserError &e) {
        // Shown after the editor has closed: a box while it commits would take Qt down.
        jhgrid->refuseEdit(row, field, oldValue);
        ui::Dialogs::instance().show(this, e);
    }
}

void PurchaseEntryPanel::jhgridEditRefused(const QString &field)
{
    // The message names the column by its shown title; a field without a column falls back to its
    // own name.
    const ui::ColumnSpec *column = jhgrid->column(field);
    const QString title = column ? column->shownTitle() : field;
    ui::Dialogs::instance().warning(this, texts::info(), texts::notANumber(title));
}

} // namespace velmora::stock
