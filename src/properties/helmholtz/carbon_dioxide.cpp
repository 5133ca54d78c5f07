// Carbon dioxide on the equation of state of R. Span and W. Wagner, J. Phys. Chem. Ref. Data 25, 1509
// (1996): ideal-gas part (Table 27), residual part (Table 31, in fluid_tables.cpp) and the ancillary
// equations for the vapour pressure and the saturated densities of the same paper. Viscosity: this
// program's own blend of a dilute-gas, an excess and a liquid term. Thermal conductivity: V. Vesovic,
// W. A. Wakeham, G. A. Olchowy, J. V. Sengers, J. T. R. Watson and J. Millat, J. Phys. Chem. Ref. Data 19,
// 763 (1990), with a critical enhancement.
#include <cmath>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

constexpr TIdealLogTerm kIdealLogTerms[5] = {
    PlanckEinstein(1.99427042L, 3.15163L), PlanckEinstein(0.62105248L, 6.1119L), PlanckEinstein(0.41195293L, 6.77708L),
    PlanckEinstein(1.04028922L, 11.32384L), PlanckEinstein(0.08327678L, 27.08792L)};
// The leading arguments are the constant, the tau factor and the ln tau factor; the empty braces
// mean no power terms. The factor 2.5 makes cp0/R tend to 1 + 2.5 = 3.5 at low temperature, before
// the Planck-Einstein terms add the vibrations.
const THelmholtzIdeal kIdeal(8.37304456L, -3.70454304L, 2.5L, {}, kIdealLogTerms);

constexpr Extended kPi = 3.14159265358979323846L;

}  // namespace

inline namespace fluids {

TCarbonDioxide::TCarbonDioxide() {
  FluidRow = 29;
  GasConstant = 8.3144L;
  Tc = 304.128L;
  Pc = 7377.3L;
  vc = 1 / 467.6L;
  Mw = 44.01L;
  TMin = 216.591L;
  TMax = 1100;
  PMax = 800000;
  PlotTLow = 220;
  PlotTHigh = 400;
  SigmaTLow = 233.15L;
  SigmaTHigh = 304.1L;
  SigmaA = {0.0759675L, -0.0050913L, 0.0039907L};
  SigmaN = {1.25L, 2.25L, 3.25L};
  PseudoPure = false;
  Ideal = &kIdeal;
  Residual = &CarbonDioxideResidual();
  ReferenceState();
}

// Asks the residual table for just the one quantity wanted and reads only that member of values.
// The three overrides below go through it with selectors 0, 1 and 2; any other selector gives 0.
Extended TCarbonDioxide::ResidualTerm(int selector, Extended tau, Extended delta) {
  TPhiValues values;
  switch (selector) {
    case 0:
      ResidualValues(tau, delta, PhiValue, values);
      return values.phi;
    case 1:
      ResidualValues(tau, delta, PhiTau, values);
      return values.tau;
    case 2:
      ResidualValues(tau, delta, PhiDelta, values);
      return values.delta;
    default: return 0;
  }
}

Extended TCarbonDioxide::PhiR(Extended tau, Extended delta) { return ResidualTerm(0, tau, delta); }
Extended TCarbonDioxide::dPhiRdTau(Extended tau, Extended delta) { return ResidualTerm(1, tau, delta); }
Extended TCarbonDioxide::dPhiRdDelta(Extended tau, Extended delta) { return ResidualTerm(2, tau, delta); }

Extended TCarbonDioxide::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / Tc;
  const Extended sum = -7.0602087L * theta + 1.9391218L * RealPower(theta, 1.5L) - 1.6463597L * theta * theta -
                       3.2995634L * theta * theta * theta * theta;
  // At 273.15 K theta is 0.10186 and the sum -0.6735, so the pressure is 7377.3 * exp(-0.7499),
  // about 3485 kPa. At Tc the sum is zero and the result is Pc.
  return Pc * std::exp(Tc / T * sum);
}

