// Property diagrams built without windows: the lines asked of the fluid routines, their styles, the axis
// scales, titles and value labels, checked against the fluid routines point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/messages.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "driver/models/plot_auto_data.h"
#include "driver/models/property_plot_services.h"
#include "properties/substance_factory.h"
#include "tables/table_model.h"

namespace {

using namespace qor;

// Fixture for the diagram tests: each test runs on a headless engine with the substance table
// loaded and on one fixed unit set, so numbers such as 100 mean kPa and labels such as "s
// [kJ/kg-K]" can be compared as text. The helpers ask the fluid routines directly for a state,
// which gives the tests a second source to hold the drawn points against.
class PropertyPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly(true);
    options.SubstanceTable = true;
    StartEngine(options);
    saved_ = UnitSettings;
    UnitSettings = TUnitSettings{};
    UnitSettings.UnitSystem = 0;
    UnitSettings.TemperatureUnit = 0;  // C
    UnitSettings.PressureUnit = 0;     // kPa
    UnitSettings.EnergyUnit = 1;       // kJ
    UnitSettings.MolarUnits = 0;
    ErrorNumber = 0;
  }
  // UnitSettings is global, so the copy taken in SetUp is put back here. GoogleTest calls TearDown
  // after a failed ASSERT too, which a restore at the end of a test body would miss.
  void TearDown() override { UnitSettings = saved_; }

  static std::int32_t Row(const char* upper) {
    const std::int32_t row = FindSubstanceRow(upper);
    EXPECT_GT(row, 0) << upper;
    return row;
  }

  // A property of the substance from two (or three) inputs, in the user's units, as an equation asks.
  static Extended Property(std::int32_t row, Extended (TPropertyObject::*op)(const TPropertyInputs&),
                           std::array<std::int32_t, 3> kinds, TPropertyInputs inputs, int count = 2) {
    // The conversion flag is global and is put back before returning, so a call made between two
    // checks leaves the unit mode as it found it.
    const bool convert = ConvertPropertyUnits;
    ConvertPropertyUnits = true;
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    object->InputCount = count;
    object->InputKinds = kinds;
    // Cleared before the call and left alone after it, so a caller can read ErrorNumber to learn
    // whether this state was refused. It tells of the latest call only, because the next one
    // clears it again.
    ErrorNumber = 0;
    const Extended v = ((*object).*op)(inputs);
    ConvertPropertyUnits = convert;
    return v;
  }

  // Gives the curves of one line family in plot order. The pointers go into plot.Curves, so they
  // hold only while that vector is neither changed nor destroyed.
  static std::vector<const TPlotCurve*> CurvesOf(const TPlotRecord& plot, std::int16_t tableKind) {
    std::vector<const TPlotCurve*> out;
    for (const TPlotCurve& c : plot.Curves)
      if (c.TableKind == tableKind) out.push_back(&c);
    return out;
  }

  static bool HasText(const TPlotRecord& plot, const std::string& text) {
    return std::any_of(plot.TextItems.begin(), plot.TextItems.end(),
                       [&](const TPlotTextItem& t) { return t.Text == text; });
  }

  // Ten points spread over the curve (every point when it has fewer).
  static std::vector<std::size_t> Samples(const TPlotCurve& c) {
    std::vector<std::size_t> k;
    const std::size_t n = c.XValues.size();
    // The index is scaled so that the first and last points are always among the ten. With 25
    // points, i * 24 / 9 gives 0, 2, 5, 8, 10, 13, 16, 18, 21 and 24. An empty curve gives no
    // samples, so loops over them check nothing.
    for (std::size_t i = 0; i < 10 && i < n; ++i) k.push_back(n <= 10 ? i : i * (n - 1) / 9);
    return k;
  }

  static void ExpectRelative(Extended expected, Extended actual, Extended tolerance) {
    // The tiny floor keeps the division defined when the expected value is zero; the actual value
    // must then be practically zero as well.
    const Extended scale = std::max<Extended>(std::fabs(expected), 1e-300L);
    EXPECT_LE(std::fabs(actual - expected) / scale, tolerance)
        << "expected " << static_cast<double>(expected) << " got " << static_cast<double>(actual);
  }

  TUnitSettings saved_;
};

// The cases show that this is not rounding to the nearest: 1550 goes down to 1500 and 7.7777 to
// 7.77, while 21.3 goes up to 25. The negative value and zero come back unchanged.
TEST(PropertyPlotRounding, IsolineValuesKeepTheirLeadingDigits) {
  struct TCase {
    int digits;
    Extended x, rounded;
  } cases[] = {{1, 123.4L, 120}, {2, 0.0123L, 0.012L}, {3, -245, -245}, {1, 1550, 1500}, {2, 0, 0},
               {2, 7.7777L, 7.77L},  {2, 21.3L, 25}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_NEAR(static_cast<double>(RoundIsolineValue(c.digits, c.x)), static_cast<double>(c.rounded), 1e-12);
  }
}

