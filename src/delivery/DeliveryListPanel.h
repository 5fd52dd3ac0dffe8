#pragma once

#include "delivery/DeliveryList.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::delivery {

class DeliveryHeaderPanel;

// The working delivery list of the delivery page: the grid `hgrid` with its right-click menu
// `PopupMenu1` and the amount in capitals `jedx` below it. Rows are stored when the grid
// leaves them for another row or control, or when the page asks (storeRow); a row added
// (a product entered, an empty row) is stored at once. The customer is the one the header
// shows; entering the grid stores the header first.
//
// The page runs the commands that need a customer or the catalogue (增加, 修改); the panel
// runs 删除 and 全部删除. Refusals and failures are shown through ui::Dialogs; nothing here
// throws.
class DeliveryListPanel : public QWidget {
    Q_OBJECT
  public:
    // list and header must outlive the panel.
    DeliveryListPanel(DeliveryList &list, DeliveryHeaderPanel &header, QWidget *parent = nullptr);
    ~DeliveryListPanel() override;

    // Shows the list of the customer named `owner`; reload reads it again.
    void load(const QString &owner);
    void reload();
    // No list: no rows, nothing pending.
    void clear();
    // Stores the pending row. False when it could not be stored (the message has been shown).
    bool storeRow();
    // Forgets the pending row unstored (the list is read again).
    void dropPendingRow() { m_pendingRow = -1; }
    // The 规格型号 pick list, from the catalogue.
    void rebuildModelPickList();

    // A stored row for the product (quantity 1), made current on its 数量 cell; focusGrid puts
    // the focus there too. psid: the customer node the product is picked for.
    void addProductRow(const QVariantMap &product, qint64 psid, bool focusGrid);
    // The product counted one more on the line that holds it, or added.
    void countOrAdd(const QVariantMap &product, qint64 psid);
    // An empty stored row, current on its 编号/条码 with the focus.
    void addEmptyRow();
    // The product picked for the row through its "...": filled in, pending.
    void fillRow(int row, const QVariantMap &product, qint64 psid);

    // The 金额 sum over all rows (four decimals) and its capitals text as in jedx.
    double listTotal() const;
    QString capitalsText() const;

    ui::DataGrid *hgrid = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *addAct = nullptr;       // 增加
    QAction *deleteAct = nullptr;    // 删除
    QAction *editAct = nullptr;      // 修改
    QAction *deleteAllAct = nullptr; // 全部删除
    QLineEdit *jedx = nullptr;

  public Q_SLOTS:
    void deleteActClick();
    void deleteAllActClick();

  private:
    void buildGrid();
    QString customerName() const;
    void markPending(int row);
    void claimOwner();
    void updateCapitals();
    int appendStoredRow(ListRow row);
    void hgridCellEdited(int row, const QString &field, const QVariant &oldValue);
    void hgridEditRefused(const QString &field);
    void hgridPickListOpening(int row, const QString &field);

    DeliveryList &m_list;
    DeliveryHeaderPanel &m_header;
    QString m_owner; // the name the shown list was loaded by
    int m_pendingRow = -1;
};

} // namespace velmora::delivery
