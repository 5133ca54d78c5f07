// 80-bit extended values: the sentinels and the 10-byte little-endian storage form.
#pragma once

#include <cfloat>
#include <cstdint>

namespace qor {

static_assert(LDBL_MANT_DIG == 64, "values are 80-bit extended floats");

using Extended = long double;

// Reads a value from its 10-byte stored form (64-bit mantissa, then sign and 15-bit exponent).
Extended ReadExtended10(const std::uint8_t bytes[10]);
// Writes a value in its 10-byte stored form.
void WriteExtended10(Extended value, std::uint8_t bytes[10]);

// A value within 2 ulp of +/-1E+3999 read from a file or a text becomes the Infinity sentinel.
Extended SnapToInfinity(Extended value);

// The sentinels are written as exact hexadecimal literals of their stored bytes (mantissa, exponent).
// "no value yet": 9.99E+3998, stored 72 50 17 77 18 75 9D A7 E3 73
inline constexpr Extended NoValue = 0xA79D751877175072p+13221L;
// "no limit": 1E+3999, stored 4F 70 44 98 E9 68 C8 A7 E3 73 (-Infinity for minus infinity)
inline constexpr Extended Infinity = 0xA7C868E99844704Fp+13221L;
// a local of a user routine that has not been assigned: -9.99999E-97, stored 70 07 D0 7D 02 FA B3 88 C0 BE
inline constexpr Extended LocalUnset = -0x88B3FA027DD00770p-382L;
// value of a property or an output that is not available
inline constexpr Extended NotAvailable = -999.0L;

inline constexpr bool IsInfinity(Extended v) { return v == Infinity || v == -Infinity; }

}  // namespace qor
