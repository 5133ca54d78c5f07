#include "commands/solve_cli.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/calculation_runs.h"
#include "commands/problem_files.h"
#include "commands/program_mode.h"
#include "core/diagnostics.h"
#include "core/variable_lookup.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/replace_file.h"
#include "core/solution_records.h"
#include "core/services.h"
#include "core/units.h"
#include "core/user_state.h"
#include "core/warnings.h"
#include "core/write_targets.h"
#include "driver/debug_diagnosis.h"
#include "driver/compiled_lists.h"
#include "driver/engine.h"
#include "driver/minmax_services.h"
#include "driver/solve_dispatch.h"
#include "driver/table_runs.h"
#include "driver/uncertainty_services.h"
#include "driver/unit_variables.h"
#include "driver/window_services.h"
#include "files/solution_file.h"
#include "files/problem_file.h"
#include "core/external_routines.h"
#include "files/xpt.h"
#include "platform/headless.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace qor::commands {

namespace {

namespace fs = std::filesystem;

constexpr const char* UsageText =
    "usage: qor-solve [--check] [--dump=code|vars] [--data DIR] [--save OUT] [--library LIB]...\n"
    "                 [--fluid-library DIR]...\n"
    "                 [--solution OUT | --solution-append OUT]\n"
    "                 [--table TABLE [--table-out OUT]] [--time-limit=SECONDS]\n"
    "                 [--allow-write=DIR]... [--allow-writes-anywhere]\n"
    "                 [--min=OBJ|--max=OBJ --vary=NAME:LOWER:UPPER[:GUESS]... [--method=1|2]\n"
    "                  [--tolerance=T] [--calls=N]]\n"
    "                 [--uncertainty=VAR --measured=NAME:U[:rel]...] FILE\n"
    "       qor-solve --help\n";

constexpr const char* OptionsText =
    "Compiles and solves the equations of FILE (a .qor, .lib or .xpt problem file, else Equations text)\n"
    "and prints NAME = VALUE per variable. Errors go to standard error as \"error N (line L): TEXT\"\n"
    "(the line when it is known) with status 1; a wrong command line ends with status 2.\n"
    "\n"
    "  --check                 compile only; print the check summary and the values known without solving\n"
    "  --dump=code|vars        print the code words of each equation, or the variable table\n"
    "  --data DIR              the data folder (default: data/ beside the program, the installed\n"
    "                          share/qorvant/data, or, run inside its build folder, the checkout's\n"
    "                          data/; never the current folder's)\n"
    "  --save OUT              write the problem after the run (.qor problem file, .xpt export, else text)\n"
    "  --solution OUT          write the solution text file after the solve\n"
    "  --solution-append OUT   add the solution text to an existing file\n"
    "  --library LIB           load an external routine library (.dlf, .dlp, .fdl or .dll)\n"
    "  --fluid-library DIR     a folder of the fluid-property library REFP32.DLL for VEZUREZ6 (repeatable;\n"
    "                          default: the folders the window program keeps in QOR.DIR)\n"
    "  --table TABLE           solve over the runs of a Parametric table (TAB-separated, .csv: commas);\n"
    "                          not with --min, --max, --uncertainty, --check or --dump\n"
    "  --table-out OUT         write the solved table to OUT instead of standard output\n"
    "  --min=OBJ, --max=OBJ    minimise or maximise OBJ, varying each --vary=NAME:LOWER:UPPER[:GUESS]\n"
    "  --method=1|2            golden section / direct search, or quadratic approximations (default 2)\n"
    "  --tolerance=T           the search's tolerance (default 1E-4)\n"
    "  --calls=N               the limit on objective evaluations (default 400)\n"
    "  --uncertainty=VAR       propagate the uncertainties of each --measured=NAME:U[:rel] to VAR\n"
    "  --time-limit=SECONDS    end a calculation still running after SECONDS (message 50)\n"
    "  --allow-write=DIR       let the problem's $EXPORT and $SAVELOOKUP write below DIR (repeatable)\n"
    "  --allow-writes-anywhere let them write anywhere (a relative name is taken beside FILE)\n"
    "  --help                  print this text\n";

// The fluid-property library's folders as the window program keeps them: the lines after the third of
// the user's own QOR.DIR (in the user's configuration folder), or else of one shipped in the data folder.
std::vector<std::string> StoredFluidLibraryFolders() {
  std::vector<fs::path> files;
  if (const std::string file = qor::StateFileToRead("QOR.DIR", qor::ProgramFolder); !file.empty()) files.emplace_back(file);
  for (const fs::path& file : files) {
    std::string data;
    if (qor::ReadFileText(file.string(), data, 1 << 20) != 0 || data.size() > (1 << 20)) continue;
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
      std::size_t end = data.find('\n', pos);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      pos = end + 1;
    }
    return qor::TakeFluidLibraryFolders(lines);
  }
  return {};
}

