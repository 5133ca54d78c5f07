// Dry air as a pseudo-pure fluid on the equation of state of E. W. Lemmon, R. T Jacobsen, S. G. Penoncello
// and D. G. Friend, J. Phys. Chem. Ref. Data 29, 331 (2000), with its bubble- and dew-point ancillaries.
// The residual part is in fluid_tables.cpp.
#include <cmath>

#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

constexpr Extended kTj = 132.6312L;  // K, the maxcondentherm
constexpr Extended kPj = 3785.02L;   // kPa
constexpr Extended kRhoJMolar = 10.4477L;

constexpr TIdealPowerTerm kPowers[4] = {
    {6.057194e-8L, -3}, {-2.10274769e-5L, -2}, {-1.58860716e-4L, -1}, {-1.9536342e-4L, 1.5L}};
constexpr TIdealLogTerm kLogs[3] = {PlanckEinstein(0.791309509L, 25.36365L), PlanckEinstein(0.212236768L, 16.90741L),
                                    {-0.197938904L, 2.0L / 3, 1, 87.31279L}};
const THelmholtzIdeal kIdeal(-13.841928076L, 17.275266575L, 2.490888032L, kPowers, kLogs);

}  // namespace

inline namespace fluids {

TAir_ha::TAir_ha() {
  FluidRow = 74;
  PseudoPure = true;
  GasConstant = 8.31451L;
  Mw = 28.9586L;
  Tc = kTj;
  Pc = kPj;
  vc = 0.0957148463298142238L / Mw;
  TMin = 60;
  TMax = 2000;
  PMax = 2000000;
  PlotTLow = 70;
  PlotTHigh = 240;
  SigmaTLow = 70;
  SigmaTHigh = 130;
  SigmaA = {0.0293215L, 0, 0};
  SigmaN = {1.23034L, 1, 1};
  Transport = {2,  75, 1500, {0.001002328L, 9.043956e-5L, -2.902134e-8L, 4.639952e-12L},
               60, 130, {0.2877264L, -0.001807363L, 3.296703e-7L, 0},
               51, 75, 1005, {-8.075522e-6L, 1.423553e-6L, 8.800868e-9L, -1.246198e-10L},
               75, 125, {3239.758L, -81.70078L, 0.7106294L, -0.002094794L}};
  Ideal = &kIdeal;
  Residual = &AirResidual();
  ReferenceState();
}

Extended TAir_ha::T_crit() {
  TFloatFlagsGuard guard;
  ConvertPropertyUnits = true;
  return ConstantInUserUnits(HelmholtzKindT, 132.5306L);
}

Extended TAir_ha::P_crit() {
  TFloatFlagsGuard guard;
  return ConstantInUserUnits(HelmholtzKindP, 3786);
}

Extended TAir_ha::v_crit() {
  TFloatFlagsGuard guard;
  Extended value = ConstantInUserUnits(HelmholtzKindV, 0.0844608861636176L / Mw);
  if (UnitSettings.MolarUnits) value *= Mw;
  return value;
}

Extended TAir_ha::SatPressure(Extended T, Extended x) { return (1 - x) * BubblePressure(T) + x * DewPressure(T); }

namespace {

// The bubble-point ancillary and its slope dP/dT (kPa/K) below the maxcondentherm.
void AncillaryBubble(Extended T, Extended& P, Extended& slope) {
  constexpr Extended N[6] = {0.2260724L, -7.080499L, 5.700283L, -12.44017L, 17.81926L, -10.81364L};
  const Extended r = std::sqrt(1 - T / kTj);  // theta^(1/2)
  Extended sum = 0, dSum = 0, power = 1;
  for (int i = 0; i < 6; ++i) {
    dSum += (i + 1) * N[i] * power;  // d(sum)/dr
    power *= r;
    sum += N[i] * power;
  }
  P = kPj * std::exp(kTj / T * sum);
  // d(sum)/dT = d(sum)/dr * dr/dT with dr/dT = -1 / (2 Tj r)
  slope = r > 0 ? P * (-kTj / (T * T) * sum - dSum / (2 * T * r)) : 0;
}

// The ancillary's bubble pressure rises above the pressure at the maxcondentherm within the last few
// tenths of a kelvin and falls back to it there, so one pressure would have two bubble temperatures.
// From the highest temperature at which a monotonic cubic can still reach (Tj, Pj) the bubble line is that
// cubic: the ancillary's pressure and slope at the join, Pj at Tj with the secant's slope.
struct TBubbleJoin {
  Extended T = 0, P = 0, slope = 0;
};

const TBubbleJoin& BubbleJoin() {
  static const TBubbleJoin join = [] {
    TBubbleJoin j;
    for (int k = 1; k < 200000; ++k) {
      const Extended T = kTj - k * 1.0E-5L;
      Extended P = 0, slope = 0;
      AncillaryBubble(T, P, slope);
      // a Hermite cubic with end slopes m0 and the secant d rises throughout while m0 <= 2.8 d
      if (P < kPj && slope > 0 && slope * (kTj - T) <= 2.8L * (kPj - P)) {
        j = TBubbleJoin{T, P, slope};
        break;
      }
    }
    return j;
  }();
  return join;
}

}  // namespace

Extended TAir_ha::BubblePressure(Extended T) {
  if (T > kTj) return Pc;
  const TBubbleJoin& join = BubbleJoin();
  if (join.T > 0 && T > join.T) {
    const Extended span = kTj - join.T;
    const Extended t = (T - join.T) / span, t2 = t * t, t3 = t2 * t;
    const Extended secant = (kPj - join.P) / span;
    return (2 * t3 - 3 * t2 + 1) * join.P + (t3 - 2 * t2 + t) * span * join.slope + (3 * t2 - 2 * t3) * kPj +
           (t3 - t2) * span * secant;
  }
  Extended P = 0, slope = 0;
  AncillaryBubble(T, P, slope);
  return P;
}

Extended TAir_ha::DewPressure(Extended T) {
  if (T >= kTj) return 3785.02L;
  const Extended r = std::sqrt(1 - T / kTj);
  const Extended r2 = r * r, r4 = r2 * r2, r5 = r4 * r, r8 = r4 * r4;
  return kPj * std::exp(kTj / T * (-0.1567266L * r - 5.539635L * r2 + 0.7567212L * r5 - 3.514322L * r8));
}

// The fractional powers of the two density ancillaries without the general power: the same values to the
// last digits at a fraction of its cost (the state solver evaluates them at every trial temperature).
Extended TAir_ha::SatLiquidDensity(Extended T) {
  const Extended rhoJ = kRhoJMolar * Mw;
  const Extended theta = 1 - T / kTj;
  if (theta < 0) return rhoJ;
  // theta^0.65, ^0.85, ^0.95 and ^1.1 as the 13th, 17th, 19th and 22nd powers of theta^0.05
  const Extended q = theta > 0 ? std::exp(std::log(theta) / 20) : 0;
  const Extended q2 = q * q, q4 = q2 * q2, q8 = q4 * q4, q16 = q8 * q8;
  const Extended rho = rhoJ * (1 + 44.3413L * (q8 * q4 * q) - 240.073L * (q16 * q) + 285.139L * (q16 * q2 * q) -
                               88.3366L * (q16 * q4 * q2) - 0.892181L * std::log(T / kTj));
  return RefineSaturationDensity(T, rho, 0);
}

Extended TAir_ha::SatVaporDensity(Extended T) {
  const Extended rhoJ = kRhoJMolar * Mw;
  const Extended theta = 1 - T / kTj;
  if (theta < 0) return rhoJ;
  // theta^0.41 and ^2.8 from one logarithm, theta^6.5 by products and a square root
  const Extended lnTheta = theta > 0 ? std::log(theta) : 0;
  const Extended theta2 = theta * theta, theta6 = theta2 * theta2 * theta2;
  const Extended t041 = theta > 0 ? std::exp(0.41L * lnTheta) : 0, t28 = theta > 0 ? std::exp(2.8L * lnTheta) : 0;
  const Extended rho =
      rhoJ * std::exp(-2.0466L * t041 - 4.752L * theta - 13.259L * t28 - 47.652L * theta6 * std::sqrt(theta));
  return RefineSaturationDensity(T, rho, 1);
}

}  // namespace fluids
}  // namespace qor
