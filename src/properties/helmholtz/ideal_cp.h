// The ideal-gas part of a fluid whose ideal-gas heat capacity is a polynomial in T, integrated in closed
// form from a reference state (T0, P0) with the ideal-gas enthalpy h0 and entropy s0 there:
//   Phi0 = ln(delta T/(delta0 T0)) + h0/(R T) - s0/R - 1 + m H/T - m S,
// delta0 = P0 Mw vc/(R T0), H = integral of cp0 from T0 to T, S = integral of cp0/T from T0 to T, m = Mw/R
// when cp0 is in kJ/(kg K), 1 when it is cp0/R; h0 in kJ/kmol, s0 in kJ/(kmol K).
#pragma once

#include <span>

#include "core/extended.h"
#include "properties/helmholtz/helmholtz_fluid.h"

namespace qor::helmholtz {

struct TPolynomialCp {
  std::span<const Extended> c;  // cp0 = c0 + c1 T + c2 T^2 + ...
  bool perMass;                 // kJ/(kg K); else cp0/R
  Extended T0, P0, h0, s0;
};

Extended PolynomialCpPhi0(const THelmholtzFluid& fluid, const TPolynomialCp& cp, Extended tau, Extended delta);

// Its tau-derivatives in closed form: tau Phi0_tau = (h0/R + m H)/T - 1, tau^2 Phi0_tautau = 1 - m cp0(T).
void PolynomialCpTauDerivatives(const THelmholtzFluid& fluid, const TPolynomialCp& cp, Extended tau, Extended& phiTau,
                                Extended& phiTauTau);

}  // namespace qor::helmholtz
