#include "stock/TSpForm.h"

#include "ui/DetachChildren.h"
#include "ui/ImportProgress.h"

#include "data/Database.h"
#include "stock/CatalogueEntryBar.h"
#include "stock/CatalogueGridColumn.h"
#include "stock/ProductDetailPanel.h"
#include "stock/StockTexts.h"
#include "stock/TtmForm.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/ColumnSpec.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridView.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

const QString TSpForm::ModePick = u"xz"_s;
const QString TSpForm::ModePurchasePick = u"jhxz"_s;
const QString TSpForm::ModeBrowse = u"xg"_s;

namespace {

const QString PendingQuestion = u"商品资料已修改,是否保存?"_s;
const QString StockKey = u"catalogue/showStock"_s;
const QStringList StockFields{u"库存"_s, u"库存下限"_s, u"库存上限"_s};

} // namespace

TSpForm::TSpForm(data::Database &db, QWidget *parent)
    : QDialog(parent), m_catalogue(db), m_buffer(m_catalogue)
{
    setObjectName(u"SpForm"_s);
    setWindowTitle(u"制作产品资料----导入Excel资料格式请参考标准导入格式或者请看帮助"_s);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    setMode(ModeBrowse);
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
}

TSpForm::~TSpForm()
{
    // Its panels must not call back into a window half taken down (see detachChildren).
    ui::detachChildren(this);
}

