// The block of assignment equations that Insert/Modify Array writes into the Equations text:
//   {Array A}
//   A[1]=1;  A[2]=2;  A[3]=3
//   {Array A end}
// (A[i,j] when the array has more than one column). Qt-free, so that the dialog and its tests share it.
#pragma once

#include <string>
#include <vector>

namespace qor::shell {

// The lines of the block for the cells (rows of columns, 1-based indices from their places; texts trimmed;
// empty cells give nothing). A line is ended before it would grow beyond maxLineLength characters. No
// lines at all when every cell is empty.
std::vector<std::string> ArrayBlockLines(const std::string& name, const std::vector<std::vector<std::string>>& cells,
                                         char separator, std::size_t maxLineLength);
// The text with the block of name replaced by lines (CR LF line ends): an existing block (its first line
// "{Array name}" and the next "{Array name end}", letter case aside) is removed and the lines go where it
// stood; without one they are added at the end. Empty lines only remove the old block.
std::string PlaceArrayBlock(const std::string& text, const std::string& name, const std::vector<std::string>& lines);

// The clipboard text of a block of cells (rows of columns): a tab between the cells of a row, CR LF
// between rows, nothing after the last.
std::string ArrayCopyText(const std::vector<std::vector<std::string>>& cells);

// Clipboard text pasted into a grid of rowCount x columnCount cells from the cell (row, column), all
// 0-based. An item ends at a tab (the next goes to the next column) or at a line feed (the next goes to
// the start column of the next row); carriage returns are dropped. A tab-ended item in the last column
// skips the rest of its line; pasting ends after the last row. Each item must read as a number (the
// decimal separator given or "."): the first that does not ends the paste, Refused set, and the cells
// before it stay. Items go into their cells as they stand.
struct TArrayPasteCell {
  int Row = 0, Column = 0;
  std::string Text;
};
struct TArrayPaste {
  std::vector<TArrayPasteCell> Cells;
  bool Refused = false;
};
TArrayPaste ArrayPasteCells(const std::string& text, int row, int column, int rowCount, int columnCount,
                            char decimalSeparator);

}  // namespace qor::shell
