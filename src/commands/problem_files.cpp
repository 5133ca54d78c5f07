#include "commands/problem_files.h"
#include "commands/command_requests.h"
#include "commands/program_mode.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/write_targets.h"
#include "files/problem_file.h"
#include "files/xpt.h"

namespace fs = std::filesystem;

namespace qor::commands {

namespace {

// What the program last read from or wrote to the problem's file: the file and its modification time and
// size then.
struct TDiskStamp {
  std::string Path;
  fs::file_time_type Time{};
  std::uintmax_t Size = 0;
};
TDiskStamp g_stamp;

std::string StampKey(const std::string& name) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(name), ec);
  return (ec ? fs::path(name) : absolute).lexically_normal().string();
}

// The files a read could not take whole (refused, or read only in part), by StampKey: none of them is
// saved over unless the user chose it in the Save As dialog.
std::set<std::string> g_notReadWhole;

// Records whether the file was read whole.
void NoteReadWhole(const std::string& name, bool whole) {
  if (whole)
    g_notReadWhole.erase(StampKey(name));
  else
    g_notReadWhole.insert(StampKey(name));
}

// Records the file as it is on disk now; a file that cannot be looked at leaves no stamp.
void StampFile(const std::string& name) {
  g_stamp = {};
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(fs::path(name), ec);
  if (ec) return;
  const std::uintmax_t size = fs::file_size(fs::path(name), ec);
  if (ec) return;
  g_stamp = {StampKey(name), time, size};
}

}  // namespace

bool ChangedOnDiskSinceRead(const std::string& name) {
  if (g_stamp.Path.empty() || name.empty() || StampKey(name) != g_stamp.Path) return false;
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(fs::path(name), ec);
  if (ec) return false;  // gone: nothing of another program's is lost by writing it anew
  const std::uintmax_t size = fs::file_size(fs::path(name), ec);
  if (ec) return false;
  return time != g_stamp.Time || size != g_stamp.Size;
}

std::string NotReadWholeSinceRead(const std::string& name) {
  std::error_code ec;
  if (name.empty() || g_notReadWhole.count(StampKey(name)) == 0 || !fs::exists(fs::path(name), ec)) return {};
  return name + " could not be read whole, so it was not replaced.";
}

std::string ProblemExtension(const std::string& file) {
  if (file.empty()) return ".QOR";
  return UpperExtension(file, 4);
}

std::string QorNameOf(const std::string& file) {
  fs::path path(file);
  path.replace_extension(".QOR");
  return path.string();
}

std::string AutoSaveNameOf(const std::string& file) {
  const fs::path path(file);
  return (path.parent_path() / ("~" + path.filename().string())).string();
}

namespace {

// The characters a save puts around the Equations text of a plain text file: the mark in front ("{$DS",
// the decimal separator, "}") and the zero byte older saves wrote after it.
constexpr std::size_t SavedTextMarks = 7;

// The whole text of a text file for the editor: false, with the failure's message shown and left
// pending, when the file cannot be read or holds more characters than the editor takes (message 399;
// the text is never cut to fit). What a save put around the text is not counted: whatever the program
// saves opens again. An editor without the limit (the command line's) takes any length.
bool ReadEquationsText(const std::string& name, std::string& text, const TEquationEditor& editor) {
  ClearPendingError();
  const std::size_t limit = editor.KeepsCharacterLimit()
                                ? static_cast<std::size_t>(EditorCharacterLimit) + SavedTextMarks
                                : static_cast<std::size_t>(-1) - 1;
  if (const int code = ReadFileText(name, text, limit); code != 0) {
    text.clear();
    // the message names the file and what kept it from being read (not there, a folder ...)
    const std::string why = IOReadErrorText(code, name);
    // a run that keeps its error boxes leaves the message pending; else it is shown and left so too
    if (!ErrorBoxesKept()) ShowMessageBox(why, MsgError, true);
    RaiseDiagnostic(TextDiagnostic(why));
    return false;
  }
  TakeSavedTextMarks(text);
  // the editor's count: every line end as CR LF
  if (const TResult fits = CheckEditorLimit(EditorTextLength(text)); !fits) {
    text.clear();
    RaiseDiagnostic(fits.Failure);
    return false;
  }
  return true;
}

}  // namespace

void TakeSavedTextMarks(std::string& text) {
  if (!text.empty() && text.back() == '\0') text.pop_back();
  if (text.size() < 6 || text.compare(0, 4, "{$DS") != 0 || text[5] != '}') return;
  FileDecimalSeparator = text[4] == ',' ? ',' : '.';
  text.erase(0, 6);
  if (FileDecimalSeparator != DecimalSeparator) ConvertFileSeparators(text);
}

