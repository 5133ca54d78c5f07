// The one way in to the engine. StartEngine wires every service the engine needs (the platform
// stand-ins, the neighbouring windows' services, the warnings view), loads the program's tables and
// data files, makes the main program and connects the solver to the compiler, and returns the engine
// object that owns what was installed; the windows attach their services to it. CompileAndSolve is
// "compile, then report or solve": it compiles the Equations text, reports a failure or hands the
// problem to the solver, and returns the outcome.
//
// The program, qor-solve, qor-core, the test fixtures, the fuzz targets and the benchmarks all start the
// engine here. A caller that needs only part of the engine (a unit test of one subsystem) turns the other
// parts off in the options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/calculation_clock.h"
#include "core/compile_outcome.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/text_helpers.h"
#include "driver/solve_dispatch.h"

namespace qor {

namespace platform {
struct HeadlessState;
}
struct THeadlessNeighbours;
class THeadlessWarningsView;
class TShellService;
class TEquationEditor;
class TCompilingDisplay;
class TWarningsView;
class TProgressDlg;
class TFileDialogService;
struct TModuleRecord;
struct TEvaluation;

// The services of the program's windows that the engine calls. The main window attaches the ones it has
// to the engine object (TEngine::Attach); an empty entry leaves that service as it is. None is owned: each
// must stay alive until the attachment is detached again.
struct TWindowServices {
  // The main frame and the Equations editor among the neighbouring windows.
  TShellService* Shell = nullptr;
  TEquationEditor* Editor = nullptr;
  // The Compiling window, the Warnings view and the maker of the progress dialog of a calculation.
  TCompilingDisplay* Compiling = nullptr;
  TWarningsView* Warnings = nullptr;
  std::unique_ptr<TProgressDlg> (*Progress)() = nullptr;
  // The Debug window the solver offers, the Warnings window the after-compile steps open, and the
  // Min/Max dialog that runs a Min/Max search.
  void (*ShowDebugWindow)(TModuleRecord* unit, int mode) = nullptr;
  void (*ShowWarningsWindow)() = nullptr;
  bool (*RunMinMax)(TCalculationClock& clock, const TRunMode& mode) = nullptr;
  // The file dialogs the engine opens while it compiles or saves ($OPENLOOKUP, $SAVELOOKUP, a missing
  // $INCLUDE file); without a form the headless one answers Cancel.
  TFileDialogService* FileDialogs = nullptr;
};

struct TEngineOptions {
  // The program's data folder (ProgramFolder); empty leaves ProgramFolder as it is.
  std::string DataFolder;
  // The headless forms of the platform services, of the neighbouring windows and of the warnings view
  // (fresh ones). The windows library hands its own forms over in PlatformServices and Windows.
  bool HeadlessServices = true;
  bool HeadlessNeighbours = true;
  bool HeadlessWarnings = true;
  // The built-in function and substance tables (the function table is built once per process).
  bool FunctionTable = true;
  bool SubstanceTable = true;
  // Program initialisation: the separators and character sets from the locale (message 396 for a
  // separator other than "." and ","), the French check summary, and the defaults: the user's QOR.DFT, else
  // the data folder's, made current, then QOR_DFLT.DVI.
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
  // The windowed forms of the platform services (installed in place of the headless ones, which
  // HeadlessServices then leaves out).
  void (*PlatformServices)() = nullptr;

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

// The number of a window's attachment to the engine; 0 is none.
using TWindowAttachment = int;

// The engine of the process: what its last start installed, and the window services attached to it.
class TEngine {
 public:
  TEngine() = default;
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // The headless forms the last start installed (nullptr for those not asked for).
  platform::HeadlessState* Headless = nullptr;
  THeadlessNeighbours* Neighbours = nullptr;
  THeadlessWarningsView* Warnings = nullptr;
  // QOR.DFT was missing: message 560 has been shown and the program ends.
  bool MustEnd = false;

  // Puts a window's services in place of the ones the engine calls now and keeps what they replaced.
  // Services already in place stay as they are (nothing takes its own place). The attachment lasts until
  // Detach.
  TWindowAttachment Attach(const TWindowServices& windows);
  // Takes an attachment's services out again (its window closes): each entry that still holds the
  // attached service gets back the one it replaced (one that replaced nothing stays); the Compiling
  // window, the Warnings view and the progress dialog go back to the headless forms. 0 or an attachment
  // already detached changes nothing.
  void Detach(TWindowAttachment attachment);
  // The window services an attachment holds (empty entries for none).
  const TWindowServices& Attached(TWindowAttachment attachment) const;

  // The libraries of the data folder's USERLIB, then of the user-library folder (line 2 of the folder
  // list); the routines loaded before are forgotten first.
  void LoadLibraries();

