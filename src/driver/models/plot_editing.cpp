/*
 * Edits a plot record in place and reads values back from it. Hit tests find the text or object
 * under a point and update the Selected flags, which dragging and DoAlign then use to choose what
 * moves. Resizing sets the new frame first and then rescales texts, objects and symbols from the
 * old one. The cursor readout turns pixels back into axis values, and for a band curve also into
 * an interpolated z. New plot items and the constraints for drawing them are handled here too.
 */
#include "driver/models/plot_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/property_units.h"
#include "driver/property_readout.h"
#include "driver/models/plot_contour.h"

namespace qor::plots {

namespace {

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
std::int32_t RoundI(long double v) { return static_cast<std::int32_t>(std::lround(static_cast<double>(v))); }

TIntRect Normalised(TIntRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

// The right and bottom edges lie outside, so an empty rectangle is never hit. Crossed corners
// would never be hit either, so callers put them in order first.
bool InHalfOpen(const TIntRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// The 6 x 6 square round a handle point.
bool OnHandle(std::int32_t hx, std::int32_t hy, std::int32_t x, std::int32_t y) {
  // A handle at x = 10 covers the pixels 7 to 12.
  return InHalfOpen(TIntRect{hx - 3, hy - 3, hx + 3, hy + 3}, x, y);
}

bool InEllipse(const TIntRect& r, std::int32_t x, std::int32_t y) {
  const double a = (r.Right - r.Left) / 2.0, b = (r.Bottom - r.Top) / 2.0;
  if (a <= 0 || b <= 0) return false;
  // Measures from the pixel's centre, scaled so that the ellipse becomes a unit circle. In a 10 x
  // 10 box pixel (0, 0) gives -0.9 both ways, a sum of 1.62, and misses.
  const double dx = (x + 0.5 - (r.Left + a)) / a, dy = (y + 0.5 - (r.Top + b)) / b;
  return dx * dx + dy * dy <= 1.0;
}

bool InRoundRect(const TIntRect& r, std::int32_t radius, std::int32_t x, std::int32_t y) {
  if (!InHalfOpen(r, x, y)) return false;
  if (radius <= 0) return true;
  const double rad = std::min<double>(radius, std::min(r.Right - r.Left, r.Bottom - r.Top) / 2.0);
  const double px = x + 0.5, py = y + 0.5;
  // (cx, cy) is the nearest point of the rectangle shrunk by the radius, so only the corners can
  // fail. In a 20 x 20 box with radius 5, pixel (0, 0) has the squared distance 40.5, above 25,
  // and misses, while (0, 10) has 20.25 and hits.
  const double cx = px < r.Left + rad ? r.Left + rad : (px > r.Right - rad ? r.Right - rad : px);
  const double cy = py < r.Top + rad ? r.Top + rad : (py > r.Bottom - rad ? r.Bottom - rad : py);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rad * rad;
}

// The handle point of code 4 to 11 of normalised bounds.
void HandlePoint(const TIntRect& r, int code, std::int32_t& hx, std::int32_t& hy) {
  const std::int32_t mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  switch (code) {
    case HitTopLeft: hx = r.Left, hy = r.Top; break;
    case HitTopMiddle: hx = mx, hy = r.Top; break;
    case HitTopRight: hx = r.Right, hy = r.Top; break;
    case HitRightMiddle: hx = r.Right, hy = my; break;
    case HitBottomRight: hx = r.Right, hy = r.Bottom; break;
    case HitBottomMiddle: hx = mx, hy = r.Bottom; break;
    case HitBottomLeft: hx = r.Left, hy = r.Bottom; break;
    default: hx = r.Left, hy = my; break;
  }
}

// Moves by the full distance and then pushes back whatever went past the left or top edge, keeping
// the size: Left = 5 moved by -8 ends at 0. The smaller of both ends is tested because a line may
// run right to left or upward. There is no limit to the right or below.
void MoveClamped(TPackedRect& b, std::int32_t dx, std::int32_t dy) {
  OffsetPackedRect(b, dx, dy);
  const std::int32_t left = std::min(b.Left, b.Right), top = std::min(b.Top, b.Bottom);
  if (left < 0) OffsetPackedRect(b, -left, 0);
  if (top < 0) OffsetPackedRect(b, 0, -top);
}

}  // namespace

TIntRect FrameOf(const TPlotRecord& plot) { return PackedRectToRect(plot.Settings.Frame); }
void SetFrame(TPlotRecord& plot, const TIntRect& frame) { plot.Settings.Frame = RectToPackedRect(frame); }

void UnselectAll(TPlotRecord& plot) {
  for (auto& t : plot.TextItems) t.Selected = 0;
  for (auto& o : plot.ObjectItems) o.Selected = 0;
}

int SelectedTextCount(const TPlotRecord& plot) {
  return static_cast<int>(std::count_if(plot.TextItems.begin(), plot.TextItems.end(), [](auto& t) { return t.Selected != 0; }));
}
int SelectedObjectCount(const TPlotRecord& plot) {
  return static_cast<int>(
      std::count_if(plot.ObjectItems.begin(), plot.ObjectItems.end(), [](auto& o) { return o.Selected != 0; }));
}

TIntRect TextItemArea(const TPlotTextItem& item) {
  TIntRect r = PackedRectToRect(item.Bounds);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  // Bounds whose Bottom lies above Top are flipped and then moved down by the font size: Top 100,
  // Bottom 60 and Size 10 give an area from 70 to 110.
  if (r.Bottom < r.Top) {
    std::swap(r.Top, r.Bottom);
    r.Top += item.Size;
    r.Bottom += item.Size;
  }
  return r;
}

// Returns the index of the last text under the point, or -1. With shift every text under the point
// is toggled. Without it, a text already selected leaves the selection alone, so a group stays
// together when one of its members is clicked.
int InTextRect(TPlotRecord& plot, std::int32_t x, std::int32_t y, bool shift) {
  int hit = -1;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& item = plot.TextItems[i];
    if (!InHalfOpen(TextItemArea(item), x, y)) continue;
    if (shift) {
      item.Selected = item.Selected ? 0 : 1;
    } else if (!item.Selected) {
      UnselectAll(plot);
      item.Selected = 1;
    }
    hit = static_cast<int>(i);
  }
  return hit;
}

// Searches from the end of the list, so the later of two overlapping objects wins, and tries an
// object's handles before its body. A handle hit always leaves that object alone selected, even
// with shift, whereas a body hit with shift toggles it.
TObjectHit OnObject(TPlotRecord& plot, std::int32_t x, std::int32_t y, bool shift) {
  const auto bodyHit = [&](int i, std::uint8_t code) {
    TObjectItem& o = plot.ObjectItems[static_cast<std::size_t>(i)];
    // The others are unselected before this object's flag is set, because UnselectAll would clear
    // it again.
    if (!o.Selected && !shift) UnselectAll(plot);
    o.Selected = shift ? (o.Selected ? 0 : 1) : 1;
    return TObjectHit{i, code, false};
  };
  TObjectHit hit;
  for (int i = static_cast<int>(plot.ObjectItems.size()) - 1; i >= 0; --i) {
    TObjectItem& o = plot.ObjectItems[static_cast<std::size_t>(i)];
    const auto handleHit = [&](std::uint8_t code) {
      UnselectAll(plot);
      o.Selected = 1;
      hit.Index = i;
      hit.Handle = code;
    };
    if (o.Kind >= 1 && o.Kind <= 3) {
      const TIntRect r = Normalised(PackedRectToRect(o.Bounds));
      // The ordered corners are stored back even when nothing is hit. Handle codes name sides, so
      // DragObjectHandle needs Left and Top to be the real left and top.
      o.Bounds = RectToPackedRect(r);
      for (int code = HitTopLeft; code <= HitLeftMiddle; ++code) {
        std::int32_t hx = 0, hy = 0;
        HandlePoint(r, code, hx, hy);
        if (OnHandle(hx, hy, x, y)) {
          handleHit(static_cast<std::uint8_t>(code));
          return hit;
        }
      }
      // For a rectangle ArrowSize holds the corner radius.
      if (o.Kind == 1 && InRoundRect(r, o.ArrowSize, x, y)) return bodyHit(i, HitRectangleBody);
      if (o.Kind == 2 && InEllipse(r, x, y)) return bodyHit(i, HitEllipseBody);
      if (o.Kind == 3 && InHalfOpen(r, x, y)) return bodyHit(i, HitPictureBody);
    } else if (o.Kind == 0) {
      // A line's corners are not put in order: Left and Top are its start, Right and Bottom its
      // end, and swapping them would change its direction.
      const TIntRect s = PackedRectToRect(o.Bounds);
      if (OnHandle(s.Left, s.Top, x, y)) {
        handleHit(HitLineStart);
        return hit;
      }
      if (OnHandle(s.Right, s.Bottom, x, y)) {
        handleHit(HitLineEnd);
        return hit;
      }
      TIntRect box = Normalised(s);
      // Thin boxes are widened so that an upright or level line can be hit at all: a line at x =
      // 10 throughout accepts 7 to 13.
      if (box.Right - box.Left < 6) box.Left -= 3, box.Right += 3;
      if (box.Top == box.Bottom) box.Top -= 3, box.Bottom += 3;
      if (!(x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom)) continue;
      // Wider lines compare the height of the line at x with y: from (0, 0) to (100, 50), x = 40
      // gives 20, so y from 14 to 26 hits. Narrow lines go by the distance from the start instead,
      // which also avoids dividing by zero.
      if (std::abs(s.Right - s.Left) > 3) {
        const std::int32_t ly = s.Top + (s.Bottom - s.Top) * (x - s.Left) / (s.Right - s.Left);
        if (std::abs(ly - y) <= 6) return bodyHit(i, HitLineBody);
      } else if (std::abs(x - s.Left) <= 3) {
        return bodyHit(i, HitLineBody);
      } else {
        // Reached beside a narrow line: from x = 10 to 13 the widened box runs from 7 to 16, and
        // 14 to 16 are more than 3 away from the start. The search goes on, so an object earlier
        // in the list can still be hit.
        hit.Beep = true;
      }
    }
  }
  return hit;
}

// Shifts frame, texts and objects by the same amount with no stop at the edges, so their relative
// positions hold.
void MovePlot(TPlotRecord& plot, std::int32_t dx, std::int32_t dy) {
  OffsetPackedRect(plot.Settings.Frame, dx, dy);
  for (auto& t : plot.TextItems) OffsetPackedRect(t.Bounds, dx, dy);
  for (auto& o : plot.ObjectItems) OffsetPackedRect(o.Bounds, dx, dy);
}

// Each item is stopped at the left and top edges on its own, so a group pushed against an edge can
// close up.
void DragSelection(TPlotRecord& plot, std::int32_t dx, std::int32_t dy) {
  for (auto& o : plot.ObjectItems)
    if (o.Selected) MoveClamped(o.Bounds, dx, dy);
  for (auto& t : plot.TextItems)
    if (t.Selected) MoveClamped(t.Bounds, dx, dy);
}

void DragObjectHandle(TObjectItem& o, std::uint8_t handle, std::int32_t px, std::int32_t py, bool shift) {
  TPackedRect& b = o.Bounds;
  if (handle == HitLineStart || handle == HitLineEnd) {
    const bool start = handle == HitLineStart;
    // (ox, oy) is the end that stays put.
    const std::int32_t ox = start ? b.Right : b.Left, oy = start ? b.Bottom : b.Top;
    std::int32_t nx = px, ny = py;
    if (shift) {
      // For the start point the vertical offset is taken with the opposite sign, and the formula
      // for ny below makes up for it.
      const std::int32_t ddx = px - ox, ddy = start ? oy - py : py - oy;
      if (std::abs(ddx) > 2 * std::abs(ddy)) {
        ny = oy;
      } else if (std::abs(ddy) > 2 * std::abs(ddx)) {
        nx = ox;
      } else {
        // With the end fixed at (100, 100) and the start dragged to (60, 70), ddx is -40 and ddy
        // 30, so sgn is -1 and ny = 100 - 40 = 60, a true diagonal. The wide type keeps the
        // product from overflowing.
        const std::int32_t sgn = static_cast<long long>(ddx) * ddy < 0 ? -1 : 1;
        ny = start ? oy + sgn * (ox - px) : oy + sgn * (px - ox);
      }
    }
    if (start) {
      b.Left = static_cast<std::int16_t>(nx), b.Top = static_cast<std::int16_t>(ny);
    } else {
      b.Right = static_cast<std::int16_t>(nx), b.Bottom = static_cast<std::int16_t>(ny);
    }
    return;
  }
  if (handle >= HitTopLeft && handle <= HitLeftMiddle) {
    o.Saved = b;
    // The old size must be taken before an edge moves, since the shift branch below restores its
    // ratio of width to height.
    const std::int32_t oldW = b.Right - b.Left, oldH = b.Bottom - b.Top;
    TIntRect r = PackedRectToRect(b);
    switch (handle) {
      case HitTopLeft: r.Left = px, r.Top = py; break;
      case HitTopMiddle: r.Top = py; break;
      case HitTopRight: r.Right = px, r.Top = py; break;
      case HitRightMiddle: r.Right = px; break;
      case HitBottomRight: r.Right = px, r.Bottom = py; break;
      case HitBottomMiddle: r.Bottom = py; break;
      case HitBottomLeft: r.Left = px, r.Bottom = py; break;
      default: r.Left = px; break;
    }
    // Shift keeps the proportions: a 100 x 50 object pulled at its right side to width 200 becomes
    // 100 high. The upper corners keep the bottom edge fixed, the other corners and the side
    // handles the top edge, and the top and bottom handles adapt the width. An old size of zero in
    // the divisor skips this.
    if (shift) {
      if ((handle == HitTopLeft || handle == HitTopRight) && oldW != 0)
        r.Top = r.Bottom - RoundI(static_cast<long double>(r.Right - r.Left) * oldH / oldW);
      else if ((handle == HitRightMiddle || handle == HitBottomRight || handle == HitBottomLeft || handle == HitLeftMiddle) &&
               oldW != 0)
        r.Bottom = r.Top + RoundI(static_cast<long double>(oldH) * (r.Right - r.Left) / oldW);
      else if ((handle == HitTopMiddle || handle == HitBottomMiddle) && oldH != 0)
        r.Right = r.Left + RoundI(static_cast<long double>(r.Bottom - r.Top) / oldH * oldW);
    }
    b = RectToPackedRect(r);
    return;
  }
}

namespace {

// Scales text positions about the frame's left top corner and font sizes by one common factor. The
// frame must already hold its new size, with left and top as in the old one.
void MapPlotText(TPlotRecord& plot, const TIntRect& old, bool keepFonts) {
  const TIntRect f = FrameOf(plot);
  const long double newArea = static_cast<long double>(f.Right - f.Left) * (f.Bottom - f.Top);
  const long double oldArea = static_cast<long double>(old.Right - f.Left) * (old.Bottom - f.Top);
  // The root of the area ratio serves both directions: 400 x 300 grown to 800 x 600 gives 2, but
  // 800 x 300 gives about 1.41, so size 10 becomes 14. An empty or flipped frame leaves the sizes
  // alone.
  const long double factor = newArea > 0 && oldArea > 0 ? std::sqrt(newArea / oldArea) : 1.0L;
  if (!keepFonts)
    for (auto& s : plot.Settings.LabelSize) s = static_cast<std::int16_t>(RoundI(factor * s));
  for (auto& t : plot.TextItems) {
    const std::int32_t left = t.Bounds.Left, top = t.Bounds.Top;
    const long double nl = old.Right != f.Left ? f.Left + static_cast<long double>(left - f.Left) * (f.Right - f.Left) / (old.Right - f.Left) : left;
    const long double nt = old.Bottom != f.Top ? f.Top + static_cast<long double>(top - f.Top) * (f.Bottom - f.Top) / (old.Bottom - f.Top) : top;
    t.Bounds.Left = static_cast<std::int16_t>(left + RoundI(nl - left));
    t.Bounds.Top = static_cast<std::int16_t>(top + RoundI(nt - top));
    if (!keepFonts) t.Size = static_cast<std::int16_t>(RoundI(factor * t.Size));
    // The old extent no longer fits the text, so Right and Bottom get the same values that NewText
    // starts with.
    t.Bounds.Right = 999;
    t.Bounds.Bottom = 999;
  }
}

void MapObjects(TPlotRecord& plot, const TIntRect& old) {
  const TIntRect f = FrameOf(plot);
  // With the frame's left at 100 and its width going from 400 to 800, x = 200 maps to 300. An old
  // frame without width leaves the coordinate as it is.
  const auto mx = [&](std::int32_t c) {
    return old.Right == f.Left ? c : RoundI(static_cast<long double>(c - f.Left) * (f.Right - f.Left) / (old.Right - f.Left) + f.Left);
  };
  const auto my = [&](std::int32_t c) {
    return old.Bottom == f.Top ? c : RoundI(static_cast<long double>(c - f.Top) * (f.Bottom - f.Top) / (old.Bottom - f.Top) + f.Top);
  };
  for (auto& o : plot.ObjectItems) {
    if (o.Kind > 3) continue;
    // Only lines scale ArrowSize and keep it within 1 to 10; a rectangle's corner radius stays the
    // same.
    if (o.Kind == 0) {
      const long double oldA = std::abs(static_cast<long double>(old.Right - old.Left) * (old.Bottom - old.Top));
      if (oldA > 0) {
        const long double g = std::sqrt(std::abs(static_cast<long double>(f.Right - f.Left) * (f.Bottom - f.Top)) / oldA);
        o.ArrowSize = static_cast<std::int16_t>(std::clamp(RoundI(g * o.ArrowSize), 1, 10));
      }
    }
    SetPackedRect(o.Bounds, mx(o.Bounds.Left), my(o.Bounds.Top), mx(o.Bounds.Right), my(o.Bounds.Bottom));
  }
}

void ScaleSymbolSizes(TPlotRecord& plot, const TIntRect& old) {
  const TIntRect f = FrameOf(plot);
  const long double ow = old.Right - old.Left, oh = old.Bottom - old.Top;
  if (ow == 0 || oh == 0) return;
  // Both quotients are taken in long double, so no fraction is lost. A negative product means the
  // frame was flipped in one direction and has no real root, so the symbols then keep their sizes.
  const long double g2 = (f.Right - f.Left) / ow * ((f.Bottom - f.Top) / oh);
  if (g2 < 0) return;
  const long double g = std::sqrt(g2);
  for (auto& c : plot.Curves) c.SymbolSize = static_cast<std::int16_t>(std::clamp(RoundI(g * c.SymbolSize), 4, 18));
}

}  // namespace

void ResizeFrame(TPlotRecord& plot, std::int32_t right, std::int32_t bottom, bool keepFonts) {
  const TIntRect old = FrameOf(plot);
  TIntRect f = old;
  f.Right = right;
  f.Bottom = bottom;
  // The new frame has to be stored before the three scaling steps, as each reads it through
  // FrameOf and compares it with the old one passed in.
  SetFrame(plot, f);
  MapPlotText(plot, old, keepFonts);
  MapObjects(plot, old);
  ScaleSymbolSizes(plot, old);
  // If the frame or a text now starts left of 0, the whole plot moves right by that amount, which
  // keeps the layout intact. Objects are not looked at here.
  std::int32_t left = std::min<std::int32_t>(0, f.Left);
  for (const auto& t : plot.TextItems) left = std::min<std::int32_t>(left, t.Bounds.Left);
  if (left < 0) MovePlot(plot, -left, 0);
}

TPlotTextItem& NewText(TPlotRecord& plot, const std::string& text, std::uint8_t orientation, std::int16_t legendCurve,
                       std::int16_t font, std::int16_t size, std::int16_t style, std::int16_t color, std::uint8_t opaque) {
  TPlotTextItem item;
  std::int32_t left = 25, top = 50;
  // With curves present the text starts near the middle of the frame's top edge; otherwise it gets
  // a fixed place.
  if (!plot.Curves.empty()) {
    const TIntRect f = FrameOf(plot);
    left = (f.Left + f.Right) / 2 - 25;
    top = f.Top + 15;
  }
  SetPackedRect(item.Bounds, left, top, 999, 999);
  SetPackedRect(item.Saved, left, top, 999, 999);
  item.Visibility = 0;
  item.Text = text.substr(0, 255);
  item.Style = style;
  item.Orientation = orientation;
  item.Opaque = opaque;
  item.LegendCurve = legendCurve;
  item.Color = color;
  item.Font = font;
  item.Size = size;
  plot.TextItems.push_back(std::move(item));
  // The reference is good only until TextItems grows or shrinks, since that can move the items.
  return plot.TextItems.back();
}

bool DisposePlot(std::vector<TPlotRecord>& plots, int n) {
  // n counts from 1, so n = 1 removes the first plot. Anything outside the list is turned down
  // without a change.
  if (n < 1 || n > static_cast<int>(plots.size())) return false;
  plots.erase(plots.begin() + (n - 1));
  return true;
}

TPlotRecord DuplicatePlot(const TPlotRecord& plot) {
  TPlotRecord copy = plot;
  // The prefix takes 8 of the 80 characters, so up to 72 of the old caption remain.
  copy.Caption = ("Copy of " + plot.Caption).substr(0, 80);
  copy.View3DCamera = {0, 0};
  UnselectAll(copy);
  return copy;
}

// ---- Coordinate readout ----

TNumberFormat ChooseReadoutFormat(int n, Extended v) {
  const Extended a = std::fabs(v);
  // Catches zero as well, whose logarithm below would be infinite.
  if (a <= 1E-4L) return TNumberFormat{StyleExponential, static_cast<std::int16_t>(n - 1)};
  // Dividing by 2.3025, close to ln 10, gives a decimal logarithm, so d is the number of decimals
  // that shows about n digits. With n = 5, 250 gives 5 - 2.4, cut to 2 decimals. For 0.05 the
  // result is 6, above n, and for 1000000 it is negative, so both go exponential.
  const long double d = std::trunc(n - std::log(a) / 2.3025L);
  if (d >= 0 && d <= n) return TNumberFormat{StyleFixed, static_cast<std::int16_t>(d)};
  return TNumberFormat{StyleExponential, static_cast<std::int16_t>(n - 1)};
}

TReadoutSlot SetupReadoutAxis(const TPlotCurve& c, int axis, const TIntRect& frame) {
  TReadoutSlot s;
  const Extended mn = axis == 1 ? c.XMin : c.YMin, mx = axis == 1 ? c.XMax : c.YMax;
  // The y span is negative, matching the offsets CursorReadoutText measures from the bottom. With
  // Top 100, Bottom 300 and values 0 to 50, PerPixel is -0.25, and y = 200 has offset -100, which
  // reads 25.
  const Extended span = axis == 1 ? frame.Right - frame.Left : frame.Top - frame.Bottom;
  const bool log = (axis == 1 ? c.XLog : c.YLog) != 0;
  if (span == 0) return s;
  if (!log) {
    s.Linear = true;
    s.PerPixel = (mx - mn) / span;
    s.Origin = mn;
    s.Format = ChooseReadoutFormat(5, mx);
  } else {
    // A limit at or below zero has no logarithm and counts as 1E-9.
    const auto lg = [](Extended v) { return std::log10(v <= 0 ? 1E-9L : v); };
    s.Linear = false;
    s.PerPixel = (lg(mx) - lg(mn)) / span;
    s.Origin = lg(mn);
    s.Format = TNumberFormat{StyleAutomatic, 4};
  }
  return s;
}

Extended ReadoutValue(const TReadoutSlot& slot, std::int32_t offset) {
  const Extended v = offset * slot.PerPixel + slot.Origin;
  // A log slot works in powers of ten: 1 to 1000 over 300 pixels gives 0.01 per pixel, so offset
  // 100 reads 10.
  return slot.Linear ? v : std::pow(10.0L, v);
}

Extended ContourValueAt(const TPlotCurve& curve, Extended x, Extended y) {
  TContourGrid g;
  std::string reason;
  // Equal range ends would put all nodes at one coordinate and make the divisions below fail.
  if (!ReadContourGrid(curve, g, reason) || g.X2 == g.X1 || g.Y2 == g.Y1) return NoValue;
  const Extended fi = (x - g.X1) / (g.X2 - g.X1) * g.Nx, fj = (y - g.Y1) / (g.Y2 - g.Y1) * g.Ny;
  // points off the grid have no value
  if (!(fi >= -0.5L && fi <= g.Nx + 0.5L && fj >= -0.5L && fj <= g.Ny + 0.5L)) return NoValue;
  // A point up to half a cell outside is still accepted and may round to -1 or Nx + 1, so the
  // index is brought back onto the grid.
  const std::int32_t i = std::clamp(static_cast<std::int32_t>(std::lround(fi)), 0, g.Nx);
  const std::int32_t j = std::clamp(static_cast<std::int32_t>(std::lround(fj)), 0, g.Ny);
  const Extended xi = g.NodeX(i), yj = g.NodeY(j);
  // the neighbour on the point's side of the nearest node, or on the other side at the grid's edge
  std::int32_t i2 = (x - xi) * (g.X2 - g.X1) <= 0 ? i - 1 : i + 1;
  std::int32_t j2 = (y - yj) * (g.Y2 - g.Y1) <= 0 ? j - 1 : j + 1;
  // Mirrors a neighbour that is off the grid to the other side of the node: at i = Nx, i2 = Nx + 1
  // becomes Nx - 1. That one exists because ReadContourGrid demands at least one cell.
  if (i2 < 0 || i2 > g.Nx) i2 = 2 * i - i2;
  if (j2 < 0 || j2 > g.Ny) j2 = 2 * j - j2;
  const Extended x2 = g.NodeX(i2), y2 = g.NodeY(j2);
  // The three nodes go from the nearest one along x and then along y, so each slope of the plane
  // comes from a single pair.
  const Extended z00 = g.Node(i, j), z10 = g.Node(i2, j), z11 = g.Node(i2, j2);
  if (!std::isfinite(z00) || !std::isfinite(z10) || !std::isfinite(z11) || z00 == NoValue || z10 == NoValue ||
      z11 == NoValue)
    return NoValue;
  // the plane through (xi, yj, z00), (x2, yj, z10) and (x2, y2, z11)
  const Extended z = z00 + (x - xi) * (z10 - z00) / (x2 - xi) + (y - yj) * (z11 - z10) / (y2 - yj);
  return std::isfinite(z) ? z : NoValue;
}

bool PropertyAxisLabel(std::int32_t code, int axis, std::string& label, std::string& units) {
  struct TLabels {
    std::int32_t Codes[3];
    const char* XLabel;
    int XKind;
    const char* YLabel;
    int YKind;
  };
  static constexpr TLabels table[] = {
      {{-11, -13, 0}, "s=", KindEntropy, "T=", KindTemperature},
      {{-21, -23, 0}, "v=", KindSpecificVolume, "T=", KindTemperature},
      {{-31, -33, 0}, "v=", KindSpecificVolume, "P=", KindPressure},
      {{-41, -43, -46}, "h=", KindEnthalpy, "P=", KindPressure},
      {{-51, 0, 0}, "T=", KindTemperature, "w=", KindNone},
      {{-61, -63, 0}, "s=", KindEntropy, "h=", KindEnthalpy},
      {{-71, 0, 0}, "h=", KindEnthalpy, "T=", KindTemperature},
  };
  for (const TLabels& t : table)
    if (std::find(std::begin(t.Codes), std::end(t.Codes), code) != std::end(t.Codes)) {
      label = axis == 1 ? t.XLabel : t.YLabel;
      const int kind = axis == 1 ? t.XKind : t.YKind;
      units = " " + (kind != KindNone ? UnitsText(kind) : std::string());
      return true;
    }
  // Label and units are left untouched here, so the caller's defaults stay in force.
  return false;
}

std::string CursorReadoutText(const TPlotRecord& plot, std::int32_t x, std::int32_t y) {
  if (plot.Curves.empty()) return {};
  const TIntRect f = FrameOf(plot);
  // A cursor outside the frame reads the value at the nearest edge. The frame's corners must be in
  // order for the clamp.
  x = std::clamp(x, f.Left, f.Right);
  y = std::clamp(y, f.Top, f.Bottom);
  const TPlotCurve& first = plot.Curves.front();
  const TReadoutSlot sx = SetupReadoutAxis(first, 1, f), sy = SetupReadoutAxis(first, 2, f);
  TReadoutSlot sx2, sy2;
  bool hasX2 = false, hasY2 = false;
  // The first later curve on the second axis decides its scale.
  for (std::size_t i = 1; i < plot.Curves.size() && !hasX2; ++i)
    if (plot.Curves[i].XAxis == 2) hasX2 = true, sx2 = SetupReadoutAxis(plot.Curves[i], 1, f);
  for (std::size_t i = 1; i < plot.Curves.size() && !hasY2; ++i)
    if (plot.Curves[i].YAxis == 2) {
      sy2 = SetupReadoutAxis(plot.Curves[i], 2, f);
      // A second y axis with the same scale as the first would only repeat the value, so it is not
      // shown.
      hasY2 = !(sy2.PerPixel == sy.PerPixel && sy2.Origin == sy.Origin);
    }
  // Y is zero or negative, counted from the frame's bottom, to go with the negative span in
  // SetupReadoutAxis.
  const std::int32_t X = x - f.Left, Y = y - f.Bottom;
  const Extended vx = ReadoutValue(sx, X), vy = ReadoutValue(sy, Y);
  const bool property = plot.Settings.PropertySubstance > 0 && first.TableKind < 0;
  // a property plot reads in the units it was drawn in
  TPropertyPlotUnits units(property ? plot.Settings.PropertyUnitFlags : 0);
  std::string xLabel = hasX2 ? "X1=" : "X=", yLabel = hasY2 ? "Y1=" : "Y=", xUnits, yUnits;
  if (property) {
    PropertyAxisLabel(first.TableKind, 1, xLabel, xUnits);
    PropertyAxisLabel(first.TableKind, 2, yLabel, yUnits);
  }
  std::string text = xLabel + FormatNumber(sx.Format, vx) + xUnits;
  if (hasX2) text += "   X2=" + FormatNumber(sx2.Format, ReadoutValue(sx2, X)) + " ";
  text += "   " + yLabel + FormatNumber(sy.Format, vy) + yUnits;
  if (hasY2) text += "   Y2=" + FormatNumber(sy2.Format, ReadoutValue(sy2, Y)) + yUnits;
  if (first.Kind == 5) {
    const Extended z = ContourValueAt(first, vx, vy);
    // Over a band curve a point without a z value gives no readout at all, not even x and y.
    if (z == NoValue) return {};
    text += "   Z=" + FormatNumber(TNumberFormat{StyleAutomatic, 4}, z);
  }
  if (property)
    PropertyReadout(plot.Settings.PropertySubstance, first.TableKind, plot.Settings.PropertyUnitFlags,
                    first.CurveMark, text, vy, vx);
  return text;
}

}  // namespace qor::plots

// ---- Alignment ----

namespace qor::plots {

namespace {

// One selected item during an alignment: its bounds, whether it may move, and whether it was placed
// by spacing.
struct TAlignee {
  // Points into the plot's item lists, which must not grow or shrink during an alignment.
  TPackedRect* Bounds = nullptr;
  bool Movable = true;
  bool Placed = false;
};

std::int32_t Low(const TPackedRect& r, bool vertical) { return vertical ? r.Top : r.Left; }
std::int32_t High(const TPackedRect& r, bool vertical) { return vertical ? r.Bottom : r.Right; }
void Shift(TPackedRect& r, bool vertical, std::int32_t d) { OffsetPackedRect(r, vertical ? 0 : d, vertical ? d : 0); }

void AlignOneWay(std::vector<TAlignee>& items, const TPackedRect& reference, bool vertical, int choice) {
  if (choice == AlignLow || choice == AlignHigh || choice == AlignCentre) {
    for (TAlignee& a : items) {
      // Locked objects stay where they are for low, high and centre.
      if (!a.Movable) continue;
      TPackedRect& b = *a.Bounds;
      std::int32_t d = 0;
      if (choice == AlignLow) d = Low(reference, vertical) - Low(b, vertical);
      else if (choice == AlignHigh) d = High(reference, vertical) - High(b, vertical);
      else d = (Low(reference, vertical) + High(reference, vertical)) / 2 - (Low(b, vertical) + High(b, vertical)) / 2;
      Shift(b, vertical, d);
    }
    return;
  }
  // Spacing needs an item between the two outer ones, so fewer than three are left alone.
  if (choice != AlignSpaceEqually || items.size() < 3) return;
  // From the smallest low edge to the low edge of the item reaching furthest, in equal steps, the items
  // taken in the order of their low edges (the first in list order on a tie). Locked objects move too.
  std::int32_t lo = Low(*items.front().Bounds, vertical);
  std::int32_t reach = High(*items.front().Bounds, vertical), hi = lo;
  for (const TAlignee& a : items) lo = std::min<std::int32_t>(lo, Low(*a.Bounds, vertical));
  for (const TAlignee& a : items)
    if (High(*a.Bounds, vertical) > reach || &a == &items.front()) {
      reach = High(*a.Bounds, vertical);
      hi = Low(*a.Bounds, vertical);
    }
  // Low edges at 0, 10 and 100 give step 50 and end at 0, 50 and 100. The division drops the
  // remainder: four items from 0 to 100 step by 33 and the last lands at 99.
  const std::int32_t step = (hi - lo) / static_cast<std::int32_t>(items.size() - 1);
  for (TAlignee& a : items) a.Placed = false;
  std::int32_t position = lo;
  for (std::size_t round = 0; round < items.size(); ++round) {
    TAlignee* next = nullptr;
    // Some item is still unplaced in each round, so next is never null. The Placed flag is needed
    // because a shifted item's low edge may again be the smallest.
    for (TAlignee& a : items)
      if (!a.Placed && (next == nullptr || Low(*a.Bounds, vertical) < Low(*next->Bounds, vertical))) next = &a;
    Shift(*next->Bounds, vertical, position - Low(*next->Bounds, vertical));
    next->Placed = true;
    position += step;
  }
}

}  // namespace

bool DoAlign(TPlotRecord& plot, int referenceKind, int reference, int horizontal, int vertical) {
  const bool objectReference = referenceKind == 2;
  const std::size_t count = objectReference ? plot.ObjectItems.size() : plot.TextItems.size();
  if (reference < 0 || static_cast<std::size_t>(reference) >= count) return false;
  // Objects in corner order for the time of the alignment; lines remember which ends were swapped.
  std::vector<std::pair<bool, bool>> swapped(plot.ObjectItems.size());
  for (std::size_t i = 0; i < plot.ObjectItems.size(); ++i) {
    TObjectItem& o = plot.ObjectItems[i];
    if (!o.Selected) continue;
    // The bounds are kept before the corners are put in order, so Saved still holds a line's
    // original direction.
    o.Saved = o.Bounds;
    if (o.Bounds.Right < o.Bounds.Left) {
      std::swap(o.Bounds.Left, o.Bounds.Right);
      // Only lines get their ends swapped back afterwards; other kinds keep the ordered corners.
      swapped[i].first = o.Kind == 0;
    }
    if (o.Bounds.Bottom < o.Bounds.Top) {
      std::swap(o.Bounds.Top, o.Bounds.Bottom);
      swapped[i].second = o.Kind == 0;
    }
  }
  const std::size_t r = static_cast<std::size_t>(reference);
  // A copy, taken after the corners were put in order: the reference may be selected too, and
  // moving it must not shift the target for the remaining items.
  const TPackedRect ref = objectReference ? plot.ObjectItems[r].Bounds : plot.TextItems[r].Bounds;
  std::vector<TAlignee> items;
  for (TPlotTextItem& t : plot.TextItems)
    if (t.Selected) items.push_back({&t.Bounds, true, false});
  for (TObjectItem& o : plot.ObjectItems)
    if (o.Selected) items.push_back({&o.Bounds, o.Locked == 0, false});
  // The two directions do not disturb each other, as each shifts the items along its own axis.
  AlignOneWay(items, ref, false, horizontal);
  AlignOneWay(items, ref, true, vertical);
  for (std::size_t i = 0; i < plot.ObjectItems.size(); ++i) {
    TPackedRect& b = plot.ObjectItems[i].Bounds;
    if (swapped[i].first) std::swap(b.Left, b.Right);
    if (swapped[i].second) std::swap(b.Top, b.Bottom);
  }
  return true;
}

// ---- New lines, rectangles and ellipses ----

TObjectItem NewObjectLike(const TPlotRecord& plot, std::uint8_t kind) {
  // The last object of the same kind serves as a template, with its bounds and the rest of its
  // settings; only the selection is cleared. The defaults below apply when there is none.
  for (auto it = plot.ObjectItems.rbegin(); it != plot.ObjectItems.rend(); ++it)
    if (it->Kind == kind) {
      TObjectItem copy = *it;
      copy.Selected = 0;
      return copy;
    }
  TObjectItem o;
  o.Kind = kind;
  o.LineType = 1;
  o.OldLineColor = 0;
  o.Bounds = TPackedRect{};
  o.LineColor = 0;
  o.FillColor = 0;
  o.Selected = 0;
  o.Locked = 0;
  o.Level = 0;
  o.ArrowSize = kind == 0 ? 3 : 0;  // a rectangle's corner radius
  o.SingleHead = 1;
  o.Scale = 1.0f;
  o.Picture.clear();
  return o;
}

void ConstrainLineEnd(std::int32_t sx, std::int32_t sy, std::int32_t& x, std::int32_t& y) {
  const std::int32_t dx = x - sx, dy = y - sy;
  // The end snaps to level or upright when one offset is more than twice the other, else to a
  // diagonal. From (0, 0), the point (50, 10) becomes (50, 0) and (50, 40) becomes (50, 50).
  if (std::abs(dy) * 2 < std::abs(dx)) {
    y = sy;
  } else if (std::abs(dx) * 2 < std::abs(dy)) {
    x = sx;
  } else {
    const std::int32_t s = (dx < 0) == (dy < 0) ? 1 : -1;
    y = sy + (x - sx) * s;
  }
}

void ConstrainSquare(std::int32_t sx, std::int32_t sy, std::int32_t& x, std::int32_t& y) {
  const std::int32_t dx = x - sx, dy = y - sy;
  // The smaller offset is copied to the other direction: (30, 50) from the start becomes (30, 30).
  if (std::abs(dx) < std::abs(dy)) y = sy + dx;
  else x = sx + dy;
}

}  // namespace qor::plots
