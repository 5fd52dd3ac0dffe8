/*
 * Reads and writes the rows of usertable and decides who may log in or change them. Reads with the
 * full column list pass through readStored, which yields a Stored including the password; the
 * public listings reduce that to whether a password exists. login checks one candidate row, found
 * by key or taken as the first in table order. save works in two phases: it checks the whole batch
 * against a snapshot of the table, then writes it in one transaction.
 */
#include "app/Users.h"

#include "core/PasswordHash.h"
#include "core/TextWidth.h"
#include "core/Texts.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SqlText.h"

#include <QHash>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

using data::SqlText;

namespace {

// Names match at login trimmed and upper-cased, so two names equal that way are one name.
QString nameKey(const QString &name)
{
    // For example, " Anna " and "anna" both give "ANNA".
    return name.trimmed().toUpper();
}

} // namespace

// Internal form of a row, with the password value itself. An invalid password variant means the
// column was Null, which passwordMatches treats differently from empty text.
struct Users::Stored {
    QVariant key;
    QString name;
    QString role;
    QString title;
    QVariant password;
    bool noNotice = false;
};

namespace {

// rid is the row key the schema adds; it also keeps the table's order.
const QString kColumns = uR"(select "用户", "密码", "职务", "权限", "提示", rid from usertable)"_s;
const QString kTableOrder = u"order by rid"_s;

// A template because Stored is private to Users: a free function cannot name it, but the member
// functions can pass it in. The indexes follow the order of kColumns, so a change there must be
// made here too.
template <typename S> S readStored(const QSqlQuery &q)
{
    S s;
    s.name = q.value(0).toString();
    s.key = q.value(5).toLongLong();
    s.password = q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toString());
    s.title = q.value(2).toString();
    s.role = q.value(3).toString();
    s.noNotice = q.value(4).toBool();
    return s;
}

} // namespace

Users::Users(data::Database &db) : m_db(db) {}

QList<UserRow> Users::all() const
{
    QSqlQuery q = m_db.exec(SqlText(kColumns).add(kTableOrder));
    QList<UserRow> rows;
    while (q.next()) {
        const auto s = readStored<Stored>(q);
        // UserRow is filled by position, with title before role.
        rows.append({s.key, s.name, s.title, s.role, !s.password.isNull(), s.noNotice});
    }
    return rows;
}

std::optional<Users::Stored> Users::first() const
{
    QSqlQuery q = m_db.exec(SqlText(kColumns).add(kTableOrder));
    if (!q.next())
        return std::nullopt;
    return readStored<Stored>(q);
}

// Gives nullopt when the row is gone, for instance when a user was deleted after the pick list was
// loaded; login then refuses.
std::optional<Users::Stored> Users::find(const QVariant &key) const
{
    SqlText sql(kColumns);
    sql.add(u"where rid=:rid"_s).bind(u"rid"_s, key.toLongLong());
    QSqlQuery q = m_db.exec(sql);
    if (!q.next())
        return std::nullopt;
    return readStored<Stored>(q);
}

bool Users::passwordMatches(const QVariant &stored, const QString &typed)
{
    // The entry is compared untrimmed here, so a single space fails against Null, though it passes
    // against stored empty text below.
    if (!stored.isValid() || stored.isNull())
        return typed.isEmpty();
    const QString value = stored.toString();
    // save trims a typed password before hashing it, so the entry has to be trimmed the same way
    // to match.
    const QString entry = typed.trimmed();
    if (value.isEmpty())
        return entry.isEmpty();
    return core::verifyPassword(value, entry);
}

data::Session Users::login(const QString &typedName, const QString &typedPassword,
                           const std::optional<QVariant> &pickedKey) const
{
    if (typedName.isEmpty())
        throw LoginRefused(LoginRefused::Field::Name, u"请先选择或者输入用户ID!"_s);
    // With Anna first in the table, Bob second and nothing picked, typing Bob's name and password
    // is refused, because the candidate is Anna.
    const std::optional<Stored> candidate = pickedKey ? find(*pickedKey) : first();
    // A wrong name and a wrong password give the same answer, so nothing tells which one exists.
    if (!candidate || nameKey(typedName) != nameKey(candidate->name) ||
        !passwordMatches(candidate->password, typedPassword))
        throw LoginRefused(LoginRefused::Field::Password, u"密码不正确,请重新输入!"_s);
    data::Session session;
    // loginName keeps the text as typed, while userName takes the stored spelling, which the exact
    // name comparisons in this class need.
    session.loginName = typedName;
    session.userName = candidate->name;
    session.role = candidate->role;
    return session;
}

QList<UserRow> Users::list(const data::Session &session, const QString &ownName) const
{
    SqlText sql(kColumns);
    // A session without the manager role is limited in the query itself, by exact match on the
    // stored name.
    if (!session.isManager())
        sql.add(uR"(where "用户"=:uname)"_s).bind(u"uname"_s, ownName);
    sql.add(u"order by "_s + m_db.dialect().byName(uR"("用户")"_s) + uR"(,"权限")"_s);
    QSqlQuery q = m_db.exec(sql);
    QList<UserRow> rows;
    while (q.next()) {
        const auto s = readStored<Stored>(q);
        rows.append({s.key, s.name, s.title, s.role, !s.password.isNull(), s.noNotice});
    }
    return rows;
}

