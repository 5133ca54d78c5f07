#include "compiler/include_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "compiler/directives.h"
#include "compiler/statement_reader.h"
#include "compiler/variable_table.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

enum class TLineRead { Line, End, TooLong, Failed, NoMemory };

// One line of an included file without its line end; a line longer than MaxIncludedLineLength is not
// read on (the reader would otherwise grow without bound).
TLineRead ReadIncludedLine(std::FILE* file, std::string& line) {
  line.clear();
  bool any = false;
  try {
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
      any = true;
      if (c == '\n') return TLineRead::Line;
      if (line.size() >= MaxIncludedLineLength) return TLineRead::TooLong;
      line.push_back(static_cast<char>(c));
    }
  } catch (const std::bad_alloc&) {
    line.clear();
    line.shrink_to_fit();
    return TLineRead::NoMemory;
  }
  if (std::ferror(file)) return TLineRead::Failed;
  return any ? TLineRead::Line : TLineRead::End;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

const char* const IncludeFilter =
    "Text files (.TXT)|*.TXT|QOR Library files (.LIB)|*.LIB|FORTRAN DLLs (.FDL)|*.FDL|C/Pascal functions "
    "(.DLF)|*.DLF|C/Pascal procs (.DLP)|*.DLP|Variable Info files (*.VAR)|*.VAR";

void NotAvailable(const std::string& what) {
  MessageText = "$INCLUDE of " + what + " is not available in this build.";
  ErrorNumber = msg::TextInMessageText;
}

// Restores a flag on every way out.
class TFlagGuard {
 public:
  TFlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
  ~TFlagGuard() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

// The next name of a $COMMON list from position (0-based), up to an ArgumentSeparator outside brackets.
std::string NextCommonName(const std::string& list, std::size_t& position) {
  int depth = 0;
  std::size_t end = position;
  while (end < list.size()) {
    if (list[end] == '[') ++depth;
    if (list[end] == ']') --depth;
    if (depth == 0 && list[end] == ArgumentSeparator) break;
    ++end;
  }
  std::string name = list.substr(position, end - position).substr(0, 30);
  position = end + 1;
  return name;
}

void AddRoutineCommonName(TRoutineRecord& routine, std::int32_t slot, const std::string& name, bool fromInclude) {
  if (MainModule == nullptr) return;
  std::int32_t i = LookupVariable(*MainModule, name);
  if (i == 0 && NoError()) i = AddVariable(*MainModule, name, fromInclude);
  const TVariableInfo* main = i > 0 ? MainModule->Variable(i) : nullptr;
  if (main == nullptr || HasError()) return;
  TLocalVariable* last = nullptr;
  for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    if (local->Link == -i) return;
    last = local;
  }
  routine.UsesCommon = 1;
  auto local = std::make_unique<TLocalVariable>();
  InitLocalVariable(*local, slot, -i, name);
  local->Units = main->Units.substr(0, 30);
  local->Format = main->Format;
  local->DisplayFormatCode = main->DisplayFormatCode;
  local->Flags = {};
  if (last == nullptr) {
    routine.FirstLocal = std::move(local);
  } else {
    last->Next = std::move(local);
  }
}

void AddModuleCommonName(TModuleRecord& unit, const std::string& name, bool fromInclude) {
  if (MainModule == nullptr) return;
  std::int32_t m = LookupVariable(*MainModule, name);
  if (m == 0 && NoError()) m = AddVariable(*MainModule, name, fromInclude);
  std::int32_t v = m > 0 && NoError() ? LookupVariable(unit, name) : 0;
  if (v == 0 && m > 0 && NoError()) v = AddVariable(unit, name, fromInclude);
  TVariableInfo* variable = v > 0 && NoError() ? unit.Variable(v) : nullptr;
  if (variable != nullptr) {
    unit.CommonVariables.push_back(static_cast<std::int16_t>(v));
    variable->CommonLink = static_cast<std::int16_t>(m);
    variable->UnknownNo = -1;
    RemoveUnknown(unit, v);
  }
}

}  // namespace

TIncludeServices& IncludeServices() {
  static TIncludeServices services;
  return services;
}

