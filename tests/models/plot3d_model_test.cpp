// The 3-D view without windows: heights and colours read from a surface curve's grid, the control
// values, the camera, storing the view with the plot, the projection and the scene, picking, the grid
// planes' value boxes and limits, and the coordinates readout.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "driver/models/plot3d_model.h"
#include "driver/models/plot_xyz.h"

namespace qor::plots {
namespace {

// A surface curve of n x n cells over x 0..10 and y 1..1000 (a log axis, stored as 0..3), z 5..25:
// node (i, j) has height f(i, j) and colour value g(i, j).
template <typename F, typename G>
TPlotCurve Surface(int n, F height, G colour) {
  TPlotCurve c;
  c.Kind = 6;
  c.XMin = 0;
  c.XMax = 10;
  c.YMin = 0;
  c.YMax = 3;
  c.YLog = 1;
  c.XName = "x";
  c.YName = "y";
  c.ZName = "z";
  c.ColorName = "z";
  const std::size_t count = static_cast<std::size_t>((n + 1) * (n + 1) + 20);
  c.XValues.assign(count, 0);
  c.YValues.assign(count, 0);
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[1] = 0;
  c.XValues[2] = 10;
  c.YValues[1] = 0;
  c.YValues[2] = 3;
  c.XValues[3] = 5;
  c.YValues[3] = 25;
  c.XValues[5] = 3;
  c.XValues[6] = 4;
  c.XValues[7] = 8;
  c.YValues[5] = c.YValues[6] = c.YValues[7] = 1;
  c.XValues[8] = c.YValues[8] = -1;
  c.XValues[9] = c.YValues[9] = 1;
  c.XValues[10] = 100;
  c.YValues[10] = 200;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const std::size_t e = static_cast<std::size_t>(GridElement(21, n, i, j)) - 1;
      c.XValues[e] = height(i, j);
      c.YValues[e] = colour(i, j);
    }
  c.PointCount = static_cast<std::int16_t>(count);
  return c;
}

TPlotCurve SinCos(int n = 100) {
  // z = sin(x) cos(y) over -pi..pi scaled to 0..1
  return Surface(
      n,
      [n](int i, int j) {
        const double x = -M_PI + 2 * M_PI * i / n, y = -M_PI + 2 * M_PI * j / n;
        return (std::sin(x) * std::cos(y) + 1) / 2;
      },
      [n](int i, int j) {
        const double x = -M_PI + 2 * M_PI * i / n, y = -M_PI + 2 * M_PI * j / n;
        return (std::sin(x) * std::cos(y) + 1) / 2;
      });
}

TEST(Plot3DModel, HeightAndColourComeFromTheNearestNode) {
  // node (i, j): height i / 10, colour j / 10 on a 10-cell grid
  const TPlotCurve c = Surface(10, [](int i, int) { return i / 10.0; }, [](int, int j) { return j / 10.0; });
  struct TCase {
    const char* Name;
    double X, Y;
    std::int32_t ColorState, ColorBar;
    double Z, Red, Green, Blue;
  } cases[] = {
      {"corner", -1, -1, 1, 500, -1, 0, 0, 1},
      {"middle, checked: blue to red", 0, 0, 1, 500, 0, 0.5, 0, 0.5},
      {"grayed at 1000: value 0.5 is white", 0, 0, 2, 1000, 0, 1, 1, 1},
      {"grayed at 500: value 0.5 is mid grey", 0, 0, 2, 500, 0, 0.5, 0.5, 0.5},
      {"unchecked: uniform grey by the bar", 0.72, -0.3, 0, 250, 0.8, 0.25, 0.25, 0.25},
      {"outside the grid: the edge node", 3, -7, 1, 500, 1, 0, 0, 1},
      {"rounds to the nearest node", 0.13, 0.17, 1, 500, 0.2, 0.6, 0, 0.4},
  };
  for (const TCase& t : cases) {
    const auto s = HeightAt(c, t.X, t.Y, t.ColorState, t.ColorBar);
    ASSERT_TRUE(s.has_value()) << t.Name;
    EXPECT_NEAR(s->Z, t.Z, 1E-12) << t.Name;
    EXPECT_NEAR(s->Red, t.Red, 1E-12) << t.Name;
    EXPECT_NEAR(s->Green, t.Green, 1E-12) << t.Name;
    EXPECT_NEAR(s->Blue, t.Blue, 1E-12) << t.Name;
  }
  // a curve without its grid, or with arrays shorter than the grid they announce, gives nothing
  TPlotCurve empty;
  empty.Kind = 6;
  EXPECT_FALSE(HeightAt(empty, 0, 0, 1, 500).has_value());
  TPlotCurve cut = c;
  cut.XValues.resize(cut.XValues.size() - 1);
  EXPECT_FALSE(HeightAt(cut, 0, 0, 1, 500).has_value());
  TPlotCurve huge = c;
  huge.XValues[0] = 1E9;
  EXPECT_FALSE(HeightAt(huge, 0, 0, 1, 500).has_value());
}

TEST(Plot3DModel, ControlValues) {
  EXPECT_NEAR(AxisScaleOf(-10), 0.1, 1E-15);
  EXPECT_NEAR(AxisScaleOf(0), 1, 1E-15);
  EXPECT_NEAR(AxisScaleOf(10), 10, 1E-13);
  EXPECT_NEAR(SamplingStep(0), 0.025, 1E-15);
  EXPECT_NEAR(SamplingStep(60), 0.013, 1E-15);
  EXPECT_NEAR(SamplingStep(100), 0.005, 1E-15);
  EXPECT_EQ(FocalLengthOf(true, 100), 100);
  EXPECT_EQ(FocalLengthOf(false, 100), 10);
  // Up with 100 gives 105, Down with 105 gives 100; halves round to even
  EXPECT_EQ(ZoomedFocalLength(100, true, true), 105);
  EXPECT_EQ(ZoomedFocalLength(105, false, true), 100);
  EXPECT_EQ(ZoomedFocalLength(10, true, true), 10);
  // the orthogonal view's focal length of 10 zooms by tenths, in and out again
  EXPECT_DOUBLE_EQ(ZoomedFocalLength(10, true, false), 10.5);
  EXPECT_DOUBLE_EQ(ZoomedFocalLength(10.5, false, false), 10);
  EXPECT_DOUBLE_EQ(ZoomedFocalLength(10, false, false), 9.5);
  EXPECT_NEAR(ResizedFocalLength(10.5, 300, 400, 600, 800, false), 21, 1E-12);
  EXPECT_NEAR(ResizedFocalLength(100.4, 300, 400, 600, 800), 200, 1E-12);
  EXPECT_EQ(ResizedFocalLength(50, 0, 0, 600, 800), 50);
  // resolution 100 samples every 0.005 (401 points over -1..1), resolution 0 every 0.025 (81)
  const TPlotCurve c = SinCos(20);
  TView3DState s;
  s.GridPlane = {false, false, false};
  s.AxesState = 0;
  s.SurfaceGridX = s.SurfaceGridY = false;
  s.ResolutionBar = 100;
  TScene scene = BuildScene(c, s, 200, 200);
  EXPECT_EQ(scene.SamplesX, 401);
  EXPECT_EQ(scene.SamplesY, 401);
  s.ResolutionBar = 0;
  scene = BuildScene(c, s, 200, 200);
  EXPECT_EQ(scene.SamplesX, 81);
  EXPECT_EQ(scene.Primitives.size(), 80u * 80u);
}

TEST(Plot3DModel, CameraPresetsAndTurns) {
  EXPECT_EQ(PresetCamera(TPresetView::Front), (std::array<double, 3>{8.6, 0, 1.008608}));
  EXPECT_EQ(PresetCamera(TPresetView::Side), (std::array<double, 3>{0.00029, 0, 9.608}));
  EXPECT_EQ(PresetCamera(TPresetView::Top), (std::array<double, 3>{0, 8.608521, 1.008608}));
  const std::array<double, 3> start{3, 4, 8};
  const double r = std::sqrt(9 + 16 + 64.0);
  // a turn keeps the distance and the height; a quarter turn moves z over to x
  auto turned = MoveAroundTarget({0, 0, 5}, 0, 90);
  EXPECT_NEAR(turned[0], 5, 1E-12);
  EXPECT_NEAR(turned[1], 0, 1E-12);
  EXPECT_NEAR(turned[2], 0, 1E-12);
  turned = MoveAroundTarget(start, 10, -25);
  EXPECT_NEAR(std::hypot(turned[0], turned[1], turned[2]), r, 1E-12);
  EXPECT_GT(turned[1], 4);
  // the camera never passes over the top
  const auto top = MoveAroundTarget(start, 500, 0);
  EXPECT_GT(top[1], 0);
  EXPECT_LT(top[1], r);
  EXPECT_NEAR(std::hypot(top[0], top[1], top[2]), r, 1E-12);
}

TEST(Plot3DModel, TheViewIsStoredWithThePlotAndRestored) {
  TPlotRecord plot;
  plot.Curves = {SinCos(10)};
  Setup3DView(plot);
  EXPECT_EQ(plot.Settings.ContourScale, 0);
  // the initial state: planes shown, lighting and perspective off, axes and colour checked, grid lines
  // both ways, bars 0 0 0 100 50 500
  EXPECT_EQ(plot.Settings.View3DFlags, (std::array<std::uint8_t, 8>{1, 1, 1, 0, 0, 1, 3, 1}));
  EXPECT_EQ(plot.Settings.View3DPositions[3], 100);
  EXPECT_EQ(plot.Settings.View3DPositions[4], 50);
  EXPECT_EQ(plot.Settings.View3DPositions[5], 500);
  const TView3DState initial = RestoreViewState(plot);
  EXPECT_EQ(initial.Camera, (std::array<double, 3>{3, 4, 8}));
  EXPECT_EQ(initial.FocalLength, 10);
  EXPECT_EQ(initial.ResolutionBar, 50);

  TView3DState s = initial;
  s.GridPlane = {false, true, false};
  s.Lighting = true;
  s.Perspective = true;
  s.AxesState = 2;
  s.SurfaceGridX = false;
  s.ColorState = 2;
  s.GridPosition = {-250, 100, 500};
  s.FocalLengthBar = 320;
  s.FocalLength = 320;
  s.ResolutionBar = 77;
  s.ColorBar = 900;
  s.Camera = {1, 2, 3};
  s.Scale = {AxisScaleOf(3), 1, AxisScaleOf(-10)};
  s.ScaleBar = {3, 0, -10};
  s.SampleMin = {-0.5, -1};
  s.SampleMax = {0.25, 0.75};
  StoreViewState(s, plot);
  EXPECT_EQ(plot.Curves[0].XValues[5], 1);
  EXPECT_EQ(plot.Curves[0].XValues[8], -0.5L);
  EXPECT_EQ(plot.Curves[0].YValues[9], 0.75L);
  EXPECT_EQ(RestoreViewState(plot), s);

  // a surface plot that never stored its view starts from the curve's camera and sampling
  TPlotRecord fresh;
  fresh.Curves = {SinCos(10)};
  fresh.Curves[0].XValues[5] = 7;
  EXPECT_EQ(RestoreViewState(fresh).Camera[0], 7);
  EXPECT_EQ(RestoreViewState(fresh).FocalLengthBar, 100);
  // a camera at the centre, a scale that is no number and a sampling range that runs backward are not
  // taken from the curve
  TPlotRecord broken;
  broken.Curves = {SinCos(10)};
  for (std::size_t e = 5; e < 8; ++e) broken.Curves[0].XValues[e] = 0;
  broken.Curves[0].YValues[7] = std::numeric_limits<Extended>::quiet_NaN();
  broken.Curves[0].XValues[8] = 0.5;
  broken.Curves[0].XValues[9] = -0.5;
  const TView3DState repaired = InitialViewState(broken.Curves[0]);
  EXPECT_EQ(repaired.Camera, (std::array<double, 3>{3, 4, 8}));
  EXPECT_EQ(repaired.Scale[2], 1);
  EXPECT_EQ(repaired.SampleMin[0], -1);
  EXPECT_EQ(repaired.SampleMax[0], 1);
  // stored bytes out of their ranges are brought back into them
  plot.Settings.View3DFlags[5] = 9;
  plot.Settings.View3DPositions[0] = 4000;
  EXPECT_EQ(RestoreViewState(plot).AxesState, 1);
  EXPECT_EQ(RestoreViewState(plot).GridPosition[0], 500);
}

TEST(Plot3DModel, AZoomedOrResizedViewKeepsItsFocalLength) {
  // Up, Down and resizing scale the focal length off the bar's value: the plot keeps it, so the view
  // comes back (and prints) at the size it was drawn. A value no view can have is not taken.
  TPlotRecord plot;
  plot.Curves = {SinCos(10)};
  Setup3DView(plot);
  struct TCase {
    bool Perspective;
    double FocalLength;
  } cases[] = {{false, 24.134}, {false, 9.5}, {true, 105}, {true, 362.25}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.FocalLength);
    TView3DState s = RestoreViewState(plot);
    s.Perspective = c.Perspective;
    s.FocalLength = c.FocalLength;
    StoreViewState(s, plot);
    EXPECT_NEAR(RestoreViewState(plot).FocalLength, c.FocalLength, 1E-3);
  }
  for (const std::int32_t foreign : {-5, 3, 2000000000}) {
    plot.Settings.View3DPositions[6] = foreign;
    EXPECT_EQ(RestoreViewState(plot).FocalLength, FocalLengthOf(true, plot.Settings.View3DPositions[3])) << foreign;
  }
}

