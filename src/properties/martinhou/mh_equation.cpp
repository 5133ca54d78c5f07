// The Martin-Hou equation of state and its saturation correlations on the working copy of the current
// fluid (English units).
#include "properties/martinhou/mh_equation.h"

#include <cmath>
#include <cstring>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/numeric.h"
#include "properties/martinhou/mh_sets_data.h"

namespace qor {

namespace {

constexpr Extended Ln10 = 2.302585093L;

inline Extended W(int slot) { return MHWorkCoefficients[static_cast<std::size_t>(slot)]; }
inline Extended Tc() { return W(mhslot::Tc); }

// d = v - b, clamped to [1e-5, 1e5].
Extended CoVolumeDistance(Extended v) {
  Extended d = v - W(mhslot::B);
  if (d > 1.0E5L) d = 1.0E5L;
  if (d < 1.0E-5L) d = 1.0E-5L;
  return d;
}

// The term coefficient A_i + B_i T + C_i E of power i (2..6).
Extended Term(int i, Extended T, Extended E) {
  const int base = 16 + 3 * (i - 2);
  return W(base) + W(base + 1) * T + W(base + 2) * E;
}

Extended ExpFactor(Extended T) { return std::exp(-W(mhslot::K) * T / Tc()); }

Extended Log10Of(Extended x) { return SafeLn(x) / Ln10; }

// Sa, Sb or Sc of the enthalpy and entropy: (coefficient/alpha)(1/g - c' ln(1 + 1/(c' g))).
Extended ExponentialIntegral(Extended coefficient, Extended v, Extended limit) {
  const Extended alpha = W(mhslot::Alpha);
  const Extended cp = W(mhslot::CPrime);
  const Extended av = alpha * v;
  if (av == 0 || std::fabs(av) > limit || cp == 0) return 0;
  const Extended g = std::exp(av);
  const Extended L = cp * SafeLn(1 + 1 / (cp * g));
  return coefficient / alpha * (1 / g - L);
}


}  // namespace

void SelectMHFluid(const TMHCoefficients& set, std::int32_t setNumber) {
  for (int i = 0; i < MHWorkSlotCount; ++i) MHWorkCoefficients[static_cast<std::size_t>(i)] = set[i];
  MHSetNumber = setNumber;
}

Extended MHPressure(Extended T, Extended v) {
  const Extended E = ExpFactor(T);
  const Extended d = CoVolumeDistance(v);
  Extended P = W(mhslot::R) * T / d;
  Extended dn = d;
  for (int i = 2; i <= 5; ++i) {
    dn *= d;
    P += Term(i, T, E) / dn;
  }
  const Extended av = W(mhslot::Alpha) * v;
  if (av != 0 && std::fabs(av) <= 30) {
    const Extended g = std::exp(av);
    P += Term(6, T, E) / (g * (1 + W(mhslot::CPrime) * g));
  }
  return P;
}

Extended MHdPdv(Extended T, Extended v) {
  const Extended E = ExpFactor(T);
  const Extended d = CoVolumeDistance(v);
  Extended D = -W(mhslot::R) * T / (d * d);
  Extended dn = d * d;
  for (int i = 2; i <= 5; ++i) {
    dn *= d;
    D -= i * Term(i, T, E) / dn;
  }
  const Extended alpha = W(mhslot::Alpha);
  const Extended av = alpha * v;
  if (av != 0 && std::fabs(av) <= 25) {
    const Extended cp = W(mhslot::CPrime);
    const Extended g = std::exp(av);
    const Extended h2 = std::exp(2 * av);
    const Extended denominator = g + cp * h2;
    D += Term(6, T, E) * (-(alpha * g + 2 * alpha * cp * h2) / (denominator * denominator));
  }
  return D;
}

Extended MHdPdT(Extended T, Extended v) {
  const Extended E = ExpFactor(T);
  const Extended Ep = W(mhslot::K) / Tc() * E;
  const Extended d = CoVolumeDistance(v);
  Extended D = W(mhslot::R) / d;
  Extended dn = d;
  for (int i = 2; i <= 5; ++i) {
    dn *= d;
    const int base = 16 + 3 * (i - 2);
    D += (W(base + 1) - W(base + 2) * Ep) / dn;
  }
  const Extended av = W(mhslot::Alpha) * v;
  if (av != 0 && std::fabs(av) <= 30) {
    const Extended g = std::exp(av);
    D += (W(29) - W(30) * Ep) / (g * (1 + W(mhslot::CPrime) * g));
  }
  return D;
}

Extended MHSatPressure(Extended T) {
  if (!(T > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return -999;
  }
  if (MHSetNumber <= 8) {
    Extended L10 = W(8) + W(9) / T + W(10) * Log10Of(T) + W(11) * T;
    const Extended p6 = W(13);
    if (p6 - T > 0) L10 += W(12) * ((p6 - T) / T) * Log10Of(p6 - T);
    return std::exp(Ln10 * L10);
  }
  const Extended lnP = W(8) / T + W(9) + W(10) * T + W(11) * RealPower(1 - T / Tc(), 1.5L) + W(12) * T * T;
  return std::exp(lnP);
}

Extended MHDewPressure(Extended T) {
  if (!(T > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return -999;
  }
  const Extended lnP = W(48) / T + W(49) + W(50) * T + W(51) * RealPower(1 - T / Tc(), 1.5L) + W(52) * T * T;
  return std::exp(lnP);
}

Extended MHSatLiquidDensity(Extended T) {
  Extended x = 1 - T / Tc();
  if (x < 1.0E-6L) x = 1.0E-6L;
  const Extended y = std::cbrt(x);
  return W(1) + W(2) * y + W(3) * y * y + W(4) * x + W(5) * y * y * y * y + W(6) * SafeSqrt(x) + W(7) * x * x;
}

Extended MHSatTemperature(Extended P) {
  ErrorNumber = 0;
  const Extended tc = Tc();
  auto F = [P](Extended T) { return P - MHSatPressure(T); };
  Extended T1 = 0.75L * tc;
  Extended F1 = F(T1);
  const Extended s = F1 > 0 ? 1 : -1;
  Extended T2 = T1;
  Extended F2 = F1;
  // The bracket search is bounded: upwards it ends at Tc - 0.01 R, downwards below 0 R.
  bool clampedBefore = false;
  for (int guard = 0; guard < 200; ++guard) {
    T2 += s * 0.02L * tc;
    bool clamped = false;
    if (T2 > tc) {
      T2 = tc - 0.01L;
      clamped = true;
    }
    F2 = F(T2);
    if (T2 < 0 || SignAsInteger(F2) != SignAsInteger(F1)) break;
    if (clamped && clampedBefore) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      return tc;
    }
    clampedBefore = clamped;
  }
  if (T2 < 0 || SignAsInteger(F2) == SignAsInteger(F1)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return T2 < 0 ? T1 : tc;
  }
  Extended T3 = T1;
  int steps = 0;
  for (;;) {
    ++steps;
    if (F2 == F1) break;
    T3 = T1 - F1 * (T2 - T1) / (F2 - F1);
    const Extended F3 = F(T3);
    if (SignAsInteger(F3) != SignAsInteger(F1)) {
      T2 = T3;
      F2 = F3;
    } else {
      T1 = T3;
      F1 = F3;
    }
    if (std::fabs(F3) < 0.1L || steps > 50) break;
  }
  if (steps > 50) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  return T3;
}

namespace {

// The Newton solve of the vapour root with start factor f0; returns the step count.
int VaporVolumeNewton(Extended T, Extended P, Extended f0, Extended& v) {
  const Extended R = W(mhslot::R);
  const Extended Zc = W(mhslot::Pc) * W(mhslot::Vc) / (R * Tc());
  if (P <= 0) P = 1;
  v = f0 * R * T / P;
  const Extended vstart = v;
  const Extended tol = P > 1 ? 2.0E-5L * P : 1.0E-5L * vstart;
  int count = 0;
  for (;;) {
    ++count;
    CheckAbort();
    const Extended F = MHPressure(T, v) - P;
    const Extended D = MHdPdv(T, v);
    Extended delta = D != 0 ? F / D : 0;
    Extended vn = v - delta;
    for (int halving = 0; vn < 1.0E-6L && v > 0 && delta > 1.0E-10L && halving < 200; ++halving) {
      delta /= 2;
      vn = v - delta;
    }
    const Extended Z = P * vn / (R * T);
    if (Z < 0.9L * Zc) vn = Zc * R * T / P;
    v = vn;
    Extended exitF = std::fabs(F);
    if ((std::fabs(F) < tol && D > 0) || Z < 0.05L) {
      v = 0.9L * vstart;
      exitF = 1;
    }
    if (exitF < tol || count > 50 || AbortRequested) break;
  }
  return count;
}

}  // namespace

namespace {

// The gas root is the largest root of P(T, v) = P. Near the critical temperature the Newton solve can
// pass it and settle on the liquid-like or the unstable root, or end on the critical estimate. Every
// root that is not clearly a dilute gas (Z below 0.75) is therefore checked: the volumes above it are
// scanned in steps of 2 % up to four times the ideal-gas volume for a pressure of the equation above P.
// A hump of the isotherm narrower than one step is caught where dP/dv turns from positive to negative:
// its top is located and compared with P. The largest root found is then bisected. Below Tc, when no
// larger root exists but the isotherm rises somewhere above the root (the root lies on the liquid side
// of its loop), the equation has no vapour state at (T, P): the set's fit does not reach there, and the
// state is refused with the range message (137), which the state solver completes.
void KeepLargestRoot(Extended T, Extended P, Extended& v, bool estimated) {
  const Extended R = W(mhslot::R);
  if (!(P > 0) || !(v > 0) || !(T > 0)) return;
  if (!estimated && P * v / (R * T) > 0.75L) return;
  const Extended vEnd = 4 * R * T / P;
  Extended left = -1, right = -1;
  // from the estimate of the critical region the search starts at half the critical volume
  Extended trial = estimated ? 0.5L * W(mhslot::Vc) : v;
  Extended previous = trial;
  Extended previousSlope = MHdPdv(T, trial);
  bool rises = false;
  for (int k = 0; k < 2000 && trial < vEnd; ++k) {
    trial *= 1.02L;
    const Extended F = MHPressure(T, trial) - P;
    const Extended slope = MHdPdv(T, trial);
    if (slope > 0) rises = true;
    if (F > 0) {
      left = trial;
      right = -1;
    } else if (left > 0 && right < 0) {
      right = trial;
    } else if (previousSlope > 0 && slope <= 0) {
      // a maximum of the isotherm between the two points, both below P: locate its top
      Extended a = previous, b = trial;
      for (int j = 0; j < 60; ++j) {
        const Extended m = (a + b) / 2;
        if (MHdPdv(T, m) > 0) a = m;
        else b = m;
      }
      const Extended top = (a + b) / 2;
      if (MHPressure(T, top) - P > 0) {
        left = top;
        right = trial;
      }
    }
    previous = trial;
    previousSlope = slope;
  }
  if (left < 0) {
    if (T < Tc() && rises) {
      ErrorNumber = msg::TemperatureOutRangeAllowable;
    }
    return;
  }
  if (right < 0) right = vEnd;
  for (int k = 0; k < 200 && right - left > 1.0E-12L * right; ++k) {
    const Extended middle = (left + right) / 2;
    if (MHPressure(T, middle) - P > 0) {
      left = middle;
    } else {
      right = middle;
    }
  }
  v = (left + right) / 2;
  if (estimated && ErrorNumber == msg::ThermodynamicFunctionCallNot) ErrorNumber = 0;
}

}  // namespace

namespace {
// Newton steps on a vapour root down to the round-off of its pressure: the searches above stop at a
// tolerance that tells the root from a start that found none, and a volume left 1e-9 to 1e-5 off puts the
// pressure of (T, v) that far from P (a saturated vapour then reads as superheated or compressed).
void PolishVaporVolume(Extended T, Extended P, Extended& v) {
  if (HasError() || !(v > 0) || !(P > 0)) return;
  Extended F = MHPressure(T, v) - P;
  for (int k = 0; k < 6 && F != 0 && !AbortRequested; ++k) {
    const Extended D = MHdPdv(T, v);
    if (!(D < 0)) break;
    const Extended vn = v - F / D;
    const Extended Fn = MHPressure(T, vn) - P;
    if (!(vn > 0) || !(std::fabs(Fn) < std::fabs(F))) break;
    v = vn;
    F = Fn;
  }
}
}  // namespace

void MHVaporVolume(Extended T, Extended P, Extended& v) {
  const Extended tc = Tc();
  const Extended vf = 1 / MHSatLiquidDensity(T);
  if (T < tc && P - MHSatPressure(T) > 1.0E-5L) {
    v = vf;
    return;
  }
  int count = VaporVolumeNewton(T, P, 1, v);
  if (HasError()) return;
  if (count <= 50) {
    KeepLargestRoot(T, P, v, false);
    PolishVaporVolume(T, P, v);
    return;
  }
  count = VaporVolumeNewton(T, P, 0.4L, v);
  if (count <= 50) {
    KeepLargestRoot(T, P, v, false);
    PolishVaporVolume(T, P, v);
    return;
  }
  const Extended p = P <= 0 ? 1 : P;
  v = W(mhslot::Vc) * (W(mhslot::Pc) / p) * (T / tc);
  if (std::fabs(T / tc - 1) > 0.05L) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  KeepLargestRoot(T, p, v, true);
}

void MHEnthalpy(Extended T, Extended v, Extended P, Extended& h) {
  if (!(T > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    h = -999;
    return;
  }
  const Extended tc = Tc();
  const Extended E = ExpFactor(T);
  const Extended d = CoVolumeDistance(v);
  const Extended Sa = ExponentialIntegral(W(28), v, 30);
  const Extended Sc = ExponentialIntegral(W(30), v, 30);
  const Extended d2 = d * d, d3 = d2 * d, d4 = d3 * d;
  const Extended a = W(34), bb = W(35), c = W(36), dd = W(37), f = W(38);
  h = a * T + bb * T * T / 2 + c * T * T * T / 3 + dd * T * T * T * T / 4 - f / T + MHJ * P * v +
      MHJ * (W(16) / d + W(19) / (2 * d2) + W(22) / (3 * d3) + W(25) / (4 * d4) + Sa) +
      MHJ * (1 + W(mhslot::K) * T / tc) * E * (W(18) / d + W(21) / (2 * d2) + W(24) / (3 * d3) + W(27) / (4 * d4) + Sc) +
      W(mhslot::X);
}

void MHEntropy(Extended T, Extended v, Extended& s) {
  if (!(T > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    s = -999;
    return;
  }
  const Extended tc = Tc();
  const Extended E = ExpFactor(T);
  const Extended d = CoVolumeDistance(v);
  const Extended Sb = ExponentialIntegral(W(29), v, 18);
  const Extended Sc = ExponentialIntegral(W(30), v, 18);
  const Extended d2 = d * d, d3 = d2 * d, d4 = d3 * d;
  const Extended a = W(34), bb = W(35), c = W(36), dd = W(37), f = W(38);
  s = a * SafeLn(T) + bb * T + c * T * T / 2 + dd * T * T * T / 3 - f / (2 * T * T) + MHJ * W(mhslot::R) * SafeLn(d) -
      MHJ * (W(17) / d + W(20) / (2 * d2) + W(23) / (3 * d3) + W(26) / (4 * d4) + Sb) +
      MHJ * (W(mhslot::K) / tc) * E * (W(18) / d + W(21) / (2 * d2) + W(24) / (3 * d3) + W(27) / (4 * d4) + Sc) +
      W(mhslot::Y);
}

namespace {

// True when the form holds a saturation line at T: the vapour root at the dew (or saturation) pressure is
// lighter than the saturated liquid, and the pressures lie below Pc.
bool SaturationLineHolds(Extended T) {
  const Extended Pb = MHSatPressure(T);
  const Extended Pd = W(mhslot::Glide) > 0.001L ? MHDewPressure(T) : Pb;
  if (HasError() || !(Pb > 0) || !(Pd > 0) || Pb >= W(mhslot::Pc) || Pd >= W(mhslot::Pc)) return false;
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended vg = 0;
  MHVaporVolume(T, Pd, vg);
  return NoError() && vf > 0 && vg > vf * (1 + 1.0E-6L);
}

struct TLimitCache {
  std::int32_t set = -1;
  Extended tc = 0, pc = 0, p1 = 0, rho1 = 0, limit = 0;
};

}  // namespace

Extended MHSaturationLimit() {
  const Extended fitted = mhdata::FittedSaturationLimit(MHSetNumber);
  if (fitted > 0) return fitted;
  static TLimitCache cache;
  const Extended tc = Tc();
  if (cache.set == MHSetNumber && cache.tc == tc && cache.pc == W(mhslot::Pc) && cache.p1 == W(8) &&
      cache.rho1 == W(1))
    return cache.limit;
  const std::int32_t savedError = ErrorNumber;
  // from 0.8 Tc towards Tc in steps that shrink with the distance to Tc; the first temperature without a
  // line is bracketed with the last one that has it
  Extended good = 0.8L * tc, bad = -1;
  ErrorNumber = 0;
  if (SaturationLineHolds(good)) {
    for (Extended d = 0.16L * tc; d > 1.0E-7L * tc; d *= 0.8L) {
      ErrorNumber = 0;
      if (SaturationLineHolds(tc - d)) {
        good = tc - d;
      } else {
        bad = tc - d;
        break;
      }
    }
    if (bad > 0) {
      for (int k = 0; k < 60 && bad - good > 1.0E-9L * tc; ++k) {
        const Extended middle = (good + bad) / 2;
        ErrorNumber = 0;
        if (SaturationLineHolds(middle)) good = middle; else bad = middle;
      }
    }
  }
  ErrorNumber = savedError;
  cache = TLimitCache{MHSetNumber, tc, W(mhslot::Pc), W(8), W(1), bad > 0 ? good : 0};
  return cache.limit;
}

namespace {

struct TTemperatureLimitCache {
  std::int32_t set = -1;
  std::array<Extended, 8> key{};
  Extended limit = 0;
};

}  // namespace

Extended MHTemperatureLimit() {
  static TTemperatureLimitCache cache;
  const Extended tc = Tc(), R = W(mhslot::R);
  const std::array<Extended, 8> key = {W(34), W(35), W(36), W(37), W(38), tc, R, W(0)};
  if (cache.set == MHSetNumber && cache.key == key) return cache.limit;
  const Extended a = W(34), bb = W(35), c = W(36), d = W(37), f = W(38);
  // a set read from a file holds its molar mass in slot 0; the gas constant gives it otherwise
  const Extended molarMass = MHSetNumber > 25 && W(0) > 0 ? W(0) : (R > 0 ? 10.7316L / R : 0);
  const Extended classical = MHClassicalFactor(MHSetNumber, molarMass) * R * MHJ;
  auto gaslike = [&](Extended T) {
    const Extended cp = a + bb * T + c * T * T + d * T * T * T + f / (T * T);
    const Extended slope = bb + 2 * c * T + 3 * d * T * T - 2 * f / (T * T * T);
    return cp > 0 && slope >= 0 && (!(classical > 0) || cp < classical);
  };
  Extended limit = tc;
  if (tc > 0 && gaslike(tc)) {
    // steps of 0.1 % up to 100 Tc; the first step that is not gas-like is bisected with the one before
    Extended good = tc, bad = -1;
    for (Extended T = tc * 1.001L; T <= 100 * tc; T *= 1.001L) {
      if (!gaslike(T)) {
        bad = T;
        break;
      }
      good = T;
    }
    if (bad > 0) {
      for (int k = 0; k < 200 && bad - good > 1.0E-15L * bad; ++k) {
        const Extended middle = (good + bad) / 2;
        if (gaslike(middle)) good = middle; else bad = middle;
      }
    }
    limit = good;
  }
  cache = TTemperatureLimitCache{MHSetNumber, key, limit};
  return limit;
}

Extended MHLatentHeat(Extended T, Extended vg, Extended vf, Extended P) {
  const Extended tc = Tc();
  // A set follows a saturation line only up to its saturation limit: every saturated or
  // compressed-liquid state takes its enthalpy of vaporization here and is refused above it (137,
  // completed by the state solver).
  const Extended limit = MHSaturationLimit();
  if (limit > 0 && T > limit) {
    ErrorNumber = msg::TemperatureOutRangeAllowable;
    return 0;
  }
  if (W(mhslot::Glide) > 0.5L && std::fabs(T - tc) > 1) {
    const Extended z = RealPower(1 - T / tc, 1.0L / 3.0L) - W(56);
    return W(57) + W(58) * z + W(59) * z * z + W(60) * z * z * z + W(61) * z * z * z * z;
  }
  Extended dlnP = 0;
  if (MHSetNumber <= 8) {
    const Extended p6 = W(13);
    const Extended w = p6 - T > 0 ? p6 * Log10Of(p6 - T) : 0;
    dlnP = -Ln10 * (W(9) + W(12) * w) / (T * T) + (W(10) - W(12)) / T + Ln10 * W(11);
  } else {
    Extended y = 1 - T / tc;
    if (y <= 0) y = 1.0E-6L;
    dlnP = -W(8) / (T * T) + W(10) - 1.5L * W(11) * SafeSqrt(y) / tc + 2 * W(12) * T;
  }
  return MHJ * T * (vg - vf) * P * dlnP;
}

Extended MHIntEnergy() { return MHState.h - MHPvEnergy * MHState.P * MHState.v; }

}  // namespace qor
