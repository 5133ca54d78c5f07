// The Martin-Hou equation of state of the older refrigerants, in English units (R, psia, ft^3/lbm,
// lbm/ft^3, Btu/lbm, Btu/lbm-R): P(T, v) with its partial derivatives, the saturation correlations, the
// vapour root at given T and P, and enthalpy, entropy and enthalpy of vaporization. Every routine works
// on the current fluid, whose coefficients sit in the working copy MHWorkCoefficients; a caller selects
// its fluid (SelectMHFluid) right before calling.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/property_caches.h"

namespace qor {

// One coefficient set: 98 slots (layout in mh_sets.cpp). Slots 0..65 are the thermodynamic part that is
// copied into the working copy; 66..94 hold the transport correlations.
inline constexpr int MHSlotCount = 98;
inline constexpr int MHWorkSlotCount = 66;
struct TMHCoefficients {
  std::array<Extended, MHSlotCount> Slot{};
  Extended& operator[](int i) { return Slot[static_cast<std::size_t>(i)]; }
  Extended operator[](int i) const { return Slot[static_cast<std::size_t>(i)]; }
};

// Slot numbers used by name.
namespace mhslot {
inline constexpr int R = 14, B = 15, K = 31, Alpha = 32, CPrime = 33, X = 39, Y = 40, Pc = 41, Tc = 42, Vc = 43,
                     Glide = 45;
}

static_assert(MHWorkSlotCount == static_cast<int>(std::tuple_size_v<decltype(MHWorkCoefficients)>));

// Makes set the current fluid.
void SelectMHFluid(const TMHCoefficients& set, std::int32_t setNumber);

// Energy of P v: J in the equation-of-state routines, the solvers' own value where they turn u into h.
inline constexpr Extended MHJ = 0.185053L;
inline constexpr Extended MHPvEnergy = 0.18509L;

Extended MHPressure(Extended T, Extended v);
Extended MHdPdv(Extended T, Extended v);
Extended MHdPdT(Extended T, Extended v);
// Saturation (bubble) pressure; T <= 0 gives 210 and -999.
Extended MHSatPressure(Extended T);
// Dew-point pressure of a zeotropic blend; T <= 0 gives 210 and -999.
Extended MHDewPressure(Extended T);
Extended MHSatLiquidDensity(Extended T);
// Saturation temperature at P (regula falsi); 210 when it does not converge.
Extended MHSatTemperature(Extended P);
// The gas or vapour root of P(T, v) = P; the saturated-liquid volume for a compressed liquid below Tc.
void MHVaporVolume(Extended T, Extended P, Extended& v);
void MHEnthalpy(Extended T, Extended v, Extended P, Extended& h);
void MHEntropy(Extended T, Extended v, Extended& s);
// Refused (137, completed by the state solver) above the saturation limit of the set.
Extended MHLatentHeat(Extended T, Extended vg, Extended vf, Extended P);
// The highest temperature (R) of the saturated states of the current set; 0 when they reach Tc. A fitted
// set takes the limit of its reference tables; another set the highest temperature up to which its form
// keeps a saturation line: the saturated vapour lighter than the liquid and both pressures below Pc.
Extended MHSaturationLimit();
// The highest temperature (R) of the states of the current set: from Tc up, the first temperature at which
// its ideal-gas heat capacity a + bb T + c T^2 + d T^3 + f/T^2 stops being that of a gas (no longer
// positive, falling with T, or reaching the classical value (3N - 2) R of a molecule of N atoms); Tc when
// it is not that of a gas at Tc already. Above it the set gives impossible values (h falling with T).
Extended MHTemperatureLimit();
// u = h - 0.18509 P v of MHState.
Extended MHIntEnergy();

// Convenience forms returning the value.
inline Extended MHVaporVolumeOf(Extended T, Extended P) {
  Extended v = 0;
  MHVaporVolume(T, P, v);
  return v;
}
inline Extended MHEnthalpyOf(Extended T, Extended v, Extended P) {
  Extended h = 0;
  MHEnthalpy(T, v, P, h);
  return h;
}
inline Extended MHEntropyOf(Extended T, Extended v) {
  Extended s = 0;
  MHEntropy(T, v, s);
  return s;
}

// The built-in set of a number (1..25), built on first use; nullptr and an error naming the fluid for
// a set that is not built yet.
TMHCoefficients* MHCoefficientSet(std::int32_t setNumber);
// (3N - 2) of the molecule of a set (N atoms; a blend's mean over its mole fractions): the classical
// ideal-gas heat capacity of a nonlinear molecule in units of its gas constant. A set read from a file
// is known by its molar mass.
Extended MHClassicalFactor(std::int32_t setNumber, Extended molarMass);
// The fluid name of a set number ("" for numbers without one).
std::string MHFluidName(std::int32_t setNumber);

}  // namespace qor
