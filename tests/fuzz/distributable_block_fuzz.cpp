// Fuzz target: the block appended to a distributable program. The input is the program file: its block
// is checked, then read as the program reads itself at start-up (the defaults record, the units block)
// and each embedded problem is opened. Every input must end as an ordinary program, a distributable one
// or a damaged one reported with its message, never a crash or a read outside the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/standalone_info.h"
#include "core/units.h"
#include "driver/engine.h"
#include "files/defaults_file.h"
#include "files/distributable.h"
#include "files/startup_defaults.h"
#include "fuzz_files.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);
  qor::TDistributableBlock block;
  (void)qor::ReadDistributableBlockOf(std::string_view(reinterpret_cast<const char*>(data), size), block);

  const std::string path = qor::fuzz::InputFile("FUZZ.EXE", data, size);
  if (qor::ReadOwnProgramFile(path) == qor::TOwnProgramState::Distributable) {
    (void)qor::ReadUnitsBlockFile(qor::UnitsBlockFile, qor::UnitsBlockOffset);
    for (std::int16_t file = 1; file <= static_cast<std::int16_t>(qor::MaxEmbeddedFiles); ++file) {
      qor::ReleaseProblemModel();
      qor::CreateMainProgramRecord();
      qor::ErrorNumber = 0;
      qor::DistributableFileIndex = file;
      (void)qor::OpenEmbeddedProblem();
    }
    qor::ReleaseProblemModel();
  }
  qor::DistributableMode = false;
  qor::DistributableInfo = qor::TStandAloneInfo{};
  qor::DistributableProgramFile.clear();
  qor::DistributableFileIndex = 1;
  qor::ErrorNumber = 0;
  return 0;
}
