// Appending a variable whose name-hash slot the caller has already found.
#pragma once

#include <cstdint>
#include <string>

#include "core/problem_model.h"

namespace qor {

// AppendVariable (core/problem_model.h) for a name the caller knows is absent, with the empty slot of
// NameHash that FindVariableIn gives for it (found by the caller's own means); a slot that is not
// empty, or out of range, is looked up again through the hash.
std::int32_t AppendVariable(TModuleRecord& module, const std::string& name, std::int32_t freeSlot);

}  // namespace qor
