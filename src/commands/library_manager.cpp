/*
 * Reads, writes and applies the list of libraries to load. Reading splits the file into entries
 * and lines it cannot interpret, and writing puts both back, so a line that was not understood
 * survives an edit. Applying reads the file again, so changes must be saved first; it then
 * compares each entry with what is loaded and acts only on a difference, by a path that depends on
 * the file's extension. Unloading an equation library happens in two steps: its routines and units
 * are unmarked inside the loop and disposed of after it.
 */
#include "commands/library_manager.h"

#include <algorithm>
#include <filesystem>

#include "core/external_routines.h"
#include "core/kept_error_state.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/replace_file.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/user_state.h"
#include "driver/equation_library.h"

namespace qor::commands {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MaxLineLength = 255;

std::string UserLibraryFolder() { return (fs::path(ProgramFolder) / UserLibraryFolderName).string(); }

std::string Upper(const std::string& text) { return UpperCase1252(text); }

// A path as the records compare it: folder separators, "." and ".." resolved, letter case aside.
std::string Comparable(const std::string& path) { return Upper(fs::path(NativePath(path)).lexically_normal().string()); }

// The full path of an entry: relative entries lie in USERLIB.
std::string FullPath(const std::string& entry) {
  // Only an entry that starts with "/" after conversion counts as a full path; "pumps/a.lib"
  // becomes "a.lib" in the folder "pumps" of USERLIB.
  const std::string native = NativePath(entry);
  if (!native.empty() && native.front() == '/') return native;
  return (fs::path(UserLibraryFolder()) / native).string();
}

// The file on disk, whatever the letter case the list wrote it in ("" when there is none).
std::string FileOnDisk(const std::string& path) {
  // The error code overload keeps a path that cannot be examined from throwing. The exact name is
  // tried before the search that ignores letter case.
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path;
  return FindFileNoCase("", path);
}

// Upper case and with its dot, so callers can compare it directly. Only the file name is searched,
// so the dot in "v1.2/Pump.lib" does not count and the result is ".LIB".
std::string Extension(const std::string& file) {
  const std::string name = fs::path(NativePath(file)).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Upper(name.substr(dot));
}

// The message of a library's failure as the list of failures gives it: the message table's text with its
// parameters.
std::string ErrorText(const TDiagnostic& failure) { return MessageTextWith(failure.MessageId, failure.Params); }

// Unmarks the routines and units the equation library brought; true when there were any.
bool UnmarkEquationLibrary(const std::string& file) {
  const std::string key = Comparable(file);
  bool found = false;
  // Position 0 is not used. The loop is bounded by the table's size as well as by the count, so
  // the index stays inside the table.
  for (std::int32_t n = 1; n <= RoutineCount && n < static_cast<std::int32_t>(RoutineTable.size()); ++n) {
    TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->FromLibrary == 0) continue;
    const auto origin = LibraryRoutineOrigins.find(routine->UpperName);
    if (origin == LibraryRoutineOrigins.end() || Comparable(origin->second.LibraryFile) != key) continue;
    // This only removes the mark and the origin; the record itself stays in the table until
    // ApplyLibraryManager calls DisposeRoutines.
    routine->FromLibrary = 0;
    LibraryRoutineOrigins.erase(origin);
    found = true;
  }
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    TModuleRecord* unit = ModuleList[i].get();
    if (unit == nullptr || unit->FromLibrary == 0) continue;
    const auto origin = LibraryUnitOrigins.find(unit->UpperName);
    if (origin == LibraryUnitOrigins.end() || Comparable(origin->second.LibraryFile) != key) continue;
    unit->FromLibrary = 0;
    LibraryUnitOrigins.erase(origin);
    found = true;
  }
  return found;
}

// The path of a LibraryFileList entry (the text before character 1, without a "~" mark).
std::string EntryPath(const std::string& entry) {
  // Without a character 1, find gives npos and substr takes the whole entry; a "~" can then still
  // stand at the end of the path.
  std::string path = entry.substr(0, entry.find('\x01'));
  if (!path.empty() && path.back() == '~') path.pop_back();
  return path;
}

