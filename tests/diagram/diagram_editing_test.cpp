// Editing a diagram without windows: hit tests of lines, handles and bodies, dragging and resizing,
// nudging, the rubber band, alignment and Space Equally, stacking order, grouping, the tool-button
// states, the new objects of the tool panel, hot areas and fitting to the window.
#include <gtest/gtest.h>

#include <cmath>

#include "core/diagram_records.h"
#include "diagram/diagram_editing.h"

namespace qor::diagram {
namespace {

TDiagramObject Box(std::uint8_t kind, std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b, std::int16_t level = 0) {
  TDiagramObject o;
  o.Object.Kind = kind;
  o.Object.Bounds = TPackedRect{l, t, r, b};
  o.Object.Level = level;
  o.Object.ArrowSize = 0;
  return o;
}

TDiagramItem Item(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b, std::uint8_t kind = DiagramText, std::int16_t level = 0) {
  TDiagramItem i;
  i.Kind = kind;
  i.Bounds = TPackedRect{l, t, r, b};
  i.Level = level;
  return i;
}

TEST(DiagramHitTest, LinesHandlesAndBodies) {
  TDiagram d;
  d.ObjectItems.push_back(Box(0, 10, 10, 110, 60));    // 0: a sloped line
  d.ObjectItems.push_back(Box(0, 200, 10, 202, 110));  // 1: a near-vertical line
  d.ObjectItems.push_back(Box(1, 300, 10, 400, 60));   // 2: a rectangle
  d.ObjectItems.push_back(Box(2, 500, 10, 600, 60));   // 3: an ellipse
  d.ObjectItems.push_back(Box(1, 300, 200, 400, 260, 1));  // 4: another window's rectangle
  struct Case {
    TIntPoint P;
    std::int32_t Index;
    std::uint8_t Part;
    bool Beep;
  } cases[] = {
      {{10, 10}, 0, HitLineStart, false},    {{110, 60}, 0, HitLineEnd, false},
      {{60, 35}, 0, HitLineBody, false},     {{60, 39}, 0, HitLineBody, false},  // 4 off: still on the line
      {{60, 40}, -1, 0, false},              {{202, 60}, 1, HitLineBody, false},
      {{203, 60}, -1, 0, true},  // in the widened box, 3 pixels off a near-vertical line: only a beep
      {{300, 10}, 2, HitHandleTopLeft, false}, {{350, 10}, 2, HitHandleTopLeft + 1, false},
      {{400, 35}, 2, HitHandleTopLeft + 3, false}, {{300, 35}, 2, HitHandleLeftMiddle, false},
      {{350, 35}, 2, HitRectangleBody, false}, {{550, 35}, 3, HitEllipseBody, false},
      {{503, 13}, -1, 0, false},  // inside the ellipse's box, outside the ellipse
      {{350, 230}, -1, 0, false},  // level 1 is not this window's
  };
  for (const Case& c : cases) {
    const TObjectHit hit = HitTestObject(d, 0, c.P);
    EXPECT_EQ(hit.Index, c.Index) << c.P.X << "," << c.P.Y;
    if (c.Index >= 0) {
      EXPECT_EQ(hit.Part, c.Part) << c.P.X << "," << c.P.Y;
    }
    EXPECT_EQ(hit.Beep, c.Beep) << c.P.X << "," << c.P.Y;
  }
  // The last object in the list is on top.
  d.ObjectItems.push_back(Box(1, 320, 20, 380, 50));
  EXPECT_EQ(HitTestObject(d, 0, {350, 35}).Index, 5);
}

TEST(DiagramHitTest, RoundedCornersAndItemsFromTheTop) {
  TDiagram d;
  TDiagramObject r = Box(1, 0, 0, 100, 100);
  r.Object.ArrowSize = 40;
  d.ObjectItems.push_back(r);
  EXPECT_EQ(HitTestObject(d, 0, {2, 2}).Part, HitHandleTopLeft);
  EXPECT_EQ(HitTestObject(d, 0, {3, 4}).Index, -1);  // cut off by the rounded corner
  EXPECT_EQ(HitTestObject(d, 0, {5, 10}).Part, HitRectangleBody);
  EXPECT_EQ(HitTestObject(d, 0, {20, 20}).Part, HitRectangleBody);
  d.TextItems.push_back(Item(10, 10, 60, 30));
  d.TextItems.push_back(Item(40, 20, 90, 40));
  d.TextItems.push_back(Item(40, 20, 90, 40, DiagramText, 2));
  EXPECT_EQ(ItemAt(d, 0, {50, 25}), 1);
  EXPECT_EQ(ItemAt(d, 0, {15, 15}), 0);
  EXPECT_EQ(ItemAt(d, 0, {95, 15}), -1);
  EXPECT_EQ(ItemAt(d, 2, {50, 25}), 2);
}

TEST(DiagramSelection, PressesSelectToggleAndKeepTheReference) {
  TDiagram d;
  d.TextItems.push_back(Item(10, 10, 60, 30));
  d.TextItems.push_back(Item(10, 50, 60, 70));
  d.ObjectItems.push_back(Box(1, 100, 100, 200, 200));
  TEditState s;
  PressOnItem(d, s, 0, false, false);
  EXPECT_EQ(s.ReferenceKind, ReferenceItem);
  EXPECT_EQ(s.ReferenceIndex, 0);
  PressOnItem(d, s, 1, false, true);  // Shift adds
  EXPECT_EQ(SelectedItemCount(d, 0), 2);
  EXPECT_EQ(s.ReferenceIndex, 0);
  PressOnItem(d, s, 1, true, false);  // Ctrl toggles
  EXPECT_EQ(SelectedItemCount(d, 0), 1);
  PressOnItem(d, s, 1, false, false);  // a plain press on an unselected item clears the others
  EXPECT_EQ(d.TextItems[0].Selected, 0);
  EXPECT_EQ(d.TextItems[1].Selected, 1);
  // A body press on an unselected object without Shift unselects the items.
  const TObjectHit hit = OnObject(d, s, {150, 150}, false);
  ASSERT_TRUE(PressOnObject(d, s, hit, false));
  EXPECT_EQ(SelectedItemCount(d, 0), 0);
  EXPECT_EQ(s.ReferenceKind, ReferenceObject);
  // Ctrl on the only selected object unselects it and clears the reference.
  EXPECT_FALSE(PressOnObject(d, s, OnObject(d, s, {150, 150}, false), true));
  EXPECT_EQ(s.ReferenceKind, ReferenceNone);
}

TEST(DiagramDrag, MovesResizesAndSnaps) {
  TDiagram d;
  d.ObjectItems.push_back(Box(1, 100, 100, 200, 150));
  d.ObjectItems.push_back(Box(0, 10, 10, 50, 10));
  TEditState s;
  // The bottom-right handle: the corner follows the mouse; with Shift the height keeps the proportion.
  PressOnObject(d, s, OnObject(d, s, {200, 150}, false), false);
  ASSERT_EQ(s.HitPart, HitHandleTopLeft + 4);
  DragSelection(d, s, {200, 150}, {260, 170}, false);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{100, 100, 260, 170}));
  EXPECT_EQ(d.ObjectItems[0].Object.Saved, (TPackedRect{100, 100, 200, 150}));
  DragSelection(d, s, {260, 170}, {300, 170}, true);  // slope 0.5 from the press
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{100, 100, 300, 200}));
  // The body moves by the mouse's step.
  UnselectAll(d, s);
  PressOnObject(d, s, OnObject(d, s, {150, 150}, false), false);
  DragSelection(d, s, {150, 150}, {155, 147}, false);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{105, 97, 305, 197}));
  // A line's end point with Shift: 30 right and 10 down snaps horizontal, 20 and 15 to 45 degrees.
  UnselectAll(d, s);
  PressOnObject(d, s, OnObject(d, s, {50, 10}, false), false);
  ASSERT_EQ(s.HitPart, HitLineEnd);
  DragSelection(d, s, {50, 10}, {40, 20}, true);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds, (TPackedRect{10, 10, 40, 10}));
  DragSelection(d, s, {40, 20}, {30, 25}, true);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds, (TPackedRect{10, 10, 30, 30}));
  EXPECT_EQ(SnapLineEnd({0, 0}, {-20, 15}), (TIntPoint{-20, 20}));
  EXPECT_EQ(SnapBoxEnd({0, 0}, {30, -50}), (TIntPoint{30, -30}));
  EXPECT_EQ(SnapBoxEnd({0, 0}, {-50, 30}), (TIntPoint{-30, 30}));
}

