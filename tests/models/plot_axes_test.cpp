// The scale rules of plots: pixels of values, the major ticks and their labels on linear and log
// axes, power-of-ten labels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/models/plot_axes.h"

namespace qor::plots {
namespace {

// Checks how an axis scale becomes pixels, ticks and label texts. Each test fills a TAxisScale and
// hands it to AxisTicks, ValueToPixel or TickLabel; the tick tests then compare the values, the
// label flags and the flag on the last tick. Positions are given as a start pixel and a span,
// which may be negative. Power-of-ten labels are tested apart, from finished text. This helper
// strips ticks down to their values so that they compare with a plain list.
std::vector<Extended> Values(const std::vector<TTick>& ticks) {
  std::vector<Extended> v;
  for (const TTick& t : ticks) v.push_back(t.Value);
  return v;
}

TEST(PlotAxes, LinearTicksStartOnTheIntervalGridAndStopPastTheMaximum) {
  struct TCase {
    const char* Name;
    Extended Min, Max, Interval;
    std::vector<Extended> Expected;
  };
  // The first tick is the multiple of the interval at or below the minimum: 0.5 by 2 starts at 0,
  // outside the range. At the other end 7.3 by 1 stops at 7, while a maximum on the grid gets its
  // own tick.
  const TCase cases[] = {
      {"0-1", 0, 1, 0.2L, {0, 0.2L, 0.4L, 0.6L, 0.8L, 1.0L}},
      {"0-7.3 by 1", 0, 7.3L, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"0.5-10 by 2: first tick on the grid below the minimum", 0.5L, 10, 2, {0, 2, 4, 6, 8, 10}},
      {"negative range", -50, -10, 10, {-50, -40, -30, -20, -10}},
      {"across zero", -1, 1, 0.5L, {-1, -0.5L, 0, 0.5L, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAxisScale s;
    s.Min = c.Min;
    s.Max = c.Max;
    s.Interval = c.Interval;
    const std::vector<Extended> got = Values(AxisTicks(s, 100, 400));
    // The sizes must agree before the loop, which indexes the expected list by the tick count.
    ASSERT_EQ(got.size(), c.Expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(c.Expected[i]), 1E-12);
  }
}

TEST(PlotAxes, NoTicksWithoutAnIntervalAndTheClampForUnmappableScales) {
  TAxisScale s;
  s.Min = 0;
  s.Max = 1;
  // A walk in steps of 0 would never reach the maximum, so the expected answer is an empty list.
  s.Interval = 0;
  EXPECT_TRUE(AxisTicks(s, 0, 100).empty());
  struct TCase {
    const char* Name;
    TAxisScale Scale;
    Extended Value;
    std::int32_t Pixel;
  };
  TAxisScale zeroWidth;
  // With both bounds at 3 the span is 0 and a value has no defined position; the clamp is expected
  // instead of a division result.
  zeroWidth.Min = zeroWidth.Max = 3;
  TAxisScale logNegative;
  logNegative.Log = true;
  logNegative.Min = -1;
  logNegative.Max = 100;
  TAxisScale linear;
  linear.Min = 0;
  linear.Max = 10;
  TAxisScale logScale;
  logScale.Log = true;
  logScale.Min = 1;
  logScale.Max = 1000;
  // 400 units over 400 pixels make one unit one pixel, so 2.5 lands exactly on 102.5 and 3.5 on
  // 103.5. Round-half-to-even gives 102 and 104; rounding halves up would give 103 for the first.
  TAxisScale wide;
  wide.Min = 0;
  wide.Max = 400;
  const TCase cases[] = {
      {"zero-width range", zeroWidth, 3, PixelClamp},
      {"log axis with a negative bound", logNegative, 10, PixelClamp},
      {"middle of the x axis", linear, 5, 300},
      {"far beyond the maximum", linear, 1E12L, PixelClamp},
      {"far below the minimum", linear, -1E12L, -PixelClamp},
      {"a decade of a log axis", logScale, 10, 100 + 133},
      {"half a pixel rounds to even (down)", wide, 2.5L, 102},
      {"half a pixel rounds to even (up)", wide, 3.5L, 104},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The pixel is the start plus the span times the fraction of the range: 100 + 400 * 5 / 10 =
    // 300. On the log axis 10 lies one decade into three, so 400 / 3 = 133.3 is rounded to 133.
    // 1E12 would be 4E13 pixels away, too much for 32 bits, hence the clamp.
    EXPECT_EQ(ValueToPixel(c.Scale, 100, 400, c.Value), c.Pixel);
  }
  // The vertical axis runs upward: its span is negative.
  EXPECT_EQ(ValueToPixel(linear, 400, -300, 10), 100);
}

TEST(PlotAxes, LogTicksAndWhichAreLabelled) {
  struct TCase {
    const char* Name;
    Extended Min, Max;
    bool EveryDigit;
    // An empty list means that the tick values of that row are not compared, only the labelled
    // ones.
    std::vector<Extended> Values;
    std::vector<Extended> Labelled;
  };
  const TCase cases[] = {
      {"1-1000 decades only", 1, 1000, false, {1, 10, 100, 1000}, {1, 10, 100, 1000}},
      {"1-10 every digit: one decade labels 2 and 5", 1, 10, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 5, 10}},
      {"1-1000 every digit", 1, 1000, true, {}, {1, 10, 100, 1000}},
      {"1E-3-1E5", 1E-3L, 1E5L, false, {1E-3L, 1E-2L, 1E-1L, 1, 10, 100, 1E3L, 1E4L, 1E5L}, {1E-3L, 1E-2L, 1E-1L, 1, 10, 100, 1E3L, 1E4L, 1E5L}},
      {"2-300: the maximum ends the walk", 2, 300, false, {2, 10, 100, 300}, {2, 10, 100, 300}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAxisScale s;
    s.Log = true;
    s.Min = c.Min;
    s.Max = c.Max;
    s.LogEveryDigit = c.EveryDigit;
    const std::vector<TTick> ticks = AxisTicks(s, 0, 300);
    ASSERT_FALSE(ticks.empty());
    EXPECT_TRUE(ticks.back().Last);
    std::vector<Extended> labelled;
    for (const TTick& t : ticks)
      if (t.Labelled) labelled.push_back(t.Value);
    if (!c.Values.empty()) {
      const std::vector<Extended> got = Values(ticks);
      ASSERT_EQ(got.size(), c.Values.size());
      // The ratio is compared because one axis runs from 1E-3 to 1E5; a fixed difference would be
      // too strict at one end or too loose at the other.
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(static_cast<double>(got[i] / c.Values[i]), 1.0, 1E-9) << i;
    }
    ASSERT_EQ(labelled.size(), c.Labelled.size());
    for (std::size_t i = 0; i < labelled.size(); ++i)
      EXPECT_NEAR(static_cast<double>(labelled[i] / c.Labelled[i]), 1.0, 1E-9) << i;
  }
}

TEST(PlotAxes, TickLabelFormats) {
  struct TCase {
    const char* Name;
    std::uint8_t Style;
    std::int16_t Digits;
    Extended Value;
    std::string Label;
  };
  const TCase cases[] = {
      {"fixed", 1, 2, 0.5L, "0.50"},
      {"automatic near-zero is 0", 3, 3, 1E-17L, "0"},
      {"automatic", 3, 3, 0.2L, "0.2"},
      {"exponential", 0, 1, 100000, "1.0E+05"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAxisScale s;
    // The rows use style 0 for exponential, 1 for fixed and 3 for automatic; style 2 below leaves
    // ticks without labels. Digits counts decimals in the fixed and exponential rows: 0.5 with 2
    // gives 0.50.
    s.Style = c.Style;
    s.Digits = c.Digits;
    EXPECT_EQ(TickLabel(s, c.Value), c.Label);
  }
  TAxisScale hidden;
  hidden.Style = 2;
  hidden.Interval = 1;
  for (const TTick& t : AxisTicks(hidden, 0, 100)) EXPECT_FALSE(t.Labelled);
}

TEST(PlotAxes, PowerOfTenLabelsSplitIntoMantissaAndExponent) {
  struct TCase {
    std::string Label, Mantissa;
    bool Times;
    std::string Exponent;
  };
  // A bare mantissa of 1 is dropped and only its sign stays, so Times is false; 1.0 is kept and
  // needs the times sign. The exponent loses its plus and leading zeros: +05 becomes 5 and -03
  // becomes -3.
  const TCase cases[] = {
      {"1.0E+05", "1.0", true, "5"}, {"1E+12", "", false, "12"}, {"-1E-03", "-", false, "-3"}, {"2.5E+123", "2.5", true, "123"},
  };
  for (const TCase& c : cases) {
    TPowerLabel p;
    ASSERT_TRUE(SplitPowerLabel(c.Label, p)) << c.Label;
    EXPECT_EQ(p.Mantissa, c.Mantissa) << c.Label;
    EXPECT_EQ(p.Times, c.Times) << c.Label;
    EXPECT_EQ(p.Exponent, c.Exponent) << c.Label;
  }
  TPowerLabel p;
  // Text without an exponent part is refused, so a caller must check the result before it uses the
  // parts.
  EXPECT_FALSE(SplitPowerLabel("12.5", p));
}

}  // namespace
}  // namespace qor::plots
