#include "solver/math_builtins.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"

namespace qor {

namespace {

// Constants as the routines use them.
constexpr Extended StoredPi = 3.14159265359L;
constexpr Extended TwoOverPi = 0.6366197723675394444L;

constexpr std::int32_t MsgDivisionByZero = 4;
constexpr std::int32_t MsgLogOfNonPositive = 6;
constexpr std::int32_t MsgSyntaxError = 9;
constexpr std::int32_t MsgBesselRange = 226;
constexpr std::int32_t MsgExpTooLarge = 323;
constexpr std::int32_t MsgLogicalOperands = 380;
constexpr std::int32_t MsgTemperatureScale = 496;
constexpr std::int32_t HelpConvertTemp = 323;
constexpr std::int32_t HelpLogicalOperands = 176;

// Power series of the reciprocal gamma function, 1/Gamma(z) = sum of c_k z^k for k = 1..26
// (element k-1 holds c_k). Abramowitz and Stegun, Handbook of Mathematical Functions, NBS Applied
// Mathematics Series 55, formula 6.1.34; the values as printed there.
constexpr std::array<Extended, 26> ReciprocalGammaCoefficients = {
    1.0000000000000000L,  0.5772156649015329L,  -0.6558780715202538L, -0.0420026350340952L,
    0.1665386113822915L,  -0.0421977345555443L, -0.0096219715278770L, 0.0072189432466630L,
    -0.0011651675918591L, -0.0002152416741149L, 0.0001280502823882L,  -0.0000201348547807L,
    -0.0000012504934821L, 0.0000011330272320L,  -0.0000002056338417L, 0.0000000061160950L,
    0.0000000050020075L,  -0.0000000011812746L, 0.0000000001043427L,  0.0000000000077823L,
    -0.0000000000036968L, 0.0000000000005100L,  -0.0000000000000206L, -0.0000000000000054L,
    0.0000000000000014L,  0.0000000000000001L,
};

// Polynomial approximations of the Bessel functions, Abramowitz and Stegun, Handbook of Mathematical
// Functions, NBS Applied Mathematics Series 55, section 9.4 (J0, Y0, J1, Y1; formulas 9.4.1 to 9.4.6)
// and section 9.8 (I0, I1, K0, K1; formulas 9.8.1 to 9.8.8), with the values printed there. Element n is
// the coefficient of t^n; the error bound printed with each formula is noted beside it.

// 9.4.1: J0(x) = P((x/3)^2) for -3 <= x <= 3, |e| < 5E-8.
constexpr std::array<Extended, 7> J0Small = {1.0L,        -2.2499997L, 1.2656208L, -0.3163866L,
                                             0.0444479L,  -0.0039444L, 0.0002100L};
// 9.4.2: Y0(x) = (2/pi) ln(x/2) J0(x) + P((x/3)^2) for 0 < x <= 3, |e| < 1.4E-8.
constexpr std::array<Extended, 7> Y0Small = {0.36746691L,  0.60559366L, -0.74350384L, 0.25300117L,
                                             -0.04261214L, 0.00427916L, -0.00024846L};
// 9.4.3: J0(x) = x^(-1/2) f0 cos(theta0), Y0(x) = x^(-1/2) f0 sin(theta0) for x >= 3, with f0 = P(3/x)
// (|e| < 1.6E-8) and theta0 = x + P(3/x) (|e| < 7E-8).
constexpr std::array<Extended, 7> F0 = {0.79788456L,  -0.00000077L, -0.00552740L, -0.00009512L,
                                        0.00137237L,  -0.00072805L, 0.00014476L};
constexpr std::array<Extended, 7> Theta0 = {-0.78539816L, -0.04166397L, -0.00003954L, 0.00262573L,
                                            -0.00054125L, -0.00029333L, 0.00013558L};
// 9.4.4: J1(x) / x = P((x/3)^2) for -3 <= x <= 3, |e| < 1.3E-8.
constexpr std::array<Extended, 7> J1Small = {0.5L,         -0.56249985L, 0.21093573L, -0.03954289L,
                                             0.00443319L,  -0.00031761L, 0.00001109L};
// 9.4.5: x Y1(x) = (2/pi) x ln(x/2) J1(x) + P((x/3)^2) for 0 < x <= 3, |e| < 1.1E-7.
constexpr std::array<Extended, 7> Y1Small = {-0.6366198L, 0.2212091L,  2.1682709L, -1.3164827L,
                                             0.3123951L,  -0.0400976L, 0.0027873L};
// 9.4.6: J1(x) = x^(-1/2) f1 cos(theta1), Y1(x) = x^(-1/2) f1 sin(theta1) for x >= 3, with f1 = P(3/x)
// (|e| < 4E-8) and theta1 = x + P(3/x) (|e| < 9E-8).
constexpr std::array<Extended, 7> F1 = {0.79788456L,  0.00000156L, 0.01659667L, 0.00017105L,
                                        -0.00249511L, 0.00113653L, -0.00020033L};
constexpr std::array<Extended, 7> Theta1 = {-2.35619449L, 0.12499612L, 0.00005650L, -0.00637879L,
                                            0.00074348L,  0.00079824L, -0.00029166L};

// 9.8.1: I0(x) = P((x/3.75)^2) for -3.75 <= x <= 3.75, |e| < 1.6E-7.
constexpr std::array<Extended, 7> I0Small = {1.0L,        3.5156229L, 3.0899424L, 1.2067492L,
                                             0.2659732L,  0.0360768L, 0.0045813L};
// 9.8.2: x^(1/2) e^(-x) I0(x) = P(3.75/x) for x >= 3.75, |e| < 1.9E-7.
constexpr std::array<Extended, 9> I0Large = {0.39894228L,  0.01328592L, 0.00225319L,
                                             -0.00157565L, 0.00916281L, -0.02057706L,
                                             0.02635537L,  -0.01647633L, 0.00392377L};
// 9.8.3: I1(x) / x = P((x/3.75)^2) for -3.75 <= x <= 3.75, |e| < 8E-9.
constexpr std::array<Extended, 7> I1Small = {0.5L,        0.87890594L, 0.51498869L, 0.15084934L,
                                             0.02658733L, 0.00301532L, 0.00032411L};
// 9.8.4: x^(1/2) e^(-x) I1(x) = P(3.75/x) for x >= 3.75, |e| < 2.2E-7.
constexpr std::array<Extended, 9> I1Large = {0.39894228L,  -0.03988024L, -0.00362018L,
                                             0.00163801L,  -0.01031555L, 0.02282967L,
                                             -0.02895312L, 0.01787654L,  -0.00420059L};
// 9.8.5: K0(x) = -ln(x/2) I0(x) + P((x/2)^2) for 0 < x <= 2, |e| < 1E-8.
constexpr std::array<Extended, 7> K0Small = {-0.57721566L, 0.42278420L, 0.23069756L, 0.03488590L,
                                             0.00262698L,  0.00010750L, 0.00000740L};
// 9.8.6: x^(1/2) e^x K0(x) = P(2/x) for x >= 2, |e| < 1.9E-7.
constexpr std::array<Extended, 7> K0Large = {1.25331414L,  -0.07832358L, 0.02189568L, -0.01062446L,
                                             0.00587872L,  -0.00251540L, 0.00053208L};
// 9.8.7: x K1(x) = x ln(x/2) I1(x) + P((x/2)^2) for 0 < x <= 2, |e| < 8E-9.
constexpr std::array<Extended, 7> K1Small = {1.0L,         0.15443144L,  -0.67278579L, -0.18156897L,
                                             -0.01919402L, -0.00110404L, -0.00004686L};
// 9.8.8: x^(1/2) e^x K1(x) = P(2/x) for x >= 2, |e| < 2.2E-7.
constexpr std::array<Extended, 7> K1Large = {1.25331414L, 0.23498619L,  -0.03655620L, 0.01504268L,
                                             -0.00780353L, 0.00325614L, -0.00068245L};

template <std::size_t N>
Extended Poly(const std::array<Extended, N>& c, Extended t) {
  return PolyEval(static_cast<int>(N) - 1, c.data(), t);
}

Extended BesselRangeError(const char* name, std::int32_t helpContext) {
  SetError(MsgBesselRange, name);
  MessageHelpContext = helpContext;
  return -1;
}

// pi to full precision: the error functions need it (the stored 12-digit value would cost erfc its
// relative accuracy wherever erf is close to 1).
constexpr Extended ExactPi = 3.14159265358979323846264338327950288L;

// Below this the error functions come from the series of erf; from it on erfc comes from its
// continued fraction and erf = 1 - erfc.
constexpr Extended ErfSeriesLimit = 2.5L;

// erf for |x| < 2.5. Below 0.5 the Maclaurin series, 2/sqrt(pi) * sum of (-1)^n x^(2n+1) / (n! (2n+1));
// above it the series of positive terms 2/sqrt(pi) exp(-x^2) * sum of 2^n x^(2n+1) / (1*3*...*(2n+1)),
// which has no cancellation, so that 1 - erf keeps the digits of erfc.
Extended ErfSeries(Extended x) {
  const Extended x2 = x * x;
  Extended sum = 0;
  if (std::fabs(x) < 0.5L) {
    Extended term = x;  // (-1)^n x^(2n+1) / n!
    for (int n = 0; n <= 30; ++n) {
      sum += term / (2 * n + 1);
      term *= -x2 / (n + 1);
    }
    return 2 / std::sqrt(ExactPi) * sum;
  }
  Extended term = x;  // 2^n x^(2n+1) / (2n+1)!!
  for (int n = 0; n < 200; ++n) {
    sum += term;
    term *= 2 * x2 / (2 * n + 3);
    if (term < 1E-22L * std::fabs(sum) && term > -1E-22L * std::fabs(sum)) break;
  }
  return 2 / std::sqrt(ExactPi) * std::exp(-x2) * sum;
}

// erfc for x >= 2.5 from its continued fraction, exp(-x^2)/sqrt(pi) / (x + (1/2)/(x + 1/(x + (3/2)/(x +
// ...)))), evaluated by the modified Lentz method (about 70 terms at 2.5, fewer further out).
Extended ErfcFraction(Extended x) {
  if (x > 110) return 0;  // exp(-x^2) is below the smallest extended value
  Extended f = x, C = x, D = 0;
  for (int n = 1; n <= 400; ++n) {
    const Extended a = n / 2.0L;
    D = x + a * D;
    D = 1 / D;
    C = x + a / C;
    const Extended delta = C * D;
    f *= delta;
    if (std::fabs(delta - 1) < 1E-21L) break;
  }
  return std::exp(-x * x) / (std::sqrt(ExactPi) * f);
}

// The modulus and phase of J0/Y0 (order 0) or J1/Y1 (order 1) for x > 3.
void BesselLargeArgument(int order, Extended x, Extended& modulus, Extended& phase) {
  const Extended t = 3 / x;
  modulus = (order == 0 ? Poly(F0, t) : Poly(F1, t)) / std::sqrt(x);
  phase = x + (order == 0 ? Poly(Theta0, t) : Poly(Theta1, t));
}

// Reads the scale letter of a ConvertTemp argument; 0 when the text is not one of C, F, K, R.
char TemperatureScale(Extended indexValue) {
  Extended index = RoundToInteger(indexValue);
  if (index > 20000) index -= 20000;
  if (!(index >= 1 && index <= static_cast<Extended>(StringValues.size()))) return 0;  // reads as "??"
  const std::string& text = StringValues[static_cast<std::size_t>(index) - 1];
  if (text.size() != 1) return 0;
  char c = text[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return (c == 'C' || c == 'F' || c == 'K' || c == 'R') ? c : 0;
}

}  // namespace

// ---- Exponential, gamma and error functions -------------------------------------------------------

Extended GuardedExp(Extended x) {
  if (x < -10000) return 0;
  if (x > 10000) {
    SetError(MsgExpTooLarge, FormatNumber(TNumberFormat{StyleAutomatic, 4}, x));
    return 1;
  }
  return std::exp(x);
}

Extended ReciprocalGammaSeries(Extended x) {
  Extended sum = 0;
  Extended power = x;
  for (const Extended c : ReciprocalGammaCoefficients) {
    sum += c * power;
    power *= x;
  }
  return sum;
}

Extended GammaFunction(Extended x) {
  // Poles: zero and the negative integers (every value at or below -2^63 is an integer).
  if (x <= 0 && std::floor(x) == x) {
    ErrorNumber = MsgDivisionByZero;
    return NotAvailable;
  }
  Extended a = 1;
  if (x > 1) {
    // Once the product overflows (or, below, underflows to 0) further steps cannot change it; leaving
    // the loop there also keeps huge arguments, where x - 1 == x, from looping for ever.
    while (x > 1) {
      x -= 1;
      a *= x;
      if (std::isinf(a)) return a;
    }
  } else if (x <= -1) {
    while (x < -1) {
      x += 1;
      a /= x - 1;
      if (a == 0) return a;
    }
  }
  const Extended s = ReciprocalGammaSeries(x);
  if (s == 0) {
    ErrorNumber = MsgDivisionByZero;
    return NotAvailable;
  }
  return a / s;
}

Extended ErfFunction(Extended x) {
  if (std::isnan(x)) return x;
  if (x >= ErfSeriesLimit) return 1 - ErfcFraction(x);
  if (x <= -ErfSeriesLimit) return -(1 - ErfcFraction(-x));
  return ErfSeries(x);
}

Extended ErfcFunction(Extended x) {
  if (std::isnan(x)) return x;
  if (x >= ErfSeriesLimit) return ErfcFraction(x);
  if (x <= -ErfSeriesLimit) return 2 - ErfcFraction(-x);
  return 1 - ErfSeries(x);
}

// ---- Trigonometric functions ----------------------------------------------------------------------

Extended TanFunction(Extended x) {
  if (x == StoredHalfPi) return Infinity;
  return std::sin(x) / std::cos(x);
}

Extended ArcsinFunction(Extended x) {
  if (x >= 1) return StoredHalfPi;
  if (x <= -1) return -StoredHalfPi;
  return std::atan(x / std::sqrt(1 - x * x));
}

Extended ArccosFunction(Extended x) {
  if (x >= 1) return 0;
  if (x <= -1) return StoredPi;
  return StoredHalfPi - std::atan(x / std::sqrt(1 - x * x));
}

// ---- Bessel functions -----------------------------------------------------------------------------

Extended PolyEval(int n, const Extended* c, Extended t) {
  Extended sum = 0;
  Extended power = 1;
  for (int i = 0; i <= n; ++i) {
    sum += c[i] * power;
    power *= t;
  }
  return sum;
}

Extended BesselI0(Extended x) {
  if (!(x >= -3.75L)) return BesselRangeError("Bessel_I0", 92);
  if (std::fabs(x) <= 3.75L) {
    const Extended t = x / 3.75L;
    return Poly(I0Small, t * t);
  }
  // e^x through the guarded exponential: beyond x = 10000 that gives message 323.
  return Poly(I0Large, 3.75L / x) * GuardedExp(x) / std::sqrt(x);
}

Extended BesselI1(Extended x) {
  if (!(x >= -3.75L)) return BesselRangeError("Bessel_I1", 93);
  if (std::fabs(x) <= 3.75L) {
    const Extended t = x / 3.75L;
    return x * Poly(I1Small, t * t);
  }
  return Poly(I1Large, 3.75L / x) / std::sqrt(x) * GuardedExp(x);
}

Extended BesselJ0(Extended x) {
  if (!(x >= -3)) return BesselRangeError("Bessel_J0", 94);
  if (std::fabs(x) <= 3) {
    const Extended t = x / 3;
    return Poly(J0Small, t * t);
  }
  Extended modulus, phase;
  BesselLargeArgument(0, x, modulus, phase);
  return modulus * std::cos(phase);
}

Extended BesselJ1(Extended x) {
  if (!(x >= -3)) return BesselRangeError("Bessel_J1", 95);
  if (std::fabs(x) <= 3) {
    const Extended t = x / 3;
    return x * Poly(J1Small, t * t);
  }
  Extended modulus, phase;
  BesselLargeArgument(1, x, modulus, phase);
  return modulus * std::cos(phase);
}

Extended BesselK0(Extended x) {
  if (!(x > 0)) return BesselRangeError("Bessel_K0", 96);
  if (x <= 2) {
    const Extended t = x / 2;
    return -std::log(t) * BesselI0(x) + Poly(K0Small, t * t);
  }
  // e^(-x) as a factor: far out the value goes quietly to 0 instead of raising the exp(x) guard.
  return Poly(K0Large, 2 / x) * GuardedExp(-x) / std::sqrt(x);
}

Extended BesselK1(Extended x) {
  if (!(x > 0)) return BesselRangeError("Bessel_K1", 97);
  if (x <= 2) {
    const Extended t = x / 2;
    return (x * std::log(t) * BesselI1(x) + Poly(K1Small, t * t)) / x;
  }
  return Poly(K1Large, 2 / x) * GuardedExp(-x) / std::sqrt(x);
}

Extended BesselY0(Extended x) {
  if (!(x > 0)) return BesselRangeError("Bessel_Y0", 98);
  if (x <= 3) {
    const Extended t = x / 3;
    return TwoOverPi * std::log(x / 2) * BesselJ0(x) + Poly(Y0Small, t * t);
  }
  Extended modulus, phase;
  BesselLargeArgument(0, x, modulus, phase);
  return modulus * std::sin(phase);
}

Extended BesselY1(Extended x) {
  if (!(x > 0)) return BesselRangeError("Bessel_Y1", 99);
  if (x <= 3) {
    const Extended t = x / 3;
    return (TwoOverPi * x * std::log(x / 2) * BesselJ1(x) + Poly(Y1Small, t * t)) / x;
  }
  Extended modulus, phase;
  BesselLargeArgument(1, x, modulus, phase);
  return modulus * std::sin(phase);
}

Extended BesselBySubCode(std::int32_t subCode, Extended x) {
  switch (subCode) {
    case BesselSubI0: return BesselI0(x);
    case BesselSubI1: return BesselI1(x);
    case BesselSubJ0: return BesselJ0(x);
    case BesselSubJ1: return BesselJ1(x);
    case BesselSubK0: return BesselK0(x);
    case BesselSubK1: return BesselK1(x);
    case BesselSubY0: return BesselY0(x);
    case BesselSubY1: return BesselY1(x);
    default: ErrorNumber = MsgSyntaxError; return -1;
  }
}

// ---- Complex arithmetic ---------------------------------------------------------------------------

void ComplexMultiply(Extended ar, Extended ai, Extended br, Extended bi, Extended& re, Extended& im) {
  const Extended r = ar * br - ai * bi;
  im = ar * bi + ai * br;
  re = r;
}

void ComplexDivide(Extended ar, Extended ai, Extended br, Extended bi, Extended& re, Extended& im) {
  const Extended d = br * br + bi * bi;
  if (d == 0) {
    ErrorNumber = MsgDivisionByZero;
    re = -100;
    im = -100;
    return;
  }
  const Extended r = (ar * br + ai * bi) / d;
  im = (ai * br - ar * bi) / d;
  re = r;
}

void ComplexExp(Extended ar, Extended ai, Extended& re, Extended& im) {
  const Extended m = GuardedExp(ar);
  re = m * std::cos(ai);
  im = m * std::sin(ai);
}

void ComplexLn(Extended ar, Extended ai, Extended& re, Extended& im) {
  Extended r = 0, phi = 0;
  ComplexToPolar(r, phi, ar, ai);
  if (r > 0) {
    re = std::log(r);
    im = phi;
    return;
  }
  ErrorNumber = MsgLogOfNonPositive;
  re = 0;
  im = 0;
}

void ComplexSqrt(Extended ar, Extended ai, Extended& re, Extended& im) {
  Extended r = 0, phi = 0;
  ComplexToPolar(r, phi, ar, ai);
  const Extended s = std::sqrt(r);
  re = s * std::cos(phi / 2);
  im = s * std::sin(phi / 2);
}

void ComplexSin(Extended ar, Extended ai, Extended& re, Extended& im) {
  Extended pr, pi, qr, qi;
  ComplexExp(-ai, ar, pr, pi);  // e^(ia)
  ComplexExp(ai, -ar, qr, qi);  // e^(-ia)
  ComplexDivide(pr - qr, pi - qi, 0, 2, re, im);
}

void ComplexCos(Extended ar, Extended ai, Extended& re, Extended& im) {
  Extended pr, pi, qr, qi;
  ComplexExp(-ai, ar, pr, pi);
  ComplexExp(ai, -ar, qr, qi);
  re = (pr + qr) / 2;
  im = (pi + qi) / 2;
}

// ---- ConvertTemp and the logical operands ---------------------------------------------------------

Extended ConvertTemperature(Extended fromIndex, Extended toIndex, Extended value) {
  const char from = TemperatureScale(fromIndex);
  const char to = TemperatureScale(toIndex);
  if (from == 0 || to == 0) {
    ErrorNumber = MsgTemperatureScale;
    MessageHelpContext = HelpConvertTemp;
    return NotAvailable;
  }
  Extended kelvin = value;
  switch (from) {
    case 'C': kelvin = value + 273.15L; break;
    case 'F': kelvin = (value - 32) / 1.8L + 273.15L; break;
    case 'R': kelvin = value / 1.8L; break;
    default: break;
  }
  switch (to) {
    case 'C': return kelvin - 273.15L;
    case 'F': return (kelvin - 273.15L) * 1.8L + 32;
    case 'R': return kelvin * 1.8L;
    default: return kelvin;
  }
}

bool CheckLogicalOperands(Extended p, Extended q) {
  const Extended a = RoundToInteger(p);
  const Extended b = RoundToInteger(q);
  if ((a == 0 || a == 1) && (b == 0 || b == 1)) return true;
  ErrorNumber = MsgLogicalOperands;
  MessageHelpContext = HelpLogicalOperands;
  return false;
}

}  // namespace qor
