// Isopentane: N. Polt, B. Platzer and G. Maurer (1992); RC318: B. Platzer, A. Polt and G. Maurer (1990),
// both on the Bender equation. n-Hexane: the Benedict-Webb-Rubin-Starling equation in Helmholtz form.
// Propylene: S. Angus, B. Armstrong and K. M. de Reuck, International Thermodynamic Tables of the Fluid
// State 7, IUPAC (1980). Hydrogen: B. A. Younglove, J. Phys. Chem. Ref. Data 11, Suppl. 1 (1982) in the
// 40-term form of R. T Jacobsen, S. G. Penoncello and E. W. Lemmon (1997). Carbon monoxide: R. D. McCarty
// (1989). Residual tables in fluid_tables.cpp (n-hexane's here).
#include "properties/helmholtz/bwr_fluids.h"

#include <cmath>

#include "core/numeric.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_support.h"
#include "properties/helmholtz/ideal_cp.h"

namespace qor {

using namespace helmholtz;

namespace {

// Pc exp((1/x) sum a_i sqrt(1 - x)^k_i), x = T/Tc.
template <std::size_t N>
Extended RootSeriesPressure(const THelmholtzFluid& f, Extended x, const Extended (&a)[N], const Extended (&k)[N]) {
  // PowerSum works on the square root of 1 - x, so the exponents callers pass are twice the real
  // ones: k = 2 means (1 - x)^1 and k = 7 means (1 - x)^3.5. At T = Tc the root is zero, the sum
  // vanishes and the result is exactly Pc. For RC318 at 300 K, x = 0.7724, the sum is about
  // -1.642, and the pressure comes out near 331 kPa.
  return f.Pc * std::exp(PowerSum(RealPower(1 - x, 0.5L), a, k) / x);
}

// The refined density when it lies within the given fraction of the ancillary one, else the ancillary.
Extended RefinedWithin(Extended ancillary, Extended refined, Extended fraction, bool inclusive) {
  const Extended change = std::fabs(refined - ancillary);
  // With an ancillary of 100 and a fraction of 0.05, a refined 104 is kept and a refined 106 is
  // dropped in favour of 100. The flag only decides the exact boundary, 105. A refined value that
  // is not a number fails either comparison, so the ancillary is returned then too.
  const bool near = inclusive ? change <= fraction * ancillary : change < fraction * ancillary;
  return near ? refined : ancillary;
}

// The first and the twelfth entries have equal and opposite coefficients, the same tau power and
// no power of delta. Only the exponential in delta tells them apart, so they cancel as delta goes
// to zero and the residual part vanishes in the ideal-gas limit. Change one of the two
// coefficients only together with the other.
constexpr TPowerTerm kHexanePower[13] = {
    {2.61128818398L, 3, 0, 0},       {0.45139678077L, 0, 1, 0},      {-0.783362300734L, 1, 1, 0},
    {-1.08785843809L, 3, 1, 0},      {0.124906986929L, 4, 1, 0},     {-0.0155020819852L, 5, 1, 0},
    {0.42399441457L, 0, 2, 0},       {-0.636532521368L, 1, 2, 0},    {-0.0524764104726L, 2, 2, 0},
    {0.0120405133154L, 1, 5, 0},     {0.000992632580157L, 2, 5, 0},  {-2.61128818398L, 3, 0, 2, 0.42752599L},
    {-0.558196781075L, 3, 2, 2, 0.42752599L}};

// The table object is built on the first call and lives until the program ends, so the address
// that the n-hexane constructor stores in Residual stays valid for every instance.
const THelmholtzResidual& HexaneResidual() {
  static const THelmholtzResidual residual(kHexanePower);
  return residual;
}

// A term n tau^t in the ideal-gas part adds -n t (t - 1) tau^t to cp0/R. The first entry, n =
// -8.108 and t = -1, therefore adds about 16.2 / tau, a part that grows linearly with temperature.
constexpr TIdealPowerTerm kPropylenePowers[5] = {
    {-8.1082769999989L, -1}, {0.81634388333326L, -2}, {-0.06848788999998L, -3}, {0.0029157403999959L, -4},
    {-0.012626259499984L, 2}};
constexpr TIdealLogTerm kPropyleneLogs[1] = {PlanckEinstein(-4.703242L, 1.6844944L)};
const THelmholtzIdeal kPropyleneIdeal(14.2649076L, -3.948176L, -0.34408619L, kPropylenePowers, kPropyleneLogs);

// ideal-gas heat capacities, cp0 = c0 + c1 T + ... (ideal_cp.h)
constexpr Extended kIsopentaneCp[5] = {0.396504L, 0.00260678L, 9.3677e-6L, -1.58286e-8L, 7.6525e-12L};
constexpr Extended kRC318Cp[4] = {0.121L, 0.002903L, -2.5327e-6L, 7.7191e-10L};
// Unlike the other coefficient sets here these give cp0/R, not kJ/(kg K), which is why n-hexane
// passes false as the second item of its heat-capacity record. At 298.15 K they sum to about 17.2;
// times R that is about 143 kJ/(kmol K), or 1.66 kJ/(kg K).
constexpr Extended kHexaneCp[5] = {14.98189L, -0.06297024L, 0.0003703404L, -5.289704e-7L, 2.589765e-10L};
// On a mass basis: at 298.15 K the series gives about 1.038 kJ/(kg K), and the record that uses it
// passes true.
constexpr Extended kCarbonMonoxideCp[5] = {1.0394L, 4.6275e-6L, -5.7057e-8L, 1.2025e-10L, -5.5409e-14L};

}  // namespace

inline namespace fluids {

// ---- Isopentane ----

TIsopentane::TIsopentane() {
  FluidRow = 60;
  PseudoPure = false;
  // Each fluid here carries the gas constant its equation was fitted with, so the values differ
  // from the fourth digit on. Replacing them by one common constant would shift all results of the
  // fitted equations.
  GasConstant = 8.3143L;
  Mw = 72.151L;
  Tc = 460.39L;
  Pc = 3369.6L;
  // The critical density is given in kmol/m^3 and turned into a mass volume, so Mw has to be set
  // first. Here 3.2709179 * 72.151 = 236.0 kg/m^3.
  vc = 1 / (3.2709179L * Mw);
  TMin = 200;
  TMax = 600;
  PMax = 10000;
  PlotTLow = 273;
  PlotTHigh = 500;
  // The zero second and third coefficients switch those terms off, so their exponents of 1 have no
  // effect. TMin and Tc are read here and must already be set.
  SetSigma(TMin, Tc, {0.055101L, 0, 0}, {1.0955L, 1, 1});
  Transport = {2,   -1,  -1,  {-0.0009231946L, 2.687541e-5L, 1.487888e-7L, 0},
               -1,  -1,  {0.3715454L, -0.001095929L, 6.832366e-8L, 0},
               21,  273, 500, {1016651, 18752.28L, 6.19811L, 0},
               200, 300, {12785.53L, -127.8772L, 0.4442108L, -0.0005257374L}};
  Residual = &IsopentaneResidual();
  // Last on purpose: the constants and the Residual pointer are in place by now. Virtual calls
  // made from this constructor reach this class's own overrides, which they would not do from a
  // base-class constructor.
  ReferenceState();
}

Extended TIsopentane::Phi0(Extended tau, Extended delta) {
  // The same record is written out again in IdealTauDerivatives. Both copies must stay identical,
  // or the derivatives would belong to a different heat capacity or reference state than Phi0
  // itself.
  return PolynomialCpPhi0(*this, {kIsopentaneCp, true, 298.15L, 1, 0, 0}, tau, delta);
}

// delta is not a parameter because it enters the ideal-gas part only as ln delta, which drops out
// of the tau derivatives. Returning true tells the caller that both outputs were filled.
bool TIsopentane::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  PolynomialCpTauDerivatives(*this, {kIsopentaneCp, true, 298.15L, 1, 0, 0}, tau, phiTau, phiTauTau);
  return true;
}

// The second argument is ignored: for a pure fluid the saturation pressure does not depend on the
// vapour quality.
Extended TIsopentane::SatPressure(Extended T, Extended) {
  static constexpr Extended a[10] = {-7.05084088145L, 13.1569225959L, -44.3831555075L, 3332.00114538L,
                                     -20456.1959397L, 56554.0391613L, -81832.5740509L, 53959.6306659L,
                                     -13674.7202823L, 2632.17330724L};
  static constexpr Extended k[10] = {2, 4, 5, 8, 9, 10, 11, 12, 14, 18};
  return RootSeriesPressure(*this, T / Tc, a, k);
}

Extended TIsopentane::SatLiquidDensity(Extended T) {
  static constexpr Extended a[9] = {1.21520300566L,  10.583303741L,   -68.5828002418L, 261.054092108L, -612.644500572L,
                                    909.251771093L, -828.868009201L, 422.091499548L,  -91.28971462L};
  static constexpr Extended k[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  // With b = 0 at Tc the bracket is 1 and the ancillary density equals the critical density 1 /
  // vc. The ancillary is the starting value for the refinement; its last argument is 0 for liquid
  // and 1 for vapour in all the density methods here.
  return RefineSaturationDensity(T, (1 + PowerSum(b, a, k)) / vc, 0);
}

Extended TIsopentane::SatVaporDensity(Extended T) {
  static constexpr Extended a[9] = {-1.24393642618L, -7.13920605269L, 455.458477129L,
                                    -204.573386562L, 866.582232068L,  -942.094876467L,
                                    640.051972871L,  132.104992806L,  208.24072385L};
  static constexpr Extended k[9] = {1, 2, 3, 5, 6, 7, 8, 13, 20};
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  // The logarithm and the series are both large and nearly cancel, so the coefficients need all
  // their digits. At 300 K they are about -188.1 and +183.7; the remaining -4.4 gives exp(-4.4) *
  // 236, close to 3 kg/m^3.
  return RefineSaturationDensity(T, std::exp(439.162715913L * std::log(x) + PowerSum(b, a, k)) / vc, 1);
}

// ---- RC318 ----

TRC318::TRC318() {
  FluidRow = 62;
  PseudoPure = false;
  GasConstant = 8.31451L;
  Mw = 200.04L;
  Tc = 388.38L;
  Pc = 2777.5L;
  // The critical density is 3.09938 * 200.04 = 620 kg/m^3.
  vc = 1 / (3.09938L * Mw);
  TMin = 233.5L;
  TMax = 623;
  PMax = 60000;
  PlotTLow = 260;
  PlotTHigh = 450;
  SetSigma(TMin, Tc, {0.047095L, 0, 0}, {1.1725L, 1, 1});
  Transport = {2,   233, 575, {-0.00830294L, 6.877231e-5L, 0, 0},
               230, 360, {0.1404283L, -0.0001724551L, -2.612388e-7L, 0},
               21,  232, 575, {246032.9L, 37866.96L, 0, 0},
               290, 375, {4024.914L, -19.95172L, 0.02521645L, 0}};
  Residual = &RC318Residual();
  ReferenceState();
}

Extended TRC318::Phi0(Extended tau, Extended delta) {
  // The last two numbers set the reference values at 273.15 K; isopentane leaves both at zero.
  // They must match the record in IdealTauDerivatives below.
  return PolynomialCpPhi0(*this, {kRC318Cp, true, 273.15L, 1, 63304.96671L, 325.3113813L}, tau, delta);
}

bool TRC318::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  PolynomialCpTauDerivatives(*this, {kRC318Cp, true, 273.15L, 1, 63304.96671L, 325.3113813L}, tau, phiTau, phiTauTau);
  return true;
}

Extended TRC318::SatPressure(Extended T, Extended) {
  static constexpr Extended a[4] = {-7.736884L, 2.043795L, -1.577618L, -3.893301L};
  static constexpr Extended k[4] = {2, 3, 4, 7};
  return RootSeriesPressure(*this, T / Tc, a, k);
}

Extended TRC318::SatLiquidDensity(Extended T) {
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  // The powers 1, 2 and 9 of b are the powers 1/3, 2/3 and 3 of 1 - T/Tc.
  return RefineSaturationDensity(T, (1 + 1.832747L * b + 0.7432422L * b * b + 0.5716629L * RealPower(b, 9)) / vc, 0);
}

Extended TRC318::SatVaporDensity(Extended T) {
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  const Extended rho =
      std::exp(-2.043095L + b * (21.80264L + b * (-98.95039L + b * (168.1172L - 112.7954L * b)))) / vc;
  return RefineSaturationDensity(T, rho, 1);
}

// ---- n-Hexane ----

TnHexane::TnHexane() {
  FluidRow = 68;
  PseudoPure = false;
  GasConstant = 8.315952424L;
  Mw = 86.172L;
  Tc = 507.85L;
  Pc = 3058;
  vc = 1 / (2.715922819L * Mw);
  TMin = 222.04L;
  TMax = 644;
  PMax = 55000;
  PlotTLow = 250;
  PlotTHigh = 550;
  // The lower limit is a literal because the surface tension reaches further down than the
  // equation of state: 177.83 K against a TMin of 222.04 K.
  SetSigma(177.83L, Tc, {0.0522937L, 0.0061685L, -0.0035869L}, {1.25L, 2.25L, 3.25L});
  // The dilute-gas viscosity coefficients give micro Pa s; scaled by 1e6 for the 1e-12 of form 2.
  Transport = {2,   222,    644, {-0.005009562L, 3.464424e-5L, 8.988663e-8L, 0},
               222, 505,    {0.2700711L, -0.0007038558L, 9.127346e-7L, -5.91038e-10L},
               21,  222.01L, 644, {-534829.9L, 24729.61L, -3.438549L, 0},
               222, 505,    {5970.291L, -41.38045L, 0.09860561L, -7.923934e-5L}};
  Residual = &HexaneResidual();
  ReferenceState();
}

Extended TnHexane::Phi0(Extended tau, Extended delta) {
  return PolynomialCpPhi0(*this, {kHexaneCp, false, 298.15L, 101.325L, 31286.953L, 91.449L}, tau, delta);
}

bool TnHexane::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  PolynomialCpTauDerivatives(*this, {kHexaneCp, false, 298.15L, 101.325L, 31286.953L, 91.449L}, tau, phiTau, phiTauTau);
  return true;
}

