/*
 * Puts the Tables and Windows menu commands into the command registry and carries them out. The
 * windows, their area, the problem name function and the request path of Solve Table sit in one
 * shared State, filled by RegisterTableCommands, which has to run before the commands can do their
 * work. Commands that change or save a table commit the cell being typed, call
 * MultipleTableRefresh, run a dialog or a file operation, and then bring the windows in line with
 * the engine's tables. ErrorNumber is shared with the engine, so it is cleared before many
 * operations and again after a failure has been reported.
 */
#include "table_windows/table_menu_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "commands/command_requests.h"
#include "commands/program_mode.h"
#include "core/diagram_outputs.h"
#include "core/diagram_records.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "driver/window_services.h"
#include "files/lookup_open.h"
#include "files/lookup_writer.h"
#include "files/par_file.h"
#include "platform/text_codec.h"
#include "table_windows/alter_dialogs.h"
#include "table_windows/shape_dialogs.h"
#include "table_windows/table_dialogs.h"
#include "table_windows/table_item_model.h"
#include "table_windows/table_window.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::table_windows {

namespace {

using commands::TCommandRecord;
using commands::TCommandRequest;

// State shared by the commands. The QPointers turn null when Qt deletes the widget or timer they
// watch, so a test for null is enough before use.
struct TTableWindows {
  QPointer<QMdiArea> Area;
  std::function<std::string()> ProblemFileName;
  std::array<QPointer<TTableWindow>, 5> Windows;
  QPointer<QTimer> Watch;
  // the request path of Solve Table that the shell registered (its guards and reports)
  std::function<commands::TCommandOutcome(const commands::TCommandRequest&)> SolveRuns;
};

TFileChooser& Chooser() {
  static TFileChooser chooser;
  return chooser;
}

// The file dialog of a request: the installed chooser, else the engine's form (the Qt one in the program).
std::string ChooseFile(const TFileDialogRequest& request) {
  // The callers take an empty path as a cancelled dialog, so a chooser that gives up has to return
  // one.
  if (Chooser()) return Chooser()(request);
  return FileDialogs().Choose(request);
}

TTableWindows& State() {
  static TTableWindows state;
  return state;
}

// A command's record with its menu item: the menu, the group in it, the order within the group, the text
// and the key.
TCommandRecord Record(const char* id, const char* menu, const char* group, int order, const char* text,
                      const char* shortcut = "") {
  TCommandRecord r;
  r.Id = id;
  r.Menu = menu;
  r.Group = group;
  r.Order = order;
  r.Text = text;
  r.Shortcut = shortcut;
  return r;
}

void ShowWindow(std::int32_t kind) {
  // TableWindow makes the window if the kind has a table and no window yet; for a kind without a
  // table it gives null and nothing happens. Sync comes first, so the window rises with the
  // current shape.
  if (TTableWindow* window = TableWindow(kind)) {
    window->Sync();
    window->BringToFront();
  }
}

void NewParametricTable() {
  // The dialog offers the variables of the compiled equations, so it is not opened unless the
  // check succeeds and there is at least one variable. The error number is cleared on that way out
  // so that it does not linger into the next command.
  CheckEquationsForParametricTable(commands::ProgramRunMode());
  if (ErrorNumber > 0 || !EquationsChecked || MainModule == nullptr || MainModule->VariableCount == 0) {
    ErrorNumber = 0;
    return;
  }
  TNewTableDlg dialog(State().Area);
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) ShowWindow(TableParametric);
}

