#include "data/DbSettings.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// A password in pass-through options ("sslmode=require;password=…", any spelling) goes to the
// server like one in its own key.
bool carriesPassword(const QString &options)
{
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
    return DbError(u"数据库连接设置“%1”不正确：%2"_s.arg(text, why));
}

DbError passwordRefused()
{
    return DbError(
        u"数据库连接设置中不能写密码。请把PostgreSQL的密码放在libpq的密码文件（~/.pgpass）或服务文件中。"_s);
}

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
        const qsizetype keyStart = i;
        while (i < n && text.at(i) != u'=' && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        skipSpace();
        if (i >= n || text.at(i) != u'=' || key.isEmpty())
            throw malformed(text, u"“%1”后面缺少“=”"_s.arg(key));
        ++i;
        skipSpace();
        QString value;
        if (i < n && text.at(i) == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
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

// QSettings reads anything without complaint; a file that is not UTF-8 text (saved as UTF-16,
// damaged) would quietly give no settings and so a new, empty local database.
void checkIniReadable(const QString &iniPath)
{
    const auto unreadable = [&] {
        return DbError(
            u"设置文件 %1 不能读取：它不是 UTF-8 编码的文本文件。请用记事本等程序把它另存为 UTF-8 编码后再启动。"_s
                .arg(QDir::toNativeSeparators(iniPath)));
    };
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(u"设置文件 %1 不能读取。\n详细信息：%2"_s.arg(QDir::toNativeSeparators(iniPath),
                                                                    f.errorString()));
    const QByteArray content = f.readAll();
    if (content.contains('\0'))
        throw unreadable();
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(content);
    if (utf8.hasError())
        throw unreadable();
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            throw unreadable();
}

// QSettings splits an unquoted value at commas; a path or option text may hold them.
QString iniText(const QSettings &ini, const QString &key)
{
    const QVariant v = ini.value(key);
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(u',').trimmed();
    return v.toString().trimmed();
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
    if (!QFileInfo::exists(iniPath))
        return s;

    checkIniReadable(iniPath);
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw DbError(u"设置文件 %1 不能读取。"_s.arg(QDir::toNativeSeparators(iniPath)));
    ini.beginGroup(u"database"_s);
    for (const QString &key : ini.childKeys())
        if (carriesPassword(key + u'='))
            throw passwordRefused();
    const QString driver = iniText(ini, u"driver"_s).toLower();
    if (driver.isEmpty() || driver == u"sqlite"_s) {
        const QString path = iniText(ini, u"path"_s);
        if (!path.isEmpty())
            s.path = QDir::cleanPath(home.absoluteFilePath(path));
        const QString single = iniText(ini, u"single_workstation"_s).toLower();
        s.singleWorkstation =
            single == u"true"_s || single == u"1"_s || single == u"yes"_s || single == u"on"_s;
    } else if (driver == u"postgres"_s || driver == u"postgresql"_s) {
        s.driver = DbSettings::Driver::Postgres;
        s.path.clear();
        s.host = iniText(ini, u"host"_s);
        if (ini.contains(u"port"_s))
            s.port = parsePort(iniPath, iniText(ini, u"port"_s));
        s.databaseName = iniText(ini, u"database"_s);
        s.user = iniText(ini, u"user"_s);
        s.schema = iniText(ini, u"schema"_s);
        s.options = iniText(ini, u"options"_s);
        if (carriesPassword(s.options))
            throw passwordRefused();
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
