/*
 * Checks creating password hashes and verifying an entry against a stored value, which is the
 * first argument. The stored value may be a hash or plain text, and isPasswordHash tells the two
 * apart.
 */
#include "core/PasswordHash.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

TEST(PasswordHash, HashRoundTrip)
{
    const QString hash = hashPassword(u"秘密pass1"_s);
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains(u"秘密pass1"_s));
    EXPECT_LT(hash.size(), 128); // fits a text column
    EXPECT_TRUE(verifyPassword(hash, u"秘密pass1"_s));
    EXPECT_FALSE(verifyPassword(hash, u"秘密pass2"_s));
    EXPECT_FALSE(verifyPassword(hash, u"秘密PASS1"_s));
    EXPECT_FALSE(verifyPassword(hash, QString()));
    // Salted: the same password never gives the same stored value twice.
    EXPECT_NE(hashPassword(u"秘密pass1"_s), hash);
}

TEST(PasswordHash, EmptyPasswordHash)
{
    // An empty password still yields a real hash, so it verifies like any other and does not let
    // other entries match.
    const QString hash = hashPassword(QString());
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_TRUE(verifyPassword(hash, QString()));
    EXPECT_FALSE(verifyPassword(hash, u"x"_s));
}

TEST(PasswordHash, PlainStoredValueFromAnOlderDatabase)
{
    // A stored value that is not a hash is compared as whole text, so neither a longer entry nor a
    // mere beginning of it matches.
    EXPECT_FALSE(isPasswordHash(u"1234"_s));
    EXPECT_TRUE(verifyPassword(u"1234"_s, u"1234"_s));
    EXPECT_FALSE(verifyPassword(u"1234"_s, u"12345"_s));
    EXPECT_FALSE(verifyPassword(u"1234"_s, u"123"_s));
    EXPECT_FALSE(verifyPassword(u"1234"_s, QString()));
    EXPECT_TRUE(verifyPassword(u"密码"_s, u"密码"_s));
    // A stored empty text is matched by an empty entry (the caller trims blanks away).
    EXPECT_TRUE(verifyPassword(QString(), QString()));
    EXPECT_FALSE(verifyPassword(QString(), u"a"_s));
}

TEST(PasswordHash, MalformedHashNeverMatches)
{
    // The $argon2id$ start marks the value as a hash even when the rest is unusable. It must not
    // fall back to the plain comparison, or typing the stored text itself would match.
    EXPECT_FALSE(verifyPassword(u"$argon2id$garbage"_s, u"$argon2id$garbage"_s));
    EXPECT_FALSE(verifyPassword(u"$argon2id$"_s + QString(200, u'a'), QString()));
}

} // namespace
