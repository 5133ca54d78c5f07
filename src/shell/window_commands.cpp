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
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/solver_interface.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "driver/solve_dispatch.h"
#include "driver/window_services.h"
#include "platform/services.h"
#include "settings_dialogs/settings_commands.h"
#include "platform/text_codec.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "table_windows/table_window.h"
#include "shell/modal_runner.h"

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

// The result windows of the problem reset (New, Open, a macro's or a request's NEW and OPEN): the window
// of the kind is scrolled to its start and hidden, so that nothing of the last problem stays over the
// next one (a "Last Iteration Values" window of variables the new problem does not have).
class TShellResultWindows final : public TResultWindows {
 public:
  TShellResultWindows(QMdiArea* area, TResultWindows* previous) : area_(area), previous_(previous) {}
  void ResetWindow(TResultWindow window) override {
    if (!area_.isNull()) {
      for (QMdiSubWindow* sub : area_->subWindowList()) {
        auto* form = qobject_cast<TGForm*>(sub->widget());
        if (form == nullptr || form->Tag() != static_cast<int>(window)) continue;
        if (auto* solution = qobject_cast<results::TSolutionForm*>(form)) solution->ResetDisplay();
        if (sub->isMaximized()) sub->showNormal();
        form->Hide();
      }
    }
    if (previous_ != nullptr) previous_->ResetWindow(window);
  }
  bool DebugWindowExists() const override { return previous_ != nullptr && previous_->DebugWindowExists(); }
  void ReleaseDebugWindow() override {
    if (previous_ != nullptr) previous_->ReleaseDebugWindow();
  }
  void ResetPrintSettings() override {
    if (previous_ != nullptr) previous_->ResetPrintSettings();
  }
  QPointer<QMdiArea> area_;
  TResultWindows* previous_;
};

TShellResultWindows* g_resultWindows = nullptr;

}  // namespace

void TQOR_D::InstallEngineHooks() {
  if (g_resultWindows == nullptr) {
    g_resultWindows = new TShellResultWindows(area_, CurrentNeighbours().Results);
    CurrentNeighbours().Results = g_resultWindows;
  }
  debug::InstallDebugWindows(area_);
  g_debugReporter = this;
  windowServices_.ShowDebugWindow = &DebugWindowHook;
  // The Solution window's Check Units button runs the command of the menu.
  TSolutionForm::CheckUnitsCommand = [this] { RunCommand("Calculate.CheckUnits"); };
  debug::TDebugForm::VariableInformationCommand = [this] { RunCommand("Options.VariableInfo"); };
  debug::TDebugForm::EquationVariableInformation = [this](TModuleRecord* unit, const std::vector<std::int32_t>& variables) {
    settings_dialogs::ShowEquationVariableInfo(this, unit, variables, RunModal);
  };
}

void TQOR_D::AddDispatchWindows(TWindowServices& services) { services.ShowWarningsWindow = &WarningsWindowHook; }

void TQOR_D::RemoveWindowHooks() {
  delete messageHook_;
  messageHook_ = nullptr;
  // the idle pass is not scheduled by anything once the window goes (its timer goes before its widgets)
  disconnect(area_, &QMdiArea::subWindowActivated, this, nullptr);
  disconnect(equations_->Memo(), &QPlainTextEdit::selectionChanged, this, nullptr);
  disconnect(QApplication::clipboard(), &QClipboard::dataChanged, this, nullptr);
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  table_windows::SelectionChanged = nullptr;
  idleTimer_.stop();
  if (g_debugReporter != this) return;
  debug::RemoveDebugWindows();
  if (g_resultWindows != nullptr) {
    if (CurrentNeighbours().Results == g_resultWindows) CurrentNeighbours().Results = g_resultWindows->previous_;
    delete g_resultWindows;
    g_resultWindows = nullptr;
  }
  g_debugReporter = nullptr;
  TSolutionForm::CheckUnitsCommand = nullptr;
  debug::TDebugForm::VariableInformationCommand = nullptr;
  debug::TDebugForm::EquationVariableInformation = nullptr;
}

void TQOR_D::ReportNotBuilt(const std::string& what) {
  // The note may come in the middle of a command's own report: its parameter is put back.
  const std::string saved = MessageParams[1];
  MessageParams[1] = what;
  ShowMessageBox(MessageTextOf(msg::NotBuiltYet), MsgInfo, false);
  MessageParams[1] = saved;
}

void TQOR_D::ShowDebugWindow(int mode) { debug::OpenDebugWindow(mode, MainModule); }

}  // namespace qor::shell
