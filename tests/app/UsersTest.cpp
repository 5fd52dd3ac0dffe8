// The user table service: the login check, and the changes of user maintenance
// (hashing, removing and keeping passwords, names, rights).
#include "app/Users.h"
#include "Printers.h"
#include "core/PasswordHash.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using velmora::app::LoginRefused;
using velmora::app::UserChange;
using velmora::app::UserRow;
using velmora::app::Users;
using velmora::data::SqlText;
using velmora::test::sessionFor;

namespace {

// One row to put into the table. The password has three cases the login tells apart: Null, empty
// text, and text that is either a hash or a plain value.
struct StoredUser {
    QString name;
    QVariant password; // invalid = Null
    QString role;
};

// Works on the seeded user table of DbTest or on rows set by the test. The helpers read passwords
// straight from the table, past the service under test, and look up keys and names through the
// service.
class UsersTest : public velmora::test::DbTest {
  protected:
    // Replaces the table's rows, in this order.
    void setUsers(const QList<StoredUser> &users)
    {
        // The seeded users go first, so the first row given becomes the first user of the login
        // list.
        db().exec(SqlText(u"delete from usertable"_s));
        for (const StoredUser &u : users) {
            SqlText sql(uR"(insert into usertable ("用户", "密码", "职务", "权限", "提示"))"_s);
            // An invalid QVariant is bound as a Null of type QString, while a valid empty text
            // goes in as empty text. LoginCases needs both: A has Null, E has "".
            sql.add(u"values (:n, :p, '', :r, :t)"_s)
                .bind(u"n"_s, u.name)
                .bind(u"p"_s, u.password.isValid() ? u.password : QVariant(QMetaType::fromType<QString>()))
                .bind(u"r"_s, u.role)
                .bind(u"t"_s, db().dialect().boolValue(false));
            db().exec(sql);
        }
    }
    QVariant storedPassword(const QString &name)
    {
        SqlText sql(uR"(select "密码" from usertable where "用户"=:n)"_s);
        return db().scalar(sql.bind(u"n"_s, name));
    }
    // Finds the key a pick in the login list would give. The name must match the stored one
    // exactly, trailing blanks included. An unknown name fails the test and yields an invalid key,
    // but the test runs on.
    QVariant keyOf(const QString &name)
    {
        for (const UserRow &r : Users(db()).all())
            if (r.name == name)
                return r.key;
        ADD_FAILURE() << "no user " << name.toStdString();
        return {};
    }
    // The names a session may see, in the order list() gives them; `own` is the user's own stored
    // name.
    QStringList names(const velmora::data::Session &s, const QString &own)
    {
        QStringList out;
        for (const UserRow &r : Users(db()).list(s, own))
            out << r.name;
        return out;
    }
};

} // namespace

// Shows both ways to the candidate: with nothing picked it is the first user, A; with a key it is
// the picked row, B. The typed name only has to match the candidate, in either letter case.
TEST_F(UsersTest, SeededUsersLogInWithoutPassword)
{
    Users users(db());
    const auto a = users.login(u"A"_s, QString(), std::nullopt);
    EXPECT_EQ(a.role, u"管理"_s);
    const auto b = users.login(u"b"_s, QString(), keyOf(u"B"_s));
    EXPECT_EQ(b.userName, u"B"_s);
    EXPECT_EQ(b.loginName, u"b"_s);
    EXPECT_EQ(b.role, u"操作"_s);
}

