// The qor-solve command line as a request and its run: compiles an Equations text from a file and, when a
// solver is installed (and --check is not given), solves it. For tests, benchmarks and scripting. The run
// goes through the commands the menus and macro lines run (Open, Solve, Check, Min/Max, Uncertainty
// Propagation, Solve Table, Save), silent; failures come back as their diagnostics and are printed from
// them.
//
//   qor-solve [--check] [--dump=code|vars] [--data DIR] [--save OUT] [--library LIB]... [--table TABLE [--table-out OUT]]
//             [--solution OUT | --solution-append OUT]
//             [SEARCH | UNCERTAINTY] FILE
//   SEARCH:      --min=OBJ | --max=OBJ, --vary=NAME:LOWER:UPPER[:GUESS] (once per independent variable,
//                1 to 10), [--method=1|2] [--tolerance=T] [--calls=N]
//   UNCERTAINTY: --uncertainty=VAR, --measured=NAME:U[:rel] (U a number or a variable's name; rel: U is
//                a fraction of the value)
//
// FILE is a problem file when its extension is .QOR, .LIB or .XPT (its equations, variables, settings
// and tables are read, then its equations solved); any other file is read as the Equations text
// (Windows-1252, LF or CR LF line ends). --save OUT writes the problem after the run to OUT in the form
// its extension chooses (.QOR full problem file, .XPT text export, other: plain text). The engine starts without
// windows with the program's data folder (DIR, else FindDataFolder: data/ beside the executable, the installed
// share folder or, inside its build folder, the checkout's; never the current folder's). Without the window's editor, problem files beyond
// its character limit are read. Output: one line NAME = VALUE per main-program variable in the Solution window's
// order (17 significant digits; a string variable's text in single quotes); --dump=code prints each
// equation's code words instead, --dump=vars the variable table. With --check nothing is solved: the
// check summary is printed ("summary: TEXT") and only the values known without solving. An error prints
// "error N: TEXT" (or "error N (line L): TEXT" when the error has a line) on standard error and ends
// with status 1 (a failing block is followed by one line "  block N: EQUATION" per equation of the block); warnings go to standard error as "warning: TEXT".
// External routines: the libraries of the data folder's USERLIB are loaded at the start, and each
// --library LIB (a .dlf, .dlp, .fdl or .dll file) after them; one that cannot be loaded is an error.
// A search prints after the variables "objective: OBJ = VALUE" and "evaluations: N" (and a warning when
// the call limit ended it); an uncertainty propagation "uncertainty: VAR = VALUE +/- U" and one line
// "derivative: NAME = D" per measured variable.
// After a solve the equations are checked for consistent units (while the Preferences ask for it) and
// each potential problem goes to standard error as "unit problem (line N): TEXT", then "units: " and the
// count of problems.
// --solution OUT writes the solution text file after a solve ("NAME=VALUE [UNITS]" lines and an empty
// line; hidden variables included, as in any silent run, and array variables too, since there is no Arrays
// window to show them), --solution-append OUT adds it to an existing
// file; a failure to write is an error.
// Files the problem's text writes ($EXPORT, $SAVELOOKUP): a relative name is taken in the folder of FILE;
// a target outside that folder (an absolute name, or one with "..") is refused with an error unless
// --allow-write=DIR names a folder that holds it (the option may be repeated) or --allow-writes-anywhere
// is given.
// --time-limit=SECONDS replaces the time limit of the Stop Criteria (of the defaults file, or of the
// problem file) for this run: a calculation still running then ends with message 50.
// --table TABLE solves the equations over a Parametric table instead (Solve Table over every run): TABLE
// holds a line of column names (variables of the equations), then one line per run, fields separated by
// TAB (by commas when the name ends in .csv); a number is an input of its run, an empty field is
// calculated. The solved table is written in the same form (numbers as " 1.50000E+0003") to the
// --table-out file, else to standard output. The table is made before the equations are compiled, so that
// they may read it; --save and --solution are written after the runs.
// --help prints the options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_requests.h"

namespace qor::commands {

// What one qor-solve command line asks for.
struct TSolveCliRequest {
  std::string File;
  bool Check = false;
  std::string Dump;  // "code", "vars" or empty
  std::string DataFolder;
  std::string SaveFile;
  std::string SolutionFile;
  bool SolutionAppend = false;
  std::vector<std::string> Libraries;
  // The folders of the outside fluid-property library (empty: those the window program keeps).
  std::vector<std::string> FluidLibraryFolders;
  std::string TableFile;
  std::string TableOut;
  std::int32_t TimeLimit = -1;  // the Stop Criteria's time limit for this run (-1: the stored one)
  std::vector<std::string> AllowedWriteFolders;
  bool AllowWritesAnywhere = false;
  // A search when its objective is named, a propagation when its calculated variable is.
  TMinMaxRequest Search;
  TUncertaintyRequest Uncertainty;
};

// Reads the arguments (argv[1] on) into the request. nullopt when the run goes on; else the status the
// program ends with after --help (0, the text printed) or a wrong command line (2, the usage printed).
std::optional<int> ParseSolveArguments(int argc, const char* const* argv, TSolveCliRequest& request);

// Runs the request: starts the engine, reads the file, solves (or checks, searches, propagates, runs the
// table) and prints the outcome as described above. The status the program ends with (0 or 1).
int RunSolveCli(const TSolveCliRequest& request);

// The column names of the first line of a --table text (TAB-separated; commas, or the argument separator,
// when fileName holds ".CSV"), blanks around each trimmed.
std::vector<std::string> TableColumnNames(const std::string& text, const std::string& fileName);

}  // namespace qor::commands
