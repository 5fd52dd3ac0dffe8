/*
 * Shows the customer hierarchy as a tree with four command buttons, and keeps the items in step
 * with the database without reloading after every change. A command first asks beforeCommand(),
 * then changes the store through m_tree inside ui::Dialogs::guarded, and touches the tree items
 * only if that succeeded. Each item carries its customer's key, which links it to its row. Other
 * parts learn of the current customer through the signals customerSelected and customerClicked.
 */
#include "delivery/CustomerTreePanel.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "delivery/CustomerTreeWidget.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

// The item data slot that holds the psid; names may repeat and cannot identify a customer.
constexpr int PsidRole = Qt::UserRole;

// A button of the foot panel: a tool button, so that four fit the panel's width two by two.
QToolButton *footButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAccessibleName(ui::accessibleCaption(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(25);
    return b;
}

// Gathers the item itself and its open descendants, parents before children. Closed items are
// searched as well, since an open one may lie beneath them.
void collectExpanded(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
    if (item->isExpanded())
        out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectExpanded(item->child(i), out);
}

} // namespace

CustomerTreePanel::CustomerTreePanel(data::Database &db, QWidget *parent) : QWidget(parent), m_tree(db)
{
    setObjectName(u"CustomerTreePanel"_s);
    setAccessibleName(u"客户"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    trv = new CustomerTreeWidget(this);
    trv->setObjectName(u"trv"_s);
    trv->setAccessibleName(u"客户列表"_s);
    layout->addWidget(trv, 1);

    // The panel at the foot of the customer panel: the four buttons, two by two.
    auto *foot = new QWidget(this);
    foot->setObjectName(u"khbtnpan"_s);
    foot->setAccessibleName(u"客户命令"_s);
    auto *grid = new QGridLayout(foot);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Alt+L deletes a customer while the tree holds the focus; elsewhere it saves the note.
    ui::AcceleratorArbiter::markAcceleratorScope(this);
    SpeedButton7 = footButton(u"SpeedButton7"_s, u"&F同级客户"_s, foot);
    SpeedButton8 = footButton(u"SpeedButton8"_s, u"&N下级客户"_s, foot);
    SpeedButton9 = footButton(u"SpeedButton9"_s, u"&C客户改名"_s, foot);
    SpeedButton10 = footButton(u"SpeedButton10"_s, u"&L删除客户"_s, foot);
    grid->addWidget(SpeedButton7, 0, 0);
    grid->addWidget(SpeedButton8, 0, 1);
    grid->addWidget(SpeedButton9, 1, 0);
    grid->addWidget(SpeedButton10, 1, 1);
    layout->addWidget(foot);

    connect(SpeedButton7, &QToolButton::clicked, this, &CustomerTreePanel::SpeedButton7Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &CustomerTreePanel::SpeedButton8Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &CustomerTreePanel::SpeedButton9Click);
    connect(SpeedButton10, &QToolButton::clicked, this, &CustomerTreePanel::SpeedButton10Click);

    connect(trv, &QTreeWidget::itemSelectionChanged, this, [this] {
        // An emptied selection (a node taken out of the tree) is not a customer change.
        if (QTreeWidgetItem *item = selectedItem())
            Q_EMIT customerSelected(psidOf(item));
    });
    // A click on the customer already selected changes no selection, so it is reported through
    // this separate signal.
    connect(trv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { Q_EMIT customerClicked(psidOf(item)); });
    connect(trv, &CustomerTreeWidget::customerDropped, this, &CustomerTreePanel::trvDragDrop);
}

qint64 CustomerTreePanel::psidOf(const QTreeWidgetItem *item)
{
    // A null item gives 0, which lets callers pass a missing selection or parent without a check.
    return item ? item->data(0, PsidRole).toLongLong() : 0;
}

QTreeWidgetItem *CustomerTreePanel::makeItem(const CustomerNode &node) const
{
    auto *item = new QTreeWidgetItem(QStringList{node.name});
    item->setData(0, PsidRole, node.psid);
    return item;
}

void CustomerTreePanel::reload()
{
    // Cleared before loading, so a failed load leaves an empty tree and not an outdated one. Item
    // pointers held from before are invalid after this.
    trv->clear();
    QVector<CustomerNode> nodes;
    if (!ui::Dialogs::guarded(this, [&] { nodes = m_tree.loadAll(); }))
        return;
    // Built off the view and handed over in one piece: thousands of customers appear at once.
    QList<QTreeWidgetItem *> topLevel;
    QVector<QTreeWidgetItem *> chain; // the last node seen at each depth
    for (const CustomerNode &node : std::as_const(nodes)) {
        QTreeWidgetItem *item = makeItem(node);
        // Nodes at depths 0, 1, 2, 1 show how chain works: the third hangs under chain[1], and the
        // fourth under chain[0]. The minimum keeps the index below within chain even if a depth
        // skipped a level.
        const int depth = qMin(node.depth, int(chain.size()));
        if (depth == 0)
            topLevel.append(item);
        else
            chain[depth - 1]->addChild(item);
        // Cuts off deeper entries left by the previous branch, so that a later node cannot be
        // attached to them.
        chain.resize(depth + 1);
        chain[depth] = item;
    }
    trv->addTopLevelItems(topLevel);
}

void CustomerTreePanel::selectInitial()
{
    trv->setFocus();
    QTreeWidgetItem *item = trv->topLevelItem(0);
    if (!item)
        return;
    // Goes down through first children to a customer that has none, and selects that one.
    while (item->childCount() > 0)
        item = item->child(0);
    trv->setCurrentItem(item);
    trv->scrollToItem(item);
}

QTreeWidgetItem *CustomerTreePanel::selectedItem() const
{
    const QList<QTreeWidgetItem *> items = trv->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

qint64 CustomerTreePanel::selectedPsid() const
{
    return psidOf(selectedItem());
}

QString CustomerTreePanel::selectedName() const
{
    const QTreeWidgetItem *item = selectedItem();
    return item ? item->text(0) : QString();
}

QTreeWidgetItem *CustomerTreePanel::itemFor(qint64 psid) const
{
    // Visits the items one by one, so the cost grows with the size of the tree.
    for (QTreeWidgetItemIterator it(trv); *it; ++it)
        if (psidOf(*it) == psid)
            return *it;
    return nullptr;
}

bool CustomerTreePanel::selectPsid(qint64 psid)
{
    QTreeWidgetItem *item = itemFor(psid);
    if (!item)
        return false;
    trv->setCurrentItem(item);
    trv->scrollToItem(item);
    return true;
}

void CustomerTreePanel::SpeedButton7Click()
{
    addCustomer(false);
}

void CustomerTreePanel::SpeedButton8Click()
{
    addCustomer(true);
}

void CustomerTreePanel::addCustomer(bool child)
{
    if (!beforeCommand())
        return;
    const std::optional<QString> typed = ui::Dialogs::instance().inputText(
        this, child ? u"新增下级客户"_s : u"新增同级客户"_s,
        child ? u"请输入下级客户名称："_s : u"请输入同级客户名称："_s, QString());
    if (!typed)
        return;
    // The same selected item supplies the key for the store and the likely place for the new node.
    QTreeWidgetItem *selected = selectedItem();
    const std::optional<qint64> selectedKey =
        selected ? std::optional<qint64>(psidOf(selected)) : std::nullopt;
    ui::Dialogs::guarded(this, [&] {
        const std::optional<CustomerNode> node =
            child ? m_tree.addChild(selectedKey, *typed) : m_tree.addSibling(selectedKey, *typed);
        // An empty result means that the name was blank: nothing was stored, and no item is added.
        if (node)
            placeNewNode(*node, selected, child);
    });
}

void CustomerTreePanel::placeNewNode(const CustomerNode &node, QTreeWidgetItem *selected, bool child)
{
    // The node goes under the parent the row was stored with: normally the selected node
    // (a sub-customer) or its parent (a sibling), the top level for 0.
    QTreeWidgetItem *parent = nullptr;
    if (node.fatherId != 0) {
        // The likely parent is tried first to avoid searching the tree. If its key differs from
        // the stored one, itemFor() looks for the right item; when that finds none, the node goes
        // to the top level.
        QTreeWidgetItem *expected = selected ? (child ? selected : selected->parent()) : nullptr;
        parent = psidOf(expected) == node.fatherId ? expected : itemFor(node.fatherId);
    }
    QTreeWidgetItem *item = makeItem(node);
    if (parent) {
        parent->addChild(item);
        parent->setExpanded(true);
    } else {
        trv->addTopLevelItem(item);
    }
    trv->setCurrentItem(item);
    trv->scrollToItem(item);
}

void CustomerTreePanel::SpeedButton9Click()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item || !beforeCommand())
        return;
    const std::optional<QString> typed =
        ui::Dialogs::instance().inputText(this, u"修改客户名称"_s, u"请输入新的客户名称： "_s, QString());
    if (!typed)
        return;
    ui::Dialogs::guarded(this, [&] {
        const qint64 psid = psidOf(item);
        const std::optional<QString> stored = m_tree.rename(psid, *typed);
        if (!stored)
            return;
        // The stored name is shown, not the typed one, since blanks around it were trimmed. The
        // text is set before the signal, so a receiver that calls selectedName() gets the new
        // name.
        item->setText(0, *stored);
        // The selection itself has not changed, so Qt sends no signal; this one tells listeners to
        // take up the new name.
        Q_EMIT customerSelected(psid);
    });
}

