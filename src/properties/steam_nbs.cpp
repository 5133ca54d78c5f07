// The 1984 NBS/NRC formulation for water substance with the program's saturation, near-critical and ice
// approximations. See steam_nbs.h for the units and the failure rules.
#include "properties/steam_nbs.h"

#include <cmath>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/numeric.h"
#include "properties/helmholtz/water_iapws95.h"

namespace qor {

namespace {

// ---- Coefficients ----------------------------------------------------------------------------------
//
// Residual function g_i, k_i, l_i (i = 1..40), base-function b_i and B_i, additional-term parameters and
// ideal-gas c_i: L. Haar, J. S. Gallagher and G. S. Kell, NBS/NRC Steam Tables, Hemisphere, Washington
// (1984), Appendix A: eq. (A.5) and Table A.1; the ideal-gas function after H. W. Woolley (1980).
// g_i are in MPa cm3/g with density exponents k_i and temperature exponents l_i as published (pressure
// term g_i rho^2 e^-rho (1 - e^-rho)^k_i (T_z/T)^(l_i - 1)); terms 37 to 40 are the four additional terms,
// whose k_i and l_i are the exponents of the density deviation.
constexpr TSteamCoefficientBlock Coefficients = {
    // AddTermTemperature, AddTermDensity, AddTermTempCoeff (beta_m), AddTermDensCoeff (alpha_m)
    {640.0L, 640.0L, 641.6L, 270.0L},
    {0.319L, 0.319L, 0.319L, 1.55L},
    {20000.0L, 20000.0L, 40000.0L, 25.0L},
    {34.0L, 40.0L, 30.0L, 1050.0L},
    // BaseB1Coeff, BaseB2Coeff
    {0.7478629L, -0.3540782L, 0.0L, 0.0L, 0.007159876L, 0.0L, -0.003528426L, 0.0L, 0.0L, 0.0L},
    {1.1278334L, 0.0L, -0.5944001L, -5.010996L, 0.0L, 0.63684256L, 0.0L, 0.0L, 0.0L, 0.0L},
    // ResidG
    {-0.53062968529023e3L, 0.22744901424408e4L,  0.78779333020687e3L,  -0.69830527374994e2L,
     0.17863832875422e5L,  -0.39514731563338e5L, 0.33803884280753e5L,  -0.13855050202703e5L,
     -0.25637436613260e6L, 0.48212575981415e6L,  -0.34183016969660e6L, 0.12223156417448e6L,
     0.11797433655832e7L,  -0.21734810110373e7L, 0.10829952168620e7L,  -0.25441998064049e6L,
     -0.31377774947767e7L, 0.52911910757704e7L,  -0.13802577177877e7L, -0.25109914369001e6L,
     0.46561826115608e7L,  -0.72752773275387e7L, 0.41774246148294e6L,  0.14016358244614e7L,
     -0.31555231392127e7L, 0.47929666384584e7L,  0.40912664781209e6L,  -0.13626369388386e7L,
     0.69625220862664e6L,  -0.10834900096447e7L, -0.22722827401688e6L, 0.38365486000660e6L,
     0.68833257944332e4L,  0.21757245522644e5L,  -0.26627944829770e4L, -0.70730418082074e5L,
     -0.225L,              -1.68L,               0.055L,               -93.0L},
    // ResidK
    {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
     5, 5, 5, 5, 6, 6, 6, 6, 8, 8, 8, 8, 2, 2, 0, 4, 2, 2, 2, 4},
    // ResidL
    {2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7,
     2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 1, 4, 4, 4, 0, 2, 0, 0},
    // IdealGasC
    {0.19730271018e2L, 0.209662681977e2L, -0.483429455355L, 0.605743189245e1L, 0.2256023885e2L,
     -0.987532442e1L, -0.43135538513e1L, 0.458155781L, -0.47754901883e-1L, 0.41238460633e-2L,
     -0.27929052852e-3L, 0.14481695261e-4L, -0.56473658748e-6L, 0.16200446e-7L, -0.3303822796e-9L,
     0.451916067368e-11L, -0.370734122708e-13L, 0.137546068238e-15L},
    // SatPressureA
    {-7.8889166L, 2.5514255L, -6.716169L, 33.239495L, -105.38479L, 174.35319L, -148.39348L, 48.631602L},
};

constexpr Extended R = SteamGasConstant;
constexpr Extended Tz = SteamReducingTemperature;
constexpr Extended BaseAlpha = 11.0L;
constexpr Extended BaseBeta = 44.333333333333L;
constexpr Extended BaseGamma = 3.5L;
constexpr Extended EnergyReference = 4328.455039L;   // K, added as +E/T to u/RT
constexpr Extended EntropyReference = 7.6180802L;    // subtracted from s/R
constexpr Extended ReferencePressure = 0.101325L;    // MPa

constexpr Extended IceLimit = 273.15L;        // below: the condensed phase is ice
constexpr Extended NearCritical = 646.3L;     // above: near-critical density correlations
constexpr Extended SatLimit = 647.1421L;      // highest saturation temperature
constexpr Extended CriticalRatioT = 647.1422L;
constexpr Extended CriticalP = 22.064L;        // MPa
constexpr Extended LowestSatLiquidP = 6.109E-4L;  // MPa: below this, the ice branch

// Module state: the three result caches.
struct {
  Extended T = SteamCacheInvalid;
  Extended u = 0, s = 0;
} IdealCache;

struct {
  Extended T = 0;
  Extended b1 = 0, b2 = 0, db1 = 0, db2 = 0;
} BaseCache;

struct {
  Extended T = SteamCacheInvalid, rho = SteamCacheInvalid;
  TSteamResidualTerms terms;
} ResidualCache;

// x^n for small non-negative n by multiplication (x may be negative).
Extended Power(Extended x, int n) {
  Extended result = 1;
  for (int i = 0; i < n; ++i) result *= x;
  return result;
}

// Pressure (MPa) and dP/drho at (T, rho).
void PressureAt(Extended T, Extended rho, Extended& P, Extended& dPdrho) {
  SteamBaseCoefficients(T);
  TSteamBaseTerms base;
  SteamBaseFunction(T, rho, base);
  const TSteamResidualTerms& residual = SteamResidualFunction(rho, T);
  P = R * T * rho * base.Z + residual.P;
  dPdrho = R * T * (base.Z + base.y * base.dZ) + residual.dPdrho;
}

Extended IceVolume(Extended T) { return 3.71611E-10L * T * T + 1.070003E-3L - 2.49936E-8L * T; }

void FillSaturation(TSteamSaturation& sat, Extended value) {
  sat.P = value;
  sat.vf = sat.uf = sat.hf = sat.sf = value;
  sat.vg = sat.ug = sat.hg = sat.sg = value;
}

bool SaturationFinite(const TSteamSaturation& sat) {
  for (Extended v : {sat.P, sat.vf, sat.uf, sat.hf, sat.sf, sat.vg, sat.ug, sat.hg, sat.sg}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// v, u, h, s of the fluid at (T, rho) into the given fields.
void FluidState(Extended T, Extended rho, Extended& v, Extended& u, Extended& h, Extended& s) {
  Extended uRT, hRT, sR;
  SteamReducedProperties(T, rho, uRT, hRT, sR);
  v = 0.001L / rho;
  u = uRT * R * T;
  h = hRT * R * T;
  s = sR * R;
}

}  // namespace

const TSteamCoefficientBlock& SteamCoefficientBlock() { return Coefficients; }

void NBSSteamCoefficients() { BaseCache.T = 0; }

void InvalidateSteamCaches() {
  IdealCache.T = SteamCacheInvalid;
  BaseCache.T = SteamCacheInvalid;
  ResidualCache.T = SteamCacheInvalid;
  ResidualCache.rho = SteamCacheInvalid;
}

// ---- Saturation pressure and temperature -----------------------------------------------------------

Extended SteamSatPressure(Extended T) {
  if (T < IceLimit) {
    // Hyland-Wexler sublimation pressure over ice, its constant term for kPa
    const Extended lnT = SafeLn(T);
    return std::exp(-5674.5359L / T - 0.51523057L - 0.009677843L * T + 6.2215701E-7L * T * T +
                    2.0747825E-9L * T * T * T - 9.484024E-13L * T * T * T * T + 4.1635019L * lnT) /
           1000;
  }
  if (T <= 314) return 0.1L * std::exp(6.3573118L - 8858.843L / T + 607.56335L * std::pow(T, -0.6L));
  const Extended V = T / CriticalRatioT;
  const Extended W = std::fabs(1 - V);
  const Extended root = std::sqrt(W);
  Extended sum = 0;
  Extended power = W;  // W^((i+1)/2)
  for (int i = 1; i <= 8; ++i) {
    sum += Coefficients.SatPressureA[i - 1] * power;
    power *= root;
  }
  return CriticalP * std::exp(sum / V);
}

Extended SteamSatPressureSlope(Extended T) {
  const Extended V = T / CriticalRatioT;
  const Extended W = 1 - V;
  Extended sum = 0, slope = 0;
  const Extended root = std::sqrt(W);
  Extended power = W;  // W^((i+1)/2)
  for (int i = 1; i <= 8; ++i, power *= root) {
    const Extended t = Coefficients.SatPressureA[i - 1] * power;
    sum += t;
    slope += (t / W) * (0.5L - 0.5L * i - 1 / V);
  }
  return CriticalP * std::exp(sum / V) * slope;
}

namespace {

// Start of the sublimation-temperature iteration: Newton steps on ln Ps(T) = ln p over the ice branch,
// kept inside 100 K .. 273.14 K.
Extended SublimationStart(Extended p) {
  constexpr Extended Lowest = 100, Highest = IceLimit - 0.01L;
  if (!(p > 0)) return Lowest;
  const Extended lnp = std::log(p * 1000);  // kPa, the unit of the ice-branch expression
  Extended T = 1 / (1 / 273.16L - std::log(p / 6.11657E-4L) / 6141.7L);
  for (int step = 0; step < 6; ++step) {
    if (!(T > Lowest)) T = Lowest;
    if (T > Highest) T = Highest;
    const Extended lnPs = -5674.5359L / T - 0.51523057L - 0.009677843L * T + 6.2215701E-7L * T * T +
                          2.0747825E-9L * T * T * T - 9.484024E-13L * T * T * T * T + 4.1635019L * std::log(T);
    const Extended slope = 5674.5359L / (T * T) - 0.009677843L + 2 * 6.2215701E-7L * T +
                           3 * 2.0747825E-9L * T * T - 4 * 9.484024E-13L * T * T * T + 4.1635019L / T;
    T -= (lnPs - lnp) / slope;
  }
  if (!(T > Lowest)) T = Lowest;
  if (T > Highest) T = Highest;
  return T;
}

}  // namespace

Extended IceSublimationTemperature(Extended p) {
  // The iteration runs to the precision of the sublimation equation (relative to p), so that the
  // temperature found gives back p: an absolute 1E-6 MPa would leave a few per cent of the pressure.
  const Extended tolerance = 1E-13L * p + 1E-30L;
  Extended T = SublimationStart(p);
  Extended f = SteamSatPressure(T) - p;
  if (std::fabs(f) < tolerance || HasError()) return T;
  SecantState state;
  state.XPrev = T;
  state.FPrev = f;
  T -= 2;
  f = SteamSatPressure(T) - p;
  for (int step = 1; std::fabs(f) >= tolerance && NoError(); ++step) {
    if (step > 20) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      break;
    }
    SecantStep(step, T, f, state);
    if (HasError()) break;
    f = SteamSatPressure(T) - p;
  }
  return T;
}

namespace {

// The temperature near T at which liquid and vapour of the formulation have equal Gibbs energies at p
// (MPa): Newton steps on g_L/RT - g_V/RT, whose derivative along T at constant P is (h_V - h_L)/(R T^2).
// Stays in 273.15 K .. 646.3 K; the densities of each step start from those of the step before.
// The density of one phase at T and p (MPa) by plain Newton steps from rho, which must lie on that
// phase's branch; SteamDensity from rho when a step leaves the branch.
Extended PhaseDensity(Extended T, Extended rho, Extended p) {
  Extended d = rho;
  for (int step = 0; step < 12; ++step) {
    Extended P, dP;
    PressureAt(T, d, P, dP);
    if (!(dP > 0)) break;
    Extended change = (p - P) / dP;
    if (std::fabs(change) > 0.2L * d) break;
    d += change;
    if (std::fabs(change) < 1E-9L * d) return d;  // quadratic: what is left is below 1E-17 of d
  }
  Extended slope;
  return SteamDensity(T, rho, p, slope);
}

Extended EqualGibbsTemperature(Extended T, Extended p) {
  // The densities start from the saturated densities of water's ancillary equations (kg/m3; here g/cm3),
  // within a fraction of a per cent of this formulation's away from the critical point, so that a few Newton
  // steps of PhaseDensity settle them; where they are not on their branch PhaseDensity falls back on
  // SteamDensity.
  Extended rhoL = WaterSatLiquidDensity(T) / 1000;
  Extended rhoV = MaxReal(WaterSatVaporDensity(T) / 1000, 5E-7L);
  for (int step = 0; step < 10; ++step) {
    SteamBaseCoefficients(T);
    Extended uRT, hL, sL, hV, sV;
    rhoL = PhaseDensity(T, rhoL, p);
    SteamReducedProperties(T, rhoL, uRT, hL, sL);
    rhoV = PhaseDensity(T, rhoV, p);
    SteamReducedProperties(T, rhoV, uRT, hV, sV);
    // the two densities must be two phases: near the critical point or after a failed density the
    // approximate temperature stands
    if (!(rhoL > 1.2L * rhoV) || !std::isfinite(hL) || !std::isfinite(hV)) break;
    const Extended f = (hL - sL) - (hV - sV);
    const Extended dfdT = (hV - hL) / T;
    if (!(dfdT > 0)) break;
    const Extended dT = -f / dfdT;
    if (!(std::fabs(dT) < 1)) break;  // not the neighbourhood of the approximation
    T += dT;
    if (T < IceLimit) T = IceLimit;
    if (T > NearCritical) T = NearCritical;
    // The steps converge quadratically, the error after a step of dT being about dT^2 / T: after one
    // below 1E-5 K what is left is below 1E-12 K, and another pass of both densities would change nothing.
    if (std::fabs(dT) < 1E-5L) break;
  }
  return T;
}

}  // namespace

Extended SteamSatTemperature(Extended P) {
  TSteamFaultGuard guard;
  const Extended p = P / 1000;
  if (p < 0) {
    ErrorNumber = msg::AbsolutePressureBecomeNegative;
    return 999;
  }
  Extended T;
  if (p < LowestSatLiquidP) {
    T = IceSublimationTemperature(p);
  } else if (p > CriticalP) {
    ErrorNumber = msg::TemperaturePressureAboveCritical;
    return 999;
  } else {
    const Extended b = std::log(p) + 2.302585L;
    T = 372.83L + 22.7589L * b + 2.3819L * b * b + 0.24834L * b * b * b + 0.0193855L * b * b * b * b;
    // Newton steps on the approximation, to its own precision (a stop at 1E-5 in P would leave up to
    // 3E-4 K); the approximation's slope then serves the refinement on the formulation.
    for (int pass = 1; pass <= 20 && ErrorNumber < 1; ++pass) {
      if (T < IceLimit) T = IceLimit;
      if (T > SatLimit) T = SatLimit;
      const Extended ps = SteamSatPressure(T);
      if (std::fabs(1 - ps / p) < 1E-14L) break;
      const Extended next = T * (1 + (p - ps) / SteamSatPressureSlope(T));
      const bool settled = std::fabs(next - T) < 1E-13L * T;
      T = next;
      if (settled) break;
    }
    if (T < IceLimit) T = IceLimit;
    if (T > SatLimit) T = SatLimit;
    // Between 273.15 K and 646.3 K the saturation pressure of the formulation is the one of equal Gibbs
    // energies (SteamSatPressureCorrected); the temperature moves onto it, so that the two are inverse.
    if (ErrorNumber < 1 && T >= IceLimit && T <= NearCritical) T = EqualGibbsTemperature(T, p);
  }
  if (guard.Faulted() || (NoError() && !std::isfinite(T))) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  return HasError() ? 999 : T;
}

// ---- Helmholtz function ------------------------------------------------------------------------------

void SteamIdealGasTerms(Extended T, Extended& uIdeal, Extended& sIdeal) {
  if (T != IdealCache.T) {
    const Extended t = T / 100;
    const Extended lnt = std::log(t);
    const auto& c = Coefficients.IdealGasC;
    Extended G = -(c[0] / t + c[1]) * lnt;
    Extended H = c[1] + c[0] * (1 - lnt) / t;
    Extended tk = 1 / (t * t * t);  // t^(k-6) for k = 3
    for (int k = 3; k <= 18; ++k) {
      const Extended term = c[k - 1] * tk;
      G -= term;
      H += (k - 6) * term;
      tk *= t;
    }
    IdealCache.T = T;
    IdealCache.u = H - 1;
    IdealCache.s = IdealCache.u - (G - 1);
  }
  uIdeal = IdealCache.u;
  sIdeal = IdealCache.s;
}

void SteamBaseCoefficients(Extended T) {
  if (T == BaseCache.T) return;
  const auto& b = Coefficients.BaseB1Coeff;
  const auto& B = Coefficients.BaseB2Coeff;
  const Extended ratio = Tz / T;
  Extended b1 = b[0] + b[1] * std::log(T / Tz);
  Extended b2 = B[0];
  Extended db1 = b[1] / T;
  Extended db2 = 0;
  Extended w = 1;
  for (int i = 3; i <= 10; ++i) {
    w *= ratio;  // (T_z/T)^(i-2)
    b1 += b[i - 1] * w;
    b2 += B[i - 1] * w;
    db1 -= (i - 2) * b[i - 1] * w / T;
    db2 -= (i - 2) * B[i - 1] * w / T;
  }
  BaseCache.T = T;
  BaseCache.b1 = b1;
  BaseCache.b2 = b2;
  BaseCache.db1 = db1;
  BaseCache.db2 = db2;
}

void SteamBaseFunction(Extended T, Extended rho, TSteamBaseTerms& terms) {
  const Extended b1 = BaseCache.b1, b2 = BaseCache.b2;
  const Extended y = b1 * rho / 4;
  const Extended x = 1 - y;
  const Extended x3 = x * x * x;
  const Extended poly = 1 + BaseAlpha * y + BaseBeta * y * y;
  const Extended tail = 4 * y * (b2 / b1 - BaseGamma);
  const Extended Z = poly / x3 + tail;
  const Extended dZ = (BaseAlpha + 88.666666666666L * y) / x3 + 3 * poly / (x3 * x) + 4 * (b2 / b1 - BaseGamma);
  const Extended a = -std::log(x) - 43.333333333333L / x + 28.16666667L / (x * x) + tail + 15.166666667L +
                     std::log(rho * T * R / ReferencePressure);
  const Extended u = -T * BaseCache.db1 * (Z - 1 - rho * b2) / b1 - rho * T * BaseCache.db2;
  terms.y = y;
  terms.Z = Z;
  terms.dZ = dZ;
  terms.u = u;
  terms.s = u - a;
}

const TSteamResidualTerms& SteamResidualFunction(Extended rho, Extended T) {
  if (T == ResidualCache.T && rho == ResidualCache.rho) return ResidualCache.terms;
  const auto& g = Coefficients.ResidG;
  const auto& K = Coefficients.ResidK;
  const auto& L = Coefficients.ResidL;
  const Extended E = std::exp(-rho);
  const Extended Q = 1 - E;
  const Extended RT = R * T;
  std::array<Extended, 9> w{};  // (T_z/T)^n
  std::array<Extended, 10> q{};  // Q^n
  w[0] = 1;
  q[0] = 1;
  for (std::size_t n = 1; n < w.size(); ++n) w[n] = w[n - 1] * (Tz / T);
  for (std::size_t n = 1; n < q.size(); ++n) q[n] = q[n - 1] * Q;

  // the divisions of the terms taken out of the loop: 1/(k+1) from a table, 1/rho, E/Q, 1/RT and 1/T_z
  // once (the x87 division dominated the cost of the 36 terms)
  static constexpr Extended InverseKPlusOne[10] = {1.0L,        1.0L / 2, 1.0L / 3, 1.0L / 4, 1.0L / 5,
                                                   1.0L / 6,    1.0L / 7, 1.0L / 8, 1.0L / 9, 1.0L / 10};
  const Extended base = rho * rho * E;
  const Extended twoOverRho = 2 / rho;
  const Extended EOverQ = E / Q;
  const Extended inverseRT = 1 / RT;
  const Extended inverseTz = 1 / Tz;
  Extended P = 0, dP = 0, a = 0, dAdT = 0;
  for (int i = 0; i < 36; ++i) {
    const int k = K[i], l = L[i];
    const Extended p = g[i] * base * q[k] * w[l - 1];
    P += p;
    dP += (twoOverRho - (1 - EOverQ * k)) * p;
    const Extended gq = g[i] * q[k + 1] * InverseKPlusOne[k];
    a += gq * w[l - 1] * inverseRT;
    dAdT += gq * (1 - l) * w[l] * inverseTz;
  }
  for (int j = 36; j < 40; ++j) {
    if (g[j] == 0) break;
    const int m = j - 36;
    const int k = K[j], l = L[j];
    const Extended rhoM = Coefficients.AddTermDensity[m];
    const Extended TM = Coefficients.AddTermTemperature[m];
    const Extended alpha = Coefficients.AddTermDensCoeff[m];
    const Extended beta = Coefficients.AddTermTempCoeff[m];
    Extended d = rho / rhoM - 1;
    if (std::fabs(d) < 1E-10L) d = 1E-10L;
    const Extended tau = T / TM - 1;
    const Extended qm = Power(d, l) * std::exp(-alpha * Power(d, k)) * std::exp(-beta * tau * tau);
    const Extended mp = l / d - k * alpha * Power(d, k - 1);
    const Extended f = mp * rho * rho * qm / rhoM;
    P += g[j] * f;
    dP += g[j] * (f * (2 / rho + mp / rhoM) -
                  (rho / rhoM) * (rho / rhoM) * qm * (l / (d * d) + k * (k - 1) * alpha * Power(d, k - 2)));
    dAdT -= 2 * g[j] * beta * tau * qm / TM;
    a += g[j] * qm / RT;
  }
  ResidualCache.T = T;
  ResidualCache.rho = rho;
  ResidualCache.terms.P = P;
  ResidualCache.terms.dPdrho = dP;
  ResidualCache.terms.a = a;
  ResidualCache.terms.s = -dAdT / R;
  ResidualCache.terms.u = a + ResidualCache.terms.s;
  return ResidualCache.terms;
}

Extended SteamDensity(Extended T, Extended rho0, Extended P, Extended& dPdrho) {
  Extended d = rho0;
  if (d < 1E-8L) d = 1E-8L;
  if (d > 1.9L) d = 1.9L;
  Extended Pd = 0, dP = 0;
  for (int pass = 1;; ++pass) {
    if (d <= 0) d = 1E-8L;
    if (d > 1.9L) d = 1.9L;
    PressureAt(T, d, Pd, dP);
    if (dP <= 0) {
      d *= rho0 < 0.2967L ? 0.98L : 1.02L;
      if (pass <= 10) continue;
    }
    const Extended e = std::fabs(1 - Pd / P);
    if (e < 1E-8L || (rho0 > 0.3L && e < 1E-7L) || (rho0 > 0.7L && e < 1E-6L)) {
      // Converged to the tolerance of the iteration: polish with plain Newton steps, so that every path
      // through the formulation (T and P, T and v, the saturation states) meets at the same density.
      for (int polish = 0; polish < 4 && dP > 0; ++polish) {
        const Extended step = (P - Pd) / dP;
        if (!(std::fabs(step) < 1E-3L * d)) break;
        d += step;
        PressureAt(T, d, Pd, dP);
        if (std::fabs(step) < 1E-15L * d) break;
      }
      break;
    }
    Extended s = (P - Pd) / MaxReal(1.1L * dP, 0.1L);
    if (s > 0.1L) s = 0.1L;
    if (s < -0.1L) s = -0.1L;
    d += s;
    if (d <= 0) d = 1E-8L;
    if (pass > 30) break;
  }
  dPdrho = dP;
  return d;
}

Extended SteamPressureAtDensity(Extended T, Extended rho) {
  Extended P, dPdrho;
  PressureAt(T, rho, P, dPdrho);
  return P;
}

void SteamReducedProperties(Extended T, Extended rho, Extended& uRT, Extended& hRT, Extended& sR) {
  SteamBaseCoefficients(T);
  TSteamBaseTerms base;
  SteamBaseFunction(T, rho, base);
  const TSteamResidualTerms& residual = SteamResidualFunction(rho, T);
  Extended ui, si;
  SteamIdealGasTerms(T, ui, si);
  uRT = base.u + residual.u + ui + EnergyReference / T;
  hRT = residual.P / (R * T * rho) + base.Z + uRT;
  sR = base.s + residual.s + si - EntropyReference;
}

void SteamDerivativesAt(Extended T, Extended rho, TSteamDerivatives& d) {
  // central differences in T at fixed rho with a step of 1E-3 K: the truncation error is of order
  // 1E-7 relative and the rounding of the extended sums stays far below it
  constexpr Extended h = 1E-3L;
  Extended uRT, hRT, sR, P, dP;
  SteamReducedProperties(T + h, rho, uRT, hRT, sR);
  const Extended uHigh = uRT * R * (T + h);
  PressureAt(T + h, rho, P, dP);
  const Extended pHigh = P;
  SteamReducedProperties(T - h, rho, uRT, hRT, sR);
  const Extended uLow = uRT * R * (T - h);
  PressureAt(T - h, rho, P, dP);
  const Extended pLow = P;
  PressureAt(T, rho, P, dP);
  const Extended dPdT = (pHigh - pLow) / (2 * h);  // MPa/K
  d.cv = (uHigh - uLow) / (2 * h);
  d.dPdrho = dP;
  // cp - cv = T (dP/dT)^2 / (rho^2 dP/drho); MPa cm3/(g K) is kJ/(kg K)
  d.cp = d.cv + T * dPdT * dPdT / (rho * rho * dP);
}

// ---- Ice -----------------------------------------------------------------------------------------------

Extended IceEnthalpy(Extended p, Extended T) {
  return 0.274292L * T - 647.595L + 0.002910583L * T * T + 1.083437E-6L * T * T * T + 1.07L * p;
}

Extended IceEntropy(Extended p, Extended T) {
  return 0.274292L * std::log(T) + 1.625155E-6L * T * T + 0.00582198L * T - 4.470727L +
         (7.43288E-10L * T - 2.49936E-8L) * (101.325L - 1000 * p);
}

Extended IceProperties(Extended& P, Extended T, TIceState& ice) {
  Extended p = P / 1000;
  const Extended ps = SteamSatPressure(T);
  if (p < ps) p = ps;
  ice.v = IceVolume(T) * (1 - (0.0165L * T + 8.875L) * 1E-5L * (p - ps));
  ice.h = IceEnthalpy(ps, T);
  ice.s = IceEntropy(ps, T);
  ice.u = ice.h - 1000 * p * ice.v;
  P = 1000 * p;
  return ps;
}

// ---- Saturation ------------------------------------------------------------------------------------

Extended SteamPhaseDensities(Extended& rhoL, Extended& rhoV, Extended T, Extended P) {
  if (T > NearCritical) {
    const Extended Tn = T < SatLimit ? T : SatLimit;
    const Extended w = 1 - Tn / CriticalRatioT;
    rhoL = 1.3981L * std::pow(w, 0.43822L) + 0.32055176L;
    rhoV = 0.32356942L - 1.29490281L * std::pow(w, 0.4282L);
    return 0;
  }
  if (T < IceLimit) {
    Extended Pice = -1;
    TIceState ice;
    const Extended ps = IceProperties(Pice, T, ice);
    rhoL = 0.001L / ice.v;
    Extended z = 1.0002355L + 1.44734666E-4L * T - 7.96709959E-7L * T * T - 6.5253931E-8L * T * T * T;
    if (z < 0.997L) z = 0.997L;
    if (z > 1.0001L) z = 1.0001L;
    rhoV = z * ps / (R * T);
    return 0;
  }
  Extended slope, uRT, hRT, sR;
  rhoL = SteamDensity(T, rhoL > 0 ? rhoL : 1.11L - 0.0004L * T, P, slope);
  SteamReducedProperties(T, rhoL, uRT, hRT, sR);
  const Extended gL = hRT - sR;
  Extended start = rhoV;
  if (!(start > 0)) {
    start = P / (R * T);
    if (start < 5E-7L) start = 5E-7L;
  }
  rhoV = SteamDensity(T, start, P, slope);
  SteamReducedProperties(T, rhoV, uRT, hRT, sR);
  const Extended gV = hRT - sR;
  return gL - gV;
}

Extended SteamSatPressureCorrected(Extended T, Extended& rhoL, Extended& rhoV) {
  Extended P = SteamSatPressure(T);
  rhoL = 0;
  rhoV = 0;
  for (int step = 1;; ++step) {
    const Extended difference = SteamPhaseDensities(rhoL, rhoV, T, P);
    if (T < IceLimit && difference == 0) break;
    const Extended D = 1 / rhoV - 1 / rhoL;
    if (std::fabs(D) > 1E-6L) P += T * R * difference / D;
    if (std::fabs(difference) < 1E-6L) break;
    if (step >= 26) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      break;
    }
    if (HasError()) break;
  }
  return P;
}

void SteamSaturationAtT(Extended T, TSteamSaturation& sat) {
  TSteamFaultGuard guard;
  if (T > SatLimit) {
    ErrorNumber = msg::TemperaturePressureAboveCritical;
    FillSaturation(sat, 999);
    return;
  }
  InvalidateSteamCaches();
  SteamBaseCoefficients(T);
  Extended rhoL, rhoV;
  const Extended P = SteamSatPressureCorrected(T, rhoL, rhoV);
  if (NoError()) {
    Extended slope;
    if (T < IceLimit) {
      Extended Pice = -1;
      TIceState ice;
      IceProperties(Pice, T, ice);
      sat.vf = ice.v;
      sat.uf = ice.u;
      sat.hf = ice.h;
      sat.sf = ice.s;
    } else {
      if (T <= NearCritical) rhoL = SteamDensity(T, rhoL, P, slope);
      FluidState(T, rhoL, sat.vf, sat.uf, sat.hf, sat.sf);
    }
    if (T <= NearCritical) rhoV = SteamDensity(T, rhoV, P, slope);
    FluidState(T, rhoV, sat.vg, sat.ug, sat.hg, sat.sg);
    sat.P = 1000 * P;
  }
  // a floating-point fault anywhere in the routine is reported as 209, before any other error
  if (guard.Faulted() || (NoError() && !SaturationFinite(sat))) ErrorNumber = msg::TemperaturePressureAboveCritical;
  if (HasError()) FillSaturation(sat, 999);
}

void SteamStateTP(Extended T, Extended P, TSteamStateTP& state) {
  TSteamFaultGuard guard;
  InvalidateSteamCaches();
  const Extended p = P / 1000;
  SteamBaseCoefficients(T);
  Extended ps = 20000;
  Extended rhoL = 0, rhoV = 0;
  if (T < SatLimit) {
    if (T < IceLimit) {
      Extended Pice = -1;
      TIceState ice;
      ps = IceProperties(Pice, T, ice);
    } else {
      ps = SteamSatPressureCorrected(T, rhoL, rhoV);
    }
  }
  if (NoError()) {
    Extended start;
    if (p <= ps) {
      state.marker = 100;
      start = p / (0.4L * T);
    } else {
      state.marker = -100;
      start = rhoL;
    }
    if (state.marker < 0 && T < IceLimit) {
      Extended Pice = P;
      TIceState ice;
      IceProperties(Pice, T, ice);
      state.v = ice.v;
      state.u = ice.u;
      state.h = ice.u + Pice * ice.v;
      state.s = ice.s;
    } else {
      Extended slope;
      Extended rho = SteamDensity(T, start, p, slope);
      rho = SteamDensity(T, rho, p, slope);
      FluidState(T, rho, state.v, state.u, state.h, state.s);
    }
  }
  // a floating-point fault anywhere in the routine is reported as 210, before any other error
  const bool faulted = guard.Faulted() || (NoError() && (!std::isfinite(state.u) || !std::isfinite(state.h) ||
                                                                 !std::isfinite(state.s) || !std::isfinite(state.v)));
  if (faulted) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    state.v = 0;
  }
  if (HasError()) state.u = state.h = state.s = state.marker = 0;
}

}  // namespace qor
