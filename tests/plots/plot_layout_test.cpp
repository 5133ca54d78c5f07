// Plots as the screen and picture files show them, drawn with the real fonts: the line labels, the
// title, the axis titles and the tick labels of the plots the Property Plot dialog makes with its
// default lines never cover one another and no text runs out of the picture; where the scales of an
// X-Y plot meet at the frame's corners, no tick label covers another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "core/display_helpers.h"
#include "core/program_settings.h"
#include "driver/models/plot_painting.h"
#include "driver/models/plot_xyz.h"
#include "driver/models/property_plot_services.h"
#include "window_kit/painter_canvas.h"
#include "core/substance_table.h"

namespace qor::plots {
namespace {

// The painter target that also notes where each text's ink lies: its tight box with a pixel round it
// (texts that touch count as covering one another), turned with the text.
class TInkTarget : public TPainterCanvas {
 public:
  struct TInk {
    std::string Text;
    QPolygonF Area;
    int Label = 0;  // the pieces of a power-of-ten label ("2", "x", "10", "5") share one number
  };
  explicit TInkTarget(QPainter& painter) : TPainterCanvas(painter, {.Aliased = true}), painter_(painter) {}
  void SetFont(const TPlotFont& font) override {
    font_ = font;
    TPainterCanvas::SetFont(font);
  }
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override {
    TPainterCanvas::Text(x, y, text, color);
    const QFontMetricsF m(painter_.font(), painter_.device());
    QRectF ink = m.tightBoundingRect(QString::fromLatin1(text.c_str()));
    if (ink.isEmpty()) return;
    ink.translate(0, m.ascent());
    ink.adjust(-1, -1, 1, 1);
    QTransform turn;
    turn.translate(x, y);
    turn.rotate(-font_.Angle);
    // A piece in another font size that starts where the text before it ended goes on the same label: the
    // "x", "10" and exponent of a power of ten, the raised or lowered parts of a text item's markup.
    const bool piece = !Inks.empty() && font_.Size != lastSize_ && font_.Angle == 0 &&
                       std::abs(x - lastEnd_.x()) <= 3 && std::abs(y - lastEnd_.y()) <= font_.Size;
    if (!piece) ++label_;
    lastSize_ = font_.Size;
    lastEnd_ = QPoint(x + static_cast<int>(std::ceil(m.horizontalAdvance(QString::fromLatin1(text.c_str())))), y);
    Inks.push_back({text, turn.map(QPolygonF(ink)), label_});
  }
  std::vector<TInk> Inks;

 private:
  QPainter& painter_;
  TPlotFont font_;
  std::int32_t lastSize_ = 0;
  QPoint lastEnd_;  // where the text before ended: its anchor moved on by its advance
  int label_ = 0;
};

// Whether two texts cover one another (pieces of one label do not count).
bool Cover(const TInkTarget::TInk& a, const TInkTarget::TInk& b) {
  if (a.Label == b.Label) return false;
  return !a.Area.intersected(b.Area).isEmpty() || a.Area.containsPoint(b.Area.first(), Qt::OddEvenFill) ||
         b.Area.containsPoint(a.Area.first(), Qt::OddEvenFill);
}

std::string Shown(const TInkTarget::TInk& ink) {
  std::string s = "\"";
  for (const char c : ink.Text) s += static_cast<unsigned char>(c) < 128 ? std::string(1, c) : std::string("?");
  const QRectF r = ink.Area.boundingRect();
  return s + "\" at (" + std::to_string(static_cast<int>(r.left())) + ", " + std::to_string(static_cast<int>(r.top())) +
         ") to (" + std::to_string(static_cast<int>(r.right())) + ", " + std::to_string(static_cast<int>(r.bottom())) + ")";
}

class PlotLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
  }

