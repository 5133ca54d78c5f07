// The main window's commands around the calculation: Check Units, the silent recalculation after a file
// is opened, the no-unit-check comment, the window and edit commands, and the report of the windows and
// dialogs that are not built yet.
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMimeData>

#include "compiler/compile_driver.h"
#include "compiler/unit_check.h"
#include "core/globals.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "formatted/formatted_form.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "core/solver_interface.h"
#include "driver/solve_dispatch.h"
#include "solver/solve_drivers.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

// The window the solver's Debug hook reports to.
TQOR_D* g_debugReporter = nullptr;
void (*g_previousDebugHook)(TModuleRecord*, int) = nullptr;

void DebugWindowHook(TModuleRecord* /*unit*/, int mode) {
  if (g_debugReporter != nullptr) g_debugReporter->ShowDebugWindow(mode);
}

void WarningsWindowHook() {
  if (g_debugReporter != nullptr) g_debugReporter->ShowWarnings();
}

QMenu* TopMenu(QMenuBar* bar, const QString& title) {
  for (QAction* top : bar->actions())
    if (top->menu() != nullptr && top->text() == title) return top->menu();
  return nullptr;
}

// The units whose equations a compile checked and the no-unit-check comment covers: the main program
// and every SUBPROGRAM that is not a library unit.
template <typename Visit>
void ForEachProblemUnit(Visit visit) {
  for (const auto& unit : ModuleList) {
    if (!unit || unit->FromLibrary != 0) continue;
    if (!unit->IsMainProgram() && unit->IsSubprogram == 0) continue;
    visit(*unit);
  }
}

void CollectUnitProblem(const TEquationRecord& equation, const std::string& text, void* context) {
  auto& lines = *static_cast<std::vector<std::string>*>(context);
  lines.push_back("line " + std::to_string(equation.Line) + ": " + text);
}

}  // namespace

bool ControlKeyHeld() {
  platform::Services& services = platform::CurrentServices();
  return services.keyDown && services.keyDown(platform::Key::Control);
}

void TQOR_D::CreateMenuCommands() {
  QMenuBar* bar = menuBar();
  if (QMenu* calculate = TopMenu(bar, QStringLiteral("&Calculate")))
    calculate->addAction(QStringLiteral("Check &Units"), QKeySequence(Qt::Key_F8), this, [this] { CheckUnitsClick(); });
  if (QMenu* options = TopMenu(bar, QStringLiteral("&Options"))) {
    options->addAction(QStringLiteral("&Variable Info..."), QKeySequence(Qt::Key_F9), this,
                       [this] { VariableInformation1Click(); });
    options->addAction(QStringLiteral("&Default Info..."), this, [this] { DefaultInfo1Click(); });
  }
  QMenu* tables = TopMenu(bar, QStringLiteral("&Tables"));
  if (tables == nullptr) {
    tables = new QMenu(QStringLiteral("&Tables"), bar);
    QAction* windows = nullptr;
    for (QAction* top : bar->actions())
      if (top->text() == QStringLiteral("&Windows")) windows = top;
    bar->insertMenu(windows, tables);
  }
  tables->addAction(QStringLiteral("New &Parametric Table..."), this, [this] { NewParametricTable1Click(); });
  if (QMenu* windows = TopMenu(bar, QStringLiteral("&Windows"))) {
    QAction* before = nullptr;
    for (QAction* item : windows->actions())
      if (item->text() == QStringLiteral("&Warnings")) before = item;
    const auto add = [&](const QString& caption, const QKeySequence& keys, std::function<void()> run) {
      auto* item = new QAction(caption, windows);
      item->setShortcut(keys);
      connect(item, &QAction::triggered, this, std::move(run));
      windows->insertAction(before, item);
    };
    add(QStringLiteral("&Residuals"), QKeySequence(QStringLiteral("Ctrl+R")),
        [this] { ReportNotBuilt("The Residuals window"); });
    add(QStringLiteral("&Formatted Equations"), QKeySequence(QStringLiteral("Ctrl+F")),
        [this] { FormattedEquations1Click(); });
    add(QStringLiteral("&Parametric Tables"), QKeySequence(QStringLiteral("Ctrl+T")),
        [this] { ReportNotBuilt("The Parametric table window"); });
    add(QStringLiteral("&Plot Windows"), QKeySequence(QStringLiteral("Ctrl+Alt+P")),
        [this] { ReportNotBuilt("The Plot window"); });
    add(QStringLiteral("&Integral Tables"), QKeySequence(QStringLiteral("Ctrl+I")),
        [this] { ReportNotBuilt("The Integral table window"); });
    add(QStringLiteral("&Diagram Window"), QKeySequence(QStringLiteral("Ctrl+D")),
        [this] { ReportNotBuilt("The Diagram window"); });
    add(QStringLiteral("Ca&lculator"), QKeySequence(QStringLiteral("Ctrl+Shift+C")),
        [this] { ReportNotBuilt("The Calculator window"); });
  }
  g_previousDebugHook = SolveHooks().ShowDebugWindow;
  g_debugReporter = this;
  SolveHooks().ShowDebugWindow = &DebugWindowHook;
  // The Solution window's Check Units button runs the command of the menu.
  TSolutionForm::CheckUnitsCommand = [this] { CheckUnitsClick(); };
}

