// What the Formatted Equations window reads of the tables that table functions name: the name of a
// table reference as the compiled code holds it, and the name of a table's column.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// The name of a table reference of the Lookup, Interpolate and Interpolate2D families: -1001 the
// Parametric table (its first tab), -n table n of the Lookup Table window, n > 0 the loaded lookup file n
// (its file name). False when the reference names no table or lookup file (name is then empty).
bool TableReferenceName(std::int32_t reference, std::string& name);
// The name of column `column` (from 1) of the table a reference names: the header up to its first
// carriage return. False when there is no such table or column.
bool TableReferenceColumnName(std::int32_t reference, std::int32_t column, std::string& name);

}  // namespace qor
