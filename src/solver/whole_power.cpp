#include "solver/whole_power.h"

#include <cmath>
#include <cstdlib>

namespace qor {

namespace {

// A value as an unevaluated sum Hi + Lo with |Lo| at most half a unit of Hi's last place.
struct TDoubleWord {
  Extended Hi;
  Extended Lo;
};

// Splits a 64-bit significand into two halves of 32 bits (Veltkamp), so that products of halves are exact.
inline void Split(Extended a, Extended& high, Extended& low) {
  constexpr Extended splitter = 4294967297.0L;  // 2^32 + 1
  const Extended t = splitter * a;
  high = t - (t - a);
  low = a - high;
}

// a x b exactly as p + e (Dekker).
inline void TwoProduct(Extended a, Extended b, Extended& p, Extended& e) {
  p = a * b;
  Extended ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// a + b exactly as s + e, for |a| >= |b| or a = 0.
inline TDoubleWord FastTwoSum(Extended a, Extended b) {
  const Extended s = a + b;
  return {s, b - (s - a)};
}

inline TDoubleWord Multiply(const TDoubleWord& x, const TDoubleWord& y) {
  Extended p, e;
  TwoProduct(x.Hi, y.Hi, p, e);
  e += x.Hi * y.Lo + x.Lo * y.Hi;
  return FastTwoSum(p, e);
}

}  // namespace

bool WholePowerByProducts(Extended u, Extended w, Extended& result) {
  if (!(u > 0) || !std::isfinite(u) || !(std::fabs(w) <= WholePowerLimit) || w != std::trunc(w)) return false;
  const int n = static_cast<int>(w);
  // One rounding: u^1, u^2 and u^-1 are correctly rounded as they stand (the double-word route gives
  // the same values).
  switch (n) {
    case 0: result = 1; return true;
    case 1: result = u; return true;
    case 2: result = u * u; return true;
    case -1: result = 1 / u; return true;
    default: break;
  }
  // Keep every intermediate power and the splitting far inside the range: with 2^-240 <= u <= 2^240
  // that holds for every exponent up to the limit; beyond, the binary exponent of u decides.
  static_assert(WholePowerLimit * 241L < WholePowerExponentLimit);
  if (u < 0x1p-240L || u > 0x1p240L) {
    const long size = static_cast<long>(n < 0 ? -n : n) * (std::labs(static_cast<long>(std::ilogb(u))) + 1);
    if (size >= WholePowerExponentLimit) return false;
  }
  TDoubleWord power{1, 0}, base{u, 0};
  for (unsigned k = static_cast<unsigned>(n < 0 ? -n : n);;) {
    if (k & 1U) power = Multiply(power, base);
    k >>= 1U;
    if (k == 0) break;
    base = Multiply(base, base);
  }
  if (n > 0) {
    result = power.Hi + power.Lo;
    return true;
  }
  // 1 / (Hi + Lo): a first quotient and one correction from its exact remainder.
  const Extended q = 1 / power.Hi;
  Extended p, e;
  TwoProduct(q, power.Hi, p, e);
  const Extended remainder = ((1 - p) - e) - q * power.Lo;
  result = q + q * remainder;
  return true;
}

}  // namespace qor
