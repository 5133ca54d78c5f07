#include "files/xpt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "core/diagnostics.h"
#include "core/diagram_records.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "files/problem_file.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace qor {

namespace {

constexpr Extended XptInfiniteLimit = 1E+98L;
constexpr Extended OldEmptyLow = 9.98E+98L;
constexpr Extended OldEmptyHigh = 1E+99L;
constexpr Extended DegreeFactor = 3.14159265358979323846264338327950288L / 180.0L;
constexpr std::int32_t MsgTableReadError = 153;
// The I/O codes message 368 names: the file ends before what it announces; a line is not what its
// place holds (no number, or a number out of its field's range).
constexpr int EndOfFile = IoReadPastEnd;
constexpr int InvalidLine = 106;
constexpr int OutOfRange = 201;
constexpr std::size_t NameLength = 30;

// A version text as a number (0 when it is none).
double VersionNumber(const std::string& text) {
  bool ok = false;
  const Extended v = ParseReal(text, ok);
  return ok ? static_cast<double>(v) : 0.0;
}

void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}
void IntLine(std::string& out, long long v) { Line(out, std::to_string(v)); }
void RealLine(std::string& out, Extended v) { Line(out, XptReal(v)); }

// A text in single quotes, a quote inside it doubled.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A text on one line: its line breaks become blanks (what is left out so is named to the user).
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// ---- Writer ------------------------------------------------------------------------------------

// The variables written: all of them, or (after a successful check) those the equations use and the
// Parametric columns' variables; and, whichever they are, the variables the written ones and the
// Min/Max settings refer to. position[k] is variable k's place in the file (0: not written).
std::vector<std::int32_t> ExportedVariables(std::vector<std::int32_t>& position) {
  std::vector<std::int32_t> list;
  const TModuleRecord* unit = MainModule;
  if (unit == nullptr) return list;
  const std::size_t count = static_cast<std::size_t>(std::max<std::int32_t>(unit->VariableCount, 0));
  position.assign(count + 1, 0);
  std::vector<std::uint8_t> wanted(count + 1, 0);
  const auto want = [&](std::int32_t k) {
    if (k >= 1 && static_cast<std::size_t>(k) <= count && unit->Variable(k) != nullptr) wanted[static_cast<std::size_t>(k)] = 1;
  };
  if (const TTableForm* form = TableForm(TableParametric))
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) want(c->VarNo);
  for (std::size_t k = 1; k <= count; ++k) {
    const TVariableInfo* v = unit->Variable(static_cast<std::int32_t>(k));
    if (v != nullptr && (!EquationsChecked || v->UnknownNo != 0)) wanted[k] = 1;
  }
  want(MinMaxSettings.ObjectiveVar);
  for (std::size_t i = 1; i <= 10; ++i) want(MinMaxSettings.IndependentVars[i]);
  // a guess or a limit taken from another variable keeps that variable
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t k = 1; k <= count; ++k) {
      if (wanted[k] == 0) continue;
      const TVariableInfo* v = unit->Variable(static_cast<std::int32_t>(k));
      for (const std::int16_t s : {v->GuessVar, v->LowerVar, v->UpperVar})
        if (s >= 1 && static_cast<std::size_t>(s) <= count && wanted[static_cast<std::size_t>(s)] == 0 &&
            unit->Variable(s) != nullptr) {
          wanted[static_cast<std::size_t>(s)] = 1;
          grew = true;
        }
    }
  }
  for (std::size_t k = 1; k <= count; ++k) {
    if (wanted[k] == 0) continue;
    list.push_back(static_cast<std::int32_t>(k));
    position[k] = static_cast<std::int32_t>(list.size());
  }
  return list;
}

// The columns of the shown table of a kind (TableColumns of them).
std::vector<TTableColumn*> ShownColumns(const TTableForm& form) {
  std::vector<TTableColumn*> columns;
  const std::int32_t wanted = TableColumns[static_cast<std::size_t>(form.Kind)];
  for (TTableColumn* c = form.FirstColumn; c != nullptr && static_cast<std::int32_t>(columns.size()) < wanted; c = c->Next.get())
    columns.push_back(c);
  return columns;
}

// The header the reader makes of a Lookup header line: a carriage return before the first "[".
std::string HeaderFromLine(const std::string& line) {
  std::string header = line;
  if (const std::size_t bracket = header.find('['); bracket != std::string::npos) header.insert(bracket, "\r");
  return header;
}

std::string HeaderLine(const std::string& header) {
  std::string line = header;
  line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  return line;
}

// The text of a string cell (an index into the string values; the empty text when it is none).
std::string CellText(Extended value) {
  const Extended count = static_cast<Extended>(StringValues.size());
  if (!(value >= 0 && value <= count)) return {};
  return GetStringValue(static_cast<long>(std::llround(value)));
}

void WriteTableText(std::string& out, std::int32_t kind, const std::vector<std::int32_t>& position) {
  TTableForm* form = TableForm(kind);
  const std::int32_t rows = form != nullptr ? std::max(TableRows[static_cast<std::size_t>(kind)], 0) : 0;
  const std::vector<TTableColumn*> columns = rows > 0 ? ShownColumns(*form) : std::vector<TTableColumn*>{};
  // no table, or one without runs or columns: the line a reader takes for none (column lines without
  // cells would be read as what follows)
  if (rows == 0 || columns.empty()) {
    Line(out, "0 0");
    return;
  }
  Line(out, std::to_string(rows) + " " + std::to_string(columns.size()));
  std::vector<bool> text(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TTableColumn* c = columns[i];
    text[i] = form->StrVarType(c->Number);
    if (kind == TableParametric) {
      IntLine(out, c->VarNo >= 1 && static_cast<std::size_t>(c->VarNo) < position.size()
                       ? position[static_cast<std::size_t>(c->VarNo)]
                       : 0);
    } else {
      Line(out, OneLine(HeaderLine(c->Header)));
      IntLine(out, c->Style);
      IntLine(out, c->Digits);
    }
  }
  for (std::int32_t r = 1; r <= rows; ++r)
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TTableColumn* c = columns[i];
      const int status = kind == TableLookup ? 0 : (static_cast<std::size_t>(r) < c->Status.size() ? c->Status[static_cast<std::size_t>(r)] : 0);
      const Extended v = c->Cell(r);
      if (text[i] && v != NoValue) {
        Line(out, std::to_string(status) + " " + Quoted(OneLine(CellText(v))));
      } else {
        Line(out, std::to_string(status) + " " + XptReal(v));
      }
    }
}

