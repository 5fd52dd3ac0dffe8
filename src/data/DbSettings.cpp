/*
 * Turns a connection text or the velmora.ini file into one DbSettings value and reports malformed
 * input as a DbError; nothing here connects. fromConnectionString sorts its text into an SQLite
 * path, a PostgreSQL URL or libpq key-value pairs, while loadDbSettings starts from the SQLite
 * default in the home folder and lets the ini file replace it. Both routes look for passwords, and
 * they share parsePort and one list of accepted libpq keys. Options from key-value text are
 * requoted by appendOption, whereas the ini options text is checked and then stored as typed.
 */
#include "data/DbSettings.h"

#include "data/DbError.h"
#include "data/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// A password in pass-through options ("sslmode=require;password=…", any spelling) goes to the
// server like one in its own key.
bool carriesPassword(const QString &options)
{
    // The word must stand at the start or follow a blank, a semicolon or a quote:
    // "sslmode=require;PWD = x" matches, "passfile=x" does not. Callers that hold only a key
    // append "=" to it to use the same test.
    static const QRegularExpression key(u"(^|[\\s;'])\\s*(password|passwd|pwd)\\s*="_s,
                                        QRegularExpression::CaseInsensitiveOption);
    return key.match(options).hasMatch();
}

DbError passwordRefused();

DbError malformed(const QString &text, const QString &why)
{
    // The text is shown in the message: never one that holds a password.
    if (carriesPassword(text))
        return passwordRefused();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the quoted text is
    // not replaced by the reason.
    return DbError(u"数据库连接设置“%1”不正确：%2"_s.arg(text, why));
}

DbError passwordRefused()
{
    return DbError(
        u"数据库连接设置中不能写密码。请把PostgreSQL的密码放在libpq的密码文件（~/.pgpass）或服务文件中。"_s);
}

// Accepts 1 to 65535 with blanks around it; an empty value, "0" or "5432x" throws. `text` is only
// what the message quotes: the connection text or the path of the ini file.
int parsePort(const QString &text, const QString &value)
{
    bool ok = false;
    const int port = value.trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw malformed(text, u"端口“%1”不是有效的端口号"_s.arg(value));
    return port;
}

// libpq key-value text: key = value pairs separated by blanks; a value may be single-quoted
// with backslash escapes.
QList<std::pair<QString, QString>> parseKeyValues(const QString &text)
{
    // Pairs keep the order of the text, and a repeated key is kept twice; in fromKeyValues the
    // later host, port, dbname or user then wins.
    QList<std::pair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        // The key ends at a blank or "=", so "host = db" reads like "host=db". A word with no "="
        // after it, or an "=" with no key before it, is malformed.
        const qsizetype keyStart = i;
        while (i < n && text.at(i) != u'=' && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        skipSpace();
        if (i >= n || text.at(i) != u'=' || key.isEmpty())
            throw malformed(text, u"“%1”后面缺少“=”"_s.arg(key));
        ++i;
        // Blanks after "=" are skipped too, so an empty value in front of another pair has to be
        // written as ''. In "user= dbname=shop" the user becomes "dbname=shop".
        skipSpace();
        QString value;
        if (i < n && text.at(i) == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                // A backslash takes the next character literally, so \' does not close the quote.
                // A backslash that ends the text has nothing to escape and is kept itself.
                if (c == u'\\' && i < n) {
                    value += text.at(i++);
                } else if (c == u'\'') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                throw malformed(text, u"引号没有结束"_s);
        } else {
            while (i < n && !text.at(i).isSpace()) {
                const QChar c = text.at(i++);
                if (c == u'\\' && i < n)
                    value += text.at(i++);
                else
                    value += c;
            }
        }
        pairs.append({key.toLower(), value});
    }
    return pairs;
}

// Keys libpq understands that we pass through unchanged.
bool isPassThroughKey(const QString &key)
{
    // The comparison is case-sensitive. parseKeyValues has already lowered its keys, but
    // checkOptions passes them as typed, so "SSLMODE=require" in the ini file is refused. A key
    // added here must also be added to the list in checkOptions' message.
    static const QStringList keys = {
        u"sslmode"_s,         u"sslcert"_s,          u"sslkey"_s,     u"sslrootcert"_s,
        u"connect_timeout"_s, u"application_name"_s, u"service"_s,    u"target_session_attrs"_s,
        u"hostaddr"_s,        u"keepalives"_s,       u"gssencmode"_s, u"passfile"_s};
    return keys.contains(key);
}

// Options travel to libpq as key=value pairs; a value with blanks or quotes is quoted.
void appendOption(QString &options, const QString &key, const QString &value)
{
    if (!options.isEmpty())
        options += u';';
    QString v = value;
    if (v.isEmpty() || v.contains(u' ') || v.contains(u'\'') || v.contains(u'\\') || v.contains(u';')) {
        // Backslashes are doubled first; done second, this would also double the ones added for
        // the quotes. The value it's becomes 'it\'s'.
        v.replace(u"\\"_s, u"\\\\"_s);
        v.replace(u"'"_s, u"\\'"_s);
        v = u'\'' + v + u'\'';
    }
    options += key + u'=' + v;
}

DbSettings fromKeyValues(const QString &text)
{
    DbSettings s;
    s.driver = DbSettings::Driver::Postgres;
    for (const auto &[key, value] : parseKeyValues(text)) {
        // Tested before the key is looked up, so a password key gets the password message and not
        // the one about unknown parameters. The value of "options" is searched as well, since it
        // can hold settings of its own.
        if (carriesPassword(key + u'=') || (key == u"options"_s && carriesPassword(value)))
            throw passwordRefused();
        if (key == u"host"_s)
            s.host = value;
        else if (key == u"port"_s)
            s.port = parsePort(text, value);
        else if (key == u"dbname"_s)
            s.databaseName = value;
        else if (key == u"user"_s)
            s.user = value;
        else if (key == u"options"_s || isPassThroughKey(key))
            appendOption(s.options, key, value);
        else
            throw malformed(text, u"不认识的参数“%1”"_s.arg(key));
    }
    return s;
}

