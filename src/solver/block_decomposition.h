// Block decomposition: the occurrence structure of a program unit (one TOccurrenceNode per equation row
// and unknown column), the matching of equations to unknowns, the split into blocks in solving order,
// and the small services every solve uses first (values from guesses, clamping to limits, the display
// name of a module variable). The structure lives in each unit's RowHeads/ColumnHeads; the nodes
// are released with FreeOccurrenceLists (core/problem_model.h).
//
// Neither the matching nor the block search recurses: both keep their own explicit stacks, so a chain
// of 10000 equations needs no deeper call stack than a single one.
#pragma once

#include <cstdint>
#include <string>

#include "core/problem_model.h"

namespace qor {

// More unknowns than this in the current unit: message 26.
inline constexpr std::int32_t MaxSolverUnknowns = 10000;

// Structural analysis of every program unit that has the block arrays (the main program): occurrence
// lists, matching, blocks, block numbers of the equations and variables, permuted and pruned lists.
// Errors are shown (message box) and left in ErrorNumber.
void BlockEquationSets();
// The work of BlockEquationSets for one unit.
void BlockEquationSet(TModuleRecord& m);
// A finished solve of the main program releases the lists of every unit. A unit solved again on its own
// afterwards (a SUBPROGRAM called from an expression evaluated after the solve) first gets its lists
// back: BlockEquationSet for the unit when it has unknowns and none of its rows holds a node.
// Nothing is done while the lists stand.
void RestoreReleasedOccurrenceLists(TModuleRecord& m);

// Value := Guess of variable n of the unit (limits and guess first taken from their variables);
// a guess outside the limits sets message 52 (help context 35) with the name and the three values.
void SetValueFromGuess(TModuleRecord& unit, std::int32_t n);
// SetValueFromGuess for the unknowns of every program unit; stops at the first error.
void SetValuesFromGuesses();
// Value of variable n of the unit put exactly on its limits when outside them.
void ClampVariableValue(TModuleRecord& m, std::int32_t n);
// The display text of a variable name: "@m\call.name" becomes "name in module Title"; other names are
// returned unchanged.
std::string ModuleLocalName(const std::string& name);

// ---- Services on the occurrence structure of a unit ----------------------------------------------
// A new node at the head of its row and column lists; nullptr (ErrorNumber 75) when memory runs out.
TOccurrenceNode* AddOccurrence(TModuleRecord& module, std::int32_t row, std::int32_t column,
                               std::int32_t varIndex, TEquationRecord* equation);
// Moves the row (column) heads of the current range by a permutation p given from new position to old
// position (p[k] for k in RangeFirst..RangeLast) and renumbers the nodes. False after message 75.
bool PermuteRows(TModuleRecord& module, const std::int16_t* p);
bool PermuteColumns(TModuleRecord& module, const std::int16_t* p);
// Rebuilds the column lists of the current range from its rows and puts both kinds of list in
// ascending order (rows by column, columns by row).
void SortOccurrenceLists(TModuleRecord& module);
// Number of nodes in the row (column) list at a position.
std::int32_t RowLength(const TModuleRecord& module, std::int32_t row);

}  // namespace qor