// The title of the shown table of a kind.
std::string ShownTitle(const TTableForm& form) {
  if (const TTableRecord* record = form.Record(form.CurrentTable)) return record->Title;
  return form.TableTitle;
}

void WriteSettingsLines(std::string& out, const std::vector<std::int32_t>& vars) {
  Line(out, "Version " + ProgramVersion);
  Line(out, std::string("DecimalSeparator ") + DecimalSeparator);
  Line(out, "EnergyUnit " + std::to_string(UnitSettings.EnergyUnit));
  Line(out, std::string("ComplexMode ") + (!Preferences.ComplexMode() ? "0" : ImaginaryUnit == "j" ? "j" : "i"));
  // the lines of the equations whose unit check is off: those a file was read with that no compile has
  // taken yet, else those of the last compile
  const std::vector<std::int32_t> lines = !NoUnitCheckLines.empty() ? NoUnitCheckLines : NoUnitCheckEquationLines();
  if (!lines.empty()) {
    std::string line = "NoUnitCheck";
    for (const std::int32_t n : lines) line += " " + std::to_string(n);
    Line(out, line);
  }
  const TIntegrationSettings& g = IntegrationSettings;
  if (!(g == TIntegrationSettings{}))
    Line(out, "Integration " + std::to_string(g.StepCheckInterval) + " " + TrimBlanks(XptReal(g.MinStepFraction)) + " " +
                  TrimBlanks(XptReal(g.MaxStepFraction)) + " " + TrimBlanks(XptReal(g.ReduceStepError)) + " " +
                  TrimBlanks(XptReal(g.IncreaseStepError)) + " " + TrimBlanks(XptReal(g.FixedStepFraction)) + " " +
                  std::to_string(g.UseRichardson));
  const TDefaultVarInfoBlock initial = InitialDefaultVarInfo();
  for (std::size_t row = 1; row <= 26; ++row) {
    const TDefaultVarInfo& d = DefaultVarInfo[row];
    if (d == initial[row]) continue;
    Line(out, std::string("Default ") + static_cast<char>('A' + row - 1) + " " + TrimBlanks(XptReal(d.Guess)) + " " +
                  TrimBlanks(XptReal(d.Lower)) + " " + TrimBlanks(XptReal(d.Upper)) + " " + std::to_string(d.Style) + " " +
                  std::to_string(d.Digits) + (d.Units.empty() ? "" : " " + d.Units));
  }
  if (const TTableForm* form = TableForm(TableParametric)) Line(out, "ParametricTitle " + OneLine(ShownTitle(*form)));
  if (TTableForm* form = TableForm(TableLookup)) {
    Line(out, "LookupTitle " + OneLine(ShownTitle(*form)));
    // (a table written without rows has no column lines to name)
    const std::vector<TTableColumn*> columns =
        TableRows[TableLookup] > 0 ? ShownColumns(*form) : std::vector<TTableColumn*>{};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string& header = columns[i]->Header;
      if (HeaderFromLine(HeaderLine(header)) != header)
        Line(out, "LookupHeader " + std::to_string(i + 1) + " " + OneLine(header.substr(0, header.find('\r'))));
    }
  }
  // the variable information beyond a variable's eight lines: its display code and the variables that
  // supply its guess and limits
  std::vector<std::int32_t> position(static_cast<std::size_t>(MainModule != nullptr ? MainModule->VariableCount : 0) + 1, 0);
  for (std::size_t i = 0; i < vars.size(); ++i) position[static_cast<std::size_t>(vars[i])] = static_cast<std::int32_t>(i + 1);
  const auto pos = [&](std::int16_t k) {
    return k >= 1 && static_cast<std::size_t>(k) < position.size() ? position[static_cast<std::size_t>(k)] : 0;
  };
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const TVariableInfo* v = MainModule->Variable(vars[i]);
    if (v->DisplayFormatCode == 1 && pos(v->GuessVar) == 0 && pos(v->LowerVar) == 0 && pos(v->UpperVar) == 0) continue;
    Line(out, "Variable " + std::to_string(i + 1) + " " + std::to_string(v->DisplayFormatCode) + " " +
                  std::to_string(pos(v->GuessVar)) + " " + std::to_string(pos(v->LowerVar)) + " " +
                  std::to_string(pos(v->UpperVar)));
  }
  Line(out, "End");
}

// ---- Reader ------------------------------------------------------------------------------------

struct TXptCell {
  std::uint8_t Status = 0;
  Extended Value = NoValue;
  bool IsText = false;
  std::string Text;
  std::size_t LineNo = 0;
};

struct TXptColumn {
  std::string Header;
  std::uint8_t Style = StyleAutomatic;
  std::int16_t Digits = 3;
  std::int32_t Var = 0;  // Parametric: the variable's place in the file
};

struct TXptTable {
  std::int32_t Rows = 0;
  std::vector<TXptColumn> Columns;
  std::vector<TXptCell> Cells;  // row by row
  std::optional<std::string> Title;
  bool Exists() const { return Rows > 0 && !Columns.empty(); }
};

struct TXptVariable {
  std::string Name;
  Extended Value = 0, Guess = 0, Lower = 0, Upper = 0;
  std::string Units;
  long long Style = 0;
  std::int16_t Digits = 0;
  std::int16_t DisplayCode = 1;
  std::array<std::int16_t, 3> Suppliers{};
};

