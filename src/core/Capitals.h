#pragma once

#include <QString>

namespace velmora::core {

// The amount in yuan written in Chinese financial capitals, without a currency word
// (callers put "人民币" in front where they need it): 1.05 gives "壹圆零伍分",
// 10500 gives "壹万零伍佰圆整", 0 gives "零圆整".
// The amount is first rounded to the fen with round2 (two-decimal input is unchanged).
// A negative amount gets "负" in front of the text of its magnitude; one that rounds to
// zero gives "零圆整". Digits above the sixteenth of the yuan part are not written.
// NaN and infinities give an empty text. No state, no allocation beyond the result.
QString amountToCapitals(double amount);

} // namespace velmora::core
