// Editing a plot with the mouse and the keys, without a window: hit tests with their selection rules,
// moving the frame and the items, resizing the frame (positions, fonts, arrows and symbols follow),
// new text items, releasing and duplicating plots, and the coordinate readout under the pointer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/plot_records.h"

namespace qor::plots {

// Parts of an object a click can hit (the handle codes 4 to 11 run clockwise from the top-left corner).
enum THitHandle : std::uint8_t {
  HitLineBody = 0,
  HitLineStart = 1,
  HitLineEnd = 2,
  HitRectangleBody = 3,
  HitTopLeft = 4,
  HitTopMiddle = 5,
  HitTopRight = 6,
  HitRightMiddle = 7,
  HitBottomRight = 8,
  HitBottomMiddle = 9,
  HitBottomLeft = 10,
  HitLeftMiddle = 11,
  HitEllipseBody = 12,
  HitPictureBody = 13,
};

TIntRect FrameOf(const TPlotRecord& plot);
void SetFrame(TPlotRecord& plot, const TIntRect& frame);

// Clears every Selected flag of the plot's text items and objects.
void UnselectAll(TPlotRecord& plot);
int SelectedTextCount(const TPlotRecord& plot);
int SelectedObjectCount(const TPlotRecord& plot);

// The rectangle a text item covers (a vertical item's stored bottom above its top is turned round).
TIntRect TextItemArea(const TPlotTextItem& item);
// Text-item hit test at (x, y) in plot coordinates: every item hit is selected (with shift toggled), a
// plain click on an unselected item clears the selection first. Returns the last item hit, -1 none.
int InTextRect(TPlotRecord& plot, std::int32_t x, std::int32_t y, bool shift);

struct TObjectHit {
  int Index = -1;  // -1: no object
  std::uint8_t Handle = 0;
  bool Beep = false;  // a click beside a nearly vertical line
};
// Object hit test topmost first: handles and line ends (a handle hit leaves only that object selected),
// then bodies (a body hit selects as a text item does: toggled with shift, else the only one unless it
// was selected already). Kinds above 3 are never hit.
TObjectHit OnObject(TPlotRecord& plot, std::int32_t x, std::int32_t y, bool shift);

// Moves the frame, every text item and every object by (dx, dy).
void MovePlot(TPlotRecord& plot, std::int32_t dx, std::int32_t dy);
// Moves the selected text items and objects by (dx, dy); an item pushed to a negative left or top is
// shifted back to 0 with its size kept.
void DragSelection(TPlotRecord& plot, std::int32_t dx, std::int32_t dy);
// Moves one handle of an object to (px, py); with shift a line snaps to horizontal, vertical or 45
// degrees and a rectangle keeps the proportions of its bounds at the start of the step. Bodies are
// moved with DragSelection.
void DragObjectHandle(TObjectItem& object, std::uint8_t handle, std::int32_t px, std::int32_t py, bool shift);
// The frame's bottom-right corner goes to (right, bottom); text items, objects, label and item font sizes
// (unless keepFonts), arrow sizes and symbol sizes follow. A text item pushed left of 0 moves the whole
// plot right by that amount.
void ResizeFrame(TPlotRecord& plot, std::int32_t right, std::int32_t bottom, bool keepFonts);

// A new text item at the default place of the plot (centred 25 pixels left of the frame's middle, 15
// below its top; (25, 50) when the plot has no curve), measured at the next drawing.
TPlotTextItem& NewText(TPlotRecord& plot, const std::string& text, std::uint8_t orientation, std::int16_t legendCurve,
                       std::int16_t font, std::int16_t size, std::int16_t style, std::int16_t color, std::uint8_t opaque);

// ---- Alignment ----
// Choices of each direction: 0 no change, 1 left sides / tops, 2 right sides / bottoms, 3 centres,
// 4 space equally.
enum TAlignChoice : int { AlignNoChange = 0, AlignLow = 1, AlignHigh = 2, AlignCentre = 3, AlignSpaceEqually = 4 };
// Aligns the selected text items and objects on a reference item (item `reference` of the objects when
// referenceKind is 2, else of the text items). Locked objects keep their place except when spaced
// equally; spacing equally needs three or more selected items. Rectangles and ellipses come out with
// their corners in order; lines keep the order of their ends. False (nothing moved) when the
// reference does not exist.
bool DoAlign(TPlotRecord& plot, int referenceKind, int reference, int horizontal, int vertical);

// ---- New lines, rectangles and ellipses ----
// The object a new line (kind 0), rectangle (1) or ellipse (2) starts from: a copy of the newest object
// of that kind, else the defaults of the kind (black, normal line, arrow size 3 for lines, square
// corners for rectangles).
TObjectItem NewObjectLike(const TPlotRecord& plot, std::uint8_t kind);
// The end of a new line drawn with shift held from (sx, sy) to the pointer (x, y): horizontal,
// vertical or at 45 degrees, whichever the pointer lies nearest.
void ConstrainLineEnd(std::int32_t sx, std::int32_t sy, std::int32_t& x, std::int32_t& y);
// The corner of a new rectangle or ellipse drawn with shift held: a square.
void ConstrainSquare(std::int32_t sx, std::int32_t sy, std::int32_t& x, std::int32_t& y);

// Releases plot n (1-based) of the list; false (nothing done) when n is out of range.
bool DisposePlot(std::vector<TPlotRecord>& plots, int n);
// A copy of a plot with the caption "Copy of " + the caption (cut to 80 characters), nothing selected.
TPlotRecord DuplicatePlot(const TPlotRecord& plot);

// ---- Coordinate readout ----
struct TReadoutSlot {
  bool Linear = true;
  Extended PerPixel = 0;
  Extended Origin = 0;
  TNumberFormat Format;
};
// The format of a readout value: fixed with Trunc(n - ln|v| / 2.3025) decimals when that lies in 0..n,
// else exponential with n - 1 digits (also for |v| <= 1E-4).
TNumberFormat ChooseReadoutFormat(int n, Extended v);
// Slot of axis 1 (x) or 2 (y) of a curve on the frame.
TReadoutSlot SetupReadoutAxis(const TPlotCurve& curve, int axis, const TIntRect& frame);
// The value of a slot at a pixel offset from the frame's left (x) or bottom (y) edge.
Extended ReadoutValue(const TReadoutSlot& slot, std::int32_t offset);
// The value at (x, y) of the X-Y-Z grid of a contour curve: the plane through the nearest node and its
// neighbours on the point's side. NoValue off the grid or when the curve holds no readable grid.
Extended ContourValueAt(const TPlotCurve& curve, Extended x, Extended y);
// The label ("T=") and units text (" " + units) of axis 1 (x) or 2 (y) of a property plot of the given
// code; false (label and units left alone) for codes without their own labels.
bool PropertyAxisLabel(std::int32_t code, int axis, std::string& label, std::string& units);
// The caption text of the readout at (x, y) in plot coordinates (clamped to the frame): the axis values,
// the interpolated Z of a contour plot, the state under the point of a property plot. Empty when the plot
// has no curve or a contour plot has no value at the point.
std::string CursorReadoutText(const TPlotRecord& plot, std::int32_t x, std::int32_t y);

}  // namespace qor::plots
