// Equation libraries: problem files (usually .LIB) whose FUNCTION, PROCEDURE, MODULE and SUBPROGRAM
// blocks are kept as library routines. Loading one reads the file through the problem-file reader and
// compiles it without solving, so that its routines enter the routine table and its units the module
// list, marked as coming from the library; the user's own Equations text, selection and changed state
// are put back afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qor {

// Where a library routine or unit came from: the library file and its help file ("$" when none).
struct TLibraryOrigin {
  std::string LibraryFile;
  std::string HelpFile;
};
// By upper-cased name: the routines (FUNCTION, PROCEDURE) and the units (MODULE, SUBPROGRAM) that
// equation libraries brought.
inline std::map<std::string, TLibraryOrigin> LibraryRoutineOrigins;
inline std::map<std::string, TLibraryOrigin> LibraryUnitOrigins;

// Loads the equation library at path. A library that is loaded already (same path, letter case aside)
// is skipped with noReloadPrompt; otherwise the user is asked whether to load it again. Errors are left
// in ErrorNumber (100 with MessageText for a compile error inside the library).
void LoadEquationLibrary(const std::string& path, bool noReloadPrompt);
// True when a routine or unit of the library at path is loaded.
bool EquationLibraryLoaded(const std::string& path);
// True while an equation library is being loaded (its file read into the Equations window and its
// compile): the window's text changes then are not the user's edits.
bool EquationLibraryLoading();
// The help file of a library: its path with the extension .HLP, else .HTM, when such a file exists;
// empty when none.
std::string LibraryHelpFileOf(const std::string& path);
// The library files the routines and units of LibraryRoutineOrigins and LibraryUnitOrigins came from,
// each once, in the order of their names.
std::vector<std::string> LoadedEquationLibraryFiles();
// Makes LoadLibraryFile load equation libraries through LoadEquationLibrary.
void InstallEquationLibraryLoader();

}  // namespace qor