TEST(Plot3DModel, ObjectsGoWithThePictureOfAResizedView) {
  TPlotRecord plot;
  TObjectItem arrow;  // one head: the tail stays, the head follows
  arrow.Kind = 0;
  arrow.ArrowType = 1;
  arrow.Bounds = TPackedRect{10, 20, 317, 192};
  TObjectItem line = arrow;  // two heads: both ends follow
  line.SingleHead = 0;
  line.Bounds = TPackedRect{217, 92, 417, 292};
  TObjectItem box;
  box.Kind = 1;
  box.Bounds = TPackedRect{217, 92, 417, 292};
  plot.ObjectItems = {arrow, line, box};
  const TItemPlaces from = ItemPlacesOf(plot);
  // twice the size and twice the focal length: a point 100 pixels right of the centre goes 200 right of
  // the new centre
  PlaceItemsOnResizedView(plot, from, {634, 384, 10}, {1268, 768, 20});
  EXPECT_EQ(plot.ObjectItems[0].Bounds, (TPackedRect{10, 20, 634, 384}));
  EXPECT_EQ(plot.ObjectItems[1].Bounds, (TPackedRect{434, 184, 834, 584}));
  EXPECT_EQ(plot.ObjectItems[2].Bounds, (TPackedRect{434, 184, 834, 584}));
  // and back again from the first places
  PlaceItemsOnResizedView(plot, from, {634, 384, 10}, {634, 384, 10});
  EXPECT_EQ(ItemPlacesOf(plot), from);
  const auto p = PointOnResizedView(317, 192, {634, 384, 10}, {800, 600, 13});
  EXPECT_DOUBLE_EQ(p[0], 400);
  EXPECT_DOUBLE_EQ(p[1], 300);
}

