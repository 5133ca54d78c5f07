// The diagram's private clipboard formats, without windows: format 769 holds diagram items (the 382-byte
// item record, and for an input with a list its entries), format 768 drawing objects (the 115-byte
// object record, a group's members after it, a picture's bytes). A copy takes the selected elements of
// one window level; a paste appends them 10 pixels right of and below where they were copied, on the
// level of the window pasted into, selected. Reading checks every count and length against the bytes
// there: a block that does not hold what it announces is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagram_records.h"

namespace qor::diagram {

inline constexpr std::uint32_t DiagramObjectsFormat = 768, DiagramItemsFormat = 769;

// Copied elements: objects in list order, then items; a list's width in pixels per item (0: none).
struct TDiagramClip {
  std::vector<TDiagramObject> Objects;
  std::vector<TDiagramItem> Items;
  std::vector<std::int32_t> DropDownWidths;
  // A selected rich-text box stops the copy of items and objects: its text is copied instead.
  bool RichTextMet = false;
  std::int32_t RichTextIndex = -1;
};

// The selected elements of the level. Copying stops at the first selected rich-text box.
TDiagramClip CopySelection(const TDiagram& d, std::int32_t level);

// The item record (382 bytes) and the item block of format 769.
std::string EncodeItemRecord(const TDiagramItem& item, std::int32_t dropDownWidth);
std::string EncodeItems(const std::vector<TDiagramItem>& items, const std::vector<std::int32_t>& widths);
bool DecodeItems(const std::string& bytes, std::vector<TDiagramItem>& items, std::vector<std::int32_t>& widths);
// The object block of format 768 (groups with their members, recursively).
std::string EncodeObjects(const std::vector<TDiagramObject>& objects);
bool DecodeObjects(const std::string& bytes, std::vector<TDiagramObject>& objects);

// Appends the copies to the level of a window: moved by 10, 10, given the level (a group's members at
// every depth), the top-level elements selected. Returns the number of elements pasted.
std::int32_t PasteClip(TDiagram& d, std::int32_t level, TDiagramClip clip);

// A pasted picture: kind 3 at (20, 20) with the picture's size, shrunk to the client area (keeping its
// proportions) unless keepSize is set.
TDiagramObject NewPictureObject(std::int32_t level, std::string bytes, std::int32_t width, std::int32_t height,
                                std::int32_t clientWidth, std::int32_t clientHeight, bool keepSize);

}  // namespace qor::diagram
