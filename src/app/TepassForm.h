#pragma once

#include "app/Users.h"
#include "data/Session.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::app {

// User maintenance: "管理" sees and edits every user, the others only their own
// name and password. Edits stay pending in the window until "&S保存" writes them
// all; "&D删除" deletes at once.
class TepassForm : public QDialog {
    Q_OBJECT
  public:
    explicit TepassForm(Users &users, QWidget *parent = nullptr);

    // Called at every successful login: the role decides what is shown and listed.
    void applySession(const data::Session &session);

    // True while edits wait for "&S保存".
    bool hasPendingChanges() const;

    QLabel *ulab = nullptr;
    QLineEdit *uedit = nullptr;
    QLabel *mmlab = nullptr;
    QLineEdit *DBEdit2 = nullptr;
    QLabel *zwlab = nullptr;
    QLineEdit *zwedit = nullptr;
    QLabel *qxlab = nullptr;
    QComboBox *qxedit = nullptr;
    QLabel *notelab = nullptr;
    ui::DataGrid *DBGridEh1 = nullptr;
    QPushButton *addbtn = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *delbtn = nullptr;
    QPushButton *BitBtn5 = nullptr;

  public Q_SLOTS:
    // Re-reads the users the role may see; pending edits are dropped.
    void FormShow();
    void addbtnClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void delbtnClick();
    void BitBtn5Click();

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    struct Entry {
        UserRow row;
        QString storedName; // the name as read, before any edit
        UserChange::Password password = UserChange::Password::Keep;
        QString typedPassword;
        bool dirty = false;
    };

    void reload(const QVariant &keepKey, const QString &keepName = {});
    void showEntries();
    void bindCurrent();
    Entry *current();
    void nameEdited(const QString &text);
    void passwordEdited(const QString &text);
    void titleEdited(const QString &text);
    void roleChosen(int index);
    void refreshGridRow(int row);

    Users &m_users;
    data::Session m_session;
    QString m_ownName; // the logged-in user's stored name, followed through renames
    QList<Entry> m_entries;
    int m_current = -1;
    bool m_binding = false;
};

} // namespace velmora::app
