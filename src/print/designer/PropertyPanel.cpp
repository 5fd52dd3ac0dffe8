/*
 * Shows the properties of one object or one band as a form and reports the user's edits as
 * signals, without changing the model itself. A stack holds a note, an object form and a band
 * form; the build methods create every row once, and the show methods fill the rows and pick the
 * page. An edit travels as a small function that sets one property, together with a label and a
 * property key, and the receiver applies it. Filling the widgets fires the same Qt signals as
 * typing does, so the show methods raise m_updating and the emit helpers stay silent while it is
 * set.
 */
#include "print/designer/PropertyPanel.h"

#include "print/TemplateXml.h"
#include "print/designer/DesignerNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Limit for positions and sizes, the same constant that bounds the custom paper size in
// PageSetupDialog.
constexpr double TemplateLimit = TemplateXml::MaxLengthMm;

// Updates a box only when its value differs, so that the box the user is typing in keeps its
// cursor when the panel is refreshed after the user's own edit.
void setIfChanged(QDoubleSpinBox *box, double value)
{
    // The mm boxes hold two decimals, so a model value of 12.344 shows as 12.34; the difference of
    // 0.004 is only rounding and leaves the box alone. A real step from 12.34 to 12.35 differs by
    // 0.01 and is written.
    if (std::abs(box->value() - value) > 0.0049)
        box->setValue(value);
}

void setIfChanged(QLineEdit *edit, const QString &text)
{
    // QLineEdit::setText() moves the cursor to the end, so equal text must not be set again.
    if (edit->text() != text)
        edit->setText(text);
}

void addRow(QFormLayout *form, const QString &label, QWidget *field)
{
    field->setAccessibleName(label);
    form->addRow(label, field);
}

// Packs several widgets into one form field. The container is the field the form knows, so hiding
// the row later takes this returned widget and not one of its children. The stretch keeps the
// children together at the left.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : widgets)
        layout->addWidget(child);
    layout->addStretch(1);
    return w;
}

// The position of an item is its meaning: the edit handlers cast the index to an enum, and the
// show methods set the index from one.
QComboBox *combo(const QString &objectName, const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(items);
    return box;
}

} // namespace

PropertyPanel::PropertyPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"propertyPanel"_s);
    m_pages = new QStackedWidget(this);
    m_note = new QLabel(u"未选择对象"_s);
    m_note->setObjectName(u"propertyNote"_s);
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_note->setWordWrap(true);
    m_pages->addWidget(m_note);
    // Both forms must be in the stack before the first showNote(), because showPage() goes through
    // the pages to set their size policies.
    buildObjectPage();
    buildBandPage();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_pages);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    showNote(u"未选择对象"_s);
}

// Two decimals here match the tolerance in setIfChanged(). The step of 0.5 suits positions and
// sizes; fine values such as line widths set a smaller one afterwards.
QDoubleSpinBox *PropertyPanel::mmBox(const QString &objectName, double min, double max)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(u" mm"_s);
    // One change when the typing is done, not one per digit.
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox *PropertyPanel::checkBox(const QString &objectName, const QString &text)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(objectName);
    box->setAccessibleName(text);
    return box;
}

// The gate for object edits made through the form. While showObject() fills the widgets m_updating
// is set and nothing goes out; otherwise loading an object would report its own values back as
// edits. The label completes the description of the edit: "字体" gives "修改字体".
void PropertyPanel::emitObject(const QString &label, const QString &property, ObjectChange change)
{
    if (!m_updating)
        Q_EMIT objectChanged(u"修改%1"_s.arg(label), property, change);
}

void PropertyPanel::emitBand(const QString &label, const QString &property, BandChange change)
{
    if (!m_updating)
        Q_EMIT bandChanged(u"修改栏%1"_s.arg(label), property, change);
}

// Links a check box to one property. The state is copied into the emitted function, so the
// function can run later and on whichever object the receiver hands it, without looking at the box
// again. toggled() also fires when code changes the box, which is why the call goes through
// emitObject().
void PropertyPanel::editsObject(QCheckBox *box, const QString &label, const QString &property,
                                ObjectFlag apply)
{
    connect(box, &QCheckBox::toggled, this, [this, label, property, apply](bool on) {
        emitObject(label, property, [on, apply](ReportObject &o) { apply(o, on); });
    });
}

