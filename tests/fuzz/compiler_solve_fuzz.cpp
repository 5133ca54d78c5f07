// Fuzz target: the equation compiler followed by the solver. The input (at most 4 KB) is the Equations
// text; it is compiled and solved as Solve does, in an engine started without windows. Each input gets a
// bounded time: the clock is real, the stop criteria allow 1 s and 100 iterations per block, and after
// 2 s an Esc key is queued, which cancels whatever is still running (message 58).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/settings.h"
#include "core/solver_interface.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/services.h"
#include "../program_mode_for_tests.h"

namespace {

constexpr std::int64_t CancelAfterMilliseconds = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static qor::THeadlessNeighbours* neighbours = [] {
    qor::TEngineOptions options;
    options.DataFolder = QOR_SOURCE_DATA_DIR;
    options.MainProgram = false;
    return qor::StartEngine(options).Neighbours;
  }();
  qor::ReleaseProblemModel();
  qor::ResetSolverInterface();
  qor::TEngineOptions options = qor::TEngineOptions::HeadlessOnly(false, true);
  options.Solver = true;
  qor::StartEngine(options);
  qor::StringValues = {"??"};
  qor::ErrorNumber = 0;
  qor::MessageParams = {};
  qor::MessageText.clear();
  qor::AbortRequested = false;
  qor::StopCriteria = qor::TStopCriteria{};
  qor::StopCriteria.MaxIterations = 100;
  qor::StopCriteria.MaxElapsedTime = 1;
  qor::CreateMainProgramRecord();

  // A real clock for this input, and Esc once its time is up.
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  qor::platform::Services& services = qor::platform::CurrentServices();
  services.tickCount = [elapsed] { return static_cast<std::uint32_t>(elapsed()); };
  services.takeKeyMessage = [elapsed]() -> std::optional<qor::platform::KeyMessage> {
    if (elapsed() < CancelAfterMilliseconds) return std::nullopt;
    return qor::platform::KeyMessage{qor::platform::Key::Escape, true, true};
  };

  neighbours->Editor.SetText(std::string(reinterpret_cast<const char*>(data), size));
  qor::test_support::SetProgramSilent(true);
  qor::CompileAndSolve(false, qor::commands::ProgramRunMode());

  qor::ReleaseProblemModel();
  qor::ErrorNumber = 0;
  return 0;
}