Extended TnHexane::SatPressure(Extended T, Extended) {
  static constexpr Extended a[6] = {-8.35955469293L, 6.72656762496L,  -13.704280473L,
                                    12.0770395265L,  -9.07486800833L, -107.553828218L};
  static constexpr Extended k[6] = {2, 3, 4, 5, 8, 26};
  Extended x = T / Tc;
  // Above Tc, 1 - x would be negative and its square root not real. The clamp keeps the call
  // finite: any such temperature gives about 3057.97 kPa, just under Pc = 3058. Exactly x = 1
  // passes unchanged and returns Pc.
  if (x > 1) x = 0.999999L;
  return RootSeriesPressure(*this, x, a, k);
}

Extended TnHexane::SatLiquidDensity(Extended T) {
  static constexpr Extended a[8] = {-30.2895095474L, 779.703699707L,  38025.6075533L, -109334.307236L,
                                    186768.492474L,  -168614.660253L, 68868.9784873L, 5963.22203062L};
  // There is no third power in the list. Near Tc, ln x is about -b^3, so the logarithm in the
  // return line supplies that term. Its factor of about 7553 is largely offset by the series, so
  // neither part can be adjusted alone.
  static constexpr Extended k[8] = {1, 2, 4, 5, 6, 7, 8, 22};
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  return RefineSaturationDensity(T, (1 + 7552.99598227L * std::log(x) + PowerSum(b, a, k)) / vc, 0);
}

