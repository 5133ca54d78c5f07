// The scales of a 2-D plot as numbers: the mapping from a value to a pixel, the walk over the major
// ticks of an axis with their labels, the split of a power-of-ten label, and the rounding rules the
// drawing uses. Qt-free; plot_painting.cpp draws with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/plot_records.h"

namespace qor::plots {

// The pixel that stands for a value that cannot be mapped; mapped pixels are clamped to +/- it.
inline constexpr std::int32_t PixelClamp = 32600;

// Rounding to the nearest integer with halves to even, and truncation toward zero.
std::int32_t RoundHalfEven(Extended v);
std::int32_t TruncToward0(Extended v);
// ln(x) / 2.3025851 with x <= 0 taken as 1E-9 (the plot's own decimal logarithm).
Extended PlotLog10(Extended x);
// 10^e.
Extended Power10(Extended e);

// One axis of a curve: its scale fields.
struct TAxisScale {
  Extended Min = 0, Max = 1;
  Extended Interval = 0;  // linear axes: the major tick interval (0: no ticks)
  bool Log = false;
  bool LogEveryDigit = false;
  std::uint8_t Style = 3;  // TNumberStyle of the labels (2: hidden)
  std::int16_t Digits = 3;
};
// The scales of a curve's x and y axes.
TAxisScale XScaleOf(const TPlotCurve& c);
TAxisScale YScaleOf(const TPlotCurve& c);

// The pixel of a value on an axis whose minimum lies at `base` and whose span (max pixel - base) is
// `span` (negative for the vertical axis). A scale with max = min, a log scale with a bound <= 0, and
// overflow give PixelClamp; every result is clamped to +/- PixelClamp.
std::int32_t ValueToPixel(const TAxisScale& scale, std::int32_t base, std::int32_t span, Extended value);
// Round(Log10(max) - Log10(min)) of a log axis.
std::int32_t LogDecades(const TAxisScale& scale);

struct TTick {
  Extended Value = 0;
  std::int32_t Pixel = 0;
  bool Labelled = false;
  bool Last = false;
  std::string Label;
};
// The major ticks of an axis in order, the last one included (a linear tick past the maximum that ends
// the walk is not returned). An interval of 0 on a linear axis gives no ticks.
std::vector<TTick> AxisTicks(const TAxisScale& scale, std::int32_t base, std::int32_t span);
// The label text of a tick value in the axis's style and digits.
std::string TickLabel(const TAxisScale& scale, Extended value);

// A label with "E" drawn as a power of ten: the mantissa ("" for 1, "-" for -1), whether the small
// times sign follows it, and the exponent ("+05" gives "5", "-05" gives "-5").
struct TPowerLabel {
  std::string Mantissa;
  bool Times = false;
  std::string Exponent;
};
bool SplitPowerLabel(const std::string& label, TPowerLabel& parts);

}  // namespace qor::plots
