// Helium: R. D. McCarty and V. D. Arp, Adv. Cryog. Eng. 35, 1465 (1990). Propane, isobutane and n-butane:
// B. A. Younglove and J. F. Ely, J. Phys. Chem. Ref. Data 16, 577 (1987), equations of state, ancillary
// equations and transport correlations. The residual parts are the published MBWR constants converted to
// the Helmholtz form (mbwr.cpp).
#include "properties/helmholtz/alkane_fluids.h"

#include <cmath>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

// n-butane's ideal-gas constant and tau coefficient for its corrected tau^2 term (h = 200 kJ/kg and s = 1
// kJ/(kg K) for the equation's own saturated liquid at 273.15 K).
constexpr Extended kNButaneA1 = -12.808623535222L, kNButaneA2 = 14.607053408384L;

// Only the constant, the tau term and the ln(tau) term are given. The 1.5 is cp0/R - 1 for a
// monatomic gas with cp0 = 2.5 R, so no power or Planck-Einstein terms are needed.
const THelmholtzIdeal kHeliumIdeal(13.62841792L, -143.4710219L, 1.5L);

// The function-local static is built on the first call and lives until the program ends, so the
// pointer each helium object keeps in Residual stays valid. The three functions below work the
// same way.
const THelmholtzResidual& HeliumResidual() {
  static const TMbwrResidual residual(HeliumMbwr());
  return residual.Residual();
}
const THelmholtzResidual& PropaneResidual() {
  static const TMbwrResidual residual(PropaneMbwr());
  return residual.Residual();
}
const THelmholtzResidual& IsobutaneResidual() {
  static const TMbwrResidual residual(IsobutaneMbwr());
  return residual.Residual();
}
const THelmholtzResidual& nButaneResidual() {
  static const TMbwrResidual residual(nButaneMbwr());
  return residual.Residual();
}

// Helium's ancillary densities: ln X = c ln y + sum A_k (1 - y^k) (k = -1, -2/3, -1/3) + sum B_k (1 - y^k)
// (k = 1/3, 2/3, 1, 4/3), y = (5.195301 - T)/3.018501, floored at 1e-6 so that the logarithm stays finite.
Extended HeliumAncillaryX(Extended T, Extended c, const Extended (&A)[3], const Extended (&B)[4]) {
  // y is 1 at 2.1768 K, where every term vanishes and X = 1, and falls to 0 at 5.195301 K.
  Extended y = (5.195301L - T) / 3.018501L;
  // The negated test also catches a NaN. At the floor the y^-1 term dominates, X underflows to 0,
  // and both densities become 17.399 mol/L.
  if (!(y >= 1e-6L)) y = 1e-6L;
  Extended lnX = c * std::log(y);
  // The 3.0L keeps the division out of integers; (k - 3) / 3 would give the exponents -1, 0, 0.
  for (int k = 0; k < 3; ++k) lnX += A[k] * (1 - std::pow(y, (k - 3) / 3.0L));
  for (int k = 0; k < 4; ++k) lnX += B[k] * (1 - std::pow(y, (k + 1) / 3.0L));
  return std::exp(lnX);
}

// Coefficients of the collision integral of the alkane viscosity.
constexpr Extended kCollision[9] = {-3.0328138281L, 16.918880086L, -37.189364917L, 41.288861858L, -24.61592114L,
                                    8.948843096L,   -1.8739245042L, 0.209661014L,   -0.009657044L};

}  // namespace

