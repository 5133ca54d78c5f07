// Fluids on wide-range multiparameter equations of state. Residual parts in fluid_tables.cpp:
// ammonia: R. Tillner-Roth, F. Harms-Watzenberg and H. D. Baehr, DKV-Tagungsbericht 20, 167 (1993);
// methane: U. Setzmann and W. Wagner, J. Phys. Chem. Ref. Data 20, 1061 (1991) (also its ideal-gas
// part); nitrogen: R. T Jacobsen, R. B. Stewart and M. Jahangiri, J. Phys. Chem. Ref. Data 15, 735 (1986);
// argon: Ch. Tegeler, R. Span and W. Wagner, J. Phys. Chem. Ref. Data 28, 779 (1999); oxygen: R. Schmidt
// and W. Wagner, Fluid Phase Equilib. 19, 175 (1985); ethane: D. G. Friend, H. Ingham and J. F. Ely,
// J. Phys. Chem. Ref. Data 20, 275 (1991) (also its ideal-gas part).
#include <cmath>

#include "core/error_state.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

constexpr TIdealPowerTerm kAmmoniaPowers[3] = {{11.47434L, 1.0L / 3}, {-1.296211L, -1.5L}, {0.5706757L, -1.75L}};
// The fluid constructors below store the address of this object in Ideal rather than a copy, so it
// has to live as long as the fluids that use it, which is why it sits at namespace scope. In its
// power table the first exponent is written 1.0L / 3 because 1 / 3 would be an integer division
// and give 0.
const THelmholtzIdeal kAmmoniaIdeal(-15.81502L, 4.255726L, -1, kAmmoniaPowers);

constexpr TIdealLogTerm kMethaneLogs[5] = {
    PlanckEinstein(0.008449L, 3.4004324007L), PlanckEinstein(4.6942L, 10.2695157532L),
    PlanckEinstein(3.4865L, 20.43932747L), PlanckEinstein(1.6572L, 29.9374488361L),
    PlanckEinstein(1.4115L, 79.1335194475L)};
// Methane has no power terms. The empty braces hold their place so that the logarithmic terms land
// in the fifth argument.
const THelmholtzIdeal kMethaneIdeal(9.91243972L, -6.33270087L, 3.0016L, {}, kMethaneLogs);

constexpr TIdealPowerTerm kNitrogenPowers[5] = {{6.9424036722816e-5L, 3},
                                                {-0.0011904392277274L, 2},
                                                {5.5206639361281e-4L, -1},
                                                {-3.9535259257331e-5L, -2},
                                                {4.2933110331017e-7L, -3}};
constexpr TIdealLogTerm kNitrogenLogs[1] = {PlanckEinstein(1.00773735767L, 26.573630074568L)};
// The sixth argument is a further term that nitrogen alone uses in this file; the other fluids
// stop at a shorter argument list.
const THelmholtzIdeal kNitrogenIdeal(10.26835183L, -8.27236253L, 2.50418363823L, kNitrogenPowers, kNitrogenLogs,
                                     0.0047683932094094L);

// The third argument is one less than the constant part of cp/R. A monatomic gas has cp/R = 2.5 at
// every temperature, hence 1.5 here and neither power nor logarithmic terms.
const THelmholtzIdeal kArgonIdeal(8.316662434L, -4.946511643L, 1.5L);

constexpr TIdealPowerTerm kOxygenPowers[2] = {{-7.4077505597521e-4L, 1.5L}, {-6.6493012875835e-5L, -2}};
constexpr TIdealLogTerm kOxygenLogs[1] = {PlanckEinstein(1.01258L, 14.506634062401L)};
const THelmholtzIdeal kOxygenIdeal(9.95768889L, -6.75959023L, 2.50042L, kOxygenPowers, kOxygenLogs);

