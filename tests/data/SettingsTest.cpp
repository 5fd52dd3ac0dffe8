// Where the database is: connection texts and velmora.ini.
#include "data/DbError.h"
#include "data/DbSettings.h"
#include "data/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using velmora::data::DbError;
using velmora::data::DbSettings;
using velmora::data::IniFile;
using Driver = velmora::data::DbSettings::Driver;

namespace {

TEST(SettingsTest, ConnectionTexts)
{
    struct Case {
        QString text;
        Driver driver;
        QString path, host;
        int port;
        QString database, user, options;
    };
    const QList<Case> cases = {
        {u"sqlite:/srv/shop/trfp.db"_s, Driver::Sqlite, u"/srv/shop/trfp.db"_s, {}, 5432, {}, {}, {}},
        {u"sqlite:///srv/shop/trfp.db"_s, Driver::Sqlite, u"/srv/shop/trfp.db"_s, {}, 5432, {}, {}, {}},
        {u"/srv/共享/trfp.db"_s, Driver::Sqlite, u"/srv/共享/trfp.db"_s, {}, 5432, {}, {}, {}},
        {u"postgres://velmora@192.168.1.10:5433/shop"_s,
         Driver::Postgres,
         {},
         u"192.168.1.10"_s,
         5433,
         u"shop"_s,
         u"velmora"_s,
         {}},
        {u"postgresql://db.local/shop"_s, Driver::Postgres, {}, u"db.local"_s, 5432, u"shop"_s, {}, {}},
        {u"host=127.0.0.1 port=55432 dbname=velmora_test user=postgres"_s,
         Driver::Postgres,
         {},
         u"127.0.0.1"_s,
         55432,
         u"velmora_test"_s,
         u"postgres"_s,
         {}},
        {u" host = 'my host'  dbname='shop \\'a\\'' sslmode=require connect_timeout=3 "_s,
         Driver::Postgres,
         {},
         u"my host"_s,
         5432,
         u"shop 'a'"_s,
         {},
         u"sslmode=require;connect_timeout=3"_s},
        {u"service=shop options='-c statement_timeout=5000'"_s,
         Driver::Postgres,
         {},
         {},
         5432,
         {},
         {},
         u"service=shop;options='-c statement_timeout=5000'"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const DbSettings s = DbSettings::fromConnectionString(c.text);
        EXPECT_EQ(s.driver, c.driver);
        EXPECT_EQ(s.path, c.path);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.databaseName, c.database);
        EXPECT_EQ(s.user, c.user);
        EXPECT_EQ(s.options, c.options);
    }
}

TEST(SettingsTest, MalformedTextsAndPasswordsAreRefused)
{
    const QStringList bad = {
        u""_s,
        u"   "_s,
        u"sqlite:"_s,
        u"postgres://velmora:secret@host/shop"_s, // a password never goes into our settings
        u"host=h dbname=shop password=secret"_s,
        u"host=h port=abc dbname=shop"_s,
        u"host=h port=70000 dbname=shop"_s,
        u"host=h dbname"_s,
        u"host='h dbname=shop"_s,
        u"postgres://host/"_s,
        u"host=h dbname=shop colour=blue"_s,
    };
    for (const QString &text : bad)
        EXPECT_THROW(DbSettings::fromConnectionString(text), DbError) << text.toStdString();
}

class IniTest : public ::testing::Test {
  protected:
    void writeIni(const QByteArray &content)
    {
        QFile f(QDir(m_home.path()).filePath(u"velmora.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir m_home;
};

TEST_F(IniTest, WithoutIniTheDatabaseIsTrfpDbInTheHomeFolder)
{
    const DbSettings s = velmora::data::loadDbSettings(m_home.path());
    EXPECT_EQ(s.driver, Driver::Sqlite);
    EXPECT_EQ(s.path, QDir(m_home.path()).filePath(u"trfp.db"_s));
    EXPECT_TRUE(s.createIfMissing);
}

TEST_F(IniTest, SqlitePathIsTakenFromTheHomeFolder)
{
    writeIni("[database]\ndriver=sqlite\npath=data/店铺.db\n");
    const DbSettings s = velmora::data::loadDbSettings(m_home.path());
    EXPECT_EQ(s.path, QDir(m_home.path()).filePath(u"data/店铺.db"_s));
}

TEST_F(IniTest, PostgresServer)
{
    writeIni("[database]\ndriver=postgres\nhost=192.168.1.10\nport=5433\ndatabase=velmora\nuser=shop\n");
    const DbSettings s = velmora::data::loadDbSettings(m_home.path());
    EXPECT_EQ(s.driver, Driver::Postgres);
    EXPECT_EQ(s.host, u"192.168.1.10"_s);
    EXPECT_EQ(s.port, 5433);
    EXPECT_EQ(s.databaseName, u"velmora"_s);
    EXPECT_EQ(s.user, u"shop"_s);
    EXPECT_TRUE(s.path.isEmpty());
}

TEST_F(IniTest, BadSettingsAreRefused)
{
    const QList<QByteArray> bad = {
        "[database]\ndriver=access\n",
        "[database]\ndriver=postgres\nhost=h\n", // no database name
        "[database]\ndriver=postgres\nhost=h\ndatabase=d\nport=x\n",
        "[database]\ndriver=postgres\nhost=h\ndatabase=d\npassword=secret\n",
    };
    for (const QByteArray &ini : bad) {
        writeIni(ini);
        EXPECT_THROW(velmora::data::loadDbSettings(m_home.path()), DbError) << ini.toStdString();
    }
}

TEST_F(IniTest, PasswordsInAnySpellingAreRefused)
{
    const QList<QByteArray> smuggled = {
        "options=password=secret\n",
        "options=\"sslmode=require;password=secret\"\n",
        "options=\"sslmode=require PassWord = secret\"\n",
        "Password=secret\n",
        "PASSWORD=secret\n",
        "passwd=secret\n",
    };
    for (const QByteArray &line : smuggled) {
        writeIni("[database]\ndriver=postgres\nhost=h\ndatabase=d\n" + line);
        try {
            velmora::data::loadDbSettings(m_home.path());
            ADD_FAILURE() << "accepted: " << line.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(u"不能写密码"_s)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(u"secret"_s));
        }
    }
    for (const QString &text : {u"host=h dbname=d Password=secret"_s,
                                u"host=h dbname=d options='password=secret'"_s, u"password=secret host"_s})
        try {
            DbSettings::fromConnectionString(text);
            ADD_FAILURE() << "accepted: " << text.toStdString();
        } catch (const DbError &e) {
            EXPECT_FALSE(e.message().contains(u"secret"_s)) << e.message().toStdString();
        }
}

// A file that cannot be read never turns into a new, empty local shop.
TEST_F(IniTest, UnreadableIniIsRefusedNamingTheFile)
{
    const QString text = u"[database]\ndriver=postgres\nhost=192.168.1.10\ndatabase=velmora\n"_s;
    QByteArray utf16("\xff\xfe");
    utf16 += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage += char((i * 131) % 256);
    for (const QByteArray &content : {utf16, garbage, QByteArray("[database]\npath=\xc0\xaf.db\n")}) {
        writeIni(content);
        try {
            velmora::data::loadDbSettings(m_home.path());
            ADD_FAILURE() << "read";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(
                QDir::toNativeSeparators(QDir(m_home.path()).filePath(u"velmora.ini"_s))))
                << e.message().toStdString();
        }
    }
    // UTF-8 with a byte order mark, as Notepad saves it, is read.
    writeIni("\xef\xbb\xbf[database]\npath=店.db\n");
    EXPECT_EQ(velmora::data::loadDbSettings(m_home.path()).path, QDir(m_home.path()).filePath(u"店.db"_s));
}

// The documented values are read whole: options are separated by ';', which an ini reader would
// take for a comment and so drop the rest (TLS among it) without a word.
TEST_F(IniTest, ValuesAreReadWholeAndOptionsExactly)
{
    writeIni("[database]\ndriver=postgres\nhost=h\ndatabase=d\n"
             "options=connect_timeout=5;sslmode=require\n"
             "; a comment line\n# another\n");
    EXPECT_EQ(velmora::data::loadDbSettings(m_home.path()).options, u"connect_timeout=5;sslmode=require"_s);

    const IniFile ini = IniFile::parse(u"[backup]\nauto=false ; 自动备份关掉\nfolder=/media/u;盘\n"
                                       u"[x]\nname=\"  空格  \"\n"_s);
    EXPECT_FALSE(ini.flag(u"backup"_s, u"auto"_s, true));
    EXPECT_EQ(ini.value(u"backup"_s, u"folder"_s), u"/media/u;盘"_s);
    EXPECT_EQ(ini.value(u"x"_s, u"name"_s), u"  空格  "_s);

    for (const QByteArray &options : {QByteArray("sslmode=require;nonsense"), QByteArray("sslmode"),
                                      QByteArray("sslmode=require;colour=blue"), QByteArray("sslmode=")}) {
        writeIni("[database]\ndriver=postgres\nhost=h\ndatabase=d\noptions=" + options + "\n");
        try {
            velmora::data::loadDbSettings(m_home.path());
            ADD_FAILURE() << "accepted: " << options.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(u"options"_s)) << e.message().toStdString();
        }
    }
}

TEST_F(IniTest, APasswordInAnyKeyIsRefusedAndNeverRepeated)
{
    for (const QByteArray &line : {QByteArray("database=vm1 password=secret\n"),
                                   QByteArray("database=d\nhost=postgres://shop:secret@10.0.0.1\n"),
                                   QByteArray("database=d\nuser=shop password=secret\n")}) {
        writeIni("[database]\ndriver=postgres\nhost=h\n" + line);
        try {
            velmora::data::loadDbSettings(m_home.path());
            ADD_FAILURE() << "accepted: " << line.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(u"不能写密码"_s)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(u"secret"_s));
        }
    }
}

// A settings file that is a device or a pipe is refused at once, never read without end.
TEST_F(IniTest, ASpecialFileInPlaceOfTheSettingsIsRefusedAtOnce)
{
    const QString ini = QDir(m_home.path()).filePath(u"velmora.ini"_s);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, ini));
    EXPECT_THROW(velmora::data::loadDbSettings(m_home.path()), DbError);
    QFile::remove(ini);
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    try {
        velmora::data::loadDbSettings(m_home.path());
        ADD_FAILURE() << "a FIFO was read";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(ini))) << e.message().toStdString();
    }
    QFile::remove(ini);
    writeIni(QByteArray(2 * 1024 * 1024, ';'));
    EXPECT_THROW(velmora::data::loadDbSettings(m_home.path()), DbError);
}

} // namespace
