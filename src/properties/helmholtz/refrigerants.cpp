// Refrigerants on published equations of state (residual parts in fluid_tables.cpp): R134a, R. Tillner-Roth
// and H. D. Baehr, J. Phys. Chem. Ref. Data 23, 657 (1994); R22, W. Wagner, V. Marx and A. Pruss, Int. J.
// Refrig. 16, 373 (1993); R32, R. Tillner-Roth and A. Yokozeki, J. Phys. Chem. Ref. Data 26, 1273 (1997);
// R152a, Y. Kim, C. Borgnakke and R. E. Sonntag, Int. J. Energy Res. 21, 575 (1997); R123, B. A. Younglove
// and M. O. McLinden, J. Phys. Chem. Ref. Data 23, 731 (1994), in Helmholtz form; R23, S. G. Penoncello,
// Z. Shan and R. T Jacobsen, ASHRAE Trans. 106(1), 739 (2000); R125, H. Sunaga, R. Tillner-Roth, H. Sato and
// K. Watanabe, Int. J. Thermophys. 19, 1623 (1998). R23 and R125 carry their own transport correlations.
#include <cmath>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

// Each pair holds a coefficient and an exponent of tau = Tc / T, so a negative exponent is a
// positive power of temperature: -0.5 stands for (T / Tc)^0.5.
constexpr TIdealPowerTerm kR134aPowers[2] = {{-9.723916L, -0.5L}, {-3.92717L, -0.75L}};
// The constructor keeps the address of this object in Ideal, as the other fluids do with theirs,
// so these objects must outlive the fluids that use them; at namespace scope they do.
const THelmholtzIdeal kR134aIdeal(-1.019535L, 9.047135L, -1.629789L, kR134aPowers);

constexpr TIdealLogTerm kR22Logs[4] = {PlanckEinstein(2.22706659L, 1.55580861L), PlanckEinstein(1.87129085L, 2.82862148L),
                                       PlanckEinstein(3.9321463L, 4.82421333L), PlanckEinstein(1.10074668L, 11.392964L)};
// The empty braces hold the place of the power terms, which R22 does not have, so that the
// logarithmic terms land in the fifth argument.
const THelmholtzIdeal kR22Ideal(-11.88291821L, 8.09245192L, 3.00671581L, {}, kR22Logs);

constexpr TIdealLogTerm kR32Logs[4] = {PlanckEinstein(1.160761L, 2.2718538L), PlanckEinstein(2.645151L, 11.914421L),
                                       PlanckEinstein(5.794987L, 5.1415638L), PlanckEinstein(1.129475L, 32.768217L)};
const THelmholtzIdeal kR32Ideal(-8.258096L, 6.353098L, 3.004486L, {}, kR32Logs);

constexpr TIdealPowerTerm kR152aPowers[3] = {{-5.56713L, -1}, {0.436101L, -2}, {-0.0196281L, -3}};
const THelmholtzIdeal kR152aIdeal(-5.969835L, 7.421932L, 0.0434935L, kR152aPowers);

// The integration constants a1 and a2 are recomputed for the published residual coefficients so that the
// saturated liquid at 273.15 K has h = 200 kJ/kg and s = 1 kJ/(kg K); the other terms are the fluid's.
constexpr TIdealPowerTerm kR123Powers[3] = {{-11.11598236L, -1}, {1.94307929L, -2}, {-0.22430514L, -3}};
// In Phi0 these two enter as a1 + a2 tau. They drop out of the second tau-derivative and of the
// pressure, so they move the zero points of entropy and enthalpy and leave the heat capacities
// alone. Adding 0.1 to a2 raises h by 0.1 R Tc / Mw, about 2.48 kJ/kg.
constexpr Extended kR123A1 = -13.232536405284L, kR123A2 = 10.948028722001L;
const THelmholtzIdeal kR123Ideal(kR123A1, kR123A2, 1.04600632L, kR123Powers);

constexpr TIdealLogTerm kR125Logs[3] = {PlanckEinstein(6.856764L, 1.9757425L), PlanckEinstein(4.885985L, 4.7965398L),
                                        PlanckEinstein(3.292859L, 5.4932421L)};
const THelmholtzIdeal kR125Ideal(-12.9469L, 8.512891L, 4.911212L, {}, kR125Logs);