// The values the Diagram's outputs show before a table run, when the Diagram window is shown with inputs:
// those of the solution its inputs produced (kept from an earlier table run), marked current when the
// last calculation was a solve of them. Empty otherwise.
std::vector<TDiagramOutputPin> DiagramOutputsBeforeRuns() {
  std::vector<TDiagramOutputPin> pins;
  if (!DiagramHasInput(DiagramModel()) || MainModule == nullptr)
    return pins;
  for (const TDiagramItem& item : DiagramModel().TextItems) {
    if (item.Kind != DiagramOutput) continue;
    // A kept pin wins over the variable's present value, because after a table run the variable
    // holds the value of the last run.
    if (const TDiagramOutputPin* kept = DiagramOutputPin(item.VarIndex)) {
      pins.push_back(*kept);
    } else if (const TVariableInfo* v = MainModule->Variable(item.VarIndex)) {
      // The last field marks the value as current. It is false when the open solution came from a
      // table run, say TableRun 3, even if that solution is itself up to date.
      pins.push_back({item.VarIndex, v->Value, SolutionCurrent && OpenProblemSolution.TableRun == 0});
    }
  }
  return pins;
}

// Solve Table: the dialog, then the runs through the request path the shell registered (its guards
// and reports stay in one place). The variables keep the last run's values; the Diagram's outputs go on
// showing the solution of the Diagram's own inputs.
void SolveTableWithDialog(const std::function<commands::TCommandOutcome(const TCommandRequest&)>& run) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || !run) {
    // no table: the request path gives the message that says how to make one
    if (run) run(TCommandRequest{});
    return;
  }
  // A refused entry stays in its editor, so the command stops here and no run is solved without
  // the typed value.
  if (TTableWindow* window = TableWindow(TableParametric); window != nullptr && !window->CommitEdit()) return;
  form->MultipleTableRefresh();
  TSolveTableDlg dialog(State().Area);
  const int result = results::ShowModalDialog(dialog);
  EditDialogOpen = false;
  if (result != QDialog::Accepted) return;
  const TSolveTableChoice choice = dialog.Choice();
  // Taken before the first run, since the runs overwrite the variables that the pins may be read
  // from.
  std::vector<TDiagramOutputPin> diagramOutputs = DiagramOutputsBeforeRuns();
  const auto runTable = [&](std::int32_t tab, std::int32_t first, std::int32_t last) {
    TCommandRequest request;
    request.Kind = commands::TCommandKind::SolveTable;
    // Tabs counts from 0 and tab from 1, so table 2 is Tabs[1]. The request carries the table's
    // name and not its number.
    request.Table = form->Tabs[static_cast<std::size_t>(tab - 1)];
    request.FirstRun = first;
    request.LastRun = last;
    run(request);
  };
  if (choice.Table >= 1) {
    runTable(choice.Table, choice.First, choice.Last);
  } else {
    ErrorNumber = 0;
    // The first table that leaves an error ends the loop, and ErrorNumber is cleared just before
    // so that an older error cannot keep it from starting. The size of Tabs is read again on each
    // round, so the loop follows a list that changes during a run.
    for (std::int32_t tab = 1; tab <= static_cast<std::int32_t>(form->Tabs.size()) && ErrorNumber <= 0; ++tab) {
      const TTableRecord* record = form->Record(tab);
      if (record == nullptr) break;
      runTable(tab, record->FirstRun, record->LastRun);
    }
  }
  ProblemUnchanged = false;
  if (!diagramOutputs.empty()) {
    // The pins go back only after the last run, so the Diagram shows the values of its own inputs
    // and not those of the table. The update calls then repaint the widgets under the area.
    DiagramOutputPins() = std::move(diagramOutputs);
    if (State().Area != nullptr)
      for (QWidget* shown : State().Area->findChildren<QWidget*>()) shown->update();
  }
  SyncTableWindows();
  ShowWindow(TableParametric);
}

void NewLookupTable() {
  TNewLookupDlg dialog(State().Area);
  if (results::ShowModalDialog(dialog) == QDialog::Accepted) ShowWindow(TableLookup);
}