  // The plot the dialog makes for a substance and a diagram with its default lines (and quality lines).
  static TPropertyPlotResult DefaultPlot(const char* substance, std::int32_t kind) {
    TPropertyPlotForm form;
    form.Row = FindSubstanceRow(substance);
    EXPECT_GT(form.Row, 0) << substance;
    const TPropertyPlotDefaults d = PropertyPlotDefaults(form.Row, kind);
    EXPECT_TRUE(d.Ok) << substance;
    form.PlotKind = d.PlotKind;
    form.QualityShown = d.QualityShown;
    form.QualityChecked = true;
    form.SecondFamilyShown = d.SecondFamilyShown;
    form.PressureText = d.PressureText;
    form.TLowText = d.TLowText;
    form.THighText = d.THighText;
    for (std::size_t i = 0; i < 6; ++i) {
      form.FirstTexts[i] = d.FirstTexts[i];
      form.FirstOn[i] = !d.FirstTexts[i].empty();
      form.SecondTexts[i] = d.SecondTexts[i];
      form.SecondOn[i] = !d.SecondTexts[i].empty();
    }
    const TPropertyPlotReading reading = ReadPropertyPlotForm(form);
    EXPECT_TRUE(reading.Ok) << substance;
    return BuildPropertyPlot(reading.Choice);
  }

