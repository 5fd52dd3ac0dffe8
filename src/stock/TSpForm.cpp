#include "stock/TSpForm.h"

#include "data/Database.h"
#include "stock/StockTexts.h"
#include "stock/TtmForm.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/ColumnSpec.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/GridView.h"
#include "ui/ImageFile.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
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

// Texts carry "\r" as their line break; a label only breaks on "\n".
QString labelText(QString text)
{
    text.replace(u'\r', u'\n');
    return text;
}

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

TSpForm::~TSpForm() = default;

QPushButton *TSpForm::addButton(const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    QString name = text;
    // The accessible name is the caption without its accelerator ("&A增加" reads 增加).
    if (name.startsWith(u'&') && name.size() > 2)
        name = name.mid(2);
    b->setAccessibleName(name);
    b->setAutoDefault(false);
    return b;
}

void TSpForm::buildUi()
{
    cz = new QLabel(this);
    cz->setObjectName(u"cz"_s);
    cz->setAccessibleName(u"选择方式"_s);
    cz->hide();

    // Code entry: a scanned or typed code ended with Enter is taken at once, because
    // Enter moves the focus to the narrow sink next to it.
    sp = new QLineEdit(this);
    sp->setObjectName(u"sp"_s);
    sp->setAccessibleName(u"编号/条码 输入"_s);
    QFont big = sp->font();
    big.setPixelSize(22);
    big.setBold(true);
    sp->setFont(big);
    sp->setMinimumWidth(220);
    ui::GridDelegate::setLatinInput(sp);
    sp->installEventFilter(this);
    auto *spLabel = new QLabel(u"编号/条码 输入："_s, this);
    spLabel->setFont(big);
    spLabel->setBuddy(sp);
    tempedit = new QLineEdit(this);
    tempedit->setObjectName(u"tempedit"_s);
    tempedit->setAccessibleName(u"编号/条码 已输入"_s); // where the focus rests while a code is taken
    tempedit->setFixedWidth(3);
    tempedit->setFrame(false);

    locedit = new QLineEdit(this);
    locedit->setObjectName(u"locedit"_s);
    locedit->setAccessibleName(u"智能查找产品"_s);
    locedit->setMinimumWidth(200);
    auto *locLabel = new QLabel(u"智能查找产品："_s, this);
    locLabel->setBuddy(locedit);
    connect(locedit, &QLineEdit::textChanged, this, &TSpForm::loceditChange);

    note = new QLabel(
        labelText(
            u"（查找:类别、编号/条码、名称、\r       规格型号等）\r选择送货商品时，可先查找规格、\r尺寸等，再双击选择商品。"_s),
        this);
    note->setObjectName(u"note"_s);
    // No accessible name of its own: a screen reader reads the hint itself.
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);

    addbtn = addButton(u"addbtn"_s, u"&A增加"_s);
    editbtn = addButton(u"editbtn"_s, u"&E修改"_s);
    savebtn = addButton(u"savebtn"_s, u"&S保存"_s);
    delbtn = addButton(u"delbtn"_s, u"&D删除"_s);
    inbtn = addButton(u"inbtn"_s, u"&I导入产品"_s);
    outbtn = addButton(u"outbtn"_s, u"&I导出Excel"_s);
    closebtn = addButton(u"closebtn"_s, u"&X关闭"_s);
    tmbtn = addButton(u"tmbtn"_s, u"&B打印条码"_s);
    connect(tmbtn, &QPushButton::clicked, this, &TSpForm::tmbtnClick);
    connect(addbtn, &QPushButton::clicked, this, &TSpForm::addbtnClick);
    connect(editbtn, &QPushButton::clicked, this, &TSpForm::editbtnClick);
    connect(savebtn, &QPushButton::clicked, this, &TSpForm::savebtnClick);
    connect(delbtn, &QPushButton::clicked, this, &TSpForm::delbtnClick);
    connect(inbtn, &QPushButton::clicked, this, &TSpForm::inbtnClick);
    connect(outbtn, &QPushButton::clicked, this, &TSpForm::outbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &TSpForm::closebtnClick);

    // The stock at hand and its limits, hidden in the list unless asked for.
    kcchk = new QCheckBox(u"显示库存"_s, this);
    kcchk->setObjectName(u"kcchk"_s);
    kcchk->setAccessibleName(u"显示库存"_s);
    connect(kcchk, &QCheckBox::toggled, this, [this](bool on) {
        setShowStock(on);
        if (!m_memoryFile.isEmpty())
            QSettings(m_memoryFile, QSettings::IniFormat).setValue(StockKey, on);
    });

    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(spLabel);
    entryRow->addWidget(sp);
    entryRow->addWidget(tempedit);
    entryRow->addSpacing(24);
    entryRow->addWidget(locLabel);
    entryRow->addWidget(locedit);
    entryRow->addStretch();
    auto *commandRow = new QHBoxLayout;
    for (QPushButton *b : {addbtn, editbtn, savebtn, delbtn, inbtn, outbtn, tmbtn, closebtn})
        commandRow->addWidget(b);
    commandRow->addStretch();
    auto *topLeft = new QVBoxLayout;
    topLeft->addLayout(entryRow);
    topLeft->addLayout(commandRow);
    auto *top = new QHBoxLayout;
    top->addLayout(topLeft, 1);
    top->addWidget(note);

    // The list: read-only until 增加 or 修改.
    spgrid = new ui::DataGrid(this);
    spgrid->setObjectName(u"spgrid"_s);
    spgrid->setAccessibleName(u"产品资料"_s);
    spgrid->setToolTip(u"从制作清单表格打开，才可以用鼠标双击选择商品！"_s);
    QVector<ui::ColumnSpec> specs;
    for (const CatalogueColumn &c : Catalogue::columns()) {
        ui::ColumnSpec s;
        s.field = c.field;
        s.title = c.title;
        s.width = c.width;
        s.visible = c.visible;
        s.sortable = c.sortable;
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
    ui::AcceleratorArbiter::setScope(outbtn, spgrid);
    connect(spgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field, const QVariant &, const QVariant &value) {
                m_buffer.recordEdit(row, field, value);
            });
    connect(spgrid, &ui::DataGrid::currentRowChanged, this, &TSpForm::showCurrent);
    // The next page is read when the list is scrolled to its end or its last product
    // becomes current (the new rows below it are not read from the store).
    connect(spgrid, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        if (m_more && row >= 0 && row == m_buffer.storedCount() - 1)
            fetchMore();
    });
    QScrollBar *bar = spgrid->view()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_more && value >= bar->maximum())
            fetchMore();
    });
    connect(spgrid, &ui::DataGrid::rowDoubleClicked, this, &TSpForm::spgridDblClick);
    // In a picking mode Enter on the read-only list picks, as a double-click does.
    spgrid->view()->installEventFilter(this);
    connect(spgrid, &ui::DataGrid::sortRequested, this, &TSpForm::spgridTitleClick);

    // Below the list: the description, editable at any time, and the picture.
    spsm = new QPlainTextEdit(this);
    spsm->setObjectName(u"spsm"_s);
    spsm->setAccessibleName(u"商品说明"_s);
    spsm->setFixedHeight(110);
    connect(spsm, &QPlainTextEdit::textChanged, this, &TSpForm::memoChanged);
    auto *memoLabel = new QLabel(labelText(u"商品\r说明："_s), this);
    memoLabel->setBuddy(spsm);
    sptp = new QLabel(this);
    sptp->setObjectName(u"sptp"_s);
    sptp->setAccessibleName(u"商品图片"_s);
    sptp->setFixedSize(160, 110);
    sptp->setFrameShape(QFrame::StyledPanel);
    sptp->setAlignment(Qt::AlignCenter);
    tpbtn = addButton(u"tpbtn"_s, u"商品图片"_s);
    sctpbtn = addButton(u"sctpbtn"_s, u"删除图片"_s);
    connect(tpbtn, &QPushButton::clicked, this, &TSpForm::tpbtnClick);
    connect(sctpbtn, &QPushButton::clicked, this, &TSpForm::sctpbtnClick);
    auto *pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(tpbtn);
    pictureButtons->addWidget(sctpbtn);
    pictureButtons->addStretch();
    pictureButtons->addWidget(kcchk);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(memoLabel, 0, Qt::AlignTop);
    bottom->addWidget(spsm, 1);
    bottom->addWidget(sptp);
    bottom->addLayout(pictureButtons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    auto *tip = new QLabel(u"提示："_s, this);
    auto *hint = new QLabel(u"从选择送货商品打开，才可以双击鼠标选择商品！"_s, this);
    hint->setObjectName(u"hint"_s);
    pgb = new QProgressBar(this);
    pgb->setObjectName(u"pgb"_s);
    pgb->setAccessibleName(u"导入进度"_s);
    pgb->setValue(0);
    pgb->setTextVisible(false);
    pgb->setMaximumWidth(300);
    StatusBar1->addWidget(tip);
    StatusBar1->addWidget(hint, 1);
    StatusBar1->addPermanentWidget(pgb);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(spgrid, 1);
    layout->addLayout(bottom);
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
    if (!filterText.isNull() && filterText != locedit->text())
        locedit->setText(filterText);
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
    if (locedit->text() != m_newCode)
        locedit->setText(m_newCode);
}

