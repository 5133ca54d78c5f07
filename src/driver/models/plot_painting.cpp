/*
 * Paints a plot record onto a canvas and returns the rectangle that the drawing took up. Each of
 * the three drawing entry functions builds a fresh pass object, whose shared state is the frame,
 * the growing extent, the current pen, the dash phase and the places of the tick labels drawn so
 * far. A full pass fills the background, then goes through the curves in order, drawing scales,
 * lines, error bars, symbols and frame, and ends with the drawing objects and text items on top.
 * That order matters, because what comes later covers what came before, and scales already drawn
 * decide which later ones are left out. Text items are written back to while they are drawn, so
 * the plot is not constant here.
 */
#include "driver/models/plot_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "core/problem_model.h"
#include "driver/models/plot_contour.h"
#include "driver/models/plot_spline.h"

namespace qor::plots {

namespace {

constexpr TRgb White{255, 255, 255};
constexpr TRgb Black{0, 0, 0};
constexpr TRgb ButtonFace{240, 240, 240};

TRgb ColorOf(std::int32_t index) { return RGBColorOfIndex(index); }

// Takes one point at a time, so a box is included by two calls with opposite corners.
void Grow(TIntRect& r, std::int32_t x, std::int32_t y) {
  r.Left = std::min(r.Left, x);
  r.Right = std::max(r.Right, x);
  r.Top = std::min(r.Top, y);
  r.Bottom = std::max(r.Bottom, y);
}

// One drawing pass over a plot.
class TPlotPass {
 public:
  // The canvas, plot and options are held by reference and must outlive the pass. The extent
  // starts as the frame, so a plot without labels or objects still reports its frame.
  TPlotPass(TCanvas& t, TPlotRecord& plot, const TPlotDrawOptions& o) : t_(t), plot_(plot), o_(o) {
    const TPackedRect& f = plot.Settings.Frame;
    left_ = f.Left;
    top_ = f.Top;
    right_ = f.Right;
    bottom_ = f.Bottom;
    extent_ = TIntRect{left_, top_, right_, bottom_};
    // Curves are held back for drawing over a diagram only if the first curve has a negative
    // TableKind and some other curve has one of zero or more. With the user's curves alone the
    // normal order stays.
    if (plot.Settings.PropertySubstance > 0 && !plot.Curves.empty() && plot.Curves.front().TableKind < 0)
      userOverChart_ = std::any_of(plot.Curves.begin(), plot.Curves.end(), [](const TPlotCurve& c) { return c.TableKind >= 0; });
  }

  TIntRect Run();
  // Only the drawing objects and the text items (over a picture drawn by other means).
  TIntRect Overlay() {
    DrawObjects();
    DrawTextItems();
    return extent_;
  }

 private:
  std::int32_t Scaled(Extended v) const { return RoundHalfEven(v * o_.DrawScale); }
  // The colour of curves and text: black while drawn without colour.
  TRgb Ink(TRgb color) const { return o_.Grey ? Black : color; }
  // Besides setting the canvas pen this remembers it: DashedLines draws with a solid pen and
  // restores from these fields, and DrawCurve asks pen_ whether the line is plain. A direct SetPen
  // on the canvas leaves the fields unchanged.
  void Pen(std::int32_t code, TRgb color) {
    const TPlotPen p = PlotPen(code, o_.DrawScale);
    pen_ = p;
    penColor_ = color;
    t_.SetPen(p.Style, p.Width, color);
  }
  std::int32_t Px(const TPlotCurve& c, Extended v) const { return ValueToPixel(XScaleOf(c), left_, right_ - left_, v); }
  // The origin is the frame's bottom and the length is negative, so larger values land on smaller
  // y pixels.
  std::int32_t Py(const TPlotCurve& c, Extended v) const { return ValueToPixel(YScaleOf(c), bottom_, top_ - bottom_, v); }

  void HorizontalScale(const TPlotCurve& c, bool upperUsed);
  void VerticalScale(const TPlotCurve& c, bool first, bool mirror);
  void MinorTicks(std::int32_t a, std::int32_t b, std::int32_t count, bool log, bool horizontal, bool fromLow,
                  bool fromHigh);
  void GridLine(bool vertical, std::int32_t at);
  void TickLabel(std::int32_t index, std::int32_t x, std::int32_t y, const std::string& text);
  // Whether a tick label of one scale would cover a label drawn by another scale (the scales meet at
  // the frame's corners). The box spans the label's figures, not the blank of the line above and
  // below them. A label that would is left out; else its box is kept.
  bool CoversOtherScale(std::int32_t index, const TIntRect& box);
  // A tick label starts inside the window, below the tab row (whatever the frame's place).
  void KeepInWindow(std::int32_t& left, std::int32_t& top) const;
  // The height of a tick label of the label group.
  std::int32_t LabelHeight(std::int32_t index);
  void DrawCurve(const TPlotCurve& c);
  void DrawBands(const TPlotCurve& c);
  // Lines through the points in the dashes of the current pen, the dash phase carried from one segment
  // to the next.
  void DashedLines(const std::vector<TPoint>& points);
  void DashedSegment(TPoint a, TPoint b);
  void DrawErrorBars(const TPlotCurve& c);
  void DrawSymbols(const TPlotCurve& c);
  void FrameAndZeroLines(const TPlotCurve& c);
  void DrawObjects();
  // All text items (0), only the labels of a property diagram's lines (1) or all but those (2).
  void DrawTextItems(int which = 0);
  bool IsChartLabel(const TPlotTextItem& item) const;
  // A curve of the user's drawn over a property diagram (after the diagram's line labels).
  bool OverChart(const TPlotCurve& c) const { return userOverChart_ && c.TableKind >= 0; }

 public:
  // One text item: its variable's text, the opaque background, the text, the legend sample and the frame.
  void DrawTextItem(TPlotTextItem& item);

 private:

