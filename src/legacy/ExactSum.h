#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

namespace velmora::legacy {

// The exact sum of a money field, independent of the order the values come in, so that the
// old file's figures and the store's can be held side by side to the last digit.
//   Currency: ten-thousandths, summed as integers.
//   Double: the exact value of the binary doubles summed (no rounding at any step).
class ExactSum {
  public:
    enum class Kind { Double, Currency };

    explicit ExactSum(Kind kind = Kind::Double) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // A Double value; NaN and infinities are counted apart (they have no sum).
    void add(double value);
    // A Currency value in ten-thousandths of a yuan.
    void addTenThousandths(qint64 value);

    qint64 count() const { return m_count; }
    bool hasInvalid() const { return m_invalid > 0; }

    // The exact decimal: Currency with four decimals ("-12.3400"); Double with as many as
    // the binary value needs ("0.3000000000000000444089209850062616169452667236328125"),
    // none when it is whole.
    QString exact() const;
    // For the report: Currency with four decimals, Double with up to 15 significant digits.
    QString shown() const;

    bool operator==(const ExactSum &other) const;
    bool operator!=(const ExactSum &other) const { return !(*this == other); }

  private:
    // Two's complement fixed point: bit 0 is 2^-1074, the smallest step a double has; room
    // above the largest double for 2^64 additions.
    static constexpr int Limbs = 35;
    static constexpr int FractionBits = 1074;
    void addShifted(quint64 mantissa, int shift, bool negative);

    Kind m_kind;
    std::array<quint64, Limbs> m_limbs{};
    __int128 m_currency = 0;
    qint64 m_count = 0;
    qint64 m_invalid = 0;
};

} // namespace velmora::legacy