bool CompileIncludedText(const std::string& path, TCompileState& state, int* ioCode) {
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (ioCode != nullptr) *ioCode = IoCodeOfErrno(errno != 0 ? errno : ENOENT);
    return false;
  }
  const std::int32_t position = state.StatementPosition;
  const std::int32_t end = state.StatementEnd;
  const char savedFileSeparator = FileDecimalSeparator;
  FileDecimalSeparator = DecimalSeparator;
  std::string line;
  bool first = true;
  state.PendingRest.clear();
  while (NoError() && !AbortRequested) {
    std::string text;
    if (!state.PendingRest.empty()) {
      text = state.PendingRest;
      state.PendingRest.clear();
    } else {
      const TLineRead read = ReadIncludedLine(file.get(), line);
      if (read == TLineRead::End) break;
      if (read != TLineRead::Line) {
        // The rest of the file is never dropped in silence: the error names the file.
        const int code = errno != 0 ? IoCodeOfErrno(errno) : IoReadError;
        if (read == TLineRead::TooLong) SetError(msg::HoldsLineLongerCharacters, path, std::to_string(MaxIncludedLineLength));
        if (read == TLineRead::NoMemory) SetError(msg::NotEnoughMemoryRead, path);
        if (read == TLineRead::Failed) SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(code), path);
        state.PendingRest.clear();
        FileDecimalSeparator = savedFileSeparator;
        state.StatementPosition = position;
        state.StatementEnd = end;
        return false;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (first && line.rfind("{$DS", 0) == 0) {
        if (line.size() >= 5) FileDecimalSeparator = line[4];
        line.erase(0, std::min<std::size_t>(6, line.size()));
      }
      first = false;
      text = line;
      ConvertSeparators(text);
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    if (TrimBlanks(text).empty()) continue;
    // Included text is not in the Equations window: its statements (and their errors) are placed at the
    // $INCLUDE statement.
    state.StatementPosition = position;
    state.StatementEnd = end;
    state.CompilingInclude = true;
    ProcessStatement(text, MaxTextLength, state);
  }
  state.PendingRest.clear();
  FileDecimalSeparator = savedFileSeparator;
  state.StatementPosition = position;
  state.StatementEnd = end;
  return true;
}

namespace {

void IncludeFile(const std::string& statement, TCompileState& state) {
  std::string name = statement.size() > 9 ? TrimBlanks(statement.substr(9)) : std::string();
  name = StripQuotes(name);
  std::string path;
  if (name.empty() || !FindFileOnPath(name, &path)) {
    MessageParams[1] = name;
    if (state.Mode.Silent) {
      SetError(msg::FileNotFound, name);
      ReportCompileError(state);
      return;
    }
    MessageText = MessageTextOf(msg::FileNotFoundWant);
    if (ShowMessageBox(MessageText, MsgWarnYesNo, true) != MrYes) {
      SetError(msg::FileNotFound, name);
      ReportCompileError(state);
      return;
    }
    const std::string extension = UpperNameExtension(name, 4);
    int filterIndex = 1;
    if (extension == ".LIB") filterIndex = 2;
    if (extension == ".FDL") filterIndex = 3;
    if (extension == ".DLF") filterIndex = 4;
    if (extension == ".DLP") filterIndex = 5;
    if (extension == ".VAR") filterIndex = 6;
    path = FileDialogs().Choose(TFileDialogRequest{"", IncludeFilter, filterIndex, "", name, false});
    if (path.empty()) {
      ErrorNumber = msg::CalculationsCancelledUser;
      ReportCompileError(state);
      return;
    }
    // The chosen file replaces the old name in the text, so that the next compile finds it.
    if (TEquationEditor* editor = CurrentNeighbours().Editor; editor != nullptr && !name.empty()) {
      const std::int32_t line = editor->LineFromChar(state.StatementPosition);
      std::string source = editor->Line(line);
      if (const std::size_t at = source.find(name); at != std::string::npos) {
        source.replace(at, name.size(), path);
        editor->ReplaceLine(line, source);
        const std::int32_t shift = static_cast<std::int32_t>(path.size()) - static_cast<std::int32_t>(name.size());
        state.TextPos += shift;
        state.Work->CompileBuffer = editor->Text();
        state.Work->CompileBufferLength = static_cast<std::int32_t>(state.Work->CompileBuffer.size()) + 1;
      }
    }
    name = path;
    ProblemUnchanged = false;
  }
  AddSearchDirectory(FolderOf(path));
  state.Records->IncludeFileList.emplace_back("$Include " + name, state.CompileLineCount);

  const std::string extension = UpperNameExtension(path, 4);
  if (extension == ".QOR") {
    ErrorNumber = msg::OnlyTextFilesUsed;
    ReportCompileError(state);
    return;
  }
  if (extension == ".VAR") {
    if (IncludeServices().ReadVarInfoFile == nullptr) {
      NotAvailable("variable-information files (.VAR)");
      ReportCompileError(state);
      return;
    }
    IncludeServices().ReadVarInfoFile(state.Unit, path);
    if (HasError()) ReportCompileError(state);
    return;
  }
  if (extension == ".DLF" || extension == ".DLP" || extension == ".FDL") {
    if (IncludeServices().LoadExternalRoutine == nullptr) {
      NotAvailable("external routines (" + extension + ")");
      ReportCompileError(state);
      return;
    }
    IncludeServices().LoadExternalRoutine(path);
    if (HasError()) ReportCompileError(state);
    return;
  }
  bool opened = false;
  int code = 0;
  if (extension == ".LIB") {
    // A library is text of routines and units; they compile like included text, but $COMMON is refused.
    TFlagGuard library(state.IncludingLibrary, true);
    opened = CompileIncludedText(path, state, &code);
  } else {
    opened = CompileIncludedText(path, state, &code);
  }
  state.CompilingInclude = false;
  if (!opened) {
    // The file was found: what kept it from being read is its own error (388 for access denied).
    if (!HasError()) {
      if (code == IoAccessDenied)
        SetIOError(code);
      else
        SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(code), path);
    }
    ReportCompileError(state);
  }
}

}  // namespace