// ---- list ----------------------------------------------------------------------------------

void TSpForm::reload()
{
    if (!spgrid->commitEdit())
        return;
    const int currentRow = spgrid->currentRow();
    const qint64 currentKey = m_buffer.keyOf(currentRow);
    const int currentNewRow = currentRow - m_buffer.storedCount(); // among the unsaved rows
    const QString currentField = spgrid->currentField();

    // As many products as were read before, so the list stays where the user left it.
    CatalogueQuery query = m_query;
    query.limit = std::max(PageSize, m_readCount);
    QVector<Product> products;
    ui::Dialogs::guarded(this, [&] { products = m_catalogue.list(query); });
    m_more = products.size() == query.limit;
    m_readCount = int(products.size());
    m_lastRead = products.isEmpty() ? std::nullopt : std::optional<Product>(products.constLast());

    m_loading = true; // the current row moving meanwhile reads no page
    spgrid->setRows(m_buffer.rowsFor(std::move(products)));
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

bool TSpForm::fetchMore()
{
    if (!m_more || m_loading || !m_lastRead)
        return false;
    // The page goes in after the stored rows, before the unsaved new ones: an edit open in
    // one of those is stored first, while its row is still where it was typed.
    const int at = m_buffer.storedCount();
    if (spgrid->currentRow() >= at && !spgrid->commitEdit())
        return false;
    CatalogueQuery next = m_query;
    next.after = m_lastRead;
    next.limit = PageSize;
    QVector<Product> products;
    m_more = false; // no second read while a failure is being shown
    if (!ui::Dialogs::guarded(this, [&] { products = m_catalogue.list(next); }))
        return false;
    m_more = products.size() == PageSize;
    if (products.isEmpty())
        return false;
    m_readCount += int(products.size());
    m_lastRead = products.constLast();

    m_loading = true;
    spgrid->insertRows(at, m_buffer.appendStored(std::move(products)));
    m_loading = false;
    return true;
}

void TSpForm::loceditChange(const QString &text)
{
    m_query = CatalogueQuery::find(text);
    m_readCount = 0; // a new query starts from its first page
    spgrid->clearSortMarkers();
    reload();
}

void TSpForm::spgridTitleClick(const QString &field, Qt::SortOrder order)
{
    m_query.sortField = field;
    m_query.sortOrder = order;
    m_readCount = 0; // a new order starts from its first page
    reload();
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
    m_loadingMemo = true;
    spsm->setPlainText(row >= 0 ? spgrid->value(row, Catalogue::Description).toString() : QString());
    m_loadingMemo = false;
    spsm->setReadOnly(row < 0);

    m_picturePng.clear();
    if (row >= 0) {
        const QVariant pending = spgrid->value(row, Catalogue::Picture);
        if (spgrid->row(row).contains(Catalogue::Picture)) {
            m_picturePng = pending.toByteArray();
        } else if (const qint64 key = m_buffer.keyOf(row); key >= 0) {
            ui::Dialogs::guarded(this, [&] { m_picturePng = m_catalogue.picture(key); });
        }
    }
    showPicture();
}

void TSpForm::showPicture()
{
    QImage image;
    if (!m_picturePng.isEmpty())
        image.loadFromData(m_picturePng);
    if (image.isNull()) {
        sptp->setPixmap(QPixmap());
        return;
    }
    // Fitted to its box, never enlarged.
    const QSize box = sptp->contentsRect().size();
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    sptp->setPixmap(QPixmap::fromImage(image));
}

void TSpForm::memoChanged()
{
    if (m_loadingMemo)
        return;
    setCurrentValue(Catalogue::Description, spsm->toPlainText());
}

void TSpForm::tpbtnClick()
{
    if (spgrid->currentRow() < 0)
        return;
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"商品图片"_s, QString(), u"图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"_s);
    if (path.isEmpty())
        return;
    ui::Dialogs::guarded(this, [&] {
        const QByteArray png = ui::pngFromImageFile(path, Catalogue::MaxPictureSide);
        setCurrentValue(Catalogue::Picture, png);
        m_picturePng = png;
        showPicture();
    });
}

