/*
 * Spells dates for a cheque in capital numerals and in padded decimal digits. Month and day share
 * one converter for 0 to 99 and then add a leading "零" by their own rules, while the year is
 * spelled digit by digit.
 */
#include "core/ChequeDate.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

namespace {

// Each character's position is its value, so the order must stay.
const QString Digits = u"零壹贰叁肆伍陆柒捌玖"_s;
const QChar Zero = u'零';
const QChar Ten = u'拾';

} // namespace

QString chequeNumberCapitals(int n)
{
    if (n < 0 || n > 99)
        return {};
    if (n < 10)
        return QString(Digits.at(n));
    QString text;
    text += Digits.at(n / 10);
    text += Ten;
    if (n % 10 != 0)
        text += Digits.at(n % 10);
    return text;
}

QString chequeMonthCapitals(int month)
{
    if (month < 1 || month > 12)
        return {};
    // A bank refuses a month that could be extended: 壹, 贰 and 壹拾 get "零" in front.
    const QString text = chequeNumberCapitals(month);
    return month <= 2 || month == 10 ? Zero + text : text;
}

QString chequeDayCapitals(int day)
{
    if (day < 1 || day > 31)
        return {};
    const QString text = chequeNumberCapitals(day);
    // 5 gives "零伍" and 20 gives "零贰拾", but 21 stays "贰拾壹".
    return day < 10 || day % 10 == 0 ? Zero + text : text;
}

QString chequeYearCapitals(int year)
{
    if (year < 1 || year > 9999)
        return {};
    QString text;
    // No padding: year 987 gives three characters.
    for (const QChar c : QString::number(year))
        text += Digits.at(c.digitValue());
    return text;
}

ChequeDateTexts chequeDateTexts(const QDate &date)
{
    // Refused as a whole, so a cheque never gets only some of its texts.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return {chequeYearCapitals(date.year()),
            chequeMonthCapitals(date.month()),
            chequeDayCapitals(date.day()),
            QString::number(date.year()),
            u"%1"_s.arg(date.month(), 2, 10, QLatin1Char('0')),
            u"%1"_s.arg(date.day(), 2, 10, QLatin1Char('0'))};
}

} // namespace velmora::core
