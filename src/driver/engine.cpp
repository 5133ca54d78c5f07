#include "driver/engine.h"

#include "driver/problem_records.h"
#include "core/file_dialogs.h"

#include <QLocale>

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "core/constants_list.h"
#include "compiler/directives.h"
#include "compiler/name_resolution.h"
#include "core/external_routines.h"
#include "core/function_table.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/program_start.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "core/solver_interface.h"
#include "core/standalone_info.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "compiler/compile_driver.h"
#include "compiler/compiling_window.h"
#include "driver/error_display.h"
#include "driver/equation_library.h"
#include "driver/include_services.h"
#include "driver/integral_table_setup.h"
#include "driver/solve_dispatch.h"
#include "driver/window_services.h"
#include "files/lookup_file_reader.h"
#include "files/lookup_open.h"
#include "files/defaults_file.h"
#include "files/distributable.h"
#include "files/startup_defaults.h"
#include "platform/headless.h"
#include "platform/services.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/integral_function.h"
#include "solver/integration_stepping.h"
#include "solver/minmax.h"
#include "core/progress_dialog.h"
#include "solver/solve_drivers.h"
#include "solver/solver_numerics.h"
#include "solver/table_tokens.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// The headless forms of the window entries: with no window there is nothing to show.
void NoWindow() {}
void NoDebugWindow(TModuleRecord* /*unit*/, int /*mode*/) {}

template <class T>
void FillEmpty(T& entry, T headless) {
  if (entry == nullptr) entry = headless;
}

// Puts the window entries no window has filled in their headless forms.
void FillWindowEntries() {
  TDispatchWindows& dispatch = DispatchWindows();
  FillEmpty(dispatch.ShowBlockVarInfo, &NoWindow);
  FillEmpty(dispatch.ShowWarningsWindow, &NoWindow);
  FillEmpty(dispatch.CloseFormattedWindow, &NoWindow);
  FillEmpty(dispatch.BringDebugWindowToFront, &NoWindow);
  TSolveHooks& solve = SolveHooks();
  FillEmpty(solve.ShowDebugWindow, &NoDebugWindow);
  FillEmpty(solve.ShowBlockVarInfo, &NoWindow);
}

// Puts the services the windows have in place; returns what they took the place of.
TWindowServices InstallWindows(const TWindowServices& windows) {
  TWindowServices replaced;
  // An entry that already holds the service stays as it is and reports nothing replaced: handing the
  // same services again never makes a service take its own place.
  const auto swap = [](auto& entry, auto service, auto& previous) {
    if (service == nullptr || entry == service) return;
    previous = entry;
    entry = service;
  };
  TNeighbours& neighbours = CurrentNeighbours();
  swap(neighbours.Shell, windows.Shell, replaced.Shell);
  swap(neighbours.Editor, windows.Editor, replaced.Editor);
  swap(SolveHooks().ShowDebugWindow, windows.ShowDebugWindow, replaced.ShowDebugWindow);
  swap(DispatchWindows().ShowWarningsWindow, windows.ShowWarningsWindow, replaced.ShowWarningsWindow);
  swap(DispatchWindows().RunMinMax, windows.RunMinMax, replaced.RunMinMax);
  if (windows.FileDialogs != nullptr && InstalledFileDialogs() != windows.FileDialogs) {
    replaced.FileDialogs = InstalledFileDialogs();
    InstallFileDialogs(windows.FileDialogs);
  }
  if (windows.Compiling != nullptr) Compiling().SetDisplay(windows.Compiling);
  if (windows.Warnings != nullptr) SetWarningsView(windows.Warnings);
  if (windows.Progress != nullptr) SetProgressDlgFactory(windows.Progress);
  return replaced;
}

// Takes installed services out again where they are still in place.
void ReleaseWindows(const TWindowServices& installed, const TWindowServices& replaced) {
  const auto restore = [](auto& entry, auto service, auto previous) {
    if (service != nullptr && previous != nullptr && entry == service) entry = previous;
  };
  TNeighbours& neighbours = CurrentNeighbours();
  restore(neighbours.Shell, installed.Shell, replaced.Shell);
  restore(neighbours.Editor, installed.Editor, replaced.Editor);
  restore(SolveHooks().ShowDebugWindow, installed.ShowDebugWindow, replaced.ShowDebugWindow);
  restore(DispatchWindows().ShowWarningsWindow, installed.ShowWarningsWindow, replaced.ShowWarningsWindow);
  restore(DispatchWindows().RunMinMax, installed.RunMinMax, replaced.RunMinMax);
  // the form taken out gives way to the one it replaced (the headless form when there was none)
  if (installed.FileDialogs != nullptr && InstalledFileDialogs() == installed.FileDialogs)
    InstallFileDialogs(replaced.FileDialogs);
  if (installed.Compiling != nullptr && &Compiling().Display() == installed.Compiling) Compiling().SetDisplay(nullptr);
  if (installed.Warnings != nullptr && &WarningsView() == installed.Warnings) SetWarningsView(nullptr);
  if (installed.Progress != nullptr) SetProgressDlgFactory(nullptr);
  FillWindowEntries();
}

}  // namespace

