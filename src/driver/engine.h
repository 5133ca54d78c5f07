// The one way in to the engine. StartEngine wires every service the engine needs (the platform
// stand-ins, the neighbouring windows' services, the warnings view), loads the program's tables and
// data files, makes the main program and connects the solver to the compiler. CompileAndSolve is
// "compile, then report or solve": it compiles the Equations text, reports a failure or hands the
// problem to the solver, and returns the outcome.
//
// The program, qor-solve, qor-core, the test fixtures, the fuzz targets and the benchmarks all start the
// engine here. A caller that needs only part of the engine (a unit test of one subsystem) turns the other
// parts off in the options.
#pragma once

#include <string>
#include <utility>

#include "compiler/compile_driver.h"

namespace qor {

namespace platform {
struct HeadlessState;
}
struct THeadlessNeighbours;
class THeadlessWarningsView;

struct TEngineOptions {
  // The program's data folder (ProgramFolder); empty leaves ProgramFolder as it is.
  std::string DataFolder;
  // The headless forms of the platform services, of the neighbouring windows and of the warnings view
  // (fresh ones). The windows library installs its own forms after StartEngine.
  bool HeadlessServices = true;
  bool HeadlessNeighbours = true;
  bool HeadlessWarnings = true;
  // The built-in function and substance tables (the function table is built once per process).
  bool FunctionTable = true;
  bool SubstanceTable = true;
  // Program initialisation: the separators and character sets from the locale (message 396 for a
  // separator other than "." and ","), the French check summary, and the defaults: QOR.DFT of the data
  // folder made current, then QOR_DFLT.DVI.
  bool Locale = true;
  bool Defaults = true;
  // The separators of the system locale (QLocale) in the headless services, in place of "." and ",".
  bool SystemLocale = false;
  // UNITS.TXT and the constants file of the data folder (the units are read once per process).
  bool Units = true;
  bool Constants = true;
  // A fresh main program record.
  bool MainProgram = true;
  // The solver's entries in the compiler's solver interface, the named constants of the evaluator and
  // the solver's random seed; the after-compile solve.
  bool Solver = true;
  // The start-up library scan: the JANAF procedure when its data file lies in the data folder, then the
  // libraries of the data folder's USERLIB (the routines of an earlier start are forgotten first).
  bool Libraries = true;

  // Only the headless platform services (and, when asked, the headless neighbours and warnings view):
  // the start of a test of one subsystem, which loads what it needs itself.
  // Everything with the given data folder, but no constants file (tests, tools and benchmarks that
  // solve problems with the shipped data).
  static TEngineOptions WithData(std::string folder) {
    TEngineOptions options;
    options.DataFolder = std::move(folder);
    options.Constants = false;
    return options;
  }
  static TEngineOptions HeadlessOnly(bool neighbours = false, bool warnings = false) {
    TEngineOptions options;
    options.HeadlessNeighbours = neighbours;
    options.HeadlessWarnings = warnings;
    options.FunctionTable = options.SubstanceTable = options.Units = options.Constants = false;
    options.MainProgram = options.Solver = options.Libraries = false;
    options.Locale = options.Defaults = false;
    return options;
  }
};

// The headless forms installed by StartEngine (nullptr for those not asked for).
struct TEngine {
  platform::HeadlessState* Headless = nullptr;
  THeadlessNeighbours* Neighbours = nullptr;
  THeadlessWarningsView* Warnings = nullptr;
  // QOR.DFT was missing: message 560 has been shown and the program ends.
  bool MustEnd = false;
};

TEngine StartEngine(const TEngineOptions& options = {});

// The program's data folder (the folder with the unit definitions): data/ in the current folder, else
// data/ beside the executable, else the installed share folder (../share/qorvant/data from the folder of
// the executable), else data/ in one of the folders above the executable (a build inside the source
// tree). None found: "data" (StartEngine then reports what is missing).
std::string FindDataFolder();

// Connects the solver to the compiler (part of StartEngine).
void InstallSolver();

// Compiles the text of the Equations window and, unless check is set, solves the problem. A check
// compiles only and ends with the check summary (a box, or in SilentMode the outcome's Summary; an
// unbalanced problem fails with 61 or 62). A failure is reported (message box and selection, or nothing
// in SilentMode) and comes back in the outcome.
TCompileOutcome CompileAndSolve(bool check);

}  // namespace qor