// The publication's -23.446765 and 5.5074874 (the transposed 5.5507487 puts cv 0.2 % off).
constexpr TIdealPowerTerm kEthanePowers[3] = {
    {8.6021299L, -1.0L / 3}, {-3.3075735L, -2.0L / 3}, {-0.55956678L, -1}};
constexpr TIdealLogTerm kEthaneLogs[1] = {PlanckEinstein(5.0722267L, 5.5074874L)};
const THelmholtzIdeal kEthaneIdeal(-23.446765L, 0, 3.8159476L, kEthanePowers, kEthaneLogs);

}  // namespace

// Being inline, the namespace lets other code name the fluids directly in qor, while the tables
// above stay private to this source in the unnamed namespace.
inline namespace fluids {

// ---- Ammonia ----

TAmmonia::TAmmonia() {
  FluidRow = 50;
  PseudoPure = false;
  // Each fluid carries the gas constant that belongs to its own equation of state, so the values
  // differ in the last digits from one constructor to the next. Replacing them by one common
  // constant would shift computed pressures and vapour densities. Units are kJ/kmol-K, K, kPa and
  // m3/kg.
  GasConstant = 8.3144L;
  Mw = 17.03L;
  Tc = 405.4L;
  Pc = 11333;
  vc = 1 / 225.0L;
  TMin = 195.495L;
  TMax = 700;
  PMax = 100000;
  PlotTLow = 220;
  PlotTHigh = 550;
  // The arguments are a temperature range, three coefficients and their three exponents. Unused
  // terms have coefficient 0 and a harmless exponent of 1; oxygen is the fluid here that fills all
  // three.
  SetSigma(198, 400, {0.090245L, 0, 0}, {1.0852L, 1, 1});
  // The rows are positional. The first and third open with an extra number ahead of the two
  // temperature limits, the second and fourth start with the limits themselves, so the columns do
  // not line up and the inner braces matter.
  Transport = {2,   230, 900, {0.0027287L, 3.0187e-5L, 1.6195e-7L, -6.3697e-11L},
               244, 406, {1.1713L, -0.002315L, 0, 0},
               21,  200, 1000, {365750, 29975, 12.579L, -0.0070761L},
               230, 390, {2082.2L, -13.582L, 0.031014L, -2.437e-5L}};
  Ideal = &kAmmoniaIdeal;
  Residual = &AmmoniaResidual();
  // This call stays last in each constructor, after the constants and both parts of the equation
  // are in place, because it takes no arguments and works on the object as filled in so far.
  ReferenceState();
}

// The second argument is unnamed and ignored; the calls in this file pass 0. At T = Tc the
// exponent comes to about -0.001, so the fit meets Pc within about 0.1 %. Above Tc theta turns
// negative and its power 1.5 has no real value, so T must not exceed Tc.
Extended TAmmonia::SatPressure(Extended T, Extended) {
  const Extended theta = (Tc - T) / Tc;
  return Pc * std::exp(14.23649L - 3592.871L / T - 0.02202347L * T + 2.162013e-5L * T * T +
                       0.2515515L * RealPower(theta, 1.5L));
}

// The fit gives a starting density that RefineSaturationDensity then works from; its last argument
// is 0 for liquid and 1 for vapour. With y the cube root of theta, y * y is theta to the 2/3. At
// 300 K theta is 0.26 and y 0.638, which gives about 600 kg/m3.
Extended TAmmonia::SatLiquidDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  const Extended y = RealPower(theta, 1.0L / 3);
  return RefineSaturationDensity(T, 224.7745L + 470.4293L * y + 110.8694L * y * y + 115.0308L * theta, 0);
}

// The starting density comes from p = rho R T Z, with a fitted compressibility Z at the saturation
// pressure. At 300 K Z is about 0.877. SatPressure gives kPa and the specific gas constant is in
// kJ/kg-K, so the quotient is in kg/m3 without further factors.
Extended TAmmonia::SatVaporDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  const Extended y = RealPower(theta, 1.0L / 3);
  const Extended Z = 0.3785464L - 0.8049173L * y + 4.48494L * y * y - 3.132017L * theta;
  return RefineSaturationDensity(T, SatPressure(T, 0) / (SpecificGasConstant() * T * Z), 1);
}

