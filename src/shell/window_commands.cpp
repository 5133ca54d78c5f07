// The main window's services around the calculation: the engine's Debug and Warnings window hooks, the
// silent recalculation after a file is opened, the no-unit-check comment, and the report of the windows and dialogs that are not built yet.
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
#include "shell/main_window.h"
#include "shell/modal_runner.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "core/solver_interface.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "driver/solve_dispatch.h"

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

// The units whose equations the no-unit-check comment covers: the main program and every SUBPROGRAM
// that is not a library unit.
template <typename Visit>
void ForEachProblemUnit(Visit visit) {
  for (const auto& unit : ModuleList) {
    if (!unit || unit->FromLibrary != 0) continue;
    if (!unit->IsMainProgram() && unit->IsSubprogram == 0) continue;
    visit(*unit);
  }
}

}  // namespace

void TQOR_D::InstallEngineHooks() {
  debug::InstallDebugWindows(area_);
  g_debugReporter = this;
  windowServices_.ShowDebugWindow = &DebugWindowHook;
  // The Solution window's Check Units button runs the command of the menu.
  TSolutionForm::CheckUnitsCommand = [this] { RunCommand("Calculate.CheckUnits"); };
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

// ---- The silent updates --------------------------------------------------------------------------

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
}  // namespace qor::shell