  // Draws the plot as the window does and gives every text's ink.
  static std::vector<TInkTarget::TInk> Draw(TPlotRecord& plot, const std::string& name) {
    const TPlotSettings& s = plot.Settings;
    QImage image(std::max<int>(s.WindowWidth, s.Frame.Right + 80), std::max<int>(s.WindowHeight, s.Frame.Bottom + 100),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<TInkTarget::TInk> inks;
    {
      QPainter painter(&image);
      TInkTarget target(painter);
      DisplayPlot(target, plot, TPlotDrawOptions{});
      inks = target.Inks;
    }
    if (std::getenv("QOR_KEEP_PICTURES") != nullptr)
      image.save(QString::fromStdString((std::filesystem::temp_directory_path() / (name + ".png")).string()));
    for (const auto& ink : inks) {
      const QRectF r = ink.Area.boundingRect();
      EXPECT_TRUE(r.left() >= 0 && r.top() >= 0 && r.right() <= image.width() && r.bottom() <= image.height())
          << name << ": \"" << ink.Text << "\" runs out of the picture";
    }
    return inks;
  }
};

// The default plots the layout tests draw: five diagrams of a real fluid, an ideal gas and a fluid of
// the other equations, and the psychrometric chart.
struct TDefaultPlotCase {
  const char* Substance;
  std::int32_t Kind;
};
const TDefaultPlotCase DefaultPlotCases[] = {
    {"WATER", PlotTs}, {"WATER", PlotPh}, {"WATER", PlotPv}, {"WATER", PlotTv}, {"WATER", PlotHs},
    {"R134A", PlotTs}, {"R134A", PlotPh}, {"R134A", PlotPv}, {"R134A", PlotTv}, {"R134A", PlotHs},
    {"CARBONDIOXIDE", PlotTs}, {"CARBONDIOXIDE", PlotPh}, {"CARBONDIOXIDE", PlotPv}, {"CARBONDIOXIDE", PlotTv},
    {"CARBONDIOXIDE", PlotHs}, {"AIR", PlotTs}, {"AIR", PlotPh}, {"AIR", PlotPv}, {"AIR", PlotTv},
    {"AIR", PlotHs}, {"CO2", PlotTs}, {"CO2", PlotPh}, {"AIRH2O", PlotPsychrometric},
};

TEST_F(PlotLayoutTest, NoTextOfADefaultPlotCoversAnother) {
  for (const TDefaultPlotCase& c : DefaultPlotCases) {
    const std::string name = std::string(c.Substance) + "-" + std::to_string(c.Kind);
    SCOPED_TRACE(name);
    TPropertyPlotResult r = DefaultPlot(c.Substance, c.Kind);
    ASSERT_TRUE(r.Made);
    const auto inks = Draw(r.Plot, name);
    for (std::size_t i = 0; i < inks.size(); ++i)
      for (std::size_t j = i + 1; j < inks.size(); ++j)
        EXPECT_FALSE(Cover(inks[i], inks[j])) << Shown(inks[i]) << " and " << Shown(inks[j]);
  }
}

// Every line the Part labels has its label: the first family, the second family (on an ideal gas while
// its box stays checked), the quality lines and the chart's relative-humidity lines. A label that does
// not fit in the frame at its own place moves along its line; it is never dropped.
TEST_F(PlotLayoutTest, EveryLineOfADefaultPlotHasItsLabel) {
  for (const TDefaultPlotCase& c : DefaultPlotCases) {
    const std::string name = std::string(c.Substance) + "-" + std::to_string(c.Kind);
    SCOPED_TRACE(name);
    TPropertyPlotResult r = DefaultPlot(c.Substance, c.Kind);
    ASSERT_TRUE(r.Made);
    const bool psy = c.Kind == PlotPsychrometric;
    // the colour of each family's labels
    const std::int16_t first = psy ? 12 : 0, second = psy ? 3 : 12, quality = psy ? 0 : 14;
    std::map<std::int16_t, int> expected, found;
    for (const TPropertyPlotLine& line : r.Lines) {
      if (line.Curve < 0) continue;
      const TPlotCurve& cv = r.Plot.Curves[static_cast<std::size_t>(line.Curve)];
      if (line.Family == 1) {
        // the chart's temperature lines are labelled left of their start, when that lies on the axis
        if (psy && !(cv.XValues.front() - 1.5L >= r.Plot.Curves.front().XMin)) continue;
        ++expected[first];
      } else if (line.Family == 2) {
        if (std::find(r.UncheckedSecond.begin(), r.UncheckedSecond.end(), line.Box) != r.UncheckedSecond.end()) continue;
        ++expected[second];
      } else if (line.Family == 3) {
        ++expected[quality];
      }
    }
    for (const TPlotTextItem& t : r.Plot.TextItems)
      if (t.TitleOf == 0 && t.Size == 9) ++found[t.Color];
    if (psy) {
      EXPECT_EQ(expected[quality], 4) << "the chart's relative-humidity lines";
    }
    for (const auto& [color, count] : expected) EXPECT_EQ(found[color], count) << "labels of colour " << color;
    // every label lies inside the frame
    const TPackedRect& f = r.Plot.Settings.Frame;
    for (const TPlotTextItem& t : r.Plot.TextItems) {
      if (t.TitleOf == 0 && t.Size == 9) {
        EXPECT_TRUE(t.Bounds.Left >= f.Left && t.Bounds.Left <= f.Right && t.Bounds.Top >= f.Top && t.Bounds.Top <= f.Bottom)
            << "\"" << t.Text << "\"";
      }
    }
  }
}

// A cycle of the user's overlaid on a property diagram (CO2 P-h with the isotherms 35 and 100 C added):
// the diagram's line labels never cover the cycle's lines or its state markers, even where the states lie
// right on the labels.
TEST_F(PlotLayoutTest, TheDiagramsLabelsNeverCoverAUsersCycle) {
  for (const char* substance : {"CO2", "CARBONDIOXIDE"}) {
    SCOPED_TRACE(substance);
    TPropertyPlotForm form;
    form.Row = FindSubstanceRow(substance);
    const TPropertyPlotDefaults d = PropertyPlotDefaults(form.Row, PlotPh);
    ASSERT_TRUE(d.Ok);
    form.PlotKind = d.PlotKind;
    form.QualityShown = d.QualityShown;
    form.SecondFamilyShown = d.SecondFamilyShown;
    int added = 0;
    for (std::size_t i = 0; i < 6; ++i) {
      form.FirstTexts[i] = d.FirstTexts[i];
      if (form.FirstTexts[i].empty() && added < 2) form.FirstTexts[i] = added++ == 0 ? "35" : "100";
      form.FirstOn[i] = !form.FirstTexts[i].empty();
      form.SecondTexts[i] = d.SecondTexts[i];
      form.SecondOn[i] = !d.SecondTexts[i].empty();
    }
    const TPropertyPlotReading reading = ReadPropertyPlotForm(form);
    ASSERT_TRUE(reading.Ok);
    TPropertyPlotResult r = BuildPropertyPlot(reading.Choice);
    ASSERT_TRUE(r.Made);
    TPlotRecord& plot = r.Plot;
    Draw(plot, std::string(substance) + "-ph-measured");  // the labels take their drawn size
    // the states of the cycle: the middles of the first four line labels
    const TPlotCurve& chart = plot.Curves.front();
    const TPackedRect& f = plot.Settings.Frame;
    const auto value = [&](bool x, double pixel) -> Extended {
      const Extended lo = x ? chart.XMin : chart.YMin, hi = x ? chart.XMax : chart.YMax;
      const double t = x ? (pixel - f.Left) / (f.Right - f.Left) : (f.Bottom - pixel) / (f.Bottom - f.Top);
      const bool log = x ? chart.XLog != 0 : chart.YLog != 0;
      return log ? std::pow(10.0L, std::log10(lo) + t * (std::log10(hi) - std::log10(lo))) : lo + t * (hi - lo);
    };
    TPlotCurve cycle = plot.Curves.back();
    cycle.TableKind = 1;
    cycle.CurveNumber = static_cast<std::int16_t>(plot.Curves.size() + 1);
    cycle.Color = 2;
    cycle.LineCode = 1;
    cycle.Symbol = 2;
    cycle.SymbolSize = 7;
    cycle.SplineFit = 0;
    cycle.XValues.clear();
    cycle.YValues.clear();
    std::vector<QPoint> states;
    for (const TPlotTextItem& t : plot.TextItems) {
      if (t.TitleOf != 0 || t.Size != 9 || t.Orientation == 2 || states.size() == 4) continue;
      const QPoint p((t.Bounds.Left + t.Bounds.Right) / 2, (t.Bounds.Top + t.Bounds.Bottom) / 2);
      states.push_back(p);
      cycle.XValues.push_back(value(true, p.x()));
      cycle.YValues.push_back(value(false, p.y()));
    }
    ASSERT_GE(states.size(), 2u);
    cycle.XValues.push_back(cycle.XValues.front());
    cycle.YValues.push_back(cycle.YValues.front());
    states.push_back(states.front());
    cycle.PointCount = static_cast<std::int16_t>(cycle.XValues.size());
    plot.Curves.push_back(cycle);

    const TPlotSettings& s = plot.Settings;
    QImage image(std::max<int>(s.WindowWidth, f.Right + 80), std::max<int>(s.WindowHeight, f.Bottom + 100), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      TPainterCanvas target(painter, {.Aliased = true});
      DisplayPlot(target, plot, TPlotDrawOptions{});
    }
    if (std::getenv("QOR_KEEP_PICTURES") != nullptr)
      image.save(QString::fromStdString((std::filesystem::temp_directory_path() / (std::string(substance) + "-cycle.png")).string()));
    const TRgb c = RGBColorOfIndex(2);
    const QRgb ink = qRgb(c.Red, c.Green, c.Blue);
    const auto inkNear = [&](int x, int y, int r) {
      int n = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (image.valid(x + dx, y + dy) && (image.pixel(x + dx, y + dy) & 0xFFFFFF) == (ink & 0xFFFFFF)) ++n;
      return n;
    };
    for (std::size_t k = 0; k + 1 < states.size(); ++k) {
      // the marker's outline round each state, and the line to the next state all along
      EXPECT_GE(inkNear(states[k].x(), states[k].y(), 4), 12) << "state " << k + 1;
      const QPoint a = states[k], b = states[k + 1];
      const int steps = std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / 3));
      int hidden = 0;
      for (int j = 0; j <= steps; ++j) {
        const double t = static_cast<double>(j) / steps;
        const int x = static_cast<int>(std::lround(a.x() + t * (b.x() - a.x())));
        const int y = static_cast<int>(std::lround(a.y() + t * (b.y() - a.y())));
        // inside a marker the line is covered by the marker itself
        if (std::any_of(states.begin(), states.end(), [&](const QPoint& m) { return std::hypot(m.x() - x, m.y() - y) < 6; }))
          continue;
        if (inkNear(x, y, 1) == 0) ++hidden;
      }
      EXPECT_EQ(hidden, 0) << "line from state " << k + 1;
    }
  }
}

