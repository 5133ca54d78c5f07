// The value labels of property charts drawn as the window draws them: each label is readable (no line
// of its own family runs through its letters where it has no box of its own), and it never covers the
// frame or the saturation line. Each label is found by drawing the chart with and without it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/models/plot_painting.h"
#include "driver/models/property_plot_services.h"
#include "window_kit/painter_canvas.h"

namespace qor::plots {
namespace {

// The chart of the dialog's default lines for a substance and diagram.
TPlotRecord DefaultChart(const char* substance, std::int32_t kind) {
  TPropertyPlotChoice choice;
  choice.Row = FindSubstanceRow(substance);
  EXPECT_GT(choice.Row, 0) << substance;
  const TPropertyPlotDefaults d = PropertyPlotDefaults(choice.Row, kind);
  EXPECT_TRUE(d.Ok);
  choice.PlotKind = d.PlotKind;
  const auto number = [](const std::string& text, Extended& v) {
    if (text.empty()) return false;
    char* end = nullptr;
    v = std::strtold(text.c_str(), &end);
    return end != text.c_str();
  };
  for (std::size_t i = 0; i < 6; ++i) {
    choice.FirstOn[i] = number(d.FirstTexts[i], choice.FirstValues[i]);
    choice.SecondOn[i] = number(d.SecondTexts[i], choice.SecondValues[i]);
  }
  choice.SecondFamilyShown = d.SecondFamilyShown;
  choice.QualityLines = d.QualityShown;
  if (d.PlotKind == PlotPsychrometric) {
    number(d.PressureText, choice.Pressure);
    number(d.TLowText, choice.TLow);
    number(d.THighText, choice.THigh);
  }
  TPropertyPlotResult made = BuildPropertyPlot(choice);
  EXPECT_TRUE(made.Made);
  return made.Plot;
}

bool IsValueLabel(const TPlotTextItem& t) { return t.Font == 1 && t.Size == 9 && t.TitleOf == 0 && t.LegendCurve == 0; }

QImage Draw(TPlotRecord plot) {
  QImage image(plot.Settings.WindowWidth + 100, plot.Settings.WindowHeight + 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas target(painter, {.Aliased = true});
  DisplayPlot(target, plot, TPlotDrawOptions{});
  return image;
}

// The chart without its value labels, and with only label k.
TPlotRecord WithLabels(const TPlotRecord& chart, int only) {
  TPlotRecord plot = chart;
  plot.TextItems.clear();
  int k = 0;
  for (const TPlotTextItem& t : chart.TextItems) {
    if (!IsValueLabel(t)) plot.TextItems.push_back(t);
    else if (k++ == only) plot.TextItems.push_back(t);
  }
  return plot;
}

void CheckLabels(const TPlotRecord& chart, const std::string& name) {
  SCOPED_TRACE(name);
  const TPlotRecord bare = WithLabels(chart, -1);
  const QImage base = Draw(bare);
  // the saturation lines' pixels: drawn with them and without them
  TPlotRecord unsaturated = bare;
  std::erase_if(unsaturated.Curves, [](const TPlotCurve& c) { return c.CurveMark == -999 || c.LineCode == 3; });
  const QImage noSaturation = Draw(unsaturated);
  const TPackedRect& f = chart.Settings.Frame;
  int labels = 0;
  for (std::size_t i = 0, k = 0; i < chart.TextItems.size(); ++i) {
    const TPlotTextItem& t = chart.TextItems[i];
    if (!IsValueLabel(t)) continue;
    const int index = static_cast<int>(k++);
    ++labels;
    SCOPED_TRACE("label \"" + t.Text + "\"");
    const QImage with = Draw(WithLabels(chart, index));
    int onFrame = 0, onSaturation = 0, crossed = 0;
    const bool boxed = t.Opaque != 0 && t.Orientation != 2;
    const TRgb c = RGBColorOfIndex(t.Color);
    const QRgb own = qRgb(c.Red, c.Green, c.Blue);
    for (int y = 0; y < base.height(); ++y)
      for (int x = 0; x < base.width(); ++x) {
        if (with.pixel(x, y) == base.pixel(x, y)) continue;
        const bool frameEdge = ((x >= f.Left - 1 && x <= f.Left + 1) || (x >= f.Right - 2 && x <= f.Right)) && y >= f.Top && y <= f.Bottom;
        const bool frameTop = ((y >= f.Top - 1 && y <= f.Top + 1) || (y >= f.Bottom - 2 && y <= f.Bottom)) && x >= f.Left && x <= f.Right;
        if (frameEdge || frameTop) ++onFrame;
        if (noSaturation.pixel(x, y) != base.pixel(x, y)) ++onSaturation;
        // a letter drawn over a line of its own colour (its own line, its family): the line ran through it
        if (!boxed && base.pixel(x, y) == own) ++crossed;
      }
    EXPECT_EQ(onFrame, 0) << "the label covers the frame";
    EXPECT_EQ(onSaturation, 0) << "the label covers the saturation line";
    EXPECT_LE(crossed, 2) << "a line of its own runs through the label";
  }
  EXPECT_GT(labels, 2);
  if (const char* dir = std::getenv("QOR_PICTURE_DIR")) Draw(chart).save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
}

class PropertyChartLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
    saved_ = UnitSettings;
    UnitSettings = TUnitSettings{};
    UnitSettings.UnitSystem = 0;
    UnitSettings.TemperatureUnit = 0;  // C
    UnitSettings.PressureUnit = 0;     // kPa
    UnitSettings.EnergyUnit = 1;       // kJ
    UnitSettings.MolarUnits = 0;
  }
  void TearDown() override { UnitSettings = saved_; }
  TUnitSettings saved_;
};

TEST_F(PropertyChartLabels, MoistAirVolumeLabelsAreReadable) { CheckLabels(DefaultChart("AIRH2O", PlotPsychrometric), "airh2o"); }

TEST_F(PropertyChartLabels, LabelsKeepClearOfTheFrameAndTheSaturationLine) {
  CheckLabels(DefaultChart("AIR", PlotPh), "air_ph");
  CheckLabels(DefaultChart("WATER", PlotTs), "water_ts");
  CheckLabels(DefaultChart("R134A", PlotPh), "r134a_ph");
  CheckLabels(DefaultChart("CARBONDIOXIDE", PlotTs), "co2_ts");
}

}  // namespace
}  // namespace qor::plots
