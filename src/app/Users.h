#pragma once

#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velmora::data {
class Database;
}

namespace velmora::app {

// One row of the user table as the windows see it: the stored password never
// leaves the service, only whether there is one.
struct UserRow {
    QVariant key;  // identity of the stored row; pass it back to save() and remove()
    QString name;  // 用户
    QString title; // 职务
    QString role;  // 权限
    bool hasPassword = false;
    bool noNotice = false; // 提示: "下次不再提示"
};

// A pending change of the user maintenance window. An invalid key appends a user.
struct UserChange {
    enum class Password { Keep, Set, Clear };

    QVariant key;
    QString name;
    QString title;
    QString role;
    Password password = Password::Keep;
    QString typedPassword; // with Password::Set; trimmed before hashing
};

// A refused login. field says which box takes the focus.
class LoginRefused : public core::UserError {
  public:
    enum class Field { Name, Password };
    LoginRefused(Field field, const QString &message)
        : core::UserError(message, core::texts::info(), core::UserError::Icon::Warning), m_field(field)
    {
    }
    Field field() const { return m_field; }

  private:
    Field m_field;
};

// The user table: the login check, the listing and the changes of user
// maintenance, and the notice flag. All SQL on usertable lives here.
class Users {
  public:
    explicit Users(data::Database &db);

    // Every user in the table's order: the login's pick list and candidate.
    QList<UserRow> all() const;

    // The login check. The candidate is the row picked in the pick list (its key),
    // or the first user of the table when none was picked; typing a name never
    // changes the candidate. The typed name matches when trimmed and upper-cased
    // on both sides; the password rules are those of passwordMatches().
    // Throws LoginRefused ("请先选择或者输入用户ID!" for an empty name box, else
    // "密码不正确,请重新输入!").
    data::Session login(const QString &typedName, const QString &typedPassword,
                        const std::optional<QVariant> &pickedKey) const;

    // stored: the column value (Null = no password). A Null password is matched only
    // by an empty box (a blank counts); otherwise the trimmed entry is compared with
    // the stored hash, or with a stored plain value as plain text; a stored empty
    // text is matched by an empty or blank-only entry.
    static bool passwordMatches(const QVariant &stored, const QString &typed);

    // What user maintenance shows: every user for the role "管理" ordered by 用户,权限;
    // otherwise only the own record, ownName being the user's stored name.
    QList<UserRow> list(const data::Session &session, const QString &ownName) const;

    // Writes all pending changes in one transaction; nothing is written on refusal.
    // A typed password is stored as its hash, a cleared one as Null, a kept one as
    // it was (a plain stored value is rehashed). Only "管理" may append users or
    // change job titles and roles; other users change only their own name and password.
    // Throws core::UserError for an empty or duplicate name or a refused right.
    void save(const data::Session &session, const QString &ownName, const QList<UserChange> &changes);

    // Deletes at once. Only "管理" may delete.
    void remove(const data::Session &session, const QVariant &key);

    // The notice flag 提示 of a user (by stored name).
    bool noNotice(const QString &userName) const;
    void setNoNotice(const QString &userName, bool value);

  private:
    struct Stored;
    std::optional<Stored> find(const QVariant &key) const;
    std::optional<Stored> first() const;

    data::Database &m_db;
};

} // namespace velmora::app