// Everything an .XPT file holds, read and checked before any of it goes into the problem.
struct TXptProblem {
  long long Format = 0;
  TUnitSettings Units;
  TStopCriteria Stop;
  TMinMaxSettings MinMax;
  std::string Equations;
  std::vector<TXptVariable> Variables;
  TXptTable Parametric, Lookup;
  // The settings lines (format -304).
  bool HasSettings = false;
  std::string Version;
  char Separator = '.';
  std::optional<char> Complex;  // '0' real, 'i' or 'j'
  std::optional<std::vector<std::int32_t>> NoUnitCheck;
  TIntegrationSettings Integration;
  TDefaultVarInfoBlock Defaults = InitialDefaultVarInfo();
};

bool ParseWhole(std::string_view t, long long& v) {
  if (t.empty()) return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool ParseNumber(const std::string& text, Extended& v) {
  bool ok = false;
  const std::string t = TrimBlanksAndTabs(text);
  if (t.empty()) return false;
  v = ParseReal(t, ok);
  return ok;
}

// The words of a line split at blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    const std::size_t end = line.find_first_of(" \t", start);
    words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? line.size() : end;
  }
  return words;
}

// What follows the first n words of a line and the one blank after them, as it stands.
std::string AfterWords(const std::string& line, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < n && at < line.size(); ++k) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return {};
  }
  return at < line.size() ? line.substr(at + 1) : std::string();
}

class TXptReader {
 public:
  TXptReader(const std::string& text, const std::string& fileName) : text_(text), fileName_(fileName) {}

  // The next line; a last line without its line end is the rest of a file that was cut (a number cut
  // short would read as another number), and is not taken.
  bool Next(std::string& line) {
    if (pos_ >= text_.size()) return End();
    const std::size_t end = text_.find("\r\n", pos_);
    if (end == std::string::npos) return End();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 2;
    ++lineNo_;
    return true;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t LineNo() const { return lineNo_; }
  // Lines left (an upper bound of what the file can still hold).
  std::size_t LinesLeft() const {
    return static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(), '\n'));
  }

  // A whole number within lo .. hi.
  template <class T>
  bool Int(T& out, long long lo, long long hi) {
    std::string line;
    if (!Next(line)) return false;
    long long v = 0;
    if (!ParseWhole(TrimBlanksAndTabs(line), v)) return Bad(InvalidLine);
    if (v < lo || v > hi) return Bad(OutOfRange);
    out = static_cast<T>(v);
    return true;
  }
  template <class T>
  bool Int(T& out) {
    return Int(out, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }
  bool Real(Extended& v) {
    std::string line;
    if (!Next(line)) return false;
    return ParseNumber(line, v) || Bad(InvalidLine);
  }
  bool Text(std::string& line) { return Next(line); }
  // Two whole numbers on one line ("rows cols").
  bool Pair(long long& a, long long& b) {
    std::string line;
    if (!Next(line)) return false;
    const std::vector<std::string> w = Words(line);
    if (w.size() != 2 || !ParseWhole(w[0], a) || !ParseWhole(w[1], b)) return Bad(InvalidLine);
    return true;
  }
  // A cell line: status, blank, a value or a text in single quotes.
  bool Cell(TXptCell& cell) {
    std::string line;
    if (!Next(line)) return Bad(MsgTableReadError);
    cell.LineNo = lineNo_;
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t blank = first == std::string::npos ? std::string::npos : line.find_first_of(" \t", first);
    long long s = 0;
    if (blank == std::string::npos || !ParseWhole(std::string_view(line).substr(first, blank - first), s))
      return Bad(MsgTableReadError);
    cell.Status = s != 0 ? 1 : 0;
    const std::size_t value = line.find_first_not_of(" \t", blank);
    if (value != std::string::npos && line[value] == '\'') {
      // a text: quotes inside it doubled, nothing but blanks after the closing quote
      std::string text;
      std::size_t i = value + 1;
      for (;; ++i) {
        if (i >= line.size()) return Bad(MsgTableReadError);
        if (line[i] == '\'') {
          if (i + 1 < line.size() && line[i + 1] == '\'') {
            text += '\'';
            ++i;
            continue;
          }
          break;
        }
        text += line[i];
      }
      if (line.find_first_not_of(" \t", i + 1) != std::string::npos) return Bad(MsgTableReadError);
      cell.IsText = true;
      cell.Text = std::move(text);
      return true;
    }
    if (value == std::string::npos || !ParseNumber(line.substr(value), cell.Value)) return Bad(MsgTableReadError);
    if (cell.Value > OldEmptyLow && cell.Value < OldEmptyHigh) cell.Value = NoValue;
    return true;
  }

  // Keeps the first failure of the reading; false. Message 368 names the file and the line.
  bool Bad(int code, std::size_t lineNo = 0) {
    if (failure_.Failed()) return false;
    const std::size_t at = lineNo != 0 ? lineNo : lineNo_;
    if (code == MsgTableReadError)
      failure_ = DiagnosticOf(MsgTableReadError);
    else
      failure_ = DiagnosticOf(MsgReadError, std::to_string(code), fileName_ + (at > 0 ? ", line " + std::to_string(at) : ""));
    return false;
  }
  bool Fail(TDiagnostic failure) {
    if (!failure_.Failed()) failure_ = std::move(failure);
    return false;
  }
  const TDiagnostic& Failure() const { return failure_; }

 private:
  bool End() {
    pos_ = text_.size();
    return Bad(EndOfFile, lineNo_ + 1);
  }
  const std::string& text_;
  std::string fileName_;
  std::size_t pos_ = 0;
  std::size_t lineNo_ = 0;
  TDiagnostic failure_;
};

// A unit line: a code of its field as written; any other value follows the older rule (0 stays 0,
// anything else is 1).
std::uint8_t UnitCode(long long v, long long highest) {
  if (v >= 0 && v <= highest) return static_cast<std::uint8_t>(v);
  return v == 0 ? 0 : 1;
}