// Draws water with one isobar per box and checks the order, style and codes of the curves, then
// recomputes points of every isobar from pressure and entropy, and last the shared scale, the
// texts and the stored settings.
TEST_F(PropertyPlotTest, TsDiagramOfWaterHasSixIsobarsOnTheFluidsStates) {
  const std::int32_t row = Row("WATER");
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotTs;
  const Extended pressures[6] = {10, 100, 500, 1000, 5000, 20000};
  for (int i = 0; i < 6; ++i) {
    choice.FirstOn[i] = true;
    choice.FirstValues[i] = pressures[i];
  }
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  const TPlotRecord& plot = r.Plot;
  // two thick saturation branches first, then the six isobars in box order
  ASSERT_GE(plot.Curves.size(), 8u);
  // In these codes the tens follow the diagram and the last digit the line family: -11 and -12 are
  // the two saturation branches of T-s and -13 its isobars, while P-h uses -41, -42 and -43 in the
  // same way.
  EXPECT_EQ(plot.Curves[0].TableKind, -11);
  EXPECT_EQ(plot.Curves[1].TableKind, -12);
  EXPECT_EQ(plot.Curves[0].LineCode, 3);
  // The first curve carries the visible y axis. The second is put on axis 2 with its scale hidden,
  // so the shared scale is not printed twice.
  EXPECT_EQ(plot.Curves[0].YAxis, 1);
  EXPECT_EQ(plot.Curves[0].CurveNumber, 1);
  EXPECT_EQ(plot.Curves[1].YAxis, 2);
  EXPECT_EQ(plot.Curves[1].YStyle, StyleHidden);
  const auto isobars = CurvesOf(plot, -13);
  ASSERT_EQ(isobars.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const TPlotCurve& c = *isobars[static_cast<std::size_t>(i)];
    SCOPED_TRACE("isobar " + std::to_string(static_cast<double>(pressures[i])));
    // Exact equality: the value typed in the box must reach the curve unrounded, and box i must
    // become isobar i.
    EXPECT_EQ(c.CurveMark, pressures[i]);
    EXPECT_EQ(c.Color, 0);
    EXPECT_EQ(c.LineCode, 1);
    for (std::size_t k : Samples(c))
      ExpectRelative(c.YValues[k],
                     Property(row, &TPropertyObject::Temperature, {KindPressure, KindEntropy, 0},
                              {pressures[i], c.XValues[k], 0}),
                     1e-9L);
  }
  // every curve shares the scale, which holds every point
  for (const TPlotCurve& c : plot.Curves) {
    // The slack of 1e-9 in the checks below only absorbs rounding at the border; a point truly
    // outside the scale still fails.
    EXPECT_EQ(c.XMin, plot.Curves[0].XMin);
    EXPECT_EQ(c.YMax, plot.Curves[0].YMax);
    for (std::size_t k = 0; k < c.XValues.size(); ++k) {
      EXPECT_GE(c.XValues[k], c.XMin - 1e-9L);
      EXPECT_LE(c.XValues[k], c.XMax + 1e-9L);
      EXPECT_GE(c.YValues[k], c.YMin - 1e-9L);
      EXPECT_LE(c.YValues[k], c.YMax + 1e-9L);
    }
  }
  EXPECT_EQ(plot.Caption, "T-s: Water");
  EXPECT_TRUE(HasText(plot, "s [kJ/kg-K]"));
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the C would be read as part of the escape and not as the letter after the degree sign.
  EXPECT_TRUE(HasText(plot, "T [\xB0" "C]"));
  EXPECT_TRUE(HasText(plot, "Water"));
  // value labels sit on isobars: " 1000 kPa " keeps the blank before the units
  EXPECT_TRUE(HasText(plot, " 1000 kPa ")) << plot.TextItems.size();
  EXPECT_EQ(plot.Settings.PropertySubstance, row);
  // All five flag bits are set, 31 in sum, for SI, C, kPa, kJ and mass basis. Together with the
  // substance row they let the cursor readout work in the plot's own units after the user has
  // changed theirs.
  EXPECT_EQ(plot.Settings.PropertyUnitFlags, 1 + 2 + 4 + 8 + 16);
}