// An empty name asks the user for a file, any other is opened directly. False covers a cancelled
// dialog as well as a file that could not be read.
bool OpenLookup(const std::string& chosen) {
  std::string path = chosen;
  if (path.empty()) {
    if (TTableForm* form = TableForm(TableLookup)) form->MultipleTableRefresh();
    TFileDialogRequest request;
    request.Title = "Open Lookup Table";
    request.Filter = "Lookup files (*.LKT;*.TXT;*.CSV)|*.LKT;*.lkt;*.TXT;*.txt;*.CSV;*.csv|All files (*.*)|*.*";
    request.DefaultExtension = "LKT";
    path = ChooseFile(request);
    if (path.empty()) return false;
  }
  ProblemUnchanged = false;
  if (TTableForm* form = TableForm(TableLookup)) form->DisposeUndo();
  ErrorNumber = 0;
  // A read that the user cancelled fails without a message box. The windows are synced after a
  // failure too, in case the read changed the tables before it stopped.
  if (const TResult opened = OpenLookupFile(path); !opened) {
    // the reader's message names what is wrong with the file
    if (opened.Failure.MessageId != msg::CalculationsCancelledUser) ShowMessageBox(opened.Failure.Text, MsgError, true);
    ErrorNumber = 0;
    SyncTableWindows();
    return false;
  }
  // Written only once the file has opened, so a recorded macro gets no line for a failed attempt.
  RecordMacroLine("OpenLookup " + commands::MacroFileWord(path));
  ShowWindow(TableLookup);
  return true;
}

// Takes a name or asks for one, as OpenLookup does. The cell being typed is committed first so
// that its value reaches the file; a refused entry, a cancelled dialog and a failed write all
// return false.
bool SaveLookup(const std::string& chosen) {
  TTableForm* form = TableForm(TableLookup);
  if (form == nullptr) return false;
  if (TTableWindow* window = TableWindow(TableLookup); window != nullptr && !window->CommitEdit()) return false;
  form->MultipleTableRefresh();
  std::string path = chosen;
  if (path.empty()) {
    TFileDialogRequest request;
    request.Title = "Save Lookup Table";
    request.Filter = "Lookup files (*.LKT)|*.LKT|Text files (*.TXT)|*.TXT|CSV files (*.CSV)|*.CSV";
    request.DefaultExtension = "LKT";
    request.InitialName = form->TableTitle;
    request.Save = true;
    path = ChooseFile(request);
    if (path.empty()) return false;
  }
  ErrorNumber = 0;
  if (const TResult saved = SaveLookupFile(path, UnitOfLastCalculation()); !saved) {
    ShowMessageBox(saved.Failure.Text, MsgError, true);
    ErrorNumber = 0;
    return false;
  }
  // A window that does not exist yet is not made just to change its title, hence the false.
  if (TTableWindow* window = TableWindow(TableLookup, false))
    window->setWindowTitle(QStringLiteral("Lookup Table: ") + QString::fromStdString(path));
  return true;
}

// The equations must be compiled for the variable lists of the Parametric dialogs.
bool CheckForVariables() {
  // The check may leave an error number. It is reset to 0 here, so the caller sees only the false
  // result and simply does not open its dialog.
  CheckEquationsForParametricTable(commands::ProgramRunMode());
  if (ErrorNumber > 0 || !EquationsChecked || MainModule == nullptr || MainModule->VariableCount == 0) {
    ErrorNumber = 0;
    return false;
  }
  return true;
}

// The table being typed into is committed and stored before a dialog changes it; false refuses.
bool CommitTable(std::int32_t kind) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return false;
  // Without a window there is no open editor to commit, so none is made here. MultipleTableRefresh
  // must follow the commit, or the stored table would lack the value just typed.
  if (TTableWindow* window = TableWindow(kind, false); window != nullptr && !window->CommitEdit()) return false;
  form->MultipleTableRefresh();
  return true;
}

void AfterShapeChange(std::int32_t kind) {
  // The dialog may have deleted the last table of the kind. The form is then null:
  // SyncTableWindows hides the window and nothing is brought to the front.
  SyncTableWindows();
  if (TableForm(kind) != nullptr) ShowWindow(kind);
}

