/*
 * Brings the contents of other files into the compile at the statement that names them, and ties
 * names in routine and unit bodies to variables of the main program. An include statement is
 * resolved to a path, with a question to the user when the search fails and Silent is off, and the
 * extension then decides between the hooks of IncludeServices and CompileIncludedText, which hands
 * lines to ProcessStatement. A common list is cut into names, and each is looked up or added in
 * MainModule before the local side is linked to it. Errors travel in the global ErrorNumber, so
 * loops and follow-up steps test it before they go on.
 */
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

// End means that nothing at all was read. An empty line in the middle of a file is Line with empty
// text, so it does not end the reading.
enum class TLineRead { Line, End, TooLong, Failed, NoMemory };

// One line of an included file without its line end; a line longer than MaxIncludedLineLength is not
// read on (the reader would otherwise grow without bound).
TLineRead ReadIncludedLine(std::FILE* file, std::string& line) {
  line.clear();
  // Tells a last line without a line feed from the real end: "a\nb" gives "a", "b", End, and "a\n"
  // gives "a", End.
  bool any = false;
  try {
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
      any = true;
      if (c == '\n') return TLineRead::Line;
      // Tested before the character is added, so a line of exactly MaxIncludedLineLength
      // characters still passes. A carriage return counts towards the length, because callers take
      // it off later.
      if (line.size() >= MaxIncludedLineLength) return TLineRead::TooLong;
      line.push_back(static_cast<char>(c));
    }
  } catch (const std::bad_alloc&) {
    // clear() alone keeps the buffer; shrink_to_fit asks for the memory back, so that there is
    // some for building the error message.
    line.clear();
    line.shrink_to_fit();
    return TLineRead::NoMemory;
  }
  // getc gives EOF for a read error too. Testing ferror first keeps a line that was broken off by
  // an error from passing as the last line of the file.
  if (std::ferror(file)) return TLineRead::Failed;
  return any ? TLineRead::Line : TLineRead::End;
}

// Deleter of the unique_ptr in CompileIncludedText, so that its early returns close the file as
// well.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

// Pairs of label and pattern. IncludeFile preselects an entry by its place counted from 1, so a
// change of order here needs the same change in its filterIndex values.
const char* const IncludeFilter =
    "Text files (.TXT)|*.TXT|QOR Library files (.LIB)|*.LIB|FORTRAN DLLs (.FDL)|*.FDL|C/Pascal functions "
    "(.DLF)|*.DLF|C/Pascal procs (.DLP)|*.DLP|Variable Info files (*.VAR)|*.VAR";

// Only sets the error; the caller follows with ReportCompileError and leaves the statement.
void NotAvailable(const std::string& what) {
  MessageText = "$INCLUDE of " + what + " is not available in this build.";
  ErrorNumber = msg::TextInMessageText;
}

// Restores a flag on every way out.
class TFlagGuard {
 public:
  TFlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  // A copy would restore the flag a second time, possibly after other code had set it anew.
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
  ~TFlagGuard() { flag_ = saved_; }

 private:
  // A reference, so the flag must outlive the guard.
  bool& flag_;
  bool saved_;
};

// The next name of a $COMMON list from position (0-based), up to an ArgumentSeparator outside brackets.
std::string NextCommonName(const std::string& list, std::size_t& position) {
  // With ',' as separator, "a,b[1,2]" gives "a" and moves position to 2; the comma inside the
  // brackets is at depth 1 and is passed over, so the next name is "b[1,2]". Position is then 9,
  // past the size of 8, which ends the callers' loops.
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
  // 0 without an error means that the main program does not have the name yet, so it is added
  // there first. The local variable made below refers to it by the negative of this index.
  std::int32_t i = LookupVariable(*MainModule, name);
  if (i == 0 && NoError()) i = AddVariable(*MainModule, name, fromInclude);
  const TVariableInfo* main = i > 0 ? MainModule->Variable(i) : nullptr;
  if (main == nullptr || HasError()) return;
  TLocalVariable* last = nullptr;
  for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    // A name listed twice, or linked by an earlier pass, keeps its one local entry. Its units and
    // format are then not taken again from the main variable.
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
  // The chain owns its entries through Next. Appending at the last one found by the search keeps
  // the locals in the order in which they were listed.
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
  // The steps here are chained by their conditions: after an error, or without a main variable, v
  // stays 0, the pointer below is null and the unit is left unlinked.
  std::int32_t v = m > 0 && NoError() ? LookupVariable(unit, name) : 0;
  if (v == 0 && m > 0 && NoError()) v = AddVariable(unit, name, fromInclude);
  TVariableInfo* variable = v > 0 && NoError() ? unit.Variable(v) : nullptr;
  if (variable != nullptr) {
    unit.CommonVariables.push_back(static_cast<std::int16_t>(v));
    variable->CommonLink = static_cast<std::int16_t>(m);
    // The unit does not solve for a common variable, so it leaves the unit's unknowns. CommonLink
    // is what an inline call later uses to bind the variable's instance to the main program's
    // variable.
    variable->UnknownNo = -1;
    RemoveUnknown(unit, v);
  }
}

}  // namespace

