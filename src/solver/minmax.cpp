#include "solver/minmax.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/diagnostics.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/numeric.h"
#include "core/problem_model.h"
#include "core/solver_interface.h"
#include "core/variable_lookup.h"
#include "platform/services.h"
#include "solver/block_decomposition.h"
#include "solver/minmax_methods.h"
#include "core/progress_dialog.h"
#include "solver/solve_drivers.h"
#include "tables/table_model.h"

namespace qor {

namespace {

constexpr Extended GoldenFraction = 0.61803399L;
constexpr Extended EndMoveFraction = 0.001L;

void SetCursor(platform::CursorShape shape) {
  platform::Services& services = platform::CurrentServices();
  if (services.setCursor) services.setCursor(shape);
}

TVariableInfo* Objective() {
  return MainModule != nullptr ? MainModule->Variable(MinMaxSettings.ObjectiveVar) : nullptr;
}

Extended ObjectiveInternalValue(const TMinMaxSearch& s) {
  const TVariableInfo* objective = Objective();
  return objective != nullptr ? objective->Value * s.Tally.Sign : NoValue;
}

// The largest relative residual of the main program's equations after a solve. The solver keeps only
// the last block's residual in LargestResidual, so an earlier block left unconverged would pass unseen.
Extended LargestProgramResidual() {
  Extended largest = 0;
  if (MainModule == nullptr) return largest;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->Residual != NoValue && e->SolvedAtCompile == 0 && std::fabs(e->RelResidual) > std::fabs(largest))
      largest = e->RelResidual;
  if (std::fabs(MainModule->LargestResidual) > std::fabs(largest)) largest = MainModule->LargestResidual;
  return largest;
}

// The internal value after a solve at a point, which becomes the best point when its value is the
// smallest so far. A point whose solve did not run (an error stands) never does; one that left the
// residuals above MaxResidual counts as the worst value.
Extended ValueAfterSolve(TMinMaxSearch& s, const TSearchVector& point) {
  if (std::fabs(LargestProgramResidual()) > StopCriteria.MaxResidual) return NoValue;
  const Extended value = ObjectiveInternalValue(s);
  if (ErrorNumber <= 0 && value < s.Tally.Best) {
    s.Tally.Best = value;
    s.BestPoint = point;
  }
  return value;
}

// The context of a solve of the search: on the search's clock, as part of the search (and of its table run).
TSolveContext SearchContext(const TMinMaxSearch& s) {
  TSolveContext context = TSolveContext::Within(*s.Clock, MainModule);
  context.MinMaxSearch = true;
  context.Run = s.Run;
  context.FirstRun = s.FirstRun;
  context.Mode = s.Mode;
  return context;
}

void SnapshotUnknowns(TMinMaxSearch& s) {
  TModuleRecord& m = *MainModule;
  s.SavedUnknowns = m.Unknowns;
  s.SavedUnknownCount = m.UnknownCount;
  s.SavedUnknownNos.assign(static_cast<std::size_t>(m.VariableCount) + 1, 0);
  for (std::int32_t k = 1; k <= m.VariableCount; ++k)
    if (const TVariableInfo* v = m.Variable(k)) s.SavedUnknownNos[static_cast<std::size_t>(k)] = v->UnknownNo;
}

void RestoreUnknowns(TMinMaxSearch& s) {
  if (MainModule == nullptr || s.SavedUnknownNos.empty()) return;
  TModuleRecord& m = *MainModule;
  m.Unknowns = s.SavedUnknowns;
  m.UnknownCount = s.SavedUnknownCount;
  const std::int32_t count = std::min<std::int32_t>(m.VariableCount, static_cast<std::int32_t>(s.SavedUnknownNos.size()) - 1);
  for (std::int32_t k = 1; k <= count; ++k)
    if (TVariableInfo* v = m.Variable(k)) v->UnknownNo = s.SavedUnknownNos[static_cast<std::size_t>(k)];
  s.SavedUnknownNos.clear();
}

// The objective and the independent variables of MinMaxSettings, checked; message 2081 names what is
// wrong with them.
bool ValidIndependentSettings(TMinMaxSearch& s) {
  const TMinMaxSettings& set = MinMaxSettings;
  const auto refuse = [](const std::string& why) {
    SetError(msg::MinMaxCannotStart, why);
    return false;
  };
  if (Objective() == nullptr) return refuse("no objective variable is chosen.");
  if (set.IndependentCount < 1 || set.IndependentCount > MaxIndependentVars)
    return refuse("the number of independent variables must be 1 to 10.");
  s.Count = set.IndependentCount;
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    const std::int32_t k = set.IndependentVars[static_cast<std::size_t>(i)];
    if (MainModule->Variable(k) == nullptr) return refuse("an independent variable is not a variable of the problem.");
    if (k == set.ObjectiveVar) return refuse("the objective cannot be an independent variable.");
    for (std::int32_t j = 1; j < i; ++j)
      if (s.Vars[static_cast<std::size_t>(j)] == k) return refuse("an independent variable is chosen twice.");
    s.Vars[static_cast<std::size_t>(i)] = k;
  }
  return true;
}

