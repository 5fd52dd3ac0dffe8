/*
 * Shows one company record in a form and writes it back. showRecord fills the boxes and keeps the
 * record in m_loaded; record lays the box contents over that copy, so members the form does not
 * show survive a save. User input sets m_editing, and this flag decides whether the save button
 * writes, whether closing asks and whether the next showing reloads. The identity boxes start
 * locked, and bjzlClick opens them after a gate check on the session.
 */
#include "parties/Txhdwform.h"

#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Gates.h"
#include "data/Session.h"
#include "ui/AccessibleNames.h"
#include "ui/BuddyLabel.h"
#include "ui/Dialogs.h"
#include "ui/ImageFile.h"
#include "ui/LookupButton.h"
#include "ui/PictureBox.h"
#include "ui/WidthValidator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::parties {

namespace {

} // namespace

Txhdwform::Txhdwform(data::Database &db, const data::Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_data(db)
{
    setObjectName(u"xhdwform"_s);
    setWindowTitle(u"公司资料"_s);
    setWindowModality(Qt::ApplicationModal);
    buildUi();
    // Must follow buildUi, which creates the boxes and fills the list this call walks.
    setIdentityEditable(false);
}

Txhdwform::~Txhdwform() = default;

// Creates a box with its width limit and change tracking; the caller places it in a layout.
// textEdited is emitted for typing but not for setText, so showRecord can fill the boxes without
// marking the form as changed. Code that sets a text on the user's behalf has to call markEditing
// itself, as sbbPick does.
QLineEdit *Txhdwform::addBox(const QString &objectName, const QString &label, const QString &field)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(objectName);
    box->setAccessibleName(label.chopped(1)); // without the full-width colon
    ui::WidthValidator::install(box, field, CompanyData::maxLength(field));
    connect(box, &QLineEdit::textEdited, this, &Txhdwform::markEditing);
    return box;
}

