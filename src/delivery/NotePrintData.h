#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace velmora::delivery {

// What one run of a delivery-note layout prints: the two data sets and the three texts
// the program sets. Mode "z" is the list being delivered on the delivery page, mode "s"
// a saved note printed again from the note records.
struct NotePrintData {
    QString mode;               // "z" or "s"
    QVariantMap header;         // the one row of xhbdbst, by field name
    QVector<QVariantMap> lines; // the rows of sdbst, in the order of id
    QString dateText;           // shrq
    QString number;             // shdno
    QString capitals;           // dxje
    // The note's amount (总金额), the one the capitals state. When the printed lines add
    // up to something else (rows of negative quantity lower the amount but are not
    // printed), the print adds a line "其他扣减" for the difference. Unset: no check.
    std::optional<double> total;

    static QString pageMode() { return QStringLiteral("z"); }
    static QString savedMode() { return QStringLiteral("s"); }
};

} // namespace velmora::delivery
