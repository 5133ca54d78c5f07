#include "files/xpt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/diagnostics.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "files/problem_file.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace qor {

namespace {

constexpr std::size_t XptLineLimit = 255;
constexpr Extended XptInfiniteLimit = 1E+98L;
constexpr Extended OldEmptyLow = 9.98E+98L;
constexpr Extended OldEmptyHigh = 1E+99L;
constexpr std::int32_t MsgTableReadError = 153;

void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}
void IntLine(std::string& out, long long v) { Line(out, std::to_string(v)); }
void RealLine(std::string& out, Extended v) { Line(out, ExponentField(v, 20)); }

// The lines of a text, read one by one.
class TLines {
 public:
  explicit TLines(const std::string& text) : text_(text) {}
  // Every line the writer makes ends with a line end: a last line without one is the rest of a file
  // that was cut (a number cut short would read as another number), and is not taken.
  bool Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find("\r\n", pos_);
    if (end == std::string::npos) {
      pos_ = text_.size();
      return false;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 2;
    return true;
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

bool ParseLong(const std::string& text, long long& v) {
  const std::string t = TrimBlanksAndTabs(text);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
}

bool ParseNumber(const std::string& text, Extended& v) {
  bool ok = false;
  v = ParseReal(TrimBlanksAndTabs(text), ok);
  return ok;
}

class TXptReader {
 public:
  TXptReader(const std::string& text, const std::string& fileName) : lines_(text), fileName_(fileName) {}
  bool Int(long long& v) {
    std::string line;
    return (lines_.Next(line) && ParseLong(line, v)) || Bad();
  }
  template <class T>
  bool IntAs(T& out) {
    long long v = 0;
    if (!Int(v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  bool Real(Extended& v) {
    std::string line;
    return (lines_.Next(line) && ParseNumber(line, v)) || Bad();
  }
  bool Text(std::string& line) { return lines_.Next(line) || Bad(); }
  // Two integers on one line ("rows cols").
  bool Pair(long long& a, long long& b) {
    std::string line;
    if (!lines_.Next(line)) return Bad();
    const std::string t = TrimBlanksAndTabs(line);
    const std::size_t blank = t.find_first_of(" \t");
    if (blank == std::string::npos) return Bad();
    return (ParseLong(t.substr(0, blank), a) && ParseLong(t.substr(blank), b)) || Bad();
  }
  // A cell line: status, blank, value.
  bool Cell(std::uint8_t& status, Extended& v) {
    std::string line;
    if (!lines_.Next(line)) return Bad(MsgTableReadError);
    const std::string t = TrimBlanksAndTabs(line);
    const std::size_t blank = t.find_first_of(" \t");
    long long s = 0;
    if (blank == std::string::npos || !ParseLong(t.substr(0, blank), s) || !ParseNumber(t.substr(blank), v))
      return Bad(MsgTableReadError);
    status = s != 0 ? 1 : 0;
    if (v > OldEmptyLow && v < OldEmptyHigh) v = NoValue;
    return true;
  }
  // Keeps the first failure of the reading; false.
  bool Bad(std::int32_t id = MsgReadError) {
    if (!failure_.Failed())
      failure_ = id == MsgReadError ? DiagnosticOf(MsgReadError, std::to_string(IoReadError), fileName_) : DiagnosticOf(id);
    return false;
  }
  const TDiagnostic& Failure() const { return failure_; }

 private:
  TLines lines_;
  std::string fileName_;
  TDiagnostic failure_;
};

// The variables written: all of them, or (after a successful check) those the equations use and the
// Parametric columns' variables.
std::vector<std::int32_t> ExportedVariables(std::vector<std::int32_t>& position) {
  std::vector<std::int32_t> list;
  const TModuleRecord* unit = MainModule;
  if (unit == nullptr) return list;
  position.assign(static_cast<std::size_t>(unit->VariableCount) + 1, 0);
  std::vector<std::uint8_t> inTable(static_cast<std::size_t>(unit->VariableCount) + 1, 0);
  if (const TTableForm* form = TableForm(TableParametric))
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
      if (c->VarNo >= 1 && c->VarNo <= unit->VariableCount) inTable[static_cast<std::size_t>(c->VarNo)] = 1;
  for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
    const TVariableInfo* v = unit->Variable(k);
    if (v == nullptr) continue;
    if (EquationsChecked && v->UnknownNo == 0 && inTable[static_cast<std::size_t>(k)] == 0) continue;
    list.push_back(k);
    position[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(list.size());
  }
  return list;
}

void WriteTableText(std::string& out, std::int32_t kind, const std::vector<std::int32_t>& position) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) {
    Line(out, "0 0");
    return;
  }
  const std::size_t k = static_cast<std::size_t>(kind);
  const std::int32_t rows = std::max(TableRows[k], 0);
  std::vector<const TTableColumn*> columns;
  for (const TTableColumn* c = form->FirstColumn; c != nullptr && static_cast<std::int32_t>(columns.size()) < TableColumns[k];
       c = c->Next.get())
    columns.push_back(c);
  Line(out, std::to_string(rows) + " " + std::to_string(columns.size()));
  for (const TTableColumn* c : columns) {
    if (kind == TableParametric) {
      const std::int32_t n = c->VarNo >= 1 && static_cast<std::size_t>(c->VarNo) < position.size()
                                 ? position[static_cast<std::size_t>(c->VarNo)]
                                 : 0;
      IntLine(out, n);
    } else {
      std::string header = c->Header;
      header.erase(std::remove(header.begin(), header.end(), '\r'), header.end());
      Line(out, header);
      IntLine(out, c->Style);
      IntLine(out, c->Digits);
    }
  }
  for (std::int32_t r = 1; r <= rows; ++r)
    for (const TTableColumn* c : columns) {
      const int status = kind == TableLookup ? 0 : (static_cast<std::size_t>(r) < c->Status.size() ? c->Status[static_cast<std::size_t>(r)] : 0);
      Line(out, std::to_string(status) + " " + ExponentField(c->Cell(r), 20));
    }
}

bool ReadTableCells(TXptReader& in, TTableForm& form, std::int32_t rows) {
  for (std::int32_t r = 1; r <= rows; ++r)
    for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
      std::uint8_t status = 0;
      Extended v = 0;
      if (!in.Cell(status, v)) return false;
      if (static_cast<std::size_t>(r) < c->Values.size()) {
        c->Values[static_cast<std::size_t>(r)] = v;
        c->Status[static_cast<std::size_t>(r)] = status;
      }
    }
  return true;
}

}  // namespace

std::string ExponentField(Extended value, int width) { return TableNumberField(value, width); }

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
  IntLine(out, m.IndependentCount);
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
  return out;
}

