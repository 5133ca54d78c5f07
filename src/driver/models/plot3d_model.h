// The 3-D view of a surface plot without windows: the view state (the panel's controls, the camera, the
// height field's scale and sampling), the height and colour of a sample point read from the surface
// curve's grid, the camera's projection (orthogonal or perspective) and its turns around the surface,
// the scene as depth-sorted lit quads and lines, picking a surface point under the pointer, the grid
// planes' value boxes, the scale and grid limits, and the coordinates readout. The window draws the
// scene with QPainter; everything here is tested headless.
//
// Coordinates: the surface spans -1..1 in x, y and height z ("surface coordinates"). The scene places
// it with its height upward: scene = (x * scale x, z * scale z, -y * scale y), the camera looking at
// the scene's origin with the scene's y as up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/plot_records.h"

namespace qor::plots {

// The state of the 3-D view: the panel's controls and the scene they drive.
struct TView3DState {
  // check boxes
  std::array<bool, 3> GridPlane{true, true, true};  // x (the y-z plane), y (x-z), z (x-y)
  bool Lighting = false;
  bool Perspective = false;
  std::int32_t AxesState = 1;   // 0 unchecked, 1 checked (axes and letters), 2 grayed (axes only)
  bool SurfaceGridX = true, SurfaceGridY = true;
  std::int32_t ColorState = 1;  // 0 unchecked (grey), 1 checked (blue to red), 2 grayed (grey shading)
  std::int32_t LightingMode = 4;  // 0 none, 1 emission, 2 diffuse, 3 ambient, 4 ambient and diffuse
  // track bars
  std::array<std::int32_t, 3> GridPosition{0, 0, 0};  // -500..500
  std::int32_t FocalLengthBar = 100;                  // 10..500
  std::int32_t ResolutionBar = 60;                    // 0..100
  std::int32_t ColorBar = 500;                        // 0..1000
  std::array<std::int32_t, 3> ScaleBar{0, 0, 0};      // -10..10
  // the scene
  std::array<double, 3> Camera{3, 4, 8};
  double FocalLength = 10;
  std::array<double, 3> Scale{1, 1, 1};
  std::array<double, 2> SampleMin{-1, -1}, SampleMax{1, 1};  // the height field's sampling in x and y
  std::array<double, 3> GridMin{-1, -1, -1}, GridMax{1, 1, 1};  // each plane's limits along its axis
  friend bool operator==(const TView3DState&, const TView3DState&) = default;
};

inline constexpr std::int32_t ColorBarMax = 1000;
// The entry of the plot's track-bar positions (one of the six the bars leave unused) that keeps the
// focal length in thousandths; 0: none kept, the focal-length bar gives it.
inline constexpr std::size_t FocalLengthEntry = 6;
// The viewer's size in a new surface plot's window (screen pixels).
inline constexpr std::int32_t SurfaceViewWidth = 634, SurfaceViewHeight = 384;

// True when the plot's first curve is a 3-D surface.
bool IsSurfacePlot(const TPlotRecord& plot);

// ---- The surface curve's grid ----

// The height (-1..1) and the colour (red, green, blue in 0..1) of a sample point; nothing when the
// curve has no grid.
struct TSurfaceSample {
  double Z = 0;
  double Red = 0, Green = 0, Blue = 0;
};
std::optional<TSurfaceSample> HeightAt(const TPlotCurve& curve, double x, double y, std::int32_t colorState,
                                       std::int32_t colorBar);

// The node of a grid of n cells nearest to a surface coordinate (-1..1), clamped to 0..n.
std::int32_t NearestNode(double s, std::int32_t n);

// ---- Control values ----

// The height field's scale along an axis for a scale bar position: 10^(position / 10).
double AxisScaleOf(std::int32_t position);
// The sampling step of the height field for the resolution bar: 0.025 - 0.02 * position / 100.
double SamplingStep(std::int32_t resolution);
// The camera's focal length for the focal-length bar: the position in perspective, a tenth of it else.
double FocalLengthOf(bool perspective, std::int32_t position);
// Up and Down: the focal length times 105/100 or 100/105, rounded to the bar's unit of the projection
// (1 in perspective, 0.1 in the orthogonal view, where whole numbers would undo every step).
double ZoomedFocalLength(double focalLength, bool in, bool perspective);
// The focal length after the viewer is resized from (w0, h0) to (w1, h1) (rounded to the bar's unit of
// the projection first).
double ResizedFocalLength(double focalLength, int w0, int h0, int w1, int h1, bool perspective = true);

// The viewer's size and focal length: the picture is drawn about the viewer's centre at a size in
// proportion to the focal length.
struct TViewFrame {
  int Width = 0, Height = 0;
  double FocalLength = 0;
  friend bool operator==(const TViewFrame&, const TViewFrame&) = default;
};
// Where the objects of a plot stand on the viewer: their two corners each.
struct TItemPlaces {
  std::vector<TPackedRect> Objects;
  friend bool operator==(const TItemPlaces&, const TItemPlaces&) = default;
};
TItemPlaces ItemPlacesOf(const TPlotRecord& plot);
// The viewer point that stands on the same point of the picture after the viewer went from one size and
// focal length to another.
std::array<double, 2> PointOnResizedView(double x, double y, const TViewFrame& from, const TViewFrame& to);
// Puts the plot's objects where the picture took the points under them when the viewer went from one
// frame to another (from gives their places on the first frame): a rectangle or an ellipse keeps what
// it framed, a line its two points, and an arrow with one head keeps pointing at its point of the
// surface from where its tail stands (the tail stays with the text item that names it; text items keep
// their place in the window). Places of objects the plot no longer has are ignored.
void PlaceItemsOnResizedView(TPlotRecord& plot, const TItemPlaces& from, const TViewFrame& before,
                             const TViewFrame& after);

// The preset views: "Front", "Side" and "Top".
enum class TPresetView { Front, Side, Top };
std::array<double, 3> PresetCamera(TPresetView view);

// Turns the camera around the surface: pitch (degrees, positive raises the camera) and turn (degrees
// about the upward axis); the distance is kept and the camera never passes over the top.
std::array<double, 3> MoveAroundTarget(const std::array<double, 3>& camera, double pitch, double turn);

// ---- Storing the view with the plot ----

// The state of a new surface plot: every plane shown at the middle, lighting and perspective off, axes
// and colour checked, focal-length bar 100, resolution 50, colour bar 500, and the camera, scale and
// sampling from elements 6 to 10 of the curve.
TView3DState InitialViewState(const TPlotCurve& curve);
// Writes the state into the plot: the flags and bar positions of its settings, and the camera, scale
// and sampling into elements 6 to 10 of the first curve (when it has both arrays).
void StoreViewState(const TView3DState& state, TPlotRecord& plot);
// Reads the state back from the plot (a new surface plot without stored flags gets InitialViewState).
TView3DState RestoreViewState(const TPlotRecord& plot);
// Prepares a freshly built surface plot: no colour scale, the initial state stored, the frame the
// initial viewer size.
void Setup3DView(TPlotRecord& plot);

// ---- Projection and the scene ----

struct TScenePoint {
  double X = 0, Y = 0, Z = 0;
};
// A surface coordinate (x, y, height) in the scene.
TScenePoint SceneOf(const TView3DState& state, double x, double y, double z);

// The camera of a viewport: looks from Camera at the origin.
struct TProjection {
  TScenePoint Eye, Right, Up, Forward;
  bool Perspective = false;
  double PixelsPerUnit = 0;  // orthogonal: pixels per scene unit; perspective: the focal distance in pixels
  double Width = 0, Height = 0;
};
// Pixels per unit of focal length: a focal length of 10 (orthogonal) shows one scene unit as 120 pixels.
inline constexpr double FocalPixels = 12;
TProjection MakeProjection(const TView3DState& state, int width, int height);
// The viewport point of a scene point and its depth (distance along the view); nothing behind the eye.
struct TProjected {
  double X = 0, Y = 0, Depth = 0;
};
std::optional<TProjected> Project(const TProjection& projection, const TScenePoint& p);

// One primitive of the scene: a quad of the surface (4 corners) or a line segment (2), in viewport
// points, with its colour (0..1) and depth; quads keep the surface point of their centre for picking.
struct TScenePrimitive {
  std::int32_t Corners = 4;
  std::array<TProjected, 4> Points{};
  double Red = 0, Green = 0, Blue = 0;
  double Depth = 0;
  double SurfaceX = 0, SurfaceY = 0;  // quads: the centre in surface coordinates
  bool Thick = false;
};
// A letter at the end of an axis.
struct TAxisLetter {
  char Letter = 'X';
  TProjected At;
};
struct TScene {
  std::vector<TScenePrimitive> Primitives;  // far to near
  std::vector<TAxisLetter> Letters;
  std::int32_t SamplesX = 0, SamplesY = 0;  // the height field's sample counts
};
// Builds the scene of the first curve of a surface plot for a viewport: the height field's quads
// (coloured as the colour state asks, shaded by an omni light at the camera while lighting is on), the
// surface grid lines, the grid planes, the axes and their letters; everything sorted far to near.
TScene BuildScene(const TPlotCurve& curve, const TView3DState& state, int width, int height);

// The surface point under a viewport point: the nearest quad that holds it (surface x and y in -1..1).
std::optional<std::array<double, 2>> PickSurface(const TScene& scene, double x, double y);

// ---- Grid planes, value boxes and limits ----

// The axis range of axis 0 (x), 1 (y) or 2 (z) of a surface curve, and whether the axis is logarithmic.
struct TAxisRange {
  double A = 0, B = 1;
  bool Log = false;
};
TAxisRange AxisRangeOf(const TPlotCurve& curve, int axis);
// The value a grid slider position shows: a + f (b - a), f = (p + 500) / 1000; 10^ that on a log axis.
double GridValue(const TAxisRange& range, std::int32_t position);
// The slider position of a typed value (its log10 on a log axis): Round((w - a) / (b - a) * 1000) - 500.
std::int32_t GridPositionOf(const TAxisRange& range, double value);
// A slider position from a surface coordinate (-1..1): Round(s * 500), within -500..500.
std::int32_t GridPositionOfSurface(double s);

// The limits shown for a sampling (or grid) range smin..smax of an axis a..b, and the sampling range
// for the limits m..M entered.
std::array<double, 2> LimitsOfSampling(const TAxisRange& range, double smin, double smax);
std::array<double, 2> SamplingOfLimits(const TAxisRange& range, double m, double M);

// The captions of the limit pop-ups: "Scale limits for " or "Grid limits for " + the axis name, cut,
// + " (X-axis)" or " (Y-axis)", the whole cut.
std::string ScaleLimitsCaption(const std::string& name, int axis);
std::string GridLimitsCaption(const std::string& name, int axis);

// The coordinates readout where the x and y planes cross; nothing when the node lies outside the grid
// or the curve has no grid.
std::optional<std::string> Coordinates3D(const TPlotCurve& curve, std::int32_t xPosition, std::int32_t yPosition);

}  // namespace qor::plots