bool ReadTable(TXptReader& in, TXptProblem& p, std::int32_t kind) {
  TXptTable& t = kind == TableParametric ? p.Parametric : p.Lookup;
  long long rows = 0, cols = 0;
  if (!in.Pair(rows, cols)) return false;
  if (rows < 0 || cols < 0 || rows > INT32_MAX || cols > (kind == TableParametric ? MaxParametricColumns : INT32_MAX))
    return in.Bad(OutOfRange);
  if (rows == 0 || cols == 0) return true;
  // every column takes at least one line and every cell one: counts beyond the lines left are a cut file
  const std::size_t left = in.LinesLeft();
  if (static_cast<unsigned long long>(cols) > left || static_cast<unsigned long long>(rows) > left / static_cast<std::size_t>(cols))
    return in.Bad(EndOfFile, in.LineNo() + left + 1);
  t.Rows = static_cast<std::int32_t>(rows);
  t.Columns.resize(static_cast<std::size_t>(cols));
  for (TXptColumn& c : t.Columns) {
    if (kind == TableParametric) {
      if (!in.Int(c.Var, 1, static_cast<long long>(p.Variables.size()))) return false;
      continue;
    }
    if (std::llabs(p.Format) < std::llabs(XptTableFormNumber)) {
      long long ignored = 0;
      if (!in.Int(ignored)) return false;
      continue;
    }
    std::string header;
    if (!in.Text(header)) return false;
    c.Header = HeaderFromLine(header);
    if (c.Header.size() > TableHeaderLength) return in.Bad(OutOfRange);
    long long style = 0;
    if (!in.Int(style, StyleExponential, StyleString) || !in.Int(c.Digits)) return false;
    c.Style = static_cast<std::uint8_t>(style);
  }
  t.Cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (TXptCell& cell : t.Cells)
    if (!in.Cell(cell)) return false;
  return true;
}

// The settings lines of format -304, up to "End".
bool ReadSettingsLines(TXptReader& in, TXptProblem& p) {
  std::set<std::string> seen;
  std::set<std::pair<std::string, long long>> seenItems;
  for (;;) {
    std::string line;
    if (!in.Next(line)) return false;
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const std::vector<std::string> w = Words(rest);
    if (key == "End") {
      if (!rest.empty()) return in.Bad(InvalidLine);
      break;
    }
    const bool perItem = key == "Default" || key == "LookupHeader" || key == "Variable";
    if (!perItem && !seen.insert(key).second) return in.Bad(InvalidLine);
    long long item = 0;
    if (perItem) {
      if (w.empty()) return in.Bad(InvalidLine);
      if (key == "Default") {
        if (w[0].size() != 1 || w[0][0] < 'A' || w[0][0] > 'Z') return in.Bad(InvalidLine);
        item = w[0][0] - 'A' + 1;
      } else if (!ParseWhole(w[0], item)) {
        return in.Bad(InvalidLine);
      }
      if (!seenItems.insert({key, item}).second) return in.Bad(InvalidLine);
    }
    if (key == "Version") {
      bool ok = false;
      ParseReal(rest, ok);
      if (!ok || w.size() != 1) return in.Bad(InvalidLine);
      p.Version = w[0];
    } else if (key == "DecimalSeparator") {
      if (rest != "." && rest != ",") return in.Bad(InvalidLine);
      p.Separator = rest[0];
    } else if (key == "EnergyUnit") {
      long long v = 0;
      if (w.size() != 1 || !ParseWhole(w[0], v)) return in.Bad(InvalidLine);
      if (v < 0 || v > 1) return in.Bad(OutOfRange);
      p.Units.EnergyUnit = static_cast<std::uint8_t>(v);
    } else if (key == "ComplexMode") {
      if (rest != "0" && rest != "i" && rest != "j") return in.Bad(InvalidLine);
      p.Complex = rest[0];
    } else if (key == "NoUnitCheck") {
      std::vector<std::int32_t> lines;
      for (const std::string& n : w) {
        long long v = 0;
        if (!ParseWhole(n, v)) return in.Bad(InvalidLine);
        if (v < 1 || v > INT32_MAX) return in.Bad(OutOfRange);
        lines.push_back(static_cast<std::int32_t>(v));
      }
      p.NoUnitCheck = std::move(lines);
    } else if (key == "Integration") {
      TIntegrationSettings& g = p.Integration;
      long long interval = 0, richardson = 0;
      if (w.size() != 7 || !ParseWhole(w[0], interval) || !ParseNumber(w[1], g.MinStepFraction) ||
          !ParseNumber(w[2], g.MaxStepFraction) || !ParseNumber(w[3], g.ReduceStepError) ||
          !ParseNumber(w[4], g.IncreaseStepError) || !ParseNumber(w[5], g.FixedStepFraction) || !ParseWhole(w[6], richardson))
        return in.Bad(InvalidLine);
      if (interval < INT32_MIN || interval > INT32_MAX || richardson < 0 || richardson > 255) return in.Bad(OutOfRange);
      g.StepCheckInterval = static_cast<std::int32_t>(interval);
      g.UseRichardson = static_cast<std::uint8_t>(richardson);
    } else if (key == "Default") {
      // the letter, guess, lower, upper, style, digits and the units (the rest of the line, if any)
      TDefaultVarInfo d;
      long long style = 0, digits = 0;
      if (w.size() < 6 || !ParseNumber(w[1], d.Guess) || !ParseNumber(w[2], d.Lower) || !ParseNumber(w[3], d.Upper) ||
          !ParseWhole(w[4], style) || !ParseWhole(w[5], digits))
        return in.Bad(InvalidLine);
      if (style < 0 || style > 255 || digits < INT16_MIN || digits > INT16_MAX) return in.Bad(OutOfRange);
      d.Style = static_cast<std::uint8_t>(style);
      d.Digits = static_cast<std::int16_t>(digits);
      d.Units = AfterWords(rest, 6);
      if (d.Units.size() > NameLength) return in.Bad(OutOfRange);
      p.Defaults[static_cast<std::size_t>(item)] = d;
    } else if (key == "ParametricTitle" || key == "LookupTitle") {
      if (rest.size() > TableTitleLength) return in.Bad(OutOfRange);
      (key == "ParametricTitle" ? p.Parametric : p.Lookup).Title = rest;
    } else if (key == "LookupHeader") {
      // the column's name, where a "[" in it leaves the header line no place for the units to begin
      if (item < 1 || item > static_cast<long long>(p.Lookup.Columns.size())) return in.Bad(OutOfRange);
      const std::string name = AfterWords(rest, 1);
      TXptColumn& c = p.Lookup.Columns[static_cast<std::size_t>(item - 1)];
      const std::string line = HeaderLine(c.Header);
      if (line.compare(0, name.size(), name) != 0) return in.Bad(InvalidLine);
      c.Header = name.size() < line.size() ? name + "\r" + line.substr(name.size()) : name;
    } else if (key == "Variable") {
      // place, display code and the places of the variables that supply the guess and the limits
      long long v[5] = {};
      if (w.size() != 5) return in.Bad(InvalidLine);
      for (std::size_t i = 0; i < 5; ++i)
        if (!ParseWhole(w[i], v[i])) return in.Bad(InvalidLine);
      const long long count = static_cast<long long>(p.Variables.size());
      if (v[0] < 1 || v[0] > count || v[1] < INT16_MIN || v[1] > INT16_MAX) return in.Bad(OutOfRange);
      TXptVariable& x = p.Variables[static_cast<std::size_t>(v[0] - 1)];
      x.DisplayCode = static_cast<std::int16_t>(v[1]);
      for (std::size_t i = 0; i < 3; ++i) {
        if (v[2 + i] < 0 || v[2 + i] > count) return in.Bad(OutOfRange);
        x.Suppliers[i] = static_cast<std::int16_t>(v[2 + i]);
      }
    } else if (!p.Version.empty() && VersionNumber(p.Version) > VersionNumber(ProgramVersion)) {
      // a setting of a newer version that this one does not know (its reader was warned of the version)
    } else {
      return in.Bad(InvalidLine);
    }
  }
  // the rest of the file: blank lines at most
  std::string line;
  while (!in.AtEnd()) {
    if (!in.Next(line)) return false;
    if (!TrimBlanksAndTabs(line).empty()) return in.Bad(InvalidLine);
  }
  return true;
}

