/*
 * Builds the strip above the catalogue list once, in the constructor, and keeps no state beyond
 * pointers to its widgets. Leaving the code entry and ending a code with Enter both come out as
 * codeLeft. The find box and the command buttons are connected to nothing here, so the owner of
 * the bar wires them through the public members.
 */
#include "stock/CatalogueEntryBar.h"
#include "ui/AccessibleNames.h"

#include "ui/CodeEntry.h"
#include "ui/DetachChildren.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

namespace {

// Texts carry "\r" as their line break; a label only breaks on "\n".
QString labelText(QString text)
{
    // Each "\r" becomes one "\n", so a "\r\n" pair would show as two line breaks.
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

CatalogueEntryBar::CatalogueEntryBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"spBar"_s);
    // Code entry: a scanned or typed code ended with Enter is taken at once, because
    // Enter moves the focus to the narrow sink next to it.
    auto *entry = new ui::CodeEntry(u"编号/条码 输入："_s, u"编号/条码 输入"_s, 22, this);
    // These members point at the entry's own widgets, so the bar can place the label, the box and
    // the sink separately in its first row.
    sp = entry->sp;
    tempedit = entry->tempedit;
    sp->setMinimumWidth(220);
    entry->label->setFont(sp->font());
    // Both endings give the same signal, which carries no text: a receiver reads the code from sp.
    connect(entry, &ui::CodeEntry::entered, this, &CatalogueEntryBar::codeLeft);
    connect(entry, &ui::CodeEntry::left, this, &CatalogueEntryBar::codeLeft);

    locedit = new QLineEdit(this);
    locedit->setObjectName(u"locedit"_s);
    locedit->setAccessibleName(u"智能查找产品"_s);
    locedit->setMinimumWidth(200);
    auto *locLabel = new QLabel(u"智能查找产品："_s, this);
    locLabel->setBuddy(locedit);

    note = ui::makeNote(
        u"note"_s,
        labelText(
            u"（查找:类别、编号/条码、名称、\r       规格型号等）\r选择送货商品时，可先查找规格、\r尺寸等，再双击选择商品。"_s),
        this);

    addbtn = ui::makeButton(u"addbtn"_s, u"&A增加"_s, this);
    editbtn = ui::makeButton(u"editbtn"_s, u"&E修改"_s, this);
    savebtn = ui::makeButton(u"savebtn"_s, u"&S保存"_s, this);
    delbtn = ui::makeButton(u"delbtn"_s, u"&D删除"_s, this);
    inbtn = ui::makeButton(u"inbtn"_s, u"&I导入产品"_s, this);
    outbtn = ui::makeButton(u"outbtn"_s, u"&I导出Excel"_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"&X关闭"_s, this);
    tmbtn = ui::makeButton(u"tmbtn"_s, u"&B打印条码"_s, this);

    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(entry->label);
    entryRow->addWidget(sp);
    entryRow->addWidget(tempedit);
    entryRow->addSpacing(24);
    entryRow->addWidget(locLabel);
    entryRow->addWidget(locedit);
    entryRow->addStretch();
    auto *commandRow = new QHBoxLayout;
    // This list sets the order on screen, not the order of creation: tmbtn is made last but stands
    // before closebtn.
    for (QPushButton *b : {addbtn, editbtn, savebtn, delbtn, inbtn, outbtn, tmbtn, closebtn})
        commandRow->addWidget(b);
    commandRow->addStretch();
    auto *topLeft = new QVBoxLayout;
    topLeft->addLayout(entryRow);
    topLeft->addLayout(commandRow);
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(topLeft, 1);
    top->addWidget(note);
}

CatalogueEntryBar::~CatalogueEntryBar()
{
    // Must run here, while the bar is still whole: the QWidget destructor that follows deletes the
    // children still attached.
    ui::detachChildren(this);
}

} // namespace velmora::stock
