// The Arrays table (the values of the array variables of the current program unit: one column per array,
// or per value of the later subscripts of a two-dimensional array; one row per value of the first
// subscript) and the columns of the Integral table. Both are plain engine routines: the after-compile
// solve, the table runs and the directives call them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/table_model.h"

namespace qor {

// Rebuilds the Arrays table from scratch with the arrays of the unit given (nil: nothing is done): the
// old table is released; the columns keep the format, colour and order the user gave them (new columns
// follow in name order); no array leaves no Arrays table. show is the caller's wish to bring the table
// to the front (the windows act on it).
void BuildArraysTable(TModuleRecord* unit, bool show);
// The column name of an array element: its first subscript replaced by "i" (X[3] -> X[i], X[2,5] ->
// X[i,5]); empty for a name without "[".
std::string ArrayColumnName(const std::string& element);
// The column of the Arrays table that shows the element (1 when none matches).
std::int32_t ArraysColumnPosition(const std::string& element);

// The Integral table's columns: the old Integral table is released and a new one of `rows` runs made
// with one column per variable of the main program (header its name, format its format). Returns the
// form (nullptr when no variable is given or memory ran out).
TTableForm* CreateIntegralTable(const std::vector<std::int32_t>& variables, std::int32_t rows);

}  // namespace qor
