#include "driver/unit_variables.h"

#include "compiler/variable_table.h"
#include "core/globals.h"
#include "core/problem_model.h"

namespace qor {

std::int32_t AddNamedVariable(TModuleRecord& unit, std::string& name) {
  // The name check and the table of variables work in the engine's unit.
  TModuleRecord* const saved = CurrentModule;
  CurrentModule = &unit;
  CheckVariableName(name, &unit);
  const std::int32_t k = HasError() ? 0 : AddVariable(unit, name);
  CurrentModule = saved;
  return k;
}

}  // namespace qor