void Users::save(const data::Session &session, const QString &ownName, const QList<UserChange> &changes)
{
    if (changes.isEmpty())
        return;

    // Validate the whole batch before writing anything.
    QHash<qint64, Stored> stored;
    {
        // Loads the whole table, not just the changed rows, because the duplicate check needs
        // every name. The inner scope ends the query before the transaction starts.
        QSqlQuery q = m_db.exec(SqlText(kColumns));
        while (q.next()) {
            const auto s = readStored<Stored>(q);
            stored.insert(s.key.toLongLong(), s);
        }
    }
    auto isNew = [](const UserChange &c) { return !c.key.isValid() || c.key.isNull(); };
    // Starts with the current names and is overwritten by the batch, so duplicates are judged on
    // the end state: two users swapping names pass, although the first update alone would clash.
    QHash<qint64, QString> finalNames; // every stored row's name after saving
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        finalNames.insert(it.key(), it->name);
    QStringList added;
    for (const UserChange &c : changes) {
        // The 0 for a new user is only a filler; each use of key below is guarded by isNew.
        const qint64 key = isNew(c) ? 0 : c.key.toLongLong();
        if (!isNew(c) && !stored.contains(key))
            throw core::UserError(u"用户“%1”已被删除,请关闭窗口后重新打开!"_s.arg(c.name.trimmed()));
        // Compares the stored name, not the new one, so users can rename their own record.
        if (!session.isManager() && (isNew(c) || stored.value(key).name != ownName))
            throw core::UserError(core::texts::noRight());
        if (c.name.trimmed().isEmpty())
            throw core::UserError(u"用户名不能为空,请输入用户名!"_s);
        core::checkWidth(u"用户"_s, data::Schema::textWidth(u"usertable"_s, u"用户"_s), c.name);
        // The title is checked only for managers, because for others the stored title is written
        // back and the submitted one is dropped.
        if (session.isManager())
            core::checkWidth(u"职务"_s, data::Schema::textWidth(u"usertable"_s, u"职务"_s), c.title);
        if (isNew(c))
            added << c.name;
        else
            finalNames.insert(key, c.name);
    }
    const QStringList allFinal = finalNames.values() + added;
    for (const UserChange &c : changes) {
        const QString k = nameKey(c.name);
        // The count includes the changed name itself, so 1 is normal. Adding " anna " beside a
        // stored "Anna" gives 2 and is refused. Duplicates between untouched rows do not block the
        // save.
        const auto same = std::count_if(allFinal.cbegin(), allFinal.cend(),
                                        [&](const QString &n) { return nameKey(n) == k; });
        if (same > 1)
            throw core::UserError(u"用户“%1”已存在,请换一个用户名!"_s.arg(c.name.trimmed()));
    }

    // Checks that refuse the batch come before this point. An exception from a statement below
    // leaves the loop before commit() is reached.
    data::Database::Transaction tx(m_db);
    for (const UserChange &c : changes) {
        // This Null stands for a cleared password, for a new user without a typed one, and for a
        // kept password that was already Null.
        QVariant password{QMetaType::fromType<QString>()}; // Null: no password
        if (c.password == UserChange::Password::Set) {
            password = core::hashPassword(c.typedPassword.trimmed());
        } else if (c.password == UserChange::Password::Keep && !isNew(c)) {
            // Taken from the snapshot, since a UserChange carries no stored password. An existing
            // hash is written back unchanged; hashing it again would make the password unusable.
            const QVariant old = stored.value(c.key.toLongLong()).password;
            // A value stored before hashing is hashed now that its record is saved.
            if (!old.isNull())
                password =
                    core::isPasswordHash(old.toString()) ? old : QVariant(core::hashPassword(old.toString()));
        }

        if (isNew(c)) {
            SqlText sql(uR"(insert into usertable ("用户", "密码", "职务", "权限", "提示"))"_s);
            sql.add(u"values (:uname, :pass, :title, :role, :notice)"_s)
                .bind(u"uname"_s, c.name)
                .bind(u"pass"_s, password)
                .bind(u"title"_s, c.title)
                .bind(u"role"_s, c.role)
                .bind(u"notice"_s, m_db.dialect().boolValue(false));
            m_db.exec(sql);
            continue;
        }
        // Job title and role are the manager's to change; others keep theirs.
        const Stored &old = stored[c.key.toLongLong()];
        // The notice flag is not in the update, so saving a record leaves the user's choice alone.
        SqlText sql(uR"(update usertable set "用户"=:uname, "密码"=:pass, "职务"=:title, "权限"=:role)"_s);
        sql.add(u"where rid=:rid"_s)
            .bind(u"uname"_s, c.name)
            .bind(u"pass"_s, password)
            .bind(u"title"_s, session.isManager() ? c.title : old.title)
            .bind(u"role"_s, session.isManager() ? c.role : old.role)
            .bind(u"rid"_s, c.key.toLongLong());
        m_db.exec(sql);
    }
    tx.commit();
}

void Users::remove(const data::Session &session, const QVariant &key)
{
    if (!session.isManager())
        throw core::UserError(core::texts::noRight());
    // Deleting a key that no longer exists matches no row and changes nothing.
    SqlText sql(u"delete from usertable where rid=:rid"_s);
    sql.bind(u"rid"_s, key.toLongLong());
    m_db.exec(sql);
}

bool Users::noNotice(const QString &userName) const
{
    // Matches the name exactly, without trimming or upper-casing, so callers must pass the stored
    // name and not the typed one.
    SqlText sql(uR"(select "提示" from usertable where "用户"=:uname)"_s);
    sql.bind(u"uname"_s, userName);
    return m_db.scalar(sql).toBool();
}

void Users::setNoNotice(const QString &userName, bool value)
{
    SqlText sql(uR"(update usertable set "提示"=:notice where "用户"=:uname)"_s);
    // The dialect supplies the boolean in the form its database expects, as in the insert of a new
    // user.
    sql.bind(u"notice"_s, m_db.dialect().boolValue(value)).bind(u"uname"_s, userName);
    m_db.exec(sql);
}

} // namespace velmora::app
