// Integration stepping of the solver: a program unit with Integral calls is solved by stepping each
// integration variable from its start to its stop value and solving, at every value, the blocks that
// depend on it; nested integration variables are stepped completely at every value of the enclosing
// one. Rows of the Integral table are written on the way.
#pragma once

#include <cstdint>

namespace qor {

struct TNewtonWork;

// Installs the stepping as the solve drivers' integration stepper and the slot assignment in the
// compiler's solver interface.
void InstallIntegration();

// The integration branch of SolveProgramUnit for the unit of the work's context; the blocks are solved
// with its work.
void SolveWithIntegration(TNewtonWork& work);

}  // namespace qor
