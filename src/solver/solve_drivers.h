// The entry points through which every calculation solves a compiled program unit: SolveProgramUnit
// (all blocks, with the progress dialog), the one-unknown pass SolveSingleEquations with its worker
// SolveOneUnknownEquation (a safeguarded secant iteration with random restarts), and the check after
// solving, CheckConstrainedEquations.
#pragma once

#include <cstdint>

#include "core/problem_model.h"
#include "solver/solve_context.h"

namespace qor {

struct TNewtonWork;

// Solves every block of the context's unit. The solve runs with a copy of the context given (that of a
// unit solved from inside another solve, or one Within the clock of the calculation it is part of);
// without one, or with one without a clock, it is a calculation of its own, with a clock started when it
// starts. The progress dialog it makes shows the clock of its calculation. Returns how the solve ended
// (its copy's Failure: the id, text and parameters of the failure or notice; none when it ended well); the
// program's error state holds the same for the code that still reads it there.
TDiagnostic SolveProgramUnit(const TSolveContext& context);
TDiagnostic SolveProgramUnit(TModuleRecord& unit);
// Solves, pass after pass, every equation of the context's unit that holds a single unknown; prepare
// runs SetValuesFromGuesses and BlockEquationSets first (their errors are dropped). The pass belongs to
// the calculation of the context's clock; without a context it is a calculation of its own. Returns how
// the pass ended, as SolveProgramUnit does.
TDiagnostic SolveSingleEquations(bool prepare, const TSolveContext& calculation);
// The pass as a calculation of its own in the mode given; without one in the plain mode of a person at
// the screen.
void SolveSingleEquations(TModuleRecord& unit, bool prepare, const TRunMode& mode);
void SolveSingleEquations(TModuleRecord& unit, bool prepare);
// The same pass as a calculation of its own, for an uncertainty propagation when uncertainty is set.
void SolveSingleEquations(TModuleRecord& unit, bool prepare, bool uncertainty, const TRunMode& mode);
// Solves equation e for its single unknown when it has one. solved is set when it was solved (the
// equation leaves the set, the variable the unknowns); blockCounter gives the equation the next negative
// block number; restart starts from a random multiple of the guess. The evaluations belong to the solve
// of the context, whose unit holds e; without one (the compiler's calls) the attempt is a solve of the
// unit given and a calculation of its own, part of an uncertainty propagation when uncertainty is set and
// of table run number run (0 for none).
void SolveOneUnknownEquation(TEquationRecord*& e, bool& solved, std::int32_t& blockCounter, bool restart,
                             TSolveContext& context);
void SolveOneUnknownEquation(TModuleRecord& unit, TEquationRecord*& e, bool& solved, std::int32_t& blockCounter,
                             bool restart, bool uncertainty, std::int32_t run, const TRunMode& mode);
// One of the equation's user-routine calls reads $COMMON variables.
bool CallsCommonRoutine(const TEquationRecord& e);
// The bookkeeping after a successful one-unknown solve of variable v of unit m by e with the residual r.
void MarkSolvedOneUnknown(TModuleRecord& m, TEquationRecord& e, std::int32_t v, Extended residual, bool& solved);
// Message 54 when an equation of the main program or of a public SUBPROGRAM stays above the residual
// tolerance. Silent: only ErrorNumber 54. Else the question is asked and ErrorNumber is 0 afterwards.
void CheckConstrainedEquations(bool silent);
// LargestResidual of the unit := the residual of largest magnitude of its equations.
void UpdateFinalResidual(TModuleRecord& m);

// What the solve drivers ask of the windows and of the subsystems built later. Every entry may stay nil:
// the step is then left out. (The windows the after-compile dispatcher opens are driver/solve_dispatch.h.)
struct TSolveHooks {
  // Integration stepping of a unit with Integral calls (nil: its blocks are solved as they stand); its
  // block solves run with the Newton work of the solve that calls it.
  void (*IntegrationStepper)(TNewtonWork& work) = nullptr;
  // Shows the Debug window for the unit: mode 0 the blocks of an unbalanced problem, 1 the information
  // on constrained variables (Yes to message 54).
  void (*ShowDebugWindow)(TModuleRecord* unit, int mode) = nullptr;
  // The Variable Information dialog for the failing block, when a Min/Max evaluation ends with 57 or 19
  // and the user asks for it.
  void (*ShowBlockVarInfo)() = nullptr;
};
TSolveHooks& SolveHooks();

}  // namespace qor
