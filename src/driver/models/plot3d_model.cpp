/*
 * Turns the first curve of a plot into a 3D surface picture and keeps the view's state in the plot
 * record. The curve's two arrays hold a header (counts, ranges, camera, scales, sampling) followed
 * by one height and one colour per grid node. InitialViewState and RestoreViewState read a view
 * out of the record and StoreViewState writes it back. BuildScene samples the surface, projects
 * the samples and sorts the primitives from far to near, and PickSurface relies on that order.
 * Grid positions run from -500 to 500, surface coordinates from -1 to 1, and the range functions
 * convert these to axis values.
 */
#include "driver/models/plot3d_model.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace qor::plots {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Element k (counted from 1) of a point array, when it exists.
std::optional<double> Element(const std::vector<Extended>& values, std::size_t k) {
  if (k < 1 || k > values.size()) return std::nullopt;
  return static_cast<double>(values[k - 1]);
}

// The cell counts of a surface grid and whether both arrays hold every node.
struct TGridShape {
  // These count cells, not nodes: the nodes along x run from 0 to Nx and those along y from 0 to
  // Ny.
  std::int32_t Nx = 0, Ny = 0;
};
// Gate for node access: the functions that index nodes call this first, because they read the
// arrays without a bounds check of their own. Element 1 of each array holds a cell count.
std::optional<TGridShape> ShapeOf(const TPlotCurve& curve) {
  const auto nx = Element(curve.XValues, 1), ny = Element(curve.YValues, 1);
  if (!nx || !ny) return std::nullopt;
  TGridShape s{static_cast<std::int32_t>(std::nearbyint(*nx)), static_cast<std::int32_t>(std::nearbyint(*ny))};
  if (s.Nx < 1 || s.Ny < 1 || s.Nx > 10000 || s.Ny > 10000) return std::nullopt;
  // This equals NodeElement for the last node (Nx, Ny). With Nx = Ny = 2 it is 2 * 3 + 2 + 21 =
  // 29, so both arrays need at least 29 elements.
  const std::size_t last = static_cast<std::size_t>(s.Nx) * static_cast<std::size_t>(s.Nx + 1) +
                           static_cast<std::size_t>(s.Ny) + 21;
  if (curve.XValues.size() < last || curve.YValues.size() < last) return std::nullopt;
  return s;
}

// Gives an element number counted from 1, so callers subtract 1 to index the vector. Node (0, 0)
// is element 21, behind the header, and each step in i skips Nx + 1 elements: with Nx = 10, node
// (2, 3) is 22 + 3 + 21 = 46.
std::size_t NodeElement(const TGridShape& s, std::int32_t i, std::int32_t j) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(s.Nx + 1) + static_cast<std::size_t>(j) + 21;
}