void AlterValuesFromMenu() {
  if (!CommitTable(TableParametric)) return;
  TAlterValuesDlg dialog(State().Area);
  // The result is not looked at: the windows are brought in line after a cancelled dialog as well,
  // where there is little to do.
  results::ShowModalDialog(dialog);
  AfterShapeChange(TableParametric);
}

void InsertDeleteVariables(int insertAt) {
  // The typed cell is committed before the equations are checked, and a failure of either leaves
  // the table's columns as they are.
  if (!CommitTable(TableParametric) || !CheckForVariables()) return;
  TNewTableDlg dialog(State().Area);
  dialog.SetInsertMode(insertAt);
  results::ShowModalDialog(dialog);
  AfterShapeChange(TableParametric);
}

void InsertDeleteRows(std::int32_t kind) {
  if (!CommitTable(kind)) return;
  TInsertRunsDlg dialog(kind, State().Area);
  results::ShowModalDialog(dialog);
  AfterShapeChange(kind);
}

void InsertDeleteLookupColumns() {
  if (!CommitTable(TableLookup)) return;
  TInsertColsDlg dialog(State().Area);
  results::ShowModalDialog(dialog);
  AfterShapeChange(TableLookup);
}

void DeleteTables(std::int32_t kind) {
  if (!CommitTable(kind)) return;
  TDeleteTableDlg dialog(kind, State().Area);
  results::ShowModalDialog(dialog);
  AfterShapeChange(kind);
}

std::string FileNamePart(const std::string& path) {
  // Both kinds of separator count and the last one decides: C:\data\run.par gives run.par, and a
  // name without a separator comes back whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  // The separator itself is left out: /data/run.par gives /data, and a bare file name gives an
  // empty folder.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Calling an empty std::function throws, so the name is empty while no function has been
// registered.
std::string ProblemFileName() { return State().ProblemFileName ? State().ProblemFileName() : std::string(); }

bool StoreParametric(const std::string& chosen) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || !CommitTable(TableParametric)) return false;
  std::string path = chosen;
  if (path.empty()) {
    TFileDialogRequest request;
    request.Title = "Store Parametric Table in File";
    request.Filter = "Parametric table files (*.par)|*.par";
    request.DefaultExtension = "PAR";
    request.InitialName = form->TableTitle + ".par";
    request.Save = true;
    path = ChooseFile(request);
    if (path.empty()) return false;
  }
  // Keeps its default values when there is no window with a frame. Top comes before left here,
  // unlike the argument order of setGeometry, which RetrieveParametric uses to put the window
  // back.
  TParWindow rect;
  if (TTableWindow* window = TableWindow(TableParametric, false); window != nullptr && window->Frame() != nullptr) {
    const QRect g = window->Frame()->geometry();
    rect = {g.top(), g.left(), g.width(), g.height()};
  }
  // The name of the open problem goes along with the table, so that a later retrieve can ask when
  // the table comes from another problem.
  if (!StoreTable(NativePath(path), ProblemFileName(), rect)) {
    ShowIOError(5);  // access denied
    return false;
  }
  AddSearchDirectory(FolderPart(path));
  return true;
}

