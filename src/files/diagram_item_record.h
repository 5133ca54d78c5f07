// The diagram item record. The clipboard carries the whole 382-byte record; a problem file keeps its
// first 75 bytes (the header) followed by the text as a string. Both lay out the header's fields alike
// except a few, which the caller gives: the variable number (a save that purged unused variables stores
// the new number), the file of allowed strings, the number of drop-down string records that follow in a
// problem file, and what offsets 27 to 34 hold (the clipboard's saved bounds, the file's two colours).
// The text length at offset 73 and everything after offset 74 belong to the caller.
#pragma once

#include <cstdint>

#include "core/diagram_records.h"

namespace qor {

// What offsets 27 to 34 of the header hold.
enum class TItemHeaderSpan : std::uint8_t {
  SavedBounds,  // the item's saved bounds (the clipboard)
  Colours,      // the background colour at 27 (negative: white) and the text colour at 31 (a problem file)
  Unused,       // nothing: zeros written, nothing read (no colours stored)
};

struct TItemHeaderFields {
  std::int16_t VarNumber = 0;      // offset 1
  std::int16_t DropDownCount = 0;  // offset 65
  std::int16_t FileIndex = 0;      // offset 69
  TItemHeaderSpan Span = TItemHeaderSpan::Unused;
};

// Writes the header fields of item into a record image of at least 75 bytes (zeroed by the caller).
void PutItemHeader(std::uint8_t* record, const TDiagramItem& item, const TItemHeaderFields& fields);
// Reads the header fields of a record image of at least 75 bytes into item: kind, variable number, the
// drop-down flag and its chosen entry (0 without a list), value, bounds, the span as given, and the
// fields from offset 39 to 68 as stored. Offsets 65, 69 and 73 are left to the caller.
void GetItemHeader(const std::uint8_t* record, TDiagramItem& item, TItemHeaderSpan span);

}  // namespace qor