void Txhdwform::buildUi()
{
    auto label = [this](const QString &text, QWidget *buddy) { return ui::buddyLabel(text, buddy, this); };

    // Identity: two columns of labelled boxes, long texts across the width.
    zwmc = addBox(u"zwmc"_s, u"中文名称："_s, u"中文名称"_s);
    ywmc = addBox(u"ywmc"_s, u"英文名称："_s, u"英文名称"_s);
    zwjc = addBox(u"zwjc"_s, u"中文简称："_s, u"中文简称"_s);
    gsdz = addBox(u"gsdz"_s, u"公司地址："_s, u"公司地址"_s);
    gsdh = addBox(u"gsdh"_s, u"公司电话："_s, u"公司电话"_s);
    sj = addBox(u"sj"_s, u"手机："_s, u"手机"_s);
    gscz = addBox(u"gscz"_s, u"公司传真："_s, u"公司传真"_s);
    gswz = addBox(u"gswz"_s, u"公司网址："_s, u"公司网址"_s);
    gsyx = addBox(u"gsyx"_s, u"公司邮箱："_s, u"公司邮箱"_s);
    jyfw = addBox(u"jyfw"_s, u"经营范围："_s, u"经营范围"_s);
    // setIdentityEditable locks and unlocks exactly the boxes in this list, and the invoice boxes
    // join it further down. A box left out, such as zdgs or bbedit, can be edited without passing
    // the gate.
    m_identityBoxes = {zwmc, ywmc, zwjc, gsdz, gsdh, sj, gscz, gswz, gsyx, jyfw};

    auto *identity = new QGridLayout;
    identity->setColumnStretch(1, 1);
    identity->setColumnStretch(3, 1);
    // A labelled box: its label at (row, column), the box beside it across `span` columns.
    struct Placed {
        QString text;
        QLineEdit *box;
        int row;
        int column;
        int span;
    };
    // The label takes the given column and the box starts one to its right. For zwmc at (0, 0)
    // with span 3 the label sits in column 0 and the box covers columns 1 to 3; for gsdh at (2, 2)
    // with span 1 they sit in columns 2 and 3. Columns 1 and 3 carry the stretch, so the boxes and
    // not the labels take the spare width.
    const auto place = [&](QGridLayout *grid, std::initializer_list<Placed> boxes) {
        for (const Placed &p : boxes) {
            grid->addWidget(label(p.text, p.box), p.row, p.column);
            grid->addWidget(p.box, p.row, p.column + 1, 1, p.span);
        }
    };
    place(identity, {
                        {u"中文名称："_s, zwmc, 0, 0, 3},
                        {u"英文名称："_s, ywmc, 1, 0, 3},
                        {u"中文简称："_s, zwjc, 2, 0, 1},
                        {u"公司电话："_s, gsdh, 2, 2, 1},
                        {u"公司地址："_s, gsdz, 3, 0, 3},
                        {u"手机："_s, sj, 4, 0, 1},
                        {u"公司传真："_s, gscz, 4, 2, 1},
                        {u"公司网址："_s, gswz, 5, 0, 1},
                        {u"公司邮箱："_s, gsyx, 5, 2, 1},
                        {u"经营范围："_s, jyfw, 6, 0, 3},
                    });

    // Logo, fitted to its box.
    gsbz = ui::makePictureBox(u"gsbz"_s, u"公司图标"_s, QSize(220, 90), this);
    jrtb = ui::makeButton(u"jrtb"_s, u"加入图标"_s, this);
    sctb = ui::makeButton(u"sctb"_s, u"删除图标"_s, this);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(jrtb);
    logoButtons->addWidget(sctb);
    logoButtons->addStretch();
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(gsbz);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch();
    // Row 7 comes right after the last text row, 6; another text row above means moving both logo
    // items down.
    identity->addWidget(label(u"公司图标："_s, gsbz), 7, 0, Qt::AlignRight | Qt::AlignTop);
    identity->addLayout(logoRow, 7, 1, 1, 3);

    // The seller's particulars copied into invoices.
    dwmc = addBox(u"dwmc"_s, u"单位名称："_s, u"单位名称"_s);
    nsrsbh = addBox(u"nsrsbh"_s, u"纳税人识别号："_s, u"纳税人识别号"_s);
    dzdh = addBox(u"dzdh"_s, u"地址电话："_s, u"地址电话"_s);
    khhzh = addBox(u"khhzh"_s, u"开户行及帐号："_s, u"开户行及帐号"_s);
    m_identityBoxes << dwmc << nsrsbh << dzdh << khhzh;
    auto *invoiceBox = new QGroupBox(u"开票资料"_s, this);
    invoiceBox->setObjectName(u"kpzl"_s);
    auto *invoice = new QGridLayout(invoiceBox);
    invoice->setColumnStretch(1, 1);
    invoice->setColumnStretch(3, 1);
    place(invoice, {
                       {u"单位名称："_s, dwmc, 0, 0, 1},
                       {u"纳税人识别号："_s, nsrsbh, 0, 2, 1},
                       {u"地址电话："_s, dzdh, 1, 0, 3},
                       {u"开户行及帐号："_s, khhzh, 2, 0, 3},
                   });

    // Note numbering.
    ytgs = new QGroupBox(u"送货单号按 月 / 天 开始 "_s, this);
    ytgs->setObjectName(u"ytgs"_s);
    ytgs->setAccessibleName(u"送货单号按 月 / 天 开始"_s);
    // The captions double as stored values: record reads the checked button's text into
    // numberPeriod, and showRecord looks for the button with that text. Changing a caption
    // therefore changes the data, and existing records would no longer match it.
    ytgsMonth = new QRadioButton(CompanyData::PerMonth, ytgs);
    ytgsMonth->setObjectName(u"ytgsMonth"_s);
    ytgsDay = new QRadioButton(CompanyData::PerDay, ytgs);
    ytgsDay->setObjectName(u"ytgsDay"_s);
    ytgsCustom = new QRadioButton(CompanyData::Custom, ytgs);
    ytgsCustom->setObjectName(u"ytgsCustom"_s);
    ytgsGroup = new QButtonGroup(this);
    ytgsGroup->addButton(ytgsMonth);
    ytgsGroup->addButton(ytgsDay);
    ytgsGroup->addButton(ytgsCustom);
    // buttonClicked reports the user's clicks and not setChecked, so loading a record does not
    // count as a change.
    connect(ytgsGroup, &QButtonGroup::buttonClicked, this, &Txhdwform::markEditing);
    zdgs = addBox(u"zdgs"_s, u"自定格式："_s, u"自定格式"_s);
    // Room for the four-digit sequence.
    ui::WidthValidator::install(zdgs, u"自定格式"_s, CompanyData::customFormatWidth());
    auto *numbering = new QHBoxLayout(ytgs);
    numbering->addWidget(ytgsMonth);
    numbering->addWidget(ytgsDay);
    numbering->addWidget(ytgsCustom);
    numbering->addWidget(zdgs, 1);

    // Default layout: a box and a narrow drop-down of the layout names.
    bbedit = addBox(u"bbedit"_s, u"默认送货单打印格式："_s, u"默认格式"_s);
    sbb = new ui::LookupButton(this);
    sbb->setObjectName(u"sbb"_s);
    sbb->attachTo(bbedit);
    connect(sbb, &ui::LookupButton::picked, this, &Txhdwform::sbbPick);
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(label(u"默认送货单打印格式："_s, bbedit));
    layoutRow->addWidget(bbedit, 1);

    // List behaviour after printing and when picking products.
    auto checkBox = [this](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(name);
        c->setAccessibleName(text);
        // clicked is used rather than toggled, because toggled would also fire when showRecord
        // sets the state.
        connect(c, &QCheckBox::clicked, this, &Txhdwform::markEditing);
        return c;
    };
    sfsc = checkBox(u"sfsc"_s, u"打印送货单后是否删除客户送货清单"_s);
    sfakh = checkBox(u"sfakh"_s, u"选择送货商品是否按客户显示"_s);
    sfzj = checkBox(u"sfzj"_s, u"打印送货单后是否自动追加新商品"_s);

    auto *settingsBox = new QGroupBox(u"系统设置"_s, this);
    settingsBox->setObjectName(u"xtsz"_s);
    auto *settings = new QVBoxLayout(settingsBox);
    settings->addWidget(ytgs);
    settings->addLayout(layoutRow);
    settings->addWidget(sfsc);
    settings->addWidget(sfakh);
    settings->addWidget(sfzj);

    // Commands.
    bjzl = ui::makeButton(u"bjzl"_s, u"编辑资料"_s, this);
    savebtn = ui::makeButton(u"savebtn"_s, u"&S保存"_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"&X关闭"_s, this);
    auto *commands = new QHBoxLayout;
    commands->addWidget(bjzl);
    commands->addStretch();
    commands->addWidget(savebtn);
    commands->addWidget(closebtn);

    // The boxes scroll when the screen is lower than the form (1024 × 768 with the program's
    // font); the commands stay in view below them.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"formScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from box to box; the area itself is no stop (it scrolls to the box in focus).
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(scroll);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addLayout(identity);
    fields->addWidget(invoiceBox);
    fields->addWidget(settingsBox);
    scroll->setWidget(content);

    auto *top = new QVBoxLayout(this);
    top->addWidget(scroll, 1);
    top->addLayout(commands);

    connect(savebtn, &QPushButton::clicked, this, &Txhdwform::savebtnClick);
    connect(closebtn, &QPushButton::clicked, this, &Txhdwform::closebtnClick);
    connect(bjzl, &QPushButton::clicked, this, &Txhdwform::bjzlClick);
    connect(jrtb, &QPushButton::clicked, this, &Txhdwform::jrtbClick);
    connect(sctb, &QPushButton::clicked, this, &Txhdwform::sctbClick);

    // As tall as the fields need, but never taller than the screen it opens on.
    int height = content->sizeHint().height() + commands->sizeHint().height() + 2 * top->spacing() + 24;
    // With 728 usable pixels the height stops at 688, and the scroll area takes up what does not
    // fit.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        height = qMin(height, screen->availableGeometry().height() - 40);
    // A content width of 500 gives 524, so the form opens at 640; a width of 700 gives 724.
    resize(qMax(640, content->sizeHint().width() + 24), height);
}

