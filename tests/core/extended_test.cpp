/*
 * Checks the ten-byte stored form of Extended numbers and the snapping of values near infinity.
 * Hex writes a value with WriteExtended10 and prints the bytes, which pins the sentinels to fixed
 * patterns. The round trip then reads such bytes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/extended.h"

namespace qor {
namespace {

std::string Hex(Extended v) {
  std::uint8_t b[10];
  WriteExtended10(v, b);
  std::string s;
  char buf[4];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
    s += buf;
  }
  return s;
}

TEST(Extended, SentinelsHaveTheirStoredBytes) {
  EXPECT_EQ(Hex(NoValue), "72 50 17 77 18 75 9D A7 E3 73");
  EXPECT_EQ(Hex(Infinity), "4F 70 44 98 E9 68 C8 A7 E3 73");
  EXPECT_EQ(Hex(LocalUnset), "70 07 D0 7D 02 FA B3 88 C0 BE");
  // The division is done in Extended because a double cannot hold 1E+3998; only the ratio is
  // narrowed.
  EXPECT_NEAR(static_cast<double>(NoValue / 9.99E+3998L), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(Infinity / 1E+3999L), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(LocalUnset / -9.99999E-97L), 1.0, 1e-15);
}

TEST(Extended, TenByteFormRoundTrips) {
  const Extended values[] = {0.0L, -0.0L, 1.0L, -999.0L, NoValue, Infinity, -Infinity, LocalUnset,
                             LDBL_TRUE_MIN, LDBL_MIN / 3, LDBL_MAX, 1.0L / 3.0L, -2.5E-300L};
  for (Extended v : values) {
    std::uint8_t b[10];
    WriteExtended10(v, b);
    Extended back = ReadExtended10(b);
    // Only the ten value bytes are compared, as the rest is padding. Unlike ==, this tells -0 from
    // 0.
    EXPECT_EQ(std::memcmp(&back, &v, 10), 0) << Hex(v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
}

TEST(Extended, ValuesNearInfinitySnapToTheSentinel) {
  const Extended near = std::nextafter(Infinity, 0.0L);
  EXPECT_EQ(SnapToInfinity(near), Infinity);
  EXPECT_EQ(SnapToInfinity(-near), -Infinity);
  EXPECT_EQ(SnapToInfinity(1E+3999L), Infinity);
  // NoValue is only about 0.1 percent below Infinity and must not snap.
  EXPECT_EQ(SnapToInfinity(NoValue), NoValue);
  EXPECT_EQ(SnapToInfinity(5.0L), 5.0L);
}

}  // namespace
}  // namespace qor
