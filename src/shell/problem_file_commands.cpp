#include "shell/problem_file_commands.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "commands/command_server_lines.h"
#include "commands/program_mode.h"
#include "core/file_dialogs.h"
#include "core/macro_recording.h"
#include "commands/problem_files.h"
#include "core/replace_file.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/write_targets.h"
#include "driver/engine.h"
#include "driver/equation_library.h"
#include "files/problem_file.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"
#include "shell/modal_runner.h"
#include "shell/save_dialog.h"
#include "shell/window_places.h"
#include "settings_dialogs/save_prompts.h"

namespace fs = std::filesystem;

namespace qor::shell {

namespace {

constexpr std::size_t OffRecentFileCount = TPreferences::OffRecentFileCount;

using commands::AutoSaveNameOf;
using commands::ProblemExtension;
using commands::QorNameOf;

}  // namespace

bool ControlKeyHeld() {
  platform::Services& services = platform::CurrentServices();
  return services.keyDown && services.keyDown(platform::Key::Control);
}

TProblemFileCommands::TProblemFileCommands(TFrame frame) : frame_(std::move(frame)) {
  const int minutes = Preferences.Word(TPreferences::OffAutosaveMinutes);
  AutoSaveTimer.setInterval(std::max(1, minutes) * 60'000);
  connect(&AutoSaveTimer, &QTimer::timeout, this, &TProblemFileCommands::AutoSaveTimerTimer);
  if (minutes >= 1 && !DistributableMode) AutoSaveTimer.start();
  // the file dialogs start in the problem's folder
  SetProblemFileSource([this] { return FileName; });
}

TProblemFileCommands::~TProblemFileCommands() { SetProblemFileSource({}); }

void TProblemFileCommands::SetFileMenu(QMenu* menu, int fixedItems) {
  fileMenu_ = menu;
  fixedFileItems_ = fixedItems;
}

void TProblemFileCommands::UpdateCaption() {
  if (frame_.Shell != nullptr) frame_.Shell->SetCaption(FileName);
}

// ---- Problem files ---------------------------------------------------------------------------------

int TProblemFileCommands::RecentFileCount() { return Preferences.Word(OffRecentFileCount); }

bool TProblemFileCommands::CanClear() {
  if (EquationLibraryLoading()) return true;
  const std::string ext = ProblemExtension(FileName);
  // Nothing changed, nothing to keep: a text problem that was only looked at, solved or printed is
  // dropped without a question, as a problem file is.
  if (ProblemUnchanged) return true;
  std::string newName = FileName;
  int question;
  if (FileName.empty()) {
    question = msg::UntitledFileChangedSave;
  } else if (ext != ".QOR") {
    newName = QorNameOf(FileName);
    if (ProblemUnchanged) {
      MessageParams[1] = FileName;
      MessageParams[2] = newName;
      question = msg::FileSavedWishSave;
    } else {
      MessageParams[1] = FileName;
      question = msg::FileChangedSave;
    }
  } else {
    MessageParams[1] = FileName;
    question = msg::FileChangedSave;
  }
  // the question box: caption "File Changed", the question icon, Yes, No and Cancel
  platform::MessageBoxRequest request;
  request.text = MessageTextOf(question);
  request.icon = platform::MessageIcon::Question;
  request.caption = MessageTextOf(msg::FileChanged);
  request.buttons = platform::ButtonYes | platform::ButtonNo | platform::ButtonCancel;
  const int answer = platform::ShowMessageBoxRequest(request);
  if (answer == MrCancel) return false;
  if (answer != MrYes) return true;
  if (ext == ".QOR" || FileName.empty()) return Save();
  // Another file already under the new name is replaced only after the overwrite question of Save As.
  const std::string previous = FileName;
  std::error_code ec;
  const bool taken = fs::exists(newName, ec);
  FileName = newName;
  const bool saved = taken ? SaveAs() : Save();
  if (!saved) {
    FileName = previous;
    return false;
  }
  // The .QOR written is named where the user looks for it: the Save item and the newest entry of the
  // recent-file list (the text file stays listed under its own name below it).
  frame_.Shell->SetSaveItemCaption(MessageTextOf(msg::Save) + FileName);
  ListRecentFile(FileName);
  return true;
}

void TProblemFileCommands::DeleteAutoSaveFile() {
  if (!AutoSaveFileName.empty() && !AutoSaveCopyKept(AutoSaveFileName)) {
    std::error_code ec;
    fs::remove(AutoSaveFileName, ec);
  }
  AutoSaveFileName.clear();
}

namespace {

// The failure a read left pending, or one naming the file when it left none.
TDiagnostic ReadFailureOf(const std::string& name) {
  if (HasError()) return PendingDiagnostic();
  return TextDiagnostic(name + " could not be read.");
}

}  // namespace

namespace {

std::string TimeText(std::filesystem::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
  return platform::ToWindows1252(QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat));
}

// The question about an autosave copy another run left: open it, keep it aside, or discard it. Esc and
// the window's close button keep it aside, which loses nothing.
class TAutoSaveCopyDlg : public QDialog {
 public:
  enum TChoice { KeepAside = QDialog::Rejected, OpenCopy = QDialog::Accepted, Discard = 2 };
  TAutoSaveCopyDlg(QWidget* parent, const QString& text) : QDialog(parent) {
    setObjectName(QStringLiteral("AutoSaveCopyDlg"));
    setWindowTitle(QStringLiteral("Autosave Copy"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(480);
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* caption, const char* name, int choice) {
      auto* b = new QPushButton(QString::fromLatin1(caption), this);
      b->setObjectName(QString::fromLatin1(name));
      connect(b, &QPushButton::clicked, this, [this, choice] { done(choice); });
      buttons->addWidget(b);
      return b;
    };
    QPushButton* open = button("&Open the Copy", "OpenCopy", OpenCopy);
    button("&Keep It Aside", "KeepAside", KeepAside);
    button("&Discard It", "Discard", Discard);
    open->setDefault(true);
    open->setFocus();
    layout->addLayout(buttons);
  }
};

}  // namespace

std::string TProblemFileCommands::AnswerLeftAutoSaveCopy(const std::string& name) {
  commands::TLeftAutoSaveCopy copy;
  if (!commands::FindLeftAutoSaveCopy(name, copy)) return name;
  const std::string when = TimeText(copy.Written) + (copy.Newer ? ", newer than the file" : ", older than the file");
  // A run without a person asks nothing: the copy stays where it is, untouched, and no save or autosave
  // of this run replaces or deletes it.
  if (commands::ProgramMode().Silent || commands::ProgramMode().Server || platform::InSilentRun()) {
    KeepAutoSaveCopy(copy.Path);
    platform::MessageBoxRequest note;
    note.text = name + " has an autosave copy that another run left, " + copy.Path + " (written " + when +
                "). Nobody was asked about it: it was left as it is, and the file was opened as it stands.";
    note.icon = platform::MessageIcon::Warning;
    note.buttons = platform::ButtonOK;
    platform::ShowMessageBoxRequest(note);
    return name;
  }
  const std::string aside = commands::KeptAsideName(name);
  const std::string text =
      name + " has an autosave copy, " + copy.Path + ", written " + when +
      ". The program ended without saving the problem to the file: the copy may hold changes the file does "
      "not.\n\n"
      "Open the Copy: the problem is read from the copy (Save writes it to " + name + ").\n"
      "Keep It Aside: the copy is renamed " + aside + " and the file is opened as it stands.\n"
      "Discard It: the copy is deleted and the file is opened as it stands.";
  TAutoSaveCopyDlg question(frame_.DialogParent, platform::FromWindows1252(text));
  // no autosave (nor its question for an untitled problem) while the question is open
  const bool autosaving = AutoSaveTimer.isActive();
  AutoSaveTimer.stop();
  const int choice = RunModal(question);
  if (autosaving) AutoSaveTimer.start();
  // answered: the copy is the user's to open, keep or delete (a run without a person may have kept it)
  ReleaseAutoSaveCopy(copy.Path);
  if (choice == TAutoSaveCopyDlg::OpenCopy) {
    // the copy is the problem's now: its save deletes it, autosave writes it
    AdoptAutoSaveCopy(copy.Path);
    return copy.Path;
  }
  if (choice == TAutoSaveCopyDlg::Discard) {
    std::error_code ec;
    std::error_code gone;
    if ((fs::remove(copy.Path, ec) && !ec) || !fs::exists(copy.Path, gone)) return name;
    KeepAutoSaveCopy(copy.Path);
    ShowListingBox(copy.Path + " could not be deleted (" + ec.message() + "): it is kept as it is.", MsgError, true);
    return name;
  }
  if (const int code = commands::MoveCopyAside(copy.Path, aside); code != 0) {
    KeepAutoSaveCopy(copy.Path);
    ShowListingBox(copy.Path + " could not be renamed " + aside + " (" + IOFailureReason(code) +
                       "): it is kept as it is, and nothing writes over it while the program runs.",
                   MsgError, true);
  }
  return name;
}

bool TProblemFileCommands::ReadaFile(const std::string& name) {
  DeleteAutoSaveFile();
  // An autosave copy that another run left is answered for before anything could replace it.
  const std::string from = AnswerLeftAutoSaveCopy(name);
  FileName = name;
  SetProblemFolderOf(FileName);
  TOwnerDrawMemo* memo = frame_.Equations->Memo();
  memo->Suppress = true;
  const bool complete = commands::ReadProblem(from, *memo);
  memo->Suppress = false;
  fromAutoSaveCopy_ = complete && from != name;
  ReadFailure = complete ? TDiagnostic{} : ReadFailureOf(name);
  ErrorNumber = 0;
  if (!complete) {
    // A file that was refused or read only in part is never saved over without a question: the
    // problem becomes untitled, so that Save asks for a name.
    FileName.clear();
    frame_.Shell->SetSaveItemCaption(MessageTextOf(msg::Save));
  } else if (from != name) {
    // read from its autosave copy: the problem is the file's, and Save writes it there
    frame_.Shell->SetSaveItemCaption(MessageTextOf(msg::Save) + name);
  }
  if (!ControlKeyHeld()) DiagramUpdate();
  // A problem file brings its windows back where they stood.
  arranged_ = complete && ProblemExtension(name) == ".QOR";
  if (arranged_)
    if (QMdiArea* area = frame_.Equations->Frame()->mdiArea()) ArrangeWindowsAfterRead(*area);
  // a problem read from its autosave copy differs from its file until it is saved
  ProblemUnchanged = !fromAutoSaveCopy_;
  // A file that was refused leaves the recent-file list, and the files of another program's requests stay
  // out of it (they would push the user's problems out).
  if (!complete || !commands::ServingServerRequest()) ListRecentFile(name, complete);
  memo->document()->clearUndoRedoStacks();
  UpdateCaption();
  return complete;
}

bool TProblemFileCommands::OpenFileName(const std::string& name) {
  const bool complete = ReadaFile(name);
  if (!ControlKeyHeld()) InitialCheck();
  // The windows of a problem file stay as it arranged them.
  if (!arranged_) frame_.Equations->BringToFront();
  frame_.Equations->Memo()->document()->clearUndoRedoStacks();
  return complete;
}

void TProblemFileCommands::Open() {
  if (!CanClear()) return;
  SolutionCurrent = false;
  const QString start = platform::FromWindows1252(ProblemDialogFolder());
  const QString chosen = QFileDialog::getOpenFileName(
      frame_.DialogParent, QStringLiteral("Open"), start,
      QStringLiteral("QOR (*.QOR *.qor);;Text (*.TXT *.txt);;Import (*.XPT *.xpt);;Library files (*.LIB *.lib);;All types (*)"));
  if (chosen.isEmpty()) return;
  RememberDialogChoice(platform::ToWindows1252(chosen));
  OpenChosenFile(platform::ToWindows1252(chosen));
}

bool TProblemFileCommands::OpenChosenFile(const std::string& name) {
  DeleteAutoSaveFile();
  AddSearchDirectory(fs::path(name).parent_path().string());
  return OpenFileName(name);
}

void TProblemFileCommands::Merge() {
  SolutionCurrent = false;
  const QString chosen = QFileDialog::getOpenFileName(
      frame_.DialogParent, QStringLiteral("Merge"), platform::FromWindows1252(ProblemDialogFolder()),
      QStringLiteral("QOR (*.QOR *.qor);;Text (*.TXT *.txt);;Import (*.XPT *.xpt);;Library files (*.LIB *.lib);;All types (*)"));
  if (!chosen.isEmpty()) {
    RememberDialogChoice(platform::ToWindows1252(chosen));
    MergeChosenFile(platform::ToWindows1252(chosen));
  } else {
    ProblemUnchanged = false;  // a cancelled merge still marks the problem changed
  }
}

bool TProblemFileCommands::MergeChosenFile(const std::string& name) {
  SolutionCurrent = false;
  AddSearchDirectory(fs::path(name).parent_path().string());
  std::string text;
  const bool merged = commands::ReadMergeFile(name, text);
  ReadFailure = merged ? TDiagnostic{} : ReadFailureOf(name);
  if (merged && !text.empty()) {
    QString plain = platform::FromWindows1252(text);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    frame_.Equations->Memo()->insertPlainText(plain);
  }
  ErrorNumber = 0;
  ProblemUnchanged = false;
  return merged;
}

void TProblemFileCommands::New() {
  if (!CanClear() && !commands::ProgramMode().Silent) return;
  ResetProblem();
  DeleteAutoSaveFile();
  fromAutoSaveCopy_ = false;
  FileName.clear();
  SetProblemFolderOf(FileName);
  frame_.Equations->Show();
  frame_.Equations->Memo()->ResetEditor();
  frame_.Equations->Memo()->document()->clearUndoRedoStacks();
  frame_.Equations->BringToFront();
  frame_.Equations->Memo()->setFocus();
  ProblemUnchanged = true;
  UpdateCaption();
}

bool TProblemFileCommands::Save() {
  if (FileName.empty() || ProblemExtension(FileName) != ".QOR") return SaveAs();
  // Another program changed the file since it was read or saved: replace it only when the user says so
  // (Enter keeps it and asks for another name); a run without a person refuses in SaveProblemAs.
  if (!commands::ProgramMode().Silent && commands::ChangedOnDiskSinceRead(FileName)) {
    MessageParams[1] = FileName.substr(0, MessageParamLength);
    const int answer = ShowMessageBoxDefault(MessageTextOf(msg::ChangedAnotherProgramSince), MsgQuestionYesNoCancel,
                                             true, MrNo);
    if (answer == MrNo) return SaveAs();
    if (answer != MrYes) return false;
    return SaveAsFile(FileName, false, false, true);
  }
  return SaveAsFile(FileName);
}

bool TProblemFileCommands::SaveAs() {
  // Purging is offered only for many unused variables of a checked problem, or after message 70 (the
  // memory for variables is used up).
  const std::int32_t unused = CountUnusedVariables();
  const bool offerPurge = unused > 100 && (EquationsChecked || ErrorNumber == msg::QORProvidesMemorySpace);
  shell::TMySaveDialog dialog(frame_.DialogParent, offerPurge ? QStringLiteral("PURGEVARS") : QStringLiteral("SAVEASOLD"),
                              offerPurge ? unused : 0);
  dialog.setWindowTitle(QStringLiteral("Save As"));
  dialog.setDefaultSuffix(QStringLiteral("QOR"));
  dialog.setDirectory(platform::FromWindows1252(ProblemDialogFolder()));
  const QString current = platform::FromWindows1252(FileName);
  const QString extension = platform::FromWindows1252(ProblemExtension(FileName));
  const QStringList filters = dialog.nameFilters();
  if (const int index = shell::SaveFilterIndex(extension); index >= 1 && index <= filters.size())
    dialog.selectNameFilter(filters[index - 1]);
  QString proposed = current;
  if (!extension.isEmpty()) {
    // the extension at the end of the name, not the same letters in a folder name before it
    const qsizetype at = current.toUpper().lastIndexOf(extension);
    if (at >= 0) proposed = current.left(at);
  }
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  // a name typed without an extension takes the current file's own one when its type is chosen
  // (hx.txt is saved as hx.txt, not as hx.TXT beside it)
  dialog.OwnExtension = QFileInfo(current).suffix();
  if (shell::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  if (dialog.OlderFormatChecked &&
      ShowMessageBox(MessageTextOf(msg::SomeCapabilitiesNotSupported), MsgWarnOKCancel, false) != MrOK)
    return false;
  const std::string name = platform::ToWindows1252(dialog.selectedFiles().front());
  RememberDialogChoice(name);
  AddSearchDirectory(fs::path(name).parent_path().string());
  // the dialog asked before a file already there is replaced
  if (!SaveAsFile(name, dialog.OlderFormatChecked, dialog.PurgeChecked, true)) return false;
  frame_.Shell->SetSaveItemCaption(MessageTextOf(msg::Save) + FileName);
  // the recent-file list follows: the saved name is its newest entry
  ListRecentFile(FileName);
  return true;
}

void TProblemFileCommands::ListRecentFile(const std::string& name, bool listed) {
  // File names are case-sensitive here: hx.txt and hx.TXT are two files, two entries.
  const QString entry = platform::FromWindows1252(name);
  for (qsizetype i = RecentFiles.size() - 1; i >= 0; --i)
    if (RecentFiles[i] == entry) RecentFiles.removeAt(i);
  if (listed && name.size() > 3) {
    RecentFiles.push_back(entry);
    while (RecentFiles.size() > std::max(0, RecentFileCount())) RecentFiles.pop_front();
  }
  FixFileNameList();
}

bool TProblemFileCommands::SaveAsFile(const std::string& name, bool olderFormat, bool purgeVars,
                                      bool replaceChanged) {
  if (!commands::SaveProblemAs(name, olderFormat, purgeVars, replaceChanged)) return false;
  fromAutoSaveCopy_ = false;
  FileName = name;
  ProblemUnchanged = true;
  UpdateCaption();
  return true;
}

void TProblemFileCommands::FixFileNameList() {
  if (fileMenu_ == nullptr) return;
  // The list's items are made once and kept: taken out of the menu, renamed and put back, never deleted.
  // An item of the list may be running its own command (the problem it opens changes the list), and a
  // macro of many OPEN lines, which does not return to the event loop between its lines, makes no new
  // items that would wait there to be deleted.
  QList<QAction*> items = fileMenu_->actions();
  while (items.size() > fixedFileItems_) {
    fileMenu_->removeAction(items.back());
    items.pop_back();
  }
  const int count = static_cast<int>(RecentFiles.size());
  if (RecentFileCount() == 0 || count == 0) return;
  if (recentSeparator_ == nullptr) {
    recentSeparator_ = new QAction(this);
    recentSeparator_->setSeparator(true);
  }
  fileMenu_->addAction(recentSeparator_);
  for (int i = 0; i < count; ++i) {
    if (i >= recentItems_.size()) {
      auto* made = new QAction(this);
      connect(made, &QAction::triggered, this, [this, made] { OpenFileItem(made->data().toInt()); });
      recentItems_.push_back(made);
    }
    QAction* item = recentItems_[i];
    const int tag = count - 1 - i;
    item->setText(QString::number(i + 1) + QStringLiteral(". ") + RecentFiles[tag]);
    item->setData(tag);
    fileMenu_->addAction(item);
  }
}

void TProblemFileCommands::OpenFileItem(int tag) {
  if (tag < 0 || tag >= RecentFiles.size() || !CanClear()) return;
  SolutionCurrent = false;
  const std::string name = platform::ToWindows1252(RecentFiles[tag]);
  std::error_code ec;
  if (fs::is_regular_file(name, ec)) {
    OpenFileName(name);
  } else {
    MessageParams[1] = name;
    ShowMessageBox(MessageTextOf(msg::NoLongerExists), MsgWarning, true);
    RecentFiles.removeAt(tag);
    FixFileNameList();
  }
}

void TProblemFileCommands::AutoSaveTimerTimer() {
  if (commands::ProgramMode().Silent || RecordingMacro || MacroWindowRunning || commands::ProgramMode().Server ||
      DistributableMode)
    return;
  if (FileName.empty()) {
    // An untitled problem needs a name first: the question comes back until a name is given or
    // autosave is disabled (the timer then stays stopped until the preferences start it again).
    AutoSaveTimer.stop();
    for (;;) {
      settings_dialogs::TAutoSaveDlg question(frame_.DialogParent);
      if (RunModal(question) != QDialog::Accepted) return;
      SaveAs();
      if (!FileName.empty()) {
        AutoSaveTimer.start();
        return;
      }
    }
  }
  // a copy another run left that is kept for the user is neither written over nor made this run's own
  const std::string copy = AutoSaveNameOf(FileName);
  if (AutoSaveCopyKept(copy)) return;
  AutoSaveFileName = copy;
  commands::WriteAutoSaveCopy(AutoSaveFileName);
}

void TProblemFileCommands::ApplyPreferences() {
  const int minutes = Preferences.Word(TPreferences::OffAutosaveMinutes);
  AutoSaveTimer.setInterval(std::max(1, minutes) * 60'000);
  if (minutes >= 1 && !DistributableMode) AutoSaveTimer.start();
  else AutoSaveTimer.stop();
  if (RecentFileCount() <= 0) RecentFiles.clear();
  while (RecentFiles.size() > std::max(0, RecentFileCount())) RecentFiles.pop_front();
  FixFileNameList();
}

void TProblemFileCommands::LoadRecentFiles() {
  RecentFiles.clear();
  if (ListFolder.empty() || RecentFileCount() <= 0) return;
  std::ifstream in(fs::path(ListFolder) / "QOR.FNL", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) RecentFiles.push_back(platform::FromWindows1252(line));
  }
  while (RecentFiles.size() > RecentFileCount()) RecentFiles.pop_front();
  FixFileNameList();
}

void TProblemFileCommands::WriteListFiles() {
  // A distributable program keeps no lists: those of the program it was built from stay as they are.
  if (ListFolder.empty() || commands::ProgramMode().Silent || DistributableMode) return;
  if (RecentFileCount() > 0) {
    std::string recent;
    for (const QString& entry : RecentFiles) recent += platform::ToWindows1252(entry) + "\r\n";
    WriteFileReplacing((fs::path(ListFolder) / "QOR.FNL").string(), recent);
  }
  WriteFileReplacing((fs::path(ListFolder) / "QOR.DIR").string(), FolderListText(FolderList, FluidLibraryFolders));
}

void TProblemFileCommands::Exit() {
  if (!DistributableMode && !commands::ProgramMode().Silent && !CanClear()) return;
  // the macro being written is asked about as Close Macro asks
  if (!commands::ProgramMode().Silent)
    if (TMacroRecorder* macro = MacroRecorder(); macro != nullptr && !macro->AskToSaveLines()) return;
  frame_.BeginClose();
  ResetProblem();
  WriteListFiles();
  DeleteAutoSaveFile();
  frame_.Close();
}

}  // namespace qor::shell
