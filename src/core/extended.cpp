/*
 * Copies 80-bit values to and from their 10-byte stored form and snaps values near the limit to
 * Infinity.
 */
#include "core/extended.h"

#include <cmath>
#include <cstring>

namespace qor {

Extended ReadExtended10(const std::uint8_t bytes[10]) {
  Extended v = 0.0L;
  std::memcpy(&v, bytes, 10);
  return v;
}

void WriteExtended10(Extended value, std::uint8_t bytes[10]) {
  std::memcpy(bytes, &value, 10);
}

Extended SnapToInfinity(Extended value) {
  const Extended a = std::fabs(value);
  if (a == Infinity) return value;
  const Extended up = std::nextafter(std::nextafter(Infinity, HUGE_VALL), HUGE_VALL);
  const Extended down = std::nextafter(std::nextafter(Infinity, 0.0L), 0.0L);
  // The range test uses the magnitude, so the sign is restored here; NaN fails it.
  if (a >= down && a <= up) return value < 0 ? -Infinity : Infinity;
  return value;
}

}  // namespace qor
