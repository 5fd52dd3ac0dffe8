#include "delivery/DeliveryPage.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "delivery/DeliveryTexts.h"
#include "delivery/FocusLeaving.h"
#include "delivery/Tsetlm_Form.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/RowTableModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString Code = u"商品编号"_s;
const QString Model = u"规格型号"_s;
const QString Size = u"类别"_s;
const QString Quantity = u"数量"_s;
const QString Amount = u"金额"_s;
const QString Customer = u"客户名称"_s;
const QString NoCustomer = u"请先选择客户!"_s;
const QString BeginHint =
    u"还没有客户：先用左下方“F同级客户”增加客户，再在“系统 S→公司资料”填写本公司资料。"_s;
const QString UnknownCode = u"没有找到此商品!"_s;
const QString NewProductQuestion = u"没有找到此商品!\r是否打开产品资料，以此编号增加新商品?"_s;

} // namespace

DeliveryPage::DeliveryPage(data::Database &db, QWidget *parent) : QWidget(parent), m_db(db), m_list(db)
{
    setObjectName(u"DeliveryPage"_s);
    setAccessibleName(u"客户送货清单"_s);
    // The page's commands (Alt+L saves the note) win over the customer tree's unless the
    // tree holds the focus.
    ui::AcceleratorArbiter::markAcceleratorScope(this, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    hpan = new DeliveryHeaderPanel(m_list, this);
    shdno = hpan->shdno;
    kp = hpan->kp;
    kpdate = hpan->kpdate;
    khno = hpan->khno;
    custname = hpan->custname;
    shdz = hpan->shdz;
    lxdh = hpan->lxdh;
    shcp = hpan->shcp;
    cpno = hpan->cpno;
    kdr = hpan->kdr;
    skdr = hpan->skdr;
    fhedit = hpan->fhedit;
    sfh = hpan->sfh;
    skfs = hpan->skfs;
    ssk = hpan->ssk;
    ywy = hpan->ywy;
    sywy = hpan->sywy;
    bz = hpan->bz;
    ycje = hpan->ycje;
    layout->addWidget(hpan);

    beginHint = new QLabel(BeginHint, this);
    beginHint->setObjectName(u"beginHint"_s);
    beginHint->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);
    beginHint->setWordWrap(true);
    beginHint->hide();
    layout->addWidget(beginHint);

    auto *sppan = new QWidget(this);
    sppan->setObjectName(u"sppan"_s);
    sppan->setAccessibleName(u"编号/条码输入"_s);
    buildCodeStrip(sppan);
    layout->addWidget(sppan);
    // Enter in the last header box goes on to the code box.
    hpan->setEnterChainEnd(sp);

    buildGrid();
    layout->addWidget(hgrid, 1);

    auto *dxpan = new QHBoxLayout;
    dxpan->setSpacing(4);
    auto *dxLabel = new QLabel(u"金额(大写)："_s, this);
    dxLabel->setObjectName(u"Label13"_s);
    jedx = new QLineEdit(this);
    jedx->setObjectName(u"jedx"_s);
    jedx->setAccessibleName(u"金额(大写)"_s);
    jedx->setReadOnly(true);
    jedx->setFocusPolicy(Qt::ClickFocus);
    dxLabel->setBuddy(jedx);
    dxpan->addWidget(dxLabel);
    dxpan->addWidget(jedx, 1);
    layout->addLayout(dxpan);

    auto *botbar = new QWidget(this);
    botbar->setObjectName(u"listBar"_s);
    botbar->setAccessibleName(u"送货清单命令"_s);
    botbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bottomBar = new QHBoxLayout(botbar);
    m_bottomBar->setContentsMargins(0, 2, 0, 2);
    m_bottomBar->addStretch(1);
    setlmbtn = new QPushButton(u"设置显示栏目"_s, botbar);
    setlmbtn->setObjectName(u"setlmbtn"_s);
    setlmbtn->setAccessibleName(u"设置显示栏目"_s);
    setlmbtn->setAutoDefault(false);
    connect(setlmbtn, &QPushButton::clicked, this, &DeliveryPage::setlmbtnClick);
    m_bottomBar->addWidget(setlmbtn);
    layout->addWidget(botbar);

    updateCapitals();
    rebuildModelPickList();
}

