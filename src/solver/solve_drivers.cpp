#include "solver/solve_drivers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "solver/automatic_units.h"
#include "solver/block_decomposition.h"
#include "solver/newton_solver.h"
#include "solver/rounding_check.h"
#include "core/progress_dialog.h"
#include "solver/solver_numerics.h"
#include "solver/work_array.h"

namespace qor {

namespace {

constexpr std::int32_t HelpSingular = 362;
constexpr std::int32_t HelpNoConvergence = 389;
constexpr int OneUnknownRestarts = 8;

// The run steps its unit's integration: a unit solved from inside it (through a call in one of the
// stepped equations) runs as part of the integration and leaves the progress dialog to the stepping.
class TIntegrationScope {
 public:
  explicit TIntegrationScope(TNewtonWork& work) : work_(work), enclosing_(work.Context.InIntegration) {
    work_.Context.InIntegration = true;
  }
  ~TIntegrationScope() { work_.Context.InIntegration = enclosing_; }
  TIntegrationScope(const TIntegrationScope&) = delete;
  TIntegrationScope& operator=(const TIntegrationScope&) = delete;

 private:
  TNewtonWork& work_;
  bool enclosing_;
};

bool IsIntegrationVariable(const TModuleRecord& m, std::int32_t v) {
  const std::int32_t count = m.IntegrationCount < MaxIntegrationSlots ? m.IntegrationCount : MaxIntegrationSlots;
  for (std::int32_t s = 1; s <= count; ++s)
    if (m.IntegrationSlots[static_cast<std::size_t>(s)].VarIndex == v) return true;
  return false;
}

void SetName(const TVariableInfo& v) { MessageParams[1] = v.Name.substr(0, MessageParamLength); }

// The dialog conditions of SolveProgramUnit: a solve of the main program outside table runs, Min/Max
// and uncertainty propagation.
bool MainSolveConditions(const TSolveContext& context) {
  return context.Unit != nullptr && context.Unit->IsMainProgram() && context.Run <= 0 && !context.MinMaxSearch &&
         !context.Uncertainty;
}

}  // namespace

TSolveHooks& SolveHooks() {
  static TSolveHooks hooks;
  return hooks;
}

bool CallsCommonRoutine(const TEquationRecord& e) {
  for (const TArgumentList* call = e.Calls.get(); call != nullptr; call = call->Next.get()) {
    const std::int32_t n = call->Kind;
    if (n < 1 || n > MaxRoutines) continue;
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine != nullptr && routine->UsesCommon != 0) return true;
  }
  return false;
}

void MarkSolvedOneUnknown(TModuleRecord& m, TEquationRecord& e, std::int32_t v, Extended residual, bool& solved) {
  solved = true;
  e.Residual = residual;
  --m.EquationCount;
  RemoveUnknown(m, v);
  e.SolvedAtCompile = 1;
  AssignAutomaticUnits(m, v, e);
}

// The unknowns of an equation as the one-unknown pass sees them: the count counts changes of variable
// along the code (outside uncertainty mode up to 2, where the scan stops). False when the equation is
// not for this pass (an integration variable, a variable marked -3, a table-run word).
struct TUnknownScan {
  bool FoundVariable = false;
  std::int32_t Count = 0, Last = 0;
  std::vector<std::int32_t> Listed;  // uncertainty mode only
};

bool ScanUnknowns(const TModuleRecord& m, const TEquationRecord& e, bool uncertainty, TUnknownScan& scan) {
  for (std::int32_t i = 1; i <= e.CodeCount; ++i) {
    const std::int32_t word = e.Code[i];
    if (word == CodeVariable || word == CodeImagVariable) {
      if (i == e.CodeCount) break;
      const std::int32_t v = e.Code[++i];
      scan.FoundVariable = true;
      const TVariableInfo* info = m.Variable(v);
      if (info == nullptr) continue;
      if (uncertainty) scan.Listed.push_back(v);
      if (info->UnknownNo == -3 || IsIntegrationVariable(m, v)) return false;
      if (v != scan.Last && (info->UnknownNo > 0 || uncertainty)) {
        ++scan.Count;
        scan.Last = v;
        // Outside uncertainty mode a second unknown ends the attempt whatever follows.
        if (scan.Count > 1 && !uncertainty) return true;
      }
    } else if (word == CodeTableRun) {
      return false;
    } else if (CodeTakesOperand(word)) {
      ++i;
    }
  }
  return true;
}