// The mark goes at the end of the whole entry, behind whatever follows character 1. An entry that
// already ends in "~" does not get a second one.
void MarkUnloaded(const std::string& file) {
  const std::string key = Comparable(file);
  for (std::string& entry : LibraryFileList)
    if (Comparable(EntryPath(entry)) == key && (entry.empty() || entry.back() != '~')) entry += '~';
}

// A library loaded again gets its entry anew from the loader.
void ForgetUnloadedMark(const std::string& file) {
  const std::string key = Comparable(file);
  LibraryFileList.erase(std::remove_if(LibraryFileList.begin(), LibraryFileList.end(),
                                       [&key](const std::string& entry) {
                                         // Only entries marked with "~" are removed; an unmarked
                                         // entry for the same file stays.
                                         return !entry.empty() && entry.back() == '~' && Comparable(EntryPath(entry)) == key;
                                       }),
                        LibraryFileList.end());
}

// Compares the file name alone, in upper case: the folder plays no part, and a match needs the
// name to stand in upper case in ExternalLibraryFileList.
bool MultiRoutineLibraryLoaded(const std::string& file) {
  const std::string name = Upper(fs::path(NativePath(file)).filename().string());
  return std::find(ExternalLibraryFileList.begin(), ExternalLibraryFileList.end(), name) != ExternalLibraryFileList.end();
}

}  // namespace

std::string LibraryManagerPath() { return UserStateFile(LibraryManagerFileName); }

std::string LibraryManagerFileToRead() { return StateFileToRead(LibraryManagerFileName, UserLibraryFolder()); }

TLibraryManagerList ReadLibraryManager() {
  TLibraryManagerList list;
  std::string data;
  const std::string path = LibraryManagerFileToRead();
  if (path.empty()) return list;
  const int code = ReadFileText(path, data);
  // A file that is gone by now counts as an empty list; any other code is handed on, so the caller
  // can tell an unreadable list from an empty one.
  if (code == IoFileNotFound || code == IoPathNotFound) return list;
  if (code != 0) {
    list.ReadError = code;
    return list;
  }
  struct TLine {
    std::string Text;
    int Number;
  };
  std::vector<TLine> lines;
  std::size_t pos = 0;
  // Empty lines are counted too, so the numbers reported match the file. A line feed at the very
  // end starts no further line.
  for (int number = 1; pos < data.size(); ++number) {
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({line, number});
  }
  std::string prefix = UserLibraryFolder() + "/";
  for (const TLine& line : lines) {
    std::string text = TrimLeadingBlanks(line.Text);
    if (TrimBlanksAndTabs(text).empty()) continue;  // an empty line holds nothing
    // Keeps the line as read, before any trimming, and adds its number at the same index of
    // Problems.
    const auto keep = [&] {
      list.KeptLines.push_back(line.Text);
      list.Problems.push_back(std::to_string(line.Number));
    };
    if (line.Text.size() > MaxLineLength) {
      keep();
      continue;
    }
    // Entries in USERLIB are held relative to it; FullPath puts the folder back when the list is
    // written or applied.
    if (Upper(NativePath(text)).rfind(Upper(prefix), 0) == 0) text.erase(0, prefix.size());
    // For "Pump.lib y" (10 characters) the flag is 'Y' and the blank is at index 8, so the entry
    // is "Pump.lib" with Load true. The cast is needed because toupper is undefined for negative
    // values.
    const char flag = text.size() > 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(text.back()))) : '\0';
    if (text.size() <= 2 || text[text.size() - 2] != ' ' || (flag != 'Y' && flag != 'N')) {
      keep();
      continue;
    }
    list.Entries.push_back({text.substr(0, text.size() - 2), flag == 'Y'});
  }
  // The entries in alphabetical order; the kept lines stay in the order of the file.
  std::stable_sort(list.Entries.begin(), list.Entries.end(),
                   [](const TLibraryManagerEntry& a, const TLibraryManagerEntry& b) { return Upper(a.File) < Upper(b.File); });
  return list;
}

