/*
 * Scales one diagram window's stored coordinates in place, and remembers for each level whether
 * that was done for the embedded problem in use. FitToScreen works out a single factor and corner
 * shift, keeps them in a TScale and sends the records of the level through it. FitPending and
 * FitDone share the map behind FitStates. A caller asks FitPending, fits, then calls FitDone,
 * since FitPending alone marks nothing as done.
 */
#include "diagram/diagram_fit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/standalone_info.h"

namespace qor::diagram {

namespace {

// Rounds first and subtracts the rounded corner after. An extent from 100 to 500 at factor 2 has
// Left 200, so X(100) is 0 and X(500) is 800; Size leaves the corner out because a length does not
// move.
struct TScale {
  double F = 1;
  std::int32_t Left = 0, Top = 0;  // the scaled extent's corner, moved to 0, 0
  std::int32_t X(std::int32_t x) const { return static_cast<std::int32_t>(std::lround(x * F)) - Left; }
  std::int32_t Y(std::int32_t y) const { return static_cast<std::int32_t>(std::lround(y * F)) - Top; }
  std::int32_t Size(std::int32_t s) const { return static_cast<std::int32_t>(std::lround(s * F)); }
};

// Packed rectangles hold 16-bit edges, so a large result stops at the limit instead of wrapping to
// the other sign: 40000 becomes 32767.
std::int16_t Cut(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

void ScaleRect(TPackedRect& r, const TScale& s) {
  r = TPackedRect{Cut(s.X(r.Left)), Cut(s.Y(r.Top)), Cut(s.X(r.Right)), Cut(s.Y(r.Bottom))};
}

// A button: left and top moved, width and height scaled.
void ScaleButton(TPackedRect& r, const TScale& s) {
  // The size is scaled by itself, so buttons of equal width stay equal wherever they stand. At 0.5
  // with no shift, edges 1 and 4 give left 1 and width 2, where scaling both edges would give a
  // width of 1.
  const std::int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  const std::int32_t left = s.X(r.Left), top = s.Y(r.Top);
  r = TPackedRect{Cut(left), Cut(top), Cut(left + s.Size(w)), Cut(top + s.Size(h))};
}

void ScaleObject(TDiagramObject& o, const TScale& s) {
  ScaleRect(o.Object.Bounds, s);
  if (o.Object.Kind == 0)
    o.Object.ArrowSize = static_cast<std::int16_t>(std::clamp<std::int32_t>(s.Size(o.Object.ArrowSize), 1, 10));
  for (TDiagramObject& m : o.Members) ScaleObject(m, s);
  for (TDiagramItem& i : o.MemberItems) {
    i.Bounds = TPackedRect{Cut(s.X(i.Bounds.Left)), Cut(s.Y(i.Bounds.Top)), UnmeasuredEdge, UnmeasuredEdge};
    i.FontSize = static_cast<std::int16_t>(std::max<std::int32_t>(6, s.Size(i.FontSize)));
  }
}

struct TFitState {
  std::int32_t File = 0;  // the embedded problem the window was last fitted for
  bool Fitted = false;
};
std::map<std::int32_t, TFitState>& FitStates() {
  static std::map<std::int32_t, TFitState> states;
  return states;
}

}  // namespace

bool FitToScreen(TDiagram& d, std::int32_t level, const TIntRect& extent, std::int32_t clientWidth,
                 std::int32_t clientHeight, bool picturesOnly) {
  const std::int32_t w = extent.Right - extent.Left, h = extent.Bottom - extent.Top;
  if (w <= 0 || h <= 0) return false;
  TDiagramWindowState* win = DiagramWindowOfLevel(d, level);
  if (win == nullptr) return false;
  TScale s;
  s.F = std::min(static_cast<double>(clientWidth - 15) / w, static_cast<double>(clientHeight - 15) / h);
  // A client area of 15 pixels or less either way gives no positive factor. The refusals all come
  // before the first write, so false means an untouched diagram.
  if (s.F <= 0) return false;
  s.Left = static_cast<std::int32_t>(std::lround(extent.Left * s.F));
  s.Top = static_cast<std::int32_t>(std::lround(extent.Top * s.F));
  TDiagramPicture& p = win->Picture;
  if (p.Present) {
    p.XExtent = Cut(s.Size(p.XExtent));
    p.YExtent = Cut(s.Size(p.YExtent));
    p.OriginX = Cut(s.X(p.OriginX));
    p.OriginY = Cut(s.Y(p.OriginY));
  }
  if (!picturesOnly) {
    for (TDiagramItem& i : d.TextItems) {
      if (i.Level != level) continue;
      i.Bounds = TPackedRect{Cut(s.X(i.Bounds.Left)), Cut(s.Y(i.Bounds.Top)), UnmeasuredEdge, UnmeasuredEdge};
      i.FontSize = static_cast<std::int16_t>(std::max<std::int32_t>(6, s.Size(i.FontSize)));
    }
    for (TDiagramObject& o : d.ObjectItems)
      if (o.Object.Level == level) ScaleObject(o, s);
    for (THotAreaInfo& a : d.HotAreas) {
      if (a.OwnerLevel != level) continue;
      a.Area = TIntRect{s.X(a.Area.Left), s.Y(a.Area.Top), s.X(a.Area.Right), s.Y(a.Area.Bottom)};
    }
    ScaleButton(win->Calculate.Bounds, s);
    ScaleButton(win->Help.Bounds, s);
    if (level == 0) {
      if (!d.Save.Hidden) ScaleButton(d.Save.Bounds, s);
      if (!d.Load.Hidden) ScaleButton(d.Load.Bounds, s);
    } else {
      if (win->GotoMain.Bounds.Left > 0) ScaleButton(win->GotoMain.Bounds, s);
      if (win->UpLevel.Bounds.Left > 0) ScaleButton(win->UpLevel.Bounds, s);
    }
    for (TDiagramButtonRecord& b : d.Buttons)
      if (b.Level == level) ScaleButton(b.Bounds, s);
  }
  ProblemUnchanged = false;
  return true;
}

bool FitPending(std::int32_t level) {
  if (!DistributableMode) return false;
  TFitState& state = FitStates()[level];
  // Another embedded problem makes the earlier fit void; its index is stored at once, so the flag
  // is cleared once for each change.
  if (state.File != DistributableFileIndex) {
    state.File = DistributableFileIndex;
    state.Fitted = false;
  }
  return DistributableInfo.Option(OptionFitDiagrams, DistributableFileIndex) && !state.Fitted;
}

void FitDone(std::int32_t level) { FitStates()[level].Fitted = true; }

}  // namespace qor::diagram
