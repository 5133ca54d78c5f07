#include "solver/newton_solver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/warnings.h"
#include "platform/services.h"
#include "solver/block_solve.h"
#include "solver/evaluator_slots.h"
#include "solver/rounding_check.h"
#include "core/progress_dialog.h"
#include "solver/solver_numerics.h"
#include "solver/work_array.h"

namespace qor {

namespace {

// Puts the moved value x of the block's variable i in place, clamps it to the limits (made with the moved
// value in place) and keeps its change from before in the step vector and the largest change. The values
// go through registers: a long double just stored and read back is waited for. In line for the moves of
// every variable of a block; ClampAndTrackChange for the other moves.
inline void MoveAndTrack(TBlockSolve& solve, std::int32_t i, TVariableInfo& info, Extended before, Extended x) {
  TModuleRecord& m = solve.Module();
  TNewtonWork& work = solve.Work;
  info.Value = x;
  bool clamped = false;
  ClampToLimits(m, info, x, clamped);
  info.Value = x;
  if (clamped) work.ClampedNow = true;
  const Extended change = x - before;
  work.StepVector[i] = change;
  if (std::fabs(change) > m.LargestChange) m.LargestChange = std::fabs(change);
}

constexpr std::int32_t HelpSingular = 362;
constexpr int MaxDampingPasses = 16;
constexpr int SingularRestarts = 8;
// A last pivot below this after the restarts is reported as nearly singular (message 53).
constexpr Extended NearlySingularPivot = 1E-10L;

// Moves every variable of the block by factor x its entry of the step vector; false after message 322.
bool MoveBlockVariables(TBlockSolve& solve, Extended factor) {
  TModuleRecord& m = solve.Module();
  TNewtonWork& work = solve.Work;
  m.LargestChange = 0;
  // The variables a few columns ahead are asked for while this one moves.
  constexpr std::int32_t ColumnsAhead = 8;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    if (i + ColumnsAhead <= m.RangeLast)
      if (const TVariableInfo* ahead = m.Variable(solve.ColumnVariable(i + ColumnsAhead))) PrefetchVariable(*ahead, true);
    const std::int32_t v = solve.ColumnVariable(i);
    TVariableInfo* info = m.Variable(v);
    if (info == nullptr) {
      ReportNoEquation(m);
      return false;
    }
    const Extended before = info->Value;
    work.ValueBefore = before;
    MoveAndTrack(solve, i, *info, before, before - factor * work.StepVector[i]);
  }
  return true;
}

// The largest magnitude of the residuals of the current range.
Extended LargestAbsoluteResidual(const TBlockSolve& solve) {
  const TModuleRecord& m = solve.Module();
  Extended largest = 0;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
    if (const TEquationRecord* eq = solve.RowEquation(i); eq != nullptr && std::fabs(eq->Residual) > largest)
      largest = std::fabs(eq->Residual);
  return largest;
}

// Some variable of the current range sits on one of its limits.
bool BlockVariableAtLimit(const TBlockSolve& solve) {
  const TModuleRecord& m = solve.Module();
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
    if (const TVariableInfo* v = m.Variable(solve.ColumnVariable(i)); v != nullptr && AtLimit(*v)) return true;
  return false;
}

// Gives the run a step vector of its own when the caller did not provide one.
class TStepVectorScope {
 public:
  explicit TStepVectorScope(TNewtonWork& work) : work_(work) {
    TModuleRecord* const unit = work_.Context.Unit;
    if (work_.StepVector != nullptr || unit == nullptr) return;
    if (!own_.Allocate(static_cast<std::size_t>(unit->UnknownCount) + 1)) return;
    work_.StepVector = own_.Data();
    active_ = true;
  }
  ~TStepVectorScope() {
    if (active_) work_.StepVector = nullptr;
  }
  TStepVectorScope(const TStepVectorScope&) = delete;
  TStepVectorScope& operator=(const TStepVectorScope&) = delete;
  bool Ready() const { return work_.StepVector != nullptr; }

 private:
  TNewtonWork& work_;
  TWorkArray<Extended> own_;
  bool active_ = false;
};

}  // namespace

void ReportNoEquation(TModuleRecord& m) {
  m.ProblemEquation = nullptr;
  MessageParams[1] = std::to_string(m.SolvingBlock).substr(0, MessageParamLength);
  MessageHelpContext = HelpSingular;
  ErrorNumber = msg::InconsistencyEncounteredSetProblemIll;
}

void EvaluateBlockResiduals(TBlockSolve& solve, bool store) {
  TModuleRecord& m = solve.Module();
  m.LargestResidual = 0;
  std::int32_t j = m.RangeFirst;
  // The equations and variables of a row a few rows ahead are asked for while this one runs.
  constexpr std::int32_t RowsAhead = 4;
  for (std::int32_t row = m.RangeFirst; row <= m.RangeLast; ++row) {
    if (row + RowsAhead <= m.RangeLast)
      if (const TSlotCode* ahead = solve.RowSlotCode(row + RowsAhead)) PrefetchSlotRun(*ahead, m);
    TEquationRecord* eq = solve.RowEquation(row);
    Extended residual = 0;
    if (eq == nullptr) {
      ReportNoEquation(m);
    } else if (NoError()) {
      // Kept in a register for the step vector: a long double just stored is waited for when read back.
      residual = EvaluateResidual(eq, solve.RowSlotCode(row), solve.Work.Context);
      eq->Residual = residual;
    }
    if (HasError()) return;
    if (std::fabs(eq->RelResidual) > std::fabs(m.LargestResidual)) m.LargestResidual = eq->RelResidual;
    if (store) solve.Work.StepVector[j] = residual;
    ++j;
  }
}

