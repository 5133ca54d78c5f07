/*
 * Turns a grid of cell texts into marked assignment lines, splices such lines into a larger text,
 * and converts cells to and from tab-separated clipboard text. ArrayBlockLines writes the two
 * marker lines and PlaceArrayBlock finds an old block by building the same markers again, so their
 * wording must stay identical in both. The functions share no state; each works on its arguments
 * and returns a new value.
 */
#include "shell/array_block.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qor::shell {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Upper(std::string text) {
  // toupper is undefined for most negative values, so each char goes through unsigned char first.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line break adds no empty line, but blank lines inside stay: "a\n\nb\n" gives "a", ""
  // and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> ArrayBlockLines(const std::string& name, const std::vector<std::vector<std::string>>& cells,
                                         char separator, std::size_t maxLineLength) {
  // The widest row sets the index form for the whole block: one row with two cells gives every
  // assignment two indices, even if the second cell is empty.
  std::size_t columns = 0;
  bool any = false;
  for (const auto& row : cells) {
    columns = std::max(columns, row.size());
    for (const std::string& cell : row) any = any || !Trimmed(cell).empty();
  }
  if (!any) return {};
  std::vector<std::string> lines{"{Array " + name + "}"};
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      const std::string value = Trimmed(cells[i][j]);
      if (value.empty()) continue;
      std::string assignment = name + "[" + std::to_string(i + 1);
      if (columns > 1) assignment += "," + std::to_string(j + 1);
      assignment += "]=" + value;
      const std::string piece = line.empty() ? assignment : std::string(1, separator) + "  " + assignment;
      // With a limit of 20, "A[1]=1" (6) plus ";  A[2]=2" (9) makes 15 and fits; 9 more would make
      // 24, so A[3] starts a new line without the separator. An assignment longer than the limit
      // still goes out whole.
      if (!line.empty() && line.size() + piece.size() > maxLineLength) {
        lines.push_back(line);
        line = assignment;
      } else {
        line += piece;
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  lines.push_back("{Array " + name + " end}");
  return lines;
}

std::string PlaceArrayBlock(const std::string& text, const std::string& name, const std::vector<std::string>& lines) {
  std::vector<std::string> all = SplitLines(text);
  const std::string first = Upper("{Array " + name + "}");
  const std::string last = Upper("{Array " + name + " end}");
  // Stays at the end unless a complete block is found: an opening line with no end line after it
  // is left in place.
  std::size_t at = all.size();
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (Upper(all[k]) != first) continue;
    for (std::size_t e = k + 1; e < all.size(); ++e) {
      if (Upper(all[e]) != last) continue;
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(k), all.begin() + static_cast<std::ptrdiff_t>(e) + 1);
      at = k;
      break;
    }
    break;
  }
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : all) out += line + "\r\n";
  return out;
}

std::string ArrayCopyText(const std::vector<std::vector<std::string>>& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += "\r\n";
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      if (j > 0) text += '\t';
      text += cells[i][j];
    }
  }
  return text;
}

namespace {

// Whether the item reads as a number: blanks around it allowed, the decimal separator given or ".".
bool ReadsAsNumber(const std::string& item, char decimalSeparator) {
  std::string number = Trimmed(item);
  if (number.empty()) return false;
  for (char& c : number)
    if (c == decimalSeparator) c = '.';
  const char* begin = number.c_str();
  char* end = nullptr;
  std::strtod(begin, &end);
  // The whole item must be consumed, so "1.5x" is refused.
  return end != begin && *end == '\0';
}

}  // namespace

TArrayPaste ArrayPasteCells(const std::string& text, int row, int column, int rowCount, int columnCount,
                            char decimalSeparator) {
  TArrayPaste paste;
  row = std::max(row, 0);
  column = std::max(column, 0);
  const int startColumn = column;
  std::size_t at = 0;
  while (at < text.size() && row < rowCount) {
    // the next item and what ends it
    std::string item;
    char end = '\0';
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '\t' || c == '\n') {
        end = c;
        break;
      }
      if (c != '\r') item += c;
    }
    // the text ends with its last line break: no item after it
    if (end == '\0' && item.empty()) break;
    // A blank item, such as an empty line between rows, is no number either and ends the paste.
    if (!ReadsAsNumber(item, decimalSeparator)) {
      paste.Refused = true;
      break;
    }
    // The item is stored untouched: a decimal comma was replaced only in the copy that was tested.
    if (column < columnCount) paste.Cells.push_back({row, column, item});
    if (end == '\t') {
      ++column;
      // In a two-column grid pasted from column 0, "1\t2\t3\n4" fills the first row with 1 and 2,
      // drops 3 unchecked and puts 4 at the start of the next row.
      if (column >= columnCount) {
        // the rest of the line does not fit: it is skipped
        while (at < text.size() && text[at] != '\n') ++at;
        if (at < text.size()) ++at;
        ++row;
        column = startColumn;
      }
    } else {
      ++row;
      column = startColumn;
    }
  }
  return paste;
}

}  // namespace qor::shell