void TQOR_D::InstallDispatchWindows() { DispatchWindows().ShowWarningsWindow = &WarningsWindowHook; }

void TQOR_D::RemoveWindowHooks() {
  delete messageHook_;
  messageHook_ = nullptr;
  // the idle pass is not scheduled by anything once the window goes (its timer goes before its widgets)
  disconnect(area_, &QMdiArea::subWindowActivated, this, nullptr);
  disconnect(equations_->Memo(), &QPlainTextEdit::selectionChanged, this, nullptr);
  disconnect(QApplication::clipboard(), &QClipboard::dataChanged, this, nullptr);
  idleTimer_.stop();
  if (g_debugReporter != this) return;
  SolveHooks().ShowDebugWindow = g_previousDebugHook;
  g_debugReporter = nullptr;
  TSolutionForm::CheckUnitsCommand = nullptr;
}

void TQOR_D::ReportNotBuilt(const std::string& what) {
  // The note may come in the middle of a command's own report: its parameter is put back.
  const std::string saved = MessageParams[1];
  MessageParams[1] = what;
  ShowMessageBox(MessageTextOf(msg::NotBuiltYet), MsgInfo, false);
  MessageParams[1] = saved;
}

void TQOR_D::ShowDebugWindow(int mode) {
  switch (mode) {
    case 0:
      ReportNotBuilt("The Debug window (the blocks of equations and variables)");
      break;
    case 1:
      ReportNotBuilt("The Debug window (the constrained variables)");
      break;
    default: {
      // Check Units: what the window would list, with the note that the window itself is missing
      // (the whole list: the box stands in for the window's listing, which has no length limit)
      const auto count = static_cast<std::int32_t>(LastUnitProblems.size());
      std::string text = UnitProblemSummary(count);
      for (const std::string& problem : LastUnitProblems) text += "\r" + problem;
      const std::string saved = MessageParams[1];
      MessageParams[1] = "The Debug window that lists the unit check of each equation";
      text += "\r\r" + MessageTextOf(msg::NotBuiltYet);
      MessageParams[1] = saved;
      ShowListingBox(text, count > 0 ? MsgWarning : MsgInfo, false);
      break;
    }
  }
}

// ---- Calculation commands ------------------------------------------------------------------------