// After the last evaluation the model must hold one solution, the independent variables included.
// Evaluations made while an error stands skip their solve, so the independent values may have moved
// away from the solution the other variables hold. A search ended at the call limit is solved once more
// at its best point (a solve that is no objective evaluation); one ended by an error or an abort gets
// back the independent values of its last solve.
void LeaveModelConsistent(TMinMaxSearch& s) {
  const auto put = [&s](const TSearchVector& point) {
    for (std::int32_t i = 1; i <= s.Count; ++i) {
      TVariableInfo* v = MainModule->Variable(s.Vars[static_cast<std::size_t>(i)]);
      v->Value = std::clamp(point[static_cast<std::size_t>(i)], v->Lower, std::max(v->Lower, v->Upper));
    }
  };
  if (s.Stop && ErrorNumber <= 0 && s.Tally.Best != NoValue) {
    put(s.BestPoint);
    MainModule->IterationCount = 1;
    if (MainModule->UnknownCount > 0) SolveProgramUnit(SearchContext(s));
  } else if ((s.Stop || ErrorNumber > 0 || AbortRequested) && s.HaveSolved) {
    put(s.LastSolved);
  }
}

}  // namespace

Extended TransferSign(Extended a, Extended b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

std::int32_t CountTableInputUnknowns(std::int32_t run) {
  const TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || MainModule == nullptr || run < 0) return 0;
  std::int32_t count = 0;
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    if (static_cast<std::size_t>(run) >= c->Status.size() || c->Status[static_cast<std::size_t>(run)] == 0) continue;
    const TVariableInfo* v = MainModule->Variable(c->VarNo);
    if (v != nullptr && v->UnknownNo != 0) ++count;
  }
  return count;
}

void ShowMinMaxError(const TRunMode& mode) {
  // Without boxes the error itself is the report.
  if (mode.Silent) return;
  std::string text;
  GetMessageText(0, ErrorNumber, text);
  MessageText = text + MessageTextOf(msg::ShowDebugInformation);
  const std::int32_t error = ErrorNumber;
  if (ShowMessageBox(MessageText, MsgErrorYesNo, true) == MrYes) {
    TResultWindows* results = CurrentNeighbours().Results;
    if (results != nullptr && results->DebugWindowExists()) results->ReleaseDebugWindow();
    DebugWindowOpened = true;
    if (SolveHooks().ShowDebugWindow != nullptr) SolveHooks().ShowDebugWindow(MainModule, 0);
  }
  ErrorNumber = error;
}

bool PrepareMinMax(bool tableMode, const TRunMode& mode) {
  std::int32_t freedom = 0;
  return PrepareMinMax(tableMode, freedom, mode);
}