void TSpForm::sctpbtnClick()
{
    if (spgrid->currentRow() < 0)
        return;
    setCurrentValue(Catalogue::Picture, QVariant(QMetaType::fromType<QByteArray>()));
    m_picturePng.clear();
    showPicture();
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
    const office::ImportResult result = m_catalogue.importFile(path, [this](qsizetype done, qsizetype total) {
        pgb->setMaximum(int(std::max<qsizetype>(total, 1)));
        pgb->setValue(int(done));
        pgb->repaint();
    });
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
    if (m_inSpExit || sp->text().trimmed().isEmpty())
        return;
    m_inSpExit = true;
    // An open edit is recorded first: the new product shifts the rows after the stored ones.
    if (!spgrid->commitEdit()) {
        m_inSpExit = false;
        return;
    }
    const QString text = sp->text();
    sp->clear();
    ui::Dialogs::guarded(this, [&] {
        if (const auto added = m_buffer.addByCode(text)) {
            m_loading = true; // as for 增加: the product stays in view
            spgrid->insertRow(added->first, added->second);
            spgrid->setCurrent(added->first, Catalogue::Code);
            m_loading = false;
            showCurrent();
        }
    });
    sp->setFocus();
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
    m_readCount = 0;
    reload();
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

void TSpForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showPicture();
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
    if (watched == sp) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                tempedit->setFocus(Qt::OtherFocusReason);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box for another control takes the code; the window losing the
            // focus to another window or a popup does not.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                spExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora::stock
