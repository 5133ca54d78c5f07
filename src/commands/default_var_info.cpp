/*
 * Compares two blocks of per-letter variable defaults, the one before an edit and the one after,
 * and turns the rows that differ into updates of existing variables or into macro lines. It also
 * stores a block as a binary .DVI file and reads one back. Rows are indexed 1 to 26 for A to Z
 * throughout, and the comparisons do not look at row 0. The reader checks header, length and
 * display formats on a copy and hands the block over once everything has passed, so a refused file
 * changes nothing.
 */
#include "commands/default_var_info.h"

#include <cstdint>

#include "core/error_state.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/replace_file.h"
#include "core/services.h"
#include "files/byte_io.h"
#include "files/defaults_file.h"
#include "files/problem_file.h"

namespace qor::commands {

namespace {

// 26 rows of 64 bytes, 1664 in all; with the header in front this is the least length a readable
// file can have.
constexpr std::size_t RowsBytes = 26 * 64;
constexpr char DviHeader[] = "DVI_1";

// Upper and lower case share a row, so "c1" and "C1" both give 3. An empty name, or one that
// starts with anything but A to Z, gives 0, which callers must treat as "no row".
std::int32_t RowOfFirstCharacter(const std::string& name) {
  if (name.empty()) return 0;
  char c = name[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return 0;
  return c - 'A' + 1;
}

// The digit count follows the style letter, so fixed with 2 digits reads DISPLAY=F2. A hidden
// format is written as H0 whatever its digit count, and a style outside the named cases is written
// as automatic.
std::string StyleText(const TDefaultVarInfo& row) {
  switch (row.Style) {
    case StyleExponential: return "   DISPLAY=E" + std::to_string(row.Digits);
    case StyleFixed: return "   DISPLAY=F" + std::to_string(row.Digits);
    case StyleHidden: return "   DISPLAY=H0";
    default: return "   DISPLAY=A" + std::to_string(row.Digits);
  }
}

}  // namespace

void ApplyDefaultVarInfoChanges(const TDefaultVarInfoBlock& before, const TDefaultVarInfoBlock& after,
                                TModuleRecord& unit) {
  // Variables are numbered from 1, and a number without a record is skipped.
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k) {
    TVariableInfo* v = unit.Variable(k);
    if (v == nullptr) continue;
    const std::int32_t row = RowOfFirstCharacter(v->Name);
    if (row == 0) continue;
    const TDefaultVarInfo& was = before[static_cast<std::size_t>(row)];
    const TDefaultVarInfo& now = after[static_cast<std::size_t>(row)];
    if (now.Guess != was.Guess) v->Guess = now.Guess;
    if (now.Lower != was.Lower) v->Lower = now.Lower;
    if (now.Upper != was.Upper) v->Upper = now.Upper;
    // Style and digits travel as a pair: a change of either one overwrites both in the variable.
    if (now.Style != was.Style || now.Digits != was.Digits) {
      v->Format.Style = now.Style;
      v->Format.Digits = now.Digits;
    }
    if (now.Units != was.Units) {
      v->Units = now.Units;
      // The automatic mark is cleared along with the change, since the units now come from the
      // defaults row.
      v->UnitsAutomatic = 0;
    }
  }
}

std::vector<std::string> DefVarInfoMacroLines(const TDefaultVarInfoBlock& before, const TDefaultVarInfoBlock& after) {
  std::vector<std::string> lines;
  const TNumberFormat numbers{StyleAutomatic, 3};
  for (std::size_t row = 1; row <= 26; ++row) {
    const TDefaultVarInfo& was = before[row];
    const TDefaultVarInfo& now = after[row];
    std::string text;
    if (now.Guess != was.Guess) text += "  GUESS=" + FormatNumber(numbers, now.Guess);
    if (now.Lower != was.Lower) text += "  LOWER=" + FormatNumber(numbers, now.Lower);
    if (now.Upper != was.Upper) text += "  UPPER=" + FormatNumber(numbers, now.Upper);
    if (now.Style != was.Style || now.Digits != was.Digits) text += StyleText(now);
    if (now.Units != was.Units) text += "  UNITS='" + now.Units + "'";
    // Row 3 gives the letter C. The pieces bring their own leading blanks, so none is added after
    // the letter, and a row without differences leaves the text empty and yields no line.
    if (!text.empty()) lines.push_back("DEFVARINFO " + std::string(1, static_cast<char>('A' + row - 1)) + text);
  }
  return lines;
}

std::string DviFileBytes(const TDefaultVarInfoBlock& block) {
  TByteWriter w;
  // The short string has one length byte before its characters, hence the header size less one for
  // the field. ReadDviFile relies on that length byte being 5.
  w.ShortString(DviHeader, DvidHeaderSize - 1);
  WriteDefaultVarInfoRows(w, block);
  return w.Bytes();
}

bool WriteDviFile(const std::string& name, const TDefaultVarInfoBlock& block) {
  const int code = WriteFileReplacing(name, DviFileBytes(block));
  if (code == 0) return true;
  ShowIOError(code);
  return false;
}

bool ReadDviFile(const std::string& name, TDefaultVarInfoBlock& block) {
  std::string data;
  const int code = ReadFileText(name, data, DvidHeaderSize + RowsBytes);
  if (code != 0) {
    MessageParams[1] = std::to_string(code);
    MessageParams[2] = name;
    ShowMessageBox(MessageTextOf(msg::UnexpectedErrorOccurredWhile), MsgError, true);
    return false;
  }
  // The header's first six bytes must read 05 "DVI_1"; the rows must be there whole.
  const bool header = data.size() >= 6 && static_cast<unsigned char>(data[0]) == 5 && data.compare(1, 5, DviHeader) == 0;
  if (!header || data.size() < DvidHeaderSize + RowsBytes) {
    MessageParams[1] = name;
    MessageParams[2] = "1";
    ShowMessageBox(MessageTextOf(msg::ErrorReadingLine), MsgError, true);
    return false;
  }
  // Work goes on in a copy, so a damaged row found halfway leaves the caller's block untouched.
  TDefaultVarInfoBlock read = block;
  ReadDefaultVarInfoRows(reinterpret_cast<const std::uint8_t*>(data.data()) + DvidHeaderSize, read);
  // A row with a style or digit count no format has is damaged (rows count from 2, after the header).
  for (std::size_t row = 1; row <= 26; ++row) {
    if (read[row].Style > StyleAutomatic || read[row].Digits < 0 || read[row].Digits > 9) {
      MessageParams[1] = name;
      MessageParams[2] = std::to_string(row + 1);
      ShowMessageBox(MessageTextOf(msg::ErrorReadingLine), MsgError, true);
      return false;
    }
  }
  block = read;
  return true;
}

}  // namespace qor::commands