DbSettings fromUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw malformed(text, u"缺少服务器地址"_s);
    if (!url.password().isEmpty())
        throw passwordRefused();
    DbSettings s;
    s.driver = DbSettings::Driver::Postgres;
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName();
    s.databaseName = url.path().mid(1);
    if (s.databaseName.isEmpty() || s.databaseName.contains(u'/'))
        throw malformed(text, u"缺少数据库名称"_s);
    return s;
}

// A password in any key of the settings, in any spelling: "password=…" inside another value
// ("database=vm1 password=…") or a URL with one ("postgres://user:pw@host").
bool valueCarriesPassword(const QString &value)
{
    static const QRegularExpression url(u"[a-z][a-z0-9+.-]*://[^/@\\s:]*:[^/@\\s]*@"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    return carriesPassword(value) || url.match(value).hasMatch();
}

// options= holds libpq key=value pairs separated by ';'. A text that is not exactly such pairs
// of known keys would reach the server as something else than the shop wrote (or not at all).
void checkOptions(const QString &iniPath, const QString &options)
{
    if (options.isEmpty())
        return;
    for (const QString &part : options.split(u';')) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        // A part without "=" or starting with it gets an empty key and is refused, as is
        // "sslmode=" without a value. Empty parts, such as after a trailing ";", are skipped.
        const qsizetype eq = p.indexOf(u'=');
        const QString key = eq > 0 ? p.left(eq).trimmed() : QString();
        if (key.isEmpty() || !isPassThroughKey(key) || p.mid(eq + 1).trimmed().isEmpty())
            throw DbError(
                u"设置文件 %1 中 options 的“%2”不能识别。options 只能写用分号分开的 参数=值，"
                u"参数是 %3 之一。"_s.arg(QDir::toNativeSeparators(iniPath), p,
                                          u"sslmode, sslcert, sslkey, sslrootcert, connect_timeout, "
                                          u"application_name, service, target_session_attrs, hostaddr, "
                                          u"keepalives, gssencmode, passfile"_s));
    }
}

} // namespace

DbSettings DbSettings::fromConnectionString(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw malformed(text, u"内容为空"_s);
    if (t.startsWith(u"sqlite:"_s, Qt::CaseInsensitive)) {
        DbSettings s;
        s.path = t.mid(7);
        if (s.path.startsWith(u"//"_s))
            s.path = s.path.mid(2); // sqlite:///abs/path
        if (s.path.isEmpty())
            throw malformed(text, u"缺少数据库文件名"_s);
        return s;
    }
    if (t.startsWith(u"postgres://"_s, Qt::CaseInsensitive) ||
        t.startsWith(u"postgresql://"_s, Qt::CaseInsensitive))
        return fromUrl(t);
    // Tested after the prefixes, because a URL or an SQLite path may contain "=" as well. A file
    // name with "=" in it therefore needs the "sqlite:" prefix.
    if (t.contains(u'='))
        return fromKeyValues(t);
    // A bare file name is an SQLite database.
    DbSettings s;
    s.path = t;
    return s;
}

DbSettings loadDbSettings(const QString &homeDir)
{
    const QDir home(homeDir);
    DbSettings s;
    s.path = home.filePath(u"trfp.db"_s);
    const QString iniPath = home.filePath(u"velmora.ini"_s);
    const IniFile ini = IniFile::load(iniPath);
    const QString group = u"database"_s;
    // Refused before anything is connected, and never repeated in a message.
    for (const QString &g : ini.groups())
        for (const QString &key : ini.keys(g))
            if (carriesPassword(key + u'=') || valueCarriesPassword(ini.value(g, key)))
                throw passwordRefused();
    const QString driver = ini.value(group, u"driver"_s).toLower();
    if (driver.isEmpty() || driver == u"sqlite"_s) {
        const QString path = ini.value(group, u"path"_s);
        // An absolute path passes through unchanged; a relative one is joined to the home folder
        // and its ".." parts are resolved, whatever the current directory is.
        if (!path.isEmpty())
            s.path = QDir::cleanPath(home.absoluteFilePath(path));
        s.singleWorkstation = ini.flag(group, u"single_workstation"_s, false);
    } else if (driver == u"postgres"_s || driver == u"postgresql"_s) {
        s.driver = DbSettings::Driver::Postgres;
        s.path.clear();
        s.host = ini.value(group, u"host"_s);
        // A missing port keeps the default 5432, but a port key with an empty value reaches
        // parsePort and is refused.
        if (ini.contains(group, u"port"_s))
            s.port = parsePort(iniPath, ini.value(group, u"port"_s));
        s.databaseName = ini.value(group, u"database"_s);
        s.user = ini.value(group, u"user"_s);
        s.schema = ini.value(group, u"schema"_s);
        s.options = ini.value(group, u"options"_s);
        checkOptions(iniPath, s.options);
        if (s.databaseName.isEmpty())
            throw DbError(
                u"设置文件 %1 中没有写数据库名称（database）。"_s.arg(QDir::toNativeSeparators(iniPath)));
    } else {
        throw DbError(u"设置文件 %1 中的数据库类型“%2”不正确，只能是 sqlite 或 postgres。"_s.arg(
            QDir::toNativeSeparators(iniPath), driver));
    }
    return s;
}

} // namespace velmora::data