// Gives a fluid a one-term surface tension correlation that covers its whole range from TMin to
// Tc. It reads both from the fluid, so the constructor must set them before the call; R22 gets 116
// to 369.28 K this way. The second and third coefficients are 0, which leaves their exponents of 1
// without effect.
void CopySigmaRange(THelmholtzFluid& f, Extended a, Extended n) {
  f.SigmaTLow = f.TMin;
  f.SigmaTHigh = f.Tc;
  f.SigmaA = {a, 0, 0};
  f.SigmaN = {n, 1, 1};
}

}  // namespace

inline namespace fluids {

// ---- R134a ----

TR134a::TR134a() {
  FluidRow = 47;
  PseudoPure = false;
  // In kJ/(kmol K). The value belongs to the fitted equation and differs between the fluids here
  // (8.3144, 8.31451, 8.314471), so it must not be replaced by one common constant.
  GasConstant = 8.3144L;
  Mw = 102.032L;
  Tc = 374.1799L;
  Pc = 4059;
  // Specific volume in m^3/kg, written as the reciprocal of the critical density. It also scales
  // density to delta = rho vc, so a change here shifts the whole equation of state.
  vc = 1 / 508.0L;
  TMin = 169.85L;
  TMax = 460;
  PMax = 70000;
  PlotTLow = 220;
  PlotTHigh = 500;
  SigmaTLow = 170;
  SigmaTHigh = 374.1L;
  SigmaA = {0.06015L, 0, 0};
  SigmaN = {1.2596L, 1, 1};
  // Filled by position: the temperature limits stand directly before the four coefficients they
  // belong to, and unused coefficients are written as 0. Dropping or swapping a number changes the
  // meaning of those after it.
  Transport = {2,   230, 475, {-0.024142L, 0.00017633L, -1.6387e-7L, -6.7929e-13L},
               230, 375, {0.17091L, 0.00015035L, -2.274e-6L, 2.8021e-9L},
               21,  230, 475, {-746310, 43317, 0.044895L, -0.013643L},
               230, 375, {3902, -25.827L, 0.059549L, -4.7095e-5L}};
  HardSphereV0 = {50.74L, -7.48L, 0};
  CondScale = {1.74L, 0.74L};
  Ideal = &kR134aIdeal;
  Residual = &R134aResidual();
  // Called last, after the constants, Ideal and Residual are in place. Any new field that the
  // equation of state depends on should be set above this call.
  ReferenceState();
}

// The fractional powers of the three ancillaries by square and cube roots: the same values as the general
// power to the last digits, at a fraction of its cost (the state solver evaluates them at every trial
// temperature). Powers of a base that is not positive are 0.
namespace {
Extended SquareRoot(Extended theta) { return theta > 0 ? std::sqrt(theta) : 0; }
// std::cbrt accepts negative numbers, so the test matters here: at 380 K theta is -0.0156 and the
// bare root would be -0.25, which would pull the liquid density estimate below its constant term.
Extended CubeRoot(Extended theta) { return theta > 0 ? std::cbrt(theta) : 0; }
}  // namespace

Extended TR134a::SatPressure(Extended T, Extended) {
  // The ancillaries use their own 374.18 K, not the member Tc of 374.1799 K. At T = Tc theta is
  // therefore about 2.7e-7 and still positive.
  const Extended theta = 1 - T / 374.18L;
  return Pc * std::exp(374.18L / T *
                       (-7.686556L * theta + 2.311791L * theta * SquareRoot(theta) - 2.039554L * theta * theta -
                        3.583758L * theta * theta * theta * theta));
}

Extended TR134a::SatLiquidDensity(Extended T) {
  const Extended theta = 1 - T / 374.18L;
  const Extended c = CubeRoot(theta);  // theta^(1/3)
  // The last term is theta^(10/3), formed as theta cubed times the cube root. The near-critical
  // slope is steep: at T = Tc, theta is 2.7e-7 but c is already 0.0064, which adds about 5.7
  // kg/m^3 to the 518.2.
  const Extended rho = 518.2L + 884.13L * c + 485.84L * c * c + 193.29L * theta * theta * theta * c;
  // The ancillary value serves as the estimate handed to the refinement. The last argument selects
  // the phase, 0 for the liquid and 1 for the vapour, throughout these methods.
  return RefineSaturationDensity(T, rho, 0);
}

Extended TR134a::SatVaporDensity(Extended T) {
  // The absolute value mirrors temperatures above 374.18 K to the same distance below it, so 380 K
  // gives the same theta as 368.36 K and the roots stay positive.
  const Extended theta = std::fabs(1 - T / 374.18L);
  const Extended c = CubeRoot(theta), r = SquareRoot(theta);  // theta^(1/3), theta^(1/2)
  const Extended theta2 = theta * theta, theta5 = theta2 * theta2 * theta;
  // SquareRoot(r) is theta^(1/4), so the last two terms are theta^(9/4) and theta^(11/2). At theta
  // = 0 the exponential is 1 and the estimate is 516.86 kg/m^3.
  const Extended rho = 516.86L * std::exp(-2.837294L * c - 7.875988L * c * c + 4.478586L * r -
                                          14.140125L * theta2 * SquareRoot(r) - 52.361297L * theta5 * r);
  return RefineSaturationDensity(T, rho, 1);
}

// ---- R22 ----

TR22::TR22() {
  FluidRow = 57;
  PseudoPure = false;
  GasConstant = 8.31451L;
  Mw = 86.4686L;
  Tc = 369.28L;
  Pc = 4988.5L;
  vc = 1 / 520.0L;
  TMin = 116;
  TMax = 550.001L;
  PMax = 200000;
  PlotTLow = 200;
  PlotTHigh = 500;
  CopySigmaRange(*this, 0.061918L, 1.2348L);
  Transport = {2,   220, 645, {-0.007L, 6e-5L, 0, 0},
               144, 340, {0.23530925L, -0.000495L, 0, 0},
               11,  220, 440, {6.1943e-7L, 0.000239551L, -0.00760574L, 0},
               170, 360, {5765.2L, -53.815L, 0.17657L, -0.00019663L}};
  HardSphereV0 = {51.8L, -38.31L, 22.85L};
  CondScale = {1.62L, 0.44L};
  Ideal = &kR22Ideal;
  Residual = &R22Residual();
  ReferenceState();
}

Extended TR22::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / Tc;
  // The theta^12.5 term matters far below the critical point. At 300 K the power is below 1e-9,
  // but at 116 K it is about 0.009 and the term raises the pressure by some 24 percent.
  return Pc * std::exp(Tc / T *
                       (-7.12505905806L * theta + 2.13594632671L * RealPower(theta, 1.5L) -
                        1.85470171486L * theta * theta - 3.18937899429L * RealPower(theta, 4.5L) +
                        7.65063249703L * RealPower(theta, 12.5L)));
}