// ---- Methane ----

TMethane::TMethane() {
  FluidRow = 51;
  PseudoPure = false;
  GasConstant = 8.3144L;
  Mw = 16.043L;
  Tc = 190.564L;
  Pc = 4599.2L;
  vc = 1 / 162.66L;
  TMin = 90.7L;
  TMax = 625;
  PMax = 100000;
  PlotTLow = 100;
  PlotTHigh = 300;
  SetSigma(90.1L, 188.15L, {0.037555L, 0, 0}, {1.2102L, 1, 1});
  // Transport: B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987).
  TTriple = 90.68L;
  // The triple-point values use other units than the constants above: the pressure is in MPa,
  // whereas Pc is in kPa, and the densities are in mol/L. The liquid value 28.147 times 16.043 is
  // about 451.6 kg/m3.
  PTriple = 0.011744L;
  RhoTripleLiquid = 28.147L;
  RhoTripleVapor = 0.015679L;
  LJSigma = 0.3758L;
  LJEpsK = 148.6L;
  // This factor equals 0.026696 times the square root of the molar mass, for methane as for ethane
  // (0.146388 with 30.07). It is a literal, so it does not follow a change of Mw.
  Eta0Factor = 0.106925257L;
  Eta1F = {0.16969859271L, -0.013337234608L, 1.4L, 168};
  DeltaEtaJ = {-16.20427429L, 427.0589027L, 14.02597278L, -3916.837745L, -0.0347709909L, 21.36542674L, 1436.802482L};
  LambdaK = {0.002325800819L, -0.2477927999L, 38.80593713L,  -1.579519146e-7L,
             0.003717991328L, -0.9616989434L, -0.0301735277L, 0.4298153386L};
  EuckenF = {1.346953698L, -0.3254677753L};
  Cp0G = {-1804475.0507L,   77426.666393L,     -1324.165875L,   15.438149595L, -0.051479005257L,
          1.0809172196e-4L, -6.5501783437e-8L, -6.7490056171L, 3000};
  Ideal = &kMethaneIdeal;
  Residual = &MethaneResidual();
  ReferenceState();
}

// Each term carries a positive power of theta, so the exponent vanishes at Tc and the result there
// is exactly Pc.
Extended TMethane::SatPressure(Extended T, Extended) {
  const Extended theta = (Tc - T) / Tc;
  return Pc * std::exp(Tc / T *
                       (-6.036219L * theta + 1.409353L * RealPower(theta, 1.5L) - 0.4945199L * theta * theta -
                        1.443048L * RealPower(theta, 4.5L)));
}

Extended TMethane::SatLiquidDensity(Extended T) {
  // At and above the critical temperature the critical density is returned, since a negative theta
  // cannot be raised to 0.354. The fit below also gives 1 / vc at theta = 0, so the result has no
  // jump at Tc.
  if (T >= Tc) return 1 / vc;
  const Extended theta = (Tc - T) / Tc;
  return std::exp(1.9906389L * RealPower(theta, 0.354L) - 0.78756197L * RealPower(theta, 0.5L) +
                  0.036976723L * RealPower(theta, 2.5L)) /
         vc;
}

// Like the liquid fit, this result is returned as it stands, without RefineSaturationDensity. The
// exponent is 0 at Tc, so both branches meet at 162.66 kg/m3.
Extended TMethane::SatVaporDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  return std::exp(-1.880284L * RealPower(theta, 0.354L) - 2.8526531L * RealPower(theta, 5.0L / 6) -
                  3.000648L * RealPower(theta, 1.5L) - 5.251169L * RealPower(theta, 2.5L) -
                  13.191859L * RealPower(theta, 25.0L / 6) - 37.553961L * RealPower(theta, 47.0L / 6)) /
         vc;
}


