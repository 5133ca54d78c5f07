// Water and steam on IAPWS-95.
//
// Coefficients of the Helmholtz energy: W. Wagner and A. Pruss, "The IAPWS Formulation 1995 for the
// Thermodynamic Properties of Ordinary Water Substance for General and Scientific Use", J. Phys. Chem.
// Ref. Data 31, 387 (2002), Tables 6.1 and 6.2 (the same as the IAPWS release R6-95, Tables 1 and 2).
// n_1 and n_2 of the ideal-gas part are this program's own: they fix its zero of energy and entropy.
// Saturation equations: IAPWS Revised Supplementary Release on Saturation Properties of Ordinary Water
// Substance (1992); W. Wagner and A. Pruss, J. Phys. Chem. Ref. Data 22, 783 (1993), Eqs. 1-3.
// Viscosity and thermal conductivity: IAPS Formulation 1985 (J. V. Sengers and B. Kamgar-Parsi, J. Phys.
// Chem. Ref. Data 13, 185 (1984); J. V. Sengers, J. T. R. Watson, R. S. Basu, B. Kamgar-Parsi and
// R. C. Hendricks, J. Phys. Chem. Ref. Data 13, 893 (1984)) with the reference constants of the ITS-90
// revisions. Surface tension: IAPWS Release on Surface Tension of Ordinary Water Substance (1994).
#include "properties/helmholtz/water_iapws95.h"

#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

// ---- Constants of the class ----
constexpr Extended kTc = 647.096L;               // K
constexpr Extended kPc = 22064.0L;               // kPa
constexpr Extended kVc = 0.003105590062111801L;  // m^3/kg = 1/322
constexpr Extended kMw = 18.015268L;             // kg/kmol

// ---- Ideal-gas part ----
constexpr Extended kN0[9] = {0,
                             -8.32044648483L,  // n_1 (own value)
                             6.68321052775L,   // n_2 (own value)
                             3.00632L,
                             0.012436L,
                             0.97315L,
                             1.2795L,
                             0.96956L,
                             0.24873L};
constexpr Extended kGamma0[9] = {0, 0, 0, 0, 1.28728967L, 3.53734222L, 7.74073708L, 9.24437796L, 27.5075105L};

// ---- Residual part ----