TEST(Plot3DModel, ProjectionOfBothStyles) {
  TView3DState s;
  s.Camera = PresetCamera(TPresetView::Front);
  const TProjection ortho = MakeProjection(s, 400, 300);
  const auto centre = Project(ortho, {0, 0, 0});
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(centre->X, 200, 1E-9);
  EXPECT_NEAR(centre->Y, 150, 1E-9);
  // orthogonal: one unit of height is FocalLength * FocalPixels pixels upward, whatever the depth
  const auto up = Project(ortho, SceneOf(s, 0, 0, 1));
  const auto upFar = Project(ortho, SceneOf(s, -1, 0, 1));
  EXPECT_LT(up->Y, 150);
  EXPECT_NEAR(up->Y, upFar->Y, 1E-9);
  EXPECT_NEAR(std::hypot(up->X - 200, up->Y - 150), s.FocalLength * FocalPixels, 1);
  // perspective: nearer things look bigger, things behind the eye are not drawn
  s.Perspective = true;
  s.FocalLength = 100;
  const TProjection persp = MakeProjection(s, 400, 300);
  const auto nearUp = Project(persp, SceneOf(s, 1, 0, 1)), farUp = Project(persp, SceneOf(s, -1, 0, 1));
  EXPECT_LT(nearUp->Y, farUp->Y);
  EXPECT_LT(nearUp->Depth, farUp->Depth);
  EXPECT_FALSE(Project(persp, {20, 0, 0}).has_value());
  // straight from above the view still has a direction
  s.Camera = {0, 5, 0};
  const TProjection top = MakeProjection(s, 400, 300);
  EXPECT_NEAR(std::hypot(top.Right.X, top.Right.Y, top.Right.Z), 1, 1E-12);
}

