#pragma once

#include "stock/Catalogue.h"
#include "stock/CatalogueEditBuffer.h"
#include "stock/CatalogueQuery.h"
#include "ui/PagedRowModel.h"

#include <QDialog>
#include <QVariantMap>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
}

namespace velmora::stock {

class CatalogueEntryBar;
class ProductDetailPanel;
class TtmForm;

// "制作产品资料": maintains the product catalogue and doubles as the product picker of
// the delivery list (ModePick) and of the purchase lines (ModePurchasePick); ModeBrowse
// only browses and edits.
//
// Created once and shown modally as often as needed (opened maximised); the mode, the
// smart-find text and the list's query survive between showings, and every showing
// reads the list again. Edits stay pending in the window until "&S保存"; closing with
// pending edits asks whether to save them. A pick closes the window with Accepted and
// leaves the product in pickedProduct().
class TSpForm : public QDialog {
    Q_OBJECT

  public:
    static const QString ModePick;         // "xz": pick for the delivery list
    static const QString ModePurchasePick; // "jhxz": pick for a purchase line
    static const QString ModeBrowse;       // "xg": double-click does nothing

    // The database must outlive the window.
    explicit TSpForm(data::Database &db, QWidget *parent = nullptr);
    ~TSpForm() override;

    // The selection mode, kept in the hidden label cz.
    void setMode(const QString &mode);
    QString mode() const;
    // For a pick from the delivery list: the customer whose working list is checked for
    // the product, and a smart-find text to open with (a null text keeps the current one).
    void setPickContext(const QString &customerName, const QString &filterText = QString());
    // The next showing opens on a new product carrying the code (a code the delivery list
    // did not find), ready to be filled in, with the smart find set to the code; saved, it
    // stays in the list and is picked like any other. A customer name given is its 名称
    // (the customer it is priced for).
    void startNewProduct(const QString &code, const QString &customerName = QString());

    // The product picked by the last double-click in ModePick or ModePurchasePick (the filled
    // fields of its sp row by name, numbers as doubles, without the picture; an empty
    // field is left out); empty when this showing picked nothing.
    QVariantMap pickedProduct() const { return m_picked; }
    const CatalogueQuery &query() const { return m_query; }
    bool hasPendingChanges() const { return m_buffer.hasPending(); }

    // Where the window remembers "显示库存" (the program's memory file); empty: nowhere.
    void setMemoryFile(const QString &path);
    // "显示库存": 库存 (read-only) and its limits (edited and saved like the other fields)
    // shown in the list; off unless the user turned it on.
    void setShowStock(bool show);
    bool showsStock() const;

    // The folder of the label templates "&B打印条码" prints with (sptm.fr3, ...).
    void setTemplatesDir(const QString &dir);
    // The label dialog, created by the first "&B打印条码".
    TtmForm *tmForm();

    // Closing with pending edits asks "商品资料已修改,是否保存?" first: 是 saves them (a
    // refused save keeps the window open), 否 drops them.
    void done(int result) override;

  Q_SIGNALS:
    // Emitted by a pick, just before the window closes.
    void productPicked(const QVariantMap &product);

  public Q_SLOTS:
    void addbtnClick();
    void editbtnClick();
    void savebtnClick();
    void delbtnClick();
    void inbtnClick();
    void outbtnClick();
    void closebtnClick();
    void tmbtnClick();
    void loceditChange(const QString &text);
    void spExit();
    void spgridDblClick(int row);
    void spgridTitleClick(const QString &field, Qt::SortOrder order);

    // Reads the list again with the current query, as far as it was read (at least one
    // page); pending edits stay on top of it.
    void reload();
    // Reads the next page of the list after the rows shown (the list does so by itself when
    // it is scrolled to its end or the last product becomes current). False when there is
    // nothing more to read.
    bool fetchMore();

  public:
    // True while the list holds only part of what the query selects.
    bool hasMore() const;
    // Products read per page.
    static constexpr int PageSize = ui::PagedRowModel::DefaultPageSize;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildUi();
    void setCurrentValue(const QString &field, const QVariant &value);
    // Reads the list with the current query, at least atLeast products (0: one page).
    void readList(int atLeast);
    void showCurrent();
    bool saveChanges();

    Catalogue m_catalogue;
    CatalogueQuery m_query;
    QString m_customerName;
    QVariantMap m_picked;
    CatalogueEditBuffer m_buffer; // what the list holds until saved
    bool m_loading = false;       // the list is being read or a row added: no page is read meanwhile
    bool m_inSpExit = false;
    QString m_newCode; // startNewProduct's code and customer, for the next showing
    QString m_newOwner;

    QLabel *cz = nullptr;
    CatalogueEntryBar *m_bar = nullptr; // sp, tempedit, locedit, note and the commands
    QCheckBox *kcchk = nullptr;         // 显示库存
    QString m_memoryFile;
    QString m_templatesDir;
    TtmForm *m_tmForm = nullptr;
    ui::DataGrid *spgrid = nullptr;
    ProductDetailPanel *m_detail = nullptr; // spsm, sptp, tpbtn, sctpbtn
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *pgb = nullptr;
};

} // namespace velmora::stock
