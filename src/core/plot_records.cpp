#include "core/plot_records.h"

#include "core/globals.h"

namespace qor {

TPlotRecord& CreatePlotRecord() {
  TPlotRecord plot;
  TPlotSettings& s = plot.Settings;
  s.Frame = TPackedRect{NewPlotLeft, static_cast<std::int16_t>(NewPlotTop + PlotTabRowHeight),
                        static_cast<std::int16_t>(NewPlotLeft + NewPlotWidth),
                        static_cast<std::int16_t>(NewPlotTop + PlotTabRowHeight + NewPlotHeight)};
  s.ToolBarLeft = static_cast<std::int16_t>(s.Frame.Right + 20);
  s.ToolBarTop = s.Frame.Top;
  s.WindowWidth = static_cast<std::int16_t>(s.Frame.Right + 80);
  s.WindowHeight = static_cast<std::int16_t>(s.Frame.Bottom + 100);
  PlotList.push_back(std::move(plot));
  PlotCount = static_cast<std::int32_t>(PlotList.size());
  PlotList.back().Caption = "Plot " + std::to_string(PlotCount);
  return PlotList.back();
}

void RenumberCurves(TPlotRecord& plot) {
  std::int16_t n = 0;
  for (TPlotCurve& c : plot.Curves) c.CurveNumber = ++n;
}

}  // namespace qor
