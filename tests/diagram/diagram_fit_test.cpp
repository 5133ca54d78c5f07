// Fit to screen: everything a diagram window draws is scaled into its client area from the top-left
// corner; fonts keep at least 6 points, arrow heads stay within 1 to 10, and only the elements of the
// window's own level move.
#include <gtest/gtest.h>

#include <cmath>

#include "core/diagram_records.h"
#include "core/program_settings.h"
#include "core/standalone_info.h"
#include "diagram/diagram_fit.h"

namespace qor::diagram {
namespace {

TDiagram Sample() {
  TDiagram d;
  TDiagramItem item;
  item.Bounds = {50, 50, 120, 70};
  item.FontSize = 12;
  d.TextItems.push_back(item);
  TDiagramItem other = item;
  other.Level = 1;
  d.TextItems.push_back(other);
  TDiagramObject line;
  line.Object.Kind = 0;
  line.Object.Bounds = {100, 100, 200, 150};
  line.Object.ArrowSize = 8;
  d.ObjectItems.push_back(line);
  THotAreaInfo hot;
  hot.Area = {60, 60, 80, 80};
  d.HotAreas.push_back(hot);
  d.Main.Calculate.Bounds = {150, 50, 200, 75};
  TDiagramButtonRecord button;
  button.Bounds = {50, 125, 90, 150};
  d.Buttons.push_back(button);
  return d;
}

TEST(DiagramFit, EverythingOfTheWindowScalesIntoTheClientArea) {
  struct TCase {
    std::int32_t Width, Height;
    double Scale;
    std::int16_t Font, Arrow;
  };
  // Extent 50,50 .. 200,150 (150 x 100) in a client area less 15 pixels each way: doubled, halved, a
  // third (the smaller of the two ratios), kept.
  const TCase cases[] = {{315, 215, 2.0, 24, 10}, {90, 65, 0.5, 6, 4}, {65, 48, 0.33, 6, 3}, {165, 115, 1.0, 12, 8}};
  for (const TCase& c : cases) {
    TDiagram d = Sample();
    ASSERT_TRUE(FitToScreen(d, 0, TIntRect{50, 50, 200, 150}, c.Width, c.Height));
    const auto at = [&c](int v) { return static_cast<std::int16_t>(std::lround(v * c.Scale) - std::lround(50 * c.Scale)); };
    EXPECT_EQ(d.TextItems[0].Bounds.Left, 0) << c.Width;
    EXPECT_EQ(d.TextItems[0].Bounds.Top, 0);
    EXPECT_EQ(d.TextItems[0].Bounds.Right, UnmeasuredEdge) << "measured again";
    EXPECT_EQ(d.TextItems[0].FontSize, c.Font);
    EXPECT_EQ(d.TextItems[1].Bounds.Left, 50) << "another level stays";
    EXPECT_EQ(d.TextItems[1].FontSize, 12);
    EXPECT_EQ(d.ObjectItems[0].Object.Bounds.Right, at(200));
    EXPECT_EQ(d.ObjectItems[0].Object.Bounds.Bottom, at(150));
    EXPECT_EQ(d.ObjectItems[0].Object.ArrowSize, c.Arrow);
    EXPECT_EQ(d.HotAreas[0].Area.Right, at(80));
    EXPECT_EQ(d.Main.Calculate.Bounds.Left, at(150));
    EXPECT_EQ(d.Main.Calculate.Bounds.Right - d.Main.Calculate.Bounds.Left, std::lround(50 * c.Scale));
    EXPECT_EQ(d.Buttons[0].Bounds.Top, at(125));
  }
  // An empty extent changes nothing.
  TDiagram d = Sample();
  EXPECT_FALSE(FitToScreen(d, 0, TIntRect{50, 50, 50, 150}, 300, 300));
  EXPECT_EQ(d, Sample());
}

TEST(DiagramFit, ADistributableProgramFitsEachWindowOncePerProblem) {
  const bool mode = DistributableMode;
  const TStandAloneInfo info = DistributableInfo;
  const std::int16_t file = DistributableFileIndex;
  DistributableMode = false;
  EXPECT_FALSE(FitPending(7)) << "the full program never fits by itself";
  DistributableMode = true;
  DistributableInfo.FileCount = 2;
  DistributableInfo.FileOptions[OptionFitDiagrams - 1][0] = true;
  DistributableInfo.FileOptions[OptionFitDiagrams - 1][1] = false;
  DistributableFileIndex = 1;
  EXPECT_TRUE(FitPending(7));
  FitDone(7);
  EXPECT_FALSE(FitPending(7));
  DistributableFileIndex = 2;
  EXPECT_FALSE(FitPending(7)) << "problem 2 does not ask for it";
  DistributableFileIndex = 1;
  EXPECT_TRUE(FitPending(7)) << "pending again after the problem in use changed";
  DistributableMode = mode;
  DistributableInfo = info;
  DistributableFileIndex = file;
}

}  // namespace
}  // namespace qor::diagram
