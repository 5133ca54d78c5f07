/*
 * Turns the limits of an axis into pixels, ticks and label text. XScaleOf or YScaleOf copies the
 * scale out of a curve, and AxisTicks walks it from minimum to maximum, deriving each later tick
 * from the one before and passing its value to TickLabel and ValueToPixel. SplitPowerLabel takes
 * apart a finished label that holds an exponent. Nothing here keeps state between calls.
 */
#include "driver/models/plot_axes.h"

#include <cfenv>
#include <cmath>

#include "core/number_text.h"

namespace qor::plots {

namespace {

// Ticks of one axis are bounded: a walk that has not reached the maximum by then stops.
constexpr int MaxTicks = 10000;

}  // namespace

// 2.5 gives 2 and 3.5 gives 4. NaN counts as positive and gives PixelClamp; finite values beyond
// 32 bits stop at the limits of the type.
std::int32_t RoundHalfEven(Extended v) {
  if (!std::isfinite(v)) return v < 0 ? -PixelClamp : PixelClamp;
  // rint rounds in the current mode, the default halves-to-even one; unlike nearbyint it compiles to a
  // single instruction instead of a library call that saves and restores the floating-point state.
  // The whole number goes to int through double (exact), which avoids the x87 truncation mode switch.
  const Extended r = std::rint(v);
  if (r > 2147483647.0L) return 2147483647;
  if (r < -2147483648.0L) return -2147483647 - 1;
  return static_cast<std::int32_t>(static_cast<double>(r));
}

std::int32_t TruncToward0(Extended v) { return RoundHalfEven(std::trunc(v)); }

// The divisor is slightly above ln 10, so 100 gives about 1.999999994 rather than 2. Code that
// truncates the result must allow for this, as AxisTicks does.
Extended PlotLog10(Extended x) { return std::log(x <= 0 ? 1E-9L : x) / 2.3025851L; }

Extended Power10(Extended e) { return std::pow(10.0L, e); }

std::int32_t ValueToPixel(const TAxisScale& s, std::int32_t base, std::int32_t span, Extended v) {
  Extended fraction;
  if (s.Log) {
    if (s.Min <= 0 || s.Max <= 0) return PixelClamp;
    const Extended range = PlotLog10(s.Max) - PlotLog10(s.Min);
    if (range == 0) return PixelClamp;
    fraction = (PlotLog10(v) - PlotLog10(s.Min)) / range;
  } else {
    if (s.Max == s.Min) return PixelClamp;
    fraction = (v - s.Min) / (s.Max - s.Min);
  }
  const Extended pixel = base + fraction * span;
  if (!std::isfinite(pixel)) return PixelClamp;
  if (pixel > PixelClamp) return PixelClamp;
  if (pixel < -PixelClamp) return -PixelClamp;
  // Only the offset is rounded, so the choice at a half does not depend on base: base 1 with
  // offset 2.5 gives 3, while rounding the sum 3.5 would give 4.
  return base + RoundHalfEven(fraction * span);
}

std::int32_t LogDecades(const TAxisScale& s) { return RoundHalfEven(PlotLog10(s.Max) - PlotLog10(s.Min)); }

std::string TickLabel(const TAxisScale& s, Extended value) {
  TNumberFormat format;
  format.Style = s.Style == 1 ? StyleFixed : s.Style == 3 ? StyleAutomatic : StyleExponential;
  format.Digits = s.Digits;
  // Adding intervals repeatedly can leave a tiny residue where a tick should be zero; it would
  // otherwise be printed.
  if (format.Style == StyleAutomatic && std::fabs(value) < 1E-16L) value = 0;
  return FormatNumber(format, value);
}

std::vector<TTick> AxisTicks(const TAxisScale& s, std::int32_t base, std::int32_t span) {
  std::vector<TTick> ticks;
  if (!s.Log && s.Interval == 0) return ticks;
  const std::int32_t decades = s.Log ? LogDecades(s) : 0;
  Extended previous = 0;
  for (int k = 1; k <= MaxTicks; ++k) {
    TTick t;
    if (s.Log) {
      if (k == 1) {
        t.Value = s.Min;
        t.Labelled = true;
      } else {
        // Splits the previous tick into m times 10^e with m from 1 to below 10. 100 truncates to e
        // = 1 with m = 10, which the second correction turns into e = 2 and m = 1; 0.05 starts as
        // e = -1 with m = 0.5, and the first makes that e = -2 and m = 5.
        int e = TruncToward0(PlotLog10(previous));
        Extended m = previous / Power10(e);
        if (m < 1) {
          --e;
          m *= 10;
        }
        if (m >= 9.9999999L) {
          ++e;
          m /= 10;
        }
        // The next tick is the next power of ten, or with LogEveryDigit the next digit above m.
        // The factor 1.001 keeps rounding error from choosing the same digit again.
        int n = 10;
        if (s.LogEveryDigit)
          for (int v = 1; v <= 10; ++v)
            if (v > m * 1.001L) {
              n = v;
              break;
            }
        t.Value = Power10(e) * n;
        if (t.Value == previous) t.Value *= 10;
        t.Labelled = n == 1 || n == 10 || (decades == 1 && (n == 2 || n == 5));
      }
      // The walk ends exactly on the maximum, labelled even off a decade: 1 to 500 gives 1, 10,
      // 100 and 500.
      if (!(t.Value < s.Max)) {
        t.Value = s.Max;
        t.Last = true;
        t.Labelled = true;
      }
    } else {
      t.Labelled = s.Style != 2;
      if (k == 1) {
        // When a whole number of intervals fits, ticks start at the minimum, otherwise at the
        // multiple of the interval nearest to it: 1.2 to 10 by 2 starts at 2.
        const Extended q = std::fabs((s.Max - s.Min) / s.Interval);
        t.Value = std::fabs(q - std::nearbyint(q)) < 1E-4L ? s.Min : std::nearbyint(s.Min / s.Interval) * s.Interval;
      } else {
        t.Value = previous + s.Interval;
      }
      // The tolerance keeps a last tick that summing has pushed slightly past the maximum.
      if (t.Value - s.Max > std::fabs(s.Interval) * 0.001L) break;
    }
    if (t.Labelled) t.Label = TickLabel(s, t.Value);
    t.Pixel = ValueToPixel(s, base, span, t.Value);
    previous = t.Value;
    ticks.push_back(t);
    if (t.Last) break;
  }
  return ticks;
}

// "1E+05" gives an empty mantissa, no times sign and "5"; "2.5E-03" gives "2.5", the sign and
// "-3". Without an "E" parts is left untouched.
bool SplitPowerLabel(const std::string& label, TPowerLabel& parts) {
  const std::size_t e = label.find('E');
  if (e == std::string::npos) return false;
  const std::string mantissa = label.substr(0, e);
  parts.Mantissa = mantissa == "1" ? "" : mantissa == "-1" ? "-" : mantissa;
  parts.Times = mantissa != "1" && mantissa != "-1";
  std::string exponent = label.substr(e + 1);
  if (exponent.rfind("+0", 0) == 0) exponent.erase(0, 2);
  else if (exponent.rfind("-0", 0) == 0) exponent.replace(0, 2, "-");
  else if (exponent.rfind('+', 0) == 0) exponent.erase(0, 1);
  parts.Exponent = exponent;
  return true;
}

TAxisScale XScaleOf(const TPlotCurve& c) {
  TAxisScale s;
  s.Min = c.XMin;
  s.Max = c.XMax;
  s.Interval = c.XInterval;
  s.Log = c.XLog != 0;
  s.LogEveryDigit = c.XLogEveryDigit != 0;
  s.Style = c.XStyle;
  s.Digits = c.XDigits;
  return s;
}

TAxisScale YScaleOf(const TPlotCurve& c) {
  TAxisScale s;
  s.Min = c.YMin;
  s.Max = c.YMax;
  s.Interval = c.YInterval;
  s.Log = c.YLog != 0;
  s.LogEveryDigit = c.YLogEveryDigit != 0;
  s.Style = c.YStyle;
  s.Digits = c.YDigits;
  return s;
}

}  // namespace qor::plots
