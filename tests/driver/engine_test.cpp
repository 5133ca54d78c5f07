#include "driver/engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compiling_window.h"
#include "compiler/directives.h"
#include "compiler/include_files.h"
#include "core/neighbours.h"
#include "core/postfix_code.h"
#include "core/solver_interface.h"
#include "core/warnings.h"
#include "driver/solve_dispatch.h"
#include "solver/evaluator.h"
#include "core/progress_dialog.h"
#include "solver/solve_drivers.h"

namespace qor {
namespace {

template <class T>
std::uintptr_t Address(T* entry) {
  return reinterpret_cast<std::uintptr_t>(entry);
}

// Every entry of the engine's hook tables that StartEngine fills, by name, as it stands now.
struct TEntry {
  std::string Name;
  std::uintptr_t Value;
  bool operator==(const TEntry&) const = default;
};

// Empties every table entry StartEngine fills, so that only the start being tested can fill them.
void EmptyEngineEntries() {
  for (std::int32_t token = FirstFunctionToken; token <= LastFunctionToken; ++token) SetTokenHandler(token, nullptr);
  DispatchWindows() = TDispatchWindows{};
  SolveHooks() = TSolveHooks{};
  IncludeServices() = TIncludeServices{};
  SolverInterface() = TSolverInterface{};
  OpenLookupFileHook = nullptr;
}

std::vector<TEntry> EngineEntries(bool withSolver) {
  std::vector<TEntry> entries;
  for (std::int32_t token = FirstFunctionToken; token <= LastFunctionToken; ++token) {
    // no function is compiled to 218 (a run that meets it stops with a syntax error)
    if (IsDispatchedToken(token) && token != 218)
      entries.push_back({"token " + std::to_string(token), Address(GetTokenHandler(token))});
  }
  const TDispatchWindows& dispatch = DispatchWindows();
  entries.push_back({"ShowBlockVarInfo", Address(dispatch.ShowBlockVarInfo)});
  entries.push_back({"ShowWarningsWindow", Address(dispatch.ShowWarningsWindow)});
  entries.push_back({"CloseFormattedWindow", Address(dispatch.CloseFormattedWindow)});
  entries.push_back({"BringDebugWindowToFront", Address(dispatch.BringDebugWindowToFront)});
  const TSolveHooks& solve = SolveHooks();
  entries.push_back({"ShowDebugWindow", Address(solve.ShowDebugWindow)});
  entries.push_back({"solver ShowBlockVarInfo", Address(solve.ShowBlockVarInfo)});
  entries.push_back({"LoadExternalRoutine", Address(IncludeServices().LoadExternalRoutine)});
  entries.push_back({"ReadVarInfoFile", Address(IncludeServices().ReadVarInfoFile)});
  entries.push_back({"OpenLookupFile", Address(OpenLookupFileHook)});
  const TNeighbours& neighbours = CurrentNeighbours();
  entries.push_back({"Tables", Address(neighbours.Tables)});
  entries.push_back({"Settings", Address(neighbours.Settings)});
  entries.push_back({"Shell", Address(neighbours.Shell)});
  entries.push_back({"Editor", Address(neighbours.Editor)});
  entries.push_back({"Results", Address(neighbours.Results)});
  entries.push_back({"Plots", Address(neighbours.Plots)});
  entries.push_back({"Diagram", Address(neighbours.Diagram)});
  if (withSolver) {
    entries.push_back({"RunMinMax", Address(dispatch.RunMinMax)});
    entries.push_back({"BuildArraysTable", Address(dispatch.BuildArraysTable)});
    entries.push_back({"IntegrationStepper", Address(solve.IntegrationStepper)});
  }
  return entries;
}

TEST(StartEngine, FillsEveryEntryTheEngineCallsAndStartingAgainInstallsNothingTwice) {
  struct TCase {
    const char* Name;
    TEngineOptions Options;
    bool Solver;
  };
  const TCase cases[] = {
      {"everything", TEngineOptions::WithData(QOR_SOURCE_DATA_DIR), true},
      {"headless only", TEngineOptions::HeadlessOnly(), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EmptyEngineEntries();
    StartEngine(c.Options);
    const std::vector<TEntry> first = EngineEntries(c.Solver);
    for (const TEntry& entry : first) EXPECT_NE(entry.Value, 0u) << entry.Name << " is empty";
    if (c.Solver) {
      // the compiler reaches the solver, not the stand-ins that do nothing
      const TSolverInterface& table = SolverInterface();
      EXPECT_NE(table.SolveOneUnknownEquation, &solver_defaults::SolveOneUnknownEquation);
      EXPECT_NE(table.SolveSingleEquations, &solver_defaults::SolveSingleEquations);
      EXPECT_NE(table.BlockEquationSets, &solver_defaults::BlockEquationSets);
      EXPECT_NE(table.SetupIntegralTable, &solver_defaults::SetupIntegralTable);
      EXPECT_NE(table.AssignIntegrationSlots, &solver_defaults::AssignIntegrationSlots);
    }
    // A second start puts the same services in the same entries; the headless neighbours are fresh ones.
    StartEngine(c.Options);
    std::vector<TEntry> second = EngineEntries(c.Solver);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      const std::string& name = first[i].Name;
      const bool neighbour = name == "Tables" || name == "Settings" || name == "Shell" || name == "Editor" ||
                             name == "Results" || name == "Plots" || name == "Diagram";
      if (!neighbour) {
        EXPECT_EQ(second[i], first[i]) << name;
      }
    }
  }
}

// Stand-ins for the services of a window.
struct TFakeWindow {
  std::vector<std::string> Log;
  THeadlessShell Shell{Log};
  THeadlessEditor Editor{Log};
  TCompilingDisplay Compiling;
  THeadlessWarningsView Warnings;
  static inline int DebugCalls = 0;
  static inline int ProgressMade = 0;
  static void ShowDebug(TModuleRecord* /*unit*/, int /*mode*/) { ++DebugCalls; }
  static void ShowWarnings() {}
  static bool RunMinMax(TCalculationClock& /*clock*/, const TRunMode& /*mode*/) { return true; }
  static std::unique_ptr<TProgressDlg> MakeProgress() {
    ++ProgressMade;
    return std::make_unique<TProgressDlg>();
  }
  TWindowServices Services() {
    TWindowServices services;
    services.Shell = &Shell;
    services.Editor = &Editor;
    services.Compiling = &Compiling;
    services.Warnings = &Warnings;
    services.Progress = &MakeProgress;
    services.ShowDebugWindow = &ShowDebug;
    services.ShowWarningsWindow = &ShowWarnings;
    services.RunMinMax = &RunMinMax;
    return services;
  }
};

bool Holds(const TWindowServices& services) {
  return CurrentNeighbours().Shell == services.Shell && CurrentNeighbours().Editor == services.Editor &&
         &Compiling().Display() == services.Compiling && &WarningsView() == services.Warnings &&
         SolveHooks().ShowDebugWindow == services.ShowDebugWindow &&
         DispatchWindows().ShowWarningsWindow == services.ShowWarningsWindow &&
         DispatchWindows().RunMinMax == services.RunMinMax;
}

TEST(StartEngine, WindowServicesAttachToTheEngineAndComeOutWhenTheWindowCloses) {
  TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
  const std::vector<TEntry> entries = EngineEntries(true);
  TFakeWindow outer, inner;
  const TWindowServices outerServices = outer.Services(), innerServices = inner.Services();
  {
    const TWindowAttachment started = engine.Attach(outerServices);
    EXPECT_TRUE(Holds(outerServices));
    EXPECT_EQ(engine.Attached(started).Shell, outerServices.Shell);
    EXPECT_NE(CreateProgressDlg(), nullptr);
    ReleaseProgressDlg();
    EXPECT_EQ(TFakeWindow::ProgressMade, 1);
    // the same services again: nothing takes its own place, so taking them out again leaves them
    const TWindowAttachment again = engine.Attach(outerServices);
    EXPECT_TRUE(Holds(outerServices));
    engine.Detach(again);
    EXPECT_EQ(CurrentNeighbours().Shell, outerServices.Shell);
    EXPECT_EQ(SolveHooks().ShowDebugWindow, outerServices.ShowDebugWindow);
    EXPECT_EQ(DispatchWindows().RunMinMax, outerServices.RunMinMax);
    // an attachment detached already, and none, change nothing
    engine.Detach(again);
    engine.Detach(0);
    EXPECT_EQ(engine.Attached(again).Shell, nullptr);
    {
      // a second window over the first, taken out in turn
      const TScopedWindowServices second(innerServices);
      EXPECT_TRUE(Holds(innerServices));
    }
    EXPECT_EQ(CurrentNeighbours().Shell, outerServices.Shell);
    EXPECT_EQ(CurrentNeighbours().Editor, outerServices.Editor);
    EXPECT_EQ(SolveHooks().ShowDebugWindow, outerServices.ShowDebugWindow);
    EXPECT_EQ(DispatchWindows().RunMinMax, outerServices.RunMinMax);
    // starting again keeps the window attached and hands back the same engine
    EXPECT_EQ(&StartEngine(TEngineOptions::HeadlessOnly()), &engine);
    EXPECT_EQ(engine.Attached(started).Editor, outerServices.Editor);
    engine.Detach(started);
  }
  // the engine's own services are back, and none of the window's
  EXPECT_EQ(EngineEntries(true), entries);
  EXPECT_NE(&Compiling().Display(), outerServices.Compiling);
  EXPECT_NE(&WarningsView(), outerServices.Warnings);
  CreateProgressDlg();
  ReleaseProgressDlg();
  EXPECT_EQ(TFakeWindow::ProgressMade, 1);
}

int g_platformInstalls = 0;
void CountPlatformInstall() { ++g_platformInstalls; }

TEST(StartEngine, InstallsTheWindowedPlatformServicesItIsGiven) {
  TEngineOptions options = TEngineOptions::HeadlessOnly();
  options.PlatformServices = &CountPlatformInstall;
  options.HeadlessServices = false;
  const TEngine& engine = StartEngine(options);
  EXPECT_EQ(g_platformInstalls, 1);
  EXPECT_EQ(engine.Headless, nullptr);
  StartEngine(TEngineOptions::HeadlessOnly());
}

TEST(ScopedTokenHandler, StandsInForOneTokenAndPutsTheHandlerBack) {
  StartEngine(TEngineOptions::HeadlessOnly());
  const TTokenHandler installed = GetTokenHandler(TokenUserFunction);
  ASSERT_NE(installed, nullptr);
  {
    const TScopedTokenHandler swap(TokenUserFunction, nullptr);
    EXPECT_EQ(GetTokenHandler(TokenUserFunction), nullptr);
  }
  EXPECT_EQ(GetTokenHandler(TokenUserFunction), installed);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

namespace fs = std::filesystem;

// The data folder a program finds without --data, for programs placed in several layouts: a copied or
// distributable program never takes a data folder (and its USERLIB) from a folder above its own; only a
// program inside the build folder it was compiled for, whose CMakeCache.txt names that folder and the
// checkout, takes the checkout's.
TEST(DataFolder, OnlyAProgramInItsOwnBuildFolderTakesTheCheckoutsData) {
  const fs::path root = fs::temp_directory_path() / ("qor_data_layouts_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const auto dataFolder = [](const fs::path& folder) {
    fs::create_directories(folder / "USERLIB");
    std::ofstream(folder / "UNITS.TXT") << "units\n";
  };
  const auto cache = [](const fs::path& build, const fs::path& cacheDir, const fs::path& source) {
    fs::create_directories(build);
    std::ofstream(build / "CMakeCache.txt") << "# CMake cache\nCMAKE_CACHEFILE_DIR:INTERNAL=" << cacheDir.string()
                                            << "\nCMAKE_HOME_DIRECTORY:INTERNAL=" << source.string() << "\n";
  };
  // a checkout with its build folder
  const fs::path checkout = root / "checkout";
  dataFolder(checkout / "data");
  const fs::path build = checkout / "build" / "release";
  cache(build, build, checkout);
  fs::create_directories(build / "tools");
  // a received folder: its data beside a copied program one, two and six levels below
  dataFolder(root / "recv" / "data");
  for (const char* below : {"app", "a/b", "a/b/c/d/e/f"}) fs::create_directories(root / "recv" / below);
  // a build folder copied elsewhere with its cache, which names where it was made
  cache(root / "copied" / "build", build, checkout);
  // a received folder that looks like a build folder of its own
  cache(root / "recv" / "fake", root / "recv" / "fake", root / "recv");
  // an installed program with its share folder
  dataFolder(root / "prefix" / "share" / "qorvant" / "data");
  fs::create_directories(root / "prefix" / "bin");

  struct Case {
    fs::path program;
    fs::path builtIn;
    bool distributable;
    fs::path expected;
  };
  const Case cases[] = {
      {build, build, false, checkout / "data"},
      {build / "tools", build, false, checkout / "data"},
      {build, build, true, build / "data"},
      {root / "recv" / "app", build, false, root / "recv" / "app" / "data"},
      {root / "recv" / "a/b", build, false, root / "recv" / "a/b" / "data"},
      {root / "recv" / "a/b/c/d/e/f", build, false, root / "recv" / "a/b/c/d/e/f" / "data"},
      {root / "recv" / "app", {}, false, root / "recv" / "app" / "data"},
      {root / "copied" / "build", root / "copied" / "build", false, root / "copied" / "build" / "data"},
      {root / "recv" / "fake", build, false, root / "recv" / "fake" / "data"},
      {root / "prefix" / "bin", build, false, root / "prefix" / "share" / "qorvant" / "data"},
      {root / "recv", build, false, root / "recv" / "data"},  // its own data folder beside it
  };
  for (const Case& c : cases) {
    const std::string found = FindDataFolderFrom(c.program.string(), c.builtIn.string(), c.distributable);
    EXPECT_EQ(fs::path(found).lexically_normal(), c.expected.lexically_normal()) << c.program;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace qor