int Usage() {
  std::fputs(UsageText, stderr);
  return 2;
}

int Help() {
  std::fputs(UsageText, stdout);
  std::fputs("\n", stdout);
  std::fputs(OptionsText, stdout);
  return 0;
}

// An error as "error N: TEXT", or "error N (line L): TEXT" when the line of the Equations text is known.
void PrintError(const qor::TDiagnostic& failure) { std::fprintf(stderr, "%s\n", qor::ErrorLineOf(failure).c_str()); }

bool ParseNumber(const std::string& text, qor::Extended& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// --vary=NAME:LOWER:UPPER[:GUESS]
bool ParseVary(const std::string& text, qor::TMinMaxRequest& search) {
  const std::vector<std::string> parts = SplitColons(text);
  if (parts.size() < 3 || parts.size() > 4 || parts[0].empty()) return false;
  qor::TMinMaxRequest::TIndependent item;
  item.Name = parts[0];
  if (!ParseNumber(parts[1], item.Lower) || !ParseNumber(parts[2], item.Upper)) return false;
  if (parts.size() == 4) {
    qor::Extended guess = 0;
    if (!ParseNumber(parts[3], guess)) return false;
    item.Guess = guess;
  }
  search.Independents.push_back(item);
  return true;
}

// --measured=NAME:U[:rel]
bool ParseMeasured(const std::string& text, qor::TUncertaintyRequest& uncertainty) {
  const std::vector<std::string> parts = SplitColons(text);
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[1].empty()) return false;
  if (parts.size() == 3 && parts[2] != "rel") return false;
  // A value that starts as a number (a sign, a digit or a decimal point) is a number, and a negative
  // uncertainty is refused; anything else names the variable that holds the uncertainty.
  const char first = parts[1][0];
  if (first == '-' || first == '+' || first == '.' || first == qor::DecimalSeparator ||
      std::isdigit(static_cast<unsigned char>(first)) != 0) {
    qor::Extended value = 0;
    std::string number = parts[1];
    if (number[0] == '+') number.erase(0, 1);
    if (qor::DecimalSeparator != '.') std::replace(number.begin(), number.end(), qor::DecimalSeparator, '.');
    if (!ParseNumber(number, value) || !(value >= 0)) {
      std::fprintf(stderr, "--measured=%s: the uncertainty %s is not a number of 0 or more\n", text.c_str(), parts[1].c_str());
      return false;
    }
  }
  uncertainty.Measured.push_back({parts[0], parts[1], parts.size() == 3});
  return true;
}

std::string ValueText(qor::Extended value) {
  std::array<char, 80> buffer{};
  char* const end = qor::GeneralText17(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), end != nullptr ? end : buffer.data());
  if (qor::DecimalSeparator != '.') std::replace(text.begin(), text.end(), '.', qor::DecimalSeparator);
  return text;
}

std::string VariableValueText(const qor::TVariableInfo& v) {
  if (v.IsString != 0) {
    const long index = std::lround(static_cast<double>(v.Value));
    return "'" + qor::GetStringValue(index) + "'";
  }
  return ValueText(v.Value);
}

void PrintWarnings() {
  qor::TWarningsView& view = qor::WarningsView();
  for (std::int32_t i = 0; i < view.LineCount(); ++i) {
    const std::string line = view.Line(i);
    if (!line.empty()) std::fprintf(stderr, "warning: %s\n", line.c_str());
  }
}

void DumpCode() {
  const qor::TModuleRecord* unit = qor::MainModule;
  for (const qor::TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    std::printf("%s\n  words:", e->Text.c_str());
    for (std::int32_t i = 1; i <= e->CodeCount && i <= e->Code.Slots(); ++i) std::printf(" %d", e->Code[i]);
    std::printf("\n  postfix:");
    for (const std::string& item : qor::EquationCodeText(*e, unit)) std::printf(" %s", item.c_str());
    std::printf("\n");
    if (e->SolvedAtCompile != 0) std::printf("  solved at compile\n");
  }
}

void DumpVariables() {
  const qor::TModuleRecord* unit = qor::MainModule;
  for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
    const qor::TVariableInfo* v = unit->Variable(k);
    if (v == nullptr) continue;
    std::printf("%d %s unknown=%d value=%s guess=%s lower=%s upper=%s units=%s\n", k, v->Name.c_str(),
                static_cast<int>(v->UnknownNo), VariableValueText(*v).c_str(), ValueText(v->Guess).c_str(),
                ValueText(v->Lower).c_str(), ValueText(v->Upper).c_str(), v->Units.c_str());
  }
}

