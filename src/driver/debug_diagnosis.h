// Why a compiled problem does not solve, computed from its equations, blocks and variables: the count
// diagnosis of a problem whose numbers of equations and unknowns differ (the variables that occur only
// once, and the variables of the equations that a missing or surplus equation most likely concerns), the
// variables that sit at a limit and the equations left above the residual tolerance, and the list of
// equations and routine statements with a unit problem. The Debug window draws these lists; nothing here
// draws or changes the problem except the unit-check results it records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/problem_model.h"

namespace qor {

// A variable named by the count diagnosis: its index in the diagnosed unit, its display name, the source
// line through which it was listed and, in the missing-equation case, that equation's block.
struct TDiagnosedVariable {
  std::int32_t Index = 0;
  std::string Name;
  std::int32_t Line = 0;
  std::int32_t Block = 0;
};

struct TCountDiagnosis {
  const TModuleRecord* Unit = nullptr;
  // Equations missing (> 0) or surplus (< 0): unknowns less equations in the main program; variables
  // less input parameters less equations in a MODULE or SUBPROGRAM.
  std::int32_t Missing = 0;
  // Variables used by exactly one equation (a likely typing mistake), in sorted order.
  std::vector<TDiagnosedVariable> Once;
  // Variables of the equations that the block walk points at, in sorted order.
  std::vector<TDiagnosedVariable> Involved;
};

// The count diagnosis of a compiled unit whose blocks were decomposed. editorLineOfHeader gives the line
// of a MODULE or SUBPROGRAM header (its parameters count as used there); 0 leaves them out.
TCountDiagnosis DiagnoseEquationCount(const TModuleRecord& unit, std::int32_t headerLine = 0);

// The unit whose own counts made the compile stop (a MODULE or SUBPROGRAM), else the main program.
TModuleRecord* UnitWithCountMismatch();

// The program units that take part in the constrained and unit-check lists: the main program and each
// called SUBPROGRAM (in the unit-check list also not from a library and not $PRIVATE), in list order.
std::vector<TModuleRecord*> DebugUnits(bool unitCheck);

struct TConstrainedVariable {
  TModuleRecord* Unit = nullptr;
  std::int32_t Index = 0;
  std::string Name;    // display name (a MODULE number replaced by the unit's name)
  bool AtLower = false;  // else at (or beyond) its upper limit
};

struct TConstrainedEquation {
  TModuleRecord* Unit = nullptr;
  TEquationRecord* Equation = nullptr;
  std::string Text;  // unit name and ": " before it when the unit is not the main program
};

// Variables at a limit (lower >= value - 1E-99, or not upper > value + 1E-99), each unit's in sorted order.
std::vector<TConstrainedVariable> ConstrainedVariables();
// Equations whose relative residual exceeds the stop criterion.
std::vector<TConstrainedEquation> ConstrainedEquations();

// One entry of the unit-check list: a section heading ("Function f", "Module M", "Main Program") or an
// equation or routine statement with the whole text of its problem.
struct TUnitProblem {
  bool Heading = false;
  std::string Text;     // heading text, or the statement as shown
  std::string Message;  // the problem's text (no length limit)
  TModuleRecord* Unit = nullptr;
  std::int32_t Routine = 0;  // RoutineTable index of a routine statement, else 0
  TEquationRecord* Equation = nullptr;
};

// ---- Unit problems ----------------------------------------------------------------------------------
// One source for every view of unit problems: the Solution window's counts, the Residuals window's unit
// column, the Debug window's list (Check Units) and the check after a table run all read the results
// made here, over the same statements.

// Whether a SUBPROGRAM's equations take part: called in the problem, not from a library, not $PRIVATE.
bool UnitCheckedSubprogram(const TModuleRecord& unit);
// Whether a user routine's statements take part: called by the equations and not from a library.
bool UnitCheckedRoutine(const TRoutineRecord& routine);
// Whether a check result is a unit problem (results 0, below 0 and 354, a lookup table not found, are not).
bool IsUnitProblem(std::int32_t result);

// The unit-check result of one statement (routine: its RoutineTable index, 0 for an equation of unit):
// checked when its result is pending, or whenever again is set, and kept in its UnitCheckResult; 0 for a
// statement whose unit checking is off. The program's error state is left as it was; when again is set,
// MessageText holds the problem's text afterwards.
std::int32_t UnitCheckOf(TModuleRecord& unit, TEquationRecord& statement, std::int32_t routine, bool again = false);

// The statements a unit check covers, in the order they are listed: with routines (the preference "Show
// function/procedure/module values") the statements of each UnitCheckedRoutine, then the equations of
// each UnitCheckedSubprogram, then the main program's; without, the main program's equations other than
// those of expanded MODULE calls.
using TUnitCheckVisit = std::function<void(TModuleRecord& unit, std::int32_t routine, TEquationRecord& statement)>;
void ForEachUnitCheckedStatement(bool routines, const TUnitCheckVisit& visit);

// The number of unit problems among the statements of ForEachUnitCheckedStatement, of one SUBPROGRAM (0
// when it does not take part) and of one routine; pending results are made.
std::int32_t CountUnitProblems(bool routines);
std::int32_t CountUnitProblemsOf(TModuleRecord& unit);
std::int32_t CountUnitProblemsOfRoutine(std::int32_t routine);

// Checks every statement of ForEachUnitCheckedStatement again (routines while ShowRoutineValues is set)
// and lists those with a unit problem, under a heading for each routine and SUBPROGRAM (the main
// program's heading only after another's).
std::vector<TUnitProblem> ListUnitProblems();

// The statement text as the lists show it: leading "~" removed, MODULE numbers replaced by names and the
// stored condition markers of routine statements written as operators.
std::string StatementDisplayText(const std::string& stored);
// "@n\rest" parts of a text: n replaced by the name of ModuleList entry n (kept when out of range).
std::string ReplaceModuleNumbers(const std::string& text);
// The variable operands of an equation's code in code order, each once.
std::vector<std::int32_t> EquationVariables(const TEquationRecord& equation);

}  // namespace qor
