/*
 * Passes requests from the windows on to the compiler and the solver, adding the shared state they
 * need. The check functions differ only in the flags of the TCompileRequest they fill, and all end
 * in CheckIfNeeded on OpenProblemRecords. SolveOneUnknownPass records its unit there, and a later
 * unit check without a unit of its own finds it again through UnitOfLastCalculation.
 */
#include "driver/window_services.h"

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/problem_model.h"
#include "compiler/unit_check.h"
#include "solver/minmax.h"
#include "solver/solve_drivers.h"

namespace qor {

// The windows see only the constant of the header, so a change of either value must stop the
// build.
static_assert(EquationUnitsNotChecked == UnitCheckNotDone);

void CheckEquationsIfChanged(const TRunMode& mode, bool update, bool implicitCheck) {
  TCompileRequest request;
  request.ImplicitCheck = implicitCheck;
  request.Mode = mode;
  CheckIfNeeded(OpenProblemRecords, update, request);
}

void CheckEquationsForParametricTable(const TRunMode& mode) {
  TCompileRequest request;
  request.Mode = mode;
  request.CreatingParametricTable = true;
  CheckIfNeeded(OpenProblemRecords, false, request);
}

void CheckEquationsForDiagramUpdate(const TRunMode& mode) {
  TCompileRequest request;
  request.Mode = mode;
  request.ImplicitCheck = true;
  request.DiagramUpdateActive = true;
  CheckIfNeeded(OpenProblemRecords, true, request);
}

void ReportEquationError(std::int32_t id, std::int32_t start, std::int32_t end, std::int32_t line) {
  ReportEqnError(OpenProblemRecords, id, start, end, line);
}

void CheckUnitsOfEquation(TEquationRecord* equation, std::int32_t helpContext, std::int32_t routine,
                          bool insertCorrection) {
  CheckEquationUnits(UnitOfLastCalculation(), equation, helpContext, routine, insertCorrection);
}

void CheckUnitsOfEquation(TModuleRecord& unit, TEquationRecord* equation, std::int32_t helpContext,
                          bool insertCorrection) {
  // Routine 0 means the equation belongs to no FUNCTION or PROCEDURE.
  CheckEquationUnits(&unit, equation, helpContext, 0, insertCorrection);
}

// The remembered pointer is only compared with the addresses in ModuleList, never followed, since
// its unit may be gone.
TModuleRecord* UnitOfLastCalculation() {
  // A unit freed since (a reset of the problem) is no longer one: the main program stands for it.
  if (TModuleRecord* stopped = OpenProblemRecords.LastCalculationUnit)
    for (const auto& unit : ModuleList)
      if (unit.get() == stopped) return stopped;
  return MainModule;
}

std::string UnitProblemsSummaryText(std::int32_t count) { return UnitProblemSummary(count); }

void SolveOneUnknownPass(TModuleRecord& unit, bool prepare, bool uncertainty, const TRunMode& mode) {
  // Set before the pass, so the unit is known even when the pass stops at an error.
  OpenProblemRecords.LastCalculationUnit = &unit;
  SolveSingleEquations(unit, prepare, uncertainty, mode);
}

void ForEachProblemUnit(const std::function<void(TModuleRecord&)>& visit) {
  for (const auto& unit : ModuleList) {
    // Empty entries are skipped before anything is read from them.
    if (!unit || unit->FromLibrary != 0) continue;
    if (!unit->IsMainProgram() && unit->IsSubprogram == 0) continue;
    visit(*unit);
  }
}

}  // namespace qor
