/*
 * Turns a finished fit into plot content. AddFittedCurve checks the selected curve with
 * CurveCanBeFitted, has MakeFittedCurve sample the fit's Predicted over that curve's x range,
 * appends the result and then, if asked, adds the equation as a text item tied to the new curve's
 * number. The fit must already hold its coefficients, since nothing here runs one.
 * CurveFitAxisNames works separately and only reads the plot.
 */
#include "fitting/fitted_curve.h"

#include <algorithm>

namespace qor {

bool CurveCanBeFitted(const TPlotCurve& curve) {
  return curve.Kind != 5 && curve.Kind != 6 && curve.PointCount > 0 &&
         curve.XValues.size() >= static_cast<std::size_t>(curve.PointCount) &&
         curve.YValues.size() >= static_cast<std::size_t>(curve.PointCount);
}

TPlotCurve MakeFittedCurve(const TPlotCurve& source, const TCurveFit& fit) {
  TPlotCurve curve = source;
  // Source kind 1 with the power form (3) gives 1 - 3000 = -2999; being negative, it makes
  // CurveFitAxisNames take the axis titles for such a curve.
  curve.TableKind = static_cast<std::int16_t>(source.TableKind - 1000 * static_cast<int>(fit.Form()));
  curve.Symbol = 0;
  curve.Color = 2;
  curve.SymbolSize = 6;
  curve.SymbolStep = 1;
  curve.AutoUpdate = 0;
  curve.FirstRow = 1;
  curve.LineCode = 1;
  curve.SplineFit = 0;
  curve.CurveMark = 0;
  curve.TableNumber = 0;
  curve.XErrorBars = 0;
  curve.YErrorBars = 0;
  curve.XErrors.clear();
  curve.YErrors.clear();
  // Reversed extremes, so the first point replaces both; with no points they would remain and
  // spoil the range, hence the check in CurveCanBeFitted.
  Extended low = 9.99E+99L, high = -9.99E+99L;
  for (int p = 0; p < source.PointCount && p < static_cast<int>(source.XValues.size()); ++p) {
    low = std::min(low, source.XValues[p]);
    high = std::max(high, source.XValues[p]);
  }
  curve.PointCount = FittedCurvePoints;
  curve.XValues.assign(FittedCurvePoints, 0);
  curve.YValues.assign(FittedCurvePoints, 0);
  for (int i = 0; i < FittedCurvePoints; ++i) {
    // Both ends are included: for x from 0 to 60 the step is 2, with i = 0 at 0 and i = 30 at 60.
    Extended x = static_cast<Extended>(i) / (FittedCurvePoints - 1) * (high - low) + low;
    // Replaced before the prediction, so that y belongs to the x that is stored.
    if (curve.XLog == 1 && x <= 0) x = 0.1L;
    Extended y = fit.Predicted(x);
    if (curve.YLog == 1 && y <= 0) y = 0.1L;
    curve.XValues[i] = x;
    curve.YValues[i] = y;
  }
  return curve;
}

bool AddFittedCurve(TPlotRecord& plot, std::size_t selected, const TCurveFit& fit, const std::string& equation,
                    const TEquationPlacement& placement) {
  if (selected >= plot.Curves.size() || !CurveCanBeFitted(plot.Curves[selected])) return false;
  TPlotCurve curve = MakeFittedCurve(plot.Curves[selected], fit);
  curve.CurveNumber = static_cast<std::int16_t>(plot.Curves.size() + 1);
  plot.Curves.push_back(std::move(curve));
  if (!placement.Place) return true;
  const std::int16_t x = static_cast<std::int16_t>(placement.PlotBounds.Left + 30);
  std::int16_t y = static_cast<std::int16_t>(placement.PlotBounds.Top + 12);
  // Only an exact match of left and top counts as taken: with items at Top + 12 and Top + 24 the
  // new one goes to Top + 36.
  auto taken = [&](std::int16_t top) {
    return std::any_of(plot.TextItems.begin(), plot.TextItems.end(), [&](const TPlotTextItem& item) {
      return item.Bounds.Left == x && item.Bounds.Top == top;
    });
  };
  while (taken(y)) y = static_cast<std::int16_t>(y + 12);
  TPlotTextItem item;
  item.Text = equation.substr(0, 255);
  item.Opaque = 1;
  item.Color = 0;
  item.Style = 0;
  item.Font = placement.Font;
  item.Size = static_cast<std::int16_t>(placement.Size - 1);
  item.Orientation = 0;
  item.Bounds = TPackedRect{x, y, 999, 999};
  // The local curve has been moved from, so its number is read from the stored record.
  item.LegendCurve = plot.Curves.back().CurveNumber;
  plot.TextItems.push_back(std::move(item));
  return true;
}

namespace {

std::string AxisTitle(const TPlotRecord& plot, std::size_t index, const char* fallback) {
  if (index >= plot.TextItems.size()) return fallback;
  std::string text = plot.TextItems[index].Text;
  // Without a bracket find returns npos and the whole text stays; "Cooling Time [s]" ends as
  // "CoolingTime".
  text = text.substr(0, text.find('['));
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

void CurveFitAxisNames(const TPlotRecord& plot, std::size_t selected,
                       const std::function<std::string(int)>& variableName, std::string& xName,
                       std::string& yName) {
  if (selected >= plot.Curves.size()) return;
  const TPlotCurve& curve = plot.Curves[selected];
  // An empty variableName falls through to the curve's own names.
  if (curve.TableKind == 1 && curve.Kind != 4 && variableName) {
    xName = variableName(curve.XColumn);
    yName = variableName(curve.YColumn);
  } else if (curve.TableKind >= 1 && curve.TableKind <= 3) {
    xName = curve.XName;
    yName = curve.YName;
  } else {
    xName = AxisTitle(plot, 0, "X");
    yName = AxisTitle(plot, 1, "Y");
  }
}

}  // namespace qor