Extended TnHexane::SatVaporDensity(Extended T) {
  static constexpr Extended a[4] = {-13.9741253403L, -32.5619125064L, -39.5259820129L, -114.576263027L};
  static constexpr Extended k[4] = {2, 5, 13, 24};
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  const Extended ancillary = std::exp(-19.4685887152L * std::log(x) + PowerSum(b, a, k)) / vc;
  // A refinement that moves the density by 5 % or more is discarded and the ancillary is returned.
  // This guards against a solution on a wrong root of the equation of state.
  return RefinedWithin(ancillary, RefineSaturationDensity(T, ancillary, 1), 0.05L, false);
}

// ---- Propylene ----

TPropylene::TPropylene() {
  FluidRow = 61;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 42.0804L;
  Tc = 365.5699L;
  Pc = 4664.6L;
  // Given directly in kg/m^3, so it needs no Mw, unlike the other critical volumes in these
  // constructors.
  vc = 1 / 223.388L;
  TMin = 100;
  TMax = 600;
  PMax = 200000;
  PlotTLow = 150;
  PlotTHigh = 450;
  SetSigma(TMin, Tc, {0.052169L, 0, 0}, {1.1847L, 1, 1});
  Transport = {2,   200, 600, {-0.009336824L, 6.184987e-5L, 8.439854e-8L, 0},
               100, 360, {0.2813954L, -0.0007749675L, 1.266735e-6L, -1.902468e-9L},
               22,  225, 575, {-1122706, 36131.15L, -11.43829L, 0},
               100, 325, {196.2013L, -96733.38L, 14849900, 1304392000}};
  // Propylene is the only fluid here that sets Ideal; the others compute their ideal-gas part in
  // their own Phi0. The object has to outlive the fluid, which a namespace-scope constant does.
  Ideal = &kPropyleneIdeal;
  Residual = &PropyleneResidual();
  ReferenceState();
}