// Log scales on all sides (a right-hand y scale from a second curve): the labels of the lower x scale
// and of both y scales meet at the lower corners of the frame.
TEST_F(PlotLayoutTest, TickLabelsOfScalesMeetingAtACornerDoNotCoverOneAnother) {
  TPlotRecord plot;
  plot.Settings.Frame = TPackedRect{70, 30, 470, 290};
  plot.Settings.WindowWidth = 550;
  plot.Settings.WindowHeight = 390;
  for (std::int16_t axis : {1, 2}) {
    TPlotCurve c;
    c.CurveNumber = axis;
    c.YAxis = axis;
    c.XLog = c.YLog = 1;
    c.XMin = 1E-3L;
    c.XMax = 1E2L;
    c.YMin = 1;
    c.YMax = axis == 1 ? 1E5L : 1E3L;
    c.XStyle = c.YStyle = 0;  // powers of ten
    c.XDigits = c.YDigits = 0;
    c.LineCode = 1;
    c.XValues = {c.XMin, c.XMax};
    c.YValues = {c.YMin, c.YMax};
    c.PointCount = 2;
    plot.Curves.push_back(c);
  }
  const auto inks = Draw(plot, "xy-log");
  ASSERT_GE(inks.size(), 14u);
  for (std::size_t i = 0; i < inks.size(); ++i)
    for (std::size_t j = i + 1; j < inks.size(); ++j)
      EXPECT_FALSE(Cover(inks[i], inks[j])) << Shown(inks[i]) << " and " << Shown(inks[j]);
}