// ---- Nitrogen ----

TNitrogen::TNitrogen() {
  FluidRow = 28;
  PseudoPure = false;
  GasConstant = 8.314344L;
  Mw = 28.0134L;
  Tc = 126.193L;
  Pc = 3397.8L;
  // The critical density is given as 11.177 mol/L and turned into a mass density with the molar
  // mass: 11.177 times 28.0134 is 313.1 kg/m3, so vc is 0.003194 m3/kg. Mw has to be assigned
  // before this line.
  vc = 1 / (11.177L * Mw);
  TMin = 63.148L;
  TMax = 2000;
  PMax = 1000000;
  PlotTLow = 65;
  PlotTHigh = 233.15L;
  SetSigma(64, 125, {0.029107L, 0, 0}, {1.2572L, 1, 1});
  Transport = {2,  75, 602, {-0.0007181445L, 1.133025e-4L, -1.016044e-7L, 6.289957e-11L},
               65, 125, {0.437599L, -0.00853233L, 8.84907e-5L, -3.66285e-7L},
               21, 75, 1005, {-137517.5L, 75575.79L, -57.31455L, 0.02240662L},
               65, 125, {2255.982L, -57.0434L, 0.50552L, -0.00152L}};
  Ideal = &kNitrogenIdeal;
  Residual = &NitrogenResidual();
  ReferenceState();
}

Extended TNitrogen::SatPressure(Extended T, Extended) {
  // This fit runs in Tc / T - 1 instead of the theta used by the other nitrogen fits. It is 0 at
  // Tc, where the bracket becomes 1 and the pressure Pc.
  const Extended X = Tc / T - 1;
  return Pc * (T / Tc) *
         (1 - 5.072183802L * X + 13.67990776L * RealPower(X, 1.9L) - 11.94002133L * RealPower(X, 2.4L) +
          2.641788411L * RealPower(X, 3.5L) - 0.3781265428L * RealPower(X, 5.5L) + 0.07593697713L * RealPower(X, 7));
}

Extended TNitrogen::SatLiquidDensity(Extended T) {
  // Element k is the coefficient of theta to the k/3, and zeros mark powers that do not occur.
  // Elements 0 and 1 are placeholders that keep index and power equal; the loop starts at 2 and
  // divides by 3.0L to avoid integer division.
  constexpr Extended c[12] = {0,  0,          17.80437699L,  0,          1202.958313L,  -4601.087081L,
                              10512.65347L, -11885.82325L, 0, 17409.12806L, -19342.02934L, 7191.464655L};
  const Extended theta = (Tc - T) / Tc;
  Extended sum = 1;
  for (int k = 2; k <= 11; ++k) sum += c[k] * RealPower(theta, k / 3.0L);
  // These two terms do not fit the k/3 pattern and are added apart. Both vanish at Tc, leaving sum
  // = 1 and hence the critical density.
  sum += 0.8015275102L * RealPower(theta, 0.325L) - 189.571751L * std::log(Tc / T);
  return RefineSaturationDensity(T, sum / vc, 0);
}

Extended TNitrogen::SatVaporDensity(Extended T) {
  constexpr Extended e[12] = {0, 0, 1.345167397L, 27.21335451L, 118.9562787L, -268.1972897L, 329.2110413L,
                              -138.1052419L, 0, 0, 0, 34.47426258L};
  const Extended theta = (Tc - T) / Tc;
  // The sum starts from 0 here but from 1 in the liquid fit, because this one is exponentiated:
  // exp(0) is the 1 that yields the critical density at Tc.
  Extended sum = 0;
  for (int k = 2; k <= 11; ++k) sum += e[k] * RealPower(theta, k / 3.0L);
  sum += -1.592975033L * RealPower(theta, 0.325L) - 57.24027229L * std::log(Tc / T);
  return RefineSaturationDensity(T, std::exp(sum) / vc, 1);
}

