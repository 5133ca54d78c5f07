// External routines: functions and procedures that users compile into shared libraries (the calling
// conventions are in include/qor_external.h). The loader registers each routine in a record of
// ExternalFunctions or ExternalProcedures; compiled code finds a record again by its Sequence number, the
// compiler by its name. Libraries come from the USERLIB folder of the program (and its direct
// subfolders) as chosen by USERLIB/LibraryManager.txt, or are loaded one file at a time by the caller
// (never from a path that equation text names).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/routine_host.h"
#include "platform/shared_library.h"
#include "qor_external.h"

namespace qor {

// One external function.
struct TExternalFunction {
  std::string HelpFile;     // empty when none
  std::string Folder;       // the folder current during each call
  std::string LibraryPath;  // folder and file name of the library
  std::shared_ptr<platform::TSharedLibrary> Module;  // shared by the routines of one file
  std::string Name;         // as the equations use it (30 characters)
  QorFunction Entry = nullptr;  // set only for calls inside the program (BindInProgram)
  std::int32_t Sequence = 0;  // 1-based number in load order
  // Calls that reached the routine.
  std::int64_t CallCount = 0;
};

// One external procedure.
struct TExternalProcedure {
  std::string HelpFile;
  std::string Folder;
  std::string LibraryPath;
  std::shared_ptr<platform::TSharedLibrary> Module;
  std::string Name;
  // The entry points, set only for calls inside the program (BindInProgram).
  QorListProcedure Entry = nullptr;            // list convention
  QorArrayProcedure FortranEntry = nullptr;    // array convention
  bool FortranConvention = false;
  std::int32_t InputCount = 0, OutputCount = 0;
  std::int32_t Sequence = 0;
  // The last executed call: its inputs, outputs and text argument (-1 none yet). An array-convention
  // procedure keeps QOR_MAX_ARRAY_VALUES entries of each, +infinity until a call has run.
  // A procedure built into the program (JANAF in the list convention, VEZUREZ6 in the array
  // convention): called directly, without a library.
  bool BuiltIn = false;
  std::vector<double> CachedInputs;
  std::vector<double> CachedOutputs;
  bool CacheValid = false;
  std::int32_t CachedStringIndex = -1;
  // Calls that reached the routine (not those answered from the cache).
  std::int64_t CallCount = 0;
};

inline constexpr std::size_t ExternalNameLength = 30;

inline std::vector<std::unique_ptr<TExternalFunction>> ExternalFunctions;
inline std::vector<std::unique_ptr<TExternalProcedure>> ExternalProcedures;
inline std::int32_t ExternalFunctionCount = 0;
inline std::int32_t ExternalProcedureCount = 0;
// Upper-cased file names of the multi-routine libraries that registered a routine.
inline std::vector<std::string> ExternalLibraryFileList;
// One entry per equation library that brought more than one routine or unit: its path, followed by
// character 1 and its help file when it has one.
inline std::vector<std::string> LibraryFileList;
// LibraryManager.txt governs the start-up scan.
inline bool LibraryManagerInUse = false;
inline constexpr const char* LibraryManagerFileName = "LibraryManager.txt";
inline constexpr const char* UserLibraryFolderName = "USERLIB";

// Where routines run. Each library's routines run in a process of their own (qor-routine-host, one per
// library file, started at the first call and again after a crash or a hang; the outside fluid-property
// library of VEZUREZ6 in one started for each request), so that a routine that crashes or never returns is
// reported and the program goes on. True runs them inside the program, where
// such a routine ends it: an engine option for benchmarks and tests that compare the two, not offered to
// users.
inline bool ExternalRoutinesInProcess = false;
// While set, no routine of a user's library (nor the outside fluid-property library) runs: a call fails
// with an error that shows no text (the program's own JANAF procedure still runs). The checks that
// follow the opening of a problem file run so, so that opening a file never waits for a routine.
inline bool UserRoutinesHeld = false;
class TUserRoutinesHold {
 public:
  TUserRoutinesHold() : saved_(UserRoutinesHeld) { UserRoutinesHeld = true; }
  ~TUserRoutinesHold() { UserRoutinesHeld = saved_; }
  TUserRoutinesHold(const TUserRoutinesHold&) = delete;
  TUserRoutinesHold& operator=(const TUserRoutinesHold&) = delete;