TEngine& Engine() {
  static TEngine engine;
  return engine;
}

TWindowAttachment TEngine::Attach(const TWindowServices& windows) {
  TAttachment attachment;
  attachment.Number = ++lastNumber_;
  attachment.Installed = windows;
  attachment.Replaced = InstallWindows(windows);
  attachments_.push_back(attachment);
  return attachment.Number;
}

void TEngine::Detach(TWindowAttachment attachment) {
  for (auto it = attachments_.begin(); it != attachments_.end(); ++it) {
    if (it->Number != attachment) continue;
    const TAttachment taken = *it;
    attachments_.erase(it);
    ReleaseWindows(taken.Installed, taken.Replaced);
    return;
  }
}

const TWindowServices& TEngine::Attached(TWindowAttachment attachment) const {
  static const TWindowServices none;
  for (const TAttachment& held : attachments_)
    if (held.Number == attachment) return held.Installed;
  return none;
}

namespace {

// The USERLIB folder beside a distributable program's own file, when the program's data folder is
// another folder (a data folder beside it, or an installed one): a distributable program loads what is
// delivered with it from there, as the notice of its builder says. Empty for an ordinary program and for
// a program whose data folder is its own folder (its USERLIB is that folder's already).
std::string DistributableUserLibrary() {
  if (DistributableProgramFile.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(DistributableProgramFile).parent_path();
  std::string userlib = FindFileNoCase(folder.string(), UserLibraryFolderName);
  if (userlib.empty()) userlib = (folder / UserLibraryFolderName).string();
  std::error_code ec;
  const std::string own = FindFileNoCase(ProgramFolder, UserLibraryFolderName);
  if (!own.empty() && std::filesystem::equivalent(own, userlib, ec)) return {};
  if (std::filesystem::equivalent(folder, ProgramFolder, ec)) return {};
  return userlib;
}

}  // namespace

void TEngine::LoadLibraries() {
  if (ProgramFolder.empty()) return;
  ReleaseExternalRoutines();
  // USERLIB of the data folder, then the user-library folder (line 2 of the folder list) when there is one;
  // a distributable program takes the USERLIB beside it in that place.
  const std::string beside = DistributableUserLibrary();
  ReadExternals(!beside.empty() ? beside : FolderList.size() > 1 ? FolderList[1] : std::string());
}

TScopedWindowServices::TScopedWindowServices(const TWindowServices& services)
    : attachment_(Engine().Attach(services)) {}

TScopedWindowServices::~TScopedWindowServices() { Engine().Detach(attachment_); }

TScopedTokenHandler::TScopedTokenHandler(std::int32_t token, THandler handler)
    : token_(token), previous_(GetTokenHandler(token)) {
  SetTokenHandler(token, handler);
}

TScopedTokenHandler::~TScopedTokenHandler() { SetTokenHandler(token_, previous_); }

void InstallSolver() {
  TSolverInterface& table = SolverInterface();
  table.SolveOneUnknownEquation = &SolveOneUnknownEquation;
  table.SolveSingleEquations = &SolveSingleEquations;
  table.BlockEquationSets = &BlockEquationSets;
  table.SetupIntegralTable = &SetupIntegralTable;
  DispatchWindows().RunMinMax = &RunMinMaxSearch;
  // The Arrays table is rebuilt after every solve; the windows, when there are any, show it.
  DispatchWindows().BuildArraysTable = &BuildArraysTable;
  // TABLENAME$ and the columns of the Parametric table, which set $COMMON variables in table runs.
  SetTableNameSource(&ParametricTableNameIndex);
  SetParametricColumnTest(&IsParametricColumnVariable);
  SetNamedConstantSource(&NamedConstantValue);
  InstallIntegration();
  SeedSolverRandom(0x5DEECE66Dull);
  SeedFunctionRandomFromClock();
}

TEngine& StartEngine(const TEngineOptions& options) {
  TEngine& engine = Engine();
  engine.Headless = nullptr;
  engine.Neighbours = nullptr;
  engine.Warnings = nullptr;
  engine.MustEnd = false;
  SetErrorDisplay(&DisplayEqnError);
  InstallTokenHandlers();
  FillWindowEntries();
  if (options.PlatformServices != nullptr) options.PlatformServices();
  if (options.HeadlessServices) engine.Headless = &platform::InstallHeadless();
  if (options.HeadlessNeighbours) engine.Neighbours = &InstallHeadlessNeighbours();
  if (options.HeadlessWarnings) engine.Warnings = &InstallHeadlessWarnings();
  InstallLookupFileReader();
  OpenLookupFileHook = &OpenLookupFile;
  InstallIncludeServices();
  InstallEquationLibraryLoader();
  if (!options.DataFolder.empty()) ProgramFolder = options.DataFolder;
  if (options.SystemLocale && engine.Headless != nullptr) {
    const QLocale locale = QLocale::system();
    const QString point = locale.decimalPoint();
    engine.Headless->decimalSeparator = point.size() == 1 && point[0].unicode() < 128 ? point[0].toLatin1() : '?';
    engine.Headless->listSeparator = engine.Headless->decimalSeparator == ',' ? ';' : ',';
  }
  if (options.Locale) {
    const platform::Services& services = platform::CurrentServices();
    InitializeSeparators(services.localeDecimalSeparator ? services.localeDecimalSeparator() : '.');
    DetectFrenchLocale();
  }
  if (options.FunctionTable && FunctionTable[1].UpperName.empty()) BuildFunctionTable();
  if (options.SubstanceTable) BuildSubstanceTable();
  if (options.MainProgram) CreateMainProgramRecord();
  if (options.Defaults) {
    if (!ReadDefaults(StartProgramFile)) {
      engine.MustEnd = true;
      return engine;
    }
    ReadDefaultVarInfo();
  }
  // A distributable program takes its units from its own file whatever was read before; a program that
  // read them from such a file earlier reads UNITS.TXT again.
  static bool unitsFromBlock = false;
  if (options.Units && (UnitList.Empty() || DistributableMode || unitsFromBlock)) {
    ReadUnitsFile();
    unitsFromBlock = DistributableMode;
  }
  if (options.Defaults && DistributableMode) {
    // The program may stand alone: without a data folder its own folder is the program folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(ProgramFolder, ec))
      ProgramFolder = std::filesystem::path(DistributableProgramFile).parent_path().string();
    // The substance table was made before the program knew it is a distributable one: its user property
    // files (.MHE, .IDG) are those of the USERLIB of the folder it now has, and of the one beside it.
    if (options.SubstanceTable) BuildSubstanceTable(DistributableUserLibrary());
    // The record's "Force US setting": the decimal point whatever the locale.
    if (DistributableInfo.ForceUS) InitializeSeparators('.');
  }
  if (options.Constants) LoadConstants();
  SetExternalFunctionFinder(&FindExternalFunction);
  if (options.Solver) InstallSolver();
  if (options.Libraries) engine.LoadLibraries();
  return engine;
}

namespace {

bool HasUnitsFile(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) && !FindUnitsFile(folder.string()).empty();
}

// The source checkout a build folder was configured from, as the CMakeCache.txt the configuration wrote
// there names it (CMAKE_HOME_DIRECTORY); empty when the folder holds no such file, or the file was made for
// another folder (CMAKE_CACHEFILE_DIR: a build folder copied or unpacked elsewhere).
std::filesystem::path CheckoutOfBuildFolder(const std::filesystem::path& buildFolder) {
  std::ifstream cache(buildFolder / "CMakeCache.txt");
  if (!cache) return {};
  std::string line;
  std::filesystem::path source;
  bool ownFolder = false;
  const auto valueOf = [&line](const char* key) -> std::optional<std::string> {
    const std::string prefix = std::string(key) + ":INTERNAL=";
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    std::string value = line.substr(prefix.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    return value;
  };
  std::error_code ec;
  while (std::getline(cache, line)) {
    if (const auto home = valueOf("CMAKE_HOME_DIRECTORY")) source = *home;
    if (const auto own = valueOf("CMAKE_CACHEFILE_DIR"))
      ownFolder = std::filesystem::equivalent(*own, buildFolder, ec);
  }
  return ownFolder && source.is_absolute() ? source : std::filesystem::path();
}

// Whether folder lies in (or is) base, both taken as the file system resolves them.
bool LiesIn(const std::filesystem::path& folder, const std::filesystem::path& base) {
  std::error_code ec;
  const std::filesystem::path a = std::filesystem::weakly_canonical(folder, ec);
  const std::filesystem::path b = std::filesystem::weakly_canonical(base, ec);
  if (a.empty() || b.empty()) return false;
  const std::filesystem::path relative = a.lexically_relative(b);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string FindDataFolderFrom(const std::string& programFolder, const std::string& buildFolder, bool distributable) {
  namespace fs = std::filesystem;
  const fs::path exeFolder(programFolder);
  // without the program's own folder there is no data folder (a name that is never a folder)
  if (exeFolder.empty()) return "/nonexistent/qorvant/data";
  if (HasUnitsFile(exeFolder / "data")) return (exeFolder / "data").string();
  if (const fs::path installed = exeFolder.parent_path() / "share" / "qorvant" / "data"; HasUnitsFile(installed))
    return installed.lexically_normal().string();
  // The checkout's data folder belongs to a program run where it was built: inside the build folder it was
  // compiled for, whose CMakeCache.txt (written there by the configuration) names that folder and the
  // checkout. A program copied anywhere else (installed, unpacked, received) and a distributable program
  // never look above their own folder.
  if (!distributable && !buildFolder.empty() && LiesIn(exeFolder, buildFolder)) {
    const fs::path checkout = CheckoutOfBuildFolder(buildFolder);
    if (!checkout.empty() && HasUnitsFile(checkout / "data")) return (checkout / "data").string();
  }
  // none found: the one beside the program (StartEngine then reports what is missing there)
  return (exeFolder / "data").string();
}

std::string FindDataFolder() {
  namespace fs = std::filesystem;
  // The folder the program merely runs in is never asked: a data folder there (as an archive unpacks)
  // would bring its own libraries to every start.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  TDistributableBlock block;
  const bool distributable = !exe.empty() && ReadDistributableBlock(exe.string(), block) != TDistributableState::Ordinary;
#ifdef QOR_BUILD_DIR
  const std::string buildFolder = QOR_BUILD_DIR;
#else
  const std::string buildFolder;
#endif
  return FindDataFolderFrom(exe.parent_path().string(), buildFolder, distributable);
}

void ApplyNoUnitCheckLines() {
  if (NoUnitCheckLines.empty()) return;
  const std::vector<std::int32_t> lines = std::move(NoUnitCheckLines);
  NoUnitCheckLines.clear();
  // Every number is applied on its own: one that matches no equation does not drop the others.
  for (const std::int32_t line : lines)
    ForEachProblemUnit([line](TModuleRecord& unit) {
      for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
        if (e->Line == line) e->CheckUnits = 0;
    });
}

TCompileOutcome CompileAndSolve(const TCompileRequest& request, const TSearchRunner& search) {
  const TCalculationRun calculation;
  TCompileOutcome outcome = CompileProgram(OpenProblemRecords, request);
  // The equations whose unit check the problem file switched off are known once the problem is
  // compiled: whatever program reads the file (the window, a macro, qor-solve) takes them so.
  ApplyNoUnitCheckLines();
  if (outcome.SolveDue) {
    const std::int32_t freedom = SolveCompiled(outcome.Requests, request.MinMaxSearch, request.Uncertainty, search, request.Mode);
    // A solve that let go of the compiled equations (the Debug offer declined) leaves them to be compiled
    // again by whatever shows them next.
    const bool compiledKept = EquationsChecked;
    MarkEquationsChecked();
    EquationsChecked = EquationsChecked && compiledKept;
    platform::Services& services = platform::CurrentServices();
    if (services.setCursor) services.setCursor(platform::CursorShape::Normal);
    TCompileOutcome solved = OutcomeOfErrorState(OpenProblemRecords, request, freedom);
    solved.Requests = std::move(outcome.Requests);
    outcome = std::move(solved);
  }
  // The results a solve command leaves are a search's only when its search ended with a solution.
  if (request.SolveCommand) OpenProblemSolution.MinMaxResult = request.MinMaxSearch && SolutionCurrent;
  return outcome;
}

TCompileOutcome CompileAndSolve(bool showCheckResult, bool solveCommand, const TRunMode& mode) {
  TCompileRequest request;
  request.Mode = mode;
  request.ShowCheckResult = showCheckResult;
  request.SolveCommand = solveCommand;
  return CompileAndSolve(request);
}

TCompileOutcome CompileAndSolve(bool check, const TRunMode& mode) {
  // A check is the Check command: it ends with the check summary.
  TCompileRequest request;
  request.Mode = mode;
  request.CheckOnly = check;
  request.ShowCheckResult = check;
  request.SolveCommand = !check;
  return CompileAndSolve(request);
}

TCompileOutcome CompileAndSearch(const TSearchRunner& search, const TRunMode& mode) {
  TCompileRequest request;
  request.Mode = mode;
  request.SolveCommand = true;
  request.MinMaxSearch = true;
  return CompileAndSolve(request, search);
}

}  // namespace qor
