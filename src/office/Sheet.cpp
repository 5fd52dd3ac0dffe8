/*
 * Answers questions about a table already read and re-reads it from its second title line. Check
 * isExportLayout() before calling belowTitle(), which takes the first record as column names
 * without testing it.
 */
#include "office/Sheet.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

QVariantMap Sheet::rowMap(qsizetype i) const
{
    QVariantMap map;
    const QVariantList &row = rows.at(i);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (!map.contains(columns.at(c)))
            map.insert(columns.at(c), row.value(c));
    }
    return map;
}

namespace {

// The name a column without one gets: "F" and its position.
QString placeholder(qsizetype c)
{
    return u"F%1"_s.arg(c + 1);
}

} // namespace

bool Sheet::isExportLayout(const QString &title) const
{
    constexpr int titleColumn = 2; // C
    // Column C counted within the used span: 0 if the span starts at C, 2 if it starts at A,
    // negative if it starts further right.
    const qsizetype at = titleColumn - firstColumn;
    if (title.isEmpty() || headerRow != 1 || at < 0 || at >= columns.size() || columns.at(at) != title)
        return false;
    // A column name other than its placeholder means that row 1 holds more than the title.
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (c != at && columns.at(c) != placeholder(c))
            return false;
    return rows.isEmpty() || rowNumber(0) == 2;
}

Sheet Sheet::belowTitle() const
{
    Sheet out;
    out.name = name;
    out.firstColumn = firstColumn;
    if (rows.isEmpty())
        return out;
    const QVariantList &titles = rows.first();
    for (qsizetype c = 0; c < titles.size(); ++c) {
        const QString t = titles.at(c).toString();
        out.columns.append(t.isEmpty() ? placeholder(c) : t);
    }
    out.headerRow = rowNumber(0);
    out.rows = rows.mid(1);
    for (qsizetype i = 1; i < rows.size(); ++i)
        out.rowNumbers.append(rowNumber(i));
    return out;
}

} // namespace velmora::office