TEST(DiagramDrag, SeveralElementsMoveTogetherExceptLockedAndFixedItems) {
  TDiagram d;
  d.ObjectItems.push_back(Box(1, 100, 100, 200, 150));
  d.ObjectItems.push_back(Box(1, 300, 100, 400, 150));
  d.ObjectItems[1].Object.Locked = 1;
  d.TextItems.push_back(Item(5, 3, 40, 20));
  d.TextItems.push_back(Item(50, 50, 90, 70));
  d.TextItems[1].Movable = 0;
  TEditState s;
  SelectAll(d, 0);
  s.ReferenceKind = ReferenceItem;
  s.ReferenceIndex = 0;
  DragSelection(d, s, {0, 0}, {-10, 20}, false);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{90, 120, 190, 170}));
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds, (TPackedRect{300, 100, 400, 150}));  // locked
  EXPECT_EQ(d.TextItems[0].Bounds, (TPackedRect{0, 23, 35, 40}));  // never left of 0
  EXPECT_EQ(d.TextItems[1].Bounds, (TPackedRect{50, 50, 90, 70}));  // not movable
  // The arrow keys move every selected element, locked ones too, unless a rich-text box has the keys.
  NudgeSelection(d, 0, 1, 0, false);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds.Left, 301);
  EXPECT_EQ(d.TextItems[1].Bounds.Left, 51);
  NudgeSelection(d, 0, 0, -1, true);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds.Top, 100);
  EXPECT_EQ(d.TextItems[1].Bounds.Top, 49);
}