CompanyRecord Txhdwform::record() const
{
    // Starting from the loaded record carries over what has no box here, the key above all, which
    // save receives as part of the record.
    CompanyRecord r = m_loaded;
    r.chineseName = zwmc->text();
    r.englishName = ywmc->text();
    r.shortName = zwjc->text();
    r.address = gsdz->text();
    r.telephone = gsdh->text();
    r.fax = gscz->text();
    r.website = gswz->text();
    r.email = gsyx->text();
    r.mobile = sj->text();
    r.businessScope = jyfw->text();
    r.logoPng = m_logoPng;
    // A stored value outside the three items checks none; it is kept as it is.
    if (QAbstractButton *checked = ytgsGroup->checkedButton())
        r.numberPeriod = checked->text();
    r.customFormat = zdgs->text();
    r.defaultLayout = bbedit->text();
    r.clearListAfterPrint = sfsc->isChecked();
    r.productsByCustomer = sfakh->isChecked();
    r.autoAddProducts = sfzj->isChecked();
    r.unitName = dwmc->text();
    r.taxpayerId = nsrsbh->text();
    r.addressPhone = dzdh->text();
    r.bankAccount = khhzh->text();
    return r;
}

QString Txhdwform::customFormat() const
{
    return zdgs->text();
}

// Decoded anew from the PNG bytes on each call. Without a logo, or with bytes that cannot be
// decoded, the result is a null image.
QImage Txhdwform::logo() const
{
    QImage image;
    if (!m_logoPng.isEmpty())
        image.loadFromData(m_logoPng);
    return image;
}

