// The state of one block's Newton solve, in one object: the step vector, the equation of each row and
// the variable of each column (looked up once: fill-in nodes of the reference elimination gather at the
// heads of the lists), the iteration counters, a copy of the stop criteria taken when the block starts,
// the last pivot, and the sparse LU of the block's Jacobian with the occurrence node behind each entry.
//
// The residual evaluation, the Jacobian and the linear solve reach the object of the block being solved
// through TBlockSolve::Current(); outside a block solve (nil) they work as before on the lists alone.
#pragma once

#include <cstdint>
#include <vector>

#include "core/extended.h"
#include "core/problem_model.h"
#include "core/settings.h"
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

// Counters of the linear solves of one block.
struct TLinearCounters {
  std::int32_t Factorisations = 0;  // by the sparse LU
  std::int32_t Fallbacks = 0;       // by the reference elimination (no pattern, a refused pivot, poor condition)
};

class TBlockSolve {
 public:
  TBlockSolve(TModuleRecord& m, std::int32_t block);
  ~TBlockSolve();
  TBlockSolve(const TBlockSolve&) = delete;
  TBlockSolve& operator=(const TBlockSolve&) = delete;

  // The object of the block being solved, or nil.
  static TBlockSolve* Current() { return current_; }

  TModuleRecord& Module() const { return module_; }
  std::int32_t Block() const { return block_; }
  Extended* StepVector() const;
  bool Indexed() const { return indexed_; }
  TEquationRecord* RowEquation(std::int32_t row) const;
  std::int32_t ColumnVariable(std::int32_t column) const;

  // Replaces v (by position, RangeFirst..RangeLast) by the solution of J x = v with the Derivative values
  // of the rows' nodes. The sparse LU takes it when it can; otherwise (and for every message: 19, 55, the
  // nearly-singular warning, the pivot magnitude) the reference elimination of SolveLinearBlock does.
  void SolveLinear(Extended* v);

  const TStopCriteria Stop;       // as they stood when the block started
  Extended StartResidual = 0;     // largest absolute residual at the start
  Extended LastPivot = 0;         // magnitude of the last pivot of the last factorisation
  bool RestartAvailable = true;
  TLinearCounters Linear;
  // A condition estimate of the inverse's 1-norm above this sends the solve to the reference elimination.
  static constexpr Extended InverseNormLimit = 1E8L;
  // Smaller blocks keep the reference elimination: it is cheap there, and a linear block's values carry
  // the rounding of its elimination order into the last printed digits.
  static constexpr std::int32_t SparseLUMinimumSize = 200;

 private:
  bool AnalysePattern();

  static inline TBlockSolve* current_ = nullptr;
  TBlockSolve* previous_;
  TModuleRecord& module_;
  std::int32_t block_, first_, last_;
  bool indexed_ = false;
  TWorkArray<TEquationRecord*> equations_;
  TWorkArray<std::int32_t> variables_;
  // The sparse LU: tried once per block; the node behind each entry of the pattern.
  bool patternTried_ = false, patternUsable_ = false, reanalysed_ = false;
  TSparseLU lu_;
  std::vector<TOccurrenceNode*> nodes_;
  std::vector<std::int32_t> start_, columns_;
  std::vector<Extended> values_, rhs_;
};

// The equation of a row and the variable of a column of unit m: through the block-solve object when it
// is that of m, else from the occurrence lists (the first node with one; nil and 0 when none).
TEquationRecord* RowEquationOf(const TModuleRecord& m, std::int32_t row);
std::int32_t ColumnVariableOf(const TModuleRecord& m, std::int32_t column);

// The linear solve of the block being solved (TBlockSolve::SolveLinear), or SolveLinearBlock outside one.
void SolveBlockJacobian(Extended* v);

// ErrorNumber, MessageHelpContext and MessageParams for a status, in one place.
void ReportNewtonStatus(TNewtonStatus status, const TBlockSolve& solve);

}  // namespace qor
