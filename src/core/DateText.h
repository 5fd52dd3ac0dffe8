#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace velmora::core {

// The delivery date text: four-digit year, 年, two-digit month, 月, two-digit day, 日
// (3 May 2024 gives "2024年05月03日"); it sorts chronologically as text.
// An invalid date, or a year outside 1..9999, gives an empty text.
QString deliveryDateText(const QDate &date);

// Reads a date typed into a filter or date box: yyyy-M-d, yyyy/M/d, yyyy.M.d or
// yyyy年M月d日, month and day with or without a leading zero, surrounding blanks
// allowed, full-width digits accepted. The year has four digits; one kind of
// separator throughout. nullopt for anything else and for dates that do not exist
// (2023-02-29).
std::optional<QDate> parseDateText(const QString &text);

// The system's short date format yyyy-MM-dd; empty for an invalid date.
QString shortDate(const QDate &date);

// Short date and long time, "yyyy-MM-dd HH:mm:ss"; empty for an invalid value.
QString shortDateTime(const QDateTime &dateTime);

} // namespace velmora::core