// The first four characters of the upper-cased extension (".QOR").
std::string UpperExtension(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext.substr(0, 4);
}

bool IsProblemFile(const std::string& file) {
  const std::string ext = UpperExtension(file);
  return ext == ".QOR" || ext == ".LIB" || ext == ".XPT";
}

// The failure a step of the engine left: its pending error, or the message fallback (filled from the
// parameters as they stand) when it left none.
qor::TDiagnostic PendingFailure(std::int32_t fallback) {
  if (qor::HasError()) return qor::PendingDiagnostic();
  qor::TDiagnostic failure;
  failure.MessageId = fallback;
  failure.Params = qor::PendingMessageParams();
  qor::GetMessageText(0, fallback, failure.Text);
  return failure;
}

// Lines for stdout, written in batches of whole lines: one write for many lines, and a line (and so a
// character of several bytes) never cut between two writes of the stream.
class TLineBatch {
 public:
  TLineBatch() { text_.reserve(BatchSize + 256); }
  ~TLineBatch() { Flush(); }
  TLineBatch(const TLineBatch&) = delete;
  TLineBatch& operator=(const TLineBatch&) = delete;
  std::string& Text() { return text_; }
  // After each complete line.
  void LineDone() {
    if (text_.size() >= BatchSize) Flush();
  }
  void Flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

 private:
  static constexpr std::size_t BatchSize = 16384;
  std::string text_;
};

// The variables in the Solution window's order; knownOnly keeps those set without solving.
void PrintVariables(bool knownOnly) {
  const qor::TModuleRecord* unit = qor::MainModule;
  TLineBatch lines;
  for (std::int32_t i = 1; i <= unit->SortedCount; ++i) {
    const qor::TVariableInfo* v = unit->Variable(unit->SortedVariables[static_cast<std::size_t>(i)]);
    if (v == nullptr) continue;
    if (knownOnly && (v->UnknownNo >= 0 || v->Value == qor::NoValue)) continue;
    // As printf("%s = %s\n") would: the name up to its first zero byte.
    std::string& text = lines.Text();
    text.append(v->Name.c_str());
    text.append(" = ");
    text.append(VariableValueText(*v).c_str());
    text.push_back('\n');
    lines.LineDone();
  }
}

// The equations of the block the solver failed in, one line each.
void PrintFailingBlock(std::int32_t id) {
  const qor::TModuleRecord* unit = qor::MainModule;
  if (unit == nullptr ||
      (id != msg::InconsistencyEncounteredBlockProblem && id != msg::HighlightedEitherSingularNot &&
       id != msg::ProblemFailedConvergeAfter && id != msg::InconsistencyEncounteredSetProblemIll))
    return;
  const std::int32_t block = unit->SolvingBlock;
  if (block <= 0) return;
  for (const qor::TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->BlockNo == block && e->SolvedAtCompile == 0)
      std::fprintf(stderr, "  block %d: %s\n", static_cast<int>(block), e->Text.c_str());
}

void PrintSearchOutcome(std::int32_t evaluations, bool endedAtLimit) {
  const qor::TVariableInfo* objective = qor::MainModule->Variable(qor::MinMaxSettings.ObjectiveVar);
  if (objective == nullptr) return;
  if (endedAtLimit)
    std::fprintf(stderr, "warning: the search ended at the limit of %d objective evaluations\n",
                 static_cast<int>(qor::MinMaxSettings.MaxFunctionCalls));
  std::printf("objective: %s = %s\n", objective->Name.c_str(), ValueText(objective->Value).c_str());
  std::printf("evaluations: %d\n", static_cast<int>(evaluations));
}

void PrintPropagation() {
  const qor::TUncertaintySettings& u = qor::UncertaintySettings;
  const qor::TVariableInfo* result = qor::MainModule->Variable(u.CalculatedVar);
  if (result == nullptr) return;
  std::printf("uncertainty: %s = %s +/- %s\n", result->Name.c_str(), ValueText(result->Value).c_str(),
              ValueText(result->Uncertainty).c_str());
  for (std::int32_t i = 1; i <= u.MeasuredCount && i <= qor::MeasuredVariableLimit; ++i)
    if (const qor::TVariableInfo* v = qor::MainModule->Variable(u.MeasuredVars[static_cast<std::size_t>(i)]))
      std::printf("derivative: %s = %s\n", v->Name.c_str(), ValueText(u.UncertaintyValues[static_cast<std::size_t>(i)]).c_str());
}

