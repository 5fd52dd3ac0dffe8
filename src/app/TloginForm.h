#pragma once

#include "app/Users.h"
#include "data/Session.h"

#include <QDialog>
#include <QList>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace velmora::ui {
class LookupButton;
}

namespace velmora::app {

class LoginBackground;

// The login window. Accepted after a successful login (session() then holds the
// logged-in user); rejected when the user leaves it, which ends the program.
// It has no close box: only "&X 退出" (or Esc) leaves it.
class TloginForm : public QDialog {
    Q_OBJECT
  public:
    explicit TloginForm(Users &users, QWidget *parent = nullptr);

    const data::Session &session() const { return m_session; }
    // The names SUID lists, in the table's order (loaded by FormActivate).
    QStringList pickNames() const;

    LoginBackground *bgimage = nullptr;
    QLabel *Label1 = nullptr; // "用 户："
    QLabel *Label2 = nullptr; // "密 码："
    QLabel *Label3 = nullptr; // " V1.2"
    QLabel *Label4 = nullptr; // "标准版"
    QLineEdit *UID = nullptr;
    ui::LookupButton *SUID = nullptr;
    QLineEdit *upass = nullptr;
    QPushButton *dlbtn = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

  public Q_SLOTS:
    // Loads the user list once; the candidate is then the first user of the table.
    void FormActivate();
    // Picking the name at index makes that user the candidate and copies the name into UID.
    void SUIDClick(int index);
    // Enter moves on: UID to upass, upass to dlbtn (without pressing it). True when handled.
    bool UIDKeyPress(QKeyEvent *event);
    bool upassKeyPress(QKeyEvent *event);
    void dlbtnClick();
    void BitBtn2Click();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    Users &m_users;
    QList<UserRow> m_rows;
    bool m_opened = false;
    std::optional<QVariant> m_picked;
    data::Session m_session;
};

} // namespace velmora::app