bool RetrieveParametric(const std::string& chosen) {
  std::string path = chosen;
  if (path.empty()) {
    // A table can be retrieved when none exists yet, so the commit is asked for only when there is
    // a form; CommitTable would return false without one.
    if (TableForm(TableParametric) != nullptr && !CommitTable(TableParametric)) return false;
    TFileDialogRequest request;
    request.Title = "Retrieve Parametric Table from File";
    request.Filter = "Parametric table files (*.par)|*.par";
    request.DefaultExtension = "PAR";
    path = ChooseFile(request);
    if (path.empty()) return false;
  }
  AddSearchDirectory(FolderPart(path));
  // Opened as binary because the header holds length bytes, and a text-mode read on Windows could
  // alter bytes that look like line ends.
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) {
    ShowFileReadError(2, path);  // file not found
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // the version text: a length byte and up to 15 characters
  const std::size_t length = bytes.empty() ? 0 : std::min<std::size_t>(static_cast<unsigned char>(bytes[0]), 15);
  // A file that ends before the announced length leaves the version empty, which is refused below.
  // A length byte of 4 needs at least 5 bytes in the file.
  const std::string version = bytes.size() > length ? bytes.substr(1, length) : std::string();
  Extended number = 0;
  int position = 0;
  StrToReal(version, number, position);
  // A position other than 0 says where the version stops being a number, and the message shows at
  // least 1. Files shorter than the header are refused here as well, before the problem name in it
  // is read.
  if (bytes.size() < ParHeaderSize || version.empty() || position != 0) {
    MessageParams[1] = std::to_string(std::max(position, 1));
    MessageParams[2] = version;
    MessageParams[3] = FileNamePart(path);
    ShowMessageBox(MessageTextOf(msg::IllegalCharacterEncounteredPosition), MsgError, true);
    return false;
  }
  ProblemUnchanged = false;
  // The problem name is a length byte at offset 16 followed by its characters. The cast matters
  // where char is signed: a length of 200 would otherwise turn negative and become a huge size.
  const std::size_t nameLength = static_cast<unsigned char>(bytes[16]);
  const std::string storedFrom = bytes.substr(17, std::min<std::size_t>(nameLength, 255));
  // Neither letter case nor the folder of the open problem matters in the comparison, so Pump and
  // PUMP are the same name and no question is asked.
  if (UpperCase1252(storedFrom) != UpperCase1252(FileNamePart(ProblemFileName())) &&
      ShowMessageBox(MessageTextOf(msg::TableSavedQORFile), MsgWarnYesNo, false) != MrYes)
    return false;
  ErrorNumber = 0;
  TParWindow rect;
  // Two kinds of failure are caught: a result that reports one, and an error number left behind by
  // a call that otherwise succeeded. ErrorNumber is cleared before the call so that only this
  // retrieve can set it.
  if (!LeavePending(RetrieveParametricTable(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &rect,
                                           ParTableName(path))) ||
      ErrorNumber > 0) {
    ShowPendingError();
    ErrorNumber = 0;
    SyncTableWindows();
    return false;
  }
  SyncTableWindows();
  if (TTableWindow* window = TableWindow(TableParametric); window != nullptr) {
    // A stored width or height of 0 or less leaves the window where it is.
    if (window->Frame() != nullptr && rect.Width > 0 && rect.Height > 0)
      window->Frame()->setGeometry(rect.Left, rect.Top, rect.Width, rect.Height);
    ShowWindow(TableParametric);
  }
  if (TTableForm* form = TableForm(TableParametric)) form->MultipleTableRefresh();
  return true;
}

// The rules of the Tables and Windows items: the table commands need their table, and a distributable
// program changes no table.
bool NotDistributable() { return !DistributableMode; }
bool ParametricTableEditable() { return TableForm(TableParametric) != nullptr && !DistributableMode; }
bool LookupTableEditable() { return TableForm(TableLookup) != nullptr && !DistributableMode; }
bool HasArraysTable() { return TableForm(TableArrays) != nullptr; }
bool HasLookupTable() { return TableForm(TableLookup) != nullptr; }

}  // namespace

// An installed chooser answers for the open, save, store and retrieve commands alike; installing
// an empty one brings the normal file dialog back.
void SetTableFileChooser(TFileChooser chooser) { Chooser() = std::move(chooser); }

TTableWindow* TableWindow(std::int32_t kind, bool make) {
  // Checked before kind is used as an index into Windows, so a kind out of range gives null.
  if (kind < TableParametric || kind > TableIntegral) return nullptr;
  TTableWindows& state = State();
  QPointer<TTableWindow>& window = state.Windows[static_cast<std::size_t>(kind)];
  // A new window needs both a form and a living area. If Qt has deleted an earlier window its
  // QPointer is null, and the next call with make set builds another.
  if (window == nullptr && make && TableForm(kind) != nullptr && state.Area != nullptr)
    window = new TTableWindow(state.Area, kind);
  return window;
}