inline namespace fluids {

// ---- Helium ----

THelium::THelium() {
  FluidRow = 33;
  PseudoPure = false;
  GasConstant = 8.31431L;
  Mw = 4.0026L;
  Tc = 5.1953L;
  Pc = 227.46L;
  // Mw must already be set: 17.399 mol/L times 4.0026 g/mol is 69.64 kg/m3, so vc is 0.01436
  // m3/kg.
  vc = 1 / (17.399L * Mw);
  TMin = 2.1768L;
  TMax = 1500;
  PMax = 100000;
  PlotTLow = 2.2L;
  PlotTHigh = 10;
  SigmaTLow = 2.2L;
  SigmaTHigh = 5.1L;
  SigmaA = {0.00070841L, 0, 0};
  SigmaN = {1.1145L, 1, 1};
  // The row of zeros with limits 2.2 and 5.1 K holds no polynomial: LiquidConductivity
  // interpolates in its own table and takes only its limits from this record.
  Transport = {2,    4,   1000, {0.01373685L, 6.122027e-4L, -5.268776e-7L, 2.657736e-10L},
               2.2L, 5.1L, {0, 0, 0, 0},
               21,   4,   1000, {1879431, 78714.86L, -68.81065L, 0.03505124L},
               2.2L, 5.1L, {1.484185L, 1.894321L, -0.4728526L, 0.02809581L}};
  Ideal = &kHeliumIdeal;
  Residual = &HeliumResidual();
  ReferenceState();
}

// ln P is a series in Tr = T/Tc with powers from -1 to 8, plus a term that vanishes at Tc. The
// second argument is not used.
Extended THelium::SatPressure(Extended T, Extended) {
  constexpr Extended a[10] = {-30.93285L,    392.47361L, -2328.04587L, 8111.30347L,  -17809.80901L,
                              25766.52747L, -24601.4L,  14944.65142L, -5240.36518L, 807.93168L};
  const Extended Tr = T / Tc;
  Extended sum = 14.53333L * RealPower(1 - Tr, 1.9L);
  // Starting at 1/Tr pairs a[0] with Tr^-1 and a[9] with Tr^8.
  Extended power = 1 / Tr;
  for (int i = 0; i < 10; ++i) {
    sum += a[i] * power;
    power *= Tr;
  }
  // The correlation gives Pa, the result is kPa. At Tc the ten coefficients add up to 12.33474,
  // and exp gives 227461 Pa, which is Pc = 227.46 kPa.
  return std::exp(sum) / 1000;
}

// Interpolates in mol/L between the critical 17.399 (X = 0) and 36.5149 at 2.1768 K (X = 1); times
// Mw the latter is 146.15 kg/m3.
Extended THelium::AncillaryLiquidDensity(Extended T) const {
  static constexpr Extended A[3] = {0.4501470666L, -6.89546017L, 54.42223002L};
  static constexpr Extended B[4] = {-97.16273774L, 17.85061367L, 0, 0};
  return (17.399L + 19.1159L * HeliumAncillaryX(T, -34.34500882L, A, B)) * Mw;
}

// Here X lowers the density from 17.399 mol/L to 0.294059 mol/L at 2.1768 K, or 1.177 kg/m3.
Extended THelium::AncillaryVaporDensity(Extended T) const {
  static constexpr Extended A[3] = {3.300736785L, -60.31200561L, 612.990156L};
  static constexpr Extended B[4] = {-2718.577178L, 1285.18502L, -440.6873907L, 71.63145577L};
  return (17.399L - 17.104941L * HeliumAncillaryX(T, -561.8979079L, A, B)) * Mw;
}

// The ancillary value is passed on to RefineSaturationDensity with 0 for the liquid and 1 for the
// vapor; the alkanes below do the same.
Extended THelium::SatLiquidDensity(Extended T) { return RefineSaturationDensity(T, AncillaryLiquidDensity(T), 0); }
Extended THelium::SatVaporDensity(Extended T) { return RefineSaturationDensity(T, AncillaryVaporDensity(T), 1); }

// Linear interpolation in 30 values at 0.1 K steps from 2.2 to 5.1 K.
Extended THelium::LiquidConductivity(Extended T, Extended) {
  static constexpr Extended table[30] = {0.0148L, 0.0155L, 0.0160L, 0.0165L, 0.0168L, 0.0171L, 0.0174L, 0.0176L,
                                         0.0178L, 0.0180L, 0.0182L, 0.0184L, 0.0186L, 0.0188L, 0.0190L, 0.0191L,
                                         0.0192L, 0.0194L, 0.0195L, 0.0196L, 0.0196L, 0.0197L, 0.0197L, 0.0199L,
                                         0.0200L, 0.0202L, 0.0205L, 0.0210L, 0.0222L, 0.0263L};
  // Leaving here with 1 also keeps an outside temperature from forming an index beyond the table.
  if (!InRange(T, Transport.LiqCondTLow, Transport.LiqCondTHigh, "Conductivity", 215)) return 1;
  // k is the one-based number of the point at or below T. For T = 3.25 it is 11, Tk is 3.2, and
  // the result lies halfway between 0.0182 and 0.0184, at 0.0183.
  const int k = 1 + static_cast<int>((T - 2.2L) / 2.9L * 29);
  // At 5.1 K k reaches 30, and table[k] below would lie past the end.
  if (k >= 30) return table[29];
  const Extended Tk = 2.2L + (k - 1) * 0.1L;
  return table[k - 1] + (table[k] - table[k - 1]) * (T - Tk) / 0.1L;
}

// ---- The alkane record ----

void TAlkaneFluid::UseOwnIdealPart() {
  // Builds the ideal part from the Phi0 constants, so a constructor must fill them all before this
  // call and call ReferenceState() after it. Ideal then points into this very object, unlike
  // helium's shared constant.
  for (int i = 0; i < 5; ++i) idealPowers_[i] = {Phi0C[i], Phi0T[i]};
  idealLogs_[0] = PlanckEinstein(Phi0A[4], Phi0U);
  // Phi0A holds the constant, the tau, ln(tau) and tau ln(tau) coefficients, and the
  // Planck-Einstein factor, in that order; the fourth is passed last.
  ideal_.emplace(Phi0A[0], Phi0A[1], Phi0A[2], idealPowers_, idealLogs_, Phi0A[3]);
  Ideal = &*ideal_;
}

Extended TAlkaneFluid::SatPressure(Extended T, Extended) {
  if (T == 0) {
    ErrorNumber = msg::EvaluationResultedDivisionZero;
    return NotAvailable;
  }
  // x runs from 0 at the triple point, where the result is PTriple, to 1 at Tc, where the last
  // term vanishes.
  const Extended x = (1 - TTriple / T) / (1 - TTriple / Tc);
  const Extended* E = PsatE.data();
  const Extended lnP = std::log(PTriple) + x * (E[0] + x * (E[1] + x * (E[2] + x * E[3]))) +
                       E[4] * x * RealPower(1 - x, PsatExponent);
  // PTriple is in MPa, hence the 1000 to reach kPa.
  return 1000 * std::exp(lnP);
}

Extended TAlkaneFluid::AncillaryLiquidDensity(Extended T) const {
  // Turns the specific critical volume back into mol/L, 5.0 for propane, the unit of the
  // triple-point densities.
  const Extended rhoC = 1 / (vc * Mw);
  const Extended x = (Tc - T) / (Tc - TTriple);
  // At or above Tc, log(x) and 1/x would fail, so the critical density in kg/m3 is returned; a NaN
  // ends here too.
  if (!(x > 0)) return rhoC * Mw;
  const Extended* D = LiquidD.data();
  const Extended c = std::cbrt(x);
  // At the triple point x and c are 1 and every term is 0, so the density is exactly
  // RhoTripleLiquid: 16.636 * 44.098 = 733.61 kg/m3 for propane.
  const Extended lnX = D[0] * std::log(x) + D[1] * (1 - 1 / x) + D[2] * (1 - 1 / (c * c)) + D[3] * (1 - 1 / c) +
                       D[4] * (1 - c) + D[5] * (1 - c * c) + D[6] * (1 - x);
  return (rhoC + (RhoTripleLiquid - rhoC) * std::exp(lnX)) * Mw;
}

Extended TAlkaneFluid::AncillaryVaporDensity(Extended T) const {
  const Extended rhoC = 1 / (vc * Mw);
  const Extended x = (Tc - T) / (Tc - TTriple);
  if (!(x > 0)) return rhoC * Mw;
  const Extended* V = VaporV.data();
  const Extended c = std::cbrt(x);
  // Y goes from 0 at Tc to about 1 at the triple point (0.99995 for propane), which moves the
  // logarithm of the density from rhoC to RhoTripleVapor.
  const Extended Y = V[0] * (Tc / T) * x + V[1] * std::pow(x, VaporExponent) + V[2] * x + V[3] * x * c +
                     V[4] * x * c * c + V[5] * x * x;
  return std::exp(std::log(rhoC) - Y * std::log(rhoC / RhoTripleVapor)) * Mw;
}

Extended TAlkaneFluid::SatLiquidDensity(Extended T) {
  return RefineSaturationDensity(T, AncillaryLiquidDensity(T), 0);
}
Extended TAlkaneFluid::SatVaporDensity(Extended T) { return RefineSaturationDensity(T, AncillaryVaporDensity(T), 1); }

// ---- Alkane transport ----

Extended TAlkaneFluid::CollisionIntegral(Extended T) const {
  const Extended x = LJEpsK / T;  // 1/T*
  Extended sum = 0;
  // The powers of x run from 1 down to -5/3. At T = LJEpsK x is 1, the nine coefficients add up to
  // 0.64456, and the integral is 1.5514.
  for (int i = 1; i <= 9; ++i) sum += kCollision[i - 1] * std::pow(x, (4 - i) / 3.0L);
  return 1 / sum;
}

// The result is in uPa s, with LJSigma in nm. Propane at 358.9 K gives 0.177273976 * 18.9447 /
// (0.2209 * 1.5514), about 9.80.
Extended TAlkaneFluid::DiluteGasViscosity(Extended T) const {
  return Eta0Factor * std::sqrt(T) / (LJSigma * LJSigma * CollisionIntegral(T));
}

// cp0 in J/(mol K): powers of T from -3 to 3 plus one Planck-Einstein term with the characteristic
// temperature G[8].
Extended TAlkaneFluid::IdealCp(Extended T) const {
  const Extended* G = Cp0G.data();
  Extended sum = 0;
  for (int i = 1; i <= 7; ++i) sum += G[i - 1] * std::pow(T, static_cast<Extended>(i - 4));
  const Extended u = G[8] / T;
  const Extended e = std::exp(u);
  sum += G[7] * u * u * e / ((e - 1) * (e - 1));
  return GasConstant * sum;
}

Extended TAlkaneFluid::DiluteGasConductivity(Extended T) const {
  const Extended R = GasConstant;
  // An Eucken-type relation that splits cp0 into translational and internal parts. The 0.001 joins
  // 1e-6 for uPa s with 1e3 for Mw in g/mol, giving W/(m K).
  return DiluteGasViscosity(T) * 0.001L / Mw *
         (3.75L * R + (IdealCp(T) - 2.5L * R) * (EuckenF[0] + EuckenF[1] * LJEpsK / T));
}

// Adds the dilute-gas value, a term linear in density and a dense-fluid term, all in uPa s with
// rho in mol/L; the final 1e-6 gives Pa s.
Extended TAlkaneFluid::ViscosityAt(Extended T, Extended rho) const {
  const Extended rhoC = 1 / (vc * Mw);
  const Extended* J = DeltaEtaJ.data();
  const Extended eta1 = Eta1F[0] + Eta1F[1] * std::pow(Eta1F[2] - std::log(T / Eta1F[3]), 2);
  const Extended A = J[0] + J[1] / T;
  const Extended B = J[2] + J[3] / (T * std::sqrt(T));
  const Extended S = J[4] + J[5] / T + J[6] / (T * T);
  const Extended psi = std::sqrt(rho) * (rho - rhoC) / rhoC;
  // Subtracting exp(A) makes the dense part vanish as rho goes to 0, leaving the dilute gas. psi
  // is negative below the critical density.
  const Extended dense = std::exp(A + B * RealPower(rho, 0.1L) + S * psi) - std::exp(A);
  return (DiluteGasViscosity(T) + eta1 * rho + dense) * 1e-6L;
}

Extended TAlkaneFluid::ConductivityAt(Extended T, Extended rho) const {
  const Extended* K = LambdaK.data();
  const Extended L1 = K[0] + K[1] / T + K[2] / (T * T);
  const Extended L2 = K[3] + K[4] / T + K[5] / (T * T);
  const Extended L3 = K[6] + K[7] / T;
  return DiluteGasConductivity(T) + (L1 * rho + L2 * rho * rho) / (1 + L3 * rho);
}

// Shared path of both properties: get T and the molar density, evaluate, reject a result that is
// not finite, and convert from SI to the user's units in place.
Extended TAlkaneFluid::Transport(const TPropertyInputs& inputs, bool conductivity) {
  TFloatFlagsGuard guard;
  Extended T = 0, rho = 0;
  if (!TransportMolarState(inputs, conductivity, T, rho)) return NotAvailable;
  Extended value = conductivity ? ConductivityAt(T, rho) : ViscosityAt(T, rho);
  if (!Finite(value)) {
    SetError(msg::DataNotAvailableConditions, conductivity ? "Conductivity" : "Viscosity");
    return NotAvailable;
  }
  FromInternalUnits(conductivity ? KindConductivity : KindViscosity, value);
  return value;
}

Extended TAlkaneFluid::Viscosity(const TPropertyInputs& inputs) { return Transport(inputs, false); }
Extended TAlkaneFluid::Conductivity(const TPropertyInputs& inputs) { return Transport(inputs, true); }

// ---- Propane, isobutane, n-butane ----

TPropane::TPropane() {
  FluidRow = 52;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 44.098L;
  Tc = 369.85L;
  Pc = 4247.66L;
  vc = 1 / (5.0L * Mw);
  TMin = 85.47L;
  TMax = 600;
  PMax = 100000;
  PlotTLow = 200;
  PlotTHigh = 500;
  SigmaTLow = 86;
  SigmaTHigh = 369.8L;
  SigmaA = {0.0551756L, -0.00786L, 0.0021428L};
  SigmaN = {1.25L, 2.25L, 3.25L};
  TTriple = 85.47L;
  PTriple = 1.685e-10L;
  RhoTripleLiquid = 16.636L;
  RhoTripleVapor = 2.3775e-10L;
  LJSigma = 0.47L;
  LJEpsK = 358.9L;
  Eta0Factor = 0.177273976L;
  VaporExponent = 0.39L;
  PsatE = {15.410153272L, 11.870733615L, -0.874958355L, -2.448971934L, 11.400962259L};
  PsatExponent = 1.2L;
  VaporV = {0.277609660772L, 0.0996316211526L, -0.0935103011479L, -0.393181193381L, 0.780393332334L,
            -0.594672655236L};
  LiquidD = {-17.0353717858L, 0.0850718580945L, -1.69899508271L, 18.4206833899L, -81.5334435591L, 33.0612340278L,
             -7.37636511031L};
  // The two leading zeros switch off the term linear in density for propane.
  Eta1F = {0, 0, 1.12L, 359};
  DeltaEtaJ = {-14.113294896L, 968.22940153L, 13.686545032L, -12511.628378L, 0.0168910864L, 43.527109444L,
               7659.4543472L};
  LambdaK = {0.003113890422L, -0.225755973L, 56.74370999L,  -7.840963643e-5L,
             0.02291785465L,  -2.52793989L,  -0.06265334654L, 2.518064809L};
  EuckenF = {1.422605L, -0.179749L};
  Cp0G = {3125245.0099L,   -114152.53638L,  1497.165072L,    -5.4041204338L, 0.039215452897L,
          -2.1738913926e-5L, 4.8274541303e-9L, 3.1907016349L, 1500};
  // The Phi0 constants restate Cp0G in tau = Tc/T, so the two sets must change together: Phi0A[2]
  // = Cp0G[3] - 1, Phi0A[3] = -Cp0G[2]/Tc = -1497.165072/369.85 = -4.04803, and Phi0A[4] =
  // Cp0G[7].
  Phi0A = {-8.87133773L, 9.02469987L, -6.4041204338L, -4.0480331810193L, 3.1907016349L};
  // Cp0G[8]/Tc = 1500/369.85.
  Phi0U = 4.0556982560497L;
  // Twice integrated cp0 terms: the third, for tau^-1, is -Cp0G[4] * Tc / 2 = -0.039215452897 *
  // 369.85 / 2 = -7.25192.
  Phi0C = {-0.010295701694256L, 0.417257665468L, -7.2519176269777L, 0.4956074643582L, -0.02035231327498L};
  Phi0T = {3, 2, -1, -2, -3};
  UseOwnIdealPart();
  Residual = &PropaneResidual();
  ReferenceState();
}

TIsobutane::TIsobutane() {
  FluidRow = 53;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 58.125L;
  Tc = 407.85L;
  Pc = 3640;
  vc = 1 / (3.86L * Mw);
  TMin = 113.55L;
  TMax = 600;
  PMax = 35000;
  PlotTLow = 200;
  PlotTHigh = 500;
  SigmaTLow = 113.54L;
  SigmaTHigh = 408;
  SigmaA = {0.0500587L, 0.0040246L, -0.00334L};
  SigmaN = {1.25L, 2.25L, 3.25L};
  TTriple = 113.45L;
  PTriple = 1.9481e-8L;
  RhoTripleLiquid = 12.755L;
  RhoTripleVapor = 2.0634e-8L;
  LJSigma = 0.509217L;
  LJEpsK = 418;
  Eta0Factor = 0.203525266L;
  VaporExponent = 0.25L;
  PsatE = {12.64889651L, 10.74641516L, -2.191129109L, -2.155822575L, 8.832766439L};
  PsatExponent = 1.4L;
  VaporV = {0.343251228673L, 0.0482857776261L, 0.548432461053L, -1.88426399834L, 2.02812406578L, -0.973482370332L};
  LiquidD = {-9.5872058396L, 0.0391295587075L, -0.848276379865L, 9.88301812135L, -49.3025047411L, 20.9773074305L,
             -4.92188663343L};
  // With the second value 0 the linear term does not depend on temperature: 2 mol/L adds 3.376 uPa
  // s.
  Eta1F = {1.687838652L, 0, 1.4L, 407.85L};
  DeltaEtaJ = {-20.55498053L, 1357.076181L, 18.93774336L, -18222.77344L, -0.004599387773L, 63.05247065L,
               12822.53921L};
  LambdaK = {0.004307008989L, -1.509010974L, 469.3712392L, -3.554280979e-4L,
             0.1841552874L,   -38.92338766L, -0.09354624917L, 7.11433059L};
  EuckenF = {1.449797353L, -0.1685643887L};
  Cp0G = {17027919.006L,   -472697.24737L,   4730.1406581L,   -17.231723278L, 0.058491344291L,
          8.9440351886e-6L, -1.8274599197e-8L, -19.283021962L, 3000};
  // Tied to Cp0G as for propane: -17.231723278 - 1 = -18.231723278, and Phi0U below is
  // 3000/407.85.
  Phi0A = {-21.38011864L, 16.45012275L, -18.231723278L, -11.59774588231L, -19.283021962L};
  Phi0U = 7.3556454578889L;
  Phi0C = {-0.041832028572465L, 1.4208628011008L, -11.927847384542L, -0.2479608874948L, 0.10331610252184L};
  Phi0T = {3, 2, -1, -2, -3};
  UseOwnIdealPart();
  Residual = &IsobutaneResidual();
  ReferenceState();
}

TnButane::TnButane() {
  FluidRow = 54;
  PseudoPure = false;
  GasConstant = 8.31434L;
  Mw = 58.125L;
  Tc = 425.16L;
  Pc = 3796;
  // 3.92 mol/L times 58.125 g/mol is 227.85 kg/m3.
  vc = 1 / (3.92L * Mw);
  TMin = 134.86L;
  TMax = 500;
  PMax = 70000;
  PlotTLow = 200;
  PlotTHigh = 500;
  SigmaTLow = 134.9L;
  SigmaTHigh = 425.16L;
  SigmaA = {0.0550822L, -0.0025019L, -0.0037758L};
  SigmaN = {1.25L, 2.25L, 3.25L};
  TTriple = 134.86L;
  PTriple = 6.7358e-7L;
  RhoTripleLiquid = 12.65L;
  RhoTripleVapor = 6.0072e-7L;
  LJSigma = 0.503103L;
  LJEpsK = 440;
  Eta0Factor = 0.20352457L;
  VaporExponent = 0.32L;
  PsatE = {-7.645674906L, 24.578459427L, -1.096617182L, -0.289083373L, 25.161929277L};
  PsatExponent = 1.03L;
  VaporV = {0.404162149907L, 0.0960764086732L, 0.340471522665L, -1.72959247223L, 2.21450959133L, -1.1956546368L};
  LiquidD = {-5.00738753322L, 0.00959327839487L, -0.299522444054L, 4.45748956849L, -30.4185455099L, 14.2477112265L,
             -3.60862729356L};
  Eta1F = {1.630521851L, 0, 1.4L, 425.16L};
  DeltaEtaJ = {-27.24386845L, 801.2766611L, 25.03978646L, -13097.04275L, -0.08313305258L, 66.36975027L,
               9849.317662L};
  LambdaK = {0.004024170074L, 1.561435847L, -600.4381127L, -7.547260841e-4L,
             -0.02069676662L, 93.82534978L, -0.1711371457L, 36.47724935L};
  EuckenF = {1.530992335L, -0.2114511021L};
  Cp0G = {388023.10194L,    -154442.9689L,     2845.5082239L,   -13.491511376L, 0.066142595353L,
          -2.4307965028e-5L, 1.5044248429e-10L, -8.3933423467L, 3000};
  // The tau^2 coefficient follows from the publication's cp0 (the T^-2 coefficient); the constant and the
  // tau coefficient are set so that the saturated liquid at 273.15 K has h = 200 kJ/kg, s = 1 kJ/(kg K).
  Phi0A = {kNButaneA1, kNButaneA2, -14.491511376L, -6.6927938279706L, -8.3933423467L};
  Phi0U = 7.0561670900367L;
  // The tau^2 value is -Cp0G[1] / (2 Tc^2) = 154442.9689 / 361522.05 = 0.427202. kNButaneA1 and
  // kNButaneA2 were fitted with it, so a change here calls for new values of both.
  Phi0C = {-8.4149034554658e-4L, 0.42720207076541L, -14.060592920141L, 0.73232211478504L, -9.6348830062678e-4L};
  Phi0T = {3, 2, -1, -2, -3};
  UseOwnIdealPart();
  Residual = &nButaneResidual();
  ReferenceState();
}

}  // namespace fluids
}  // namespace qor