void TSpForm::buildUi()
{
    cz = new QLabel(this);
    cz->setObjectName(u"cz"_s);
    cz->setAccessibleName(u"选择方式"_s);
    cz->hide();

    m_bar = new CatalogueEntryBar(this);
    connect(m_bar->locedit, &QLineEdit::textChanged, this, &TSpForm::loceditChange);
    connect(m_bar, &CatalogueEntryBar::codeLeft, this, &TSpForm::spExit);
    connect(m_bar->tmbtn, &QPushButton::clicked, this, &TSpForm::tmbtnClick);
    connect(m_bar->addbtn, &QPushButton::clicked, this, &TSpForm::addbtnClick);
    connect(m_bar->editbtn, &QPushButton::clicked, this, &TSpForm::editbtnClick);
    connect(m_bar->savebtn, &QPushButton::clicked, this, &TSpForm::savebtnClick);
    connect(m_bar->delbtn, &QPushButton::clicked, this, &TSpForm::delbtnClick);
    connect(m_bar->inbtn, &QPushButton::clicked, this, &TSpForm::inbtnClick);
    connect(m_bar->outbtn, &QPushButton::clicked, this, &TSpForm::outbtnClick);
    connect(m_bar->closebtn, &QPushButton::clicked, this, &TSpForm::closebtnClick);

    // The stock at hand and its limits, hidden in the list unless asked for.
    kcchk = new QCheckBox(u"显示库存"_s, this);
    kcchk->setObjectName(u"kcchk"_s);
    kcchk->setAccessibleName(u"显示库存"_s);
    connect(kcchk, &QCheckBox::toggled, this, [this](bool on) {
        setShowStock(on);
        if (!m_memoryFile.isEmpty())
            QSettings(m_memoryFile, QSettings::IniFormat).setValue(StockKey, on);
    });

    // The list: read-only until 增加 or 修改.
    spgrid = new ui::DataGrid(this);
    spgrid->setObjectName(u"spgrid"_s);
    spgrid->setAccessibleName(u"产品资料"_s);
    spgrid->setToolTip(u"从制作清单表格打开，才可以用鼠标双击选择商品！"_s);
    QVector<ui::ColumnSpec> specs;
    for (const CatalogueColumn &c : Catalogue::columns()) {
        ui::ColumnSpec s = gridColumn(c);
        // Numbers are held as the text typed, so that a text typed into a number column
        // reaches the save and is refused there with a message.
        if (Catalogue::isNumberField(c.field))
            s.align = Qt::AlignRight | Qt::AlignVCenter;
        // Figures and codes are typed with the input method off.
        s.code = Catalogue::isNumberField(c.field) || c.field == u"商品编号"_s;
        // Stock moves by postings only; its limits are the shop's to set.
        s.readOnly = c.field == u"库存"_s;
        specs.append(s);
    }
    spgrid->setColumns(specs);
    spgrid->setReadOnly(true);
    // 导入产品 and 导出Excel share Alt+I: in the list it exports what the list shows,
    // elsewhere in the window it imports.
    ui::AcceleratorArbiter::setScope(m_bar->outbtn, spgrid);
    connect(spgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field, const QVariant &, const QVariant &value) {
                m_buffer.recordEdit(row, field, value);
            });
    connect(spgrid, &ui::DataGrid::currentRowChanged, this, &TSpForm::showCurrent);
    // The stored products are shown with their pending edits; a page goes in after them,
    // before the unsaved new rows, and none is read while one of those is current (or is
    // being made current): the page would push it out of view.
    spgrid->model()->setPlacement({
        .shown =
            [this](QVector<QVariantMap> read, bool first) {
                return first ? m_buffer.rowsFor(std::move(read)) : m_buffer.appendStored(std::move(read));
            },
        .end = [this] { return m_buffer.storedCount(); },
        .held = [this] { return m_loading || spgrid->currentRow() >= m_buffer.storedCount(); },
    });
    connect(spgrid, &ui::DataGrid::rowDoubleClicked, this, &TSpForm::spgridDblClick);
    // In a picking mode Enter on the read-only list picks, as a double-click does.
    spgrid->view()->installEventFilter(this);
    connect(spgrid, &ui::DataGrid::sortRequested, this, &TSpForm::spgridTitleClick);

    // Below the list: the description, editable at any time, and the picture.
    m_detail = new ProductDetailPanel(this);
    m_detail->addCommand(kcchk);
    connect(m_detail, &ProductDetailPanel::descriptionEdited, this,
            [this](const QString &text) { setCurrentValue(Catalogue::Description, text); });
    connect(m_detail, &ProductDetailPanel::pictureChanged, this,
            [this](const QVariant &png) { setCurrentValue(Catalogue::Picture, png); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    auto *tip = new QLabel(u"提示："_s, this);
    auto *hint = new QLabel(u"从选择送货商品打开，才可以双击鼠标选择商品！"_s, this);
    hint->setObjectName(u"hint"_s);
    pgb = ui::makeImportProgress(this);
    StatusBar1->addWidget(tip);
    StatusBar1->addWidget(hint, 1);
    StatusBar1->addPermanentWidget(pgb);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(spgrid, 1);
    layout->addWidget(m_detail);
    layout->addWidget(StatusBar1);

    showCurrent();
}

// ---- mode and context ----------------------------------------------------------------------

void TSpForm::setMode(const QString &mode)
{
    cz->setText(mode);
}

QString TSpForm::mode() const
{
    return cz->text();
}

void TSpForm::setPickContext(const QString &customerName, const QString &filterText)
{
    m_customerName = customerName;
    if (!filterText.isNull() && filterText != m_bar->locedit->text())
        m_bar->locedit->setText(filterText);
}

void TSpForm::setMemoryFile(const QString &path)
{
    m_memoryFile = path;
    if (!path.isEmpty())
        kcchk->setChecked(QSettings(path, QSettings::IniFormat).value(StockKey, false).toBool());
}

void TSpForm::setShowStock(bool show)
{
    if (kcchk->isChecked() != show) {
        kcchk->setChecked(show); // comes back here through toggled
        return;
    }
    for (const QString &field : StockFields)
        spgrid->setColumnVisible(field, show);
}

bool TSpForm::showsStock() const
{
    return kcchk->isChecked();
}

void TSpForm::startNewProduct(const QString &code, const QString &customerName)
{
    m_newCode = code.trimmed();
    m_newOwner = customerName;
    // The list finds the code, so the product stays in it once saved, to be picked.
    if (m_bar->locedit->text() != m_newCode)
        m_bar->locedit->setText(m_newCode);
}

// ---- list ----------------------------------------------------------------------------------

void TSpForm::reload()
{
    readList(spgrid->model()->readCount());
}

void TSpForm::readList(int atLeast)
{
    if (!spgrid->commitEdit())
        return;
    const int currentRow = spgrid->currentRow();
    const qint64 currentKey = m_buffer.keyOf(currentRow);
    const int currentNewRow = currentRow - m_buffer.storedCount(); // among the unsaved rows
    const QString currentField = spgrid->currentField();

    m_loading = true; // the current row moving meanwhile reads no page
    const auto reader = [this, query = m_query](const std::optional<QVariantMap> &after, int limit) {
        CatalogueQuery page = query;
        page.after = after;
        page.limit = limit;
        return m_catalogue.list(page);
    };
    // A failed read shows the unsaved rows alone.
    if (!ui::Dialogs::guarded(this, [&] { spgrid->setPages(reader, atLeast); }))
        spgrid->setRows(m_buffer.rowsFor({}));
    if (currentKey >= 0) {
        if (const int r = m_buffer.rowOfKey(currentKey); r >= 0)
            spgrid->setCurrent(r, currentField);
    } else if (currentRow >= 0 && currentNewRow >= 0 &&
               m_buffer.storedCount() + currentNewRow < spgrid->rowCount()) {
        spgrid->setCurrent(m_buffer.storedCount() + currentNewRow, currentField);
    }
    m_loading = false;
    showCurrent();
}

bool TSpForm::hasMore() const
{
    return !spgrid->model()->allLoaded();
}

bool TSpForm::fetchMore()
{
    return spgrid->model()->readPage();
}

void TSpForm::loceditChange(const QString &text)
{
    m_query = CatalogueQuery::find(text);
    spgrid->clearSortMarkers();
    readList(0); // a new query starts from its first page
}

void TSpForm::spgridTitleClick(const QString &field, Qt::SortOrder order)
{
    m_query.sortField = field;
    m_query.sortOrder = order;
    readList(0); // a new order starts from its first page
}

// ---- pending edits -------------------------------------------------------------------------

void TSpForm::setCurrentValue(const QString &field, const QVariant &value)
{
    const int row = spgrid->currentRow();
    if (row < 0)
        return;
    spgrid->setValue(row, field, value);
    m_buffer.recordEdit(row, field, value);
}

bool TSpForm::saveChanges()
{
    if (!spgrid->commitEdit())
        return false;
    qint64 currentKey = -1;
    if (!ui::Dialogs::guarded(this, [&] { currentKey = m_buffer.save(spgrid->currentRow()); }))
        return false;
    reload();
    if (currentKey >= 0)
        if (const int r = m_buffer.rowOfKey(currentKey); r >= 0)
            spgrid->setCurrent(r);
    return true;
}

void TSpForm::done(int result)
{
    // A value still in its editor counts as an edit.
    if (!spgrid->commitEdit())
        return;
    if (hasPendingChanges()) {
        if (ui::Dialogs::instance().question(this, texts::info(), PendingQuestion)) {
            if (!saveChanges())
                return;
        } else {
            m_buffer.discard();
        }
    }
    spgrid->setReadOnly(true);
    QDialog::done(result);
}

// ---- current product: description and picture ----------------------------------------------

void TSpForm::showCurrent()
{
    const int row = spgrid->currentRow();
    QByteArray png;
    if (row >= 0) {
        if (spgrid->row(row).contains(Catalogue::Picture)) {
            png = spgrid->value(row, Catalogue::Picture).toByteArray();
        } else if (const qint64 key = m_buffer.keyOf(row); key >= 0) {
            ui::Dialogs::guarded(this, [&] { png = m_catalogue.picture(key); });
        }
    }
    m_detail->showProduct(row >= 0,
                          row >= 0 ? spgrid->value(row, Catalogue::Description).toString() : QString(), png);
}

// ---- commands ------------------------------------------------------------------------------

void TSpForm::addbtnClick()
{
    spgrid->setReadOnly(false);
    m_buffer.addNew();
    // Scrolling down to the new row reads no page: the page would push the row out of view.
    m_loading = true;
    const int row = spgrid->appendRow();
    spgrid->setCurrent(row, Catalogue::Code);
    m_loading = false;
    showCurrent();
    spgrid->setFocus();
}

void TSpForm::editbtnClick()
{
    spgrid->setReadOnly(false);
    spgrid->setFocus();
}

void TSpForm::savebtnClick()
{
    if (!saveChanges())
        return;
    spgrid->setReadOnly(true);
    ui::Dialogs::instance().information(this, texts::info(), Catalogue::SavedMessage);
}

void TSpForm::delbtnClick()
{
    const int row = spgrid->currentRow();
    if (row < 0)
        return;
    if (!spgrid->commitEdit() ||
        !ui::Dialogs::instance().question(this, texts::info(), Catalogue::DeleteQuestion))
        return;
    if (!ui::Dialogs::guarded(this, [&] { m_buffer.remove(row); }))
        return;
    spgrid->removeRow(row);
    showCurrent();
}

void TSpForm::inbtnClick()
{
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"导入产品"_s, QString(), u"Excel 文件 (*.xls *.xlsx);;CSV 文件 (*.csv)"_s);
    if (path.isEmpty() || !spgrid->commitEdit())
        return;
    const office::ImportResult result = m_catalogue.importFile(path, ui::importProgressOn(pgb));
    reload();
    ui::Dialogs::instance().show(this, result.notice());
}

