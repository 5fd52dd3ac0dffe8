/*
 * Turns report rows into the categories and series of a chart, adding up values that share a name
 * or a month. Both name-based charts go through totalsByName, whose order decides which names keep
 * a bar or line of their own and which are added into the rest. Months are collected in ordered
 * maps, so their order on the axis comes from the key and not from the rows.
 */
#include "reports/ChartData.h"

#include "core/NameOrder.h"

#include <QHash>
#include <QMap>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

const QString ChartData::OtherName = u"其他"_s;
const QString ChartData::BlankName = u"（空）"_s;

namespace {

// The test trims but the result does not: a name of spaces only joins the blank names, while a
// name with a leading space stays apart from the same name without it.
QString shownName(const QString &name)
{
    return name.trimmed().isEmpty() ? ChartData::BlankName : name;
}

// Totals per name, ordered by total, largest first; equal totals by name, as the results list
// their names, so that the order the rows come in makes no difference.
QVector<QPair<QString, double>> totalsByName(const QVector<QPair<QString, double>> &values)
{
    QVector<QPair<QString, double>> totals;
    // Position of each name in totals, so that a repeated name adds to its entry without a search.
    // The positions hold only until the sort below.
    QHash<QString, qsizetype> at;
    for (const auto &[rawName, value] : values) {
        const QString name = shownName(rawName);
        const auto it = at.constFind(name);
        if (it == at.constEnd()) {
            at.insert(name, totals.size());
            totals.append({name, value});
        } else {
            totals[*it].second += value;
        }
    }
    std::stable_sort(totals.begin(), totals.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return core::compareNames(a.first, b.first) < 0;
    });
    return totals;
}

} // namespace

QString ChartData::monthLabel(int month)
{
    return month >= 1 && month <= 12 ? QString::number(month) + u"月"_s : QString::number(month);
}

ChartData ChartData::bars(const QString &title, const QString &valueName,
                          const QVector<QPair<QString, double>> &values, int top)
{
    ChartData chart;
    chart.kind = Kind::Bars;
    chart.title = title;
    chart.valueName = valueName;
    const QVector<QPair<QString, double>> totals = totalsByName(values);
    Series bars;
    double rest = 0;
    for (qsizetype i = 0; i < totals.size(); ++i) {
        if (i < top) {
            chart.categories << totals.at(i).first;
            bars.values << totals.at(i).second;
        } else {
            rest += totals.at(i).second;
        }
    }
    // With top 2 and totals 50, 30, 15 and 5, two bars keep their names and this third one holds
    // 20. With exactly top names there is no rest and no extra bar.
    if (totals.size() > top) {
        chart.categories << OtherName;
        bars.values << rest;
    }
    bars.name = valueName;
    chart.series << bars;
    return chart;
}

ChartData ChartData::monthLine(const QString &title, const QString &valueName,
                               const QVector<QPair<int, double>> &months)
{
    QMap<int, double> byMonth;
    for (const auto &[month, value] : months)
        byMonth[month] += value;
    ChartData chart;
    chart.kind = Kind::Lines;
    chart.title = title;
    chart.valueName = valueName;
    Series line{valueName, {}};
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        chart.categories << monthLabel(it.key());
        line.values << it.value();
    }
    chart.series << line;
    return chart;
}

ChartData ChartData::monthLines(const QString &title, const QString &valueName,
                                const QVector<NameMonthValue> &values, int top)
{
    QVector<QPair<QString, double>> perName;
    QMap<int, int> monthIndex; // month -> category index, in calendar order
    for (const NameMonthValue &v : values) {
        perName.append({v.name, v.value});
        // The 0 is a placeholder, as an index can be given only once every month is known: months
        // 11, 3 and 7 get 2, 0 and 1 in the loop below.
        monthIndex.insert(v.month, 0);
    }
    int index = 0;
    for (auto it = monthIndex.begin(); it != monthIndex.end(); ++it)
        it.value() = index++;

    ChartData chart;
    chart.kind = Kind::Lines;
    chart.title = title;
    chart.valueName = valueName;
    for (auto it = monthIndex.cbegin(); it != monthIndex.cend(); ++it)
        chart.categories << monthLabel(it.key());

    const QVector<QPair<QString, double>> totals = totalsByName(perName);
    QHash<QString, qsizetype> lineOf;
    for (qsizetype i = 0; i < totals.size() && i < top; ++i) {
        lineOf.insert(totals.at(i).first, chart.series.size());
        chart.series.append({totals.at(i).first, QVector<double>(chart.categories.size(), 0.0)});
    }
    if (totals.size() > top)
        chart.series.append({OtherName, QVector<double>(chart.categories.size(), 0.0)});
    // Without a rest every name has a line of its own, so the -1 is never used as an index.
    const qsizetype other = totals.size() > top ? chart.series.size() - 1 : -1;
    for (const NameMonthValue &v : values) {
        // The lookup needs the shown name, the key totalsByName produced; a blank raw name would
        // miss its line.
        const qsizetype line = lineOf.value(shownName(v.name), other);
        chart.series[line].values[monthIndex.value(v.month)] += v.value;
    }
    return chart;
}

} // namespace velmora::reports