TEST(DiagramSelection, RubberBandSelectAllAndDelete) {
  TDiagram d;
  d.TextItems.push_back(Item(10, 10, 60, 30));
  d.TextItems.push_back(Item(10, 100, 60, 130));
  d.ObjectItems.push_back(Box(1, 20, 40, 50, 80));
  d.ObjectItems.push_back(Box(1, 20, 40, 50, 80, 1));
  TEditState s;
  EXPECT_EQ(SelectInside(d, s, TIntRect{70, 90, 0, 0}), 2);  // drawn up and to the left
  EXPECT_EQ(s.ReferenceKind, ReferenceItem);
  EXPECT_EQ(d.TextItems[1].Selected, 0);
  EXPECT_EQ(d.ObjectItems[1].Object.Selected, 0);
  SelectAll(d, 0);
  EXPECT_EQ(SelectedItemCount(d, 0) + SelectedObjectCount(d, 0), 3);
  EXPECT_EQ(DeleteSelection(d, s), 3);
  ASSERT_EQ(d.ObjectItems.size(), 1u);
  EXPECT_EQ(d.ObjectItems[0].Object.Level, 1);
  EXPECT_TRUE(d.TextItems.empty());
}

TEST(DiagramAlign, SidesCentresAndLockedObjects) {
  TDiagram d;
  d.TextItems.push_back(Item(50, 10, 100, 30));
  d.ObjectItems.push_back(Box(1, 10, 50, 40, 90));
  d.ObjectItems.push_back(Box(0, 200, 120, 150, 100));  // a line drawn right to left
  d.ObjectItems.push_back(Box(1, 300, 200, 340, 220));
  d.ObjectItems[2].Object.Locked = 1;
  TEditState s;
  SelectAll(d, 0);
  // Select All sets no reference: nothing moves.
  const TDiagram before = d;
  AlignSelection(d, s, 1, 1);
  EXPECT_EQ(d, before);
  s.ReferenceKind = ReferenceItem;
  s.ReferenceIndex = 0;
  AlignSelection(d, s, 1, 0);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{50, 50, 80, 90}));
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds, (TPackedRect{100, 120, 50, 100}));  // keeps its direction
  EXPECT_EQ(d.ObjectItems[2].Object.Bounds, (TPackedRect{300, 200, 340, 220}));  // locked
  AlignSelection(d, s, 2, 3);  // right sides at 100, centres at 20
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{70, 0, 100, 40}));
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds, (TPackedRect{100, 30, 50, 10}));
  EXPECT_EQ(d.TextItems[0].Bounds, (TPackedRect{50, 10, 100, 30}));
}

