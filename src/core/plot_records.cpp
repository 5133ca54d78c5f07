/*
 * Builds a plot's settings block from the built-in defaults and the preferences, appends the plot
 * to the shared PlotList and sets PlotCount to the new length. The frame is settled first, because
 * the tool bar and window positions are derived from its capped corners. Curve numbering is
 * separate and touches only the plot it is given.
 */
#include "core/plot_records.h"

#include <algorithm>

#include "core/problem_state.h"
#include "core/program_settings.h"

namespace qor {

namespace {

// The plot fields of the preferences block.
constexpr std::size_t PrefPlotWidth = 33, PrefPlotHeight = 35, PrefPlotLeft = 37, PrefPlotTop = 39,
                      PrefLabelColors = 41, PrefLabelStyles = 49, PrefLabelFonts = 57, PrefLabelSizes = 65,
                      PrefThickBorder = 75, PrefMajorTick = 80, PrefMinorTick = 82;

}  // namespace

TPlotRecord& CreatePlotRecord() {
  TPlotRecord plot;
  TPlotSettings& s = plot.Settings;
  // The size, margins, label fonts, border and ticks of a new plot are those of the preferences; a
  // block that holds no plot size (a width or height below 50 pixels) leaves the built-in defaults.
  const TPreferences& p = Preferences;
  const bool fromPreferences = p.Word(PrefPlotWidth) >= 50 && p.Word(PrefPlotHeight) >= 50;
  std::int16_t left = NewPlotLeft, top = NewPlotTop, width = NewPlotWidth, height = NewPlotHeight;
  if (fromPreferences) {
    width = p.Word(PrefPlotWidth);
    height = p.Word(PrefPlotHeight);
    left = std::clamp<std::int16_t>(p.Word(PrefPlotLeft), 0, 2000);
    top = std::clamp<std::int16_t>(p.Word(PrefPlotTop), 0, 2000);
    for (std::size_t i = 0; i < 4; ++i) {
      const std::int16_t size = p.Word(PrefLabelSizes + 2 * i);
      // A size outside 4 to 128 skips the whole label group, so its colour, style and font keep
      // their defaults too.
      if (size < 4 || size > 128) continue;
      s.LabelColor[i] = p.Word(PrefLabelColors + 2 * i);
      s.LabelStyle[i] = p.Word(PrefLabelStyles + 2 * i);
      s.LabelFont[i] = std::clamp<std::int16_t>(p.Word(PrefLabelFonts + 2 * i), 0, 7);
      s.LabelSize[i] = size;
    }
    s.ThickBorder = p.Byte(PrefThickBorder) != 0 ? 1 : 0;
    const std::int16_t major = p.Word(PrefMajorTick), minor = p.Word(PrefMinorTick);
    // The ticks are taken as a pair: either one out of range, or both 0, keeps both defaults.
    if (major >= -10 && major <= 10 && minor >= -10 && minor <= 10 && (major != 0 || minor != 0)) {
      s.MajorTickSize = major;
      s.MinorTickSize = minor;
    }
  }
  // The cap keeps the narrowing to 16 bits from wrapping and leaves room for the offsets added
  // below: left 2000 and width 32767 give 34767, stored as 32000.
  const auto coordinate = [](std::int32_t v) { return static_cast<std::int16_t>(std::min<std::int32_t>(v, 32000)); };
  s.Frame = TPackedRect{left, coordinate(top + PlotTabRowHeight), coordinate(left + width),
                        coordinate(top + PlotTabRowHeight + height)};
  s.ToolBarLeft = static_cast<std::int16_t>(s.Frame.Right + 20);
  s.ToolBarTop = s.Frame.Top;
  s.WindowWidth = static_cast<std::int16_t>(s.Frame.Right + 80);
  s.WindowHeight = static_cast<std::int16_t>(s.Frame.Bottom + 100);
  PlotList.push_back(std::move(plot));
  // Counted after the append, so the first plot becomes "Plot 1".
  PlotCount = static_cast<std::int32_t>(PlotList.size());
  PlotList.back().Caption = "Plot " + std::to_string(PlotCount);
  return PlotList.back();
}

void RenumberCurves(TPlotRecord& plot) {
  std::int16_t n = 0;
  for (TPlotCurve& c : plot.Curves) c.CurveNumber = ++n;
}

}  // namespace qor