// The class macro declares this override for every fluid, so it needs a body even though it only
// hands over to the table evaluation of the base class.
Extended TPropylene::Phi0(Extended tau, Extended delta) { return THelmholtzTableFluid::Phi0(tau, delta); }

// the ideal-gas part is a table: its derivatives come from there
bool TPropylene::IdealTauDerivatives(Extended, Extended&, Extended&) const { return false; }

Extended TPropylene::SatPressure(Extended T, Extended) {
  static constexpr Extended a[4] = {-6.553517503L, 0.9576459287L, -4.747026377L, 1.931420851L};
  static constexpr Extended k[4] = {2, 3, 8, 9};
  return RootSeriesPressure(*this, T / Tc, a, k);
}

Extended TPropylene::SatLiquidDensity(Extended T) {
  static constexpr Extended a[7] = {-6.74466759L, 104.1706604L, -361.0992136L, 570.3992324L,
                                    -439.5392123L, 135.5081768L, -1.323118818L};
  // The exponents apply to the cube root b, so 1.5 stands for (1 - T/Tc)^0.5 and 6.5 for (1 -
  // T/Tc)^(13/6).
  static constexpr Extended e[7] = {1.5L, 2, 2.5L, 3, 3.5L, 4, 6.5L};
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  return RefineSaturationDensity(T, std::exp(PowerSum(b, a, e)) / vc, 0);
}