TEST(DiagramAlign, SpaceEquallyIncludesLockedObjects) {
  TDiagram d;
  d.ObjectItems.push_back(Box(1, 200, 0, 230, 20));
  d.ObjectItems.push_back(Box(1, 10, 30, 40, 50));
  d.ObjectItems.push_back(Box(1, 50, 60, 80, 80));
  d.ObjectItems[2].Object.Locked = 1;
  TEditState s;
  SelectAll(d, 0);
  s.ReferenceKind = ReferenceObject;
  s.ReferenceIndex = 1;
  AlignSelection(d, s, 4, 0);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds.Left, 10);
  EXPECT_EQ(d.ObjectItems[2].Object.Bounds.Left, 105);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds.Left, 200);
  // Vertically: tops 0, 30 and 60 are already equally spaced.
  AlignSelection(d, s, 0, 4);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds.Top, 0);
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds.Top, 30);
  EXPECT_EQ(d.ObjectItems[2].Object.Bounds.Top, 60);
}

TEST(DiagramStack, OrderOfTheOneSelectedElement) {
  TDiagram d;
  for (std::int16_t k = 0; k < 3; ++k) d.ObjectItems.push_back(Box(1, k, 0, 10, 10));
  TEditState s;
  d.ObjectItems[2].Object.Selected = 1;
  EXPECT_FALSE(MoveInStack(d, s, MoveToFront));  // already last
  EXPECT_FALSE(MoveInStack(d, s, MoveForward));
  EXPECT_TRUE(MoveInStack(d, s, MoveToBack));
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds.Left, 2);
  EXPECT_TRUE(MoveInStack(d, s, MoveForward));
  EXPECT_EQ(d.ObjectItems[1].Object.Bounds.Left, 2);
  // Two selected objects: nothing moves; then the one selected item moves in the item list.
  d.ObjectItems[0].Object.Selected = 1;
  EXPECT_FALSE(MoveInStack(d, s, MoveToBack));
  for (TDiagramObject& o : d.ObjectItems) o.Object.Selected = 0;
  d.TextItems = {Item(0, 0, 1, 1), Item(5, 0, 6, 1)};
  d.TextItems[1].Selected = 1;
  EXPECT_TRUE(MoveInStack(d, s, MoveBackward));
  EXPECT_EQ(d.TextItems[0].Bounds.Left, 5);
}

