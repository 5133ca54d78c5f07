#include "solver/whole_power.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// A positive value as M x 2^E with a 128-bit significand M in [2^127, 2^128); Inexact when bits were
// dropped on the way (the value then lies a little below the exact one).
using TUint128 = unsigned __int128;
struct TWide {
  TUint128 M;
  int E;
  bool Inexact;
};

constexpr std::uint64_t Low64 = ~std::uint64_t{0};

// The long double layout these routines read and write: a 64-bit significand with its leading bit,
// then 15 bits of biased exponent and the sign.
static_assert(std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) >= 10);
constexpr int ExponentBias = 16383;

// u (normal, positive) as a wide value; false for a subnormal u.
inline bool WideOf(Extended u, TWide& w) {
  std::uint64_t significand = 0;
  std::uint16_t exponent = 0;
  std::memcpy(&significand, &u, 8);
  std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&u) + 8, 2);
  if ((significand >> 63) == 0) return false;
  w = {static_cast<TUint128>(significand) << 64, (exponent & 0x7FFF) - ExponentBias - 127, false};
  return true;
}

// The leading 128 bits of a x b; the products of 64-bit halves are exact, only the lowest bits go.
inline TWide WideProduct(const TWide& a, const TWide& b) {
  const std::uint64_t ah = static_cast<std::uint64_t>(a.M >> 64), al = static_cast<std::uint64_t>(a.M);
  const std::uint64_t bh = static_cast<std::uint64_t>(b.M >> 64), bl = static_cast<std::uint64_t>(b.M);
  const TUint128 hh = static_cast<TUint128>(ah) * bh, hl = static_cast<TUint128>(ah) * bl;
  const TUint128 lh = static_cast<TUint128>(al) * bh, ll = static_cast<TUint128>(al) * bl;
  const TUint128 mid = (hl & Low64) + (lh & Low64) + (ll >> 64);
  TUint128 upper = hh + (hl >> 64) + (lh >> 64) + (mid >> 64);
  std::uint64_t dropped = static_cast<std::uint64_t>(mid);  // bits 64..127 of the product
  bool inexact = a.Inexact || b.Inexact || static_cast<std::uint64_t>(ll) != 0;
  int e = a.E + b.E + 128;
  if ((upper >> 127) == 0) {  // the product lies in [2^254, 2^255): one more bit comes up
    upper = (upper << 1) | (dropped >> 63);
    dropped <<= 1;
    --e;
  }
  return {upper, e, inexact || dropped != 0};
}

// w rounded to the nearest long double; false when w lies so close to a halfway point that the bits
// dropped on the way could decide the rounding.
inline bool RoundWide(const TWide& w, std::uint64_t margin, Extended& result) {
  std::uint64_t top = static_cast<std::uint64_t>(w.M >> 64);
  const std::uint64_t rest = static_cast<std::uint64_t>(w.M);
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  int e = w.E + 64;
  bool up = false;
  if (!w.Inexact) {
    up = rest > half || (rest == half && (top & 1U) != 0);
  } else {
    if (rest < half && half - rest <= margin) return false;
    if (rest == half) return false;
    up = rest > half;
  }
  if (up && ++top == 0) {
    top = half;
    ++e;
  }
  const int biased = e + 63 + ExponentBias;
  if (biased <= 0 || biased >= 0x7FFF) return false;
  const std::uint16_t exponent = static_cast<std::uint16_t>(biased);
  result = 0;
  std::memcpy(&result, &top, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &exponent, 2);
  return true;
}

// u^n for 3 <= n <= ExactPowerLimit from the exact integer power of u's significand, rounded once to
// nearest (ties to even), so correctly rounded without any doubt; false for a subnormal u or a result
// outside the normal range (the routes below then decide).
constexpr int ExactPowerLimit = 6;

// The significand m of u: m^n in limbs of 64 bits, lowest first (n limbs, the top one not 0 as
// m >= 2^63). The fourth power squares m^2; the others multiply the whole number by m n - 1 times.
template <int N>
[[gnu::always_inline]] inline void SignificandPower(std::uint64_t m, std::uint64_t (&limbs)[N]) {
  if constexpr (N == 4) {
    const TUint128 square = static_cast<TUint128>(m) * m;
    const std::uint64_t a0 = static_cast<std::uint64_t>(square), a1 = static_cast<std::uint64_t>(square >> 64);
    const TUint128 p00 = static_cast<TUint128>(a0) * a0, p01 = static_cast<TUint128>(a0) * a1;
    const TUint128 p11 = static_cast<TUint128>(a1) * a1;
    const std::uint64_t crossLow = static_cast<std::uint64_t>(p01), crossHigh = static_cast<std::uint64_t>(p01 >> 64);
    limbs[0] = static_cast<std::uint64_t>(p00);
    const TUint128 t1 = static_cast<TUint128>(static_cast<std::uint64_t>(p00 >> 64)) + crossLow + crossLow;
    limbs[1] = static_cast<std::uint64_t>(t1);
    const TUint128 t2 = (t1 >> 64) + crossHigh + crossHigh + static_cast<std::uint64_t>(p11);
    limbs[2] = static_cast<std::uint64_t>(t2);
    limbs[3] = static_cast<std::uint64_t>((t2 >> 64) + static_cast<std::uint64_t>(p11 >> 64));
  } else {
    limbs[0] = m;
    for (int k = 1; k < N; ++k) {
      std::uint64_t carry = 0;
      for (int i = 0; i < k; ++i) {
        const TUint128 product = static_cast<TUint128>(limbs[i]) * m + carry;
        limbs[i] = static_cast<std::uint64_t>(product);
        carry = static_cast<std::uint64_t>(product >> 64);
      }
      limbs[k] = carry;
    }
  }
}