bool PrepareMinMax(bool tableMode, std::int32_t& freedom, const TRunMode& mode) {
  freedom = 0;
  if (MainModule == nullptr) return false;
  bool result = true;
  TModuleRecord& m = *MainModule;
  SolverInterface().AssignIntegrationSlots(m);
  const std::int32_t slots = std::min(m.IntegrationCount, MaxIntegrationSlots);
  for (std::int32_t slot = 1; slot <= slots; ++slot) {
    const std::int32_t v = m.IntegrationSlots[static_cast<std::size_t>(slot)].VarIndex;
    if (TVariableInfo* info = m.Variable(v)) {
      RemoveUnknown(m, v);
      info->UnknownNo = -3;
    }
  }
  const std::int32_t inputs = tableMode ? CountTableInputUnknowns(FirstRun) : 0;
  std::string summary;
  freedom = CheckSummaryText(m, inputs, summary, mode);
  if (freedom < 1) {
    SetError(msg::NumberDegreesFreedomOptimization, std::to_string(freedom));
    result = false;
    ShowMinMaxError(mode);
  } else if (freedom > MaxIndependentVars) {
    SetError(msg::NumberDegreesFreedomMaximum, std::to_string(freedom), std::to_string(MaxIndependentVars));
    result = false;
    ShowMinMaxError(mode);
  }
  // The decomposition runs in every case; a refusal shown above is not its error to show again.
  const std::int32_t error = ErrorNumber;
  if (!result) ErrorNumber = 0;
  BlockEquationSets();
  if (!result) ErrorNumber = error;
  return result;
}

namespace {

// The solve of one evaluation; 57 and 19 become 58 after their warning box.
void SolvePoint(TMinMaxSearch& s) {
  ++s.Tally.Calls;
  const TDiagnostic solved = SolveProgramUnit(SearchContext(s));
  if (solved.MessageId != msg::ProblemFailedConvergeAfter && solved.MessageId != msg::InconsistencyEncounteredBlockProblem)
    return;
  // Without boxes the solver's message is the report; it is not turned into a cancel.
  if (s.Mode.Silent) return;
  std::string text = solved.Text;
  if (s.Run > 0) {
    const std::string run = std::to_string(s.Run).substr(0, 5);
    text = "Run " + run + (text.size() > 11 ? text.substr(11) : std::string());
  }
  const int answer = ShowMessageBox(text, MsgWarnOKCancel, true);
  ErrorNumber = 0;
  if (answer == MrOK && SolveHooks().ShowBlockVarInfo != nullptr) SolveHooks().ShowBlockVarInfo();
  ErrorNumber = msg::CalculationsCancelledUser;
}

}  // namespace

void SolveAtPoint(TMinMaxSearch& s) {
  SolvePoint(s);
  if (ErrorNumber > 0) return;
  for (std::int32_t i = 1; i <= s.Count; ++i)
    s.LastSolved[static_cast<std::size_t>(i)] = MainModule->Variable(s.Vars[static_cast<std::size_t>(i)])->Value;
  s.HaveSolved = true;
}

Extended EvaluateSingle(TMinMaxSearch& s, Extended x) {
  TVariableInfo* v = MainModule->Variable(s.Vars[1]);
  v->Value = x;
  MainModule->IterationCount = 1;
  if (ErrorNumber <= 0 && MainModule->UnknownCount > 0) SolveAtPoint(s);
  TSearchVector point{};
  point[1] = x;
  return ValueAfterSolve(s, point);
}

Extended EvaluatePoint(TMinMaxSearch& s, const TSearchVector& point) {
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    TVariableInfo* v = MainModule->Variable(s.Vars[static_cast<std::size_t>(i)]);
    v->Value = std::clamp(point[static_cast<std::size_t>(i)], v->Lower, std::max(v->Lower, v->Upper));
  }
  MainModule->IterationCount = 1;
  if (ErrorNumber <= 0 && MainModule->UnknownCount > 0) SolveAtPoint(s);
  return ValueAfterSolve(s, point);
}

Extended EvaluateObjective(TMinMaxSearch& s, Extended t) {
  CheckAbort();
  Extended value = 0;
  if (s.Count == 1) {
    value = EvaluateSingle(s, t);
  } else {
    TSearchVector point{};
    for (std::int32_t i = 1; i <= s.Count; ++i)
      point[static_cast<std::size_t>(i)] = t * s.SearchDirection[static_cast<std::size_t>(i)] + s.SearchBase[static_cast<std::size_t>(i)];
    value = EvaluatePoint(s, point);
  }
  if (s.Tally.Calls > MinMaxSettings.MaxFunctionCalls && ErrorNumber <= 0) ErrorNumber = msg::ReservedOptimizationNotConverged;
  if (ProgressDlg != nullptr) ProgressDlg->Draw(MainModule);
  return value;
}

