#include "commands/problem_files.h"
#include "commands/program_mode.h"

#include <filesystem>

#include "core/error_state.h"
#include "core/problem_state.h"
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

bool ReadProblem(const std::string& name, TEquationEditor& editor) {
  const std::string ext = ProblemExtension(name);
  // every problem opened is recorded, however it was chosen
  const auto opened = [&name](bool read) {
    if (read) RecordMacroLine(MessageTextOf(msg::Open) + name);
    // a problem read only in part is never saved over without Save As, so it keeps no stamp either
    if (read) StampFile(name);
    else g_stamp = {};
    return read;
  };
  if (ext == ".XPT") return opened(ImportXpt(name, false));
  if (ext == ".QOR" || ext == ".LIB") return opened(OpenProblemFile(false, name));
  std::string text;
  const int code = ReadFileText(name, text, MaxProblemTextBytes);
  if (code != 0) {
    ShowIOError(code);
    return false;
  }
  // a text problem starts from the defaults, as a problem file does: nothing of the previous
  // problem's variables (units, guesses, limits) carries over
  ResetProblem();
  editor.SetText(text);
  return opened(true);
}

bool ReadMergeFile(const std::string& name, std::string& text) {
  text.clear();
  const std::string ext = ProblemExtension(name);
  if (ext == ".QOR" || ext == ".LIB" || ext == ".XPT") {
    OpenProblemFile(true, name);
    return true;
  }
  const int code = ReadFileText(name, text, MaxProblemTextBytes);
  if (code != 0) {
    text.clear();
    ShowIOError(code);
    return false;
  }
  return true;
}

bool SaveProblemAs(const std::string& name, bool olderFormat, bool purgeVars, bool replaceChanged) {
  if (!replaceChanged && ChangedOnDiskSinceRead(name)) {
    SetError(msg::ChangedAnotherProgramSinceOpened, name.substr(0, MessageParamLength));
    if (!ProgramMode().Silent) ShowPendingError();
    return false;
  }
  if (!SaveProblemFile(name, olderFormat, purgeVars, false)) return false;
  StampFile(name);
  RecordMacroLine("SAVE " + name);
  SetProblemFolderOf(name);
  return true;
}

void WriteAutoSaveCopy(const std::string& name) {
  const bool unchanged = ProblemUnchanged;
  SaveProblemFile(name, false, false, true);
  ProblemUnchanged = unchanged;
}

}  // namespace qor::commands