// ---- Argon ----

TArgon::TArgon() {
  FluidRow = 59;
  PseudoPure = false;
  GasConstant = 8.31451L;
  Mw = 39.948L;
  Tc = 150.687L;
  Pc = 4863;
  vc = 1 / 535.6L;
  TMin = 83.806L;
  TMax = 700;
  PMax = 1000000;
  PlotTLow = 60;
  PlotTHigh = 300;
  SetSigma(90, 145, {0.03797L, 0, 0}, {1.2804L, 1, 1});
  // No transport table is set for argon, because its viscosity and conductivity come from
  // TArgon::Transport below.
  Ideal = &kArgonIdeal;
  Residual = &ArgonResidual();
  ReferenceState();
}

Extended TArgon::SatPressure(Extended T, Extended) {
  const Extended theta = (Tc - T) / Tc;
  return Pc * std::exp(Tc / T *
                       (-5.94097847L * theta + 1.35538882L * RealPower(theta, 1.5L) - 0.464976071L * theta * theta -
                        1.53990433L * RealPower(theta, 4.5L)));
}

Extended TArgon::SatLiquidDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  const Extended rho = std::exp(1.50042624L * RealPower(theta, 0.334L) - 0.313812895L * RealPower(theta, 0.6666666667L) +
                                0.0864616215L * RealPower(theta, 7.0L / 3) - 0.0414775245L * RealPower(theta, 4)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TArgon::SatVaporDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  // The whole exponent is multiplied by Tc / T, a factor that the vapour fits of methane and
  // oxygen do not have, so coefficients cannot be carried over between them.
  const Extended rho =
      std::exp(Tc / T *
               (-1.70695656L * RealPower(theta, 0.345L) - 4.02739448L * RealPower(theta, 5.0L / 6) +
                1.55177558L * theta - 2.30683228L * RealPower(theta, 13.0L / 3))) /
      vc;
  return RefineSaturationDensity(T, rho, 1);
}

// One routine serves both properties: it obtains T and a molar density from the inputs, adds a
// dilute-gas part that depends on T alone to a dense-fluid part, and scales the sum. A state that
// cannot be determined ends the call with NotAvailable.
Extended TArgon::Transport(const TPropertyInputs& inputs, bool conductivity) {
  TFloatFlagsGuard guard;
  Extended T = 0, rho = 0;
  if (!TransportMolarState(inputs, conductivity, T, rho)) return NotAvailable;
  // Row 0 holds the nine dilute-gas coefficients and leaves its last four elements zero; row 1
  // holds the thirteen of the dense-fluid part.
  static constexpr Extended kViscosity[2][13] = {
      {-89731.88257L, 82591.1347L, -27664.75915L, 3068.539784L, 455.3103615L, -179.3443839L, 22.72225106L,
       -1.350672796L, 0.03183693239L},
      {0.5927733783L, -42.51221169L, -0.02698477165L, 37.27762288L, -3958.50872L, 0.003636730841L, -2.633471347L,
       293.6563322L, -3.811869019e-5L, 0.04451947464L, -5.385874487L, -0.01115054926L, -1.328893444L}};
  static constexpr Extended kConductivity[2][13] = {
      {-67009.76192L, 61522.55283L, -20492.18286L, 2216.966254L, 357.9189325L, -136.4658914L, 17.18671649L,
       -1.018933154L, 0.02397996932L},
      {1.53630019L, -233.32533199L, -0.03027085824L, 18.962791996L, 10.54230664L, 2.588139028e-5L, -0.4546798772L,
       4.320206998L, 1.593643304e-5L, 1.262253904e-4L, -0.002937213042L, -0.02262773007L, -0.1445619495L}};
  const auto& table = conductivity ? kConductivity : kViscosity;
  const Extended* g = table[0];
  const Extended* b = table[1];
  Extended dilute = 0;
  // The exponents climb in thirds: i = 1 gives T to the -1, i = 4 the constant term, and i = 9 T
  // to the 5/3.
  for (int i = 1; i <= 9; ++i) dilute += g[i - 1] * RealPower(T, (i - 4) / 3.0L);
  const Extended B1 = b[0] + b[1] / T, B2 = b[2] + b[3] / T + b[4] / (T * T);
  const Extended B3 = b[5] + b[6] / T + b[7] / (T * T), B4 = b[8] + b[9] / T + b[10] / (T * T);
  const Extended C = b[11] + b[12] / T;
  // The numerator has no term free of rho, so at zero density this part vanishes and the dilute
  // value remains.
  const Extended sum = (B1 * rho + B2 * rho * rho + B3 * rho * rho * rho + B4 * rho * rho * rho * rho) / (1 + C * rho);
  // The tables give mW/m-K and micropascal-seconds; the factors bring them to W/m-K and Pa-s
  // before the conversion to the user's units.
  Extended value = conductivity ? (dilute + sum) / 1000 : (dilute + sum) * 1e-6L;
  if (HasError()) return NotAvailable;
  FromInternalUnits(conductivity ? KindConductivity : KindViscosity, value);
  return value;
}

