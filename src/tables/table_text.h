// Tables as text: the number field of every table text, the table text form (the .XPT export and import
// and the cells of text lookup files), the results files of SAVETABLE, SAVELOOK and SAVEARR, and the
// clipboard text of Copy and Paste. All work on the form's current table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tables/table_model.h"

namespace qor {

// A number in a field of the given width: a sign position (blank or "-"), one digit, ".", width - 9
// further digits, "E", the exponent's sign and four exponent digits (1500 in width 14: " 1.50000E+0003").
std::string TableNumberField(Extended value, int width);

// The grid selection of a copy or paste: left, top, right, bottom (grid rows and columns from 1).
using TTableSelection = std::array<std::int32_t, 4>;

// The runs of the current table, the Sum row left out.
std::int32_t TableRunCount(const TTableForm& form);

// Appends the table text form of the form's current table: the count line, the column lines of the
// kind, one cell line per cell (status, blank, value in width 20). Lines end with CR LF.
void WriteTable(const TTableForm& form, std::string& out);

// Reads the cells of the form's current table from text, starting at pos (advanced past what was read).
// full: the table text form (status and value per line; 9.98E+98 < v < 1E+99 is empty); else the plain
// form of text lookup files (TAB, blanks or the argument separator between fields; two TABs make an
// empty cell; a quoted field is a string and makes its column a string column). fileName names the file
// in message 355. Fails with 153, 162 or 355; cells read before the failure keep their values.
TResult ReadTable(TTableForm& form, const std::string& text, std::size_t& pos, bool full, const std::string& fileName);

// The results file text: the column headers, then one line per run; TAB between fields, or the argument
// separator when the file name holds ".CSV" in any letter case.
std::string TableResultsText(const TTableForm& form, const std::string& fileName);
// Writes (or with append extends) the results file. Input/output errors are not reported.
int SaveTable(const TTableForm& form, const std::string& fileName, bool append);

// Makes a new Parametric table from text in the results-file form: a line of column names (variables of
// the main program), then one line per run; TAB between fields (the argument separator when the file
// name holds ".CSV"). A non-empty cell is an entered cell; an empty one is calculated. Line ends CR LF or
// LF; empty lines are skipped (a line of separators alone is a run without inputs). Fails (nothing made) with 2065 naming a column that is no variable and 355 naming the row of a
// cell that is not a number.
TResult ReadParametricResultsText(const std::string& text, const std::string& fileName);

// The clipboard text of the selected cells (cut at the last column): TAB between cells, CR LF between
// rows, no line end after the last; withHeaders (Shift held) puts a line of names and a line of units
// first. Records the Copy macro line. The selection shrinks to its top-left cell.
std::string CopytoClip(TTableForm& form, bool withHeaders);

// Pastes clipboard text into the table from the grid's current cell (row, col). Makes the undo copy.
// Stops after the last row; fields past the last column are dropped. A field that is not a number in a
// numeric column empties that cell, shows message 248 naming the field and the cell and returns false
// (no macro line). Records the Paste macro line on success.
bool PasteText(TTableForm& form, const std::string& text, std::int32_t row, std::int32_t col);

}  // namespace qor