// Terms 1-7: n delta^d tau^t.
constexpr TPowerTerm kPowerTerms[51] = {
    {0.012533547935523L, -0.5L, 1, 0},  // 1
    {7.8957634722828L, 0.875L, 1, 0},  // 2
    {-8.7803203303561L, 1L, 1, 0},  // 3
    {0.31802509345418L, 0.5L, 2, 0},  // 4
    {-0.26145533859358L, 0.75L, 2, 0},  // 5
    {-0.0078199751687981L, 0.375L, 3, 0},  // 6
    {0.0088089493102134L, 1L, 4, 0},  // 7
    // Terms 8-51: n delta^d tau^t exp(-delta^c).
    {-0.66856572307965L, 4, 1, 1},  // 8
    {0.20433810950965L, 6, 1, 1},  // 9
    {-6.6212605039687e-05L, 12, 1, 1},  // 10
    {-0.19232721156002L, 1, 2, 1},  // 11
    {-0.25709043003438L, 5, 2, 1},  // 12
    {0.16074868486251L, 4, 3, 1},  // 13
    {-0.040092828925807L, 2, 4, 1},  // 14
    {3.9343422603254e-07L, 13, 4, 1},  // 15
    {-7.5941377088144e-06L, 9, 5, 1},  // 16
    {0.00056250979351888L, 3, 7, 1},  // 17
    {-1.5608652257135e-05L, 4, 9, 1},  // 18
    {1.1537996422951e-09L, 11, 10, 1},  // 19
    {3.6582165144204e-07L, 4, 11, 1},  // 20
    {-1.3251180074668e-12L, 13, 13, 1},  // 21
    {-6.2639586912454e-10L, 1, 15, 1},  // 22
    {-0.10793600908932L, 7, 1, 2},  // 23
    {0.017611491008752L, 1, 2, 2},  // 24
    {0.22132295167546L, 9, 2, 2},  // 25
    {-0.40247669763528L, 10, 2, 2},  // 26
    {0.58083399985759L, 10, 3, 2},  // 27
    {0.0049969146990806L, 3, 4, 2},  // 28
    {-0.031358700712549L, 7, 4, 2},  // 29
    {-0.74315929710341L, 10, 4, 2},  // 30
    {0.4780732991548L, 10, 5, 2},  // 31
    {0.020527940895948L, 6, 6, 2},  // 32
    {-0.13636435110343L, 10, 6, 2},  // 33
    {0.014180634400617L, 10, 7, 2},  // 34
    {0.0083326504880713L, 1, 9, 2},  // 35
    {-0.029052336009585L, 2, 9, 2},  // 36
    {0.038615085574206L, 3, 9, 2},  // 37
    {-0.020393486513704L, 4, 9, 2},  // 38
    {-0.0016554050063734L, 8, 9, 2},  // 39
    {0.0019955571979541L, 6, 10, 2},  // 40
    {0.00015870308324157L, 9, 10, 2},  // 41
    {-1.638856834253e-05L, 8, 12, 2},  // 42
    {0.043613615723811L, 16, 3, 3},  // 43
    {0.034994005463765L, 22, 4, 3},  // 44
    {-0.076788197844621L, 23, 4, 3},  // 45
    {0.022446277332006L, 23, 5, 3},  // 46
    {-6.2689710414685e-05L, 10, 14, 4},  // 47
    {-5.5711118565645e-10L, 50, 3, 6},  // 48
    {-0.19905718354408L, 44, 6, 6},  // 49
    {0.31777497330738L, 46, 6, 6},  // 50
    {-0.11841182425981L, 50, 6, 6},  // 51
};
// Terms 52-54.
constexpr TGaussianTerm kGaussianTerms[3] = {
    {-31.306260323435L, 0, 3, 20, 150, 1.21L, 1},  // 52
    {31.546140237781L, 1, 3, 20, 150, 1.21L, 1},  // 53
    {-2521.3154341695L, 4, 3, 20, 250, 1.25L, 1},  // 54
};
// Terms 55-56.
constexpr TNonAnalyticTerm kNonAnalyticTerms[2] = {
    {-0.14874640856724L, 3.5L, 0.85L, 0.3L, 0.32L, 0.2L, 28, 700},  // 55
    {0.31806110878444L, 3.5L, 0.95L, 0.3L, 0.32L, 0.2L, 32, 800},  // 56
};

// ---- Saturation equations of 1992 ----
constexpr Extended kSatA[6] = {-7.85951783L, 1.84408259L, -11.7866497L, 22.6807411L, -15.9618719L, 1.80122502L};
constexpr Extended kSatB[6] = {1.99274064L, 1.09965342L, -0.510839303L, -1.75493479L, -45.5170352L, -674694.45L};
constexpr Extended kSatC[6] = {-2.0315024L, -2.6830294L, -5.38626492L, -17.2991605L, -44.7586581L, -63.9201063L};

// The sum a1 theta + a2 theta^1.5 + a3 theta^3 + a4 theta^3.5 + a5 theta^4 + a6 theta^7.5 and its
// derivative in theta.
void VapourPressureSum(Extended theta, Extended& sum, Extended& derivative) {
  const Extended r = theta > 0 ? std::sqrt(theta) : 0;  // theta^0.5
  const Extended t2 = theta * theta, t3 = t2 * theta;
  const Extended t35 = t3 * r, t4 = t3 * theta, t7 = t4 * t3, t75 = t7 * r;
  sum = kSatA[0] * theta + kSatA[1] * theta * r + kSatA[2] * t3 + kSatA[3] * t35 + kSatA[4] * t4 + kSatA[5] * t75;
  derivative = kSatA[0] + 1.5L * kSatA[1] * r + 3 * kSatA[2] * t2 + 3.5L * kSatA[3] * t2 * r + 4 * kSatA[4] * t3 +
               7.5L * kSatA[5] * t3 * t3 * r;
}

