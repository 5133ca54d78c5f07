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

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "driver/window_services.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"
#include "settings_dialogs/variable_info_dialog.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"
#include "formatted/formatted_form.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "core/solver_interface.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "driver/solve_dispatch.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

// The window the solver's Debug hook reports to.
TQOR_D* g_debugReporter = nullptr;

void DebugWindowHook(TModuleRecord* unit, int mode) {
  if (g_debugReporter != nullptr) debug::OpenDebugWindow(mode, unit);
}

void WarningsWindowHook() {
  if (g_debugReporter != nullptr) g_debugReporter->ShowWarnings();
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

void TQOR_D::InstallEngineHooks() {
  debug::InstallDebugWindows(area_);
  g_debugReporter = this;
  windowServices_.ShowDebugWindow = &DebugWindowHook;
  // The Solution window's Check Units button runs the command of the menu.
  TSolutionForm::CheckUnitsCommand = [this] { CheckUnitsClick(); };
  debug::TDebugForm::VariableInformationCommand = [this] { RunCommand("Options.VariableInfo"); };
}

void TQOR_D::AddDispatchWindows(TWindowServices& services) { services.ShowWarningsWindow = &WarningsWindowHook; }

void TQOR_D::RemoveWindowHooks() {
  delete messageHook_;
  messageHook_ = nullptr;
  // the idle pass is not scheduled by anything once the window goes (its timer goes before its widgets)
  disconnect(area_, &QMdiArea::subWindowActivated, this, nullptr);
  disconnect(equations_->Memo(), &QPlainTextEdit::selectionChanged, this, nullptr);
  disconnect(QApplication::clipboard(), &QClipboard::dataChanged, this, nullptr);
  idleTimer_.stop();
  if (g_debugReporter != this) return;
  debug::RemoveDebugWindows();
  g_debugReporter = nullptr;
  TSolutionForm::CheckUnitsCommand = nullptr;
  debug::TDebugForm::VariableInformationCommand = nullptr;
}

void TQOR_D::ReportNotBuilt(const std::string& what) {
  // The note may come in the middle of a command's own report: its parameter is put back.
  const std::string saved = MessageParams[1];
  MessageParams[1] = what;
  ShowMessageBox(MessageTextOf(msg::NotBuiltYet), MsgInfo, false);
  MessageParams[1] = saved;
}

void TQOR_D::ShowDebugWindow(int mode) { debug::OpenDebugWindow(mode, MainModule); }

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
      CheckUnitsOfEquation(e, 0, r, false);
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
      CheckUnitsOfEquation(e, 0, 0, false);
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
  CheckEquationsIfChanged(true);
  equations_->Memo()->document()->clearUndoRedoStacks();
  ImplicitCheck = false;
  Calculating = false;
  SolutionCurrent = solution;
  if (ErrorNumber != 0) return;
  LastUnitProblems.clear();
  ForEachProblemUnit([this](TModuleRecord& unit) { CheckUnitsOfModule(unit, &CollectUnitProblem, &LastUnitProblems); });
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
  CheckEquationsIfChanged(true);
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
  CheckEquationsIfChanged(true);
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
  CheckEquationsIfChanged(true);
  ImplicitCheck = false;
  if ((ErrorNumber == 0 && MainModule != nullptr && MainModule->SortedCount > 0) || ModuleList.size() > 1) {
    SolutionCurrent = solution;
    settings_dialogs::TVarInfoDlg dialog(this);
    dialog.ProblemFile = problemFile_->FileName;
    RunModal(dialog);
  }
  equations_->Memo()->document()->clearUndoRedoStacks();
  EquationsChecked = false;
}

void TQOR_D::NewParametricTable1Click() {
  CreatingParametricTable = true;
  CheckEquationsIfChanged(false);
  if (EquationsChecked && CurrentModule != nullptr && CurrentModule->VariableCount > 0)
    ReportNotBuilt("The New Parametric Table dialog");
  equations_->Memo()->document()->clearUndoRedoStacks();
  CreatingParametricTable = false;
}

void TQOR_D::DefaultInfo1Click() { ReportNotBuilt("The Default Variable Information dialog"); }

// ---- Window commands -----------------------------------------------------------------------------

void TQOR_D::ShowEquationsWindow() { RunCommand("Windows.Equations"); }

void TQOR_D::FormattedEquations1Click() {
  const bool solution = SolutionCurrent;
  AbortRequested = false;
  CheckEquationsIfChanged(false);
  if (ErrorNumber == 0) {
    SolutionCurrent = solution;
    formatted::TFormattedForm* form = formatted::TFormattedForm::Of(area_);
    formatted::TFormattedForm::ShowEquationsWindow = [this] { equations_->BringToFront(); };
    form->FormActivate();
    form->BringToFront();
  }
  equations_->Memo()->document()->clearUndoRedoStacks();
}

}  // namespace qor::shell