// Reads the whole text (CR LF line ends) into p; false with the reader's failure.
bool ParseXpt(TXptReader& in, TXptProblem& p) {
  if (!in.Int(p.Format)) return false;
  TUnitSettings& u = p.Units;
  long long v = 0;
  const std::pair<std::uint8_t*, long long> fields[] = {
      {&u.UnitSystem, 1}, {&u.MolarUnits, 1}, {&u.TemperatureUnit, 1}, {&u.PressureUnit, 3}, {&u.AngleUnit, 1}};
  for (const auto& [field, highest] : fields) {
    if (!in.Int(v)) return false;
    *field = UnitCode(v, highest);
  }
  u.EnergyUnit = 1;
  u.Reserved.fill(0);
  // the factor follows from the angle unit, with every digit of it (the line is read and checked only)
  Extended factor = 0;
  if (!in.Real(factor)) return false;
  u.AngleFactor = u.AngleUnit == 0 ? DegreeFactor : 1.0L;
  TStopCriteria& stop = p.Stop;
  if (!in.Real(stop.MaxResidual) || !in.Real(stop.MaxChange) || !in.Int(stop.MaxIterations) ||
      !in.Int(stop.MaxElapsedTime))
    return false;
  TMinMaxSettings& m = p.MinMax;
  m = MinMaxSettings;
  long long maximise = 0;
  std::size_t objectiveLine = 0, independentLine = 0;
  if (!in.Int(maximise)) return false;
  m.Maximize = maximise != 0;
  if (!in.Int(m.ObjectiveVar)) return false;
  objectiveLine = in.LineNo();
  if (!in.Int(m.MaxFunctionCalls) || !in.Real(m.Tolerance) || !in.Int(m.IndependentCount, 0, 10)) return false;
  independentLine = in.LineNo() + 1;
  for (std::size_t i = 1; i <= 10; ++i)
    if (!in.Int(m.IndependentVars[i])) return false;
  if (!in.Int(m.Method)) return false;

  long long lineCount = 0;
  if (!in.Int(lineCount, 0, std::numeric_limits<long long>::max())) return false;
  if (static_cast<unsigned long long>(lineCount) > in.LinesLeft()) return in.Bad(EndOfFile, in.LineNo() + in.LinesLeft() + 1);
  std::string& equations = p.Equations;
  for (long long i = 0; i < lineCount; ++i) {
    std::string line;
    if (!in.Text(line)) return false;
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    // The count is the text's line feeds + 1, so the line breaks go between the lines: the last line
    // (which carries the writer's closing zero character) ends the text. Lines are taken whole.
    if (i > 0) equations += "\r\n";
    equations += line;
  }

  long long count = 0;
  if (!in.Int(count, 0, std::numeric_limits<long long>::max())) return false;
  if (count > MaxVariables || count > MaxVariablesLimit) return in.Fail(DiagnosticOf(MsgTooManyVariables, std::to_string(count)));
  if (static_cast<unsigned long long>(count) > in.LinesLeft() / 8) return in.Bad(EndOfFile, in.LineNo() + in.LinesLeft() + 1);
  p.Variables.resize(static_cast<std::size_t>(count));
  std::set<std::string> names;
  for (TXptVariable& x : p.Variables) {
    if (!in.Text(x.Name)) return false;
    x.Name = TrimBlanksAndTabs(x.Name);
    // every variable has a name of its own, of at most 30 characters
    if (x.Name.empty() || x.Name.size() > NameLength || !names.insert(UpperName30(x.Name)).second) return in.Bad(InvalidLine);
    if (!in.Real(x.Value) || !in.Real(x.Guess) || !in.Real(x.Lower) || !in.Real(x.Upper) || !in.Text(x.Units) ||
        !in.Int(x.Style) || !in.Int(x.Digits))
      return false;
    if (x.Style < StyleExponential || x.Style > StyleString) return in.Bad(OutOfRange);
  }
  // the Min/Max settings name variables by their place in the file
  if (m.ObjectiveVar < 0 || m.ObjectiveVar > count) return in.Bad(OutOfRange, objectiveLine);
  for (std::size_t i = 1; i <= 10; ++i)
    if (m.IndependentVars[i] < 0 || m.IndependentVars[i] > count) return in.Bad(OutOfRange, independentLine + i - 1);

  if (!ReadTable(in, p, TableParametric) || !ReadTable(in, p, TableLookup)) return false;
  p.HasSettings = std::llabs(p.Format) >= std::llabs(XptFormatNumber);
  if (p.HasSettings && !ReadSettingsLines(in, p)) return false;

  // a text cell belongs to a string column and a string column holds texts (or nothing)
  for (const std::int32_t kind : {TableParametric, TableLookup}) {
    const TXptTable& t = kind == TableParametric ? p.Parametric : p.Lookup;
    if (!t.Exists()) continue;
    for (std::size_t i = 0; i < t.Cells.size(); ++i) {
      const TXptColumn& c = t.Columns[i % t.Columns.size()];
      const bool text = kind == TableParametric
                            ? IsStringVariableName(p.Variables[static_cast<std::size_t>(c.Var - 1)].Name, p.Complex.value_or('0') != '0')
                            : c.Style == StyleString;
      const TXptCell& cell = t.Cells[i];
      if (cell.IsText && !text) return in.Bad(MsgTableReadError);
      if (!cell.IsText && text && cell.Value != NoValue && p.HasSettings) return in.Bad(MsgTableReadError);
    }
  }
  return true;
}