Extended GoldenSectionSearch(TMinMaxSearch& s, TSearchRecord r, Extended& x) {
  // The bracket [lo, hi] holds two inner points p < q at the golden fractions of its length; each step
  // drops the part beyond the worse of them and puts one new point in what is left, measured from the
  // bracket's ends (so that no rounding of the steps carries a point out of it, however wide it is).
  constexpr Extended Fraction = 0.61803398874989484820L;  // (sqrt(5) - 1)/2
  Extended lo = std::min(r.First.X, r.Second.X), hi = std::max(r.First.X, r.Second.X);
  Extended h = (hi - lo) * Fraction;
  TSearchPoint p, q, last;
  p.X = std::clamp(hi - h, lo, hi);
  p.F = EvaluateObjective(s, p.X);
  q.X = std::clamp(lo + h, lo, hi);
  q.F = EvaluateObjective(s, q.X);
  last = q;
  for (;;) {
    h *= Fraction;
    if (q.F < p.F) {
      lo = p.X;
      p = q;
      q.X = std::clamp(lo + (hi - lo) * Fraction, p.X, hi);
      q.F = EvaluateObjective(s, q.X);
      last = q;
    } else {
      hi = q.X;
      q = p;
      p.X = std::clamp(hi - (hi - lo) * Fraction, lo, q.X);
      p.F = EvaluateObjective(s, p.X);
      last = p;
    }
    // Ends at the tolerance, or where the bracket has no room left for a point between its ends.
    if (ErrorNumber > 0 || AbortRequested || h < MinMaxSettings.Tolerance || !(lo < p.X && p.X < q.X && q.X < hi))
      break;
  }
  // The better inner point, or an end of the bounds when it is better still (a minimum on a bound lies
  // there); the model is left solved at the point taken.
  TSearchPoint best = q.F < p.F ? q : p;
  if (ErrorNumber <= 0 && !AbortRequested) {
    for (const Extended end : {r.First.X, r.Second.X}) {
      if (end == p.X || end == q.X) continue;
      const Extended fe = EvaluateObjective(s, end);
      last = TSearchPoint{end, fe};
      if (ErrorNumber == msg::ReservedOptimizationNotConverged || AbortRequested) break;
      if (ErrorNumber > 0) {
        // An end that cannot be solved is not taken.
        ErrorNumber = 0;
        MessageHelpContext = 0;
        last.X = NoValue;
        continue;
      }
      if (fe < best.F) best = TSearchPoint{end, fe};
    }
  }
  if (ErrorNumber <= 0 && !AbortRequested && best.X != last.X) best.F = EvaluateObjective(s, best.X);
  x = best.X;
  return best.F;
}

bool StepConverged(const TMinMaxSearch& s, Extended step) {
  const Extended tolerance = MinMaxSettings.Tolerance;
  if (s.Count == 1) return std::fabs(step) <= std::fabs(tolerance * s.Record.Third.X);
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    Extended limit = std::fabs(tolerance * s.SearchBase[k]);
    if (limit <= 1E-30L) {
      // A variable at zero has no size of its own to measure the step against: a relative test would call
      // any step converged, and a search started at 0 would stop where it started. Its step is measured
      // against a millionth of its range instead.
      const TVariableInfo* v = MainModule->Variable(s.Vars[k]);
      const Extended span = v != nullptr ? std::fabs(v->Upper - v->Lower) : 0;
      limit = std::isfinite(span) ? std::fabs(tolerance * 1E-6L * span) : 0;
    }
    if (!(std::fabs(step * s.SearchDirection[k]) <= limit || limit <= 1E-30L)) return false;
  }
  return true;
}

