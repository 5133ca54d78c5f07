// The temperature of a saturated state given one of its properties and its quality (h, u, s or v with x).
// Along the saturation line such a property need not be monotonic (a dry fluid's s'', every fluid's h''
// and u'' have a maximum below the critical point), so a local search can stop on a temperature whose
// value is not the one given, or beyond the line's ends. The families keep their own local search and
// take its answer where it lies on the line and meets the value; otherwise the whole line is searched.
#pragma once

#include <functional>
#include <vector>

#include "core/extended.h"

namespace qor {

// residual(T, r): the given value minus the saturated property at T; false where T cannot be evaluated.
using SaturatedResidual = std::function<bool(Extended T, Extended& r)>;

// Every temperature in [low, high] where the residual is zero: the range is sampled (more densely towards
// high, where the properties of the saturated ends change fastest), a local extreme of the samples is
// refined so that two roots next to it are not missed, and each sign change is narrowed down. A sign
// change counts only where the residual at the narrowed temperature is within tolerance (a jump of the
// residual is no root). The roots are in rising order.
std::vector<Extended> SaturatedLineRoots(const SaturatedResidual& residual, Extended low, Extended high,
                                         Extended tolerance);

// The root of the residual between a and b, whose residuals ra and rb have opposite signs: regula falsi
// (Illinois) with a bisection every fourth step and wherever a step stalls, until the bracket is within
// 1E-15 of b. Returns the end whose own residual (r) is the smaller.
Extended NarrowSignChange(const SaturatedResidual& residual, Extended a, Extended ra, Extended b, Extended rb,
                          Extended& r);

// The outcome of the choice below: the number of temperatures found (0 none, 1 the answer T, 2 or more
// the value names several saturated states).
struct SaturatedChoice {
  int roots = 0;
  Extended T = 0;
};

// The local search's temperature when it converged (localOk), lies in [low, high] and meets the value
// within tolerance; else the roots of the whole range; where the range has none, the local search's
// temperature below low where it meets the value there.
SaturatedChoice ChooseSaturatedTemperature(bool localOk, Extended localT, const SaturatedResidual& residual,
                                           Extended low, Extended high, Extended tolerance);

}  // namespace qor