 private:
  struct TAttachment {
    TWindowAttachment Number = 0;
    TWindowServices Installed;
    TWindowServices Replaced;
  };
  std::vector<TAttachment> attachments_;
  TWindowAttachment lastNumber_ = 0;
};

// The engine object of the process (started or not).
TEngine& Engine();

// Starting again wires the same services once more in place of the earlier ones; nothing is installed
// twice. The engine's own services always go in; every entry the engine calls is filled (an entry no
// window has filled gets the headless form, which shows nothing). The windows attached stay attached.
TEngine& StartEngine(const TEngineOptions& options = {});

// Attaches window services to the engine for its lifetime and detaches them after (tests and benchmarks
// that stand in for one window service for a moment).
class TScopedWindowServices {
 public:
  explicit TScopedWindowServices(const TWindowServices& services);
  ~TScopedWindowServices();
  TScopedWindowServices(const TScopedWindowServices&) = delete;
  TScopedWindowServices& operator=(const TScopedWindowServices&) = delete;

 private:
  TWindowAttachment attachment_;
};

// Puts a stand-in into one entry of a hook table for its lifetime and the entry's earlier value back
// after (tests that take a service away for a moment).
template <class T>
class TScopedHook {
 public:
  TScopedHook(T& entry, T standIn) : entry_(entry), previous_(std::exchange(entry, standIn)) {}
  ~TScopedHook() { entry_ = previous_; }
  TScopedHook(const TScopedHook&) = delete;
  TScopedHook& operator=(const TScopedHook&) = delete;

 private:
  T& entry_;
  T previous_;
};

// Puts a stand-in handler for one function token in place for its lifetime and the earlier handler back
// after (tests and benchmarks that count or fail the calls of one token).
class TScopedTokenHandler {
 public:
  using THandler = void (*)(TEvaluation& run, std::int32_t token);
  TScopedTokenHandler(std::int32_t token, THandler handler);
  ~TScopedTokenHandler();
  TScopedTokenHandler(const TScopedTokenHandler&) = delete;
  TScopedTokenHandler& operator=(const TScopedTokenHandler&) = delete;

 private:
  std::int32_t token_;
  THandler previous_;
};

// The program's data folder (the folder with the unit definitions) when no --data names one: data/
// beside the executable, else the installed share folder (../share/qorvant/data from the folder of the
// executable), else, for a program run inside the build folder it was compiled for (that folder holds the
// CMakeCache.txt the configuration wrote, naming the folder itself and the source checkout), the
// checkout's data/. An installed, copied or distributable program reads no folder above its own, and the
// current folder is never one of them. None found: data/ beside the executable (StartEngine then reports
// what is missing).
std::string FindDataFolder();
// The same for a program in programFolder built in buildFolder (empty: none), distributable or not.
std::string FindDataFolderFrom(const std::string& programFolder, const std::string& buildFolder, bool distributable);

// Connects the solver to the compiler (part of StartEngine).
void InstallSolver();

// Compiles the Equations text (CompileProgram with the same flags) and, when the compile leaves a problem
// to solve (not a check, no library loading, no error, a main program with variables), runs the
// after-compile solve (SolveCompiled); the outcome is that of the whole run. The compiler itself never
// solves: every command that solves comes through here.
// Clears the unit check of the equations on the lines a problem file listed as unchecked
// (NoUnitCheckLines, which it empties). CompileAndSolve does so after each whole compile.
void ApplyNoUnitCheckLines();
TCompileOutcome CompileAndSolve(bool showCheckResult, bool solveCommand, const TRunMode& mode);
// The same with everything the request asks of the compile; with MinMaxSearch the after-compile solve
// runs the Min/Max search (search, or DispatchWindows().RunMinMax when it is empty). A solve command notes in the problem's solution
// records (core/solution_records.h) whether the results it leaves are those of a search: only a search
// that ended with a solution (SolutionCurrent) leaves them so.
TCompileOutcome CompileAndSolve(const TCompileRequest& request, const TSearchRunner& search = {});
// Compiles the text of the Equations window and, unless check is set, solves the problem. A check
// compiles only and ends with the check summary (a box, or in a silent mode the outcome's Summary; an
// unbalanced problem fails with 61 or 62). A failure is reported (message box and selection, or nothing
// in a silent mode) and comes back in the outcome. The run is in the mode given.
TCompileOutcome CompileAndSolve(bool check, const TRunMode& mode);
// The Min/Max command's run: the Equations text compiled (not as a check) and the search of the
// after-compile solve (search, or the window's when it is empty), in the mode given.
TCompileOutcome CompileAndSearch(const TSearchRunner& search, const TRunMode& mode);

}  // namespace qor
