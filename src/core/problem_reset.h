// Throwing the problem away: the full reset (New, Open, Exit, start), the discarding of what the compiler
// built, and the routines that free one kind of record each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/problem_model.h"

namespace qor {

// Empties the problem: the main program loses its variables and equations, routines and units go
// (library ones stay unless ResetIncludesLibraries), tables, plots, lookup files and the diagram are
// disposed of, windows are reset and unit settings and preferences go back to the stored defaults. The
// reset of a library load (loadingLibrary) keeps the tables and the plots.
void ResetProblem(bool loadingLibrary = false);
// Discards the compiled form (routines and equation lists of units not from a library, the property
// caches) so that the next Check or Solve compiles everything; variables keep their values and settings.
void ClearCompiledEquations();
// Keeps the comments placed in the Formatted Equations window (as PreviousComments) and empties the list.
void ResetCommentList();

// Frees one equation record with everything it owns; the handle takes the record's successor.
void DisposeEquation(std::unique_ptr<TEquationRecord>& handle);
// Frees the DUPLICATE information of an equation (the template record and the loops).
void DisposeDuplicateInfo(TEquationRecord& equation);
// Frees a chain of locals.
void DisposeLocalVariables(std::unique_ptr<TLocalVariable>& list);
// Copies every local whose display information the user set (KeptFlag) into SavedVariableInfo, with
// the routine's upper-case name in its UpperName.
void SaveLocalFormats(const TLocalVariable* first, const std::string& routineUpperName);
// Frees RoutineTable[n] with its statements and locals (keeping their display information).
void DisposeRoutine(std::int32_t n);
// Frees every routine not from a library (every routine with ResetIncludesLibraries) and packs the
// table; RoutineCount counts the routines that remain.
void DisposeRoutines();

// Frees the unit's variables and empties its hash.
void ClearVariableTable(TModuleRecord& module);
// Frees a unit record with everything it owns.
void FreeModuleRecord(std::unique_ptr<TModuleRecord>& module);
// Frees every unit after the main program not from a library (every unit with ResetIncludesLibraries),
// packs ModuleList and renumbers the units that remain.
void DisposeModules();

// The reset steps that reach the tables, the plots, the Diagram window and the lookup files.
void DisposeTables();
void ResetPlots();
void ResetDiagramWindow();
// Frees the lookup files without a keep mark; given a unit (not nil), also discards the statement text
// of every equation of that unit whose code holds a Lookup-family token (244 to 246).
void DisposeLookupFiles(TModuleRecord* discardLookupEquationsOf);

// Frees the whole problem model (units, routines, comment lists, kept local information), as at exit.
void ReleaseProblemModel();

}  // namespace qor