// Contour lines with their labels, and colour bands with the colour scale right of the frame.
TEST_F(PlotLayoutTest, NoTextOfAContourPlotCoversAnother) {
  TScatteredData data;
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int k = 0; k < 400; ++k) {
    data.X.push_back(u(gen));
    data.Y.push_back(u(gen));
    data.Z.push_back(data.X.back() * data.X.back() + data.Y.back() * data.Y.back());
  }
  TXyzBuildRequest request;
  request.Smoothing = 1;
  request.ZLow = 0.2L;
  request.ZHigh = 1.8L;
  request.ZStep = 0.2L;
  request.ZMin = 0;
  request.ZMax = 2;
  request.Place = {70, 470, 290, 30, 10, 0};
  for (const std::uint8_t kind : {std::uint8_t{4}, std::uint8_t{5}}) {
    SCOPED_TRACE(kind == 4 ? "lines" : "bands");
    TPlotRecord plot;
    plot.Settings.Frame = TPackedRect{70, 30, 470, 290};
    plot.Settings.WindowWidth = 550;
    plot.Settings.WindowHeight = 390;
    TPlotCurve c;
    c.Kind = kind;
    c.XMin = c.YMin = -1;
    c.XMax = c.YMax = 1;
    c.XInterval = c.YInterval = 0.5L;
    plot.Curves.push_back(c);
    ASSERT_EQ(BuildXyzPlot(plot, data, request).Status, TGridStatus::Done);
    const auto inks = Draw(plot, kind == 4 ? "contour-lines" : "contour-bands");
    ASSERT_GE(inks.size(), 10u);
    for (std::size_t i = 0; i < inks.size(); ++i)
      for (std::size_t j = i + 1; j < inks.size(); ++j)
        EXPECT_FALSE(Cover(inks[i], inks[j])) << Shown(inks[i]) << " and " << Shown(inks[j]);
  }
}

}  // namespace
}  // namespace qor::plots