Extended TR22::SatLiquidDensity(Extended T) {
  const Extended theta = 1 - T / Tc;
  // The bracket is the density relative to the critical one, and dividing by vc turns it into
  // kg/m^3; at theta = 0 it gives 520. The exponents are written as 1.0L / 3 because 1 / 3 in
  // integers would be 0.
  const Extended rho = (1 + 1.66782802662L * RealPower(theta, 1.0L / 3) + 1.10000518217L * RealPower(theta, 2.0L / 3) -
                        0.625414021491L * theta + 0.573361957841L * RealPower(theta, 4.0L / 3) +
                        0.20527063112L * RealPower(theta, 13.0L / 3)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TR22::SatVaporDensity(Extended T) {
  const Extended theta = 1 - T / Tc;
  // The linear and logarithmic terms largely cancel: at 300 K they are about 16.99 and -19.24.
  // Their coefficients need all their digits, and neither can be changed without the other.
  const Extended rho =
      std::exp(-1.69481229867L * RealPower(theta, 1.0L / 3) - 2.25856327934L * RealPower(theta, 2.0L / 3) +
               90.5505883904L * theta + 33.6728099593L * theta * theta + 13.5492947722L * RealPower(theta, 7.0L / 3) +
               38.956980898L * RealPower(theta, 11.0L / 3) + 17.6998069847L * RealPower(theta, 8) +
               92.6025375349L * std::log(T / Tc)) /
      vc;
  return RefineSaturationDensity(T, rho, 1);
}

// ---- R32 ----

TR32::TR32() {
  FluidRow = 37;
  PseudoPure = false;
  GasConstant = 8.3144L;
  Mw = 52.024L;
  Tc = 351.255L;
  Pc = 5784;
  vc = 1 / 424.0L;
  TMin = 136.34L;
  TMax = 435;
  PMax = 70000;
  PlotTLow = 140;
  PlotTHigh = 400;
  CopySigmaRange(*this, 0.07216L, 1.252L);
  Transport = {2,   190, 350, {0.00229059183L, 7.2935466e-6L, 1.26162096e-7L, -5.80680852e-11L},
               190, 350, {0.233370166L, 0.00172824123L, -1.18118087e-5L, 1.6325071e-8L},
               21,  190, 350, {575246.411L, 35421.9975L, 26.7145938L, -0.0503600143L},
               190, 350, {1886.35923L, -12.218996L, 0.0268708601L, -1.910348e-5L}};
  HardSphereV0 = {33.07L, -18.61L, 9.26L};
  CondScale = {1.75L, 0.44L};
  Ideal = &kR32Ideal;
  Residual = &R32Residual();
  ReferenceState();
}

Extended TR32::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / 351.255L;
  // The prefactor is the critical pressure the ancillary was fitted with, so at 351.255 K the
  // result is 5781.16 kPa and not the member Pc of 5784.
  return 5781.16L * std::exp(351.255L / T *
                             (-7.44892L * theta + 1.6886L * RealPower(theta, 1.5L) - 1.908L * RealPower(theta, 2.5L) -
                              2.81L * RealPower(theta, 5)));
}

Extended TR32::SatLiquidDensity(Extended T) {
  const Extended theta = 1 - T / 351.255L;
  const Extended rho = 424 + 434.55L * RealPower(theta, 0.25L) + 1296.53L * RealPower(theta, 2.0L / 3) -
                       777.49L * theta + 366.84L * RealPower(theta, 5.0L / 3);
  return RefineSaturationDensity(T, rho, 0);
}

Extended TR32::SatVaporDensity(Extended T) {
  Extended rho;
  // Above 220 K the fitted exponential gives the estimate. At and below it the vapour is thin
  // enough for the ideal gas law at the saturation pressure, where kPa times kg/kmol over kJ/kmol
  // yields kg/m^3. At 220 K the branches give about 2.79 and 2.67 kg/m^3, so the estimate has a
  // small step there before refinement.
  if (T > 220) {
    const Extended theta = 1 - T / 351.255L;
    rho = 424 * std::exp(-1.969L * RealPower(theta, 1.0L / 3) - 2.0222L * RealPower(theta, 2.0L / 3) -
                         6.7409L * RealPower(theta, 4.0L / 3) - 27.479L * RealPower(theta, 11.0L / 3));
  } else {
    rho = SatPressure(T, 0) * Mw / (8.314471L * T);
  }
  return RefineSaturationDensity(T, rho, 1);
}

// ---- R152a ----

TR152a::TR152a() {
  FluidRow = 58;
  PseudoPure = false;
  GasConstant = 8.314471L;
  Mw = 66.051L;
  Tc = 386.41L;
  Pc = 4519.8L;
  vc = 1 / 368.0L;
  TMin = 213;
  TMax = 433.01L;
  PMax = 20000;
  PlotTLow = 200;
  PlotTHigh = 425;
  CopySigmaRange(*this, 0.059L, 1.221L);
  Transport = {2,   160, 440, {-0.014942L, 9.733e-5L, 0, 0},
               160, 440, {0.27878L, -0.00075896L, 5.8688e-7L, 0},
               21,  160, 440, {-469100, 35962, 0, 0},
               180, 370, {14593, -138, 0.44063L, -0.0004698L}};
  HardSphereV0 = {47.63L, -16.91L, 5.67L};
  CondScale = {1.65L, 0.75L};
  Ideal = &kR152aIdeal;
  Residual = &R152aResidual();
  ReferenceState();
}

Extended TR152a::SatPressure(Extended T, Extended) {
  constexpr Extended a[6] = {-7.45327148L, 2.15316333L, -1.65433092L, -2.95084968L, -208.908493L, 149204765.0L};
  // Exponents in halves, so 3 means theta^1.5 and 72 means theta^36. The huge last coefficient
  // belongs to a tiny power: at 213 K theta^36 is about 3e-13 and the term about 4e-5.
  constexpr int k[6] = {2, 3, 4, 8, 31, 72};
  const Extended theta = 1 - T / Tc;
  Extended sum = 0;
  for (int i = 0; i < 6; ++i) sum += a[i] * RealPower(theta, k[i] / 2.0L);
  return Pc * std::exp(Tc / T * sum);
}

Extended TR152a::SatLiquidDensity(Extended T) {
  constexpr Extended a[7] = {45.3931906L,   -490.92384L,  4905.17957L, -11257.9389L,
                             9146.18119L, -3891.76428L, 1547.38314L};
  // Exponents in sixths, from theta^(2/3) to theta^(13/6). At 300 K single terms exceed a thousand
  // in size while the sum is only about 2.4, so rounding the coefficients would spoil the density.
  constexpr int k[7] = {4, 6, 8, 9, 10, 12, 13};
  const Extended theta = 1 - T / Tc;
  Extended sum = 1;
  for (int i = 0; i < 7; ++i) sum += a[i] * RealPower(theta, k[i] / 6.0L);
  return RefineSaturationDensity(T, sum / vc, 0);
}

Extended TR152a::SatVaporDensity(Extended T) {
  constexpr Extended a[7] = {-20.2698333L, -326.308568L, 480.243917L, -350.558489L,
                             -128.120129L, -1289618.49L, 1565212.8L};
  constexpr int k[7] = {1, 3, 4, 5, 15, 58, 59};
  const Extended theta = 1 - T / Tc;
  Extended sum = 0;
  // The stored numbers are one less than the thirds used: k = 1 gives theta^(2/3) and k = 59 gives
  // theta^20.
  for (int i = 0; i < 7; ++i) sum += a[i] * RealPower(theta, (k[i] + 1) / 3.0L);
  // The theta^0.325 term and the logarithm do not fit the pattern of the table and are added
  // apart. The ratio is Tc / T here, so the logarithm is positive below Tc; at 300 K it adds about
  // 27.2 against a table sum near -29.8.
  sum += -0.655407892L * RealPower(theta, 0.325L) + 107.600725L * std::log(Tc / T);
  return std::exp(sum) / vc;
}

// ---- R123 ----

TR123::TR123() {
  FluidRow = 17;
  PseudoPure = false;
  GasConstant = 8.31451L;
  Mw = 152.93L;
  Tc = 456.831L;
  Pc = 3668;
  vc = 1 / 550.0L;
  TMin = 166;
  TMax = 525;
  PMax = 40000;
  PlotTLow = 200;
  PlotTHigh = 500;
  CopySigmaRange(*this, 0.05602L, 1.235L);
  Transport = {2,   220, 620, {-0.0011109L, 1.6959e-5L, 7.7341e-8L, -4.9502e-11L},
               220, 450, {0.032973L, 0.00087614L, -3.3552e-6L, 3.2717e-9L},
               21,  220, 620, {-390290, 35998, 5.0061L, -0.011163L},
               220, 450, {13297, -99.562L, 0.25538L, -0.0002206L}};
  HardSphereV0 = {75.69L, -25, 12.11L};
  CondScale = {1.55L, 0};
  Ideal = &kR123Ideal;
  Residual = &R123Residual();
  ReferenceState();
}

Extended TR123::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / Tc;
  return Pc * std::exp(Tc / T *
                       (-7.44755268L * theta + 2.22205828L * RealPower(theta, 1.5L) - 1.90007722L * theta * theta -
                        3.19471827L * RealPower(theta, 4) - 1.29982316L * RealPower(theta, 6.5L)));
}

