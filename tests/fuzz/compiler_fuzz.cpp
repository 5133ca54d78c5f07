// Fuzz target: the equation compiler. The input (at most 4 KB) is the Equations text; it is compiled
// as Check, without solving, in an engine started without windows.

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/constants_list.h"
#include "core/solver_interface.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

// Runs one input through a process-wide engine whose state outlives the call. The first call
// starts the engine with its data folder and keeps the editor's owner; every accepted input then
// restarts it headless, resets the problem, solver interface and error globals, and creates a main
// program record before the text is set and compiled.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  // Static, so the data folder is given once per process and later inputs reuse this pointer.
  static qor::THeadlessNeighbours* neighbours = [] {
    qor::TEngineOptions options;
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    options.HeadlessWarnings = options.MainProgram = options.Solver = false;
    return qor::StartEngine(options).Neighbours;
  }();
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly(false, true));
  qor::ReleaseProblemModel();
  qor::ResetSolverInterface();
  qor::StringValues = {"??"};
  qor::ErrorNumber = 0;
  qor::MessageParams = {};
  qor::MessageText.clear();
  qor::AbortRequested = false;
  qor::CreateMainProgramRecord();

  // The explicit size keeps zero bytes inside the text, since the input has no terminator.
  neighbours->Editor.SetText(std::string(reinterpret_cast<const char*>(data), size));
  qor::test_support::SetProgramSilent(true);
  qor::TCompileRequest check;
  check.Mode = qor::commands::ProgramRunMode();
  check.CheckOnly = true;
  qor::CompileProgram(qor::OpenProblemRecords, check);

  qor::ReleaseProblemModel();
  qor::ErrorNumber = 0;
  return 0;
}