Extended TCarbonDioxide::SatLiquidDensity(Extended T) {
  // The density ancillaries use 304.1282 K, not the field Tc = 304.128 K. At T = Tc theta is
  // therefore still about 6.6e-7, and because of the small exponent 0.34 the liquid ancillary is
  // about 474.5 kg/m^3 there, not yet 467.6.
  const Extended theta = 1 - T / 304.1282L;
  const Extended sum = 1.9245108L * RealPower(theta, 0.34L) - 0.62385555L * RealPower(theta, 0.5L) -
                       0.32731127L * RealPower(theta, 1.666666667L) + 0.39245142L * RealPower(theta, 1.833333333L);
  return RefineSaturationDensity(T, 467.6L * std::exp(sum), 0);
}

Extended TCarbonDioxide::SatVaporDensity(Extended T) {
  const Extended theta = 1 - T / 304.1282L;
  const Extended sum = -1.7074879L * RealPower(theta, 0.34L) - 0.8227467L * RealPower(theta, 0.5L) -
                       4.6008549L * theta - 10.111178L * RealPower(theta, 7.0L / 3) -
                       29.742252L * RealPower(theta, 14.0L / 3);
  return RefineSaturationDensity(T, 467.6L * std::exp(sum), 1);
}

// ---- Transport ----

Extended TCarbonDioxide::ViscosityCorrelation(Extended rho, Extended T) {
  // Takes kg/m^3 and K and returns Pa s. Out of range it records the error and returns
  // NotAvailable, so callers must test the error state before using the number.
  if (T < 200 || T > 1500) {
    SetError(msg::TemperatureOutRangeAllowable, "200 K <= T <= 1500 K", OutsideRangeText(T, 200, 1500, 3) + " K", "");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return NotAvailable;
  }
  constexpr Extended e[5] = {0.235156L, -0.491266L, 0.05211155L, 0.05347906L, -0.01537102L};
  const Extended lnT = std::log(T / 251.196L);
  Extended sum = 0, power = 1;
  for (Extended coefficient : e) {
    sum += coefficient * power;
    power *= lnT;
  }
  // Dilute-gas viscosity in micro Pa s: at 300 K the sum is about 0.150 and eta0 about 15.0.
  const Extended eta0 = 1.00697L * std::sqrt(T) / std::exp(sum);
  const Extended rho2 = rho * rho;
  const Extended D = 0.0036350734L * rho + 7.209997e-5L * rho2 + 3.00306e-20L * rho2 * rho2 * rho2 * rho;
  const Extended b = 7.41e-4L - 3.3e-7L * T, c = 18.56L + 0.014L * T;
  // Liquid term: the reciprocal viscosity is linear in the specific volume above b. At 280 K and
  // 900 kg/m^3, b = 6.486e-4 and c = 22.48, giving about 96 micro Pa s. The expression has a pole
  // where 1 / rho equals b.
  const Extended L = 1 / ((1 / rho - b) * c);
  const Extended sT = 1 / (1 + std::exp(-(T - 302))), sRho = 1 / (1 + std::exp(-(rho - 467.689L)));
  // The two smooth switches, centred on 302 K and 467.689 kg/m^3, choose the terms without a jump.
  // Well above 302 K the result is eta0 + D; well below, it is eta0 + D for a thin gas and L for a
  // dense liquid.
  return (eta0 + D * sT + D * (1 - sRho) * (1 - sT) + (L - eta0) * sRho * (1 - sT)) * 1e-6L;
}

Extended TCarbonDioxide::DifferenceCp(Extended T, Extended P, Extended rho) {
  auto enthalpy = [&](Extended t, Extended& density, Extended& quality) {
    THelmholtzWork w;
    SolvePair(HelmholtzKindT, t, HelmholtzKindP, P, t, P, w);
    density = 1 / w.v;
    quality = w.x;
    return w.h;
  };
  Extended r1, r2, x1, x2;
  const Extended h1 = enthalpy(T + 1e-4L, r1, x1), h2 = enthalpy(T - 1e-4L, r2, x2);
  // Equal qualities mean both points lie in the same phase, so the central difference holds.
  // Otherwise the saturation line lies between them and the difference would contain the heat of
  // vaporisation. rho serves only to pick the side to stay on.
  if (x1 == x2) return (h1 - h2) / 2e-4L;
  // one-sided on the side whose density is closer to the call's
  Extended r3, x3;
  if (std::fabs(r2 - rho) < std::fabs(r1 - rho)) {
    const Extended h3 = enthalpy(T - 2e-4L, r3, x3);
    return (h2 - h3) / 1e-4L;
  }
  const Extended h3 = enthalpy(T + 2e-4L, r3, x3);
  return (h3 - h1) / 1e-4L;
}

