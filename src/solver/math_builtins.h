// Numerical routines of the built-in functions that need more than one library operation: the guarded
// exponential, the gamma and error functions, tan/arcsin/arccos, the eight Bessel functions of integer
// order 0 and 1, the complex arithmetic of complex mode, ConvertTemp and the operand test of AND and OR.
//
// Every routine takes and returns extended values and allocates nothing on its normal path. A routine
// that fails sets ErrorNumber (with MessageParams and MessageHelpContext where noted) and returns the
// stand-by value given below; the caller stops the evaluation when ErrorNumber is set.
#pragma once

#include <cstdint>

#include "core/extended.h"

namespace qor {

// pi/2 as tan recognises its pole and as arcsin returns it.
inline constexpr Extended StoredHalfPi = 1.570796326795L;

// e^x for -10000 <= x <= 10000; x < -10000 gives 0; x > 10000 gives 1 and message 323 with
// MessageParams[1] = x in automatic style, 4 digits.
Extended GuardedExp(Extended x);

// S(x) = c1*x + c2*x^2 + ... + c26*x^26, the power series of 1/Gamma(x).
Extended ReciprocalGammaSeries(Extended x);
// Gamma(x): the argument is reduced into (-1, 1] and divided by the series. At zero and at the negative
// integers: message 4 and -999. Beyond the range of extended values the result overflows to +inf
// (large x) or comes out as 0 (large negative x).
Extended GammaFunction(Extended x);

// erf(x): Maclaurin series for |x| <= 4 (15 terms below 1, about 15*|x| terms above), 1 - erfc(x) beyond.
Extended ErfFunction(Extended x);
// erfc(x): 1 - erf(x) for |x| <= 4, the 15-term asymptotic series for x > 4, 2 - erfc(|x|) for x < -4.
Extended ErfcFunction(Extended x);

// sin x / cos x; exactly StoredHalfPi gives Infinity.
Extended TanFunction(Extended x);
// arctan(x / sqrt(1 - x^2)), clamped to +-StoredHalfPi at |x| >= 1.
Extended ArcsinFunction(Extended x);
// StoredHalfPi - arcsin form; 0 at x >= 1, pi (3.14159265359) at x <= -1.
Extended ArccosFunction(Extended x);

// c[0] + c[1]*t + ... + c[n]*t^n, accumulating the powers of t.
Extended PolyEval(int n, const Extended* c, Extended t);

// Bessel functions by polynomial approximation. Outside the range of each one: message 226 with
// MessageParams[1] = the function's name ("Bessel_J0", ...), MessageHelpContext as listed, result -1.
Extended BesselI0(Extended x);  // x >= -3.75, help 92
Extended BesselI1(Extended x);  // x >= -3.75, help 93
Extended BesselJ0(Extended x);  // x >= -3, help 94
Extended BesselJ1(Extended x);  // x >= -3, help 95
Extended BesselK0(Extended x);  // x > 0, help 96
Extended BesselK1(Extended x);  // x > 0, help 97
Extended BesselY0(Extended x);  // x > 0, help 98
Extended BesselY1(Extended x);  // x > 0, help 99

// Sub-codes of the Bessel function token, as the compiler places them.
enum TBesselSubCode : std::int32_t {
  BesselSubI0 = 1,
  BesselSubI1 = 2,
  BesselSubJ0 = 3,
  BesselSubJ1 = 4,
  BesselSubK0 = 5,
  BesselSubK1 = 6,
  BesselSubY0 = 7,
  BesselSubY1 = 8,
};
// The Bessel function of a sub-code; any other sub-code sets ErrorNumber 9 and gives -1.
Extended BesselBySubCode(std::int32_t subCode, Extended x);

// Complex arithmetic: a = ar + i*ai, b = br + i*bi; the result is written to re and im.
void ComplexMultiply(Extended ar, Extended ai, Extended br, Extended bi, Extended& re, Extended& im);
// a / b; a zero divisor gives message 4 and -100 for both parts.
void ComplexDivide(Extended ar, Extended ai, Extended br, Extended bi, Extended& re, Extended& im);
// e^a, the modulus through GuardedExp.
void ComplexExp(Extended ar, Extended ai, Extended& re, Extended& im);
// ln r + i*phi of the polar form; r = 0 gives message 6 and 0 + 0i.
void ComplexLn(Extended ar, Extended ai, Extended& re, Extended& im);
// sqrt(r) * (cos(phi/2) + i*sin(phi/2)).
void ComplexSqrt(Extended ar, Extended ai, Extended& re, Extended& im);
// (e^(ia) - e^(-ia)) / 2i.
void ComplexSin(Extended ar, Extended ai, Extended& re, Extended& im);
// (e^(ia) + e^(-ia)) / 2.
void ComplexCos(Extended ar, Extended ai, Extended& re, Extended& im);

// Converts value between the temperature scales named by two StringValues indices (each rounded; an
// index above 20000 is quoted text and 20000 is taken off). Each text, upper-cased, must be exactly one
// of C, F, K, R; else message 496 with help context 323 and the result -999.
Extended ConvertTemperature(Extended fromIndex, Extended toIndex, Extended value);

// The operands of AND and OR, rounded to integers, must each be 0 or 1; else message 380 with help
// context 176 and false.
bool CheckLogicalOperands(Extended p, Extended q);

}  // namespace qor
