// Whole powers of a positive base by multiplication, for the "^" operator.
//
// The rule: a finite base u > 0 and an exponent w that is a whole number with |w| <= WholePowerLimit
// are raised by binary powering (at most 12 multiplications) in double-word arithmetic (each value a
// pair of long doubles whose sum carries about 128 bits, the products exact through Veltkamp-Dekker
// splitting); a negative exponent takes the double-word reciprocal of u^|w|. The pair is rounded to
// long double once at the end, so the result is the correctly rounded power except where the exact
// value lies within about 2^-120 (relative) of a halfway point between two long doubles. The route
// through e^(w ln u) loses about |w ln u| units of 2^-64 in the product w ln u (T^4 at T = 300: some 23
// units), so the result here is at least as accurate.
//
// Everything else keeps that route: other exponents, bases of 0 and negative bases (0^w and the
// repeated multiplication of a negative base, with their messages, belong to the evaluator), and
// powers whose size comes near the ends of the long double range (|w| x the binary exponent of u at or
// above WholePowerExponentLimit), where the splitting could overflow and where overflow and underflow
// are reported as that route reports them.
#pragma once

#include "core/extended.h"

namespace qor {

inline constexpr int WholePowerLimit = 64;
inline constexpr long WholePowerExponentLimit = 16000;

// u^w by the rule above; false (result untouched) when the rule does not apply.
bool WholePowerByProducts(Extended u, Extended w, Extended& result);

}  // namespace qor