TIncludeServices& IncludeServices() {
  // Made at the first call, so startup code elsewhere can fill in the hooks whatever the order in
  // which static objects are initialized.
  static TIncludeServices services;
  return services;
}

namespace {

constexpr std::size_t LibraryHeaderBytes = 31;  // string[30]: "$SB1-", the separator when ",", the version, CR

enum class TLibraryForm { No, Yes, Cut };

// The Equations text of a library the program saved in its library form (the header, the int32 length
// of the text with its zero byte, the text): Yes with the text and the decimal separator it was written
// with when the file begins so; No, the file rewound, for any other file; Cut (error 368 naming the
// file) for a text section cut short.
TLibraryForm ReadLibraryForm(std::FILE* file, const std::string& path, std::string& text, char& separator) {
  unsigned char header[LibraryHeaderBytes];
  const std::size_t got = std::fread(header, 1, LibraryHeaderBytes, file);
  // The header is a string with its length in byte 0. The length is held to the bytes really read:
  // a length byte of 200 after a full read of 31 bytes still gives 30 characters.
  const std::string head(reinterpret_cast<const char*>(header) + 1, got > 1 ? std::min<std::size_t>(header[0], got - 1) : 0);
  if (got < LibraryHeaderBytes || head.rfind("$SB1", 0) != 0) {
    // The caller reads lines from the same handle next and must see the file from its first byte.
    // rewind also clears the end-of-file mark that a short file leaves.
    std::rewind(file);
    return TLibraryForm::No;
  }
  const std::size_t dash = head.find('-');
  // The separator follows the dash only when it is a comma: "$SB1-,2" gives ',' and "$SB1-2" gives
  // '.'.
  separator = dash != std::string::npos && dash + 1 < head.size() && head[dash + 1] == ',' ? ',' : '.';
  unsigned char length[4];
  // Stays -1 when fewer than four bytes are left, which the test below turns into Cut. The bytes
  // are put together lowest first on any machine: 16, 1, 0, 0 gives 272. A set top bit gives a
  // negative length, which is refused too.
  std::int64_t n = -1;
  if (std::fread(length, 1, 4, file) == 4)
    n = static_cast<std::int32_t>(static_cast<std::uint32_t>(length[0]) | static_cast<std::uint32_t>(length[1]) << 8 |
                                  static_cast<std::uint32_t>(length[2]) << 16 | static_cast<std::uint32_t>(length[3]) << 24);
  // the length is checked against the file before anything is allocated
  const long at = std::ftell(file);
  long size = -1;
  if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // Here at is 35, the 31 bytes of header and 4 of length. In a file of 100 bytes, 65 are left, so
  // a length of 66 is refused. The last condition also moves the file back from its end to the
  // text.
  if (n < 0 || size < 0 || n > size - at || std::fseek(file, at, SEEK_SET) != 0) {
    SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(IoReadError), path);
    return TLibraryForm::Cut;
  }
  text.assign(static_cast<std::size_t>(n), '\0');
  if (n > 0 && std::fread(text.data(), 1, static_cast<std::size_t>(n), file) != static_cast<std::size_t>(n)) {
    SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(IoReadError), path);
    return TLibraryForm::Cut;
  }
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return TLibraryForm::Yes;
}

}  // namespace