// Lone LFs and lone CRs become CR LF.
std::string WithCrLf(const std::string& raw) {
  std::string text;
  text.reserve(raw.size() + raw.size() / 8);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      text += "\r\n";
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// The failure of an import: shown, left pending; false.
bool ImportFailed(const TDiagnostic& failure) {
  ShowMessageBox(failure.Text, MsgError, false);
  return LeavePending(failure);
}

// A variable name of a file written with the other decimal separator: the subscripts of a two-dimensional
// array element are separated by ";" with the decimal comma and by "," with the point.
void ConvertNameSeparators(std::string& name, char fileSeparator) {
  if (fileSeparator == DecimalSeparator) return;
  std::replace(name.begin(), name.end(), DecimalSeparator == ',' ? ',' : ';', DecimalSeparator == ',' ? ';' : ',');
}

void BuildTable(const TXptProblem& p, std::int32_t kind, TDiagnostic& failure) {
  const TXptTable& t = kind == TableParametric ? p.Parametric : p.Lookup;
  if (!t.Exists()) return;
  const std::int32_t cols = static_cast<std::int32_t>(t.Columns.size());
  if (kind == TableParametric)
    for (std::int32_t c = 0; c < cols; ++c)
      ParametricColumnVars[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(t.Columns[static_cast<std::size_t>(c)].Var);
  TTableForm* form = NewTable(kind, t.Rows, cols, failure);
  if (form == nullptr || failure.Failed()) {
    if (!failure.Failed()) failure = DiagnosticOf(msg::NotEnoughMemoryComplete);
    return;
  }
  std::vector<TTableColumn*> columns;
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) columns.push_back(c);
  if (kind == TableLookup)
    for (std::size_t i = 0; i < columns.size() && i < t.Columns.size(); ++i) {
      const TXptColumn& x = t.Columns[i];
      if (!x.Header.empty() || std::llabs(p.Format) >= std::llabs(XptTableFormNumber)) columns[i]->Header = x.Header;
      if (std::llabs(p.Format) >= std::llabs(XptTableFormNumber)) {
        // older files give the column no format: the new table's stays
        columns[i]->Style = x.Style;
        columns[i]->Digits = x.Digits;
        columns[i]->IsString = x.Style == StyleString ? 1 : 0;
      }
    }
  for (std::int32_t r = 1; r <= t.Rows; ++r)
    for (std::size_t i = 0; i < columns.size() && i < t.Columns.size(); ++i) {
      const TXptCell& cell = t.Cells[static_cast<std::size_t>(r - 1) * t.Columns.size() + i];
      TTableColumn* c = columns[i];
      if (static_cast<std::size_t>(r) >= c->Values.size()) continue;
      c->Values[static_cast<std::size_t>(r)] = cell.IsText ? static_cast<Extended>(StoreStringValue(cell.Text)) : cell.Value;
      // Lookup cells are written with status 0 whatever theirs: they keep the status a new cell has
      if (kind == TableParametric) c->Status[static_cast<std::size_t>(r)] = cell.Status;
    }
  const std::string fallback = kind == TableParametric ? "Table 1" : "Lookup 1";
  const std::string title = t.Title.value_or(fallback);
  form->TableTitle = title;
  if (form->TabIndex >= 0 && static_cast<std::size_t>(form->TabIndex) < form->Tabs.size())
    form->Tabs[static_cast<std::size_t>(form->TabIndex)] = title;
  form->MultipleTableRefresh();
  if (kind == TableParametric && TableSumRow())
    for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) form->FillSumAvg(c->Number);
}

