#include "delivery/DeliveryPage.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "delivery/Tsetlm_Form.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/CalendarPopup.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/LookupButton.h"
#include "ui/RowTableModel.h"
#include "ui/WidthValidator.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString Caption = u"信息"_s;
const QString Code = u"商品编号"_s;
const QString Spec = u"规格型号"_s;
const QString Size = u"类别"_s;
const QString Quantity = u"数量"_s;
const QString Amount = u"金额"_s;
const QString Customer = u"客户名称"_s;

// Focus that moves to another window or a popup is not "leaving" a box.
bool leavesForAnotherControl(const QEvent *event)
{
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aEmpty = a.isNull() || !a.isValid();
    const bool bEmpty = b.isNull() || !b.isValid();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a == b;
}

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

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

    auto *hpan = new QWidget(this);
    hpan->setObjectName(u"hpan"_s);
    hpan->setAccessibleName(u"送货单表头"_s);
    buildHeader(hpan);
    layout->addWidget(hpan);

    auto *sppan = new QWidget(this);
    sppan->setObjectName(u"sppan"_s);
    sppan->setAccessibleName(u"编号/条码输入"_s);
    buildCodeStrip(sppan);
    layout->addWidget(sppan);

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
    rebuildSpecifications();
}

// What is pending is stored by the main window before it closes (storePending), where a
// refusal can still be shown and the close cancelled.
DeliveryPage::~DeliveryPage()
{
    ui::detachChildren(this);
}

// ---- construction --------------------------------------------------------------------------------

QLineEdit *DeliveryPage::makeBox(const QString &name, const QString &label, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    QString accessible = label;
    accessible.remove(u'：').remove(u' ');
    box->setAccessibleName(accessible);
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, [this, box] {
        if (m_customerBoxes.contains(box) || box == ycje)
            m_headerDirty = true;
    });
    return box;
}

ui::LookupButton *DeliveryPage::makeLookup(const QString &name, const QString &label, QLineEdit *box,
                                           int width)
{
    // The label names the note field the values come from.
    auto *button = new ui::LookupButton(box);
    button->setObjectName(name);
    QString accessible = label;
    accessible.remove(u'：');
    button->setAccessibleName(accessible + u" 列表"_s);
    button->setPopupWidth(width);
    button->attachTo(box);
    // Read when first opened: a distinct scan of ten years of notes is too slow to run
    // for every drop-down at start-up, and what is shown is the same.
    connect(button, &QToolButton::pressed, this, [this, button, label] {
        if (m_usedValuesRead.contains(button))
            return;
        try {
            button->setItems(m_list.usedValues(label));
            m_usedValuesRead.insert(button);
        } catch (const data::DbError &e) {
            ui::Dialogs::instance().show(this, e);
        }
    });
    // A pick writes the box; the row is stored as if the box had been left.
    connect(button, &ui::LookupButton::picked, this, [this] {
        m_headerDirty = true;
        storeHeader();
    });
    return button;
}

