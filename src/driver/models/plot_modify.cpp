/*
 * Carries out the edits of the plot dialogs on a TPlotRecord. For a scale, LoadAxisEntries turns
 * the numbers of the owner curve into texts, ApplyAxisEntries parses them back and spreads the
 * range to other curves of that axis, and MapItemsToScales shifts texts and objects, for which the
 * caller must have kept the old range. Further functions describe, restyle, delete and rebuild
 * plot lines. Deletion ends in CheckX2Y2Scales, which restores the rule that axis lookups rest on:
 * the first curve sits on the lower x and left y sides. Legend items point at curves by 1-based
 * position, so they are renumbered when a curve goes.
 */
#include "driver/models/plot_modify.h"

#include <algorithm>
#include <cmath>

#include "core/display_helpers.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "driver/models/plot_axes.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_setup.h"
#include "tables/table_model.h"

namespace qor::plots {

namespace {

// The x or y fields of a curve, by slot.
struct TSlotRef {
  Extended& Min;
  Extended& Max;
  Extended& Interval;
  std::int16_t& IntervalCount;
  std::uint8_t& Log;
  std::uint8_t& EveryDigit;
  std::uint8_t& Grid;
  std::int16_t& ZeroLine;
  std::int16_t& MinorTicks;
  std::uint8_t& Style;
  std::int16_t& Digits;
};

// The slot holds references, so writing through it changes the curve at once. It must not be used
// after the curve vector has been reallocated or the curve has moved.
TSlotRef SlotOf(TPlotCurve& c, bool x) {
  if (x)
    return {c.XMin, c.XMax, c.XInterval, c.XIntervalCount, c.XLog, c.XLogEveryDigit, c.XGrid,
            c.XZeroLine, c.XMinorTicks, c.XStyle, c.XDigits};
  return {c.YMin, c.YMax, c.YInterval, c.YIntervalCount, c.YLog, c.YLogEveryDigit, c.YGrid,
          c.YZeroLine, c.YMinorTicks, c.YStyle, c.YDigits};
}

bool IsXAxis(int axis) { return axis == 0 || axis == 1; }

// Strips blanks only, not tabs; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

TPlotCurve* AxisOwnerCurve(TPlotRecord& plot, int axis) {
  if (plot.Curves.empty() || axis < 0 || axis > 3) return nullptr;
  if (axis == 1 || axis == 2) return &plot.Curves.front();
  // The search starts at the second curve because the first belongs to axes 1 and 2.
  for (std::size_t i = 1; i < plot.Curves.size(); ++i) {
    TPlotCurve& c = plot.Curves[i];
    if ((axis == 0 ? c.XAxis : c.YAxis) == 2) return &c;
  }
  return nullptr;
}

bool HasRightAxis(const TPlotRecord& plot) {
  for (std::size_t i = 1; i < plot.Curves.size(); ++i)
    if (plot.Curves[i].YAxis == 2) return true;
  return false;
}

bool LinkedYScales(const TPlotRecord& plot) {
  if (plot.Curves.empty()) return false;
  const TPlotCurve& first = plot.Curves.front();
  for (std::size_t i = 1; i < plot.Curves.size(); ++i) {
    const TPlotCurve& c = plot.Curves[i];
    if (c.YStyle == StyleHidden && c.YMin == first.YMin && c.YMax == first.YMax) return true;
    // The break comes after the test, so the first right-axis curve can itself be the one that
    // links the scales; curves behind it are not looked at.
    if (c.YAxis == 2) break;
  }
  return false;
}

bool LoadAxisEntries(TPlotRecord& plot, int axis, TAxisEntries& e) {
  // The clamp keeps the index inside the settings arrays for an axis number out of range;
  // AxisOwnerCurve still gets the raw number and answers nullptr for it. AutoScale is therefore
  // filled even when the result is false.
  const auto a = static_cast<std::size_t>(std::clamp(axis, 0, 3));
  e.AutoScale = plot.Settings.AutoScale[a] != 0;
  TPlotCurve* owner = AxisOwnerCurve(plot, axis);
  if (owner == nullptr) return false;
  const bool x = IsXAxis(axis);
  TSlotRef s = SlotOf(*owner, x);
  if (axis == 1 || axis == 2) e.EveryDigit = s.EveryDigit != 0;
  else if (axis == 3) e.EveryDigit = false;
  // the format of the range boxes: a hidden style takes the first curve's
  TNumberFormat format{s.Style, s.Digits};
  std::uint8_t style = s.Style;
  if (style == StyleHidden) {
    TSlotRef f = SlotOf(plot.Curves.front(), x);
    // If the first curve is hidden too, the format ends as automatic.
    format.Style = f.Style == 0 ? 0 : f.Style == 1 ? 1 : StyleAutomatic;
    format.Digits = f.Digits;
  }
  e.Minimum = FormatNumber(format, s.Min);
  e.Maximum = FormatNumber(format, s.Max);
  e.MinimumEdited = e.MaximumEdited = false;
  // A stored interval of 0 is replaced by one derived from the range, with 5 divisions when no
  // count is set: 0 to 10 without a count shows 2.
  const Extended interval = s.Interval != 0 ? s.Interval : (s.Max - s.Min) / (s.IntervalCount < 1 ? 5 : s.IntervalCount);
  e.Interval = FormatNumber(format, interval);
  e.Log = s.Log != 0;
  e.TicksPerDivision = true;
  e.Grid = s.Grid != 0;
  if (e.Grid && s.MinorTicks < 0) {
    e.TicksPerDivision = false;
    s.MinorTicks = static_cast<std::int16_t>(-s.MinorTicks);
  }
  e.ZeroLine = s.ZeroLine != 0;
  e.MinorDivisions = s.MinorTicks < 1 ? "0" : std::to_string(s.MinorTicks);
  // Reads the stored style, not the format borrowed from the first curve above, so a hidden scale
  // is still reported as hidden while its range boxes stay readable.
  e.ShowScale = style != StyleHidden;
  e.FormatLetter = style == 0 ? 'E' : style == 1 ? 'F' : 'A';
  e.Digits = s.Digits;
  e.Font = plot.Settings.LabelFont[a];
  e.Size = std::to_string(plot.Settings.LabelSize[a]);
  bool underline = false;
  UnpackFontStyle(plot.Settings.LabelStyle[a], e.Bold, e.Italic, underline);
  e.Color = plot.Settings.LabelColor[a];
  return true;
}

namespace {

// Writes field by field and returns at the first refusal, leaving the earlier fields already
// changed. That is why it must be given a scratch copy, as ApplyAxisEntries does.
TAxisField ApplyAxisEntriesTo(TPlotRecord& plot, int axis, const TAxisEntries& e) {
  TPlotCurve* owner = AxisOwnerCurve(plot, axis);
  if (owner == nullptr) return TAxisField::None;
  const auto a = static_cast<std::size_t>(axis);
  const bool x = IsXAxis(axis);
  // Must be read before the range is stored: the link is recognised by equal y ranges, and the new
  // minimum or maximum of the owner would break that equality.
  const bool linked = LinkedYScales(plot);
  TSlotRef s = SlotOf(*owner, x);
  bool ok = false;
  // Only an edited box is parsed. Its text is the bound formatted to a few digits, so reading back
  // an untouched box could replace the stored bound with a rounded one.
  if (e.MinimumEdited) {
    const Extended v = ParseReal(e.Minimum, ok);
    if (!ok) return TAxisField::Minimum;
    s.Min = v;
  }
  if (e.MaximumEdited) {
    const Extended v = ParseReal(e.Maximum, ok);
    if (!ok) return TAxisField::Maximum;
    s.Max = v;
    // Written as a negated comparison so that a NaN is refused as well as a maximum at or below
    // the minimum.
    if (!(s.Max > s.Min)) return TAxisField::Maximum;
  }
  if (!e.Log) {
    // the interval box is shown on linear scales only
    const Extended v = ParseReal(e.Interval, ok);
    // The interval must be positive and smaller than the span. This also catches a minimum raised
    // above an unedited maximum, since no positive interval is below a negative span. From 0 to
    // 100, an interval of 20 is stored with a count of 5, while 100 itself is refused.
    if (!ok || !(v > 0) || !(v < s.Max - s.Min)) return TAxisField::Interval;
    s.Interval = v;
    s.IntervalCount = static_cast<std::int16_t>(RoundHalfEven((s.Max - s.Min) / v));
  }
  if (!e.Log) {
    s.Log = 0;
  } else {
    s.Log = 1;
    s.EveryDigit = e.EveryDigit ? 1 : 0;
  }
  // Tested on the stored minimum after both steps, so switching to a log scale is refused for an
  // old minimum of 0 even if that box was not edited.
  if (s.Log != 0 && !(s.Min > 0)) return TAxisField::Minimum;
  s.Grid = e.Grid ? 1 : 0;
  // A log scale never reaches zero, so the zero line is dropped there even if it is ticked.
  s.ZeroLine = static_cast<std::int16_t>(e.ZeroLine && s.Log == 0 ? 1 : 0);
  {
    const std::string text = Trimmed(e.MinorDivisions).empty() ? "0" : e.MinorDivisions;
    std::int32_t n = 0;
    // a whole number only: ParseInteger alone would round a fraction
    Extended v = ParseReal(text, ok);
    if (ok) ParseInteger(text, n, ok);
    // For 2.5 the parsed real differs from any whole n, so the field is refused. The upper bound
    // keeps n, and its negative, within the 16-bit field.
    if (!ok || v != static_cast<Extended>(n) || n < 0 || n > 32767) return TAxisField::MinorDivisions;
    // The sign carries the TicksPerDivision choice: 4 is stored as 4 for ticks and as -4 for grid
    // lines.
    s.MinorTicks = static_cast<std::int16_t>(e.TicksPerDivision ? n : -n);
  }
  if (!e.ShowScale) {
    // Digits is left alone when the scale is hidden; only the style is overwritten.
    s.Style = StyleHidden;
  } else {
    s.Style = e.FormatLetter == 'A' ? StyleAutomatic : e.FormatLetter == 'E' ? 0 : 1;
    s.Digits = static_cast<std::int16_t>(std::clamp(e.Digits, 0, 9));
  }
  plot.Settings.LabelFont[a] = static_cast<std::int16_t>(e.Font);
  {
    std::int32_t n = 0;
    Extended v = ParseReal(e.Size, ok);
    if (ok) ParseInteger(e.Size, n, ok);
    if (!ok || v != static_cast<Extended>(n) || n < 1 || n > 32767) return TAxisField::Size;
    plot.Settings.LabelSize[a] = static_cast<std::int16_t>(n);
  }
  plot.Settings.LabelStyle[a] = static_cast<std::int16_t>(PackFontStyle(e.Bold, e.Italic, false));
  plot.Settings.LabelColor[a] = static_cast<std::int16_t>(e.Color);
  // the range goes to the other curves of the axis
  auto& curves = plot.Curves;
  // One pass serves both x axes. Later curves on the lower side copy the first curve, and those on
  // the upper side copy the first upper curve, which is the owner of axis 0. Only the upper ones
  // also take over the interval count.
  if (x) {
    const TPlotCurve* reference = nullptr;
    const TPlotCurve& first = curves.front();
    for (std::size_t i = 1; i < curves.size(); ++i) {
      TPlotCurve& c = curves[i];
      if (c.XAxis == 1) {
        c.XMin = first.XMin;
        c.XMax = first.XMax;
        c.XLog = first.XLog;
        c.XZeroLine = first.XZeroLine;
      } else if (reference == nullptr) {
        reference = &c;
      } else {
        c.XMin = reference->XMin;
        c.XMax = reference->XMax;
        c.XLog = reference->XLog;
        c.XZeroLine = reference->XZeroLine;
        c.XIntervalCount = reference->XIntervalCount;
      }
    }
  } else {
    const TPlotCurve ref = *owner;  // the owner of axis 2 is the first curve, of axis 3 the first on the right
    for (TPlotCurve& c : curves) {
      if (&c == owner) continue;
      // With linked scales the curves of both y sides take the new range, so the two scales stay
      // equal and LinkedYScales can still recognise them afterwards.
      if (c.YAxis == ref.YAxis || linked) {
        c.YMin = ref.YMin;
        c.YMax = ref.YMax;
        c.YLog = ref.YLog;
        c.YZeroLine = ref.YZeroLine;
        c.YIntervalCount = ref.YIntervalCount;
      }
    }
  }
  plot.Settings.AutoScale[a] = e.AutoScale ? 1 : 0;
  return TAxisField::None;
}

}  // namespace

TAxisField ApplyAxisEntries(TPlotRecord& plot, int axis, const TAxisEntries& e) {
  // a refused field leaves the plot as it was: the entries go in whole or not at all
  TPlotRecord work = plot;
  const TAxisField refused = ApplyAxisEntriesTo(work, axis, e);
  if (refused != TAxisField::None) return refused;
  plot = std::move(work);
  // Set only once the copy has been taken over, so a refused entry does not mark the problem as
  // changed.
  ProblemUnchanged = false;
  return TAxisField::None;
}

// Automatic scaling, label size and colour are read from the plot, the rest from the entries. The
// two agree only if the entries have been applied first. An axis number out of range is clamped to
// the nearest word.
std::string ModifyAxisMacroLine(const TPlotRecord& plot, int axis, int plotNumber, const TAxisEntries& e) {
  const auto a = static_cast<std::size_t>(std::clamp(axis, 0, 3));
  static const char* const words[] = {"X2", "X", "Y", "Y2"};
  std::string line = std::string("ModifyAxis ") + words[a] + " Plot=" + std::to_string(plotNumber);
  // With automatic scaling the range texts are left out, as the numbers would be fixed values.
  if (plot.Settings.AutoScale[a] != 0) line += " AutoScale";
  else line += " Min=" + e.Minimum + " Max=" + e.Maximum + " Int=" + e.Interval;
  line += " Size=" + std::to_string(plot.Settings.LabelSize[a]);
  line += " Style=";
  line += e.Bold && e.Italic ? "BoldItalic" : e.Bold ? "Bold" : e.Italic ? "Italic" : "None";
  line += " Color=" + ColorNameOfIndex(plot.Settings.LabelColor[a]);
  line += e.Log ? " Log" : " Linear";
  if (e.Log && e.EveryDigit) line += " Ticks239";
  if (e.Grid) line += " Gridlines";
  if (e.ShowScale) line += std::string(" Format=") + e.FormatLetter + std::to_string(e.Digits);
  else line += " ShowScale=OFF";
  if (line.size() > 255) line.resize(255);
  return line;
}

namespace {

// A pixel of the frame's span (d: left or bottom, e: the signed width or height) to a value and back.
Extended PixelToValue(bool log, Extended p, Extended d, Extended e, Extended max, Extended min) {
  // A frame without extent has no scale to read, and this avoids dividing by zero.
  if (e == 0) return min;
  // Interpolates between the logarithms of the bounds: the middle pixel between 1 and 100 reads as
  // 10, where a linear scale would give 50.5.
  if (log) return Power10(PlotLog10(min) + (PlotLog10(max) - PlotLog10(min)) * (p - d) / e);
  return min + (p - d) * (max - min) / e;
}

// Inverse of PixelToValue, rounded to whole pixels: with d 100, e 400 and a range of 0 to 10, the
// value 2.5 lands on 200. A value that has no place, such as zero on a log scale or any value on
// an empty range, goes to the starting edge d.
std::int32_t ValueToPixel(bool log, Extended v, Extended d, Extended e, Extended max, Extended min) {
  Extended q = d;
  if (log) {
    const Extended span = PlotLog10(max) - PlotLog10(min);
    if (span != 0 && v > 0) q = d + RoundHalfEven(e * (PlotLog10(v) - PlotLog10(min)) / span);
  } else if (max != min) {
    q = d + RoundHalfEven(e * (v - min) / (max - min));
  }
  if (!std::isfinite(q)) q = d;
  // The limits keep the result inside the 16-bit range however far outside the scale the value
  // lies.
  return static_cast<std::int32_t>(std::clamp<Extended>(q, -32600, 32600));
}

}  // namespace

void MapItemsToScales(TPlotRecord& plot, Extended oldXMin, Extended oldXMax, Extended oldYMin, Extended oldYMax,
                      int oldXLog, int oldYLog) {
  if (plot.Curves.empty()) return;
  const TPlotCurve& first = plot.Curves.front();
  const TIntRect f = FrameOf(plot);
  const bool xLog = first.XLog != 0, yLog = first.YLog != 0;
  // a place is read on the scale it was put on: the old range in the old mapping
  const bool wasXLog = oldXLog < 0 ? xLog : oldXLog != 0, wasYLog = oldYLog < 0 ? yLog : oldYLog != 0;
  // The y span starts at the bottom and has a negative length, so larger values come out at
  // smaller pixel rows and both directions can share the same two formulas.
  const Extended dx = f.Left, ex = f.Right - f.Left, dy = f.Bottom, ey = f.Top - f.Bottom;
  auto newX = [&](std::int32_t p) {
    // The pixel becomes a value on the old scale, and that value a pixel on the new one. With a
    // frame from 100 to 500, pixel 300 on 0 to 10 is the value 5, which on 0 to 20 lies at pixel
    // 200.
    return ValueToPixel(xLog, PixelToValue(wasXLog, p, dx, ex, oldXMax, oldXMin), dx, ex, first.XMax, first.XMin);
  };
  auto newY = [&](std::int32_t p) {
    return ValueToPixel(yLog, PixelToValue(wasYLog, p, dy, ey, oldYMax, oldYMin), dy, ey, first.YMax, first.YMin);
  };
  for (TPlotTextItem& t : plot.TextItems) {
    TIntRect r = PackedRectToRect(t.Bounds);
    if (r.Left < f.Left || r.Left > f.Right || r.Top < f.Top || r.Top > f.Bottom) continue;
    // an item not yet measured (right or bottom 999) has no right or bottom edge to keep in the frame
    const bool measuredWidth = t.Bounds.Right != 999, measuredHeight = t.Bounds.Bottom != 999;
    std::int32_t q = newX(r.Left);
    std::int32_t shift = q - r.Left;
    // The left side is held at pixel 0, the right side at the frame's edge. Limiting the shift
    // rather than the edges keeps the item's width.
    if (r.Left + shift < 0) shift = -r.Left;
    else if (measuredWidth && r.Right + shift > f.Right) shift = f.Right - r.Right;
    r.Left += shift;
    if (measuredWidth) r.Right += shift;
    q = newY(r.Top);
    shift = q - r.Top;
    if (r.Top + shift < 0) shift = -r.Top;
    else if (measuredHeight && r.Bottom + shift > f.Bottom) shift = f.Bottom - r.Bottom;
    r.Top += shift;
    if (measuredHeight) r.Bottom += shift;
    t.Bounds = RectToPackedRect(r);
  }
  // Objects are shifted by their top left corner and keep their size, so only that corner follows
  // the data. Unlike texts, they are moved even when they lie outside the frame.
  for (TObjectItem& o : plot.ObjectItems) {
    TIntRect r = PackedRectToRect(o.Bounds);
    std::int32_t q = newX(r.Left);
    std::int32_t shift = q - r.Left;
    if (r.Left + shift < 0) shift = -q;
    r.Left += shift;
    r.Right += shift;
    q = newY(r.Top);
    shift = q - r.Top;
    if (r.Top + shift < 0) shift = -q;
    r.Top += shift;
    r.Bottom += shift;
    o.Bounds = RectToPackedRect(r);
  }
}

// ---- Legends ---------------------------------------------------------------------------------------

std::string PropertyAxisUnits(int q, TNumberFormat& format) {
  // A quantity without a case of its own ends with an empty text and fixed format without
  // decimals.
  format.Style = StyleFixed;
  const TUnitSettings& u = UnitSettings;
  const bool english = u.UnitSystem == 1;
  const bool molar = u.MolarUnits != 0;
  const std::string energy = u.EnergyUnit == 0 ? "J" : "kJ";
  std::string text;
  int digits = 0;
  switch (q) {
    case 1:
      text = english ? (u.TemperatureUnit == 0 ? " [F]" : " [R]") : (u.TemperatureUnit == 0 ? " [C]" : " [K]");
      break;
    case 2:
      if (english) {
        text = u.PressureUnit == 0 ? " [psia]" : " [atm]";
        digits = u.PressureUnit == 0 ? 1 : 2;
      } else {
        static const char* const si[] = {" [kPa]", " [bar]", " [Pa]", " [MPa]"};
        static const int siDigits[] = {0, 2, 0, 3};
        // A unit code above 3 would index past both tables, so it falls back to entry 0, kPa.
        const int p = u.PressureUnit <= 3 ? u.PressureUnit : 0;
        text = si[p];
        digits = siDigits[p];
      }
      break;
    case 3:
      text = english ? (molar ? " [Btu/lbmol]" : " [Btu/lb\\dm\\]") : " [" + energy + (molar ? "/kmol]" : "/kg]");
      break;
    case 5:
      text = english ? (molar ? " [Btu/lbmol-R]" : " [Btu/lb\\dm\\-R]") : " [" + energy + (molar ? "/kmol-K]" : "/kg-K]");
      digits = 3;
      break;
    case 6:
      text = english ? (molar ? " [ft\\u3\\/lbmol]" : " [ft\\u3\\/lb\\dm\\]") : (molar ? " [m\\u3\\/kmol]" : " [m\\u3\\/kg]");
      digits = 3;
      break;
    case -6:
      text = english ? (molar ? " [ft3/lbmol]" : " [ft3/lbm]") : (molar ? " [m3/kmol]" : " [m3/kg]");
      digits = 3;
      break;
    case 13: digits = 4; break;
    case 14: digits = 2; break;
    default: break;
  }
  format.Digits = static_cast<std::int16_t>(digits);
  return text;
}

std::string PlotLineLegend(const TPlotCurve* curve) {
  if (curve == nullptr) return {};
  int c = curve->TableKind;
  int k = 0;
  // Each fit lowers the table kind by 1000, so the number of steps back up names the fit: -1999
  // goes to -999 and then to 1, which is an exponential fit (k = 2) of Parametric data.
  while (c < -500) {
    c += 1000;
    ++k;
  }
  std::string text = std::to_string(curve->CurveNumber) + ".  ";
  static const char* const fits[] = {"", "Poly fit of ", "Exp fit of ", "Power fit of ", "Log fit of ", "User fit of "};
  if (k >= 1 && k <= 5) text += fits[k];
  const Extended value = curve->CurveMark;
  // The values of quality, volume and humidity lines are written fixed with two decimals.
  const auto fixed = [](Extended v, int digits) {
    std::string s;
    RealToStr(s, TNumberFormat{StyleFixed, static_cast<std::int16_t>(digits)}, v);
    return s;
  };
  TNumberFormat format;
  // A property line's code splits into tens for the diagram type and units for the line family:
  // -23 is type 2, family 3, a line of constant pressure.
  const int family = -c % 10;
  const bool property = c <= -11 && c >= -76;
  if (property) {
    const int type = -c / 10;
    // Type 5 is kept out of the shared families because its codes have meanings of their own, such
    // as -51 and -52 below.
    if (family == 1 && type != 5) text += MessageTextOf(msg::SaturatedLiquidLine);
    else if (family == 2 && type != 5) text += MessageTextOf(msg::SaturatedVaporLine);
    else if (c == -13 || c == -23 || c == -73) {
      // Only the unit text of this call is used; the decimals written are chosen here, not taken
      // from the format it fills in.
      const std::string units = PropertyAxisUnits(2, format);
      text += "P=" + FormatNumber(TNumberFormat{StyleAutomatic, 2}, value) + units;
    } else if (family == 4 && type != 5) text += "x=" + fixed(value, 2);
    else if (c == -16) text += "v=" + fixed(value, 2);
    else if (c == -26 || c == -36 || c == -46 || c == -76) {
      const std::string units = PropertyAxisUnits(5, format);
      text += "s=" + fixed(value, 3) + units;
    } else if (c == -33 || c == -43 || c == -63) {
      const std::string units = PropertyAxisUnits(1, format);
      text += "T=" + fixed(value, 0) + units;
    } else if (c == -51) text += MessageTextOf(msg::SaturationLine);
    else if (c == -52) text += "Rel. Humidity=" + fixed(value, 2);
    else if (c == -53) {
      const std::string units = PropertyAxisUnits(1, format);
      text += "Wetbulb=" + fixed(value, 0) + units;
    } else if (c == -56) {
      const std::string units = PropertyAxisUnits(-6, format);
      text += "Volume=" + fixed(value, 3) + units;
    }
  } else if (c >= 1 && c <= 4) {
    if (curve->Kind != 5) {
      text += curve->YName;
      if (curve->YAxis == 2) text += " (Y2)";
      text += " vs " + curve->XName;
      if (curve->XAxis == 2) text += " (X2)";
    } else {
      // Assigns instead of appending, so a contour plot shows neither the curve number nor a fit
      // name.
      text = "Contour plot of ";
      const int v = curve->ZChoice;
      // ZChoice is checked against the variable list before use; without a usable variable the
      // name of the table kind stands in. The index into kinds is within bounds because c is 1 to
      // 4 in this branch.
      if (v >= 1 && MainModule != nullptr && static_cast<std::size_t>(v) < MainModule->Variables.size() &&
          MainModule->Variables[static_cast<std::size_t>(v)] != nullptr) {
        text += MainModule->Variables[static_cast<std::size_t>(v)]->Name;
        // The leading words take 16 characters, which leaves 30 for the variable name.
        if (text.size() > 46) text.resize(46);
      } else {
        static const char* const kinds[] = {"", "Parametric ", "Lookup ", "Arrays ", "Integral "};
        text += std::string(kinds[c]) + "table";
      }
    }
    if (c == 4 && curve->TableNumber > 0 && curve->TableNumber < 32766)
      text += "   (Run=" + std::to_string(curve->TableNumber) + ")";
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

bool CanSmoothIt(const TPlotCurve& curve) {
  // The count is limited to the values really present, and a negative PointCount counts as none,
  // so the loop cannot read past the vector.
  const std::size_t n = std::min<std::size_t>(std::max<std::int16_t>(curve.PointCount, 0), curve.XValues.size());
  if (n < 3) return false;
  // The first two points set the direction that the others must follow. 3, 2, 1 passes; 1, 2, 2
  // fails because equal neighbours are refused too.
  const bool descending = curve.XValues[0] > curve.XValues[1];
  for (std::size_t i = 1; i < n; ++i) {
    const Extended a = curve.XValues[i - 1], b = curve.XValues[i];
    if (a == b || (descending ? b > a : b < a)) return false;
  }
  return true;
}

TLineAttributes LineAttributesOf(const TPlotCurve& c) {
  // The values are matched by position, so this order must follow the field order of
  // TLineAttributes.
  return {c.LineCode, c.Symbol, c.Color, c.SymbolSize, c.SymbolStep, c.SplineFit, c.AutoUpdate};
}

void SetLineAttributes(TPlotCurve& c, const TLineAttributes& a) {
  c.LineCode = a.LineCode;
  c.Symbol = a.Symbol;
  c.Color = a.Color;
  c.SymbolSize = a.SymbolSize;
  c.SymbolStep = a.SymbolStep;
  c.SplineFit = a.SplineFit != 0 && CanSmoothIt(c) ? 1 : 0;
  c.AutoUpdate = a.AutoUpdate;
}

// Only differences are carried, so several curves can receive one edit and otherwise keep their
// own look. AutoUpdate is not among the carried fields, and a spline is switched on only if this
// curve's own points allow it.
void CarryLineChanges(TPlotCurve& c, const TLineAttributes& before, const TLineAttributes& after) {
  if (after.SymbolSize != before.SymbolSize) c.SymbolSize = after.SymbolSize;
  if (after.SymbolStep != before.SymbolStep) c.SymbolStep = after.SymbolStep;
  if (after.Color != before.Color) c.Color = after.Color;
  if (after.Symbol != before.Symbol) c.Symbol = after.Symbol;
  if (after.LineCode != before.LineCode) c.LineCode = after.LineCode;
  if (after.SplineFit != before.SplineFit) c.SplineFit = after.SplineFit != 0 && CanSmoothIt(c) ? 1 : 0;
}

// ---- Deleting lines, scale sides, exchange ---------------------------------------------------------

void DeletePlotLines(TPlotRecord& plot, std::vector<int> positions, std::vector<TPlotCurve>& deletedCurves,
                     std::vector<TPlotTextItem>& removedItems) {
  if (plot.Curves.empty()) return;
  // Sorted and without duplicates, then worked through from the back: deleting 4 before 2 leaves
  // position 2 valid, and a position given twice cannot take a second curve with it.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    const int p = *it;
    if (p < 1 || static_cast<std::size_t>(p) > plot.Curves.size()) continue;
    std::vector<TPlotTextItem> kept;
    for (TPlotTextItem& t : plot.TextItems) {
      if (t.LegendCurve == p) {
        t.Visibility = 1.0f;
        removedItems.push_back(std::move(t));
        continue;
      }
      t.Visibility = 0;
      // Keeps the legends in step with the shrinking list. If curves 4 and 2 are deleted, the
      // legend of curve 5 goes to 4 and then to 3.
      if (t.LegendCurve > p) --t.LegendCurve;
      kept.push_back(std::move(t));
    }
    plot.TextItems = std::move(kept);
    deletedCurves.push_back(std::move(plot.Curves[static_cast<std::size_t>(p - 1)]));
    plot.Curves.erase(plot.Curves.begin() + (p - 1));
  }
  CheckX2Y2Scales(plot, removedItems);
}

// The order of the steps matters: unused titles go first, even from a plot left without curves,
// then a side that is wholly empty is filled, and only then are the sides exchanged if the first
// curve is still on the wrong one.
void CheckX2Y2Scales(TPlotRecord& plot, std::vector<TPlotTextItem>& removedItems) {
  bool lower = false, upper = false, left = false, right = false;
  for (const TPlotCurve& c : plot.Curves) {
    (c.XAxis == 2 ? upper : lower) = true;
    (c.YAxis == 2 ? right : left) = true;
  }
  const auto removeTitle = [&](std::int16_t title) {
    std::vector<TPlotTextItem> kept;
    for (TPlotTextItem& t : plot.TextItems) {
      if (t.TitleOf == title) {
        t.Visibility = 1.0f;
        removedItems.push_back(std::move(t));
      } else {
        kept.push_back(std::move(t));
      }
    }
    plot.TextItems = std::move(kept);
  };
  if (!upper) removeTitle(4);
  if (!right) removeTitle(3);
  if (plot.Curves.empty()) return;
  // Every curve is on the upper scale, so all move to the lower one, and the upper scale's label
  // offset is reset as that scale is gone.
  if (!lower) {
    plot.Settings.LabelOffset[0] = 0;
    for (TPlotCurve& c : plot.Curves) c.XAxis = 1;
  }
  if (!left) {
    plot.Settings.LabelOffset[3] = 0;
    for (TPlotCurve& c : plot.Curves) c.YAxis = 1;
  }
  // Reached with the first curve on side 2 only when both sides are in use, so all curves trade
  // sides: 2, 1, 2 becomes 1, 2, 1. Moving just the first curve would put it on a scale it was not
  // drawn with.
  if (plot.Curves.front().XAxis != 1) {
    plot.Settings.LabelOffset[0] = 0;
    for (TPlotCurve& c : plot.Curves) c.XAxis = static_cast<std::int16_t>(c.XAxis == 1 ? 2 : 1);
  }
  if (plot.Curves.front().YAxis != 1) {
    plot.Settings.LabelOffset[3] = 0;
    for (TPlotCurve& c : plot.Curves) c.YAxis = static_cast<std::int16_t>(c.YAxis == 1 ? 2 : 1);
  }
}

bool ExchangeXY(TPlotRecord& plot) {
  if (plot.TextItems.size() < 2) return false;
  for (TPlotCurve& c : plot.Curves) {
    std::swap(c.XErrors, c.YErrors);
    std::swap(c.XErrorBars, c.YErrorBars);
    std::swap(c.XValues, c.YValues);
    std::swap(c.XLog, c.YLog);
    std::swap(c.XGrid, c.YGrid);
    std::swap(c.XMin, c.YMin);
    std::swap(c.XMax, c.YMax);
    std::swap(c.XInterval, c.YInterval);
    std::swap(c.XColumn, c.YColumn);
    std::swap(c.XName, c.YName);
    std::swap(c.XDigits, c.YDigits);
    std::swap(c.XIntervalCount, c.YIntervalCount);
    std::swap(c.XMinorTicks, c.YMinorTicks);
    std::swap(c.XZeroLine, c.YZeroLine);
    const std::uint8_t oldX = c.XStyle, oldY = c.YStyle;
    c.XStyle = oldY;
    // A hidden y style ends up on both axes; otherwise the two styles trade places.
    c.YStyle = oldY == StyleHidden ? oldY : oldX;
  }
  // The first two items are the axis titles; their texts change places while their positions and
  // fonts stay.
  std::swap(plot.TextItems[0].Text, plot.TextItems[1].Text);
  const TIntRect f = FrameOf(plot);
  const Extended w = f.Right - f.Left, h = f.Bottom - f.Top;
  // The curves are already exchanged, so the result is still true; only the mirroring, which
  // divides by the frame size, is skipped.
  if (w <= 0 || h <= 0) return true;
  for (std::size_t i = 2; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& t = plot.TextItems[i];
    TIntRect r = PackedRectToRect(t.Bounds);
    const Extended fx = (r.Left - f.Left) / w, fy = (r.Top - f.Top) / h;
    // Items on the frame's edge or outside it keep their place, as they mark no data point.
    if (!(fx > 0 && fx < 1 && fy > 0 && fy < 1)) continue;
    // The height above the bottom becomes the distance from the left, and the distance from the
    // left becomes the height. An item at 0.25 of the width and 0.4 of the height from the top
    // goes to 0.6 and 0.75.
    std::int32_t left = f.Left + RoundHalfEven((1 - fy) * w);
    std::int32_t top = f.Top + RoundHalfEven((1 - fx) * h);
    const std::int32_t length = static_cast<std::int32_t>(t.Text.size());
    // The text is also turned, and its corner is moved back by a length estimated from the
    // character count and the font size.
    if (t.Orientation == 0) {
      t.Orientation = 1;
      top -= ScreenCharWidth * length * t.Size / 16;
      left -= ScreenLineHeight * t.Size / 16;
    } else {
      t.Orientation = 0;
      left -= ScreenCharWidth * length * t.Size / 16;
      top -= ScreenLineHeight * t.Size / 16;
    }
    const std::int32_t dx = left - r.Left, dy = top - r.Top;
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
    t.Bounds = RectToPackedRect(r);
  }
  return true;
}

// ---- Data source -----------------------------------------------------------------------------------

TCurveSource CurveSourceOf(const TPlotCurve& c) {
  // Filled by position, so the order has to match the fields of TCurveSource.
  return {c.TableKind, c.TableNumber, c.FirstRow, c.LastRow, c.AllRows, c.XColumn, c.YColumn, c.XName, c.YName};
}

namespace {

// The column chain a source reads: Parametric and Lookup table n of the kind's list, else the window's
// own table.
const TTableColumn* SourceColumns(std::int32_t kind, std::int32_t tableNumber) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return nullptr;
  if (kind == TableParametric || kind == TableLookup) {
    // A table number outside the list falls back to the columns of the form itself instead of
    // failing.
    if (tableNumber < 1 || tableNumber > TableCount(kind)) return form->FirstColumn;
    return form->ColumnsOf(tableNumber);
  }
  return form->FirstColumn;
}

const TTableColumn* ColumnById(const TTableColumn* first, std::int32_t id) {
  for (const TTableColumn* c = first; c != nullptr; c = c->Next.get())
    if (c->VarNo == id) return c;
  return nullptr;
}

}  // namespace

TRebuildResult RebuildCurveFromTable(TPlotCurve& curve, const TCurveSource& source) {
  if (TableForm(source.TableKind) == nullptr) return TRebuildResult::NoTable;
  const TTableColumn* first = SourceColumns(source.TableKind, source.TableNumber);
  const TTableColumn* xc = ColumnById(first, source.XColumn);
  const TTableColumn* yc = ColumnById(first, source.YColumn);
  // Both columns are looked up before the curve takes over anything from the source, so a missing
  // one costs only its AutoUpdate flag.
  if (xc == nullptr || yc == nullptr) {
    curve.AutoUpdate = 0;
    return TRebuildResult::MissingColumn;
  }
  curve.TableKind = source.TableKind;
  curve.FirstRow = source.FirstRow;
  curve.LastRow = source.LastRow;
  curve.AllRows = source.AllRows;
  // For Arrays the source's table number is ignored and the curve keeps the one it has.
  if (source.TableKind != TableArrays) curve.TableNumber = source.TableNumber;
  curve.XColumn = source.XColumn;
  curve.YColumn = source.YColumn;
  curve.XName = source.XName.substr(0, 30);
  curve.YName = source.YName.substr(0, 30);
  std::vector<Extended> xs, ys;
  // The cap on points keeps the count within the 16-bit PointCount. The wider row variable can
  // step past a last row of 32767 without overflowing.
  for (std::int32_t row = source.FirstRow; row <= source.LastRow && xs.size() < 32767; ++row) {
    const Extended x = xc->Cell(row), y = yc->Cell(row);
    // A row lacking either value is skipped whole, so x and y stay paired: three rows with one
    // empty y cell give two points.
    if (x == NoValue || y == NoValue) continue;
    xs.push_back(x);
    ys.push_back(y);
  }
  // Has to be read before the vectors are moved away, since a moved-from vector no longer has a
  // dependable size.
  curve.PointCount = static_cast<std::int16_t>(xs.size());
  curve.XValues = std::move(xs);
  curve.YValues = std::move(ys);
  return TRebuildResult::Rebuilt;
}

}  // namespace qor::plots
