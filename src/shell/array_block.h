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

}  // namespace qor::shell