// Puts what the file holds into the problem (which was reset).
bool ApplyXpt(const TXptProblem& p) {
  UnitSettings = p.Units;
  StopCriteria = p.Stop;
  MinMaxSettings = p.MinMax;
  TModuleRecord& unit = *MainModule;
  if (p.Complex) {
    const bool complex = *p.Complex != '0';
    Preferences.SetComplexMode(complex);
    unit.ComplexMode = complex ? 1 : 0;
    if (complex) {
      Preferences.SetByte(TPreferences::OffImaginaryJ, *p.Complex == 'j' ? 1 : 0);
      ImaginaryUnit = *p.Complex == 'j' ? "j" : "i";
    }
  }
  if (p.HasSettings) {
    IntegrationSettings = p.Integration;
    DefaultVarInfo = p.Defaults;
    if (p.NoUnitCheck) NoUnitCheckLines = *p.NoUnitCheck;
  }
  std::string equations = p.Equations;
  if (p.Separator != DecimalSeparator) ConvertFileSeparators(equations);
  CurrentNeighbours().Editor->SetText(equations);

  ClearVariableTable(unit);
  const bool complexUnit = unit.ComplexMode != 0;
  for (const TXptVariable& x : p.Variables) {
    std::string name = x.Name;
    ConvertNameSeparators(name, p.Separator);
    const std::int32_t index = AppendVariable(unit, name);
    if (index == 0) {
      TDiagnostic failure = PendingDiagnostic();
      ClearPendingError();
      if (!failure.Failed()) failure = DiagnosticOf(MsgTooManyVariables, std::to_string(p.Variables.size()));
      return ImportFailed(failure);
    }
    TVariableInfo& v = *unit.Variable(index);
    v.Value = x.Value;
    v.Guess = x.Guess;
    // the older forms wrote no limit as 1E+99 or so; this one writes the limits with every digit
    v.Lower = !p.HasSettings && x.Lower <= -XptInfiniteLimit ? -Infinity : x.Lower;
    v.Upper = !p.HasSettings && x.Upper >= XptInfiniteLimit ? Infinity : x.Upper;
    v.Units = x.Units;
    if (x.Style >= StyleExponential && x.Style <= StyleAutomatic) v.Format.Style = static_cast<std::uint8_t>(x.Style);
    v.Format.Digits = x.Digits;
    v.GuessVar = x.Suppliers[0];
    v.LowerVar = x.Suppliers[1];
    v.UpperVar = x.Suppliers[2];
    v.BlockNo = 0;
    v.ArrayRow = NoArrayRow;
    v.ArrayColumn = 0;
    v.DisplayFormatCode = x.DisplayCode;
    v.Uncertainty = NoValue;
    v.UncertaintyVar = NoUncertaintyVar;
    v.SavedValue = v.Value;
    // a string variable holds an index into the string values, which the file does not carry: it takes
    // its text again when its equation is solved
    MarkStringVariable(v, complexUnit);
    v.DrawnRect = TRect{};
  }
  TDiagnostic failure;
  BuildTable(p, TableParametric, failure);
  if (!failure.Failed()) BuildTable(p, TableLookup, failure);
  if (failure.Failed()) return ImportFailed(failure);
  return true;
}

// Reads and checks the file's text; false after the failure was shown and left pending.
bool ReadXpt(std::string raw, const std::string& fileName, TXptProblem& p) {
  const std::string text = WithCrLf(raw);
  std::string().swap(raw);
  TXptReader in(text, fileName);
  if (!ParseXpt(in, p)) {
    TDiagnostic failure = in.Failure();
    if (!failure.Failed()) failure = DiagnosticOf(MsgReadError, std::to_string(IoReadError), fileName);
    return ImportFailed(failure);
  }
  // a file of a newer version is read after the user's word, as a problem file is
  if (!p.Version.empty() && VersionNumber(p.Version) > VersionNumber(ProgramVersion)) {
    const TDiagnostic newer = DiagnosticOf(MsgNewerVersion, p.Version, ProgramVersion);
    if (ShowMessageBox(newer.Text, MsgWarnOKCancel, false) != MrOK) return LeavePending(newer);
  }
  return true;
}

}  // namespace

std::string ExponentField(Extended value, int width) { return TableNumberField(value, width); }

std::string XptReal(Extended value) {
  if (std::isnan(value)) value = NoValue;
  if (std::isinf(value)) value = value > 0 ? Infinity : -Infinity;
  char raw[128];
  const auto r = std::to_chars(raw, raw + sizeof raw, value, std::chars_format::scientific);
  std::string s(raw, r.ptr);
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  const std::size_t e = s.find('e');
  const std::string mantissa = s.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::stoi(s.substr(e + 1));
  std::string fraction = mantissa.size() > 2 ? mantissa.substr(2) : std::string();
  if (fraction.size() < 11) fraction.append(11 - fraction.size(), '0');
  std::string exp = std::to_string(std::abs(exponent));
  if (exp.size() < 4) exp.insert(0, 4 - exp.size(), '0');
  std::string out = std::string(1, negative ? '-' : ' ') + mantissa.substr(0, 1) + "." + fraction + "E" +
                    (exponent < 0 ? '-' : '+') + exp;
  if (out.size() < 20) out.insert(0, 20 - out.size(), ' ');
  return out;
}

std::string ExportXptText() {
  std::string out;
  IntLine(out, XptFormatNumber);
  const TUnitSettings& u = UnitSettings;
  for (const int v : {u.UnitSystem, u.MolarUnits, u.TemperatureUnit, u.PressureUnit, u.AngleUnit}) IntLine(out, v);
  RealLine(out, u.AngleFactor);
  RealLine(out, StopCriteria.MaxResidual);
  RealLine(out, StopCriteria.MaxChange);
  IntLine(out, StopCriteria.MaxIterations);
  IntLine(out, StopCriteria.MaxElapsedTime);

  std::vector<std::int32_t> position;
  const std::vector<std::int32_t> vars = ExportedVariables(position);
  auto pos = [&](std::int32_t k) { return k >= 1 && static_cast<std::size_t>(k) < position.size() ? position[static_cast<std::size_t>(k)] : 0; };
  const TMinMaxSettings& m = MinMaxSettings;
  IntLine(out, m.Maximize ? 1 : 0);
  IntLine(out, pos(m.ObjectiveVar));
  IntLine(out, m.MaxFunctionCalls);
  RealLine(out, m.Tolerance);
  IntLine(out, std::clamp<std::int16_t>(m.IndependentCount, 0, 10));
  for (std::size_t i = 1; i <= 10; ++i) IntLine(out, pos(m.IndependentVars[i]));
  IntLine(out, m.Method);

  const std::string text = CurrentNeighbours().Editor != nullptr ? CurrentNeighbours().Editor->Text() : std::string();
  IntLine(out, std::count(text.begin(), text.end(), '\n') + 1);
  out += text;
  out.push_back('\0');
  out += "\r\n";

  IntLine(out, static_cast<long long>(vars.size()));
  for (const std::int32_t k : vars) {
    const TVariableInfo* v = MainModule->Variable(k);
    Line(out, v->Name);
    RealLine(out, v->Value);
    RealLine(out, v->Guess);
    RealLine(out, v->Lower);
    RealLine(out, v->Upper);
    Line(out, v->UnitsAutomatic != 0 ? std::string() : v->Units);
    IntLine(out, v->Format.Style);
    IntLine(out, v->Format.Digits);
  }
  WriteTableText(out, TableParametric, position);
  WriteTableText(out, TableLookup, position);
  WriteSettingsLines(out, vars);
  return out;
}

