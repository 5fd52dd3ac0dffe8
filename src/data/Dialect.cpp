#include "data/Dialect.h"

#include <QList>

namespace velmora::data {

QString Dialect::containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    escaped += u'%';
    for (const QChar ch : text) {
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            escaped += u'\\';
        escaped += ch;
    }
    escaped += u'%';
    return escaped;
}

QString Dialect::likeContains(const QString &expr, const QString &param) const
{
    return like(expr, param) + QStringLiteral(" ESCAPE '\\'");
}

QString Dialect::likePattern(const QString &expr, const QString &param) const
{
    const QString p = placeholder(param);
    if (driver() == DbSettings::Driver::Postgres)
        return expr + u' ' + likeOperator() + u' ' + p + QStringLiteral(" ESCAPE ''");
    // SQLite's LIKE has no escape character unless one is named.
    return expr + u' ' + likeOperator() + u' ' + p;
}

QStringList Dialect::likeValues(const QString &pattern) const
{
    // PostgreSQL's ILIKE folds the case of any letter by the server's rules: no short cut there.
    if (driver() != DbSettings::Driver::Sqlite || pattern.contains(u'%') || pattern.contains(u'_'))
        return {};
    // SQLite's LIKE folds ASCII letters only and compares every other character as it is.
    QList<qsizetype> letters;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern.at(i).unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            letters << i;
    }
    if (letters.size() > 4)
        return {};
    QStringList values;
    for (int bits = 0; bits < (1 << letters.size()); ++bits) {
        QString v = pattern;
        for (qsizetype j = 0; j < letters.size(); ++j) {
            const QChar c = v.at(letters.at(j));
            v[letters.at(j)] = (bits >> j) & 1 ? c.toUpper() : c.toLower();
        }
        values << v;
    }
    return values;
}

QString Dialect::like(const QString &expr, const QString &param) const
{
    const QString p = placeholder(param);
    if (driver() == DbSettings::Driver::Postgres)
        return textOf(expr) + u' ' + likeOperator() + u' ' + p;
    // SQLite compares any value through its text already.
    return expr + u' ' + likeOperator() + u' ' + p;
}

QString Dialect::textOf(const QString &expr) const
{
    return QStringLiteral("CAST(") + expr + QStringLiteral(" AS TEXT)");
}

QString Dialect::orderBy(const QString &expr, Qt::SortOrder order)
{
    return expr + (order == Qt::AscendingOrder ? QStringLiteral(" ASC NULLS FIRST")
                                               : QStringLiteral(" DESC NULLS LAST"));
}

QString Dialect::byName(const QString &expr) const
{
    return m_nameCollation.isEmpty() ? expr : expr + QStringLiteral(" COLLATE ") + quote(m_nameCollation);
}

QString Dialect::placeholder(const QString &param)
{
    return param.startsWith(u':') ? param : QStringLiteral(":") + param;
}

QString Dialect::quote(const QString &identifier)
{
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString Dialect::searchName(const SearchIndex &index)
{
    return index.table.toLower() + QStringLiteral("_fts");
}

bool Dialect::searchable(const QString &text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++characters;
    return characters >= 3;
}

} // namespace velmora::data
