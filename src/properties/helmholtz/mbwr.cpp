// Conversion of a 32-constant MBWR equation to the 37-term reduced residual Helmholtz energy.
//
// With tau = Tc/T, delta = rho/rho_c and phi_r = (1/RT) integral (P - rho R T)/rho^2 drho:
// - a polynomial contribution b T^j rho^k (k = 2..9) integrates to b T^j rho^(k-1)/((k-1) R T), the
//   term n tau^(1-j) delta^(k-1) with n = b Tc^(j-1) rho_c^(k-1)/((k-1) R);
// - an exponential contribution b T^j rho^(2m+3) exp(-delta^2) (m = 0..5) integrates, by parts m times,
//   to c [ -(1 - exp(-delta^2)) ... ]: with c = b Tc^(j-1) rho_c^(2m+2) m!/(2R) and t = 1 - j it adds -c to
//   the coefficient of tau^t (exp(-delta^2) - 1) and -c/i! to that of tau^t delta^(2i) exp(-delta^2),
//   i = 1..m.
#include "properties/helmholtz/mbwr.h"

#include <cmath>

namespace qor::helmholtz {

namespace {

// (t, d) of the polynomial terms 4 to 22.
constexpr Extended kPolynomial[19][2] = {{0, 1},   {0.5L, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2},
                                         {2, 2},   {3, 2},    {0, 3}, {1, 3}, {2, 3}, {1, 4}, {2, 5},
                                         {3, 5},   {2, 6},    {2, 7}, {3, 7}, {3, 8}};

Extended Factorial(int m) {
  Extended f = 1;
  for (int i = 2; i <= m; ++i) f *= i;
  return f;
}

}  // namespace

TMbwrHelmholtz ConvertMbwr(const TMbwrEquation& e) {
  TMbwrHelmholtz out;
  for (int k = 0; k < 3; ++k) out.first[k] = {0, static_cast<Extended>(3 + k)};
  for (int k = 0; k < 19; ++k) out.power[k] = {0, kPolynomial[k][0], kPolynomial[k][1], 0};
  for (int i = 1; i <= 5; ++i)
    for (int k = 0; k < 3; ++k) out.power[19 + 3 * (i - 1) + k] = {0, static_cast<Extended>(3 + k), 2.0L * i, 2};
  for (const TMbwrConstant& c : e.constants) {
    const Extended t = 1 - c.tPower;
    const Extended scale = e.R * std::pow(e.Tc, 1 - c.tPower);  // R Tc^(1-j)
    if (!c.exponential) {
      const int d = c.rhoPower - 1;
      const Extended n = c.b * std::pow(e.rhoC, static_cast<Extended>(d)) / (d * scale);
      for (TPowerTerm& term : out.power)
        if (term.l == 0 && term.t == t && term.d == d) term.n += n;
      continue;
    }
    const int m = (c.rhoPower - 3) / 2;
    const Extended cm = c.b * std::pow(e.rhoC, static_cast<Extended>(2 * m + 2)) * Factorial(m) / (2 * scale);
    const int k = static_cast<int>(std::lround(static_cast<double>(t))) - 3;
    if (k < 0 || k > 2) continue;  // no such term in the form
    out.first[k].n -= cm;
    for (int i = 1; i <= m; ++i) out.power[19 + 3 * (i - 1) + k].n -= cm / Factorial(i);
  }
  return out;
}

TMbwrResidual::TMbwrResidual(const TMbwrEquation& equation)
    : terms_(ConvertMbwr(equation)), residual_(terms_.power, {}, {}, terms_.first) {}

}  // namespace qor::helmholtz