// Used after a load and after a save, so that the boxes, m_loaded and m_logoPng agree and nothing
// counts as pending.
void Txhdwform::showRecord(const CompanyRecord &r)
{
    m_loaded = r;
    zwmc->setText(r.chineseName);
    ywmc->setText(r.englishName);
    zwjc->setText(r.shortName);
    gsdz->setText(r.address);
    gsdh->setText(r.telephone);
    gscz->setText(r.fax);
    gswz->setText(r.website);
    gsyx->setText(r.email);
    sj->setText(r.mobile);
    jyfw->setText(r.businessScope);
    m_logoPng = r.logoPng;
    showLogo();

    // Stays null when the stored value matches none of the captions; the loop below then unchecks
    // them all, and record keeps the value from m_loaded.
    QAbstractButton *period = nullptr;
    for (QAbstractButton *b : ytgsGroup->buttons())
        if (b->text() == r.numberPeriod)
            period = b;
    // An exclusive group does not let its checked button be unchecked, so a record without a
    // matching button would keep showing the previous choice. Exclusivity is lifted just while the
    // states are set.
    ytgsGroup->setExclusive(false);
    for (QAbstractButton *b : ytgsGroup->buttons())
        b->setChecked(b == period);
    ytgsGroup->setExclusive(true);
    zdgs->setText(r.customFormat);
    bbedit->setText(r.defaultLayout);
    sfsc->setChecked(r.clearListAfterPrint);
    sfakh->setChecked(r.productsByCustomer);
    sfzj->setChecked(r.autoAddProducts);
    dwmc->setText(r.unitName);
    nsrsbh->setText(r.taxpayerId);
    dzdh->setText(r.addressPhone);
    khhzh->setText(r.bankAccount);
    // Long texts show their beginning, not their end.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setCursorPosition(0);
    // Cleared last, once the form shows the same values as m_loaded.
    m_editing = false;
}

void Txhdwform::showLogo()
{
    ui::showPicture(gsbz, logo());
}

// The load finishes before showRecord touches anything, so a failed read leaves the shown values
// and the pending flag unchanged.
void Txhdwform::reload()
{
    ui::Dialogs::guarded(this, [&] { showRecord(m_data.load()); });
}

// A failed read empties the drop-down instead of leaving names from an earlier showing in it. A
// layout name can still be typed into bbedit.
void Txhdwform::loadLayoutNames()
{
    if (!ui::Dialogs::guarded(this, [&] { sbb->setItems(m_data.layoutNames()); }))
        sbb->setItems({});
}