TEST(DiagramGroup, GroupUngroupAndToolStates) {
  TDiagram d;
  d.ObjectItems.push_back(Box(1, 10, 10, 50, 50));
  d.ObjectItems.push_back(Box(2, 100, 20, 150, 60));
  d.TextItems.push_back(Item(20, 80, 90, 100));
  d.TextItems.push_back(Item(200, 200, 260, 220, DiagramInput));
  TEditState s;
  d.ObjectItems[0].Object.Selected = 1;
  EXPECT_FALSE(ToolButtonStates(d, 0).Align);
  d.ObjectItems[1].Object.Selected = 1;
  d.TextItems[0].Selected = 1;
  d.TextItems[1].Selected = 1;
  TToolStates t = ToolButtonStates(d, 0);
  EXPECT_TRUE(t.Align);
  EXPECT_FALSE(t.Group);  // an input is among the selected
  d.TextItems[1].Selected = 0;
  EXPECT_TRUE(ToolButtonStates(d, 0).Group);
  ASSERT_TRUE(GroupSelection(d, s));
  ASSERT_EQ(d.ObjectItems.size(), 1u);
  ASSERT_EQ(d.TextItems.size(), 1u);
  const TDiagramObject& g = d.ObjectItems[0];
  EXPECT_TRUE(g.IsGroup);
  EXPECT_EQ(g.Object.Kind, 3);
  EXPECT_EQ(g.Object.Bounds, (TPackedRect{10, 10, 150, 100}));
  EXPECT_EQ(g.Members.size(), 2u);
  EXPECT_EQ(g.MemberItems.size(), 1u);
  t = ToolButtonStates(d, 0);
  EXPECT_TRUE(t.Ungroup);
  EXPECT_FALSE(t.Align);
  // The group moves with its members; ungrouping gives them back where they now are.
  NudgeSelection(d, 0, 5, 0, false);
  EXPECT_EQ(UngroupSelection(d, s), 1);
  ASSERT_EQ(d.ObjectItems.size(), 2u);
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds.Left, 15);
  EXPECT_EQ(d.TextItems.back().Bounds.Left, 25);
  EXPECT_FALSE(GroupSelection(d, s));  // nothing selected
}

TEST(DiagramNewObjects, CopiesOfTheLastOfTheirKind) {
  TDiagram d;
  TDiagramObject line = NewLineObject(d, 2);
  EXPECT_EQ(line.Object.Kind, 0);
  EXPECT_EQ(line.Object.ArrowSize, 3);
  EXPECT_EQ(line.Object.SingleHead, 1);
  EXPECT_EQ(line.Object.Level, 2);
  TDiagramObject red = Box(0, 0, 0, 5, 5, 1);
  red.Object.LineColor = 0x0000FF;
  d.ObjectItems.push_back(red);
  TDiagramObject rect = Box(1, 0, 0, 5, 5, 1);
  rect.Object.ArrowSize = 7;
  d.ObjectItems.push_back(rect);
  // A line copies the last line of any window; a rectangle only one of the same window.
  EXPECT_EQ(NewLineObject(d, 0).Object.LineColor, 0x0000FFu);
  EXPECT_EQ(NewBoxObject(d, 1, 1).Object.ArrowSize, 7);
  EXPECT_EQ(NewBoxObject(d, 0, 1).Object.ArrowSize, 0);
  EXPECT_EQ(NewBoxObject(d, 0, 1).Object.Level, 0);
}

TEST(DiagramHotAreas, SizeOverlapAndLookup) {
  TIntRect area;
  EXPECT_FALSE(NormalisedHotArea(TIntRect{10, 10, 17, 17}, area));  // 49 square pixels
  EXPECT_TRUE(NormalisedHotArea(TIntRect{20, 20, 10, 15}, area));   // 50
  EXPECT_EQ(area, (TIntRect{10, 15, 20, 20}));
  TDiagram d;
  EXPECT_EQ(AddHotArea(d, 0, "Pump", TIntRect{0, 0, 100, 100}), 1);
  EXPECT_EQ(AddHotArea(d, 1, "Inner", TIntRect{0, 0, 100, 100}), 2);
  EXPECT_EQ(OverlappingHotAreas(d, 0, TIntRect{50, 50, 150, 150}), std::vector<std::string>{"Pump"});
  EXPECT_TRUE(OverlappingHotAreas(d, 0, TIntRect{100, 0, 150, 50}).empty());
  EXPECT_EQ(HotAreaAt(d, 0, {10, 10}, false), 1);
  d.HotAreas[0].Enabled = false;
  EXPECT_EQ(HotAreaAt(d, 0, {10, 10}, false), -1);
  EXPECT_EQ(HotAreaAt(d, 0, {10, 10}, true), 1);
  EXPECT_EQ(HotAreaAt(d, 1, {10, 10}, false), 2);
}

