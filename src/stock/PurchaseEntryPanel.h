#pragma once

#include "stock/Purchases.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::stock {

class PurchaseHeaderPanel;

// The tab "录入进货" of the purchase window: the product entry box sp with its focus sink
// tempedit, the document's state ztedit, its header tpan and its lines jhgrid with the line
// menu PopupMenu1 (whose commands the window runs).
//
// A line edited stays pending until the grid leaves it for another line or control, or the
// window stores it (storeLine). The window takes the codes typed into sp (codeLeft when the
// box is left with a code in it; Enter moves the focus to tempedit, which leaves it) and
// stores the header when sp or the grid is entered (headerLeft). Failures are shown through
// ui::Dialogs; nothing here throws.
class PurchaseEntryPanel : public QWidget {
    Q_OBJECT
  public:
    // purchases must outlive the panel.
    explicit PurchaseEntryPanel(Purchases &purchases, QWidget *parent = nullptr);
    ~PurchaseEntryPanel() override;

    // Shows the lines of the document `rid` (0: none), the line `currentLineId` current on
    // its 数量; no line is pending afterwards.
    void showLines(qint64 rid, const QVector<PurchaseLine> &lines, qint64 currentLineId = 0);
    // The document was renumbered: its lines carry the new number.
    void renumberLines(const QString &number);
    // The row being edited, -1 for none; marking another row stores the one pending first.
    int pendingLine() const { return m_pendingLine; }
    void markLinePending(int row);
    void dropPendingLine() { m_pendingLine = -1; }
    // Stores the pending line. False when it was refused or failed (the message has been
    // shown; lineRefused follows a refusal).
    bool storeLine();

    QLineEdit *sp = nullptr;
    QLineEdit *tempedit = nullptr;
    QLineEdit *ztedit = nullptr; // 状态
    PurchaseHeaderPanel *tpan = nullptr;
    ui::DataGrid *jhgrid = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr; // 增加 &A
    QAction *N2 = nullptr; // 修改 &E
    QAction *N3 = nullptr; // 删除 &D

  Q_SIGNALS:
    void codeLeft();
    void headerLeft();
    void lineStored(const velmora::stock::PurchaseLine &line);
    void lineRefused(const QString &message);

  private:
    void buildStrip();
    void buildGrid();
    void jhgridCellEdited(int row, const QString &field, const QVariant &oldValue);
    void jhgridEditRefused(const QString &field);

    Purchases &m_purchases;
    qint64 m_rid = 0;       // the document whose lines are shown
    int m_pendingLine = -1; // the jhgrid row being edited
};

} // namespace velmora::stock