void ClampAndTrackChange(TBlockSolve& solve, std::int32_t i, TVariableInfo& info) {
  MoveAndTrack(solve, i, info, solve.Work.ValueBefore, info.Value);
}

void ClampAndTrackChange(TBlockSolve& solve, std::int32_t i, std::int32_t v) {
  if (TVariableInfo* info = solve.Module().Variable(v)) ClampAndTrackChange(solve, i, *info);
}

void DampStep(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  TNewtonWork& work = solve.Work;
  m.PreviousLargestResidual = std::fabs(m.LargestResidual);
  EvaluateBlockResiduals(solve, false);
  work.DampingPasses = 1;
  if (m.PreviousLargestResidual > StopCriteria.MaxResidual) {
    while (std::fabs(m.LargestResidual) > m.PreviousLargestResidual && NoError() &&
           work.DampingPasses < MaxDampingPasses && !AbortRequested) {
      SetCancelError();
      if (!MoveBlockVariables(solve, 0.8L)) break;
      ++work.DampingPasses;
      EvaluateBlockResiduals(solve, false);
    }
  }
  if (NoError())
    for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
      if (const TEquationRecord* eq = solve.RowEquation(i)) work.StepVector[i] = eq->Residual;
}

void SingularRestart(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  for (int attempt = 0; attempt < SingularRestarts; ++attempt) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
      const std::int32_t v = solve.ColumnVariable(i);
      TVariableInfo* info = m.Variable(v);
      if (info == nullptr) continue;
      solve.Work.ValueBefore = info->Value;
      info->Value = info->Guess * (0.25L + 0.5L * UniformRandom());
      ClampAndTrackChange(solve, i, v);
    }
    EvaluateBlockResiduals(solve, true);
    if (NoError()) BuildJacobian(solve.Module(), solve.Work.Context, &solve.SlotCodes(), &solve.JacobianTrials);
    if (NoError()) solve.SolveLinear(solve.Work.StepVector);
    if (NoError()) break;
  }
  if (ErrorNumber == 0 && solve.LastPivot < NearlySingularPivot) {
    MessageParams[1] = std::to_string(solve.Block());
    AddWarning(MessageTextOf(msg::EquationsBlockNearlySingular));
  }
}

// Whether the code after word `from` names variable v (as either part).
static bool CodeNames(const TEquationRecord& eq, std::int32_t from, std::int32_t v) {
  for (std::int32_t i = from; i <= eq.CodeCount; ++i) {
    const std::int32_t word = eq.Code[i];
    if (word == CodeEnd) break;
    if ((word == CodeVariable || word == CodeImagVariable) && i < eq.CodeCount && eq.Code[i + 1] == v) return true;
    if (CodeTakesOperand(word)) ++i;
  }
  return false;
}

// In complex mode, a block of the two parts of one equation whose complex unknown stands alone on its left
// and nowhere else (f = 50, z = 1/(i*w*c)): the unknown takes the value of the right side itself, both
// parts, so that a value the user typed or one known exactly is not left at the last rounding of the
// Newton steps. The values are kept only when neither residual is larger than the iteration's.
static void TakeComplexRightSideValue(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  if (m.RangeLast != m.RangeFirst + 1) return;
  TEquationRecord* first = solve.RowEquation(m.RangeFirst);
  TEquationRecord* second = solve.RowEquation(m.RangeLast);
  if (first == nullptr || second == nullptr) return;
  TEquationRecord* real = first->ComplexPart == 0 ? first : second;
  TEquationRecord* imag = real == first ? second : first;
  if (real->ComplexPart != 0 || imag->ComplexPart != 1) return;
  for (const TEquationRecord* eq : {real, imag})
    if (eq->CodeCount < 5 || eq->Code[1] != CodeVariable || eq->Code[3] != CodeImagVariable ||
        eq->LhsIsRealPart != 0 || eq->LhsIsImagPart != 0)
      return;
  const std::int32_t vr = real->Code[2], vi = real->Code[4];
  if (imag->Code[2] != vr || imag->Code[4] != vi) return;
  const std::int32_t c1 = solve.ColumnVariable(m.RangeFirst), c2 = solve.ColumnVariable(m.RangeLast);
  if (!((c1 == vr && c2 == vi) || (c1 == vi && c2 == vr))) return;
  for (const TEquationRecord* eq : {real, imag})
    if (CodeNames(*eq, 5, vr) || CodeNames(*eq, 5, vi)) return;
  TVariableInfo* re = m.Variable(vr);
  TVariableInfo* im = m.Variable(vi);
  if (re == nullptr || im == nullptr || re->IsString != 0 || im->IsString != 0) return;
  const std::int32_t realRow = real == first ? m.RangeFirst : m.RangeLast;
  const std::int32_t imagRow = real == first ? m.RangeLast : m.RangeFirst;
  TSolveContext& context = solve.Work.Context;
  const Extended beforeRe = re->Value, beforeIm = im->Value;
  const Extended residualRe = EvaluateResidual(real, solve.RowSlotCode(realRow), context);
  const Extended rightRe = context.LastRightSide, rightIm = context.LastRightSideImag;
  if (HasError()) return;
  const Extended residualIm = EvaluateResidual(imag, solve.RowSlotCode(imagRow), context);
  if (HasError() || (rightRe == beforeRe && rightIm == beforeIm) || !std::isfinite(rightRe) ||
      !std::isfinite(rightIm) || rightRe < re->Lower || rightRe > re->Upper || rightIm < im->Lower ||
      rightIm > im->Upper)
    return;
  re->Value = rightRe;
  im->Value = rightIm;
  const Extended takenRe = EvaluateResidual(real, solve.RowSlotCode(realRow), context);
  const Extended takenIm = HasError() ? 0 : EvaluateResidual(imag, solve.RowSlotCode(imagRow), context);
  if (HasError() || std::fabs(takenRe) > std::fabs(residualRe) || std::fabs(takenIm) > std::fabs(residualIm)) {
    if (ErrorNumber > 0) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
    re->Value = beforeRe;
    im->Value = beforeIm;
    real->Residual = EvaluateResidual(real, solve.RowSlotCode(realRow), context);
    imag->Residual = EvaluateResidual(imag, solve.RowSlotCode(imagRow), context);
    return;
  }
  real->Residual = takenRe;
  imag->Residual = takenIm;
  m.LargestResidual = std::max(std::fabs(real->RelResidual), std::fabs(imag->RelResidual));
}

