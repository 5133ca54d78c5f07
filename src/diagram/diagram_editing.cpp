/*
 * Carries out the edit-mode operations on a diagram's data: finding what lies under a point,
 * selecting, dragging, aligning, stacking, grouping, deleting and scaling. The functions work
 * directly on the lists in TDiagram, and TEditState carries the shared state between calls: the
 * current level, the hit part, and the reference element that drags and alignments are based on. A
 * mouse press goes through OnObject and PressOnObject, or ItemAt and PressOnItem, and
 * DragSelection then reads the reference and hit part they left behind. TEditState refers to
 * elements by list index, so code that erases or reorders a list must also reset or update those
 * indices. Elements are picked by level, and a hot area's number, counted from 1, serves as the
 * level of the areas it owns.
 */
#include "diagram/diagram_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace qor::diagram {

namespace {

// The right and bottom edges are outside, so a rectangle of zero width or height contains no
// point, and one with swapped edges contains none either. Callers normalise first where the edges
// may be swapped.
bool Contains(const TIntRect& r, TIntPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// A 6 x 6 square centred on a point.
bool OnHandle(std::int32_t x, std::int32_t y, TIntPoint p) { return Contains(TIntRect{x - 3, y - 3, x + 3, y + 3}, p); }

// Lines and boxes may be drawn or resized in any direction, so their stored edges can be swapped.
// Tests for containment and overlap need them in order.
TIntRect Normalised(TIntRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

TIntRect ObjectRect(const TDiagramObject& o) { return Normalised(PackedRectToRect(o.Object.Bounds)); }
TIntRect ItemRect(const TDiagramItem& i) { return PackedRectToRect(i.Bounds); }

// A bounding box that grows by rectangles; empty until the first one.
struct TBoundingBox {
  // Box means nothing until Any is set. Without the flag, the zero rectangle would pull every
  // bounding box towards the window's corner.
  TIntRect Box{};
  bool Any = false;
  void Add(const TIntRect& r) {
    Box = Any ? TIntRect{std::min(Box.Left, r.Left), std::min(Box.Top, r.Top), std::max(Box.Right, r.Right),
                         std::max(Box.Bottom, r.Bottom)}
              : r;
    Any = true;
  }
};

bool Inside(const TIntRect& inner, const TIntRect& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top && inner.Bottom <= outer.Bottom;
}

// The comparison is strict, so rectangles that merely share an edge don't intersect. Both
// arguments must be normalised.
bool Intersect(const TIntRect& a, const TIntRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// Inside an ellipse inscribed in r (r normalised, non-empty).
bool InEllipse(const TIntRect& r, double x, double y) {
  const double a = (r.Right - r.Left) / 2.0, b = (r.Bottom - r.Top) / 2.0;
  // A flat rectangle has no inside, and the test also keeps the divisions below away from zero.
  if (a <= 0 || b <= 0) return false;
  const double dx = (x - (r.Left + a)) / a, dy = (y - (r.Top + b)) / b;
  return dx * dx + dy * dy <= 1.0;
}

// Inside a rectangle whose corners are rounded by ellipses of the given size.
bool InRoundedRect(const TIntRect& r, std::int32_t corner, TIntPoint p) {
  if (!Contains(r, p)) return false;
  // The corner size is limited to the shorter side, so the corner ellipses never reach beyond the
  // rectangle. Below 2 there is no half to round off, and the plain rectangle decides.
  const std::int32_t c = std::min({std::max(corner, 0), r.Right - r.Left, r.Bottom - r.Top});
  if (c < 2) return true;
  const std::int32_t half = c / 2;
  const bool leftZone = p.X < r.Left + half, rightZone = p.X >= r.Right - half;
  const bool topZone = p.Y < r.Top + half, bottomZone = p.Y >= r.Bottom - half;
  // Only a point that is in both a side zone and a top or bottom zone can be cut off by the
  // rounding.
  if (!(leftZone || rightZone) || !(topZone || bottomZone)) return true;
  // The square c by c in the point's corner holds the ellipse to test. For a rectangle 0,0,100,40
  // with corner 20, the point (2,2) is tested at (2.5,2.5) against a circle of radius 10 around
  // (10,10): 0.5625 + 0.5625 is more than 1, so it is outside.
  const std::int32_t cx = leftZone ? r.Left : r.Right - c, cy = topZone ? r.Top : r.Bottom - c;
  return InEllipse(TIntRect{cx, cy, cx + c, cy + c}, p.X + 0.5, p.Y + 0.5);
}

bool ItemOfLevel(const TDiagramItem& i, std::int32_t level) { return i.Level == level; }
bool ObjectOfLevel(const TDiagramObject& o, std::int32_t level) { return o.Object.Level == level; }

void ClearReference(TEditState& s) {
  s.ReferenceKind = ReferenceNone;
  s.ReferenceIndex = -1;
}

// Height over width of an object's bounds (+infinity when it has no width).
float SlopeOf(const TPackedRect& b) {
  // The absolute values make the slope independent of the direction in which the object was drawn.
  const std::int32_t w = std::abs(b.Right - b.Left), h = std::abs(b.Bottom - b.Top);
  return w == 0 ? std::numeric_limits<float>::infinity() : static_cast<float>(h) / static_cast<float>(w);
}

// Bounds are stored in 16 bits while the arithmetic runs in 32, so values are narrowed here.
void SetEdge(std::int16_t& edge, std::int32_t value) { edge = static_cast<std::int16_t>(value); }

// The grabbed handle of a box follows p; with Shift the other coordinate keeps the proportion.
void ResizeByHandle(TObjectItem& o, std::uint8_t part, TIntPoint p, bool shift) {
  TPackedRect& b = o.Bounds;
  // Saved keeps the bounds from before this step of the resize.
  o.Saved = b;
  // The parts run clockwise from 4, the top left corner, to 11, the left middle, in the order of
  // the handles array in HitTestObject. Both places must change together.
  const bool left = part == 4 || part == 10 || part == 11, right = part == 6 || part == 7 || part == 8;
  const bool top = part == 4 || part == 5 || part == 6, bottom = part == 8 || part == 9 || part == 10;
  if (left) SetEdge(b.Left, p.X);
  if (right) SetEdge(b.Right, p.X);
  if (top) SetEdge(b.Top, p.Y);
  if (bottom) SetEdge(b.Bottom, p.Y);
  // Scale is the height over width that PressOnObject stored. It is infinite for an object without
  // width, and then there is no proportion to keep.
  if (!shift || !std::isfinite(o.Scale)) return;
  // Measured after the grabbed edges have moved. The values are negative when the box has been
  // pulled inside out, and the signs used below keep it that way round.
  const std::int32_t width = b.Right - b.Left, height = b.Bottom - b.Top;
  if (part == 5 || part == 9) {
    // Top or bottom middle: the width follows the height.
    if (o.Scale > 0) SetEdge(b.Right, b.Left + static_cast<std::int32_t>(std::lround(std::abs(height) / o.Scale)) * (width < 0 ? -1 : 1));
    return;
  }
  // For corners and side middles the height follows the width. With Scale 0.5 and a new width of
  // 80 the height becomes 40, measured from the edge opposite a grabbed top, or else from the top.
  const std::int32_t h = static_cast<std::int32_t>(std::lround(std::abs(width) * o.Scale)) * (height < 0 ? -1 : 1);
  if (top)
    SetEdge(b.Top, b.Bottom - h);
  else
    SetEdge(b.Bottom, b.Top + h);
}

}  // namespace

// Returns the frontmost object of the level under p together with the part that was hit. It
// changes nothing, so it can also be used without a press.
TObjectHit HitTestObject(const TDiagram& d, std::int32_t level, TIntPoint p) {
  TObjectHit hit;
  // Later elements lie in front, as MoveInStack's MoveToFront shows, so the search runs backwards
  // and the first match wins.
  for (std::int32_t k = static_cast<std::int32_t>(d.ObjectItems.size()) - 1; k >= 0; --k) {
    const TObjectItem& o = d.ObjectItems[static_cast<std::size_t>(k)].Object;
    if (o.Level != level || o.Kind == 4) continue;
    // The edges are left as stored, so that a handle's part names the edge ResizeByHandle will
    // change, even when the box is inside out.
    const TIntRect b = PackedRectToRect(o.Bounds);
    if (o.Kind == 0) {
      // The ends come before the body, since they lie on it and would otherwise never be reported.
      if (OnHandle(b.Left, b.Top, p)) return TObjectHit{k, HitLineStart, false};
      if (OnHandle(b.Right, b.Bottom, p)) return TObjectHit{k, HitLineEnd, false};
      TIntRect box = Normalised(b);
      // A nearly vertical or exactly horizontal line has a box too thin to hit, so the box is
      // widened by 2 on both sides.
      if (box.Right - box.Left < 4) {
        box.Left -= 2;
        box.Right += 2;
      }
      if (box.Top == box.Bottom) {
        box.Top -= 2;
        box.Bottom += 2;
      }
      if (!Contains(box, p)) continue;
      // The slope formula below divides by the width, so nearly vertical lines are judged by their
      // distance from the left end's X instead.
      if (std::abs(b.Right - b.Left) < 3) {
        if (std::abs(p.X - b.Left) <= 2) return TObjectHit{k, HitLineBody, false};
        // The point was in the widened box but too far from the line: for X from 10 to 12, a point
        // at 13 is 3 away from 10. The search goes on, and Beep reaches the caller only if no
        // other object is hit.
        hit.Beep = true;
        continue;
      }
      // The line's height at p.X. From (0,0) to (100,50) it is 20 at X 40, so there the body is
      // hit for Y from 16 to 24.
      const std::int32_t y = b.Top + (p.X - b.Left) * (b.Bottom - b.Top) / (b.Right - b.Left);
      if (std::abs(y - p.Y) <= 4) return TObjectHit{k, HitLineBody, false};
      continue;
    }
    const std::int32_t mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
    const TIntPoint handles[8] = {{b.Left, b.Top},    {mx, b.Top},        {b.Right, b.Top},    {b.Right, my},
                                  {b.Right, b.Bottom}, {mx, b.Bottom},    {b.Left, b.Bottom},  {b.Left, my}};
    // Handles are tried before the body and whether or not the object is selected, so a press near
    // a corner starts a resize.
    for (std::uint8_t h = 0; h < 8; ++h)
      if (OnHandle(handles[h].X, handles[h].Y, p)) return TObjectHit{k, static_cast<std::uint8_t>(HitHandleTopLeft + h), false};
    const TIntRect n = Normalised(b);
    switch (o.Kind) {
      case 1:
        // For a rectangle, ArrowSize holds the size of its rounded corners.
        if (InRoundedRect(n, o.ArrowSize, p)) return TObjectHit{k, HitRectangleBody, false};
        break;
      case 2:
        // The half added to each coordinate tests the centre of the pixel.
        if (InEllipse(n, p.X + 0.5, p.Y + 0.5)) return TObjectHit{k, HitEllipseBody, false};
        break;
      case 3:
        if (Contains(n, p)) return TObjectHit{k, HitPictureBody, false};
        break;
      case 5:
        if (Contains(n, p)) return TObjectHit{k, HitRichTextBody, false};
        break;
      default:
        break;
    }
  }
  return hit;
}

// Only prepares the press: it records the hit and drops the old selection where needed.
// PressOnObject then sets the object's own Selected flag.
TObjectHit OnObject(TDiagram& d, TEditState& s, TIntPoint p, bool shift) {
  const TObjectHit hit = HitTestObject(d, s.Level, p);
  s.HitObjectIndex = hit.Index;
  s.HitPart = hit.Part;
  s.SelectedObject = hit.Index;
  if (hit.Index < 0) return hit;
  const TObjectItem& o = d.ObjectItems[static_cast<std::size_t>(hit.Index)].Object;
  const bool body = hit.Part == HitLineBody || hit.Part == HitRectangleBody || hit.Part == HitEllipseBody ||
                    hit.Part == HitPictureBody;
  // A press on the body of an object that is already selected, or with Shift, keeps the selection
  // so that all of it can be dragged. Grabbing a handle or line end concerns one object only, so
  // the others are dropped.
  if (!body || (o.Selected == 0 && !shift)) {
    UnselectAll(d, s);
    s.HitObjectIndex = hit.Index;
    s.HitPart = hit.Part;
    // UnselectAll has just set this to -1.
    s.SelectedObject = hit.Index;
  }
  return hit;
}

std::int32_t ItemAt(const TDiagram& d, std::int32_t level, TIntPoint p) {
  for (std::int32_t k = static_cast<std::int32_t>(d.TextItems.size()) - 1; k >= 0; --k) {
    const TDiagramItem& i = d.TextItems[static_cast<std::size_t>(k)];
    if (!ItemOfLevel(i, level) || i.Hidden != 0) continue;
    const TIntRect r = ItemRect(i);
    // Unlike in Contains, the right and bottom edges count as inside here.
    if (p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom) return k;
  }
  return -1;
}

// Clears objects of all levels but items of the current level only. It also drops the reference,
// so a caller that wants to keep it must save it first, as PressOnItem does. FocusItem and the hit
// fields stay as they were.
void UnselectAll(TDiagram& d, TEditState& s) {
  for (TDiagramObject& o : d.ObjectItems) o.Object.Selected = 0;
  for (TDiagramItem& i : d.TextItems)
    if (ItemOfLevel(i, s.Level)) i.Selected = 0;
  s.SelectedItem = -1;
  s.SelectedObject = -1;
  ClearReference(s);
}

std::int32_t SelectedItemCount(const TDiagram& d, std::int32_t level) {
  return static_cast<std::int32_t>(std::count_if(d.TextItems.begin(), d.TextItems.end(), [level](const TDiagramItem& i) {
    return ItemOfLevel(i, level) && i.Selected != 0;
  }));
}

std::int32_t SelectedObjectCount(const TDiagram& d, std::int32_t level) {
  return static_cast<std::int32_t>(std::count_if(d.ObjectItems.begin(), d.ObjectItems.end(), [level](const TDiagramObject& o) {
    return ObjectOfLevel(o, level) && o.Object.Selected != 0;
  }));
}

void SetFirstSelectedText(TDiagram& d, TEditState& s) {
  const auto n = static_cast<std::int32_t>(d.TextItems.size());
  // While several items are selected, a SelectedItem that is still among them is left alone, and
  // so is the reference.
  const bool keep = s.SelectedItem >= 0 && s.SelectedItem < n && d.TextItems[static_cast<std::size_t>(s.SelectedItem)].Selected != 0 &&
                    SelectedItemCount(d, s.Level) > 1;
  if (keep) return;
  if (s.ReferenceKind == ReferenceItem) ClearReference(s);
  s.SelectedItem = -1;
  // The loop doesn't stop at the first match, so SelectedItem ends as the highest selected index,
  // the item furthest in front.
  for (std::int32_t k = 0; k < n; ++k) {
    const TDiagramItem& i = d.TextItems[static_cast<std::size_t>(k)];
    if (ItemOfLevel(i, s.Level) && i.Selected != 0) s.SelectedItem = k;
  }
  // A selected item takes the reference even from an object. With no item selected, an object
  // reference survives.
  if (s.SelectedItem >= 0) {
    s.ReferenceKind = ReferenceItem;
    s.ReferenceIndex = s.SelectedItem;
  }
}

// Counts the level's selected objects and repairs SelectedObject on the way: it is kept if still
// valid, otherwise it becomes the last selected object, or -1 when there is none.
std::int32_t NObjectItemsSelected(const TDiagram& d, TEditState& s) {
  std::int32_t count = 0, last = -1;
  for (std::size_t k = 0; k < d.ObjectItems.size(); ++k) {
    const TDiagramObject& o = d.ObjectItems[k];
    if (!ObjectOfLevel(o, s.Level) || o.Object.Selected == 0) continue;
    ++count;
    last = static_cast<std::int32_t>(k);
  }
  const bool keep = s.SelectedObject >= 0 && s.SelectedObject < static_cast<std::int32_t>(d.ObjectItems.size()) &&
                    d.ObjectItems[static_cast<std::size_t>(s.SelectedObject)].Object.Selected != 0 &&
                    ObjectOfLevel(d.ObjectItems[static_cast<std::size_t>(s.SelectedObject)], s.Level);
  if (!keep || count == 1) s.SelectedObject = last;
  if (count == 0) s.SelectedObject = -1;
  return count;
}

// ToolButtonStates uses this to keep Group disabled while an input or output item is selected.
bool InputOutputSelected(const TDiagram& d, std::int32_t level) {
  return std::any_of(d.TextItems.begin(), d.TextItems.end(), [level](const TDiagramItem& i) {
    return ItemOfLevel(i, level) && i.Selected != 0 && (i.Kind == DiagramInput || i.Kind == DiagramOutput);
  });
}

// Ctrl toggles the item, Shift adds it, and a plain press on an unselected item replaces the
// selection. A plain press on a selected one keeps the rest, so that they can be dragged together.
void PressOnItem(TDiagram& d, TEditState& s, std::int32_t k, bool ctrl, bool shift) {
  if (k < 0 || k >= static_cast<std::int32_t>(d.TextItems.size())) return;
  s.FocusItem = k;
  if (s.ReferenceKind == ReferenceNone) {
    s.ReferenceKind = ReferenceItem;
    s.ReferenceIndex = k;
  }
  TDiagramItem& item = d.TextItems[static_cast<std::size_t>(k)];
  if (ctrl) {
    item.Selected = item.Selected != 0 ? 0 : 1;
  } else {
    if (item.Selected == 0 && !shift) {
      // UnselectAll clears the reference, so it is saved and put back. An object reference becomes
      // this item, because the object is no longer selected.
      const TReferenceKind kind = s.ReferenceKind;
      const std::int32_t index = s.ReferenceIndex;
      UnselectAll(d, s);
      s.FocusItem = k;
      s.ReferenceKind = kind == ReferenceObject ? ReferenceItem : kind;
      s.ReferenceIndex = kind == ReferenceObject ? k : index;
    }
    item.Selected = 1;
  }
  // Needed after each kind of press: a Ctrl press may have just unselected the item that
  // SelectedItem and the reference point to.
  SetFirstSelectedText(d, s);
}

bool PressOnObject(TDiagram& d, TEditState& s, const TObjectHit& hit, bool ctrl) {
  if (hit.Index < 0) return false;
  TObjectItem& o = d.ObjectItems[static_cast<std::size_t>(hit.Index)].Object;
  if (s.ReferenceKind == ReferenceNone) {
    s.ReferenceKind = ReferenceObject;
    s.ReferenceIndex = hit.Index;
  }
  o.Selected = ctrl ? (o.Selected != 0 ? 0 : 1) : 1;
  // Taken at the press, so that a resize with Shift keeps the proportion the object had before the
  // drag. Bounds 80 wide and 40 high give 0.5.
  o.Scale = SlopeOf(o.Bounds);
  // Ctrl may have unselected the last object. False tells the caller that no object is left to
  // drag.
  if (SelectedObjectCount(d, s.Level) == 0) {
    ClearReference(s);
    return false;
  }
  s.HitObjectIndex = hit.Index;
  s.HitPart = hit.Part;
  return true;
}

void OffsetItem(TDiagramItem& item, std::int32_t dx, std::int32_t dy) {
  item.Bounds.Left = static_cast<std::int16_t>(item.Bounds.Left + dx);
  item.Bounds.Top = static_cast<std::int16_t>(item.Bounds.Top + dy);
  // UnmeasuredEdge marks an edge that is not known yet. Shifting it would turn the marker into an
  // ordinary coordinate.
  if (item.Bounds.Right != UnmeasuredEdge) item.Bounds.Right = static_cast<std::int16_t>(item.Bounds.Right + dx);
  if (item.Bounds.Bottom != UnmeasuredEdge) item.Bounds.Bottom = static_cast<std::int16_t>(item.Bounds.Bottom + dy);
}

void OffsetObject(TDiagramObject& o, std::int32_t dx, std::int32_t dy) {
  OffsetPackedRect(o.Object.Bounds, dx, dy);
  // Members of a group keep window coordinates, not offsets from the group, so they have to move
  // with it, through nested groups as well.
  for (TDiagramObject& m : o.Members) OffsetObject(m, dx, dy);
  for (TDiagramItem& i : o.MemberItems) OffsetItem(i, dx, dy);
}

// Called for each step of a drag: plain moves use the distance from last to p, while handles and
// line ends are placed at p itself. The caller must therefore pass the previous p as last in the
// next step.
void DragSelection(TDiagram& d, const TEditState& s, TIntPoint last, TIntPoint p, bool shift) {
  const std::int32_t dx = p.X - last.X, dy = p.Y - last.Y;
  const bool grabbed = s.ReferenceKind == ReferenceObject && s.ReferenceIndex >= 0 &&
                       s.ReferenceIndex < static_cast<std::int32_t>(d.ObjectItems.size());
  // With several objects, or with an item as the reference, the drag is a plain move, and locked
  // objects stay behind.
  if (SelectedObjectCount(d, s.Level) > 1 || s.ReferenceKind == ReferenceItem) {
    for (TDiagramObject& o : d.ObjectItems)
      if (ObjectOfLevel(o, s.Level) && o.Object.Selected != 0 && o.Object.Locked == 0) OffsetObject(o, dx, dy);
  } else if (grabbed) {
    TDiagramObject& o = d.ObjectItems[static_cast<std::size_t>(s.ReferenceIndex)];
    // HitPart belongs to HitObjectIndex. If the reference is another object, the part says nothing
    // about it, and the object is moved as a whole.
    const std::uint8_t part = s.HitObjectIndex == s.ReferenceIndex ? s.HitPart : static_cast<std::uint8_t>(HitPictureBody);
    if (o.Object.Kind == 0 && (part == HitLineStart || part == HitLineEnd)) {
      TPackedRect& b = o.Object.Bounds;
      // The end that isn't grabbed stays fixed and is the origin for snapping.
      const TIntPoint other = part == HitLineStart ? TIntPoint{b.Right, b.Bottom} : TIntPoint{b.Left, b.Top};
      const TIntPoint end = shift ? SnapLineEnd(other, p) : p;
      if (part == HitLineStart) {
        SetEdge(b.Left, end.X);
        SetEdge(b.Top, end.Y);
      } else {
        SetEdge(b.Right, end.X);
        SetEdge(b.Bottom, end.Y);
      }
    } else if (part >= HitHandleTopLeft && part <= HitHandleLeftMiddle && o.Object.Kind != 0) {
      ResizeByHandle(o.Object, part, p, shift);
    } else {
      OffsetObject(o, dx, dy);
    }
  }
  for (TDiagramItem& i : d.TextItems) {
    if (!ItemOfLevel(i, s.Level) || i.Selected == 0 || i.Movable == 0) continue;
    // Limits the step so that an item stops at the window's left and top edges: with Left 5 and dx
    // -8 it moves by -5. Each item is limited on its own, so distances between items can change at
    // the edge.
    OffsetItem(i, std::max(dx, -static_cast<std::int32_t>(i.Bounds.Left)), std::max(dy, -static_cast<std::int32_t>(i.Bounds.Top)));
  }
}

// Moves by the exact step, without the limits at the window's edges and the Movable and Locked
// tests of DragSelection.
void NudgeSelection(TDiagram& d, std::int32_t level, std::int32_t dx, std::int32_t dy, bool keepObjects) {
  for (TDiagramItem& i : d.TextItems)
    if (ItemOfLevel(i, level) && i.Selected != 0) OffsetItem(i, dx, dy);
  if (keepObjects) return;
  for (TDiagramObject& o : d.ObjectItems)
    if (ObjectOfLevel(o, level) && o.Object.Selected != 0) OffsetObject(o, dx, dy);
}

// Snaps to horizontal, vertical or diagonal, whichever fits the drag. From (0,0), a point at
// (50,10) gives (50,0), one at (10,50) gives (0,50), and one at (40,30) gives (40,40).
TIntPoint SnapLineEnd(TIntPoint start, TIntPoint p) {
  const std::int32_t dx = p.X - start.X, dy = p.Y - start.Y;
  if (std::abs(dx) > 2 * std::abs(dy)) return TIntPoint{p.X, start.Y};
  if (std::abs(dy) > 2 * std::abs(dx)) return TIntPoint{start.X, p.Y};
  // The sign of the product tells whether the line falls or rises, so (40,-30) becomes (40,-40).
  // The wide type keeps the product from overflowing.
  const std::int32_t sign = (static_cast<long long>(dx) * dy) < 0 ? -1 : 1;
  return TIntPoint{p.X, start.Y + dx * sign};
}

// The side of the square is the smaller of the two distances, so it stays within the dragged
// rectangle. From (0,0), a point at (30,50) gives (30,30) and one at (-80,20) gives (-20,20).
TIntPoint SnapBoxEnd(TIntPoint start, TIntPoint p) {
  const std::int32_t dx = p.X - start.X, dy = p.Y - start.Y;
  // A square: the shorter side takes the length of the other, each keeping its direction.
  if (std::abs(dx) < std::abs(dy)) return TIntPoint{p.X, start.Y + std::abs(dx) * (dy < 0 ? -1 : 1)};
  return TIntPoint{start.X + std::abs(dy) * (dx < 0 ? -1 : 1), p.Y};
}

// Replaces the selection by the elements that lie wholly inside the band, which may have been
// drawn in any direction. Hidden items are left out.
std::int32_t SelectInside(TDiagram& d, TEditState& s, TIntRect band) {
  UnselectAll(d, s);
  band = Normalised(band);
  std::int32_t count = 0;
  for (std::size_t k = 0; k < d.TextItems.size(); ++k) {
    TDiagramItem& i = d.TextItems[k];
    if (!ItemOfLevel(i, s.Level) || i.Hidden != 0 || !Inside(ItemRect(i), band)) continue;
    i.Selected = 1;
    if (count++ == 0) {
      s.ReferenceKind = ReferenceItem;
      s.ReferenceIndex = static_cast<std::int32_t>(k);
    }
  }
  for (std::size_t k = 0; k < d.ObjectItems.size(); ++k) {
    TDiagramObject& o = d.ObjectItems[k];
    if (!ObjectOfLevel(o, s.Level) || !Inside(ObjectRect(o), band)) continue;
    o.Object.Selected = 1;
    if (count++ == 0) {
      s.ReferenceKind = ReferenceObject;
      s.ReferenceIndex = static_cast<std::int32_t>(k);
    }
  }
  // If the band holds items, this moves the reference to the last of them. If it holds objects
  // only, the first object noted above stays the reference.
  SetFirstSelectedText(d, s);
  if (s.ReferenceKind == ReferenceNone && count > 0) {
    // Only objects: the first of them stays the reference.
    for (std::size_t k = 0; k < d.ObjectItems.size(); ++k)
      if (ObjectOfLevel(d.ObjectItems[k], s.Level) && d.ObjectItems[k].Object.Selected != 0) {
        s.ReferenceKind = ReferenceObject;
        s.ReferenceIndex = static_cast<std::int32_t>(k);
        break;
      }
  }
  return count;
}

// Sets the flags only. It has no TEditState, so SelectedItem and the reference are as before until
// the caller updates them, for example with SetFirstSelectedText.
void SelectAll(TDiagram& d, std::int32_t level) {
  for (TDiagramItem& i : d.TextItems)
    if (ItemOfLevel(i, level) && i.Hidden == 0) i.Selected = 1;
  for (TDiagramObject& o : d.ObjectItems)
    if (ObjectOfLevel(o, level)) o.Object.Selected = 1;
}

std::int32_t DeleteSelection(TDiagram& d, TEditState& s) {
  const std::size_t before = d.TextItems.size() + d.ObjectItems.size();
  std::erase_if(d.ObjectItems, [&s](const TDiagramObject& o) { return ObjectOfLevel(o, s.Level) && o.Object.Selected != 0; });
  std::erase_if(d.TextItems, [&s](const TDiagramItem& i) { return ItemOfLevel(i, s.Level) && i.Selected != 0; });
  // Erasing has shifted the lists, so every index kept in the state may now point to a different
  // element. This and the next two lines reset them.
  UnselectAll(d, s);
  s.FocusItem = -1;
  s.HitObjectIndex = -1;
  // A group counts as one, since its members are not in the diagram's own lists.
  return static_cast<std::int32_t>(before - d.TextItems.size() - d.ObjectItems.size());
}

namespace {

// One selected element of an alignment: an item or an object with its (normalised) rectangle.
struct TElement {
  bool IsItem = true;
  // Index is a position in TextItems or ObjectItems, depending on IsItem. It is valid only while
  // neither list is reordered.
  std::size_t Index = 0;
  TIntRect Rect{};
  bool Locked = false;
  bool Placed = false;
};

void MoveElement(TDiagram& d, const TElement& e, std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return;
  if (e.IsItem)
    OffsetItem(d.TextItems[e.Index], dx, dy);
  else
    OffsetObject(d.ObjectItems[e.Index], dx, dy);
}

std::int32_t Low(const TIntRect& r, bool horizontal) { return horizontal ? r.Left : r.Top; }
std::int32_t High(const TIntRect& r, bool horizontal) { return horizontal ? r.Right : r.Bottom; }

// Handles one axis: mode 1 aligns the left or top edges, 2 the right or bottom edges, 3 the
// centres, and 4 spaces the elements equally. Other modes leave the axis alone.
void AlignOneWay(TDiagram& d, std::vector<TElement>& elements, const TIntRect& ref, std::int32_t mode, bool horizontal) {
  if (mode < 1 || mode > 4) return;
  // Moves the element in the diagram and its copied rectangle together, because later steps read
  // the copy.
  const auto shift = [&](TElement& e, std::int32_t to) {
    const std::int32_t by = to - Low(e.Rect, horizontal);
    MoveElement(d, e, horizontal ? by : 0, horizontal ? 0 : by);
    if (horizontal) {
      e.Rect.Left += by;
      e.Rect.Right += by;
    } else {
      e.Rect.Top += by;
      e.Rect.Bottom += by;
    }
  };
  if (mode != 4) {
    for (TElement& e : elements) {
      if (e.Locked) continue;
      const std::int32_t lo = Low(e.Rect, horizontal), hi = High(e.Rect, horizontal);
      std::int32_t to = lo;
      if (mode == 1) to = Low(ref, horizontal);
      if (mode == 2) to = lo + High(ref, horizontal) - hi;
      // With a reference from 100 to 200 and an element from 10 to 50, to is 10 + 150 - 30 = 130.
      // The element then runs from 130 to 170, with its centre at 150 like the reference.
      if (mode == 3) to = lo + (Low(ref, horizontal) + High(ref, horizontal)) / 2 - (lo + hi) / 2;
      shift(e, to);
    }
    return;
  }
  const auto n = static_cast<std::int32_t>(elements.size());
  // Spacing needs two elements, and the division below needs n - 1 above zero.
  if (n < 2) return;
  std::int32_t m = std::numeric_limits<std::int32_t>::max(), e = 0, largest = std::numeric_limits<std::int32_t>::min();
  for (const TElement& el : elements) {
    m = std::min(m, Low(el.Rect, horizontal));
    // The far end of the spacing is the low edge of the element that reaches furthest, not the
    // largest low edge.
    if (High(el.Rect, horizontal) > largest) {
      largest = High(el.Rect, horizontal);
      e = Low(el.Rect, horizontal);
    }
  }
  // Spaces the low edges, not the gaps: elements starting at 0, 10 and 100, the last one reaching
  // furthest, end at 0, 50 and 100. The division drops the remainder, so a distance of 100 over
  // four elements gives steps of 33 and the last starts at 99.
  const std::int32_t step = (e - m) / (n - 1);
  for (TElement& el : elements) el.Placed = false;
  for (std::int32_t k = 0; k < n; ++k) {
    TElement* next = nullptr;
    // Takes the elements in order of their low edges. Placed ones are skipped, since their edges
    // have already changed, and with equal edges the earlier one in the list goes first.
    for (TElement& el : elements)
      if (!el.Placed && (next == nullptr || Low(el.Rect, horizontal) < Low(next->Rect, horizontal))) next = &el;
    shift(*next, m);
    next->Placed = true;
    m += step;
  }
}

}  // namespace

// Collects the selection, finds the reference rectangle, then aligns sideways and after that up
// and down. It needs at least two selected elements and a reference.
void AlignSelection(TDiagram& d, TEditState& s, std::int32_t horizontal, std::int32_t vertical) {
  std::vector<TElement> elements;
  std::int32_t firstItem = -1, firstObject = -1;
  for (std::size_t k = 0; k < d.TextItems.size(); ++k) {
    const TDiagramItem& i = d.TextItems[k];
    if (!ItemOfLevel(i, s.Level) || i.Selected == 0) continue;
    if (firstItem < 0) firstItem = static_cast<std::int32_t>(k);
    elements.push_back(TElement{true, k, ItemRect(i), false, false});
  }
  for (std::size_t k = 0; k < d.ObjectItems.size(); ++k) {
    const TDiagramObject& o = d.ObjectItems[k];
    if (!ObjectOfLevel(o, s.Level) || o.Object.Selected == 0) continue;
    if (firstObject < 0) firstObject = static_cast<std::int32_t>(k);
    elements.push_back(TElement{false, k, ObjectRect(o), o.Object.Locked != 0, false});
  }
  if (elements.size() < 2 || s.ReferenceIndex < 0) return;
  // The reference may be of a kind that is no longer selected. It then passes to the first
  // selected element of the other kind.
  if (firstObject < 0 && s.ReferenceKind == ReferenceObject) {
    s.ReferenceKind = ReferenceItem;
    s.ReferenceIndex = firstItem;
  } else if (firstItem < 0 && s.ReferenceKind == ReferenceItem) {
    s.ReferenceKind = ReferenceObject;
    s.ReferenceIndex = firstObject;
  }
  TIntRect ref{};
  if (s.ReferenceKind == ReferenceItem && s.ReferenceIndex >= 0 && s.ReferenceIndex < static_cast<std::int32_t>(d.TextItems.size()))
    ref = ItemRect(d.TextItems[static_cast<std::size_t>(s.ReferenceIndex)]);
  else if (s.ReferenceKind == ReferenceObject && s.ReferenceIndex >= 0 &&
           s.ReferenceIndex < static_cast<std::int32_t>(d.ObjectItems.size()))
    ref = ObjectRect(d.ObjectItems[static_cast<std::size_t>(s.ReferenceIndex)]);
  else
    return;
  // Space Equally moves locked objects too.
  std::vector<TElement> spaced = elements;
  // Works on a copy, so that the Locked flags in elements still hold for the vertical pass.
  for (TElement& e : spaced) e.Locked = false;
  AlignOneWay(d, horizontal == 4 ? spaced : elements, ref, horizontal, true);
  // The vertical pass sees the horizontal result (rectangles shifted sideways only).
  std::vector<TElement> again;
  // The rectangles are read again from the diagram because the horizontal pass may have changed
  // only the spaced copy. ref can stay, as its top and bottom haven't moved.
  for (const TElement& e : elements) {
    TElement now = e;
    now.Rect = e.IsItem ? ItemRect(d.TextItems[e.Index]) : ObjectRect(d.ObjectItems[e.Index]);
    again.push_back(now);
  }
  if (vertical == 4)
    for (TElement& e : again) e.Locked = false;
  AlignOneWay(d, again, ref, vertical, false);
}

// Works only if exactly one object is selected, or failing that exactly one item. It returns false
// when there is no such element or it already is at the end it should move to.
bool MoveInStack(TDiagram& d, TEditState& s, TStackMove move) {
  const auto reorder = [move](auto& list, std::size_t at) -> std::int64_t {
    const std::size_t last = list.size() - 1;
    std::size_t to = at;
    switch (move) {
      case MoveForward: to = at < last ? at + 1 : at; break;
      case MoveToFront: to = last; break;
      case MoveBackward: to = at > 0 ? at - 1 : at; break;
      case MoveToBack: to = 0; break;
    }
    if (to == at) return -1;
    // The target index also fits the list after the erase: moving element 1 of four to the front
    // erases it, leaving three, and inserts at 3, the end.
    auto element = std::move(list[at]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(element));
    return static_cast<std::int64_t>(to);
  };
  const auto find = [&s](const auto& list, auto selected) {
    std::int64_t found = -1, count = 0;
    for (std::size_t k = 0; k < list.size(); ++k)
      if (selected(list[k])) {
        found = static_cast<std::int64_t>(k);
        ++count;
      }
    return count == 1 ? found : -1;
  };
  const std::int64_t object = find(d.ObjectItems, [&s](const TDiagramObject& o) { return ObjectOfLevel(o, s.Level) && o.Object.Selected != 0; });
  std::int64_t to = -1;
  if (object >= 0) {
    to = reorder(d.ObjectItems, static_cast<std::size_t>(object));
    // The element has a new index, so the state that points to it must follow.
    if (to >= 0 && s.ReferenceKind == ReferenceObject) s.ReferenceIndex = static_cast<std::int32_t>(to);
    if (to >= 0) s.SelectedObject = static_cast<std::int32_t>(to);
  } else {
    const std::int64_t item = find(d.TextItems, [&s](const TDiagramItem& i) { return ItemOfLevel(i, s.Level) && i.Selected != 0; });
    if (item < 0) return false;
    to = reorder(d.TextItems, static_cast<std::size_t>(item));
    if (to >= 0) {
      if (s.ReferenceKind == ReferenceItem) s.ReferenceIndex = static_cast<std::int32_t>(to);
      s.SelectedItem = static_cast<std::int32_t>(to);
      s.FocusItem = static_cast<std::int32_t>(to);
    }
  }
  return to >= 0;
}

// Moves the selected objects and items out of the diagram's lists into one new object. Their order
// is kept, and the group itself goes to the front of the stack.
bool GroupSelection(TDiagram& d, TEditState& s) {
  TDiagramObject group;
  TBoundingBox bounds;
  for (const TDiagramObject& o : d.ObjectItems)
    if (ObjectOfLevel(o, s.Level) && o.Object.Selected != 0) bounds.Add(ObjectRect(o));
  for (const TDiagramItem& i : d.TextItems)
    if (ItemOfLevel(i, s.Level) && i.Selected != 0) bounds.Add(ItemRect(i));
  // The bounds are complete before anything is moved, so an empty selection leaves the diagram
  // unchanged.
  if (!bounds.Any) return false;
  const TIntRect box = bounds.Box;
  for (auto it = d.ObjectItems.begin(); it != d.ObjectItems.end();) {
    if (ObjectOfLevel(*it, s.Level) && it->Object.Selected != 0) {
      // Members are stored unselected, so that no hidden flag comes back with them when the group
      // is dissolved.
      it->Object.Selected = 0;
      group.Members.push_back(std::move(*it));
      it = d.ObjectItems.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = d.TextItems.begin(); it != d.TextItems.end();) {
    if (ItemOfLevel(*it, s.Level) && it->Selected != 0) {
      it->Selected = 0;
      group.MemberItems.push_back(std::move(*it));
      it = d.TextItems.erase(it);
    } else {
      ++it;
    }
  }
  group.IsGroup = true;
  group.Object = TObjectItem{};
  // A group has the same kind as a picture, so HitTestObject reports its whole rectangle as body.
  // IsGroup tells the two apart.
  group.Object.Kind = 3;
  group.Object.Level = static_cast<std::int16_t>(s.Level);
  group.Object.Bounds = RectToPackedRect(box);
  group.Object.Scale = 1.0f;
  group.Object.ArrowSize = 0;
  // Must come before SelectedObject is set below, since it resets that field to -1.
  UnselectAll(d, s);
  group.Object.Selected = 1;
  d.ObjectItems.push_back(std::move(group));
  s.SelectedObject = static_cast<std::int32_t>(d.ObjectItems.size()) - 1;
  s.FocusItem = -1;
  return true;
}

// Dissolves the selected groups by one layer and returns how many there were. The freed elements
// go to the front of their lists, unselected.
std::int32_t UngroupSelection(TDiagram& d, TEditState& s) {
  std::int32_t count = 0;
  std::vector<TDiagramObject> freed;
  for (std::size_t k = 0; k < d.ObjectItems.size();) {
    TDiagramObject& o = d.ObjectItems[k];
    if (!ObjectOfLevel(o, s.Level) || o.Object.Selected == 0 || !o.IsGroup) {
      ++k;
      continue;
    }
    // The group is moved out first, because erasing it and appending its members would leave o
    // dangling. After the erase, k already stands on the next element.
    TDiagramObject group = std::move(o);
    d.ObjectItems.erase(d.ObjectItems.begin() + static_cast<std::ptrdiff_t>(k));
    for (TDiagramObject& m : group.Members) {
      m.Object.Level = static_cast<std::int16_t>(s.Level);
      // The loop also reaches the members appended here. Being unselected, nested groups among
      // them stay whole.
      m.Object.Selected = 0;
      d.ObjectItems.push_back(std::move(m));
    }
    for (TDiagramItem& i : group.MemberItems) {
      i.Level = static_cast<std::int16_t>(s.Level);
      i.Selected = 0;
      d.TextItems.push_back(std::move(i));
    }
    ++count;
  }
  if (count > 0) UnselectAll(d, s);
  return count;
}

// Align and Group need more than one selected element, Ungroup exactly one object that is a group.
// GroupSelection doesn't test for inputs and outputs itself, so the state of the button is what
// keeps them out.
TToolStates ToolButtonStates(const TDiagram& d, std::int32_t level) {
  TToolStates t;
  const std::int32_t objects = SelectedObjectCount(d, level);
  if (SelectedItemCount(d, level) + objects > 1) {
    t.Align = true;
    t.Group = !InputOutputSelected(d, level);
    return t;
  }
  if (objects == 1)
    for (const TDiagramObject& o : d.ObjectItems)
      if (ObjectOfLevel(o, level) && o.Object.Selected != 0) t.Ungroup = o.IsGroup;
  return t;
}

namespace {

TDiagramObject DefaultObject(std::uint8_t kind, std::int32_t level) {
  TDiagramObject o;
  o.Object = TObjectItem{};
  o.Object.Kind = kind;
  o.Object.LineType = 1;
  o.Object.LineColor = 0x000000;
  o.Object.FillColor = 0xFFFFFF;
  o.Object.ArrowType = 0;
  o.Object.SingleHead = 1;
  // For a line this is the size of the arrow head, for a box the size of its corners, so new boxes
  // start with square corners.
  o.Object.ArrowSize = kind == 0 ? 3 : 0;
  o.Object.FillStyle = 0;
  o.Object.Scale = 1.0f;
  o.Object.Level = static_cast<std::int16_t>(level);
  return o;
}

// Takes over the look of an object but not its picture, place or members. The caller still has to
// set the bounds.
TDiagramObject CopyForNew(const TDiagramObject& from, std::int32_t level) {
  TDiagramObject o;
  o.Object = from.Object;
  o.Object.Picture.clear();
  o.Object.Selected = 0;
  o.Object.Bounds = TPackedRect{};
  o.Object.Level = static_cast<std::int16_t>(level);
  return o;
}

}  // namespace

// A new line looks like the last one in the list, whatever its level. If there is none, the
// defaults apply.
TDiagramObject NewLineObject(const TDiagram& d, std::int32_t level) {
  for (auto it = d.ObjectItems.rbegin(); it != d.ObjectItems.rend(); ++it)
    if (it->Object.Kind == 0) return CopyForNew(*it, level);
  return DefaultObject(0, level);
}

// Here the pattern must be of the same level, and groups are passed over, because they share their
// kind with pictures.
TDiagramObject NewBoxObject(const TDiagram& d, std::int32_t level, std::uint8_t kind) {
  for (auto it = d.ObjectItems.rbegin(); it != d.ObjectItems.rend(); ++it)
    if (it->Object.Kind == kind && ObjectOfLevel(*it, level) && !it->IsGroup) return CopyForNew(*it, level);
  return DefaultObject(kind, level);
}

// Fills area in either case and returns whether it is big enough: 10 by 5 gives 50 and passes, 7
// by 7 gives 49 and doesn't.
bool NormalisedHotArea(TIntRect drawn, TIntRect& area) {
  area = Normalised(drawn);
  const long long size = static_cast<long long>(area.Right - area.Left) * (area.Bottom - area.Top);
  return size >= 50;
}

// The given area must already be normalised, as NormalisedHotArea leaves it. Areas that only touch
// don't count.
std::vector<std::string> OverlappingHotAreas(const TDiagram& d, std::int32_t level, TIntRect area) {
  std::vector<std::string> names;
  for (const THotAreaInfo& h : d.HotAreas)
    if (h.OwnerLevel == level && Intersect(Normalised(h.Area), area)) names.push_back(h.Name);
  return names;
}

std::int32_t AddHotArea(TDiagram& d, std::int32_t level, const std::string& name, TIntRect area) {
  THotAreaInfo h;
  h.Name = name.substr(0, 255);
  h.Area = area;
  h.Enabled = true;
  h.PrintSelected = false;
  h.OwnerLevel = level;
  d.HotAreas.push_back(std::move(h));
  // The new size of the list is the number of the area just added, since numbers count from 1.
  return static_cast<std::int32_t>(d.HotAreas.size());
}

// Returns the number of the area, counted from 1, or -1. The area added last wins where several
// overlap.
std::int32_t HotAreaAt(const TDiagram& d, std::int32_t level, TIntPoint p, bool includeDisabled) {
  for (std::int32_t k = static_cast<std::int32_t>(d.HotAreas.size()) - 1; k >= 0; --k) {
    const THotAreaInfo& h = d.HotAreas[static_cast<std::size_t>(k)];
    if (h.OwnerLevel == level && (h.Enabled || includeDisabled) && Contains(Normalised(h.Area), p)) return k + 1;
  }
  return -1;
}

namespace {

// The kind of link button that opens a child window; its target holds the hot area's number.
constexpr std::int16_t ChildWindowLink = 4;

void DeleteWithChildren(TDiagram& d, std::int32_t n) {
  // Children go first, while their OwnerLevel still names this area. Each deletion can change the
  // numbers, so the search starts again from the beginning.
  for (;;) {
    const auto it = std::find_if(d.HotAreas.begin(), d.HotAreas.end(), [n](const THotAreaInfo& h) { return h.OwnerLevel == n; });
    if (it == d.HotAreas.end()) break;
    const auto child = static_cast<std::int32_t>(it - d.HotAreas.begin()) + 1;
    DeleteWithChildren(d, child);
    if (child < n) --n;
  }
  DeleteHotArea(d, n);
}

}  // namespace

// Deletes an area with everything below it and keeps the child-window links of the remaining areas
// correct. With areas A, B and C, a link to 3 is held as C while B is deleted, and then becomes 2.
bool DeleteHotAreaTree(TDiagram& d, std::int32_t n) {
  if (n < 1 || n > static_cast<std::int32_t>(d.HotAreas.size())) return false;
  // Child-window links hold the number of their hot area: by name while the numbers change.
  for (TDiagramButtonRecord& b : d.Buttons) {
    if (b.Type != LinkButton || b.LinkKind != ChildWindowLink) continue;
    char* end = nullptr;
    const long k = std::strtol(b.Target.c_str(), &end, 10);
    // A target that isn't a number, or is out of range, becomes empty, and the pass after the
    // deletion removes its button.
    b.Target = k >= 1 && k <= static_cast<long>(d.HotAreas.size()) && end != b.Target.c_str() ? d.HotAreas[static_cast<std::size_t>(k - 1)].Name
                                                                                                : std::string();
  }
  DeleteWithChildren(d, n);
  std::erase_if(d.Buttons, [&d](TDiagramButtonRecord& b) {
    if (b.Type != LinkButton || b.LinkKind != ChildWindowLink) return false;
    const auto it = std::find_if(d.HotAreas.begin(), d.HotAreas.end(), [&b](const THotAreaInfo& h) { return h.Name == b.Target; });
    // The area this button opened is gone, so the button goes too.
    if (it == d.HotAreas.end() || b.Target.empty()) return true;
    b.Target = std::to_string(it - d.HotAreas.begin() + 1);
    return false;
  });
  return true;
}

// Unmeasured items are skipped, because their right and bottom edges aren't real coordinates. With
// nothing to measure the result is a zero rectangle, which FitToScreen takes as nothing to do.
TIntRect ContentExtent(const TDiagram& d, std::int32_t level) {
  TBoundingBox bounds;
  for (const TDiagramItem& i : d.TextItems)
    if (ItemOfLevel(i, level) && i.Hidden == 0 && i.Bounds.Right != UnmeasuredEdge && i.Bounds.Bottom != UnmeasuredEdge)
      bounds.Add(ItemRect(i));
  for (const TDiagramObject& o : d.ObjectItems)
    if (ObjectOfLevel(o, level)) bounds.Add(ObjectRect(o));
  return bounds.Box;
}

bool FitToScreen(TDiagram& d, std::int32_t level, std::int32_t clientWidth, std::int32_t clientHeight, bool itemsToo) {
  const TIntRect e = ContentExtent(d, level);
  if (e.Right - e.Left <= 0 || e.Bottom - e.Top <= 0) return false;
  // The smaller ratio makes both directions fit, with 15 pixels to spare. A client area of 415 by
  // 315 and content of 800 by 400 give the smaller of 0.5 and 0.75, so 0.5.
  const double f = std::min(static_cast<double>(clientWidth - 15) / (e.Right - e.Left),
                            static_cast<double>(clientHeight - 15) / (e.Bottom - e.Top));
  const auto scaled = [f](std::int32_t v) { return static_cast<std::int32_t>(std::lround(v * f)); };
  // The scaled corner of the content is subtracted from every position, which brings the content
  // to the window's corner. With a factor of 0.5 and content from X 100 to 900, x0 is 50 and the
  // content runs from 0 to 400.
  const std::int32_t x0 = scaled(e.Left), y0 = scaled(e.Top);
  const auto scaleRect = [&](TIntRect r) {
    return TIntRect{scaled(r.Left) - x0, scaled(r.Top) - y0, scaled(r.Right) - x0, scaled(r.Bottom) - y0};
  };
  if (TDiagramWindowState* w = DiagramWindowOfLevel(d, level)) {
    if (w->Picture.Present) {
      // Extents are sizes, so they are only scaled. The origin is a position and is shifted too.
      w->Picture.XExtent = static_cast<std::int16_t>(scaled(w->Picture.XExtent));
      w->Picture.YExtent = static_cast<std::int16_t>(scaled(w->Picture.YExtent));
      w->Picture.OriginX = static_cast<std::int16_t>(scaled(w->Picture.OriginX) - x0);
      w->Picture.OriginY = static_cast<std::int16_t>(scaled(w->Picture.OriginY) - y0);
    }
    if (!itemsToo) return true;
    for (TFixedButton* b : {&w->Calculate, &w->Help, &w->GotoMain, &w->UpLevel})
      if (!b->Hidden) b->Bounds = RectToPackedRect(scaleRect(PackedRectToRect(b->Bounds)));
    // Save and Load belong to the diagram itself rather than to a window, and are handled with
    // level 0.
    if (level == 0)
      for (TFixedButton* b : {&d.Save, &d.Load})
        if (!b->Hidden) b->Bounds = RectToPackedRect(scaleRect(PackedRectToRect(b->Bounds)));
  }
  if (!itemsToo) return true;
  for (TDiagramItem& i : d.TextItems) {
    if (!ItemOfLevel(i, level)) continue;
    i.Bounds.Left = static_cast<std::int16_t>(scaled(i.Bounds.Left) - x0);
    i.Bounds.Top = static_cast<std::int16_t>(scaled(i.Bounds.Top) - y0);
    // The size of the text depends on the font, which changes below, so the old edges no longer
    // hold. Until the item is measured again, ContentExtent passes over it.
    i.Bounds.Right = UnmeasuredEdge;
    i.Bounds.Bottom = UnmeasuredEdge;
    i.FontSize = static_cast<std::int16_t>(std::max(6, scaled(i.FontSize)));
  }
  for (TDiagramObject& o : d.ObjectItems) {
    if (!ObjectOfLevel(o, level)) continue;
    const TPackedRect before = o.Object.Bounds;
    o.Object.Bounds = RectToPackedRect(scaleRect(PackedRectToRect(before)));
    // Only lines scale this value, held between 1 and 10. For a rectangle it is the corner size,
    // which stays.
    if (o.Object.Kind == 0) o.Object.ArrowSize = static_cast<std::int16_t>(std::clamp(scaled(o.Object.ArrowSize), 1, 10));
    // A group's members follow its new place and size.
    const std::function<void(TDiagramObject&)> members = [&](TDiagramObject& g) {
      for (TDiagramObject& m : g.Members) {
        m.Object.Bounds = RectToPackedRect(scaleRect(PackedRectToRect(m.Object.Bounds)));
        members(m);
      }
      for (TDiagramItem& i : g.MemberItems) {
        i.Bounds.Left = static_cast<std::int16_t>(scaled(i.Bounds.Left) - x0);
        i.Bounds.Top = static_cast<std::int16_t>(scaled(i.Bounds.Top) - y0);
        i.Bounds.Right = UnmeasuredEdge;
        i.Bounds.Bottom = UnmeasuredEdge;
        i.FontSize = static_cast<std::int16_t>(std::max(6, scaled(i.FontSize)));
      }
    };
    members(o);
  }
  for (THotAreaInfo& h : d.HotAreas)
    if (h.OwnerLevel == level) h.Area = scaleRect(h.Area);
  for (TDiagramButtonRecord& b : d.Buttons)
    if (b.Level == level) b.Bounds = RectToPackedRect(scaleRect(PackedRectToRect(b.Bounds)));
  return true;
}

// Moves everything in a window by the same step, or only its background picture. FocusItem,
// selection and flags play no part.
void ShiftWindowContent(TDiagram& d, std::int32_t level, std::int32_t dx, std::int32_t dy, bool pictureOnly) {
  TDiagramWindowState* w = DiagramWindowOfLevel(d, level);
  if (w != nullptr && w->Picture.Present) {
    w->Picture.OriginX = static_cast<std::int16_t>(w->Picture.OriginX + dx);
    w->Picture.OriginY = static_cast<std::int16_t>(w->Picture.OriginY + dy);
  }
  if (pictureOnly) return;
  for (TDiagramItem& i : d.TextItems)
    if (ItemOfLevel(i, level)) OffsetItem(i, dx, dy);
  for (TDiagramObject& o : d.ObjectItems)
    if (ObjectOfLevel(o, level)) OffsetObject(o, dx, dy);
  for (THotAreaInfo& h : d.HotAreas)
    if (h.OwnerLevel == level) h.Area = TIntRect{h.Area.Left + dx, h.Area.Top + dy, h.Area.Right + dx, h.Area.Bottom + dy};
  const auto shiftKept = [dx, dy](TPackedRect& r) {
    // The step is cut so that a button stops at 0: with Left 10 and dx -30 it moves by -10. Both
    // edges move by the same amount, so the size stays.
    const std::int32_t x = std::max(0, r.Left + dx) - r.Left, y = std::max(0, r.Top + dy) - r.Top;
    OffsetPackedRect(r, x, y);
  };
  for (TDiagramButtonRecord& b : d.Buttons)
    if (b.Level == level) shiftKept(b.Bounds);
  if (w != nullptr)
    for (TFixedButton* b : {&w->Calculate, &w->Help})
      if (!b->Hidden) OffsetPackedRect(b->Bounds, dx, dy);
  if (level == 0)
    for (TFixedButton* b : {&d.Save, &d.Load})
      if (!b->Hidden) OffsetPackedRect(b->Bounds, dx, dy);
}

}  // namespace qor::diagram
