// Reading a lookup file into a new table of the Lookup window (the $OpenLookup directive): the file is
// read by the lookup-file reader (.LKT, .CSV or text, every field bounded) and its columns become the
// columns of a new Lookup table titled with the file's name.
#pragma once

#include <cstdint>
#include <string>

#include "core/diagnostics.h"

namespace qor {

// Reads the file at path into a new Lookup table and makes it current, or fails: the reader's 354, 355,
// 368 or 370, or 58 when a table of the same name exists and the user keeps it (message 655, Cancel). The table's title is the file name without its
// extension; it remembers the file's full path and date. An .LKT file also gives the window's client
// size (its rectangle after the table block); a text column (letter S) becomes a string column.
TResult OpenLookupFile(const std::string& path);

}  // namespace qor
