#include "solver/integration_stepping.h"

namespace qor {
void InstallIntegration() {}
void SolveWithIntegration() {}
}  // namespace qor