Extended QuadraticSearch(TMinMaxSearch& s, TSearchRecord r, Extended& xOut) {
  const Extended endA = r.First.X, endB = r.Second.X;
  Extended a = endA, b = endB, d = 0, e = 0;
  Extended x = r.Third.X;
  Extended fx = EvaluateObjective(s, x);
  Extended w = x, v = x, fw = fx, fv = fx;
  const Extended tolerance = MinMaxSettings.Tolerance;
  for (;;) {
    const Extended xm = 0.5L * (a + b);
    const Extended tol1 = std::fabs(x) * tolerance + 1E-20L;
    const Extended tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5L * (b - a)) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const Extended rr = (x - w) * (fx - fv);
      Extended q = (x - v) * (fx - fw);
      Extended p = (x - v) * q - (x - w) * rr;
      q = 2 * (q - rr);
      if (q > 0) p = -p;
      q = std::fabs(q);
      // The step before the last bounds this one (Brent's safeguard): a parabola that keeps proposing
      // short steps gives way to a golden-section step.
      const Extended etemp = e;
      e = d;
      if (!(std::fabs(0.5L * q * etemp) <= std::fabs(p) || p <= q * (a - x) || p >= q * (b - x))) {
        golden = false;
        d = p / q;
        const Extended u = x + d;
        if (u - a < tol2 || b - u < tol2) d = TransferSign(tol1, xm - x);
      }
    }
    if (golden) {
      e = xm > x ? b - x : a - x;
      d = GoldenFraction * e;
    }
    const Extended u = std::fabs(d) >= tol1 ? x + d : x + TransferSign(tol1, d);
    const Extended fu = EvaluateObjective(s, u);
    if (ErrorNumber > 0 || AbortRequested) break;
    if (fu < fx) {
      if (u >= x) a = x; else b = x;
      v = w; fv = fw;
      w = x; fw = fx;
      x = u; fx = fu;
    } else {
      if (u < x) a = u; else b = u;
      if (fu <= fw || w == x) {
        v = w; fv = fw;
        w = u; fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u; fv = fu;
      }
    }
    // One variable ends by the bracket test above alone: a short step says nothing while the bracket is
    // wide (a parabola through far points puts its vertex back at x).
    if (ErrorNumber > 0 || AbortRequested || (s.Count > 1 && StepConverged(s, d))) break;
  }
  // The model is solved at x again, then the ends are tried: a minimum on a limit lies there.
  fx = EvaluateObjective(s, x);
  Extended result = fx;
  xOut = x;
  for (const Extended end : {endA, endB}) {
    const bool failedBefore = ErrorNumber > 0;
    Extended fe = EvaluateObjective(s, end);
    if (!failedBefore && ErrorNumber > 0) fe = NoValue;  // an end that cannot be solved is not taken
    if (fx > fe) {
      fx = fe;
      result = fe;
      xOut = end;
    }
  }
  EvaluateObjective(s, xOut);
  return result;
}

void AskDoubleCallLimit(TMinMaxSearch& s, bool& stop) {
  SetCursor(platform::CursorShape::Normal);
  // A limit that cannot grow any more, or nobody to ask: the search ends as after No.
  const bool canDouble = MinMaxSettings.MaxFunctionCalls < MaxFunctionCallLimit;
  const int answer = (!canDouble || s.Mode.Silent)
                         ? MrNo
                         : ShowMessageBox(MessageTextOf(msg::ConvergenceNotAttainedWithin), MsgInfoYesNo, true);
  if (answer == MrYes) {
    stop = false;
    MinMaxSettings.MaxFunctionCalls =
        static_cast<std::int16_t>(std::min<std::int32_t>(2 * MinMaxSettings.MaxFunctionCalls, MaxFunctionCallLimit));
    SetCursor(platform::CursorShape::Hourglass);
  } else {
    stop = true;
    ErrorNumber = 0;
    --s.Tally.Calls;
  }
}

void FinishMinMax(TMinMaxSearch& s) {
  FreeOccurrenceLists();
  RestoreUnknowns(s);
  SolutionCurrent = ErrorNumber <= 0 && s.Tally.Calls <= MinMaxSettings.MaxFunctionCalls;
  if (!SolutionCurrent) ResultsAvailable = true;
}