// Isobars that start almost on one another: each keeps its label, moved along its own line where it
// would cover another, and no two labels overlap (boxes at 6 pixels a character and 10 a line, less than
// the label font takes).
TEST_F(PropertyPlotTest, LineLabelsThatWouldOverlapMoveAlongTheirLines) {
  TPropertyPlotChoice choice;
  choice.Row = Row("WATER");
  choice.PlotKind = PlotTs;
  const Extended pressures[6] = {100, 101, 102, 1000, 5000, 20000};
  for (int i = 0; i < 6; ++i) {
    choice.FirstOn[i] = true;
    choice.FirstValues[i] = pressures[i];
  }
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  ASSERT_EQ(CurvesOf(r.Plot, -13).size(), 6u);
  // The 20000 kPa isobar is not required to have a label here. If it has one, the overlap check
  // below still includes it, since that check goes through every horizontal text of size 9.
  for (const char* label : {" 100 kPa ", " 101 kPa ", " 102 kPa ", " 1000 kPa ", " 5000 kPa "})
    EXPECT_TRUE(HasText(r.Plot, label)) << label;
  std::vector<const TPlotTextItem*> labels;
  for (const TPlotTextItem& t : r.Plot.TextItems)
    if (t.Size == 9 && t.Orientation == 0) labels.push_back(&t);
  ASSERT_GE(labels.size(), 5u);
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      const auto box = [](const TPlotTextItem& t) {
        return std::array<int, 4>{t.Bounds.Left, t.Bounds.Top, t.Bounds.Left + 6 * static_cast<int>(t.Text.size()),
                                  t.Bounds.Top + 10};
      };
      const auto a = box(*labels[i]), b = box(*labels[j]);
      // Two boxes overlap only when their spans cross both sideways and up and down. The strict
      // comparisons let touching boxes pass: " 100 kPa " has 9 characters and so is 54 wide, and a
      // label that starts 54 to its right on the same line is accepted.
      EXPECT_FALSE(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3])
          << labels[i]->Text << " and " << labels[j]->Text;
    }
}

TEST_F(PropertyPlotTest, PhDiagramOfR134aHasIsothermsAndQualityLines) {
  const std::int32_t row = Row("R134A");
  // The defaults follow from the substance and the diagram asked for. A real fluid may have a T-h
  // diagram, and on P-h the first group of boxes holds isotherms, hence the caption "T =".
  const TPropertyPlotDefaults d = PropertyPlotDefaults(row, PlotPh);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.PlotKind, PlotPh);
  EXPECT_TRUE(d.ThAllowed);
  EXPECT_TRUE(d.ReferenceShown);
  EXPECT_EQ(d.FirstCaption, "T =");
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotPh;
  const Extended temperatures[6] = {-20, 0, 20, 40, 60, 80};
  for (int i = 0; i < 6; ++i) {
    choice.FirstOn[i] = true;
    choice.FirstValues[i] = temperatures[i];
  }
  choice.QualityLines = true;
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  const TPlotRecord& plot = r.Plot;
  EXPECT_EQ(plot.Curves[0].SplineFit, 1);  // the first saturation branch of P-h is drawn as a spline
  const auto isotherms = CurvesOf(plot, -43);
  ASSERT_EQ(isotherms.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const TPlotCurve& c = *isotherms[static_cast<std::size_t>(i)];
    SCOPED_TRACE("isotherm " + std::to_string(static_cast<double>(temperatures[i])));
    EXPECT_EQ(c.YLog, 1);
    EXPECT_EQ(c.XLog, 0);
    // Pressure is the free variable on this diagram, so the y value goes in as an input and the
    // enthalpy on the x axis is what gets compared. On T-s it is the other way round.
    for (std::size_t k : Samples(c))
      ExpectRelative(c.XValues[k],
                     Property(row, &TPropertyObject::Enthalpy, {KindTemperature, KindPressure, 0},
                              {temperatures[i], c.YValues[k], 0}),
                     1e-9L);
  }
  const auto qualities = CurvesOf(plot, -44);
  // The test switches quality lines on without giving values, so these four are the ones the plot
  // takes by itself: 0.2, 0.4, 0.6 and 0.8.
  ASSERT_EQ(qualities.size(), 4u);
  for (int q = 0; q < 4; ++q) {
    const TPlotCurve& c = *qualities[static_cast<std::size_t>(q)];
    const Extended x = 0.2L * (q + 1);
    // Compared with a tolerance because 0.2 * 3 worked out here need not have the same last bit as
    // the value stored in the curve.
    EXPECT_NEAR(static_cast<double>(c.CurveMark), static_cast<double>(x), 1e-15);
    EXPECT_EQ(c.Color, 14);
    for (std::size_t k : Samples(c))
      ExpectRelative(c.XValues[k],
                     Property(row, &TPropertyObject::Enthalpy, {KindPressure, KindQuality, 0}, {c.YValues[k], x, 0}),
                     1e-9L);
  }
  // the pressure axis spans whole decades
  const TPlotCurve& first = plot.Curves[0];
  // A whole number of decades makes this logarithm an integer, for instance 2 for 100 to 10000. It
  // tests the ratio of the ends and not that each end is itself a power of ten.
  const Extended decades = std::log10(first.YMax / first.YMin);
  EXPECT_NEAR(static_cast<double>(decades), std::round(static_cast<double>(decades)), 1e-9);
  EXPECT_EQ(first.YIntervalCount, 5);
  EXPECT_EQ(plot.Caption, "P-h: R134a");
  EXPECT_TRUE(HasText(plot, "h [kJ/kg]"));
  EXPECT_TRUE(HasText(plot, "P [kPa]"));
  // quality labels carry no units
  EXPECT_TRUE(HasText(plot, " 0.4 ") || HasText(plot, " 0.6 "));
}

