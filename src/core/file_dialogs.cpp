/*
 * Sends file dialog requests to an installed service, or to a headless form that replies from a
 * queue, and works out the folder in which a dialog starts. The start folder depends on the folder
 * list, the current problem file, the last remembered choice, the current directory and HOME.
 * Choosing a file does not update the remembered folder; that takes a separate call to
 * RememberDialogChoice.
 */
#include "core/file_dialogs.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/program_settings.h"

namespace qor {

namespace {

THeadlessFileDialogs& HeadlessForm() {
  static THeadlessFileDialogs form;
  return form;
}

// Null selects the headless form. The pointer is not owned, so a service must outlive its
// installation.
TFileDialogService*& Installed() {
  static TFileDialogService* service = nullptr;
  return service;
}

}  // namespace

std::string THeadlessFileDialogs::Choose(const TFileDialogRequest& request) {
  Requests.push_back(request);
  if (Answers.empty()) return {};
  std::string answer = Answers.front();
  Answers.pop_front();
  return answer;
}

TFileDialogService& FileDialogs() {
  TFileDialogService* service = Installed();
  return service != nullptr ? *service : HeadlessForm();
}

void InstallFileDialogs(TFileDialogService* service) { Installed() = service; }

TFileDialogService* InstalledFileDialogs() { return Installed(); }

// Queue answers after this call, because it empties both lists.
THeadlessFileDialogs& InstallHeadlessFileDialogs() {
  THeadlessFileDialogs& form = HeadlessForm();
  form.Answers.clear();
  form.Requests.clear();
  Installed() = nullptr;
  return form;
}

namespace {

std::string& LastDialogFolder() {
  static std::string folder;
  return folder;
}

std::function<std::string()>& ProblemFileSource() {
  static std::function<std::string()> source;
  return source;
}

// A root is refused, and the error_code overload turns a failed lookup into false instead of an
// exception.
bool IsUsableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  return !folder.empty() && folder != folder.root_path() && std::filesystem::is_directory(folder, ec);
}

std::string ProblemFolder() {
  if (!ProblemFileSource()) return {};
  const std::string file = ProblemFileSource()();
  if (file.empty()) return {};
  std::error_code ec;
  // Made absolute first, since a bare name such as "pump.txt" has an empty parent path.
  const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(file), ec).parent_path();
  return !ec && IsUsableFolder(folder) ? folder.string() : std::string();
}

}  // namespace

// With the problem in /work and the last choice in /data, true gives /work and false gives /data.
std::string DialogStartFolder(bool problemFirst) {
  const std::string problem = ProblemFolder();
  if (problemFirst && !problem.empty()) return problem;
  if (IsUsableFolder(LastDialogFolder())) return LastDialogFolder();
  if (!problem.empty()) return problem;
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (!ec && IsUsableFolder(current)) return current.string();
  if (const char* home = std::getenv("HOME"); home != nullptr && IsUsableFolder(home)) return home;
  // A root current directory, refused above, is still returned here as the last resort.
  return current.empty() ? std::string(".") : current.string();
}

namespace {

// Entry n (0-based) of the folder list when it names a folder that can be entered.
std::string PreferredFolder(std::size_t n) {
  if (n >= FolderList.size()) return {};
  const std::string& folder = FolderList[n];
  return IsUsableFolder(folder) ? folder : std::string();
}

}  // namespace

std::string ProblemDialogFolder() {
  const std::string preferred = PreferredFolder(0);
  return preferred.empty() ? DialogStartFolder(true) : preferred;
}

std::string MacroDialogFolder() {
  const std::string preferred = PreferredFolder(2);
  return preferred.empty() ? DialogStartFolder() : preferred;
}

void RememberDialogChoice(const std::string& chosen) {
  if (chosen.empty()) return;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(chosen), ec);
  if (ec) return;
  // A name that does not exist yet, as when saving, also yields its parent folder.
  if (!std::filesystem::is_directory(path, ec)) path = path.parent_path();
  if (std::filesystem::is_directory(path, ec)) LastDialogFolder() = path.string();
}

void SetProblemFileSource(std::function<std::string()> source) {
  ProblemFileSource() = std::move(source);
  // Forgotten so that a folder remembered under the previous source cannot outrank the new
  // problem's folder.
  LastDialogFolder().clear();
}

}  // namespace qor