 private:
  bool saved_;
};
// The host executable; empty: qor-routine-host next to the running program.
inline std::string RoutineHostProgram;
// The host process of a library file (as the records name it; folder: the canonical folder current while
// its routines run, which the host loads the file from), made at first use.
platform::TRoutineHost& RoutineHostFor(const std::string& libraryPath, const std::string& folder);

// The record of that number (nil when none).
TExternalFunction* ExternalFunctionBySequence(std::int32_t sequence);
TExternalProcedure* ExternalProcedureBySequence(std::int32_t sequence);
// The number of the routine of that upper-case name (0 when none).
std::int32_t FindExternalFunction(const std::string& upperName);
std::int32_t FindExternalProcedure(const std::string& upperName);

// Registers one routine. For a single-routine file dllFileName and routineName are empty and module nil;
// the file is then loaded from the folder (message 368 when it cannot be). Messages 407 and 408 for a
// missing entry point. False when nothing was registered (also for a name already registered).
// The library file is looked at in a process of its own unless routines run inside the program (then
// it is loaded here and the records get their entry points at once).
class TLibraryFile;
bool AddExternalFunction(const std::string& folder, const std::string& fileName, const std::string& dllFileName,
                         std::shared_ptr<TLibraryFile> module, const std::string& routineName);
bool AddExternalProcedure(const std::string& folder, const std::string& fileName, const std::string& dllFileName,
                          std::shared_ptr<TLibraryFile> module, bool cConvention, const std::string& routineName);
// Gives a record its entry point in the program (loading its library here when needed), for calls made
// inside the program. False when the library or the entry cannot be found.
bool BindInProgram(TExternalFunction& record);
bool BindInProgram(TExternalProcedure& record);
// Registers a procedure that the program carries itself: JANAF (list convention, its data file JANAF.DLP
// lies in the folder) or VEZUREZ6 (array convention, the outside fluid-property library, whose folders are
// the user's FluidLibraryFolders; folder is empty). False when one of that name is registered already.
bool AddBuiltInProcedure(const std::string& folder, const std::string& name);
inline constexpr const char* JanafProcedureName = "JANAF";
inline constexpr const char* FluidLibraryProcedureName = "VEZUREZ6";

// Loads a multi-routine library and registers the routines its name lists announce (nothing when it
// cannot be loaded: message 368, also when loading it crashes or never ends).
void LoadExternalDll(const std::string& folder, const std::string& fileName);
// Loads one library file by its extension (.dlf, .dlp, .fdl, .dll; an equation library through the
// equation-library loader). An equation library that is loaded already is loaded again only when the
// user agrees to the reload question; with noReloadPrompt it is skipped without a question. Errors in
// ErrorNumber.
void LoadLibraryFile(const std::string& path, bool noReloadPrompt = true);
// The loader of equation libraries (.lib), installed by the part of the program that compiles them.
using TEquationLibraryLoader = void (*)(const std::string& path, bool noReloadPrompt);
void SetEquationLibraryLoader(TEquationLibraryLoader loader);
// Scans one folder and its direct subfolders (not those whose names begin with "."); each failure shows
// its own message box and the scan goes on. False when the folder cannot be entered or the Ctrl key is
// held (nothing is loaded then).
bool LoadLibraryFolder(const std::string& folder);
// The start-up scan: USERLIB of ProgramFolder with LibraryManager.txt, then the user-library folder. The
// VEZUREZ6 procedure is registered first, then the JANAF procedure when its data file lies in
// ProgramFolder; a user library's routine of either name is not registered.
void ReadExternals(const std::string& userLibraryFolder = {});
// The routines registered from the single-routine file at path (.dlf, .dlp or .fdl; letter case aside):
// whether any is loaded, and unloading them (their records go, the library is released with the last
// record that holds it, and the file's host process ends). True when a record was removed.
bool ExternalRoutineFileLoaded(const std::string& path);
bool UnloadExternalRoutineFile(const std::string& path);
// Unloads every library, ends every host process and forgets every record.
void ReleaseExternalRoutines();

// The text of a routine's message buffer: at most QOR_TEXT_SIZE - 1 characters, up to the first zero,
// whatever the routine wrote past it.
std::string BoundedText(const char* buffer);

}  // namespace qor
