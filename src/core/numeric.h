// Numeric helpers of the evaluator, the solver and the property routines; Esc polling; the safeguarded
// secant step of the property iterations.
#pragma once

#include <cfenv>
#include <cstdint>

#include "core/extended.h"

namespace qor {

Extended RealPower(Extended base, Extended exponent);  // e^(exponent ln base); 0 when base <= 0
Extended SafeLn(Extended x);                           // ln x; x <= 0: ErrorNumber 6, result 1
Extended IntegerPower(int n, Extended x);              // n multiplications or divisions
Extended SafeSqrt(Extended x);                         // x < 0: ErrorNumber 8, result 1
Extended RealExp(Extended x);
Extended DecimalLog(Extended x);                       // log10 without a domain check
Extended MinReal(Extended a, Extended b);
Extended MaxReal(Extended a, Extended b);
int IntegerSign(std::int32_t n);                       // -1 for negative, else 1
int SignAsInteger(Extended x);                         // 1 for x >= 0, else -1
Extended SignAsReal(Extended x);
int CompareReals(Extended a, Extended b);              // 2 equal or unordered, 0 a > b, 1 a < b
Extended RoundToInteger(Extended x);
std::int64_t TruncReal(Extended x);
Extended IntToReal(std::int64_t n);
bool ValidateReal(Extended& x);
void SwapIntegers(std::int32_t& a, std::int32_t& b);
void SwapShorts(std::int16_t& a, std::int16_t& b);
void ComplexToPolar(Extended& magnitude, Extended& angle, Extended re, Extended im);
void PolarToComplex(Extended& re, Extended& im, Extended magnitude, Extended angle);

// Keeps the caller's floating-point status flags across a computation (saved and cleared on
// construction, put back on destruction) and tells whether the computation raised invalid, overflow or
// division by zero.
class TFloatFaultGuard {
 public:
  TFloatFaultGuard() {
    std::fegetexceptflag(&saved_, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~TFloatFaultGuard() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  TFloatFaultGuard(const TFloatFaultGuard&) = delete;
  TFloatFaultGuard& operator=(const TFloatFaultGuard&) = delete;
  bool Faulted() const { return std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO) != 0; }

 private:
  std::fexcept_t saved_{};
};

// Polls the keyboard at most every 250 ms (one clock read otherwise); Esc sets AbortRequested and
// ErrorNumber 58.
void CheckAbort();
// Turns a pending cancel into error 58 and clears the last-equation link of every unit.
void SetCancelError();

// State of one secant iteration; belongs to the caller (one per iteration, never shared).
struct SecantState {
  Extended XPrev = 0, FPrev = 0;
  Extended XPos = 0, FPos = 0;
  Extended XNeg = 0, FNeg = 0;
  bool Bisecting = false;
};
// One safeguarded secant step: X holds the estimate and F its residual; on return X is the next estimate.
void SecantStep(int iteration, Extended& X, Extended F, SecantState& state);

// pi as the program uses it for degree conversions
inline constexpr Extended DegreePi = 3.14159265359L;

}  // namespace qor