TEST_F(PropertyPlotTest, PsychrometricChartOfAirH2OHasRelativeHumidityLines) {
  const std::int32_t row = Row("AIRH2O");
  const TPropertyPlotDefaults d = PropertyPlotDefaults(row, PlotTs);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.PlotKind, PlotPsychrometric);  // moist air always draws the chart
  EXPECT_EQ(d.TLowText, "0.0");
  EXPECT_EQ(d.THighText, "40.0");
  EXPECT_EQ(d.PressureText, "101.3");
  EXPECT_EQ(d.SecondTexts[0], "0.8");
  // Both forms of the chart go through the same checks. Only the axes change places, so the two
  // lambdas below pick temperature and humidity from the right axis and the rest need not know
  // which form it has.
  for (bool mollier : {false, true}) {
    SCOPED_TRACE(mollier ? "Mollier" : "normal");
    TPropertyPlotChoice choice;
    choice.Row = row;
    choice.PlotKind = PlotPsychrometric;
    choice.TLow = 0;
    choice.THigh = 40;
    choice.Pressure = 101.3L;
    choice.Mollier = mollier;
    choice.QualityLines = true;
    choice.FirstOn[0] = choice.FirstOn[1] = true;
    choice.FirstValues[0] = 10;
    choice.FirstValues[1] = 20;
    const TPropertyPlotResult r = BuildPropertyPlot(choice);
    ASSERT_TRUE(r.Made);
    const TPlotRecord& plot = r.Plot;
    // The first curve's code tells the two forms apart, -51 against -59, while the families -52
    // and -53 keep their codes in both.
    EXPECT_EQ(plot.Curves[0].TableKind, mollier ? -59 : -51);
    const auto temperature = [&](const TPlotCurve& c, std::size_t k) { return mollier ? c.YValues[k] : c.XValues[k]; };
    const auto humidity = [&](const TPlotCurve& c, std::size_t k) { return mollier ? c.XValues[k] : c.YValues[k]; };
    // the temperature axis runs exactly over the typed range
    EXPECT_EQ(mollier ? plot.Curves[0].YMin : plot.Curves[0].XMin, 0);
    // Exact equality is meant: this axis must not be widened to rounder ends as other linear
    // scales are.
    EXPECT_EQ(mollier ? plot.Curves[0].YMax : plot.Curves[0].XMax, 40);
    const auto rh = CurvesOf(plot, -52);
    ASSERT_EQ(rh.size(), 4u);
    for (int q = 0; q < 4; ++q) {
      const TPlotCurve& c = *rh[static_cast<std::size_t>(q)];
      const Extended phi = 0.2L * (q + 1);
      for (std::size_t k : Samples(c))
        ExpectRelative(humidity(c, k),
                       Property(row, &TPropertyObject::HumRat, {KindTemperature, KindRelativeHumidity, KindPressure},
                                {temperature(c, k), phi, 101.3L}, 3),
                       1e-9L);
    }
    EXPECT_EQ(CurvesOf(plot, -53).size(), 2u);
    EXPECT_EQ(plot.Caption, "Psychrometric Plot");
    EXPECT_TRUE(HasText(plot, "T [\xB0" "C]"));
    EXPECT_TRUE(HasText(plot, "Humidity Ratio"));
    // HasText compares whole strings, so the trailing blanks are part of what must match.
    EXPECT_TRUE(HasText(plot, "Pressure = 101.3 [kPa]       "));
  }
}