void TSpForm::outbtnClick()
{
    if (!spgrid->commitEdit())
        return;
    QVector<CatalogueColumn> shown;
    for (const ui::ColumnSpec &c : spgrid->columns())
        if (spgrid->isColumnVisible(c.field))
            shown.append({c.field, c.shownTitle(), c.width, true, c.sortable});
    ui::Dialogs::guarded(this, [&] {
        // Every product the query selects, not only the pages read: streamed from the store
        // with the pending edits on top, then the unsaved rows.
        CatalogueQuery all = m_query;
        const office::ExportResult result =
            Catalogue::exportList(shown, m_buffer.shownRows(m_catalogue.read(all)));
        ui::Dialogs::instance().show(this, result.notice());
    });
}

void TSpForm::closebtnClick()
{
    reject();
}

void TSpForm::setTemplatesDir(const QString &dir)
{
    m_templatesDir = dir;
    if (m_tmForm)
        m_tmForm->setTemplatesDir(dir);
}

TtmForm *TSpForm::tmForm()
{
    if (!m_tmForm)
        m_tmForm = new TtmForm(m_templatesDir, this);
    return m_tmForm;
}

void TSpForm::tmbtnClick()
{
    const int row = spgrid->currentRow();
    if (row < 0 || !spgrid->commitEdit())
        return;
    // The labels show the product as the list shows it, pending edits included.
    QVariantMap shown = spgrid->row(row);
    shown.remove(Catalogue::Picture);
    Product product;
    if (!ui::Dialogs::guarded(this, [&] { product = Catalogue::parseProduct(shown); }))
        return;
    tmForm()->setProduct(product);
    tmForm()->exec();
}