void MinMaxSolve(TCalculationClock& clock, TMinMaxSearch* finalState, std::int32_t run, std::int32_t firstRun,
                 const TRunMode& mode) {
  if (MainModule == nullptr) return;
  TMinMaxSearch s;
  s.Clock = &clock;
  s.Mode = mode;
  s.Run = run;
  s.FirstRun = firstRun;
  s.Tally.Sign = MinMaxSettings.Maximize ? -1 : 1;
  if (!ValidIndependentSettings(s)) {
    SolutionCurrent = false;
    return;
  }
  if (run < 1) {
    clock.Restart();
    TProgressDlg* dialog = CreateProgressDlg(true);
    dialog->Mode = mode;
    dialog->UseClock(clock);
    dialog->RunningSearch = &s.Tally;
    dialog->Unit = MainModule;
    if (mode.ShowsWindows()) dialog->Show();
    dialog->ImmediateRedraw = false;
  } else if (ProgressDlg != nullptr) {
    ProgressDlg->RunningSearch = &s.Tally;
  }
  // The dialog showing this search's tally keeps the last of it when the search ends.
  TProgressDlg* const shownIn = ProgressDlg;
  s.Stop = false;

  for (std::int32_t i = 1; i <= s.Count; ++i)
    s.SavedUnknownNo[static_cast<std::size_t>(i)] = MainModule->Variable(s.Vars[static_cast<std::size_t>(i)])->UnknownNo;
  SolveSingleEquations(true, SearchContext(s));
  SnapshotUnknowns(s);
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    const std::int32_t k = s.Vars[static_cast<std::size_t>(i)];
    RemoveUnknown(*MainModule, k);
    MainModule->Variable(k)->UnknownNo = -1;
  }
  BlockEquationSets();

  if (NoError()) {
    if (s.Count == 1) {
      const TVariableInfo* v = MainModule->Variable(s.Vars[1]);
      s.Record.First.X = v->Lower;
      s.Record.Second.X = v->Upper;
      s.Record.Third.X = v->Guess;
      bool failed = false;
      do {
        ErrorNumber = 0;
        s.Stop = false;
        Extended x = 0;
        if (MinMaxSettings.Method == 2) {
          TSearchRecord& r = s.Record;
          for (TSearchPoint* end : {&r.First, &r.Second}) {
            end->F = EvaluateObjective(s, end->X);
            if (ErrorNumber != 0) {
              const Extended inward = EndMoveFraction * (r.Second.X - r.First.X);
              end->X = end == &r.First ? end->X + inward : end->X - inward;
              ErrorNumber = 0;
              end->F = EvaluateObjective(s, end->X);
              if (ErrorNumber != 0) failed = true;
            }
            if (failed) break;
          }
          if (failed) break;
          r.Third.F = EvaluateObjective(s, r.Third.X);
          QuadraticSearch(s, r, x);
        } else {
          GoldenSectionSearch(s, s.Record, x);
        }
        if (ErrorNumber == msg::ReservedOptimizationNotConverged) AskDoubleCallLimit(s, s.Stop);
      } while (ErrorNumber == msg::ReservedOptimizationNotConverged && !s.Stop);
    } else {
      do {
        ErrorNumber = 0;
        s.Stop = false;
        if (MinMaxSettings.Method == 2) {
          VariableMetricSearch(s);
        } else {
          DirectSearch(s);
        }
        if (TVariableInfo* objective = Objective(); objective != nullptr && s.Tally.Best != NoValue)
          objective->Value = s.Tally.Best * s.Tally.Sign;
        if (ErrorNumber == msg::ReservedOptimizationNotConverged) AskDoubleCallLimit(s, s.Stop);
      } while (ErrorNumber == msg::ReservedOptimizationNotConverged && !s.Stop);
    }
  }

  LeaveModelConsistent(s);
  if (s.Stop) AbortRequested = true;
  if (!AbortRequested && ErrorNumber <= 0 && run <= 0 && ProgressDlg != nullptr) {
    if (std::fabs(MainModule->LargestResidual) > StopCriteria.MaxResidual) RateLimitedBeep();
    ProgressDlg->ImmediateRedraw = true;
    ProgressDlg->Finished = true;
    ProgressDlg->Draw(MainModule);
    ProgressDlg->WaitEvent();
  }
  if (ProgressDlg != nullptr && ProgressDlg == shownIn && ProgressDlg->RunningSearch == &s.Tally) {
    ProgressDlg->LastSearch = s.Tally;
    ProgressDlg->RunningSearch = nullptr;
  }
  if (run <= 0) ReleaseProgressDlg();
  FinishMinMax(s);
  if (finalState != nullptr) *finalState = s;
}

