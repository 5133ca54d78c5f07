// The cursor readout of property plots and psychrometric charts: the state under the cursor asked of the
// fluid routines, in the unit system the plot was drawn in, with failing routines left out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/number_text.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "driver/property_readout.h"
#include "driver/models/plot_editing.h"
#include "driver/models/property_plot_services.h"
#include "properties/substance_factory.h"

namespace {

using namespace qor;

// SI, C, mass basis, kPa: the flags a plot drawn in these units carries.
constexpr std::uint8_t SiFlags = 1 | 2 | 4 | 8 | 16;

class PlotReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEngineOptions options = TEngineOptions::HeadlessOnly(true);
    options.SubstanceTable = true;
    StartEngine(options);
    saved_ = UnitSettings;
    UnitSettings = TUnitSettings{};
    UnitSettings.UnitSystem = 0;
    UnitSettings.TemperatureUnit = 0;
    UnitSettings.PressureUnit = 0;
    UnitSettings.EnergyUnit = 1;
    UnitSettings.MolarUnits = 0;
    ErrorNumber = 0;
  }
  void TearDown() override { UnitSettings = saved_; }

  static std::int32_t Row(const char* upper) {
    const std::int32_t row = FindSubstanceRow(upper);
    EXPECT_GT(row, 0) << upper;
    return row;
  }

  // A property in the user's units, as an equation asks for it.
  static Extended Property(std::int32_t row, Extended (TPropertyObject::*op)(const TPropertyInputs&),
                           std::array<std::int32_t, 3> kinds, TPropertyInputs inputs, int count = 2) {
    const bool convert = ConvertPropertyUnits;
    ConvertPropertyUnits = true;
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    object->CheckOnly = 0;
    object->InputCount = count;
    object->InputKinds = kinds;
    ErrorNumber = 0;
    const Extended v = ((*object).*op)(inputs);
    EXPECT_EQ(ErrorNumber, 0);
    ErrorNumber = 0;
    ConvertPropertyUnits = convert;
    return v;
  }

  static std::string Part(const char* symbol, Extended v, int kind) {
    return std::string("   ") + symbol + "=" + FormatNumber(TNumberFormat{StyleAutomatic, 4}, v) + " " +
           UnitsText(kind);
  }

  TUnitSettings saved_;
};

TEST_F(PlotReadoutTest, TsStateOfWaterInsideTheDomeHasItsQuality) {
  const std::int32_t row = Row("WATER");
  const TPropertyInputs in{100, 4, 0};
  const std::array<std::int32_t, 3> ts{KindTemperature, KindEntropy, 0};
  const Extended q = Property(row, &TPropertyObject::Quality, ts, in);
  ASSERT_GT(q, 0.3L);
  ASSERT_LT(q, 0.7L);
  const std::string expected = "s=4   T=100" + Part("P", Property(row, &TPropertyObject::Pressure, ts, in), KindPressure) +
                               Part("h", Property(row, &TPropertyObject::Enthalpy, ts, in), KindEnthalpy) + "   x=" +
                               FormatNumber(TNumberFormat{StyleAutomatic, 4}, q) +
                               Part("v", Property(row, &TPropertyObject::Volume, ts, in), KindSpecificVolume);
  std::string text = "s=4   T=100";
  PropertyReadout(row, -11, SiFlags, -999, text, 100, 4);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_FALSE(ConvertPropertyUnits);
}

TEST_F(PlotReadoutTest, IdealGasHasNoQualityAndTakesEnthalpyFromTemperature) {
  const std::int32_t row = Row("AIR");
  const std::array<std::int32_t, 3> ts{KindTemperature, KindEntropy, 0};
  const TPropertyInputs in{300, 7, 0};
  const std::string expected =
      Part("P", Property(row, &TPropertyObject::Pressure, ts, in), KindPressure) +
      Part("h", Property(row, &TPropertyObject::Enthalpy, {KindTemperature, 0, 0}, in, 1), KindEnthalpy) +
      Part("v", Property(row, &TPropertyObject::Volume, ts, in), KindSpecificVolume);
  std::string text;
  PropertyReadout(row, -13, SiFlags, -999, text, 300, 7);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.find("x="), std::string::npos);
  // a P-h plot of the same gas: T from h alone, then v and s, still no quality
  text.clear();
  PropertyReadout(row, -41, SiFlags, -999, text, 500, 400);
  EXPECT_EQ(text.rfind("   T=", 0), 0u) << text;
  EXPECT_NE(text.find("   v="), std::string::npos);
  EXPECT_NE(text.find("   s="), std::string::npos);
  EXPECT_EQ(text.find("x="), std::string::npos);
}