// ---- code entry and picking ----------------------------------------------------------------

void TSpForm::spExit()
{
    if (m_inSpExit || m_bar->sp->text().trimmed().isEmpty())
        return;
    m_inSpExit = true;
    // An open edit is recorded first: the new product shifts the rows after the stored ones.
    if (!spgrid->commitEdit()) {
        m_inSpExit = false;
        return;
    }
    const QString text = m_bar->sp->text();
    m_bar->sp->clear();
    ui::Dialogs::guarded(this, [&] {
        if (const auto added = m_buffer.addByCode(text)) {
            m_loading = true; // as for 增加: the product stays in view
            spgrid->insertRow(added->first, added->second);
            spgrid->setCurrent(added->first, Catalogue::Code);
            m_loading = false;
            showCurrent();
        }
    });
    m_bar->sp->setFocus();
    m_inSpExit = false;
}

void TSpForm::spgridDblClick(int row)
{
    const QString m = mode();
    if ((m != ModePick && m != ModePurchasePick) || row < 0 || row >= spgrid->rowCount() ||
        !spgrid->commitEdit())
        return;
    QVariantMap shown = spgrid->row(row);
    shown.remove(Catalogue::Picture);
    Product product;
    bool onList = false;
    if (!ui::Dialogs::guarded(this, [&] {
            product = Catalogue::parseProduct(shown);
            onList = m == ModePick &&
                     m_catalogue.onDeliveryList(product.value(Catalogue::Code).toString(), m_customerName);
        }))
        return;
    if (onList && !ui::Dialogs::instance().question(this, texts::info(), Catalogue::DuplicateQuestion))
        return;
    m_picked = product;
    Q_EMIT productPicked(product);
    accept();
}

// ---- events --------------------------------------------------------------------------------

void TSpForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Every showing reads the list again with the query kept from the last one.
    m_picked.clear();
    readList(0);
    if (!m_newCode.isEmpty()) {
        const QString code = m_newCode;
        m_newCode.clear();
        addbtnClick();
        setCurrentValue(Catalogue::Code, code);
        if (!m_newOwner.isEmpty())
            setCurrentValue(u"名称"_s, m_newOwner);
        m_newOwner.clear();
        // The code is there; the fees come next.
        spgrid->setCurrent(spgrid->currentRow(), u"规格型号"_s);
    } else if (mode() == ModePick || mode() == ModePurchasePick) {
        // Picking: the list takes the keys, arrows to choose and Enter to pick.
        spgrid->setFocus(Qt::OtherFocusReason);
    }
}

bool TSpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == spgrid->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString m = mode();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (m == ModePick || m == ModePurchasePick) && spgrid->isReadOnly() && !spgrid->isEditing()) {
            spgridDblClick(spgrid->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora::stock
