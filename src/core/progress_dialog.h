// The progress dialog of a running calculation ("Calculation Progress"), as the solver loops see it.
//
// TProgressDlg holds the dialog's state and the texts of its labels and computes them exactly as the
// window shows them; the platform parts (bringing the window forward, repainting, letting pending window
// messages run) are virtual. The class itself is the headless form: it keeps the texts in memory, lets
// pending messages run through the platform services and, since nobody can press Continue, ends the
// completion wait at once. The windows library derives its dialog from it and installs a factory.
//
// One dialog at most exists: ProgressDlg, nil when there is none. Every user tests it for nil first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/calculation_clock.h"
#include "core/extended.h"
#include "core/run_mode.h"

namespace qor {

struct TModuleRecord;

// What a running Min/Max search counts, as its progress shows it: the objective's evaluations so far,
// the best internal value (NoValue before the first solved point) and the sign that turns an internal
// value back into the objective's (-1 when maximising). The search owns it and lends it to the dialog.
struct TMinMaxTally {
  std::int32_t Calls = 0;
  Extended Best = NoValue;
  Extended Sign = 1;
};

class TProgressDlg {
 public:
  TProgressDlg();
  virtual ~TProgressDlg() = default;
  TProgressDlg(const TProgressDlg&) = delete;
  TProgressDlg& operator=(const TProgressDlg&) = delete;

  // ---- State (fields of the dialog) ----
  std::uint32_t LastDrawTime = 0;
  bool ContinuePressed = false;
  std::string MinMaxCaption;
  bool BroughtToFront = false;
  bool ImmediateRedraw = false;
  bool Finished = false;
  bool IntegrationRunning = false;
  // The dialog shows a Min/Max search (its objective, its evaluations and the independent variables in
  // the grid) instead of the blocks of a solve. The run that makes the dialog says so (CreateProgressDlg);
  // a run that lends the dialog to searches sets it and chooses the grid again (FormCreate).
  bool ShowsSearch = false;
  // The dialog shows an uncertainty propagation (set by the propagation that made it): its completion
  // notice does not wait for Continue.
  bool ShowsUncertainty = false;
  // The mode of the calculation the dialog belongs to (set by the run that made it): a silent, hidden or
  // command-server calculation neither draws the dialog nor waits for Continue.
  TRunMode Mode;
  // The tally of the Min/Max search running now (set by the search for its duration), and the one the
  // last search ended with, shown while none runs (a table run keeps one dialog over all its runs).
  const TMinMaxTally* RunningSearch = nullptr;
  TMinMaxTally LastSearch;
  const TMinMaxTally& MinMaxShown() const { return RunningSearch != nullptr ? *RunningSearch : LastSearch; }
  // The clock of the calculation the dialog shows (lent by the run that made the dialog, before it shows
  // it; a clock of the dialog's own until then): the elapsed time is read from it, every activation
  // starts it again, the redraws note their time in it and the completion notice its end.
  void UseClock(TCalculationClock& clock) { clock_ = &clock; }
  const TCalculationClock& Clock() const { return *clock_; }
  // The unit the calculation shown is solving: told by the run that shows the dialog, before it shows
  // it, and by each solve that draws it (a unit solved from an equation of another is shown while it is
  // solved). Nil: the main program.
  TModuleRecord* Unit = nullptr;
  // The Parametric table run the calculation shown is in (0 outside table runs): told by the table run
  // as each of its runs starts; the caption names it.
  std::int32_t Run = 0;

  // ---- What the window shows ----
  std::string Caption = "Calculation Progress";
  std::string SubProgramText;  // the unit being solved
  std::string BlockText;       // block number and three blanks
  std::string IterationText;
  std::string ResidualText;
  std::string ChangeText;
  std::string SecondsText;     // "12.3 sec"
  std::string FuncCallsText;   // Min/Max only
  std::string MinMaxVarText;
  std::string MinMaxValText;
  std::string SummaryLabel;
  bool AbortVisible = true;
  bool ContinueVisible = false;
  bool SummaryVisible = false;
  bool IterationVisible = true;  // block, iteration, residual and change labels
  bool MinMaxVisible = false;    // objective name and best value
  bool FuncCallsVisible = false; // number of objective evaluations
  bool SubProgramVisible = true;
  // Grid of integration (1) or independent (2) variables; 0 none.
  int GridKind = 0;
  std::int32_t GridRows = 0;
  // Number of redraws that got past the rate limit.
  long RedrawCount = 0;

  // ---- Operations ----
  // Creation: chooses the grid (FormCreate).
  void FormCreate();
  // Showing and every activation: starts the clock and chooses the layout (FormActivate).
  virtual void Show();
  void FormActivate();
  void FormDeactivate() { BroughtToFront = false; }
  // Updates the figures of Unit; redraws at most every 500 ms after the clock's last redraw unless
  // ImmediateRedraw is set. Once Finished, the time shown runs to the clock's end.
  void Draw();
  // Draw for the unit being solved, which becomes the dialog's Unit.
  void Draw(TModuleRecord* unit) {
    Unit = unit;
    Draw();
  }
  // Ends the clock, turns the dialog into the completion notice and waits for Continue, Abort or 10 seconds.
  void WaitEvent();
  void AbortClick();
  void ContinueClick() { ContinuePressed = true; }
  // The text of a grid cell (column 0 name, 1 value) for row r from 0.
  std::string GridCellText(std::int32_t column, std::int32_t row) const;

  // Headless form: pressing Continue as soon as the wait begins (true) or never (false; the wait then
  // ends by Abort or after 10 seconds of the clock).
  bool AnswerContinueAtOnce = true;
  long MessagePumps = 0;

 protected:
  // Platform parts; the headless form does nothing but let the platform process pending messages.
  virtual void BringToFront() {}
  virtual void ProcessMessages();
  virtual void RepaintLabels() {}
  virtual void SetBusyCursor(bool /*busy*/) {}

 private:
  TCalculationClock ownClock_;
  TCalculationClock* clock_ = &ownClock_;
};

// The completion summary of the unit: "n equations in b blocks" (at most 255 characters).
std::string SummaryText(const TModuleRecord& unit);

// The dialog in use, or nil.
inline TProgressDlg* ProgressDlg = nullptr;

// Makes the dialog with the installed factory, or a headless one, for a Min/Max search (showsSearch) or
// a solve (FormCreate has run for it); it becomes ProgressDlg. The caller shows it.
using TProgressDlgFactory = std::unique_ptr<TProgressDlg> (*)();
void SetProgressDlgFactory(TProgressDlgFactory factory);
TProgressDlg* CreateProgressDlg(bool showsSearch = false);
// Releases ProgressDlg and sets it to nil.
void ReleaseProgressDlg();
// The same unless ProgressDlg shows a Min/Max search: the search releases its dialog when it ends.
void ReleaseProgressDlgUnlessSearch();

}  // namespace qor
