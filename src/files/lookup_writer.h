// Writing the current table of the Lookup window to a lookup file: .LKT (binary: header, table block,
// window rectangle), .CSV (a line of the column names with their units, then the values, separated by
// the argument separator) or text (any other extension: rows and columns, one line per column, one line
// per row).
#pragma once

#include <cstdint>
#include <string>

#include "core/diagnostics.h"

namespace qor {

struct TModuleRecord;

// Writes the file, or fails with 388 (access denied) or 389 (any other input/output code), and nothing
// replaces an existing file then. Without a Lookup window or a current table it fails with 647.
// After a write, the equations of unit (nil: none) that use Lookup functions are compiled again at the
// next compile.
TResult SaveLookupFile(const std::string& name, TModuleRecord* unit);
// The text form of the current Lookup table (withHeader: line 1 and the column lines; asCsv: the names
// line, then values separated by the argument separator instead of tabs).
std::string LookupTableText(bool withHeader, bool asCsv);

}  // namespace qor
