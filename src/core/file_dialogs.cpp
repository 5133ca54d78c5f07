#include "core/file_dialogs.h"

namespace qor {

namespace {

THeadlessFileDialogs& HeadlessForm() {
  static THeadlessFileDialogs form;
  return form;
}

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

THeadlessFileDialogs& InstallHeadlessFileDialogs() {
  THeadlessFileDialogs& form = HeadlessForm();
  form.Answers.clear();
  form.Requests.clear();
  Installed() = nullptr;
  return form;
}

}  // namespace qor
