// Whole powers of a positive base by multiplication, checked against exact values (the fixture is
// written by scripts/power_reference.py): never further from the exact power than e^(n ln u), and
// correctly rounded.
#include "solver/whole_power.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

struct TPowerRecord {
  Extended Base = 0;
  int Exponent = 0;
  Extended Hi = 0, Lo = 0;  // the exact power is Hi + Lo
};

template <typename T>
bool ReadWhole(const std::string& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// sign x m x 2^e from three fields; false when a field is not a whole number in range.
bool ReadScaled(const std::vector<std::string>& f, std::size_t at, Extended& value) {
  int sign = 0, exponent = 0;
  std::uint64_t mantissa = 0;
  if (!ReadWhole(f[at], sign) || (sign != 1 && sign != -1) || !ReadWhole(f[at + 1], mantissa) ||
      !ReadWhole(f[at + 2], exponent) || exponent < -20000 || exponent > 20000)
    return false;
  value = sign * std::ldexp(static_cast<Extended>(mantissa), exponent);
  return true;
}

std::vector<TPowerRecord> ReadFixture() {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/power/whole_powers.txt");
  std::vector<TPowerRecord> records;
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    TPowerRecord r;
    std::uint64_t mantissa = 0;
    int exponent = 0;
    const bool good = f.size() == 10 && f[0] == "POWER" && ReadWhole(f[1], mantissa) && ReadWhole(f[2], exponent) &&
                      exponent > -20000 && exponent < 20000 && ReadWhole(f[3], r.Exponent) && ReadScaled(f, 4, r.Hi) &&
                      ReadScaled(f, 7, r.Lo);
    EXPECT_TRUE(good) << "line " << number << ": " << line;
    if (!good) continue;
    r.Base = std::ldexp(static_cast<Extended>(mantissa), exponent);
    records.push_back(r);
  }
  return records;
}

// Distance of x from the exact value hi + lo (x - hi is exact for x near hi).
Extended ErrorOf(Extended x, const TPowerRecord& r) { return std::fabs((x - r.Hi) - r.Lo); }

TEST(WholePower, AtLeastAsCloseToTheExactPowerAsTheExponentialRouteAndCorrectlyRounded) {
  const std::vector<TPowerRecord> records = ReadFixture();
  ASSERT_GT(records.size(), 1000U);
  int applied = 0, closer = 0;
  for (const TPowerRecord& r : records) {
    const Extended old = std::exp(r.Exponent * std::log(r.Base));
    Extended result = -1;
    if (!WholePowerByProducts(r.Base, r.Exponent, result)) {
      EXPECT_GT(std::abs(r.Exponent), WholePowerLimit) << static_cast<double>(r.Base) << "^" << r.Exponent;
      continue;
    }
    ++applied;
    const Extended halfUnit = std::ldexp(1.0L, std::ilogb(r.Hi) - 64);
    EXPECT_LE(ErrorOf(result, r), ErrorOf(old, r)) << static_cast<double>(r.Base) << "^" << r.Exponent;
    EXPECT_LE(ErrorOf(result, r), halfUnit) << static_cast<double>(r.Base) << "^" << r.Exponent;
    if (ErrorOf(result, r) < ErrorOf(old, r)) ++closer;
  }
  EXPECT_GT(applied, 1000);
  // The exponential route is off for many of them (T^4 and the like).
  EXPECT_GT(closer, applied / 4);
}

// m^n for a small whole m, rounded to 64 bits with ties to even, in 128-bit integer arithmetic.
Extended RoundedIntegerPower(std::uint64_t m, int n, int scale) {
  unsigned __int128 p = 1;
  for (int k = 0; k < n; ++k) p *= m;
  int shift = 0;
  while ((p >> shift) >= (static_cast<unsigned __int128>(1) << 64)) ++shift;
  unsigned __int128 kept = p >> shift;
  if (shift > 0) {
    const unsigned __int128 rest = p - (kept << shift), half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (kept & 1U) != 0)) ++kept;
  }
  return std::ldexp(static_cast<Extended>(kept), shift + n * scale);
}

// Bases whose small powers need a few bits more than a long double holds: exact halfway cases (an odd
// power just above 64 bits), values just beside them, and the same bases scaled by powers of two.
TEST(WholePower, SmallPowersAreRoundedToNearestWithTiesToEven) {
  struct TCase {
    std::uint64_t m;
    int n;
  };
  const std::vector<TCase> cases = {
      {2642245, 3}, {2642247, 3}, {2642246, 3}, {3329021, 3}, {3329023, 3}, {4194303, 3},
      {65537, 4},   {65539, 4},   {65538, 4},   {77935, 4},   {92681, 4},   {131071, 4},
      {7131, 5},    {7133, 5},    {8191, 5},    {1625, 6},    {1627, 6},    {2047, 6},
      {2097151, 3}, {46341, 4},   {4229, 5},    {1449, 6},    {3, 3},       {12345, 4},
  };
  for (const TCase& c : cases)
    for (const int scale : {0, -40, 37, -1000, 900}) {
      const Extended base = std::ldexp(static_cast<Extended>(c.m), scale);
      const Extended expected = RoundedIntegerPower(c.m, c.n, scale);
      Extended result = -1;
      ASSERT_TRUE(WholePowerByProducts(base, c.n, result)) << c.m << "^" << c.n;
      EXPECT_EQ(result, expected) << c.m << " x 2^" << scale << " ^ " << c.n;
    }
}

