// The commands of a table window on its model: the one-level undo copy of Parametric and Lookup tables,
// inserting and deleting runs, deleting and moving columns, Clear (the Delete command), Cut, duplicating
// a table and moving a table to another tab position. The windows call these; so do the macro commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/table_model.h"

namespace qor {

// Makes the undo copy of the current table (Parametric and Lookup only; a table without columns gets
// none; when a column cannot be made there is no copy).
void MakeUndo(TTableForm& form);
// Swaps the table and its undo copy (a second Undo redoes). Parametric columns give their variables
// their formats back; the Sum row is recomputed. Nothing without a copy.
void Undo(TTableForm& form);

// Inserts count empty runs after run `after` (status 0 in the Parametric table, 1 elsewhere). Makes the
// undo copy. False (message shown, nothing changed) when memory runs out.
bool InsertRows(TTableForm& form, std::int32_t after, std::int32_t count);
// Insert Row(s) Above the selection's top and Below its bottom: the row information of the runs moved
// down goes with them (above) or stays at its grid rows (below).
bool InsertRowsAbove(TTableForm& form, std::int32_t top, std::int32_t count);
bool InsertRowsBelow(TTableForm& form, std::int32_t bottom, std::int32_t count);

// Deletes runs top..bottom (clipped to the runs); every column keeps the same row count. False (message
// shown, nothing changed) when memory runs out.
bool DeleteRuns(TTableForm& form, std::int32_t top, std::int32_t bottom);
// Unlinks and frees column col; the rest are renumbered (Parametric: ParametricColumnVars follows).
// When no column remains the shown table is deleted (Parametric, Lookup) or the form released. unit (in
// this and the commands below that change columns or tables) is the unit whose equations that read the
// tables compile again (nil: none).
void DeleteColumn(TTableForm& form, std::int32_t col, TModuleRecord* unit);
// The Delete command on the form's Selection (Parametric and Lookup; a beep elsewhere): whole rows of
// some runs delete those runs; whole columns delete those columns; everything asks "Delete existing
// Parametric table?" (or Lookup) and on OK deletes the shown table. Makes the undo copy first.
void Clear(TTableForm& form, TModuleRecord* unit);
// Delete Row(s): a selection of every row asks message 416 and on Yes deletes the shown table; any other
// selection of whole rows is Clear.
void DeleteSelectedRows(TTableForm& form, TModuleRecord* unit);
// Add/Remove Border of the row labels' menu: the border (a thick line under the row) of the last row of
// the rows top..bottom is toggled, and, when they are more than one, that of the row above the first
// (when there is one), so that a block of rows gets lines above and below.
void ToggleRowBorders(TTableForm& form, std::int32_t top, std::int32_t bottom);
// Whether the row bottom has a border (the menu then reads "Remove Border").
bool RowHasBorder(const TTableForm& form, std::int32_t row);
// Background Color of the row labels' menu: the rows top..bottom take the colour index 0..7, or none (-1).
void SetRowBackground(TTableForm& form, std::int32_t top, std::int32_t bottom, std::int16_t color);
// Cut: the undo copy, the selection's clipboard text, then every selected cell empty with status 0.
std::string CutCells(TTableForm& form);
// Moves column from to position to; the list is renumbered, Parametric ParametricColumnVars follows,
// Lookup and Arrays keep the previous number in OldVarNo (and the unit's arrays their Arrays column);
// the equations reading tables compile again.
void MoveColumn(TTableForm& form, std::int32_t from, std::int32_t to, TModuleRecord* unit);

// Duplicates the current table (Parametric and Lookup) as a new last tab titled with " (copy)".
void DuplicateTable(TTableForm& form);
// Moves table from to tab position to (both from 1); the tables are renumbered and the moved table
// stays current.
void MoveTable(TTableForm& form, std::int32_t from, std::int32_t to, TModuleRecord* unit);

// Commits the text typed into the form's edit cell (EditText at EditRow, EditCol): a string column
// stores the text (leading blanks removed; empty: no value); a numeric column stores the number (blanks
// removed; empty: no value), but nothing when the typed text equals the text the cell shows, so that a
// rounded value keeps its full value. The edit fields are cleared. Text that is not a number beeps, makes
// the edit cell the selection, sets BadEntry and returns false with the edit fields kept. Nothing to
// commit (no edit cell, or a row past the runs) is a success.
bool RegisterEdit(TTableForm& form);

// Sort: rows top..bottom (clipped to the runs) of the current table ordered by the values of column col,
// ascending or descending (empty cells last, or first when descending); with allColumns every other
// column's values of those rows follow the same permutation so that rows stay together. Only values
// move: status bytes and row information stay with their rows. False (nothing changed) for fewer than
// two rows or an unknown column.
bool SortTableRows(TTableForm& form, std::int32_t col, std::int32_t top, std::int32_t bottom, bool descending,
                   bool allColumns);

// ---- Columns of a table ----
// The Lookup table's largest number of columns.
inline constexpr std::int32_t MaxLookupTableColumns = 1000;
// count > 0 inserts count empty entered columns ("New " + number, automatic style, 3 digits) after
// column position (0: at the left) of the current Lookup table; count < 0 deletes |count| columns after
// position. The columns are renumbered and the equations that read Lookup tables compile again. Returns
// 1 on success, 0 when it cannot (message 417 in a box when the table would have more than 1000 columns,
// or when there are not |count| columns to delete).
std::int32_t InsertLookupColumns(TTableForm& form, std::int32_t position, std::int32_t count, TModuleRecord* unit);
// Insert/Delete Variables: the current Parametric table gets one column per variable of vars, in that
// order. A variable that had a column keeps that column whole (values, status, format, width, colour);
// a new one gets an empty column formatted like its variable; columns of variables not in vars go.
// False (nothing changed) for an empty list or an unknown variable.
bool SetParametricColumns(TTableForm& form, const std::vector<std::int32_t>& vars, TModuleRecord* unit);

// ---- Altering values of a column ----
// The series of Alter Values: each row's value comes from the previous one by adding the step (Last
// value, Increment) or multiplying by it (Multiplier), starting from First. With a pattern the series
// repeats every PatternRows rows (Repeat: each block runs from First again; with Last value it ends at
// Second) or steps once per block of PatternRows rows (Apply).
enum class TAlterMode : std::uint8_t { LastValue = 0, Increment = 1, Multiplier = 2 };
enum class TAlterPattern { None, Repeat, Apply };
struct TAlterSeries {
  TAlterMode Mode = TAlterMode::Increment;
  Extended First = 0;
  Extended Second = 1;
  TAlterPattern Pattern = TAlterPattern::None;
  std::int32_t PatternRows = 10;  // at least 2 with a pattern
};
// The step of the series over rows first..last (the mode's second value, or for Last value the
// difference that reaches Second: over the rows, over one repeat block, or over the applied blocks).
Extended AlterStep(const TAlterSeries& series, std::int32_t first, std::int32_t last);
// Fills rows first..last (clipped to the column's rows) of column col of the current table with the
// series as entered cells; each Parametric run filled loses its calculated cells; the Sum row follows.
// False (nothing changed) for an unknown or string column, an empty range or a pattern shorter than 2.
bool SetColumnSeries(TTableForm& form, std::int32_t col, std::int32_t first, std::int32_t last,
                     const TAlterSeries& series);
// Empties rows first..last of column col (status calculated). An entered Parametric cell also empties
// the calculated cells of its run, and with everyRun every run of the range is cleared so. False for an
// unknown column or an empty range.
bool ClearColumnRows(TTableForm& form, std::int32_t col, std::int32_t first, std::int32_t last, bool everyRun);

// Marks for compiling again every equation of the program unit given (nil: none) whose text reads a
// table through a lookup-table function (and, with tableValue, through TABLEVALUE).
void RecompileTableEquations(TModuleRecord* unit, bool tableValue);

}  // namespace qor