TEST_F(PropertyPlotTest, IdealGasTsPlotWithTwoIsobarsAndNothingAsked) {
  const std::int32_t row = Row("AIR");
  const TPropertyPlotDefaults d = PropertyPlotDefaults(row, PlotTh);
  EXPECT_EQ(d.PlotKind, PlotTs);  // ideal gases have no T-h diagram
  EXPECT_FALSE(d.ThAllowed);
  EXPECT_FALSE(d.QualityShown);
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotTs;
  choice.FirstOn[0] = choice.FirstOn[1] = true;
  choice.FirstValues[0] = 100;
  choice.FirstValues[1] = 1000;
  TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  // An ideal gas has no saturation branches, so the isobars come first and the first two curve
  // roles, visible axis and hidden axis, fall to them.
  ASSERT_EQ(r.Plot.Curves.size(), 2u);
  EXPECT_EQ(r.Plot.Curves[0].YAxis, 1);
  EXPECT_EQ(r.Plot.Curves[0].CurveNumber, 1);
  EXPECT_EQ(r.Plot.Curves[1].YAxis, 2);
  EXPECT_EQ(r.Plot.Curves[1].YStyle, StyleHidden);
  // no line checked and no quality lines: nothing is made
  choice.FirstOn = {};
  // Only the check marks are cleared; the pressures stay in their boxes. LinesAsked of 0 means
  // nothing was wanted, which differs from a plot whose lines were asked for and all failed.
  r = BuildPropertyPlot(choice);
  EXPECT_FALSE(r.Made);
  EXPECT_EQ(r.LinesAsked, 0);
}