bool ReadProblem(const std::string& name, TEquationEditor& editor) {
  const std::string ext = ProblemExtension(name);
  // every problem opened is recorded, however it was chosen
  const auto opened = [&name](bool read) {
    NoteReadWhole(name, read);
    if (read) RecordMacroLine(MessageTextOf(msg::Open) + name);
    // a problem read only in part is never saved over without Save As, so it keeps no stamp either
    if (read) StampFile(name);
    else g_stamp = {};
    return read;
  };
  if (ext == ".XPT") return opened(ImportXpt(name, false));
  if (ext == ".QOR" || ext == ".LIB") return opened(OpenProblemFile(false, name));
  std::string text;
  if (!ReadEquationsText(name, text, editor)) return opened(false);
  // a text problem starts from the defaults, as a problem file does: nothing of the previous
  // problem's variables (units, guesses, limits) carries over
  ResetProblem();
  editor.SetText(text);
  return opened(true);
}

bool ReadMergeFile(const std::string& name, std::string& text) {
  text.clear();
  ClearPendingError();
  const auto merged = [&name](bool read) {
    if (!read) NoteReadWhole(name, false);
    return read;
  };
  const std::string ext = ProblemExtension(name);
  if (ext == ".XPT") return merged(ImportXpt(name, true));
  if (ext == ".QOR" || ext == ".LIB") return merged(OpenProblemFile(true, name));
  TEquationEditor& editor = *CurrentNeighbours().Editor;
  if (!ReadEquationsText(name, text, editor)) return merged(false);
  // the text goes in beside what the editor holds: the two together must fit
  if (const TResult fits =
          CheckEditorLimit(EditorTextLength(editor.Text()) + EditorTextLength(text) + 1);
      !fits) {
    text.clear();
    RaiseDiagnostic(fits.Failure);
    return merged(false);
  }
  return true;
}

bool SaveProblemAs(const std::string& name, bool olderFormat, bool purgeVars, bool replaceChanged) {
  if (!replaceChanged && ChangedOnDiskSinceRead(name)) {
    SetError(msg::ChangedAnotherProgramSinceOpened, name.substr(0, MessageParamLength));
    if (!ProgramMode().Silent) ShowPendingError();
    return false;
  }
  if (!replaceChanged && !NotReadWholeSinceRead(name).empty()) {
    RaiseDiagnostic(TextDiagnostic(NotReadWholeSinceRead(name)));
    if (!ProgramMode().Silent) ShowPendingError();
    return false;
  }
  if (!SaveProblemFile(name, olderFormat, purgeVars, false)) return false;
  NoteReadWhole(name, true);
  StampFile(name);
  RecordMacroLine("SAVE " + MacroFileWord(name));
  SetProblemFolderOf(name);
  return true;
}

void WriteAutoSaveCopy(const std::string& name) {
  if (AutoSaveCopyKept(name)) return;
  const bool unchanged = ProblemUnchanged;
  SaveProblemFile(name, false, false, true);
  ProblemUnchanged = unchanged;
}

namespace {

bool SameContents(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(a, ec);
  if (ec || fs::file_size(b, ec) != size || ec) return false;
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  if (!x || !y) return false;
  std::vector<char> p(1 << 16), q(1 << 16);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
  }
  return x.eof() && y.eof();
}

}  // namespace

bool FindLeftAutoSaveCopy(const std::string& name, TLeftAutoSaveCopy& copy) {
  copy = {};
  if (name.empty()) return false;
  const std::string path = AutoSaveNameOf(name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || AutoSaveCopyWrittenHere(path)) return false;
  if (fs::is_regular_file(name, ec) && SameContents(name, path)) return false;
  copy.Path = path;
  copy.Written = fs::last_write_time(path, ec);
  const fs::file_time_type file = fs::last_write_time(name, ec);
  copy.Newer = ec || copy.Written > file;
  return true;
}

std::string KeptAsideName(const std::string& name) {
  const fs::path path(name);
  const std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  std::error_code ec;
  for (int n = 1;; ++n) {
    const std::string mark = n == 1 ? " (autosave copy)" : " (autosave copy " + std::to_string(n) + ")";
    const fs::path kept = path.parent_path() / (stem + mark + extension);
    if (!fs::exists(fs::symlink_status(kept, ec))) return kept.string();
  }
}

int MoveCopyAside(const std::string& copy, const std::string& target) {
  // A new name for the same file: a hard link under the new name fails when that name is taken, so no
  // file is ever replaced; the old name goes only once the new one holds the copy.
  if (::link(copy.c_str(), target.c_str()) != 0) {
    // a file system without hard links: a rename that refuses to replace a file
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return IoCodeOfErrno(errno);
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
      return IoCodeOfErrno(errno);
    return 0;
  }
  if (::unlink(copy.c_str()) != 0) {
    const int code = IoCodeOfErrno(errno);
    ::unlink(target.c_str());
    return code;
  }
  return 0;
}

}  // namespace qor::commands