bool CompileIncludedText(const std::string& path, TCompileState& state, int* ioCode) {
  // Cleared so that a value found after a failed open or read belongs to this file and not to an
  // earlier call.
  errno = 0;
  // Binary mode keeps the byte counts of the library form exact; carriage returns are therefore
  // taken off by hand below.
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (ioCode != nullptr) *ioCode = IoCodeOfErrno(errno != 0 ? errno : ENOENT);
    return false;
  }
  const std::int32_t position = state.StatementPosition;
  const std::int32_t end = state.StatementEnd;
  // FileDecimalSeparator is global. Returns after this point must put the saved value back, or the
  // text that contains the $INCLUDE would go on with this file's setting.
  const char savedFileSeparator = FileDecimalSeparator;
  FileDecimalSeparator = DecimalSeparator;
  // What ends the reading with an error naming the file; false.
  const auto failed = [&](TLineRead read) {
    // errno is read before SetError runs, since calls made there may change it.
    const int code = errno != 0 ? IoCodeOfErrno(errno) : IoReadError;
    if (read == TLineRead::TooLong) SetError(msg::HoldsLineLongerCharacters, path, std::to_string(MaxIncludedLineLength));
    if (read == TLineRead::NoMemory) SetError(msg::NotEnoughMemoryRead, path);
    if (read == TLineRead::Failed) SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(code), path);
    // What is left of a broken-off statement belongs to this file and must not be compiled as part
    // of the including text.
    state.PendingRest.clear();
    FileDecimalSeparator = savedFileSeparator;
    state.StatementPosition = position;
    state.StatementEnd = end;
    return false;
  };
  // A library saved in its library form brings its text section, and a text file written with the other
  // decimal separator (its first line begins with the "{$DS" mark) is read whole: either is converted
  // as the text of a problem file is (comments, strings, directive lines and ":=" kept). Any other file
  // is read line by line.
  std::string buffer;
  // Starts as the program's own separator, so a file with neither header nor mark is not
  // converted.
  char separator = DecimalSeparator;
  bool buffered = false;
  std::string firstLine;
  bool haveFirst = false;
  const TLibraryForm form = ReadLibraryForm(file.get(), path, buffer, separator);
  if (form == TLibraryForm::Cut) {
    FileDecimalSeparator = savedFileSeparator;
    return false;
  }
  if (form == TLibraryForm::Yes) {
    buffered = true;
  } else {
    // The first line is read ahead to look for the mark and kept for nextLine. An empty file gives
    // End, which is no error: the main loop then finds nothing to compile.
    const TLineRead read = ReadIncludedLine(file.get(), firstLine);
    if (read != TLineRead::Line && read != TLineRead::End) return failed(read);
    haveFirst = read == TLineRead::Line;
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    if (firstLine.rfind("{$DS", 0) == 0) {
      // In "{$DS,}x=1" the separator is character 4 and the mark is 6 characters long, so ',' is
      // taken and "x=1" stays as the first line.
      if (firstLine.size() >= 5 && firstLine[4] == ',') separator = ',';
      if (firstLine.size() >= 5 && firstLine[4] == '.') separator = '.';
      firstLine.erase(0, std::min<std::size_t>(6, firstLine.size()));
    }
    if (separator != DecimalSeparator) {
      buffered = true;
      buffer = firstLine;
      // The buffer now holds the first line; left on, nextLine would deliver that line twice.
      haveFirst = false;
      for (std::string line;;) {
        const TLineRead next = ReadIncludedLine(file.get(), line);
        if (next == TLineRead::End) break;
        if (next != TLineRead::Line) return failed(next);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        buffer += "\r\n";
        buffer += line;
      }
    }
  }
  if (buffered && separator != DecimalSeparator) {
    // The global names the file's separator for the length of the conversion. The result is in the
    // program's own form, so the setting goes back before statements are compiled.
    FileDecimalSeparator = separator;
    ConvertFileSeparators(buffer);
    FileDecimalSeparator = DecimalSeparator;
  }
  std::size_t bufferAt = 0;
  // One source of lines for the main loop: the line read ahead, then the buffer or the file
  // itself. Lines from the buffer keep their carriage return, like those from the file.
  const auto nextLine = [&](std::string& line) {
    if (haveFirst) {
      haveFirst = false;
      line = firstLine;
      return TLineRead::Line;
    }
    if (!buffered) return ReadIncludedLine(file.get(), line);
    // A line feed at the end makes no extra line: for "a\nb\n" the position goes from 0 to 2 to 4,
    // which is the size.
    if (bufferAt >= buffer.size()) return TLineRead::End;
    const std::size_t lf = buffer.find('\n', bufferAt);
    const std::size_t stop = lf == std::string::npos ? buffer.size() : lf;
    line.assign(buffer, bufferAt, stop - bufferAt);
    bufferAt = stop + 1;
    return TLineRead::Line;
  };
  std::string line;
  state.PendingRest.clear();
  // What ProcessStatement leaves in PendingRest is compiled before another line is read, so
  // statements keep their order in the file.
  while (NoError() && !AbortRequested) {
    std::string text;
    if (!state.PendingRest.empty()) {
      text = state.PendingRest;
      state.PendingRest.clear();
    } else {
      const TLineRead read = nextLine(line);
      if (read == TLineRead::End) break;
      // The rest of the file is never dropped in silence: the error names the file.
      if (read != TLineRead::Line) return failed(read);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      text = line;
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    if (TrimBlanks(text).empty()) continue;
    // Included text is not in the Equations window: its statements (and their errors) are placed at the
    // $INCLUDE statement.
    state.StatementPosition = position;
    state.StatementEnd = end;
    // Set anew for each statement, because IncludeFile clears it at its end; an $INCLUDE inside
    // this file would otherwise leave it off for the lines that follow.
    state.CompilingInclude = true;
    ProcessStatement(text, MaxTextLength, state);
  }
  state.PendingRest.clear();
  FileDecimalSeparator = savedFileSeparator;
  state.StatementPosition = position;
  state.StatementEnd = end;
  // True says that the file was opened and its lines could be read; an error in one of its
  // statements ends the loop and stays in ErrorNumber.
  return true;
}

