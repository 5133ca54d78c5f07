// The Newton block solver: the blocks of CurrentModule are solved one after the other by Newton's
// method with the numerical Jacobian of solver_numerics.h (solved through block_solve.h), with clamping to the limits, step damping,
// random restarts after a singular Jacobian, the stop criteria, and the removal of the warnings of
// iterations that did not converge.
#pragma once

#include <cstdint>

#include "core/extended.h"

namespace qor {

// Working data of one solve, owned by the caller (SolveProgramUnit) and shared with the routines here.
struct TNewtonWork {
  // Indexed by position (0..UnknownCount): the block's residuals, then the Newton step, then the change
  // actually applied. When nil, SolveBlockRange and SolveBlockNewton take one for their own run.
  Extended* StepVector = nullptr;
  Extended ValueBefore = 0;     // value of the variable being updated, before its update
  bool ClampedNow = false;      // a limit stopped the last update
  std::int32_t DampingPasses = 0;
  std::int32_t BlockSizeSum = 0;
  bool IntegrationActive = false;
};
inline TNewtonWork NewtonWork;

// Solves the blocks first..last of CurrentModule (-1 and 32766 for all of them), in block order; stops
// at the first error or cancel.
void SolveBlockRange(std::int32_t first, std::int32_t last);
// Solves one block; RangeFirst, RangeLast and RangeSize already describe it. Errors: 57, 50, 51, 322 and
// those of the numerics and the evaluator.
void SolveBlockNewton(std::int32_t block);
// Evaluates every row equation of the range; LargestResidual gets the relative residual of largest
// magnitude; with store the residuals go into the step vector.
void EvaluateBlockResiduals(bool store);
// Applies the limits to variable v's new value and records the change applied at position i.
void ClampAndTrackChange(std::int32_t i, std::int32_t v);
// After an update: evaluates, and pulls the variables back while the largest residual grew.
void DampStep();
// Up to 8 random restarts after a singular Jacobian (message 19).
void SingularRestart();
// Message 322 for a row without an equation or a column without a variable.
void ReportNoEquation();

// Elapsed whole seconds since CalculationStartTime.
std::int64_t ElapsedSeconds();

}  // namespace qor
