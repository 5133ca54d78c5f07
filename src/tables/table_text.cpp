/*
 * Turns tables into text and text back into tables: for problem text, for tab or CSV result files
 * and for the clipboard. Writers and readers walk the cells row by row, columns inside, with rows
 * numbered from 1, and both sides must keep that order. A string cell holds an index into
 * StringValues instead of a number, and an empty cell holds NoValue. Row and column counts come
 * from TableRows and TableColumns, which are kept per kind of table. ReadTable starts at the first
 * cell, so the counts and column lines that WriteTable puts first must already have been consumed.
 */
#include "tables/table_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/diagnostics.h"
#include "core/replace_file.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "tables/table_commands.h"

namespace qor {

namespace {

// Both bounds are exclusive. ReadTable turns a full-form value between them, such as 9.99E+98,
// into NoValue.
constexpr Extended OldEmptyLow = 9.98E+98L;
constexpr Extended OldEmptyHigh = 1E+99L;

// Headers keep a carriage return between name and units. Removing it keeps the header on one line
// but leaves no gap: "x\r[m]" becomes "x[m]".
std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The columns of the current table in list order, at most the kind's column count.
std::vector<TTableColumn*> Columns(const TTableForm& form) {
  // The pointers are borrowed from the form's own chain, so the list must not outlive a change to
  // its columns. Columns past the count stay in the chain but are not listed.
  std::vector<TTableColumn*> list;
  const std::int32_t n = TableColumns[static_cast<std::size_t>(form.Kind)];
  for (TTableColumn* c = form.FirstColumn; c != nullptr && static_cast<std::int32_t>(list.size()) < n; c = c->Next.get())
    list.push_back(c);
  return list;
}

// Ends each line with CR LF; ReadFullLine takes both off again.
void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// The text of a string cell (empty for an empty cell or an index outside StringValues).
std::string StringCellText(Extended value) {
  // The tests come before rounding because lround has no usable result for an infinity or a NaN. A
  // value too large for a double counts as infinite after the cast.
  if (value == NoValue || !std::isfinite(static_cast<double>(value))) return {};
  const long index = std::lround(static_cast<double>(value));
  // Indices run from 1 up to and including the size of StringValues, so 0 is refused.
  if (index < 1 || static_cast<std::size_t>(index) > StringValues.size()) return {};
  return GetStringValue(index);
}

// The reader of the plain form: one field at a time, character by character.
class TPlainFields {
 public:
  // Holds references only: the text must outlive the reader, and each call moves the caller's own
  // position.
  TPlainFields(const std::string& text, std::size_t& pos) : text_(text), pos_(pos) {}
  // The next field; lineEnded is set when the field was ended by a line end.
  std::string Next(bool& lineEnded) {
    std::string field;
    bool quoted = false;
    lineEnded = false;
    while (pos_ < text_.size()) {
      char ch = text_[pos_++];
      // Inside quotes, blanks, separators and line ends are ordinary characters, and an unclosed
      // quote runs to the end of the text. The quotes stay in the field so that ReadTable can tell
      // a string from a number.
      if (quoted) {
        field.push_back(ch);
        if (ch == '\'') quoted = false;
        continue;
      }
      if (ch == '\'') {
        quoted = true;
        field.push_back(ch);
        continue;
      }
      const bool lineEnd = ch == '\r' || ch == '\n';
      // A TAB ends the field even when nothing was collected, so "1\t\t3" gives 1, an empty field
      // and 3. Blanks and separators do not do this: "1  3" gives just 1 and 3.
      if (ch == '\t') {
        break;
      }
      if (lineEnd || ch == ' ' || ch == ArgumentSeparator) {
        // Skipping line ends here too lets a row run on: with three columns, "1 2" on one line and
        // "3" on the next fill a single row.
        if (field.empty()) continue;
        if (lineEnd) {
          // CR LF is taken as one end, which leaves the position at the start of the next line.
          if (ch == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
          lineEnded = true;
        }
        break;
      }
      field.push_back(ch);
    }
    return field;
  }
  // Skips the rest of the line (nothing when the last field already ended it).
  void SkipLine(bool lineEnded) {
    // The position is already on the next row here; searching for another line feed would drop
    // that row.
    if (lineEnded) return;
    const std::size_t lf = text_.find('\n', pos_);
    pos_ = lf == std::string::npos ? text_.size() : lf + 1;
  }

 private:
  const std::string& text_;
  std::size_t& pos_;
};

// Returns false only at the end of the text. An empty line is a success with an empty result, and
// a last line without a line feed still counts.
bool ReadFullLine(const std::string& text, std::size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  if (end == std::string::npos) end = text.size();
  line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos = end == text.size() ? end : end + 1;
  return true;
}

// "status value" of one cell line of the full form.
bool ParseCellLine(const std::string& line, std::uint8_t& status, Extended& value) {
  // from_chars accepts no leading blanks, so they are stepped over first. The value is looked for
  // where the status digits stopped, and what follows it is ignored: "2 1.50 x" gives status 1 and
  // the value text "1.50".
  const std::size_t a = line.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  long long s = 0;
  const auto r = std::from_chars(line.data() + a, line.data() + line.size(), s);
  if (r.ec != std::errc()) return false;
  std::string rest(r.ptr, line.data() + line.size());
  const std::size_t b = rest.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  rest = rest.substr(b);
  const std::size_t e = rest.find_first_of(" \t");
  if (e != std::string::npos) rest.resize(e);
  bool ok = false;
  value = ParseReal(rest, ok);
  if (!ok) return false;
  status = s != 0 ? 1 : 0;
  return true;
}

// The number of a cell field of a text file; the failure 355 naming the row when it is none.
// `infinityWords`: the table forms the program writes itself keep INF for an unbounded value; in a table of
// run values a number is digits with a sign, a decimal separator and an exponent, and a word such as inf or
// nan is no number, whatever the reader makes of it.
TResult ParseCellNumber(const std::string& field, std::int32_t row, const std::string& fileName, Extended& value,
                        bool infinityWords) {
  bool ok = false;
  value = ParseReal(field, ok);
  // This test can only turn a success into a failure. "1.5E3" passes because E is allowed, while
  // "INF" fails at its first letter even if ParseReal accepted it.
  if (!infinityWords)
    for (const char c : field)
      if (std::isalpha(static_cast<unsigned char>(c)) != 0 && c != 'E' && c != 'e') ok = false;
  if (!ok) return DiagnosticOf(msg::IOErrorEncounteredWhile, "in row " + std::to_string(row), fileName);
  return {};
}

// The arrays table is named without a title, and a kind not listed here is worded as an integral
// table.
std::string TableWord(const TTableForm& form) {
  switch (form.Kind) {
    case TableParametric: return "ParametricTable '" + form.TableTitle + "'";
    case TableLookup: return "LookupTable '" + form.TableTitle + "'";
    case TableArrays: return "ArraysTable";
    default: return "IntegralTable '" + form.TableTitle + "'";
  }
}

// The field up to the next TAB or line end; rowEnded when a line end or the end of the text ended it.
std::string SplitPasteField(const std::string& text, std::size_t& pos, bool& rowEnded) {
  // Quotes and blanks have no special meaning here, unlike in TPlainFields. "a\t\tb\r\n" gives
  // "a", an empty field and "b", and only the last sets rowEnded.
  const std::size_t end = text.find_first_of("\t\r\n", pos);
  std::string field = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  rowEnded = true;
  if (end == std::string::npos) {
    pos = text.size();
  } else if (text[end] == '\t') {
    rowEnded = false;
    pos = end + 1;
  } else {
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return field;
}

}  // namespace

// The layout takes nine characters besides the decimals: sign, leading digit, point, E, exponent
// sign and four exponent digits. Width 14 therefore leaves five decimals, and 1234.5 becomes "
// 1.23450E+0003". Below width 10 one decimal is still written, so the result is ten characters
// long and exceeds the width.
std::string TableNumberField(Extended value, int width) {
  const int digits = std::max(width - 9, 1);
  int exponent = 0;
  Extended mantissa = 0;
  // Zero skips the split and keeps mantissa and exponent 0. Non-finite values must stay out
  // because their text has no 'e' to split at, and stoi would throw.
  if (value != 0 && std::isfinite(value)) {
    char raw[96];
    // Rounding to the final number of decimals before splitting lets a carry reach the exponent:
    // 9.999999 with five decimals becomes 1.00000 and exponent 1, not 10.00000 and exponent 0.
    const auto r = std::to_chars(raw, raw + sizeof raw, value, std::chars_format::scientific, digits);
    const std::string s(raw, r.ptr);
    const std::size_t e = s.find('e');
    bool ok = false;
    mantissa = ParseReal(s.substr(0, e), ok);
    exponent = std::stoi(s.substr(e + 1));
  }
  char mant[64];
  // The sign is printed from the value itself, so the mantissa goes in without one. One byte is
  // held back because to_chars writes no terminator and snprintf needs it.
  const auto m = std::to_chars(mant, mant + sizeof mant - 1, std::fabs(mantissa), std::chars_format::fixed, digits);
  *m.ptr = '\0';
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%c%sE%c%04d", value < 0 ? '-' : ' ', mant, exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string out = buffer;
  if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

// A negative count is treated as no rows.
std::int32_t TableRunCount(const TTableForm& form) {
  return std::max(TableRows[static_cast<std::size_t>(form.Kind)], 0);
}

// After the counts line come one line per column for a parametric table, three for a lookup table
// and none for other kinds, then one line per cell. A parametric table of 2 rows and 3 columns
// takes 1 + 3 + 6 = 10 lines.
void WriteTable(const TTableForm& form, std::string& out) {
  const std::int32_t rows = TableRunCount(form);
  const std::vector<TTableColumn*> columns = Columns(form);
  Line(out, std::to_string(rows) + " " + std::to_string(columns.size()));
  for (const TTableColumn* c : columns) {
    if (form.Kind == TableParametric) {
      Line(out, std::to_string(c->VarNo));
    } else if (form.Kind == TableLookup) {
      Line(out, WithoutCr(c->Header));
      Line(out, std::to_string(c->Style));
      Line(out, std::to_string(c->Digits));
    }
  }
  for (std::int32_t r = 1; r <= rows; ++r)
    for (const TTableColumn* c : columns) {
      // Lookup cells are written with status 0 whatever they hold. HasSlot is asked before Status
      // is indexed, since a column may have no storage for this row.
      const int status = form.Kind == TableLookup || !c->HasSlot(r) ? 0 : c->Status[static_cast<std::size_t>(r)];
      Line(out, std::to_string(status) + " " + TableNumberField(c->Cell(r), 20));
    }
}

// The full form has one "status value" line per cell, the plain form has separated fields. Cells
// are stored as they are read, so after a failure the earlier ones keep their new values and pos
// has moved on.
TResult ReadTable(TTableForm& form, const std::string& text, std::size_t& pos, bool full, const std::string& fileName) {
  const std::int32_t rows = TableRunCount(form);
  const std::vector<TTableColumn*> columns = Columns(form);
  if (full) {
    for (std::int32_t r = 1; r <= rows; ++r)
      for (TTableColumn* c : columns) {
        std::string line;
        std::uint8_t status = 0;
        Extended value = 0;
        // Running out of lines and an empty line both fail, because the full form needs a line
        // even for an empty cell.
        if (!ReadFullLine(text, pos, line) || !ParseCellLine(line, status, value)) {
          return DiagnosticOf(msg::ErrorEncounteredReadingLookup);
        }
        if (value > OldEmptyLow && value < OldEmptyHigh) value = NoValue;
        // The line is consumed even when the column has no slot for the row, which keeps the
        // following cells aligned.
        if (c->HasSlot(r)) {
          c->Values[static_cast<std::size_t>(r)] = value;
          c->Status[static_cast<std::size_t>(r)] = status;
        }
      }
    return {};
  }
  TPlainFields fields(text, pos);
  for (std::int32_t r = 1; r <= rows; ++r) {
    bool lineEnded = false;
    for (TTableColumn* c : columns) {
      // When the text runs out, Next returns empty fields, so the remaining cells become NoValue
      // without an error.
      const std::string field = fields.Next(lineEnded);
      Extended value = NoValue;
      if (!field.empty() && field.front() == '\'') {
        // The size test catches a lone quote, which would otherwise serve as both opening and
        // closing mark. Text after the closing quote, as in 'ab'c, fails as well.
        if (field.size() < 2 || field.back() != '\'') {
          return DiagnosticOf(msg::MissingSingleQuoteMark);
        }
        // One quoted field makes the whole column a string column. The cell then receives the
        // index from StoreStringValue, which StringCellText later resolves.
        c->Style = StyleString;
        c->IsString = 1;
        value = static_cast<Extended>(StoreStringValue(field.substr(1, field.size() - 2)));
      } else if (!field.empty()) {
        if (TResult number = ParseCellNumber(field, r, fileName, value, true); !number) return number;
      }
      // The plain form carries no status, so Status is left as it was.
      if (c->HasSlot(r)) c->Values[static_cast<std::size_t>(r)] = value;
    }
    // Fields beyond the last column are dropped, so the next row starts on its own line.
    fields.SkipLine(lineEnded);
  }
  return {};
}

std::string TableResultsText(const TTableForm& form, const std::string& fileName) {
  // The match ignores case and may lie anywhere in the name. ReadParametricResultsText uses the
  // same test, so a file is read with the separator it was written with.
  const bool csv = UpperAscii(fileName).find(".CSV") != std::string::npos;
  const std::string separator = csv ? std::string(1, ArgumentSeparator) : std::string("\t");
  const std::int32_t rows = TableRunCount(form);
  const std::vector<TTableColumn*> columns = Columns(form);
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += separator;
    // a CSV file names a column as a lookup file does, its units after a blank ("x[i] [m]"), so that the
    // brackets of an array's name are not read as units
    std::string header = columns[i]->Header;
    if (csv) std::replace(header.begin(), header.end(), '\r', ' ');
    out += WithoutCr(header);
  }
  out += "\r\n";
  for (std::int32_t r = 1; r <= rows; ++r) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // The separator goes out before the check for an empty cell, so such a cell still holds its
      // place and later columns do not shift.
      if (i > 0) out += separator;
      const TTableColumn* c = columns[i];
      // A cell that holds no value (a run that failed or was not solved) stays empty: the not-set
      // marker is no result.
      if (c->Cell(r) == NoValue) continue;
      if (c->IsString != 0 || c->Style == StyleString)
        out += StringCellText(c->Cell(r));
      else
        out += TableNumberField(c->Cell(r), 14);
    }
    out += "\r\n";
  }
  return out;
}

// Appending needs a file that FindFileOnPath finds; otherwise the file is written whole. The text
// starts with the header line in both cases, so each appended block repeats it.
int SaveTable(const TTableForm& form, const std::string& fileName, bool append) {
  const bool extend = append && FindFileOnPath(fileName);
  const std::string text = TableResultsText(form, fileName);
  return extend ? AppendToFile(fileName, text) : WriteFileReplacing(fileName, text);
}

// Builds a parametric table from result text: the first non-empty line names the variables, each
// later one is a run. All names and numbers are checked before ParametricColumnVars is set and
// NewTable is called, so a bad field returns without starting a new table.
TResult ReadParametricResultsText(const std::string& text, const std::string& fileName) {
  const bool csv = UpperAscii(fileName).find(".CSV") != std::string::npos;
  const char separator = csv ? ArgumentSeparator : '\t';
  std::vector<std::vector<std::string>> lines;
  std::size_t pos = 0;
  std::string line;
  while (ReadFullLine(text, pos, line)) {
    // Skipped lines are not counted, so the row in a failure message is the number of non-empty
    // lines after the header.
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The last field is pushed before the loop ends, so a trailing separator yields one more,
    // empty field. In the header line that is an empty name, which is refused below.
    for (;;) {
      const std::size_t end = line.find(separator, start);
      std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const std::size_t a = field.find_first_not_of(' ');
      field = a == std::string::npos ? std::string() : field.substr(a, field.find_last_not_of(' ') - a + 1);
      fields.push_back(field);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    lines.push_back(std::move(fields));
  }
  if (lines.empty() || MainModule == nullptr) {
    return DiagnosticOf(msg::IOErrorEncounteredWhile, "in row 0", fileName);
  }
  const std::vector<std::string>& names = lines.front();
  if (names.size() > static_cast<std::size_t>(MaxParametricColumns)) {
    return DiagnosticOf(msg::UpperLimitColumns, std::to_string(MaxParametricColumns));
  }
  std::vector<std::int32_t> vars;
  for (const std::string& name : names) {
    const std::int32_t k = name.empty() ? 0 : LookupVariable(*MainModule, name);
    if (k <= 0) {
      return DiagnosticOf(msg::ParametricTableColumnNot, name);
    }
    if (std::find(vars.begin(), vars.end(), k) != vars.end())
      return TextDiagnostic("The Parametric table column " + name + " names a variable that an earlier column names.");
    vars.push_back(k);
  }
  const std::int32_t rows = static_cast<std::int32_t>(lines.size()) - 1;
  // Entry 0 belongs to the header line and stays empty, so cells[r] matches the table's rows from
  // 1.
  std::vector<std::vector<Extended>> cells(lines.size());
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::vector<std::string>& fields = lines[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c < vars.size(); ++c) {
      // A short line is filled up with empty cells, and fields beyond the named columns are
      // ignored.
      const std::string field = c < fields.size() ? fields[c] : std::string();
      Extended value = NoValue;
      // The variable decides whether a field is a string, not its quotes, which are optional. A
      // field of just two quotes stores an empty string, while an empty field gives NoValue.
      if (MainModule->Variable(vars[c])->IsString != 0) {
        std::string s = field;
        if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
        if (!field.empty()) value = static_cast<Extended>(StoreStringValue(s));
      } else if (!field.empty()) {
        if (TResult number = ParseCellNumber(field, r, fileName, value, false); !number) return number;
      }
      cells[static_cast<std::size_t>(r)].push_back(value);
    }
  }
  // NewTable is passed only the counts, so the column variables are set beforehand. The limit on
  // the number of names above also bounds this loop.
  for (std::size_t c = 0; c < vars.size(); ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(vars[c]);
  TDiagnostic failure;
  TTableForm* form = NewTable(TableParametric, rows, static_cast<std::int32_t>(vars.size()), failure);
  // Creation can fail in two ways, with a diagnostic or with a null form, and both are tested
  // before the form is used.
  if (failure.Failed()) return failure;
  if (form == nullptr) return DiagnosticOf(msg::NotEnoughMemoryCompleteOperation);
  std::size_t c = 0;
  for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get(), ++c)
    for (std::int32_t r = 1; r <= rows && column->HasSlot(r); ++r) {
      // Pairing by position relies on the new table listing its columns in the order of the names.
      const Extended value = cells[static_cast<std::size_t>(r)][c];
      column->Values[static_cast<std::size_t>(r)] = value;
      column->Status[static_cast<std::size_t>(r)] = value != NoValue ? 1 : 0;
    }
  // Runs as a second pass so that every value is in place first.
  for (TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get()) form->FillSumAvg(column->Number);
  return {};
}

std::string CopytoClip(TTableForm& form, bool withHeaders) {
  // Works on a copy, ordered left column, top row, right column, bottom row. The macro line is
  // recorded before the right edge is cut to the column count, so it shows the selection as made:
  // {2, 1, 3, 4} gives "R1 C2:R4 C3".
  TTableSelection s = form.Selection;
  const std::int32_t lastColumn = TableColumns[static_cast<std::size_t>(form.Kind)];
  RecordMacroLine("Copy " + TableWord(form) + " R" + std::to_string(s[1]) + " C" + std::to_string(s[0]) + ":R" +
                  std::to_string(s[3]) + " C" + std::to_string(s[2]));
  s[2] = std::min(s[2], lastColumn);
  std::string out;
  if (withHeaders) {
    std::string names, units;
    for (std::int32_t c = s[0]; c <= s[2]; ++c) {
      const TTableColumn* column = FindColumn(form.FirstColumn, c);
      std::string name, unit;
      if (column != nullptr) {
        if (form.Kind == TableParametric || form.Kind == TableIntegral) {
          name = column->Header;
          form.HeaderInfo(*column, name, TableHeaderLength, unit, TableHeaderLength);
          // Only the unit is wanted from HeaderInfo, so the name is set from the header again.
          name = column->Header;
          if (!unit.empty()) unit = "[" + unit + "]";
        } else {
          name = column->Name();
          const std::size_t cr = column->Header.find('\r');
          unit = cr == std::string::npos ? std::string() : column->Header.substr(cr + 1);
        }
      }
      // The TAB is added even when no column was found, which keeps names and units in line with
      // the cells below.
      if (c > s[0]) {
        names += '\t';
        units += '\t';
      }
      names += name;
      units += unit;
    }
    out += names + "\r\n" + units + "\r\n";
  }
  for (std::int32_t r = s[1]; r <= s[3]; ++r) {
    // Line ends go between rows only, so copying a single cell without headers gives just its
    // text.
    if (r > s[1]) out += "\r\n";
    for (std::int32_t c = s[0]; c <= s[2]; ++c) {
      if (c > s[0]) out += '\t';
      std::string text;
      std::uint8_t status = 0;
      form.GetMyCell(form.CurrentTable, r, c, text, CellTextLength, status, CellModeAny);
      out += text;
    }
  }
  // The selection shrinks to its top left cell after the copy.
  form.Selection = {s[0], s[1], s[0], s[1]};
  form.Repaint();
  return out;
}

// Fills cells from the given one to the right and down, adding no rows or columns: what does not
// fit is dropped. Returns false only when a numeric cell is refused; cells pasted before it keep
// their new values, and MakeUndo has run before any change.
bool PasteText(TTableForm& form, const std::string& text, std::int32_t row, std::int32_t col) {
  MakeUndo(form);
  row = std::max(row, 1);
  col = std::max(col, 1);
  const std::int32_t rows = TableRunCount(form);
  if (text.empty() || FindColumn(form.FirstColumn, col) == nullptr) return true;
  std::size_t pos = 0;
  std::int32_t r = row, c = col;
  while (r <= rows && pos < text.size()) {
    bool rowEnded = false;
    std::string field = SplitPasteField(text, pos, rowEnded);
    // Only the first comma is replaced, so "1,5" reaches ParseReal as "1.5".
    if (DecimalSeparator != '.')
      if (const std::size_t comma = field.find(','); comma != std::string::npos) field[comma] = '.';
    // A field without a matching slot is still consumed, so the fields after it land in their own
    // cells.
    if (TTableColumn* column = FindColumn(form.FirstColumn, c); column != nullptr && column->HasSlot(r)) {
      const std::size_t slot = static_cast<std::size_t>(r);
      if (column->IsString != 0) {
        const std::size_t a = field.find_first_not_of(' ');
        if (a == std::string::npos) {
          // nothing but blanks: an empty cell, as typing nothing gives
          column->Values[slot] = NoValue;
          column->Status[slot] = 0;
        } else {
          column->Values[slot] = static_cast<Extended>(StoreStringValue(field.substr(a, field.find_last_not_of(' ') - a + 1)));
          column->Status[slot] = 1;
        }
      } else if (field.empty()) {
        column->Values[slot] = NoValue;
        column->Status[slot] = 0;
      } else {
        bool ok = false;
        const Extended value = ParseReal(field, ok);
        if (!ok) {
          // refused: the cell keeps what it held
          const TDiagnostic notNumber = DiagnosticOf(msg::NonNumericCharacterEncountered, "'" + field + "'",
                                                     "row " + std::to_string(r) + " column " + std::to_string(c));
          ShowMessageBox(notNumber.Text, MsgError, false);
          form.Repaint();
          return false;
        }
        column->Values[slot] = value;
        column->Status[slot] = 1;
      }
      // The edit text follows the cell where the paste started, as that cell has just changed.
      if (r == row && c == col) form.EditText = field;
    }
    if (rowEnded) {
      ++r;
      c = col;
    } else {
      ++c;
      // Past the last column the rest of the row is dropped.
      if (c > TableColumns[static_cast<std::size_t>(form.Kind)]) {
        // With three columns, pasting "a\tb\tc" at column 2 fills columns 2 and 3; "c" is skipped
        // and the next line starts at column 2 again.
        const std::size_t lf = text.find('\n', pos);
        pos = lf == std::string::npos ? text.size() : lf + 1;
        ++r;
        c = col;
      }
    }
  }
  ProblemUnchanged = false;
  form.EditRow = -1;
  form.Repaint();
  // Other kinds are pasted without a macro line. The position recorded is the one after raising to
  // 1, so a paste at row 0 is noted as R1.
  if (form.Kind == TableParametric || form.Kind == TableLookup)
    RecordMacroLine(std::string("Paste ") + (form.Kind == TableParametric ? "Parametric '" : "Lookup '") + form.TableTitle +
                    "' R" + std::to_string(row) + " C" + std::to_string(col));
  return true;
}

}  // namespace qor