// A block of one equation whose unknown stands alone on its left and nowhere else: the unknown takes the
// value of the right side itself, so that a value a user can work out by hand (z = f(y) with a user
// FUNCTION, a library function or a SUBPROGRAM call) is not left at the last rounding of the Newton steps.
// The value is kept only when its residual is no larger than the iteration's.
static void TakeRightSideValue(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  if (m.ComplexMode != 0 && m.RangeLast == m.RangeFirst + 1) {
    TakeComplexRightSideValue(solve);
    return;
  }
  if (m.RangeFirst != m.RangeLast) return;
  const std::int32_t row = m.RangeFirst;
  TEquationRecord* eq = solve.RowEquation(row);
  const std::int32_t v = solve.ColumnVariable(row);
  TVariableInfo* info = m.Variable(v);
  if (eq == nullptr || info == nullptr || info->IsString != 0 || eq->CodeCount < 3 || eq->Code[2] != v) return;
  const bool imagLeft = m.ComplexMode != 0 && eq->LhsIsImagPart != 0;
  // an equation of a CALL statement names the real part alone on its left
  const bool realLeft = m.ComplexMode == 0 || eq->LhsIsRealPart != 0 || eq->ComplexPart == 2;
  if (!((eq->Code[1] == CodeVariable && realLeft) || (eq->Code[1] == CodeImagVariable && imagLeft))) return;
  for (std::int32_t i = 3; i <= eq->CodeCount; ++i) {
    const std::int32_t word = eq->Code[i];
    if (word == CodeEnd) break;
    if ((word == CodeVariable || word == CodeImagVariable) && i < eq->CodeCount && eq->Code[i + 1] == v) return;
    if (CodeTakesOperand(word)) ++i;
  }
  TSolveContext& context = solve.Work.Context;
  const Extended before = info->Value;
  const Extended residual = EvaluateResidual(eq, solve.RowSlotCode(row), context);
  const Extended rightSide = context.LastRightSide;
  if (HasError() || rightSide == before || !std::isfinite(rightSide) || rightSide < info->Lower ||
      rightSide > info->Upper)
    return;
  info->Value = rightSide;
  const Extended taken = EvaluateResidual(eq, solve.RowSlotCode(row), context);
  if (HasError() || std::fabs(taken) > std::fabs(residual)) {
    if (ErrorNumber > 0) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
    info->Value = before;
    eq->Residual = EvaluateResidual(eq, solve.RowSlotCode(row), context);
    return;
  }
  eq->Residual = taken;
  m.LargestResidual = eq->RelResidual;
}

// The values of the block's variables, by column RangeFirst..RangeLast.
static std::vector<Extended> BlockValues(const TBlockSolve& solve) {
  const TModuleRecord& m = solve.Module();
  std::vector<Extended> values;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    const TVariableInfo* v = m.Variable(solve.ColumnVariable(i));
    values.push_back(v != nullptr ? v->Value : 0);
  }
  return values;
}

static void SetBlockValues(TBlockSolve& solve, const std::vector<Extended>& values) {
  TModuleRecord& m = solve.Module();
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
    if (TVariableInfo* v = m.Variable(solve.ColumnVariable(i))) v->Value = values[static_cast<std::size_t>(i - m.RangeFirst)];
}

// The sum of the squared residuals of the block's equations at the current values; false after an
// error of the evaluation (cleared) or a value that is not finite.
static bool SquaredResiduals(TBlockSolve& solve, Extended& sum) {
  TModuleRecord& m = solve.Module();
  EvaluateBlockResiduals(solve, false);
  if (ErrorNumber > 0) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    return false;
  }
  sum = 0;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
    if (const TEquationRecord* eq = solve.RowEquation(i)) sum += eq->Residual * eq->Residual;
  return std::isfinite(sum);
}