// The Equations text of the file, or false after printing the error: a missing file (374), a denied read
// (388), a folder, a device or another failed read (389, saying what the name is or what failed), a text
// longer than the compiler takes (75, checked before reading where the size is known).
bool ReadEquationsFile(const std::string& file, std::string& text) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) {
    std::fprintf(stderr, "error 374: %s\n", ("File " + file + " was not found.").c_str());
    return false;
  }
  const bool tooLong = fs::is_regular_file(status) && fs::file_size(file, ec) > qor::MaxEquationsTextLength && !ec;
  const int code = tooLong ? 0 : qor::ReadFileText(file, text, qor::MaxEquationsTextLength);
  if (code != 0) {
    // a folder or a device in the file's place is told as what it is, as a read of a table file is
    const bool notAFile = code == qor::IoAccessDenied && fs::exists(status) && !fs::is_regular_file(status);
    if (code == qor::IoAccessDenied && !notAFile) {
      std::string message;
      qor::GetMessageText(0, qor::msg::FileAccessDeniedEither, message);
      std::fprintf(stderr, "error 388: %s\n", message.c_str());
    } else {
      std::fprintf(stderr, "error 389: %s\n", qor::IOReadErrorText(code, file).c_str());
    }
    return false;
  }
  if (tooLong || text.size() > qor::MaxEquationsTextLength) {
    text.clear();
    text.shrink_to_fit();
    std::fprintf(stderr, "error 75: %s\n", qor::MessageTextOf(msg::NotEnoughMemoryComplete).c_str());
    return false;
  }
  return true;
}

// The unit check of the Solution window after a solve: each equation of the list Check Units shows with
// a potential unit problem as "unit problem (line N): TEXT", then the count, on standard error.
void PrintUnitProblems() {
  if (qor::MainModule == nullptr || !qor::Preferences.AutoCheckUnits() || qor::MainModule->ComplexMode != 0) return;
  std::int32_t problems = 0;
  for (const qor::TUnitProblem& p : qor::ListUnitProblems()) {
    if (p.Heading || p.Equation == nullptr) continue;
    ++problems;
    std::fprintf(stderr, "unit problem (line %d): %s\n", static_cast<int>(p.Equation->Line), p.Message.c_str());
  }
  if (problems > 0) std::fprintf(stderr, "units: %s\n", qor::UnitProblemsSummaryText(problems).c_str());
}

}  // namespace