// The states of a solved Rankine cycle kept in a Parametric table overlay the T-s diagram of water as a
// table curve: the curve follows the table's cells and the diagram's scales hold every state.
TEST_F(PropertyPlotTest, CycleStatesFromATableOverlayTheDiagram) {
  const std::int32_t row = Row("WATER");
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotTs;
  choice.FirstOn[0] = choice.FirstOn[1] = true;
  choice.FirstValues[0] = 10;
  choice.FirstValues[1] = 10000;
  TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  TPlotRecord& plot = r.Plot;
  // the cycle: saturated liquid at 10 kPa, pumped to 10 MPa, heated to 500 C, expanded back to 10 kPa
  const Extended s1 = Property(row, &TPropertyObject::Entropy, {KindPressure, KindQuality, 0}, {10, 0, 0});
  const Extended T1 = Property(row, &TPropertyObject::Temperature, {KindPressure, KindQuality, 0}, {10, 0, 0});
  // Pump and turbine are taken as isentropic: state 2 keeps s1 and state 4 keeps s3, so both steps
  // are vertical lines on the diagram.
  const Extended T2 = Property(row, &TPropertyObject::Temperature, {KindPressure, KindEntropy, 0}, {10000, s1, 0});
  const Extended s3 = Property(row, &TPropertyObject::Entropy, {KindTemperature, KindPressure, 0}, {500, 10000, 0});
  const Extended T4 = Property(row, &TPropertyObject::Temperature, {KindPressure, KindEntropy, 0}, {10, s3, 0});
  ASSERT_EQ(ErrorNumber, 0);

  // Tables and problem model are global, so whatever an earlier test left is dropped first. The
  // main program record must exist before the variables are appended, because MainModule is
  // dereferenced for that.
  DisposeAllTableWindows();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  const std::int32_t sVar = AppendVariable(*MainModule, "s");
  const std::int32_t tVar = AppendVariable(*MainModule, "T");
  // The column variables are set before NewTable, which builds the two columns from them.
  ParametricColumnVars[0] = static_cast<std::int16_t>(sVar);
  ParametricColumnVars[1] = static_cast<std::int16_t>(tVar);
  TTableForm* form = NewTable(TableParametric, 4, 2);
  ASSERT_NE(form, nullptr);
  form->MultipleTableRefresh();
  TTableRecord* table = (*TableLists[TableParametric])[0].get();
  const Extended states[4][2] = {{s1, T1}, {s1, T2}, {s3, 500}, {s3, T4}};
  // Rows are counted from 1 in Values, so state i goes to slot i + 1. The column is recognised by
  // its variable and not by its place in the list.
  for (TTableColumn* c = table->FirstColumn.get(); c != nullptr; c = c->Next.get())
    for (int i = 0; i < 4; ++i) c->Values[static_cast<std::size_t>(i + 1)] = states[i][c->VarNo == sVar ? 0 : 1];

  TPlotCurve overlay;
  overlay.TableKind = TableParametric;
  overlay.TableNumber = 1;
  overlay.XColumn = static_cast<std::int16_t>(sVar);
  overlay.YColumn = static_cast<std::int16_t>(tVar);
  overlay.FirstRow = 1;
  overlay.LastRow = 1;
  // The curve starts with a single dummy point at zero. AllRows and AutoUpdate let the check
  // further down replace it with the table's four rows, which proves that the points come from the
  // cells.
  overlay.PointCount = 1;
  overlay.XValues = {0};
  overlay.YValues = {0};
  overlay.AllRows = 1;
  overlay.AutoUpdate = 1;
  overlay.Symbol = 1;
  overlay.YAxis = 2;
  overlay.YStyle = StyleHidden;
  overlay.CurveNumber = static_cast<std::int16_t>(plot.Curves.size() + 1);
  const TPlotCurve& scale = plot.Curves.front();
  // The overlay takes the diagram's scale as it stands, because all curves of the diagram must
  // share one scale for the states to fall in the right place.
  overlay.XMin = scale.XMin;
  overlay.XMax = scale.XMax;
  overlay.YMin = scale.YMin;
  overlay.YMax = scale.YMax;
  // the scale's values are read before the push, which may move the curves
  const Extended xMin = scale.XMin, xMax = scale.XMax, yMin = scale.YMin, yMax = scale.YMax;
  plot.Curves.push_back(overlay);
  // Brings table curves up to date with their cells; true reports that something in the plot
  // changed.
  EXPECT_TRUE(plots::CheckHotWire(plot));
  const TPlotCurve& cycle = plot.Curves.back();
  // An ASSERT and not an EXPECT, since the loop below indexes four points.
  ASSERT_EQ(cycle.PointCount, 4);
  for (int i = 0; i < 4; ++i) {
    // The cells are copied and not computed again, so the values must be identical to the last
    // bit.
    EXPECT_EQ(cycle.XValues[static_cast<std::size_t>(i)], states[i][0]);
    EXPECT_EQ(cycle.YValues[static_cast<std::size_t>(i)], states[i][1]);
    EXPECT_GE(cycle.XValues[static_cast<std::size_t>(i)], xMin);
    EXPECT_LE(cycle.XValues[static_cast<std::size_t>(i)], xMax);
    EXPECT_GE(cycle.YValues[static_cast<std::size_t>(i)], yMin);
    EXPECT_LE(cycle.YValues[static_cast<std::size_t>(i)], yMax);
  }
  // the diagram's scales are its own: no axis scales itself again round the overlay
  EXPECT_EQ(plot.Settings.AutoScale, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(plot.Curves.front().XMin, xMin);
  EXPECT_EQ(plot.Curves.front().YMax, yMax);
  DisposeAllTableWindows();
  ReleaseProblemModel();
}

TEST(PropertyPlotAxes, ScalesRoundTheData) {
  UnitSettings = TUnitSettings{};
  struct TCase {
    const char* Name;
    Extended Min, Max;
    bool Log, Exact;
    Extended ScaleMin, ScaleMax;
    std::int16_t Count;
  } cases[] = {
      {"log 0.0012 to 3.4 spans whole decades", 0.0012L, 3.4L, true, false, 0.001L, 10, 5},
      {"log 0.5 to 0.8 stays within one decade", 0.5L, 0.8L, true, false, 0.1L, 1, 5},
      {"log data reaching zero keep their range", 0, 50, true, false, 0, 50, 5},
      {"linear 0 to 7.3: step 1, 0 to 8", 0, 7.3L, false, false, 0, 8, 8},
      {"linear, exact range kept", 0, 40, false, true, 0, 40, 8},
      {"linear, one value widens by a tenth each way", 5, 5, false, false, 4.4L, 5.6L, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // For a log axis 0.0012 goes down to 0.001 and 3.4 up to 10; data that touch zero have no
    // decade below them and keep their ends. A lone 5 is first widened to 4.5 and 5.5, then taken
    // out to steps of 0.2, which gives 4.4 to 5.6 in 6 intervals.
    const TPropertyAxisScale a = ScalePropertyAxisRange(c.Min, c.Max, c.Log, c.Exact);
    EXPECT_NEAR(static_cast<double>(a.Min), static_cast<double>(c.ScaleMin), 1e-12);
    EXPECT_NEAR(static_cast<double>(a.Max), static_cast<double>(c.ScaleMax), 1e-12);
    EXPECT_EQ(a.Count, c.Count);
    // No slack here: whatever the rounding does, the scale may never cut off data.
    EXPECT_LE(a.Min, c.Min);
    EXPECT_GE(a.Max, c.Max);
  }
}

TEST_F(PropertyPlotTest, RealFluidTvPlotHasThickSaturationLinesAndLogVolumes) {
  const std::int32_t row = Row("R134A");
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotTv;
  choice.FirstOn[0] = true;
  choice.FirstValues[0] = 500;
  choice.QualityLines = true;
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  const TPlotRecord& plot = r.Plot;
  ASSERT_GE(plot.Curves.size(), 2u);
  EXPECT_EQ(plot.Curves[0].CurveNumber, 1);
  EXPECT_EQ(plot.Curves[1].CurveNumber, 2);
  EXPECT_EQ(plot.Curves[0].LineCode, 3);
  EXPECT_EQ(plot.Curves[1].LineCode, 3);
  for (const TPlotCurve& c : plot.Curves) EXPECT_EQ(c.XLog, 1);
  const auto qualities = CurvesOf(plot, -24);
  ASSERT_EQ(qualities.size(), 4u);
  // T-v has its own set of quality values, crowded towards the liquid side, unlike the even steps
  // of 0.2 on P-h.
  const Extended expected[4] = {0.05L, 0.1L, 0.2L, 0.5L};
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(qualities[static_cast<std::size_t>(q)]->CurveMark, expected[q]);
    EXPECT_EQ(qualities[static_cast<std::size_t>(q)]->Color, 14);
  }
  // The doubled backslashes leave single ones in the label, which carries the plot text's own
  // marks around the 3.
  EXPECT_TRUE(HasText(plot, "v [m\\u3\\/kg]"));
  EXPECT_EQ(plot.Caption, "T-v: R134a");
}

TEST_F(PropertyPlotTest, AChartWhoseLinesAllFailIsNotMade) {
  // at 1 kPa the air is saturated below every temperature from 30 to 40 C: the saturation line has no point
  TPropertyPlotChoice choice;
  choice.Row = Row("AIRH2O");
  choice.PlotKind = PlotPsychrometric;
  choice.TLow = 30;
  choice.THigh = 40;
  choice.Pressure = 1;
  // With no box checked and no quality lines, the saturation line is the only one asked for, hence
  // the count of 1 below.
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  EXPECT_FALSE(r.Made);
  EXPECT_EQ(r.LinesAsked, 1);  // asked, so the dialog reports it rather than closing quietly
  EXPECT_TRUE(r.Plot.Curves.empty());
  // The calls that failed while the line was built must not leave their error behind for the code
  // that runs next.
  EXPECT_EQ(ErrorNumber, 0);
}

// The lines of a chart end where the substance's equations end: a supercritical isotherm of R410A on
// P-h stops at the pressure its calls accept, and every point left is a state the calls give without a
// range warning. The range warning itself speaks the problem's units.
TEST_F(PropertyPlotTest, ChartLinesEndAtTheRangeOfTheSubstancesEquations) {
  THeadlessWarningsView& warnings = InstallHeadlessWarnings();
  Preferences.SetWarningsEnabled(true);
  const std::int32_t row = Row("R410A");
  const auto rangeWarned = [&] {
    return std::any_of(warnings.Lines.begin(), warnings.Lines.end(),
                       [](const std::string& l) { return l.find("out of range") != std::string::npos; });
  };
  // a call beyond the range the fluid's data hold warns in kPa, the problem's pressure unit; farther out
  // the state is refused, also in kPa
  ClearWarningsAfter(0);
  // 4500 kPa lies in the band where the call still gives a value but warns; 20000 kPa below lies
  // beyond it and is refused with an error.
  Property(row, &TPropertyObject::Enthalpy, {KindTemperature, KindPressure, 0}, {75, 4500, 0});
  ASSERT_TRUE(rangeWarned());
  for (const std::string& l : warnings.Lines) {
    EXPECT_EQ(l.find("psia"), std::string::npos) << l;
    if (l.find("Pressure is out of range") != std::string::npos) EXPECT_NE(l.find("[kPa]"), std::string::npos) << l;
  }
  ClearWarningsAfter(0);
  Property(row, &TPropertyObject::Enthalpy, {KindTemperature, KindPressure, 0}, {75, 20000, 0});
  ASSERT_GT(ErrorNumber, 0);
  const std::string refused = MessageTextOf(ErrorNumber);
  EXPECT_EQ(refused.find("psia"), std::string::npos) << refused;
  EXPECT_NE(refused.find("kPa"), std::string::npos) << refused;
  // The refusal above was wanted, so its number is cleared before the plot is built.
  ErrorNumber = 0;
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotPh;
  choice.FirstOn[0] = true;
  choice.FirstValues[0] = 75;
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  const auto isotherms = CurvesOf(r.Plot, -43);
  ASSERT_EQ(isotherms.size(), 1u);
  const TPlotCurve& c = *isotherms.front();
  // Without a minimum length, a line cut down to nothing would pass the loop below unchecked.
  ASSERT_GT(c.YValues.size(), 5u);
  for (std::size_t k = 0; k < c.YValues.size(); ++k) {
    SCOPED_TRACE("P = " + std::to_string(static_cast<double>(c.YValues[k])));
    // Warnings add up in the view, so they are cleared for each point; otherwise one warning would
    // be blamed on all later points.
    ClearWarningsAfter(0);
    Property(row, &TPropertyObject::Enthalpy, {KindTemperature, KindPressure, 0}, {75, c.YValues[k], 0});
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_FALSE(rangeWarned());
  }
  ClearWarningsAfter(0);
  SetWarningsView(nullptr);
}

// The saturation dome is drawn from the saturation the fluid's own calls use and ends where they end:
// every point of its two lines is the saturated liquid or vapour those calls give at the point's
// temperature or pressure, so a set whose saturated states end below Tc (R410A, Ammonia_mh) has an open
// dome below its limit, neither rising above its critical pressure nor joined across the top.
TEST_F(PropertyPlotTest, SaturationDomesEndWhereTheFluidsSaturationCallsEnd) {
  for (const char* name : {"R410A", "AMMONIA_MH", "R134A_MH", "R12", "R404A"}) {
    const std::int32_t row = Row(name);
    for (const std::int32_t kind : {PlotTs, PlotPh}) {
      SCOPED_TRACE(std::string(name) + (kind == PlotTs ? " T-s" : " P-h"));
      TPropertyPlotChoice choice;
      choice.Row = row;
      choice.PlotKind = kind;
      const TPropertyPlotResult r = BuildPropertyPlot(choice);
      ASSERT_TRUE(r.Made);
      const std::int16_t base = static_cast<std::int16_t>(kind == PlotTs ? -10 : -40);
      std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
      // Conversion is on so that the critical temperature or pressure comes in the plot's units
      // and can be compared with the curve's y values.
      ConvertPropertyUnits = true;
      const Extended top = kind == PlotTs ? object->T_crit() : object->P_crit();
      int points = 0;
      for (int line = 1; line <= 2; ++line) {
        const auto curves = CurvesOf(r.Plot, static_cast<std::int16_t>(base - line));
        ASSERT_EQ(curves.size(), 1u) << line;
        const TPlotCurve& c = *curves.front();
        // The first branch is saturated liquid, quality 0, and the second saturated vapour,
        // quality 1.
        const Extended x = line == 1 ? 0 : 1;
        for (std::size_t k = 0; k < c.XValues.size(); ++k) {
          const Extended y = c.YValues[k];
          // A point at the very top is not compared as a state. Instead the saturation call is
          // tried a ten-thousandth below the top: if it fails there, the dome was closed over a
          // gap where the fluid has no saturated states.
          if (y >= top * (1 - 1E-9L)) {
            // the critical point closes a dome only where the saturated states reach up to it
            Property(row, kind == PlotTs ? &TPropertyObject::Entropy : &TPropertyObject::Enthalpy,
                     {kind == PlotTs ? KindTemperature : KindPressure, KindQuality, 0}, {top * (1 - 1E-4L), x, 0});
            EXPECT_EQ(ErrorNumber, 0) << "a dome closed above the end of the saturated states";
            continue;
          }
          const Extended expected =
              kind == PlotTs
                  ? Property(row, &TPropertyObject::Entropy, {KindTemperature, KindQuality, 0}, {y, x, 0})
                  : Property(row, &TPropertyObject::Enthalpy, {KindPressure, KindQuality, 0}, {y, x, 0});
          ASSERT_EQ(ErrorNumber, 0) << "line " << line << " point " << k << " at " << static_cast<double>(y) << ": "
                                    << MessageTextOf(ErrorNumber);
          ExpectRelative(expected, c.XValues[k], 1E-6L);
          ++points;
        }
      }
      // Counts the points really compared on both branches, so a dome that is nearly empty cannot
      // pass.
      EXPECT_GT(points, 40);
    }
  }
}

TEST(PropertyPlotMacro, TsLineOfARealFluid) {
  TPropertyPlotMacro m;
  m.Substance = "R134a";
  m.PlotKind = PlotTs;
  m.FirstTexts = {"100", "1000"};
  m.SecondTexts = {"0.1"};
  m.QualityLines = true;
  // Each group of values is written as its count followed by the values: "2 100 1000", then "1
  // 0.1". The options come last.
  EXPECT_EQ(PropertyPlotMacroLine(m), "PropPlot R134a TS 2 100 1000 1 0.1 DoQLines");
  m.PlotKind = PlotPsychrometric;
  m.Substance = "AirH2O";
  m.FirstTexts = {};
  m.SecondTexts = {};
  m.PressureText = "101.3";
  m.Mollier = true;
  // Empty groups still write their count of 0, and the two blanks before P= are part of the line.
  // QualityLines is still set from the first case, yet the psychrometric line carries no DoQLines.
  EXPECT_EQ(PropertyPlotMacroLine(m), "PropPlot AirH2O PSY 0 0  P=101.3 Mollier");
}

}  // namespace
