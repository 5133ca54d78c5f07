// MODULE and SUBPROGRAM units: the header statement makes (or renews) the unit's record in ModuleList,
// reads its parameters (inputs before the colon, outputs after it), and makes the unit current so that
// the statements up to END compile into it; END closes the unit, works out the input/output split of a
// header without a colon and checks that the unit's equations and variables balance (message 251).
// ParseModuleHeader is the dispatcher's entry (declared with the other statement parsers).
#pragma once

#include <cstdint>
#include <string>

#include "core/problem_model.h"

namespace qor {

struct TCompileState;

// Largest number of inputs and outputs of one unit together.
inline constexpr std::int32_t MaxModuleParameters = MaxParameters;

// The parameter lists of the unit the state compiles: the text after "(" and the text after the colon.
void ParseModuleInputs(std::string& text, TCompileState& state);
void ParseModuleOutputs(std::string& text, TCompileState& state);
// One parameter of the unit the state compiles (the name as written).
void AddModuleInput(const std::string& name, TCompileState& state);
void AddModuleOutput(const std::string& name, TCompileState& state);

}  // namespace qor