TEST(Plot3DModel, TheSceneIsDepthSortedAndScaled) {
  const TPlotCurve c = SinCos(40);
  TView3DState s;
  s.ResolutionBar = 0;
  TScene scene = BuildScene(c, s, 634, 384);
  ASSERT_FALSE(scene.Primitives.empty());
  for (std::size_t k = 1; k < scene.Primitives.size(); ++k)
    ASSERT_GE(scene.Primitives[k - 1].Depth, scene.Primitives[k].Depth);
  // axes with letters when checked, without when grayed, none when unchecked
  EXPECT_EQ(scene.Letters.size(), 3u);
  s.AxesState = 2;
  EXPECT_TRUE(BuildScene(c, s, 634, 384).Letters.empty());

  // the z scale bar at -10 flattens the surface to a tenth of its height, at 10 ten times higher
  auto heightSpan = [&c](std::int32_t bar) {
    TView3DState f;
    f.Camera = PresetCamera(TPresetView::Front);
    f.ResolutionBar = 0;
    f.GridPlane = {false, false, false};
    f.AxesState = 0;
    f.SurfaceGridX = f.SurfaceGridY = false;
    f.ScaleBar[2] = bar;
    f.Scale[2] = AxisScaleOf(bar);
    const TScene sc = BuildScene(c, f, 634, 384);
    double lo = 1E9, hi = -1E9;
    for (const auto& p : sc.Primitives)
      for (std::size_t k = 0; k < 4; ++k) {
        lo = std::min(lo, p.Points[k].Y);
        hi = std::max(hi, p.Points[k].Y);
      }
    return hi - lo;
  };
  const double plain = heightSpan(0);
  EXPECT_NEAR(heightSpan(-10), plain / 10, plain * 0.02);
  EXPECT_NEAR(heightSpan(10), plain * 10, plain * 0.2);

  // lighting darkens quads turned away from the light; without it the colours are the samples' own
  TView3DState lit;
  lit.ResolutionBar = 0;
  lit.ColorState = 0;
  lit.ColorBar = 1000;
  lit.GridPlane = {false, false, false};
  lit.AxesState = 0;
  lit.SurfaceGridX = lit.SurfaceGridY = false;
  for (const auto& p : BuildScene(c, lit, 300, 300).Primitives) ASSERT_EQ(p.Red, 1);
  lit.Lighting = true;
  double darkest = 1;
  for (const auto& p : BuildScene(c, lit, 300, 300).Primitives) darkest = std::min(darkest, p.Red);
  EXPECT_LT(darkest, 0.9);
  EXPECT_GE(darkest, 0.3);
}