Extended TR123::SatLiquidDensity(Extended T) {
  const Extended theta = 1 - T / Tc;
  const Extended rho = (1 + 2.03212541L * RealPower(theta, 0.355L) + 0.615138615L * RealPower(theta, 2.0L / 3) -
                        0.78309375L * theta + 0.953698023L * RealPower(theta, 4.0L / 3)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TR123::SatVaporDensity(Extended T) {
  const Extended theta = 1 - T / Tc, Tr = T / Tc;
  const Extended Ps = SatPressure(T, 0);
  const Extended Zc = Pc * vc * Mw / (GasConstant * Tc);
  // The compressibility factor is built to meet both limits. As Ps goes to 0 it tends to 1, the
  // ideal gas; at Tc, where Ps = Pc, Tr = 1 and theta = 0, it becomes Zc, about 0.2685, and the
  // density below comes out as 1 / vc = 550 kg/m^3. The estimate inherits any change made to
  // SatPressure.
  const Extended Z = 1 + (Zc - 1) * (Ps / Pc) / Tr *
                             (1 + RealPower(theta, 0.355L) *
                                      (19.3645723L - 61.8013768L * Tr + 68.0458573L * Tr * Tr - 26.4760176L * Tr * Tr * Tr));
  return RefineSaturationDensity(T, Ps * Mw / (Z * GasConstant * T), 1);
}

// ---- R23 ----

TR23::TR23() {
  FluidRow = 49;
  PseudoPure = false;
  GasConstant = 8.31451L;
  Mw = 70.014L;
  Tc = 299.2793L;
  Pc = 4827.3L;
  vc = 0.0019014913396576936L;
  TMin = 118.02L;
  TMax = 475;
  PMax = 120000;
  PlotTLow = 160;
  PlotTHigh = 400;
  CopySigmaRange(*this, 0.06562L, 1.29L);
  Ideal = nullptr;  // Phi0 and its tau-derivatives below
  Residual = &R23Residual();
  // No dense-fluid coefficients are set above, because Viscosity and Conductivity go through this
  // class's own Transport method.
  ReferenceState();
}

// From the ideal-gas heat capacity cp0(tau) = c0 + c1 tau + ... + c4 tau^4 (kJ/(kg K)) with the enthalpy and
// entropy of the ideal gas at 273.15 K and 1 kPa.
Extended TR23::Phi0(Extended tau, Extended delta) {
  constexpr Extended c[5] = {1.787316L, -1.921431L, 1.158205L, -0.3272369L, 0.03550747L};
  constexpr Extended T0 = 273.15L, P0 = 1;
  const Extended R = GasConstant;
  const Extended tau0 = Tc / T0;
  // Reduced density of the ideal gas at the reference state: P0 Mw / (R T0) is about 0.0308
  // kg/m^3, and times vc about 5.86e-5.
  const Extended delta0 = P0 * Mw * vc / (R * T0);
  // antiderivatives of cp0/tau^2 and cp0/tau
  auto F1 = [&](Extended t) {
    return -c[0] / t + c[1] * std::log(t) + c[2] * t + c[3] * t * t / 2 + c[4] * t * t * t / 3;
  };
  auto F2 = [&](Extended t) {
    return c[0] * std::log(t) + c[1] * t + c[2] * t * t / 2 + c[3] * t * t * t / 3 + c[4] * t * t * t * t / 4;
  };
  // Integration constants cancel in these differences, so F1 and F2 need none.
  const Extended I1 = F1(tau) - F1(tau0), I2 = F2(tau) - F2(tau0);
  // The reference enthalpy and entropy are molar, in kJ/kmol and kJ/(kmol K), and are divided by R
  // alone; the heat capacity is per kilogram, so its integrals carry the factor Mw / R.
  return std::log(delta * tau0 / (delta0 * tau)) + 26632.36993L * tau / (R * Tc) - 178.8420355L / R - 1 -
         Mw * tau / R * I1 + Mw / R * I2;
}

// Analytic derivatives of Phi0. The coefficients, T0, F1 and the reference enthalpy are repeated
// from there and must be changed in both places, or energies and heat capacities would no longer
// match Phi0.
bool TR23::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  // Phi0_tau = -1/tau + h0/(R Tc) - (Mw/R) F1 from tau0 to tau, Phi0_tautau = (1 - (Mw/R) cp0(tau))/tau^2
  constexpr Extended c[5] = {1.787316L, -1.921431L, 1.158205L, -0.3272369L, 0.03550747L};
  constexpr Extended T0 = 273.15L;
  const Extended R = GasConstant;
  const Extended tau0 = Tc / T0;
  auto F1 = [&](Extended t) {
    return -c[0] / t + c[1] * std::log(t) + c[2] * t + c[3] * t * t / 2 + c[4] * t * t * t / 3;
  };
  const Extended heat = c[0] + tau * (c[1] + tau * (c[2] + tau * (c[3] + tau * c[4])));
  // F2 does not appear: differentiating -tau I1 + I2 gives -I1 - cp0/tau + cp0/tau, and the last
  // two cancel.
  phiTau = -1 / tau + 26632.36993L / (R * Tc) - Mw / R * (F1(tau) - F1(tau0));
  // This is minus the ideal cv/R over tau^2. At tau = 1 the heat capacity is 0.73236 kJ/(kg K), Mw
  // / R times it is 6.167, and the result is -5.167.
  phiTauTau = (1 - Mw / R * heat) / (tau * tau);
  return true;
}

Extended TR23::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / Tc;
  return Pc * std::exp(Tc / T *
                       (-7.59491161941L * theta + 3.45842471619L * RealPower(theta, 1.5L) -
                        3.60176406935L * theta * theta - 150.169057312L * RealPower(theta, 9) +
                        174.72744916L * RealPower(theta, 9.5L)));
}

