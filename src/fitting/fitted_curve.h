// What a finished curve fit adds to a plot record: the fitted curve (31 points of the fitted equation
// over the x range of the fitted curve, drawn as a thin red line) and, on request, the equation as a text
// item that carries the new curve's line sample. Also the axis names the Curve Fit dialog starts with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/plot_records.h"
#include "fitting/curve_fit.h"

namespace qor {

inline constexpr int FittedCurvePoints = 31;

// True when a curve holds points that can be fitted (not a grid of contour bands or a 3-D surface) and
// has at least one point.
bool CurveCanBeFitted(const TPlotCurve& curve);

// The fitted curve made from the fitted curve's record: the form in its TableKind (its TableKind less
// 1000 times the form number), red thin line, no symbols, no table, no error bars; the scales and the
// axis stay those of the fitted curve. On a logarithmic axis x and y values at or below 0 become 0.1.
TPlotCurve MakeFittedCurve(const TPlotCurve& source, const TCurveFit& fit);

// The placing of the equation on the plot.
struct TEquationPlacement {
  bool Place = true;
  TPackedRect PlotBounds{};  // the frame of the plot area
  std::int16_t Font = 0;
  std::int16_t Size = 9;
};

// Appends the fitted curve of plot.Curves[selected] to the plot and, when asked, the equation text (the
// display form) as a text item at the plot's top left, 12 pixels below any item already there. Returns
// false (nothing added) when there is no such curve or it cannot be fitted.
bool AddFittedCurve(TPlotRecord& plot, std::size_t selected, const TCurveFit& fit, const std::string& equation,
                    const TEquationPlacement& placement);

// The names the dialog gives X and Y for a curve: the curve's own names for Lookup and Arrays curves and
// for Parametric curves of separate segments, the names of the variables of the columns for other
// Parametric curves (variableName gives the main program's variable of a number), else the first two
// text items of the plot (cut before "[" and without blanks; "X" and "Y" when missing).
void CurveFitAxisNames(const TPlotRecord& plot, std::size_t selected,
                       const std::function<std::string(int)>& variableName, std::string& xName,
                       std::string& yName);

}  // namespace qor