// What is pending is stored by the main window before it closes (storePending), where a
// refusal can still be shown and the close cancelled.
DeliveryPage::~DeliveryPage()
{
    ui::detachChildren(this);
}

// ---- construction --------------------------------------------------------------------------------

void DeliveryPage::buildCodeStrip(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(6);

    auto *label = new QLabel(u"编号/条码\n输入："_s, panel);
    label->setObjectName(u"Label14"_s);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label);

    sp = new QLineEdit(panel);
    sp->setObjectName(u"sp"_s);
    sp->setAccessibleName(u"编号/条码 输入"_s);
    QFont large = sp->font();
    large.setPixelSize(24);
    large.setBold(true);
    sp->setFont(large);
    sp->setMinimumWidth(180);
    sp->setMaxLength(100);
    ui::GridDelegate::setLatinInput(sp); // a scanner types Latin codes; no input method between
    sp->installEventFilter(this);
    label->setBuddy(sp);
    row->addWidget(sp, 1);

    // Enter in sp moves the focus here, so a scanned code is taken at once.
    tempedit = new QLineEdit(panel);
    tempedit->setObjectName(u"tempedit"_s);
    tempedit->setAccessibleName(u"编号/条码 已输入"_s); // where the focus rests while a code is taken
    tempedit->setFixedSize(3, 3);
    tempedit->setFrame(false);
    tempedit->setReadOnly(true);
    row->addWidget(tempedit, 0, Qt::AlignBottom);

    auto *hint = new QLabel(u"1.电脑接上条码枪可以扫描商品条码输入送货商品, 也可直接输入编码、\n"
                            u"  名称、拼音码或五笔码, 按回车键输入。\n"
                            u"2.在下面表格上鼠标右键也可增加、修改、删除送货清单商品。"_s,
                            panel);
    hint->setObjectName(u"Label15"_s);
    hint->setStyleSheet(u"color: #0000c0;"_s);
    // On a narrow screen the hint wraps rather than pushing the window wider than the screen.
    hint->setWordWrap(true);
    row->addWidget(hint, 3);
}