// Walks the login rules over five stored users. A login first settles the candidate, by pick or by
// table order, then compares the typed name and password with that one row; no other row is
// searched for the name.
TEST_F(UsersTest, LoginCases)
{
    // The rows cover a name with a trailing blank, Null passwords, a hash, a plain value and an
    // empty text. A must stay first, because the cases without a pick rely on it as the candidate.
    setUsers({
        {u"A "_s, {}, u"管理"_s},
        {u"B"_s, {}, u"操作"_s},
        {u"C"_s, velmora::core::hashPassword(u"secret"_s), u"财务"_s},
        {u"D"_s, u"plain1"_s, QString()},
        {u"E"_s, u""_s, u"操作"_s},
    });
    const QString wrong = u"密码不正确,请重新输入!"_s;
    struct Case {
        const char *what;
        QString name, password;
        QString picked; // empty: nothing picked, the first user is the candidate
        QString error;  // empty: logs in
    };
    // Blanks count differently by stored value: against Null a single blank is refused, against
    // empty text "   " logs in, and against a hash or a plain value surrounding blanks are
    // dropped, so "  secret  " passes as "secret".
    const Case cases[] = {
        {"stored 'A ' matches typed lower-case a", u"a"_s, QString(), {}, {}},
        {"blanks around the typed name", u"  a "_s, QString(), {}, {}},
        {"no password: a single blank is refused", u"a"_s, u" "_s, {}, wrong},
        {"no password: any text is refused", u"a"_s, u"x"_s, {}, wrong},
        {"typed other existing name is not the candidate", u"B"_s, QString(), {}, wrong},
        {"picked name becomes the candidate", u"B"_s, QString(), u"B"_s, {}},
        {"typed name must be the picked one", u"a"_s, QString(), u"B"_s, wrong},
        {"hashed password", u"C"_s, u"secret"_s, u"C"_s, {}},
        {"hashed password with surrounding blanks", u"c"_s, u"  secret  "_s, u"C"_s, {}},
        {"hashed password, wrong case", u"C"_s, u"Secret"_s, u"C"_s, wrong},
        {"hashed password, empty box", u"C"_s, QString(), u"C"_s, wrong},
        {"plain stored value", u"D"_s, u"plain1"_s, u"D"_s, {}},
        {"plain stored value, typed with blanks", u"D"_s, u" plain1 "_s, u"D"_s, {}},
        {"plain stored value, wrong", u"D"_s, u"plain2"_s, u"D"_s, wrong},
        {"stored empty text, empty box", u"E"_s, QString(), u"E"_s, {}},
        {"stored empty text, blank-only box", u"E"_s, u"   "_s, u"E"_s, {}},
        {"stored empty text, text typed", u"E"_s, u"x"_s, u"E"_s, wrong},
        {"empty name box", QString(), QString(), {}, u"请先选择或者输入用户ID!"_s},
        {"blank name box is a name, and not the candidate's", u" "_s, QString(), {}, wrong},
    };
    Users users(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional means nothing was picked, which differs from a picked key that matches
        // no user.
        std::optional<QVariant> picked;
        if (!c.picked.isEmpty())
            picked = keyOf(c.picked);
        try {
            const auto s = users.login(c.name, c.password, picked);
            EXPECT_TRUE(c.error.isEmpty()) << "logged in";
            EXPECT_EQ(s.loginName, c.name);
        } catch (const LoginRefused &e) {
            EXPECT_EQ(e.message(), c.error);
            EXPECT_EQ(e.caption(), u"信息"_s);
            // The field tells the window where to put the user back. Only an empty name box points
            // to the name; a wrong name, even " ", is reported as a wrong password and points
            // there.
            EXPECT_EQ(e.field(),
                      c.name.isEmpty() ? LoginRefused::Field::Name : LoginRefused::Field::Password);
        }
    }
    // The session keeps the stored name and role, the login name as typed.
    const auto s = users.login(u" a"_s, QString(), std::nullopt);
    // Typed " a", stored "A ": both reduce to the same name for the comparison, yet the session
    // carries each text with its own blank and letter case.
    EXPECT_EQ(s.loginName, u" a"_s);
    EXPECT_EQ(s.userName, u"A "_s);
    EXPECT_EQ(s.role, u"管理"_s);
}

// With no rows there is no first user to serve as the candidate, and the login must end in a
// refusal rather than an access to a missing row.
TEST_F(UsersTest, EmptyTableRefusesEveryLogin)
{
    setUsers({});
    EXPECT_THROW(Users(db()).login(u"A"_s, QString(), std::nullopt), LoginRefused);
}

