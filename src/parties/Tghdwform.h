#pragma once

#include "parties/BuyerUnits.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QStatusBar;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::data {
class Database;
}

namespace velmora::parties {

// The buyer units: an editable grid of the four particulars, add, save, delete, and
// the import from a workbook. An edited row is written when the cursor leaves it and on
// "&S保存"; closing with an edit pending asks whether to save it, and "否" keeps it in the
// window for the next showing. Created once and shown modally as often as needed.
class Tghdwform : public QDialog {
    Q_OBJECT

  public:
    // The database must outlive the window.
    explicit Tghdwform(data::Database &db, QWidget *parent = nullptr);
    ~Tghdwform() override;

    // True while a buyer of the grid holds changes not yet written.
    bool hasPendingEdits() const;
    // Reads the table again into the grid, dropping pending edits.
    void reload();

    ui::DataGrid *ghgrid = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *pgb = nullptr;
    QPushButton *addbtn = nullptr;
    QPushButton *savebtn = nullptr;
    QPushButton *delbtn = nullptr;
    QPushButton *inbtn = nullptr;
    QPushButton *closebtn = nullptr;

  public Q_SLOTS:
    void addbtnClick();
    void savebtnClick();
    void delbtnClick();
    void inbtnClick();
    void closebtnClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

  private:
    void buildUi();
    void markEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &newValue);
    void currentRowMoved(int row);
    bool isPending(int row) const;
    // Writes the pending rows (all, or only `row`); false when refused (the box was shown).
    bool writePending(int onlyRow = -1);
    bool confirmClose();

    BuyerUnits m_buyers;
    int m_lastRow = -1;
};

} // namespace velmora::parties
