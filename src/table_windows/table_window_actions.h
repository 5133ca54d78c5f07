// What a table window's own cells and menus start among the table commands: kept apart from the menu
// commands, which reach the table windows themselves.
#pragma once

#include <cstdint>

namespace qor::table_windows {

// The Parametric column menu's Insert Column: the Insert/Delete Variables dialog, whose new variables go
// in before column position (0: first); the table is stored and repainted.
void InsertParametricColumns(int position);
// The corner cell's Solve Table marker: the runs first..last of the current Parametric table are solved
// through Solve Table's request path; FirstRun and LastRun keep their values.
void SolveShownRuns(std::int32_t first, std::int32_t last);

}  // namespace qor::table_windows
