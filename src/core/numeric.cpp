#include "core/numeric.h"
#include "core/message_ids.h"
#include "core/problem_model.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "platform/services.h"

namespace qor {

namespace {

constexpr Extended Ln10 = 2.302585092994045684017991454684364208L;

constexpr std::uint32_t AbortPollInterval = 250;   // ms between two looks at the keyboard
constexpr std::uint32_t CustomCursorShowTime = 1000;  // the program's own busy picture shows for 1 s
constexpr std::uint32_t HourglassShowTime = 5000;     // the standard hourglass for 5 s

std::uint32_t TickDistance(std::uint32_t a, std::uint32_t b) { return a >= b ? a - b : b - a; }

// Multiplies (or divides, when dividing is set) |n| times; once the result has run to 0, infinity or NaN,
// or |x| is 1, further steps can change only its sign, so the loop ends early with the right sign.
Extended RepeatedProduct(std::int64_t count, Extended x, bool dividing) {
  Extended result = 1;
  for (std::int64_t i = 0; i < count; ++i) {
    result = dividing ? result / x : result * x;
    if (result == 0 || std::isinf(result) || std::isnan(result) || std::fabs(x) == 1) {
      std::int64_t remaining = count - i - 1;
      if (std::signbit(x) && (remaining % 2 != 0)) result = -result;
      return result;
    }
  }
  return result;
}

}  // namespace

Extended RealPower(Extended base, Extended exponent) {
  if (base <= 0) return 0;
  return std::pow(base, exponent);
}

Extended SafeLn(Extended x) {
  if (x <= 0) {
    ErrorNumber = msg::EvaluationResultedLogarithmNumber;
    return 1;
  }
  return std::log(x);
}

Extended IntegerPower(int n, Extended x) {
  if (n == 0) return 1;
  std::int64_t count = n > 0 ? static_cast<std::int64_t>(n) : -static_cast<std::int64_t>(n);
  return RepeatedProduct(count, x, n < 0);
}

Extended SafeSqrt(Extended x) {
  if (x < 0) {
    ErrorNumber = msg::SquareRootNegativeNumber;
    return 1;
  }
  return std::sqrt(x);
}

Extended RealExp(Extended x) { return std::exp(x); }

Extended DecimalLog(Extended x) { return std::log(x) / Ln10; }

Extended MinReal(Extended a, Extended b) { return a < b ? a : b; }

Extended MaxReal(Extended a, Extended b) { return a > b ? a : b; }

int IntegerSign(std::int32_t n) { return n < 0 ? -1 : 1; }

int SignAsInteger(Extended x) { return x >= 0 ? 1 : -1; }

Extended SignAsReal(Extended x) { return x >= 0 ? 1.0L : -1.0L; }

int CompareReals(Extended a, Extended b) {
  if (a > b) return 0;
  if (a < b) return 1;
  return 2;
}

Extended RoundToInteger(Extended x) {
  if (!std::isfinite(x)) return x;
  Extended whole = std::trunc(x);
  Extended fraction = x - whole;
  Extended result;
  if (x > 0) {
    if (fraction < 0.5L) {
      result = whole;
    } else if (fraction > 0.5L) {
      result = whole + 1;
    } else {
      result = std::fmod(whole, 2.0L) == 0 ? whole : whole + 1;  // exact half: the even neighbour
    }
  } else {
    // exact negative halves go toward zero; whole is -(|x| truncated)
    result = fraction >= -0.5L ? whole : whole - 1;
  }
  return result + 0.0L;  // a zero result is +0, never -0
}

std::int64_t TruncReal(Extended x) {
  constexpr Extended limit = 9223372036854775808.0L;  // 2^63
  if (std::isnan(x)) return 0;
  if (x >= limit) return std::numeric_limits<std::int64_t>::max();
  if (x < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

Extended IntToReal(std::int64_t n) { return static_cast<Extended>(n); }

bool ValidateReal(Extended& x) {
  // The caller's pending floating-point flags are kept: they are saved, and restored afterwards.
  bool fault;
  {
    TFloatFaultGuard guard;
    volatile Extended operand = x;
    volatile Extended sum = operand + 1;
    (void)sum;
    fault = guard.Faulted() || std::isnan(x);
  }
  if (fault) {
    x = 0.999L;
    return false;
  }
  return true;
}

void SwapIntegers(std::int32_t& a, std::int32_t& b) {
  std::int32_t t = a;
  a = b;
  b = t;
}

void SwapShorts(std::int16_t& a, std::int16_t& b) {
  std::int16_t t = a;
  a = b;
  b = t;
}

void ComplexToPolar(Extended& magnitude, Extended& angle, Extended re, Extended im) {
  angle = std::atan2(im, re);
  if (angle < -DegreePi + 1E-7L) angle = std::fabs(angle);  // minus pi is shown as plus pi
  magnitude = std::hypot(re, im);
}

void PolarToComplex(Extended& re, Extended& im, Extended magnitude, Extended angle) {
  re = magnitude * std::cos(angle);
  im = magnitude * std::sin(angle);
}

void SetCancelError() {
  if (!AbortRequested) return;
  ErrorNumber = msg::CalculationsCancelledUser;
  ClearLastEquationLinks();
}

void CheckAbort() {
  platform::Services& services = platform::CurrentServices();
  if (!services.tickCount) return;
  const std::uint32_t now = services.tickCount();
  if (TickDistance(now, LastAbortCheck) < AbortPollInterval) return;

  if (services.takeKeyMessage) {
    if (std::optional<platform::KeyMessage> key = services.takeKeyMessage()) {
      if (key->down && key->isEscape) AbortRequested = true;
    }
  }

  if (BusyCursorPhase) {
    if (TickDistance(now, BusyCursorTime) > CustomCursorShowTime) {
      if (services.setCursor) services.setCursor(platform::CursorShape::Hourglass);
      BusyCursorPhase = false;
      BusyCursorTime = now;
    }
  } else if (TickDistance(now, BusyCursorTime) > HourglassShowTime) {
    if (services.setCursor) services.setCursor(platform::CursorShape::BusyPicture);
    BusyCursorPhase = true;
    BusyCursorTime = now;
  }

  SetCancelError();
  LastAbortCheck = now;
}

void SecantStep(int iteration, Extended& X, Extended F, SecantState& s) {
  CheckAbort();

  bool reset = false;
  if (iteration == 1) {
    reset = true;
    s.Bisecting = false;
  }
  if (s.Bisecting) {
    // the residual got worse than the bracket point of its own sign
    if (F > 0 && F > s.FPos) reset = true;
    if (F <= 0 && F < s.FNeg) reset = true;
  }
  if (reset) {
    s.FPos = 0;
    s.FNeg = 0;
  }

  if (F < 0) {
    s.XNeg = X;
    s.FNeg = F;
  } else {
    s.XPos = X;
    s.FPos = F;
  }

  Extended next = X;
  Extended ratio;
  if (X == s.XPrev || F == s.FPrev) {
    ratio = -1;
  } else {
    Extended slope = (F - s.FPrev) / (X - s.XPrev);
    next = X - F / slope;
    ratio = (s.FPos > 0 && s.FNeg != 0) ? (s.XPos - next) / (s.XPos - s.XNeg) : 0.5L;
    s.Bisecting = false;
  }

  if (ratio < 0 || ratio > 1) {
    s.Bisecting = true;
    next = (s.FPos != 0 && s.FNeg != 0) ? (s.XPos + s.XNeg) / 2 : X;
    if (std::fabs(next) > Infinity) next = X;
    // the previous point of the next secant is the better bracket point
    if (s.FPos < std::fabs(s.FNeg)) {
      X = s.XPos;
      F = s.FPos;
    } else if (s.FNeg != 0) {
      X = s.XNeg;
      F = s.FNeg;
    }
  }

  s.XPrev = X;
  s.FPrev = F;
  X = next;
}

}  // namespace qor