TEST(Plot3DModel, PickingFindsTheSurfacePointUnderThePointer) {
  const TPlotCurve c = SinCos(40);
  TView3DState s;
  s.Camera = PresetCamera(TPresetView::Top);
  s.ResolutionBar = 0;
  const TScene scene = BuildScene(c, s, 400, 400);
  const TProjection p = MakeProjection(s, 400, 400);
  for (const auto& [x, y] : {std::pair{0.5, -0.3}, std::pair{-0.8, 0.6}, std::pair{0.0, 0.0}}) {
    const auto at = Project(p, SceneOf(s, x, y, HeightAt(c, x, y, 1, 500)->Z));
    ASSERT_TRUE(at.has_value());
    const auto picked = PickSurface(scene, at->X, at->Y);
    ASSERT_TRUE(picked.has_value()) << x << " " << y;
    EXPECT_NEAR((*picked)[0], x, 0.03);
    EXPECT_NEAR((*picked)[1], y, 0.03);
  }
  EXPECT_FALSE(PickSurface(scene, 2, 2).has_value());
}

TEST(Plot3DModel, GridPlaneValuesAndLimits) {
  const TPlotCurve c = SinCos(10);
  const TAxisRange x = AxisRangeOf(c, 0), y = AxisRangeOf(c, 1), z = AxisRangeOf(c, 2);
  EXPECT_FALSE(x.Log);
  EXPECT_TRUE(y.Log);
  EXPECT_EQ(z.A, 5);
  EXPECT_EQ(z.B, 25);
  struct TCase {
    const char* Name;
    TAxisRange Range;
    std::int32_t Position;
    double Shown;
    double Typed;
    std::int32_t TypedPosition;
  } cases[] = {
      {"x 0..10 in the middle", x, 0, 5, 2.5, -250},
      {"x 0..10 at the end", x, 500, 10, 10, 500},
      {"log y 1..1000", y, 0, 31.6227766, 10, -167},
      {"z 5..25 at the start", z, -500, 5, 30, 500},
  };
  for (const TCase& t : cases) {
    EXPECT_NEAR(GridValue(t.Range, t.Position), t.Shown, 1E-6) << t.Name;
    EXPECT_EQ(GridPositionOf(t.Range, t.Typed), t.TypedPosition) << t.Name;
  }
  EXPECT_EQ(GridPositionOf(y, 0), 0);  // no logarithm: the slider stays put
  EXPECT_EQ(GridPositionOfSurface(-0.3), -150);
  EXPECT_EQ(GridPositionOfSurface(1.2), 500);

  // limits: the full range gives the full sampling again; a part of it samples that part
  const auto full = LimitsOfSampling(x, -1, 1);
  EXPECT_EQ(full, (std::array<double, 2>{0, 10}));
  EXPECT_EQ(SamplingOfLimits(x, 0, 10), (std::array<double, 2>{-1, 1}));
  const auto part = SamplingOfLimits(x, 2.5, 7.5);
  EXPECT_NEAR(part[0], -0.5, 1E-12);
  EXPECT_NEAR(part[1], 0.5, 1E-12);
  EXPECT_EQ(LimitsOfSampling(x, part[0], part[1]), (std::array<double, 2>{2.5, 7.5}));
  // a plane outside its limits is not drawn
  TView3DState s;
  s.ResolutionBar = 0;
  s.AxesState = 0;
  s.SurfaceGridX = s.SurfaceGridY = false;
  s.GridPlane = {true, false, false};
  const std::size_t withPlane = BuildScene(c, s, 300, 300).Primitives.size();
  s.GridPosition[0] = 400;
  s.GridMax[0] = 0.5;
  EXPECT_LT(BuildScene(c, s, 300, 300).Primitives.size(), withPlane);

  // captions: the lead and the name cut to 47 (46) characters, the whole to 56 (55)
  EXPECT_EQ(ScaleLimitsCaption("T", 0), "Scale limits for T (X-axis)");
  EXPECT_EQ(GridLimitsCaption("P", 1), "Grid limits for P (Y-axis)");
  const std::string longName(40, 'n');
  EXPECT_EQ(ScaleLimitsCaption(longName, 1), ("Scale limits for " + longName).substr(0, 47) + " (Y-axis)");
  EXPECT_EQ(GridLimitsCaption(longName, 0).size(), 55u);
}

