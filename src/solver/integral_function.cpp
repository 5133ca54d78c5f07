#include "solver/integral_function.h"

namespace qor {
void InstallIntegralToken() {}
}  // namespace qor