template <int N>
[[gnu::always_inline]] inline bool ExactSmallPowerOf(const Extended& u, Extended& result) {
  std::uint64_t significand = 0;
  std::uint16_t exponent = 0;
  std::memcpy(&significand, &u, 8);
  std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&u) + 8, 2);
  if ((significand >> 63) == 0) return false;
  std::uint64_t limbs[N];
  SignificandPower<N>(significand, limbs);
  constexpr int used = N;
  constexpr int top = used - 1;
  const std::uint64_t hi = limbs[top], lo = limbs[top - 1];
  const int zeros = std::countl_zero(hi);
  std::uint64_t leading = hi, rest = lo;
  if (zeros > 0) {
    leading = (hi << zeros) | (lo >> (64 - zeros));
    rest = lo << zeros;
  }
  bool sticky = (rest << 1) != 0;
  for (int i = 0; i < top - 1; ++i) sticky |= limbs[i] != 0;
  const bool roundBit = (rest >> 63) != 0;
  // u = m x 2^(e - 63), so u^n = m^n x 2^(n (e - 63)); m^n has 64 x used - zeros bits.
  long unbiased = static_cast<long>(N) * ((exponent & 0x7FFF) - ExponentBias - 63) + 64L * used - zeros - 1;
  if (roundBit && (sticky || (leading & 1U) != 0) && ++leading == 0) {
    leading = std::uint64_t{1} << 63;
    ++unbiased;
  }
  const long biased = unbiased + ExponentBias;
  if (biased <= 0 || biased >= 0x7FFF) return false;
  const std::uint16_t resultExponent = static_cast<std::uint16_t>(biased);
  result = 0;
  std::memcpy(&result, &leading, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &resultExponent, 2);
  return true;
}

inline bool ExactSmallPower(const Extended& u, int n, Extended& result) {
  static_assert(ExactPowerLimit == 6);
  switch (n) {
    case 3: return ExactSmallPowerOf<3>(u, result);
    case 4: return ExactSmallPowerOf<4>(u, result);
    case 5: return ExactSmallPowerOf<5>(u, result);
    case 6: return ExactSmallPowerOf<6>(u, result);
    default: return false;
  }
}

}  // namespace

namespace {

// Every other case of WholePowerByProducts.
[[gnu::noinline]] bool WholePowerGeneral(Extended u, Extended w, Extended& result);

// The exponent when w is exactly 3, 4, 5 or 6 and u a normal positive value within 2^-240 .. 2^241
// (the common whole powers, for which the exact route applies as it stands), read from the bits of
// both; 0 otherwise.
inline int SmallExponentCase(const Extended& u, const Extended& w) {
  std::uint64_t uSignificand = 0, wSignificand = 0;
  std::uint16_t uExponent = 0, wExponent = 0;
  std::memcpy(&uSignificand, &u, 8);
  std::memcpy(&uExponent, reinterpret_cast<const unsigned char*>(&u) + 8, 2);
  std::memcpy(&wSignificand, &w, 8);
  std::memcpy(&wExponent, reinterpret_cast<const unsigned char*>(&w) + 8, 2);
  // w: positive, 2 <= w < 8 (biased exponents of 2^1 and 2^2), no bits below its units.
  if (wExponent != ExponentBias + 1 && wExponent != ExponentBias + 2) return 0;
  const int shift = 63 - (wExponent - ExponentBias);
  if ((wSignificand << (64 - shift)) != 0) return 0;
  const int n = static_cast<int>(wSignificand >> shift);
  if (n < 3 || n > ExactPowerLimit) return 0;
  // u: positive (sign bit clear), normal (leading significand bit set), exponent within 2^-240 .. 2^240.
  if ((uSignificand >> 63) == 0 || uExponent < ExponentBias - 240 || uExponent > ExponentBias + 240) return 0;
  return n;
}

}  // namespace

bool WholePowerByProducts(const Extended& u, const Extended& w, Extended& result) {
  // The fourth power, the commonest, in line; the other small powers through their dispatch.
  if (const int n = SmallExponentCase(u, w); n == 4 ? ExactSmallPowerOf<4>(u, result) : n != 0 && ExactSmallPower(u, n, result))
    return true;
  return WholePowerGeneral(u, w, result);
}

namespace {

bool WholePowerGeneral(Extended u, Extended w, Extended& result) {
  if (!(u > 0) || !std::isfinite(u) || !(w >= -WholePowerLimit && w <= WholePowerLimit)) return false;
  // Through double: |w| <= 64, so a whole w converts exactly, and any other w fails the test below
  // (the cut from long double to int would switch the x87 rounding mode, which costs more than the
  // powering of a small exponent).
  const int n = static_cast<int>(static_cast<double>(w));
  if (static_cast<Extended>(n) != w) return false;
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
  // Small positive exponents: exactly, rounded once.
  if (n >= 3 && n <= ExactPowerLimit && ExactSmallPower(u, n, result)) return true;
  // Larger positive exponents: binary powering on 128-bit significands, rounded once.
  TWide wideBase;
  if (n > 0 && WideOf(u, wideBase)) {
    TWide wide = wideBase;
    int steps = 0;
    const int top = std::bit_width(static_cast<unsigned>(n)) - 1;
    for (int bit = top - 1; bit >= 0; --bit) {
      wide = WideProduct(wide, wide);
      ++steps;
      if ((static_cast<unsigned>(n) >> bit) & 1U) {
        wide = WideProduct(wide, wideBase);
        ++steps;
      }
    }
    // Every product dropped less than one unit of its last of 128 bits, downwards, and a squaring at
    // most doubles the relative shortfall of its operand: the exact power lies less than
    // n x (steps + 1) units above the wide value.
    if (RoundWide(wide, static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(steps + 1), result)) return true;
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

}  // namespace

}  // namespace qor