TEST_F(PlotReadoutTest, ReadsInThePlotsUnitsAndRestoresTheUsersUnits) {
  const std::int32_t row = Row("WATER");
  std::string si;
  PropertyReadout(row, -31, SiFlags, -999, si, 500, 0.2L);
  ASSERT_NE(si.find("   T="), std::string::npos);
  ASSERT_NE(si.find(" " + UnitsText(KindTemperature)), std::string::npos) << si;
  // the user has since changed to English units: the plot still reads in its own
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 0;
  UnitSettings.PressureUnit = 0;
  const TUnitSettings english = UnitSettings;
  std::string later;
  PropertyReadout(row, -31, SiFlags, -999, later, 500, 0.2L);
  EXPECT_EQ(later, si);
  EXPECT_EQ(UnitSettings, english);
  // a state the routines cannot give (negative volume) leaves everything out, silently
  std::string none;
  PropertyReadout(row, -31, SiFlags, -999, none, 500, -1);
  EXPECT_EQ(none.find("="), std::string::npos) << none;
  EXPECT_EQ(ErrorNumber, 0);
  // rows outside the substance table and unknown codes add nothing
  std::string other = "X=1   Y=2";
  PropertyReadout(SubstanceTableRows + 5, -11, SiFlags, -999, other, 100, 4);
  PropertyReadout(row, -99, SiFlags, -999, other, 100, 4);
  EXPECT_EQ(other, "X=1   Y=2");
}

TEST_F(PlotReadoutTest, PsychrometricChartShowsTheMoistAirState) {
  const std::int32_t row = Row("AIRH2O");
  const std::array<std::int32_t, 3> k{KindTemperature, KindHumidityRatio, KindPressure};
  const TPropertyInputs in{25, 0.01L, 101.3L};
  const Extended rh = Property(row, &TPropertyObject::RelHum, k, in, 3);
  ASSERT_GT(rh, 0);
  ASSERT_LT(rh, 1);
  const std::string tUnits = UnitsText(KindTemperature);
  const auto fixed1 = [&](Extended v) { return FormatNumber(TNumberFormat{StyleFixed, 1}, v) + " " + tUnits; };
  const std::string expected =
      "T=25.0 " + tUnits + "   w=" + FormatNumber(TNumberFormat{StyleAutomatic, 4}, 0.01L) + " " +
      "   rh=" + FormatNumber(TNumberFormat{StyleFixed, 3}, rh) +
      Part("h", Property(row, &TPropertyObject::Enthalpy, k, in, 3), KindEnthalpy) +
      "   WB=" + fixed1(Property(row, &TPropertyObject::WetBulb, k, in, 3)) +
      "   DP=" + fixed1(Property(row, &TPropertyObject::DewPoint, k, in, 3)) +
      Part("v", Property(row, &TPropertyObject::Volume, k, in, 3), KindSpecificVolume);
  // the chart (T across) and its Mollier form (T up) read the same state
  std::string chart = "T=25   w=0.01", mollier = chart;
  PropertyReadout(row, -51, SiFlags, 101.3L, chart, 0.01L, 25);
  PropertyReadout(row, -59, SiFlags, 101.3L, mollier, 25, 0.01L);
  EXPECT_EQ(chart, expected);
  EXPECT_EQ(mollier, expected);
  // beyond saturation (rh > 1) or without a total pressure the plain readout stays
  std::string wet = "T=10   w=0.03";
  PropertyReadout(row, -51, SiFlags, 101.3L, wet, 0.03L, 10);
  EXPECT_EQ(wet, "T=10   w=0.03");
  std::string noPressure = "T=25   w=0.01";
  PropertyReadout(row, -51, SiFlags, -1, noPressure, 0.01L, 25);
  EXPECT_EQ(noPressure, "T=25   w=0.01");
}

TEST_F(PlotReadoutTest, CursorOnAPropertyPlotShowsLabelsUnitsAndState) {
  const std::int32_t row = Row("WATER");
  TPropertyPlotChoice choice;
  choice.Row = row;
  choice.PlotKind = PlotTs;
  choice.FirstOn[0] = true;
  choice.FirstValues[0] = 100;
  const TPropertyPlotResult r = BuildPropertyPlot(choice);
  ASSERT_TRUE(r.Made);
  const TPlotRecord& plot = r.Plot;
  const TIntRect f = plots::FrameOf(plot);
  const std::string text = plots::CursorReadoutText(plot, (f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2);
  EXPECT_EQ(text.rfind("s=", 0), 0u) << text;
  EXPECT_NE(text.find(" " + UnitsText(KindEntropy) + "   T="), std::string::npos) << text;
  EXPECT_NE(text.find("   P="), std::string::npos) << text;
  EXPECT_NE(text.find("   h="), std::string::npos) << text;
  // the same plot without its substance reads as a plain plot
  TPlotRecord plain = plot;
  plain.Settings.PropertySubstance = 0;
  const std::string bare = plots::CursorReadoutText(plain, (f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2);
  EXPECT_EQ(bare.rfind("X=", 0), 0u) << bare;
  EXPECT_EQ(bare.find("P="), std::string::npos) << bare;
}

}  // namespace
