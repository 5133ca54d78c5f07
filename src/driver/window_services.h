// The compile and solve services the windows call, so that the window folders reach the compiler and
// the solver only through the driver: the check compile of changed equations, the report of an error
// at its place in the Equations text, the unit check of one equation, the one-unknown pass, the Debug
// window hook of the solver and the engine's own Min/Max step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/run_mode.h"

namespace qor {

struct TEquationRecord;
struct TModuleRecord;

// The unit-check result of an equation whose units were not checked yet.
inline constexpr std::int16_t EquationUnitsNotChecked = -9;

// Compiles the Equations text without a solve when it changed since the last compile (update: the
// Formatted Equations and diagram inputs are brought up to date as well). A quick check (update false),
// and a full one with implicitCheck, only brings variable information up to date: an unbalanced MODULE or
// SUBPROGRAM is no error then (TCompileRequest::ImplicitCheck). The compile and the pass after it run in
// the mode given (the window's caller gives the program's).
void CheckEquationsIfChanged(const TRunMode& mode, bool update, bool implicitCheck = false);
// The same for the New Parametric Table command: a TableValue call of a table not made yet is no error.
void CheckEquationsForParametricTable(const TRunMode& mode);
// The full implicit check of the Diagram window's update of its inputs: the compile shows no compiling
// window.
void CheckEquationsForDiagramUpdate(const TRunMode& mode);
// Reports message id at the range start .. end of the Equations text, line 1-based.
void ReportEquationError(std::int32_t id, std::int32_t start, std::int32_t end, std::int32_t line);
// The unit check of one compiled equation (ErrorNumber and MessageText tell the result; the caller
// clears ErrorNumber first). routine: the RoutineTable index of its FUNCTION or PROCEDURE, 0 for none.
// Its variables are those of the unit of the last calculation.
void CheckUnitsOfEquation(TEquationRecord* equation, std::int32_t helpContext, std::int32_t routine,
                          bool insertCorrection);
// The same for an equation of the given unit (the unit whose variables its code names), whatever unit
// the engine is at.
void CheckUnitsOfEquation(TModuleRecord& unit, TEquationRecord* equation, std::int32_t helpContext,
                          bool insertCorrection);
// The line that sums up count potential unit problems.
std::string UnitProblemsSummaryText(std::int32_t count);
// The unit the last calculation was at when it ended: the one whose ProblemEquation names the equation
// it stopped at (the main program when none has ended, or when that unit is gone). Nil before any
// problem exists.
TModuleRecord* UnitOfLastCalculation();
// The one-unknown pass over the compiled equations of the given unit (prepare: the variables are set up
// first; uncertainty: the pass of an uncertainty propagation, which marks the variables that could be
// measured instead); the calculation is left at that unit, as after any pass.
void SolveOneUnknownPass(TModuleRecord& unit, bool prepare, bool uncertainty, const TRunMode& mode);
// Visits the units whose equations a compile checks: the main program and every SUBPROGRAM that is
// not a library unit.
void ForEachProblemUnit(const std::function<void(TModuleRecord&)>& visit);

}  // namespace qor