  TCanvas& t_;
  TPlotRecord& plot_;
  // Only a reference, so options must not be a temporary that ends before the pass does.
  const TPlotDrawOptions& o_;
  std::int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  TIntRect extent_{};
  // What the scales of earlier curves have used up: the upper scale, the right scale, and the
  // ticks on the right edge once horizontal grid lines have been drawn.
  bool x2Drawn_ = false, y2Drawn_ = false, mirrorYSuppressed_ = false;
  // The start value lies far from any label, so the first label of a scale passes the distance
  // test.
  std::int32_t lastYLabel_ = -1000;
  // Right end of the last label drawn on the current horizontal scale; 0 means there is none yet.
  std::int32_t lastXLabelEnd_ = 0;
  // The boxes of the tick labels drawn so far, with their scale's label index.
  std::vector<std::pair<std::int32_t, TIntRect>> tickLabelBoxes_;
  TPlotPen pen_;
  TRgb penColor_;
  // The dash phase carried from one segment to the next of the same line.
  Extended carried_ = 0;
  // Tells what carried_ measures: the rest of an unfinished dash when true, the rest of an
  // unfinished gap when false.
  bool penDown_ = true;
  // A property diagram with curves of the user's over it.
  bool userOverChart_ = false;
};

TIntRect TPlotPass::Run() {
  const TPlotSettings& s = plot_.Settings;
  // A printed page gets no window background. On screen the fill reaches at least 80 pixels right
  // of the frame and 100 below it: with the frame's right at 600 and a window width of 500, it
  // goes to 680.
  if (!o_.Printing)
    t_.FillRect(TIntRect{0, 0, std::max<std::int32_t>(s.WindowWidth, right_ + 80),
                         std::max<std::int32_t>(s.WindowHeight, bottom_ + 100)},
                s.WhiteWindow != 0 || o_.Grey ? White : ButtonFace);
  // Stored before the early returns below, so the caller gets the bare frame even when no scale is
  // drawn. It is overwritten once the scales are done.
  if (o_.ScalesExtent != nullptr) *o_.ScalesExtent = extent_;
  if (plot_.Curves.empty()) return extent_;
  // A surface is drawn by the 3-D view: flat, its plot has no frame, scales or grid to show, only its
  // drawing objects and text items (its legend of the axes' ranges).
  if (plot_.Curves.front().Kind == 6) {
    DrawObjects();
    DrawTextItems();
    return extent_;
  }
  t_.FillRect(TIntRect{left_, top_, right_, bottom_}, White);
  bool upperUsed = false, rightUsed = false;
  for (const TPlotCurve& c : plot_.Curves) {
    upperUsed = upperUsed || c.XAxis == 2;
    // The first curve is left out by comparing addresses, since VerticalScale puts its scale on
    // the left whatever its YAxis says. The loop must therefore go over references, not copies.
    rightUsed = rightUsed || (&c != &plot_.Curves.front() && c.YAxis == 2);
  }
  bool seenUpper = false;
  for (std::size_t i = 0; i < plot_.Curves.size(); ++i) {
    const TPlotCurve& c = plot_.Curves[i];
    lastYLabel_ = -1000;
    // The first curve always brings a horizontal scale, on its own axis. One more is drawn for the
    // first later curve on the upper axis, provided the upper scale is not there already.
    if (i == 0 || (c.XAxis == 2 && !x2Drawn_ && !seenUpper)) {
      HorizontalScale(c, upperUsed);
      if (c.XAxis == 2) seenUpper = true;
    }
    // Ticks are mirrored on the right edge only when no later curve needs that edge for its own
    // scale.
    VerticalScale(c, i == 0, !rightUsed);
    if (!OverChart(c)) {
      DrawCurve(c);
      DrawErrorBars(c);
      DrawSymbols(c);
    }
    // Drawn after the curve, so the frame lies over line ends and symbols that touch the edge.
    FrameAndZeroLines(c);
    if (c.XAxis == 2) x2Drawn_ = true;
  }
  // So far the extent has grown by the scales only.
  if (o_.ScalesExtent != nullptr) *o_.ScalesExtent = extent_;
  DrawObjects();
  if (userOverChart_) {
    // The labels of a property diagram's own lines go under the user's curves and state markers drawn
    // over the diagram; every other text item over them.
    DrawTextItems(1);
    for (const TPlotCurve& c : plot_.Curves)
      if (OverChart(c)) {
        DrawCurve(c);
        DrawErrorBars(c);
        DrawSymbols(c);
      }
    DrawTextItems(2);
  } else {
    DrawTextItems();
  }
  return extent_;
}

// The length test leaves room for at least one character between the two blanks. DrawTextItems
// splits the list by this test alone, so each item falls in exactly one of its parts 1 and 2.
bool TPlotPass::IsChartLabel(const TPlotTextItem& item) const {
  // the value labels the property diagram gave its lines: " value units " in 9 points of font 1
  return item.TitleOf == 0 && item.Font == 1 && item.Size == 9 && item.LegendCurve == 0 && item.Text.size() >= 3 &&
         item.Text.front() == ' ' && item.Text.back() == ' ';
}

// A line on the frame's edge or outside it is not drawn, as the frame itself runs there. The axis
// pen is set again at the end, so callers can go on drawing ticks.
void TPlotPass::GridLine(bool vertical, std::int32_t at) {
  const TPlotSettings& s = plot_.Settings;
  Pen(s.GridStyle == 1 ? 16 : 15, Ink(ColorOf(s.GridColor)));
  if (vertical && at > left_ && at < right_) t_.Line(at, top_, at, bottom_ - 1);
  if (!vertical && at > top_ && at < bottom_) t_.Line(right_ - 1, at, left_ + 1, at);
  Pen(1, Ink(ColorOf(s.AxisColor)));
}

// Divides the stretch between two major ticks, a and b. The sign of count chooses the form:
// positive gives short ticks, negative gives grid lines. A log scale gets neither. A negative
// MinorTickSize turns the ticks outward, since the length is then subtracted the other way.
void TPlotPass::MinorTicks(std::int32_t a, std::int32_t b, std::int32_t count, bool log, bool horizontal, bool fromLow,
                           bool fromHigh) {
  if (count == 0 || log) return;
  const std::int32_t n = std::abs(count);
  const std::int32_t length = Scaled(plot_.Settings.MinorTickSize);
  for (std::int32_t i = 1; i <= n; ++i) {
    // Multiplying before dividing keeps the rounding from adding up. With a = 100, b = 200 and
    // count 4 the ticks fall on 120, 140, 160 and 180; b may also be the smaller, as it is on a
    // vertical scale.
    const std::int32_t p = a + i * (b - a) / (n + 1);
    if (horizontal ? (p <= left_ || p >= right_) : (p <= top_ || p >= bottom_)) continue;
    if (count < 0) {
      // Ticks along a horizontal scale become vertical lines, so the flag passes straight through
      // as the vertical one.
      GridLine(horizontal, p);
      continue;
    }
    Pen(1, Ink(ColorOf(plot_.Settings.AxisColor)));
    if (horizontal) {
      if (fromLow) t_.Line(p, bottom_, p, bottom_ - length);
      if (fromHigh) t_.Line(p, top_, p, top_ + length);
    } else {
      if (fromLow) t_.Line(left_, p, left_ + length, p);
      if (fromHigh) t_.Line(right_, p, right_ - length, p);
    }
  }
}

// Index 0 is the upper scale, 1 the lower, 2 the left and 3 the right. For 0 and 1 the point is
// the middle of the text's bottom edge; for 2 it is the middle of its right edge, for 3 the middle
// of its left edge.
void TPlotPass::TickLabel(std::int32_t index, std::int32_t x, std::int32_t y, const std::string& text) {
  const TPlotSettings& s = plot_.Settings;
  const auto i = static_cast<std::size_t>(index);
  TPlotFont font{s.LabelFont[i], s.LabelSize[i], s.LabelStyle[i], 0};
  const TRgb color = Ink(ColorOf(s.LabelColor[i]));
  t_.SetFont(font);
  const bool horizontal = index <= 1;
  TPowerLabel power;
  if (!SplitPowerLabel(text, power)) {
    const std::int32_t w = t_.TextWidth(text), h = t_.TextHeight(text);
    std::int32_t ax = x, ay = y - h / 2;
    if (horizontal) {
      ax = x - w / 2;
      ay = y - h;
      // a label that would run into the one before it is left out
      if (lastXLabelEnd_ > 0 && ax < lastXLabelEnd_ + Scaled(2) && !o_.CopyDrawing) return;
    } else if (index == 2) {
      ax = x - w;
    }
    // Moved into the window before the overlap test, so the box that is tested and kept is the one
    // really drawn.
    KeepInWindow(ax, ay);
    // With a height of 20 and a top of 100 the box runs from 104 to 116. A label refused here
    // leaves lastXLabelEnd_ alone, so it takes no room from the next one.
    if (CoversOtherScale(index, TIntRect{ax, ay + h / 5, ax + w, ay + h * 4 / 5})) return;
    if (horizontal) lastXLabelEnd_ = ax + w;
    t_.Text(ax, ay, text, color);
    Grow(extent_, ax, ay);
    Grow(extent_, ax + w, ay + h);
    return;
  }
  // Mantissa, a small "x", "10" and the raised exponent.
  const std::int32_t tenHeight = t_.TextHeight("10");
  const std::int32_t tenWidth = t_.TextWidth("10");
  const std::int32_t mantissaWidth = t_.TextWidth(power.Mantissa);
  TPlotFont small = font;
  // A label font of size 9 gives 7 for the small parts, and one of size 18 gives 12.
  small.Size = font.Size < 16 ? font.Size - 2 : font.Size * 2 / 3;
  t_.SetFont(small);
  const std::int32_t timesWidth = power.Times ? t_.TextWidth("x") : 0;
  const std::int32_t exponentWidth = t_.TextWidth(power.Exponent);
  // The parts are measured in two fonts, and the whole width must be known before the label can be
  // centred or set flush right. The font is switched again for each part when drawing.
  const std::int32_t total = mantissaWidth + timesWidth + tenWidth + exponentWidth;
  std::int32_t ax = x;
  std::int32_t base = y - tenHeight / 2;
  if (horizontal) {
    ax = x - total / 2;
    base = y - tenHeight;
    // A power label needs more air than a plain one, half its own width. After a label ending at
    // 100, one 40 wide has to start at 120 or later.
    if (lastXLabelEnd_ > 0 && ax < lastXLabelEnd_ + total / 2 && !o_.CopyDrawing) return;
  } else if (index == 2) {
    ax = x - total;
  }
  // the raised exponent reaches above the line of "10"
  std::int32_t raised = base - tenHeight * 3 / 8 + Scaled(1);
  std::int32_t shift = 0;
  {
    // The higher of the two lines decides how far the label moves down, and both move by the same
    // amount so the exponent keeps its place. With base 30, a raised line at 25 and the tab row
    // ending at 28, the shift is 3 and they become 33 and 28.
    std::int32_t top = std::min(base, raised), left = ax;
    KeepInWindow(left, top);
    shift = top - std::min(base, raised);
    ax = left;
  }
  base += shift;
  raised += shift;
  if (CoversOtherScale(index, TIntRect{ax, std::min(base + tenHeight / 5, raised + tenHeight / 8), ax + total,
                                       base + tenHeight * 4 / 5}))
    return;
  if (horizontal) lastXLabelEnd_ = ax + total;
  Grow(extent_, ax, std::min(base, raised));
  Grow(extent_, ax + total, base + tenHeight);
  t_.SetFont(font);
  if (!power.Mantissa.empty()) t_.Text(ax, base, power.Mantissa, color);
  ax += mantissaWidth;
  t_.SetFont(small);
  if (power.Times) t_.Text(ax, base + tenHeight / 10, "x", color);
  ax += timesWidth;
  t_.SetFont(font);
  t_.Text(ax, base, "10", color);
  ax += tenWidth;
  t_.SetFont(small);
  t_.Text(ax, raised, power.Exponent, color);
}

// A false answer also stores the box, so call it once for each label and draw the label
// afterwards. Boxes that merely touch do not count as overlapping, and labels of the same index
// are not compared: their spacing is kept by the last-label fields.
bool TPlotPass::CoversOtherScale(std::int32_t index, const TIntRect& box) {
  for (const auto& [other, placed] : tickLabelBoxes_)
    if (other != index && box.Left < placed.Right && placed.Left < box.Right && box.Top < placed.Bottom &&
        placed.Top < box.Bottom)
      return true;
  tickLabelBoxes_.emplace_back(index, box);
  return false;
}

void TPlotPass::KeepInWindow(std::int32_t& left, std::int32_t& top) const {
  left = std::max(left, 0);
  top = std::max(top, o_.TabRowBottom);
}

// Leaves this label font set on the canvas; TickLabel sets its own again before drawing.
std::int32_t TPlotPass::LabelHeight(std::int32_t index) {
  const TPlotSettings& s = plot_.Settings;
  const auto i = static_cast<std::size_t>(index);
  t_.SetFont(TPlotFont{s.LabelFont[i], s.LabelSize[i], s.LabelStyle[i], 0});
  return t_.TextHeight("10");
}

// Draws labels, major ticks, grid lines and minor ticks in one walk over the axis. With upperUsed
// false the lower scale also puts its ticks on the top edge.
void TPlotPass::HorizontalScale(const TPlotCurve& c, bool upperUsed) {
  const TPlotSettings& s = plot_.Settings;
  const bool upper = c.XAxis == 2;
  const std::int32_t index = upper ? 0 : 1;
  t_.SetFont(TPlotFont{s.LabelFont[static_cast<std::size_t>(index)], s.LabelSize[static_cast<std::size_t>(index)], 0, 0});
  // This height sets the distance between labels and frame. A text height of 15 gives 18, so a
  // lower label has its bottom edge at 18 * 8 / 7 = 20 pixels below the frame.
  std::int32_t h = RoundHalfEven(1.2L * t_.TextHeight("TEST"));
  // Negative tick sizes point outward, so the labels have to move away by part of the tick's
  // length.
  if (s.MajorTickSize < 0) h += std::abs(Scaled(s.MajorTickSize / 2.0L));
  const std::int32_t length = Scaled(s.MajorTickSize);
  const TAxisScale scale = XScaleOf(c);
  std::int32_t previous = left_;
  bool first = true;
  // Each horizontal scale spaces its own labels, so the end of the last label of another scale
  // must not count.
  lastXLabelEnd_ = 0;
  Pen(1, Ink(ColorOf(s.AxisColor)));
  for (const TTick& tick : AxisTicks(scale, left_, right_ - left_)) {
    const std::int32_t p = tick.Pixel;
    const bool inside = p >= left_ && p <= right_;
    if (tick.Labelled && inside) {
      if (upper)
        TickLabel(0, p, top_ + Scaled(s.LabelOffset[0]) - h * 2 / 7, tick.Label);
      else
        TickLabel(1, p, bottom_ + h * 8 / 7, tick.Label);
    }
    Pen(1, Ink(ColorOf(s.AxisColor)));
    // Grid lines take the place of inward ticks. Outward ticks stay, since the grid does not reach
    // outside the frame.
    if (!(c.XGrid != 0 && s.MajorTickSize >= 0) && inside) {
      if (!upper) {
        t_.Line(p, bottom_, p, bottom_ - length);
        if (!upperUsed) t_.Line(p, top_, p, top_ + length);
      } else {
        t_.Line(p, top_, p, top_ + length);
      }
    }
    if (c.XGrid != 0) GridLine(true, p);
    // The first tick has no interval before it and only sets the starting point. A tick outside
    // the frame gets no label or line but still counts as the previous one, so minor ticks of a
    // partly visible interval appear.
    if (first && !scale.Log) previous = p;
    else MinorTicks(previous, p, c.XMinorTicks, scale.Log, true, !upper, upper || !upperUsed);
    previous = p;
    first = false;
  }
}

void TPlotPass::VerticalScale(const TPlotCurve& c, bool first, bool mirror) {
  const TPlotSettings& s = plot_.Settings;
  const bool rightScale = c.YAxis == 2 && !first;
  // The first curve makes the left scale, and the first later curve on axis 2 makes the right one.
  // Any other curve adds no vertical scale.
  if (!first && !(rightScale && !y2Drawn_)) return;
  const std::int32_t length = Scaled(s.MajorTickSize);
  std::int32_t labelX = rightScale ? right_ + Scaled(3) : left_ - Scaled(1);
  if (s.MajorTickSize < 0) labelX += (rightScale ? 1 : -1) * std::abs(length);
  const TAxisScale scale = YScaleOf(c);
  std::int32_t previous = bottom_;
  bool firstTick = true;
  // Labels closer than a label's height would overlap: such a label is left out. A label that would
  // rise above the tab row is drawn lower, and counts where it is drawn.
  const std::int32_t labelHeight = LabelHeight(rightScale ? 3 : 2);
  // Distances are compared between the places where labels end up after KeepInWindow. Without
  // this, two labels both pushed below the tab row would seem apart but be drawn on top of each
  // other.
  const auto centre = [&](std::int32_t y) { return std::max(y, o_.TabRowBottom + labelHeight / 2); };
  for (const TTick& tick : AxisTicks(scale, bottom_, top_ - bottom_)) {
    const std::int32_t p = tick.Pixel;
    if (!(bottom_ >= p && p >= top_)) continue;
    if (tick.Labelled) {
      const std::int32_t y = RoundHalfEven(p - o_.DrawScale);
      const std::int32_t apart = std::abs(centre(y) - lastYLabel_);
      // Left labels need 11 pixels or a label's height between centres, whichever is more; right
      // labels need at least 20. CopyDrawing lifts the distance rule for the right scale only.
      if (!rightScale && apart >= std::max(11, labelHeight)) {
        TickLabel(2, labelX, y, tick.Label);
        lastYLabel_ = centre(y);
      } else if (rightScale && (apart >= std::max(20, labelHeight) || o_.CopyDrawing)) {
        TickLabel(3, labelX + Scaled(s.LabelOffset[3]), y, tick.Label);
        lastYLabel_ = centre(y);
      }
    }
    Pen(1, Ink(ColorOf(s.AxisColor)));
    const bool gridded = c.YGrid != 0 && s.MajorTickSize >= 0;
    if (!rightScale && !gridded) t_.Line(left_, p, left_ + length, p);
    if (((!rightScale && mirror) || rightScale) && c.YGrid == 0 && !mirrorYSuppressed_) t_.Line(right_, p, right_ - length, p);
    if (c.YGrid != 0) GridLine(false, p);
    if (firstTick && !scale.Log) previous = p;
    else MinorTicks(previous, p, c.YMinorTicks, scale.Log, false, !rightScale, rightScale || mirror);
    previous = p;
    firstTick = false;
  }
  // Once horizontal grid lines exist they reach the right edge, so scales drawn after this put no
  // major ticks there.
  if (c.YGrid != 0) mirrorYSuppressed_ = true;
  if (rightScale) y2Drawn_ = true;
}

// Needs a preceding Pen call for width, colour and style. The caller also resets carried_ and
// penDown_ when a new line begins, or it would start in the phase of the line before.
void TPlotPass::DashedLines(const std::vector<TPoint>& points) {
  // The dashes are drawn with a solid pen; the pen of the line kind is set again afterwards.
  t_.SetPen(TPenStyle::Solid, pen_.Width, penColor_);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) DashedSegment(points[i], points[i + 1]);
  t_.SetPen(pen_.Style, pen_.Width, penColor_);
}

// Works along the segment in pixels. At scale 1 a dashed line has dashes of 12 and gaps of 4: on a
// fresh segment of length 20 it draws 0 to 12 and 16 to 20, and carries 8 of the second dash. A
// next segment of length 30 then draws 0 to 8, 12 to 24 and 28 to 30, carrying 10.
void TPlotPass::DashedSegment(TPoint a, TPoint b) {
  const bool dotted = pen_.Style == TPenStyle::Dotted;
  const Extended dash = Scaled(dotted ? 5 : 12), gap = Scaled(dotted ? 3 : 4);
  const Extended dx = b.X - a.X, dy = b.Y - a.Y;
  const Extended length = std::sqrt(dx * dx + dy * dy);
  // Repeated points have no direction to divide by; the dash phase passes over them unchanged.
  if (length <= 0) return;
  const Extended ux = dx / length, uy = dy / length;
  auto at = [&](Extended s) { return TPoint{a.X + RoundHalfEven(ux * s), a.Y + RoundHalfEven(uy * s)}; };
  Extended pos = 0;
  if (carried_ > 1E-6L) {
    // The whole segment lies within the dash or gap begun earlier, so it is drawn entirely or not
    // at all, and the rest goes on to the next segment.
    if (carried_ > length) {
      if (penDown_) t_.Line(a.X, a.Y, b.X, b.Y);
      carried_ -= length;
      return;
    }
    if (penDown_) {
      const TPoint e = at(carried_);
      t_.Line(a.X, a.Y, e.X, e.Y);
    }
    // A finished dash is followed by its gap, whereas a carried gap simply ends here. If the
    // position lies beyond the segment, what remains is gap.
    pos = carried_ + (penDown_ ? gap : 0);
    if (pos >= length) {
      carried_ = pos - length;
      penDown_ = false;
      return;
    }
  }
  carried_ = 0;
  // Each round moves on by a dash and a gap, so the loop ends only if the draw scale leaves at
  // least one of them above zero after rounding.
  while (pos < length) {
    const Extended end = pos + dash;
    const TPoint s = at(pos), e = at(std::min(end, length));
    t_.Line(s.X, s.Y, e.X, e.Y);
    if (end >= length) {
      carried_ = end - length;
      penDown_ = true;
      break;
    }
    pos = end + gap;
    if (pos >= length) {
      carried_ = pos - length;
      penDown_ = false;
      break;
    }
  }
}

void TPlotPass::DrawBands(const TPlotCurve& c) {
  const TIntRect frame{left_, top_, right_, bottom_};
  TContourGrid grid;
  std::string reason;
  if (!ReadContourGrid(c, grid, reason)) {
    // Said in the frame rather than left blank: the curve's arrays do not hold a drawable grid.
    t_.SetFont(TPlotFont{});
    t_.Text(left_ + Scaled(5), top_ + Scaled(5), "Colour bands of curve " + std::to_string(c.CurveNumber) +
                                                   " not drawn: " + reason + ".", Black);
    return;
  }
  DrawContourBands(t_, grid, XScaleOf(c), YScaleOf(c), frame, o_.Grey);
  if (plot_.Settings.ContourScale != 0) {
    const TPlotSettings& s = plot_.Settings;
    // The colour scale takes the label font and colour of the left axis, group 2.
    DrawContourScale(t_, grid, frame, o_.DrawScale, o_.Grey, TPlotFont{s.LabelFont[2], s.LabelSize[2], s.LabelStyle[2], 0},
                     Ink(ColorOf(s.LabelColor[2])), extent_);
  }
}

void TPlotPass::DrawCurve(const TPlotCurve& c) {
  if (c.LineCode == 0 || c.Kind == 6) return;
  if (c.Kind == 5) {
    DrawBands(c);
    return;
  }
  // The point count is limited by the shorter array as well, so indexing stays in range. A
  // negative PointCount is raised to 0 first; cast as it is, it would become a huge number.
  const std::size_t n = std::min({c.XValues.size(), c.YValues.size(), static_cast<std::size_t>(std::max<std::int16_t>(c.PointCount, 0))});
  if (n == 0) return;
  const TIntRect frame{left_, top_, right_, bottom_};
  t_.SetClip(&frame);
  Pen(c.LineCode, Ink(ColorOf(c.Color)));
  carried_ = 0;
  penDown_ = true;
  std::vector<TPoint> points;
  // Points are taken in pairs, each a separate segment: five points draw 0 to 1 and 2 to 3, and
  // the last is left over. The points list stays empty, so nothing more is drawn below.
  if (c.Kind == 4) {
    for (std::size_t i = 0; i + 1 < n; i += 2)
      t_.Line(Px(c, c.XValues[i]), Py(c, c.YValues[i]), Px(c, c.XValues[i + 1]), Py(c, c.YValues[i + 1]));
  } else if (c.SplineFit != 0) {
    std::vector<Extended> px, py, sx, sy;
    PrepareSplinePoints(c.XValues, c.YValues, c.PointCount, SplineBinsScreen, c.XMin, c.XMax, px, py);
    // On a log axis the spline is fitted to the logarithms, so the curve is smooth as seen on the
    // plot and not in the raw values.
    if (c.XLog != 0) for (Extended& v : px) v = PlotLog10(v);
    if (c.YLog != 0) for (Extended& v : py) v = PlotLog10(v);
    SplineCurve(px, py, sx, sy);
    TAxisScale xs = XScaleOf(c), ys = YScaleOf(c);
    // The samples are mapped linearly between the bounds (their logarithms on a log axis).
    if (xs.Log) {
      // The samples are logarithms already, so the scale is made linear with logarithmic bounds to
      // avoid taking the logarithm twice. An axis from 1 to 1000 becomes 0 to 3, and a sample of
      // 1.5 falls in the middle.
      xs.Min = PlotLog10(xs.Min);
      xs.Max = PlotLog10(xs.Max);
      xs.Log = false;
    }
    if (ys.Log) {
      ys.Min = PlotLog10(ys.Min);
      ys.Max = PlotLog10(ys.Max);
      ys.Log = false;
    }
    const int step = c.LineCode == 2 ? 2 : 1;
    for (std::size_t i = 0; i < sx.size(); i += static_cast<std::size_t>(step))
      points.push_back({ValueToPixel(xs, left_, right_ - left_, sx[i]), ValueToPixel(ys, bottom_, top_ - bottom_, sy[i])});
  } else {
    // The cap limits what is set aside in advance, since many points may share a pixel and be
    // dropped; the list still grows when it needs to.
    points.reserve(std::min<std::size_t>(n, 4096));
    // A point on the pixel of the point before it adds nothing to the line (nor to the dash phase);
    // with many points per pixel column this keeps the drawing calls to what shows.
    bool repeated = false;
    for (std::size_t i = 0; i < n; ++i) {
      // A point that is not finite is passed over without breaking the line: its neighbours are
      // joined directly.
      if (!std::isfinite(c.XValues[i]) || !std::isfinite(c.YValues[i])) continue;
      const TPoint p{Px(c, c.XValues[i]), Py(c, c.YValues[i])};
      if (!points.empty() && points.back() == p) {
        repeated = true;
        continue;
      }
      points.push_back(p);
    }
    // Two points on one pixel still make a dot.
    if (points.size() == 1 && repeated) points.push_back(points.front());
  }
  if (!points.empty()) {
    // Plain pens are left to the canvas in one call. The others go through DashedLines, which
    // keeps the dash pattern even across very short segments.
    if (pen_.Plain) {
      t_.Polyline(points);
    } else {
      DashedLines(points);
    }
  }
  // The clip must be lifted, or the scales, labels and text drawn next outside the frame would be
  // cut off.
  t_.SetClip(nullptr);
}

void TPlotPass::DrawErrorBars(const TPlotCurve& c) {
  if (c.TableKind != 1 || c.Kind == 5 || c.Kind == 6) return;
  const std::size_t n = std::min({c.XValues.size(), c.YValues.size(), static_cast<std::size_t>(std::max<std::int16_t>(c.PointCount, 0))});
  // Bars are drawn only when there is an error for each of the n points, so the loop can index
  // without further checks.
  const bool yBars = c.YErrorBars != 0 && c.YErrors.size() >= n;
  const bool xBars = c.XErrorBars != 0 && c.XErrors.size() >= n;
  if (!yBars && !xBars) return;
  const TIntRect frame{left_, top_, right_, bottom_};
  t_.SetClip(&frame);
  Pen(1, Ink(ColorOf(c.Color)));
  const std::int32_t cap = Scaled(2);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t x = Px(c, c.XValues[i]), y = Py(c, c.YValues[i]);
    if (yBars) {
      const Extended e = c.YErrors[i];
      // Both ends are converted from values, not offset in pixels. A value of 10 with error 5 runs
      // from 5 to 15, which on a log axis gives arms of different length.
      const std::int32_t y1 = Py(c, c.YValues[i] + e), y2 = Py(c, c.YValues[i] - e);
      t_.Line(x, y1, x, y2);
      t_.Line(x - 2, y1, x + 2, y1);
      t_.Line(x - 2, y2, x + 2, y2);
    }
    if (xBars) {
      const Extended e = c.XErrors[i];
      const std::int32_t x1 = Px(c, c.XValues[i] + e), x2 = Px(c, c.XValues[i] - e);
      t_.Line(x1, y, x2, y);
      t_.Line(x1, y - cap, x1, y + cap);
      t_.Line(x2, y - cap, x2, y + cap);
    }
  }
  t_.SetClip(nullptr);
}

