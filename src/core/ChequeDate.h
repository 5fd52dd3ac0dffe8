#pragma once

#include <QDate>
#include <QString>

namespace velmora::core {

// The six date texts a cheque carries: the issue date in capital numerals on the cheque
// (they cannot be altered by adding strokes) and in decimal digits on its stub.
struct ChequeDateTexts {
    QString yearCapitals;  // 日期年大: the year digit by digit, 2010 gives "贰零壹零"
    QString monthCapitals; // 日期月大: "零" before January, February and October ("零壹拾")
    QString dayCapitals;   // 日期日大: "零" before 1 to 9, 10, 20 and 30 ("零伍", "零贰拾")
    QString year;          // 日期年小: "2010"
    QString month;         // 日期月小: two digits, "03"
    QString day;           // 日期日小: two digits, "05"

    bool operator==(const ChequeDateTexts &) const = default;
};

// A number from 0 to 99 in capital numerals: below 10 its digit ("伍"); otherwise the tens
// digit, "拾", and the units digit when it is not zero ("壹拾", "叁拾壹"). Empty outside 0 to 99.
QString chequeNumberCapitals(int n);

// The month (1 to 12) and day (1 to 31) as the cheque writes them; empty when out of range.
QString chequeMonthCapitals(int month);
QString chequeDayCapitals(int day);
// Each digit of the year in capitals ("贰零零玖"); empty for years outside 1 to 9999.
QString chequeYearCapitals(int year);

// All six texts of a valid date; all empty for an invalid one.
ChequeDateTexts chequeDateTexts(const QDate &date);

} // namespace velmora::core