void SolveOneUnknownEquation(TModuleRecord& unit, TEquationRecord*& equation, bool& solved, std::int32_t& blockCounter,
                             bool restart, bool uncertainty, std::int32_t run, const TRunMode& mode) {
  TCalculationClock clock = TCalculationClock::StartingNow();
  TSolveContext context = TSolveContext::Within(clock, &unit);
  context.Uncertainty = uncertainty;
  context.Mode = mode;
  context.Run = run;
  context.FirstRun = run;  // a compile checks the equations for the first run of a table run
  SolveOneUnknownEquation(equation, solved, blockCounter, restart, context);
}

namespace {

// A point x whose residual r meets the stop criteria only because the left side came out exactly 0 there,
// the residual then being judged as it stands against a right side that is not 0 but smaller than the
// tolerance (x/y = 1E-31 at x = 0, where a Newton step lost the 1E-31): Newton steps go on from it
// while each lowers the residual, and end at a point met against that right side itself, which replaces
// x; else x stays. The equation's residual is that of the point kept.
void MeetAgainstTheRightSide(TModuleRecord& m, TEquationRecord* e, TVariableInfo& v, TSolveContext& context,
                             Extended& x, Extended& r) {
  if (m.ComplexMode != 0 || v.IsString != 0 || !NoError()) return;
  const std::int32_t warningLines = WarningLineCount();
  const auto at = [&](Extended t, Extended& residual, Extended& right) {
    v.Value = t;
    context.LastRightSide = 0;
    residual = EvaluateResidual(e, 0, context);
    right = context.LastRightSide;
    return NoError() && std::isfinite(residual) && std::isfinite(right);
  };
  Extended here = 0, right = 0;
  bool better = false;
  Extended t = x;
  if (at(t, here, right) && right != 0 && here + right == 0 && std::fabs(right) < StopCriteria.MaxResidual) {
    constexpr int MaxSteps = 20;
    for (int step = 0; step < MaxSteps && !better; ++step) {
      const Extended h = std::fabs(t) > 1E-5L ? t * 1E-5L : 1E-5L;
      Extended there = 0, rightThere = 0;
      if (!at(t + h, there, rightThere)) break;
      const Extended slope = (there - here) / h;
      if (!(slope != 0) || !std::isfinite(slope)) break;
      const Extended next = t - here / slope;
      Extended rn = 0, rightNext = 0;
      bool clamped = false;
      Extended u = next;
      ClampToLimits(m, v, u, clamped);
      if (clamped || u == t || !at(u, rn, rightNext) || !(std::fabs(rn) < std::fabs(here))) break;
      t = u;
      here = rn;
      better = rightNext != 0 && std::fabs(rn) < StopCriteria.MaxResidual * std::fabs(rightNext);
    }
  }
  if (ErrorNumber > 0) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  ClearWarningsAfter(warningLines);
  if (better) {
    x = t;
    r = here;
  }
  v.Value = x;
  r = EvaluateResidual(e, 0, context);
}

// The points a one-unknown search evaluates: the first and the best one whose residual meets the stop
// criteria, and the smallest magnitude of the residuals that do not (the evidence MetWithoutRoot compares).
struct TSearchPoints {
  bool HasMet = false;
  Extended FirstMetX = 0, MetX = 0, MetRelative = 0;
  Extended Evidence = -1;
  void Note(Extended x, Extended r, Extended relative) {
    if (!std::isfinite(r) || !std::isfinite(relative)) return;
    if (std::fabs(relative) < StopCriteria.MaxResidual) {
      if (!HasMet) FirstMetX = x;
      if (!HasMet || std::fabs(relative) < std::fabs(MetRelative)) {
        HasMet = true;
        MetX = x;
        MetRelative = relative;
      }
    } else if (Evidence < 0 || std::fabs(r) < Evidence) {
      Evidence = std::fabs(r);
    }
  }
};

// A residual this many last units of the size of the unknown's term may lie within its own rounding.
constexpr Extended WithinRoundingScreen = 1000;

enum class TSearchEnd : std::uint8_t {
  Converged,         // the residual meets the stop criteria at x1
  ConvergedAtLimit,  // the steps stopped with the variable on a limit (the constrained-equation check reports it)
  Flat,              // a met point was seen where the residual does not move: it is the answer
  NotConverged,      // no error set
  Failed,            // an error is set (the residual does not move: 55, or 389 beyond a limit; an evaluation error)
};

// The safeguarded secant search of equation e for its one unknown last (v) from x1 = x0, where its residual
// is r1 = r0; every point evaluated is noted in points. x1 and r1 hold the last point.
TSearchEnd SearchOneUnknown(TModuleRecord& m, std::int32_t last, TVariableInfo& info, TEquationRecord* e,
                            TSolveContext& context, std::int32_t warningLines, TSearchPoints& points, Extended& x1,
                            Extended& r1) {
  TVariableInfo* v = &info;
  bool clamped = false;
  Extended x0 = x1, r0 = r1;
  const auto evaluate = [&]() {
    const Extended r = EvaluateResidual(e, 0, context);
    if (NoError()) points.Note(v->Value, r, e->RelResidual);
    return r;
  };
  const auto failed = [&]() {
    e->Residual = NoValue;
    e->RelResidual = NoValue;
    return TSearchEnd::Failed;
  };

  // A second point beside the guess.
  x1 = std::fabs(x0) <= 1E-16L ? 1E-12L : x0 * 1.001L;
  ClampToLimits(m, last, x1, clamped);
  if (clamped && x1 == x0) {
    x1 = x0 == 0 ? -1E-12L : x0 * 0.999L;
    ClampToLimits(m, last, x1, clamped);
  }
  v->Value = x1;
  r1 = evaluate();
  Extended s = x1 != x0 ? std::fabs(r1 - r0) / std::fabs(x1 - x0) : 0;
  // A residual met at the guess, or beside it, where it does not move: that point is the answer before
  // any slope is asked of it (round(x) = 1, max(x, 3) = 3 at x = 1).
  if (s == 0 && points.HasMet) {
    if (HasError()) ErrorNumber = 0;
    return TSearchEnd::Flat;
  }
  if (s == 0) {
    x1 = -r1 / 2;
    ClampToLimits(m, last, x1, clamped);
    if (!clamped && x1 != x0) {
      v->Value = x1;
      r1 = evaluate();
      s = std::fabs((r1 - r0) / (x1 - x0));
    }
    // A residual that rounding hides near the guess (x*1E-20 = 5) may still move farther out: look
    // a thousand times farther each time before calling the equation singular.
    Extended probe = x1 != x0 && !clamped ? x1 : (x0 != 0 ? x0 : 1);
    for (int t = 0; t < 50 && s == 0 && !clamped && NoError(); ++t) {
      probe *= 1000;
      ClampToLimits(m, last, probe, clamped);
      if (probe == x0) break;
      v->Value = probe;
      const Extended r = evaluate();
      s = std::fabs((r - r0) / (probe - x0));
      if (s != 0) {
        x1 = probe;
        r1 = r;
      }
    }
    if (HasError()) return failed();
    if (s == 0) {
      SetName(*v);
      if (clamped) {
        // The residual only moves beyond the variable's limits.
        MessageHelpContext = HelpNoConvergence;
        ErrorNumber = msg::ConvergenceNotObtainedAttempting;
      } else {
        MessageHelpContext = HelpSingular;
        ErrorNumber = msg::HighlightedEitherSingularNot;
      }
      return TSearchEnd::Failed;
    }
  }
  if (HasError()) ErrorNumber = 0;
  // A residual that does not change: look further away, then closer.
  const Extended before = v->Value;
  for (int t = 0; t < 50 && CompareReals(r1, r0) == 2; ++t) {
    x1 *= 1000;
    ClampToLimits(m, last, x1, clamped);
    v->Value = x1;
    r1 = evaluate();
  }
  v->Value = before;
  for (int t = 0; t < 50 && CompareReals(r1, r0) == 2; ++t) {
    x1 /= 1000;
    ClampToLimits(m, last, x1, clamped);
    v->Value = x1;
    r1 = evaluate();
  }

  // The safeguarded secant iteration.
  SecantState state;
  state.XPrev = x0;
  state.FPrev = r0;
  state.XPos = v->Upper;
  state.XNeg = v->Lower;
  std::int32_t n = 0;
  bool converged = false;
  bool residualMet = false;
  do {
    ClearWarningsAfter(warningLines);
    ++n;
    if (HasError()) return failed();
    SecantStep(n, x1, r1, state);
    x0 = state.XPrev;
    r0 = state.FPrev;
    ClampToLimits(m, last, x1, clamped);
    v->Value = x1;
    r1 = evaluate();
    if (HasError()) return TSearchEnd::Failed;
    if (std::fabs(x0) > NoValue || std::fabs(x1) > NoValue) {
      SetName(*v);
      MessageHelpContext = HelpNoConvergence;
      ErrorNumber = msg::ConvergenceNotObtainedAttempting;
      return TSearchEnd::Failed;
    }
    int h = 1;
    while (std::fabs(r1) > std::fabs(r0) && h < 20 && !AbortRequested) {
      x1 = x0 + (x1 - x0) / 2;
      v->Value = x1;
      r1 = evaluate();
      if (HasError()) return TSearchEnd::Failed;
      ++h;
      CheckAbort();
    }
    residualMet = std::fabs(e->RelResidual) < StopCriteria.MaxResidual;
    // A residual within the rounding of the equation's own terms is met as well (the right side of T[k] -
    // T[k-1] = -0.05*(T[k] - 20) far below what values near 20 resolve). Looked at only where the residual
    // is as small as the rounding of the unknown's term could make it.
    if (!residualMet && StopCriteria.MaxResidual > 0 && x1 != x0 && std::isfinite(r1)) {
      const Extended slope = std::fabs((r1 - r0) / (x1 - x0));
      const Extended scale = slope * std::fabs(x1) + std::fabs(e->LhsValue) + std::fabs(r1 + e->LhsValue);
      if (std::isfinite(scale) && std::fabs(r1) <= WithinRoundingScreen * LDBL_EPSILON * scale &&
          MetWithinItsRounding(m, *e, &context))
        residualMet = true;
    }
    converged = n > 1 && ((std::fabs(x1 - x0) < StopCriteria.MaxChange && h > 3) || residualMet);
  } while (!converged && n <= StopCriteria.MaxIterations && NoError() && !AbortRequested);
  // A step that stopped moving is a root only when the residual meets the stop criteria too, or when
  // the variable sits on a limit (the constrained-equation check reports that). At a jump of the
  // function (a phase boundary) the steps shrink to nothing while the residual stays large.
  if (converged && residualMet) return TSearchEnd::Converged;
  if (converged && AtLimit(*v)) return TSearchEnd::ConvergedAtLimit;
  return TSearchEnd::NotConverged;
}

// SolveOneUnknownEquation; idle is set when the attempt (outside uncertainty mode, without restart)
// returned at once, changing nothing but ProblemEquation. It stays so until one of the equation's
// variables is solved.
void AttemptOneUnknown(TEquationRecord*& equation, bool& solved, std::int32_t& blockCounter, bool restart,
                       TSolveContext& context, bool& idle) {
  solved = false;
  idle = false;
  TEquationRecord* e = equation;
  if (e == nullptr || context.Unit == nullptr) return;
  TModuleRecord& m = *context.Unit;
  if (e->IntegralTerms) {
    idle = true;
    return;
  }
  m.ProblemEquation = e;
  if (CallsCommonRoutine(*e) || e->OneUnknownEligible == 0) {
    idle = true;
    return;
  }

  TUnknownScan scan;
  if (!ScanUnknowns(m, *e, context.Uncertainty, scan)) {
    idle = true;
    return;
  }
  const bool foundVariable = scan.FoundVariable;
  std::int32_t count = scan.Count, last = scan.Last;
  const std::vector<std::int32_t>& listed = scan.Listed;
  if (!foundVariable) {
    ErrorNumber = msg::NotContainVariable;
    return;
  }
  if (count > 1) {
    if (!(context.Uncertainty && &m == MainModule && !context.UncertaintyTable)) {
      idle = true;
      return;
    }
    std::int32_t unknown = 0;
    bool several = false;
    for (std::int32_t v : listed) {
      const TVariableInfo* info = m.Variable(v);
      if (info == nullptr || info->UnknownNo <= 0 || v == unknown) continue;
      if (unknown != 0) several = true;
      unknown = v;
    }
    if (unknown == 0 || several) return;
    last = unknown;
    TVariableInfo* info = m.Variable(unknown);
    if (info->UncertaintyScratch == 1) {
      count = 1;
    } else if (info->UncertaintyScratch <= 0) {
      info->UncertaintyScratch = -1;
      return;
    }
  }
  if (count == 0) {
    ErrorNumber = msg::ResetsValuePreviouslyDefined;
    return;
  }
  TVariableInfo* v = m.Variable(last);
  if (v == nullptr) {
    idle = true;
    return;
  }
  if (v->UnknownNo < 0) {
    SetName(*v);
    ErrorNumber = msg::ValueVariablePreviouslySet;
    return;
  }
  if (v->GuessVar > 0 && !restart && v->IsString == 0) {
    idle = true;
    return;
  }

  bool clamped = false;
  SetValueFromGuess(m, last);
  Extended x0 = v->Guess;
  if (restart) x0 = (UniformRandom() - 0.5L) * 10 * v->Guess;
  ClampToLimits(m, last, x0, clamped);
  v->Value = x0;
  if (HasError()) return;

  --blockCounter;
  e->BlockNo = blockCounter;
  const std::int32_t warningLines = WarningLineCount();

  const Extended r0 = EvaluateResidual(e, 0, context);
  if (HasError()) {
    e->Residual = NoValue;
    e->RelResidual = NoValue;
    return;
  }
  TSearchPoints points;
  points.Note(x0, r0, e->RelResidual);
  Extended x1 = x0, r1 = r0;
  const TSearchEnd end = SearchOneUnknown(m, last, *v, e, context, warningLines, points, x1, r1);

  // The answer: the point the search converged to, else the best point whose residual met the stop
  // criteria on the way (the guess among them), whatever stopped the search there; neither is taken
  // where the equation holds only by rounding or by its scale.
  const bool cancelled =
      AbortRequested || ErrorNumber == msg::CalculationsCancelledUser || ErrorNumber == msg::MaximumTimeSpecifiedStop;
  bool refused = false;
  const auto take = [&](Extended x, Extended r) {
    MeetAgainstTheRightSide(m, e, *v, context, x, r);
    v->Value = x;
    v->UnknownNo = -1;
    MarkSolvedOneUnknown(m, *e, last, r, solved);
  };
  if (end == TSearchEnd::ConvergedAtLimit) {
    take(x1, r1);
    return;
  }
  if (end == TSearchEnd::Converged) {
    if (!MetWithoutRoot(m, e, {last}, points.Evidence, context, true)) {
      take(x1, r1);
      return;
    }
    refused = true;
  }
  if (points.HasMet && !cancelled) {
    if (ErrorNumber > 0) ErrorNumber = 0;
    MessageHelpContext = 0;
    ClearWarningsAfter(warningLines);
    for (const Extended x : {points.FirstMetX, points.MetX}) {
      if (end == TSearchEnd::Converged && x == x1) continue;
      v->Value = x;
      const Extended r = EvaluateResidual(e, 0, context);
      if (HasError()) return;
      if (std::fabs(e->RelResidual) >= StopCriteria.MaxResidual) continue;
      if (!MetWithoutRoot(m, e, {last}, points.Evidence, context, true)) {
        take(x, r);
        return;
      }
      refused = true;
      if (points.MetX == points.FirstMetX) break;
    }
  }
  if (refused) {
    if (ErrorNumber > 0) ErrorNumber = 0;
    // Met only where rounding lost a term: the root the terms give, found on the residual with that
    // rounding carried, where it has one (x + 1E20 = 1E20 + 5).
    if (!cancelled && SolveOnCarriedResidual(m, e, last, context)) {
      MessageHelpContext = 0;
      ClearWarningsAfter(warningLines);
      const Extended x = v->Value;
      const Extended r = EvaluateResidual(e, 0, context);
      if (HasError()) return;
      // The root holds in the ordinary arithmetic as well.
      if (std::fabs(e->RelResidual) < StopCriteria.MaxResidual) {
        take(x, r);
        return;
      }
    }
    // No solution: the equation holds only where its terms are lost in rounding, or where its scale
    // outgrew a residual that stayed.
    SetName(*v);
    MessageHelpContext = HelpSingular;
    ErrorNumber = msg::HighlightedEitherSingularNot;
    return;
  }
  const bool notConverged = (end == TSearchEnd::NotConverged && NoError()) ||
                            (end == TSearchEnd::Failed && ErrorNumber == msg::ConvergenceNotObtainedAttempting);
  if (notConverged && !cancelled && UnmetAtEveryValue(m, e, last, context)) {
    // No solution: the residual is the same, not 0, wherever the variable is.
    ErrorNumber = 0;
    SetName(*v);
    MessageHelpContext = HelpSingular;
    ErrorNumber = msg::HighlightedEitherSingularNot;
    return;
  }
  if (end == TSearchEnd::NotConverged && NoError()) {
    SetName(*v);
    MessageHelpContext = HelpNoConvergence;
    ErrorNumber = msg::ConvergenceNotObtainedAttempting;
    ResultsAvailable = true;
    ++blockCounter;
  }
}

}  // namespace

