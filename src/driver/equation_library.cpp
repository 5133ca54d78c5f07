/*
 * Loads a library file by borrowing the Equations editor and the ordinary compile, then notes
 * which routines and units came from it. A load settles on one absolute path, stops at a missing
 * file and decides whether a loaded library is read again. It then reads and compiles inside a
 * scope object that restores the user's text, view, current folder and flags however the load
 * ends. The origin maps and LibraryFileList are filled only when no positive ErrorNumber remains.
 * The tables tell what is present and the maps tell whose it is, so asking whether a library is
 * loaded needs both.
 */
#include "driver/equation_library.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "files/problem_file.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

// Compares text only, without asking the file system, so two routes to one file through a link
// count as different paths.
bool SamePath(const std::string& a, const std::string& b) { return UpperCase1252(a) == UpperCase1252(b); }

// The library's full path as the records keep it.
std::string LibraryPathOf(const std::string& path) {
  std::error_code ec;
  fs::path file = fs::absolute(fs::path(NativePath(path)), ec);
  if (ec) file = fs::path(NativePath(path));
  // Folds "." and ".." by text alone, so LIB/../A.LIB and A.LIB in the same folder give one
  // record.
  return file.lexically_normal().string();
}

// Everything a load changes around the library's own records, put back when it ends however it ends.
class TLoadScope {
 public:
  // The earlier flag is saved rather than assumed false, so a load started within another leaves
  // the outer one still marked as loading.
  explicit TLoadScope(const fs::path& folder) : loading_(OpenProblemRecords.LoadingLibrary), unchanged_(ProblemUnchanged) {
    editor_ = CurrentNeighbours().Editor;
    if (editor_ != nullptr) {
      text_ = editor_->Text();
      view_ = editor_->SaveView();
    }
    std::error_code ec;
    folder_ = fs::current_path(ec);
    if (!folder.empty()) fs::current_path(folder, ec);
    OpenProblemRecords.LoadingLibrary = true;
  }
  // The order matters: the text goes back while LoadingLibrary is still true, so the change does
  // not pass for a user's edit, and ProblemUnchanged is set afterwards, so it overrides whatever
  // SetText did to it.
  ~TLoadScope() {
    if (editor_ != nullptr) {
      editor_->SetText(text_);
      editor_->RestoreView(view_);
    }
    std::error_code ec;
    if (!folder_.empty()) fs::current_path(folder_, ec);
    ProblemUnchanged = unchanged_;
    OpenProblemRecords.LoadingLibrary = loading_;
  }
  TLoadScope(const TLoadScope&) = delete;
  TLoadScope& operator=(const TLoadScope&) = delete;

 private:
  TEquationEditor* editor_ = nullptr;
  std::string text_;
  TEditorView view_{};
  fs::path folder_;
  bool loading_;
  bool unchanged_;
};

void LoadEquationLibraryFile(const std::string& path, bool noReloadPrompt) { LoadEquationLibrary(path, noReloadPrompt); }

}  // namespace

// An origin entry alone is not enough: a record marked FromLibrary must still stand in its table
// and its name must lead to this file. Both tables are walked from index 1.
bool EquationLibraryLoaded(const std::string& path) {
  const std::string library = LibraryPathOf(path);
  for (std::int32_t n = 1; n <= RoutineCount && n < static_cast<std::int32_t>(RoutineTable.size()); ++n) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->FromLibrary == 0) continue;
    const auto found = LibraryRoutineOrigins.find(routine->UpperName);
    if (found != LibraryRoutineOrigins.end() && SamePath(found->second.LibraryFile, library)) return true;
  }
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    if (!ModuleList[i] || ModuleList[i]->FromLibrary == 0) continue;
    const auto found = LibraryUnitOrigins.find(ModuleList[i]->UpperName);
    if (found != LibraryUnitOrigins.end() && SamePath(found->second.LibraryFile, library)) return true;
  }
  return false;
}

bool EquationLibraryLoading() { return OpenProblemRecords.LoadingLibrary; }

std::string LibraryHelpFileOf(const std::string& path) {
  const fs::path file(LibraryPathOf(path));
  const std::string folder = file.parent_path().string();
  const std::string stem = file.stem().string();
  for (const char* extension : {".HLP", ".HTM"}) {
    const std::string found = FindFileNoCase(folder, stem + extension);
    if (!found.empty()) return found;
  }
  return {};
}

