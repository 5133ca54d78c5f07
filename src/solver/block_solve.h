// The state of one block's Newton solve, in one object: the Newton work of the run it belongs to (the
// step vector and the update's working values), the equation of each row and the variable of each
// column (looked up once: fill-in nodes of the reference elimination gather at the heads of the lists),
// the iteration counters, a copy of the stop criteria taken when the block starts, the last pivot,
// whether the block converged, and the sparse LU of the block's Jacobian with the occurrence node behind
// each entry, and the slot codes of the rows' equations (evaluator_slots.h), made when the block starts,
// through which the residuals and the Jacobian's rows are evaluated.
//
// The Newton routines get the object of the block they work on as an argument. The status of a block
// (its number, the last pivot, convergence) lives here and nowhere program-wide, so that a unit solved
// from one of the block's equations, with blocks of its own, leaves it as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/extended.h"
#include "core/problem_model.h"
#include "core/settings.h"
#include "solver/evaluator_slots.h"
#include "solver/solve_context.h"
#include "solver/solver_numerics.h"
#include "solver/sparse_lu.h"
#include "solver/work_array.h"

namespace qor {

// How a block's Newton iteration ended. Turned into ErrorNumber and MessageParams by ReportNewtonStatus.
enum class TNewtonStatus : std::uint8_t {
  Converged,
  Failed,              // an error of the numerics, the evaluator or cancellation is set and stays
  IterationLimit,      // message 57
  TimeLimit,           // message 50
  Diverged,            // message 51
  InconsistentBlock,   // message 19: the step came from a nearly singular matrix and did not reduce the residuals
  InconsistentSingle,  // message 55 for a one-row block, with its equation highlighted
};

// Working data of one run of the Newton solver over blocks of a unit, owned by whoever starts the run
// (SolveProgramUnit, or SolveBlockRange for a run of its own) and reached through each block's object.
struct TNewtonWork {
  // Indexed by position (0..UnknownCount): the block's residuals, then the Newton step, then the change
  // actually applied. When nil, SolveBlockRange and SolveBlockNewton take one for their own run.
  Extended* StepVector = nullptr;
  Extended ValueBefore = 0;     // value of the variable being updated, before its update
  bool ClampedNow = false;      // a limit stopped the last update
  std::int32_t DampingPasses = 0;
  std::int32_t BlockSizeSum = 0;
  bool LastBlockConverged = false;  // the last block the run solved converged
  TSolveContext Context;        // of the solve the run belongs to: its evaluations run with it
};

// Counters of the linear solves of one block.
struct TLinearCounters {
  std::int32_t Factorisations = 0;  // by the sparse LU
  std::int32_t Fallbacks = 0;       // by the reference elimination (no pattern, a refused pivot, poor condition)
};

class TBlockSolve {
 public:
  TBlockSolve(TModuleRecord& m, std::int32_t block, TNewtonWork& work);
  ~TBlockSolve();
  TBlockSolve(const TBlockSolve&) = delete;
  TBlockSolve& operator=(const TBlockSolve&) = delete;

  TModuleRecord& Module() const { return module_; }
  std::int32_t Block() const { return block_; }
  Extended* StepVector() const { return Work.StepVector; }
  bool Indexed() const { return indexed_; }
  // The equation of a row and the variable of a column of the block's unit: from the index inside the
  // block's range, else from the occurrence lists (the first node with one; nil and 0 when none).
  TEquationRecord* RowEquation(std::int32_t row) const {
    if (indexed_ && row >= first_ && row <= last_) return equations_[row - first_];
    return ListedRowEquation(row);
  }
  std::int32_t ColumnVariable(std::int32_t column) const {
    if (indexed_ && column >= first_ && column <= last_) return variables_[column - first_];
    return ListedColumnVariable(column);
  }
  // The slot code of a row's equation (as RowEquation gives it); nil when it has none.
  const TSlotCode* RowSlotCode(std::int32_t row) const {
    return row >= first_ ? slotCodes_.Of(static_cast<std::size_t>(row - first_)) : nullptr;
  }
  // The slot codes of the rows RangeFirst..RangeLast, entry i for row RangeFirst + i.
  const TSlotCodes& SlotCodes() const { return slotCodes_; }

  // Replaces v (by position, RangeFirst..RangeLast) by the solution of J x = v with the Derivative values
  // of the rows' nodes. The sparse LU takes it when it can; otherwise (and for every message: 19, 55, the
  // nearly-singular warning, the pivot magnitude) the reference elimination of SolveLinearBlock does.
  void SolveLinear(Extended* v);

  TNewtonWork& Work;              // of the run the block belongs to
  const TStopCriteria Stop;       // as they stood when the block started
  Extended StartResidual = 0;     // largest absolute residual at the start
  Extended LastPivot = 0;         // magnitude of the last pivot of the last factorisation
  bool Converged = false;         // the iteration met the stop criteria
  bool RestartAvailable = true;
  TLinearCounters Linear;
  // The storage of the Jacobians' trial values, taken by the block's first Jacobian.
  TJacobianTrials JacobianTrials;
  // A condition estimate of the inverse's 1-norm above this sends the solve to the reference elimination.
  static constexpr Extended InverseNormLimit = 1E8L;
  // The estimate is not needed when an upper bound of the norm stays this far below the limit: the
  // estimate, a lower bound of the same norm, stays below it too; the margin covers the rounding of
  // the estimate's solves.
  static constexpr Extended InverseNormBoundMargin = 16;
  // The bound of the matrix's column dominance takes the place of both when it lies below half the
  // bound's own threshold and its product with the matrix's norm (a bound of the condition number)
  // below this.
  static constexpr Extended DominanceConditionLimit = 1E9L;
  // Smaller blocks keep the reference elimination: it is cheap there, and a linear block's values carry
  // the rounding of its elimination order into the last printed digits.
  static constexpr std::int32_t SparseLUMinimumSize = 200;

 private:
  bool AnalysePattern();
  // The column dominance of the factorised matrix bounds the norm of its inverse far below the limit
  // of InverseNormLimit: neither the bound of the factors nor the estimate can exceed theirs.
  bool DominanceShowsCondition() const;
  // RowEquation and ColumnVariable from the occurrence lists.
  TEquationRecord* ListedRowEquation(std::int32_t row) const;
  std::int32_t ListedColumnVariable(std::int32_t column) const;

  TModuleRecord& module_;
  std::int32_t block_, first_, last_;
  bool indexed_ = false;
  TWorkArray<TEquationRecord*> equations_;
  TWorkArray<std::int32_t> variables_;
  TSlotCodes slotCodes_;
  // The sparse LU: tried once per block; the node behind each entry of the pattern. The LU is the one
  // the unit keeps for this block (structure_cache.h), so that a later solve of the same pattern keeps
  // its analysis; it goes back when the block's solve ends.
  bool patternTried_ = false, patternUsable_ = false, reanalysed_ = false;
  std::unique_ptr<TSparseLU> lu_;
  void OrderEntries();
  std::vector<TOccurrenceNode*> nodes_;
  // The derivatives in the LU's order of its entries, read straight from the nodes by each
  // factorisation; made anew after each analysis.
  std::vector<const Extended*> entries_;
  std::vector<std::int32_t> start_, columns_;
  std::vector<Extended> values_, rhs_;
};

// ErrorNumber, MessageHelpContext and MessageParams for a status, in one place.
void ReportNewtonStatus(TNewtonStatus status, const TBlockSolve& solve);

}  // namespace qor
