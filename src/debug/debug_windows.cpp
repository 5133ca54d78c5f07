/*
 * Makes, tracks and releases the Debug and Residuals windows and links them to the problem reset.
 * InstallDebugWindows has to run first, because without an MDI area neither window is made. The
 * windows are held in QPointers, which turn null when Qt destroys them, so the functions here test
 * for null before use. Closing the Debug window comes back through OnClosed to Dispose, which can
 * also discard the compiled equations.
 */
#include "debug/debug_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_reset.h"
#include "debug/debug_form.h"
#include "debug/residual_form.h"
#include "driver/debug_diagnosis.h"

namespace qor::debug {

namespace {

QPointer<QMdiArea> g_area;
QPointer<TDebugForm> g_debug;
QPointer<TResidualForm> g_residuals;

// Clears g_debug before the frame's deferred deletion, so a second call returns at once and
// DebugWindow() gives null while the frame still waits to be destroyed.
void Dispose(bool clearProblem) {
  TDebugForm* form = g_debug.data();
  if (form == nullptr) return;
  const int mode = form->Layout().Mode;
  g_debug = nullptr;
  DebugWindowOpened = false;
  QMdiSubWindow* frame = form->Frame();
  frame->hide();
  frame->deleteLater();
  // the next Check or Solve compiles everything again
  if (clearProblem && mode != 2) ClearCompiledEquations();
}

// The result windows of the problem reset: the Debug window is released, the Residuals window cleared;
// the rest goes to the service that was there before.
class TDebugResultWindows final : public TResultWindows {
 public:
  explicit TDebugResultWindows(TResultWindows* previous) : previous_(previous) {}
  void ResetWindow(TResultWindow window) override {
    if (window == TResultWindow::Residuals && g_residuals) g_residuals->ResetWindow();
    if (previous_ != nullptr) previous_->ResetWindow(window);
  }
  bool DebugWindowExists() const override {
    return !g_debug.isNull() || (previous_ != nullptr && previous_->DebugWindowExists());
  }
  void ReleaseDebugWindow() override {
    Dispose(false);
    if (previous_ != nullptr && previous_->DebugWindowExists()) previous_->ReleaseDebugWindow();
  }
  void ResetPrintSettings() override {
    if (previous_ != nullptr) previous_->ResetPrintSettings();
  }
  TResultWindows* previous_;
};

TDebugResultWindows* g_service = nullptr;

}  // namespace

void InstallDebugWindows(QMdiArea* area) {
  g_area = area;
  // A second install only changes the area. Wrapping the service again would make it its own
  // predecessor, and each forwarded call would recurse without end.
  if (g_service != nullptr) return;
  g_service = new TDebugResultWindows(CurrentNeighbours().Results);
  CurrentNeighbours().Results = g_service;
}

void RemoveDebugWindows() {
  Dispose(false);
  if (g_residuals) {
    g_residuals->Frame()->deleteLater();
    g_residuals = nullptr;
  }
  if (g_service != nullptr) {
    if (CurrentNeighbours().Results == g_service) CurrentNeighbours().Results = g_service->previous_;
    delete g_service;
    g_service = nullptr;
  }
  g_area = nullptr;
}

TDebugForm* DebugWindow() { return g_debug.data(); }

TDebugForm* OpenDebugWindow(int mode, TModuleRecord* unit) {
  if (g_area.isNull()) return nullptr;
  if (g_debug.isNull()) {
    g_debug = new TDebugForm(g_area.data());
    // The release is deferred because this callback runs from the form's own closing.
    g_debug->OnClosed = [] { ReleaseDebugWindowLater(); };
    g_debug->OnShowResiduals = [] { ShowResidualsWindow(); };
  }
  DebugWindowOpened = true;
  g_debug->Open(mode, unit);
  g_debug->BringToFront();
  return g_debug.data();
}

void OpenPendingDebugWindow() {
  // The flag set with no window means that the offer was accepted but nothing has been opened yet.
  if (!DebugWindowOpened || !g_debug.isNull() || MainModule == nullptr) return;
  OpenDebugWindow(0, UnitWithCountMismatch());
}

void ReleaseDebugWindow() { Dispose(true); }

void ReleaseDebugWindowLater() {
  QTimer::singleShot(0, [] { Dispose(true); });
}

TResidualForm* ResidualsWindow() {
  if (g_residuals.isNull() && !g_area.isNull()) g_residuals = new TResidualForm(g_area.data());
  return g_residuals.data();
}

bool ResidualsShowable() {
  if (SolutionCurrent || ResultsAvailable) return true;
  // With no solution or results, an open mode 2 list gives false, while mode 0 or 1, or a window
  // still pending, gives true.
  return DebugWindowOpened && (g_debug.isNull() || g_debug->Layout().Mode != 2);
}

void ShowResidualsWindow() {
  if (!ResidualsShowable()) return;  // nothing current to show
  if (TResidualForm* form = ResidualsWindow()) {
    form->Refresh();
    form->BringToFront();
  }
}

void PrintResiduals(results::TPrintJob& job) {
  TResidualLayout layout;
  // Prints from a copy of the window's lines while they match the compiled problem, else from a
  // fresh build. The default sizes of a fresh layout do no harm, since Print takes its character
  // width and line position from the job.
  if (TResidualForm* form = ResidualsWindow(); form != nullptr && form->Layout().Current()) {
    layout = form->Layout();
  } else {
    layout.Build();
  }
  layout.Print(job);
}

}  // namespace qor::debug