bool ApplyMinMaxRequest(const TMinMaxRequest& request) {
  if (MainModule == nullptr) return false;
  const auto find = [](const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    if (k < 1) SetError(msg::MinMaxCannotStart, name + " is not a variable of the problem.");
    return k;
  };
  const std::int32_t objective = find(request.Objective);
  if (objective < 1) return false;
  if (request.Independents.empty() || request.Independents.size() > static_cast<std::size_t>(MaxIndependentVars)) {
    SetError(msg::MinMaxCannotStart, "the number of independent variables must be 1 to 10.");
    return false;
  }
  TMinMaxSettings& set = MinMaxSettings;
  set.IndependentVars.fill(0);
  std::int16_t count = 0;
  for (const TMinMaxRequest::TIndependent& item : request.Independents) {
    const std::int32_t k = find(item.Name);
    if (k < 1) return false;
    TVariableInfo* v = MainModule->Variable(k);
    v->Lower = item.Lower;
    v->Upper = item.Upper;
    v->LowerVar = v->UpperVar = 0;
    if (item.Guess) {
      v->Guess = *item.Guess;
      v->GuessVar = 0;
      // A guess given outside valid bounds is refused with message 52, as the bounds dialog does.
      if (item.Lower <= item.Upper) {
        SetValueFromGuess(*MainModule, k);
        if (ErrorNumber > 0) return false;
      }
    }
    set.IndependentVars[static_cast<std::size_t>(++count)] = static_cast<std::int16_t>(k);
  }
  set.IndependentCount = count;
  set.ObjectiveVar = static_cast<std::int16_t>(objective);
  set.Maximize = request.Maximize;
  set.Method = request.Method;
  if (request.Tolerance) set.Tolerance = *request.Tolerance;
  if (request.MaxFunctionCalls) set.MaxFunctionCalls = *request.MaxFunctionCalls;
  return true;
}

bool CheckIndependentBounds() {
  bool ok = true;
  const std::int32_t count = std::clamp<std::int32_t>(MinMaxSettings.IndependentCount, 0, MaxIndependentVars);
  for (std::int32_t i = 1; i <= count; ++i) {
    TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(MinMaxSettings.IndependentVars[static_cast<std::size_t>(i)]) : nullptr;
    if (v == nullptr) continue;
    if (v->Lower <= -NoValue || v->Upper >= NoValue || v->Upper < v->Lower) {
      ok = false;
    } else if (ok && (v->Guess < v->Lower || v->Guess > v->Upper)) {
      v->Guess = (v->Lower + v->Upper) / 2;
    }
  }
  if (!ok) SetError(msg::LowerUpperBoundsEach);
  return ok;
}

bool RunMinMaxSearch(TCalculationClock& clock, const TRunMode& mode) {
  std::int32_t freedom = 0;
  if (!PrepareMinMax(false, freedom, mode)) return false;
  if (!CheckIndependentBounds()) return false;
  MinMaxSolve(clock, nullptr, 0, 0, mode);
  return true;
}

bool RunMinMaxSearchFor(const TMinMaxRequest& request, TCalculationClock& clock, TMinMaxSearch* finalState,
                        const TRunMode& mode) {
  std::int32_t freedom = 0;
  if (!PrepareMinMax(false, freedom, mode)) return false;
  if (!ApplyMinMaxRequest(request) || !CheckIndependentBounds()) return false;
  MinMaxSolve(clock, finalState, 0, 0, mode);
  return true;
}

bool RunMinMaxSearchNamed(const std::string& objective, const std::vector<std::string>& independents, bool maximize,
                          TCalculationClock& clock, const TRunMode& mode) {
  if (MainModule == nullptr) return false;
  if (independents.empty() || independents.size() > static_cast<std::size_t>(MaxIndependentVars)) {
    SetError(msg::MinMaxCannotStart, "the number of independent variables must be 1 to 10.");
    return false;
  }
  std::int32_t freedom = 0;
  if (!PrepareMinMax(false, freedom, mode)) return false;
  const auto find = [](const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    if (k < 1) SetError(msg::VariableNotExist, name);
    return k;
  };
  TMinMaxSettings& set = MinMaxSettings;
  const std::int32_t target = find(objective);
  if (target < 1) return false;
  std::array<std::int16_t, MaxIndependentVars + 1> vars{};
  std::int16_t count = 0;
  for (const std::string& name : independents) {
    const std::int32_t k = find(name);
    if (k < 1) return false;
    vars[static_cast<std::size_t>(++count)] = static_cast<std::int16_t>(k);
  }
  set.IndependentVars = vars;
  set.IndependentCount = count;
  set.ObjectiveVar = static_cast<std::int16_t>(target);
  set.Maximize = maximize;
  if (!CheckIndependentBounds()) return false;
  MinMaxSolve(clock, nullptr, 0, 0, mode);
  return true;
}

}  // namespace qor