void SolveOneUnknownEquation(TEquationRecord*& equation, bool& solved, std::int32_t& blockCounter, bool restart,
                             TSolveContext& context) {
  bool idle = false;
  AttemptOneUnknown(equation, solved, blockCounter, restart, context, idle);
}

namespace {

// One attempt at equation e of the pass, with the random restarts after a failed convergence; idle as
// AttemptOneUnknown sets it for the first attempt (an idle attempt has no restarts).
void AttemptSingleEquation(TModuleRecord& m, TEquationRecord* e, std::int32_t& counter, bool& solved,
                           TSolveContext& context, bool& idle) {
  e->Residual = NoValue;
  solved = false;
  AttemptOneUnknown(e, solved, counter, false, context, idle);
  if (ErrorNumber == msg::SolutionSetDivergedProblem || ErrorNumber == msg::ConvergenceNotObtainedAttempting) {
    for (int t = 0; t < OneUnknownRestarts; ++t) {
      ErrorNumber = 0;
      SolveOneUnknownEquation(e, solved, counter, true, context);
      CheckAbort();
      if (solved || AbortRequested) break;
    }
  }
  if (solved && std::fabs(e->RelResidual) > std::fabs(m.LargestResidual)) m.LargestResidual = e->RelResidual;
}

bool SkippedBySinglePass(const TEquationRecord& e) {
  return e.SolvedAtCompile != 0 || e.BlockNo == SolvedAtCompileBlock || e.CalledModule != 0;
}

// Pass after pass over every equation, until a pass solves none.
void SolveSingleEquationsByPasses(TModuleRecord& m, std::int32_t& counter, TSolveContext& context) {
  bool solvedAny = false;
  do {
    solvedAny = false;
    for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr && NoError() && !AbortRequested; e = e->Next.get()) {
      if (SkippedBySinglePass(*e)) continue;
      bool solved = false, idle = false;
      AttemptSingleEquation(m, e, counter, solved, context, idle);
      if (solved) solvedAny = true;
    }
  } while (NoError() && solvedAny && !AbortRequested);
}