// The Newton iteration again from the values the block started with, each step cut back by halves until
// it lowers the sum of the squared residuals. A full step can cross a pole of the equations and run off to
// where every derivative vanishes; the nearly singular matrix found out there says nothing about the
// equations. True when the block then meets the stop criteria (the values are left at the solution).
static bool RetryWithLineSearch(TBlockSolve& solve, const std::vector<Extended>& start) {
  TModuleRecord& m = solve.Module();
  TNewtonWork& work = solve.Work;
  const TStopCriteria& stop = solve.Stop;
  constexpr int MaxHalvings = 40;
  const std::int32_t warningLines = WarningLineCount();
  SetBlockValues(solve, start);
  Extended sum = 0;
  if (!SquaredResiduals(solve, sum)) return false;
  for (std::int32_t iteration = 0; iteration <= stop.MaxIterations && !AbortRequested; ++iteration) {
    ++m.IterationCount;
    for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
      if (const TEquationRecord* eq = solve.RowEquation(i)) work.StepVector[i] = eq->Residual;
    BuildJacobian(m, work.Context, &solve.SlotCodes(), &solve.JacobianTrials);
    if (NoError()) solve.SolveLinear(work.StepVector);
    if (HasError()) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
      return false;
    }
    // A solution only where the matrix is regular: redundant equations stay reported.
    if (std::fabs(m.LargestResidual) < stop.MaxResidual) return solve.LastPivot >= NearlySingularPivot;
    const std::vector<Extended> from = BlockValues(solve);
    std::vector<Extended> step(from.size());
    for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
      step[static_cast<std::size_t>(i - m.RangeFirst)] = work.StepVector[i];
    Extended factor = 1, trial = 0;
    bool lowered = false;
    for (int h = 0; h <= MaxHalvings && !lowered && !AbortRequested; ++h, factor /= 2) {
      for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
        TVariableInfo* v = m.Variable(solve.ColumnVariable(i));
        if (v == nullptr) return false;
        const std::size_t k = static_cast<std::size_t>(i - m.RangeFirst);
        bool clamped = false;
        Extended x = from[k] - factor * step[k];
        ClampToLimits(m, *v, x, clamped);
        v->Value = x;
      }
      lowered = SquaredResiduals(solve, trial) && trial < sum;
      if (!lowered) ClearWarningsAfter(warningLines);
    }
    if (!lowered) {
      SetBlockValues(solve, from);
      return false;
    }
    sum = trial;
    SetCancelError();
    if (HasError()) return false;
  }
  return false;
}

// The lists of the unit reach the current range (a unit without the block arrays has none).
static bool RangeHasLists(const TModuleRecord& m) {
  return m.RangeFirst >= 1 && m.RangeLast < static_cast<std::int32_t>(m.RowHeads.size()) &&
         m.RangeLast < static_cast<std::int32_t>(m.ColumnHeads.size()) && m.RangeLast <= m.UnknownCount;
}

// The evidence of each row for MetWithoutRoot, by row RangeFirst..RangeLast: the magnitude of its residual
// where it does not meet the stop criteria, else -1.
static std::vector<Extended> RowEvidence(const TBlockSolve& solve) {
  const TModuleRecord& m = solve.Module();
  std::vector<Extended> evidence;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    const TEquationRecord* eq = solve.RowEquation(i);
    const bool met = eq == nullptr || !std::isfinite(eq->Residual) || std::fabs(eq->RelResidual) < solve.Stop.MaxResidual;
    evidence.push_back(met ? -1 : std::fabs(eq->Residual));
  }
  return evidence;
}

// Some equation of the block, met at the current values, holds only by rounding or by its scale
// (MetWithoutRoot, with each row's evidence and the block's variables that the equation reads). Asked
// only of a block whose last matrix was nearly singular: the row of such an equation follows none of the
// variables.
// Some equation of the block is met at the current values only because rounding lost a term it needs
// (TermLostWithoutRoot, with the block's variables that the equation reads), whatever the matrix.
static bool BlockTermLost(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  std::vector<std::int32_t> columns;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) columns.push_back(solve.ColumnVariable(i));
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    TEquationRecord* eq = solve.RowEquation(i);
    if (eq == nullptr || !std::isfinite(eq->Residual) || !(std::fabs(eq->RelResidual) < solve.Stop.MaxResidual)) continue;
    std::vector<std::int32_t> vars;
    for (const std::int32_t v : VariablesReadBy(*eq))
      if (std::find(columns.begin(), columns.end(), v) != columns.end()) vars.push_back(v);
    if (TermLostWithoutRoot(m, eq, vars, solve.Work.Context)) return true;
  }
  return false;
}

static bool BlockMetWithoutRoot(TBlockSolve& solve, const std::vector<Extended>& evidence) {
  TModuleRecord& m = solve.Module();
  if (BlockTermLost(solve)) return true;
  // A block of one row is judged as the one-unknown pass judges an equation (an equation that calls a
  // routine or a unit is solved here, never by that pass); a block of several rows only where its last
  // matrix was nearly singular.
  const bool single = m.RangeFirst == m.RangeLast;
  if (!single && !(solve.LastPivot < NearlySingularPivot)) return false;
  std::vector<std::int32_t> columns;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) columns.push_back(solve.ColumnVariable(i));
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    const Extended e = evidence[static_cast<std::size_t>(i - m.RangeFirst)];
    TEquationRecord* eq = solve.RowEquation(i);
    if (eq == nullptr) continue;
    std::vector<std::int32_t> vars;
    for (const std::int32_t v : VariablesReadBy(*eq))
      if (std::find(columns.begin(), columns.end(), v) != columns.end()) vars.push_back(v);
    if (e < 0 && !single) continue;
    if (MetWithoutRoot(m, eq, vars, e, solve.Work.Context, single)) return true;
  }
  return false;
}

static TNewtonStatus InconsistentStatus(const TModuleRecord& m) {
  return m.RangeFirst == m.RangeLast ? TNewtonStatus::InconsistentSingle : TNewtonStatus::InconsistentBlock;
}

