#include "driver/models/property_plot_services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "core/text_helpers.h"
#include "core/warnings.h"
#include "driver/models/plot_axes.h"
#include "properties/substance_factory.h"

namespace qor {

namespace {

using TLineValues = std::array<Extended, PlotLineValueCount>;

// Property values pass through the unit-system conversion while a plot is made, as in equations.
struct TConvertUnits {
  bool previous;
  TConvertUnits() : previous(ConvertPropertyUnits) { ConvertPropertyUnits = true; }
  ~TConvertUnits() { ConvertPropertyUnits = previous; }
  TConvertUnits(const TConvertUnits&) = delete;
  TConvertUnits& operator=(const TConvertUnits&) = delete;
};

bool English() { return UnitSettings.UnitSystem == 1; }

std::int32_t Trunc(Extended x) {
  if (!(std::fabs(x) < 2e9L)) return x < 0 ? -2000000000 : 2000000000;
  return static_cast<std::int32_t>(std::trunc(x));
}

// Round with halves to even.
std::int64_t RoundEven(Extended x) {
  if (!(std::fabs(x) < 9e18L)) return x < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  return static_cast<std::int64_t>(std::nearbyint(x));
}

// The request code of a diagram's first family: 10 T-s, 20 T-v, ..., 70 T-h.
std::int32_t DiagramBase(std::int32_t plotKind) { return (plotKind + 1) * 10; }

// Offset of the plot font sizes in the preferences block (the fourth group of four int16 slots after
// the plot font values, styles and indexes); slot 1 is the x-axis labels, slot 2 the y-axis labels.
constexpr std::size_t PlotFontSizeOffset = 41 + 24;

std::int32_t AxisLabelSize(int slot) {
  const std::int32_t size = Preferences.Word(PlotFontSizeOffset + 2 * static_cast<std::size_t>(slot));
  return size >= 4 && size <= 128 ? size : 10;
}

// A plot with the defaults of a new plot (frame below the tab row, tool bar right of the frame, window
// size round the frame), not yet in PlotList.
TPlotRecord NewPropertyPlotRecord() {
  TPlotRecord plot;
  TPlotSettings& s = plot.Settings;
  s.Frame = TPackedRect{NewPlotLeft, static_cast<std::int16_t>(NewPlotTop + PlotTabRowHeight),
                        static_cast<std::int16_t>(NewPlotLeft + NewPlotWidth),
                        static_cast<std::int16_t>(NewPlotTop + PlotTabRowHeight + NewPlotHeight)};
  s.ToolBarLeft = static_cast<std::int16_t>(s.Frame.Right + 20);
  s.ToolBarTop = s.Frame.Top;
  s.WindowWidth = static_cast<std::int16_t>(s.Frame.Right + 80);
  s.WindowHeight = static_cast<std::int16_t>(s.Frame.Bottom + 100);
  return plot;
}

}  // namespace

std::int32_t PropertyPlotClass(std::int32_t row) {
  if (row < 1 || row > SubstanceCount || row >= SubstanceTableRows) return 0;
  switch (SubstanceTable[static_cast<std::size_t>(row)].Kind) {
    case 1: return 1;
    case 2:
    case -2:
    case -3: return 2;
    case 3: return 3;
    default: return 0;
  }
}

std::int32_t SubstanceRowOfRank(std::int32_t n) {
  for (std::int32_t r = 1; r <= SubstanceCount && r < SubstanceTableRows; ++r)
    if (SubstanceTable[static_cast<std::size_t>(r)].Rank == n) return r;
  return 0;
}

std::string PropertyUnitsText(std::int32_t kind, std::int32_t& digits) {
  const TUnitSettings& u = UnitSettings;
  const bool english = u.UnitSystem == 1;
  const std::string energy = u.EnergyUnit == 0 ? "J" : "kJ";
  const std::string degree = "\xB0";
  switch (kind) {
    case 1:
      digits = 0;
      if (english) return u.TemperatureUnit == 0 ? " [" + degree + "F]" : " [R]";
      return u.TemperatureUnit == 0 ? " [" + degree + "C]" : " [K]";
    case 2:
      if (english) {
        if (u.PressureUnit == 0) {
          digits = 1;
          return " [psia]";
        }
        digits = 2;
        return " [atm]";
      }
      switch (u.PressureUnit) {
        case 0: digits = 0; return " [kPa]";
        case 1: digits = 2; return " [bar]";
        case 2: digits = 0; return " [Pa]";
        default: digits = 3; return " [MPa]";
      }
    case 3:
      digits = 0;
      if (english) return u.MolarUnits ? " [Btu/lbmol]" : " [Btu/lb\\dm\\]";
      return u.MolarUnits ? " [" + energy + "/kmol]" : " [" + energy + "/kg]";
    case 5:
      digits = !english && u.EnergyUnit == 0 ? 0 : 3;
      if (english) return u.MolarUnits ? " [Btu/lbmol-R]" : " [Btu/lbm-R]";
      return u.MolarUnits ? " [" + energy + "/kmol-K]" : " [" + energy + "/kg-K]";
    case 6:
      digits = 3;
      if (english) return u.MolarUnits ? " [ft\\u3\\/lbmol]" : " [ft\\u3\\/lb\\dm\\]";
      return u.MolarUnits ? " [m\\u3\\/kmol]" : " [m\\u3\\/kg]";
    case -6:
      digits = 3;
      if (english) return u.MolarUnits ? " [ft3/lbmol]" : " [ft3/lbm]";
      return u.MolarUnits ? " [m3/kmol]" : " [m3/kg]";
    case 7: return {};
    case 13: digits = 4; return {};
    case 14: digits = 2; return {};
    default: return {};
  }
}

Extended RoundIsolineValue(std::int32_t digits, Extended x) {
  if (x == 0) return 0;
  const Extended s = x < 0 ? -1 : 1;
  const Extended a = std::fabs(x);
  const std::int32_t c = Trunc(std::log10(a));
  const Extended d = std::pow(10.0L, static_cast<Extended>(c - digits));
  Extended h = static_cast<Extended>(std::trunc(a / d + 1e-6L)) * d;
  if (h > 20) h = std::trunc((h + 4.9L) / 5) * 5;
  if (h <= 0) h = a;
  return s * h;
}

std::string PropertyPlotCaption(std::int32_t plotKind, const std::string& substance) {
  static const char* const prefixes[] = {"T-s: ", "T-v: ", "P-v: ", "P-h: ", "", "h-s: ", "T-h: "};
  if (plotKind == PlotPsychrometric) return "Psychrometric Plot";
  if (plotKind < 0 || plotKind > PlotTh) return substance;
  return prefixes[plotKind] + substance;
}

// ---- Defaults of the dialog ---------------------------------------------------------------------------

TPropertyPlotDefaults PropertyPlotDefaults(std::int32_t row, std::int32_t plotKind) {
  TConvertUnits convert;
  TPropertyPlotDefaults d;
  d.PlotKind = plotKind;
  const std::int32_t cls = PropertyPlotClass(row);
  d.SubstanceClass = cls;
  const std::int32_t kind = cls != 0 ? SubstanceTable[static_cast<std::size_t>(row)].Kind : 0;
  if (cls == 1) {
    if (d.PlotKind == PlotPsychrometric || d.PlotKind == PlotTh) d.PlotKind = PlotTs;
    d.ThAllowed = false;
    d.QualityShown = false;
  } else if (cls == 2) {
    d.ThAllowed = kind < 0;
    if (d.PlotKind == PlotTh && !d.ThAllowed) d.PlotKind = PlotTs;
    if (d.PlotKind == PlotPsychrometric) d.PlotKind = PlotTs;
    d.QualityShown = true;
    d.QualityCaption = "Show lines of constant quality";
  } else if (cls == 3) {
    d.PlotKind = PlotPsychrometric;
    d.QualityShown = true;
    d.QualityChecked = true;
    d.QualityCaption = "Show lines of constant rel. humidity";
  }
  d.ReferenceShown = kind == -2;
  if (d.ReferenceShown) d.ReferenceOption = SubstanceTable[static_cast<std::size_t>(row)].ReferenceState;
  ErrorNumber = 0;
  std::unique_ptr<TPropertyObject> object = cls != 0 ? CreateSubstanceObject(row) : nullptr;
  if (object == nullptr || HasError()) return d;
  d.Ok = true;

  TLineValues values1{};
  for (int i = 1; i <= 6; ++i) values1[static_cast<std::size_t>(i - 1)] = static_cast<Extended>(i) / 7;
  std::int32_t count1 = 0, points = 0;
  std::vector<Extended> xs, ys;
  object->PropertyPlotCurves(DiagramBase(d.PlotKind), count1, values1, points, xs, ys);
  count1 = std::clamp(count1, 0, 6);

  TLineValues values2{};
  std::int32_t count2 = 0;
  std::int32_t digits = 3;
  const auto askSecond = [&](std::int32_t request) {
    count2 = 6;
    object->PropertyPlotCurves(request, count2, values2, points, xs, ys);
    count2 = std::clamp(count2, 0, 6);
  };
  switch (d.PlotKind) {
    case PlotTs:
      d.FirstCaption = "P =";
      d.FirstUnits = PropertyUnitsText(2, digits);
      askSecond(15);
      d.SecondCaption = "v=";
      d.SecondUnits = PropertyUnitsText(-6, digits);
      d.SecondFamilyShown = true;
      break;
    case PlotPv:
    case PlotPh:
      d.FirstCaption = "T =";
      d.FirstUnits = PropertyUnitsText(1, digits);
      askSecond(d.PlotKind == PlotPv ? 35 : 45);
      d.SecondCaption = "s=";
      d.SecondUnits = PropertyUnitsText(5, digits);
      d.SecondFamilyShown = true;
      break;
    case PlotTv:
    case PlotHs:
    case PlotTh:
      d.FirstCaption = "P =";
      d.FirstUnits = PropertyUnitsText(2, digits);
      if (d.PlotKind == PlotHs) {
        count2 = 0;
        d.SecondFamilyShown = false;
      } else {
        askSecond(25);
        d.SecondCaption = "s =";
        d.SecondUnits = PropertyUnitsText(5, digits);
        d.SecondFamilyShown = true;
      }
      break;
    case PlotPsychrometric: {
      d.PressureUnits = PropertyUnitsText(2, digits);
      const std::string t = PropertyUnitsText(1, digits);
      d.TemperatureUnits = t.empty() ? t : t.substr(1);
      const TNumberFormat fixed1{StyleFixed, 1};
      RealToStr(d.TLowText, fixed1, values1[7]);
      RealToStr(d.THighText, fixed1, values1[8]);
      RealToStr(d.PressureText, fixed1, values1[9]);
      d.FirstCaption = "wb=";
      d.FirstUnits = PropertyUnitsText(1, digits);
      d.SecondCaption = "v=";
      d.SecondUnits = PropertyUnitsText(-6, digits);
      d.SecondFamilyShown = true;
      count2 = 6;
      const Extended start = English() ? 13 : 0.8L, step = English() ? 0.5L : 0.025L;
      for (int i = 0; i < 6; ++i)
        values2[static_cast<std::size_t>(i)] = (start + step * i) * (UnitSettings.MolarUnits ? 29 : 1);
      break;
    }
    default: break;
  }
  if (d.PlotKind != PlotPsychrometric)
    for (int i = 0; i < count2; ++i)
      values2[static_cast<std::size_t>(i)] = RoundIsolineValue(2, values2[static_cast<std::size_t>(i)]);
  const TNumberFormat shown{StyleAutomatic, static_cast<std::int16_t>(digits)};
  for (int i = 0; i < 6; ++i) {
    if (i < count2) d.SecondTexts[static_cast<std::size_t>(i)] = FormatNumber(shown, values2[static_cast<std::size_t>(i)]);
    if (i < count1) {
      const Extended v = values1[static_cast<std::size_t>(i)];
      const std::int32_t rd = v >= 100 ? 1 : (v >= -100 ? 2 : 3);
      d.FirstTexts[static_cast<std::size_t>(i)] = FormatNumber(shown, RoundIsolineValue(rd, v));
    }
  }
  return d;
}

// ---- The dialog's fields without the window ---------------------------------------------------------

bool ActivatePropertyPlotForm(TPropertyPlotForm& form) {
  form.Selection = PropPlotSelection >= 0 && PropPlotSelection < SubstanceCount ? PropPlotSelection : 0;
  form.Row = SubstanceRowOfRank(form.Selection + 1);
  const TPropertyPlotDefaults d =
      PropertyPlotDefaults(form.Row, PropPlotType <= PlotTh ? static_cast<std::int32_t>(PropPlotType) : PlotTs);
  if (d.SubstanceClass == 0) return false;
  form.PlotKind = d.PlotKind;
  form.QualityShown = d.QualityShown;
  form.QualityChecked = d.SubstanceClass == 3 ? true : PropPlotQualityLines;
  if (!d.Ok) return false;
  form.SecondFamilyShown = d.SecondFamilyShown;
  if (d.PlotKind == PlotPsychrometric) {
    form.PressureText = d.PressureText;
    form.TLowText = d.TLowText;
    form.THighText = d.THighText;
  }
  for (std::size_t i = 0; i < 6; ++i) {
    form.FirstTexts[i] = d.FirstTexts[i];
    form.FirstOn[i] = !d.FirstTexts[i].empty();
    form.SecondTexts[i] = d.SecondTexts[i];
    form.SecondOn[i] = !d.SecondTexts[i].empty();
  }
  if (PropPlotSelection >= 0) {
    for (std::size_t i = 0; i < 6; ++i) {
      form.FirstOn[i] = PropPlotLines1On[i] != 0;
      form.FirstTexts[i] = form.FirstOn[i] ? PropPlotLines1[i] : std::string();
      form.SecondOn[i] = PropPlotLines2On[i + 1] != 0;
      form.SecondTexts[i] = form.SecondOn[i] ? PropPlotLines2[i + 1] : std::string();
    }
  }
  return true;
}

namespace {

std::string LeftTrimmedText(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

TPropertyPlotReading ReadPropertyPlotForm(const TPropertyPlotForm& form) {
  TPropertyPlotReading r;
  TPropertyPlotChoice& c = r.Choice;
  c.Row = form.Row;
  c.PlotKind = form.PlotKind;
  const auto refuse = [&r](std::int32_t field) {
    r.RefusedField = field;
    return r;
  };
  for (std::size_t i = 0; i < 6; ++i) {
    if (!form.FirstOn[i]) continue;
    bool ok = false;
    const Extended v = ParseReal(form.FirstTexts[i], ok);
    if (!ok) return refuse(static_cast<std::int32_t>(i) + 1);
    c.FirstOn[i] = true;
    c.FirstValues[i] = v;
    r.FirstTexts.push_back(form.FirstTexts[i]);
  }
  if (form.PlotKind == PlotPsychrometric) {
    const std::pair<const std::string*, Extended*> fields[] = {
        {&form.PressureText, &c.Pressure}, {&form.TLowText, &c.TLow}, {&form.THighText, &c.THigh}};
    std::int32_t field = PropertyFieldPressure;
    for (const auto& [text, value] : fields) {
      bool ok = false;
      *value = ParseReal(*text, ok);
      if (!ok) return refuse(field);
      ++field;
    }
    if (!(c.THigh > c.TLow)) return refuse(PropertyFieldTHigh);
    c.Mollier = form.Mollier;
  }
  c.SecondFamilyShown = form.SecondFamilyShown;
  if (form.SecondFamilyShown) {
    for (std::size_t i = 0; i < 6; ++i) {
      if (!form.SecondOn[i] || LeftTrimmedText(form.SecondTexts[i]).empty()) continue;
      bool ok = false;
      const Extended v = ParseReal(form.SecondTexts[i], ok);
      if (!ok) return refuse(static_cast<std::int32_t>(i) + 11);
      c.SecondOn[i] = true;
      c.SecondValues[i] = v;
      r.SecondTexts.push_back(form.SecondTexts[i]);
    }
  }
  c.QualityLines = form.QualityShown && form.QualityChecked;
  r.Ok = true;
  return r;
}

void RememberPropertyPlotForm(const TPropertyPlotForm& form) {
  for (std::size_t i = 0; i < 6; ++i) {
    PropPlotLines1[i] = form.FirstTexts[i].substr(0, 30);
    PropPlotLines1On[i] = form.FirstOn[i] ? 1 : 0;
    PropPlotLines2[i + 1] = form.SecondTexts[i].substr(0, 30);
    PropPlotLines2On[i + 1] = form.SecondOn[i] ? 1 : 0;
  }
  PropPlotSelection = form.Selection;
  PropPlotType = static_cast<std::uint8_t>(form.PlotKind);
}

// ---- Fluid information -------------------------------------------------------------------------------

namespace {

// The text of the error pending in ErrorNumber.
std::string PendingErrorText() {
  if (ErrorNumber == msg::TextInMessageText) return MessageText;
  return MessageTextOf(ErrorNumber);
}

}  // namespace

std::string FluidInfoText(std::int32_t row) {
  const std::int32_t cls = PropertyPlotClass(row);
  if (cls == 0) return {};
  const TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
  std::string text = info.Name + "\n";
  switch (cls) {
    case 1: text += "An ideal gas.\n"; break;
    case 2: text += "A real fluid.\n"; break;
    default: text += "Moist air.\n"; break;
  }
  TConvertUnits convert;
  ErrorNumber = 0;
  std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
  const auto value = [&](const char* caption, Extended v, std::int32_t unitKind, std::int16_t decimals) {
    std::int32_t digits = decimals;
    std::string units = unitKind != 0 ? PropertyUnitsText(unitKind, digits) : std::string();
    if (unitKind == 2) ++digits;  // one decimal more than the pressure lines are offered with
    const bool given = object != nullptr && NoError() && v != -999 && std::isfinite(v);
    text += std::string(caption) + ": " +
            (given ? FormatNumber(TNumberFormat{StyleFixed, static_cast<std::int16_t>(unitKind == 2 ? digits : decimals)}, v) + units
                   : std::string("not available")) +
            "\n";
    ErrorNumber = 0;
  };
  if (object != nullptr && NoError()) {
    value("Molar mass [kg/kmol]", object->MolarMass(), 0, 3);
    if (cls != 3) {
      value("Critical temperature", object->T_crit(), 1, 2);
      value("Critical pressure", object->P_crit(), 2, 0);
    }
  } else {
    text += "Its property routines cannot be used: " +
            (HasError() ? PendingErrorText() : std::string("the substance has no property object.")) + "\n";
    ErrorNumber = 0;
  }
  if (info.Kind == -2) text += "Reference states: DFT, NBP, ASH, IIR.\n";
  text += "Property plots: ";
  text += cls == 1 ? "T-s, T-v, P-v, P-h, h-s" : cls == 2 ? (info.Kind < 0 ? "T-s, T-v, P-v, P-h, h-s, T-h" : "T-s, T-v, P-v, P-h, h-s")
                                                          : "the psychrometric chart";
  text += ".\n";
  return text;
}

// ---- Building a plot -----------------------------------------------------------------------------------

namespace {


// The area a text item covers as it is drawn: its text's box (the blanks round a value included, as an
// opaque label blanks them out) turned by its angle. Widths are taken a little above what the screen
// font takes (blanks and points are narrow, bold text is wider), and a small margin is added all round,
// so texts placed apart by these areas stay apart on the screen.
struct TLabelArea {
  std::array<std::array<Extended, 2>, 4> Corner{};
};

Extended EstimatedTextWidth(const std::string& text, std::int32_t size, bool bold) {
  Extended w = 0;
  for (const char c : text) w += c == ' ' || c == '.' || c == ',' || c == '-' ? 0.4L : 0.8L;
  return w * size * (bold ? 1.1L : 1.0L);
}

TLabelArea AreaOfLabel(const TPlotTextItem& t) {
  constexpr Extended Margin = 1;
  const Extended w = EstimatedTextWidth(t.Text, t.Size, (t.Style & 1) != 0) + 2 * Margin;
  const Extended h = 1.6L * t.Size + 2 * Margin;
  const Extended left = t.Bounds.Left - Margin, top = t.Bounds.Top - Margin;
  TLabelArea a;
  if (t.Orientation == 1) {
    // upright: drawn upwards from the bottom of the box it takes
    a.Corner = {{{left, top}, {left + h, top}, {left + h, top + w}, {left, top + w}}};
    return a;
  }
  const Extended angle = t.Orientation == 2 ? t.Angle * 3.14159265358979L / 180 : 0;
  const Extended ux = std::cos(angle), uy = -std::sin(angle), vx = std::sin(angle), vy = std::cos(angle);
  const Extended ox = left + (t.Orientation == 2 && t.Angle < 0 ? 1.6L * t.Size : 0), oy = top;
  a.Corner = {{{ox, oy}, {ox + w * ux, oy + w * uy}, {ox + w * ux + h * vx, oy + w * uy + h * vy}, {ox + h * vx, oy + h * vy}}};
  return a;
}

// Whether an area lies inside a rectangle.
bool AreaInside(const TLabelArea& a, Extended left, Extended top, Extended right, Extended bottom) {
  return std::all_of(a.Corner.begin(), a.Corner.end(), [&](const std::array<Extended, 2>& p) {
    return p[0] >= left && p[0] <= right && p[1] >= top && p[1] <= bottom;
  });
}

// Whether two label areas overlap (no edge direction of either separates them).
bool AreasOverlap(const TLabelArea& a, const TLabelArea& b) {
  for (const TLabelArea* box : {&a, &b}) {
    for (int e = 0; e < 2; ++e) {
      const auto& p = box->Corner[static_cast<std::size_t>(e)];
      const auto& q = box->Corner[static_cast<std::size_t>(e + 1)];
      const Extended nx = p[1] - q[1], ny = q[0] - p[0];
      const auto span = [&](const TLabelArea& r) {
        Extended lo = 0, hi = 0;
        for (std::size_t k = 0; k < 4; ++k) {
          const Extended d = r.Corner[k][0] * nx + r.Corner[k][1] * ny;
          lo = k == 0 ? d : std::min(lo, d);
          hi = k == 0 ? d : std::max(hi, d);
        }
        return std::pair{lo, hi};
      };
      const auto [alo, ahi] = span(a);
      const auto [blo, bhi] = span(b);
      if (ahi <= blo || bhi <= alo) return false;
    }
  }
  return true;
}

// Whether a point lies inside a label area (a convex quadrilateral, either way round).
bool InsideArea(const TLabelArea& a, Extended x, Extended y) {
  int sign = 0;
  for (std::size_t e = 0; e < 4; ++e) {
    const auto& p = a.Corner[e];
    const auto& q = a.Corner[(e + 1) % 4];
    const Extended cross = (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

// Whether the segments (a, b) and (c, d) cross.
bool SegmentsCross(Extended ax, Extended ay, Extended bx, Extended by, Extended cx, Extended cy, Extended dx, Extended dy) {
  const auto side = [](Extended px, Extended py, Extended qx, Extended qy, Extended rx, Extended ry) {
    const Extended v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  return side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) < 0 &&
         side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0;
}

// A piece of a drawn line in pixels; whether it belongs to the saturation line.
struct TPixelSegment {
  Extended X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Saturation = false;
  const TPlotCurve* Curve = nullptr;
};

// The area grown by d pixels on every side.
TLabelArea GrownArea(const TLabelArea& a, Extended d) {
  TLabelArea g = a;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& c = a.Corner[k];
    for (const std::size_t m : {(k + 1) % 4, (k + 3) % 4}) {
      const Extended dx = c[0] - a.Corner[m][0], dy = c[1] - a.Corner[m][1], len = std::hypot(dx, dy);
      if (len > 0) {
        g.Corner[k][0] += d * dx / len;
        g.Corner[k][1] += d * dy / len;
      }
    }
  }
  return g;
}

// Whether a line piece runs through a label area.
bool SegmentMeetsArea(const TLabelArea& a, const TPixelSegment& s) {
  if (InsideArea(a, s.X1, s.Y1) || InsideArea(a, s.X2, s.Y2)) return true;
  for (std::size_t e = 0; e < 4; ++e) {
    const auto& p = a.Corner[e];
    const auto& q = a.Corner[(e + 1) % 4];
    if (SegmentsCross(s.X1, s.Y1, s.X2, s.Y2, p[0], p[1], q[0], q[1])) return true;
  }
  return false;
}

// Whether the substance's own calls accept the state at a chart point (x and y of the diagram's kinds,
// in the user's units): a call from the two neither fails nor warns that a value is out of the range of
// the substance's equations. The warnings of the check go to a list of its own.
bool StateInRange(TPropertyObject& object, std::int32_t xKind, Extended x, std::int32_t yKind, Extended y) {
  THeadlessWarningsView view;
  TWarningsView& kept = WarningsView();
  const bool issued = WarningsIssued, enabled = Preferences.WarningsEnabled(), convert = ConvertPropertyUnits;
  const std::int32_t inputs = object.InputCount;
  const std::array<std::int32_t, 3> kinds = object.InputKinds;
  Preferences.SetWarningsEnabled(true);
  SetWarningsView(&view);
  ConvertPropertyUnits = true;
  object.InputCount = 2;
  object.InputKinds = {xKind, yKind, 0};
  ErrorNumber = 0;
  MessageHelpContext = 0;
  MessageText.clear();
  // the temperature, or the pressure where temperature is one of the coordinates
  if (xKind == KindTemperature || yKind == KindTemperature) object.Pressure({x, y, 0});
  else object.Temperature({x, y, 0});
  // only the range of the equations counts: a call that cannot be made from these two inputs (an ideal
  // gas's temperature from its enthalpy alone) judges nothing
  const auto outOfRange = [](const std::string& text) { return text.find("out of range") != std::string::npos; };
  bool ok = ErrorNumber != msg::TemperatureOutRangeAllowable && ErrorNumber != msg::PressureOutRangeAllowable &&
            !(ErrorNumber != 0 && outOfRange(MessageText));
  ok = ok && std::none_of(view.Lines.begin(), view.Lines.end(), outOfRange);
  ErrorNumber = 0;
  MessageHelpContext = 0;
  MessageText.clear();
  object.InputCount = inputs;
  object.InputKinds = kinds;
  ConvertPropertyUnits = convert;
  SetWarningsView(&kept);
  Preferences.SetWarningsEnabled(enabled);
  WarningsIssued = issued;
  return ok;
}

class TPropertyPlotBuilder {
 public:
  TPropertyPlotBuilder(const TPropertyPlotChoice& choice, TPropertyPlotResult& result)
      : c_(choice), r_(result), plot_(result.Plot) {}

  void Run();

 private:
  // ---- lines ----
  void Ask(std::int32_t request, std::int32_t n, TLineValues& values) {
    ErrorNumber = 0;
    points_ = 0;
    xs_.clear();
    ys_.clear();
    std::int32_t index = n;
    object_->PropertyPlotCurves(request, index, values, points_, xs_, ys_);
    points_ = std::clamp<std::int32_t>(points_, 0,
                                        static_cast<std::int32_t>(std::min(xs_.size(), ys_.size())));
    points_ = std::min<std::int32_t>(points_, 32767);
    KeepPointsInRange(request);
  }
  // Drops the points of a constant-property line (not the saturation lines, whose ends the fluid
  // routines place themselves, nor the psychrometric chart's) whose state the substance's own calls
  // refuse or warn to be out of the range of its equations: the line ends where the equations end.
  void KeepPointsInRange(std::int32_t request);
  // Stores the points just returned as a curve; -1 when there were none.
  std::int32_t AddCurve(std::int32_t request, std::int16_t lineCode, std::uint8_t spline, std::int16_t color,
                        Extended value);
  void Line(std::int32_t request, std::int32_t family, std::int32_t box, Extended value, std::int32_t curve) {
    r_.Lines.push_back({request, family, box, value, curve});
  }
  void Diagram();
  void Psychrometric();
  std::int32_t ReadSecondFamily(std::array<std::int32_t, 6>& index, TLineValues& values) const;
  // ---- axes, titles and labels ----
  void ScaleAxis(int axis);
  void AxisTitles();
  // The y axis title stands left of the widest tick label of the scale as it is finally set.
  void PlaceYAxisTitle();
  std::string AxisTitle(std::int32_t code, int axis) const;
  std::int32_t Pixel(int axis, Extended v) const;
  // A line's value label at (x1, y1): level (x2 9999), upright (x2 9900) or along the line towards
  // (x2, y2). A label that would overlap one placed before, or would not lie inside the frame, moves
  // along its own line (and, where other labels crowd the line, beside it); it is left out only when no
  // place along the line has room.
  void Label(std::int32_t unitKind, std::int16_t color, Extended x1, Extended y1, Extended x2, Extended y2,
             Extended value, const TPlotCurve* along = nullptr);
  // One try at placing the label at its place and along its line under the rules of labelLevel_.
  bool PlaceAlong(const std::string& text, std::int16_t color, Extended x1, Extended y1, Extended x2, Extended y2,
                  const TPlotCurve* along);
  // How strictly a label keeps clear of the lines: 3 of the saturation line (with room to spare) and of
  // its own family's lines, 2 of the saturation line and its own line, 1 the same with a label along its
  // line below the line, 0 of the saturation line with every label level in its own box; -1 only of
  // the frame's edges (a label along its line then lies on it, as the labels of crowded charts did).
  int labelLevel_ = 3;
  // Adds the label when it fits in the frame and covers no label placed before; a shift (in units of
  // the label's estimated width and height) sets it beside its place rather than over it.
  bool PlaceLabel(const std::string& text, std::int16_t color, Extended x1, Extended y1, Extended x2, Extended y2,
                  Extended shiftX = 0, Extended shiftY = 0, const TPlotCurve* own = nullptr);
  void Labels();
  // The plot's title: the substance's name above the frame.
  TPlotTextItem Title() const;

  const TPropertyPlotChoice& c_;
  TPropertyPlotResult& r_;
  TPlotRecord& plot_;
  std::unique_ptr<TPropertyObject> object_;
  std::int32_t points_ = 0;
  std::vector<Extended> xs_, ys_;
  bool ideal_ = false;
  bool psy_ = false;
  TLineValues values1_{};
  TLineValues values2_{};
  std::int32_t unitDigits_ = 3;  // the digits the last units lookup left
  std::int32_t secondCount_ = 0;
  std::array<std::int32_t, 6> secondIndex_{};
  // The areas of the titles and of the line labels placed so far: a label that would overlap one of
  // them is left out.
  std::vector<TLabelArea> labelAreas_;
  // The chart's lines in pixels, made when the first label is placed (the lines and scales are set by then).
  std::vector<TPixelSegment> lineSegments_;
  bool segmentsMade_ = false;
  void MakeSegments();
};

std::int32_t TPropertyPlotBuilder::AddCurve(std::int32_t request, std::int16_t lineCode, std::uint8_t spline,
                                            std::int16_t color, Extended value) {
  if (points_ <= 0) return -1;
  TPlotSettings& s = plot_.Settings;
  s.PropertySubstance = static_cast<std::int16_t>(c_.Row);
  std::uint8_t flags = 1;
  if (UnitSettings.UnitSystem != 1) flags |= 2;
  if (UnitSettings.TemperatureUnit == 0) flags |= 4;
  if (!UnitSettings.MolarUnits) flags |= 8;
  if (UnitSettings.PressureUnit == 0) flags |= 16;
  if (UnitSettings.PressureUnit == 2) flags |= 32;
  if (UnitSettings.PressureUnit == 3) flags |= 64;
  s.PropertyUnitFlags = flags;
  TPlotCurve curve;
  curve.PointCount = static_cast<std::int16_t>(points_);
  xs_.resize(static_cast<std::size_t>(points_));
  ys_.resize(static_cast<std::size_t>(points_));
  const bool exchange = psy_ && c_.Mollier;
  curve.XValues = exchange ? ys_ : xs_;
  curve.YValues = exchange ? xs_ : ys_;
  curve.FirstRow = 1;
  curve.LastRow = curve.PointCount;
  curve.Kind = 1;
  curve.TableKind = static_cast<std::int16_t>(-request);
  curve.TableNumber = 0;
  curve.XColumn = curve.YColumn = 0;
  curve.CurveMark = value;
  curve.SplineFit = spline;
  curve.XLog = (c_.PlotKind == PlotTv || c_.PlotKind == PlotPv) ? 1 : 0;
  curve.YLog = (c_.PlotKind == PlotPv || c_.PlotKind == PlotPh) ? 1 : 0;
  curve.XGrid = curve.YGrid = 0;
  curve.XLogEveryDigit = curve.YLogEveryDigit = 0;
  curve.XErrorBars = curve.YErrorBars = 0;
  curve.XZeroLine = curve.YZeroLine = 0;
  curve.XMinorTicks = curve.YMinorTicks = 1;
  curve.XAxis = 1;
  curve.SplineAllowed = 0;
  curve.AutoUpdate = 0;
  curve.ZChoice = 0;
  curve.LineCode = lineCode;
  curve.Symbol = 0;
  curve.SymbolSize = 6;
  curve.SymbolStep = 1;
  curve.Color = color;
  if (plot_.Curves.empty()) {
    curve.YAxis = 1;
    curve.CurveNumber = 1;
    s.AutoScale = {0, 0, 0, 0};
    s.WhiteWindow = 0;
  } else {
    curve.YAxis = 2;
    curve.YStyle = StyleHidden;
    curve.CurveNumber = static_cast<std::int16_t>(plot_.Curves.size() + 1);
  }
  plot_.Curves.push_back(std::move(curve));
  return static_cast<std::int32_t>(plot_.Curves.size()) - 1;
}

std::int32_t TPropertyPlotBuilder::ReadSecondFamily(std::array<std::int32_t, 6>& index, TLineValues& values) const {
  std::int32_t count = 0;
  if (!c_.SecondFamilyShown) return 0;
  const std::int32_t d = psy_ && !English() ? 3 : 2;
  for (int box = 1; box <= 6; ++box) {
    if (!c_.SecondOn[static_cast<std::size_t>(box - 1)]) continue;
    index[static_cast<std::size_t>(count++)] = box;
    Extended v = c_.SecondValues[static_cast<std::size_t>(box - 1)];
    if (psy_ && !UnitSettings.MolarUnits) v = RoundIsolineValue(d, v);
    values[static_cast<std::size_t>(box - 1)] = v;
  }
  return count;
}

void TPropertyPlotBuilder::KeepPointsInRange(std::int32_t request) {
  const std::int32_t diagram = request / 10, line = request % 10;
  if (points_ <= 0 || diagram < 1 || diagram > 7 || diagram == 5 || (line != 3 && line != 4 && line != 6)) return;
  // the horizontal and vertical properties of the diagram
  static constexpr std::array<std::pair<std::int32_t, std::int32_t>, 8> axes{{{0, 0},
                                                                              {KindEntropy, KindTemperature},
                                                                              {KindSpecificVolume, KindTemperature},
                                                                              {KindSpecificVolume, KindPressure},
                                                                              {KindEnthalpy, KindPressure},
                                                                              {0, 0},
                                                                              {KindEntropy, KindEnthalpy},
                                                                              {KindEnthalpy, KindTemperature}}};
  const auto [xKind, yKind] = axes[static_cast<std::size_t>(diagram)];
  // the line's own error state is the caller's to read
  const std::int32_t error = ErrorNumber, help = MessageHelpContext;
  const std::string text = MessageText;
  std::vector<Extended> xs, ys;
  for (std::int32_t i = 0; i < points_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (!StateInRange(*object_, xKind, xs_[k], yKind, ys_[k])) continue;
    xs.push_back(xs_[k]);
    ys.push_back(ys_[k]);
  }
  xs_ = std::move(xs);
  ys_ = std::move(ys);
  points_ = static_cast<std::int32_t>(xs_.size());
  ErrorNumber = error;
  MessageHelpContext = help;
  MessageText = text;
}

void TPropertyPlotBuilder::Diagram() {
  const std::int32_t kind = c_.PlotKind;
  const std::int32_t base = DiagramBase(kind);
  TLineValues scratch{};
  if (kind != PlotPh || !ideal_) Ask(1, 1, scratch);
  if (!ideal_) {
    r_.LinesAsked += 2;
    const bool spline = kind == PlotPh || kind == PlotHs;
    Ask(base + 1, 0, scratch);
    Line(base + 1, 0, 1, -999, AddCurve(base + 1, 3, spline ? 1 : 0, 0, -999));
    Ask(base + 2, 0, scratch);
    Line(base + 2, 0, 2, -999, AddCurve(base + 2, 3, 0, 0, -999));
  }
  // First family.
  for (int i = 1; i <= 6; ++i) {
    if (!c_.FirstOn[static_cast<std::size_t>(i - 1)]) continue;
    ++r_.LinesAsked;
    Ask(base + 3, i, values1_);
    if (kind == PlotPv && points_ <= 4) points_ = 0;
    const Extended v = values1_[static_cast<std::size_t>(i - 1)];
    Line(base + 3, 1, i, v, AddCurve(base + 3, 1, 0, 0, v));
  }
  const auto quality = [&](std::array<Extended, 4> qs) {
    if (!c_.QualityLines || ideal_) return;
    TLineValues q{};
    for (int k = 0; k < 4; ++k) q[static_cast<std::size_t>(k)] = qs[static_cast<std::size_t>(k)];
    for (int k = 1; k <= 4; ++k) {
      ++r_.LinesAsked;
      Ask(base + 4, k, q);
      const Extended v = qs[static_cast<std::size_t>(k - 1)];
      Line(base + 4, 3, k, v, AddCurve(base + 4, 1, 0, 14, v));
    }
  };
  const auto second = [&](bool rounded) {
    secondCount_ = ReadSecondFamily(secondIndex_, values2_);
    for (int j = 0; j < secondCount_; ++j) {
      const std::int32_t box = secondIndex_[static_cast<std::size_t>(j)];
      Extended& v = values2_[static_cast<std::size_t>(box - 1)];
      if (rounded) v = RoundIsolineValue(2, v);
      const Extended value = v;
      Ask(base + 6, box, values2_);
      if (kind == PlotPv) {
        if (HasError() || points_ < 5) points_ = 0;
        if (points_ == 0) {
          Line(base + 6, 2, box, value, -1);
          continue;
        }
      } else if (kind == PlotPh && points_ < 3) {
        points_ = 0;
        r_.UncheckedSecond.push_back(box);
      }
      ++r_.LinesAsked;
      Line(base + 6, 2, box, value, AddCurve(base + 6, 1, 0, 12, value));
    }
  };
  switch (kind) {
    case PlotTs:
      second(true);
      quality({0.2L, 0.4L, 0.6L, 0.8L});
      break;
    case PlotTv:
      quality({0.05L, 0.1L, 0.2L, 0.5L});
      second(true);
      break;
    case PlotPv:
      quality({0.05L, 0.1L, 0.2L, 0.5L});
      second(false);
      break;
    case PlotPh:
      quality({0.2L, 0.4L, 0.6L, 0.8L});
      second(false);
      break;
    case PlotHs: quality({0.4L, 0.6L, 0.8L, 0.9L}); break;
    case PlotTh:
      quality({0.2L, 0.4L, 0.6L, 0.8L});
      second(true);
      break;
    default: break;
  }
}

void TPropertyPlotBuilder::Psychrometric() {
  values1_[7] = c_.TLow;
  values1_[8] = c_.THigh;
  values1_[9] = c_.Pressure;
  ++r_.LinesAsked;
  Ask(51, 0, values1_);
  Line(51, 0, 1, c_.Pressure, AddCurve(51, 3, 1, 0, c_.Pressure));
  if (!plot_.Curves.empty()) {
    AxisTitles();
    std::int32_t digits = unitDigits_;
    std::string pressure;
    RealToStr(pressure, TNumberFormat{StyleFixed, 1}, c_.Pressure);
    TPlotTextItem item;
    item.Text = "Pressure = " + pressure + PropertyUnitsText(2, digits) + "       ";
    item.Style = 1;
    item.Size = 12;
    item.Font = 1;
    item.Color = 0;
    item.Opaque = 0;
    const TPackedRect& f = plot_.Settings.Frame;
    item.Bounds.Left = static_cast<std::int16_t>(f.Left + 10);
    item.Bounds.Top = static_cast<std::int16_t>(f.Top + 10);
    if (c_.Mollier) {
      item.Bounds.Left = static_cast<std::int16_t>(f.Right + f.Top - 185);
      item.Bounds.Top = static_cast<std::int16_t>(f.Bottom - 25);
      plot_.Curves.front().TableKind = -59;
    }
    item.Bounds.Right = item.Bounds.Bottom = 999;
    plot_.TextItems.push_back(std::move(item));
  }
  // Lines of constant specific volume: a copy of the values with the chart's temperatures and pressure.
  secondCount_ = ReadSecondFamily(secondIndex_, values2_);
  for (int j = 0; j < secondCount_; ++j) {
    const std::int32_t box = secondIndex_[static_cast<std::size_t>(j)];
    TLineValues copy = values2_;
    copy[7] = values1_[7];
    copy[8] = values1_[8];
    copy[9] = values1_[9];
    const Extended v = values2_[static_cast<std::size_t>(box - 1)];
    ++r_.LinesAsked;
    Ask(56, box, copy);
    Line(56, 2, box, v, AddCurve(56, 1, 1, 3, v));
  }
  // Wet-bulb lines.
  for (int i = 1; i <= 6; ++i) {
    if (!c_.FirstOn[static_cast<std::size_t>(i - 1)]) continue;
    ++r_.LinesAsked;
    Ask(53, i, values1_);
    const Extended v = values1_[static_cast<std::size_t>(i - 1)];
    Line(53, 1, i, v, AddCurve(53, 1, 0, 12, v));
  }
  // Relative humidity lines.
  if (c_.QualityLines) {
    const Extended kept = values1_[0];
    std::int32_t line = 0;
    for (int k = 1; k <= 4; ++k) {
      const Extended rh = 0.2L * k;
      values1_[0] = rh;
      ++r_.LinesAsked;
      Ask(52, 0, values1_);
      if (points_ > 0 && !(xs_[0] < c_.THigh)) points_ = 0;
      if (points_ == 0) continue;
      Line(52, 3, ++line, rh, AddCurve(52, 1, 0, 0, rh));
    }
    values1_[0] = kept;
  }
}

// ---- Axis scaling ----

Extended DecadeSign(Extended x) { return x >= 1 ? 1 : -1; }

std::int16_t ChooseIntervals(Extended lo, Extended hi, Extended step) {
  Extended x = (hi - lo) / step;
  for (int guard = 0; x < 10 && guard < 60; ++guard) x *= 10;
  for (int n = 9; n >= 3; --n)
    if (std::fabs(static_cast<Extended>(RoundEven(x / n)) * n - x) < 1e-6L) return static_cast<std::int16_t>(n);
  return 5;
}

void ChooseDigits(TPropertyAxisScale& a, std::int32_t e) {
  const std::int64_t k = RoundEven(std::log10((a.Max - a.Min) / a.Count));
  const std::int32_t d = k > 0 ? 0 : static_cast<std::int32_t>(1 - k);
  if (std::abs(e) < 5) {
    a.Digits = static_cast<std::int16_t>(d);
    a.Style = StyleFixed;
  } else {
    a.Digits = UnitSettings.UnitSystem != 1 && UnitSettings.EnergyUnit == 0 ? 1 : 0;
    a.Style = StyleExponential;
  }
}

void Tighten(TPropertyAxisScale& a, Extended dataMin, Extended dataMax, std::int32_t e) {
  for (int pass = 0; pass < 200; ++pass) {
    bool changed = false;
    std::int32_t n = a.Count == 5 ? 10 : a.Count;
    const Extended x = a.Min + (n - 1) * (a.Max - a.Min) / n;
    if (dataMax <= x) {
      a.Max = x;
      --n;
      if (n < 5) n *= 2;
      a.Count = static_cast<std::int16_t>(n);
      changed = true;
    }
    const Extended y = a.Min + (a.Max - a.Min) / n;
    if (dataMin >= y) {
      a.Min = y;
      --n;
      if (n < 5) n *= 2;
      a.Count = static_cast<std::int16_t>(n);
      ChooseDigits(a, e);
      changed = true;
    }
    if (!changed) break;
  }
}

}  // namespace

TPropertyAxisScale ScalePropertyAxisRange(Extended dataMin, Extended dataMax, bool log, bool exact) {
  TPropertyAxisScale a;
  a.Style = 255;
  Extended lo = dataMin, hi = dataMax;
  if (log) {
    a.Count = 5;
    a.MinorTicks = 1;
    if (lo > 0) {
      const Extended l = std::log10(lo);
      lo = std::pow(10.0L, Trunc(std::fabs(l) + 0.99L) * DecadeSign(l) - 1);
      const Extended m = std::log10(hi) + 1;
      hi = std::pow(10.0L, Trunc(std::fabs(m) + 0.99L) * DecadeSign(m));
      // The starting decades can miss the data; walk them out first.
      for (int g = 0; g < 200 && lo > dataMin; ++g) lo /= 10;
      for (int g = 0; g < 200 && hi < dataMax; ++g) hi *= 10;
      for (int g = 0; g < 200 && lo * 10 <= dataMin + 1e-9L; ++g) lo *= 10;
      for (int g = 0; g < 200 && lo > dataMin; ++g) lo /= 10;
      for (int g = 0; g < 200 && hi / 10 >= dataMax - 1e-9L; ++g) hi /= 10;
      a.Style = StyleExponential;
      a.Digits = 0;
    }
    a.Min = lo;
    a.Max = hi;
    return a;
  }
  if (!(hi - lo > 0)) {
    // All points on one value: a range of a tenth of the value on each side (1 for 0).
    const Extended half = lo != 0 ? std::fabs(lo) / 10 : 1;
    lo -= half;
    hi += half;
    dataMin = lo;
    dataMax = hi;
  }
  const std::int32_t e = Trunc(std::log10(hi - lo));
  Extended step = std::pow(10.0L, static_cast<Extended>(e));
  if (step / 5 > hi - lo)
    step /= 5;
  else if (step / 2 > hi - lo)
    step /= 2;
  if (exact) {
    a.Min = dataMin;
    a.Max = dataMax;
    a.Count = ChooseIntervals(a.Min, a.Max, step);
    ChooseDigits(a, e);
    return a;
  }
  lo = std::trunc(lo / step) * step;
  for (int g = 0; g < 1000 && lo > dataMin; ++g) lo -= step;
  hi = std::trunc((0.99L * step + hi) / step) * step;
  for (int g = 0; g < 1000 && hi < dataMax; ++g) hi += step;
  a.Min = lo;
  a.Max = hi;
  a.Count = ChooseIntervals(lo, hi, step);
  ChooseDigits(a, e);
  Tighten(a, dataMin, dataMax, e);
  return a;
}

namespace {

void TPropertyPlotBuilder::ScaleAxis(int axis) {
  TPlotCurve& work = plot_.Curves.back();
  const bool log = axis == 1 ? work.XLog != 0 : work.YLog != 0;
  Extended dataMin = 1e60L, dataMax = -1e60L;
  const std::size_t curves = psy_ ? 1 : plot_.Curves.size();
  for (std::size_t k = 0; k < curves; ++k) {
    const std::vector<Extended>& v = axis == 1 ? plot_.Curves[k].XValues : plot_.Curves[k].YValues;
    for (Extended p : v) {
      dataMin = std::min(dataMin, p);
      dataMax = std::max(dataMax, p);
    }
  }
  const bool temperatureAxis = psy_ && axis == (c_.Mollier ? 2 : 1);
  TPropertyAxisScale a = ScalePropertyAxisRange(dataMin, dataMax, log, temperatureAxis);
  if (a.Style == 255) {
    // a log axis whose data reach zero keeps the data range and the working curve's label format
    a.Digits = axis == 1 ? work.XDigits : work.YDigits;
    a.Style = axis == 1 ? work.XStyle : work.YStyle;
  }
  if (a.Count <= 0) a.Count = 5;
  plot_.Settings.WhiteWindow = 0;
  // The working curve carries the axis's label format; every curve takes the scale.
  if (axis == 1) {
    work.XDigits = a.Digits;
    work.XStyle = a.Style;
  } else {
    work.YDigits = a.Digits;
    work.YStyle = a.Style;
  }
  const std::int16_t xd = work.XDigits, yd = work.YDigits;
  const std::uint8_t xs = work.XStyle, ys = work.YStyle;
  for (TPlotCurve& curve : plot_.Curves) {
    curve.XAxis = 1;
    curve.ZChoice = 0;
    if (axis == 1) {
      curve.XMin = a.Min;
      curve.XMax = a.Max;
      curve.XIntervalCount = a.Count;
      curve.XInterval = (a.Max - a.Min) / a.Count;
      if (log) curve.XMinorTicks = a.MinorTicks;
    } else {
      curve.YMin = a.Min;
      curve.YMax = a.Max;
      curve.YIntervalCount = a.Count;
      curve.YInterval = (a.Max - a.Min) / a.Count;
      if (log) curve.YMinorTicks = a.MinorTicks;
    }
    curve.XDigits = xd;
    curve.YDigits = yd;
    curve.XStyle = xs;
    curve.YStyle = ys;
  }
}

// ---- Titles and labels ----

std::string TPropertyPlotBuilder::AxisTitle(std::int32_t code, int axis) const {
  std::int32_t digits = 0;
  const auto u = [&](std::int32_t kind) { return PropertyUnitsText(kind, digits); };
  const bool x = axis == 1;
  switch (code) {
    case -11:
    case -13: return x ? "s" + u(5) : "T" + u(1);
    case -21:
    case -23: return x ? "v" + u(6) : "T" + u(1);
    case -31:
    case -33: return x ? "v" + u(6) : "P" + u(2);
    case -41:
    case -43:
    case -46: return x ? "h" + u(3) : "P" + u(2);
    case -61:
    case -63: return x ? "s" + u(5) : "h" + u(3);
    case -71: return x ? "h" + u(3) : "T" + u(1);
    case -14:
    case -24:
    case -34:
    case -44: return "Quality";
    case -51: {
      const bool temperature = x != c_.Mollier;
      return temperature ? "T" + u(1) : "Humidity Ratio";
    }
    default: return {};
  }
}

void TPropertyPlotBuilder::AxisTitles() {
  if (plot_.Curves.empty()) return;
  const TPackedRect& f = plot_.Settings.Frame;
  const TPlotCurve& first = plot_.Curves.front();
  const std::int32_t sx = AxisLabelSize(1), sy = AxisLabelSize(2);
  {
    TPlotTextItem t;
    t.Text = AxisTitle(first.TableKind, 1);
    t.Orientation = 0;
    t.Style = 1;
    t.Font = 1;
    t.Color = 0;
    t.Opaque = 0;
    t.Size = static_cast<std::int16_t>(5 * sx / 4);
    t.TitleOf = 1;
    const auto len = static_cast<std::int32_t>(t.Text.size());
    t.Bounds.Left = static_cast<std::int16_t>((f.Left + f.Right + 1) / 2 - (ScreenCharWidth * len) / 2);
    t.Bounds.Top = static_cast<std::int16_t>(f.Bottom + 15 + sx);
    t.Bounds.Right = t.Bounds.Bottom = 999;
    plot_.TextItems.push_back(std::move(t));
  }
  {
    TPlotTextItem t;
    t.Text = AxisTitle(first.TableKind, 2);
    t.Orientation = 1;
    t.Style = 1;
    t.Font = 1;
    t.Color = 0;
    t.Opaque = 0;
    t.Size = static_cast<std::int16_t>(5 * sy / 4);
    t.TitleOf = 2;
    const auto len = static_cast<std::int32_t>(t.Text.size());
    t.Bounds.Left = static_cast<std::int16_t>(std::max(5, f.Left - (ScreenCharWidth * 3 + 15 + sy)));
    t.Bounds.Top = static_cast<std::int16_t>((f.Bottom + f.Top) / 2 - (ScreenCharWidth * len) / 2);
    t.Bounds.Right = t.Bounds.Bottom = 999;
    plot_.TextItems.push_back(std::move(t));
  }
}

void TPropertyPlotBuilder::PlaceYAxisTitle() {
  if (plot_.Curves.empty()) return;
  const TPackedRect& f = plot_.Settings.Frame;
  const TPlotCurve& first = plot_.Curves.front();
  const std::int32_t sy = AxisLabelSize(2);
  // The tick labels are drawn right-aligned at the frame's left edge; the title stands clear of the
  // widest.
  const plots::TAxisScale scale = plots::YScaleOf(first);
  Extended widest = 0;
  for (const plots::TTick& tick : plots::AxisTicks(scale, f.Bottom, f.Top - f.Bottom)) {
    if (!tick.Labelled) continue;
    plots::TPowerLabel power;
    const Extended w = plots::SplitPowerLabel(tick.Label, power)
                           ? EstimatedTextWidth(power.Mantissa + (power.Times ? "x10" : "10"), sy, false) +
                                 EstimatedTextWidth(power.Exponent, sy * 2 / 3, false)
                           : EstimatedTextWidth(tick.Label, sy, false);
    widest = std::max(widest, w);
  }
  for (TPlotTextItem& t : plot_.TextItems) {
    if (t.TitleOf != 2) continue;
    const Extended height = 1.6L * t.Size;
    t.Bounds.Left = static_cast<std::int16_t>(
        std::max<std::int32_t>(5, static_cast<std::int32_t>(std::floor(f.Left - 1 - widest - 6 - height))));
  }
}

std::int32_t TPropertyPlotBuilder::Pixel(int axis, Extended v) const {
  const TPlotCurve& work = plot_.Curves.back();
  const TPackedRect& f = plot_.Settings.Frame;
  Extended lo = axis == 1 ? work.XMin : work.YMin, hi = axis == 1 ? work.XMax : work.YMax;
  const bool log = axis == 1 ? work.XLog != 0 : work.YLog != 0;
  if (log) {
    if (!(v > 0 && lo > 0 && hi > 0)) return -999;
    v = std::log10(v);
    lo = std::log10(lo);
    hi = std::log10(hi);
  }
  if (!(hi != lo)) return -999;
  const Extended t = (v - lo) / (hi - lo);
  const Extended p = axis == 1 ? f.Left + static_cast<Extended>(RoundEven(t * (f.Right - f.Left)))
                               : f.Bottom + static_cast<Extended>(RoundEven(t * (f.Top - f.Bottom)));
  if (!std::isfinite(static_cast<double>(p))) return -999;
  return static_cast<std::int32_t>(std::clamp<Extended>(p, -32766, 32766));
}

void TPropertyPlotBuilder::Label(std::int32_t unitKind, std::int16_t color, Extended x1, Extended y1, Extended x2,
                                 Extended y2, Extended value, const TPlotCurve* along) {
  if (x1 == 9999 && y1 == 9999) return;
  std::string units = PropertyUnitsText(unitKind, unitDigits_);
  std::erase(units, '[');
  std::erase(units, ']');
  if (units.size() >= 2 && units[0] == ' ' && units[1] == '\xB0') units.erase(0, 1);
  const std::string text =
      " " + FormatNumber(TNumberFormat{StyleAutomatic, static_cast<std::int16_t>(unitDigits_)}, value) + units + " ";
  // The label goes where it is clear of the saturation line and of the lines of its own family; only a
  // line with no such place anywhere along it gets its label where its own line alone keeps clear of
  // it, and failing that wherever it fits in the frame.
  for (labelLevel_ = 3; labelLevel_ >= -1; --labelLevel_)
    if (PlaceAlong(text, color, x1, y1, x2, y2, along)) break;
  labelLevel_ = 3;
}

bool TPropertyPlotBuilder::PlaceAlong(const std::string& text, std::int16_t color, Extended x1, Extended y1, Extended x2,
                                      Extended y2, const TPlotCurve* along) {
  if (PlaceLabel(text, color, x1, y1, x2, y2, 0, 0, along)) return true;
  if (along == nullptr) return false;
  // Where the label would cover another (lines that start together) or run out of the frame, it moves
  // along its own line.
  const std::size_t n = std::min(along->XValues.size(), along->YValues.size());
  if (n < 2) return false;
  const auto placeAt = [&](std::size_t k) {
    const Extended kx = along->XValues[k], ky = along->YValues[k];
    const Extended nx = x2 == 9900 ? 9900 : x2 < 9000 ? along->XValues[k + 1] : 9999;
    const Extended ny = x2 < 9000 && x2 != 9900 ? along->YValues[k + 1] : 0;
    return PlaceLabel(text, color, kx, ky, nx, ny, 0, 0, along);
  };
  // The lines of a diagram try the middle of the line first; the chart's labels stay as near their
  // own places as they can.
  if (!psy_)
    for (const Extended f : {0.5L, 0.35L, 0.65L, 0.2L, 0.8L, 0.1L, 0.9L})
      if (placeAt(std::min(static_cast<std::size_t>(std::lround(static_cast<double>(f * static_cast<Extended>(n - 1)))), n - 2)))
        return true;
  // Then places all along the line, a few pixels apart, the nearest to the label's own place first.
  const TPlotCurve& work = plot_.Curves.back();
  const auto between = [](Extended a, Extended b, Extended t, bool log) {
    return log && a > 0 && b > 0 ? std::pow(10.0L, std::log10(a) + t * (std::log10(b) - std::log10(a))) : a + t * (b - a);
  };
  const std::int32_t ax = Pixel(1, x1), ay = Pixel(2, y1);
  struct TPlace {
    Extended Distance, X, Y;
    std::size_t Segment;
  };
  std::vector<TPlace> places;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const std::int32_t px = Pixel(1, along->XValues[k]), py = Pixel(2, along->YValues[k]);
    const std::int32_t qx = Pixel(1, along->XValues[k + 1]), qy = Pixel(2, along->YValues[k + 1]);
    if (px == -999 || py == -999 || qx == -999 || qy == -999) continue;
    const auto steps = std::clamp<std::int32_t>(static_cast<std::int32_t>(std::hypot(qx - px, qy - py) / 4), 1, 200);
    for (std::int32_t j = 0; j < steps; ++j) {
      const Extended t = static_cast<Extended>(j) / steps;
      const Extended x = between(along->XValues[k], along->XValues[k + 1], t, work.XLog != 0);
      const Extended y = between(along->YValues[k], along->YValues[k + 1], t, work.YLog != 0);
      const Extended sx = px + t * (qx - px), sy = py + t * (qy - py);
      const Extended d = ax == -999 || ay == -999 ? static_cast<Extended>(places.size())
                                                  : std::hypot(sx - static_cast<Extended>(ax), sy - static_cast<Extended>(ay));
      places.push_back({d, x, y, k});
    }
  }
  std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) { return a.Distance < b.Distance; });
  // Over the line first; where other labels crowd it, beside it: left, right, above or below the point.
  static constexpr std::array<std::array<Extended, 2>, 11> shifts{{{0, 0},
                                                                    {-0.75L, 0},
                                                                    {0.5L, 0},
                                                                    {0, -0.75L},
                                                                    {0, 0.75L},
                                                                    {-1.5L, 0},
                                                                    {1.0L, 0},
                                                                    {0, -1.5L},
                                                                    {0, 1.5L},
                                                                    {-1.0L, -1.0L},
                                                                    {-1.0L, 1.0L}}};
  for (const auto& [sx, sy] : shifts)
    for (const TPlace& p : places) {
      const std::size_t k = p.Segment;
      const Extended nx = x2 == 9900 ? 9900 : x2 < 9000 ? along->XValues[k + 1] : 9999;
      const Extended ny = x2 < 9000 && x2 != 9900 ? along->YValues[k + 1] : 0;
      if (PlaceLabel(text, color, p.X, p.Y, nx, ny, sx, sy, along)) return true;
    }
  return false;
}

bool TPropertyPlotBuilder::PlaceLabel(const std::string& text, std::int16_t color, Extended x1, Extended y1,
                                      Extended x2, Extended y2, Extended shiftX, Extended shiftY, const TPlotCurve* own) {
  const TPackedRect& f = plot_.Settings.Frame;
  std::int32_t px = Pixel(1, x1), py = Pixel(2, y1);
  if (px == -999 || py == -999) return false;
  if (px < f.Left || px > f.Right || py < f.Top || py > f.Bottom) return false;
  std::uint8_t orientation = 0;
  std::int32_t qx = 0, qy = 0;
  if (x2 == 9900) {
    orientation = 1;
    px += 8;
  } else if (x2 < 9000) {
    orientation = 2;
    qx = Pixel(1, x2);
    qy = Pixel(2, y2);
    if (qx == -999 || qy == -999) return false;
    // with no room beside its line, a label along it stands level in a box of its own on the line
    if (labelLevel_ == 0) orientation = 0;
  }
  TPlotTextItem t;
  t.Text = text;
  t.Orientation = orientation;
  t.LegendCurve = 0;
  t.Font = 1;
  t.Size = 9;
  t.Style = 0;
  t.Color = color;
  t.Opaque = psy_ && color == 12 && labelLevel_ != 0 ? 0 : 1;
  if (orientation == 2 && px != qx) {
    t.Angle = static_cast<std::int16_t>(
        RoundEven(std::atan(static_cast<Extended>(qy - py) / static_cast<Extended>(px - qx)) * 180 / 3.14159265359L));
    px -= t.Size / 2;
  }
  if (orientation == 2 && labelLevel_ >= 0) {
    // A label along its line has no box: it stands just above the line (its lower edge two pixels clear
    // of it), or where there is no room above, just below it, so that the line never runs through its
    // letters.
    const Extended a = t.Angle * 3.14159265358979L / 180, lift = labelLevel_ > 1 ? 1.6L * t.Size + 4 : -3;
    t.Bounds.Left = static_cast<std::int16_t>(px - RoundEven(lift * std::sin(a)));
    t.Bounds.Top = static_cast<std::int16_t>(py - RoundEven(lift * std::cos(a)));
  } else if (orientation == 2) {
    t.Bounds.Left = static_cast<std::int16_t>(px);
    t.Bounds.Top = static_cast<std::int16_t>(py);
  } else {
    const auto len = static_cast<std::int32_t>(text.size());
    t.Bounds.Left = static_cast<std::int16_t>(px - (ScreenCharWidth * len) / 4);
    t.Bounds.Top = static_cast<std::int16_t>(py - ScreenLineHeight / 4);
  }
  if (shiftX != 0 || shiftY != 0) {
    const Extended w = EstimatedTextWidth(text, t.Size, false), h = 1.6L * t.Size;
    const bool upright = orientation == 1;
    t.Bounds.Left = static_cast<std::int16_t>(t.Bounds.Left + RoundEven(upright ? shiftX * h : shiftX * w));
    t.Bounds.Top = static_cast<std::int16_t>(t.Bounds.Top + RoundEven(upright ? shiftY * w : shiftY * h));
  }
  t.Bounds.Right = t.Bounds.Bottom = 999;
  const TLabelArea area = AreaOfLabel(t);
  // A label stays inside the frame, its box clear of the frame's lines, the scales and the title above.
  const bool boxed = t.Opaque != 0 && orientation != 2;
  const int inset = boxed || labelLevel_ >= 0 ? 1 : 0;
  if (!AreaInside(area, f.Left + 4 * inset, f.Top + 3 * inset, f.Right - 4 * inset, f.Bottom - 3 * inset)) return false;
  for (const TLabelArea& placed : labelAreas_)
    if (AreasOverlap(area, placed)) return false;
  // A label never covers the saturation line (with a few pixels to spare: the line is drawn smooth); a
  // label without a box is not crossed by its own line nor by another of its colour (its family).
  const TLabelArea wide = GrownArea(area, labelLevel_ == 3 ? 3 : 0);
  MakeSegments();
  if (labelLevel_ >= 0)
    for (const TPixelSegment& segment : lineSegments_)
      if ((segment.Saturation && SegmentMeetsArea(wide, segment)) ||
          (!boxed && (segment.Curve == own || (labelLevel_ == 3 && segment.Curve->Color == color)) &&
           SegmentMeetsArea(area, segment)))
        return false;
  labelAreas_.push_back(area);
  plot_.TextItems.push_back(std::move(t));
  return true;
}

void TPropertyPlotBuilder::MakeSegments() {
  if (segmentsMade_) return;
  segmentsMade_ = true;
  for (const TPlotCurve& c : plot_.Curves) {
    const bool saturation = c.CurveMark == -999 || c.TableKind == -51 || c.TableKind == -59;
    const std::size_t n = std::min(c.XValues.size(), c.YValues.size());
    for (std::size_t k = 0; k + 1 < n; ++k) {
      const std::int32_t x1 = Pixel(1, c.XValues[k]), y1 = Pixel(2, c.YValues[k]);
      const std::int32_t x2 = Pixel(1, c.XValues[k + 1]), y2 = Pixel(2, c.YValues[k + 1]);
      if (x1 == -999 || y1 == -999 || x2 == -999 || y2 == -999) continue;
      lineSegments_.push_back({static_cast<Extended>(x1), static_cast<Extended>(y1), static_cast<Extended>(x2),
                               static_cast<Extended>(y2), saturation, &c});
    }
  }
}

void TPropertyPlotBuilder::Labels() {
  constexpr Extended None = 9999, Vertical = 9900;
  const auto& curves = plot_.Curves;
  for (const TPropertyPlotLine& line : r_.Lines) {
    if (line.Curve < 0) continue;
    const TPlotCurve& cv = curves[static_cast<std::size_t>(line.Curve)];
    // a label kept from another or out of the frame moves along its own line
    const TPlotCurve* along = &cv;
    const auto n = static_cast<std::int32_t>(cv.XValues.size());
    const auto X = [&](std::int32_t k) { return k >= 1 && k <= n ? cv.XValues[static_cast<std::size_t>(k - 1)] : None; };
    const auto Y = [&](std::int32_t k) { return k >= 1 && k <= n ? cv.YValues[static_cast<std::size_t>(k - 1)] : None; };
    const auto has = [&](std::initializer_list<std::int32_t> ks) {
      return std::all_of(ks.begin(), ks.end(), [&](std::int32_t k) { return k >= 1 && k <= n; });
    };
    const auto geo = [](Extended a, Extended b) { return std::sqrt(a * b); };
    const std::int32_t i = line.Box, h = n / 2, k = (n / 6) * i - n / 12;
    if (line.Family == 1) {
      const std::int16_t color = psy_ ? 12 : 0;
      switch (c_.PlotKind) {
        case PlotTs:
          if (ideal_) {
            if (has({h + i, h + i + 1})) Label(2, color, X(h + i), Y(h + i), X(h + i + 1), Y(h + i + 1), line.Value, along);
          } else if (has({1, 2})) {
            Label(2, color, (X(1) + X(2)) / 2, Y(1), None, 0, line.Value, along);
          }
          break;
        case PlotTv:
          if (ideal_) {
            if (has({k})) Label(2, color, X(k), Y(k), None, 0, line.Value, along);
          } else if (has({1, 2})) {
            Label(2, color, geo(X(1), X(2)), Y(1), None, 0, line.Value, along);
          }
          break;
        case PlotPv:
          if (ideal_) {
            const std::int32_t m = (n / 6) * (i - 1) + 2;
            if (has({k, m})) Label(1, color, X(k), Y(m), None, 0, line.Value, along);
          } else if (has({17, 18})) {
            Label(1, color, geo(X(17), X(18)), Y(17), None, 0, line.Value, along);
          }
          break;
        case PlotPh:
          if (ideal_) {
            if (has({1, h})) Label(1, color, X(1), Y(h), Vertical, 0, line.Value, along);
          } else if (has({17, 18})) {
            Label(1, color, (X(17) + X(18)) / 2, Y(17), None, 0, line.Value, along);
          }
          break;
        case PlotHs:
          if (ideal_) {
            if (has({k})) Label(2, color, X(k), Y(k), None, 0, line.Value, along);
          } else if (has({i, i + 1})) {
            Label(2, color, (X(i) + X(i + 1)) / 2, Y(i), None, 0, line.Value, along);
          }
          break;
        case PlotTh:
          if (ideal_) {
            if (has({k})) Label(2, color, X(k), Y(k), None, 0, line.Value, along);
          } else if (has({1, 2})) {
            Label(2, color, (X(1) + X(2)) / 2, Y(1), None, 0, line.Value, along);
          }
          break;
        case PlotPsychrometric: {
          if (!has({1})) break;
          const Extended o = English() ? 2.5L : 1.5L;
          const Extended x1 = c_.Mollier ? X(1) + 0.001L : X(1) - o;
          const Extended y1 = c_.Mollier ? Y(1) - o : Y(1) + 0.001L;
          const TPlotCurve& front = curves.front();
          if (x1 >= front.XMin && x1 <= front.XMax) Label(1, color, x1, y1, None, 0, line.Value, along);
          break;
        }
        default: break;
      }
    } else if (line.Family == 3) {
      if (!has({n - 1, n})) continue;
      if (psy_)
        Label(7, 0, (3 * X(n - 1) + X(n)) / 4, (3 * Y(n - 1) + Y(n)) / 4 + 0.0005L, None, 0, line.Value, along);
      else
        Label(7, 14, X(n - 1), Y(n - 1), None, 0, line.Value, along);
    }
  }
  // Second family, in the order read: only the last label (on the chart the middle one) shows units.
  std::int32_t j = 0;
  for (const TPropertyPlotLine& line : r_.Lines) {
    if (line.Family != 2) continue;
    ++j;
    if (line.Curve < 0) continue;
    if (ideal_ && std::find(r_.UncheckedSecond.begin(), r_.UncheckedSecond.end(), line.Box) != r_.UncheckedSecond.end())
      continue;
    const TPlotCurve& cv = curves[static_cast<std::size_t>(line.Curve)];
    // a label kept from another or out of the frame moves along its own line
    const TPlotCurve* along = &cv;
    const auto n = static_cast<std::int32_t>(cv.XValues.size());
    const auto X = [&](std::int32_t k) { return cv.XValues[static_cast<std::size_t>(k - 1)]; };
    const auto Y = [&](std::int32_t k) { return cv.YValues[static_cast<std::size_t>(k - 1)]; };
    const auto ok = [&](std::int32_t a, std::int32_t b) { return a >= 1 && a <= n && b >= 1 && b <= n; };
    const std::int32_t h = n / 2, i = line.Box;
    std::int32_t unitKind = 7;
    if (psy_) {
      if (j == (secondCount_ + 1) / 2) unitKind = -6;
    } else if (j == secondCount_) {
      unitKind = c_.PlotKind == PlotTs ? -6 : 5;
    }
    const std::int16_t color = psy_ ? 3 : 12;
    std::int32_t a = 0, b = 0;
    switch (c_.PlotKind) {
      case PlotTs: a = 3, b = 4; break;
      case PlotTv:
      case PlotTh: a = 1, b = 2; break;
      case PlotPv:
        a = ideal_ ? h : i;
        b = a + 1;
        break;
      case PlotPh:
        if (ideal_) a = h, b = h + 1;
        else a = 2, b = 1;
        break;
      case PlotPsychrometric:
        if (c_.Mollier) {
          a = n, b = 5;
          if (ok(a, b)) Label(unitKind, color, X(a), Y(a), X(b), Y(b), line.Value, along);
        } else {
          const Extended o = English() ? 1.0L : 0.5L;
          if (ok(2, 5)) Label(unitKind, color, X(2) + o, Y(2), X(5) + o, Y(5), line.Value, along);
        }
        continue;
      default: continue;
    }
    if (ok(a, b)) Label(unitKind, color, X(a), Y(a), X(b), Y(b), line.Value, along);
  }
}

TPlotTextItem TPropertyPlotBuilder::Title() const {
  const std::string& name = SubstanceTable[static_cast<std::size_t>(c_.Row)].Name;
  const TPackedRect& f = plot_.Settings.Frame;
  TPlotTextItem t;
  t.Text = name;
  t.Orientation = 0;
  t.Style = 1;
  t.Font = 1;
  t.Size = 14;
  t.Color = 0;
  t.Opaque = 0;
  // the title's line (its font's height and a little) ends just above the frame
  t.Bounds.Top = static_cast<std::int16_t>(f.Top - 29);
  t.Bounds.Left =
      static_cast<std::int16_t>((f.Left + f.Right + 1) / 2 - (ScreenCharWidth * static_cast<std::int32_t>(name.size())) / 2);
  t.Bounds.Right = t.Bounds.Bottom = 999;
  return t;
}

void TPropertyPlotBuilder::Run() {
  TConvertUnits convert;
  plot_ = NewPropertyPlotRecord();
  const std::int32_t cls = PropertyPlotClass(c_.Row);
  ideal_ = cls == 1;
  psy_ = c_.PlotKind == PlotPsychrometric;
  if (cls == 0 || (psy_ != (cls == 3))) {
    r_.ObjectFailed = true;
    return;
  }
  for (int i = 0; i < 6; ++i) values1_[static_cast<std::size_t>(i)] = c_.FirstValues[static_cast<std::size_t>(i)];
  ErrorNumber = 0;
  object_ = CreateSubstanceObject(c_.Row);
  if (object_ == nullptr || HasError()) {
    r_.ObjectFailed = true;
    return;
  }
  if (psy_)
    Psychrometric();
  else
    Diagram();
  object_.reset();
  // Lines the object could not make are left out without a message; their errors end here.
  ErrorNumber = 0;
  if (r_.LinesAsked == 0 || plot_.Curves.empty()) return;
  ScaleAxis(1);
  ScaleAxis(2);
  if (!psy_) AxisTitles();
  PlaceYAxisTitle();
  // The line labels keep clear of the texts made so far (axis titles, the chart's pressure) and of the
  // title, which goes last, over the lines.
  for (const TPlotTextItem& t : plot_.TextItems) labelAreas_.push_back(AreaOfLabel(t));
  TPlotTextItem title = Title();
  labelAreas_.push_back(AreaOfLabel(title));
  Labels();
  plot_.TextItems.push_back(std::move(title));
  plot_.Caption = PropertyPlotCaption(c_.PlotKind, SubstanceTable[static_cast<std::size_t>(c_.Row)].Name).substr(0, 80);
  if (plot_.Curves.size() >= 2) plot_.Curves[1].YStyle = StyleHidden;
  r_.Made = true;
}

}  // namespace

TPropertyPlotResult BuildPropertyPlot(const TPropertyPlotChoice& choice) {
  TPropertyPlotResult result;
  TPropertyPlotBuilder(choice, result).Run();
  return result;
}

std::vector<std::string> UndrawnPropertyPlotLines(const TPropertyPlotResult& result, const TPropertyPlotForm& form) {
  // the quantity of each family's lines on each diagram and the kind of its units
  const auto quantity = [&](std::int32_t family, std::int32_t& units) -> std::string {
    const std::int32_t kind = form.PlotKind;
    if (family == 1) {
      if (kind == PlotPv || kind == PlotPh || kind == PlotPsychrometric) {
        units = 1;
        return kind == PlotPsychrometric ? "wb" : "T";
      }
      units = 2;
      return "P";
    }
    if (kind == PlotTs || kind == PlotPsychrometric) {
      units = -6;
      return "v";
    }
    units = 5;
    return "s";
  };
  std::vector<std::string> names;
  for (const TPropertyPlotLine& line : result.Lines) {
    if (line.Curve >= 0 || (line.Family != 1 && line.Family != 2) || line.Box < 1 || line.Box > 6) continue;
    const std::size_t box = static_cast<std::size_t>(line.Box - 1);
    std::string value = line.Family == 1 ? form.FirstTexts[box] : form.SecondTexts[box];
    value = TrimBlanksAndTabs(value);
    if (value.empty()) value = FormatNumber(TNumberFormat{StyleAutomatic, 4}, line.Value);
    std::int32_t units = 0, digits = 0;
    const std::string name = quantity(line.Family, units);
    const std::string text = name + " = " + value + PropertyUnitsText(units, digits);
    if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
  }
  return names;
}

std::string UndrawnPropertyPlotLinesMessage(const TPropertyPlotResult& result, const TPropertyPlotForm& form,
                                            const std::string& substance) {
  const std::vector<std::string> names = UndrawnPropertyPlotLines(result, form);
  if (names.empty()) return {};
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  if (names.size() == 1)
    return "The line " + list + " was not drawn: it lies outside the range of the property routines of " +
           substance + ".";
  return "The lines " + list + " were not drawn: they lie outside the range of the property routines of " +
         substance + ".";
}

std::string PropertyPlotMacroLine(const TPropertyPlotMacro& m) {
  static const char* const keywords[] = {"TS ", "TV ", "PV ", "PH ", "PSY ", "HS ", "TH "};
  std::string line = ("PropPlot " + m.Substance).substr(0, 39) + " ";
  if (m.PlotKind >= 0 && m.PlotKind <= PlotTh) line += keywords[m.PlotKind];
  line += std::to_string(m.FirstTexts.size()) + " ";
  for (const std::string& t : m.FirstTexts) line += t + " ";
  line += std::to_string(m.SecondTexts.size()) + " ";
  for (const std::string& t : m.SecondTexts) line += t + " ";
  if (m.PlotKind == PlotPsychrometric) {
    line += " P=" + m.PressureText;
    if (m.Mollier) line += " Mollier";
  } else if (m.QualityLines) {
    line += "DoQLines";
  }
  return line;
}

}  // namespace qor