// Kinds 1 to 7 are outlines filled white, 8 to 14 the same shapes filled with the colour, 15 is a
// cross and 16 to 21 are bars with different brushes. It changes the canvas pen and brush and does
// not restore them.
void DrawSymbolAt(TCanvas& t, std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t size, TRgb color,
                  Extended drawScale, const TIntRect* barRect) {
  kind = ReducedSymbol(kind);
  if (kind < 1) return;
  // The halving is done in whole numbers: size 7 gives 3, which at scale 2 becomes a radius of 6.
  const std::int32_t r = RoundHalfEven((size / 2) * drawScale);
  const std::int32_t halo = RoundHalfEven(drawScale);
  t.SetPen(TPenStyle::Solid, std::max<std::int32_t>(TruncToward0(drawScale) - 1, 1), color);
  if (kind >= 16) {
    static constexpr TBrushStyle brushes[] = {TBrushStyle::Solid, TBrushStyle::DiagCross, TBrushStyle::BDiagonal,
                                              TBrushStyle::FDiagonal, TBrushStyle::Cross, TBrushStyle::Hollow};
    // ReducedSymbol leaves at most 21, so the index stays within the six brushes. A bar without a
    // rectangle draws nothing.
    t.SetBrush(brushes[kind - 16], color);
    if (barRect != nullptr) t.Rectangle(*barRect, 0);
    return;
  }
  if (kind == 15) {
    t.Line(x - r, y - r, x + r + 1, y + r + 1);
    t.Line(x + r, y - r, x - r - 1, y + r + 1);
    return;
  }
  // Kinds 11 and 13 are shapes 4 and 6, whose outlines cross themselves, and these get no halo.
  const bool withHalo = kind >= 8 && kind != 11 && kind != 13;
  const bool filled = kind >= 8;
  const std::int32_t shape = kind >= 8 ? kind - 7 : kind;
  auto draw = [&](std::int32_t radius) {
    if (shape == 1) t.Ellipse(TIntRect{x - radius, y + 1 - radius, x + radius, y + 1 + radius});
    else t.Polygon(SymbolOutline(shape, x, y, radius));
  };
  // A slightly larger white copy goes underneath, which separates the symbol from lines and
  // neighbouring symbols it lies on.
  if (withHalo) {
    t.SetPen(TPenStyle::Solid, 1, White);
    t.SetBrush(TBrushStyle::Solid, White);
    draw(r + halo);
    t.SetPen(TPenStyle::Solid, 1, color);
  }
  t.SetBrush(TBrushStyle::Solid, filled ? color : White);
  draw(r);
}