void CustomerTreePanel::SpeedButton10Click()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item || !beforeCommand())
        return;
    if (!ui::Dialogs::instance().question(this, u"提示"_s, u"是否删除客户及下级客户？"_s))
        return;
    // When the store refuses or fails, the item stays in the tree.
    if (!ui::Dialogs::guarded(this, [&] { m_tree.remove(psidOf(item)); }))
        return;
    // The selection passes to the next sibling, else the previous one, else the parent.
    QTreeWidgetItem *parent = item->parent();
    // The successor is worked out while the item still has its place. Of three siblings, deleting
    // row 0 selects row 1 and deleting row 2 selects row 1; an only child gives row -1, and so the
    // parent.
    const int row = parent ? parent->indexOfChild(item) : trv->indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : trv->topLevelItemCount();
    const int nextRow = row + 1 < count ? row + 1 : row - 1;
    QTreeWidgetItem *next =
        nextRow >= 0 ? (parent ? parent->child(nextRow) : trv->topLevelItem(nextRow)) : parent;
    // Deleting a QTreeWidgetItem also takes it out of its tree.
    delete item;
    if (next) {
        trv->setCurrentItem(next);
    } else {
        // The tree is now empty. The selection handler ignores an empty selection, so the key 0 is
        // sent here to say that no customer is selected.
        trv->clearSelection();
        Q_EMIT customerSelected(0);
    }
}

