/*
 * Adds variables to a unit once their names pass the check, and forwards name index resets.
 */
#include "driver/unit_variables.h"

#include "compiler/name_slots.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/problem_model.h"

namespace qor {

std::int32_t AddNamedVariable(TModuleRecord& unit, std::string& name) {
  CheckVariableName(name, &unit);
  // The check can rewrite name, so adding comes second.
  return HasError() ? 0 : AddVariable(unit, name);
}

void ForgetUnitNameIndex() { ForgetNameIndex(); }

}  // namespace qor
