/*
 * Adds up doubles without any rounding, or currency amounts as integers, and writes the total as
 * decimal text. A double is split into its bits and added at its place in one wide fixed-point
 * number, with carries and borrows running up through the limbs; exact() turns that number back
 * into digits. The kind given at construction decides which total is read, so a Double sum has to
 * be fed through add and a Currency sum through addTenThousandths. Values that are not finite are
 * only counted, and one of them is enough to make a Double sum read NaN.
 */
#include "legacy/ExactSum.h"

#include "core/Money.h"

#include <QByteArray>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::legacy {

void ExactSum::add(double value)
{
    if (!std::isfinite(value)) {
        ++m_invalid;
        ++m_count;
        return;
    }
    ++m_count;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int exponent = int((bits >> 52) & 0x7ff);
    quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    // value = mantissa × 2^(shift - 1074)
    int shift = 0;
    if (exponent != 0) {
        // Normal numbers have a leading 1 that is not stored. For 1.0 the exponent is 1023, so the
        // mantissa is 2^52 and shift 1022: 2^52 × 2^(1022 - 1074) = 1. Subnormals have no such bit
        // and keep shift 0.
        mantissa |= quint64(1) << 52;
        shift = exponent - 1;
    }
    if (mantissa != 0)
        addShifted(mantissa, shift, negative);
}

// Adds or subtracts the mantissa at bit position shift, where it may straddle two limbs. For 1.0,
// shift 1022 gives limb 15 and offset 62: low is 0 and high is 2^50, which is bit 50 of limb 16,
// or bit 1074 overall. The largest shift, 2045, starts in limb 31, so limb + 1 stays inside the
// array.
void ExactSum::addShifted(quint64 mantissa, int shift, bool negative)
{
    const int limb = shift / 64;
    const int offset = shift % 64;
    const quint64 low = mantissa << offset;
    // Shifting a 64-bit value by 64 is undefined in C++, so offset 0 needs its own case.
    const quint64 high = offset == 0 ? 0 : mantissa >> (64 - offset);
    if (!negative) {
        quint64 carry = 0;
        for (int i = limb; i < Limbs; ++i) {
            const quint64 add = i == limb ? low : i == limb + 1 ? high : 0;
            const quint64 before = m_limbs[i];
            const quint64 sum = before + add + carry;
            // A wrapped sum is smaller than before, except when add is all ones and a carry came
            // in: then the sum equals before and still carries.
            carry = (sum < before || (carry && sum == before)) ? 1 : 0;
            m_limbs[i] = sum;
            // Both halves have to be in before stopping; after them only a carry is left to pass
            // on.
            if (i > limb + 1 && !carry)
                break;
        }
    } else {
        quint64 borrow = 0;
        for (int i = limb; i < Limbs; ++i) {
            const quint64 sub = i == limb ? low : i == limb + 1 ? high : 0;
            const quint64 before = m_limbs[i];
            const quint64 diff = before - sub - borrow;
            // The second test catches before equal to sub with a borrow still to take. A total
            // below zero borrows through to the top limb, whose highest bit then serves as the
            // sign.
            borrow = (before < sub || (before - sub) < borrow) ? 1 : 0;
            m_limbs[i] = diff;
            if (i > limb + 1 && !borrow)
                break;
        }
    }
}

void ExactSum::addTenThousandths(qint64 value)
{
    ++m_count;
    m_currency += value;
}

// The number of values is not compared, so equal totals reached with different counts are equal
// here.
bool ExactSum::operator==(const ExactSum &other) const
{
    return m_kind == other.m_kind && m_invalid == other.m_invalid && m_limbs == other.m_limbs &&
           m_currency == other.m_currency;
}

namespace {

QString currencyText(__int128 v)
{
    const bool negative = v < 0;
    // Adding 1 before negating keeps the lowest __int128 from overflowing, as its magnitude has no
    // positive counterpart in the signed type.
    unsigned __int128 a = negative ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    // For -123400 the magnitude gives fraction 3400 and whole part 12, hence "-12.3400". A
    // fraction of 5 is padded to "0005".
    const unsigned fraction = unsigned(a % 10000);
    a /= 10000;
    QByteArray whole;
    do {
        whole.prepend(char('0' + int(a % 10)));
        a /= 10;
    } while (a != 0);
    QByteArray out = (negative ? QByteArray("-") : QByteArray()) + whole + '.';
    out += QByteArray::number(fraction).rightJustified(4, '0');
    return QString::fromLatin1(out);
}

} // namespace