// The flag is true for conductivity. TAir::Transport in the ideal-gas code takes its flag the
// other way round and as its first argument.
Extended TArgon::Viscosity(const TPropertyInputs& inputs) { return Transport(inputs, false); }
Extended TArgon::Conductivity(const TPropertyInputs& inputs) { return Transport(inputs, true); }

// ---- Oxygen ----

TOxygen::TOxygen() {
  FluidRow = 31;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 31.9988L;
  Tc = 154.581L;
  Pc = 5043;
  vc = 1 / 436.1436L;
  TMin = 54.36L;
  TMax = 300;
  PMax = 82000;
  PlotTLow = 60;
  PlotTHigh = 300;
  SetSigma(54.4L, 154.5L, {0.0382261L, 0.0056313L, -0.0077405L}, {1.25L, 2.25L, 3.25L});
  Transport = {2,  80, 700, {-0.0013986L, 1.1014e-4L, -6.4598e-8L, 3.0189e-11L},
               80, 155, {0.52979L, -0.0089903L, 7.3444e-5L, -2.2999e-7L},
               21, 80, 700, {-330434.1911L, 86192.15L, -61.64704L, 0.02539L},
               80, 155, {2279.7144L, -49.88729L, 0.39235L, -0.00106L}};
  Ideal = &kOxygenIdeal;
  Residual = &OxygenResidual();
  ReferenceState();
}

Extended TOxygen::SatPressure(Extended T, Extended) {
  const Extended theta = (Tc - T) / Tc;
  return Pc * std::exp(Tc / T *
                       (-6.043938L * theta + 1.175627L * RealPower(theta, 1.5L) - 0.994086L * theta * theta * theta -
                        3.456781L * RealPower(theta, 7) + 3.361499L * RealPower(theta, 9)));
}

Extended TOxygen::SatLiquidDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  // The bracket is 1 at Tc, so the starting value there is the critical density of 436.1436 kg/m3.
  const Extended rho = (1 + 1.507678L * RealPower(theta, 0.3333333333L) + 0.85810805L * RealPower(theta, 0.6666666667L) +
                        0.19035504L * RealPower(theta, 3)) /
                       vc;
  return RefineSaturationDensity(T, rho, 0);
}

Extended TOxygen::SatVaporDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  const Extended rho =
      std::exp(-1.498431L * RealPower(theta, 1.0L / 3) - 2.116826L * RealPower(theta, 2.0L / 3) - 0.905713L * theta -
               5.65999L * RealPower(theta, 5.0L / 3) - 18.90964L * RealPower(theta, 4) -
               53.780774L * RealPower(theta, 9)) /
      vc;
  return RefineSaturationDensity(T, rho, 1);
}