void DeliveryPage::buildGrid()
{
    using ui::ColumnSpec;
    hgrid = new ui::DataGrid(this);
    hgrid->setObjectName(u"hgrid"_s);
    hgrid->setAccessibleName(u"送货清单"_s);
    const QColor red(Qt::red);
    hgrid->setColumns({
        {.field = Code, .title = u"编号/条码"_s, .width = 100, .ellipsis = true, .code = true},
        {.field = Model,
         .title = u"产品规格"_s,
         .width = 100,
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计："_s,
         .pickListColumn = true,
         .footerColor = red,
         .footerAlign = Qt::AlignRight},
        {.field = Size, .title = u"出片尺寸"_s, .width = 150, .pickListColumn = true},
        {.field = Quantity,
         .title = u"数量"_s,
         .width = 50,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .titleColor = red,
         .footerColor = red},
        {.field = u"散数"_s, .title = u"出片费"_s, .width = 60, .readOnly = true, .numeric = true},
        {.field = u"售价"_s, .title = u"制作费"_s, .width = 60, .readOnly = true, .numeric = true},
        {.field = u"散数单价"_s, .title = u"设计费"_s, .width = 60, .readOnly = true, .numeric = true},
        {.field = Amount,
         .title = u"金额"_s,
         .width = 80,
         .readOnly = true,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .footerColor = red},
        {.field = u"备注"_s, .title = u"备注"_s, .width = 90},
    });
    hgrid->setRowHeight(20);
    // Two title lines, as the shop's grids have.
    hgrid->header()->setMinimumHeight(2 * hgrid->header()->fontMetrics().height() + 8);

    PopupMenu1 = new QMenu(hgrid);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    addAct = PopupMenu1->addAction(u"增加"_s);
    addAct->setObjectName(u"addAct"_s);
    deleteAct = PopupMenu1->addAction(u"删除"_s);
    deleteAct->setObjectName(u"deleteAct"_s);
    editAct = PopupMenu1->addAction(u"修改"_s);
    editAct->setObjectName(u"editAct"_s);
    PopupMenu1->addSeparator();
    deleteAllAct = PopupMenu1->addAction(u"全部删除"_s);
    deleteAllAct->setObjectName(u"deleteAllAct"_s);
    hgrid->setContextMenu(PopupMenu1);
    connect(addAct, &QAction::triggered, this, &DeliveryPage::addActClick);
    connect(deleteAct, &QAction::triggered, this, &DeliveryPage::deleteActClick);
    connect(editAct, &QAction::triggered, this, &DeliveryPage::editActClick);
    connect(deleteAllAct, &QAction::triggered, this, &DeliveryPage::deleteAllActClick);

    connect(hgrid, &ui::DataGrid::cellEdited, this, &DeliveryPage::hgridCellEdited);
    connect(hgrid, &ui::DataGrid::pickListOpening, this, &DeliveryPage::hgridPickListOpening);
    connect(hgrid, &ui::DataGrid::ellipsisClicked, this,
            [this](int row, const QString &) { hgridEditButtonClick(row); });
    connect(hgrid, &ui::DataGrid::currentRowChanged, this, &DeliveryPage::hgridCurrentRowChanged);
    connect(hgrid, &ui::DataGrid::focusEntered, hpan, &DeliveryHeaderPanel::storeHeader);
    connect(hgrid, &ui::DataGrid::focusLeft, this, [this] { storeRow(); });
    connect(hgrid, &ui::DataGrid::cellPressed, this, [this] { claimOwner(); });
    connect(hgrid, &ui::DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Tab)
            claimOwner();
    });
    // A quantity typed as text is refused by the grid; say why.
    connect(hgrid, &ui::DataGrid::editRefused, this, &DeliveryPage::hgridEditRefused);

    ui::RowTableModel *model = hgrid->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &DeliveryPage::updateCapitals);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeliveryPage::updateCapitals);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DeliveryPage::updateCapitals);
    connect(model, &QAbstractItemModel::modelReset, this, &DeliveryPage::updateCapitals);
}

// ---- main window interface -------------------------------------------------------------------------

void DeliveryPage::loadCustomer(qint64 psid, const CustomerRow &row)
{
    // A code typed but not yet entered belongs to the customer it was typed for: take it
    // before the page moves on (its focus-out call comes only after the selection changed).
    if (!sp->text().trimmed().isEmpty()) {
        m_selectedPsid = customerPsid();
        spExit();
    }
    storeEdits();
    m_pendingRow = -1;
    hpan->showCustomer(psid, row);
    m_selectedPsid = customerPsid();
    m_listOwner = row.name;
    if (customerPsid() == 0) {
        hgrid->clear();
        bool none = false;
        ui::Dialogs::guarded(this, [&] { none = !m_list.anyCustomer(); });
        showBeginHint(none);
        return;
    }
    showBeginHint(false);
    reloadList();
}

void DeliveryPage::customerClicked(qint64 psid)
{
    CustomerRow row;
    if (!ui::Dialogs::guarded(this, [&] {
            storePending();
            row = m_list.loadHeader(psid);
        }))
        return;
    loadCustomer(psid, row);
    rebuildModelPickList();
}

void DeliveryPage::setNoteNumber(const QString &number)
{
    hpan->setNoteNumber(number);
}

void DeliveryPage::offerNoteNumber(const QString &number)
{
    hpan->offerNoteNumber(number);
}

QString DeliveryPage::noteNumber() const
{
    return hpan->noteNumber();
}

void DeliveryPage::resetDate(const QDate &date)
{
    hpan->kpChange(date);
}

void DeliveryPage::setDatePickerOnly(const QDate &date)
{
    hpan->setDatePickerOnly(date);
}