// Fourth powers of bases with full 64-bit significands (every limb of the exact power in use), against
// the exact power by schoolbook multiplication rounded to 64 bits with ties to even.
TEST(WholePower, FourthPowersAreTheExactPowerRoundedOnce) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const std::uint64_t m = i % 5 == 0 ? ~std::uint64_t{0} - (state & 0xFFFF) : state | (std::uint64_t{1} << 63);
    const int scale = static_cast<int>(state % 97) - 48 - 63;
    std::uint64_t limbs[4] = {m, 0, 0, 0};
    for (int used = 1; used < 4; ++used) {
      std::uint64_t carry = 0;
      for (int k = 0; k < used; ++k) {
        const unsigned __int128 product = static_cast<unsigned __int128>(limbs[k]) * m + carry;
        limbs[k] = static_cast<std::uint64_t>(product);
        carry = static_cast<std::uint64_t>(product >> 64);
      }
      limbs[used] = carry;
    }
    const int zeros = std::countl_zero(limbs[3]);
    std::uint64_t kept = zeros == 0 ? limbs[3] : (limbs[3] << zeros) | (limbs[2] >> (64 - zeros));
    const std::uint64_t rest = limbs[2] << zeros;
    const bool roundBit = (rest >> 63) != 0, sticky = (rest << 1) != 0 || limbs[1] != 0 || limbs[0] != 0;
    int exponent = 4 * scale + 192 - zeros;
    if (roundBit && (sticky || (kept & 1U) != 0) && ++kept == 0) {
      kept = std::uint64_t{1} << 63;
      ++exponent;
    }
    const Extended base = std::ldexp(static_cast<Extended>(m), scale);
    const Extended expected = std::ldexp(static_cast<Extended>(kept), exponent);
    Extended result = -1;
    ASSERT_TRUE(WholePowerByProducts(base, 4, result)) << m;
    ASSERT_EQ(result, expected) << m << " x 2^" << scale;
  }
}

// Third, fifth and sixth powers of bases with full 64-bit significands (carries through every limb,
// significands of all ones among them), against the exact power by schoolbook multiplication rounded to
// 64 bits with ties to even.
TEST(WholePower, ThirdFifthAndSixthPowersAreTheExactPowerRoundedOnce) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (const int n : {3, 5, 6})
    for (int i = 0; i < 5000; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const std::uint64_t m = i % 5 == 0 ? ~std::uint64_t{0} - (state & 0xFFFF) : state | (std::uint64_t{1} << 63);
      const int scale = static_cast<int>(state % 41) - 20 - 63;
      std::uint64_t limbs[6] = {m, 0, 0, 0, 0, 0};
      for (int used = 1; used < n; ++used) {
        std::uint64_t carry = 0;
        for (int k = 0; k < used; ++k) {
          const unsigned __int128 product = static_cast<unsigned __int128>(limbs[k]) * m + carry;
          limbs[k] = static_cast<std::uint64_t>(product);
          carry = static_cast<std::uint64_t>(product >> 64);
        }
        limbs[used] = carry;
      }
      const int top = n - 1;
      const int zeros = std::countl_zero(limbs[top]);
      std::uint64_t kept = zeros == 0 ? limbs[top] : (limbs[top] << zeros) | (limbs[top - 1] >> (64 - zeros));
      const std::uint64_t rest = limbs[top - 1] << zeros;
      bool sticky = (rest << 1) != 0;
      for (int k = 0; k < top - 1; ++k) sticky = sticky || limbs[k] != 0;
      const bool roundBit = (rest >> 63) != 0;
      int exponent = n * scale + 64 * top - zeros;
      if (roundBit && (sticky || (kept & 1U) != 0) && ++kept == 0) {
        kept = std::uint64_t{1} << 63;
        ++exponent;
      }
      const Extended base = std::ldexp(static_cast<Extended>(m), scale);
      const Extended expected = std::ldexp(static_cast<Extended>(kept), exponent);
      Extended result = -1;
      ASSERT_TRUE(WholePowerByProducts(base, n, result)) << m << "^" << n;
      ASSERT_EQ(result, expected) << m << " x 2^" << scale << " ^ " << n;
    }
}

TEST(WholePower, TheRuleLeavesEverythingElseToTheExponentialRoute) {
  const Extended inf = std::numeric_limits<Extended>::infinity(), nan = std::numeric_limits<Extended>::quiet_NaN();
  struct TCase {
    Extended u, w;
    bool applies;
    Extended result;
  };
  const std::vector<TCase> cases = {
      {2, 0, true, 1},         {2, 10, true, 1024},     {2, -3, true, 0.125L},  {3, 4, true, 81},
      {10, 64, true, 1E64L},   {10, -64, true, 1E-64L}, {0, 2, false, 0},       {-2, 3, false, 0},
      {2, 2.5L, false, 0},     {2, 65, false, 0},       {2, -65, false, 0},     {inf, 2, false, 0},
      {nan, 2, false, 0},      {2, nan, false, 0},      {2, inf, false, 0},     {1E300L, 64, false, 0},
      {1E-300L, -64, false, 0},
      {2, 3.5L, false, 0},     {2, 6.25L, false, 0},    {2, 7, true, 128},      {1.5L, 6, true, 11.390625L},
      {0x1p240L, 6, true, 0x1p1440L}, {0x1p-241L, 5, true, 0x1p-1205L}, {0x1p-16000L, 4, false, 0},
      {-0.5L, 4, false, 0},    {0x1p-16445L, 3, false, 0},
  };
  for (const TCase& c : cases) {
    Extended result = -7;
    EXPECT_EQ(WholePowerByProducts(c.u, c.w, result), c.applies) << static_cast<double>(c.u) << "^" << static_cast<double>(c.w);
    EXPECT_EQ(result, c.applies ? c.result : -7) << static_cast<double>(c.u) << "^" << static_cast<double>(c.w);
  }
}

}  // namespace
}  // namespace qor