Extended TR23::SatLiquidDensity(Extended T) {
  constexpr Extended a[5] = {1.90560450477L, -2.61966653422L, 14.7887984695L, -22.1876621201L, 11.2876339094L};
  const Extended theta = 1 - T / Tc;
  Extended sum = 1;
  // Term i carries the exponent i/3, from theta^(1/3) to theta^(5/3), hence the shifted index into
  // the table.
  for (int i = 1; i <= 5; ++i) sum += a[i - 1] * RealPower(theta, i / 3.0L);
  return RefineSaturationDensity(T, sum / vc, 0);
}

Extended TR23::SatVaporDensity(Extended T) {
  constexpr Extended a[8] = {-2.26918215108L, 0.873632889936L, -7.29149185458L, -33.7977378746L,
                             5561.74851072L,  -18183.5762711L, 20267.5983245L,  -7725.32259479L};
  // Exponents in thirds. The last four terms are large and nearly cancel: at 118.02 K they are
  // about 275, -759, 716 and -231.
  constexpr int k[8] = {1, 2, 3, 10, 18, 19, 20, 21};
  const Extended theta = 1 - T / Tc;
  Extended sum = 0;
  for (int i = 0; i < 8; ++i) sum += a[i] * RealPower(theta, k[i] / 3.0L);
  return RefineSaturationDensity(T, std::exp(sum) / vc, 1);
}

