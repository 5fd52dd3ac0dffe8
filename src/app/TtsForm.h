#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmora::app {

class Users;

// The notice window shown after login: a message and the user's choice not to
// see it again ("下次不再提示", the flag 提示 of the logged-in user).
class TtsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TtsForm(Users &users, QWidget *parent = nullptr);

    // The user whose flag the check box shows and writes (stored 用户).
    void setUser(const QString &userName);
    // True when the user has not asked to skip the notice.
    bool wanted() const;

    QLabel *Label1 = nullptr;
    QCheckBox *DBCheckBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

  public Q_SLOTS:
    // Writes the flag and closes.
    void BitBtn1Click();

  private:
    Users &m_users;
    QString m_userName;
};

} // namespace velmora::app