// x^n for n >= 0 by repeated squaring.
inline Extended PowerN(Extended x, unsigned n) {
  Extended result = 1;
  while (n) {
    if (n & 1) result *= x;
    x *= x;
    n >>= 1;
  }
  return result;
}

// ---- Transport (IAPS 1985) ----
constexpr Extended kH[4] = {1.0L, 0.978197L, 0.579829L, -0.202354L};
constexpr Extended kHij[6][7] = {
    {0.5132047L, 0.2151778L, -0.2818107L, 0.1778064L, -0.0417661L, 0, 0},
    {0.3205656L, 0.7317883L, -1.070786L, 0.4605040L, 0, -0.01578386L, 0},
    {0, 1.241044L, -1.263184L, 0.2340379L, 0, 0, 0},
    {0, 1.476783L, 0, -0.4924179L, 0.1600435L, 0, -0.003629481L},
    {-0.7782567L, 0, 0, 0, 0, 0, 0},
    {0.1885447L, 0, 0, 0, 0, 0, 0},
};
constexpr Extended kL[4] = {1.0L, 6.978267L, 2.599096L, -0.998254L};
constexpr Extended kLij[5][6] = {
    {1.3293046L, -0.40452437L, 0.2440949L, 0.018660751L, -0.12961068L, 0.044809953L},
    {1.7018363L, -2.2156845L, 1.6511057L, -0.76736002L, 0.37283344L, -0.1120316L},
    {5.2246158L, -10.124111L, 4.9874687L, -0.27297694L, -0.43083393L, 0.13333849L},
    {8.7127675L, -9.5000611L, 4.3786606L, -0.91783782L, 0, 0},
    {-1.8525999L, 0.9340469L, 0, 0, 0, 0},
};
constexpr Extended kTStar = 647.226L;      // K
constexpr Extended kRhoStar = 317.763L;    // kg/m^3
constexpr Extended kPStar = 22.115L;       // MPa
constexpr Extended kMuStar = 55.071e-6L;   // Pa s
constexpr Extended kLambdaStar = 0.4945L;  // W/(m K)

}  // namespace

// ---- Helmholtz energy ----

namespace {

constexpr TIdealLogTerm kIdealLogTerms[5] = {
    PlanckEinstein(kN0[4], kGamma0[4]), PlanckEinstein(kN0[5], kGamma0[5]), PlanckEinstein(kN0[6], kGamma0[6]),
    PlanckEinstein(kN0[7], kGamma0[7]), PlanckEinstein(kN0[8], kGamma0[8])};
const THelmholtzIdeal kWaterIdeal(kN0[1], kN0[2], kN0[3], {}, kIdealLogTerms);
const THelmholtzResidual kWaterResidual(kPowerTerms, kGaussianTerms, kNonAnalyticTerms);

}  // namespace

const helmholtz::THelmholtzIdeal& WaterIdeal() { return kWaterIdeal; }
const helmholtz::THelmholtzResidual& WaterResidual() { return kWaterResidual; }

void WaterIdealPart(Extended delta, Extended tau, unsigned want, TWaterIdealParts& out) {
  kWaterIdeal.Evaluate(tau, delta, want, out);
}

void WaterResidualPart(Extended delta, Extended tau, unsigned want, TWaterResidualParts& out) {
  kWaterResidual.Evaluate(tau, delta, want, out);
}

Extended WaterSatPressure(Extended T) {
  const Extended theta = 1 - T / kTc;
  Extended sum, derivative;
  VapourPressureSum(theta, sum, derivative);
  return kPc * std::exp(kTc / T * sum);
}

