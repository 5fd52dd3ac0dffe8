#include "data/Dialect.h"

namespace velmora::data {

// Empty text gives "%%", which matches every non-null value.
QString Dialect::containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    escaped += u'%';
    for (const QChar ch : text) {
        // "a_b" becomes "%a\_b%"; a typed "\" needs escaping too, or it would swallow the
        // character after it.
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

// Unlike like(), expr is not cast, so PostgreSQL rejects a non-text column here.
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
    // SQLite's LIKE here compares every character by its lower case (FoldedLike): only a text of
    // characters that have no case (Chinese, digits, signs) matches itself alone.
    for (const QChar ch : pattern) {
        const QChar::Category c = ch.category();
        if (c == QChar::Letter_Uppercase || c == QChar::Letter_Lowercase || c == QChar::Letter_Titlecase ||
            ch.toLower() != ch || ch.toUpper() != ch || ch.isSurrogate())
            return {};
    }
    return {pattern};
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
    // PostgreSQL by default sorts nulls last ascending, SQLite first, hence the explicit clause.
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
    // a"b becomes "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// Built from the table alone, so two indexes on one table would share a name.
QString Dialect::searchName(const SearchIndex &index)
{
    return index.table.toLower() + QStringLiteral("_fts");
}

bool Dialect::searchable(const QString &text)
{
    qsizetype characters = 0;
    // A surrogate pair counts once: two such characters have size() 4 but count as 2, too short.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++characters;
    return characters >= 3;
}

} // namespace velmora::data
