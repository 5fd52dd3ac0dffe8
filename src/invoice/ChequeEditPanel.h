#pragma once

#include <QPair>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

class QComboBox;
class QDate;
class QLineEdit;
class QToolButton;

namespace velmora::ui {
class CalendarPopup;
}

namespace velmora::invoice {

class ChequeAmountEdit;
class ChequeFace;

// The form of the cheque window: a blank cheque and its stub drawn to scale (ChequeFace) with
// a record's edits laid over them. The edits of a field shown on both (payee, purpose,
// amount) follow each other as they are typed; Enter moves from edit to edit, round. The
// window keeps the record and its mode: the panel shows a record, gives back what its edits
// hold, and says when the user types (edited), picks a day (datePicked), changes the currency
// (currencyChanged), leaves the amount (amountLeft), or types an amount refused
// (amountRefused, the reason; amountEntered when an amount is entered again).
class ChequeEditPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ChequeEditPanel(QWidget *parent = nullptr);
    ~ChequeEditPanel() override;

    // Shows a record; nothing counts as typed meanwhile.
    void showRecord(const QVariantMap &record);
    // The record as the edits hold it, under `key` (编号).
    QVariantMap collect(const QVariant &key) const;
    // The date's texts in capitals and in figures.
    void showDate(const QDate &date);
    // The symbol of the currency before the amount, and the amount in capitals.
    void currencyStep();

    // the cheque
    QLineEdit *yxmc = nullptr;
    QLineEdit *yyd = nullptr;
    QLineEdit *mmd = nullptr;
    QLineEdit *ddd = nullptr;
    QToolButton *zpdate = nullptr;
    QLineEdit *fkh = nullptr;
    QLineEdit *cprzh = nullptr;
    QLineEdit *skredit = nullptr;
    QComboBox *sbb = nullptr;
    QLineEdit *jedxedit = nullptr;
    ChequeAmountEdit *zpje = nullptr;
    QLineEdit *ytedit = nullptr;
    QLineEdit *mm = nullptr;
    // the stub
    QLineEdit *cgyx = nullptr;
    QLineEdit *fjxx1 = nullptr;
    QLineEdit *fjxx2 = nullptr;
    QLineEdit *fjxx3 = nullptr;
    QLineEdit *yyx = nullptr;
    QLineEdit *mmx = nullptr;
    QLineEdit *ddx = nullptr;
    QLineEdit *cskr = nullptr;
    ChequeAmountEdit *cje = nullptr;
    QLineEdit *cyt = nullptr;
    QLineEdit *zg = nullptr;
    QLineEdit *hj = nullptr;

  Q_SIGNALS:
    void edited();
    void datePicked(const QDate &date);
    void currencyChanged();
    void amountLeft();
    void amountRefused(const QString &message);
    void amountEntered();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLineEdit *makeEdit(const QString &name, const QString &accessible, bool latin = false);
    ChequeAmountEdit *makeAmountEdit(const QString &name, const QString &accessible);
    void mirror(QLineEdit *from, QLineEdit *to);

    ChequeFace *m_face = nullptr;
    ui::CalendarPopup *m_calendar = nullptr;
    QVector<QWidget *> m_chain;
    QVector<QPair<QString, QWidget *>> m_bound; // field → edit, both edits of a shared field
    bool m_showing = false;                     // a record is being shown, not typed
};

} // namespace velmora::invoice
