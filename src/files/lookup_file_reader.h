// The reader of lookup files for the equations: a binary .LKT file (a 16-byte header, then one table
// block), a .CSV file (one row per line, fields split at the argument separator; a first line of names,
// each optionally followed by its units in square brackets, names the columns) or a text file of any
// other extension (line 1: rows and columns; negative columns: that many column lines follow; then the
// values, separated by white space; a column line with the letter S makes a text column, whose cells are
// strings, quoted or not; in other columns a quoted value is a string). The Lookup functions read the
// record it fills; FindLookupTable and ReloadChangedLookupFile (tables/table_model.h) call it through
// the loader that InstallLookupFileReader installs.
//
// Every field read is bounded: a file that claims more values than it can hold, a file that ends before
// the column lines it announced, a number field that is too long, binary bytes or a row that is short
// end the reading with a message that names the file and the row (368 or 370) and says what such a file
// holds, and the record is left without data.
#pragma once

#include <cstdint>
#include <string>

#include "core/diagnostics.h"
#include "core/display_helpers.h"
#include "tables/table_model.h"

namespace qor {

// Reads the file `path` into the record (Path, Position, Loaded, FromLibrary and FileDate set). Fails
// with 354 when the file is not there, 355 when it cannot be read, 368 or 370 for its contents.
TResult LoadLookupFile(TLookupFile& file, const std::string& path, std::int32_t position);

// The reading of the Lookup window: as LoadLookupFile (position 0), and for an .LKT file also the window
// rectangle that follows the table block (hasWindow set unless all four values are 0, the mark of a
// window saved without a size). A rectangle that is cut off, or whose width or height is not positive or
// exceeds 32767, is error 368 and the file is not read.
TResult LoadLookupFileWithWindow(TLookupFile& file, const std::string& path, TPackedRect& window, bool& hasWindow);

// The text and CSV reader alone (rows, columns and values of the record).
TResult ReadLookupTextFile(const std::string& path, const std::string& bytes, TLookupFile& file, bool csv);

// Makes LoadLookupFile the loader of FindLookupTable.
void InstallLookupFileReader();

}  // namespace qor