std::vector<std::string> TableColumnNames(const std::string& text, const std::string& fileName) {
  std::string upper = fileName;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char separator = upper.find(".CSV") != std::string::npos ? qor::ArgumentSeparator : '\t';
  std::vector<std::string> names;
  std::size_t start = text.find_first_not_of("\r\n");
  if (start == std::string::npos) return names;
  const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
  const std::string line = text.substr(start, end - start);
  for (std::size_t from = 0;;) {
    const std::size_t at = line.find(separator, from);
    std::string name = line.substr(from, at == std::string::npos ? std::string::npos : at - from);
    const std::size_t a = name.find_first_not_of(' ');
    name = a == std::string::npos ? std::string() : name.substr(a, name.find_last_not_of(' ') - a + 1);
    names.push_back(name);
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return names;
}

namespace {

// Writes the problem (--save) and the solution text file (--solution, --solution-append) after a run;
// false after printing the error.
bool WriteRequestedFiles(const qor::TEngine& engine, const std::string& saveFile, const std::string& solutionFile,
                         bool solutionAppend) {
  const std::size_t boxesBefore = engine.Headless->boxes.size();
  if (!saveFile.empty() && !SaveProblemAs(saveFile, false, false)) {
    // without message boxes (qor-solve runs silent) the reason is the error's text, else the last box
    const qor::TDiagnostic pending = qor::PendingDiagnostic();
    const bool changed = pending.MessageId == qor::msg::ChangedAnotherProgramSinceOpened;
    const std::string box = pending.MessageId == qor::msg::TextInMessageText || changed ? pending.Text
                            : engine.Headless->boxes.empty()                           ? std::string()
                                                                : engine.Headless->boxes.back().text;
    const int error = changed ? qor::msg::ChangedAnotherProgramSinceOpened
                      : box == qor::MessageTextOf(qor::msg::FileAccessDeniedEither) ? qor::msg::FileAccessDeniedEither
                                                                                    : qor::msg::UnexpectedIOError;
    // a reason that names the file already says it was not written
    if (box.starts_with(saveFile + " "))
      std::fprintf(stderr, "error %d: %s\n", error, box.c_str());
    else
      std::fprintf(stderr, "error %d: %s was not saved: %s\n", error, saveFile.c_str(), box.c_str());
    return false;
  }
  // what the save said of the file written (what an .XPT file does not carry) is told
  for (std::size_t i = boxesBefore; i < engine.Headless->boxes.size(); ++i)
    std::fprintf(stderr, "warning: %s\n", engine.Headless->boxes[i].text.c_str());
  if (!solutionFile.empty() && qor::SaveSolution(solutionFile, solutionAppend, ProgramRunMode(), true) != 0) {
    const qor::TDiagnostic failure = qor::PendingDiagnostic();
    if (failure.Text.starts_with(solutionFile + " "))
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(failure.MessageId), failure.Text.c_str());
    else
      std::fprintf(stderr, "error %d: %s was not written: %s\n", static_cast<int>(failure.MessageId),
                   solutionFile.c_str(), failure.Text.c_str());
    return false;
  }
  return true;
}

// True when a routine's or a program unit's $COMMON reaches main-program variable k: the equations use it
// there even when no equation of the main program names it.
bool ReachedThroughCommon(std::int32_t k) {
  for (const std::unique_ptr<qor::TRoutineRecord>& routine : qor::RoutineTable) {
    if (routine == nullptr) continue;
    for (const qor::TLocalVariable* local = routine->FirstLocal.get(); local != nullptr; local = local->Next.get())
      if (local->Link == -k) return true;
  }
  for (const std::unique_ptr<qor::TModuleRecord>& unit : qor::ModuleList) {
    if (unit == nullptr || unit.get() == qor::MainModule) continue;
    for (const std::int16_t v : unit->CommonVariables) {
      const qor::TVariableInfo* variable = unit->Variable(v);
      if (variable != nullptr && variable->CommonLink == k) return true;
    }
  }
  return false;
}

// Solves the equations over the Parametric table of the file and writes the solved table. The table is
// made before the equations are compiled (its columns' variables are entered in the main program first),
// so that equations reading the Parametric table find it; it is titled as a new Parametric table is. The
// status of the program.
int SolveOverTable(const std::string& tableFile, const std::string& tableOut) {
  std::string text;
  if (const int code = qor::ReadFileText(tableFile, text, 64U << 20U); code != 0) {
    if (code == ENOENT) {
      qor::MessageParams[1] = tableFile;
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(msg::FileNotFound),
                   qor::MessageTextOf(msg::FileNotFound).c_str());
      return 1;
    }
    std::fprintf(stderr, "error 389: %s\n", qor::IOReadErrorText(code, tableFile).c_str());
    return 1;
  }
  qor::ClearPendingError();
  if (qor::MainModule == nullptr) {
    std::fprintf(stderr, "error 389: the main program was not made\n");
    return 1;
  }
  std::vector<std::string> names = TableColumnNames(text, tableFile);
  for (std::string& name : names) {
    if (name.empty() || qor::LookupVariable(*qor::MainModule, name) > 0) continue;
    if (qor::AddNamedVariable(*qor::MainModule, name) <= 0 || qor::HasError()) break;
  }
  const qor::TResult read =
      qor::HasError() ? qor::TResult(PendingFailure(qor::msg::UnexpectedIOError)) : qor::ReadParametricResultsText(text, tableFile);
  if (!read) {
    const qor::TDiagnostic& failure = read.Failure;
    std::fprintf(stderr, "error %d: %s: %s\n", static_cast<int>(failure.MessageId), tableFile.c_str(),
                 failure.Text.c_str());
    return 1;
  }
  qor::TTableForm* form = qor::TableForm(qor::TableParametric);
  if (form == nullptr) return 1;
  const std::int32_t table = form->CurrentTable;
  const std::string title = "Table " + std::to_string(qor::TableCount(qor::TableParametric));
  form->TableTitle = title;
  if (qor::TTableRecord* record = form->Record(table)) record->Title = title;
  if (table >= 1 && static_cast<std::size_t>(table) <= form->Tabs.size())
    form->Tabs[static_cast<std::size_t>(table - 1)] = title;
  form->MultipleTableRefresh();

  qor::TCompileRequest check;
  check.CheckOnly = true;
  check.Mode = ProgramRunMode();
  const qor::TCompileOutcome checked = qor::CompileAndSolve(check);
  if (checked.Failed()) {
    PrintError(checked);
    return 1;
  }
  // Every column must be a variable of the equations: of the main program's, or one that a $COMMON
  // hands to a routine or a program unit.
  for (const std::string& name : names) {
    const std::int32_t k = name.empty() || qor::MainModule == nullptr ? 0 : qor::LookupVariable(*qor::MainModule, name);
    const qor::TVariableInfo* v = k > 0 ? qor::MainModule->Variable(k) : nullptr;
    if (v == nullptr || (v->UnknownNo == 0 && !ReachedThroughCommon(k))) {
      qor::MessageParams[1] = name;
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(qor::msg::ParametricTableColumnNot),
                   qor::MessageTextOf(qor::msg::ParametricTableColumnNot).c_str());
      return 1;
    }
  }
  // Solve Table over every run of the table, as a SOLVETABLE line names it. A table of the problem file
  // captioned as the new one (letter case aside) would be found first by its caption: the new one is then
  // named by its place.
  const auto sameTitle = [&title](const std::string& tab) {
    return tab.size() == title.size() && std::equal(tab.begin(), tab.end(), title.begin(), [](char a, char b) {
             return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
  };
  const auto found = std::find_if(form->Tabs.begin(), form->Tabs.end(), sameTitle);
  const std::int32_t rows = qor::TableRows[qor::TableParametric];
  qor::TTableRunOutcome outcome;
  if (found - form->Tabs.begin() == table - 1) {
    TCommandRequest command;
    command.Kind = TCommandKind::SolveTable;
    command.Silent = true;
    command.Table = title;
    command.FirstRun = 1;
    command.LastRun = rows;
    outcome = RunSolveTableRequest(command);
  } else {
    outcome = qor::SolveTableCommand(table, 1, rows, false, ProgramRunMode());
  }
  PrintWarnings();
  int status = 0;
  if (outcome.Failed()) {
    PrintError(outcome);
    status = 1;
  }
  form = qor::TableForm(qor::TableParametric);
  if (form == nullptr) return 1;
  const std::string solved = qor::TableResultsText(*form, tableOut.empty() ? tableFile : tableOut);
  if (tableOut.empty()) {
    std::fwrite(solved.data(), 1, solved.size(), stdout);
  } else {
    const int code = qor::WriteFileReplacing(tableOut, solved);
    if (code != 0) {
      const qor::TDiagnostic failure = qor::WriteFailureOf(code, tableOut);
      qor::RaiseDiagnostic(failure);
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(failure.MessageId), failure.Text.c_str());
      return 1;
    }
  }
  return status;
}

}  // namespace


