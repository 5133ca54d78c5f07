// Closed-form ideal-gas part of a polynomial ideal-gas heat capacity.
#include "properties/helmholtz/ideal_cp.h"

#include <cmath>

namespace qor::helmholtz {

// Both functions run through the coefficients once, carrying running powers of T and T0 so that no
// pow is needed, and build the enthalpy integral H. The value also needs the entropy integral S;
// in the first tau-derivative the cp0 terms coming from H/T and S cancel, so S drops out there,
// and the second derivative needs cp0(T) alone.
Extended PolynomialCpPhi0(const THelmholtzFluid& f, const TPolynomialCp& cp, Extended tau, Extended delta) {
  const Extended R = f.GasConstant;
  const Extended T = f.Tc / tau;
  const Extended delta0 = cp.P0 * f.Mw * f.vc / (R * cp.T0);
  Extended H = 0, S = 0;
  Extended powerT = T, power0 = cp.T0;  // T^(k+1), T0^(k+1)
  for (std::size_t k = 0; k < cp.c.size(); ++k) {
    H += cp.c[k] * (powerT - power0) / static_cast<Extended>(k + 1);
    // The integral of c0/T is a logarithm, and the general form below would divide by k = 0. For k
    // = 1 that form gives c1 (T - T0).
    if (k == 0)
      S += cp.c[0] * std::log(T / cp.T0);
    else
      S += cp.c[k] * (powerT / T - power0 / cp.T0) / static_cast<Extended>(k);
    powerT *= T;
    power0 *= cp.T0;
  }
  const Extended m = cp.perMass ? f.Mw / R : 1;
  return std::log(delta * T / (delta0 * cp.T0)) + cp.h0 / (R * T) - cp.s0 / R - 1 + m * H / T - m * S;
}

void PolynomialCpTauDerivatives(const THelmholtzFluid& f, const TPolynomialCp& cp, Extended tau, Extended& phiTau,
                                Extended& phiTauTau) {
  const Extended R = f.GasConstant;
  const Extended T = f.Tc / tau;
  Extended H = 0, heat = 0;
  Extended powerT = T, power0 = cp.T0, powerCp = 1;  // T^(k+1), T0^(k+1), T^k
  for (std::size_t k = 0; k < cp.c.size(); ++k) {
    H += cp.c[k] * (powerT - power0) / static_cast<Extended>(k + 1);
    heat += cp.c[k] * powerCp;
    powerT *= T;
    power0 *= cp.T0;
    powerCp *= T;
  }
  const Extended m = cp.perMass ? f.Mw / R : 1;
  phiTau = ((cp.h0 / R + m * H) / T - 1) / tau;
  phiTauTau = (1 - m * heat) / (tau * tau);
}

}  // namespace qor::helmholtz
