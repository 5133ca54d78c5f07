// The Integral function at run time: the integration slots of a program unit (at most six integration
// variables), token 251 with the running value of an integral, the per-step update of a term with its
// step-size control and Richardson extrapolation, and INTEGRALVALUE, which reads the Integral table.
#pragma once

#include <cstdint>

#include "core/extended.h"
#include "core/problem_model.h"
#include "solver/solve_context.h"

namespace qor {

// Installs token 251 and the INTEGRALVALUE source in the evaluator.
void InstallIntegralToken();

// Gives the integration variables of the unit's equation-based Integral terms their slots. Returns the
// number of such terms (0 after message 315) and sets the unit's IntegrationCount.
std::int32_t AssignIntegrationSlots(TModuleRecord& unit);
// The slot (1..IntegrationCount) of variable v in the unit, 0 when none.
std::int32_t FindIntegrationSlot(const TModuleRecord& unit, std::int32_t v);
// The value an Integral call of an equation of the unit has at the current point; a table-based one
// steps over the Parametric table from the row of firstRun, where the table run's range starts, up to the
// row of run, the table run being solved (an error outside table runs, run 0).
Extended IntegralValue(TModuleRecord* unit, TIntegralTerm& term, std::int32_t run, std::int32_t firstRun);
// Completes one step of a term of an equation of the unit (after each solved step of its slot).
void IntegrationStep(TModuleRecord* unit, TIntegralTerm& term);
// Completes one step of every equation-based term of slot k of the unit (after each solved step of the
// slot): the trapezoid of the step, and the step-size check that the slot's terms share. A check covers
// the interval again in two half steps; when the halves and the whole disagree by more than the step
// reduction error of any term, both halves are taken back and the interval is covered again with half
// the step. A step that cannot get smaller is kept with a warning that names the Integral.
// True when the step changed the running integrals beyond what the equations were solved with (a
// Richardson extrapolation at the end of a checked interval).
bool AdvanceSlotTerms(TModuleRecord& unit, std::int32_t k);
// Before the code of an equation runs: an Integral call of it whose limits are plain numbers or variables
// and differ from those of the integration under way over its variable is message 332 (true), which
// comes before any fault of the integrand at a point of that other integration.
bool IntegralLimitsDifferBeforeRun(const TModuleRecord& unit, TEquationRecord& eq);
// Clears the running state of a term before an integration.
void ResetIntegralTerm(TIntegralTerm& term);

// INTEGRALVALUE(t, variable): the value of main-program variable `variable` at t from the Integral table.
// Beyond the point the integration has reached it is message 610, except while the stepping of the
// context's solve runs: the equation then takes the variable's current value and is solved again at the
// end of the integration.
bool IntegralTableValue(const TSolveContext& context, Extended t, std::int32_t variable, Extended& value);

}  // namespace qor
