#include "core/write_targets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"

namespace qor {

namespace fs = std::filesystem;

namespace {

// The absolute form of a path with every link of its existing part followed and "." and ".." removed.
// A link whose target does not exist yet is followed too: writing through it creates the target, so the
// target is where the file lands.
fs::path RealForm(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  for (int hops = 0; hops < 40; ++hops) {
    fs::path real = fs::weakly_canonical(absolute, ec);
    if (ec) return absolute.lexically_normal();
    real = real.lexically_normal();
    if (!fs::is_symlink(fs::symlink_status(real, ec)) || ec) return real;
    const fs::path target = fs::read_symlink(real, ec);
    if (ec) return real;
    absolute = target.is_absolute() ? target : real.parent_path() / target;
  }
  return absolute.lexically_normal();
}

// True when path lies in folder or below it.
bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  if (relative.empty()) return false;
  const std::string first = relative.begin()->string();
  return first != ".." && first != ".";
}

fs::path ProblemBase() {
  if (!ProblemFolder.empty()) return fs::path(NativePath(ProblemFolder));
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  return ec ? fs::path(".") : here;
}

}  // namespace

void SetProblemFolderOf(const std::string& problemFileName) {
  std::string folder;
  if (!problemFileName.empty()) {
    std::error_code ec;
    const fs::path file(NativePath(problemFileName));
    const fs::path absolute = fs::absolute(file, ec);
    folder = (ec ? file : absolute).parent_path().string();
  }
  if (folder != ProblemFolder) ApprovedWriteTargets.clear();
  ProblemFolder = folder;
}

std::string ProblemWriteTarget(const std::string& name) {
  const fs::path base = ProblemBase();
  const fs::path given(NativePath(name));
  fs::path target = (given.is_absolute() ? given : base / given).lexically_normal();
  // An existing file whose name differs only in letter case is the one written.
  if (const std::string existing = FindFileNoCase("", target.string()); !existing.empty()) target = existing;
  const std::string path = target.string();

  const fs::path real = RealForm(target);
  if (Inside(real, RealForm(base)) || AllowWritesAnywhere) return path;
  for (const std::string& folder : AllowedWriteFolders)
    if (!folder.empty() && Inside(real, RealForm(fs::path(NativePath(folder))))) return path;
  if (std::find(ApprovedWriteTargets.begin(), ApprovedWriteTargets.end(), real.string()) != ApprovedWriteTargets.end())
    return path;

  MessageParams[1] = path.substr(0, MessageParamLength);
  if (!ErrorBoxesKept() && ShowMessageBoxDefault(MessageTextOf(msg::ProblemAsksWriteOutside), MsgWarnYesNo, true, MrNo) == MrYes) {
    ApprovedWriteTargets.push_back(real.string());
    return path;
  }
  SetError(msg::NotWrittenLiesOutside, path.substr(0, MessageParamLength));
  return {};
}

}  // namespace qor