// Inserted as C, A, B: a manager gets the three sorted by name, any other role, the empty one
// included, gets just its own row.
TEST_F(UsersTest, ListByRole)
{
    setUsers({{u"C"_s, {}, u"财务"_s}, {u"A"_s, {}, u"管理"_s}, {u"B"_s, {}, QString()}});
    EXPECT_EQ(names(sessionFor(u"管理"_s), u"A"_s), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(names(sessionFor(u"财务"_s, u"C"_s), u"C"_s), QStringList{u"C"_s});
    EXPECT_EQ(names(sessionFor(QString(), u"B"_s), u"B"_s), QStringList{u"B"_s});
    // The table's order for the login list: as inserted.
    QStringList all;
    for (const UserRow &r : Users(db()).all())
        all << r.name;
    EXPECT_EQ(all, (QStringList{u"C"_s, u"A"_s, u"B"_s}));
}

// One save carries the three password actions at once, plus a new user, so that a mix-up between
// the records of one list would show.
TEST_F(UsersTest, SavingPasswords)
{
    setUsers({
        {u"A"_s, {}, u"管理"_s},
        {u"Keep"_s, velmora::core::hashPassword(u"k"_s), u"操作"_s},
        {u"Plain"_s, u"old"_s, u"操作"_s},
        {u"Clear"_s, velmora::core::hashPassword(u"c"_s), u"操作"_s},
    });
    // Taken before the save, because Keep has to leave the very same stored text; a fresh hash of
    // the same password would not do.
    const QVariant keepHash = storedPassword(u"Keep"_s);
    Users users(db());
    // Builds a change to an existing row with its name kept. The key is what ties the change to
    // its row; the role is 操作 throughout, as only the passwords matter here.
    auto change = [&](const QString &name, UserChange::Password p, const QString &typed = {}) {
        UserChange c;
        c.key = keyOf(name);
        c.name = name;
        c.role = u"操作"_s;
        c.password = p;
        c.typedPassword = typed;
        return c;
    };
    // No key is set, which makes this change a new user.
    UserChange added;
    added.name = u"New"_s;
    added.role = u"财务"_s;
    added.password = UserChange::Password::Set;
    added.typedPassword = u"  new pass "_s;
    users.save(sessionFor(u"管理"_s), u"A"_s,
               {change(u"A"_s, UserChange::Password::Set, u" top "_s),
                change(u"Keep"_s, UserChange::Password::Keep), change(u"Plain"_s, UserChange::Password::Keep),
                change(u"Clear"_s, UserChange::Password::Clear), added});

    const QString a = storedPassword(u"A"_s).toString();
    EXPECT_TRUE(velmora::core::isPasswordHash(a));
    // " top " was typed and "top" verifies: blanks around a password are cut before it is hashed,
    // as the login cuts them too.
    EXPECT_TRUE(velmora::core::verifyPassword(a, u"top"_s));
    EXPECT_EQ(storedPassword(u"Keep"_s), keepHash);
    // A plain value stored before is hashed when its record is saved, and still logs in.
    const QString plain = storedPassword(u"Plain"_s).toString();
    EXPECT_TRUE(velmora::core::isPasswordHash(plain));
    EXPECT_NO_THROW(users.login(u"Plain"_s, u"old"_s, keyOf(u"Plain"_s)));
    // Clearing stores Null, not the hash of an empty text, so the login that follows needs an
    // empty box.
    EXPECT_TRUE(storedPassword(u"Clear"_s).isNull());
    EXPECT_NO_THROW(users.login(u"Clear"_s, QString(), keyOf(u"Clear"_s)));
    // "  new pass " was saved: the outer blanks go, the inner one stays part of the password.
    EXPECT_NO_THROW(users.login(u"new"_s, u"new pass"_s, keyOf(u"New"_s)));
    EXPECT_EQ(Users(db()).login(u"new"_s, u"new pass"_s, keyOf(u"New"_s)).role, u"财务"_s);
}

// Each list starts with a valid rename of A to Boss and ends with a bad change. If the save wrote
// record by record without undoing, Boss would remain in the table.
TEST_F(UsersTest, RefusedSaveWritesNothing)
{
    setUsers({{u"A"_s, {}, u"管理"_s}, {u"B"_s, {}, u"操作"_s}});
    Users users(db());
    const auto manager = sessionFor(u"管理"_s);
    UserChange rename;
    rename.key = keyOf(u"A"_s);
    rename.name = u"Boss"_s;
    rename.role = u"管理"_s;
    UserChange clash;
    clash.name = u" b "_s; // the same name as B at login
    UserChange blank;
    blank.name = u"  "_s;
    UserChange longName;
    // 300 characters against a limit of 50; the title below has 51, just one over the limit.
    longName.name = QString(300, u'用');
    UserChange longTitle;
    longTitle.name = u"C"_s;
    longTitle.title = QString(51, u'x');
    struct Case {
        const char *what;
        QList<UserChange> changes;
        QString message;
    };
    const Case cases[] = {
        {"duplicate name", {rename, clash}, u"用户“b”已存在,请换一个用户名!"_s},
        {"empty name", {rename, blank}, u"用户名不能为空,请输入用户名!"_s},
        {"name longer than 用户", {rename, longName}, u"用户最多只能输入50个字符,现在是300个字符。"_s},
        {"title longer than 职务", {rename, longTitle}, u"职务最多只能输入50个字符,现在是51个字符。"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            users.save(manager, u"A"_s, c.changes);
            ADD_FAILURE() << "saved";
        } catch (const velmora::core::UserError &e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.caption(), u"信息"_s);
        }
        // Both old names must still be there after each refusal, which also gives the next case
        // the same start.
        EXPECT_EQ(names(manager, u"A"_s), (QStringList{u"A"_s, u"B"_s}));
    }
    // Swapping two names in one save is no duplicate.
    UserChange a;
    a.key = keyOf(u"A"_s);
    a.name = u"B"_s;
    a.role = u"管理"_s;
    UserChange b;
    b.key = keyOf(u"B"_s);
    b.name = u"A"_s;
    b.role = u"操作"_s;
    // Halfway through, both rows would carry the same name. The duplicate check therefore has to
    // judge the names as they stand after the whole list, where A and B are still distinct.
    users.save(manager, u"A"_s, {a, b});
    // The row that was A now answers to B and has kept 管理, so the names moved and not the rows.
    EXPECT_EQ(users.login(u"B"_s, QString(), std::nullopt).role, u"管理"_s);
}

