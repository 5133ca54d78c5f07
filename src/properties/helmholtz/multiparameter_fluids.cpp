// Neon: R. S. Katti, R. T Jacobsen, R. B. Stewart and M. Jahangiri, Adv. Cryog. Eng. 31, 1189 (1986).
// Ethylene: M. Jahangiri, R. T Jacobsen, R. B. Stewart and R. D. McCarty, J. Phys. Chem. Ref. Data 15, 593
// (1986). Methanol: K. M. de Reuck and R. J. B. Craven, Methanol, International Thermodynamic Tables of the
// Fluid State 12, IUPAC (1993). n-Pentane: R. Span and W. Wagner, Int. J. Thermophys. 24, 41 (2003).
// Cyclohexane: S. G. Penoncello, A. R. H. Goodwin and R. T Jacobsen, Int. J. Thermophys. 16, 519 (1995).
// Xenon: E. W. Lemmon and R. Span, J. Chem. Eng. Data 51, 785 (2006). Residual tables in fluid_tables.cpp.
#include "properties/helmholtz/multiparameter_fluids.h"

#include <cmath>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_support.h"
#include "properties/helmholtz/ideal_cp.h"

namespace qor {

using namespace helmholtz;

namespace {

// Defines six pure fluids through their constants and explicit correlations. Each constructor sets
// the constants, then the residual table, and calls ReferenceState() last. Neon, ethylene,
// methanol and xenon point Ideal at one of the objects here, while n-pentane and cyclohexane
// override Phi0 and IdealTauDerivatives with integrated heat capacities. The saturation functions
// evaluate a correlation in T; apart from early returns at the critical point, the vapour
// densities and the liquid ones except neon's and xenon's then pass through
// RefineSaturationDensity, whose last argument is 0 for liquid and 1 for vapour.
const THelmholtzIdeal kNeonIdeal(10.72380803L, -16.75308709L, 1.5L);

// THelmholtzIdeal keeps only a span of this table, so it needs static storage. The twelve terms of
// weight 1 match the 3*6 - 6 = 12 vibrational modes of a six-atom molecule; each theta is a
// characteristic temperature over Tc, so 15.4205 stands for about 4354 K.
constexpr TIdealLogTerm kEthyleneLogs[12] = {
    PlanckEinstein(1, 15.420510584207L), PlanckEinstein(1, 15.812902955319L), PlanckEinstein(1, 15.828190969777L),
    PlanckEinstein(1, 15.23195840588L),  PlanckEinstein(1, 8.270815822263L),  PlanckEinstein(1, 7.3586309595488L),
    PlanckEinstein(1, 6.8388384679463L), PlanckEinstein(1, 6.2986619570653L), PlanckEinstein(1, 5.2132129304837L),
    PlanckEinstein(1, 4.8361085738309L), PlanckEinstein(1, 4.8055325449131L), PlanckEinstein(1, 4.2092999810161L)};
// The coefficient 3 of ln tau contributes 3 to -tau^2 Phi0_tautau = cv0/R, the translational and
// rotational share of a nonlinear molecule.
const THelmholtzIdeal kEthyleneIdeal(8.68775974L, -4.47964237L, 3, {}, kEthyleneLogs);

// These weights are fitted, and two are negative, so only the sum of the terms has a physical
// meaning and none can be dropped or changed alone.
constexpr TIdealLogTerm kMethanolLogs[7] = {
    PlanckEinstein(10.9926773951L, 4.11978538315L),  PlanckEinstein(18.3368299465L, 3.26499998052L),
    PlanckEinstein(-16.3660043791L, 3.76946349682L), PlanckEinstein(-6.22323476219L, 2.93149354474L),
    PlanckEinstein(2.80353628228L, 8.22555789084L),  PlanckEinstein(1.07780989422L, 10.3162789084L),
    PlanckEinstein(0.9696569702L, 0.532489267209L)};
const THelmholtzIdeal kMethanolIdeal(7.41125248L, -2.39910683L, 2.9007911885L, {}, kMethanolLogs);

// Xenon's ideal part: cp0/R = 2.5; a1 and a2 put h = 0 and s = 0 at the normal boiling point.
const THelmholtzIdeal kXenonIdeal(-3.8227178129L, 3.8416395351L, 1.5L);

// n-pentane's ancillary equations were fitted with these critical constants.
constexpr Extended kPentaneAncillaryTc = 469.69L, kPentaneAncillaryRhoc = 3.182524394L;  // K, kmol/m^3

}  // namespace

// Inline, so qor::TNeon and qor::fluids::TNeon name the same class.
inline namespace fluids {

// ---- Neon ----

TNeon::TNeon() {
  FluidRow = 55;
  PseudoPure = false;
  GasConstant = 8.3144L;
  Mw = 20.179L;
  Tc = 44.49L;
  Pc = 2680;
  // Specific critical volume in m^3/kg: 23.88 kmol/m^3 times Mw is 481.9 kg/m^3. Mw must already
  // be set. Ethylene and methanol give their critical density per mass, so Mw does not enter
  // there.
  vc = 1 / (23.88L * Mw);
  TMin = 24.56L;
  TMax = 700;
  PMax = 70000;
  PlotTLow = 25;
  PlotTHigh = 80;
  SetSigma(24.55L, 44.5L, {0.0082803L, 0.0173278L, -0.0027336L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,  27, 1000, {0.002920369L, 0.000201711L, -1.797972e-7L, 8.466614e-11L},
               26, 44, {0.4158779L, -0.02383733L, 0.0006923518L, -7.78127e-6L},
               21, 27, 1000, {1522462, 132953.6L, -121.0937L, 0.05751615L},
               25, 44, {932.9838L, -56.47833L, 1.265551L, -0.01027686L}};
  Ideal = &kNeonIdeal;
  Residual = &NeonResidual();
  // Called from the fluid's own constructor and after all assignments: any virtual function
  // reached from here resolves to this class's override, which a call from a base constructor
  // would not do.
  ReferenceState();
}

Extended TNeon::Phi0(Extended tau, Extended delta) {
  // The ideal part contains ln delta, so a zero or negative density is replaced by a small
  // positive one to keep the logarithm finite.
  return THelmholtzTableFluid::Phi0(tau, delta > 0 ? delta : 1e-6L);
}

Extended TNeon::SatPressure(Extended T, Extended) {
  const Extended x = T / Tc;
  // Large terms of opposite sign nearly cancel: at T = Tc the seven coefficients add up to about
  // -0.004, giving 0.996 Pc. Shortening any coefficient would shift the pressure visibly.
  return Pc * std::exp(7038.592L + 340.0876L / x + 9463.633L * x - 4382.367L * RealPower(x, 1.5L) +
                       845.6158L * x * x - 10888.39L * RealPower(x, 0.5L) - 2417.175L * RealPower(x, -0.5L));
}

Extended TNeon::SatLiquidDensity(Extended T) {
  // At Tc both y and the logarithm are 0, which leaves 1/vc. The result is returned as the
  // correlation gives it, without refinement.
  const Extended y = (Tc - T) / T;  // divided by T
  return (1 + 92.56541069L * y - 35.57640388L * RealPower(y, 5.0L / 3) + 3.4966718474L * y * y * y +
          1.216513966L * RealPower(y, 0.325L) + 86.52011555L * std::log(T / Tc)) /
         vc;
}

Extended TNeon::SatVaporDensity(Extended T) {
  const Extended theta = 1 - T / Tc;
  // s is minus the logarithm of the reduced density. At Tc only the constant 1.7e-5 remains, so
  // the density there is 1/vc to within about 0.002 percent.
  const Extended s = 1.698759e-5L - 739.0727L * RealPower(theta, 0.325L) - 123.7462L * RealPower(theta, 1.5L) +
                     77.38572L * theta * theta - 114.1601L * RealPower(theta, 0.5L) +
                     818.8142L * RealPower(theta, 1.0L / 3) + 101.4785L * theta;
  return RefineSaturationDensity(T, std::exp(-s) / vc, 1);
}

// ---- Ethylene ----

TEthylene::TEthylene() {
  FluidRow = 34;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 28.054L;
  Tc = 282.3452L;
  Pc = 5040.1L;
  vc = 1 / 214.164236L;
  TMin = 104;
  TMax = 450;
  PMax = 260000;
  PlotTLow = 160;
  PlotTHigh = 400;
  SetSigma(104, 282.34L, {0.0534828L, -0.0132207L, 0.0199706L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,   169, 475, {-0.0009231946L, 2.687541e-5L, 1.487888e-7L, 0},
               104, 270, {0.3715454L, -0.001095929L, 6.832366e-8L, 0},
               21,  169, 475, {-1373599, 45071.27L, -20.15093L, 0},
               110, 270, {3111.31L, -39.82256L, 0.1774713L, -0.0002671139L}};
  Ideal = &kEthyleneIdeal;
  Residual = &EthyleneResidual();
  ReferenceState();
}

Extended TEthylene::SatPressure(Extended T, Extended) {
  const Extended theta = 1 - T / Tc;
  // Vapour-pressure equation of the Wagner form: ln(P/Pc) is Tc/T times a sum of powers of theta,
  // so P equals Pc exactly at T = Tc.
  return Pc * std::exp(Tc / T *
                       (-6.373572165L * theta + 1.363317303L * RealPower(theta, 1.5L) - 0.319726907L * theta * theta -
                        1.157656259L * theta * theta * theta - 1.899024189L * RealPower(theta, 5.5L)));
}

Extended TEthylene::SatLiquidDensity(Extended T) {
  const Extended a = RealPower(Tc / T - 1, 1.0L / 3);
  // The first term of the correlation divides by a, so the critical point must be answered before
  // it. Away from there that term is tiny: 1 K below Tc, a is 0.153 and the term about 2e-5.
  if (a == 0) return 1 / vc;
  const Extended a2 = a * a, a4 = a2 * a2;
  const Extended rho = (1 - 2.973241426e-6L / a - 1.759597892L * a + 1.297770957L * a2 - 1.735448063L * a4 +
                        0.9422348274L * a4 * a - 0.04226244872L * a4 * a4 + 3.131180969L * RealPower(a, 0.975L)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TEthylene::SatVaporDensity(Extended T) {
  const Extended c = Tc / T - 1;
  // ln(T/Tc) equals -ln(1 + c), so close to Tc it works against the positive term linear in c. At
  // Tc the exponent is 0 and the correlation gives 1/vc.
  const Extended rho = std::exp(-1.722832379L * RealPower(c, 1.0L / 3) + 19.03195837L * c +
                                30.38649257L * RealPower(c, 4.0L / 3) - 41.14655232L * RealPower(c, 5.0L / 3) +
                                12.75383046L * RealPower(c, 7.0L / 3) - 3.767668608L * RealPower(c, 8.0L / 3) +
                                31.80542637L * std::log(T / Tc)) /
                       vc;
  return RefineSaturationDensity(T, rho, 1);
}

// ---- Methanol ----

TMethanol::TMethanol() {
  FluidRow = 64;
  PseudoPure = false;
  GasConstant = 8.31448L;
  Mw = 32.04216L;
  Tc = 513.38L;
  Pc = 8103.5L;
  vc = 1 / 281.496L;
  TMin = 175.61L;
  TMax = 570;
  PMax = 800000;
  PlotTLow = 200;
  PlotTHigh = 550;
  SetSigma(176, 512.6L, {0.1226257L, -0.1994044L, 0.1533744L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,    -999, -999, {-0.00830294L, 6.877231e-5L, 0, 0},
               290,  350,  {0.2207L, -7.5e-5L, 0, 0},
               21,   0,    0,    {246032.9L, 37866.96L, 0, 0},
               -999, 350,  {0, -7.5e-5L, 0.02521645L, 0}};
  Ideal = &kMethanolIdeal;
  Residual = &MethanolResidual();
  ReferenceState();
}

void TMethanol::ResidualValues(Extended tau, Extended delta, unsigned want, TPhiValues& out) const {
  // Must come first: the loop below adds the extra terms to what the table has put in out.
  THelmholtzTableFluid::ResidualValues(tau, delta, want, out);
  // Group C: n delta^d exp(g Ft tau - j - (k Fd delta)^m).
  constexpr Extended Fd = 1.00863030999L, Ft = 0.998480657603L;
  struct TTerm {
    Extended n;
    int d;
    Extended k;
    int m;
    Extended g, j;
  };
  // The exponential here is linear in tau and has its own power m of the scaled density, a shape
  // the table's term types do not offer, hence the separate sum.
  static constexpr TTerm terms[8] = {
      {-8.19291988442L, 1, 2, 2, 3.9L, 6},  {0.478601004557L, 1, 2, 3, 3.9L, 6},   {-0.444161392885L, 1, 3, 2, 3.9L, 6},
      {0.17962181041L, 1, 3, 4, 3.9L, 6},   {-0.687602278259L, 1, 4, 2, 3.9L, 6},  {2.40459848295L, 3, 3, 3, 23.1L, 25},
      {-6.88463987466L, 3, 4, 2, 23.1L, 25}, {1.13992982501L, 3, 4, 4, 23.1L, 25}};
  for (const TTerm& t : terms) {
    const Extended c = std::pow(t.k * Fd * delta, static_cast<Extended>(t.m));  // (k Fd delta)^m
    const Extended argument = t.g * Ft * tau - t.j - c;
    // exp(-11000) is about 1e-4777, nothing beside the other terms, and leaving it out avoids
    // underflow. At tau = 1 the last term is dropped from about delta = 2.54 upwards, where (4 Fd
    // delta)^4 passes 10998.
    if (argument < -11000) continue;
    const Extended base = t.n * std::pow(delta, static_cast<Extended>(t.d)) * std::exp(argument);
    // Logarithmic derivatives let all six outputs be formed from base by multiplication. For the
    // first term at 2 Fd delta = 0.5: c = 0.25, kd = 1 - 2*0.25 = 0.5 and kdd = 0.5*(-0.5) -
    // 4*0.25 = -1.25.
    const Extended kd = t.d - t.m * c;            // delta d(ln term)/d(delta)
    const Extended kdd = kd * (kd - 1) - t.m * t.m * c;  // delta^2 (d2 term/d delta2)/term
    const Extended kt = t.g * Ft * tau;           // tau d(ln term)/d(tau)
    out.phi += base;
    out.delta += base * kd / delta;
    // The factors kd and kdd are scaled by delta and delta^2, and kt by tau, so both variables
    // must be nonzero here. As the exponent is linear in tau, the second tau-derivative is simply
    // kt squared, and the mixed one is the product kd kt.
    out.deltadelta += base * kdd / (delta * delta);
    out.tau += base * kt / tau;
    out.tautau += base * kt * kt / (tau * tau);
    out.deltatau += base * kd * kt / (delta * tau);
  }
  // the values not asked for stay 0, as the table's evaluation leaves them
  if (!(want & PhiValue)) out.phi = 0;
  if (!(want & PhiDelta)) out.delta = 0;
  if (!(want & PhiDeltaDelta)) out.deltadelta = 0;
  if (!(want & PhiTau)) out.tau = 0;
  if (!(want & PhiTauTau)) out.tautau = 0;
  if (!(want & PhiDeltaTau)) out.deltatau = 0;
}

Extended TMethanol::LiquidViscosityAt(Extended T, Extended P) {
  const Extended etaS = 8.203e-6L * std::exp(1251.4L / T);
  const Extended a = (T - 298.15L) / 25;
  // Pb is in kPa, as P is. At 298.15 K a is 0, Pb is 79500 and e is 0.441, and with P = 101.3 the
  // ratio is 1, which leaves etaS, about 5.5e-4 Pa s.
  const Extended Pb = (79.5L + 38.5L * a) * 1000;
  const Extended e = 0.441L + 0.239L * a;
  const Extended ratio = (Pb + P) / (Pb + 101.3L);
  // A negative base has no real fractional power, and the negated test also catches NaN. At 223.15
  // K Pb is -36000, so P = 50000 gives a ratio of about -0.39 and the result -1, which Viscosity
  // takes as no value.
  if (!(ratio > 0)) return -1;
  return etaS * std::pow(ratio, e);
}

Extended TMethanol::Viscosity(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  // Leaves before any state is computed when only a check is wanted.
  if (CheckOnly) return NotAvailable;
  Extended T = 0, rho = 0, P = 0;
  TransportState("Viscosity", inputs, T, rho, P);
  // the correlation is the liquid's, also where the liquid is compressed beyond Pc
  if (HelmholtzState[HelmholtzKindX] > 0 && !CompressedLiquidBeyondPc()) {
    SetError(msg::DataNotAvailableConditions, "Viscosity");
    return NotAvailable;
  }
  if (HasError()) return NotAvailable;
  // TransportState also fills rho, but the correlation needs only T and P.
  Extended eta = LiquidViscosityAt(T, P);
  if (eta < 0) {
    // far below 298 K the pressure correction's base pressure turns negative: no value there
    SetError(msg::DataNotAvailableConditions, "Viscosity");
    return NotAvailable;
  }
  // Converts eta in place, so the sign test above has to come before it, on the internal value.
  FromInternalUnits(KindViscosity, eta);
  return eta;
}

Extended TMethanol::SatPressure(Extended T, Extended) {
  const Extended x = T / Tc;
  // a^2 is (Tc - T)/T, so x a^2 is 1 - T/Tc: the leading term is -8.87 (1 - T/Tc), and the
  // exponent vanishes at Tc.
  const Extended a = RealPower(1 / x - 1, 0.5L);
  const Extended a2 = a * a;
  return Pc * std::exp(x * (-8.8738823L * a2 + 2.3698322L * a2 * a - 10.852598L * a2 * a2 -
                            0.12446396L * a2 * a2 * a));
}

Extended TMethanol::SatLiquidDensity(Extended T) {
  // Powers of b are thirds of powers of 1 - T/Tc, so b^11 stands for the exponent 11/3.
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  const Extended b2 = b * b, b4 = b2 * b2;
  const Extended rho = (1 + 1.8145364L * b + 1.2703194L * b2 - 1.0182657L * b4 + 2.756272L * RealPower(b, 11) -
                        1.8958692L * RealPower(b, 13)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TMethanol::SatVaporDensity(Extended T) {
  static constexpr Extended a[9] = {-12873.2378L, 9540.90636L,  -80622.9292L, 89038.0974L, -26882.7787L,
                                    15339.2797L,  -13918.6128L, -8774.28382L, 9258.53159L};
  // Paired by index with a, and applied to b, not to 1 - T/Tc: the exponent 63 means (1 -
  // T/Tc)^21. The large coefficients offset one another and the logarithm, so they have to be kept
  // to all digits.
  static constexpr Extended e[9] = {3.5L, 4.5L, 7.5L, 8, 10.5L, 15, 18, 45, 63};
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  const Extended rho = std::exp(-9.74320519L * RealPower(b, 0.5L) + 62.7207077L * b - 711.162934L * b * b +
                                PowerSum(b, a, e) - 7361.56195L * std::log(T / Tc)) /
                       vc;
  return RefineSaturationDensity(T, rho, 1);
}

// ---- n-Pentane ----

TnPentane::TnPentane() {
  FluidRow = 35;
  PseudoPure = false;
  // the publication's gas constant and reducing values (the residual part is reduced by them)
  GasConstant = 8.31451L;
  Mw = 72.147L;
  Tc = 469.7L;
  Pc = 3364;
  vc = 1 / (3.2155776L * Mw);
  TMin = 177;
  TMax = 590;
  PMax = 55000;
  PlotTLow = 200;
  PlotTHigh = 500;
  SetSigma(144, 469, {0.0562267L, -0.0037496L, -0.0029861L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,   290, 600, {-0.004740728L, 3.174056e-5L, 1.066017e-7L, 0},
               144, 470, {0.2127936L, -0.0002958655L, -8.424014e-8L, 0},
               21,  290, 1000, {-1815619, 31842.51L, -10.88013L, 0},
               177, 470, {5969.232L, -46.79928L, 0.1258519L, -0.0001136323L}};
  // Ideal is not set here, because Phi0 and IdealTauDerivatives below supply the ideal part
  // directly.
  Residual = &nPentaneResidual();
  ReferenceState();
}

Extended TnPentane::Phi0(Extended tau, Extended delta) {
  // cp0(tau) in kJ/(kg K), the ideal-gas enthalpy h0 and entropy s0 at T0 and P0
  constexpr Extended c[5] = {6.212948L, -6.301861L, 3.180197L, -0.748372L, 0.06696589L};
  constexpr Extended T0 = 273.15L, P0 = 101.325L, h0 = 328.016907988L, s0 = 1.046156071L;
  const Extended R = GasConstant;
  const Extended tau0 = Tc / T0;
  // Reduced ideal-gas density of the reference state. Mw cancels against the one in vc: 0.04461
  // kmol/m^3 over 3.2155776 kmol/m^3 gives 0.01387.
  const Extended delta0 = P0 * Mw * vc / (R * T0);
  // F1 = integral of cp0/tau^2, F2 = integral of cp0/tau
  auto F1 = [&](Extended t) {
    return -c[0] / t + c[1] * std::log(t) + c[2] * t + c[3] * t * t / 2 + c[4] * t * t * t / 3;
  };
  auto F2 = [&](Extended t) {
    return c[0] * std::log(t) + c[1] * t + c[2] * t * t / 2 + c[3] * t * t * t / 3 + c[4] * t * t * t * t / 4;
  };
  // With T = Tc/tau, dT is -Tc/tau^2 dtau, so the enthalpy integral over T becomes -tau I1 and the
  // entropy integral -I2. This gives the signs of the last two terms below; Mw/R makes the
  // per-mass cp0, h0 and s0 dimensionless. Both integrals vanish at tau0.
  const Extended I1 = F1(tau) - F1(tau0), I2 = F2(tau) - F2(tau0);
  return std::log(delta * tau0 / (delta0 * tau)) + Mw * h0 * tau / (R * Tc) - Mw * s0 / R - 1 - Mw * tau / R * I1 +
         Mw / R * I2;
}

bool TnPentane::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  // Phi0_tau = -1/tau + Mw h0/(R Tc) - (Mw/R) F1 from tau0 to tau, Phi0_tautau = (1 - (Mw/R) cp0(tau))/tau^2
  constexpr Extended c[5] = {6.212948L, -6.301861L, 3.180197L, -0.748372L, 0.06696589L};
  // c, T0 and h0 repeat the values in Phi0 and must be changed together with them. P0 and s0 only
  // add constants to Phi0, so they do not appear in its tau-derivatives.
  constexpr Extended T0 = 273.15L, h0 = 328.016907988L;
  const Extended R = GasConstant;
  const Extended tau0 = Tc / T0;
  auto F1 = [&](Extended t) {
    return -c[0] / t + c[1] * std::log(t) + c[2] * t + c[3] * t * t / 2 + c[4] * t * t * t / 3;
  };
  // cp0 by Horner's rule. At tau = 1 it is 2.410 kJ/(kg K), Mw/R times that is 20.91, and
  // phiTauTau comes out as -19.91.
  const Extended heat = c[0] + tau * (c[1] + tau * (c[2] + tau * (c[3] + tau * c[4])));
  phiTau = -1 / tau + Mw * h0 / (R * Tc) - Mw / R * (F1(tau) - F1(tau0));
  phiTauTau = (1 - Mw / R * heat) / (tau * tau);
  return true;
}

Extended TnPentane::SatPressure(Extended T, Extended) {
  static constexpr Extended a[10] = {-6.49204390961L, -95.7804465304L, 2780.31360207L, -73028.8680457L,
                                     300469.345073L,  -553408.429369L, 506976.550422L, -189589.90573L,
                                     16261.451717L,   -10814.7045756L};
  // Exponents of the square root of 1 - x, so 2 is the linear term and 5 the power 2.5.
  static constexpr Extended k[10] = {2, 5, 7, 9, 10, 11, 12, 13, 20, 22};
  // Reduced by the temperature of the fit, 469.69 K, and not by the model's Tc of 469.7 K; using
  // Tc would shift the whole curve. The pressure is still scaled by the model's Pc.
  const Extended x = T / kPentaneAncillaryTc;
  return Pc * std::exp(PowerSum(RealPower(1 - x, 0.5L), a, k) / x);
}

Extended TnPentane::SatLiquidDensity(Extended T) {
  static constexpr Extended a[8] = {13.9995767982L, -184.750302929L, 2240.19569936L, -8119.40056763L,
                                    24013.5414022L, -27683.4937718L, 12984.0925773L, 1272.7465484L};
  static constexpr Extended k[8] = {1, 2, 3, 5, 6, 7, 8, 24};
  const Extended b = RealPower(1 - T / kPentaneAncillaryTc, 1.0L / 3);
  // The fit's own critical density, 229.6 kg/m^3, where 1/vc is 232.0.
  const Extended rhoC = kPentaneAncillaryRhoc * Mw;
  // b is 0 at the critical temperature of the fit, where the correlation reduces to rhoC; that
  // value is returned without refinement.
  if (b == 0) return rhoC;
  return RefineSaturationDensity(
      T, rhoC * (1 + 1465.12357453L * std::log(T / kPentaneAncillaryTc) + PowerSum(b, a, k)), 0);
}

Extended TnPentane::SatVaporDensity(Extended T) {
  static constexpr Extended a[6] = {-2.93698599331L, 28.9217068345L, 633.791955372L,
                                    -912.117380427L, 629.485161732L, 124.800010721L};
  static constexpr Extended k[6] = {1, 2, 4, 5, 6, 16};
  const Extended b = RealPower(1 - T / kPentaneAncillaryTc, 1.0L / 3);
  const Extended rhoC = kPentaneAncillaryRhoc * Mw;
  // As for the liquid, so both branches meet at the same density at this temperature.
  if (b == 0) return rhoC;
  return RefineSaturationDensity(
      T, rhoC * std::exp(213.825730139L * std::log(T / kPentaneAncillaryTc) + PowerSum(b, a, k)), 1);
}

// ---- Cyclohexane ----

TCyclohexane::TCyclohexane() {
  FluidRow = 78;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 84.1608L;
  Tc = 553.64L;
  Pc = 4075;
  vc = 1 / (3.2438L * Mw);
  TMin = 279.4699L;
  TMax = 700;
  PMax = 80000;
  PlotTLow = 280;
  PlotTHigh = 650;
  // A single-term fit: the zero coefficients switch off the other two terms, whose exponents of 1
  // are then immaterial. Tc must be assigned before this call and before the Transport table,
  // which uses it as a limit.
  SetSigma(279.47L, Tc, {0.0653L, 0, 0}, {1.26L, 1, 1});
  Transport = {2,       273, 1070, {-0.008614L, 1.863e-5L, 1.704e-7L, -7.249e-11L},
               267,     527, {0.1626L, -9.513e-5L, -1.382e-7L, 0},
               23,      273.15L, 1273.15L, {-470500, 26320, -4.41L, 0},
               279.47L, Tc, {-4.398L, 1380, -0.00155L, 1.157e-6L}};
  Residual = &CyclohexaneResidual();
  ReferenceState();
}

// cp0/R = c0 + c1 T + c2 T^2
constexpr Extended kCyclohexaneCp[3] = {-6.235388L, 0.07168427L, -2.700306e-5L};

// perMass is false because the coefficients give cp0/R, so the factor m is 1 and Mw enters only
// through delta0. The coefficient array is held by a span and therefore lives at namespace scope.
Extended TCyclohexane::Phi0(Extended tau, Extended delta) {
  // cp0/R = c0 + c1 T + c2 T^2; ideal-gas enthalpy (kJ/kmol) and entropy (kJ/(kmol K)) at 279.47 K, 101.325 kPa
  return PolynomialCpPhi0(*this, {kCyclohexaneCp, false, 279.47L, 101.325L, 33884.7421195L, 96.6115664L}, tau, delta);
}

bool TCyclohexane::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  // The same reference values as in Phi0; the two lists must stay equal, or value and derivatives
  // would belong to different functions. At 279.47 K cp0/R is 11.69, so tau^2 Phi0_tautau is
  // -10.69.
  PolynomialCpTauDerivatives(*this, {kCyclohexaneCp, false, 279.47L, 101.325L, 33884.7421195L, 96.6115664L}, tau,
                             phiTau, phiTauTau);
  return true;
}

Extended TCyclohexane::SatPressure(Extended T, Extended) {
  Extended x = T / Tc;
  // Above Tc theta would be negative under fractional powers. The clamp sets theta to 1e-6
  // instead, so any higher temperature gives about 4074.97 kPa, just under Pc.
  if (x > 1) x = 0.999999L;
  const Extended theta = 1 - x;
  return Pc * std::exp((-6.905101L * theta + 1.080827L * RealPower(theta, 1.5L) - 3.723156L * RealPower(theta, 3.5L) +
                        0.9915958L * RealPower(theta, 7) - 8.507266L * RealPower(theta, 10.5L)) /
                       x);
}

Extended TCyclohexane::SatLiquidDensity(Extended T) {
  // At Tc b is 0 and the correlation reduces to 1/vc, here and in the vapour density.
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  const Extended rho = (1 + 1.744987527L * b + 0.6809805909L * b * b + 0.4994644939L * RealPower(b, 7) -
                        0.8916325138L * RealPower(b, 20)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TCyclohexane::SatVaporDensity(Extended T) {
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  const Extended rho = std::exp(0.4657794656L * b - 8.407267114L * b * b + 6.351041449L * RealPower(b, 5) -
                                25.81512773L * RealPower(b, 8) - 65.13864581L * RealPower(b, 22)) /
                       vc;
  return RefineSaturationDensity(T, rho, 1);
}

// ---- Xenon ----

namespace {
// The critical constants the ancillary equations were fitted with.
constexpr Extended kXenonAncillaryTc = 289.74L, kXenonAncillaryPc = 5840, kXenonAncillaryRhoc = 1099;
}  // namespace

TXenon::TXenon() {
  FluidRow = 75;
  PseudoPure = false;
  GasConstant = 8.314472L;
  Mw = 131.293L;
  Tc = 289.733L;
  Pc = 5842;
  vc = 1 / (8.40L * Mw);
  // TMin and Tc are passed to SetSigma below, so they have to be set before it.
  TMin = 161.4L;
  TMax = 800;
  PMax = 350000;
  PlotTLow = 150;
  PlotTHigh = 350;
  // Surface tension: Mulero, Cachadina and Parra, J. Phys. Chem. Ref. Data 41, 043105 (2012), from the
  // triple point to the critical point. It crosses zero near 289.61 K and is 0 from there on; the range
  // is given as 161.4 K < T < 289.733 K, not rounded to a limit that leaves out states it takes.
  SetSigma(TMin, Tc, {-0.11538L, 0.16598L, 0}, {1.0512L, 1.098L, 1});
  SigmaRangeExact = true;
  Transport = {2,   200, 1500, {0.0004123846L, 1.816733e-5L, -3.145182e-9L, 0},
               173, 175, {0.068L, 0, 0, 0},
               21,  120, 1500, {1167022, 78269.1L, -15.88055L, 0},
               173, 175, {444, 0, 0, 0}};
  Ideal = &kXenonIdeal;
  Residual = &XenonResidual();
  ReferenceState();
}

Extended TXenon::Phi0(Extended tau, Extended delta) {
  // Keeps ln delta finite at zero density, as for neon.
  return THelmholtzTableFluid::Phi0(tau, delta > 0 ? delta : 1e-6L);
}

Extended TXenon::SatPressure(Extended T, Extended) {
  // The ancillary equations use their own Tc, 0.007 K above the model's, and their own Pc, so at
  // the model's Tc theta is still 2.4e-5 and the pressure is not exactly Pc.
  const Extended theta = 1 - T / kXenonAncillaryTc;
  return kXenonAncillaryPc *
         std::exp(kXenonAncillaryTc / T *
                  (-5.988397L * theta + 1.358585L * RealPower(theta, 1.5L) - 0.9018093L * RealPower(theta, 2.5L) +
                   2.911581105e-8L * RealPower(theta, 12)));
}

Extended TXenon::SatLiquidDensity(Extended T) {
  // Within 1e-5 K of the fit's critical temperature, on either side, both densities are set to the
  // same critical value, so no root of a vanishing or slightly negative number is taken.
  if (std::fabs(T - kXenonAncillaryTc) <= 1e-5L) return kXenonAncillaryRhoc;
  const Extended b = RealPower(1 - T / kXenonAncillaryTc, 1.0L / 3);
  const Extended b2 = b * b, b4 = b2 * b2;
  const Extended rho =
      kXenonAncillaryRhoc * (1 + 1.45719734554L * b + 1.41168578505L * b2 - 2.60949660778L * b4 + 2.53925455832L * b4 * b);
  // The liquid density is never let below the fit's critical density. At the model's Tc b is
  // already 0.0289 and the correlation gives about 1147 kg/m^3, against 1099 at its own critical
  // point.
  return rho > kXenonAncillaryRhoc ? rho : kXenonAncillaryRhoc;
}

Extended TXenon::SatVaporDensity(Extended T) {
  if (std::fabs(T - kXenonAncillaryTc) <= 1e-5L) return kXenonAncillaryRhoc;
  const Extended b = RealPower(1 - T / kXenonAncillaryTc, 1.0L / 3);
  const Extended b2 = b * b, b5 = b2 * b2 * b;
  // The last power is b^15, that is (1 - T/Tc)^5 with the fit's Tc, so it matters only far below
  // the critical point.
  const Extended rho = kXenonAncillaryRhoc * std::exp(-1.59929593442L * b - 2.04441765307L * b2 -
                                                      7.61503847209L * b5 - 31.0289854685L * b5 * b5 * b5);
  return RefineSaturationDensity(T, rho, 1);
}

}  // namespace fluids
}  // namespace qor