void DeliveryPage::kpChange(const QDate &date)
{
    hpan->kpChange(date);
}

DeliveryListHeader DeliveryPage::headerValues() const
{
    return hpan->values();
}

double DeliveryPage::listTotal() const
{
    return DeliveryList::total(hgrid->rows());
}

QString DeliveryPage::capitalsText() const
{
    return jedx->text();
}

bool DeliveryPage::storePending()
{
    // A code typed but not entered is part of the list the command works on.
    if (!sp->text().trimmed().isEmpty() && !enterCode(false))
        return false;
    return storeEdits();
}

bool DeliveryPage::storeEdits()
{
    if (!hgrid->commitEdit())
        return false;
    const bool header = hpan->storeHeader();
    return storeRow() && header;
}

void DeliveryPage::reloadList()
{
    storeRow();
    m_pendingRow = -1;
    QVector<ListRow> rows;
    ui::Dialogs::guarded(this, [&] { rows = m_list.load(m_listOwner); });
    hgrid->setRows(std::move(rows));
}

void DeliveryPage::rebuildModelPickList()
{
    ui::Dialogs::guarded(this, [&] { hgrid->setPickList(Model, m_list.models(custname->text())); });
}

void DeliveryPage::reloadUsedValues()
{
    hpan->reloadUsedValues();
}

Tsetlm_Form *DeliveryPage::columnSettingsForm()
{
    if (!m_setlm) {
        m_setlm = new Tsetlm_Form(m_db, this);
        m_setlm->addGrid(hgrid);
    }
    return m_setlm;
}

void DeliveryPage::setlmbtnClick()
{
    if (!storePending())
        return;
    columnSettingsForm()->exec();
}

