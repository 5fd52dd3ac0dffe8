#pragma once

#include "invoice/PaymentSummary.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// "收款情况打印": the invoice summary and the unpaid invoices, limited by a range of
// invoice dates (both boxes filled) and a buyer, previewed from sk.prt / wsk.prt.
// Created once and shown modally as often as needed: the boxes and the buyer stay.
class TForm2 : public QDialog {
    Q_OBJECT

  public:
    // The database must outlive the window.
    explicit TForm2(data::Database &db, QWidget *parent = nullptr);
    ~TForm2() override;

    // The folder holding sk.prt and wsk.prt (the application folder's templates).
    void setTemplatesDir(const QString &dir) { m_templatesDir = dir; }
    const QString &templatesDir() const { return m_templatesDir; }

    // The filters as the boxes hold them.
    SummaryFilter filter() const;

    QComboBox *fkdw = nullptr;
    QLineEdit *fedit = nullptr;
    QDateEdit *fd = nullptr;
    QLineEdit *tedit = nullptr;
    QDateEdit *td = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button2 = nullptr;

  public Q_SLOTS:
    void FormActivate();
    void fdChange();
    void tdChange();
    void Button1Click();
    void Button3Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildUi();
    void runSummary(SummaryKind kind);

    PaymentSummary m_summary;
    QString m_templatesDir;
    bool m_activated = false;
};

} // namespace velmora::invoice
