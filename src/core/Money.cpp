#include "core/Money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace velmora::core {

namespace {

// A positive finite value rounded to 15 significant digits: value ≈ digits × 10^(exponent - 14),
// digits in [10^14, 10^15).
struct Decimal15 {
    std::uint64_t digits = 0;
    int exponent = 0;
};

Decimal15 toDecimal15(double positive)
{
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, positive, std::chars_format::scientific, 14);
    // Layout: d.dddddddddddddde±XX[X]
    Decimal15 d;
    const char *p = buf;
    for (; p != res.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits = d.digits * 10 + std::uint64_t(*p - '0');
    }
    if (p != res.ptr)
        ++p; // 'e'
    const bool negExp = p != res.ptr && *p == '-';
    if (p != res.ptr && (*p == '-' || *p == '+'))
        ++p;
    int e = 0;
    for (; p != res.ptr; ++p)
        e = e * 10 + (*p - '0');
    d.exponent = negExp ? -e : e;
    return d;
}

constexpr std::uint64_t pow10u(int k)
{
    std::uint64_t r = 1;
    while (k-- > 0)
        r *= 10;
    return r;
}

} // namespace

namespace {

// value rounded to `places` decimals (2 or 4) by the rule of round2.
double roundDecimals(double value, int places)
{
    if (!std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;
    const double a = std::fabs(value);
    if (a >= 4503599627370496.0) // 2^52: every double from here on is an integer
        return value;
    const double scale = double(pow10u(places));
    // From 10^(14 - places) on, 15 significant digits stop at the last place and cannot
    // show a half.
    if (a >= double(pow10u(14 - places))) {
        const double r = std::nearbyint(value * scale) / scale;
        return r == 0.0 ? 0.0 : r;
    }

    // n = digits × 10^(exponent - 14 + places), rounded half to even: the count of the
    // last place (fen for two decimals).
    const Decimal15 d = toDecimal15(a);
    const int shift = d.exponent - 14 + places;
    std::uint64_t n = 0;
    if (shift >= 0) {
        n = d.digits * pow10u(shift);
    } else if (shift >= -16) {
        const std::uint64_t p = pow10u(-shift);
        const std::uint64_t half = p / 2;
        n = d.digits / p;
        const std::uint64_t rest = d.digits % p;
        if (rest > half || (rest == half && (n & 1u)))
            ++n;
    } // else: far below half of the last place, n stays 0

    if (n == 0)
        return 0.0;
    // n < 2^53 and exact, so the division gives the double nearest to n / 10^places.
    const double r = double(n) / scale;
    return value < 0 ? -r : r;
}

} // namespace

double round2(double value)
{
    return roundDecimals(value, 2);
}

double round4(double value)
{
    return roundDecimals(value, 4);
}

QString shortestDecimal(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QString::number(value);
    const double a = std::fabs(value);
    Decimal15 d = toDecimal15(a);
    if (d.exponent < -10 || d.exponent >= 15)
        return QString::number(value, 'g', 15);

    char digits[16];
    int count = 15;
    for (int i = 14; i >= 0; --i) {
        digits[i] = char('0' + d.digits % 10);
        d.digits /= 10;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // At most: sign, "0.", 10 leading zeros, 15 digits, or 15 integer digits.
    char16_t out[40];
    int len = 0;
    if (value < 0)
        out[len++] = u'-';
    const int intDigits = d.exponent + 1; // digits before the point; <= 0 means "0.000ddd"
    if (intDigits <= 0) {
        out[len++] = u'0';
        out[len++] = u'.';
        for (int i = 0; i < -intDigits; ++i)
            out[len++] = u'0';
        for (int i = 0; i < count; ++i)
            out[len++] = char16_t(digits[i]);
    } else {
        for (int i = 0; i < intDigits; ++i)
            out[len++] = i < count ? char16_t(digits[i]) : u'0';
        if (count > intDigits) {
            out[len++] = u'.';
            for (int i = intDigits; i < count; ++i)
                out[len++] = char16_t(digits[i]);
        }
    }
    return QString(reinterpret_cast<const QChar *>(out), len);
}

std::optional<double> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    // Normalise to ASCII: digits, one leading sign, commas, one point.
    std::string s;
    s.reserve(std::size_t(t.size()));
    for (const QChar qc : t) {
        const char16_t c = qc.unicode();
        if (c >= u'0' && c <= u'9')
            s.push_back(char(c));
        else if (c >= 0xFF10 && c <= 0xFF19) // full-width digits
            s.push_back(char('0' + (c - 0xFF10)));
        else if (c == u'.' || c == 0xFF0E)
            s.push_back('.');
        else if (c == u',' || c == 0xFF0C)
            s.push_back(',');
        else if (c == u'+' || c == 0xFF0B)
            s.push_back('+');
        else if (c == u'-' || c == 0xFF0D || c == 0x2212)
            s.push_back('-');
        else
            return std::nullopt;
    }

    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    std::string number;
    number.reserve(s.size());
    if (negative)
        number.push_back('-');

    // Integer part: plain digits, or groups of three after a first group of one to three.
    std::size_t digitsBefore = 0;
    std::size_t groupLen = 0;
    bool grouped = false;
    for (; i < s.size() && s[i] != '.'; ++i) {
        const char c = s[i];
        if (c == ',') {
            if (groupLen == 0 || (!grouped && groupLen > 3) || (grouped && groupLen != 3))
                return std::nullopt;
            grouped = true;
            groupLen = 0;
        } else if (c >= '0' && c <= '9') {
            number.push_back(c);
            ++digitsBefore;
            ++groupLen;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && groupLen != 3)
        return std::nullopt;

    std::size_t digitsAfter = 0;
    if (i < s.size()) { // the point
        number.push_back('.');
        for (++i; i < s.size(); ++i) {
            const char c = s[i];
            if (c < '0' || c > '9')
                return std::nullopt;
            number.push_back(c);
            ++digitsAfter;
        }
    }
    if (digitsBefore + digitsAfter == 0)
        return std::nullopt;
    if (digitsBefore == 0)
        number.insert(negative ? 1 : 0, 1, '0'); // ".5"

    double value = 0;
    const char *first = number.data();
    const char *last = first + number.size();
    const auto res = std::from_chars(first, last, value, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value == 0.0 ? 0.0 : value;
}

std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return parseNumber(text);
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

double lineAmount(double quantity, double productionFee, double outputFee, double designFee)
{
    return round2((productionFee + outputFee + designFee) * quantity);
}

} // namespace velmora::core