void DeliveryPage::buildHeader(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    auto add = [&](QLineEdit *&box, const QString &name, const QString &label) {
        box = makeBox(name, label, panel);
        return box;
    };

    add(shdno, u"shdno"_s, u"送货单号："_s);
    add(khno, u"khno"_s, u"客户编号："_s);
    add(kpdate, u"kpdate"_s, u"送货日期："_s);
    add(fhedit, u"fhedit"_s, u"发货方式："_s);
    add(custname, u"custname"_s, u"客户名称："_s);
    add(shcp, u"shcp"_s, u"送货车牌："_s);
    add(skfs, u"skfs"_s, u"收款方式："_s);
    add(shdz, u"shdz"_s, u"客户地址："_s);
    add(kdr, u"kdr"_s, u"开单人员："_s);
    add(ywy, u"ywy"_s, u"业务员："_s);
    add(lxdh, u"lxdh"_s, u"联系电话："_s);
    add(ycje, u"ycje"_s, u"预存金额："_s);
    add(bz, u"bz"_s, u"备  注："_s);

    cpno = makeLookup(u"cpno"_s, u"送货车牌"_s, shcp, 120);
    skdr = makeLookup(u"skdr"_s, u"开单人员"_s, kdr, 120);
    sfh = makeLookup(u"sfh"_s, u"发货方式"_s, fhedit, 94);
    ssk = makeLookup(u"ssk"_s, u"收款方式"_s, skfs, 94);
    sywy = makeLookup(u"sywy"_s, u"业务员"_s, ywy, 94);

    // The date picker shows only its calendar button beside the date text.
    auto *dateBox = new QWidget(panel);
    auto *dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(1);
    kp = new QToolButton(dateBox);
    kp->setObjectName(u"kp"_s);
    kp->setAccessibleName(u"送货日期 日历"_s);
    kp->setArrowType(Qt::DownArrow);
    kp->setFixedWidth(23);
    kp->setFocusPolicy(Qt::TabFocus);
    dateRow->addWidget(kpdate, 1);
    dateRow->addWidget(kp);
    connect(kp, &QToolButton::clicked, this, [this] {
        if (!m_calendar) {
            m_calendar = new ui::CalendarPopup(this);
            m_calendar->setObjectName(u"kpCalendar"_s);
            connect(m_calendar, &ui::CalendarPopup::picked, this, &DeliveryPage::kpChange);
        }
        m_calendar->popup(kp, m_pickerDate.isValid() ? m_pickerDate : QDate::currentDate(), true);
    });

    // The number and the prepaid balance are typed in figures; the rest is Chinese text.
    ui::GridDelegate::setLatinInput(shdno);
    ui::GridDelegate::setLatinInput(ycje);
    ycje->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    // Boxes refuse, with a word, more than their column holds.
    const std::pair<QLineEdit *, QString> widths[] = {
        {khno, u"客户编号"_s}, {custname, u"客户名称"_s}, {shdz, u"送货地址"_s},   {lxdh, u"联系电话"_s},
        {shcp, u"送货车牌"_s}, {kdr, u"开单人员"_s},      {fhedit, u"发货方式"_s}, {skfs, u"收款方式"_s},
        {ywy, u"业务员"_s},    {bz, u"备注"_s},           {shdno, u"送货单号"_s},  {kpdate, u"日期"_s},
    };
    for (const auto &[box, field] : widths) {
        const bool note = box == shdno || box == kpdate;
        ui::WidthValidator::install(box, field, DeliveryList::maxLength(note ? u"shd"_s : u"cust"_s, field));
    }

    m_customerBoxes = {khno, custname, shdz, lxdh, shcp, kdr, fhedit, skfs, ywy, bz};
    m_enterChain = {shdno, khno, custname, shdz, lxdh, kpdate, shcp, kdr, fhedit, skfs, ywy, bz};

    // Five rows: left (two pairs in the first row), middle, right; the remark across two thirds.
    auto place = [&](QWidget *box, const QString &label, int row, int column, int span = 1) {
        QLabel *l = makeLabel(label, panel);
        l->setBuddy(box);
        grid->addWidget(l, row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    place(shdno, u"送货单号："_s, 0, 0);
    place(khno, u"客户编号："_s, 0, 2);
    place(dateBox, u"送货日期："_s, 0, 4);
    place(fhedit, u"发货方式："_s, 0, 6);
    place(custname, u"客户名称："_s, 1, 0, 3);
    place(shcp, u"送货车牌："_s, 1, 4);
    place(skfs, u"收款方式："_s, 1, 6);
    place(shdz, u"客户地址："_s, 2, 0, 3);
    place(kdr, u"开单人员："_s, 2, 4);
    place(ywy, u"业务员："_s, 2, 6);
    place(lxdh, u"联系电话："_s, 3, 0, 3);
    place(ycje, u"预存金额："_s, 3, 4);
    place(bz, u"备  注："_s, 4, 0, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 3);
    grid->setColumnStretch(7, 3);
}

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
    sp->setMinimumWidth(260);
    sp->setMaxLength(100);
    ui::GridDelegate::setLatinInput(sp); // a scanner types Latin codes; no input method between
    sp->installEventFilter(this);
    label->setBuddy(sp);
    row->addWidget(sp);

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
    row->addWidget(hint, 1);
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
        {.field = Spec,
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
    connect(hgrid, &ui::DataGrid::focusEntered, this, [this] { storeHeader(); });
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
        m_selectedPsid = m_psid;
        spExit();
    }
    storePending();
    m_pendingRow = -1;
    m_psid = row.isValid() ? psid : 0;
    m_selectedPsid = m_psid;
    khno->setText(row.code);
    custname->setText(row.name);
    shdz->setText(row.address);
    lxdh->setText(row.phone);
    shcp->setText(row.plate);
    kdr->setText(row.writer);
    fhedit->setText(row.shipping);
    skfs->setText(row.payment);
    ywy->setText(row.salesperson);
    bz->setText(row.remark);
    ycje->setText(row.prepaid ? core::shortestDecimal(*row.prepaid) : QString());
    m_goodPrepaid = ycje->text();
    m_headerDirty = false;
    m_listOwner = row.name;
    if (m_psid == 0) {
        hgrid->clear();
        return;
    }
    reloadList();
}

void DeliveryPage::customerClicked(qint64 psid)
{
    CustomerRow row;
    try {
        storePending();
        row = m_list.loadHeader(psid);
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        return;
    }
    loadCustomer(psid, row);
    rebuildSpecifications();
}

void DeliveryPage::setNoteNumber(const QString &number)
{
    shdno->setText(number);
}

void DeliveryPage::offerNoteNumber(const QString &number)
{
    setNoteNumber(number);
    shdno->setFocus(Qt::OtherFocusReason);
    shdno->selectAll();
}

QString DeliveryPage::noteNumber() const
{
    return shdno->text();
}

void DeliveryPage::resetDate(const QDate &date)
{
    kpChange(date);
}

void DeliveryPage::setDatePickerOnly(const QDate &date)
{
    m_pickerDate = date;
}

void DeliveryPage::kpChange(const QDate &date)
{
    m_pickerDate = date;
    kpdate->setText(core::deliveryDateText(date));
}

DeliveryListHeader DeliveryPage::headerValues() const
{
    DeliveryListHeader h;
    h.noteNumber = shdno->text();
    h.dateText = kpdate->text();
    h.code = khno->text();
    h.name = custname->text();
    h.address = shdz->text();
    h.phone = lxdh->text();
    h.plate = shcp->text();
    h.writer = kdr->text();
    h.shipping = fhedit->text();
    h.payment = skfs->text();
    h.salesperson = ywy->text();
    h.remark = bz->text();
    h.prepaidText = ycje->text();
    return h;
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
    hgrid->commitEdit();
    const bool header = storeHeader();
    return storeRow() && header;
}

void DeliveryPage::reloadList()
{
    storeRow();
    m_pendingRow = -1;
    QVector<ListRow> rows;
    try {
        rows = m_list.load(m_listOwner);
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
    }
    hgrid->setRows(std::move(rows));
}

void DeliveryPage::rebuildSpecifications()
{
    try {
        hgrid->setPickList(Spec, m_list.specifications(custname->text()));
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
    }
}

void DeliveryPage::reloadUsedValues()
{
    m_usedValuesRead.clear();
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
    storePending();
    columnSettingsForm()->exec();
}

// ---- header ----------------------------------------------------------------------------------------

CustomerRow DeliveryPage::headerRow() const
{
    CustomerRow row;
    row.psid = m_psid;
    row.code = khno->text();
    row.name = custname->text();
    row.address = shdz->text();
    row.phone = lxdh->text();
    row.plate = shcp->text();
    row.writer = kdr->text();
    row.shipping = fhedit->text();
    row.payment = skfs->text();
    row.salesperson = ywy->text();
    row.remark = bz->text();
    row.prepaid = DeliveryList::parsePrepaid(ycje->text()); // refuses a box that is not a number
    return row;
}

bool DeliveryPage::checkPrepaid()
{
    try {
        DeliveryList::parsePrepaid(ycje->text());
        m_goodPrepaid = ycje->text();
        return true;
    } catch (const core::UserError &e) {
        // The last good value comes back, so the other boxes' edits can still be stored.
        ycje->setText(m_goodPrepaid);
        ui::Dialogs::instance().show(this, e);
        return false;
    }
}

bool DeliveryPage::storeHeader()
{
    if (m_psid <= 0 || !m_headerDirty || m_storingHeader)
        return true;
    checkPrepaid();
    m_storingHeader = true;
    bool stored = false;
    ui::Dialogs::guarded(this, [&] {
        m_list.storeHeader(headerRow());
        m_headerDirty = false;
        stored = true;
    });
    m_storingHeader = false;
    return stored;
}

bool DeliveryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == sp) {
                tempedit->setFocus(Qt::OtherFocusReason);
                return true;
            }
            const qsizetype at = m_enterChain.indexOf(static_cast<QLineEdit *>(watched));
            if (at >= 0) {
                QLineEdit *next = at + 1 < m_enterChain.size() ? m_enterChain.at(at + 1) : sp;
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && leavesForAnotherControl(event)) {
        if (watched == sp) {
            // Taken after the focus has settled: the entry may move it again.
            if (!sp->text().trimmed().isEmpty())
                QTimer::singleShot(0, this, &DeliveryPage::spExit);
        } else if (m_customerBoxes.contains(static_cast<QLineEdit *>(watched))) {
            storeHeader();
        } else if (watched == ycje) {
            if (checkPrepaid())
                storeHeader();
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
    try {
        const bool isNew = row.value(u"id"_s).isNull();
        m_list.store(row);
        if (isNew)
            hgrid->setValue(m_pendingRow, u"id"_s, row.value(u"id"_s));
        m_pendingRow = -1;
        return true;
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
    }
    return false;
}

void DeliveryPage::markPending(int row)
{
    if (m_pendingRow >= 0 && m_pendingRow != row)
        storeRow();
    m_pendingRow = row;
}

void DeliveryPage::applyRow(int row, const ListRow &changed)
{
    const ListRow current = hgrid->row(row);
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        if (!sameValue(current.value(it.key()), it.value()))
            hgrid->setValue(row, it.key(), it.value());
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
    if (m_psid > 0)
        return true;
    ui::Dialogs::instance().warning(this, Caption, u"请先选择客户!"_s);
    return false;
}

int DeliveryPage::appendStoredRow(ListRow row)
{
    m_list.store(row); // throws before the grid changes
    const int at = hgrid->appendRow(row);
    return at;
}

void DeliveryPage::addProductRow(const QVariantMap &product)
{
    // A scanned product counts one until the count is typed over it.
    ListRow row{{Customer, custname->text()}, {Quantity, 1.0}};
    row = DeliveryList::withProduct(std::move(row), product, m_selectedPsid);
    ui::Dialogs::guarded(this, [&] {
        const int at = appendStoredRow(row);
        hgrid->setCurrent(at, Quantity);
        hgrid->setFocus(Qt::OtherFocusReason);
    });
}

void DeliveryPage::hgridCellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &)
{
    try {
        const ListRow changed = m_list.edited(hgrid->row(row), field, custname->text());
        applyRow(row, changed);
        markPending(row);
    } catch (const core::UserError &e) {
        hgrid->setValue(row, field, oldValue);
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
    ui::Dialogs::instance().warning(this, Caption, title + u"必须是数字!"_s);
}

void DeliveryPage::hgridPickListOpening(int row, const QString &field)
{
    try {
        if (field == Spec) {
            // A new specification starts without the old size and fees.
            rebuildSpecifications();
            applyRow(row, DeliveryList::resetForSpecification(hgrid->row(row)));
            markPending(row);
        } else if (field == Size) {
            hgrid->setPickList(Size, m_list.sizes(hgrid->value(row, Spec).toString(), custname->text()));
        }
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
    }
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
            addProductRow(*product);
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
    applyRow(row, filled);
    markPending(row);
}

// ---- product code box ------------------------------------------------------------------------------------

void DeliveryPage::spExit()
{
    const QString text = sp->text().trimmed();
    if (text.isEmpty())
        return;
    sp->clear();
    if (!requireCustomer() || !storePending()) {
        sp->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString customer = custname->text();
    try {
        const DeliveryList::CodeMatch match = m_list.lookupCode(text, customer);
        if (match.count == 0) {
            ui::Dialogs::instance().warning(this, Caption, u"没有找到此商品!"_s);
            sp->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (match.count == 1) {
            if (m_list.isOnList(match.product.value(Code).toString(), customer) &&
                !ui::Dialogs::instance().question(this, Caption,
                                                  u"送货清单已存在此商品,是否确定输入重复商品?"_s)) {
                sp->setFocus(Qt::OtherFocusReason);
                return;
            }
            addProductRow(match.product);
            return;
        }
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        sp->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Several products: the catalogue, filtered by the text, lets the user choose.
    const std::optional<QVariantMap> product = m_opener ? m_opener(text) : std::nullopt;
    if (product)
        addProductRow(*product);
    else
        sp->setFocus(Qt::OtherFocusReason);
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
    if (row < 0)
        return;
    hgrid->commitEdit();
    if (!ui::Dialogs::instance().question(this, Caption, u"是否删除此送货商品?"_s))
        return;
    if (m_pendingRow != row)
        storeRow();
    m_pendingRow = -1;
    const QVariant id = hgrid->value(row, u"id"_s);
    try {
        if (!id.isNull())
            m_list.remove(id.toLongLong());
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        return;
    }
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
    if (hgrid->rowCount() == 0)
        return;
    hgrid->commitEdit();
    if (!ui::Dialogs::instance().question(this, Caption, u"是否删除全部送货商品?"_s))
        return;
    m_pendingRow = -1;
    // Rows added under a name typed into the header since the list was loaded go too:
    // what is shown is what is deleted.
    QVector<qint64> shown;
    for (const ListRow &row : hgrid->rows())
        if (!row.value(u"id"_s).isNull())
            shown.append(row.value(u"id"_s).toLongLong());
    try {
        m_list.removeAll(m_listOwner, shown);
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        reloadList();
        return;
    }
    hgrid->clear();
}

} // namespace velmora::delivery
