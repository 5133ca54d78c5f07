// Small helpers shared by the sources of the Helmholtz family: unit conversion by quantity code, number
// texts for messages, and the guard that keeps the floating-point status of the caller.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/extended.h"
#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/property_units.h"

namespace qor::helmholtz {

// The automatic number style with the given digits.
inline TNumberFormat AutomaticFormat(int digits) {
  TNumberFormat format;
  format.Style = StyleAutomatic;
  format.Digits = static_cast<std::int16_t>(digits);
  return format;
}
// The format of values put into message 217: automatic style with the automatic-format digits.
inline TNumberFormat MessageFormat() { return AutomaticFormat(AutoFormatDigits); }

// Letter of a state kind in messages ("T", "P", "h", "u", "s", "v", "x").
inline const char* KindLetter(int kind) {
  static const char* const letters[8] = {"?", "T", "P", "h", "u", "s", "v", "x"};
  return kind >= 1 && kind <= 7 ? letters[kind] : "?";
}

// A value in the user's units for a message: the number and, when the kind has units, a blank and the
// units text.
inline std::string ValueWithUnits(int kind, Extended value) {
  std::string text = FormatNumber(MessageFormat(), value);
  const std::string units = UnitsText(kind);
  if (!units.empty()) text += " " + units;
  return text;
}

// Keeps the caller's floating-point status flags: the iterations here try points that may overflow or
// leave the domain of a function, and those trials must not show as faults of the caller's equation.
using TFloatFlagsGuard = TFloatFaultGuard;

inline bool Finite(Extended v) { return std::isfinite(v); }

// The sum of a[i] base^k[i] (real powers of a base that is not positive are 0).
template <std::size_t N>
Extended PowerSum(Extended base, const Extended (&a)[N], const Extended (&k)[N]) {
  Extended sum = 0;
  for (std::size_t i = 0; i < N; ++i) sum += a[i] * RealPower(base, k[i]);
  return sum;
}

// The root of f next to z0, where f changes sign within a bracket grown from `step` on both sides of z0
// inside [low, high], narrowed down to neighbouring numbers; z0 itself where no such bracket is found or the
// value at the narrowed root is not within tolerance (a jump) or not smaller than at z0.
Extended RefineRoot(const std::function<bool(Extended, Extended&)>& f, Extended z0, Extended step, Extended low,
                    Extended high, Extended tolerance);

}  // namespace qor::helmholtz