Extended TPropylene::SatVaporDensity(Extended T) {
  static constexpr Extended a[5] = {-1.45595914978L, 21.80914996L, -13.1075005899L, -39.1454518373L,
                                    -113.910069526L};
  // The high powers only act far below Tc. The b^50 term contributes about -0.55 to the exponent
  // at 100 K but only about -4e-11 at 300 K, so a check near Tc says nothing about its
  // coefficient.
  static constexpr Extended k[5] = {1, 4, 5, 20, 50};
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  return RefineSaturationDensity(T, std::exp(14.1732778102L * std::log(x) + PowerSum(b, a, k)) / vc, 1);
}

// ---- Hydrogen ----

THydrogen::THydrogen() {
  FluidRow = 65;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 2.01594L;
  Tc = 33.19L;
  Pc = 1315.2L;
  vc = 1 / (14.936L * Mw);
  TMin = 13.95L;
  TMax = 500;
  PMax = 40000;
  PlotTLow = 20;
  PlotTHigh = 50;
  // The upper limit is 33.2 K, not the Tc of 33.19 K, so it is written out instead of being taken
  // from the field.
  SetSigma(13.95L, 33.2L, {0.0064906L, 0.00051694L, -0.0026287L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,  14, 1000, {0.005538174L, 0.0006360428L, -2.058751e-7L, 0},
               14, 32, {-0.2258847L, 0.03837044L, -0.001454693L, 1.755615e-5L},
               21, 18, 1000, {749528.5L, 35234.07L, -29.31211L, 0.01363444L},
               14, 32, {111.494L, -10.5763L, 0.3761205L, -0.004680285L}};
  Residual = &HydrogenResidual();
  ReferenceState();
}

namespace {

// Hydrogen's ideal-gas heat capacity cp0/R = sum g_k T^e_k and the constants of its ideal-gas part.
constexpr Extended kHydrogenCpE[17] = {-7, -6, -5, -4, -3, -2, -1, 0, 0.5L, 1, 1.5L, 2, 2.5L, 3, 3.5L, 4, 5};
// Entry k pairs with exponent k of the array above, so both must be edited together. The terms
// cancel heavily: at 300 K single terms reach about 6800 while the sum is only 3.47, so shortening
// a coefficient visibly changes the heat capacity.
constexpr Extended kHydrogenCpG[17] = {12155215170.0L, -3639676270.0L,  433752654.0L,     -23085817.38L,
                                      -3868.09271L,   88240.13566L,    -7858.708525L,    724.8020909L,
                                      -184.2680629L,  21.8015504L,     -1.305182L,       0.02100317522L,
                                      0.002391160428L, -0.0001824054653L, 5.614956073e-6L, -7.380331013e-8L,
                                      6.63577552e-12L};
constexpr Extended kHydrogenH0 = 85119.5401409L;  // kJ/kg

// The indefinite integrals H = integral of cp0/R dT and S = integral of cp0/(R T) dT (the e = -1 and
// e = 0 terms logarithmic), and cp0/R itself.
void HydrogenIntegrals(Extended T, Extended& H, Extended& S, Extended& heat) {
  const Extended lnT = std::log(T);
  H = S = heat = 0;
  for (int k = 0; k < 17; ++k) {
    const Extended e = kHydrogenCpE[k], g = kHydrogenCpG[k];
    // The general formula would divide by e + 1 = 0 for e = -1, and the next line by zero for e =
    // 0; those are the two logarithmic cases. The exact comparisons work because all exponents are
    // whole or half numbers, which are represented exactly. T must be positive for its logarithm.
    H += e == -1 ? g * lnT : g * std::exp((e + 1) * lnT) / (e + 1);
    S += e == 0 ? g * lnT : g * std::exp(e * lnT) / e;
    heat += g * std::exp(e * lnT);
  }
}

}  // namespace

Extended THydrogen::Phi0(Extended tau, Extended delta) {
  constexpr Extended T0 = 273.15L, P0 = 100;
  const Extended R = GasConstant;
  const Extended T = Tc / tau;
  Extended H = 0, S = 0, heat = 0;
  HydrogenIntegrals(T, H, S, heat);
  // The reduced density of the ideal gas at the reference point: 100 * 2.01594 / (8.31434 *
  // 273.15) = 0.0888 kg/m^3, times vc gives about 0.00295.
  const Extended delta0 = P0 * Mw * vc / (R * T0);
  // This is h/(R T) - s/R - 1 for the ideal gas. H / T and the kHydrogenH0 term form the enthalpy
  // part; S, the logarithm of the pressure ratio to P0 and the remaining constant form the entropy
  // part. The integrals have no lower limit, so the two constants also absorb their values at T0,
  // and changing the integrals means recomputing both.
  return std::log(delta * T / (delta0 * T0)) + Mw * kHydrogenH0 * tau / (R * Tc) + Mw * 4854.9269425L / R - 1 +
         H / T - S;
}

bool THydrogen::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  // tau Phi0_tau = (h0/R + H)/T - 1, tau^2 Phi0_tautau = 1 - cp0/R
  const Extended T = Tc / tau;
  Extended H = 0, S = 0, heat = 0;
  HydrogenIntegrals(T, H, S, heat);
  // The entropy constant of Phi0 drops out on differentiation, but the enthalpy constant does not
  // and must be the same one used there.
  phiTau = ((Mw * kHydrogenH0 / GasConstant + H) / T - 1) / tau;
  phiTauTau = (1 - heat) / (tau * tau);
  return true;
}

