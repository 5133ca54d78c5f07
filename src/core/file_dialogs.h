// The file dialogs the engine opens while it compiles or saves (Open Lookup File, Save Lookup File, the
// browse for a missing included file). The windows library installs a form with Qt dialogs; until then
// the headless form answers from a script, so that nothing waits for a user who is not there.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qor {

// One request: the caption, the filter ("Text files (.TXT)|*.TXT|..."), the filter entry chosen at
// start (from 1), the default extension (without the dot) and the name the dialog starts with.
struct TFileDialogRequest {
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string DefaultExtension;
  std::string InitialName;
  bool Save = false;
};

class TFileDialogService {
 public:
  virtual ~TFileDialogService() = default;
  // The chosen file (a full path), or empty for Cancel.
  virtual std::string Choose(const TFileDialogRequest& request) = 0;
};

// Answers from Answers (front first; an empty answer is Cancel) and Cancel when none is left; keeps
// every request.
class THeadlessFileDialogs final : public TFileDialogService {
 public:
  std::string Choose(const TFileDialogRequest& request) override;
  std::deque<std::string> Answers;
  std::vector<TFileDialogRequest> Requests;
};

// The form in use (the headless one until another is installed) and its installation (nil puts the
// headless form back).
TFileDialogService& FileDialogs();
void InstallFileDialogs(TFileDialogService* service);
// The folder a file dialog starts in: with problemFirst the open problem's folder when the problem has
// a file, else the folder of the file chosen last in a file dialog, else the problem's folder, else the
// current folder unless it is the file-system root, else the user's home folder. Never empty.
std::string DialogStartFolder(bool problemFirst = false);
// The folder File > Open, Merge and Save As start in: the default file folder of the preferences
// (Directories, FolderList entry 1) when it is set and can be entered, else DialogStartFolder(true).
std::string ProblemDialogFolder();
// The folder the macro-file dialog starts in: the default macro folder (FolderList entry 3) when it is set
// and can be entered, else DialogStartFolder().
std::string MacroDialogFolder();
// Remembers the folder of a file (or a folder) chosen in a file dialog for the next one.
void RememberDialogChoice(const std::string& chosen);
// The file of the open problem (empty while it has none), asked by DialogStartFolder; the main window
// installs it, nil removes it; either forgets the folder used last.
void SetProblemFileSource(std::function<std::string()> source);

// The form installed in place of the headless one (nullptr while the headless form answers).
TFileDialogService* InstalledFileDialogs();
// The headless form, emptied of answers and requests, installed and returned.
THeadlessFileDialogs& InstallHeadlessFileDialogs();

}  // namespace qor