// The same passes in the same order, visiting in each pass only the equations whose attempt can do
// something: after the first pass, those with a variable solved since their last visit and those whose
// last attempt was not idle. An idle attempt changes nothing, so the solves, their order, the random
// numbers of the restarts and the messages are those of the full passes; a chain written in reverse
// order costs one visit per solve instead of one pass.
void SolveSingleEquationsByWorklist(TModuleRecord& m, std::int32_t& counter, TSolveContext& context) {
  std::vector<TEquationRecord*> order;
  for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get()) order.push_back(e);
  const std::size_t count = order.size();
  // The variables of each equation (each once, in the order of the code: variables[variableStart[q] ..
  // variableStart[q+1]-1]) and the equations in which each variable occurs (positions in increasing
  // order: users[userStart[v] .. userStart[v+1]-1]), in two flat lists. They are made at the first solve:
  // a pass that solves nothing needs neither, and the codes and the variable count do not change while
  // the passes run.
  std::vector<std::int32_t> variables, variableStart, userStart, users;
  bool listsMade = false;
  auto makeLists = [&] {
    listsMade = true;
    const std::size_t variableSlots = static_cast<std::size_t>(std::max<std::int32_t>(m.VariableCount, 0)) + 1;
    std::vector<std::int32_t> lastUser(variableSlots, -1);
    variableStart.assign(count + 1, 0);
    userStart.assign(variableSlots + 1, 0);
    for (std::size_t q = 0; q < count; ++q) {
      const TEquationRecord& e = *order[q];
      for (std::int32_t i = 1; i < e.CodeCount; ++i) {
        const std::int32_t word = e.Code[i];
        if (word == CodeVariable || word == CodeImagVariable) {
          const std::int32_t v = e.Code[++i];
          if (v >= 1 && static_cast<std::size_t>(v) < variableSlots && lastUser[static_cast<std::size_t>(v)] != static_cast<std::int32_t>(q)) {
            lastUser[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(q);
            ++userStart[static_cast<std::size_t>(v) + 1];
            variables.push_back(v);
          }
        } else if (CodeTakesOperand(word)) {
          ++i;
        }
      }
      variableStart[q + 1] = static_cast<std::int32_t>(variables.size());
    }
    for (std::size_t v = 1; v <= variableSlots; ++v) userStart[v] += userStart[v - 1];
    users.assign(variables.size(), 0);
    {
      std::vector<std::int32_t> fill(userStart.begin(), userStart.end() - 1);
      for (std::size_t q = 0; q < count; ++q)
        for (std::int32_t k = variableStart[q]; k < variableStart[q + 1]; ++k)
          users[static_cast<std::size_t>(fill[static_cast<std::size_t>(variables[static_cast<std::size_t>(k)])]++)] =
              static_cast<std::int32_t>(q);
    }
  };
  // Positions to visit in this pass (taken smallest first; only later positions join while it runs)
  // and in the next one, each held once.
  std::vector<std::int32_t> current, next;
  std::vector<std::uint8_t> inCurrent(count, 1), inNext(count, 0);
  current.reserve(count);
  for (std::size_t q = 0; q < count; ++q) current.push_back(static_cast<std::int32_t>(q));  // ascending: a heap
  const auto later = std::greater<std::int32_t>();
  auto addCurrent = [&](std::int32_t r) {
    if (inCurrent[static_cast<std::size_t>(r)] != 0) return;
    inCurrent[static_cast<std::size_t>(r)] = 1;
    current.push_back(r);
    std::push_heap(current.begin(), current.end(), later);
  };
  auto addNext = [&](std::int32_t r) {
    if (inNext[static_cast<std::size_t>(r)] != 0) return;
    inNext[static_cast<std::size_t>(r)] = 1;
    next.push_back(r);
  };
  // The full passes leave ProblemEquation at the last equation a pass reached: the highest position
  // still open (and without integral terms) when that pass started. Positions only close, so the
  // highest one moves down through the list once.
  std::int32_t highest = static_cast<std::int32_t>(count) - 1;
  TEquationRecord* lastReached = nullptr;
  bool solvedAny = false;
  do {
    while (highest >= 0 && (SkippedBySinglePass(*order[static_cast<std::size_t>(highest)]) ||
                            order[static_cast<std::size_t>(highest)]->IntegralTerms))
      --highest;
    if (highest >= 0) lastReached = order[static_cast<std::size_t>(highest)];
    solvedAny = false;
    while (!current.empty() && NoError() && !AbortRequested) {
      std::pop_heap(current.begin(), current.end(), later);
      const std::int32_t q = current.back();
      current.pop_back();
      inCurrent[static_cast<std::size_t>(q)] = 0;
      TEquationRecord* e = order[static_cast<std::size_t>(q)];
      if (SkippedBySinglePass(*e)) continue;
      bool solved = false, idle = false;
      AttemptSingleEquation(m, e, counter, solved, context, idle);
      if (solved) {
        solvedAny = true;
        if (!listsMade) makeLists();
        for (std::int32_t k = variableStart[static_cast<std::size_t>(q)]; k < variableStart[static_cast<std::size_t>(q) + 1]; ++k) {
          const auto v = static_cast<std::size_t>(variables[static_cast<std::size_t>(k)]);
          for (std::int32_t u = userStart[v]; u < userStart[v + 1]; ++u) {
            const std::int32_t r = users[static_cast<std::size_t>(u)];
            if (r > q) addCurrent(r);
            else if (r < q) addNext(r);
          }
        }
      } else if (NoError() && !idle) {
        addNext(q);
      }
    }
    for (std::int32_t r : current) inCurrent[static_cast<std::size_t>(r)] = 0;
    current.swap(next);
    next.clear();
    std::make_heap(current.begin(), current.end(), later);
    for (std::int32_t r : current) {
      inCurrent[static_cast<std::size_t>(r)] = 1;
      inNext[static_cast<std::size_t>(r)] = 0;
    }
  } while (NoError() && solvedAny && !AbortRequested);
  if (NoError() && !AbortRequested && lastReached != nullptr) m.ProblemEquation = lastReached;
}

}  // namespace

