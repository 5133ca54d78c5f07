// Whole powers of a positive base by multiplication, for the "^" operator.
//
// The rule: a finite base u > 0 and an exponent w that is a whole number with |w| <= WholePowerLimit
// are raised by binary powering, at most 12 multiplications, carried with about 128 significant bits
// and rounded to long double once at the end:
//   - w = 1, 2 and -1 need one operation (u, u x u, 1 / u), correctly rounded as they stand;
//   - 3 <= w <= 6: the exact power of the 64-bit significand (at most 384 bits, from w - 1 products
//     of a multi-word integer by the significand), rounded to nearest with ties to even: correctly
//     rounded without exception;
//   - w > 6: the 64-bit significand of u as a 128-bit integer, each product of two 128-bit significands
//     from four exact 64 x 64-bit products cut to its leading 128 bits; the rounding is correct unless
//     the cut bits could decide it (the value within n x (steps + 1) units of 2^-127 of a halfway
//     point), and then the double-word route below decides;
//   - w < -1: the same powering in double-word arithmetic (a pair of long doubles, products exact
//     through Veltkamp-Dekker splitting), then the double-word reciprocal.
// The result is the correctly rounded power except where the exact value lies within about 2^-120
// (relative) of a halfway point between two long doubles. The route through e^(w ln u) loses about
// |w ln u| units of 2^-64 in the product w ln u (T^4 at T = 300: some 23 units), so the result here is
// at least as accurate; it is also about twice as fast.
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

// u^w by the rule above; false (result untouched) when the rule does not apply. The operands are taken
// where they lie: a long double passed by value goes through memory anyway.
bool WholePowerByProducts(const Extended& u, const Extended& w, Extended& result);

}  // namespace qor