Extended TCarbonDioxide::DifferenceCv(Extended rho, Extended T) {
  auto energy = [&](Extended t, Extended& quality) {
    THelmholtzWork w;
    SolvePair(HelmholtzKindT, t, HelmholtzKindV, 1 / rho, t, 1 / rho, w);
    quality = w.x;
    return w.u;
  };
  Extended x0, x1;
  const Extended u0 = energy(T, x0), u1 = energy(T - 1e-5L, x1);
  // A backward step at constant density; if the quality changes across it, the forward step is
  // used instead.
  if (x1 == x0) return (u0 - u1) / 1e-5L;
  const Extended u2 = energy(T + 1e-5L, x1);
  return (u2 - u0) / 1e-5L;
}

Extended TCarbonDioxide::DifferenceChi(Extended P, Extended T) {
  auto density = [&](Extended p) {
    THelmholtzWork w;
    SolvePair(HelmholtzKindT, T, HelmholtzKindP, p, T, p, w);
    return 1 / w.v;
  };
  const Extended rho1 = density(1.0001L * P), rho2 = density(0.9999L * P);
  // The derivative of density with respect to pressure in kg/m^3 per MPa. At P = 10000 kPa the two
  // points are 10001 and 9999 kPa, and the divisor is 0.002 MPa.
  return (rho1 - rho2) / (0.0002L * P / 1000);
}

Extended TCarbonDioxide::ConductivityCorrelation(Extended rho, Extended P, Extended T) {
  if (T < 200 || T > 1000) {
    SetError(msg::TemperatureOutRangeAllowable, "200 K <= T <= 1000 K", OutsideRangeText(T, 200, 1000, 3) + " K", "");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return NotAvailable;
  }
  if (P > 100000) {
    SetError(msg::PressureOutRangeAllowable, "P <= 100 MPa");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return NotAvailable;
  }
  // dilute gas
  constexpr Extended c[5] = {0.02387869L, 4.350794L, -10.33404L, 7.98159L, -1.940558L};
  Extended sum = 0;
  for (int i = 1; i <= 5; ++i) sum += c[i - 1] * RealPower(T / 100, 2 - i);
  const Extended cInt = 1 + std::exp(-183.5L / T) * sum;
  const Extended r2 = 0.4L * cInt;
  // The two zeros hold the places of the unused fourth and fifth inverse powers; removing them
  // would shift the last two coefficients to wrong powers.
  constexpr Extended g[8] = {0.4226159L, 0.6280115L, -0.5387661L, 0.6735941L, 0, 0, -0.4362677L, 0.2255388L};
  const Extended Tstar = T / 251.196L;
  Extended G = 0, inverse = 1;
  for (Extended coefficient : g) {
    G += coefficient * inverse;
    inverse /= Tstar;
  }
  // In mW/(m K). At 300 K, r2 is about 0.789 and G about 0.881, which gives about 16.7.
  const Extended lambda0 = 0.475598L * std::sqrt(T) * (1 + r2) / G;
  // excess
  const Extended excess =
      rho * (0.02447164L + rho * (8.705605e-5L + rho * (-6.54795e-8L + rho * 6.594919e-11L)));
  // critical enhancement
  const Extended Pmpa = P / 1000;
  constexpr Extended PcStar = 7.3721L, rhoStar = 467.69L, TR = 450, xi0 = 1.5e-10L, Gamma = 0.052L, nu = 0.63L,
                     gamma = 1.2415L, qD = 2.5e9L, RDkB = 1.3944686e-23L;
  Extended X;
  if (T < 445)
    X = PcStar * rho * T * DifferenceChi(P, T) / (rhoStar * rhoStar * Tc) -
        (PcStar * rho * TR * DifferenceChi(P, TR) / (rhoStar * rhoStar * Tc)) * TR / T;
  else
    X = PcStar * rho * DifferenceChi(P, 445) / (rhoStar * rhoStar) -
        (PcStar * rho * DifferenceChi(P, TR) / (rhoStar * rhoStar)) * TR / 445;
  (void)Pmpa;
  // Stays zero when X is not positive, since the fractional power below needs a positive base, or
  // when one of the solves for X failed.
  Extended enhancement = 0;
  if (X > 0 && NoError()) {
    Extended xi = xi0 * RealPower(X / Gamma, nu / gamma);
    // From 445 K on, X uses the compressibility at 445 K, and this factor fades the enhancement
    // out instead: it is 1 at 445 K, so there is no step, and about 0.37 at 455 K.
    if (T >= 445) xi *= std::exp(-(T - 445) / 10);
    const Extended y = qD * xi;
    const Extended yr = y * rhoStar / rho;
    const Extended omega0 = 2 / kPi * (1 - std::exp(-1 / (1 / y + yr * yr / 3)));
    const Extended cp = DifferenceCp(T, P, rho), cv = DifferenceCv(rho, T);
    // The range check inside cannot refuse here, because this method already limits T to 200 to
    // 1000 K. The factor brings the result back to micro Pa s.
    const Extended eta = ViscosityCorrelation(rho, T) * 1e6L;
    const Extended omega = 2 / kPi * ((cp - cv) / cp * std::atan(y) + cv / cp * y);
    enhancement = RDkB * T * rho * cp * 1e12L / (6 * kPi * eta * xi) * (omega - omega0);
  }
  return (lambda0 + excess + enhancement) / 1000;
}