bool DeliveryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sp) {
        if (event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Taken at once, before the next scan's keys arrive; the focus comes back.
                m_enteringByKey = true;
                tempedit->setFocus(Qt::OtherFocusReason);
                m_enteringByKey = false;
                enterCode(true);
                return true;
            }
            if (key == Qt::Key_Tab && press->modifiers() == Qt::NoModifier) {
                // Tab goes to the count of the line just entered.
                if (!sp->text().trimmed().isEmpty() && !enterCode(true))
                    return true;
                if (hgrid->rowCount() == 0)
                    return false;
                const int row = hgrid->currentRow() >= 0 ? hgrid->currentRow() : hgrid->rowCount() - 1;
                hgrid->setCurrent(row, Quantity);
                hgrid->setFocus(Qt::TabFocusReason);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !m_enteringByKey && leavesForAnotherControl(event)) {
            // Taken after the focus has settled: the entry may move it again.
            if (!sp->text().trimmed().isEmpty())
                QTimer::singleShot(0, this, &DeliveryPage::spExit);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- list rows ---------------------------------------------------------------------------------------

bool DeliveryPage::storeRow()
{
    if (m_pendingRow < 0)
        return true;
    if (m_pendingRow >= hgrid->rowCount()) {
        m_pendingRow = -1;
        return true;
    }
    ListRow row = hgrid->row(m_pendingRow);
    return ui::Dialogs::guarded(this, [&] {
        const bool isNew = row.value(u"id"_s).isNull();
        m_list.store(row);
        if (isNew)
            hgrid->setValue(m_pendingRow, u"id"_s, row.value(u"id"_s));
        m_pendingRow = -1;
    });
}

void DeliveryPage::markPending(int row)
{
    if (m_pendingRow >= 0 && m_pendingRow != row)
        storeRow();
    m_pendingRow = row;
}

void DeliveryPage::claimOwner()
{
    const int row = hgrid->currentRow();
    if (row < 0)
        return;
    ListRow r = hgrid->row(row);
    if (DeliveryList::claimOwner(r, custname->text())) {
        hgrid->setValue(row, Customer, r.value(Customer));
        markPending(row);
    }
}

void DeliveryPage::updateCapitals()
{
    jedx->setText(DeliveryList::capitalsText(listTotal()));
}

bool DeliveryPage::requireCustomer()
{
    if (customerPsid() > 0)
        return true;
    bool none = false;
    ui::Dialogs::guarded(this, [&] { none = !m_list.anyCustomer(); });
    showBeginHint(none);
    ui::Dialogs::instance().warning(this, texts::info(),
                                    none ? NoCustomer + u"\r"_s + BeginHint : NoCustomer);
    return false;
}

void DeliveryPage::showBeginHint(bool noCustomer)
{
    beginHint->setVisible(noCustomer);
}

int DeliveryPage::appendStoredRow(ListRow row)
{
    m_list.store(row); // throws before the grid changes
    const int at = hgrid->appendRow(row);
    return at;
}

void DeliveryPage::addProductRow(const QVariantMap &product, bool focusGrid)
{
    // A scanned product counts one until the count is typed over it.
    ListRow row{{Customer, custname->text()}, {Quantity, 1.0}};
    row = DeliveryList::withProduct(std::move(row), product, m_selectedPsid);
    ui::Dialogs::guarded(this, [&] {
        const int at = appendStoredRow(row);
        hgrid->setCurrent(at, Quantity);
        if (focusGrid)
            hgrid->setFocus(Qt::OtherFocusReason);
    });
}

void DeliveryPage::countOrAdd(const QVariantMap &product)
{
    const int at = DeliveryList::lineOfCode(hgrid->rows(), product.value(Code).toString());
    if (at < 0) {
        addProductRow(product, false);
        return;
    }
    // The same product scanned again: one more on its line, without a question that the
    // next scan's Enter would answer.
    ui::Dialogs::guarded(this, [&] {
        ListRow row = hgrid->row(at);
        row.insert(Quantity, row.value(Quantity).toDouble() + 1.0);
        row = m_list.edited(std::move(row), Quantity, custname->text());
        m_list.store(row);
        hgrid->setChangedValues(at, row);
        hgrid->setCurrent(at, Quantity);
    });
}

void DeliveryPage::hgridCellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &)
{
    try {
        const ListRow changed = m_list.edited(hgrid->row(row), field, custname->text());
        hgrid->setChangedValues(row, changed);
        markPending(row);
    } catch (const core::UserError &e) {
        hgrid->refuseEdit(row, field, oldValue);
        ui::Dialogs::instance().show(this, e);
    } catch (const data::DbError &e) {
        markPending(row);
        ui::Dialogs::instance().show(this, e);
    }
}

void DeliveryPage::hgridEditRefused(int, const QString &field, const QString &)
{
    const ui::ColumnSpec *column = hgrid->column(field);
    const QString title = column ? column->shownTitle() : field;
    ui::Dialogs::instance().warning(this, texts::info(), texts::notANumber(title));
}

void DeliveryPage::hgridPickListOpening(int row, const QString &field)
{
    ui::Dialogs::guarded(this, [&] {
        if (field == Model) {
            // A new 规格型号 starts without the old size and fees.
            rebuildModelPickList();
            hgrid->setChangedValues(row, DeliveryList::resetForModel(hgrid->row(row)));
            markPending(row);
        } else if (field == Size) {
            hgrid->setPickList(Size, m_list.sizes(hgrid->value(row, Model).toString(), custname->text()));
        }
    });
}

void DeliveryPage::hgridCurrentRowChanged(int row)
{
    if (m_pendingRow >= 0 && m_pendingRow != row)
        storeRow();
}

void DeliveryPage::hgridEditButtonClick(int row)
{
    if (!m_opener)
        return;
    if (row < 0 || row >= hgrid->rowCount()) {
        // No row to fill (an empty list): the pick becomes a new row.
        if (!requireCustomer() || !storePending())
            return;
        if (const std::optional<QVariantMap> product = m_opener(QString()))
            addProductRow(*product, true);
        return;
    }
    const qint64 id = hgrid->value(row, u"id"_s).toLongLong();
    const std::optional<QVariantMap> product = m_opener(QString());
    if (!product)
        return;
    // The catalogue is modal, but keep to the same row if the list moved meanwhile.
    if (row >= hgrid->rowCount() || hgrid->value(row, u"id"_s).toLongLong() != id)
        return;
    ListRow filled = DeliveryList::withProduct(hgrid->row(row), *product, m_selectedPsid);
    DeliveryList::claimOwner(filled, custname->text());
    hgrid->setChangedValues(row, filled);
    markPending(row);
}

// ---- product code box ------------------------------------------------------------------------------------

void DeliveryPage::spExit()
{
    enterCode(true);
}

bool DeliveryPage::enterCode(bool backToSp)
{
    const QString text = sp->text().trimmed();
    if (text.isEmpty())
        return true;
    sp->clear();
    const auto done = [&](bool entered) {
        if (backToSp)
            sp->setFocus(Qt::OtherFocusReason);
        return entered;
    };
    if (!requireCustomer() || !storeEdits())
        return done(false);
    const QString customer = custname->text();
    DeliveryList::CodeMatch match;
    if (!ui::Dialogs::guarded(this, [&] { match = m_list.lookupCode(text, customer); }))
        return done(false);
    if (match.count == 1) {
        countOrAdd(match.product);
        return done(true);
    }
    std::optional<QVariantMap> product;
    if (match.count == 0) {
        if (!m_newProductOpener) {
            ui::Dialogs::instance().warning(this, texts::info(), UnknownCode);
            return done(false);
        }
        // A product the shop has not entered yet: the catalogue opens on it, to be
        // priced, saved and picked.
        if (!ui::Dialogs::instance().question(this, texts::info(), NewProductQuestion))
            return done(false);
        // Chosen per customer, the product must be this customer's to be found next time.
        bool byCustomer = false;
        if (!ui::Dialogs::guarded(this, [&] { byCustomer = m_list.productsByCustomer(); }))
            return done(false);
        product = m_newProductOpener(text, byCustomer ? customer : QString());
    } else if (m_opener) {
        // Several products: the catalogue, filtered by the text, lets the user choose (and
        // asks itself about a product already on the list).
        product = m_opener(text);
    }
    if (!product)
        return done(false);
    addProductRow(*product, false);
    return done(true);
}

// ---- right-click menu ----------------------------------------------------------------------------------

void DeliveryPage::addActClick()
{
    if (!requireCustomer() || !storePending())
        return;
    ui::Dialogs::guarded(this, [&] {
        const int at = appendStoredRow(ListRow{{Customer, custname->text()}});
        hgrid->setCurrent(at, Code);
        hgrid->setFocus(Qt::OtherFocusReason);
    });
}

void DeliveryPage::deleteActClick()
{
    const int row = hgrid->currentRow();
    if (row < 0 || !hgrid->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, texts::info(), u"是否删除此送货商品?"_s))
        return;
    if (m_pendingRow != row)
        storeRow();
    m_pendingRow = -1;
    const QVariant id = hgrid->value(row, u"id"_s);
    if (!id.isNull() && !ui::Dialogs::guarded(this, [&] { m_list.remove(id.toLongLong()); }))
        return;
    hgrid->removeRow(row);
}

void DeliveryPage::editActClick()
{
    const int row = hgrid->currentRow();
    if (row < 0) {
        hgridEditButtonClick(-1);
        return;
    }
    hgrid->setFocus(Qt::OtherFocusReason);
    hgrid->view()->edit(hgrid->view()->currentIndex());
}

void DeliveryPage::deleteAllActClick()
{
    if (hgrid->rowCount() == 0 || !hgrid->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, texts::info(), u"是否删除全部送货商品?"_s))
        return;
    m_pendingRow = -1;
    // Rows added under a name typed into the header since the list was loaded go too:
    // what is shown is what is deleted.
    QVector<qint64> shown;
    for (const ListRow &row : hgrid->rows())
        if (!row.value(u"id"_s).isNull())
            shown.append(row.value(u"id"_s).toLongLong());
    if (!ui::Dialogs::guarded(this, [&] { m_list.removeAll(m_listOwner, shown); })) {
        reloadList();
        return;
    }
    hgrid->clear();
}

} // namespace velmora::delivery
