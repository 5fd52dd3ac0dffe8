#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora::reports {

// What a report's chart draws, worked out from the result's rows: bars of one value per
// name, or lines of a value over the months. Pure data, so the summing and the cut to the
// largest names are testable without a window.
struct ChartData {
    enum class Kind { None, Bars, Lines };

    struct Series {
        QString name;
        QVector<double> values; // one per category
    };

    static constexpr int TopBars = 20; // names with a bar of their own
    static constexpr int TopLines = 5; // names with a line of their own
    static const QString OtherName;    // "其他": the names beyond the top, summed
    static const QString BlankName;    // "（空）": a result row without a name

    Kind kind = Kind::None;
    QString title{};
    QString valueName{};    // the value axis: "金额", "利润"
    QStringList categories; // bars: the names, largest first; lines: the months ("1月")
    QVector<Series> series; // bars: one series; lines: one per name, the largest first

    bool isEmpty() const { return kind == Kind::None || categories.isEmpty(); }

    // A bar per name (values of one name are added), the `top` largest by value (equal values
    // in pinyin order of the names), then one bar "其他" for the rest when there is a rest.
    static ChartData bars(const QString &title, const QString &valueName,
                          const QVector<QPair<QString, double>> &values, int top = TopBars);

    // One line over the months present (1 to 12, in calendar order); values of one month
    // are added.
    static ChartData monthLine(const QString &title, const QString &valueName,
                               const QVector<QPair<int, double>> &months);

    // A line per name over the months present: the `top` names with the largest totals,
    // then one line "其他" for the rest; a month a name lacks counts 0.
    struct NameMonthValue {
        QString name;
        int month = 0;
        double value = 0;
    };
    static ChartData monthLines(const QString &title, const QString &valueName,
                                const QVector<NameMonthValue> &values, int top = TopLines);

    // "3月"; months outside 1 to 12 are shown as their number.
    static QString monthLabel(int month);
};

} // namespace velmora::reports