// ---- Ethane ----

TEthane::TEthane() {
  FluidRow = 48;
  PseudoPure = false;
  GasConstant = 8.3144L;
  Mw = 30.07L;
  Tc = 305.33L;
  Pc = 4871.8L;
  vc = 1 / 206.5904L;
  TMin = 90.348L;
  TMax = 623;
  PMax = 69000;
  PlotTLow = 100;
  PlotTHigh = 400;
  SetSigma(90.1L, 303.15L, {0.050666L, 0, 0}, {1.2334L, 1, 1});
  // Transport: B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987).
  TTriple = 90.348L;
  // As for methane, this pressure is in MPa and the two triple-point densities are in mol/L.
  PTriple = 1.1308e-6L;
  RhoTripleLiquid = 21.68L;
  RhoTripleVapor = 1.5154e-6L;
  LJSigma = 0.44011L;
  LJEpsK = 240;
  Eta0Factor = 0.146388493L;
  Eta1F = {2.102436247L, -1.065920192L, 1.4L, 305.33L};
  DeltaEtaJ = {-19.03481042L, 1799.260494L, 15.61316986L, -14972.21136L, 0.1130374601L, -21.86440756L, 8235.954037L};
  LambdaK = {0.002863803648L, -0.459858003L, 77.72750057L, 1.38460594e-6L,
             0.018740040714L, -3.009947821L, -0.04225741011L, 1.028764297L};
  EuckenF = {1.545691277L, -0.5086287855L};
  Cp0G = {-693414.06909L,   31534.834135L,     -610.3375287L,   9.9507922459L, -0.028657877948L,
          9.0922897821e-5L, -5.2750109915e-8L, -14.243593411L, 3000};
  Ideal = &kEthaneIdeal;
  Residual = &EthaneResidual();
  ReferenceState();
}

Extended TEthane::SatPressure(Extended T, Extended) {
  const Extended theta = (Tc - T) / Tc;
  // Since 1 - theta is T / Tc, the leading quotient theta / (1 - theta) equals Tc / T - 1. T must
  // therefore be above zero, and the exponent is 0 at Tc.
  return Pc * std::exp(-7.955315L * theta / (1 - theta) + 1.532827L * theta + 14.78068L * RealPower(theta, 1.9L) -
                       13.43179L * theta * theta + 4.704891L * theta * theta * theta);
}

Extended TEthane::SatLiquidDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  return (1 + (1.93074L * RealPower(theta, 0.355L) - 0.6539856L * theta * theta + 0.8141362L * theta * theta * theta -
               0.3838141L * theta * theta * theta * theta) /
                  (1 - 0.339743L * RealPower(theta, 0.645L))) /
         vc;
}

Extended TEthane::SatVaporDensity(Extended T) {
  const Extended theta = (Tc - T) / Tc;
  const Extended Ps = SatPressure(T, 0);
  const Extended t4 = theta * theta * theta * theta;
  const Extended W = 1 + (-0.7483719L * RealPower(theta, 0.355L) - 1.372895L * RealPower(theta, 0.71L) -
                          1.192597L * (t4 + theta) + 1.861505L * theta * theta) /
                             (1 + 1.313649L * theta);
  const Extended tr = Tc / T, tr2 = tr * tr, tr4 = tr2 * tr2;
  // tr4 * tr4 is (Tc / T) to the eighth power. At Tc W, the pressure ratio and tr are all 1, so Z
  // is 0.27934 and the density 4871.8 / (0.2765 * 305.33 * 0.27934), about 206.6 kg/m3, which
  // matches 1 / vc.
  const Extended Z = 1 - 0.72066L * W * (Ps / Pc) * tr4 * tr4;
  return Ps / (SpecificGasConstant() * T * Z);
}


}  // namespace fluids
}  // namespace qor
