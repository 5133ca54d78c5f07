// Why a compiled problem does not solve, computed from its equations, blocks and variables: the count
// diagnosis of a problem whose numbers of equations and unknowns differ (the variables that occur only
// once, and the variables of the equations that a missing or surplus equation most likely concerns), the
// variables that sit at a limit and the equations left above the residual tolerance, and the list of
// equations and routine statements with a unit problem. The Debug window draws these lists; nothing here
// draws or changes the problem except the unit-check results it records.
#pragma once

#include <cstdint>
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

// Checks every equation and statement that takes part and lists those with a unit problem (results 0 and
// 354 are not listed). Routines and SUBPROGRAMs are examined while ShowRoutineValues is set.
std::vector<TUnitProblem> ListUnitProblems();

// The statement text as the lists show it: leading "~" removed, MODULE numbers replaced by names and the
// stored condition markers of routine statements written as operators.
std::string StatementDisplayText(const std::string& stored);
// "@n\rest" parts of a text: n replaced by the name of ModuleList entry n (kept when out of range).
std::string ReplaceModuleNumbers(const std::string& text);
// The variable operands of an equation's code in code order, each once.
std::vector<std::int32_t> EquationVariables(const TEquationRecord& equation);

}  // namespace qor