TEST(DiagramFit, ScalesShiftsAndKeepsFontsAndArrowsInRange) {
  TDiagram d;
  d.TextItems.push_back(Item(100, 100, 140, 110));
  d.TextItems[0].FontSize = 10;
  d.ObjectItems.push_back(Box(0, 100, 100, 2100, 1100));
  d.ObjectItems[0].Object.ArrowSize = 3;
  EXPECT_TRUE(FitToScreen(d, 0, 215, 415, true));  // factor 0.1
  EXPECT_EQ(d.ObjectItems[0].Object.Bounds, (TPackedRect{0, 0, 200, 100}));
  EXPECT_EQ(d.ObjectItems[0].Object.ArrowSize, 1);
  EXPECT_EQ(d.TextItems[0].FontSize, 6);
  EXPECT_EQ(d.TextItems[0].Bounds, (TPackedRect{0, 0, UnmeasuredEdge, UnmeasuredEdge}));
  TDiagram empty;
  EXPECT_FALSE(FitToScreen(empty, 0, 400, 200, true));
}

}  // namespace
}  // namespace qor::diagram

namespace qor::diagram {
namespace {

TEST(DiagramHotAreas, DeletingATreeKeepsChildWindowLinksOnTheirWindows) {
  TDiagram d;
  AddHotArea(d, 0, "A", TIntRect{0, 0, 10, 10});  // 1, in the main window
  AddHotArea(d, 0, "B", TIntRect{20, 0, 30, 10});  // 2
  AddHotArea(d, 0, "C", TIntRect{40, 0, 50, 10});  // 3
  AddHotArea(d, 1, "A1", TIntRect{0, 0, 10, 10});  // 4, inside A's window
  TDiagramItem inA, inC;
  inA.Level = 1;
  inC.Level = 3;
  d.TextItems = {inA, inC};
  TDiagramButtonRecord toB, toA, inAsWindow;
  toB.Type = toA.Type = LinkButton;
  toB.LinkKind = toA.LinkKind = 4;
  toB.Target = "2";
  toA.Target = "1";
  inAsWindow.Level = 1;
  d.Buttons = {toB, toA, inAsWindow};
  ASSERT_TRUE(DeleteHotAreaTree(d, 1));
  // A and the hot area in its window are gone with A's items and buttons; B and C moved down.
  ASSERT_EQ(d.HotAreas.size(), 2u);
  EXPECT_EQ(d.HotAreas[0].Name, "B");
  EXPECT_EQ(d.HotAreas[1].Name, "C");
  ASSERT_EQ(d.TextItems.size(), 1u);
  EXPECT_EQ(d.TextItems[0].Level, 2);
  ASSERT_EQ(d.Buttons.size(), 1u) << "the link to A's window and A's own button are removed";
  EXPECT_EQ(d.Buttons[0].Target, "1") << "the link to B still opens B";
  EXPECT_FALSE(DeleteHotAreaTree(d, 3));
}

TEST(DiagramPictureDrag, MovesThePictureAndWithoutCtrlEverythingOfTheWindow) {
  TDiagram d;
  d.Main.Picture.Present = true;
  d.TextItems.push_back(TDiagramItem{});
  d.TextItems[0].Bounds = TPackedRect{10, 10, 50, 30};
  TDiagramButtonRecord b;
  b.Bounds = TPackedRect{2, 2, 40, 20};
  d.Buttons.push_back(b);
  AddHotArea(d, 0, "H", TIntRect{0, 0, 10, 10});
  ShiftWindowContent(d, 0, 5, 5, true);
  EXPECT_EQ(d.Main.Picture.OriginX, 5);
  EXPECT_EQ(d.TextItems[0].Bounds.Left, 10);
  ShiftWindowContent(d, 0, -5, 3, false);
  EXPECT_EQ(d.Main.Picture.OriginX, 0);
  EXPECT_EQ(d.TextItems[0].Bounds, (TPackedRect{5, 13, 45, 33}));
  EXPECT_EQ(d.HotAreas[0].Area, (TIntRect{-5, 3, 5, 13}));
  EXPECT_EQ(d.Buttons[0].Bounds, (TPackedRect{0, 5, 38, 23})) << "buttons stay at 0 or more";
}

}  // namespace
}  // namespace qor::diagram
