// Coefficient tables of the built-in Martin-Hou sets, compiled in (mh_sets_downing.cpp, mh_sets_fitted.cpp).
#pragma once

#include "core/extended.h"
#include "properties/martinhou/mh_equation.h"

namespace qor::mhdata {

// Sets 1, 3..8: slots 1..40 and the critical constants Pc, Tc, vc (slots 41..43).
extern const Extended Set1Slots1To40[40], Set3Slots1To40[40], Set4Slots1To40[40], Set5Slots1To40[40],
    Set6Slots1To40[40], Set7Slots1To40[40], Set8Slots1To40[40];
extern const Extended Set1Critical[3], Set3Critical[3], Set4Critical[3], Set5Critical[3], Set6Critical[3],
    Set7Critical[3], Set8Critical[3];

// Fills a set of numbers 9, 10, 15, 20..25 from the fitted tables; false when that set is not built.
bool FillFittedSet(int setNumber, TMHCoefficients& set);
// Writes the fitted viscosity and conductivity blocks (slots 66..94) of sets 5, 9, 10 and 15
// (mh_sets_transport.cpp); false for the other sets, which keep their blocks.
bool FillFittedTransport(int setNumber, TMHCoefficients& set);
// The highest temperature (R) of the saturated states of a fitted set, where its fit is known to follow
// its reference; 0 for the other sets (no limit below Tc).
Extended FittedSaturationLimit(int setNumber);
// The highest pressure (psia) of the gas states above the critical temperature a fitted set was fitted
// to (its reference equation's critical pressure as the reference tables round it); 0 for the other sets.
Extended FittedGasPressureLimit(int setNumber);

}  // namespace qor::mhdata