Extended WaterSatLiquidDensity(Extended T) {
  const Extended theta = 1 - T / kTc;
  const Extended r = theta > 0 ? std::cbrt(theta) : 0;  // theta^(1/3); 0 at and above Tc
  const Extended r2 = r * r, r5 = r2 * r2 * r, r16 = PowerN(r, 16);
  const Extended r43 = PowerN(r, 43), r110 = PowerN(r, 110);
  const Extended sum =
      1 + kSatB[0] * r + kSatB[1] * r2 + kSatB[2] * r5 + kSatB[3] * r16 + kSatB[4] * r43 + kSatB[5] * r110;
  return sum / kVc;
}

Extended WaterSatVaporDensity(Extended T) {
  const Extended theta = 1 - T / kTc;
  const Extended r = theta > 0 ? std::sqrt(std::cbrt(theta)) : 0;  // theta^(1/6)
  const Extended r2 = r * r, r4 = r2 * r2, r8 = r4 * r4, r18 = PowerN(r, 18);
  const Extended r37 = PowerN(r, 37), r71 = PowerN(r, 71);
  const Extended sum = kSatC[0] * r2 + kSatC[1] * r4 + kSatC[2] * r8 + kSatC[3] * r18 + kSatC[4] * r37 + kSatC[5] * r71;
  return std::exp(sum) / kVc;
}

// ---- The class ----

