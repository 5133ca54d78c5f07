// The Martin-Hou state solver: any valid pair of T, P, h, u, s, v and x to the complete state, left in
// MHStateCache (entries 1..7 = T, P, h, u, s, v, x in the user's units; x = -100 for a compressed liquid,
// +100 for vapour and supercritical states). The caller has selected its fluid (SelectMHFluid).
#pragma once

#include <cstdint>

#include "core/extended.h"

namespace qor {

void MHSolveState(std::int32_t row, bool checkOnly, bool zeotropic, Extended molarMass, Extended pMax,
                  std::int32_t inputCount, std::int32_t outputKind, std::int32_t kind1, std::int32_t kind2,
                  Extended value1, Extended value2);

// The secant root finder of the pair solvers: x holds the start value and ends at the root.
using MHResidual = Extended (*)(Extended a, Extended b, Extended x);
void MHSecantSolve(Extended& x, MHResidual residual, Extended a, Extended b, Extended relStep);

// Bubble- and dew-point temperatures at P (equal for a fluid that is not a zeotropic blend).
void MHBubbleDewTemperature(Extended P, bool zeotropic, Extended& Tb, Extended& Td);

// Number of solves run since start (a state taken from the cache does not count).
std::int64_t MHSolveCount();

}  // namespace qor