bool CustomerTreePanel::trvDragOver(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const
{
    return CustomerTreeWidget::acceptsDrop(dragged, target);
}

void CustomerTreePanel::trvDragDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!trvDragOver(dragged, target) || !beforeCommand())
        return;
    // The key is read now because reload() below deletes the item that target points to.
    const qint64 targetPsid = psidOf(target);
    bool moved = false;
    if (!ui::Dialogs::guarded(this, [&] { moved = m_tree.move(psidOf(dragged), targetPsid); }))
        return;
    if (!moved) {
        // One of the two is gone (another copy of the program deleted it): show the
        // tree as it is stored now.
        reload();
        if (!selectPsid(targetPsid))
            selectInitial();
        return;
    }

    // The view forgets which items were open when they are taken out, so they are noted here and
    // opened again after the insertion.
    QList<QTreeWidgetItem *> expanded;
    collectExpanded(dragged, expanded);
    // Painting is held back so that the steps between taking the item out and putting it back are
    // not seen.
    trv->setUpdatesEnabled(false);
    QTreeWidgetItem *oldParent = dragged->parent();
    // takeChild() and takeTopLevelItem() detach the item with its whole subtree and do not delete
    // it, so the pointers in expanded stay valid.
    QTreeWidgetItem *taken = oldParent ? oldParent->takeChild(oldParent->indexOfChild(dragged))
                                       : trv->takeTopLevelItem(trv->indexOfTopLevelItem(dragged));
    // The moved customer appears first under its new parent; a later reload lists it in key order.
    target->insertChild(0, taken);
    for (QTreeWidgetItem *e : std::as_const(expanded))
        e->setExpanded(true);
    target->setExpanded(true);
    trv->setUpdatesEnabled(true);
    // The selection ends on the target, not on the customer that was moved.
    trv->setCurrentItem(target);
    trv->scrollToItem(target);
}

} // namespace velmora::delivery