// At the values start some equation of the block meets the stop criteria while its residual evaluated with
// rounding carried does not (a term it needs is lost next to larger ones). The values are left as they were.
static bool StartMetOnlyByRounding(TBlockSolve& solve, const std::vector<Extended>& start, std::int32_t warningLines) {
  TModuleRecord& m = solve.Module();
  std::vector<std::int32_t> columns;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) columns.push_back(solve.ColumnVariable(i));
  const std::vector<Extended> now = BlockValues(solve);
  const std::int32_t error = ErrorNumber, help = MessageHelpContext;
  ErrorNumber = 0;
  SetBlockValues(solve, start);
  EvaluateBlockResiduals(solve, false);
  bool lost = false;
  if (NoError())
    for (std::int32_t i = m.RangeFirst; i <= m.RangeLast && !lost; ++i) {
      const TEquationRecord* eq = solve.RowEquation(i);
      lost = eq != nullptr && std::isfinite(eq->RelResidual) && std::fabs(eq->RelResidual) < solve.Stop.MaxResidual &&
             CarriedResidualUnmet(m, *eq, columns, &solve.Work.Context);
    }
  ErrorNumber = 0;
  SetBlockValues(solve, now);
  EvaluateBlockResiduals(solve, false);
  ClearWarningsAfter(warningLines);
  ErrorNumber = error;
  MessageHelpContext = help;
  return lost;
}

// A block met only where rounding lost a term that an equation needs: the root its terms give, searched
// for on the residuals with that rounding carried from the values start, where it has one; else it is
// inconsistent.
static TNewtonStatus SolveOnCarriedOrInconsistent(TBlockSolve& solve, const std::vector<Extended>& start,
                                                  std::int32_t warningLines) {
  TModuleRecord& m = solve.Module();
  if (AbortRequested || ErrorNumber == msg::CalculationsCancelledUser || ErrorNumber == msg::MaximumTimeSpecifiedStop)
    return InconsistentStatus(m);
  std::vector<TEquationRecord*> rows;
  std::vector<std::int32_t> columns;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    rows.push_back(solve.RowEquation(i));
    columns.push_back(solve.ColumnVariable(i));
  }
  const std::vector<Extended> end = BlockValues(solve);
  const std::int32_t error = ErrorNumber, help = MessageHelpContext;
  if (ErrorNumber > 0) ErrorNumber = 0;
  SetBlockValues(solve, start);
  if (SolveBlockOnCarriedResiduals(m, rows, columns, solve.Work.Context)) {
    MessageHelpContext = 0;
    EvaluateBlockResiduals(solve, false);
    if (HasError()) return TNewtonStatus::Failed;
    ClearWarningsAfter(warningLines);
    // The root holds in the ordinary arithmetic as well.
    if (std::fabs(m.LargestResidual) < solve.Stop.MaxResidual) {
      solve.Converged = true;
      return TNewtonStatus::Converged;
    }
  }
  SetBlockValues(solve, end);
  EvaluateBlockResiduals(solve, false);
  ClearWarningsAfter(warningLines);
  ErrorNumber = error;
  MessageHelpContext = help;
  return InconsistentStatus(m);
}

// Some row of the block is met at the current values only because its left side came out exactly 0
// next to a right side that is not 0 but below the tolerance (the residual is then the whole right side,
// judged as it stands).
static bool RowMetByAZeroLeftSide(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  TSolveContext& context = solve.Work.Context;
  bool found = false;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast && !found; ++i) {
    TEquationRecord* eq = solve.RowEquation(i);
    if (eq == nullptr) continue;
    context.LastRightSide = 0;
    const Extended r = EvaluateResidual(eq, solve.RowSlotCode(i), context);
    const Extended w = context.LastRightSide;
    if (HasError()) break;
    found = w != 0 && r + w == 0 && std::fabs(w) < solve.Stop.MaxResidual;
  }
  return found;
}