void Txhdwform::setIdentityEditable(bool editable)
{
    // Read-only boxes take the window's colour, so the edit mode shows at a glance.
    QPalette readOnly = palette();
    // Built from the window's current palette on each call, so the locked colour follows a change
    // of theme the next time the lock is set.
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    for (QLineEdit *box : std::as_const(m_identityBoxes)) {
        // Read-only stops typing but not setText, so showRecord can still fill locked boxes, and
        // their text can still be selected and copied. The logo buttons have no such mode and are
        // disabled instead.
        box->setReadOnly(!editable);
        box->setPalette(editable ? palette() : readOnly);
    }
    jrtb->setEnabled(editable);
    sctb->setEnabled(editable);
}

void Txhdwform::markEditing()
{
    m_editing = true;
}

void Txhdwform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Pending changes survive a close answered with "否"; otherwise show what is stored.
    if (!m_editing)
        reload();
    // Runs even when pending changes kept the record from being reloaded, because the layout names
    // may have changed between two showings.
    loadLayoutNames();
    // The lock returns with each showing, also when identity changes are still pending; they
    // remain in the boxes, but further editing needs the gate again.
    setIdentityEditable(false);
    // Subtracting the form's own centre turns the screen's centre into a top-left corner. A 640 by
    // 688 form on a 1024 by 768 area at the origin goes to (511 - 319, 383 - 343) = (192, 40).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Returns false when the save was refused; the boxes then keep their contents, m_editing stays set
// and saved is not emitted.
bool Txhdwform::write()
{
    return ui::Dialogs::guarded(this, [&] {
        CompanyRecord r = record();
        // The key goes into the record before showRecord stores it in m_loaded, so the next save
        // carries it even if this one created the row.
        r.key = m_data.save(r);
        showRecord(r);
        Q_EMIT saved(r);
    });
}

void Txhdwform::savebtnClick()
{
    // With nothing pending the write is skipped and the message still appears; only a refused
    // write suppresses it.
    if (m_editing && !write())
        return;
    ui::Dialogs::instance().information(this, core::texts::info(), u"资料已经保存!"_s);
}

void Txhdwform::closebtnClick()
{
    close();
}

// Only a refused save returns false and keeps the window open, so the user can correct the values.
bool Txhdwform::confirmClose()
{
    if (!m_editing)
        return true;
    if (ui::Dialogs::instance().question(this, core::texts::info(), core::texts::saveChanges()))
        return write();
    return true; // "否": the changes stay pending in the window
}

void Txhdwform::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Called with its class name to get past the override below, which would run confirmClose
    // again.
    QDialog::reject();
}

// Escape reaches the dialog through reject and not through a close event, so this path needs the
// same question.
void Txhdwform::reject()
{
    if (confirmClose())
        QDialog::reject();
}

// The session is checked at each click, so a role filled in or changed since the last one takes
// effect. A refusal leaves the boxes locked.
void Txhdwform::bjzlClick()
{
    if (!ui::Dialogs::guarded(this, [&] { data::Gates::require(m_session, data::Gate::CompanyIdentity); }))
        return;
    setIdentityEditable(true);
    zwmc->setFocus();
}

void Txhdwform::jrtbClick()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"加入图标"_s, dir, u"图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"_s);
    // An empty path means the file dialog was cancelled, and the present logo stays.
    if (path.isEmpty())
        return;
    // The picture is decoded here, where pictures are shown; the service stores PNG bytes.
    if (!ui::Dialogs::guarded(this,
                              [&] { m_logoPng = ui::pngFromImageFile(path, CompanyData::MaxLogoSide); }))
        return;
    // Reached only when the conversion succeeded; a file that cannot be read leaves the old logo
    // and the flag alone. The new bytes stay in the window until write stores them.
    showLogo();
    markEditing();
}

void Txhdwform::sctbClick()
{
    // Without a logo there is nothing to remove, and marking the form would make closing ask about
    // a change that never happened.
    if (m_logoPng.isEmpty())
        return;
    m_logoPng.clear();
    showLogo();
    markEditing();
}

void Txhdwform::sbbPick(const QString &layoutName)
{
    // Needed because setText below does not emit the textEdited signal that normally marks the
    // form.
    markEditing();
    bbedit->setFocus();
    bbedit->setText(layoutName);
}

} // namespace velmora::parties
