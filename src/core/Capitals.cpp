#include "core/Capitals.h"

#include "core/Money.h"

#include <cmath>
#include <cstdint>

namespace velmora::core {

namespace {

constexpr char16_t kDigit[] = u"零壹贰叁肆伍陆柒捌玖";
// Unit of each place of a group, thousands to units; the units place has none.
constexpr char16_t kPlaceUnit[] = {u'仟', u'佰', u'拾', 0};
// Unit after each group G0 (10^12), G1 (10^8), G2 (10^4), G3 (units).
constexpr char16_t kGroupUnit[] = {u'万', u'亿', u'万', u'圆'};

} // namespace

QString amountToCapitals(double amount)
{
    if (!std::isfinite(amount))
        return {};
    const double rounded = round2(amount);
    const bool negative = rounded < 0;
    const double a = std::fabs(rounded);

    double yuan = std::trunc(a);
    // Fen per the fixed rule: fraction × 100 + 0.5, cut; a carry cannot occur for
    // fen-rounded input but is kept safe.
    int fen = int((a - yuan) * 100.0 + 0.5);
    if (fen > 99) {
        yuan += 1;
        fen -= 100;
    }
    if (yuan >= 1e16)
        yuan = std::fmod(yuan, 1e16); // exact; higher digits are dropped
    std::uint64_t y = std::uint64_t(yuan);

    unsigned group[4] = {0, 0, 0, 0}; // G0 (highest) .. G3 (units)
    for (int g = 3; g >= 0 && y != 0; --g) {
        group[g] = unsigned(y % 10000);
        y /= 10000;
    }

    if (group[0] == 0 && group[1] == 0 && group[2] == 0 && group[3] == 0 && fen == 0)
        return QStringLiteral("零圆整");

    char16_t out[80]; // worst case is under 60 characters
    int len = 0;
    if (negative)
        out[len++] = u'负';

    bool written = false;
    for (int g = 0; g < 4; ++g) {
        const unsigned v = group[g];
        if (v == 0) {
            if (written && (g == 1 || g == 3))
                out[len++] = kGroupUnit[g];
            continue;
        }
        const unsigned d[4] = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
        if (written && d[0] == 0) // the group starts with zero
            out[len++] = u'零';
        bool pending = false;
        bool digitWritten = false;
        for (int p = 0; p < 4; ++p) {
            if (d[p] != 0) {
                if (pending)
                    out[len++] = u'零';
                out[len++] = kDigit[d[p]];
                if (kPlaceUnit[p])
                    out[len++] = kPlaceUnit[p];
                pending = false;
                digitWritten = true;
            } else if (digitWritten) {
                pending = true;
            }
        }
        out[len++] = kGroupUnit[g];
        written = true;
    }

    const int jiao = fen / 10;
    const int fenDigit = fen % 10;
    if (fen == 0) {
        out[len++] = u'整';
    } else if (jiao > 0) {
        out[len++] = kDigit[jiao];
        out[len++] = u'角';
        if (fenDigit > 0) {
            out[len++] = kDigit[fenDigit];
            out[len++] = u'分';
        } else {
            out[len++] = u'整';
        }
    } else {
        if (written)
            out[len++] = u'零';
        out[len++] = kDigit[fenDigit];
        out[len++] = u'分';
    }
    return QString(reinterpret_cast<const QChar *>(out), len);
}

} // namespace velmora::core
