// Fuzz target: the default variable-information file reader (.DVI). The input is the file; a block it
// gives is written back as DEFVARINFO macro lines and given to the variables of a main program, as the
// Default Variable Information dialog does, and its file bytes must read back to the same lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/default_var_info.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "fuzz_files.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ReleaseProblemModel();
  qor::TModuleRecord* unit = qor::CreateMainProgramRecord();
  qor::ErrorNumber = 0;
  qor::test_support::SetProgramSilent(true);
  for (const char* name : {"A", "T_1", "Z$"}) {
    const std::int32_t index = qor::AppendVariable(*unit, name);
    if (qor::TVariableInfo* v = unit->Variable(index)) v->IsString = name[0] == 'Z' ? 1 : 0;
  }

  const qor::TDefaultVarInfoBlock before{};
  qor::TDefaultVarInfoBlock block{};
  if (!qor::commands::ReadDviFile(qor::fuzz::InputFile("FUZZ.DVI", data, size), block)) return 0;
  const std::vector<std::string> lines = qor::commands::DefVarInfoMacroLines(before, block);
  qor::commands::ApplyDefaultVarInfoChanges(before, block, *unit);

  const std::string bytes = qor::commands::DviFileBytes(block);
  qor::TDefaultVarInfoBlock again{};
  if (!qor::commands::ReadDviFile(
          qor::fuzz::InputFile("AGAIN.DVI", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
          again))
    std::abort();
  if (qor::commands::DefVarInfoMacroLines(before, again) != lines) std::abort();
  qor::ReleaseProblemModel();
  return 0;
}