Extended THydrogen::SatPressure(Extended T, Extended) {
  // technical atmospheres: 10^(2.39188 log10 T - 31.875/T - 1.55447)
  const Extended log10T = std::log(T) / 2.3025851L;
  // The factor converts technical atmospheres to kPa. At 20 K the exponent is 3.1119 - 1.5938 -
  // 1.5545 = -0.0363, which gives about 90.2 kPa. Tc and Pc do not enter, so editing them leaves
  // this curve unchanged.
  return 98.0665L * std::pow(10.0L, 2.39188L * log10T - 31.875L / T - 1.55447L);
}

Extended THydrogen::SatLiquidDensity(Extended T) {
  static constexpr Extended a[5] = {-0.841394940612L, 11.6941393521L, 67.4641667138L, -63.0249040161L,
                                    25.0557785236L};
  static constexpr Extended k[5] = {1, 2, 7, 8, 13};
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  const Extended ancillary = (1 + 14.3206090372L * std::log(x) + PowerSum(b, a, k)) / vc;
  // As for n-hexane's vapour, a refinement that strays too far is dropped, but here a change of
  // exactly 5 % is still accepted.
  return RefinedWithin(ancillary, RefineSaturationDensity(T, ancillary, 0), 0.05L, true);
}

Extended THydrogen::SatVaporDensity(Extended T) {
  static constexpr Extended a[5] = {-2.27912156592L, 6.59030793592L, 33.5285216643L, -60.9981076232L,
                                    50.9130284218L};
  static constexpr Extended k[5] = {1, 2, 5, 7, 8};
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  return RefineSaturationDensity(T, std::exp(18.9076223862L * std::log(x) + PowerSum(b, a, k)) / vc, 1);
}