void IncludeFileStatement(const std::string& statement, TCompileState& state) {
  // The statement is a line of the text that the statement reader did not count.
  if (state.PendingRest.empty()) ++state.CompileLineCount;
  IncludeFile(statement, state);
}

// ---- $COMMON ---------------------------------------------------------------------------------------

void ParseCommonStatement(std::string& statement, bool& handled, TCompileState& state) {
  const std::string text = TrimBlanks(statement);
  if (UpperText(text.substr(0, 7)) != "$COMMON") return;
  if (state.LoadingLibrary || state.IncludingLibrary) {
    ErrorNumber = msg::COMMONNotSupportedLibrary;
    return;
  }
  handled = true;
  std::string list = text.substr(7);
  RemoveBlanks(list);
  if (state.CurrentRoutine > 0) {
    AddRoutineCommonList(list, state);
  } else if (state.CurrentModuleIndex > 0) {
    AddModuleCommonList(list, state);
  }
}

void AddRoutineCommonList(const std::string& list, const TCompileState& state) {
  const std::int32_t slot = state.CurrentRoutine;
  if (slot < 1 || slot > MaxRoutines) return;
  TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(slot)].get();
  if (routine == nullptr) return;
  bool hasCommon = false;
  for (const TLocalVariable* l = routine->FirstLocal.get(); l != nullptr; l = l->Next.get())
    if (l->Link < 0) hasCommon = true;
  if (list != routine->CommonText && hasCommon) routine->HeaderText.clear();
  routine->CommonText = list;
  std::size_t position = 0;
  while (position < list.size() && ErrorNumber <= 0) {
    const std::string name = NextCommonName(list, position);
    if (name.empty()) continue;
    if (name.find("..") != std::string::npos) {
      ForEachArrayElement(state.Unit, name, [routine, slot, &state](const std::string& element) { AddRoutineCommonName(*routine, slot, element, state.CompilingInclude); }, true);
    } else {
      AddRoutineCommonName(*routine, slot, name, state.CompilingInclude);
    }
  }
}

void AddModuleCommonList(const std::string& list, TCompileState& state) {
  if (state.CurrentModuleIndex < 1 || static_cast<std::size_t>(state.CurrentModuleIndex) >= ModuleList.size()) return;
  TModuleRecord* unit = ModuleList[static_cast<std::size_t>(state.CurrentModuleIndex)].get();
  if (unit == nullptr) return;
  if (unit->FirstEquation != nullptr || unit->EquationCount > 0) {
    SetError(msg::COMMONStatementsPrecedeAll, (unit->IsSubprogram != 0 ? "Subprogram " : "Module ") + unit->Name);
    return;
  }
  std::size_t position = 0;
  while (position < list.size() && ErrorNumber <= 0) {
    const std::string name = NextCommonName(list, position);
    if (name.empty()) continue;
    if (name.find("..") != std::string::npos) {
      ForEachArrayElement(state.Unit, name, [unit, &state](const std::string& element) { AddModuleCommonName(*unit, element, state.CompilingInclude); }, false);
    } else {
      AddModuleCommonName(*unit, name, state.CompilingInclude);
    }
  }
}

}  // namespace qor