TEST(Plot3DModel, CoordinatesWhereTheVerticalPlanesCross) {
  TPlotCurve c = Surface(10, [](int i, int j) { return (i + j) / 20.0; }, [](int, int j) { return j / 10.0; });
  // both planes at -500: the corner node (0, 0) and z = zmin + (zmax - zmin) x its height
  EXPECT_EQ(Coordinates3D(c, -500, -500), "at x=0 and y=1,   z=5");
  // x at 2.5 (node 2.5 of 10 rounds to 2), y at 10^1.5 (node 5): height 7/20 of 5..25
  EXPECT_EQ(Coordinates3D(c, -250, 0), "at x=2.5 and y=31.62,   z=12");
  // a colour quantity of its own is added: 100 + 100 x 0.5
  c.ColorName = "q";
  EXPECT_EQ(Coordinates3D(c, -250, 0), "at x=2.5 and y=31.62,   z=12 and  q=150");
  c.XName = std::string(40, 'a');
  EXPECT_EQ(Coordinates3D(c, -500, -500)->substr(0, 38), "at " + std::string(33, 'a') + "=0");
  // a node outside the grid leaves the text alone
  EXPECT_FALSE(Coordinates3D(c, 700, 0).has_value());
  TPlotCurve empty;
  EXPECT_FALSE(Coordinates3D(empty, 0, 0).has_value());
}

