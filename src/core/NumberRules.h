#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace velmora::core {

// The pure part of document numbering. The counters and their storage live in the
// data layer; these functions only compute texts from plain values.

// Prefix of a delivery-note number from the company setting 月天格式:
// "每月从1开始" gives yyyyMM of today, "每天从1开始" gives yyyyMMdd, any other
// value (including "自定格式" and empty) gives customFormat unchanged.
// The setting is compared with surrounding blanks removed. An invalid date gives
// an empty date prefix.
QString notePrefix(const QDate &today, const QString &monthDayFormat, const QString &customFormat);

// Period key of purchase numbers: yyyyMM of today (the caller writes "JH" in front).
QString purchasePrefix(const QDate &today);

// The sequence written with four digits, leading zeros below 1000 and unchanged from
// 1000 on: 7 → "0007", 999 → "0999", 10000 → "10000". A negative value keeps its
// sign in front of the padded magnitude ("-0003").
QString sequenceText(qint64 n);

// The sequence of a saved number: its last four characters read as an integer
// ("2024050012" → 12, "JH2024050003" → 3, "A-10000" → 0). nullopt when the number
// is shorter than four characters or those four are not all ASCII digits.
std::optional<qint64> sequenceFromNumber(const QString &number);

// The sequence of a number of the series `prefix`: the rest after the prefix as an integer,
// when the rest is written as sequenceText writes it ("2024050012" of "202405" → 12,
// "20240510000" → 10000). nullopt for another prefix and for any other rest ("A-00X3",
// "A-012", "A-00012", "A--0003").
std::optional<qint64> sequenceInSeries(const QString &number, const QString &prefix);

} // namespace velmora::core