std::optional<int> ParseSolveArguments(int argc, const char* const* argv, TSolveCliRequest& request) {
  TSolveCliRequest& r = request;
  // The first option given that only a search takes (--method, --tolerance, --calls).
  const char* searchSetting = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return Help();
    } else if (arg == "--check") {
      r.Check = true;
    } else if (arg.rfind("--dump=", 0) == 0) {
      r.Dump = arg.substr(7);
      if (r.Dump != "code" && r.Dump != "vars") return Usage();
    } else if (arg == "--data" && i + 1 < argc) {
      r.DataFolder = argv[++i];
    } else if (arg.rfind("--data=", 0) == 0) {
      r.DataFolder = arg.substr(7);
    } else if (arg == "--save" && i + 1 < argc) {
      r.SaveFile = argv[++i];
    } else if (arg.rfind("--save=", 0) == 0) {
      r.SaveFile = arg.substr(7);
    } else if ((arg == "--solution" || arg == "--solution-append") && i + 1 < argc) {
      r.SolutionFile = argv[++i];
      r.SolutionAppend = arg == "--solution-append";
    } else if (arg == "--library" && i + 1 < argc) {
      r.Libraries.push_back(argv[++i]);
    } else if (arg.rfind("--library=", 0) == 0) {
      r.Libraries.push_back(arg.substr(10));
    } else if (arg == "--fluid-library" && i + 1 < argc) {
      r.FluidLibraryFolders.push_back(argv[++i]);
    } else if (arg.rfind("--fluid-library=", 0) == 0) {
      r.FluidLibraryFolders.push_back(arg.substr(16));
    } else if (arg.rfind("--min=", 0) == 0 || arg.rfind("--max=", 0) == 0) {
      r.Search.Objective = arg.substr(6);
      r.Search.Maximize = arg[3] == 'a';
    } else if (arg.rfind("--vary=", 0) == 0) {
      if (!ParseVary(arg.substr(7), r.Search)) return Usage();
    } else if (arg == "--method=1" || arg == "--method=2") {
      r.Search.Method = static_cast<std::int16_t>(arg.back() - '0');
      if (searchSetting == nullptr) searchSetting = "--method";
    } else if (arg.rfind("--tolerance=", 0) == 0) {
      qor::Extended tolerance = 0;
      if (!ParseNumber(arg.substr(12), tolerance) || tolerance < 0) return Usage();
      r.Search.Tolerance = tolerance;
      if (searchSetting == nullptr) searchSetting = "--tolerance";
    } else if (arg.rfind("--calls=", 0) == 0) {
      qor::Extended calls = 0;
      if (!ParseNumber(arg.substr(8), calls) || calls < 1 || calls > qor::MinMaxCallLimit || calls != std::floor(calls))
        return Usage();
      r.Search.MaxFunctionCalls = static_cast<std::int16_t>(calls);
      if (searchSetting == nullptr) searchSetting = "--calls";
    } else if (arg.rfind("--uncertainty=", 0) == 0) {
      r.Uncertainty.Calculated = arg.substr(14);
    } else if (arg.rfind("--measured=", 0) == 0) {
      if (!ParseMeasured(arg.substr(11), r.Uncertainty)) return Usage();
    } else if (arg.rfind("--allow-write=", 0) == 0 && arg.size() > 14) {
      r.AllowedWriteFolders.push_back(arg.substr(14));
    } else if (arg == "--allow-writes-anywhere") {
      r.AllowWritesAnywhere = true;
    } else if (arg.rfind("--time-limit=", 0) == 0) {
      qor::Extended seconds = 0;
      if (!ParseNumber(arg.substr(13), seconds) || seconds < 0 || seconds > 2147483647 || seconds != std::floor(seconds))
        return Usage();
      r.TimeLimit = static_cast<std::int32_t>(seconds);
    } else if (arg == "--table" && i + 1 < argc) {
      r.TableFile = argv[++i];
    } else if (arg == "--table-out" && i + 1 < argc) {
      r.TableOut = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && r.File.empty()) {
      r.File = arg;
    } else {
      return Usage();
    }
  }
  if (r.File.empty()) return Usage();
  const bool search = !r.Search.Objective.empty();
  const bool propagate = !r.Uncertainty.Calculated.empty();
  // A search needs its variables, a propagation its measured variables; the two do not mix, and neither
  // goes with a check.
  if (search != !r.Search.Independents.empty() || propagate != !r.Uncertainty.Measured.empty() ||
      (search && propagate) || ((search || propagate) && r.Check))
    return Usage();
  // A table run here is Solve Table's: a search, a propagation, a check or a dump over the runs is not
  // carried out, and is not dropped without a word either.
  if (!r.TableFile.empty() && (search || propagate || r.Check || !r.Dump.empty())) {
    const char* other = search ? (r.Search.Maximize ? "--max" : "--min")
                        : propagate ? "--uncertainty"
                        : r.Check  ? "--check"
                                   : "--dump";
    std::fprintf(stderr,
                 "qor-solve: --table solves the runs of the table (Solve Table) and does not combine with %s%s\n",
                 other,
                 search || propagate ? " (the Min/Max Table and the Uncertainty Propagation Table run in the program "
                                       "window)"
                                     : "");
    return 2;
  }
  // Options that would have nothing to act on are refused as well: a search's settings without a search,
  // the table's output file without a table, a solution file after a check that solves nothing.
  if (searchSetting != nullptr && !search) {
    std::fprintf(stderr, "qor-solve: %s sets the search of --min or --max and is given without one\n", searchSetting);
    return 2;
  }
  if (!r.TableOut.empty() && r.TableFile.empty()) {
    std::fprintf(stderr, "qor-solve: --table-out names the file of the runs of --table and is given without it\n");
    return 2;
  }
  if (r.Check && !r.SolutionFile.empty()) {
    std::fprintf(stderr, "qor-solve: --check compiles only and does not combine with %s (there is no solution to write)\n",
                 r.SolutionAppend ? "--solution-append" : "--solution");
    return 2;
  }

  return std::nullopt;
}