void TPlotPass::DrawSymbols(const TPlotCurve& c) {
  // The arrays of band and surface curves hold a grid, not points.
  if (c.Symbol < 1 || c.SymbolStep < 1 || c.Kind == 5 || c.Kind == 6) return;
  const std::size_t n = std::min({c.XValues.size(), c.YValues.size(), static_cast<std::size_t>(std::max<std::int16_t>(c.PointCount, 0))});
  const TIntRect clip = o_.CopyDrawing ? TIntRect{left_ + 1, top_ - 1, right_ - 1, bottom_ + 1}
                                       : TIntRect{left_ - 1, top_ - 1, right_ + 1, bottom_ + 1};
  t_.SetClip(&clip);
  const TRgb color = Ink(ColorOf(c.Color));
  // Half the width of a bar, chosen so that bars fill three quarters of an even share of the
  // frame. A frame 400 wide with 10 points gives 15, so bars are 30 wide in slots of 40.
  const std::int32_t a = RoundHalfEven((right_ - left_) * 0.75L / (2.0L * static_cast<Extended>(std::max<std::size_t>(n, 1))));
  // The step is at least 1 after the check at the top; zero would never end this loop.
  for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(c.SymbolStep)) {
    if (!std::isfinite(c.XValues[i]) || !std::isfinite(c.YValues[i])) continue;
    const std::int32_t x = Px(c, c.XValues[i]), y = Py(c, c.YValues[i]);
    // A symbol centred outside the clip is left out whole, while one just inside may still be cut
    // by it. This applies to bars too: one whose top lies above the frame is not drawn.
    if (x < clip.Left || x > clip.Right || y < clip.Top || y > clip.Bottom) continue;
    const TIntRect bar{x - a, y, x + a, bottom_};
    DrawSymbolAt(t_, c.Symbol, x, y, c.SymbolSize, color, o_.DrawScale, &bar);
  }
  t_.SetClip(nullptr);
}