void SolveSingleEquations(TModuleRecord& unit, bool prepare, const TRunMode& mode) {
  SolveSingleEquations(unit, prepare, false, mode);
}

void SolveSingleEquations(TModuleRecord& unit, bool prepare) { SolveSingleEquations(unit, prepare, false, TRunMode()); }

void SolveSingleEquations(TModuleRecord& unit, bool prepare, bool uncertainty, const TRunMode& mode) {
  TCalculationClock clock = TCalculationClock::StartingNow();  // the pass is a calculation of its own
  TSolveContext calculation = TSolveContext::Within(clock, &unit);
  calculation.Uncertainty = uncertainty;
  calculation.Mode = mode;
  SolveSingleEquations(prepare, calculation);
}

namespace {

// How a solve ended, as its entry point hands it back: the error state the solve's steps left.
TDiagnostic SolveEnded() { return ErrorNumber == 0 ? TDiagnostic() : PendingDiagnostic(); }

}  // namespace

TDiagnostic SolveSingleEquations(bool prepare, const TSolveContext& calculation) {
  if (prepare) {
    SetValuesFromGuesses();
    BlockEquationSets();
  }
  if (calculation.Unit == nullptr) return SolveEnded();
  TModuleRecord& m = *calculation.Unit;
  m.LargestResidual = 0;
  if (HasError()) ErrorNumber = 0;
  std::int32_t counter = 0;
  for (const TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->SolvedAtCompile != 0 && e->BlockNo != SolvedAtCompileBlock && e->BlockNo < counter) counter = e->BlockNo;

  TSolveContext context;  // the pass is a solve of its own, in the calculation it is part of
  context.Unit = &m;
  context.Clock = calculation.Clock;
  context.MinMaxSearch = calculation.MinMaxSearch;
  context.Uncertainty = calculation.Uncertainty;
  context.Run = calculation.Run;
  context.FirstRun = calculation.FirstRun;
  context.Mode = calculation.Mode;
  if (context.Uncertainty) {
    SolveSingleEquationsByPasses(m, counter, context);
  } else {
    SolveSingleEquationsByWorklist(m, counter, context);
  }
  if (AbortRequested) {
    ErrorNumber = msg::CalculationsCancelledUser;
    m.ProblemEquation = nullptr;
  }
  return SolveEnded();
}