TScenePoint Minus(const TScenePoint& a, const TScenePoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
double Dot(const TScenePoint& a, const TScenePoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TScenePoint Cross(const TScenePoint& a, const TScenePoint& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Length(const TScenePoint& a) { return std::sqrt(Dot(a, a)); }
TScenePoint Normalised(const TScenePoint& a) {
  const double l = Length(a);
  // A zero vector comes back unchanged instead of being divided by zero.
  return l > 0 ? TScenePoint{a.X / l, a.Y / l, a.Z / l} : a;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::string Automatic4(double v) { return FormatNumber(TNumberFormat{StyleAutomatic, 4}, static_cast<Extended>(v)); }

// The sample places of a sampling range with at most the given step, ends included.
std::vector<double> Samples(double lo, double hi, double step) {
  // An empty, reversed or NaN range gives a single sample, so a caller gets at least one place but
  // no cell to draw.
  if (!(hi > lo) || !(step > 0)) return {lo};
  // The step is shrunk so that whole steps fill the range: -1 to 1 with step 0.015 needs 133.3,
  // hence 134 intervals and 135 samples. Taking off 1E-9 keeps a quotient that rounding lifted
  // just above a whole number from adding an interval.
  const auto n = static_cast<std::int32_t>(std::max(1.0, std::ceil((hi - lo) / step - 1E-9)));
  std::vector<double> out(static_cast<std::size_t>(n) + 1);
  for (std::int32_t k = 0; k <= n; ++k) out[static_cast<std::size_t>(k)] = lo + (hi - lo) * k / n;
  return out;
}

}  // namespace

bool IsSurfacePlot(const TPlotRecord& plot) { return !plot.Curves.empty() && plot.Curves.front().Kind == 6; }

// Maps a surface coordinate from -1..1 to node 0..n, halves going to the even node: s = 0 with n =
// 5 gives 2.5 and so node 2. Coordinates outside the range stick to the edge node.
std::int32_t NearestNode(double s, std::int32_t n) {
  const double i = std::nearbyint((s / 2 + 0.5) * n);
  return static_cast<std::int32_t>(std::clamp(i, 0.0, static_cast<double>(n)));
}

// Takes the nearest node without interpolating. Returned colours may leave 0..1, so whoever draws
// them has to clamp them, as BuildScene does.
std::optional<TSurfaceSample> HeightAt(const TPlotCurve& curve, double x, double y, std::int32_t colorState,
                                       std::int32_t colorBar) {
  const auto shape = ShapeOf(curve);
  if (!shape) return std::nullopt;
  const std::size_t k = NodeElement(*shape, NearestNode(x, shape->Nx), NearestNode(y, shape->Ny));
  TSurfaceSample s;
  // Heights are stored as fractions of the z range, so 0.75 becomes 0.5 in surface coordinates.
  s.Z = 2 * static_cast<double>(curve.XValues[k - 1]) - 1;
  const double c = static_cast<double>(curve.YValues[k - 1]);
  const double position = colorBar;
  // State 0 is one grey for the whole surface, set by the bar alone; state 2 is grey by the colour
  // value; any other state runs from blue to red. With the bar in the middle the stored colour is
  // used as it is, and at its end it is doubled.
  if (colorState == 0) {
    s.Red = s.Green = s.Blue = position / ColorBarMax;
  } else if (colorState == 2) {
    s.Red = s.Green = s.Blue = position * c / (ColorBarMax / 2.0);
  } else {
    s.Red = position * c / (ColorBarMax / 2.0);
    s.Green = 0;
    s.Blue = 1 - s.Red;
  }
  return s;
}

// The bar is logarithmic: position 0 is scale 1, 10 is scale 10 and -10 is scale 0.1.
double AxisScaleOf(std::int32_t position) { return std::pow(10.0, position / 10.0); }

// A higher resolution means a smaller step: 0 gives 0.025, 50 gives 0.015 and 100 gives 0.005 in
// surface coordinates.
double SamplingStep(std::int32_t resolution) { return 0.025 - 0.02 * resolution / 100.0; }

// The same bar position means a ten times shorter focal length without perspective, where Project
// does not divide by the depth.
double FocalLengthOf(bool perspective, std::int32_t position) {
  return perspective ? static_cast<double>(position) : position / 10.0;
}

namespace {
// A focal length rounded to the unit of the focal-length bar (halves to even).
double RoundedFocalLength(double focalLength, bool perspective) {
  return perspective ? std::nearbyint(focalLength) : std::nearbyint(focalLength * 10) / 10;
}
}  // namespace

// Zooming in multiplies by 1.05 and zooming out divides by it, then the result is rounded to the
// bar's unit. In perspective 100 becomes 105 and goes back to 100.
double ZoomedFocalLength(double focalLength, bool in, bool perspective) {
  return RoundedFocalLength(in ? focalLength * 105 / 100 : focalLength * 100 / 105, perspective);
}

// Scales by the ratio of the view's diagonals, so the picture grows with the window: 300 by 400 to
// 600 by 800 doubles the focal length. The result is not rounded and can lie between bar
// positions, which is why StoreViewState keeps it separately.
double ResizedFocalLength(double focalLength, int w0, int h0, int w1, int h1, bool perspective) {
  const double before = static_cast<double>(w0) * w0 + static_cast<double>(h0) * h0;
  // An old view without size has no diagonal to divide by, so the focal length stays.
  if (before <= 0) return focalLength;
  const double after = static_cast<double>(w1) * w1 + static_cast<double>(h1) * h1;
  return RoundedFocalLength(focalLength, perspective) * std::sqrt(after / before);
}

// Take this before the view is resized; PlaceItemsOnResizedView pairs the places with the items by
// index, so the items must keep their order in between.
TItemPlaces ItemPlacesOf(const TPlotRecord& plot) {
  TItemPlaces places;
  for (const TObjectItem& o : plot.ObjectItems) places.Objects.push_back(o.Bounds);
  return places;
}

// Scales the distance from the view's centre by the ratio of focal lengths. From 400 by 300 to 800
// by 600 with a doubled focal length, (300, 150) lies 100 right of the centre and moves to (600,
// 300).
std::array<double, 2> PointOnResizedView(double x, double y, const TViewFrame& from, const TViewFrame& to) {
  const double k = from.FocalLength > 0 ? to.FocalLength / from.FocalLength : 1;
  return {to.Width / 2.0 + k * (x - from.Width / 2.0), to.Height / 2.0 + k * (y - from.Height / 2.0)};
}

namespace {

// Saturates at the 16-bit limits, so 40000 becomes 32767 rather than wrapping to a negative pixel.
std::int16_t Pixel16(double v) { return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

// Works from the captured places and not from the current Bounds, so repeated calls with the same
// capture do not add up rounding errors. Items beyond the captured count are left alone.
void PlaceItemsOnResizedView(TPlotRecord& plot, const TItemPlaces& from, const TViewFrame& before,
                             const TViewFrame& after) {
  for (std::size_t i = 0; i < plot.ObjectItems.size() && i < from.Objects.size(); ++i) {
    TObjectItem& o = plot.ObjectItems[i];
    const TPackedRect& r = from.Objects[i];
    // An item that meets this test keeps its captured Left and Top; only its Right and Bottom are
    // mapped to the new view.
    const bool oneHead = o.Kind == 0 && o.ArrowType != 0 && o.SingleHead != 0;
    const auto a = PointOnResizedView(r.Left, r.Top, before, after);
    const auto b = PointOnResizedView(r.Right, r.Bottom, before, after);
    o.Bounds = TPackedRect{oneHead ? r.Left : Pixel16(a[0]), oneHead ? r.Top : Pixel16(a[1]), Pixel16(b[0]), Pixel16(b[1])};
  }
}

// Places are in scene coordinates, where Y points up. Top breaks out of the switch and shares the
// final return with any value outside the enumeration.
std::array<double, 3> PresetCamera(TPresetView view) {
  switch (view) {
    case TPresetView::Front: return {8.6, 0, 1.008608};
    case TPresetView::Side: return {0.00029, 0, 9.608};
    case TPresetView::Top: break;
  }
  return {0, 8.608521, 1.008608};
}

// Turns the camera about the origin at constant distance, with both angles in degrees. The azimuth
// is measured from +Z toward +X, so a camera at (0, 0, 10) turned by 90 comes to (10, 0, 0).
std::array<double, 3> MoveAroundTarget(const std::array<double, 3>& camera, double pitch, double turn) {
  const double r = std::sqrt(camera[0] * camera[0] + camera[1] * camera[1] + camera[2] * camera[2]);
  if (r <= 0) return camera;
  double azimuth = std::atan2(camera[0], camera[2]);
  // Rounding can push the quotient just past 1, where asin would give NaN.
  double elevation = std::asin(std::clamp(camera[1] / r, -1.0, 1.0));
  // Stopping short of the pole keeps the azimuth defined; straight above the target both
  // horizontal components would vanish and the turn would be lost.
  const double limit = 89.9 * Pi / 180;
  azimuth += turn * Pi / 180;
  elevation = std::clamp(elevation + pitch * Pi / 180, -limit, limit);
  return {r * std::cos(elevation) * std::sin(azimuth), r * std::sin(elevation),
          r * std::cos(elevation) * std::cos(azimuth)};
}

// ---- Storing the view ----

TView3DState InitialViewState(const TPlotCurve& curve) {
  TView3DState s;
  s.ResolutionBar = 50;
  s.FocalLength = FocalLengthOf(false, s.FocalLengthBar);
  // a camera at the surface's centre (or a value that is no number) keeps the initial place
  std::array<double, 3> camera{};
  bool cameraSet = true;
  for (std::size_t a = 0; a < 3; ++a) {
    const auto v = Element(curve.XValues, 6 + a);
    // One missing or non-finite coordinate rejects the whole camera, whereas the scales below are
    // accepted axis by axis.
    cameraSet = cameraSet && v && std::isfinite(*v);
    if (cameraSet) camera[a] = *v;
  }
  if (cameraSet && std::hypot(camera[0], camera[1], camera[2]) > 1E-6) s.Camera = camera;
  for (std::size_t a = 0; a < 3; ++a) {
    if (auto v = Element(curve.YValues, 6 + a); v && *v > 0 && std::isfinite(*v)) {
      s.Scale[a] = *v;
      // The bar position is the inverse of AxisScaleOf and only approximates the scale: a scale of
      // 2 gives 3.01 and so position 3, while Scale keeps 2. Scales beyond 0.1 to 10 leave the bar
      // at its end.
      s.ScaleBar[a] = static_cast<std::int32_t>(std::clamp(std::nearbyint(10 * std::log10(*v)), -10.0, 10.0));
    }
  }
  // a sampling range is taken only when it runs upward
  for (std::size_t a = 0; a < 2; ++a) {
    const std::vector<Extended>& values = a == 0 ? curve.XValues : curve.YValues;
    const auto lo = Element(values, 9), hi = Element(values, 10);
    if (lo && hi && std::isfinite(*lo) && std::isfinite(*hi) && *lo < *hi) {
      s.SampleMin[a] = *lo;
      s.SampleMax[a] = *hi;
    }
  }
  return s;
}

// Flags and bar positions go to the plot's settings; camera, scales and sampling range go to the
// first curve's header. The scale bars are not written, as InitialViewState derives them from the
// scales.
void StoreViewState(const TView3DState& state, TPlotRecord& plot) {
  auto& flags = plot.Settings.View3DFlags;
  for (std::size_t a = 0; a < 3; ++a) flags[a] = state.GridPlane[a] ? 1 : 0;
  flags[3] = state.Lighting ? 1 : 0;
  flags[4] = state.Perspective ? 1 : 0;
  flags[5] = static_cast<std::uint8_t>(state.AxesState);
  // The two grid directions share one entry as bits: 1 for x, 2 for y, 3 for both.
  flags[6] = static_cast<std::uint8_t>((state.SurfaceGridX ? 1 : 0) + (state.SurfaceGridY ? 2 : 0));
  flags[7] = static_cast<std::uint8_t>(state.ColorState);
  auto& positions = plot.Settings.View3DPositions;
  for (std::size_t a = 0; a < 3; ++a) positions[a] = state.GridPosition[a];
  positions[3] = state.FocalLengthBar;
  positions[4] = state.ResolutionBar;
  positions[5] = state.ColorBar;
  // the focal length itself in thousandths (a resized viewer scales it off the bar's value), so the
  // view comes back, and prints, at the size it was drawn
  positions[FocalLengthEntry] = static_cast<std::int32_t>(std::clamp(std::lround(state.FocalLength * 1000), 0L, 2000000000L));
  if (plot.Curves.empty()) return;
  TPlotCurve& c = plot.Curves.front();
  // The settings above are stored even when the curve is too short for the header; only the
  // camera, scales and range are skipped then.
  if (c.XValues.size() < 10 || c.YValues.size() < 10) return;
  for (std::size_t a = 0; a < 3; ++a) {
    // Index 5 + a is element 6 + a, the place InitialViewState reads from; the two must change
    // together.
    c.XValues[5 + a] = state.Camera[a];
    c.YValues[5 + a] = state.Scale[a];
  }
  c.XValues[8] = state.SampleMin[0];
  c.XValues[9] = state.SampleMax[0];
  c.YValues[8] = state.SampleMin[1];
  c.YValues[9] = state.SampleMax[1];
}

// Starts from the curve's header, which supplies the camera, scales and sampling range, then lays
// the stored settings over it. Without a curve the empty one yields the defaults.
TView3DState RestoreViewState(const TPlotRecord& plot) {
  static const TPlotCurve none;
  TView3DState s = InitialViewState(plot.Curves.empty() ? none : plot.Curves.front());
  const auto& positions = plot.Settings.View3DPositions;
  // a plot whose view was never stored has no focal-length bar position (the bar starts at 10)
  if (positions[3] < 10) return s;
  const auto& flags = plot.Settings.View3DFlags;
  for (std::size_t a = 0; a < 3; ++a) s.GridPlane[a] = flags[a] != 0;
  s.Lighting = flags[3] != 0;
  s.Perspective = flags[4] != 0;
  // An unknown state falls back to 1, and the bar positions below are clamped, so a damaged record
  // still gives a usable view.
  s.AxesState = flags[5] <= 2 ? flags[5] : 1;
  s.SurfaceGridX = (flags[6] & 1) != 0;
  s.SurfaceGridY = (flags[6] & 2) != 0;
  s.ColorState = flags[7] <= 2 ? flags[7] : 1;
  for (std::size_t a = 0; a < 3; ++a) s.GridPosition[a] = std::clamp(positions[a], -500, 500);
  s.FocalLengthBar = std::clamp(positions[3], 10, 500);
  s.ResolutionBar = std::clamp(positions[4], 0, 100);
  s.ColorBar = std::clamp(positions[5], 0, ColorBarMax);
  // Serves as the fallback when the separately kept focal length is out of range.
  s.FocalLength = FocalLengthOf(s.Perspective, s.FocalLengthBar);
  // a kept focal length is taken when it is one a view can have (0.01 to 100000)
  if (positions[FocalLengthEntry] >= 10 && positions[FocalLengthEntry] <= 100000000)
    s.FocalLength = positions[FocalLengthEntry] / 1000.0;
  return s;
}

void Setup3DView(TPlotRecord& plot) {
  plot.Settings.ContourScale = 0;
  plot.Settings.Frame = TPackedRect{0, 0, static_cast<std::int16_t>(SurfaceViewWidth),
                                    static_cast<std::int16_t>(SurfaceViewHeight)};
  if (plot.Curves.empty()) return;
  // Reading and storing at once replaces header values that InitialViewState rejected with its
  // defaults.
  StoreViewState(InitialViewState(plot.Curves.front()), plot);
}

// ---- Projection and the scene ----

TScenePoint SceneOf(const TView3DState& state, double x, double y, double z) {
  // The surface's z becomes the scene's upward Y and its y runs into negative Z, which keeps the
  // axes right-handed. With scales of 1, (0.5, 1, 0.2) becomes (0.5, 0.2, -1).
  return {x * state.Scale[0], z * state.Scale[2], -y * state.Scale[1]};
}

// Builds a camera at Eye that looks at the origin, with Right, Up and Forward as perpendicular
// unit vectors. The camera must not lie at the origin, since no direction could be derived there.
TProjection MakeProjection(const TView3DState& state, int width, int height) {
  TProjection p;
  p.Eye = {state.Camera[0], state.Camera[1], state.Camera[2]};
  p.Forward = Normalised(TScenePoint{-p.Eye.X, -p.Eye.Y, -p.Eye.Z});
  TScenePoint right = Cross(p.Forward, TScenePoint{0, 1, 0});
  // looking straight down or up: the surface's y axis points up the view
  if (Length(right) < 1E-9) right = Cross(p.Forward, TScenePoint{0, 0, -1});
  p.Right = Normalised(right);
  p.Up = Cross(p.Right, p.Forward);
  p.Perspective = state.Perspective;
  p.PixelsPerUnit = state.FocalLength * FocalPixels;
  p.Width = width;
  p.Height = height;
  return p;
}

// Depth is the distance along the viewing direction, and pixel Y grows downward, hence the minus.
// In perspective, 1000 pixels per unit put a point 0.5 to the right at depth 10 exactly 50 pixels
// from the centre.
std::optional<TProjected> Project(const TProjection& projection, const TScenePoint& p) {
  const TScenePoint d = Minus(p, projection.Eye);
  const double xc = Dot(d, projection.Right), yc = Dot(d, projection.Up), zc = Dot(d, projection.Forward);
  TProjected out;
  out.Depth = zc;
  if (projection.Perspective) {
    // Points at or behind the eye have no image in perspective. Callers drop the whole line or
    // quad that contains one.
    if (zc < 1E-6) return std::nullopt;
    out.X = projection.Width / 2 + projection.PixelsPerUnit * xc / zc;
    out.Y = projection.Height / 2 - projection.PixelsPerUnit * yc / zc;
  } else {
    out.X = projection.Width / 2 + projection.PixelsPerUnit * xc;
    out.Y = projection.Height / 2 - projection.PixelsPerUnit * yc;
  }
  return out;
}

namespace {

// Lines are drawn over the quads they touch: a small pull toward the eye.
constexpr double LineDepthBias = 0.01;

void AddLine(TScene& scene, const TProjection& projection, const TScenePoint& a, const TScenePoint& b, double red,
             double green, double blue, bool thick = false) {
  const auto pa = Project(projection, a), pb = Project(projection, b);
  // The line is not clipped: if one end has no image, nothing of it is drawn.
  if (!pa || !pb) return;
  TScenePrimitive line;
  line.Corners = 2;
  line.Points[0] = *pa;
  line.Points[1] = *pb;
  line.Red = red;
  line.Green = green;
  line.Blue = blue;
  line.Thick = thick;
  line.Depth = (pa->Depth + pb->Depth) / 2 - LineDepthBias;
  scene.Primitives.push_back(line);
}

// A grid plane: 21 lines each way over -1..1, split in pieces so that the depth order holds.
void AddGridPlane(TScene& scene, const TProjection& projection, const TView3DState& state, int axis, double place) {
  // Each piece is sorted by its own mean depth; a full-length line would have a single depth and
  // could not pass behind one part of the surface and in front of another. A plane takes 21 * 20 *
  // 2 = 840 pieces.
  constexpr int Pieces = 20;
  auto point = [&](double u, double v) {
    // u and v run over the plane's two other axes
    switch (axis) {
      case 0: return SceneOf(state, place, u, v);
      case 1: return SceneOf(state, u, place, v);
      default: return SceneOf(state, u, v, place);
    }
  };
  for (int m = 0; m <= 20; ++m) {
    const double t = -1 + m * 0.1;
    for (int k = 0; k < Pieces; ++k) {
      const double s0 = -1 + 2.0 * k / Pieces, s1 = -1 + 2.0 * (k + 1) / Pieces;
      AddLine(scene, projection, point(s0, t), point(s1, t), 0.55, 0.55, 0.55);
      AddLine(scene, projection, point(t, s0), point(t, s1), 0.55, 0.55, 0.55);
    }
  }
}

}  // namespace

TScene BuildScene(const TPlotCurve& curve, const TView3DState& state, int width, int height) {
  TScene scene;
  const TProjection projection = MakeProjection(state, width, height);
  const double step = SamplingStep(state.ResolutionBar);
  const std::vector<double> xs = Samples(state.SampleMin[0], state.SampleMax[0], step);
  const std::vector<double> ys = Samples(state.SampleMin[1], state.SampleMax[1], step);
  scene.SamplesX = static_cast<std::int32_t>(xs.size());
  scene.SamplesY = static_cast<std::int32_t>(ys.size());
  // Without a valid grid the surface is left out, but the grid planes and axes are still built.
  if (ShapeOf(curve)) {
    // the samples: height and colour, their scene points and viewport points
    const std::size_t nx = xs.size(), ny = ys.size();
    std::vector<TSurfaceSample> samples(nx * ny);
    std::vector<TScenePoint> points(nx * ny);
    std::vector<std::optional<TProjected>> projected(nx * ny);
    for (std::size_t a = 0; a < nx; ++a)
      for (std::size_t b = 0; b < ny; ++b) {
        const std::size_t k = a * ny + b;
        // The result can be dereferenced unchecked because ShapeOf has just accepted the same
        // curve.
        samples[k] = *HeightAt(curve, xs[a], ys[b], state.ColorState, state.ColorBar);
        points[k] = SceneOf(state, xs[a], ys[b], samples[k].Z);
        projected[k] = Project(projection, points[k]);
      }
    scene.Primitives.reserve((nx - 1) * (ny - 1) + 4000);
    for (std::size_t a = 0; a + 1 < nx; ++a)
      for (std::size_t b = 0; b + 1 < ny; ++b) {
        // The corners run around the cell, so 0-2 and 1-3 are its diagonals. The normal below and
        // the outline test in PickSurface depend on this order.
        const std::array<std::size_t, 4> corner{a * ny + b, (a + 1) * ny + b, (a + 1) * ny + b + 1, a * ny + b + 1};
        TScenePrimitive quad;
        bool visible = true;
        double red = 0, green = 0, blue = 0, depth = 0;
        for (std::size_t c = 0; c < 4; ++c) {
          if (!projected[corner[c]]) {
            visible = false;
            break;
          }
          quad.Points[c] = *projected[corner[c]];
          depth += quad.Points[c].Depth / 4;
          // Clamped per corner before averaging, since a high colour bar can give red above 1 and
          // blue below 0, which would distort the mean.
          red += Clamp01(samples[corner[c]].Red) / 4;
          green += Clamp01(samples[corner[c]].Green) / 4;
          blue += Clamp01(samples[corner[c]].Blue) / 4;
        }
        if (!visible) continue;
        double shade = 1;
        if (state.Lighting && state.LightingMode >= 2) {
          // an omni light at the camera, lighting both sides
          const TScenePoint n = Normalised(Cross(Minus(points[corner[2]], points[corner[0]]),
                                                 Minus(points[corner[3]], points[corner[1]])));
          const TScenePoint centre{(points[corner[0]].X + points[corner[2]].X) / 2,
                                   (points[corner[0]].Y + points[corner[2]].Y) / 2,
                                   (points[corner[0]].Z + points[corner[2]].Z) / 2};
          // The absolute value lights both faces alike, whichever way the normal points.
          const double diffuse = std::fabs(Dot(n, Normalised(Minus(projection.Eye, centre))));
          // Mode 2 is diffuse only, mode 3 a flat 0.4, and higher modes add ambient light: a
          // diffuse value of 0.5 gives 0.3 + 0.35 = 0.65. Modes below 2 leave the colours
          // unshaded.
          shade = state.LightingMode == 2 ? diffuse : state.LightingMode == 3 ? 0.4 : 0.3 + 0.7 * diffuse;
        }
        quad.Red = red * shade;
        quad.Green = green * shade;
        quad.Blue = blue * shade;
        quad.Depth = depth;
        // The cell's centre is what PickSurface reports for a hit.
        quad.SurfaceX = (xs[a] + xs[a + 1]) / 2;
        quad.SurfaceY = (ys[b] + ys[b + 1]) / 2;
        scene.Primitives.push_back(quad);
      }
    // the surface grid lines: 19 at constant x and/or y, 0.0105 above the surface
    auto surfaceLine = [&](bool constantX, double c) {
      std::optional<TScenePoint> last;
      for (int m = 0; m <= 100; ++m) {
        const double t = -1 + m * 2.0 / 101;
        const double x = constantX ? c : t, y = constantX ? t : c;
        const bool inside = x >= state.SampleMin[0] && x <= state.SampleMax[0] && y >= state.SampleMin[1] &&
                            y <= state.SampleMax[1];
        if (!inside) {
          // Forgetting the last point keeps a line from bridging the part outside the sampling
          // range.
          last.reset();
          continue;
        }
        // Only the height is used here, so the colour arguments have no effect.
        const TScenePoint p = SceneOf(state, x, y, HeightAt(curve, x, y, 1, 0)->Z + 0.0105);
        if (last) AddLine(scene, projection, *last, p, 0, 0, 0);
        last = p;
      }
    };
    for (int m = 1; m <= 19; ++m) {
      const double c = -1 + m * 0.1;
      if (state.SurfaceGridX) surfaceLine(true, c);
      if (state.SurfaceGridY) surfaceLine(false, c);
    }
  }
  // the grid planes, each within its limits
  for (int a = 0; a < 3; ++a) {
    const double place = state.GridPosition[static_cast<std::size_t>(a)] / 500.0;
    if (!state.GridPlane[static_cast<std::size_t>(a)]) continue;
    // The tolerance lets a plane that stands exactly on its limit survive rounding.
    if (place < state.GridMin[static_cast<std::size_t>(a)] - 1E-12 ||
        place > state.GridMax[static_cast<std::size_t>(a)] + 1E-12)
      continue;
    AddGridPlane(scene, projection, state, a, place);
  }
  // the axes with their letters
  if (state.AxesState != 0) {
    const TScenePoint origin = SceneOf(state, 0, 0, 0);
    // The tips reach 1.5, half a unit beyond the surface's edge at 1, and stretch with the axis
    // scales.
    const std::array<TScenePoint, 3> tips{SceneOf(state, 1.5, 0, 0), SceneOf(state, 0, 1.5, 0),
                                          SceneOf(state, 0, 0, 1.5)};
    const std::array<std::array<double, 3>, 3> colours{{{1, 0, 0}, {0, 0.6, 0}, {0, 0, 1}}};
    for (std::size_t a = 0; a < 3; ++a) {
      AddLine(scene, projection, origin, tips[a], colours[a][0], colours[a][1], colours[a][2], true);
      // State 1 adds the letters; other nonzero states draw the axes alone. Letters are kept apart
      // from the sorted primitives.
      if (state.AxesState == 1)
        if (auto at = Project(projection, tips[a])) scene.Letters.push_back({static_cast<char>('X' + a), *at});
    }
  }
  // Farthest first, so that drawing in order lets near primitives cover far ones. The stable sort
  // leaves equal depths in the order they were added.
  std::stable_sort(scene.Primitives.begin(), scene.Primitives.end(),
                   [](const TScenePrimitive& a, const TScenePrimitive& b) { return a.Depth > b.Depth; });
  return scene;
}

// Walks the sorted scene backward, so the first quad containing the point is the nearest one.
// Lines are skipped, and the answer is the centre of the cell, not the exact point.
std::optional<std::array<double, 2>> PickSurface(const TScene& scene, double x, double y) {
  for (auto it = scene.Primitives.rbegin(); it != scene.Primitives.rend(); ++it) {
    if (it->Corners != 4) continue;
    // crossing test over the quad's outline
    bool inside = false;
    for (std::size_t i = 0, j = 3; i < 4; j = i++) {
      const TProjected& a = it->Points[i];
      const TProjected& b = it->Points[j];
      // The first condition holds only when the edge's ends lie on different sides of y, so b.Y -
      // a.Y cannot be zero in the division.
      if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    if (inside) return std::array<double, 2>{it->SurfaceX, it->SurfaceY};
  }
  return std::nullopt;
}

// ---- Grid planes, value boxes and limits ----

TAxisRange AxisRangeOf(const TPlotCurve& curve, int axis) {
  TAxisRange r;
  if (axis == 2) {
    r.A = Element(curve.XValues, 4).value_or(0);
    r.B = Element(curve.YValues, 4).value_or(1);
    return r;
  }
  const std::vector<Extended>& values = axis == 0 ? curve.XValues : curve.YValues;
  r.A = Element(values, 2).value_or(0);
  r.B = Element(values, 3).value_or(1);
  r.Log = (axis == 0 ? curve.XLog : curve.YLog) != 0;
  return r;
}

// On a logarithmic axis A and B are exponents: 0 to 3 at position 0 gives 10 to the 1.5, about
// 31.6. On a linear axis from 0 to 10, position 250 is the fraction 0.75 and gives 7.5.
double GridValue(const TAxisRange& range, std::int32_t position) {
  const double f = (position + 500) / 1000.0;
  const double v = range.A + f * (range.B - range.A);
  return range.Log ? std::pow(10.0, v) : v;
}

std::int32_t GridPositionOf(const TAxisRange& range, double value) {
  const double w = range.Log ? std::log10(value) : value;
  // A zero or negative value on a logarithmic axis has no finite logarithm, and an empty range has
  // no scale; both give the middle position.
  if (!std::isfinite(w) || range.B == range.A) return 0;
  const double p = std::nearbyint((w - range.A) / (range.B - range.A) * 1000) - 500;
  return static_cast<std::int32_t>(std::clamp(p, -500.0, 500.0));
}

std::int32_t GridPositionOfSurface(double s) {
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(s * 500), -500.0, 500.0));
}

// The lower limit is measured from A and the upper from B, so a full sampling of -1 to 1 returns
// both ends exactly. A range of 0 to 10 sampled from -0.5 to 0.5 gives 2.5 and 7.5. On a
// logarithmic axis the limits stay exponents.
std::array<double, 2> LimitsOfSampling(const TAxisRange& range, double smin, double smax) {
  const double w = range.B - range.A;
  return {range.A + (smin + 1) / 2 * w, range.B + (smax - 1) / 2 * w};
}

std::array<double, 2> SamplingOfLimits(const TAxisRange& range, double m, double M) {
  const double w = range.B - range.A;
  // A range without width cannot be inverted, so the full sampling is returned.
  if (w == 0) return {-1, 1};
  return {(m - range.A) * 2 / w - 1, (M - range.B) * 2 / w + 1};
}

namespace {
std::string LimitsCaption(const std::string& lead, const std::string& name, int axis, std::size_t cut,
                          std::size_t whole) {
  // The name is cut before the axis is appended, so a long name cannot push the axis out. The
  // suffix has 9 characters: 47 + 9 = 56 for the scale caption and 46 + 9 = 55 for the grid
  // caption, each leaving 30 for the name.
  std::string text = (lead + name).substr(0, cut) + (axis == 0 ? " (X-axis)" : " (Y-axis)");
  return text.substr(0, whole);
}
}  // namespace

std::string ScaleLimitsCaption(const std::string& name, int axis) {
  return LimitsCaption("Scale limits for ", name, axis, 47, 56);
}

std::string GridLimitsCaption(const std::string& name, int axis) {
  return LimitsCaption("Grid limits for ", name, axis, 46, 55);
}

// Describes where the x and y grid planes cross. The printed x and y are the planes' own values,
// while height and colour come from the nearest node: position 250 with 10 cells gives 7.5 and so
// node 8.
std::optional<std::string> Coordinates3D(const TPlotCurve& curve, std::int32_t xPosition, std::int32_t yPosition) {
  const auto shape = ShapeOf(curve);
  if (!shape) return std::nullopt;
  const double fx = (xPosition + 500) / 1000.0, fy = (yPosition + 500) / 1000.0;
  const double gx = GridValue(AxisRangeOf(curve, 0), xPosition);
  const double gy = GridValue(AxisRangeOf(curve, 1), yPosition);
  const double i = std::nearbyint(fx * shape->Nx), j = std::nearbyint(fy * shape->Ny);
  // Positions beyond -500..500 can round to a node outside the grid, which would read the wrong
  // element.
  if (i < 0 || i > shape->Nx || j < 0 || j > shape->Ny) return std::nullopt;
  const std::size_t k = NodeElement(*shape, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
  const TAxisRange zr = AxisRangeOf(curve, 2);
  const double z = zr.A + (zr.B - zr.A) * static_cast<double>(curve.XValues[k - 1]);
  std::string text = "at " + curve.XName.substr(0, 33) + "=" + Automatic4(gx) + " and " + curve.YName + "=" +
                     Automatic4(gy) + ",   " + curve.ZName + "=" + Automatic4(z);
  // The colour is reported only when it shows another quantity than the height. Its range is
  // element 11 of the two arrays, start in XValues and end in YValues.
  if (curve.ColorName != curve.ZName) {
    const double cmin = Element(curve.XValues, 11).value_or(0), cmax = Element(curve.YValues, 11).value_or(0);
    const double c = cmin + (cmax - cmin) * static_cast<double>(curve.YValues[k - 1]);
    text += " and  " + curve.ColorName + "=" + Automatic4(c);
  }
  return text.substr(0, 255);
}

}  // namespace qor::plots