// valueChanged() fires for changes made by code as well, including a clamp caused by a new
// minimum, so this too depends on the m_updating check in emitObject().
void PropertyPanel::editsObject(QDoubleSpinBox *box, const QString &label, const QString &property,
                                ObjectLength apply)
{
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, label, property, apply](double v) {
        emitObject(label, property, [v, apply](ReportObject &o) { apply(o, v); });
    });
}

// activated() comes only from a choice by the user, not from setCurrentIndex(), so filling the
// combo box never gets here.
void PropertyPanel::editsObject(QComboBox *box, const QString &label, const QString &property,
                                ObjectChoice apply)
{
    connect(box, &QComboBox::activated, this, [this, label, property, apply](int i) {
        emitObject(label, property, [i, apply](ReportObject &o) { apply(o, i); });
    });
}

// Returns the page and hands its form back through `form`. The page has no parent until the caller
// adds it to the stack.
QWidget *PropertyPanel::formPage(const QString &objectName, QFormLayout **form)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    // Rows at the top, however few a kind shows; the stretch below takes the rest.
    auto *layout = new QVBoxLayout(page);
    *form = new QFormLayout;
    layout->addLayout(*form);
    layout->addStretch(1);
    return page;
}

// Creates the rows of all object kinds at once; setRowsFor() then shows those that apply. A new
// property therefore needs three things: its row and edit handler here, its visibility in
// setRowsFor() and its value in showObject().
void PropertyPanel::buildObjectPage()
{
    m_objectPage = formPage(u"objectProperties"_s, &m_objectForm);
    QFormLayout *form = m_objectForm;

    m_kindLabel = new QLabel;
    m_kindLabel->setObjectName(u"kindLabel"_s);
    addRow(form, u"类型"_s, m_kindLabel);

    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName(u"nameEdit"_s);
    addRow(form, u"名称"_s, m_nameEdit);
    // editingFinished() also fires when the focus merely leaves the field, so the text is compared
    // with the name last shown to avoid a rename without a change. A rename has its own signal and
    // carries the trimmed name instead of a function to apply.
    connect(m_nameEdit, &QLineEdit::editingFinished, this, [this] {
        if (!m_updating && m_nameEdit->text() != m_shownName)
            Q_EMIT objectRenamed(m_nameEdit->text().trimmed());
    });

    m_textEdit = new QPlainTextEdit;
    m_textEdit->setObjectName(u"textEdit"_s);
    m_textEdit->setFixedHeight(72);
    // Tab moves on to the next field, as in the rest of the form, so it cannot be typed into the
    // text.
    m_textEdit->setTabChangesFocus(true);
    addRow(form, u"文本"_s, m_textEdit);
    // textChanged() fires with each keystroke, unlike the fields that wait for editingFinished(),
    // so each emitted function carries the whole text as it stands at that moment.
    connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_textEdit->toPlainText();
        emitObject(u"文本"_s, u"text"_s, [text](ReportObject &o) { o.text = text; });
    });

    m_barcodeType = combo(u"barcodeType"_s, DesignerNames::barcodeTypes());
    addRow(form, u"条码类型"_s, m_barcodeType);
    editsObject(m_barcodeType, u"条码类型"_s, u"barcodeType"_s,
                [](ReportObject &o, int i) { o.barcodeType = BarcodeType(i); });
    m_showText = checkBox(u"showText"_s, u"显示文字"_s);
    addRow(form, u"条码文字"_s, m_showText);
    editsObject(m_showText, u"条码文字"_s, u"showText"_s, [](ReportObject &o, bool on) { o.showText = on; });

    m_pictureButton = new QPushButton(u"选择图片..."_s);
    m_pictureButton->setObjectName(u"pictureButton"_s);
    m_pictureButton->setAccessibleName(u"选择图片"_s);
    m_clearPictureButton = new QPushButton(u"清除"_s);
    m_clearPictureButton->setObjectName(u"clearPictureButton"_s);
    m_clearPictureButton->setAccessibleName(u"清除图片"_s);
    m_pictureRow = row({m_pictureButton, m_clearPictureButton});
    addRow(form, u"图片"_s, m_pictureRow);
    // The panel opens no file dialog and touches no image; both buttons only pass the request on.
    // Whoever handles it must call showObject() again for the clear button to follow the new
    // state.
    connect(m_pictureButton, &QPushButton::clicked, this, &PropertyPanel::choosePictureRequested);
    connect(m_clearPictureButton, &QPushButton::clicked, this, &PropertyPanel::clearPictureRequested);
    m_keepAspect = checkBox(u"keepAspect"_s, u"保持比例"_s);
    addRow(form, u"比例"_s, m_keepAspect);
    editsObject(m_keepAspect, u"比例"_s, u"keepAspect"_s,
                [](ReportObject &o, bool on) { o.keepAspect = on; });

    m_fontFamily = new QComboBox;
    m_fontFamily->setObjectName(u"fontFamily"_s);
    // Must come before the connection to lineEdit() below, which is null for a combo box that is
    // not editable. NoInsert keeps typed names from being added to the list.
    m_fontFamily->setEditable(true);
    m_fontFamily->setInsertPolicy(QComboBox::NoInsert);
    // The common Chinese families come first and are offered whether or not they are installed, so
    // a template can name a font this machine lacks. Installed families follow, without those
    // already listed.
    QStringList families{u"宋体"_s, u"新宋体"_s, u"黑体"_s, u"楷体"_s, u"仿宋"_s};
    for (const QString &family : QFontDatabase::families())
        if (!families.contains(family))
            families << family;
    m_fontFamily->addItems(families);
    addRow(form, u"字体"_s, m_fontFamily);
    // Serves both ways of setting a font, picking from the list and typing a name. An emptied
    // field emits nothing, so an object never gets an empty family from here.
    auto applyFamily = [this] {
        const QString family = m_fontFamily->currentText().trimmed();
        if (!family.isEmpty())
            emitObject(u"字体"_s, u"fontFamily"_s, [family](ReportObject &o) { o.font.family = family; });
    };
    connect(m_fontFamily, &QComboBox::activated, this, applyFamily);
    connect(m_fontFamily->lineEdit(), &QLineEdit::editingFinished, this, applyFamily);

    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(u"fontSize"_s);
    m_fontSize->setRange(1, 200);
    m_fontSize->setDecimals(1);
    m_fontSize->setSingleStep(0.5);
    m_fontSize->setKeyboardTracking(false);
    addRow(form, u"字号"_s, m_fontSize);
    editsObject(m_fontSize, u"字号"_s, u"fontSize"_s, [](ReportObject &o, double v) { o.font.size = v; });

    m_bold = checkBox(u"bold"_s, u"粗体"_s);
    m_italic = checkBox(u"italic"_s, u"斜体"_s);
    m_underline = checkBox(u"underline"_s, u"下划线"_s);
    m_styleRow = row({m_bold, m_italic, m_underline});
    addRow(form, u"字形"_s, m_styleRow);
    editsObject(m_bold, u"粗体"_s, u"bold"_s, [](ReportObject &o, bool on) { o.font.bold = on; });
    editsObject(m_italic, u"斜体"_s, u"italic"_s, [](ReportObject &o, bool on) { o.font.italic = on; });
    editsObject(m_underline, u"下划线"_s, u"underline"_s,
                [](ReportObject &o, bool on) { o.font.underline = on; });

    m_hAlign = combo(u"hAlign"_s, DesignerNames::hAligns());
    addRow(form, u"水平对齐"_s, m_hAlign);
    editsObject(m_hAlign, u"水平对齐"_s, u"hAlign"_s, [](ReportObject &o, int i) { o.hAlign = HAlign(i); });
    m_vAlign = combo(u"vAlign"_s, DesignerNames::vAligns());
    addRow(form, u"垂直对齐"_s, m_vAlign);
    editsObject(m_vAlign, u"垂直对齐"_s, u"vAlign"_s, [](ReportObject &o, int i) { o.vAlign = VAlign(i); });

    m_wordWrap = checkBox(u"wordWrap"_s, u"自动换行"_s);
    addRow(form, u"换行"_s, m_wordWrap);
    editsObject(m_wordWrap, u"换行"_s, u"wordWrap"_s, [](ReportObject &o, bool on) { o.wordWrap = on; });

    // Spacing cannot go below zero, and the arrows move by 0.1 mm in place of the 0.5 mm that
    // mmBox() sets.
    m_charSpacing = mmBox(u"charSpacing"_s, 0, 50);
    m_charSpacing->setSingleStep(0.1);
    addRow(form, u"字间距"_s, m_charSpacing);
    editsObject(m_charSpacing, u"字间距"_s, u"charSpacing"_s,
                [](ReportObject &o, double v) { o.charSpacing = v; });

    m_frameLeft = checkBox(u"frameLeft"_s, u"左"_s);
    m_frameTop = checkBox(u"frameTop"_s, u"上"_s);
    m_frameRight = checkBox(u"frameRight"_s, u"右"_s);
    m_frameBottom = checkBox(u"frameBottom"_s, u"下"_s);
    m_frameRow = row({m_frameLeft, m_frameTop, m_frameRight, m_frameBottom});
    addRow(form, u"边框"_s, m_frameRow);
    // Pointers to members let one handler serve all the sides: each box writes only its own flag
    // and leaves the others as the object has them. The sides share the property key "frame".
    const std::pair<QCheckBox *, bool Frame::*> sides[] = {{m_frameLeft, &Frame::left},
                                                           {m_frameTop, &Frame::top},
                                                           {m_frameRight, &Frame::right},
                                                           {m_frameBottom, &Frame::bottom}};
    // The member pointer is captured by value, because the loop variables and the array are gone
    // by the time a box is toggled.
    for (const auto &[box, side] : sides)
        connect(box, &QCheckBox::toggled, this, [this, side = side](bool on) {
            emitObject(u"边框"_s, u"frame"_s, [on, side](ReportObject &o) { o.frame.*side = on; });
        });
    m_frameWidth = mmBox(u"frameWidth"_s, 0, 20);
    m_frameWidth->setSingleStep(0.1);
    addRow(form, u"边框线宽"_s, m_frameWidth);
    editsObject(m_frameWidth, u"边框线宽"_s, u"frameWidth"_s,
                [](ReportObject &o, double v) { o.frame.width = v; });

    m_formatKind = combo(u"formatKind"_s, DesignerNames::formatKinds());
    addRow(form, u"格式"_s, m_formatKind);
    // A date format needs a pattern, so choosing it on an object without one also sets
    // "yyyy-MM-dd"; a pattern already there is kept. The test runs inside the emitted function, on
    // the object being changed, not on what the panel shows. Both changes thus belong to one edit.
    connect(m_formatKind, &QComboBox::activated, this, [this](int i) {
        emitObject(u"格式"_s, u"formatKind"_s, [i](ReportObject &o) {
            o.format.kind = DisplayFormat::Kind(i);
            if (o.format.kind == DisplayFormat::Kind::Date && o.format.pattern.isEmpty())
                o.format.pattern = u"yyyy-MM-dd"_s;
        });
    });
    m_formatDecimals = new QSpinBox;
    m_formatDecimals->setObjectName(u"formatDecimals"_s);
    m_formatDecimals->setRange(0, 10);
    m_formatDecimals->setKeyboardTracking(false);
    addRow(form, u"小数位数"_s, m_formatDecimals);
    // Connected by hand because the editsObject() overloads cover check boxes, double spin boxes
    // and combo boxes, not QSpinBox.
    connect(m_formatDecimals, &QSpinBox::valueChanged, this, [this](int v) {
        emitObject(u"小数位数"_s, u"formatDecimals"_s, [v](ReportObject &o) { o.format.decimals = v; });
    });
    m_formatThousands = checkBox(u"formatThousands"_s, u"千分位"_s);
    m_formatHideZeros = checkBox(u"formatHideZeros"_s, u"零值不显示"_s);
    addRow(form, u"数字"_s, row({m_formatThousands, m_formatHideZeros}));
    editsObject(m_formatThousands, u"千分位"_s, u"formatThousands"_s,
                [](ReportObject &o, bool on) { o.format.thousands = on; });
    editsObject(m_formatHideZeros, u"零值不显示"_s, u"formatHideZeros"_s,
                [](ReportObject &o, bool on) { o.format.hideZeros = on; });
    m_formatPattern = new QLineEdit;
    m_formatPattern->setObjectName(u"formatPattern"_s);
    addRow(form, u"日期格式"_s, m_formatPattern);
    connect(m_formatPattern, &QLineEdit::editingFinished, this, [this] {
        // The pattern is passed on untrimmed, so spaces in it are kept.
        const QString pattern = m_formatPattern->text();
        emitObject(u"日期格式"_s, u"formatPattern"_s,
                   [pattern](ReportObject &o) { o.format.pattern = pattern; });
    });

    m_lineWidth = mmBox(u"lineWidth"_s, 0, 50);
    m_lineWidth->setSingleStep(0.1);
    addRow(form, u"线宽"_s, m_lineWidth);
    editsObject(m_lineWidth, u"线宽"_s, u"lineWidth"_s, [](ReportObject &o, double v) { o.lineWidth = v; });

    m_visible = checkBox(u"visible"_s, u"可见"_s);
    addRow(form, u"显示"_s, m_visible);
    editsObject(m_visible, u"可见"_s, u"visible"_s, [](ReportObject &o, bool on) { o.visible = on; });

    m_left = mmBox(u"left"_s, -TemplateLimit, TemplateLimit);
    addRow(form, u"左"_s, m_left);
    // Moving keeps the size, while setting the width or height keeps the left or top edge. For a
    // rectangle from 10 to 40 mm, a left of 15 gives 15 to 45; a width of 20 after that gives 15
    // to 35.
    editsObject(m_left, u"位置"_s, u"left"_s, [](ReportObject &o, double v) { o.rect.moveLeft(v); });
    m_top = mmBox(u"top"_s, -TemplateLimit, TemplateLimit);
    addRow(form, u"上"_s, m_top);
    editsObject(m_top, u"位置"_s, u"top"_s, [](ReportObject &o, double v) { o.rect.moveTop(v); });
    // This range is only the starting one: setRowsFor() sets the lower limit anew for each object
    // shown.
    m_width = mmBox(u"width"_s, -TemplateLimit, TemplateLimit);
    addRow(form, u"宽"_s, m_width);
    editsObject(m_width, u"大小"_s, u"width"_s, [](ReportObject &o, double v) { o.rect.setWidth(v); });
    m_height = mmBox(u"height"_s, -TemplateLimit, TemplateLimit);
    addRow(form, u"高"_s, m_height);
    editsObject(m_height, u"大小"_s, u"height"_s, [](ReportObject &o, double v) { o.rect.setHeight(v); });

    m_pages->addWidget(m_objectPage);
}

