// Editing a diagram window in edit mode, without windows: hit tests of items, objects and their
// handles; selecting, moving and resizing by the mouse; nudging by the arrow keys; the rubber band;
// alignment, stacking order, grouping, Select All and Delete; the new lines, rectangles and ellipses of
// the tool panel; new hot areas; and fitting a window's content to its client area. Every routine works
// on the elements of one window level of the diagram model; the window in diagram_window.cpp calls them
// from its mouse and key handlers and repaints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagram_records.h"

namespace qor::diagram {

// The parts of an object a press can hit.
enum THitPart : std::uint8_t {
  HitLineBody = 0,
  HitLineStart = 1,
  HitLineEnd = 2,
  HitRectangleBody = 3,
  HitHandleTopLeft = 4,  // then top-middle, top-right, right-middle, bottom-right, bottom-middle,
  HitHandleLeftMiddle = 11,  // bottom-left, left-middle
  HitEllipseBody = 12,
  HitPictureBody = 13,
  HitRichTextBody = 14,
};

// What the alignment refers to: nothing, an item or an object (with its list index).
enum TReferenceKind : std::int32_t { ReferenceNone = 0, ReferenceItem = 1, ReferenceObject = 2 };

// The editing state of one diagram window.
struct TEditState {
  std::int32_t Level = 0;
  TReferenceKind ReferenceKind = ReferenceNone;
  std::int32_t ReferenceIndex = -1;
  std::int32_t HitObjectIndex = -1;
  std::uint8_t HitPart = 0;
  std::int32_t SelectedObject = -1;  // list index, -1 none
  std::int32_t SelectedItem = -1;
  std::int32_t FocusItem = -1;
};

// The result of an object hit test. Beep: the press lay in the widened box of a near-vertical line but
// off the line.
struct TObjectHit {
  std::int32_t Index = -1;
  std::uint8_t Part = 0;
  bool Beep = false;
};

// Hit test of the objects of the window's level, last in the list first; no selection is changed.
TObjectHit HitTestObject(const TDiagram& d, std::int32_t level, TIntPoint p);
// The object hit test of a press: sets HitObjectIndex, HitPart and SelectedObject, and unselects
// everything where the press calls for it (a handle or an end point, a rich-text box, or a body of an
// unselected object without Shift).
TObjectHit OnObject(TDiagram& d, TEditState& s, TIntPoint p, bool shift);
// The topmost item of the level whose bounds contain the point, or -1.
std::int32_t ItemAt(const TDiagram& d, std::int32_t level, TIntPoint p);

// The selection of the window's level.
void UnselectAll(TDiagram& d, TEditState& s);
std::int32_t SelectedItemCount(const TDiagram& d, std::int32_t level);
std::int32_t SelectedObjectCount(const TDiagram& d, std::int32_t level);
// Keeps SelectedItem while it stays selected and more than one item is selected, else takes the last
// selected item of the level as SelectedItem and as the alignment reference.
void SetFirstSelectedText(TDiagram& d, TEditState& s);
// Keeps SelectedObject while it stays selected, else the last selected object of the level (-1 none).
std::int32_t NObjectItemsSelected(const TDiagram& d, TEditState& s);
// A selected item of the level is an input or an output.
bool InputOutputSelected(const TDiagram& d, std::int32_t level);

// A left press in edit mode on item k: focus, reference, selection (Ctrl toggles; an unselected item
// without Shift clears the others first).
void PressOnItem(TDiagram& d, TEditState& s, std::int32_t k, bool ctrl, bool shift);
// A left press in edit mode on the object the hit test found: reference, selection (Ctrl toggles).
// Returns false when no object is selected afterwards (the reference is then cleared).
bool PressOnObject(TDiagram& d, TEditState& s, const TObjectHit& hit, bool ctrl);

// Moves an item, an object (with a group's members and a picture's extent) by dx, dy.
void OffsetItem(TDiagramItem& item, std::int32_t dx, std::int32_t dy);
void OffsetObject(TDiagramObject& o, std::int32_t dx, std::int32_t dy);

// One step of a mouse drag from last to p: the grabbed object is moved or resized by its hit part (or,
// with several objects selected or an item as reference, every selected unlocked object moves), then
// every selected movable item of the level moves (never above or left of 0).
void DragSelection(TDiagram& d, const TEditState& s, TIntPoint last, TIntPoint p, bool shift);
// The arrow keys: every selected item and object of the level moves by dx, dy; objects stay when
// keepObjects is set (a rich-text box holds the focus).
void NudgeSelection(TDiagram& d, std::int32_t level, std::int32_t dx, std::int32_t dy, bool keepObjects);
// The end point of a line or a box drawn from start to p with Shift held.
TIntPoint SnapLineEnd(TIntPoint start, TIntPoint p);
TIntPoint SnapBoxEnd(TIntPoint start, TIntPoint p);

// Rubber band: selects every item and object of the level lying wholly inside the band (normalised);
// the first of them becomes the reference. Returns the number selected.
std::int32_t SelectInside(TDiagram& d, TEditState& s, TIntRect band);
// Select All: every item and object of the level (no reference is set).
void SelectAll(TDiagram& d, std::int32_t level);
// Removes the selected items and objects of the level; returns the number removed.
std::int32_t DeleteSelection(TDiagram& d, TEditState& s);

// Alignment modes: 0 no change, 1 left sides or tops, 2 right sides or bottoms, 3 centres, 4 space equally.
void AlignSelection(TDiagram& d, TEditState& s, std::int32_t horizontal, std::int32_t vertical);

enum TStackMove { MoveForward, MoveToFront, MoveBackward, MoveToBack };
// Moves the one selected object (else the one selected item) in its list; false when nothing moved.
bool MoveInStack(TDiagram& d, TEditState& s, TStackMove move);

// Groups the selected objects and items of the level into one new group object (selected); false
// without a selection.
bool GroupSelection(TDiagram& d, TEditState& s);
// Dissolves every selected group of the level; returns the number dissolved.
std::int32_t UngroupSelection(TDiagram& d, TEditState& s);

// The enabled state of the tool panel's Align, Group and Ungroup buttons.
struct TToolStates {
  bool Align = false, Group = false, Ungroup = false;
};
TToolStates ToolButtonStates(const TDiagram& d, std::int32_t level);

// The new objects of the tool panel: a line copies the last line of any level, a rectangle or ellipse
// the last of its kind on the level, else the defaults; the level is the window's.
TDiagramObject NewLineObject(const TDiagram& d, std::int32_t level);
TDiagramObject NewBoxObject(const TDiagram& d, std::int32_t level, std::uint8_t kind);

// A hot area drawn with the mouse: the normalised rectangle, or false when its area is below 50 square
// pixels.
bool NormalisedHotArea(TIntRect drawn, TIntRect& area);
// The names of the hot areas of the level whose areas intersect the rectangle.
std::vector<std::string> OverlappingHotAreas(const TDiagram& d, std::int32_t level, TIntRect area);
// Adds a hot area of the level (enabled, its child window of the next level) and returns its number.
std::int32_t AddHotArea(TDiagram& d, std::int32_t level, const std::string& name, TIntRect area);
// The last enabled hot area of the level containing the point (1-based), -1 none; a disabled one
// counts when includeDisabled is set.
std::int32_t HotAreaAt(const TDiagram& d, std::int32_t level, TIntPoint p, bool includeDisabled);

// Deletes hot area n (1-based) with everything reached from it: its child window's buttons, the hot
// areas that window holds (first, recursively), its items and objects; the levels above follow. Link
// buttons that open child windows keep pointing at the same window by its name, and one whose window
// is gone is removed. False when n is out of range.
bool DeleteHotAreaTree(TDiagram& d, std::int32_t n);

// The extent of the level's items and objects (and the window's picture); empty when it holds nothing.
TIntRect ContentExtent(const TDiagram& d, std::int32_t level);
// Scales the window's content to a client area of the given size (items, objects and hot areas only
// when itemsToo; the picture always). False when the content is empty.
bool FitToScreen(TDiagram& d, std::int32_t level, std::int32_t clientWidth, std::int32_t clientHeight, bool itemsToo);

// The background picture of the window moved by dx, dy; unless pictureOnly, everything of the level
// moves with it: items, objects, hot areas, the window's buttons (kept at 0 or more) and fixed buttons.
void ShiftWindowContent(TDiagram& d, std::int32_t level, std::int32_t dx, std::int32_t dy, bool pictureOnly);

}  // namespace qor::diagram