// The limits hold in the service itself, whatever a window offers: foreign fields in the user's
// own record are dropped without an error, while changes to other records are refused.
TEST_F(UsersTest, OtherRolesChangeOnlyTheirOwnNameAndPassword)
{
    setUsers({{u"A"_s, {}, u"管理"_s}, {u"B"_s, {}, u"操作"_s}});
    Users users(db());
    const auto op = sessionFor(u"操作"_s, u"B"_s);
    UserChange own;
    own.key = keyOf(u"B"_s);
    own.name = u"Bee"_s;
    own.role = u"管理"_s; // not the operator's to change
    own.title = u"经理"_s;
    // One change mixes the allowed name with a role and a title. The save goes through, and only
    // the name Bee arrives.
    users.save(op, u"B"_s, {own});
    const auto rows = users.list(op, u"Bee"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().role, u"操作"_s);
    EXPECT_EQ(rows.first().title, QString());

    UserChange other;
    other.key = keyOf(u"A"_s);
    other.name = u"A"_s;
    UserChange added;
    added.name = u"Z"_s;
    // The first change names another user's key, the second has no key and would add a user. The
    // own name is now Bee, as the rename above took effect.
    for (const UserChange &c : {other, added})
        EXPECT_THROW(users.save(op, u"Bee"_s, {c}), velmora::core::UserError);
    EXPECT_THROW(users.remove(op, keyOf(u"A"_s)), velmora::core::UserError);
    EXPECT_EQ(names(sessionFor(u"管理"_s), u"A"_s), (QStringList{u"A"_s, u"Bee"_s}));
}

// The flag starts off and belongs to one user: setting it for A leaves B's untouched.
TEST_F(UsersTest, NoticeFlag)
{
    Users users(db());
    EXPECT_FALSE(users.noNotice(u"A"_s));
    users.setNoNotice(u"A"_s, true);
    EXPECT_TRUE(users.noNotice(u"A"_s));
    EXPECT_FALSE(users.noNotice(u"B"_s));
}