bool TQOR_D::HasUnitErrors() {
  if (!Preferences.AutoCheckUnits() || Preferences.ComplexMode() || ErrorNumber > 0 || !SolutionCurrent) return false;
  bool found = false;
  for (std::int32_t r = 1; r <= MaxRoutines && !found; ++r) {
    TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
    if (routine == nullptr || routine->FromLibrary != 0 || routine->CompiledMark == 0) continue;
    for (TEquationRecord* e = routine->FirstStatement.get(); e != nullptr && !found; e = e->Next.get()) {
      if (e->CheckUnits == 0) continue;
      ErrorNumber = 0;
      CheckEquationUnits(e, 0, r, false);
      e->UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(ErrorNumber, -32768, 32767));
      found = ErrorNumber > 0;
    }
  }
  for (const auto& unit : ModuleList) {
    if (found) break;
    if (!unit || unit->FromLibrary != 0) continue;
    TModuleRecord* saved = CurrentModule;
    CurrentModule = unit.get();
    for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr && !found; e = e->Next.get()) {
      if (e->CheckUnits == 0) continue;
      ErrorNumber = 0;
      CheckEquationUnits(e, 0, 0, false);
      e->UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(ErrorNumber, -32768, 32767));
      found = ErrorNumber > 0;
    }
    CurrentModule = saved;
  }
  return found;
}

void TQOR_D::CheckUnitsClick() {
  if (Calculating || Preferences.ComplexMode()) return;
  TCommandScope scope(*this);
  ErrorNumber = 0;
  const bool solution = SolutionCurrent;
  ImplicitCheck = true;
  EquationsChecked = false;
  CheckIfNeeded(true);
  equations_->Memo()->document()->clearUndoRedoStacks();
  ImplicitCheck = false;
  Calculating = false;
  SolutionCurrent = solution;
  if (ErrorNumber != 0) return;
  LastUnitProblems.clear();
  ForEachProblemUnit([this](TModuleRecord& unit) { CheckModuleUnits(unit, &CollectUnitProblem, &LastUnitProblems); });
  ShowDebugWindow(2);
}

void TQOR_D::DoDiagramUpdate() {
  ErrorNumber = 0;
  ImplicitCheck = true;
  DiagramUpdateActive = true;
  EquationsChecked = false;
  UseDiagramInput = true;
  // This update never reports errors: the user sees them at the next Check or Solve.
  const bool silent = SilentMode;
  SilentMode = true;
  struct TFinally {
    TQOR_D& window;
    bool silent;
    ~TFinally() {
      window.Equations()->Memo()->document()->clearUndoRedoStacks();
      DiagramUpdateActive = false;
      if (ErrorNumber > 0) EquationsChecked = false;
      ErrorNumber = 0;
      SilentMode = silent;
    }
  } finally{*this, silent};
  CheckIfNeeded(true);
  if (ErrorNumber <= 0) SolverInterface().SolveSingleEquations(false);
}

void TQOR_D::FixNoUnitCheckInfo() {
  TOwnerDrawMemo* memo = equations_->Memo();
  memo->SetDrawingFrozen(true);
  std::vector<std::int32_t> lines = std::move(NoUnitCheckLines);
  NoUnitCheckLines.clear();
  // A comment still in the text (a text file, a merge) is taken out and read the same way.
  const std::string text = memo->Text();
  if (const std::size_t at = text.find("{$NC$"); at != std::string::npos) {
    if (const std::size_t close = text.find('}', at); close != std::string::npos) {
      const std::string comment = text.substr(at, close - at + 1);
      memo->Suppress = true;
      memo->SetSelection(static_cast<std::int32_t>(at), static_cast<std::int32_t>(close - at + 1));
      QTextCursor cursor = memo->textCursor();
      cursor.removeSelectedText();
      memo->Suppress = false;
      std::string rest = comment.substr(5, comment.size() - 6);
      while (!rest.empty()) {
        const std::size_t first = rest.find_first_not_of(' ');
        if (first == std::string::npos) break;
        rest.erase(0, first);
        const std::size_t blank = rest.find(' ');
        const std::string number = rest.substr(0, std::min<std::size_t>(blank, 10));
        rest = blank == std::string::npos ? std::string() : rest.substr(blank);
        char* end = nullptr;
        const long line = std::strtol(number.c_str(), &end, 10);
        if (end != number.c_str() && *end == '\0' && line > 0) lines.push_back(static_cast<std::int32_t>(line));
      }
    }
  }
  // Every number is applied on its own: one that matches no equation does not drop the others.
  for (const std::int32_t line : lines) {
    ForEachProblemUnit([line](TModuleRecord& unit) {
      for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
        if (e->Line == line) e->CheckUnits = 0;
    });
  }
  ProblemUnchanged = true;
  memo->SetSelection(0, 0);
  memo->document()->setModified(false);
  memo->SetDrawingFrozen(false);
}