int RunSolveCli(const TSolveCliRequest& request) {
  const std::string& file = request.File;
  const bool check = request.Check;
  const bool search = !request.Search.Objective.empty();
  const bool propagate = !request.Uncertainty.Calculated.empty();
  for (const std::string& folder : request.AllowedWriteFolders) qor::AllowedWriteFolders.push_back(folder);
  if (request.AllowWritesAnywhere) qor::AllowWritesAnywhere = true;
  std::string text;
  if (!ReadEquationsFile(file, text)) return 1;

  qor::TEngineOptions options;
  options.DataFolder = request.DataFolder.empty() ? qor::FindDataFolder() : request.DataFolder;
  options.SystemLocale = true;
  const qor::TEngine& engine = qor::StartEngine(options);
  if (engine.MustEnd) {
    for (const auto& box : engine.Headless->boxes) std::fprintf(stderr, "error: %s\n", box.text.c_str());
    return 1;
  }
  // Without the window's editor, problem files beyond its character limit are read (and what is saved
  // here opens here again).
  engine.Neighbours->Editor.CharacterLimit = false;
  // The clock runs for real, so that the Stop Criteria's time limit ends an endless REPEAT, GOTO loop
  // or integration here as it does in the window.
  engine.Headless->systemClock = true;
  for (const auto& box : engine.Headless->boxes) std::fprintf(stderr, "warning: %s\n", box.text.c_str());
  engine.Headless->boxes.clear();
  qor::FluidLibraryFolders =
      request.FluidLibraryFolders.empty() ? StoredFluidLibraryFolders() : request.FluidLibraryFolders;
  for (const std::string& library : request.Libraries) {
    qor::ClearPendingError();
    qor::LoadLibraryFile(library);
    if (qor::HasError()) {
      PrintError(qor::PendingDiagnostic());
      return 1;
    }
    // What the window shows in a box while it loads the library (a routine that a name list announces
    // and the library does not export) is a warning of the run.
    for (const auto& box : engine.Headless->boxes) std::fprintf(stderr, "warning: %s\n", box.text.c_str());
    engine.Headless->boxes.clear();
  }

  if (IsProblemFile(file)) {
    // Open: read as the File menu's Open and an OPEN macro line read a problem file.
    if (!ReadProblem(file, engine.Neighbours->Editor)) {
      PrintError(PendingFailure(368));
      return 1;
    }
    // what the read said without stopping it (a file of a newer version than this program) is told
    for (const auto& box : engine.Headless->boxes) std::fprintf(stderr, "warning: %s\n", box.text.c_str());
    engine.Headless->boxes.clear();
  } else {
    // a text the program saved is read without the mark it put in front, in this locale's separators
    TakeSavedTextMarks(text);
    engine.Neighbours->Editor.SetText(text);
    // The editor keeps its own copy; this one would only take room while the problem is solved.
    std::string().swap(text);
  }
  // An autosave copy that a run of the window left beside the problem (it ended without saving) is left as
  // it is: no save of this run deletes it, and the user is told.
  if (TLeftAutoSaveCopy copy; FindLeftAutoSaveCopy(file, copy)) {
    qor::KeepAutoSaveCopy(copy.Path);
    std::fprintf(stderr, "warning: %s has an autosave copy that another run left, %s: it was left as it is.\n",
                 file.c_str(), copy.Path.c_str());
  }
  // Files the problem writes ($EXPORT, $SAVELOOKUP) go beside it, elsewhere only where allowed.
  qor::SetProblemFolderOf(file);
  // Files named by the problem ($INCLUDE, $IMPORT, lookup files) are also looked for beside it.
  if (const fs::path folder = fs::absolute(file).parent_path(); !folder.empty()) qor::AddSearchDirectory(folder.string());
  if (request.TimeLimit >= 0) qor::StopCriteria.MaxElapsedTime = request.TimeLimit;
  // No boxes: an unbalanced problem comes back as its check summary.
  const TProgramModeScope silent(TProgramModeScope::TFlag::Silent, true);
  if (!request.TableFile.empty()) {
    const int status = SolveOverTable(request.TableFile, request.TableOut);
    if (status != 0) return status;
    return WriteRequestedFiles(engine, request.SaveFile, request.SolutionFile, request.SolutionAppend) ? 0 : 1;
  }
  // The calculation runs through the commands the Calculate menu and the macro lines run, without
  // questions. qor-solve has no Diagram window: the problem's choice of Diagram inputs stays as it was read
  // (and --save writes it back so).
  TCommandRequest command;
  command.Silent = true;
  const bool useDiagramInput = qor::UseDiagramInput;
  std::int32_t evaluations = 0;
  bool searchAtLimit = false;
  bool propagated = true;
  qor::TCompileOutcome outcome;
  if (search) {
    command.Kind = TCommandKind::MinMax;
    command.Maximize = request.Search.Maximize;
    command.Objective = request.Search.Objective;
    outcome = RunMinMaxSearch(command, request.Search, &evaluations, &searchAtLimit);
  } else if (propagate) {
    command.Kind = TCommandKind::Uncertainty;
    outcome = RunUncertaintyPropagation(command, request.Uncertainty, propagated);
  } else if (check) {
    command.Kind = TCommandKind::Check;
    outcome = RunCheck(command);
  } else {
    command.Kind = TCommandKind::Solve;
    outcome = RunSolve(command);
  }
  qor::UseDiagramInput = useDiagramInput;
  if (!propagated) {
    const qor::TDiagnostic failure = PendingFailure(qor::msg::CalculationsCancelledUser);
    PrintError(failure);
    PrintFailingBlock(failure.MessageId);
    return 1;
  }

  PrintWarnings();
  if (!outcome.Summary.empty()) std::printf("summary: %s\n", outcome.Summary.c_str());
  if (outcome.Failed()) {
    PrintError(outcome);
    PrintFailingBlock(outcome.MessageId);
    return 1;
  }
  if (!WriteRequestedFiles(engine, request.SaveFile, check ? std::string() : request.SolutionFile,
                           request.SolutionAppend)) return 1;
  if (request.Dump == "code") {
    DumpCode();
  } else if (request.Dump == "vars") {
    DumpVariables();
  } else {
    PrintVariables(check);
  }
  if (search) PrintSearchOutcome(evaluations, searchAtLimit);
  if (propagate) PrintPropagation();
  if (!check) PrintUnitProblems();
  return 0;
}

}  // namespace qor::commands
