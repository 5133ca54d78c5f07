// The state that one running solve shares between the evaluator, the token handlers and the Newton
// routines: how deeply routine bodies and unit solves are nested on the machine stack, whether an
// integration is being stepped, and the right side of the last "=" evaluated.
//
// Whoever starts a solve owns its context (SolveProgramUnit's Newton work, the one-unknown pass, the
// calculator line) and hands it down; nothing of it is program-wide. A unit solved from an equation of
// the solve gets a context of its own from ForNestedUnit: the nesting is carried on, while the flags and
// values of the enclosing solve stay as they are whatever the nested solve does.
#pragma once

#include <cstdint>

#include "core/extended.h"

namespace qor {

struct TSolveContext {
  // Bodies of user routines running at the same time, counted on through nested unit solves (each level
  // holds an evaluation's stacks on the machine stack).
  std::int32_t CallDepth = 0;
  // Unit solves this one is nested in (0 for a solve that no unit call encloses).
  std::int32_t UnitDepth = 0;
  // An integration is being stepped, by this solve or by one that encloses it: the blocks then leave
  // the progress dialog to the stepping.
  bool InIntegration = false;
  // This solve's own integration stepping runs: INTEGRALVALUE takes the value at the point reached for a
  // point the stepping has not reached yet.
  bool Stepping = false;
  // The right side of the last "=" evaluated: the value a routine statement or a calculator line
  // assigns, taken as it is instead of recovered from the residual, which would lose digits.
  Extended LastRightSide = 0;
  // In complex mode LastRightSide is the real part of that right side and this its imaginary part
  // (0 after a real "=").
  Extended LastRightSideImag = 0;

  // The context of a unit solved from an equation of this solve.
  TSolveContext ForNestedUnit() const {
    TSolveContext nested;
    nested.CallDepth = CallDepth;
    nested.UnitDepth = UnitDepth + 1;
    nested.InIntegration = InIntegration;
    return nested;
  }
};

}  // namespace qor
