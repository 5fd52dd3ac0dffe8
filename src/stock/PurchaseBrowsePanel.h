#pragma once

#include "stock/Purchases.h"

#include <QString>
#include <QWidget>

class QLineEdit;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::stock {

// The tab "进货浏览" of the purchase window: the documents the smart query jhloc selects
// (purMgrid, read a page at a time by 单据编号) and the lines of the window's document
// (purDgrid, as stored). The window owns the query: a text typed in jhloc is only asked
// for (queryTyped), and listed once the window sets it and reloads. Choosing a row asks for its
// document (documentChosen); rows that come and go as the list is read choose nothing.
// Read failures are shown through ui::Dialogs; nothing here throws.
class PurchaseBrowsePanel : public QWidget {
    Q_OBJECT
  public:
    // purchases must outlive the panel.
    explicit PurchaseBrowsePanel(Purchases &purchases, QWidget *parent = nullptr);
    ~PurchaseBrowsePanel() override;

    // The columns of a grid of purchase lines; `entry`: the "..." of 商品编号 picks a product.
    static void setLineColumns(ui::DataGrid *grid, bool entry);

    // The smart-query text the list is read with from now on.
    void setQuery(const QString &text) { m_query = text; }
    // Reads the list again from its first page and makes the document current when listed.
    void reload(qint64 current);
    // The document of a row, 0 for none; the row of a document, -1 when not listed.
    qint64 listedRid(int row) const;
    int rowOfRid(qint64 rid) const;
    // Makes the document's row current (when listed) without choosing it.
    void select(qint64 rid);
    // The listed row of a stored header shows it as stored.
    void showStoredHeader(const PurchaseHeader &header);
    // The lines of the window's document, as stored; one line written replaces its old self.
    void showLines(QVector<PurchaseLine> lines);
    void showStoredLine(const PurchaseLine &line);

    QLineEdit *jhloc = nullptr;
    ui::DataGrid *purMgrid = nullptr;
    ui::DataGrid *purDgrid = nullptr;

  Q_SIGNALS:
    void queryTyped(const QString &text);
    void documentChosen(qint64 rid);
    // A double-click: the document is to be shown for entry.
    void documentOpened();

  private:
    Purchases &m_purchases;
    QString m_query;
    bool m_listing = false; // the list is being filled or set: its row changes choose nothing
};

} // namespace velmora::stock