// Called by the timer and after commands, so repeated calls must do no harm: where the window is
// already the form's View and the shapes agree, nothing is touched. A window whose table is gone
// is hidden and kept for a later table, and its model is refreshed to drop the old shape.
void SyncTableWindows() {
  for (std::int32_t kind = TableParametric; kind <= TableIntegral; ++kind) {
    TTableWindow* window = TableWindow(kind, false);
    TTableForm* form = TableForm(kind);
    if (form == nullptr) {
      if (window != nullptr && window->Shown()) window->Hide();
      if (window != nullptr) window->ResetCaption();
      if (window != nullptr && window->Model()->ShapeChanged()) window->Model()->Refresh();
      continue;
    }
    if (window == nullptr) window = TableWindow(kind);
    // The View test catches a form that is not yet tied to this window, even when its row and
    // column counts happen to match the old ones.
    if (window != nullptr && (form->View != window || window->Model()->ShapeChanged())) window->Sync();
  }
}

// A negative position becomes 0, the front of the list; passed on as -1 it would mean append.
void InsertParametricColumns(int position) { InsertDeleteVariables(std::max(position, 0)); }

void SolveShownRuns(std::int32_t first, std::int32_t last) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || !State().SolveRuns) return;
  if (TTableWindow* window = TableWindow(TableParametric); window != nullptr && !window->CommitEdit()) return;
  ErrorNumber = 0;
  // A stop request left from an earlier calculation must not end these runs.
  AbortRequested = false;
  form->MultipleTableRefresh();
  // CurrentTable counts from 1 and has to name an existing tab before Tabs is indexed with one
  // less.
  if (form->CurrentTable < 1 || static_cast<std::size_t>(form->CurrentTable) > form->Tabs.size()) return;
  // the runs shown are solved; the table's own run range stays as it was
  const std::int32_t savedFirst = FirstRun, savedLast = LastRun;
  TCommandRequest request;
  request.Kind = commands::TCommandKind::SolveTable;
  request.Table = form->Tabs[static_cast<std::size_t>(form->CurrentTable - 1)];
  // The range is put in order: 0 to 5 becomes 1 to 5, and 4 to 2 becomes the single run 4.
  request.FirstRun = std::max(first, 1);
  request.LastRun = std::max(last, request.FirstRun);
  State().SolveRuns(request);
  // Put back before MultipleTableRefresh, so that the table is stored with its own range and not
  // with that of the shown runs. The form is looked up again because the runs may have replaced
  // it.
  FirstRun = savedFirst;
  LastRun = savedLast;
  if (TTableForm* after = TableForm(TableParametric)) after->MultipleTableRefresh();
  ProblemUnchanged = false;
  SyncTableWindows();
  ShowWindow(TableParametric);
}