namespace {

void IncludeFile(const std::string& statement, TCompileState& state) {
  // 9 is the length of "$INCLUDE" and one blank. A shorter statement gives an empty name, which is
  // treated like a file that was not found.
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
      // StatementPosition still points at the $INCLUDE statement here, so it finds the editor line
      // to rewrite.
      const std::int32_t line = editor->LineFromChar(state.StatementPosition);
      std::string source = editor->Line(line);
      if (const std::size_t at = source.find(name); at != std::string::npos) {
        source.replace(at, name.size(), path);
        editor->ReplaceLine(line, source);
        // Text after the name moves by the difference in length: "a.txt" (5) replaced by
        // "C:\lib\a.txt" (12) moves TextPos by 7. The compile buffer is then loaded again, as it
        // must match the editor's text.
        const std::int32_t shift = static_cast<std::int32_t>(path.size()) - static_cast<std::int32_t>(name.size());
        state.TextPos += shift;
        state.Work->CompileBuffer = editor->Text();
        state.Work->CompileBufferLength = static_cast<std::int32_t>(state.Work->CompileBuffer.size()) + 1;
      }
    }
    name = path;
    ProblemUnchanged = false;
  }
  // Files that the included text names are then also looked for in its own folder.
  AddSearchDirectory(FolderOf(path));
  state.Records->IncludeFileList.emplace_back("$Include " + name, state.CompileLineCount);

  // Taken from the path and not from the typed name, since the user may have chosen a file of
  // another kind in the dialog.
  const std::string extension = UpperNameExtension(path, 4);
  // a problem file (the full form, or its export) is no text of statements
  if (extension == ".QOR" || extension == ".XPT") {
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
    // While the guard holds, ParseCommonStatement refuses $COMMON, also in text files that the
    // library includes in turn.
    opened = CompileIncludedText(path, state, &code);
  } else {
    opened = CompileIncludedText(path, state, &code);
  }
  state.CompilingInclude = false;
  if (!opened) {
    // The file was found: what kept it from being read is its own error (388 for access denied).
    if (!HasError()) {
      // No error set means that the open itself failed, with its I/O code in code. Failures while
      // reading have set their own error, which is kept.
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
  // The routine is tested first. With neither index above 0 the statement counts as handled and
  // adds nothing.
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
  // A negative Link marks a local made by AddRoutineCommonName. The comparison must come before
  // CommonText is overwritten below, or a changed list would go unnoticed.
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