inline namespace fluids {

TSteam_IAPWS::TSteam_IAPWS() {
  FluidRow = 56;
  // the molar gas constant of the formulation: its specific gas constant 0.46151805 kJ/(kg K) times Mw
  // (8.3144 would put pressures and energies 4E-6 off the formulation and off its own cp and cv)
  GasConstant = WaterSpecificGasConstant * 18.015268L;
  Tc = kTc;
  Pc = kPc;
  vc = kVc;
  Mw = kMw;
  TMin = 273.149L;
  TMax = 5000;
  PMax = 1000000;
  PlotTLow = 300;
  PlotTHigh = 900;
  PseudoPure = false;
  Ideal = &kWaterIdeal;
  Residual = &kWaterResidual;
  ReferenceState();
}

Extended TSteam_IAPWS::SatPressure(Extended T, Extended) { return WaterSatPressure(T); }
Extended TSteam_IAPWS::SatLiquidDensity(Extended T) { return WaterSatLiquidDensity(T); }
Extended TSteam_IAPWS::SatVaporDensity(Extended T) { return WaterSatVaporDensity(T); }

// Newton iteration in 1/Tr on the logarithm of the reduced vapour pressure.
Extended TSteam_IAPWS::SatTemperature(Extended P, Extended x) {
  TFloatFlagsGuard guard;
  const Extended pr = P / Pc;
  const Extended lnPr = std::log(pr);
  const Extended y = 2.302585L * lnPr + 7.1226152L;
  Extended Tr = (((3e-5L * y + 3.837e-4L) * y + 0.00368L) * y + 0.042887L) * y + 0.57602L;
  if (!(Tr >= 0.422L)) Tr = 0.422L;
  if (Tr > 0.9996L) Tr = 0.9996L;
  bool converged = false;
  // a pressure that is not positive has no saturation temperature: the iteration below reports it
  for (int evaluation = 1; evaluation <= 200 && pr > 0; ++evaluation) {
    const Extended theta = 1 - Tr;
    Extended S, dS;
    VapourPressureSum(theta, S, dS);
    const Extended p = std::exp(S / Tr);
    const Extended dpdTr = -p * (S / Tr + dS) / Tr;
    // Newton converges quadratically: a stop at 8E-6 left the temperature up to 1E-4 K off the line,
    // which put saturated states given by P and h outside their own saturated ends. 8E-6 still ends
    // the iteration where it can come no closer (held below Tc at the critical pressure).
    const Extended error = std::fabs(p - pr) / pr;
    if (error < 1e-13L) {
      converged = true;
      break;
    }
    const Extended m = -Tr * Tr * dpdTr / p;
    const Extended inverse = 1 / Tr + (lnPr - std::log(p)) / m;
    Extended next = 1 / inverse;
    // a step that leaves the reduced range keeps to it
    if (!(next > 0) || !std::isfinite(next)) next = Tr / 2;
    if (next >= 1) next = 0.999999L;
    if (error < 8e-6L && std::fabs(next - Tr) <= 1e-16L * Tr) {
      converged = true;
      break;
    }
    Tr = next;
  }
  if (!converged) {
    Extended userP = P;
    FromInternalUnits(HelmholtzKindP, userP);
    SetError(msg::ThermodynamicFunctionCallNotConverge, "P", ValueWithUnits(HelmholtzKindP, userP), "x", FormatNumber(MessageFormat(), x));
    Tr = 1;
  }
  return Tr * Tc;
}

// cp and cv from the analytic second derivatives.
Extended TSteam_IAPWS::SpecHeat(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  Extended result = NotAvailable;
  if (CheckOnly) return result;
  const bool uInput = InputKinds[0] == HelmholtzKindU || InputKinds[1] == HelmholtzKindU;
  SolveState(InputCount, uInput ? HelmholtzKindH : HelmholtzKindU, InputKinds[0], InputKinds[1], inputs[0], inputs[1]);
  if (HasError()) return NotAvailable;
  const Extended x = HelmholtzState[HelmholtzKindX];
  if (x > 0.001L && x < 0.999L) {
    RefuseTwoPhase("SpecHeat", x, 139);
    return NotAvailable;
  }
  Extended T = HelmholtzState[HelmholtzKindT];
  ToInternalUnits(HelmholtzKindT, T);
  Extended rho = 1 / HelmholtzState[HelmholtzKindV];
  ToInternalUnits(KindDensity, rho);
  if (UnitSettings.MolarUnits) rho *= Mw;
  const Extended delta = rho * vc, tau = Tc / T;
  TWaterIdealParts ideal;
  TWaterResidualParts residual;
  WaterIdealPart(delta, tau, WaterPhiTauTau, ideal);
  WaterResidualPart(delta, tau, WaterPhiDelta | WaterPhiDeltaDelta | WaterPhiTauTau | WaterPhiDeltaTau, residual);
  const Extended R = WaterSpecificGasConstant;
  const Extended tt = -tau * tau * (ideal.tautau + residual.tautau);
  Extended cv = tt * R;
  const Extended numerator = 1 + delta * residual.delta - delta * tau * residual.deltatau;
  const Extended denominator = 1 + 2 * delta * residual.delta + delta * delta * residual.deltadelta;
  Extended cp = (numerator * numerator / denominator + tt) * R;
  if (UnitSettings.MolarUnits) {
    cv *= Mw;
    cp *= Mw;
  }
  FromInternalUnits(HelmholtzKindS, cv);
  FromInternalUnits(HelmholtzKindS, cp);
  LastCv = cv;
  result = cp;
  return result;
}

Extended TSteam_IAPWS::Cv(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  SpecHeat(inputs);
  // the two-phase refusal names this operation; any other message keeps the state call's own words
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "Cv";
  if (HasError()) return NotAvailable;
  return LastCv;
}

Extended TSteam_IAPWS::SurfaceTension(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  const Extended result = NotAvailable;
  if (InputCount != 1 || InputKinds[0] != HelmholtzKindT) {
    SetError(msg::TemperatureOnlyArgumentAside, "SurfaceTension");
    return result;
  }
  Extended T = inputs[0];
  ToInternalUnits(HelmholtzKindT, T);
  if (!(T >= TMin && T <= Tc)) {
    SetError(msg::TemperatureOutRangeAllowable, "273.15 K < T < 647.09 K", OutsideRangeText(T, TMin, Tc, 3) + " K", "");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return result;
  }
  const Extended theta = (0.999686L - T / 647.27L) / 0.999686L;
  Extended sigma = 0.2358L * RealPower(theta, 1.256L) * (1 - 0.625L * theta);
  FromInternalUnits(KindSurfaceTension, sigma);
  return sigma;
}

void TSteam_IAPWS::Transport(const char* name, const TPropertyInputs& inputs, Extended& viscosity,
                             Extended& conductivity) {
  TFloatFlagsGuard guard;
  viscosity = NotAvailable;
  conductivity = NotAvailable;
  Extended T = 0, rho = 0, P = 0;
  if (!TransportState(name, inputs, T, rho, P)) return;
  if (P > 10000000) {
    SetError(msg::PressureOutRangeAllowable, "P <= 10000 MPa");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return;
  }
  if (UnitSettings.MolarUnits) rho *= Mw;
  const Extended delta = rho * vc, tau = Tc / T;
  TWaterResidualParts residual;
  WaterResidualPart(delta, tau, WaterPhiDelta | WaterPhiDeltaDelta | WaterPhiDeltaTau, residual);
  const Extended R = WaterSpecificGasConstant;
  // isothermal compressibility (1/MPa) and the pressure-temperature derivative at constant density (MPa/K)
  const Extended kappa = 1000 / ((1 + 2 * delta * residual.delta + delta * delta * residual.deltadelta) * rho * R * T);
  const Extended dpdT = rho * R * (1 + delta * residual.delta - delta * tau * residual.deltatau) * 0.001L;
  const Extended Tb = T / kTStar, rb = rho / kRhoStar;
  const Extended chi = rb * rb * kappa * kPStar;
  const Extended dpb = dpdT * kTStar / kPStar;

  // viscosity
  const Extended mu0 = std::sqrt(Tb) / (kH[0] + kH[1] / Tb + kH[2] / (Tb * Tb) + kH[3] / (Tb * Tb * Tb));
  Extended sum = 0;
  const Extended a = 1 / Tb - 1, b = rb - 1;
  Extended ai = 1;
  for (int i = 0; i <= 5; ++i) {
    Extended bj = 1;
    for (int j = 0; j <= 6; ++j) {
      sum += kHij[i][j] * ai * bj;
      bj *= b;
    }
    ai *= a;
  }
  const Extended mu1 = std::exp(rb * sum);
  Extended mu2 = 1;
  if (Tb >= 0.997L && Tb <= 1.0082L && b >= -0.245L && b <= 0.29L && chi >= 21.93L)
    mu2 = 0.922L * RealPower(chi, 0.0263L);
  viscosity = mu0 * mu1 * mu2 * kMuStar;

  // thermal conductivity
  const Extended lambda0 = std::sqrt(Tb) / (kL[0] + kL[1] / Tb + kL[2] / (Tb * Tb) + kL[3] / (Tb * Tb * Tb));
  sum = 0;
  ai = 1;
  for (int i = 0; i <= 4; ++i) {
    Extended bj = 1;
    for (int j = 0; j <= 5; ++j) {
      sum += kLij[i][j] * ai * bj;
      bj *= b;
    }
    ai *= a;
  }
  const Extended lambda1 = std::exp(rb * sum);
  Extended reduced = lambda0 * lambda1;
  if (rb < 3) {
    const Extended exponent = -18.66L * (Tb - 1) * (Tb - 1) - b * b * b * b;
    if (exponent >= -600) {
      const Extended f = Tb / rb * MaxReal(dpb, 0);
      const Extended lambda2 =
          0.0013848L / (mu0 * mu1) * f * f * RealPower(std::fabs(chi), 0.4678L) * std::sqrt(rb) * std::exp(exponent);
      reduced += lambda2;
    }
  }
  conductivity = reduced * kLambdaStar;
}

Extended TSteam_IAPWS::Viscosity(const TPropertyInputs& inputs) {
  Extended viscosity, conductivity;
  Transport("Viscosity", inputs, viscosity, conductivity);
  if (HasError() || viscosity == NotAvailable) return NotAvailable;
  FromInternalUnits(KindViscosity, viscosity);
  return viscosity;
}

Extended TSteam_IAPWS::Conductivity(const TPropertyInputs& inputs) {
  Extended viscosity, conductivity;
  Transport("Conductivity", inputs, viscosity, conductivity);
  if (HasError() || conductivity == NotAvailable) return NotAvailable;
  FromInternalUnits(KindConductivity, conductivity);
  return conductivity;
}

}  // namespace fluids
}  // namespace qor