// A block met where a row's left side came out exactly 0 next to its tiny right side (the Newton step
// lost it: x + y = 1E-31, x - y = 1E-32 from x = y = 1): Newton steps go on from there on a regular
// matrix and take the point where every row is met with no such left side; else the values stay.
static void MeetAgainstTheRightSides(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  if (m.ComplexMode != 0 || !NoError() || AbortRequested) return;
  const std::int32_t warningLines = WarningLineCount();
  const bool zeroLeft = RowMetByAZeroLeftSide(solve);
  if (!zeroLeft || !NoError()) {
    if (ErrorNumber > 0) ErrorNumber = 0;
    EvaluateBlockResiduals(solve, false);
    ClearWarningsAfter(warningLines);
    return;
  }
  const std::vector<Extended> from = BlockValues(solve);
  const std::int32_t iterations = m.IterationCount;
  const Extended pivot = solve.LastPivot;
  // A variable that stands alone on the left of such a row, read nowhere else in it, first takes the
  // right side's value (x = 1E-20*y^0 at x = 0): the matrix at a left side of 0 may be singular.
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    TEquationRecord* eq = solve.RowEquation(i);
    if (eq == nullptr || eq->CodeCount < 3 || eq->Code[1] != CodeVariable) continue;
    TVariableInfo* v = m.Variable(eq->Code[2]);
    if (v == nullptr || v->IsString != 0 || v->Value != 0) continue;
    bool column = false, readAgain = false;
    for (std::int32_t k = m.RangeFirst; k <= m.RangeLast; ++k) column = column || solve.ColumnVariable(k) == eq->Code[2];
    for (std::int32_t k = 3; k <= eq->CodeCount; ++k) {
      const std::int32_t word = eq->Code[k];
      if (word == CodeEnd) break;
      if ((word == CodeVariable || word == CodeImagVariable) && k < eq->CodeCount && eq->Code[k + 1] == eq->Code[2]) readAgain = true;
      if (CodeTakesOperand(word)) ++k;
    }
    if (!column || readAgain) continue;
    solve.Work.Context.LastRightSide = 0;
    const Extended r = EvaluateResidual(eq, solve.RowSlotCode(i), solve.Work.Context);
    const Extended w = solve.Work.Context.LastRightSide;
    if (HasError()) break;
    if (w != 0 && r + w == 0 && std::fabs(w) < solve.Stop.MaxResidual && w >= v->Lower && w <= v->Upper) v->Value = w;
  }
  constexpr int MaxSteps = 20;
  bool met = false;
  for (int step = 0; step < MaxSteps && !met && !AbortRequested && NoError(); ++step) {
    EvaluateBlockResiduals(solve, true);
    if (HasError()) break;
    BuildJacobian(m, solve.Work.Context, &solve.SlotCodes(), &solve.JacobianTrials);
    if (NoError()) solve.SolveLinear(solve.Work.StepVector);
    if (HasError()) break;
    if (!MoveBlockVariables(solve, 1)) break;
    EvaluateBlockResiduals(solve, false);
    if (HasError()) break;
    met = std::fabs(m.LargestResidual) < solve.Stop.MaxResidual && !RowMetByAZeroLeftSide(solve) && NoError();
  }
  if (ErrorNumber > 0) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  if (!met) {
    SetBlockValues(solve, from);
    solve.LastPivot = pivot;
  }
  m.IterationCount = iterations;
  EvaluateBlockResiduals(solve, false);
  ClearWarningsAfter(warningLines);
}

// A block whose largest residual falls below this part of the one before it in a step is still
// approaching its solution, whatever the change test says (IterateBlock).
constexpr Extended ShrinkingResidual = 0.9L;
// A residual this many last units of the largest of its sides and variables may lie within its own
// rounding.
constexpr Extended WithinRoundingScreen = 1000;

// Every row of the block whose relative residual does not meet the stop criteria lies within the
// rounding of its own terms (MetWithinItsRounding): the values cannot make it smaller. Rows are looked at
// in order, up to the first that is not so.
static bool UnmetRowsWithinTheirRounding(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  // A tolerance of 0 asks for residuals of 0: the residual test is then left to the change test.
  if (m.ComplexMode != 0 || !(solve.Stop.MaxResidual > 0)) return false;
  bool any = false;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    const TEquationRecord* eq = solve.RowEquation(i);
    if (eq == nullptr || !std::isfinite(eq->RelResidual)) return false;
    if (std::fabs(eq->RelResidual) < solve.Stop.MaxResidual) continue;
    // Looked at only where the residual is as small as the rounding of the values of its sides and
    // variables could make it.
    Extended scale = std::max(std::fabs(eq->LhsValue), std::fabs(eq->Residual + eq->LhsValue));
    for (const std::int32_t n : VariablesReadBy(*eq))
      if (const TVariableInfo* v = m.Variable(n); v != nullptr && v->IsString == 0) scale = std::max(scale, std::fabs(v->Value));
    if (!(std::fabs(eq->Residual) <= WithinRoundingScreen * LDBL_EPSILON * scale) || !MetWithinItsRounding(m, *eq, &solve.Work.Context))
      return false;
    any = true;
  }
  return any;
}

// The change test does not stop a block whose residuals are unmet but still shrinking while a variable
// far below 1 moves by a sizeable part of its own value: an absolute change below the tolerance says
// nothing about a variable that is itself that small (Newton steps halving y on their way to the root
// of x*y = 1E-30, x = 2*y, at 7E-16). The iteration limit still ends such a search.
static bool StillApproachingATinyRoot(const TBlockSolve& solve, const std::vector<Extended>& before,
                                      Extended residualBefore) {
  const TModuleRecord& m = solve.Module();
  const Extended residual = std::fabs(m.LargestResidual);
  if (!(residual >= solve.Stop.MaxResidual) || !(residual < residualBefore)) return false;
  // A variable whose step is more than this part of its value has not settled: a tenth, or any part
  // that its digits show while the residuals at least halve in the step (the last Newton steps).
  const Extended UnsettledPart = residual <= residualBefore / 2 ? 1E-15L : 0.1L;
  const std::vector<Extended> now = BlockValues(solve);
  if (now.size() != before.size()) return false;
  for (std::size_t k = 0; k < now.size(); ++k) {
    const Extended change = std::fabs(now[k] - before[k]);
    if (std::fabs(now[k]) < 1 && change > UnsettledPart * std::fabs(now[k])) return true;
  }
  return false;
}

