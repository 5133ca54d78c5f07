// Fuzz target: the variable-information file reader (.VAR). The input is the file; it is read into a
// main program with the numeric variables X and Y (Y used by no equation) and the string variable S$,
// once for the variables the equations use and once for all, naming the problem it was saved with so
// that a "//" line is compared. Every input must end in a clean read or a reported error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "files/var_info_file.h"
#include "fuzz_files.h"
#include "../program_mode_for_tests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static bool started = [] {
    qor::StartEngine(qor::TEngineOptions::HeadlessOnly(true));
    return true;
  }();
  (void)started;
  qor::ReleaseProblemModel();
  qor::TModuleRecord* unit = qor::CreateMainProgramRecord();
  qor::StringValues = {"??"};
  qor::ErrorNumber = 0;
  qor::MessageText.clear();
  qor::test_support::SetProgramSilent(true);
  for (const char* name : {"X", "Y", "S$"}) {
    const std::int32_t index = qor::AppendVariable(*unit, name);
    qor::TVariableInfo* v = unit->Variable(index);
    if (v == nullptr) continue;
    v->UnknownNo = name[0] == 'Y' ? 0 : static_cast<std::int16_t>(index);
    v->IsString = name[0] == 'S' ? 1 : 0;
  }

  const std::string path = qor::fuzz::InputFile("FUZZ.VAR", data, size);
  qor::ReadVarInfoFile(unit, path, false, true, "FUZZ.QOR");
  qor::ErrorNumber = 0;
  qor::ReadVarInfoFile(unit, path, true, false);
  qor::ErrorNumber = 0;
  qor::ReleaseProblemModel();
  return 0;
}
