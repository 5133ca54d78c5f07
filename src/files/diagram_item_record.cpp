/*
 * Converts a diagram item to and from the fixed-offset header at the start of its stored record,
 * with the byte helpers doing the number formats. The writer and the reader use the same offsets,
 * so a field moved in one must move in the other. The caller tells both through a span value what
 * offsets 27 to 34 hold, and reading bytes back needs the span they were written with.
 */
#include "files/diagram_item_record.h"

#include "files/byte_io.h"
#include "files/plot_section.h"

namespace qor {

void PutItemHeader(std::uint8_t* p, const TDiagramItem& item, const TItemHeaderFields& fields) {
  p[0] = item.Kind;
  PutI16(p, 1, fields.VarNumber);
  PutI16(p, 3, item.HasDropDown ? item.DropDown.Chosen : 0);
  PutI32(p, 5, item.HasDropDown ? 1 : 0);
  PutExt(p, 9, item.Value);
  PutRect(p, 19, item.Bounds);
  switch (fields.Span) {
    case TItemHeaderSpan::SavedBounds:
      PutRect(p, 27, item.SavedBounds);
      break;
    case TItemHeaderSpan::Colours:
      PutI32(p, 27, static_cast<std::int32_t>(item.FillColor));
      PutI32(p, 31, static_cast<std::int32_t>(item.TextColor));
      break;
    // Nothing is stored here, so the zeros in these eight bytes are the ones the caller filled the
    // image with.
    case TItemHeaderSpan::Unused:
      break;
  }
  PutI16(p, 39, item.ColorIndex);
  PutI16(p, 41, item.FontSize);
  PutI16(p, 43, item.FontIndex);
  PutI16(p, 45, item.FontStyle);
  PutI16(p, 47, item.FormatEntries);
  p[49] = item.Opaque;
  p[50] = item.Framed;
  p[51] = item.Movable;
  p[52] = item.ShowUnits;
  p[53] = item.ShowName;
  p[54] = item.Orientation;
  PutI16(p, 55, item.NameWidth);
  PutI16(p, 57, item.UnitsWidth);
  PutI16(p, 59, item.Angle);
  PutI16(p, 61, item.Level);
  PutI16(p, 63, item.Reserved63);
  PutI16(p, 65, fields.DropDownCount);
  p[67] = item.Hidden;
  p[68] = item.Selected;
  PutI16(p, 69, fields.FileIndex);
}

void GetItemHeader(const std::uint8_t* p, TDiagramItem& item, TItemHeaderSpan span) {
  item.Kind = p[0];
  item.VarIndex = GetI16(p, 1);
  // The flag must be read before the chosen entry, which depends on it.
  item.HasDropDown = GetI32(p, 5) != 0;
  // without a list the chosen entry means nothing, whatever the bytes hold
  item.DropDown.Chosen = item.HasDropDown ? GetI16(p, 3) : 0;
  item.Value = GetExt(p, 9);
  item.Bounds = GetRect(p, 19);
  switch (span) {
    case TItemHeaderSpan::SavedBounds:
      item.SavedBounds = GetRect(p, 27);
      break;
    case TItemHeaderSpan::Colours: {
      const std::int32_t fill = GetI32(p, 27);
      // The colour is stored as a signed number: a stored -1 gives 0xFFFFFF, while 255 stays 255.
      // The text colour has no such rule and keeps its bits.
      item.FillColor = fill < 0 ? 0xFFFFFFu : static_cast<std::uint32_t>(fill);
      item.TextColor = static_cast<std::uint32_t>(GetI32(p, 31));
      break;
    }
    case TItemHeaderSpan::Unused:
      break;
  }
  item.ColorIndex = GetI16(p, 39);
  item.FontSize = GetI16(p, 41);
  item.FontIndex = GetI16(p, 43);
  item.FontStyle = GetI16(p, 45);
  item.FormatEntries = GetI16(p, 47);
  item.Opaque = p[49];
  item.Framed = p[50];
  item.Movable = p[51];
  item.ShowUnits = p[52];
  item.ShowName = p[53];
  item.Orientation = p[54];
  item.NameWidth = GetI16(p, 55);
  item.UnitsWidth = GetI16(p, 57);
  item.Angle = GetI16(p, 59);
  item.Level = GetI16(p, 61);
  item.Reserved63 = GetI16(p, 63);
  item.Hidden = p[67];
  item.Selected = p[68];
}

}  // namespace qor
