// Opening and releasing the Debug and Residuals windows. The Debug window is made when it is asked for
// and released when it closes (its place and size are remembered for the next opening); the Residuals
// window is made once and hidden when closed. InstallDebugWindows connects both to the solver's Debug
// hook's callers and to the problem reset (which releases the Debug window).
#pragma once

#include "core/problem_model.h"

class QMdiArea;

namespace qor::results {
class TPrintJob;
}

namespace qor::debug {

class TDebugForm;
class TResidualForm;

// Remembers the MDI area the windows are made in and takes over the result-window service of the
// problem reset (the previous one still does the rest). RemoveDebugWindows undoes it.
void InstallDebugWindows(QMdiArea* area);
void RemoveDebugWindows();

// Makes the Debug window when there is none, sets the mode (0 count diagnosis, 1 constrained variables,
// 2 unit problems) and the unit (the main program when null), shows it and brings it to the front.
TDebugForm* OpenDebugWindow(int mode, TModuleRecord* unit);
// After a Check or Solve whose Debug offer was accepted without a window (the counts of a MODULE or
// SUBPROGRAM stopped the compile): opens the window in mode 0 on that unit.
void OpenPendingDebugWindow();
// The Debug window, or null.
TDebugForm* DebugWindow();
// Releases the Debug window (the compiled problem of modes 0 and 1 is discarded with it).
void ReleaseDebugWindow();
// Releases it once the current event is done (from its own close).
void ReleaseDebugWindowLater();

// The Residuals window, made on first use.
TResidualForm* ResidualsWindow();
// Prints the Residuals listing of the solved problem into an open job (the Print dialog's Residuals),
// whether or not the window was opened.
void PrintResiduals(results::TPrintJob& job);
// Shows the Residuals window with the current problem and brings it to the front.
void ShowResidualsWindow();
// Whether the Residuals window has something current to show: the results of the equations as they
// stand, or the blocks of a problem the Debug window diagnoses after a solve. A Check Units list opened
// after the equations changed is not such a result: Residuals waits for the next solve.
bool ResidualsShowable();

}  // namespace qor::debug