std::string LibraryManagerText(const TLibraryManagerList& list) {
  std::string text;
  for (const TLibraryManagerEntry& entry : list.Entries) text += FullPath(entry.File) + (entry.Load ? " Y" : " N") + "\r\n";
  for (const std::string& line : list.KeptLines) text += line + "\r\n";
  return text;
}

int SaveLibraryManager(const TLibraryManagerList& list) {
  return WriteFileReplacing(LibraryManagerPath(), LibraryManagerText(list));
}

TLibraryManagerOutcome ApplyLibraryManager(const TTextbookHooks& textbook) {
  TLibraryManagerOutcome outcome;
  const TLibraryManagerList list = ReadLibraryManager();
  // DisposeModules is called only if this became true, that is when some equation library lost its
  // marks.
  bool unitsUnmarked = false;
  // the loads leave their failures pending: the error state stands again as it stood
  const TKeptErrorState kept;
  for (const TLibraryManagerEntry& entry : list.Entries) {
    const std::string path = FullPath(entry.File);
    const std::string extension = Extension(path);
    // Errors are cleared before the load so that the failure read afterwards belongs to this file,
    // and again at the end so that the next entry starts without one.
    const auto load = [&]() {
      const std::string file = FileOnDisk(path);
      TDiagnostic failure;
      if (file.empty()) {
        failure = DiagnosticOf(msg::FileNotFound, path);
      } else {
        ClearPendingError();
        LoadLibraryFile(file, true);
        failure = PendingDiagnostic();
      }
      if (failure.Failed())
        outcome.Failed.push_back(ErrorText(failure));
      else
        outcome.Loaded.push_back(entry.File);
      ClearPendingError();
    };
    if (extension == ".LIB") {
      // Asked before acting, so a library already in the state its line wants is neither loaded
      // twice nor unloaded again.
      const bool loaded = EquationLibraryLoaded(path);
      if (!entry.Load && loaded) {
        // The result is gathered over all entries; it is also true when the library brought
        // routines but no units.
        unitsUnmarked |= UnmarkEquationLibrary(path);
        MarkUnloaded(path);
        outcome.Unloaded.push_back(entry.File);
      } else if (entry.Load && !loaded) {
        // The marked entry must go before the load, or it would stand beside the new one that the
        // loader adds.
        ForgetUnloadedMark(path);
        load();
      }
    } else if (extension == ".DLP" || extension == ".FDL" || extension == ".DLF") {
      const bool loaded = ExternalRoutineFileLoaded(path);
      if (!entry.Load && loaded) {
        UnloadExternalRoutineFile(path);
        outcome.Unloaded.push_back(entry.File);
      } else if (entry.Load && !loaded) {
        load();
      }
    } else if (extension == ".TXB") {
      // Each hook is tested before its call, since calling an empty std::function throws. Without
      // Current, no textbook counts as the current one.
      const std::string current = textbook.Current ? textbook.Current() : std::string();
      const bool isCurrent = !current.empty() && Comparable(current) == Comparable(path);
      if (!entry.Load && isCurrent) {
        if (textbook.Remove) textbook.Remove();
        outcome.Unloaded.push_back(entry.File);
      } else if (entry.Load && !isCurrent) {
        const std::string file = FileOnDisk(path);
        if (file.empty()) {
          outcome.Failed.push_back("The textbook file " + path + " was not found.");
        } else if (textbook.Load && textbook.Load(file)) {
          outcome.Loaded.push_back(entry.File);
        }
      }
    } else if (extension == ".DLL" || extension == ".SO") {
      // Reported when the line says Y and the library is not loaded, or N and it is; nothing is
      // loaded or unloaded here.
      if (entry.Load != MultiRoutineLibraryLoaded(path)) outcome.AtNextStart.push_back(entry.File);
    }
  }
  // The equations compile again against the routines now loaded; unmarked routines and units go.
  ClearCompiledEquations();
  // Comes after the compiled equations are cleared, because they were compiled against the
  // routines that go here.
  DisposeRoutines();
  if (unitsUnmarked) DisposeModules();
  // Reset even when no entry changed anything, since the compiled equations are gone in that case
  // too.
  EquationsChecked = false;
  SolutionCurrent = false;
  return outcome;
}

}  // namespace qor::commands
