#include "shell/main_window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "core/replace_file.h"
#include "core/globals.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/write_targets.h"
#include "driver/engine.h"
#include "driver/solve_dispatch.h"
#include "driver/table_runs.h"
#include "tables/table_model.h"
#include "files/problem_file.h"
#include "files/xpt.h"
#include "report_window/report_dialog.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "shell/calculation_commands.h"
#include "shell/calculation_windows.h"
#include "shell/constants_window.h"
#include "shell/equation_form.h"
#include "shell/find_replace.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "shell/modal_runner.h"
#include "shell/save_dialog.h"
#include "shell/unit_info_dialog.h"

namespace fs = std::filesystem;

namespace qor::shell {

namespace {

constexpr std::size_t OffRecentFileCount = TPreferences::OffRecentFileCount;

// The first four characters of the upper-cased extension (".QOR"); ".QOR" for an untitled problem.
std::string ProblemExtension(const std::string& file) {
  if (file.empty()) return ".QOR";
  return UpperExtension(file, 4);
}

// The name a problem read from another kind of file is saved under: its file name with the extension
// ".QOR" in place of its own, in the same folder.
std::string QorNameOf(const std::string& file) {
  fs::path path(file);
  path.replace_extension(".QOR");
  return path.string();
}

std::string AutoSaveNameOf(const std::string& file) {
  const fs::path path(file);
  return (path.parent_path() / ("~" + path.filename().string())).string();
}

}  // namespace

TQOR_D::TQOR_D() {
  setWindowTitle(QStringLiteral("QOR"));
  area_ = new QMdiArea(this);
  area_->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(area_);
  equations_ = new TEquationForm(area_);
  solution_ = new TSolutionForm(area_);
  find_ = new TFindDialog(this, *equations_);
  replace_ = new TReplaceDialog(this, *equations_);
  compiling_ = new TCompilingForm(this);
  warnings_ = new TWarningsForm(this);
  find_->Replace = replace_;
  replace_->Find = find_;
  equations_->CloseResultWindows = [this] { CloseResultWindows(); };
  TNeighbours& neighbours = CurrentNeighbours();
  previousShell_ = neighbours.Shell;
  previousEditor_ = neighbours.Editor;
  neighbours.Shell = this;
  neighbours.Editor = equations_->Memo();
  CreateMenus();
  CreateMenuCommands();
  CreateSpeedbar();
  const int minutes = Preferences.Word(TPreferences::OffAutosaveMinutes);
  AutoSaveTimer.setInterval(std::max(1, minutes) * 60'000);
  connect(&AutoSaveTimer, &QTimer::timeout, this, &TQOR_D::AutoSaveTimerTimer);
  if (minutes >= 1 && !DistributableMode) AutoSaveTimer.start();
  resize(1000, 700);
  equations_->Frame()->resize(640, 420);
  solution_->Frame()->resize(420, 360);
  solution_->Frame()->move(300, 160);
  SetCaption(FileName);
}

TQOR_D::~TQOR_D() {
  RemoveWindowHooks();
  TNeighbours& neighbours = CurrentNeighbours();
  if (neighbours.Shell == this) neighbours.Shell = previousShell_;
  if (neighbours.Editor == equations_->Memo()) neighbours.Editor = previousEditor_;
  if (calculationWindowsInstalled_) {
    Compiling().SetDisplay(nullptr);
    SetWarningsView(nullptr);
    SetProgressDlgFactory(nullptr);
    DispatchWindows().ShowWarningsWindow = nullptr;
    RemoveCalculationDialogs();
  }
}

void TQOR_D::InstallCalculationWindows() {
  Compiling().SetDisplay(compiling_);
  SetWarningsView(warnings_);
  TProgressForm::Install();
  InstallDispatchWindows();
  InstallCalculationDialogs();
  calculationWindowsInstalled_ = true;
}

void TQOR_D::ShowWarnings() {
  if (WarningsIssued) warnings_->exec();
}

TGForm* TQOR_D::WindowTable(int tag) const {
  switch (tag) {
    case TagEquations: return equations_;
    case TagSolution: return solution_;
    default: return nullptr;
  }
}

void TQOR_D::CreateMenus() {
  fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
  fileMenu_->addAction(QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")), this, [this] { New1Click(); });
  fileMenu_->addAction(QStringLiteral("&Open..."), QKeySequence(QStringLiteral("Ctrl+O")), this, [this] { Open1Click(); });
  fileMenu_->addAction(QStringLiteral("&Merge..."), this, [this] { Merge1Click(); });
  saveAction_ = fileMenu_->addAction(QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")), this, [this] { Save1Click(); });
  fileMenu_->addAction(QStringLiteral("Save &As..."), this, [this] { SaveAs1Click(); });
  fileMenu_->addAction(QStringLiteral("Create LaTeX/PDF Report..."), this,
                       [this] { RunCreateLatexReportCommand(this, FileName); });
  fileMenu_->addSeparator();
  fileMenu_->addAction(QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Ctrl+Q")), this, [this] { Exit1Click(); });
  fixedFileItems_ = static_cast<int>(fileMenu_->actions().size());

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, this, [this] { Cut1Click(); });
  edit->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, this, [this] { Copy1Click(); });
  edit->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, this, [this] { Paste1Click(); });
  edit->addSeparator();
  edit->addAction(QStringLiteral("Co&mment"), this, [this] { equations_->Memo()->ToggleCommentOfSelection(); });

  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->addAction(QStringLiteral("&Find..."), QKeySequence(Qt::Key_F10), this, [this] { Find1Click(); });
  search->addAction(QStringLiteral("&Replace..."), QKeySequence(Qt::Key_F11), this, [this] { Replace1Click(); });
  search->addAction(QStringLiteral("&Next"), QKeySequence(Qt::Key_F12), this, [this] { Next1Click(); });

  QMenu* calculate = menuBar()->addMenu(QStringLiteral("&Calculate"));
  calculate->addAction(QStringLiteral("&Check/Format"), QKeySequence(QStringLiteral("Ctrl+K")), this, [this] { CheckFormat1Click(); });
  calculate->addAction(QStringLiteral("&Solve"), QKeySequence(Qt::Key_F2), this, [this] { Solve1Click(); });
  calculate->addAction(QStringLiteral("Solve &Table"), QKeySequence(Qt::Key_F3), this, [this] { SolveTable1Click(); });
  calculate->addAction(QStringLiteral("&Min/Max..."), QKeySequence(Qt::Key_F4), this, [this] { MinMax1Click(); });
  calculate->addAction(QStringLiteral("&Uncertainty Propagation..."), this, [this] { UncertaintyPropagation1Click(); });

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  QAction* constants = constantsAction_ = options->addAction(QStringLiteral("Co&nstants..."), this, [this] {
    TConstantDlg dialog(this, equations_->Memo());
    dialog.exec();
  });
  connect(options, &QMenu::aboutToShow, this, [constants] {
    constants->setEnabled(!Preferences.ComplexMode() && !ConstantsList.empty());
  });
  options->addAction(QStringLiteral("Unit &Conversion Info"), this, [this] {
    TConvertInfoDlg dialog(this);
    dialog.exec();
  });

  QMenu* windows = menuBar()->addMenu(QStringLiteral("&Windows"));
  windows->addAction(QStringLiteral("&Equations"), QKeySequence(QStringLiteral("Ctrl+E")), this, [this] { ShowEquationsWindow(); });
  solutionAction_ = windows->addAction(QStringLiteral("&Solution"), QKeySequence(QStringLiteral("Ctrl+U")), this,
                                       [this] { ShowSolutionWindow(); });
  // Solution is there only for a solved problem or the values of a failed solve, never after a check
  // or compile that ended in an error. Once the menu closes the item answers its shortcut again, and
  // ShowSolutionWindow refuses by itself.
  connect(windows, &QMenu::aboutToShow, this, [this] { solutionAction_->setEnabled(ResultsShowable()); });
  connect(windows, &QMenu::aboutToHide, this, [this] { solutionAction_->setEnabled(true); });
  windows->addAction(QStringLiteral("&Warnings"), this, [this] { ShowWarnings(); });
  windows->addSeparator();
  windows->addAction(QStringLiteral("&Tile"), this, [this] { area_->tileSubWindows(); });
  windows->addAction(QStringLiteral("&Cascade"), this, [this] { area_->cascadeSubWindows(); });
}

// ---- Shell services --------------------------------------------------------------------------------

void TQOR_D::SetCaption(const std::string& /*fileName*/) {
  std::string caption = "Qorvant:  " + FileName;
  if (Preferences.ComplexMode()) caption += " - " + MessageTextOf(msg::ComplexMode);
  const QString text = platform::FromWindows1252(caption).left(255);
  if (text == CaptionText) return;
  CaptionText = text;
  setWindowTitle(text);
}

void TQOR_D::SetSaveItemCaption(const std::string& caption) {
  if (saveAction_ != nullptr) saveAction_->setText(platform::FromWindows1252(caption));
}

void TQOR_D::ActivateEquationsWindow() { equations_->BringToFront(); }

void TQOR_D::CloseResultWindows() {
  if (solution_->Shown()) solution_->Hide();
}

// ---- Calculation commands ------------------------------------------------------------------------

void TQOR_D::Solve1Click() {
  ErrorNumber = 0;
  if (Calculating) return;
  TCommandScope scope(*this);
  CurrentRun = 0;
  UncertaintyMode = false;
  UncertaintyTableMode = false;
  UseDiagramInput = true;
  Calculating = true;
  MinMaxActive = false;
  solution_->Hide();
  CheckOnly = false;
  ImplicitCheck = false;
  RecordMacroLine("Solve");
  const TCompileOutcome outcome = CompileAndSolve(false);
  (void)outcome;
  if (SolutionCurrent) {
    solution_->SetCaption(QStringLiteral("Solution"));
    if (solution_->VarinSolution()) solution_->BringToFront();
  } else {
    solution_->SetCaption(platform::FromWindows1252(MessageTextOf(msg::LastIterationValues)));
  }
  Calculating = false;
}

void TQOR_D::SolveTable1Click() {
  if (TableForm(TableParametric) == nullptr) {
    MessageParams[1] = "Parametric";
    ErrorNumber = msg::TableExistUseCommand;
    ShowMessageBox(MessageTextOf(msg::TableExistUseCommand), MsgError, true);
    ErrorNumber = 0;
    return;
  }
  if (Calculating) return;
  TCommandScope scope(*this);
  Calculating = true;
  MinMaxActive = false;
  // every run of the current table (the Solve Table dialog that chooses them comes with the table window)
  SolveTableCommand(1, 1, TableRows[TableParametric]);
  ErrorNumber = 0;
  Calculating = false;
  if (HasUnitErrors()) ShowMessageBox(MessageTextOf(msg::OneMorePotentialUnit), MsgWarning, true);
  ErrorNumber = 0;
}

void TQOR_D::CheckFormat1Click() {
  if (Calculating) return;
  TCommandScope scope(*this);
  Calculating = true;
  UncertaintyMode = false;
  UncertaintyTableMode = false;
  UseDiagramInput = true;
  ResetCommentList();
  equations_->ChangeHandled = false;
  equations_->EquationsChanged();
  ClearCompiledEquations();
  CheckOnly = true;
  CompileAndSolve(true);
  CheckOnly = false;
  Calculating = false;
  RenameParametricColumns();
}

// ---- Problem files ---------------------------------------------------------------------------------

int TQOR_D::RecentFileCount() { return Preferences.Word(OffRecentFileCount); }

bool TQOR_D::CanClear() {
  if (LoadingLibrary) return true;
  const std::string ext = ProblemExtension(FileName);
  if (ProblemUnchanged && ext == ".QOR") return true;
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
  platform::Services& services = platform::CurrentServices();
  const int answer = services.showMessageBox ? services.showMessageBox(request) : platform::ResultCancel;
  if (answer == MrCancel) return false;
  if (answer != MrYes) return true;
  if (ext == ".QOR" || FileName.empty()) return Save1Click();
  // Another file already under the new name is replaced only after the overwrite question of Save As.
  const std::string previous = FileName;
  std::error_code ec;
  const bool taken = fs::exists(newName, ec);
  FileName = newName;
  const bool saved = taken ? SaveAs1Click() : Save1Click();
  if (!saved) FileName = previous;
  return saved;
}

void TQOR_D::DeleteAutoSaveFile() {
  if (!AutoSaveFileName.empty()) {
    std::error_code ec;
    fs::remove(AutoSaveFileName, ec);
  }
  AutoSaveFileName.clear();
}

void TQOR_D::ReadaFile(const std::string& name) {
  DeleteAutoSaveFile();
  FileName = name;
  SetProblemFolderOf(FileName);
  TOwnerDrawMemo* memo = equations_->Memo();
  memo->Suppress = true;
  const std::string ext = ProblemExtension(name);
  bool complete = true;
  if (ext == ".XPT") {
    complete = ImportXpt(name, false);
  } else if (ext == ".QOR" || ext == ".LIB") {
    complete = OpenProblemFile(false, name);
  } else {
    std::string text;
    const int code = ReadFileText(name, text, 196'608);
    if (code != 0) {
      ShowIOError(code);
      complete = false;
    } else {
      // a text problem starts from the defaults, as a problem file does: nothing of the previous
      // problem's variables (units, guesses, limits) carries over
      ResetProblem();
      memo->SetText(text);
    }
  }
  memo->Suppress = false;
  ErrorNumber = 0;
  if (!complete) {
    // A file that was refused or read only in part is never saved over without a question: the
    // problem becomes untitled, so that Save asks for a name.
    FileName.clear();
    SetSaveItemCaption(MessageTextOf(msg::Save));
  }
  if (!ControlKeyHeld()) DoDiagramUpdate();
  ProblemUnchanged = true;
  // the recent-file list: the name moves to the end (newest)
  const QString entry = platform::FromWindows1252(name);
  for (qsizetype i = RecentFiles.size() - 1; i >= 0; --i)
    if (RecentFiles[i].compare(entry, Qt::CaseInsensitive) == 0) RecentFiles.removeAt(i);
  if (name.size() > 3) {
    RecentFiles.push_back(entry);
    while (RecentFiles.size() > std::max(0, RecentFileCount())) RecentFiles.pop_front();
    FixFileNameList();
  }
  memo->document()->clearUndoRedoStacks();
  SetCaption(FileName);
}

void TQOR_D::OpenFileName(const std::string& name) {
  ReadaFile(name);
  if (!ControlKeyHeld()) InitialCheck();
  equations_->BringToFront();
  equations_->Memo()->document()->clearUndoRedoStacks();
}

void TQOR_D::Open1Click() {
  if (!CanClear()) return;
  SolutionCurrent = false;
  const QString start = !FolderList.empty() ? platform::FromWindows1252(FolderList[0]) : QString();
  const QString chosen = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open"), start,
      QStringLiteral("QOR (*.QOR *.qor);;Text (*.TXT *.txt);;Import (*.XPT *.xpt);;Library files (*.LIB *.lib);;All types (*)"));
  if (!chosen.isEmpty()) OpenChosenFile(platform::ToWindows1252(chosen));
}

void TQOR_D::OpenChosenFile(const std::string& name) {
  DeleteAutoSaveFile();
  AddSearchDirectory(fs::path(name).parent_path().string());
  OpenFileName(name);
}

void TQOR_D::Merge1Click() {
  SolutionCurrent = false;
  const QString chosen = QFileDialog::getOpenFileName(
      this, QStringLiteral("Merge"), QString(),
      QStringLiteral("QOR (*.QOR *.qor);;Text (*.TXT *.txt);;Library files (*.LIB *.lib);;All types (*)"));
  if (!chosen.isEmpty()) {
    MergeChosenFile(platform::ToWindows1252(chosen));
  } else {
    ProblemUnchanged = false;  // a cancelled merge still marks the problem changed
  }
}

void TQOR_D::MergeChosenFile(const std::string& name) {
  SolutionCurrent = false;
  AddSearchDirectory(fs::path(name).parent_path().string());
  const std::string ext = ProblemExtension(name);
  if (ext == ".QOR" || ext == ".LIB" || ext == ".XPT") {
    OpenProblemFile(true, name);
  } else {
    std::string text;
    const int code = ReadFileText(name, text, 196'608);
    if (code != 0) {
      ShowIOError(code);
    } else {
      QString plain = platform::FromWindows1252(text);
      plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      equations_->Memo()->insertPlainText(plain);
    }
  }
  ErrorNumber = 0;
  ProblemUnchanged = false;
}

void TQOR_D::New1Click() {
  if (!CanClear() && !SilentMode) return;
  ResetProblem();
  DeleteAutoSaveFile();
  FileName.clear();
  SetProblemFolderOf(FileName);
  equations_->Show();
  equations_->Memo()->ResetEditor();
  equations_->Memo()->document()->clearUndoRedoStacks();
  equations_->BringToFront();
  equations_->Memo()->setFocus();
  ProblemUnchanged = true;
  SetCaption(FileName);
}

bool TQOR_D::Save1Click() {
  if (FileName.empty() || ProblemExtension(FileName) != ".QOR") return SaveAs1Click();
  return SaveAsFile(FileName);
}

bool TQOR_D::SaveAs1Click() {
  // Purging is offered only for many unused variables of a checked problem, or after message 70 (the
  // memory for variables is used up).
  const std::int32_t unused = CountUnusedVariables();
  const bool offerPurge = unused > 100 && (EquationsChecked || ErrorNumber == msg::QORProvidesMemorySpace);
  shell::TMySaveDialog dialog(this, offerPurge ? QStringLiteral("PURGEVARS") : QStringLiteral("SAVEASOLD"),
                              offerPurge ? unused : 0);
  dialog.setWindowTitle(QStringLiteral("Save As"));
  dialog.setDefaultSuffix(QStringLiteral("QOR"));
  if (ProgramFolderWritable && !FolderList.empty())
    dialog.setDirectory(platform::FromWindows1252(FolderList.front()));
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
  if (shell::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  if (dialog.OlderFormatChecked &&
      ShowMessageBox(MessageTextOf(msg::SomeCapabilitiesNotSupported), MsgWarnOKCancel, false) != MrOK)
    return false;
  const std::string name = platform::ToWindows1252(dialog.selectedFiles().front());
  AddSearchDirectory(fs::path(name).parent_path().string());
  if (!SaveAsFile(name, dialog.OlderFormatChecked, dialog.PurgeChecked)) return false;
  SetSaveItemCaption(MessageTextOf(msg::Save) + FileName);
  // the recent-file list gains the name when it is new
  const QString entry = platform::FromWindows1252(FileName);
  const bool listed = std::any_of(RecentFiles.begin(), RecentFiles.end(), [&entry](const QString& file) {
    return file.compare(entry, Qt::CaseInsensitive) == 0;
  });
  if (!listed && FileName.size() > 3) {
    RecentFiles.push_back(entry);
    while (RecentFiles.size() > std::max(0, RecentFileCount())) RecentFiles.pop_front();
    FixFileNameList();
  }
  return true;
}

bool TQOR_D::SaveAsFile(const std::string& name, bool olderFormat, bool purgeVars) {
  if (!SaveProblemFile(name, olderFormat, purgeVars, false)) return false;
  FileName = name;
  SetProblemFolderOf(FileName);
  ProblemUnchanged = true;
  SetCaption(FileName);
  return true;
}

void TQOR_D::FixFileNameList() {
  if (fileMenu_ == nullptr) return;
  QList<QAction*> items = fileMenu_->actions();
  while (items.size() > fixedFileItems_) {
    fileMenu_->removeAction(items.back());
    items.back()->deleteLater();
    items.pop_back();
  }
  const int count = static_cast<int>(RecentFiles.size());
  if (RecentFileCount() == 0 || count == 0) return;
  fileMenu_->addSeparator();
  for (int i = 0; i < count; ++i) {
    const int tag = count - 1 - i;
    QAction* item = fileMenu_->addAction(QString::number(i + 1) + QStringLiteral(". ") + RecentFiles[tag]);
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { OpenFileItem(tag); });
  }
}

void TQOR_D::OpenFileItem(int tag) {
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

void TQOR_D::AutoSaveTimerTimer() {
  if (SilentMode || DistributableMode) return;
  if (FileName.empty()) {
    // an untitled problem needs a name first; without one autosave stays off
    AutoSaveTimer.stop();
    return;
  }
  AutoSaveFileName = AutoSaveNameOf(FileName);
  const bool unchanged = ProblemUnchanged;
  SaveProblemFile(AutoSaveFileName, false, false, true);
  ProblemUnchanged = unchanged;
}

void TQOR_D::LoadRecentFiles() {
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

void TQOR_D::WriteListFiles() {
  if (ListFolder.empty() || SilentMode) return;
  if (RecentFileCount() > 0) {
    std::string recent;
    for (const QString& entry : RecentFiles) recent += platform::ToWindows1252(entry) + "\r\n";
    WriteFileReplacing((fs::path(ListFolder) / "QOR.FNL").string(), recent);
  }
  std::string folders;
  for (const std::string& line : FolderList) folders += line + "\r\n";
  WriteFileReplacing((fs::path(ListFolder) / "QOR.DIR").string(), folders);
}

void TQOR_D::Exit1Click() {
  if (!DistributableMode && !SilentMode && !CanClear()) return;
  Closing = true;
  ResetProblem();
  WriteListFiles();
  DeleteAutoSaveFile();
  close();
}

void TQOR_D::closeEvent(QCloseEvent* event) {
  if (!Closing) Exit1Click();
  if (Closing) {
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- Search ----------------------------------------------------------------------------------------

void TQOR_D::Find1Click() {
  find_->CallerTag = TagEquations;
  find_->Activate();
  find_->exec();
  LastSearchWasFind = true;
  LastSearchWasReplace = false;
}

void TQOR_D::Replace1Click() {
  LastSearchWasFind = false;
  LastSearchWasReplace = true;
  replace_->Activate();
  replace_->exec();
}

void TQOR_D::Next1Click() {
  TOwnerDrawMemo& memo = *equations_->Memo();
  QTextCursor c = memo.textCursor();
  if (c.hasSelection()) {
    const int end = c.selectionEnd();
    c.setPosition(c.selectionStart() + 1);
    c.setPosition(end, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
  }
  if (LastSearchWasFind) {
    FindInEquations(*equations_, find_->FindText, find_->Options);
  } else if (LastSearchWasReplace) {
    // Next after a Replace selects the next match (it replaces nothing)
    FindInEquations(*equations_, replace_->FindText, replace_->Options);
  }
}

}  // namespace qor::shell