// The Newton iteration of the block the object describes; the status says how it ended.
static TNewtonStatus IterateBlock(TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  const std::int32_t block = solve.Block();
  solve.Converged = false;
  m.IterationCount = 0;
  // The block is named before its first evaluation, so that a message raised there names it.
  m.SolvingBlock = block;
  const std::vector<Extended> start = BlockValues(solve);
  EvaluateBlockResiduals(solve, true);
  const std::int32_t warningLines = WarningLineCount();
  if (HasError()) return TNewtonStatus::Failed;
  solve.StartResidual = LargestAbsoluteResidual(solve);
  const std::vector<Extended> evidence = RowEvidence(solve);
  m.SolvingBlock = block;
  m.LargestChange = 0;
  if (ProgressDlg != nullptr) ProgressDlg->ImmediateRedraw = false;
  const TStopCriteria& stop = solve.Stop;
  // Every residual meets the stop criteria at the start: the start is a solution. The iteration may
  // still improve it, but where it cannot (a singular matrix, no convergence) the start is the answer.
  const bool startMet = std::fabs(m.LargestResidual) < stop.MaxResidual;
  const std::int32_t startIterations = m.IterationCount;
  const auto takeStart = [&]() {
    if (ErrorNumber > 0) ErrorNumber = 0;
    MessageHelpContext = 0;
    ClearWarningsAfter(warningLines);
    SetBlockValues(solve, start);
    EvaluateBlockResiduals(solve, false);
    if (HasError()) return TNewtonStatus::Failed;
    ClearWarningsAfter(warningLines);
    // A start met only where rounding lost a term is no solution either (nor, for a block of one row, one
    // that the one-unknown pass would refuse).
    if (BlockMetWithoutRoot(solve, evidence)) return SolveOnCarriedOrInconsistent(solve, start, warningLines);
    solve.Converged = true;
    return TNewtonStatus::Converged;
  };
  const auto startCanBeTaken = [&]() {
    return startMet && !AbortRequested && ErrorNumber != msg::CalculationsCancelledUser &&
           ErrorNumber != msg::MaximumTimeSpecifiedStop && solve.Work.Context.ElapsedSeconds() <= stop.MaxElapsedTime;
  };

  std::vector<Extended> before;
  Extended absoluteBefore = solve.StartResidual;
  while (true) {
    ++m.IterationCount;
    BuildJacobian(solve.Module(), solve.Work.Context, &solve.SlotCodes(), &solve.JacobianTrials);
    if (NoError()) solve.SolveLinear(solve.Work.StepVector);
    // A start met where the matrix is singular (the residuals do not follow the variables there:
    // max(x, 3) = 3 at x = 1) is taken before any step.
    if (startMet && m.IterationCount == startIterations + 1 &&
        (ErrorNumber == msg::InconsistencyEncounteredBlockProblem || ErrorNumber == msg::HighlightedEitherSingularNot))
      return takeStart();
    if (ErrorNumber == msg::InconsistencyEncounteredBlockProblem && solve.RestartAvailable) {
      solve.RestartAvailable = false;
      ++m.IterationCount;
      SingularRestart(solve);
    }
    const Extended residualBefore = std::fabs(m.LargestResidual);
    if (NoError()) {
      before = BlockValues(solve);
      solve.Work.ClampedNow = false;
      if (MoveBlockVariables(solve, 1) && NoError()) DampStep(solve);
    }
    if (NoError()) {
      const bool residualsMet = std::fabs(m.LargestResidual) < stop.MaxResidual || UnmetRowsWithinTheirRounding(solve);
      bool changeMet = m.LargestChange < stop.MaxChange && m.IterationCount > 3 &&
                       !StillApproachingATinyRoot(solve, before, residualBefore);
      // Residuals above the tolerance that still shrink step by step are given more steps to reach the
      // rounding of their own terms, where the change test would stop them short of it (the iteration
      // limit still holds).
      const Extended absolute = LargestAbsoluteResidual(solve);
      if (!residualsMet && changeMet && absolute < ShrinkingResidual * absoluteBefore) changeMet = false;
      absoluteBefore = absolute;
      solve.Converged = residualsMet || changeMet;
      if (!solve.Converged) ClearWarningsAfter(warningLines);
    }
    if (AbortRequested || HasError() || m.IterationCount > stop.MaxIterations || solve.Converged ||
        solve.Work.Context.ElapsedSeconds() > stop.MaxElapsedTime)
      break;
  }

  // The relative residual is no test after a step from a nearly singular matrix: such a step throws
  // the variables far out, where every residual is small against their size although the residuals
  // themselves did not shrink at all (x = y+1, y = x+1). Unless a variable sits on a limit (the
  // constrained-equation check reports that), the block is then inconsistent, not converged.
  // Convergence by the change test with residuals above the tolerance is left to that check as well.
  const bool unmet = solve.LastPivot < NearlySingularPivot &&
                     !(LargestAbsoluteResidual(solve) <= stop.MaxResidual * std::max<Extended>(1, solve.StartResidual));
  // Before a block is called inconsistent, the iteration is made once more from its start with steps
  // that must lower the residuals; the first outcome stands when that does not solve it either.
  const bool singularEnd = ErrorNumber == msg::InconsistencyEncounteredBlockProblem ||
                           (solve.Converged && unmet && !BlockVariableAtLimit(solve));
  if (singularEnd && !AbortRequested) {
    const std::vector<Extended> end = BlockValues(solve);
    const std::int32_t error = ErrorNumber, help = MessageHelpContext, iterations = m.IterationCount;
    const auto params = MessageParams;
    const bool converged = solve.Converged;
    ErrorNumber = 0;
    MessageHelpContext = 0;
    if (RetryWithLineSearch(solve, start)) {
      // The last evaluations of the retry were those of its matrix, at moved values: the residuals the
      // constrained-equation check and the Residuals window read are made again at the solution.
      EvaluateBlockResiduals(solve, false);
      if (HasError()) return TNewtonStatus::Failed;
      ClearWarningsAfter(warningLines);
      if (BlockMetWithoutRoot(solve, evidence))
        return startCanBeTaken() ? takeStart() : SolveOnCarriedOrInconsistent(solve, start, warningLines);
      solve.Converged = true;
      TakeRightSideValue(solve);
      if (HasError()) return TNewtonStatus::Failed;
      return TNewtonStatus::Converged;
    }
    if (ErrorNumber > 0 || AbortRequested) return startCanBeTaken() ? takeStart() : TNewtonStatus::Failed;
    SetBlockValues(solve, end);
    EvaluateBlockResiduals(solve, false);
    ErrorNumber = error;
    MessageHelpContext = help;
    MessageParams = params;
    m.IterationCount = iterations;
    solve.Converged = converged;
  }
  if (solve.Converged && unmet && !BlockVariableAtLimit(solve)) {
    solve.Converged = false;
    if (startCanBeTaken()) return takeStart();
    // Reported now: the limits below still take precedence, as for any block that did not converge.
    ReportNewtonStatus(InconsistentStatus(m), solve);
  }
  // Met only where rounding lost a term of an equation, or where its scale outgrew its residual.
  if (solve.Converged && NoError() && BlockMetWithoutRoot(solve, evidence)) {
    solve.Converged = false;
    return startCanBeTaken() ? takeStart() : SolveOnCarriedOrInconsistent(solve, start, warningLines);
  }
  if (solve.Converged) {
    MeetAgainstTheRightSides(solve);
    TakeRightSideValue(solve);
    if (HasError()) return TNewtonStatus::Failed;
    return TNewtonStatus::Converged;
  }
  if (startCanBeTaken()) return takeStart();
  // Found inconsistent where an equation is met at the start only because rounding lost a term it needs:
  // the root its terms give, where it has one.
  if (ErrorNumber == msg::InconsistencyEncounteredBlockProblem && !AbortRequested &&
      StartMetOnlyByRounding(solve, start, warningLines)) {
    const auto params = MessageParams;
    if (SolveOnCarriedOrInconsistent(solve, start, warningLines) == TNewtonStatus::Converged) return TNewtonStatus::Converged;
    MessageParams = params;
  }
  if (m.IterationCount > stop.MaxIterations && m.SolvingBlock > 0) return TNewtonStatus::IterationLimit;
  if (solve.Work.Context.ElapsedSeconds() > stop.MaxElapsedTime) return TNewtonStatus::TimeLimit;
  if (NoError() && !AbortRequested) return TNewtonStatus::Diverged;
  return TNewtonStatus::Failed;
}

