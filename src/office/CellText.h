#pragma once

#include <QString>
#include <QVariant>

namespace velmora::office {

// The texts that stand in workbook cells: how values are written on export and
// how the numbers of a read workbook are shown to the import.

// A value as plain text, the way an export hands it over: a number in its general
// decimal form with up to 15 significant digits, a date as yyyy-MM-dd followed by
// " HH:mm:ss" when it has a time of day, a time as HH:mm:ss, a null as "".
QString plainText(const QVariant &value);

// How a number format shows its number.
enum class NumberKind { Plain, Date, Time };

// The kind of one of Excel's built-in number formats, by its id (14 to 22 and the
// Chinese ones 27 to 36 and 50 to 58 are dates or times).
NumberKind builtinFormatKind(int id);
// The kind of a format code such as "yyyy/m/d", "h:mm" or "0.00%": only the first
// section counts; quoted texts, escaped characters and [colour] or [$-804] brackets
// are ignored, elapsed-time brackets ([h], [mm], [ss]) mean a time.
NumberKind formatCodeKind(const QString &code);

// A serial date number as the user sees it: Date gives yyyy-MM-dd plus " HH:mm:ss"
// when the number has a time of day, Time gives HH:mm:ss, Plain the general number.
// date1904 selects the Mac date system. Serials before the first day give the number.
QString serialText(double serial, NumberKind kind, bool date1904 = false);

} // namespace velmora::office