std::vector<std::string> XptUncarried() {
  std::vector<std::string> left;
  if (!PlotList.empty()) left.push_back("the plots");
  const TDiagram& d = DiagramModel();
  if (!d.TextItems.empty() || !d.ObjectItems.empty() || !d.HotAreas.empty() || !d.Buttons.empty() ||
      d.Main.Picture.Present || !d.Main.Calculate.Hidden || !d.Main.Help.Hidden || !d.Save.Hidden || !d.Load.Hidden)
    left.push_back("the Diagram window");
  for (const auto& [kind, name] : {std::pair{TableParametric, "Parametric"}, std::pair{TableLookup, "Lookup"}}) {
    TTableForm* form = TableForm(kind);
    if (form == nullptr) continue;
    if (TableRows[static_cast<std::size_t>(kind)] <= 0 || ShownColumns(*form).empty())
      left.push_back("the " + std::string(name) + " table, which has no runs or columns");
    if (TableCount(kind) > 1)
      left.push_back("the " + std::string(name) + " tables other than the one shown (" + ShownTitle(*form) + ")");
    if (const TTableRecord* record = form->Record(form->CurrentTable); record != nullptr && !record->Description.empty())
      left.push_back("the description of the " + std::string(name) + " table");
    if (HasLineBreak(ShownTitle(*form))) left.push_back("the line breaks of the " + std::string(name) + " table's title");
    const std::vector<TTableColumn*> columns = ShownColumns(*form);
    bool breaks = false;
    for (const TTableColumn* c : columns) {
      if (!form->StrVarType(c->Number)) continue;
      for (std::int32_t r = 1; r <= TableRows[static_cast<std::size_t>(kind)] && !breaks; ++r)
        breaks = c->Cell(r) != NoValue && HasLineBreak(CellText(c->Cell(r)));
    }
    if (breaks) left.push_back("the line breaks in texts of the " + std::string(name) + " table");
  }
  bool uncertain = UncertaintySettings.MeasuredCount > 0;
  if (MainModule != nullptr)
    for (std::int32_t k = 1; k <= MainModule->VariableCount && !uncertain; ++k)
      if (const TVariableInfo* v = MainModule->Variable(k)) uncertain = v->Uncertainty != NoValue;
  if (uncertain) left.push_back("the uncertainty settings");
  // the stored information of the variables of MODULEs and SUBPROGRAMs that differs from a new variable's
  bool units = false;
  for (std::size_t i = 1; i < ModuleList.size() && !units; ++i) {
    const TModuleRecord* unit = ModuleList[i].get();
    if (unit == nullptr || unit->FromLibrary != 0) continue;
    for (std::int32_t k = 1; k <= unit->VariableCount && !units; ++k) {
      const TVariableInfo* v = unit->Variable(k);
      if (v == nullptr) continue;
      const std::unique_ptr<TVariableInfo> fresh = NewVariableRecord(v->Name);
      units = v->Guess != fresh->Guess || v->Lower != fresh->Lower || v->Upper != fresh->Upper ||
              !(v->Format.Style == fresh->Format.Style && v->Format.Digits == fresh->Format.Digits) ||
              (v->UnitsAutomatic == 0 && v->Units != fresh->Units) || v->DisplayFormatCode != fresh->DisplayFormatCode;
    }
  }
  if (units) left.push_back("the variable information of the MODULEs and SUBPROGRAMs");
  bool locals = !SavedVariableInfo.empty();
  for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines && !locals; ++n) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->FromLibrary != 0) continue;
    for (const TLocalVariable* l = routine->FirstLocal.get(); l != nullptr && !locals; l = l->Next.get()) locals = l->KeptFlag != 0;
  }
  if (locals) left.push_back("the variable information of the FUNCTIONs and PROCEDUREs");
  return left;
}

void ReportXptUncarried(const std::string& fileName) {
  const std::vector<std::string> left = XptUncarried();
  if (left.empty()) return;
  std::string list;
  for (std::size_t i = 0; i < left.size(); ++i) list += (i == 0 ? "" : i + 1 == left.size() ? " and " : ", ") + left[i];
  // the whole list, however long
  ShowListingBox(fileName + " was written without " + list +
                     ": the .XPT form does not carry them.  Save the problem as a .QOR file to keep them.",
                 MsgWarning, false);
}

bool ImportXpt(const std::string& fileName, bool merge) {
  ClearPendingError();
  std::string text;
  if (const int code = ReadFileText(fileName, text); code != 0) {
    // the message names the file and what kept it from being read
    const TDiagnostic failure = TextDiagnostic(IOReadErrorText(code, fileName));
    if (!ErrorBoxesKept()) ShowMessageBox(failure.Text, MsgError, true);
    return LeavePending(failure);
  }
  return ImportXptText(std::move(text), fileName, merge);
}

bool ImportXptText(std::string raw, const std::string& fileName, bool merge) {
  // the steps of the problem model below leave their failures pending: the import starts without one
  ClearPendingError();
  TXptProblem p;
  if (!ReadXpt(std::move(raw), fileName, p)) {
    ProblemUnchanged = false;
    return false;
  }
  TEquationEditor* editor = CurrentNeighbours().Editor;
  if (merge) {
    // only the Equations text, at the caret, as the text of any other problem file is merged
    std::string equations = p.Equations;
    if (p.Separator != DecimalSeparator) ConvertFileSeparators(equations);
    if (const TResult fits = CheckEditorLimit(EditorTextLength(editor->Text()) + EditorTextLength(equations) + 1); !fits)
      return LeavePending(fits.Failure);
    editor->ReplaceSelection(equations);
    ProblemUnchanged = false;
    return true;
  }
  if (const TResult fits = CheckEditorLimit(EditorTextLength(p.Equations)); !fits) return LeavePending(fits.Failure);
  ResetProblem();
  if (MainModule == nullptr) CreateMainProgramRecord();
  if (!ApplyXpt(p)) {
    ProblemUnchanged = false;
    return false;
  }
  ProblemUnchanged = true;
  return true;
}

}  // namespace qor
