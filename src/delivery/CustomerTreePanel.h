#pragma once

#include "delivery/CustomerTree.h"

#include <QWidget>
#include <functional>

class QToolButton;
class QTreeWidgetItem;

namespace velmora::data {
class Database;
}

namespace velmora::delivery {

class CustomerTreeWidget;

// The content of the customer panel (khpan): the customer tree `trv` and the four
// buttons under it. It loads, adds, renames, deletes and moves customers through
// CustomerTree and says which customer is selected; what a selection loads elsewhere
// (header, working list, note list) is the main window's wiring of the two signals.
class CustomerTreePanel : public QWidget {
    Q_OBJECT
  public:
    // db must outlive the panel. The tree starts empty: call reload() and selectInitial().
    explicit CustomerTreePanel(data::Database &db, QWidget *parent = nullptr);

    // Clears the tree and fills it from the database, all customers at once.
    // Database errors are shown (error box) and leave the tree empty.
    void reload();
    // Start-up selection: the first top-level node, then down through first children as
    // long as there are any. Selects nothing when the tree is empty.
    void selectInitial();

    // The selected customer's key, 0 when nothing is selected; its name (the caption).
    qint64 selectedPsid() const;
    QString selectedName() const;
    // Selects the node of that customer; false when it is not in the tree.
    bool selectPsid(qint64 psid);

    // The node of a customer, nullptr when it is not in the tree; the key of a node.
    QTreeWidgetItem *itemFor(qint64 psid) const;
    static qint64 psidOf(const QTreeWidgetItem *item);

    CustomerTree &customers() { return m_tree; }
    // Runs before every tree command (add, rename, delete, drop): the window stores what
    // is pending for the selected customer, so the command works on stored rows. A false
    // return (the store was refused and said why) cancels the command.
    void setBeforeCommand(std::function<bool()> before) { m_before = std::move(before); }

    CustomerTreeWidget *trv = nullptr;
    QToolButton *SpeedButton7 = nullptr;  // &F同级客户
    QToolButton *SpeedButton8 = nullptr;  // &N下级客户
    QToolButton *SpeedButton9 = nullptr;  // &C客户改名
    QToolButton *SpeedButton10 = nullptr; // &L删除客户

  public Q_SLOTS:
    void SpeedButton7Click();  // add a customer at the level of the selected one
    void SpeedButton8Click();  // add a customer under the selected one
    void SpeedButton9Click();  // rename the selected customer
    void SpeedButton10Click(); // delete the selected customer
    // The drag-over rule and the drop, as the tree's drag and drop events run them.
    bool trvDragOver(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;
    void trvDragDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target);

  Q_SIGNALS:
    // The selection moved to this customer; also sent again after the selected customer
    // was renamed, so that its header and working list are loaded under the new name.
    void customerSelected(qint64 psid);
    // A node was clicked (the note list and the 规格 pick list follow a click).
    void customerClicked(qint64 psid);

  private:
    QTreeWidgetItem *selectedItem() const;
    QTreeWidgetItem *makeItem(const CustomerNode &node) const;
    void addCustomer(bool child);
    void placeNewNode(const CustomerNode &node, QTreeWidgetItem *selected, bool child);

    bool beforeCommand() const { return !m_before || m_before(); }

    CustomerTree m_tree;
    std::function<bool()> m_before;
};

} // namespace velmora::delivery
