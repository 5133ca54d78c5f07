// The Newton block solver: the blocks of a unit are solved one after the other by Newton's
// method with the numerical Jacobian of solver_numerics.h (solved through block_solve.h), with clamping to the limits, step damping,
// random restarts after a singular Jacobian, the stop criteria, and the removal of the warnings of
// iterations that did not converge.
#pragma once

#include <cstdint>

#include "core/extended.h"
#include "solver/block_solve.h"

namespace qor {

// Solves the blocks first..last of the unit of the work's context (-1 and 32766 for all of them), in
// block order; stops at the first error or cancel. The work is that of the run (SolveProgramUnit's) and
// carries the solve context its evaluations run with; when its step vector is nil, the call takes a step vector of its
// own for its run. Without work (the overloads below), the call is a run of the unit given that no solve
// encloses, with work, context and calculation clock of its own. The time limit is measured on the context's clock.
void SolveBlockRange(TNewtonWork& work, std::int32_t first, std::int32_t last);
void SolveBlockRange(TModuleRecord& unit, std::int32_t first, std::int32_t last);
// Solves one block; RangeFirst, RangeLast and RangeSize already describe it. Errors: 57, 50, 51, 322 and
// those of the numerics and the evaluator.
void SolveBlockNewton(TNewtonWork& work, std::int32_t block);
void SolveBlockNewton(TModuleRecord& unit, std::int32_t block);
// Evaluates every row equation of the block's range; LargestResidual gets the relative residual of
// largest magnitude; with store the residuals go into the step vector.
void EvaluateBlockResiduals(TBlockSolve& solve, bool store);
// Applies the limits to variable v's new value and records the change applied at position i.
void ClampAndTrackChange(TBlockSolve& solve, std::int32_t i, std::int32_t v);
void ClampAndTrackChange(TBlockSolve& solve, std::int32_t i, TVariableInfo& v);
// After an update: evaluates, and pulls the variables back while the largest residual grew.
void DampStep(TBlockSolve& solve);
// Up to 8 random restarts after a singular Jacobian (message 19).
void SingularRestart(TBlockSolve& solve);
// Message 322 for a row without an equation or a column without a variable of the unit.
void ReportNoEquation(TModuleRecord& m);

}  // namespace qor