void LoadEquationLibrary(const std::string& path, bool noReloadPrompt) {
  // Made absolute before the scope below changes the current folder; a relative path resolved
  // later would point somewhere else.
  const std::string library = LibraryPathOf(path);
  const fs::path file(library);
  const std::string fileName = file.filename().string();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(IoFileNotFound), library);
    return;
  }
  if (EquationLibraryLoaded(library)) {
    if (noReloadPrompt) return;
    MessageText = "Library file " + fileName + " has been previously loaded.  Reload?";
    if (ShowMessageBox(MessageText, MsgWarnOKCancel, false) != MrOK) {
      // Declining the reload is not a failure, so the caller finds no error and the loaded
      // routines stay untouched.
      ErrorNumber = 0;
      return;
    }
    // The routines it brought last time make way for the ones read now.
    for (std::int32_t n = 1; n <= RoutineCount && n < static_cast<std::int32_t>(RoutineTable.size()); ++n) {
      const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
      if (routine == nullptr || routine->FromLibrary == 0) continue;
      const auto found = LibraryRoutineOrigins.find(routine->UpperName);
      if (found == LibraryRoutineOrigins.end() || !SamePath(found->second.LibraryFile, library)) continue;
      // Without its old origin the routine counts as new further down, and try_emplace can record
      // the origin again after the reload.
      LibraryRoutineOrigins.erase(found);
      DisposeRoutine(n);
    }
  }
  std::string help = LibraryHelpFileOf(library);
  const std::size_t unitsBefore = ModuleList.size();
  {
    TLoadScope scope(file.parent_path());
    ErrorNumber = 0;
    if (!OpenProblemFile(false, library, true)) {
      // An error number the reader has set is more exact and is kept; the general read error only
      // fills in when there is none.
      if (ErrorNumber <= 0) SetError(msg::UnexpectedErrorOccurredWhile, std::to_string(IoReadError), library);
      return;
    }
    ErrorNumber = 0;
    TCompileRequest load;
    load.ShowCheckResult = true;
    load.LoadingLibrary = true;
    // The compile shows no box of its own: its error is left to the caller, who reports it once, naming
    // the library and the line.
    load.Mode.Silent = true;
    // Declared outside the inner block so that the outcome outlives the guard, which keeps error
    // boxes back during the compile alone.
    std::optional<TCompileOutcome> outcome;
    {
      const TKeptErrorBoxes kept(true);
      outcome = CompileProgram(OpenProblemRecords, load);
    }
    const TCompileOutcome& compiled = *outcome;
    // The user's equations compile again against the library at the next check.
    const std::int32_t error = ErrorNumber;
    // This clean-up also follows a failed compile, since the error is tested only afterwards. The
    // number was set aside so that nothing these calls do to ErrorNumber can hide the compile's
    // result.
    ClearCompiledEquations();
    DisposeRoutines();
    EquationsChecked = false;
    SolutionCurrent = false;
    ErrorNumber = error;
    if (ErrorNumber > 0 && compiled.Failed()) {
      const std::string text = !compiled.Text.empty() ? compiled.Text : MessageTextOf(compiled.MessageId);
      MessageText = ("The library " + library + (compiled.Line > 0 ? " (line " + std::to_string(compiled.Line) + ")" : "") +
                     " was not loaded: " + text)
                        .substr(0, MaxTextLength);
      ErrorNumber = msg::TextInMessageText;
    }
  }
  if (ErrorNumber > 0) return;
  // What this load brought: library routines without an origin yet, and units beyond the old list.
  std::int32_t added = static_cast<std::int32_t>(ModuleList.size()) - static_cast<std::int32_t>(unitsBefore);
  // Must run before the loop that records origins, because after it no library routine would lack
  // one. Two new units and three new routines give 5.
  for (std::int32_t n = 1; n <= RoutineCount && n < static_cast<std::int32_t>(RoutineTable.size()); ++n) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine != nullptr && routine->FromLibrary != 0 && LibraryRoutineOrigins.count(routine->UpperName) == 0) ++added;
  }
  if (added > 1) {
    std::string entry = library;
    if (help.size() > 1) entry += '\x01' + help;
    if (std::find(LibraryFileList.begin(), LibraryFileList.end(), entry) == LibraryFileList.end())
      LibraryFileList.push_back(entry);
  }
  if (help.empty()) help = "$";
  // The compiler marks what it compiles from a library; the user's own routines stay as they are. A
  // routine that has its origin already (loaded before, from this or another library) keeps it.
  for (std::int32_t n = 1; n <= RoutineCount && n < static_cast<std::int32_t>(RoutineTable.size()); ++n) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->FromLibrary == 0) continue;
    LibraryRoutineOrigins.try_emplace(routine->UpperName, TLibraryOrigin{library, help});
  }
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    const TModuleRecord* unit = ModuleList[i].get();
    if (unit == nullptr || unit->FromLibrary == 0) continue;
    // A unit added by this load takes this library as its origin even if its name had another; an
    // older unit only gets one when it has none.
    if (i >= unitsBefore) {
      LibraryUnitOrigins[unit->UpperName] = TLibraryOrigin{library, help};
    } else {
      LibraryUnitOrigins.try_emplace(unit->UpperName, TLibraryOrigin{library, help});
    }
  }
}

// Reads the maps and not the tables. Files known from routines come first, then those that only
// units name; of spellings differing in letter case, the first met is kept.
std::vector<std::string> LoadedEquationLibraryFiles() {
  std::vector<std::string> files;
  for (const auto* origins : {&LibraryRoutineOrigins, &LibraryUnitOrigins})
    for (const auto& entry : *origins) {
      const std::string& file = entry.second.LibraryFile;
      if (std::none_of(files.begin(), files.end(), [&](const std::string& f) { return SamePath(f, file); }))
        files.push_back(file);
    }
  return files;
}

void InstallEquationLibraryLoader() { SetEquationLibraryLoader(&LoadEquationLibraryFile); }

}  // namespace qor
