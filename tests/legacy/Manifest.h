#pragma once

// The manifests beside the test files: what the generator wrote into each old Access file
// (per table the rows, the sums of the money fields, the Null counts, spot rows and edge cases).

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant &v, std::ostream *os)
{
    if (v.isNull())
        *os << "null";
    else
        *os << '"' << v.toString().toStdString() << '"';
}

namespace legacytest {

inline QString fixture(const QString &name)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/legacy/fixtures/") + name;
}

inline QJsonObject manifest(const QString &name)
{
    QFile f(fixture(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A Currency text with four decimals ("-12.3400") in ten-thousandths.
inline qint64 tenThousandths(const QString &text)
{
    QString t = text;
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    fraction = fraction.leftJustified(4, u'0');
    const qint64 v = whole.toLongLong() * 10000 + fraction.left(4).toLongLong();
    return negative ? -v : v;
}

// The rows of a table that the manifest names with their values: its spot rows (all rows
// of the small tables) and the rows of its edge cases that were not deleted.
inline QList<QJsonObject> namedRows(const QJsonObject &m, const QString &table)
{
    QList<QJsonObject> rows;
    const QJsonObject t = m.value(u"tables").toObject().value(table).toObject();
    for (const char *key : {"spot_rows", "all_rows"})
        for (const QJsonValue &r : t.value(QLatin1String(key)).toArray())
            rows << r.toObject();
    for (const QJsonValue &e : m.value(u"edge_cases").toArray()) {
        const QJsonObject edge = e.toObject();
        if (edge.value(u"table").toString() != table)
            continue;
        for (const QJsonValue &r : edge.value(u"rows").toArray()) {
            const QJsonObject row = r.toObject();
            if (row.value(u"_deleted").toBool() || row.value(u"_ordinal").isNull())
                continue;
            QJsonObject values = row.value(u"values").toObject();
            values.insert(u"_ordinal", row.value(u"_ordinal"));
            rows << values;
        }
    }
    return rows;
}

// The column types the manifest gives ("Text(50)", "Currency", "Picture (OLE Object)").
inline QString columnType(const QJsonObject &m, const QString &table, const QString &column)
{
    const QJsonObject t = m.value(u"tables").toObject().value(table).toObject();
    for (const QJsonValue &c : t.value(u"columns").toArray())
        if (c.toObject().value(u"name").toString() == column)
            return c.toObject().value(u"type").toString();
    return {};
}

} // namespace legacytest