void SolveBlockNewton(TNewtonWork& work, std::int32_t block) {
  work.LastBlockConverged = false;
  if (work.Context.Unit == nullptr) return;
  TStepVectorScope scope(work);
  if (!scope.Ready()) return;
  TModuleRecord& m = *work.Context.Unit;
  m.SolvingBlock = block;
  if (!RangeHasLists(m)) {
    ReportNoEquation(m);
    return;
  }
  TBlockSolve solve(m, block, work);
  const TNewtonStatus status = IterateBlock(solve);
  work.LastBlockConverged = solve.Converged;
  if (status == TNewtonStatus::Converged) {
    SolutionCurrent = true;
    return;
  }
  SolutionCurrent = false;
  ResultsAvailable = true;
  ReportNewtonStatus(status, solve);
}

void SolveBlockNewton(TModuleRecord& unit, std::int32_t block) {
  TCalculationClock clock = TCalculationClock::StartingNow();
  TNewtonWork work;
  work.Context = TSolveContext::Within(clock, &unit);
  SolveBlockNewton(work, block);
}

void SolveBlockRange(TNewtonWork& work, std::int32_t first, std::int32_t last) {
  if (work.Context.Unit == nullptr) return;
  TStepVectorScope scope(work);
  if (!scope.Ready()) return;
  TModuleRecord& m = *work.Context.Unit;
  if (ProgressDlg != nullptr && !ProgressDlg->IntegrationRunning && !work.Context.MinMaxSearch && m.IsMainProgram()) {
    ProgressDlg->ImmediateRedraw = true;
    ProgressDlg->Draw(&m);
  }
  std::int32_t sum = 0;
  work.BlockSizeSum = 0;
  const std::int32_t blocks = std::min<std::int32_t>(m.BlockCount, static_cast<std::int32_t>(m.BlockEnds.size()) - 1);
  for (std::int32_t b = 1; b <= blocks; ++b) {
    const std::int32_t end = m.BlockEnds[static_cast<std::size_t>(b)];
    m.RangeSize = end - sum;
    m.RangeFirst = static_cast<std::int16_t>(b == 1 ? 1 : m.BlockEnds[static_cast<std::size_t>(b - 1)] + 1);
    m.RangeLast = static_cast<std::int16_t>(end);
    if (first <= b && b <= last) {
      SolveBlockNewton(work, b);
      if (AbortRequested || HasError()) break;
    }
    sum += m.RangeSize;
    work.BlockSizeSum = sum;
  }
  if (m.BlockCount == 0) {
    m.IterationCount = 1;
    m.LargestResidual = 0;
    m.LargestChange = 0;
    if (!work.Context.InIntegration && ProgressDlg != nullptr) {
      ProgressDlg->ImmediateRedraw = false;
      ProgressDlg->Draw(&m);
    }
  }
}

void SolveBlockRange(TModuleRecord& unit, std::int32_t first, std::int32_t last) {
  TCalculationClock clock = TCalculationClock::StartingNow();
  TNewtonWork work;
  work.Context = TSolveContext::Within(clock, &unit);
  SolveBlockRange(work, first, last);
}

}  // namespace qor