// Works like the object form, but its edits go out through emitBand() as functions on a Band.
void PropertyPanel::buildBandPage()
{
    m_bandPage = formPage(u"bandProperties"_s, &m_bandForm);
    QFormLayout *form = m_bandForm;

    m_bandKind = combo(u"bandKind"_s, DesignerNames::bandKinds());
    addRow(form, u"栏类型"_s, m_bandKind);
    connect(m_bandKind, &QComboBox::activated, this,
            [this](int i) { emitBand(u"类型"_s, u"kind"_s, [i](Band &b) { b.kind = BandKind(i); }); });
    m_bandName = new QLineEdit;
    m_bandName->setObjectName(u"bandName"_s);
    addRow(form, u"栏名称"_s, m_bandName);
    // The trimmed text is compared with the name last shown, so leaving the field untouched, or
    // adding only spaces at its ends, makes no edit. The data set field below follows the same
    // rule.
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_bandName->text().trimmed();
        if (name != m_shownBandName)
            emitBand(u"名称"_s, u"name"_s, [name](Band &b) { b.name = name; });
    });
    m_bandHeight = mmBox(u"bandHeight"_s, 0, TemplateLimit);
    addRow(form, u"栏高度"_s, m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { emitBand(u"高度"_s, u"height"_s, [v](Band &b) { b.height = v; }); });
    m_bandDataset = new QLineEdit;
    m_bandDataset->setObjectName(u"bandDataset"_s);
    addRow(form, u"数据集"_s, m_bandDataset);
    connect(m_bandDataset, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_bandDataset->text().trimmed();
        if (name != m_shownDataset)
            emitBand(u"数据集"_s, u"dataset"_s, [name](Band &b) { b.dataset = name; });
    });

    m_bandVisible = checkBox(u"bandVisible"_s, u"可见"_s);
    m_bandStretch = checkBox(u"bandStretch"_s, u"自动伸展"_s);
    m_bandFirstPage = checkBox(u"bandFirstPage"_s, u"首页打印"_s);
    m_bandLastPage = checkBox(u"bandLastPage"_s, u"末页打印"_s);
    m_bandNewPage = checkBox(u"bandNewPage"_s, u"新页开始"_s);
    m_bandKeepWithData = checkBox(u"bandKeepWithData"_s, u"与数据同页"_s);
    // One row per band flag, handled by a single loop. The label serves as the property key too,
    // so changing a word here also changes the key that goes out with bandChanged().
    const std::tuple<QCheckBox *, bool Band::*, QString> flags[] = {
        {m_bandVisible, &Band::visible, u"可见"_s},
        {m_bandStretch, &Band::stretch, u"自动伸展"_s},
        {m_bandFirstPage, &Band::printOnFirstPage, u"首页打印"_s},
        {m_bandLastPage, &Band::printOnLastPage, u"末页打印"_s},
        {m_bandNewPage, &Band::startNewPage, u"新页开始"_s},
        {m_bandKeepWithData, &Band::keepWithData, u"与数据同页"_s}};
    for (const auto &[box, flag, label] : flags) {
        addRow(form, QString(), box);
        connect(box, &QCheckBox::toggled, this, [this, flag = flag, label = label](bool on) {
            emitBand(label, label, [on, flag](Band &b) { b.*flag = on; });
        });
    }
    m_pages->addWidget(m_bandPage);
}

