// Modified Benedict-Webb-Rubin (MBWR) equations of state in the reduced Helmholtz energy.
//
// A 32-constant MBWR equation gives the pressure as
//   P = sum(k=1..9) a_k(T) rho^k + exp(-(rho/rho_c)^2) sum(k=10..15) a_k(T) rho^(2k-17),
// each a_k a sum of contributions b T^j. Integrated along an isotherm it is a residual Helmholtz energy
// of 37 terms (tau = Tc/T, delta = rho/rho_c):
//   terms 1-3    n tau^t (exp(-delta^2) - 1),      t = 3, 4, 5
//   terms 4-22   n tau^t delta^d                    (19 polynomial terms)
//   terms 23-37  n tau^t delta^d exp(-delta^2),     d = 2, 4, .., 10 with t = 3, 4, 5 each
// ConvertMbwr does that integration term by term from the published constants.
#pragma once

#include <array>
#include <span>

#include "core/extended.h"
#include "properties/helmholtz/helmholtz_terms.h"

namespace qor::helmholtz {

// One contribution b T^tPower rho^rhoPower of an MBWR equation; exponential: times exp(-(rho/rho_c)^2).
struct TMbwrConstant {
  Extended b;
  int rhoPower;
  Extended tPower;
  bool exponential;
};

// The constants with the gas constant, critical density and critical temperature in the units of the
// publication (P, rho and T as the constants are written).
struct TMbwrEquation {
  std::span<const TMbwrConstant> constants;
  Extended R, rhoC, Tc;
};

// The 37 terms of the Helmholtz form.
struct TMbwrHelmholtz {
  std::array<TExpMinusOneTerm, 3> first{};  // terms 1-3
  std::array<TPowerTerm, 34> power{};       // terms 4-37 (l = 0 polynomial, l = 2 exponential)
  // Coefficient n of term i (1..37).
  Extended N(int i) const { return i <= 3 ? first[i - 1].n : power[i - 4].n; }
};

TMbwrHelmholtz ConvertMbwr(const TMbwrEquation& equation);

// A residual part converted once from an MBWR equation and kept with its terms.
class TMbwrResidual {
 public:
  explicit TMbwrResidual(const TMbwrEquation& equation);
  TMbwrResidual(const TMbwrResidual&) = delete;
  TMbwrResidual& operator=(const TMbwrResidual&) = delete;
  const TMbwrHelmholtz& Terms() const { return terms_; }
  const THelmholtzResidual& Residual() const { return residual_; }

 private:
  TMbwrHelmholtz terms_;
  THelmholtzResidual residual_;
};

}  // namespace qor::helmholtz