TEST(Plot3DModel, AFreshlyBuiltSurfaceCarriesItsInitialView) {
  // z = sin(x) cos(y) at 200 scattered points gridded into a 3-D plot
  TPlotRecord plot;
  TPlotCurve first;
  first.Kind = 6;
  first.XMin = -3;
  first.XMax = 3;
  first.YMin = -3;
  first.YMax = 3;
  plot.Curves = {first};
  TScatteredData data;
  for (int k = 0; k < 200; ++k) {
    const double x = -3 + 6 * std::fmod(k * 0.618034, 1.0), y = -3 + 6 * std::fmod(k * 0.754878, 1.0);
    data.X.push_back(x);
    data.Y.push_back(y);
    data.Z.push_back(std::sin(x) * std::cos(y));
  }
  TXyzBuildRequest request;
  request.ZLow = -1;
  request.ZHigh = 1;
  request.ZStep = 0.2L;
  request.ZMin = -1;
  request.ZMax = 1;
  request.ColorMin = -1;
  request.ColorMax = 1;
  ASSERT_EQ(BuildXyzPlot(plot, data, request).Status, TGridStatus::Done);
  ASSERT_TRUE(IsSurfacePlot(plot));
  EXPECT_EQ(plot.Settings.ContourScale, 0);
  EXPECT_EQ(plot.Settings.View3DPositions[3], 100);
  const TView3DState s = RestoreViewState(plot);
  EXPECT_EQ(s.ResolutionBar, 50);
  // the surface follows the function: its height at (x, y) = (pi/2, 0) is near the top
  const auto top = HeightAt(plot.Curves[0], M_PI / 2 / 3, 0, 1, 500);
  ASSERT_TRUE(top.has_value());
  EXPECT_NEAR(top->Z, 1, 0.1);
  EXPECT_GT(top->Red, 0.8);
}

}  // namespace
}  // namespace qor::plots
