// The binary table block (one table: columns, rows, row formats, cells, status, formats and string
// cells), the stored 643-byte table record, and the table section of problem files (the tables of one
// kind). The same block is the body of .LKT lookup files and of .PAR files.
#pragma once

#include <cstdint>

#include "core/diagnostics.h"
#include "files/byte_io.h"
#include "tables/table_model.h"

namespace qor {

struct TProblemFileReader;
struct TProblemFileWriter;

// Tag of a block read from a .PAR file (Parametric, columns bound to variables by their headers).
inline constexpr std::int32_t ParFileTag = -4;
// A column header this long or longer carries no width.
inline constexpr std::size_t HeaderWidthLimit = 27;
// The width stored for and read back from a header without a usable width.
inline constexpr std::int32_t DefaultColumnWidth = 90;
// Tab colour of tables from files written before tab colours were stored (clBtnFace).
inline constexpr std::int32_t OldTabColor = static_cast<std::int32_t>(0x8000000F);

// Writes the block of the table shown in the window of the tag (4 Parametric, 6 Lookup, 8 Arrays).
// PurgeVars writes the Parametric columns' PurgeNumber in place of their variable numbers.
void WriteTableBlock(TByteWriter& w, std::int32_t tag, bool purgeVars);
// Reads one block (tags 4, -4, 6, 8, or 0 into target). A block whose counts, widths or string lengths
// do not fit the bytes left is refused with the failure 368, and nothing of it is kept (the table is only
// built once the whole block has been checked). fileVersion gates the older conversions (lookup files
// pass 1.0).
TResult ReadTableBlock(TByteReader& r, std::int32_t tag, TLookupFile* target, double fileVersion);

// The 643-byte image of a table record.
void WriteTableRecord(TByteWriter& w, const TTableRecord& record);

void WriteTableSection(TProblemFileWriter& w, std::int32_t kind);
bool ReadTableSection(TProblemFileReader& r, std::int32_t kind);

// Header text with its width and colour tail, as a column record stores it, and back.
std::string HeaderWithTail(const std::string& header, std::int32_t width, std::int32_t color);
void SplitHeaderTail(const std::string& stored, std::string& header, std::int32_t& width, std::int32_t& color);
// A Parametric column's header as stored: its name, then CR and its variable's units in brackets (the
// units a calculation gave it included, which the variable's record does not keep) when they fit
// before the width mark; and the stored header back into the name and the units.
std::string ParametricHeaderWithUnits(const TTableColumn& column);
void SplitParametricUnits(std::string& header, std::string& units);

}  // namespace qor