// Serves both properties, with the flag choosing the formulas, the name passed to TransportState
// and the unit kind. The state is resolved first; a check-only run, a failed state or a pending
// error ends with NotAvailable before any correlation is evaluated.
Extended TR23::Transport(const TPropertyInputs& inputs, bool conductivity) {
  TFloatFlagsGuard guard;
  if (CheckOnly) return NotAvailable;
  Extended T = 0, rho = 0, P = 0;
  if (!TransportState(conductivity ? "Conductivity" : "Viscosity", inputs, T, rho, P)) return NotAvailable;
  if (HasError()) return NotAvailable;
  // The correlations work in kmol/m^3. With molar units rho is already that; otherwise Mw converts
  // it, so 1400.28 kg/m^3 becomes 20.
  const Extended rhoM = UnitSettings.MolarUnits ? rho : rho / Mw;
  Extended value;
  if (!conductivity) {
    // L is 0 at 243.91 K, where the collision integral is exp(0.4425728), about 1.557.
    const Extended L = std::log(T / 243.91L);
    const Extended omega = std::exp(0.4425728L - 0.5138403L * L + 0.1547566L * L * L - 0.02821844L * L * L * L +
                                    0.001578286L * L * L * L * L);
    const Extended eta0 = 0.3125L * 1e24L * std::sqrt(Mw * 1.380658e-23L * T / 1.8919101358112522e27L) /
                          (0.42781L * 0.42781L * omega);
    const Extended B = 0.1832L * 32.174L * 32.174L / (32.174L - rhoM) * std::sqrt(T) *
                       std::exp(rhoM / (32.174L - rhoM) * 771.23L / (8.31451L * T));
    // Blends the dilute-gas value with a dense-fluid term by density, then converts from
    // micropascal seconds. At zero density the weights are 1 and 0, leaving eta0; at 20 kmol/m^3
    // they are about 0.278 and 0.535. The form requires rhoM below 32.174, where the denominator
    // in B reaches 0.
    value = (eta0 * RealPower((32.174L - rhoM) / 32.174L, 1.3163L) + B * RealPower(rhoM / 32.174L, 1.3163L)) * 1e-6L;
  } else {
    // Dilute-gas conductivity in mW/(m K), 13.56 at 300 K. The line crosses zero near 47 K, well
    // below TMin. The limiting density in this branch is 68.345 kmol/m^3, not the one used for
    // viscosity.
    const Extended lambda0 = 0.05366L * T - 2.537L;
    const Extended B = 0.14914L * 68.345L * 68.345L / (68.345L - rhoM) * std::sqrt(T) *
                       std::exp(rhoM / (68.345L - rhoM) * 2508.58L / (8.31451L * T));
    value = (lambda0 * RealPower((68.345L - rhoM) / 68.345L, 0.94215L) + B * RealPower(rhoM / 68.345L, 0.94215L)) *
            0.001L;
  }
  // Conversion comes last because both branches produce Pa s or W/(m K).
  FromInternalUnits(conductivity ? KindConductivity : KindViscosity, value);
  return value;
}