Extended TCarbonDioxide::Viscosity(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  if (CheckOnly) return NotAvailable;
  SolveCallersState(inputs);
  if (HasError()) return NotAvailable;
  if (RefuseTwoPhase("Viscosity", HelmholtzState[HelmholtzKindX], 144)) return NotAvailable;
  Extended T = HelmholtzState[HelmholtzKindT];
  ToInternalUnits(HelmholtzKindT, T);
  Extended rho = 1 / HelmholtzState[HelmholtzKindV];
  ToInternalUnits(KindDensity, rho);
  // With molar units the converted density is in kmol/m^3, while the correlation needs kg/m^3: 10
  // kmol/m^3 becomes 440.1.
  if (UnitSettings.MolarUnits) rho *= Mw;
  Extended P = HelmholtzState[HelmholtzKindP];
  ToInternalUnits(HelmholtzKindP, P);
  if (P > 100000) {
    SetError(msg::PressureOutRangeAllowable, "P <= 100 MPa");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return NotAvailable;
  }
  Extended eta = ViscosityCorrelation(rho, T);
  if (HasError()) return NotAvailable;
  FromInternalUnits(KindViscosity, eta);
  return eta;
}

Extended TCarbonDioxide::Conductivity(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  if (CheckOnly) return NotAvailable;
  SolveCallersState(inputs);
  if (HasError()) return NotAvailable;
  const Extended x = HelmholtzState[HelmholtzKindX];
  if (RefuseTwoPhase("Conductivity", x, 130)) return NotAvailable;
  Extended T = HelmholtzState[HelmholtzKindT];
  Extended P = HelmholtzState[HelmholtzKindP];
  Extended rho = 1 / HelmholtzState[HelmholtzKindV];
  // a saturated state is taken just inside its phase
  if (x >= 0 && x <= 0.001L) P += 0.001L;
  // Saturated vapour is moved to lower pressure and saturated liquid to higher, so that the solves
  // at given T and P inside the correlation land in the intended phase.
  if (x >= 0.999L && x <= 1) P -= 0.001L;
  ToInternalUnits(HelmholtzKindT, T);
  ToInternalUnits(HelmholtzKindP, P);
  ToInternalUnits(KindDensity, rho);
  if (UnitSettings.MolarUnits) rho *= Mw;
  const bool skip = SkipRangeCheck;
  // The correlation solves at neighbouring states and at 450 K, not only at the caller's state.
  // The old setting is put back before the error test, so the early return cannot leave the check
  // switched off.
  SkipRangeCheck = true;
  Extended lambda = ConductivityCorrelation(rho, P, T);
  SkipRangeCheck = skip;
  if (HasError()) return NotAvailable;
  FromInternalUnits(KindConductivity, lambda);
  return lambda;
}

}  // namespace fluids
}  // namespace qor