QString ExactSum::exact() const
{
    if (m_kind == Kind::Currency)
        return currencyText(m_currency);
    if (m_invalid > 0)
        return u"NaN"_s;
    // Magnitude of the two's complement value.
    std::vector<quint64> a(m_limbs.begin(), m_limbs.end());
    const bool negative = (a.back() >> 63) != 0;
    if (negative) {
        quint64 carry = 1;
        for (quint64 &limb : a) {
            // Invert and add one: the carry goes on only while limbs come out as zero.
            limb = ~limb + carry;
            carry = (carry && limb == 0) ? 1 : 0;
        }
    }
    // Whole part: the bits from FractionBits up.
    std::vector<quint64> whole(Limbs, 0);
    // FractionBits is 1074, so the whole part starts at bit 50 of limb 16, and each result limb is
    // joined from two neighbours.
    for (int bit = FractionBits; bit < Limbs * 64; bit += 64) {
        const int i = bit / 64;
        const int o = bit % 64;
        quint64 v = a[i] >> o;
        if (o != 0 && i + 1 < Limbs)
            v |= a[i + 1] << (64 - o);
        whole[(bit - FractionBits) / 64] = v;
    }
    // The fraction: the bits below FractionBits.
    std::vector<quint64> fraction(a.begin(), a.begin() + FractionBits / 64 + 1);
    fraction.back() &= (quint64(1) << (FractionBits % 64)) - 1;

    QByteArray digits;
    {
        // Repeated division of the whole part by 10^18.
        std::vector<quint64> w = whole;
        constexpr quint64 Chunk = 1000000000000000000ull;
        QList<quint64> chunks;
        auto isZero = [](const std::vector<quint64> &v) {
            for (quint64 x : v)
                if (x)
                    return false;
            return true;
        };
        while (!isZero(w)) {
            unsigned __int128 rem = 0;
            for (int i = int(w.size()) - 1; i >= 0; --i) {
                const unsigned __int128 cur = (rem << 64) | w[i];
                // The remainder coming in is below Chunk, so the quotient fits in 64 bits.
                w[i] = quint64(cur / Chunk);
                rem = cur % Chunk;
            }
            chunks.prepend(quint64(rem));
        }
        if (chunks.isEmpty())
            digits = "0";
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const QByteArray part = QByteArray::number(chunks.at(i));
            // Chunks after the first need their leading zeros: 10^18 + 5 splits into 1 and 5, and
            // the 5 has to be written as 18 digits.
            digits += i == 0 ? part : part.rightJustified(18, '0');
        }
    }
    QByteArray decimals;
    auto fractionZero = [&] {
        for (quint64 x : fraction)
            if (x)
                return false;
        return true;
    };
    // Each × 10 brings in a factor of 2 and moves the lowest set bit up, so the loop ends after at
    // most 1074 digits. For 0.5 the first step gives digit 5 and leaves nothing.
    while (!fractionZero()) {
        // × 10, the digit is what passes 2^FractionBits.
        unsigned __int128 carry = 0;
        for (quint64 &limb : fraction) {
            const unsigned __int128 cur = (unsigned __int128)limb * 10 + carry;
            limb = quint64(cur);
            carry = cur >> 64;
        }
        // The top limb uses 50 bits for the fraction, so the 14 above them have room for the
        // digit, which is at most 9.
        const int top = FractionBits / 64;
        const int o = FractionBits % 64;
        const quint64 digit = fraction[top] >> o;
        fraction[top] &= (quint64(1) << o) - 1;
        decimals += char('0' + int(digit));
    }
    QByteArray out = digits;
    if (!decimals.isEmpty())
        out += '.' + decimals;
    if (negative)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QString ExactSum::shown() const
{
    if (m_kind == Kind::Currency)
        return exact();
    if (m_invalid > 0)
        return u"NaN"_s;
    // The nearest double to the exact sum, as the program writes numbers.
    return core::shortestDecimal(exact().toDouble());
}

} // namespace velmora::legacy
