#include "driver/solve_dispatch.h"

#include <string>

#include "driver/problem_records.h"
#include "driver/window_services.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/diagnostics.h"
#include "core/messages.h"
#include "core/problem_reset.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "driver/calculation_time.h"
#include "driver/export_values.h"
#include "driver/lookup_saving.h"
#include "platform/services.h"
#include "solver/block_decomposition.h"
#include "solver/solve_drivers.h"

namespace qor {

namespace {

std::uint32_t Now() {
  platform::Services& services = platform::CurrentServices();
  return services.tickCount ? services.tickCount() : 0;
}

// The solve's error at the equation the evaluator worked on last: selected in the Equations text under
// its own message, or shown with its Diagram input statement in front (ReportsAsDiagramInput).
void ReportSolveErrorAtEquation() {
  const TModuleRecord* stopped = UnitOfLastCalculation();
  const TEquationRecord* e = stopped != nullptr ? stopped->ProblemEquation : nullptr;
  const bool diagramInput = ReportsAsDiagramInput(ErrorNumber, e);
  if (e == nullptr) {
    ReportEqnError(OpenProblemRecords, ErrorNumber, 0, 0, 0, false);
  } else {
    ReportEqnError(OpenProblemRecords, ErrorNumber, e->TextStart, e->TextEnd + 1, e->Line, diagramInput);
  }
}

void BusyCursor() {
  platform::Services& services = platform::CurrentServices();
  if (services.setCursor) services.setCursor(platform::CursorShape::Hourglass);
}

// The problem is not square: solve what can be solved alone, then report the counts (freedom takes the
// degrees of freedom they show). False when SolveCompiled ends at once (no results steps).
bool ReportUnbalanced(std::uint32_t compileMilliseconds, const TSolveContext& run, std::int32_t& freedom) {
  OpenProblemRecords.LastCalculationUnit = MainModule;
  OpenProblemSolution.TableRun = 0;
  if (SolveSingleEquations(true, run).Failed()) {
    ReportSolveErrorAtEquation();
    return true;
  }
  std::string text;
  freedom = CheckSummaryText(*MainModule, 0, text, run.Mode, compileMilliseconds, run.MinMaxSearch);
  if (run.Mode.Silent) {
    ErrorNumber = msg::TextInMessageText;
    MessageText = text;
    return true;
  }
  const int answer = ShowMessageBox(text + MessageTextOf(msg::ShowDebugInformation), MsgErrorYesNo, true);
  if (DispatchWindows().CloseFormattedWindow != nullptr) DispatchWindows().CloseFormattedWindow();
  if (answer == MrYes) {
    BlockEquationSets();
    if (HasError()) return false;
    DebugWindowOpened = true;
    if (SolveHooks().ShowDebugWindow != nullptr) SolveHooks().ShowDebugWindow(MainModule, 0);
  } else {
    ClearCompiledEquations();
  }
  return true;
}

// The plain solve; false when SolveCompiled ends at once (no results steps). A search asked for without
// the service that runs it solves plainly as part of the search's run (no progress dialog of its own).
bool PlainSolve(const TSolveContext& run) {
  run.Clock->End = Now();
  if (MainModule->UnknownCount <= 0) {
    SolutionCurrent = true;
    return true;
  }
  SetValuesFromGuesses();
  if (HasError()) return true;
  BlockEquationSets();
  if (HasError()) return false;
  OpenProblemSolution.TableRun = 0;
  const TDiagnostic solved = SolveProgramUnit(run);
  // The question about the failing block needs someone to answer it. Without boxes the message
  // itself is the report; it is never turned into a cancel.
  if ((solved.MessageId == msg::ProblemFailedConvergeAfter || solved.MessageId == msg::InconsistencyEncounteredBlockProblem) &&
      !run.Mode.Silent) {
    const int answer = ShowMessageBox(solved.Text, MsgErrorYesNo, true);
    ErrorNumber = 0;
    if (answer == MrYes && DispatchWindows().ShowBlockVarInfo != nullptr) DispatchWindows().ShowBlockVarInfo();
    ErrorNumber = msg::CalculationsCancelledUser;
  }
  return true;
}

// An error of lookup saving or export after a solve that itself ended well: shown once, then kept as the
// command's result (the results steps would otherwise put the solve's own number back over it).
void ReportResultsStepError(std::int32_t savedErrorNumber, std::int32_t& resultsError) {
  if (ErrorNumber <= 0 || savedErrorNumber > 0) return;
  resultsError = ErrorNumber;
  ReportEqnError(OpenProblemRecords, ErrorNumber, 0, 0, 0);
  ErrorNumber = savedErrorNumber;
}

}  // namespace

TDispatchWindows& DispatchWindows() {
  static TDispatchWindows windows;
  return windows;
}

std::int32_t SolveCompiled(const TResultsRequests& requests, bool minMaxSearch, bool uncertainty,
                           const TSearchRunner& search, const TRunMode& mode) {
  if (MainModule == nullptr) return 0;
  MessageHelpContext = 0;
  BusyCursor();
  // The calculation's clock; the Solution window shows its time when the calculation ends.
  TCalculationClock clock;
  clock.Start = clock.LastRedraw = LastAbortCheck = Now();
  const TCalculationTimeNote note(clock);
  // The solves of the calculation, as part of the search when it is one.
  TSolveContext run = TSolveContext::Within(clock, MainModule);
  run.MinMaxSearch = minMaxSearch;
  run.Uncertainty = uncertainty;
  run.Mode = mode;
  BusyCursorPhase = false;

  OpenProblemRecords.LastCalculationUnit = MainModule;
  const std::int32_t slots = MainModule->IntegrationCount < MaxIntegrationSlots ? MainModule->IntegrationCount : MaxIntegrationSlots;
  for (std::int32_t s = 1; s <= slots; ++s)
    if (const std::int32_t v = MainModule->IntegrationSlots[static_cast<std::size_t>(s)].VarIndex; v > 0) RemoveUnknown(*MainModule, v);
  std::int32_t freedom = MainModule->UnknownCount - MainModule->EquationCount;
  SolutionCurrent = false;

  if ((minMaxSearch && !uncertainty) || freedom == 0) {
    AbortRequested = false;
    MainModule->BlockCount = 0;
    if (ErrorNumber == 0) {
      OpenProblemSolution.TableRun = 0;
      // The uncertainty commands solve by themselves (plain or over a table).
      if (uncertainty) return freedom;
      SolveSingleEquations(true, run);
      ResultsAvailable = true;
    }
    if (NoError() && !AbortRequested) {
      if (minMaxSearch && (search || DispatchWindows().RunMinMax != nullptr)) {
        SolutionCurrent = true;
        ResultsAvailable = true;
        OpenProblemSolution.TableRun = 0;
        if (!(search ? search(clock) : DispatchWindows().RunMinMax(clock, run.Mode))) return freedom;
      } else if (!PlainSolve(run)) {
        return freedom;
      }
    }
    // Without boxes a constrained result stays an error: nobody is there to be told about it.
    if (NoError()) CheckConstrainedEquations(mode.Silent);
    if (ErrorNumber != 0) ReportSolveErrorAtEquation();
  } else {
    if (!ReportUnbalanced(requests.CompileMilliseconds, run, freedom)) return freedom;
  }

  // Results.
  const std::int32_t savedErrorNumber = ErrorNumber;
  std::int32_t resultsError = 0;
  SaveLookupTables(requests);
  ReportResultsStepError(savedErrorNumber, resultsError);
  if (ErrorNumber <= 0 && WarningsIssued && Preferences.WarningsEnabled()) {
    if (ShowMessageBox(MessageTextOf(msg::OneMoreWarningMessages), MsgWarnYesNo, false) == MrYes && DispatchWindows().ShowWarningsWindow != nullptr)
      DispatchWindows().ShowWarningsWindow();
  }
  if (!requests.ExportDirectives.empty() && ErrorNumber <= 0) {
    ExportVariables(requests.ExportDirectives, 0, 0);
    ReportResultsStepError(savedErrorNumber, resultsError);
  }
  const bool focus = ErrorNumber == 0;
  if (((freedom == 0 && !minMaxSearch) || (freedom > 0 && minMaxSearch)) &&
      DispatchWindows().BuildArraysTable != nullptr)
    DispatchWindows().BuildArraysTable(UnitOfLastCalculation(), focus);
  if (DispatchWindows().BringDebugWindowToFront != nullptr) DispatchWindows().BringDebugWindowToFront();
  // A file that was asked for and not written is the result of the command, not a detail to drop.
  ErrorNumber = savedErrorNumber > 0 || resultsError == 0 ? savedErrorNumber : resultsError;
  return freedom;
}

}  // namespace qor
