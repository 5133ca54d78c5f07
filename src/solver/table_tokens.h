// Run-time handlers of the table functions: Lookup, Lookup$, LookupCellEmpty (244), LookupCol (245),
// LookupRow and Lookup$Row (246), the Interpolate and Differentiate family (241), Interpolate2D (242),
// TableValue (252) and the row count of NLOOKUPROWS; and the cell assignment Lookup(...) = value of a
// FUNCTION or PROCEDURE statement.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/problem_model.h"
#include "solver/table_access.h"

namespace qor {

// Installs the handlers (and the NLOOKUPROWS source) in the evaluator.
void InstallTableTokens();

// The row count of the lookup table or file of that name (NLOOKUPROWS) in a statement of routine (0:
// an equation of program unit `unit`); false with 354 when none.
bool LookupRowCount(const std::string& upperName, std::int32_t routine, const TModuleRecord* unit, Extended& rows);

// Assigns the right side of routine statement s (its code starts with a Lookup call) to the cell it
// names. Messages 153, 167, 168, 169, 356, 378. A variable its arguments name is one of unit.
void AssignLookupCell(const TEquationRecord& s, std::int32_t routine, TModuleRecord* unit, Extended value);

// The bracketing row of X in column `col` (the row search of Interpolate), with `rows` lowered to the
// last data row; t is the method sub-code. Warning 338 when X lies outside the column.
std::int32_t FindBracketRow(const TTableRef& table, std::int32_t col, Extended X, std::int32_t t, std::int32_t& rows,
                            std::int32_t ycol);
// The fractional row at which column `col` reaches W (LookupRow), between 1 and the row count.
Extended SearchColumn(const TTableRef& table, std::int32_t col, Extended W);

}  // namespace qor