void UpdateFinalResidual(TModuleRecord& m) {
  Extended largest = 0;
  for (const TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->Residual != NoValue && std::fabs(e->Residual) > std::fabs(largest)) largest = e->Residual;
  m.LargestResidual = largest;
}

TDiagnostic SolveProgramUnit(TModuleRecord& unit) {
  TSolveContext context;
  context.Unit = &unit;
  return SolveProgramUnit(context);
}

TDiagnostic SolveProgramUnit(const TSolveContext& context) {
  ErrorEquation = nullptr;
  if (context.Unit == nullptr) return SolveEnded();
  TModuleRecord& m = *context.Unit;
  if (m.UnknownCount > MaxSolverUnknowns) {
    ErrorNumber = msg::MaximumPossibleNumberEquations;
    return SolveEnded();
  }
  TWorkArray<Extended> stepVector;
  if (!stepVector.Allocate(static_cast<std::size_t>(m.UnknownCount) + 1)) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return SolveEnded();
  }
  TNewtonWork work;
  work.StepVector = stepVector.Data();
  work.Context = context;
  // A solve that no calculation encloses is a calculation of its own.
  TCalculationClock ownClock;
  if (work.Context.Clock == nullptr) {
    ownClock.Restart();
    work.Context.Clock = &ownClock;
  }
  ScratchNumberFormat = TNumberFormat{StyleExponential, 5};

  const bool mainSolve = MainSolveConditions(work.Context);
  if (mainSolve && ProgressDlg == nullptr) {
    TProgressDlg* dialog = CreateProgressDlg();
    dialog->Mode = work.Context.Mode;
    dialog->UseClock(*work.Context.Clock);
    dialog->Unit = &m;
    if (work.Context.Mode.ShowsWindows()) dialog->Show();
  }
  if (m.IntegrationCount > 0 && SolveHooks().IntegrationStepper != nullptr) {
    const TIntegrationScope integration(work);
    SolveHooks().IntegrationStepper(work);
  } else {
    if (ProgressDlg != nullptr) ProgressDlg->IntegrationRunning = false;
    SolveBlockRange(work, -1, 32766);
  }
  if (!AbortRequested && NoError() && mainSolve && ProgressDlg != nullptr) {
    ProgressDlg->ImmediateRedraw = true;
    ProgressDlg->Finished = true;
    UpdateFinalResidual(m);
    ProgressDlg->Draw(&m);
    ProgressDlg->WaitEvent();
  }
  if (mainSolve) {
    ReleaseProgressDlg();
    if (!work.Context.Uncertainty) FreeOccurrenceLists();
  }
  if (ErrorNumber == 0) return TDiagnostic();
  work.Context.Failure = PendingDiagnostic();
  return *work.Context.Failure;
}

