// One statement of the main program compiled on its own, outside any compile of the Equations text (the
// calculator's lines and the user equation of a curve fit): its record is kept apart, not linked into a unit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/problem_model.h"

namespace qor {

// Compiles the statement in the main program, outside any routine, with a compile state of its own, as
// the compile of an uncertainty propagation compiles it when uncertainty is set; the record of the
// statement, or null. ErrorNumber says why when the compile failed.
std::unique_ptr<TEquationRecord> CompileMainProgramStatement(std::string statement, std::size_t length,
                                                             bool uncertainty = false);

}  // namespace qor
