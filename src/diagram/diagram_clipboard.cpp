/*
 * Turns drawing objects and diagram items into byte strings and back, and adds copied elements to
 * a diagram. CopySelection gathers a clip, EncodeObjects and EncodeItems write its two lists,
 * DecodeObjects and DecodeItems read them, and PasteClip appends the result. The bytes carry no
 * field tags, so each Write function and its Read counterpart must handle the same fields in the
 * same order. Objects and object lists are written and read by functions that call each other,
 * which is how nested groups travel. The Decode functions fill local lists first and replace the
 * caller's only after the last element was read.
 */
#include "diagram/diagram_clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "core/problem_model.h"
#include "files/byte_io.h"
#include "files/diagram_item_record.h"
#include "files/plot_section.h"

namespace qor::diagram {

namespace {

// Nested groups deeper than this are refused when read.
constexpr int MaxGroupDepth = 32;
// Offsets in the object record of the pointers that say what follows it.
constexpr std::size_t RichTextPointer = 99, MembersPointer = 103, PicturePointer = 111;

// The name is empty for a text item, before a main module exists, and for an index the module does
// not know. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string UpperVariableName(const TDiagramItem& item) {
  if (item.Kind == DiagramText || MainModule == nullptr) return {};
  const TVariableInfo* v = MainModule->Variable(item.VarIndex);
  if (v == nullptr) return {};
  std::string name = v->Name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The record comes first. Only an item with a list goes on, with the entry count, the width again
// and the entries, so a reader must look at HasDropDown before it takes more bytes.
void WriteItem(TByteWriter& out, const TDiagramItem& item, std::int32_t width) {
  out.Raw(EncodeItemRecord(item, width).data(), DiagramItemBytes);
  if (!item.HasDropDown) return;
  out.I32(static_cast<std::int32_t>(item.DropDown.Entries.size()));
  out.I32(width);
  for (const std::string& entry : item.DropDown.Entries) {
    // An entry is cut to 255 bytes because its length is also stored in a single byte. The length
    // is written twice, as four bytes and as one: "abc" takes 4 + 1 + 3 = 8 bytes.
    const std::size_t k = std::min<std::size_t>(entry.size(), 255);
    out.I32(static_cast<std::int32_t>(k));
    out.U8(static_cast<std::uint8_t>(k));
    out.Raw(entry.data(), k);
  }
}

// Reads what WriteItem wrote. On false the item may be half filled and the reader stands somewhere
// inside the block, so callers give up the whole block.
bool ReadItem(TByteReader& in, TDiagramItem& item, std::int32_t& width) {
  const std::uint8_t* p = in.Take(DiagramItemBytes);
  if (p == nullptr) return false;
  item = TDiagramItem{};
  // The span must be the one EncodeItemRecord uses, or the two sides would disagree about the
  // header's layout.
  GetItemHeader(p, item, TItemHeaderSpan::SavedBounds);
  if (item.Kind > DiagramOutput) return false;
  item.EntryFileIndex = GetI16(p, 69);
  item.Text = GetShortString(p, 75, 255);
  item.TextColor = static_cast<std::uint32_t>(GetI32(p, 366));
  item.FillColor = static_cast<std::uint32_t>(GetI32(p, 370));
  width = GetI32(p, 378);
  if (!item.HasDropDown) return true;
  std::int32_t m = 0;
  // The width in front of the entries replaces the one taken from the record at 378; WriteItem
  // puts the same value in both places.
  if (!in.I32(m) || !in.I32(width)) return false;
  // Each entry takes at least five bytes.
  if (m < 0 || static_cast<std::size_t>(m) > in.Remaining() / 5) return false;
  for (std::int32_t e = 0; e < m; ++e) {
    std::int32_t k = 0;
    if (!in.I32(k) || k < 0 || k > 255) return false;
    const std::uint8_t* s = in.Take(static_cast<std::size_t>(k) + 1);
    // Both copies of the length must agree. The extra byte taken above is the one-byte copy, so
    // the characters start at s + 1.
    if (s == nullptr || s[0] != k) return false;
    item.DropDown.Entries.emplace_back(reinterpret_cast<const char*>(s + 1), static_cast<std::size_t>(k));
  }
  // A choice outside the entries falls back to the first one instead of refusing the item. With an
  // empty list it becomes 0 as well.
  if (item.DropDown.Chosen < 0 || item.DropDown.Chosen >= m) item.DropDown.Chosen = 0;
  return true;
}

// Declared ahead because WriteObject calls it for a group's members, and it calls WriteObject for
// each of them.
void WriteObjectList(TByteWriter& out, const std::vector<TDiagramObject>& objects, const std::vector<TDiagramItem>* items);

void WriteObject(TByteWriter& out, const TDiagramObject& o) {
  std::uint8_t record[PlotObjectBytes];
  PutObjectRecord(o.Object, record);
  // These three fields go in after PutObjectRecord so that its values do not overwrite them. They
  // hold 1 or 0 and only tell ReadObject which parts follow.
  PutI32(record, RichTextPointer, o.Object.Kind == 5 && !o.RichText.empty() ? 1 : 0);
  PutI32(record, MembersPointer, o.IsGroup ? 1 : 0);
  PutI32(record, PicturePointer, o.Object.Picture.empty() ? 0 : 1);
  out.Raw(record, PlotObjectBytes);
  // The order is members, picture, rich text, and ReadObject depends on it. The picture has no
  // length in front, since ReadObject takes that from the record at 107; the rich text brings its
  // own count.
  if (o.IsGroup) WriteObjectList(out, o.Members, &o.MemberItems);
  if (!o.Object.Picture.empty()) out.Raw(o.Object.Picture.data(), o.Object.Picture.size());
  if (o.Object.Kind == 5 && !o.RichText.empty()) {
    out.I32(static_cast<std::int32_t>(o.RichText.size()));
    out.Raw(o.RichText.data(), o.RichText.size());
  }
}

// An object list; a member list holds its objects, the separator of kind 4, then its items.
void WriteObjectList(TByteWriter& out, const std::vector<TDiagramObject>& objects, const std::vector<TDiagramItem>* items) {
  // The count covers the separator too: a group of 2 objects and 3 items announces 2 + 1 + 3 = 6
  // entries. A top-level list passes no items and has no separator.
  const std::size_t n = objects.size() + (items != nullptr ? 1 + items->size() : 0);
  out.I32(static_cast<std::int32_t>(n));
  for (const TDiagramObject& o : objects) WriteObject(out, o);
  if (items == nullptr) return;
  TDiagramObject separator;
  separator.Object = TObjectItem{};
  separator.Object.Kind = 4;
  separator.Object.Scale = 1.0f;
  WriteObject(out, separator);
  // Items inside a group are written with list width 0.
  for (const TDiagramItem& i : *items) WriteItem(out, i, 0);
}

bool ReadObjectList(TByteReader& in, std::vector<TDiagramObject>& objects, std::vector<TDiagramItem>* items, int depth);

// Reads one record and then the parts its markers announce. The depth is that of the list the
// object stands in, 0 at the top, and it bounds the recursion whatever the bytes say.
bool ReadObject(TByteReader& in, TDiagramObject& o, int depth) {
  const std::uint8_t* p = in.Take(PlotObjectBytes);
  if (p == nullptr) return false;
  o = TDiagramObject{};
  GetObjectRecord(p, o.Object);
  if (o.Object.Kind > 5) return false;
  const bool richText = GetI32(p, RichTextPointer) != 0, members = GetI32(p, MembersPointer) != 0,
             picture = GetI32(p, PicturePointer) != 0;
  const std::int32_t pictureBytes = GetI32(p, 107);
  // The marker at 103 has done its work once members is known, so it is not kept in the object.
  o.Object.Reserved103 = 0;
  if (members) {
    // With the limit of 32, a group in a list of depth 31 is still read, while one in a list of
    // depth 32 refuses the block.
    if (depth >= MaxGroupDepth) return false;
    o.IsGroup = true;
    if (!ReadObjectList(in, o.Members, &o.MemberItems, depth + 1)) return false;
  }
  if (picture) {
    // A picture that is announced must have at least one byte. Checking against the remaining
    // bytes first means the Take below gets its full length and no oversized string is allocated.
    if (pictureBytes <= 0 || static_cast<std::size_t>(pictureBytes) > in.Remaining()) return false;
    const std::uint8_t* bits = in.Take(static_cast<std::size_t>(pictureBytes));
    o.Object.Picture.assign(reinterpret_cast<const char*>(bits), static_cast<std::size_t>(pictureBytes));
  }
  if (richText) {
    std::int32_t n = 0;
    if (!in.I32(n) || n < 0 || static_cast<std::size_t>(n) > in.Remaining()) return false;
    const std::uint8_t* bits = in.Take(static_cast<std::size_t>(n));
    o.RichText.assign(reinterpret_cast<const char*>(bits), static_cast<std::size_t>(n));
  }
  return true;
}

// Entries are objects until the separator and items after it. A member list without a separator is
// accepted and simply has no items.
bool ReadObjectList(TByteReader& in, std::vector<TDiagramObject>& objects, std::vector<TDiagramItem>* items, int depth) {
  std::int32_t n = 0;
  if (!in.I32(n) || n < 0) return false;
  // Every entry takes at least a whole object record or a whole item record.
  if (static_cast<std::size_t>(n) > in.Remaining() / std::min(PlotObjectBytes, DiagramItemBytes)) return false;
  bool separatorMet = false;
  for (std::int32_t k = 0; k < n; ++k) {
    if (separatorMet) {
      TDiagramItem item;
      std::int32_t width = 0;
      if (!ReadItem(in, item, width)) return false;
      // The pointer is not null here, because a separator in a list without items was refused
      // before separatorMet could be set.
      items->push_back(std::move(item));
      continue;
    }
    TDiagramObject o;
    if (!ReadObject(in, o, depth)) return false;
    if (o.Object.Kind == 4) {
      // Only a member list has a separator.
      if (items == nullptr) return false;
      separatorMet = true;
      continue;
    }
    objects.push_back(std::move(o));
  }
  return true;
}

void SetLevel(TDiagramObject& o, std::int32_t level) {
  o.Object.Level = static_cast<std::int16_t>(level);
  for (TDiagramObject& m : o.Members) SetLevel(m, level);
}

}  // namespace

// Looks at top-level objects only; a selected group is copied whole, with its members.
TDiagramClip CopySelection(const TDiagram& d, std::int32_t level) {
  TDiagramClip clip;
  for (std::size_t k = 0; k < d.ObjectItems.size(); ++k) {
    const TDiagramObject& o = d.ObjectItems[k];
    if (o.Object.Level != level || o.Object.Selected == 0) continue;
    if (o.Object.Kind == 5) {
      // Objects gathered so far are dropped, so the clip holds just the flag and the box's index
      // in ObjectItems.
      clip = TDiagramClip{};
      clip.RichTextMet = true;
      clip.RichTextIndex = static_cast<std::int32_t>(k);
      return clip;
    }
    clip.Objects.push_back(o);
  }
  for (const TDiagramItem& i : d.TextItems)
    if (i.Level == level && i.Selected != 0) {
      clip.Items.push_back(i);
      // One width per item keeps this list in step with Items, as EncodeItems pairs them by
      // position.
      clip.DropDownWidths.push_back(0);
    }
  return clip;
}

std::string EncodeItemRecord(const TDiagramItem& item, std::int32_t dropDownWidth) {
  // The zero fill gives every byte that is not set below a fixed value.
  std::string bytes(DiagramItemBytes, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(bytes.data());
  TItemHeaderFields fields;
  fields.VarNumber = item.VarIndex;
  fields.FileIndex = item.EntryFileIndex;
  fields.Span = TItemHeaderSpan::SavedBounds;
  PutItemHeader(p, item, fields);
  // The length is capped like the text itself. The text field runs from 75 up to the name at 331,
  // which is 256 bytes: a length byte and 255 characters.
  PutI16(p, 73, static_cast<std::int16_t>(std::min<std::size_t>(item.Text.size(), 255)));
  PutShortString(p, 75, item.Text, 255);
  PutShortString(p, 331, UpperVariableName(item), 30);
  PutI32(p, 366, static_cast<std::int32_t>(item.TextColor));
  PutI32(p, 370, static_cast<std::int32_t>(item.FillColor));
  PutI32(p, 378, item.HasDropDown ? dropDownWidth : 0);
  return bytes;
}

std::string EncodeItems(const std::vector<TDiagramItem>& items, const std::vector<std::int32_t>& widths) {
  TByteWriter out;
  out.I32(static_cast<std::int32_t>(items.size()));
  // An item beyond the end of widths gets width 0, so a shorter list is allowed.
  for (std::size_t k = 0; k < items.size(); ++k) WriteItem(out, items[k], k < widths.size() ? widths[k] : 0);
  return out.Bytes();
}

bool DecodeItems(const std::string& bytes, std::vector<TDiagramItem>& items, std::vector<std::int32_t>& widths) {
  TByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::int32_t n = 0;
  // Dividing the remaining bytes by the record size refuses an impossible count before anything is
  // read, without a multiplication that could overflow. Bytes after the last item are ignored.
  if (!in.I32(n) || n < 0 || static_cast<std::size_t>(n) > in.Remaining() / DiagramItemBytes) return false;
  std::vector<TDiagramItem> read;
  std::vector<std::int32_t> readWidths;
  for (std::int32_t k = 0; k < n; ++k) {
    TDiagramItem item;
    std::int32_t width = 0;
    if (!ReadItem(in, item, width)) return false;
    read.push_back(std::move(item));
    readWidths.push_back(width);
  }
  items = std::move(read);
  widths = std::move(readWidths);
  return true;
}

std::string EncodeObjects(const std::vector<TDiagramObject>& objects) {
  TByteWriter out;
  WriteObjectList(out, objects, nullptr);
  return out.Bytes();
}

bool DecodeObjects(const std::string& bytes, std::vector<TDiagramObject>& objects) {
  TByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::vector<TDiagramObject> read;
  if (!ReadObjectList(in, read, nullptr, 0)) return false;
  objects = std::move(read);
  return true;
}

// Takes the clip by value because its elements are moved into the diagram. Elements already in the
// diagram keep their selection marks.
std::int32_t PasteClip(TDiagram& d, std::int32_t level, TDiagramClip clip) {
  std::int32_t count = 0;
  for (TDiagramObject& o : clip.Objects) {
    OffsetPackedRect(o.Object.Bounds, 10, 10);
    // Members move with their group (their items too).
    const std::function<void(TDiagramObject&)> shift = [&shift](TDiagramObject& g) {
      for (TDiagramObject& m : g.Members) {
        OffsetPackedRect(m.Object.Bounds, 10, 10);
        shift(m);
      }
      for (TDiagramItem& i : g.MemberItems) {
        i.Bounds.Left = static_cast<std::int16_t>(i.Bounds.Left + 10);
        i.Bounds.Top = static_cast<std::int16_t>(i.Bounds.Top + 10);
        // UnmeasuredEdge is a mark, not a coordinate; adding 10 would turn it into an ordinary
        // edge.
        if (i.Bounds.Right != UnmeasuredEdge) i.Bounds.Right = static_cast<std::int16_t>(i.Bounds.Right + 10);
        if (i.Bounds.Bottom != UnmeasuredEdge) i.Bounds.Bottom = static_cast<std::int16_t>(i.Bounds.Bottom + 10);
      }
    };
    // Moves only what lies inside the group, since o itself was moved above. Each member is thus
    // shifted once, at whatever depth it lies.
    shift(o);
    SetLevel(o, level);
    o.Object.Selected = 1;
    d.ObjectItems.push_back(std::move(o));
    ++count;
  }
  for (TDiagramItem& i : clip.Items) {
    i.Bounds.Left = static_cast<std::int16_t>(i.Bounds.Left + 10);
    i.Bounds.Top = static_cast<std::int16_t>(i.Bounds.Top + 10);
    if (i.Bounds.Right != UnmeasuredEdge) i.Bounds.Right = static_cast<std::int16_t>(i.Bounds.Right + 10);
    if (i.Bounds.Bottom != UnmeasuredEdge) i.Bounds.Bottom = static_cast<std::int16_t>(i.Bounds.Bottom + 10);
    i.Level = static_cast<std::int16_t>(level);
    i.Selected = 1;
    i.Hidden = 0;
    d.TextItems.push_back(std::move(i));
    ++count;
  }
  return count;
}

TDiagramObject NewPictureObject(std::int32_t level, std::string bytes, std::int32_t width, std::int32_t height,
                                std::int32_t clientWidth, std::int32_t clientHeight, bool keepSize) {
  TDiagramObject o;
  o.Object = TObjectItem{};
  o.Object.Kind = 3;
  o.Object.LineType = 0;
  o.Object.FillColor = 0;
  o.Object.SingleHead = 0;
  o.Object.ArrowSize = 0;
  o.Object.Scale = 1.0f;
  o.Object.Level = static_cast<std::int16_t>(level);
  o.Object.Selected = 1;
  o.Object.Picture = std::move(bytes);
  // Shrinks only when a side is too long, and never divides by an empty client area. The larger
  // ratio serves both sides: 1000 x 400 in 400 x 200 gives ratios 2.5 and 2, so the picture
  // becomes 400 x 160. Adding 0.5 rounds to the nearest pixel.
  if (!keepSize && clientWidth > 0 && clientHeight > 0 && (width > clientWidth || height > clientHeight)) {
    const double ratio = std::max(static_cast<double>(width) / clientWidth, static_cast<double>(height) / clientHeight);
    width = static_cast<std::int32_t>(width / ratio + 0.5);
    height = static_cast<std::int32_t>(height / ratio + 0.5);
  }
  SetPackedRect(o.Object.Bounds, 20, 20, 20 + width, 20 + height);
  return o;
}

}  // namespace qor::diagram