bool ImportXpt(const std::string& fileName, bool merge) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    ShowIOError(IoFileNotFound);
    SetError(MsgReadError, std::to_string(IoFileNotFound), fileName);
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ImportXptText(std::move(text), fileName, merge);
}

bool ImportXptText(std::string raw, const std::string& fileName, bool merge) {
  // the steps of the problem model below leave their failures pending: the import starts without one
  ClearPendingError();
  // Every lone LF and lone CR becomes CR LF.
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
  if (!merge) ResetProblem();
  if (MainModule == nullptr) CreateMainProgramRecord();
  TXptReader in(text, fileName);
  // The import's failure: the one given, else the reader's, else a read error; its message is shown and
  // it is left pending for the callers.
  auto fail = [&](TDiagnostic failure = {}) {
    if (!failure.Failed()) failure = in.Failure();
    if (!failure.Failed()) failure = DiagnosticOf(MsgReadError, std::to_string(IoReadError), fileName);
    ShowMessageBox(failure.Text, MsgError, false);
    ProblemUnchanged = false;
    return LeavePending(failure);
  };

  long long format = 0;
  if (!in.Int(format)) return fail();
  TUnitSettings& u = UnitSettings;
  for (std::uint8_t* field : {&u.UnitSystem, &u.MolarUnits, &u.TemperatureUnit, &u.PressureUnit, &u.AngleUnit}) {
    long long v = 0;
    if (!in.Int(v)) return fail();
    *field = v == 0 ? 0 : 1;
  }
  u.EnergyUnit = 1;
  u.Reserved.fill(0);
  if (!in.Real(u.AngleFactor)) return fail();
  TStopCriteria stop = StopCriteria;
  if (!in.Real(stop.MaxResidual) || !in.Real(stop.MaxChange) || !in.IntAs(stop.MaxIterations) ||
      !in.IntAs(stop.MaxElapsedTime))
    return fail();
  StopCriteria = stop;
  TMinMaxSettings m = MinMaxSettings;
  long long maximise = 0;
  if (!in.Int(maximise) || !in.IntAs(m.ObjectiveVar) || !in.IntAs(m.MaxFunctionCalls) || !in.Real(m.Tolerance) ||
      !in.IntAs(m.IndependentCount))
    return fail();
  m.Maximize = maximise != 0;
  for (std::size_t i = 1; i <= 10; ++i)
    if (!in.IntAs(m.IndependentVars[i])) return fail();
  if (!in.IntAs(m.Method)) return fail();
  MinMaxSettings = m;

  long long lineCount = 0;
  if (!in.Int(lineCount) || lineCount < 0) return fail();
  std::string equations;
  for (long long i = 0; i < lineCount; ++i) {
    std::string line;
    if (!in.Text(line)) return fail();
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    if (line.size() > XptLineLimit) line.resize(XptLineLimit);
    // The count is the text's line feeds + 1, so the line breaks go between the lines: the last line
    // (which carries the writer's closing zero character) ends the text, and a round trip gives the
    // text back as it was written instead of one more empty line each time.
    if (i > 0) equations += "\r\n";
    equations += line;
    if (equations.size() > static_cast<std::size_t>(EditorCharacterLimit) &&
        CurrentNeighbours().Editor->KeepsCharacterLimit()) {
      return fail(DiagnosticOf(MsgEditorLimit, std::to_string(EditorCharacterLimit)));
    }
  }
  CurrentNeighbours().Editor->SetText(equations);

  long long count = 0;
  if (!in.Int(count) || count < 0) return fail();
  if (count > MaxVariables || count > MaxVariablesLimit) {
    return fail(DiagnosticOf(MsgTooManyVariables, std::to_string(count)));
  }
  TModuleRecord& unit = *MainModule;
  ClearVariableTable(unit);
  for (long long i = 1; i <= count; ++i) {
    std::string name, units;
    Extended value = 0, guess = 0, lower = 0, upper = 0;
    long long style = 0, digits = 0;
    if (!in.Text(name) || !in.Real(value) || !in.Real(guess) || !in.Real(lower) || !in.Real(upper) ||
        !in.Text(units) || !in.Int(style) || !in.Int(digits))
      return fail();
    name = TrimBlanksAndTabs(name);
    const std::int32_t index = AppendVariable(unit, name.empty() ? "?" : name);
    if (index == 0) return fail(PendingDiagnostic());  // the problem has no room for it
    TVariableInfo& v = *unit.Variable(index);
    v.Value = value;
    v.Guess = guess;
    v.Lower = lower <= -XptInfiniteLimit ? -Infinity : lower;
    v.Upper = upper >= XptInfiniteLimit ? Infinity : upper;
    v.Units = units.substr(0, std::min<std::size_t>(units.size(), 30));
    if (style >= 0 && style <= 3) v.Format.Style = static_cast<std::uint8_t>(style);
    v.Format.Digits = static_cast<std::int16_t>(digits);
    v.GuessVar = v.LowerVar = v.UpperVar = 0;
    v.BlockNo = 0;
    v.ArrayRow = NoArrayRow;
    v.ArrayColumn = 0;
    v.DisplayFormatCode = 1;
    v.Uncertainty = NoValue;
    v.UncertaintyVar = NoUncertaintyVar;
    // a string variable holds an index into the string values, which the file does not carry: it takes
    // its text again when its equation is solved
    MarkStringVariable(v, unit.ComplexMode != 0);
    v.DrawnRect = TRect{};
  }

  // Parametric table.
  long long rows = 0, cols = 0;
  if (!in.Pair(rows, cols)) return fail();
  if (rows < 0 || cols < 0 || rows > 32767 || cols > MaxParametricColumns) return in.Bad(), fail();
  if (rows > 0 && cols > 0) {
    for (long long c = 0; c < cols; ++c) {
      long long n = 0;
      if (!in.Int(n)) return fail();
      if (n < 1 || n > unit.VariableCount) return in.Bad(MsgTableReadError), fail();
      ParametricColumnVars[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(n);
    }
    TDiagnostic built;
    TTableForm* form = NewTable(TableParametric, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), built);
    if (form == nullptr || built.Failed()) return fail(built);
    form->TableTitle = "Table 1";
    form->MultipleTableRefresh();
    if (!ReadTableCells(in, *form, static_cast<std::int32_t>(rows))) return fail();
    if (TableSumRow())
      for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) form->FillSumAvg(c->Number);
  }

  // Lookup table.
  if (!in.Pair(rows, cols)) return fail();
  if (rows < 0 || cols < 0 || rows > 32767 || cols > 32767) return in.Bad(), fail();
  if (rows > 0 && cols > 0) {
    struct TColumnText {
      std::string Header;
      std::uint8_t Style = StyleAutomatic;
      std::int16_t Digits = 3;
    };
    std::vector<TColumnText> heads(static_cast<std::size_t>(cols));
    for (TColumnText& h : heads) {
      if (std::llabs(format) < std::llabs(XptFormatNumber)) {
        long long ignored = 0;
        if (!in.Int(ignored)) return fail();
        continue;
      }
      long long style = 0, digits = 0;
      if (!in.Text(h.Header) || !in.Int(style) || !in.Int(digits)) return fail();
      const std::size_t bracket = h.Header.find('[');
      if (bracket != std::string::npos) h.Header.insert(bracket, "\r");
      if (h.Header.size() > 30) h.Header.resize(30);
      h.Style = style == 0 ? StyleExponential : StyleFixed;
      h.Digits = static_cast<std::int16_t>(digits);
    }
    TDiagnostic built;
    TTableForm* form = NewTable(TableLookup, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), built);
    if (form == nullptr || built.Failed()) return fail(built);
    std::size_t i = 0;
    for (TTableColumn* c = form->FirstColumn; c != nullptr && i < heads.size(); c = c->Next.get(), ++i) {
      if (!heads[i].Header.empty()) c->Header = heads[i].Header;
      c->Style = heads[i].Style;
      c->Digits = heads[i].Digits;
    }
    form->TableTitle = "Lookup 1";
    form->MultipleTableRefresh();
    if (!ReadTableCells(in, *form, static_cast<std::int32_t>(rows))) return fail();
  }
  ProblemUnchanged = true;
  return true;
}

}  // namespace qor
