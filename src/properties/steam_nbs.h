// The 1984 NBS/NRC formulation for water substance: the Helmholtz function of Haar, Gallagher and Kell
// (base function, 40-term residual function, ideal-gas function), with the program's own approximations
// for the saturation pressure, the saturation temperature, the near-critical saturated densities and the
// properties of ice. Plain routines over one constant coefficient block and three small result caches.
//
// Units inside: T in K, pressure in MPa, density in g/cm3, energies as u/RT, h/RT and s/R. The public
// state routines SteamSaturationAtT, SteamStateTP and SteamSatTemperature take and return kPa, and give
// v in m3/kg, energies in kJ/kg and entropy in kJ/(kg K).
//
// Failures go to ErrorNumber; nothing here shows a message. Floating-point faults (invalid, overflow,
// division by zero) inside the public routines are caught through the status flags: they give 209 in
// SteamSaturationAtT and 210 in SteamStateTP and SteamSatTemperature, and the caller's flags are kept.
#pragma once

#include <array>
#include <cstdint>

#include "core/extended.h"
#include "core/numeric.h"

namespace qor {

// Keeps the caller's floating-point status flags across a steam computation and tells whether it faulted.
using TSteamFaultGuard = TFloatFaultGuard;

// The coefficient block shared by every steam object. It is built at compile time and never changes.
struct TSteamCoefficientBlock {
  std::array<Extended, 4> AddTermTemperature;  // T_m of the four additional residual terms (K)
  std::array<Extended, 4> AddTermDensity;      // rho_m (g/cm3)
  std::array<Extended, 4> AddTermTempCoeff;    // beta_m
  std::array<Extended, 4> AddTermDensCoeff;    // alpha_m
  std::array<Extended, 10> BaseB1Coeff;        // b_1..b_10 of b1(T)
  std::array<Extended, 10> BaseB2Coeff;        // B_1..B_10 of b2(T)
  std::array<Extended, 40> ResidG;             // g_1..g_40 (MPa cm3/g)
  std::array<std::int32_t, 40> ResidK;         // density exponents k_i
  std::array<std::int32_t, 40> ResidL;         // temperature exponents l_i
  std::array<Extended, 18> IdealGasC;          // c_1..c_18 of the ideal-gas function
  std::array<Extended, 8> SatPressureA;        // a_1..a_8 of the saturation-pressure approximation
};

// The coefficient block.
const TSteamCoefficientBlock& SteamCoefficientBlock();

// Constants of the routines.
inline constexpr Extended SteamGasConstant = 0.461522L;     // kJ/(kg K) = MPa cm3/(g K)
inline constexpr Extended SteamReducingTemperature = 647.073L;  // T_z (K)
inline constexpr Extended SteamMolarMass = 18.015268L;     // kg/kmol, for the molar basis
// Argument value that marks a result cache unusable.
inline constexpr Extended SteamCacheInvalid = -999;

// Clears the base-function cache (the coefficients themselves are constant).
void NBSSteamCoefficients();
// Makes the three result caches unusable.
void InvalidateSteamCaches();

// Saturation pressure approximation (MPa); the sublimation pressure over ice below 273.15 K. T <= 0
// sets error 6 (SafeLn) and goes on.
Extended SteamSatPressure(Extended T);
// T times dPs/dT of the branch above 314 K (MPa).
Extended SteamSatPressureSlope(Extended T);
// Saturation temperature (K) for P in kPa; 999 with error 208 (P < 0), 209 (P > 22064 kPa) or 210.
Extended SteamSatTemperature(Extended P);
// Temperature (K) whose sublimation pressure is p (MPa), within 1E-6 MPa; error 210 when the secant
// iteration fails.
Extended IceSublimationTemperature(Extended p);

// Ideal-gas terms u/RT and s/R.
void SteamIdealGasTerms(Extended T, Extended& uIdeal, Extended& sIdeal);
// Brings the base cache (b1, b2 and their T-derivatives) to T.
void SteamBaseCoefficients(Extended T);

struct TSteamBaseTerms {
  Extended y = 0;   // b1 rho / 4
  Extended Z = 0;   // compressibility of the base function
  Extended dZ = 0;  // dZ/dy
  Extended u = 0;   // u_b (u/RT)
  Extended s = 0;   // s_b (s/R)
};
// The base function at (T, rho); the base cache must be at T (SteamBaseCoefficients).
void SteamBaseFunction(Extended T, Extended rho, TSteamBaseTerms& terms);

struct TSteamResidualTerms {
  Extended P = 0;      // residual pressure P_r (MPa)
  Extended dPdrho = 0;  // dP_r/drho
  Extended a = 0;      // residual Helmholtz term a_r (A/RT)
  Extended u = 0;      // residual internal energy u_r (u/RT)
  Extended s = 0;      // residual entropy s_r (s/R)
};
// The residual function at (rho, T), from the residual cache when the pair is the cached one.
const TSteamResidualTerms& SteamResidualFunction(Extended rho, Extended T);

// Density (g/cm3) at T and P (MPa) by Newton iteration from rho0; dPdrho receives dP/drho there. Never
// reports non-convergence: after 30 passes the last iterate is returned.
Extended SteamDensity(Extended T, Extended rho0, Extended P, Extended& dPdrho);
// Pressure (MPa) of the formulation at (T, rho): the formulation is explicit in density, so every
// (T, rho) of its range has exactly one pressure.
Extended SteamPressureAtDensity(Extended T, Extended rho);
// u/RT, h/RT and s/R at (T, rho).
void SteamReducedProperties(Extended T, Extended rho, Extended& uRT, Extended& hRT, Extended& sR);

// Derivatives of the fluid at (T, rho), taken on the formulation at fixed density so that no phase
// decision is involved: cv and cp in kJ/(kg K) and the isothermal slope dP/drho in MPa cm3/g.
struct TSteamDerivatives {
  Extended cv = 0, cp = 0, dPdrho = 0;
};
void SteamDerivativesAt(Extended T, Extended rho, TSteamDerivatives& d);

// Ice: p in MPa; kJ/kg and kJ/(kg K).
Extended IceEnthalpy(Extended p, Extended T);
Extended IceEntropy(Extended p, Extended T);
struct TIceState {
  Extended v = 0;  // m3/kg
  Extended h = 0;  // kJ/kg
  Extended s = 0;  // kJ/(kg K)
  Extended u = 0;  // kJ/kg
};
// Ice at P (kPa, in and out: raised to the sublimation pressure when below it) and T; returns the
// sublimation pressure (MPa).
Extended IceProperties(Extended& P, Extended T, TIceState& ice);

// One saturation-correction step at T and P (MPa): rhoL and rhoV in and out (g/cm3); returns the
// difference of the reduced Gibbs energies of liquid and vapour (0 outside 273.15 K .. 646.3 K).
Extended SteamPhaseDensities(Extended& rhoL, Extended& rhoV, Extended T, Extended P);
// Saturation pressure (MPa) from equal Gibbs energies, with the two saturated densities; error 210
// when the correction does not converge in 26 steps.
Extended SteamSatPressureCorrected(Extended T, Extended& rhoL, Extended& rhoV);

// Saturated states at T: P in kPa; the condensed side is ice below 273.15 K.
struct TSteamSaturation {
  Extended P = 0;
  Extended vf = 0, uf = 0, hf = 0, sf = 0;  // saturated liquid (or ice)
  Extended vg = 0, ug = 0, hg = 0, sg = 0;  // saturated vapour
};
// Error 209 above 647.1421 K or after a floating-point fault, errors of the saturation pressure pass
// through; every output is then 999.
void SteamSaturationAtT(Extended T, TSteamSaturation& sat);

// Single-phase state at T and P (kPa). Marker +100 on the vapour side (every state at or above
// 647.1421 K included, and P equal to the saturation pressure), -100 on the liquid or ice side.
struct TSteamStateTP {
  Extended u = 0, h = 0, s = 0, v = 0;
  Extended marker = 0;
};
// On an error of the saturation step u, h, s and the marker are 0 (v is left as it was); a
// floating-point fault gives error 210 with all five outputs 0.
void SteamStateTP(Extended T, Extended P, TSteamStateTP& state);

}  // namespace qor