void TPlotPass::FrameAndZeroLines(const TPlotCurve& c) {
  const TPlotSettings& s = plot_.Settings;
  Pen(s.ThickBorder != 0 ? 3 : 1, Ink(ColorOf(s.AxisColor)));
  // Two strokes from the lower left corner to the upper right one, one by way of each remaining
  // corner, close the frame.
  t_.Polyline({{left_, bottom_}, {right_, bottom_}, {right_, top_}});
  t_.Polyline({{left_, bottom_}, {left_, top_}, {right_, top_}});
  Pen(1, Black);
  if (c.XZeroLine != 0) {
    // Zero is placed by this curve's own scales, and the line is left out when it falls outside
    // the frame.
    const std::int32_t x = Px(c, 0);
    if (x >= left_ && x <= right_) t_.Line(x, Py(c, c.YMin), x, Py(c, c.YMax));
  }
  if (c.YZeroLine != 0) {
    const std::int32_t y = Py(c, 0);
    if (y >= top_ && y <= bottom_) t_.Line(Px(c, c.XMin), y, Px(c, c.XMax), y);
  }
}

// Red is in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
TRgb RgbOf(std::uint32_t v) {
  return TRgb{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
              static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

// The grey that stands for a colour in a picture without colour: its luminance (black stays black, white
// white, and colours of different brightness stay apart).
TRgb GreyOf(TRgb c) {
  // The weights add up to 1, so the result stays within 0 to 255. Full red gives 76, full green
  // 150 and full blue 29.
  const auto v = static_cast<std::uint8_t>(std::lround(0.299 * c.Red + 0.587 * c.Green + 0.114 * c.Blue));
  return TRgb{v, v, v};
}

// Items are drawn in list order, later ones over earlier ones. Each sets its own pen and brush, so
// nothing carries over from the item before.
void TPlotPass::DrawObjects() {
  for (const TObjectItem& o : plot_.ObjectItems) {
    // objects printed without colour are drawn in the grey of their own colours
    const TRgb line = o_.Grey ? GreyOf(RgbOf(o.LineColor)) : RgbOf(o.LineColor);
    const TRgb fill = o_.Grey ? GreyOf(RgbOf(o.FillColor)) : RgbOf(o.FillColor);
    std::int32_t width = 1;
    TPenStyle style = TPenStyle::Solid;
    // Type 2 is the thick line, 2 pixels wide until the draw scale exceeds 2 and as wide as the
    // scale after that. Lower types are half the scale wide there; the dotted type 3 stays at 1.
    if (o.LineType == 2) width = o_.DrawScale > 2 ? RoundHalfEven(o_.DrawScale) : 2;
    if (o.LineType < 2 && o_.DrawScale > 2) width = RoundHalfEven(o_.DrawScale / 2);
    if (o.LineType == 3) style = TPenStyle::Dotted;
    t_.SetPen(style, width, line);
    t_.SetBrush(TBrushStyle::Hollow, fill);
    const TIntRect r{o.Bounds.Left, o.Bounds.Top, o.Bounds.Right, o.Bounds.Bottom};
    switch (o.Kind) {
      case 0:
        if (o_.OverPicture) {
          // the white edge first: the line and its heads a little wider in white
          const std::int32_t edge = width + 2 * std::max<std::int32_t>(1, RoundHalfEven(o_.DrawScale));
          t_.SetPen(TPenStyle::Solid, edge, White);
          t_.Line(r.Left, r.Top, r.Right, r.Bottom);
          if (o.ArrowType != 0) {
            DrawArrowHead(t_, {r.Left, r.Top}, {r.Right, r.Bottom}, o.ArrowSize, White, o.ArrowType, o_.DrawScale);
            if (o.SingleHead == 0)
              DrawArrowHead(t_, {r.Right, r.Bottom}, {r.Left, r.Top}, o.ArrowSize, White, o.ArrowType, o_.DrawScale);
          }
          t_.SetPen(style, width, line);
        }
        t_.Line(r.Left, r.Top, r.Right, r.Bottom);
        if (o.ArrowType != 0) {
          // The head is outlined solid even when the line is dotted. One head sits at the right
          // and bottom end; the second, at the start, is added when SingleHead is 0.
          t_.SetPen(TPenStyle::Solid, width, line);
          DrawArrowHead(t_, {r.Left, r.Top}, {r.Right, r.Bottom}, o.ArrowSize, line, o.ArrowType, o_.DrawScale);
          if (o.SingleHead == 0)
            DrawArrowHead(t_, {r.Right, r.Bottom}, {r.Left, r.Top}, o.ArrowSize, line, o.ArrowType, o_.DrawScale);
          t_.SetBrush(TBrushStyle::Hollow, fill);
        }
        break;
      case 1:
      case 2:
        // The fill style is limited to 7 before the cast, so a larger stored number still gives a
        // brush. For a rectangle, ArrowSize is handed on as the second argument of Rectangle.
        t_.SetBrush(static_cast<TBrushStyle>(std::min<std::uint8_t>(o.FillStyle, 7)), fill);
        if (o.Kind == 1) t_.Rectangle(r, o.ArrowSize);
        else t_.Ellipse(r);
        t_.SetBrush(TBrushStyle::Hollow, fill);
        break;
      case 3:
        t_.Picture(r, o.Picture);
        break;
      default:
        // Goes on to the next item, so an unknown kind does not enlarge the extent either.
        continue;
    }
    Grow(extent_, r.Left, r.Top);
    Grow(extent_, r.Right, r.Bottom);
  }
}

void TPlotPass::DrawTextItems(int which) {
  for (TPlotTextItem& item : plot_.TextItems) {
    if (which != 0 && (which == 1) != IsChartLabel(item)) continue;
    if (item.Visibility >= 0) DrawTextItem(item);
    // Bounds are read after drawing, because DrawTextItem may only just have measured them. Hidden
    // items, with a negative Visibility, still count in the extent.
    Grow(extent_, item.Bounds.Left, item.Bounds.Top);
    Grow(extent_, item.Bounds.Right, item.Bounds.Bottom);
  }
}

void TPlotPass::DrawTextItem(TPlotTextItem& item) {
  // Comes first, since the size and background below depend on the text that will be shown.
  RefreshVariableText(item);
  // Every pass starts in the style the text starts in: the toggles of its markup are written into Style
  // while it is measured or drawn.
  const std::int16_t style = item.Style;
  // A right or bottom of 999 marks an item that has not been measured. Only the size is taken from
  // the measurement and the upper left corner is kept: at 40, 30 with a measured 50 by 12, the
  // item ends at 90, 42.
  if (item.Bounds.Right == 999 || item.Bounds.Bottom == 999) {
    const TPackedRect before = item.Bounds;
    LayoutText(t_, item, false, o_);
    item.Style = style;
    const std::int16_t w = static_cast<std::int16_t>(item.Bounds.Right - item.Bounds.Left);
    const std::int16_t h = static_cast<std::int16_t>(item.Bounds.Bottom - item.Bounds.Top);
    item.Bounds = TPackedRect{before.Left, before.Top, static_cast<std::int16_t>(before.Left + w),
                              static_cast<std::int16_t>(before.Top + h)};
  }
  if (item.Opaque != 0 && item.Orientation != 2) {
    // Measured anew because the text may have changed since the bounds were set, and the white
    // background has to fit the text drawn over it.
    LayoutText(t_, item, false, o_);
    item.Style = style;
    t_.FillRect(TIntRect{item.Bounds.Left - 2, item.Bounds.Top - 1, item.Bounds.Right + 2, item.Bounds.Bottom + 1}, White);
  }
  const TPlotCurve* legend = nullptr;
  // Only items of orientation 0 get a sample. If several curves share the number, the last one is
  // used.
  if (item.Orientation == 0 && item.LegendCurve >= 1)
    for (const TPlotCurve& c : plot_.Curves)
      if (c.CurveNumber == item.LegendCurve) legend = &c;
  const std::int32_t e = legend != nullptr ? Scaled(25) : 0;
  // An opaque item with a sample is blanked out under the sample too.
  if (legend != nullptr && item.Opaque != 0)
    t_.FillRect(TIntRect{item.Bounds.Left - 2 - e, item.Bounds.Top - 1, item.Bounds.Left, item.Bounds.Bottom + 1}, White);
  LayoutText(t_, item, true, o_);
  if (legend != nullptr) {
    const std::int32_t y = (item.Bounds.Top + item.Bounds.Bottom) / 2 - 1;
    const std::int32_t l = item.Bounds.Left;
    Pen(legend->LineCode, Ink(ColorOf(legend->Color)));
    carried_ = 0;
    penDown_ = true;
    // The sample keeps clear of the text: its line ends a gap before the item's left, its pen's square
    // end (half the pen's width) included.
    const std::int32_t end = l - Scaled(3) - (pen_.Width + 1) / 2;
    // With the item's left at 200, scale 1 and a pen of width 1, the line runs from 175 to 196.
    // Codes 1 and 3 are the solid ones and need no dash pattern; a code outside 1 to 6 leaves only
    // the symbol.
    if (legend->LineCode == 1 || legend->LineCode == 3) t_.Line(l - e, y, end, y);
    else if (legend->LineCode >= 2 && legend->LineCode <= 6) DashedLines({{l - e, y}, {end, y}});
    const TIntRect bar{l - e, item.Bounds.Top + Scaled(2), l - Scaled(4), item.Bounds.Bottom - Scaled(4)};
    DrawSymbolAt(t_, legend->Symbol, l - e / 2, y, legend->SymbolSize, Ink(ColorOf(legend->Color)), o_.DrawScale, &bar);
  }
  if (item.Framed != 0) {
    t_.SetPen(TPenStyle::Solid, 1, Black);
    t_.SetBrush(TBrushStyle::Hollow, White);
    // The frame is widened to the left by e, so it encloses the sample as well as the text.
    t_.Rectangle(TIntRect{item.Bounds.Left - 3 - e, item.Bounds.Top - 1, item.Bounds.Right + 3, item.Bounds.Bottom + 1}, 0);
  }
}

}  // namespace

// The last field, Plain, says whether a curve may be handed to the canvas as one polyline; if
// false it goes through DashedLines. Code 16 is dotted yet plain because grid lines are single
// strokes. At scale 1 thin is 1 and thick 2; at scale 4 they are 3 and 7.
TPlotPen PlotPen(std::int32_t code, Extended drawScale) {
  TPlotPen p;
  const std::int32_t thin = std::max(TruncToward0(drawScale) - 1, 1);
  const std::int32_t thick = std::max(TruncToward0(2 * drawScale) - 1, 2);
  switch (code) {
    case 2: p = {TPenStyle::Dotted, 1, false}; break;
    case 3: p = {TPenStyle::Solid, thick, true}; break;
    case 4: p = {TPenStyle::Dashed, 1, false}; break;
    case 5: p = {TPenStyle::Dotted, thick, false}; break;
    case 6: p = {TPenStyle::Dashed, thick, false}; break;
    case 15: p = {TPenStyle::Solid, TruncToward0(drawScale / 3), true}; break;
    case 16: p = {TPenStyle::Dotted, 1, true}; break;
    case 1: p = {TPenStyle::Solid, thin, true}; break;
    default: p = {TPenStyle::Solid, thin, false}; break;
  }
  return p;
}

// Numbers above 21 wrap round: 22 becomes 1 and 42 becomes 21. Zero and negative numbers come back
// unchanged, so callers must test for them.
std::int32_t ReducedSymbol(std::int32_t kind) {
  while (kind > 21) kind -= 21;
  return kind;
}

// Kinds 8 to 14 share the outlines of 1 to 7. Kind 1 returns only two opposite corners of the
// circle's box, not a polygon, so DrawSymbolAt draws that shape as an ellipse. Crosses, bars and
// numbers below 1 give an empty list.
std::vector<TPoint> SymbolOutline(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t r) {
  kind = ReducedSymbol(kind);
  if (kind >= 8 && kind <= 14) kind -= 7;
  switch (kind) {
    case 1: return {{x - r, y + 1 - r}, {x + r, y + 1 + r}};
    case 2: return {{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}};
    case 3: return {{x, y - r}, {x - r, y + r}, {x + r, y + r}};
    case 4: return {{x - r, y + r}, {x + r, y - r}, {x + r, y + r}, {x - r, y - r}};
    case 5: return {{x, y + r}, {x - r, y - r}, {x + r, y - r}};
    case 6: return {{x - r, y - r}, {x + r, y + r}, {x - r, y + r}, {x + r, y - r}};
    case 7: return {{x, y + r}, {x - r, y}, {x, y - r}, {x + r, y}};
    default: return {};
  }
}

// The tip lies at head, and tail only gives the direction. The outline uses whatever pen is set,
// so the caller chooses it first; the brush is left solid and has to be reset by the caller if it
// matters.
void DrawArrowHead(TCanvas& target, TPoint tail, TPoint head, Extended size, TRgb color, std::int32_t style,
                   Extended scale) {
  if (style < 1 || style > 4) return;
  TIntPoint c1, c2, notch;
  ArrowHeadPoints({tail.X, tail.Y}, {head.X, head.Y}, static_cast<double>(size), static_cast<double>(scale), c1, c2,
                  notch);
  switch (style) {
    case 1:
      target.SetBrush(TBrushStyle::Solid, color);
      target.Polygon({head, {c1.X, c1.Y}, {c2.X, c2.Y}});
      break;
    case 2:
      target.SetBrush(TBrushStyle::Solid, White);
      target.Polygon({head, {c1.X, c1.Y}, {c2.X, c2.Y}});
      break;
    case 3: {
      // Style 3 is a disc centred on the end point, and the minimum of 1 keeps it visible at small
      // sizes.
      const std::int32_t r = std::max<std::int32_t>(1, RoundHalfEven(size * scale));
      target.SetBrush(TBrushStyle::Solid, color);
      target.Ellipse(TIntRect{head.X - r, head.Y - r, head.X + r + 1, head.Y + r + 1});
      break;
    }
    // Only style 4 gets here, because of the check at the top. The notch between the two corners
    // makes the back of the head bend.
    default:
      target.SetBrush(TBrushStyle::Solid, color);
      target.Polygon({head, {c1.X, c1.Y}, {notch.X, notch.Y}, {c2.X, c2.Y}});
      break;
  }
}

// Each call uses a new pass, so label places and dash phase never carry over from one drawing to
// the next. The text items of the plot may come back with new text, bounds and style.
TIntRect DisplayPlot(TCanvas& target, TPlotRecord& plot, const TPlotDrawOptions& options) {
  TPlotPass pass(target, plot, options);
  return pass.Run();
}

TIntRect DrawObjectsAndTextItems(TCanvas& target, TPlotRecord& plot, const TPlotDrawOptions& options) {
  TPlotPass pass(target, plot, options);
  return pass.Overlay();
}

// Here the plot supplies only the curves a legend sample looks up; the other text items are left
// alone, and no extent is returned.
void DrawPlotTextItem(TCanvas& target, TPlotRecord& plot, TPlotTextItem& item, const TPlotDrawOptions& options) {
  TPlotPass pass(target, plot, options);
  pass.DrawTextItem(item);
}

// Returns true only when the text was replaced; in every other case the item keeps the text it
// had.
bool RefreshVariableText(TPlotTextItem& item) {
  if (item.Variable < 1 || MainModule == nullptr) return false;
  // Without LiveValue the variable is read only while the text is "~". Once filled in, the text is
  // no longer that mark, so the value stays as it was at that moment.
  if (item.LiveValue == 0 && item.Text != "~") return false;
  const TVariableInfo* v = MainModule->Variable(item.Variable);
  if (v == nullptr) return false;
  std::string text;
  if (item.ShowName != 0) text = v->Name + "=";
  text += DisplayNumber(v->Format, v->Value);
  // Empty units still show as a blank between brackets.
  if (item.ShowUnits != 0) text += " [" + (v->Units.empty() ? std::string(" ") : v->Units) + "]";
  // The text is cut to 255 characters, which may drop the end of the units or of a long name.
  item.Text = text.substr(0, 255);
  return true;
}

}  // namespace qor::plots
