#include "delivery/DeliveryPage.h"

#include "delivery/DeliveryListPanel.h"
#include "delivery/DeliveryTexts.h"
#include "delivery/Tsetlm_Form.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/AccessibleNames.h"
#include "ui/CodeEntry.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString Quantity = u"数量"_s;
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

    listPanel = new DeliveryListPanel(m_list, *hpan, this);
    connect(listPanel->addAct, &QAction::triggered, this, &DeliveryPage::addActClick);
    connect(listPanel->editAct, &QAction::triggered, this, &DeliveryPage::editActClick);
    connect(listPanel->hgrid, &ui::DataGrid::ellipsisClicked, this,
            [this](int row, const QString &) { hgridEditButtonClick(row); });
    layout->addWidget(listPanel, 1);

    auto *botbar = new QWidget(this);
    botbar->setObjectName(u"listBar"_s);
    botbar->setAccessibleName(u"送货清单命令"_s);
    botbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bottomBar = new QHBoxLayout(botbar);
    m_bottomBar->setContentsMargins(0, 2, 0, 2);
    m_bottomBar->addStretch(1);
    setlmbtn = ui::makeButton(u"setlmbtn"_s, u"设置显示栏目"_s, botbar);
    connect(setlmbtn, &QPushButton::clicked, this, &DeliveryPage::setlmbtnClick);
    m_bottomBar->addWidget(setlmbtn);
    layout->addWidget(botbar);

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

    // Enter in sp moves the focus to tempedit, so a scanned code is taken at once.
    auto *entry = new ui::CodeEntry(u"编号/条码\n输入："_s, u"编号/条码 输入"_s, 24, panel);
    entry->label->setObjectName(u"Label14"_s);
    row->addWidget(entry->label);
    sp = entry->sp;
    tempedit = entry->tempedit;
    sp->setMinimumWidth(180);
    sp->setMaxLength(100);
    sp->installEventFilter(this); // Tab
    row->addWidget(sp, 1);
    row->addWidget(tempedit, 0, Qt::AlignBottom);
    connect(entry, &ui::CodeEntry::entered, this, [this] { enterCode(true); });
    // Taken after the focus has settled: the entry may move it again.
    connect(entry, &ui::CodeEntry::left, this, &DeliveryPage::spExit, Qt::QueuedConnection);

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
    listPanel->dropPendingRow();
    hpan->showCustomer(psid, row);
    m_selectedPsid = customerPsid();
    if (customerPsid() == 0) {
        listPanel->clear();
        bool none = false;
        ui::Dialogs::guarded(this, [&] { none = !m_list.anyCustomer(); });
        showBeginHint(none);
        return;
    }
    showBeginHint(false);
    listPanel->load(row.name);
}

void DeliveryPage::customerClicked(qint64 psid)
{
    CustomerRow row;
    // Storing comes before reading, so a click on the customer already shown reads back the header
    // just written. If either step fails, the page stays with the customer it has.
    if (!ui::Dialogs::guarded(this, [&] {
            storePending();
            row = m_list.loadHeader(psid);
        }))
        return;
    loadCustomer(psid, row);
    // The models can depend on the customer, so the list is rebuilt after the name box has
    // changed.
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
    return listPanel->listTotal();
}

QString DeliveryPage::capitalsText() const
{
    return listPanel->capitalsText();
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
    if (!listPanel->hgrid->commitEdit())
        return false;
    const bool header = hpan->storeHeader();
    return listPanel->storeRow() && header;
}

void DeliveryPage::reloadList()
{
    listPanel->reload();
}

void DeliveryPage::rebuildModelPickList()
{
    listPanel->rebuildModelPickList();
}

void DeliveryPage::reloadUsedValues()
{
    hpan->reloadUsedValues();
}

Tsetlm_Form *DeliveryPage::columnSettingsForm()
{
    if (!m_setlm) {
        m_setlm = new Tsetlm_Form(m_db, this);
        m_setlm->addGrid(listPanel->hgrid);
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
    if (watched == sp && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        if (press->key() == Qt::Key_Tab && press->modifiers() == Qt::NoModifier) {
            // Tab goes to the count of the line just entered.
            if (!sp->text().trimmed().isEmpty() && !enterCode(true))
                return true;
            ui::DataGrid *hgrid = listPanel->hgrid;
            if (hgrid->rowCount() == 0)
                return false;
            const int row = hgrid->currentRow() >= 0 ? hgrid->currentRow() : hgrid->rowCount() - 1;
            hgrid->setCurrent(row, Quantity);
            hgrid->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- list rows ---------------------------------------------------------------------------------------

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

void DeliveryPage::hgridEditButtonClick(int row)
{
    if (!m_opener)
        return;
    ui::DataGrid *hgrid = listPanel->hgrid;
    if (row < 0 || row >= hgrid->rowCount()) {
        // No row to fill (an empty list): the pick becomes a new row.
        if (!requireCustomer() || !storePending())
            return;
        if (const std::optional<QVariantMap> product = m_opener(QString()))
            listPanel->addProductRow(*product, m_selectedPsid, true);
        return;
    }
    const qint64 id = hgrid->value(row, u"id"_s).toLongLong();
    const std::optional<QVariantMap> product = m_opener(QString());
    if (!product)
        return;
    // The catalogue is modal, but keep to the same row if the list moved meanwhile.
    if (row >= hgrid->rowCount() || hgrid->value(row, u"id"_s).toLongLong() != id)
        return;
    listPanel->fillRow(row, *product, m_selectedPsid);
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
    const QString customer = hpan->custname->text();
    DeliveryList::CodeMatch match;
    if (!ui::Dialogs::guarded(this, [&] { match = m_list.lookupCode(text, customer); }))
        return done(false);
    if (match.count == 1) {
        listPanel->countOrAdd(match.product, m_selectedPsid);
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
    listPanel->addProductRow(*product, m_selectedPsid, false);
    return done(true);
}

// ---- right-click menu ----------------------------------------------------------------------------------

void DeliveryPage::addActClick()
{
    if (requireCustomer() && storePending())
        listPanel->addEmptyRow();
}

void DeliveryPage::deleteActClick()
{
    listPanel->deleteActClick();
}

void DeliveryPage::deleteAllActClick()
{
    listPanel->deleteAllActClick();
}

void DeliveryPage::editActClick()
{
    ui::DataGrid *hgrid = listPanel->hgrid;
    if (hgrid->currentRow() < 0) {
        hgridEditButtonClick(-1);
        return;
    }
    hgrid->setFocus(Qt::OtherFocusReason);
    hgrid->view()->edit(hgrid->view()->currentIndex());
}

} // namespace velmora::delivery