// ---- Carbon monoxide ----

TCarbonMonoxide::TCarbonMonoxide() {
  FluidRow = 67;
  PseudoPure = false;
  GasConstant = 8.31431L;
  Mw = 28.001L;
  Tc = 132.8L;
  Pc = 3493.5L;
  vc = 1 / (10.85L * Mw);
  TMin = 68.127L;
  TMax = 1000;
  PMax = 30000;
  PlotTLow = 75;
  PlotTHigh = 225;
  SetSigma(68.1271L, Tc, {0.0350998L, -0.0093076L, -0.0017393L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,  70, 1000, {0.0001137922L, 0.0001090438L, -8.111346e-8L, 3.391962e-11L},
               70, 130, {0.275452L, -0.001566155L, -1.149184e-6L, 0},
               21, 70, 1000, {273744.5L, 71908.55L, -53.26172L, 0.02160956L},
               70, 130, {2095.326L, -51.0894L, 0.4480442L, -0.001354604L}};
  Residual = &CarbonMonoxideResidual();
  ReferenceState();
}

Extended TCarbonMonoxide::Phi0(Extended tau, Extended delta) {
  // The record holds the coefficients, the mass-basis flag, the reference temperature and
  // pressure, and the two reference values. The copy in IdealTauDerivatives must be changed with
  // it.
  return PolynomialCpPhi0(*this, {kCarbonMonoxideCp, true, 298.15L, 101.325L, 8141.65L, 197.3312L}, tau, delta);
}

bool TCarbonMonoxide::IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const {
  PolynomialCpTauDerivatives(*this, {kCarbonMonoxideCp, true, 298.15L, 101.325L, 8141.65L, 197.3312L}, tau, phiTau, phiTauTau);
  return true;
}

Extended TCarbonMonoxide::SatPressure(Extended T, Extended) {
  static constexpr Extended a[5] = {-6.27000552237L, 1.799270908L, -1.16588167897L, -9.27630581077L,
                                    186.20242319L};
  static constexpr Extended k[5] = {2, 3, 4, 13, 25};
  return RootSeriesPressure(*this, T / Tc, a, k);
}

Extended TCarbonMonoxide::SatLiquidDensity(Extended T) {
  static constexpr Extended a[6] = {-2.93727295676L, 38.0209920513L,  -92.2665713853L,
                                    329.828706832L,  -479.216543175L, 212.98817665L};
  static constexpr Extended k[6] = {1, 2, 3, 5, 6, 7};
  const Extended b = RealPower(1 - T / Tc, 1.0L / 3);
  return RefineSaturationDensity(T, (1 + PowerSum(b, a, k)) / vc, 0);
}

Extended TCarbonMonoxide::SatVaporDensity(Extended T) {
  const Extended x = T / Tc;
  const Extended b = RealPower(1 - x, 1.0L / 3);
  // The series has only the powers 4, 5 and 6 of b, so b^4 is factored out and the rest nested. At
  // Tc both this part and ln x are zero and the density is 1 / vc.
  const Extended b4 = b * b * b * b;
  const Extended rho =
      std::exp(96.8831781938L * std::log(x) + b4 * (405.315805386L + b * (-666.27003194L + 439.241025441L * b))) / vc;
  return RefineSaturationDensity(T, rho, 1);
}

}  // namespace fluids
}  // namespace qor
