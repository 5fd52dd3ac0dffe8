#pragma once

#include "delivery/CustomerRow.h"
#include "delivery/DeliveryHeaderPanel.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryListHeader.h"

#include <QDate>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::data {
class Database;
}
namespace velmora::delivery {

class DeliveryListPanel;
class Tsetlm_Form;

// The page "客户送货清单": the delivery header of the selected customer (hpan, a
// DeliveryHeaderPanel), the product code box, the working delivery list `hgrid` with the
// amount in capitals `jedx` (listPanel, a DeliveryListPanel) and the bottom bar. The header boxes edit the
// customer's `cust` row, stored when a box is left and when the grid is entered; list rows are stored when
// the grid leaves them.
//
// The main window drives it: loadCustomer on a selection change, customerClicked on a
// click in the tree, setNoteNumber, resetDate / setDatePickerOnly, and the catalogue
// opener. Errors are shown through ui::Dialogs; nothing here throws.
class DeliveryPage : public QWidget {
    Q_OBJECT
  public:
    // Opens the catalogue to pick for the delivery list (TSpForm::ModePick) with a filter
    // text (empty: the whole catalogue) and returns the product picked (the `sp` row by
    // field name), or nothing. The catalogue asks itself whether a product already on the
    // list is wanted again.
    using CatalogueOpener = std::function<std::optional<QVariantMap>(const QString &filter)>;
    // Opens the catalogue on a new product carrying the code (an unknown code typed into sp),
    // to be filled in, saved and picked; returns the product picked, or nothing. owner is the
    // customer the product is priced for (its 名称) when products are chosen per customer,
    // else empty.
    using NewProductOpener =
        std::function<std::optional<QVariantMap>(const QString &code, const QString &owner)>;

    // db must outlive the page.
    explicit DeliveryPage(data::Database &db, QWidget *parent = nullptr);
    ~DeliveryPage() override;

    // ---- for the main window ------------------------------------------------------------
    // Shows the customer's header row and working list (pending changes of the previous
    // customer are stored first). An invalid row empties the page.
    void loadCustomer(qint64 psid, const CustomerRow &row);
    // A click in the tree: the row is read again and the 规格 list rebuilt.
    void customerClicked(qint64 psid);
    // The customer node selected in the tree: the psid given to catalogue picks.
    void setSelectedPsid(qint64 psid) { m_selectedPsid = psid; }
    qint64 selectedPsid() const { return m_selectedPsid; }
    // The customer whose row the header shows; 0 for none.
    qint64 customerPsid() const { return hpan->customerPsid(); }

    void setNoteNumber(const QString &number);
    // A new number on offer (at start-up, after a save): shown in shdno, which takes the focus.
    void offerNoteNumber(const QString &number);
    QString noteNumber() const;
    // Sets the picker and rebuilds the delivery date text from it.
    void resetDate(const QDate &date);
    // Sets the picker alone; the date text keeps what it holds (the activation step).
    void setDatePickerOnly(const QDate &date);
    QDate pickerDate() const { return hpan->pickerDate(); }

    void setCatalogueOpener(CatalogueOpener opener) { m_opener = std::move(opener); }
    // Without one, an unknown code is only said to be unknown.
    void setNewProductOpener(NewProductOpener opener) { m_newProductOpener = std::move(opener); }

    // The boxes as they stand, for saving.
    DeliveryListHeader headerValues() const;
    // The 金额 sum over all rows (four decimals) and its capitals text as in jedx.
    double listTotal() const;
    QString capitalsText() const;
    // Enters a code typed into sp without Enter (the focus stays where it is), then stores an
    // open cell edit, the pending list row and a changed header. False when something was
    // refused (the message has been shown): the command that asked stops.
    bool storePending();
    // Reads the working list again (after saving).
    void reloadList();
    // The 规格型号 pick list of hgrid, from the catalogue.
    void rebuildModelPickList();
    // The drop-downs of the header boxes list the values of saved notes, read when a
    // drop-down is first opened; after this (a note was saved) they are read again.
    void reloadUsedValues();

    // The bar under the capitals line: "设置显示栏目" sits in it; the check box "显示客户"
    // and the save and print buttons go in here.
    QHBoxLayout *bottomBar() const { return m_bottomBar; }
    // The column settings dialog, created on first use with hgrid registered.
    Tsetlm_Form *columnSettingsForm();
    DeliveryList &list() { return m_list; }

    // The header: shdno, kp, kpdate, khno, custname, shdz, lxdh, shcp, cpno, kdr, skdr, fhedit,
    // sfh, skfs, ssk, ywy, sywy, bz, ycje.
    DeliveryHeaderPanel *hpan = nullptr;
    // Product code strip.
    QLineEdit *sp = nullptr;
    QLineEdit *tempedit = nullptr; // the focus sink Enter in sp moves to
    // One line on how to begin, shown while the store has no customer.
    QLabel *beginHint = nullptr;
    // The working list: hgrid, its menu PopupMenu1 (addAct, deleteAct, editAct, deleteAllAct)
    // and jedx.
    DeliveryListPanel *listPanel = nullptr;
    QPushButton *setlmbtn = nullptr; // 设置显示栏目

  public Q_SLOTS:
    void kpChange(const QDate &date);   // the picker changed: the date text follows
    void spExit();                      // sp was left: the typed or scanned entry is taken
    void hgridEditButtonClick(int row); // the "..." of 编号/条码: pick from the catalogue
    void addActClick();
    void deleteActClick();
    void editActClick();
    void deleteAllActClick();
    void setlmbtnClick();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildCodeStrip(QWidget *panel);

    // The code in sp: a product found once is added, or counted one more on the line that
    // holds it; several found or none open the catalogue (asked first when none). False
    // when nothing was entered. backToSp: the focus returns to sp (an entry from the box).
    bool enterCode(bool backToSp);
    // The open cell edit, the pending row and the header.
    bool storeEdits();
    void showBeginHint(bool noCustomer);
    bool requireCustomer();

    data::Database &m_db;
    DeliveryList m_list;
    CatalogueOpener m_opener;
    NewProductOpener m_newProductOpener;
    Tsetlm_Form *m_setlm = nullptr;
    QHBoxLayout *m_bottomBar = nullptr;

    qint64 m_selectedPsid = 0;
};

} // namespace velmora::delivery
