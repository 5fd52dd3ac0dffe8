/*
 * Turns the text of a settings file into a flat list of group, key and value entries and answers
 * lookups from it. Loading checks the bytes and the decoded characters before parsing, so a file
 * that is not plain UTF-8 text raises an error instead of yielding odd settings. Each lookup scans
 * the list and compares group and key exactly, including case.
 */
#include "data/IniFile.h"

#include "core/InputFile.h"
#include "data/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// Keys whose values use ';' as their own separator.
bool readWhole(const QString &key)
{
    return key.compare(u"options"_s, Qt::CaseInsensitive) == 0;
}

QString valueOf(const QString &raw, bool whole)
{
    QString v = raw.trimmed();
    // Quotes come off only when they enclose the whole value. What is inside is returned
    // untrimmed, with \" turned into a plain quote.
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
        QString inner = v.mid(1, v.size() - 2);
        inner.replace(u"\\\""_s, u"\""_s);
        return inner;
    }
    if (whole)
        return v;
    // A comment sign counts only after a blank and outside quotes: "a;b ; note" gives "a;b", while
    // a value that begins with ';' is kept.
    bool quoted = false;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u';' || c == u'#') && i > 0 && v.at(i - 1).isSpace())
            return v.left(i).trimmed();
    }
    return v;
}

} // namespace

IniFile IniFile::parse(const QString &text)
{
    IniFile ini;
    QString group;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (t.startsWith(u'[')) {
            const qsizetype end = t.indexOf(u']');
            // A missing closing bracket is tolerated: "[db" opens the group "db".
            group = (end > 0 ? t.mid(1, end - 1) : t.mid(1)).trimmed();
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them. Lines without one,
        // or with nothing before it, are skipped.
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed();
        const QString value = valueOf(t.mid(eq + 1), readWhole(key));
        // The last of a repeated key counts, as it did before.
        for (qsizetype i = 0; i < ini.m_entries.size(); ++i) {
            if (ini.m_entries[i].group == group && ini.m_entries[i].key == key) {
                // Removing the earlier entry keeps each group and key pair unique, which is why
                // the search can stop at the first hit. The key then takes the position of its
                // last occurrence.
                ini.m_entries.removeAt(i);
                break;
            }
        }
        ini.m_entries.append({group, key, value});
    }
    return ini;
}

IniFile IniFile::load(const QString &path)
{
    // exists() follows links and is false for a link whose target is gone. Such a link goes on to
    // the read instead of passing for a missing file.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return {};
    QString error;
    const std::optional<QByteArray> content =
        core::InputFile::read(path, core::InputFile::SettingsLimit, u"设置文件"_s, &error);
    if (!content)
        throw DbError(error);
    const auto unreadable = [&] {
        return DbError(
            u"设置文件 %1 不能读取：它不是 UTF-8 编码的文本文件。请用记事本等程序把它另存为 UTF-8 编码后再启动。"_s
                .arg(QDir::toNativeSeparators(path)));
    };
    if (content->contains('\0'))
        throw unreadable();
    // Stateless makes a sequence cut off at the end of the file an error, where a stateful decoder
    // would wait for more bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(*content);
    if (utf8.hasError())
        throw unreadable();
    // A byte order mark left in place would hide the '[' of a group on the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Tabs and line ends are the only control characters let through.
    for (const QChar c : std::as_const(text))
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            throw unreadable();
    return parse(text);
}

bool IniFile::contains(const QString &group, const QString &key) const
{
    for (const Entry &e : m_entries)
        if (e.group == group && e.key == key)
            return true;
    return false;
}

QString IniFile::value(const QString &group, const QString &key, const QString &fallback) const
{
    // A key present with an empty value returns that empty text, not the fallback.
    for (const Entry &e : m_entries)
        if (e.group == group && e.key == key)
            return e.value;
    return fallback;
}

QStringList IniFile::keys(const QString &group) const
{
    QStringList keys;
    for (const Entry &e : m_entries)
        if (e.group == group)
            keys << e.key;
    return keys;
}

QStringList IniFile::groups() const
{
    // Groups are gathered from the entries, so a heading with no keys under it does not appear.
    QStringList groups;
    for (const Entry &e : m_entries)
        if (!groups.contains(e.group))
            groups << e.group;
    return groups;
}

bool IniFile::flag(const QString &group, const QString &key, bool fallback) const
{
    // A missing key reads as empty text, which matches neither list and so ends at the fallback.
    const QString v = value(group, key).trimmed().toLower();
    if (v == u"true"_s || v == u"1"_s || v == u"yes"_s || v == u"on"_s)
        return true;
    if (v == u"false"_s || v == u"0"_s || v == u"no"_s || v == u"off"_s)
        return false;
    return fallback;
}

} // namespace velmora::data