void CheckConstrainedEquations(bool silent) {
  for (auto& unit : ModuleList) {
    if (!unit) continue;
    TModuleRecord& m = *unit;
    if (!(m.IsMainProgram() || (m.IsSubprogram != 0 && m.Defined != 0 && m.IsPrivate == 0))) continue;
    TEquationRecord* found = nullptr;
    for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr && found == nullptr && !AbortRequested; e = e->Next.get()) {
      m.ProblemEquation = e;
      // A residual above the tolerance that lies within the rounding of the equation's own terms is as
      // small as the values can make it: the equation is met.
      if (std::fabs(e->RelResidual) > StopCriteria.MaxResidual && e->Residual != NoValue &&
          !(StopCriteria.MaxResidual > 0 && MetWithinItsRounding(m, *e)))
        found = e;
    }
    if (found == nullptr) continue;
    ErrorNumber = msg::OneMoreEquationsConstrained;
    MessageText = MessageTextOf(msg::OneMoreEquationsConstrained);
    // Where no variable of the equation sits at a limit, nothing constrains it: the message says what
    // failed instead.
    bool atLimit = false;
    for (const std::int32_t n : VariablesReadBy(*found))
      if (const TVariableInfo* v = m.Variable(n); v != nullptr && v->IsString == 0 && AtLimit(*v)) atLimit = true;
    if (!atLimit) {
      const TNumberFormat format{StyleExponential, 3};
      MessageText = "Equation " + found->Text + (m.IsMainProgram() ? std::string() : " in " + m.Name) +
                    " could not be solved to the specified tolerance: its relative residual is " +
                    FormatNumber(format, std::fabs(found->RelResidual)) + ", above the tolerance of " +
                    FormatNumber(format, StopCriteria.MaxResidual) +
                    ", and no variable in it is at a limit.  Would you like more information?";
    }
    if (silent) return;
    const int answer = ShowMessageBox(MessageText, MsgErrorYesNo, true);
    if (answer == MrYes) {
      if (SolveHooks().ShowDebugWindow != nullptr) SolveHooks().ShowDebugWindow(&m, 1);
      SolutionCurrent = false;
    }
    ErrorNumber = 0;
    MessageHelpContext = 0;
    break;
  }
}

}  // namespace qor
