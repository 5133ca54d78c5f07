/*
 * Stores function pointers in one shared table and resets the solver's random sequence.
 */
#include "solver/solver_install.h"

#include "compiler/constants_list.h"
#include "compiler/solver_interface.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/solve_dispatch.h"
#include "solver/solve_drivers.h"
#include "solver/solver_numerics.h"

namespace qor {

void InstallSolver() {
  TSolverInterface& table = SolverInterface();
  // The field's type selects which overload's address is taken.
  table.SolveOneUnknownEquation = &SolveOneUnknownEquation;
  table.SolveSingleEquations = &SolveSingleEquations;
  table.BlockEquationSets = &BlockEquationSets;
  table.SolveCompiled = &SolveCompiled;
  SetNamedConstantSource(&NamedConstantValue);
  // The fixed seed makes UniformRandom repeat its sequence from here; FunctionRandom's state is
  // untouched.
  SeedSolverRandom(0x5DEECE66Dull);
}

}  // namespace qor
