#pragma once
// Amount in Chinese capitals: 101.5 -> "壹佰零壹圆伍角整", as written on the sales slip.

#include "store/money.h"

#include <QString>

namespace Capitals {

// The capitals of a non-negative amount, first rounded to two decimals with halves away
// from zero. 0 gives "零"; an amount that rounds to 0.00 gives "整". A negative amount is
// written as its absolute value: the caller adds its own sign word.
QString convert(Money amount);

} // namespace Capitals