void TQOR_D::InitialCheck() {
  ErrorNumber = 0;
  ImplicitCheck = true;
  const bool silent = SilentMode;
  SilentMode = true;
  CheckIfNeeded(true);
  SilentMode = silent;
  FixNoUnitCheckInfo();
  ErrorNumber = 0;
  ImplicitCheck = false;
}

void TQOR_D::RenameParametricColumns() {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return;
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    if (MainModule != nullptr && c->VarNo >= 1 && c->VarNo <= MainModule->VariableCount) {
      c->Header = MainModule->Variables[static_cast<std::size_t>(c->VarNo)]->Name.substr(0, MaxNameLength);
    } else {
      c->Header = "??";
      RateLimitedBeep();
    }
  }
}

void TQOR_D::VariableInformation1Click() {
  ErrorNumber = 0;
  const bool solution = SolutionCurrent;
  ImplicitCheck = true;
  EquationsChecked = false;
  CheckIfNeeded(true);
  ImplicitCheck = false;
  if ((ErrorNumber == 0 && MainModule != nullptr && MainModule->SortedCount > 0) || ModuleList.size() > 1) {
    SolutionCurrent = solution;
    ReportNotBuilt("The Variable Information dialog");
  }
  equations_->Memo()->document()->clearUndoRedoStacks();
  EquationsChecked = false;
}

void TQOR_D::NewParametricTable1Click() {
  CreatingParametricTable = true;
  CheckIfNeeded(false);
  if (EquationsChecked && CurrentModule != nullptr && CurrentModule->VariableCount > 0)
    ReportNotBuilt("The New Parametric Table dialog");
  equations_->Memo()->document()->clearUndoRedoStacks();
  CreatingParametricTable = false;
}

void TQOR_D::DefaultInfo1Click() { ReportNotBuilt("The Default Variable Information dialog"); }

// ---- Window commands -----------------------------------------------------------------------------

void TQOR_D::ShowEquationsWindow() {
  equations_->BringToFront();
  RecordMacroLine("Show EquationWindow");
}

bool TQOR_D::ResultsShowable() { return SolutionCurrent || ResultsAvailable; }

void TQOR_D::ShowSolutionWindow() {
  if (!ResultsShowable()) return;  // nothing solved: no values to show
  solution_->BringToFront();
  RecordMacroLine("Show Solution");
}

void TQOR_D::FormattedEquations1Click() {
  const bool solution = SolutionCurrent;
  AbortRequested = false;
  CheckIfNeeded(false);
  if (ErrorNumber == 0) {
    SolutionCurrent = solution;
    formatted::TFormattedForm* form = formatted::TFormattedForm::Of(area_);
    formatted::TFormattedForm::ShowEquationsWindow = [this] { equations_->BringToFront(); };
    form->FormActivate();
    form->BringToFront();
  }
  equations_->Memo()->document()->clearUndoRedoStacks();
}

// ---- Edit commands -------------------------------------------------------------------------------

void TQOR_D::Cut1Click() {
  if (ActiveChildTag() == TagEquations) equations_->Memo()->cut();
}

void TQOR_D::Copy1Click() {
  switch (ActiveChildTag()) {
    case TagEquations:
      equations_->Memo()->copy();
      break;
    case TagSolution:
      if (solution_->Shown()) results::CopySolutionWindow(*solution_);
      break;
    case TagFormatted:
      if (auto* form = area_->findChild<formatted::TFormattedForm*>()) form->CopytoClip();
      break;
    default:
      break;
  }
}

void TQOR_D::Paste1Click() {
  if (ActiveChildTag() != TagEquations) return;
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  if (clip != nullptr && clip->hasText()) equations_->Memo()->paste();
}

}  // namespace qor::shell