// Needs no m_updating, since setting a label's text sends no edit.
void PropertyPanel::showNote(const QString &note)
{
    m_note->setText(note);
    showPage(m_note);
}

void PropertyPanel::showPage(QWidget *page)
{
    // A stack is as tall as its tallest page; let only the shown one count, so that a short
    // page gets no scroll bar.
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget *w = m_pages->widget(i);
        w->setSizePolicy(w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                         w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    // The policies above must be set first: adjustSize() takes the size hint of the stack, which
    // depends on which pages count.
    m_pages->setCurrentWidget(page);
    m_pages->adjustSize();
}

// Fits the object form to a kind. Kind, name, visibility and the position and size rows are not
// touched here, so they show for all kinds. Hidden rows keep their widgets and are still filled by
// showObject().
void PropertyPanel::setRowsFor(ObjectKind kind)
{
    const bool text = kind == ObjectKind::Text;
    const bool barcode = kind == ObjectKind::Barcode;
    const bool picture = kind == ObjectKind::Picture;
    const bool shape = kind == ObjectKind::Line || kind == ObjectKind::Rect;
    QFormLayout *f = m_objectForm;
    f->setRowVisible(m_textEdit, text || barcode);
    f->setRowVisible(m_barcodeType, barcode);
    f->setRowVisible(m_showText, barcode);
    f->setRowVisible(m_pictureRow, picture);
    f->setRowVisible(m_keepAspect, picture);
    f->setRowVisible(m_fontFamily, text || barcode);
    f->setRowVisible(m_fontSize, text || barcode);
    f->setRowVisible(m_styleRow, text);
    f->setRowVisible(m_hAlign, text);
    f->setRowVisible(m_vAlign, text);
    f->setRowVisible(m_wordWrap, text);
    f->setRowVisible(m_charSpacing, text);
    f->setRowVisible(m_frameRow, text || picture);
    f->setRowVisible(m_frameWidth, text || picture);
    f->setRowVisible(m_formatKind, text);
    f->setRowVisible(m_formatDecimals, text);
    // This row's container was not kept in a member, so it is reached through one of its boxes;
    // the form needs the container, not the check box, to find the row.
    f->setRowVisible(m_formatThousands->parentWidget(), text);
    f->setRowVisible(m_formatPattern, text);
    f->setRowVisible(m_lineWidth, shape);
    // A line may run in any direction, so its width and height may be negative.
    const double minSize = kind == ObjectKind::Line ? -TemplateLimit : 0.0;
    m_width->setMinimum(minSize);
    m_height->setMinimum(minSize);
}

// Loads an object into the form. setRowsFor() runs before the values are set, because a line's
// width of -20 would be clamped to 0 if the minimum of the previous kind still held. The method
// must not return early: with m_updating left set, later edits by the user would be dropped
// without a sign.
void PropertyPanel::showObject(const ReportObject &o)
{
    m_updating = true;
    setRowsFor(o.kind);
    m_kindLabel->setText(DesignerNames::objectKind(o.kind));
    m_shownName = o.name;
    setIfChanged(m_nameEdit, o.name);
    // setPlainText() would reset the cursor and the undo history, and this runs while the user
    // types if the panel is refreshed after each edit; equal text is therefore left alone.
    if (m_textEdit->toPlainText() != o.text)
        m_textEdit->setPlainText(o.text);
    m_barcodeType->setCurrentIndex(int(o.barcodeType));
    m_showText->setChecked(o.showText);
    // There is something to clear when the object holds an image or names a picture file; either
    // one is enough.
    m_clearPictureButton->setEnabled(!o.image.isNull() || !o.pictureFile.isEmpty());
    m_keepAspect->setChecked(o.keepAspect);
    if (m_fontFamily->currentText() != o.font.family)
        m_fontFamily->setCurrentText(o.font.family);
    setIfChanged(m_fontSize, o.font.size);
    m_bold->setChecked(o.font.bold);
    m_italic->setChecked(o.font.italic);
    m_underline->setChecked(o.font.underline);
    m_hAlign->setCurrentIndex(int(o.hAlign));
    m_vAlign->setCurrentIndex(int(o.vAlign));
    m_wordWrap->setChecked(o.wordWrap);
    setIfChanged(m_charSpacing, o.charSpacing);
    m_frameLeft->setChecked(o.frame.left);
    m_frameTop->setChecked(o.frame.top);
    m_frameRight->setChecked(o.frame.right);
    m_frameBottom->setChecked(o.frame.bottom);
    setIfChanged(m_frameWidth, o.frame.width);
    m_formatKind->setCurrentIndex(int(o.format.kind));
    if (m_formatDecimals->value() != o.format.decimals)
        m_formatDecimals->setValue(o.format.decimals);
    m_formatThousands->setChecked(o.format.thousands);
    m_formatHideZeros->setChecked(o.format.hideZeros);
    setIfChanged(m_formatPattern, o.format.pattern);
    // Decimals and thousands can be edited only for a number format and the pattern only for a
    // date format. The disabled fields still show their stored values, so switching the format
    // back and forth loses nothing.
    m_formatDecimals->setEnabled(o.format.kind == DisplayFormat::Kind::Number);
    m_formatThousands->setEnabled(o.format.kind == DisplayFormat::Kind::Number);
    m_formatPattern->setEnabled(o.format.kind == DisplayFormat::Kind::Date);
    setIfChanged(m_lineWidth, o.lineWidth);
    m_visible->setChecked(o.visible);
    setIfChanged(m_left, o.rect.left());
    setIfChanged(m_top, o.rect.top());
    setIfChanged(m_width, o.rect.width());
    setIfChanged(m_height, o.rect.height());
    showPage(m_objectPage);
    m_updating = false;
}

// Loads a band under the same m_updating guard as showObject(). The name and data set last shown
// are stored along the way, for the handlers that compare against them.
void PropertyPanel::showBand(const Band &band)
{
    m_updating = true;
    m_bandKind->setCurrentIndex(int(band.kind));
    m_shownBandName = band.name;
    setIfChanged(m_bandName, band.name);
    setIfChanged(m_bandHeight, band.height);
    m_shownDataset = band.dataset;
    setIfChanged(m_bandDataset, band.dataset);
    m_bandVisible->setChecked(band.visible);
    m_bandStretch->setChecked(band.stretch);
    m_bandFirstPage->setChecked(band.printOnFirstPage);
    m_bandLastPage->setChecked(band.printOnLastPage);
    m_bandNewPage->setChecked(band.startNewPage);
    m_bandKeepWithData->setChecked(band.keepWithData);
    // Printing on the first or last page is offered for page headers and footers only, a data set
    // for master data, and keeping with the data for the report summary. The other rows show for
    // every band kind.
    const bool pageBand = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
    m_bandForm->setRowVisible(m_bandDataset, band.kind == BandKind::MasterData);
    m_bandForm->setRowVisible(m_bandFirstPage, pageBand);
    m_bandForm->setRowVisible(m_bandLastPage, pageBand);
    m_bandForm->setRowVisible(m_bandKeepWithData, band.kind == BandKind::ReportSummary);
    showPage(m_bandPage);
    m_updating = false;
}

} // namespace velmora::print
