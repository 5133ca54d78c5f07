/*
 * Checks the step from a finished fit to a plot record, with no window involved. Points go into a
 * curve, a TCurveFit is fitted to them, and the result is added to the plot as a further curve
 * with its equation as a text item. The remaining checks cover refused requests, logarithmic axes
 * and the choice of axis names.
 */
#include <gtest/gtest.h>

#include "fitting/fitted_curve.h"

namespace qor {
namespace {

// Gives the source curve styles, a table number and error bars that differ from what a fitted
// curve should have, so anything copied by mistake shows up. PointCount is taken before x is moved
// away.
TPlotCurve PointCurve(std::vector<Extended> x, std::vector<Extended> y) {
  TPlotCurve curve;
  curve.PointCount = static_cast<std::int16_t>(x.size());
  curve.XValues = std::move(x);
  curve.YValues = std::move(y);
  curve.TableKind = 1;
  curve.Color = 5;
  curve.Symbol = 3;
  curve.LineCode = 4;
  curve.TableNumber = 2;
  curve.YAxis = 2;
  curve.XErrorBars = 1;
  curve.XErrors.assign(curve.PointCount, 0.1L);
  return curve;
}

TEST(FittedCurve, AddsTheCurveAndStacksTheEquations) {
  TPlotRecord plot;
  // The points lie on y = 1 + 2x but are not sorted, so the ends of the fitted curve must come
  // from the smallest and largest x.
  plot.Curves.push_back(PointCurve({0, 2, 10, 5}, {1, 5, 21, 11}));
  TCurveFit fit;
  fit.SetData(plot.Curves[0].XValues, plot.Curves[0].YValues);
  ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 1).Error, 0);
  const TEquationPlacement placement{true, TPackedRect{40, 20, 400, 300}, 3, 10};
  ASSERT_TRUE(AddFittedCurve(plot, 0, fit, "Y=1 + 2\xB7X", placement));
  ASSERT_TRUE(AddFittedCurve(plot, 0, fit, "Y=1 + 2\xB7X", placement));
  ASSERT_EQ(plot.Curves.size(), 3u);
  const TPlotCurve& fitted = plot.Curves[1];
  EXPECT_EQ(fitted.PointCount, FittedCurvePoints);
  EXPECT_EQ(fitted.TableKind, 1 - 1000);
  EXPECT_EQ(fitted.Color, 2);
  EXPECT_EQ(fitted.Symbol, 0);
  EXPECT_EQ(fitted.LineCode, 1);
  EXPECT_EQ(fitted.TableNumber, 0);
  EXPECT_EQ(fitted.YAxis, 2);
  EXPECT_EQ(fitted.XErrorBars, 0);
  EXPECT_TRUE(fitted.XErrors.empty());
  EXPECT_EQ(fitted.CurveNumber, 2);
  EXPECT_EQ(fitted.XValues.front(), 0);
  EXPECT_EQ(fitted.XValues.back(), 10);
  // Point 15 of 31 is the middle, x = 5, where 1 + 2 * 5 = 11.
  EXPECT_NEAR(static_cast<double>(fitted.YValues[15]), 11.0, 1e-15);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  // Offset by 30 and 12 from the frame's corner at 40, 20; the second equation goes 12 lower, to
  // 44.
  EXPECT_EQ(plot.TextItems[0].Bounds, (TPackedRect{70, 32, 999, 999}));
  EXPECT_EQ(plot.TextItems[1].Bounds, (TPackedRect{70, 44, 999, 999}));
  EXPECT_EQ(plot.TextItems[0].LegendCurve, 2);
  EXPECT_EQ(plot.TextItems[1].LegendCurve, 3);
  EXPECT_EQ(plot.TextItems[0].Size, 9);
  EXPECT_EQ(plot.TextItems[0].Opaque, 1);
}

TEST(FittedCurve, LogarithmicAxesAndRefusals) {
  TPlotRecord plot;
  plot.Curves.push_back(PointCurve({0, 10}, {-1, 1}));
  plot.Curves[0].XLog = 1;
  plot.Curves[0].YLog = 1;
  TCurveFit fit;
  fit.SetData(plot.Curves[0].XValues, plot.Curves[0].YValues);
  ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 1).Error, 0);
  const TPlotCurve fitted = MakeFittedCurve(plot.Curves[0], fit);
  // The line starts at x = 0 and y = -1, which a logarithmic axis can't show, so both become 0.1.
  EXPECT_EQ(fitted.XValues[0], 0.1L);
  EXPECT_EQ(fitted.YValues[0], 0.1L);

  TEquationPlacement none{false, {}, 0, 10};
  // The plot has one curve, so index 4 is refused.
  EXPECT_FALSE(AddFittedCurve(plot, 4, fit, "", none));
  plot.Curves[0].Kind = 6;
  EXPECT_FALSE(AddFittedCurve(plot, 0, fit, "", none));
  EXPECT_EQ(plot.Curves.size(), 1u);
  EXPECT_TRUE(plot.TextItems.empty());
}

TEST(FittedCurve, AxisNames) {
  TPlotRecord plot;
  plot.Curves.push_back(PointCurve({1}, {1}));
  plot.Curves[0].XColumn = 3;
  plot.Curves[0].YColumn = 4;
  auto names = [](int n) { return "V" + std::to_string(n); };
  std::string x, y;
  // Kind 1 looks its names up by column number; below, kind 2 uses the stored names and kind 4
  // falls back to X and Y.
  CurveFitAxisNames(plot, 0, names, x, y);
  EXPECT_EQ(x + "," + y, "V3,V4");
  plot.Curves[0].TableKind = 2;
  plot.Curves[0].XName = "T";
  plot.Curves[0].YName = "P";
  CurveFitAxisNames(plot, 0, names, x, y);
  EXPECT_EQ(x + "," + y, "T,P");
  plot.Curves[0].TableKind = 4;
  CurveFitAxisNames(plot, 0, names, x, y);
  EXPECT_EQ(x + "," + y, "X,Y");
  plot.TextItems.resize(2);
  plot.TextItems[0].Text = "Time [s]";
  plot.TextItems[1].Text = " Flow rate";
  // Titles take precedence: the unit from "[" on is cut and blanks are removed.
  CurveFitAxisNames(plot, 0, names, x, y);
  EXPECT_EQ(x + "," + y, "Time,Flowrate");
}

}  // namespace
}  // namespace qor