Extended TR23::Viscosity(const TPropertyInputs& inputs) { return Transport(inputs, false); }
Extended TR23::Conductivity(const TPropertyInputs& inputs) { return Transport(inputs, true); }

// ---- R125 ----

TR125::TR125() {
  FluidRow = 73;
  PseudoPure = false;
  GasConstant = 8.314471L;
  Mw = 120.022L;
  Tc = 339.165L;
  Pc = 3618;
  vc = 1 / 568.0L;
  TMin = 172.52L;
  TMax = 440;
  PMax = 70000;
  PlotTLow = 200;
  PlotTHigh = 400;
  CopySigmaRange(*this, 0.0526L, 1.24L);
  Ideal = &kR125Ideal;
  Residual = &R125Residual();
  ReferenceState();
}

Extended TR125::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / Tc;
  return Pc * std::exp(Tc / T *
                       (-7.435645L * theta + 1.341794L * RealPower(theta, 1.5L) - 3.367536L * theta * theta * theta -
                        1.697153L * RealPower(theta, 6)));
}

Extended TR125::SatLiquidDensity(Extended T) {
  const Extended theta = 1 - T / Tc;
  const Extended rho = (1 + 1.887307L * RealPower(theta, 0.355L) + 1.28166L * RealPower(theta, 2.0L / 3) -
                        1.682786L * theta + 1.34814L * RealPower(theta, 4.0L / 3)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TR125::SatVaporDensity(Extended T) {
  const Extended theta = 1 - T / Tc, Tr = T / Tc;
  const Extended Ps = SatPressure(T, 0);
  const Extended R = GasConstant;
  const Extended Zc = Pc * vc * Mw / (R * Tc);
  const Extended Tr2 = Tr * Tr, Tr4 = Tr2 * Tr2;
  // Same construction as for R123, but with the eighth power of Tr in the denominator. At Tc the
  // bracket is 1 and Z equals Zc, about 0.271, so the estimate meets 568 kg/m^3.
  const Extended Z = 1 + (Zc - 1) * (Ps / Pc) / (Tr4 * Tr4) *
                             (1 - 0.698842L * RealPower(theta, 0.355L) - 2.745433L * RealPower(theta, 0.71L) +
                              2.288954L * theta + 0.416675L * theta * theta);
  return RefineSaturationDensity(T, Ps * Mw / (Z * R * T), 1);
}

Extended TR125::Transport(const TPropertyInputs& inputs, bool conductivity) {
  TFloatFlagsGuard guard;
  if (CheckOnly) return NotAvailable;
  Extended T = 0, rho = 0, P = 0;
  if (!TransportState(conductivity ? "Conductivity" : "Viscosity", inputs, T, rho, P)) return NotAvailable;
  if (HasError()) return NotAvailable;
  const Extended rhoM = UnitSettings.MolarUnits ? rho : rho / Mw;
  Extended value;
  if (!conductivity) {
    const Extended Ts = T / 250;
    const Extended omega = 1.16145L / RealPower(Ts, 0.14874L) + 0.52487L * std::exp(-0.7732L * Ts) +
                           2.16178L * std::exp(-2.43787L * Ts);
    // Dilute-gas viscosity directly in Pa s. At 250 K Ts is 1, omega about 1.59 and eta0 about
    // 1.09e-5.
    const Extended eta0 = 2.669579e-8L * std::sqrt(Mw * T) / (0.515L * 0.515L * omega);
    // The -1 makes the excess vanish at zero density, so eta0 remains alone. The factor rhoM Mw vc
    // - 1 is delta - 1 and changes sign at the critical density, about 4.73 kmol/m^3.
    const Extended excess =
        1e-7L * std::exp(-16.674402L + 2216.9228L / T) *
        (std::exp(RealPower(rhoM, 0.1L) * (17.25737L - 25584.315L / RealPower(T, 1.5L)) +
                  RealPower(rhoM, 0.5L) * (rhoM * Mw * vc - 1) * (0.05567505L - 21.39703L / T + 24667.515L / (T * T))) -
         1);
    value = eta0 + excess;
  } else {
    // A quartic in molar density whose first bracket is the dilute-gas conductivity: at 300 K it
    // gives about 0.0139 W/(m K).
    value = (-0.00200919L + 3.30401e-5L * T + 6.69723e-8L * T * T) + rhoM * (0.000423907L + 2.8267e-6L * T) +
            rhoM * rhoM * (0.00138085L - 1.87798e-6L * T) + rhoM * rhoM * rhoM * (-0.000171205L + 1.71075e-7L * T) +
            rhoM * rhoM * rhoM * rhoM * (7.21695e-6L + 8.19274e-11L * T);
  }
  FromInternalUnits(conductivity ? KindConductivity : KindViscosity, value);
  return value;
}

Extended TR125::Viscosity(const TPropertyInputs& inputs) { return Transport(inputs, false); }
Extended TR125::Conductivity(const TPropertyInputs& inputs) { return Transport(inputs, true); }

}  // namespace fluids
}  // namespace qor