// The records Calculate.SolveTable, Requests.NewTable and Requests.NewLookup have to be in the
// registry before this call, as they are looked up and wrapped here; one that is not found is
// passed over.
void RegisterTableCommands(commands::TCommandRegistry& registry, QMdiArea* area,
                           std::function<std::string()> problemFileName) {
  TTableWindows& state = State();
  state.Area = area;
  state.ProblemFileName = std::move(problemFileName);
  // The timer belongs to the area and is deleted with it. The null test keeps a second call from
  // starting another.
  if (state.Watch == nullptr && area != nullptr) {
    // tables made by files, macros and directives get their windows here
    state.Watch = new QTimer(area);
    state.Watch->setInterval(250);
    QObject::connect(state.Watch, &QTimer::timeout, area, [] { SyncTableWindows(); });
    state.Watch->start();
  }
  const auto add = [&registry](TCommandRecord record) { registry.Register(std::move(record)); };
  const auto button = [](TCommandRecord& r, const char* name, const char* hint, const char* label, const char* group) {
    r.ButtonName = name;
    r.Hint = hint;
    r.ButtonLabel = label;
    r.ButtonGroup = group;
  };

  // ---- Solve Table opens its dialog; macro lines and qor-solve keep the request path ----
  if (const TCommandRecord* old = registry.Find("Calculate.SolveTable"); old != nullptr) {
    // The record is copied and only Trigger and Run are replaced, so its menu place, key and rules
    // stay. The lambdas hold their own copies of the old Run, because old points into the registry
    // and must not be relied on once the record is registered again.
    TCommandRecord r = *old;
    r.Trigger = [run = old->Run] { SolveTableWithDialog(run); };
    const auto run = old->Run;
    State().SolveRuns = run;
    // An empty Run answers as refused. The windows are synced straight away and do not wait for
    // the next tick of the timer.
    r.Run = [run](const TCommandRequest& q) {
      const commands::TCommandOutcome outcome = run ? run(q) : commands::TCommandOutcome::Refused();
      SyncTableWindows();
      return outcome;
    };
    add(std::move(r));
  }

  // ---- A table made by a macro line (NEWTABLE, NEWLOOK) opens its window in front, showing its grid ----
  for (const auto& [id, kind] : {std::pair{"Requests.NewTable", TableParametric}, std::pair{"Requests.NewLookup", TableLookup}}) {
    const TCommandRecord* old = registry.Find(id);
    if (old == nullptr || !old->Run) continue;
    TCommandRecord r = *old;
    r.Run = [run = old->Run, kind = kind](const TCommandRequest& q) {
      const commands::TCommandOutcome outcome = run(q);
      // A refused request leaves the windows as they are.
      if (outcome.Ok)
        if (TTableWindow* window = TableWindow(kind, true)) {
          window->Sync();
          window->BringToFront();
        }
      return outcome;
    };
    add(std::move(r));
  }

  // ---- Tables ----
  {
    TCommandRecord r = Record("Tables.NewParametric", "&Tables", "Tables.Parametric", 10, "&New Parametric Table");
    button(r, "NewTableButton1", "New Parametric Table", "NT", "calc");
    r.Trigger = &NewParametricTable;
    r.Enabled = &NotDistributable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.NewLookup", "&Tables", "Tables.Lookup", 10, "New &Lookup Table");
    r.Trigger = &NewLookupTable;
    r.Enabled = &NotDistributable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.OpenLookup", "&Tables", "Tables.Lookup", 20, "&Open Lookup Table");
    r.Trigger = [] { OpenLookup({}); };
    r.Enabled = &NotDistributable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.SaveLookup", "&Tables", "Tables.Lookup", 30, "&Save Lookup Table");
    r.Trigger = [] { SaveLookup({}); };
    r.Enabled = &LookupTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }

  {
    TCommandRecord r = Record("Tables.AlterValues", "&Tables", "Tables.Parametric", 20, "&Alter Values");
    r.Trigger = &AlterValuesFromMenu;
    r.Enabled = &ParametricTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.InsertDeleteVars", "&Tables", "Tables.Parametric", 60, "Insert/Delete &Vars");
    // From the menu there is no chosen place, so -1 appends the added variables;
    // InsertParametricColumns passes a position.
    r.Trigger = [] { InsertDeleteVariables(-1); };
    r.Enabled = &ParametricTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.InsertDeleteRuns", "&Tables", "Tables.Parametric", 50, "&Insert/Delete Runs");
    r.Trigger = [] { InsertDeleteRows(TableParametric); };
    r.Enabled = &ParametricTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.DeleteParametric", "&Tables", "Tables.Parametric", 70, "&Delete Parametric Table");
    r.Trigger = [] { DeleteTables(TableParametric); };
    r.Enabled = &ParametricTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.InsertDeleteLookupRows", "&Tables", "Tables.Lookup", 40, "Insert/Delete Lookup Rows");
    r.Trigger = [] { InsertDeleteRows(TableLookup); };
    r.Enabled = &LookupTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.InsertDeleteLookupCols", "&Tables", "Tables.Lookup", 50, "Insert/Delete Lookup Cols");
    r.Trigger = &InsertDeleteLookupColumns;
    r.Enabled = &LookupTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.DeleteLookup", "&Tables", "Tables.Lookup", 60, "De&lete Lookup Table");
    r.Trigger = [] { DeleteTables(TableLookup); };
    r.Enabled = &LookupTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.StoreParametric", "&Tables", "Tables.Parametric", 40, "Store Parametric Table");
    r.Trigger = [] { StoreParametric({}); };
    r.Enabled = &ParametricTableEditable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Tables.RetrieveParametric", "&Tables", "Tables.Parametric", 30, "Retrieve Parametic Table");
    r.Trigger = [] { RetrieveParametric({}); };
    r.Enabled = &NotDistributable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }

  // ---- Windows ----
  {
    TCommandRecord r = Record("Windows.ParametricTables", "&Windows", "Windows.Views", 60, "P&arametric Tables", "Ctrl+T");
    button(r, "ParametricWindowButton1", "Parametric Table", "PTb", "window");
    r.Trigger = [] {
      // Without a table this leads to the New Parametric Table dialog, and the macro line is
      // recorded only when an existing table is shown.
      if (TableForm(TableParametric) != nullptr) {
        ShowWindow(TableParametric);
        RecordMacroLine("Show ParametricTable");
      } else {
        NewParametricTable();
      }
    };
    r.Enabled = &ParametricTableEditable;
    // the button makes a new table when there is none, so it stays on without one
    r.ButtonEnabled = [] { return true; };
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Windows.IntegralTables", "&Windows", "Windows.Views", 70, "&Integral Tables", "Ctrl+I");
    button(r, "IntegralButton", "Integral Table", "In", "window");
    r.Enabled = [] { return TableForm(TableIntegral) != nullptr; };
    r.EnabledWhileMenuOpen = true;
    r.Trigger = [] { ShowWindow(TableIntegral); };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Windows.Arrays", "&Windows", "Windows.Views", 40, "Arra&ys", "Ctrl+Y");
    button(r, "ArraysButton", "Arrays Table", "Ar", "window");
    r.Trigger = [] {
      // Tested again at the time of the command, so that no macro line is recorded for a table
      // that is not there.
      if (TableForm(TableArrays) == nullptr) return;
      ShowWindow(TableArrays);
      RecordMacroLine("Show Arrays");
    };
    r.Enabled = &HasArraysTable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Windows.LookupTables", "&Windows", "Windows.Views", 90, "&Lookup Tables", "Ctrl+L");
    button(r, "LookupButton", "Lookup Tables", "Lk", "window");
    r.Trigger = [] {
      TTableForm* form = TableForm(TableLookup);
      if (form == nullptr) return;
      ShowWindow(TableLookup);
      // TabIndex counts from 0, unlike CurrentTable. When it lies outside Tabs the window is still
      // shown, but no macro line is recorded.
      if (form->TabIndex >= 0 && form->TabIndex < static_cast<std::int32_t>(form->Tabs.size()))
        RecordMacroLine("Show LookupTable '" + form->Tabs[static_cast<std::size_t>(form->TabIndex)] + "'");
    };
    r.Enabled = &HasLookupTable;
    r.EnabledWhileMenuOpen = true;
    add(std::move(r));
  }
}

// Walks the column chain and takes each header again from the variable list by number: VarNo 3
// gets the name of Variables[3], and entry 0 is not used. Names are cut to MaxNameLength.
void RenameParametricColumns() {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return;
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    if (MainModule != nullptr && c->VarNo >= 1 && c->VarNo <= MainModule->VariableCount) {
      c->Header = MainModule->Variables[static_cast<std::size_t>(c->VarNo)]->Name.substr(0, MaxNameLength);
    } else {
      // Marks a column whose number matches no variable, which includes every column when there is
      // no main module.
      c->Header = "??";
      RateLimitedBeep();
    }
  }
}

}  // namespace qor::table_windows
