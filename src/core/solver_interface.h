// The calls the compiler makes into the solver, as a small table of functions. Every entry starts as a
// function that does nothing, so that the compiler works (compiles, checks, reports) without a solver;
// StartEngine (driver/engine.h) fills the entries with the solver's routines at start-up.
#pragma once

#include <cstdint>

#include "core/problem_model.h"
#include "core/run_mode.h"

namespace qor {

struct TCompileState;

namespace solver_defaults {
inline void SolveOneUnknownEquation(TModuleRecord& /*unit*/, TEquationRecord*& /*equation*/, bool& solved,
                                    std::int32_t& /*blockCounter*/, bool /*restart*/, bool /*uncertainty*/,
                                    std::int32_t /*run*/, const TRunMode& /*mode*/) {
  solved = false;
}
inline void SolveSingleEquations(TModuleRecord& /*unit*/, bool /*prepare*/, const TRunMode& /*mode*/) {}
inline void BlockEquationSets() {}
inline void SetupIntegralTable(TCompileState& /*state*/) {}
inline void AssignIntegrationSlots(TModuleRecord& /*unit*/) {}
}  // namespace solver_defaults

struct TSolverInterface {
  // The one-unknown solve of one equation of the unit: the equation (by reference, normally the
  // one just compiled), the solved flag (set when the equation was solved), the block counter (the
  // equation gets the next negative block number), the restart flag, whether the compile is for an
  // uncertainty propagation, the Parametric table run the compile checks the equations for (0 for none) and
  // the mode of the compile.
  // The compiler calls it for each new equation of the main program that may be solved by itself, and
  // clears any error it leaves.
  void (*SolveOneUnknownEquation)(TModuleRecord& unit, TEquationRecord*& equation, bool& solved,
                                  std::int32_t& blockCounter, bool restart, bool uncertainty,
                                  std::int32_t run, const TRunMode& mode) = &solver_defaults::SolveOneUnknownEquation;
  // The one-unknown pass over the unit (CheckIfNeeded); prepare runs the preparation first. The pass runs
  // in the mode of the compile that asks for it.
  void (*SolveSingleEquations)(TModuleRecord& unit, bool prepare, const TRunMode& mode) = &solver_defaults::SolveSingleEquations;
  // The block decomposition of every unit (for the Debug window of an unbalanced module).
  void (*BlockEquationSets)() = &solver_defaults::BlockEquationSets;
  // Builds the Integral table's columns from $INTEGRALTABLE before a Solve (sets ErrorNumber on failure).
  void (*SetupIntegralTable)(TCompileState& state) = &solver_defaults::SetupIntegralTable;
  // Gives the integration variables of the unit's Integral calls their slots (before the check summary).
  void (*AssignIntegrationSlots)(TModuleRecord& unit) = &solver_defaults::AssignIntegrationSlots;
};

// The table in use.
inline TSolverInterface& SolverInterface() {
  static TSolverInterface table;
  return table;
}

// Puts every entry back to its do-nothing default.
inline void ResetSolverInterface() { SolverInterface() = TSolverInterface{}; }

}  // namespace qor
