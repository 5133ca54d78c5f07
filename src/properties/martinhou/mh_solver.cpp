// The Martin-Hou state solver and its pair solvers, in English units on the working copy of the
// current fluid.
#include "properties/martinhou/mh_solver.h"
#include "properties/saturated_roots.h"

#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "properties/martinhou/mh_equation.h"
#include "properties/martinhou/mh_sets_data.h"

namespace qor {

namespace {

constexpr int T_ = KindTemperature, P_ = KindPressure, H_ = KindEnthalpy, U_ = KindInternalEnergy,
              S_ = KindEntropy, V_ = KindSpecificVolume, X_ = KindQuality;
constexpr Extended K_ = MHPvEnergy;  // 0.18509: P v as energy in the solvers
constexpr Extended RelStep = 1.0E-5L;
// Quality mismatch at which the two-phase searches of (s, v), (h, s) and (h, v) stop. A mismatch of
// 1e-5 leaves the saturation temperature about 1e-5 off and the pressure 1e-4 off; the secant steps
// are cheap, so they continue to a tighter match.
constexpr Extended QualityTolerance = 1.0E-9L;

// Secant steps of a two-phase search on the mismatch G(T) of two quality estimates, from (T1, G1) and
// (T2, G2): at most 51 steps, each scaled by damping. Returns the number of steps; T2, G2 hold the end.
template <class Mismatch>
int TwoPhaseSecant(Mismatch& G, Extended T1, Extended G1, Extended& T2, Extended& G2, Extended damping = 1) {
  int steps = 0;
  while (std::fabs(G2) >= QualityTolerance && steps <= 50 && ErrorNumber < 1 && !AbortRequested) {
    ++steps;
    CheckAbort();
    if (G2 == G1) break;
    const Extended T3 = T2 - damping * G2 * (T2 - T1) / (G2 - G1);
    T1 = T2;
    G1 = G2;
    T2 = T3;
    G2 = G(T2);
  }
  return steps;
}

// The first temperature of a two-phase search: from 0.95 Tc down in steps of 0.05 Tc while |G| falls.
template <class Mismatch>
Extended TwoPhaseStart(Mismatch& G, Extended tc) {
  Extended T1 = 0.95L * tc;
  Extended best = std::fabs(G(T1));
  for (int i = 0; i < 16; ++i) {
    const Extended trial = T1 - 0.05L * tc;
    const Extended g = G(trial);
    if (!(std::fabs(g) < best)) break;
    best = std::fabs(g);
    T1 = trial;
  }
  return T1;
}

std::int64_t SolveCounter = 0;

// Flags of the solve in progress.
bool Zeo = false;
std::int32_t Row = 0;

inline Extended Wc(int slot) { return MHWorkCoefficients[static_cast<std::size_t>(slot)]; }
inline Extended Tc() { return Wc(mhslot::Tc); }
inline Extended Pc() { return Wc(mhslot::Pc); }
inline Extended Vc() { return Wc(mhslot::Vc); }
inline Extended Vf(Extended T) { return 1 / MHSatLiquidDensity(T); }
inline bool Failed() { return HasError(); }

void Set209() {
  ErrorNumber = msg::TemperaturePressureAboveCritical;
  if (Row > 0 && Row < SubstanceTableRows) MessageHelpContext = SubstanceTable[Row].HelpContext;
}

// Bubble and dew pressures at T (Pd = Pb for a fluid that is not a zeotropic blend).
void BubbleDew(Extended T, Extended& Pb, Extended& Pd) {
  Pb = MHSatPressure(T);
  Pd = Zeo ? MHDewPressure(T) : Pb;
}

Extended PressureAtTX(Extended T, Extended x) {
  Extended Pb = 0, Pd = 0;
  BubbleDew(T, Pb, Pd);
  return Pb + x * (Pd - Pb);
}

// The two-phase state at (T, x, P). The vapour end of a zeotropic blend's glide is its dew point: the
// vapour is taken at the dew pressure, whatever the quality (at the bubble pressure the equation would
// give a supersaturated vapour, which near Tc does not exist, and the enthalpy of vaporization of the
// set is the difference between the dew vapour and the bubble liquid).
void TwoPhaseState(Extended T, Extended x, Extended P) {
  MHState.T = T;
  MHState.x = x;
  MHState.P = P;
  const Extended vf = Vf(T);
  const Extended Pv = Zeo ? MHDewPressure(T) : P;
  const Extended vg = MHVaporVolumeOf(T, Pv);
  MHState.v = vf + x * (vg - vf);
  const Extended hfg = MHLatentHeat(T, vg, vf, Pv);
  MHState.h = MHEnthalpyOf(T, vg, Pv) - (1 - x) * hfg;
  MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  MHState.u = MHIntEnergy();
}

void VaporStateTV(Extended T, Extended v) {
  MHState.T = T;
  MHState.v = v;
  MHState.x = 100;
  MHState.P = MHPressure(T, v);
  MHState.h = MHEnthalpyOf(T, v, MHState.P);
  MHState.s = MHEntropyOf(T, v);
  MHState.u = MHIntEnergy();
}

void VaporStateTP(Extended T, Extended P) {
  MHState.T = T;
  MHState.P = P;
  MHState.x = 100;
  MHState.v = MHVaporVolumeOf(T, P);
  MHState.h = MHEnthalpyOf(T, MHState.v, P);
  MHState.s = MHEntropyOf(T, MHState.v);
  MHState.u = MHIntEnergy();
}

// The saturated liquid at T (pure-fluid pressure or bubble pressure), compressed to P.
void CompressedLiquid(Extended T, Extended P) {
  TwoPhaseState(T, 0, PressureAtTX(T, 0));
  MHState.P = P;
  MHState.h = MHState.u + K_ * P * MHState.v;
  MHState.x = -100;
}

// ---- Residuals ----

struct TTwoPhaseParts {
  Extended P = 0, Pv = 0, vf = 0, vg = 0, hfg = 0;
};

// Saturation quantities at (T, x) as the residuals see them: the vapour at the pressure the two-phase
// state takes (the dew pressure of a zeotropic blend, else the saturation pressure). A set may carry
// dew-line and enthalpy-of-vaporization coefficients for a fluid that is not solved as a blend (R508B);
// the residual must not take its vapour from a dew line the state does not use, or the temperature it
// finds answers another state. False on error.
bool TwoPhaseParts(Extended T, Extended x, TTwoPhaseParts& parts) {
  const Extended Pb = MHSatPressure(T);
  const Extended Pd = Zeo ? MHDewPressure(T) : Pb;
  if (Failed()) return false;
  parts.P = Pb + x * (Pd - Pb);
  parts.Pv = Pd;
  parts.vf = Vf(T);
  parts.vg = MHVaporVolumeOf(T, Pd);
  parts.hfg = MHLatentHeat(T, parts.vg, parts.vf, Pd);
  return true;
}

Extended ResSatPressure(Extended, Extended P, Extended T) { return MHSatPressure(T) - P; }
Extended ResDewPressure(Extended, Extended P, Extended T) { return MHDewPressure(T) - P; }

Extended ResTwoPhaseVolume(Extended x, Extended v, Extended T) {
  TTwoPhaseParts p;
  if (!TwoPhaseParts(T, x, p)) return -999;
  return p.vf + x * (p.vg - p.vf) - v;
}
Extended ResTwoPhaseEntropy(Extended x, Extended s, Extended T) {
  TTwoPhaseParts p;
  if (!TwoPhaseParts(T, x, p)) return -999;
  return MHEntropyOf(T, p.vg) - (1 - x) * p.hfg / T - s;
}
Extended ResTwoPhaseEnthalpy(Extended x, Extended h, Extended T) {
  TTwoPhaseParts p;
  if (!TwoPhaseParts(T, x, p)) return -999;
  return MHEnthalpyOf(T, p.vg, p.Pv) - (1 - x) * p.hfg - h;
}
Extended ResTwoPhaseIntEnergy(Extended x, Extended u, Extended T) {
  TTwoPhaseParts p;
  if (!TwoPhaseParts(T, x, p)) return -999;
  const Extended h = MHEnthalpyOf(T, p.vg, p.Pv) - (1 - x) * p.hfg;
  return h - K_ * p.P * ((1 - x) * p.vf + x * p.vg) - u;
}
Extended ResEnthalpyTV(Extended T, Extended h, Extended v) {
  if (!(T > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return -999;
  }
  return MHEnthalpyOf(T, v, MHPressure(T, v)) - h;
}
Extended ResEntropyTV(Extended T, Extended s, Extended v) { return MHEntropyOf(T, v) - s; }
Extended ResEntropyVT(Extended v, Extended s, Extended T) { return MHEntropyOf(T, v) - s; }
Extended ResEntropyTP(Extended P, Extended s, Extended T) {
  const Extended Psat = MHSatPressure(T);
  if (P <= Psat || P > Pc()) return MHEntropyOf(T, MHVaporVolumeOf(T, P)) - s;
  const Extended vg = MHVaporVolumeOf(T, Psat);
  const Extended hfg = MHLatentHeat(T, vg, Vf(T), Psat);
  return MHEntropyOf(T, vg) - hfg / T - s;
}
Extended ResEnthalpyTP(Extended P, Extended h, Extended T) {
  const Extended Psat = MHSatPressure(T);
  if (P <= Psat) return MHEnthalpyOf(T, MHVaporVolumeOf(T, P), P) - h;
  const Extended vg = MHVaporVolumeOf(T, Psat);
  return MHEnthalpyOf(T, vg, Psat) - MHLatentHeat(T, vg, Vf(T), Psat) - h;
}
Extended ResIntEnergyTP(Extended T, Extended u, Extended P) {
  MHState.P = P;
  MHState.v = MHVaporVolumeOf(T, P);
  MHState.h = MHEnthalpyOf(T, MHState.v, P);
  return u - MHIntEnergy();
}
Extended ResIntEnergyPT(Extended P, Extended u, Extended T) {
  MHState.T = T;
  MHState.P = P;
  MHState.v = MHVaporVolumeOf(T, P);
  MHState.h = MHEnthalpyOf(T, MHState.v, P);
  return u - MHIntEnergy();
}

// Downward start scan: from 0.95 Tc in steps while |F| keeps falling, at most n trials.
Extended DownwardScan(MHResidual residual, Extended a, Extended b, Extended step, int n) {
  Extended T = 0.95L * Tc();
  Extended best = std::fabs(residual(a, b, T));
  for (int i = 0; i < n && !AbortRequested; ++i) {
    const Extended trial = T - step;
    if (trial <= 0) break;
    const Extended f = std::fabs(residual(a, b, trial));
    if (!(f < best)) break;
    best = f;
    T = trial;
  }
  return T;
}

// ---- Pair solvers ----

// Relative distance of a given volume, energy or pressure from the saturated liquid's within which the
// pair names the saturated liquid itself.
constexpr Extended SaturatedEndTolerance = 1.0E-9L;

// True when a value just above the saturated vapour's is that vapour to round-off: of the value alone where
// the temperature is given, also of the saturation temperature found for a given pressure (the relative
// tolerance SaturatedEndTolerance; the value follows the temperature with the heat capacity there).
bool OnSaturatedEnd(Extended value, Extended saturated, Extended tolerance = 1.0E-12L) {
  return std::fabs(value - saturated) <= tolerance * (std::fabs(saturated) + 1);
}
// A quality computed from a value on a saturated end, which round-off (of the value and of the saturation
// temperature of a given pressure) leaves just outside 0 to 1.
Extended SaturatedQuality(Extended x) {
  if (x < 0 && x > -SaturatedEndTolerance) return 0;
  if (x > 1 && x < 1 + SaturatedEndTolerance) return 1;
  return x;
}

bool QualityOutOfRange(Extended x) {
  if (x < 0 || x > 1) {
    ErrorNumber = msg::QualityBetween;
    return true;
  }
  return false;
}

void StateTX(Extended T, Extended x) {
  MHState.T = T;
  MHState.x = x;
  if (QualityOutOfRange(x)) return;
  if (T > Tc()) {
    Set209();
    return;
  }
  TwoPhaseState(T, x, PressureAtTX(T, x));
}

void StateTP(Extended T, Extended P) {
  MHState.T = T;
  MHState.P = P;
  const Extended Pb = T < Tc() ? MHSatPressure(T) : -999;
  if (Failed()) return;
  if (T < Tc() && std::fabs(P - Pb) < 1.0E-7L) {
    ErrorNumber = msg::AppearsPSaturationPressure;
    return;
  }
  if (P > Pb && T <= Tc()) {
    CompressedLiquid(T, P);
  } else {
    VaporStateTP(T, P);
  }
}

void StateTPBlend(Extended T, Extended P) {
  MHState.T = T;
  MHState.P = P;
  if (T <= Tc()) {
    Extended Pb = 0, Pd = 0;
    BubbleDew(T, Pb, Pd);
    if (Failed()) return;
    if (P > Pb) {
      CompressedLiquid(T, P);
      return;
    }
    if (Pd <= P && P <= Pb) {
      const Extended x = Pb > Pd ? 1 - (P - Pd) / (Pb - Pd) : 0;
      StateTX(T, x);
      return;
    }
  }
  VaporStateTP(T, P);
}

void StateTV(Extended T, Extended v) {
  MHState.T = T;
  MHState.v = v;
  if (T > Tc()) {
    VaporStateTV(T, v);
    return;
  }
  Extended Pb = 0, Pd = 0;
  BubbleDew(T, Pb, Pd);
  const Extended vg = MHVaporVolumeOf(T, Pd);
  if (Failed()) return;
  if (v > vg) {
    VaporStateTV(T, v);
    return;
  }
  const Extended vf = Vf(T);
  Extended x = (v - vf) / (vg - vf);
  bool liquid = false;
  if (x < 0) {
    liquid = true;
    x = 0;
  }
  const Extended P = Pb + x * (Pd - Pb);
  // the vapour end is the vapour of the dew pressure, as in the two-phase state (T, x)
  const Extended hfg = MHLatentHeat(T, vg, vf, Pd);
  MHState.P = P;
  MHState.h = MHEnthalpyOf(T, vg, Pd) - (1 - x) * hfg;
  MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  MHState.v = v;
  MHState.x = liquid ? -100 : x;
  MHState.u = MHIntEnergy();
}

Extended SaturationTop();

// The highest temperature of the set's states (its ideal-gas heat capacity holds up to there); the gas
// searches cover 0.3 Tc up to it.
Extended TemperatureTop() { return MHTemperatureLimit(); }
// A state this little above the highest temperature is on it (the solvers' round-off).
constexpr Extended TopTolerance = 1.0E-12L;

// Set when a saturated search finds the given value at two or more temperatures; the caller refuses the
// pair as naming two states.
bool SaturatedTwin = false;

// The temperature of the saturated state at quality x where residual(x, y, T) vanishes, by the secant from
// start. From a pair of the call's own (scan) the secant's answer counts only where it lies on the
// saturation line (0.3 Tc up to the set's saturation limit) and meets the value; else the line is searched
// for every temperature with the value: one is the state, two or more name two states (SaturatedTwin),
// none leaves the range message where the value lies on the line beyond the set's limit. A search inside
// another pair's solve takes the secant alone. False with the error set when there is no state.
bool SaturatedTemperature(MHResidual residual, Extended x, Extended y, Extended start, Extended& T, bool scan) {
  T = start;
  MHSecantSolve(T, residual, x, y, RelStep);
  if (!scan || AbortRequested) return !Failed();
  const std::int32_t localError = ErrorNumber;
  const bool localOk = !Failed() && T > 0 && T < Tc();
  auto onLine = [&](Extended Tt, Extended& r) {
    ErrorNumber = 0;
    r = residual(x, y, Tt);
    const bool ok = NoError() && std::isfinite(r);
    ErrorNumber = 0;
    return ok;
  };
  const Extended low = 0.3L * Tc(), high = std::fmin(SaturationTop(), Tc() * (1 - 1.0E-9L));
  const Extended tolerance =
      residual == ResTwoPhaseVolume ? 1.0E-7L * std::fabs(y) : 1.0E-6L * (std::fabs(y) + 1);
  // the set gives saturated states at any temperature above zero, below 0.3 Tc too: a secant that met the
  // value there has found its state (the search below looks at the upper part of the line only)
  Extended r = 0;
  if (localOk && T < low && onLine(T, r) && std::fabs(r) <= tolerance) return true;
  const SaturatedChoice choice = ChooseSaturatedTemperature(localOk, T, onLine, low, high, tolerance);
  ErrorNumber = 0;
  if (choice.roots >= 2) {
    SaturatedTwin = true;
    ErrorNumber = msg::StateNotDeterminedCompressed;
    return false;
  }
  if (choice.roots == 1) {
    T = choice.T;
    return true;
  }
  // no temperature of the line has the value: beyond the set's saturation limit where the secant went
  // there (the range message names its temperature), else no state
  if (localError == msg::TemperatureOutRangeAllowable || (T > high && T < Tc() && high < Tc() * (1 - 1.0E-9L))) {
    ErrorNumber = msg::TemperatureOutRangeAllowable;
    if (!(T > high)) T = high;
  } else {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
  }
  return false;
}

void StateVX(Extended v, Extended x, bool scan = false) {
  MHState.v = v;
  MHState.x = x;
  if (QualityOutOfRange(x)) return;
  Extended T = 0;
  if (!SaturatedTemperature(ResTwoPhaseVolume, x, v, DownwardScan(ResTwoPhaseVolume, x, v, 0.05L * Tc(), 16), T, scan)) {
    MHState.T = T;
    return;
  }
  TwoPhaseState(T, x, PressureAtTX(T, x));
  MHState.v = v;
}

void StatePVNewton(Extended P, Extended v) {
  Extended T = Tc() + 10;
  Extended previous = 10000;
  const Extended tol = Zeo ? 1.0E-4L : 1.0E-5L;
  Extended change = 0;
  Extended Tprev = T;
  int count = 0;
  for (;;) {
    Extended F = MHPressure(T, v) - P;
    for (int back = 0; back < 10 && std::fabs(F) > previous; ++back) {
      change /= 1.7L;
      T = Tprev + change;
      F = MHPressure(T, v) - P;
    }
    previous = std::fabs(F);
    ++count;
    CheckAbort();
    const Extended D = MHdPdT(T, v);
    const Extended Tnew = D != 0 ? T - F / D : T;
    change = Tnew - T;
    Tprev = T;
    T = Tnew;
    if (std::fabs(change) < tol) break;
    if (count > 50) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      break;
    }
    if (AbortRequested || Failed()) break;
  }
  MHState.T = T;
  MHState.P = P;
  MHState.v = v;
  MHState.x = 100;
  MHState.h = MHEnthalpyOf(T, v, P);
  MHState.s = MHEntropyOf(T, v);
  MHState.u = MHIntEnergy();
}

void StatePV(Extended P, Extended v) {
  MHState.P = P;
  MHState.v = v;
  if (v > Vc() && P > Pc()) {
    StatePVNewton(P, v);
    return;
  }
  Extended Tb = 0, Td = 0;
  MHBubbleDewTemperature(P, Zeo, Tb, Td);
  if (Failed()) return;
  const Extended vg = MHVaporVolumeOf(Td, P);
  if (Failed()) return;
  if (v > vg) {
    StatePVNewton(P, v);
    return;
  }
  const Extended vf = Vf(Tb);
  const Extended x = (v - vf) / (vg - vf);
  const Extended T = Tb + x * (Td - Tb);
  const Extended hfg = MHLatentHeat(T, vg, vf, P);
  MHState.T = T;
  MHState.x = x;
  MHState.h = MHEnthalpyOf(T, vg, P) - (1 - x) * hfg;
  MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  if (x >= 0 && vf <= vg) {
    MHState.u = MHIntEnergy();
    return;
  }
  // A liquid: the temperature at which the saturated liquid has this volume.
  StateVX(v, 0);
  if (Failed()) return;
  if (MHSatPressure(MHState.T) < P) {
    MHState.x = -100;
    MHState.P = P;
    MHState.h = MHState.u + K_ * P * MHState.v;
  }
}

void StatePX(Extended P, Extended x) {
  MHState.P = P;
  MHState.x = x;
  if (QualityOutOfRange(x)) return;
  if (P > Pc()) {
    Set209();
    return;
  }
  Extended Tb = 0, Td = 0;
  MHBubbleDewTemperature(P, Zeo, Tb, Td);
  if (Failed()) return;
  if (Zeo && Td > Tb) {
    // a blend's state of quality x at P is the one whose pressure at (T, x) is P, as (T, x) gives it
    Extended lo = Tb * (1 - 1.0E-6L), hi = Td * (1 + 1.0E-6L);
    for (int k = 0; k < 200 && hi - lo > 1.0E-15L * hi; ++k) {
      const Extended m = (lo + hi) / 2;
      if (PressureAtTX(m, x) < P) lo = m; else hi = m;
      if (Failed()) return;
    }
    TwoPhaseState((lo + hi) / 2, x, P);
    return;
  }
  const Extended T = Tb + x * (Td - Tb);
  const Extended vf = Vf(Tb);
  const Extended vg = MHVaporVolumeOf(T, P);
  const Extended hfg = MHLatentHeat(T, vg, vf, P);
  MHState.T = T;
  MHState.v = vg - (1 - x) * (vg - vf);
  MHState.h = MHEnthalpyOf(T, vg, P) - (1 - x) * hfg;
  MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  MHState.u = MHIntEnergy();
}

void VaporStateTH(Extended T, Extended h) {
  MHState.x = 100;
  Extended v = Vc();
  MHSecantSolve(v, ResEnthalpyTV, T, h, RelStep);
  if (Failed()) return;
  MHState.T = T;
  MHState.h = h;
  MHState.v = v;
  MHState.P = MHPressure(T, v);
  MHState.s = MHEntropyOf(T, v);
  MHState.u = MHIntEnergy();
}

// P, x, v and s of the state at T with quality x (a zeotrope's pressure lies between its bubble and dew
// pressures); a quality below 0 is compressed liquid at the saturated-liquid volume (x = -100).
// The vapour end stays the dew vapour of T whatever the quality, as in the two-phase state (T, x).
void SetTwoPhaseAtTemperature(Extended T, Extended x, Extended vg, Extended vf, Extended hfg, Extended Pb,
                              Extended Pd) {
  const Extended P = Zeo ? Pb + x * (Pd - Pb) : Pd;
  MHState.v = vg - (1 - x) * (vg - vf);
  MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  if (x < 0) {
    x = -100;
    MHState.v = vf;
    MHState.s = MHEntropyOf(T, vg) - hfg / T;
  }
  MHState.P = P;
  MHState.x = x;
}

void StateTH(Extended T, Extended h) {
  MHState.T = T;
  MHState.h = h;
  if (T > Tc()) {
    VaporStateTH(T, h);
    return;
  }
  Extended Pb = 0, Pd = 0;
  BubbleDew(T, Pb, Pd);
  Extended vg = MHVaporVolumeOf(T, Pd);
  const Extended hg = MHEnthalpyOf(T, vg, Pd);
  if (Failed()) return;
  if (h > hg && !OnSaturatedEnd(h, hg)) {
    VaporStateTH(T, h);
    return;
  }
  const Extended vf = Vf(T);
  const Extended hfg = MHLatentHeat(T, vg, vf, Pd);
  SetTwoPhaseAtTemperature(T, SaturatedQuality(1 - (hg - h) / hfg), vg, vf, hfg, Pb, Pd);
  MHState.u = h - K_ * MHState.P * MHState.v;
}

void StateTS(Extended T, Extended s) {
  MHState.T = T;
  MHState.s = s;
  Extended Pb = 0, Pd = 0;
  BubbleDew(T, Pb, Pd);
  Extended vg = MHVaporVolumeOf(T, Pd);
  const Extended sg = MHEntropyOf(T, vg);
  if (Failed()) return;
  if (s > sg) {
    MHState.x = 100;
    Extended v = 2 / MHSatLiquidDensity(T);
    Extended best = std::fabs(ResEntropyTV(T, s, v));
    for (int i = 0; i < 16; ++i) {
      const Extended f = std::fabs(ResEntropyTV(T, s, 2 * v));
      if (!(f < best)) break;
      best = f;
      v *= 2;
    }
    MHSecantSolve(v, ResEntropyTV, T, s, RelStep);
    if (Failed()) return;
    MHState.v = v;
    MHState.P = MHPressure(T, v);
    MHState.h = MHEnthalpyOf(T, v, MHState.P);
    MHState.u = MHIntEnergy();
    return;
  }
  const Extended vf = Vf(T);
  const Extended hfg = MHLatentHeat(T, vg, vf, Pd);
  Extended x = 1 - (sg - s) / (hfg / T);
  // a blend's mixture lies between its bubble and dew pressures; its vapour end is the dew vapour
  const Extended P = Zeo ? Pb + x * (Pd - Pb) : Pd;
  const Extended hg = MHEnthalpyOf(T, vg, Pd);
  MHState.v = vg - (1 - x) * (vg - vf);
  MHState.h = hg - (1 - x) * hfg;
  if (x < 0) {
    x = -100;
    MHState.v = vf;
    MHState.h = hg - hfg;
  }
  MHState.P = P;
  MHState.x = x;
  MHState.u = MHIntEnergy();
}

// The saturation quantities of the (s, v), (h, s) and (h, v) searches at a trial temperature.
struct TTrial {
  Extended P = 0, vf = 0, vg = 0, hfg = 0, sg = 0, hg = 0;
};
bool SaturationTrial(Extended T, TTrial& t) {
  t.P = MHSatPressure(T);
  if (Failed()) return false;
  t.vg = MHVaporVolumeOf(T, t.P);
  t.vf = Vf(T);
  t.hfg = MHLatentHeat(T, t.vg, t.vf, t.P);
  t.sg = MHEntropyOf(T, t.vg);
  t.hg = MHEnthalpyOf(T, t.vg, t.P);
  return !Failed();
}

void StateSX(Extended s, Extended x, bool scan);

void StateSV(Extended s, Extended v) {
  // A state on the saturated-liquid line: the saturated liquid of this entropy has this volume (a liquid
  // of the set keeps its saturated liquid's entropy and volume at any pressure). The two-phase search
  // below meets quality 0 only to round-off, which leaves it just outside the mixtures.
  StateSX(s, 0, false);
  if (!Failed() && std::fabs(MHState.v - v) <= SaturatedEndTolerance * v) {
    MHState.s = s;
    MHState.v = v;
    MHState.u = MHIntEnergy();
    return;
  }
  ErrorNumber = 0;
  MHState.s = s;
  MHState.v = v;
  TTrial t;
  Extended x = 0;
  auto G = [&](Extended T) -> Extended {
    if (!SaturationTrial(T, t)) return 1;
    const Extended xs = (s - (t.sg - t.hfg / T)) / (t.hfg / T);
    const Extended xv = (v - t.vf) / (t.vg - t.vf);
    x = (xs + xv) / 2;
    return xs - xv;
  };
  const Extended tc = Tc();
  Extended T1 = TwoPhaseStart(G, tc);
  ErrorNumber = HasError() ? ErrorNumber : 0;
  Extended G1 = G(T1);
  Extended T2 = 1.05L * T1;
  Extended G2 = G(T2);
  const int steps = TwoPhaseSecant(G, T1, G1, T2, G2);
  const Extended T = T2;
  if (steps > 50 || x > 1 || ErrorNumber != 0 || std::fabs(G2) >= QualityTolerance) {
    ErrorNumber = 0;
    Extended Tv = 0.8L * tc;
    MHSecantSolve(Tv, ResEntropyVT, v, s, RelStep);
    if (Failed()) return;
    MHState.T = Tv;
    MHState.P = MHPressure(Tv, v);
    MHState.h = MHEnthalpyOf(Tv, v, MHState.P);
    MHState.x = 100;
  } else {
    MHState.T = T;
    MHState.P = t.P;
    MHState.x = x;
    MHState.h = t.hg - (1 - x) * t.hfg;
  }
  MHState.s = s;
  MHState.v = v;
  MHState.u = MHIntEnergy();
}

void StateSX(Extended s, Extended x, bool scan = false) {
  MHState.s = s;
  MHState.x = x;
  if (QualityOutOfRange(x)) return;
  Extended T = 0;
  if (!SaturatedTemperature(ResTwoPhaseEntropy, x, s, DownwardScan(ResTwoPhaseEntropy, x, s, 0.05L * Tc(), 16), T, scan)) {
    MHState.T = T;
    return;
  }
  if (T > Tc()) {
    Set209();
    return;
  }
  TwoPhaseState(T, x, PressureAtTX(T, x));
  MHState.s = s;
}

void StateHX(Extended h, Extended x, bool scan = false) {
  MHState.h = h;
  MHState.x = x;
  if (QualityOutOfRange(x)) return;
  Extended T = 0;
  if (!SaturatedTemperature(ResTwoPhaseEnthalpy, x, h, DownwardScan(ResTwoPhaseEnthalpy, x, h, 0.1L * Tc(), 9), T, scan)) {
    MHState.T = T;
    return;
  }
  TwoPhaseState(T, x, PressureAtTX(T, x));
  MHState.h = h;
  MHState.u = MHIntEnergy();
}

void StateUX(Extended u, Extended x, bool scan = false) {
  MHState.u = u;
  MHState.x = x;
  if (QualityOutOfRange(x)) return;
  Extended T = 0;
  if (!SaturatedTemperature(ResTwoPhaseIntEnergy, x, u, 0.8L * Tc(), T, scan)) {
    MHState.T = T;
    return;
  }
  TwoPhaseState(T, x, PressureAtTX(T, x));
  MHState.u = u;
  MHState.h = u + K_ * MHState.P * MHState.v;
}

void VaporStatePS(Extended P, Extended s) {
  MHState.x = 100;
  Extended T = Tc() + 10;
  MHSecantSolve(T, ResEntropyTP, P, s, RelStep);
  if (Failed()) return;
  MHState.T = T;
  MHState.P = P;
  MHState.s = s;
  MHState.v = MHVaporVolumeOf(T, P);
  MHState.h = MHEnthalpyOf(T, MHState.v, P);
  MHState.u = MHIntEnergy();
}

void StatePS(Extended P, Extended s) {
  MHState.P = P;
  MHState.s = s;
  if (P < 0) {
    ErrorNumber = msg::PressureHelpSetLower;
    return;
  }
  if (P > Pc()) {
    VaporStatePS(P, s);
    return;
  }
  Extended Tb = 0, Td = 0;
  MHBubbleDewTemperature(P, Zeo, Tb, Td);
  if (Failed()) return;
  const Extended vg = MHVaporVolumeOf(Td, P);
  const Extended sg = MHEntropyOf(Td, vg);
  if (s > sg) {
    ErrorNumber = 0;
    VaporStatePS(P, s);
    return;
  }
  const Extended vf = Vf(Tb);
  const Extended hfg = MHLatentHeat(Tb, vg, vf, P);
  const Extended x = SaturatedQuality(1 - (sg - s) / (hfg / Tb));
  const Extended T = Tb + x * (Td - Tb);
  MHState.T = T;
  MHState.x = x;
  MHState.v = vf + x * (vg - vf);
  MHState.h = MHEnthalpyOf(T, vg, P) - (1 - x) * hfg;
  if (x >= 0 && vf <= vg) {
    MHState.u = MHIntEnergy();
    return;
  }
  // A compressed liquid: the saturated liquid of this entropy, at the given pressure.
  StateSX(s, 0);
  if (Failed()) return;
  MHState.x = -100;
  MHState.P = P;
  MHState.h = MHState.u + K_ * P * MHState.v;
}

void VaporStatePH(Extended P, Extended h, Extended Tstart) {
  MHState.x = 100;
  Extended T = Tstart;
  MHSecantSolve(T, ResEnthalpyTP, P, h, RelStep);
  if (Failed()) return;
  MHState.T = T;
  MHState.P = P;
  MHState.h = h;
  MHState.v = MHVaporVolumeOf(T, P);
  MHState.s = MHEntropyOf(T, MHState.v);
  MHState.u = MHIntEnergy();
}

// A compressed liquid of enthalpy h at P: the temperature at which the saturated liquid, compressed to P
// (h = u + 0.18509 P v), has enthalpy h.
void CompressedLiquidPH(Extended P, Extended h) {
  Extended target = h;
  for (int pass = 0; pass < 4; ++pass) {
    StateHX(target, 0);
    if (Failed()) return;
    const Extended vf = MHState.v;
    const Extended correction = vf * (P - MHSatPressure(MHState.T)) * K_;
    const Extended next = h - correction;
    if (std::fabs(next - target) < 1.0E-9L * (1 + std::fabs(h))) break;
    target = next;
  }
  MHState.x = -100;
  MHState.P = P;
  MHState.h = h;
}

void StatePH(Extended P, Extended h) {
  MHState.P = P;
  MHState.h = h;
  if (P < 0) {
    ErrorNumber = msg::PressureHelpSetLower;
    return;
  }
  Extended Tsat = 0, Td = 0;
  MHBubbleDewTemperature(P, false, Tsat, Td);
  if (Failed()) return;
  const Extended vg = MHVaporVolumeOf(Tsat, P);
  const Extended hg = MHEnthalpyOf(Tsat, vg, P);
  if (Failed()) return;
  if (h > hg && !OnSaturatedEnd(h, hg, SaturatedEndTolerance)) {
    VaporStatePH(P, h, Tsat);
    return;
  }
  const Extended T = Tsat > Tc() ? 0.99L * Tc() : Tsat;
  const Extended Ps = MHSatPressure(T);
  const Extended vf = Vf(T);
  const Extended hfg = MHLatentHeat(T, vg, vf, Ps);
  const Extended x = SaturatedQuality(1 - (hg - h) / hfg);
  MHState.T = T;
  MHState.x = x;
  MHState.v = vf + x * (vg - vf);
  MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  if (x >= 0) {
    MHState.u = MHIntEnergy();
    return;
  }
  CompressedLiquidPH(P, h);
}

void StatePHBlend(Extended P, Extended h) {
  MHState.P = P;
  MHState.h = h;
  if (P < 0) {
    ErrorNumber = msg::PressureHelpSetLower;
    return;
  }
  Extended Tb = 0, Td = 0;
  MHBubbleDewTemperature(P, true, Tb, Td);
  if (Failed()) return;
  Extended vg = MHVaporVolumeOf(Td, P);
  const Extended hg = MHEnthalpyOf(Td, vg, P);
  if (Failed()) return;
  if (h > hg && !OnSaturatedEnd(h, hg, SaturatedEndTolerance)) {
    VaporStatePH(P, h, Td);
    return;
  }
  Extended x = 1;
  for (int pass = 0; pass < 3; ++pass) {
    if (x < 0) x = 0;
    Extended T = Tb + x * (Td - Tb);
    if (T > Tc()) T = 0.99L * Tc();
    vg = MHVaporVolumeOf(T, P);
    const Extended vf = Vf(T);
    const Extended hfg = MHLatentHeat(T, vg, vf, P);
    x = SaturatedQuality(1 - (hg - h) / hfg);
    MHState.T = T;
    MHState.v = vf + x * (vg - vf);
    MHState.s = MHEntropyOf(T, vg) - (1 - x) * hfg / T;
  }
  MHState.x = x;
  if (x >= 0) {
    MHState.u = MHIntEnergy();
    return;
  }
  CompressedLiquidPH(P, h);
}

void StateTU(Extended T, Extended u) {
  MHState.T = T;
  MHState.u = u;
  Extended Pb = 0, Pd = 0;
  BubbleDew(T, Pb, Pd);
  Extended vg = MHVaporVolumeOf(T, Pd);
  const Extended ug = MHEnthalpyOf(T, vg, Pd) - K_ * Pd * vg;
  if (Failed()) return;
  if (u > ug || T > Tc()) {
    MHState.x = 100;
    // Started just below the saturation pressure: the first secant step from Pb itself would land on
    // the liquid side, where the vapour residual does not apply.
    Extended P = 0.999L * Pb;
    MHSecantSolve(P, ResIntEnergyTP, T, u, RelStep);
    if (Failed()) return;
    MHState.T = T;
    MHState.P = P;
    MHState.u = u;
    MHState.v = MHVaporVolumeOf(T, P);
    MHState.h = u + K_ * P * MHState.v;
    MHState.s = MHEntropyOf(T, MHState.v);
    return;
  }
  const Extended vf = Vf(T);
  const Extended hfg = MHLatentHeat(T, vg, vf, Pd);
  // u(x) = hg - (1 - x) hfg - K P(x) v(x) with P(x) = Pb + x (Pd - Pb) and v(x) = vf + x (vg - vf): linear
  // in x for a pure fluid, quadratic across a zeotrope's glide (the root that meets the linear one as the
  // glide closes)
  const Extended dP = Pd - Pb, dv = vg - vf;
  const Extended a2 = -K_ * dP * dv, a1 = hfg - K_ * (Pb * dv + dP * vf);
  const Extended a0 = MHEnthalpyOf(T, vg, Pd) - hfg - K_ * Pb * vf - u;
  const Extended root = a1 * a1 - 4 * a2 * a0;
  const Extended x = a2 != 0 && root >= 0 && a1 > 0 ? -2 * a0 / (a1 + std::sqrt(root)) : -a0 / a1;
  SetTwoPhaseAtTemperature(T, SaturatedQuality(x), vg, vf, hfg, Pb, Pd);
  MHState.h = u + K_ * MHState.P * MHState.v;
}

// Two-phase (P, u): the quality at which the two-phase state between the bubble and dew temperatures
// of P has internal energy u.
Extended ResTwoPhaseIntEnergyAtP(Extended P, Extended u, Extended x) {
  Extended Tb = MHState.T, Td = MHState.s;  // bubble and dew temperatures, parked by StatePU
  const Extended T = Tb + x * (Td - Tb);
  const Extended vf = Vf(T);
  const Extended vg = MHVaporVolumeOf(T, P);
  const Extended hfg = MHLatentHeat(T, vg, vf, P);
  const Extended h = MHEnthalpyOf(T, vg, P) - (1 - x) * hfg;
  return h - K_ * P * (vf + x * (vg - vf)) - u;
}

void StatePU(Extended P, Extended u) {
  MHState.P = P;
  MHState.u = u;
  // No saturated liquid of the set has this energy (a vapour's energy lies above the liquid's at the
  // set's saturation limit): the state is no liquid.
  StateUX(u, 0);
  if (AbortRequested) return;
  const bool liquidLine = !Failed();
  // at the saturated liquid's own pressure (to round-off) the state is that liquid, above it compressed
  const bool saturated = liquidLine && std::fabs(P - MHState.P) <= SaturatedEndTolerance * MHState.P;
  if (saturated || (liquidLine && P > MHState.P)) {
    MHState.x = saturated ? 0 : -100;
    MHState.P = P;
    MHState.u = u;
    MHState.h = u + K_ * P * MHState.v;
    return;
  }
  ErrorNumber = 0;
  if (P < Pc()) {
    // Inside the dome the state is the two-phase mixture at the saturation temperature(s) of P.
    Extended Tb = 0, Td = 0;
    MHBubbleDewTemperature(P, Zeo, Tb, Td);
    if (Failed()) return;
    const Extended vg = MHVaporVolumeOf(Td, P);
    const Extended ug = MHEnthalpyOf(Td, vg, P) - K_ * P * vg;
    if (u <= ug || OnSaturatedEnd(u, ug, SaturatedEndTolerance)) {
      MHState.T = Tb;
      MHState.s = Td;
      Extended x = 0.5L;
      MHSecantSolve(x, ResTwoPhaseIntEnergyAtP, P, u, RelStep);
      if (Failed()) return;
      TwoPhaseState(Tb + x * (Td - Tb), x, P);
      MHState.u = u;
      MHState.h = u + K_ * P * MHState.v;
      return;
    }
    MHState.T = Td + 1;
  } else {
    MHState.T = Tc() + 1;
  }
  Extended T = MHState.T;
  MHState.x = 100;
  MHSecantSolve(T, ResIntEnergyPT, P, u, RelStep);
  if (Failed()) return;
  MHState.T = T;
  MHState.P = P;
  MHState.u = u;
  MHState.v = MHVaporVolumeOf(T, P);
  MHState.h = u + K_ * P * MHState.v;
  MHState.s = MHEntropyOf(T, MHState.v);
  MHState.x = 100;
}

// Two-dimensional Newton method on (T, P) for two residuals; see StateHS and StateHV.
template <typename Residuals>
void Newton2D(Extended& T, Extended& P, Residuals residuals, Extended relT, Extended minT, Extended relP,
              Extended minP, bool limitSteps) {
  Extended Fa = 0, Fb = 0;
  residuals(T, P, Fa, Fb);
  Extended E = Fa * Fa + Fb * Fb;
  for (int iteration = 1;; ++iteration) {
    CheckAbort();
    if (AbortRequested || Failed()) return;
    if (iteration > 50) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      return;
    }
    const Extended T0 = T, P0 = P;
    const Extended dT = std::fmax(relT * T, minT);
    const Extended dP = std::fmax(relP * P, minP);
    Extended FaT = 0, FbT = 0, FaP = 0, FbP = 0;
    residuals(T + dT, P, FaT, FbT);
    residuals(T, P + dP, FaP, FbP);
    const Extended a11 = (FaT - Fa) / dT, a12 = (FaP - Fa) / dP;
    const Extended a21 = (FbT - Fb) / dT, a22 = (FbP - Fb) / dP;
    const Extended det = a11 * a22 - a12 * a21;
    if (det == 0) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      return;
    }
    Extended stepT = -(Fa * a22 - Fb * a12) / det;
    Extended stepP = -(a11 * Fb - a21 * Fa) / det;
    if (limitSteps) {
      if (std::fabs(stepT) > 50) stepT = 50 * SignAsReal(stepT);
      if (std::fabs(stepP) > 10) stepP = 10 * SignAsReal(stepP);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      T = T0 + stepT;
      P = P0 + stepP;
      if (limitSteps && P < 0.01L) P = 0.01L;
      residuals(T, P, Fa, Fb);
      const Extended En = Fa * Fa + Fb * Fb;
      if (En < E || AbortRequested || Failed()) {
        E = En;
        break;
      }
      stepT /= 2;
      stepP /= 2;
      if (attempt == 1) E = En;
    }
    if (std::fabs(T - T0) < 1.0E-5L && std::fabs(P - P0) < 1.0E-5L) return;
  }
}

// Vapour states of (h, s) or (u, s) and of (h, v) or (u, v) by a one-dimensional search.
bool FallbackUGiven = false;

Extended ResVaporEnergyPS(Extended s, Extended hu, Extended P) {
  if (!(P > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return -999;
  }
  VaporStatePS(P, s);
  if (Failed()) return -999;
  return (FallbackUGiven ? MHState.u : MHState.h) - hu;
}

void VaporHSByPressure(Extended hu, Extended s, bool uGiven, Extended& T, Extended& P) {
  FallbackUGiven = uGiven;
  P = 0.5L * Pc();
  MHSecantSolve(P, ResVaporEnergyPS, s, hu, RelStep);
  T = MHState.T;
}

Extended ResVaporEnergyTV(Extended v, Extended hu, Extended T) {
  if (!(T > 0)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return -999;
  }
  const Extended P = MHPressure(T, v);
  const Extended h = MHEnthalpyOf(T, v, P);
  return (FallbackUGiven ? h - K_ * P * v : h) - hu;
}

void VaporHVByTemperature(Extended hu, Extended v, bool uGiven, Extended& T, Extended& P) {
  FallbackUGiven = uGiven;
  T = Tc();
  MHSecantSolve(T, ResVaporEnergyTV, v, hu, RelStep);
  P = MHPressure(T, v);
}

void StateHS(Extended hu, Extended s, bool uGiven) {
  MHState.s = s;
  if (uGiven) MHState.u = hu; else MHState.h = hu;
  // Liquid test: the saturated liquid of this entropy, compressed until its enthalpy is h.
  StateSX(s, 0);
  if (!Failed()) {
    const Extended Tf = MHState.T, vf = MHState.v, uf = MHState.u, Psat = MHState.P;
    bool liquid = false;
    Extended Pliquid = 0;
    if (uGiven) {
      liquid = hu < uf - 1.0E-9L;
    } else {
      Pliquid = (hu - uf) / (K_ * vf);
      liquid = Pliquid > Psat;
    }
    // the saturated liquid itself: the two-phase search below meets quality 0 only to round-off
    const bool saturated = uGiven ? std::fabs(hu - uf) <= SaturatedEndTolerance * (std::fabs(uf) + 1)
                                  : std::fabs(Pliquid - Psat) <= SaturatedEndTolerance * Psat;
    if (saturated) {
      MHState.T = Tf;
      MHState.P = Psat;
      MHState.v = vf;
      MHState.s = s;
      MHState.x = 0;
      if (uGiven) {
        MHState.u = hu;
        MHState.h = hu + K_ * Psat * vf;
      } else {
        MHState.h = hu;
        MHState.u = MHIntEnergy();
      }
      return;
    }
    if (liquid && !uGiven) {
      MHState.T = Tf;
      MHState.P = Pliquid;
      MHState.v = vf;
      MHState.u = uf;
      MHState.h = hu;
      MHState.s = s;
      MHState.x = -100;
      return;
    }
  }
  ErrorNumber = 0;
  TTrial t;
  Extended x = 0, vMix = 0;
  auto G = [&](Extended T) -> Extended {
    if (!SaturationTrial(T, t)) return 1;
    const Extended xs = (s - (t.sg - t.hfg / T)) / (t.hfg / T);
    Extended h = hu;
    if (uGiven) {
      const Extended v = xs > 1 ? t.vg : t.vf * (1 - xs) + xs * t.vg;
      h = hu + K_ * t.P * v;
    }
    const Extended xh = (h - (t.hg - t.hfg)) / t.hfg;
    x = (xs + xh) / 2;
    vMix = t.vf * (1 - x) + x * t.vg;
    return xh - xs;
  };
  const Extended tc = Tc();
  Extended T1 = 0.95L * tc;
  Extended bestG = -1;
  for (Extended T = 0.95L * tc; T > 0.04L * tc; T -= 0.05L * tc) {
    ErrorNumber = 0;
    const Extended g = std::fabs(G(T));
    if (x >= 0 && (bestG < 0 || g < bestG)) {
      bestG = g;
      T1 = T;
    }
  }
  ErrorNumber = 0;
  Extended G1 = G(T1);
  Extended T2 = 1.05L * T1;
  Extended G2 = G(T2);
  if (x < 0) {
    T2 = 0.96L * T1;
    G2 = G(T2);
  }
  const int steps = TwoPhaseSecant(G, T1, G1, T2, G2, 0.8L);
  Extended T = T2;
  Extended P = t.P;
  if (steps > 50 || x > 1 || x < 0 || HasError() || std::fabs(G2) >= QualityTolerance) {
    if (x < 1) {
      MHState.T = T;
      MHState.P = P;
      MHState.x = x;
      MHState.v = vMix;
      if (uGiven) MHState.h = hu + K_ * P * vMix; else MHState.u = hu - K_ * P * vMix;
      if (NoError()) ErrorNumber = msg::ThermodynamicFunctionCallNot;
      return;
    }
    ErrorNumber = 0;
    Extended v = 0;
    auto residuals = [&](Extended Tt, Extended Pt, Extended& Fs, Extended& Fh) {
      v = MHVaporVolumeOf(Tt, Pt);
      Fs = MHEntropyOf(Tt, v) - s;
      const Extended h = uGiven ? hu + K_ * Pt * v : hu;
      Fh = MHEnthalpyOf(Tt, v, Pt) - h;
    };
    if (!(P > 0)) P = 1;
    Newton2D(T, P, residuals, 0.005L, 0.05L, 0.005L, 0.05L, true);
    if (Failed() && !AbortRequested) {
      // The Newton method starts where the two-phase search left off, which can lie far outside the
      // vapour region; the pressure along the isentrope is then found directly.
      ErrorNumber = 0;
      VaporHSByPressure(hu, s, uGiven, T, P);
    }
    if (Failed()) return;
    MHState.T = T;
    MHState.P = P;
    MHState.v = MHVaporVolumeOf(T, P);
    MHState.x = 100;
    MHState.s = s;
    if (uGiven) {
      MHState.u = hu;
      MHState.h = hu + K_ * P * MHState.v;
    } else {
      MHState.h = hu;
      MHState.u = MHIntEnergy();
    }
    return;
  }
  MHState.T = T;
  MHState.P = P;
  MHState.x = x;
  MHState.v = vMix;
  MHState.s = s;
  if (uGiven) {
    MHState.u = hu;
    MHState.h = hu + K_ * P * vMix;
  } else {
    MHState.h = hu;
    MHState.u = MHIntEnergy();
  }
}

void StateHV(Extended hu, Extended v, bool uGiven) {
  MHState.v = v;
  if (uGiven) MHState.u = hu; else MHState.h = hu;
  // Liquid test: the saturated liquid of this volume. With h given it is a compressed liquid when its
  // pressure from h = u + 0.18509 P v lies above the saturation pressure; with u given, a state of the
  // saturated liquid's own internal energy is that liquid. (The two-phase search below cannot find
  // either: it has no root on the liquid side.)
  StateVX(v, 0);
  if (!Failed()) {
    const Extended Tf = MHState.T, uf = MHState.u, Psat = MHState.P;
    if (!uGiven) {
      const Extended Pliquid = (hu - uf) / (K_ * v);
      if (Pliquid >= Psat * (1 - 1.0E-9L)) {
        MHState.T = Tf;
        MHState.P = Pliquid;
        MHState.v = v;
        MHState.u = uf;
        MHState.h = hu;
        MHState.x = Pliquid > Psat ? -100 : 0;
        return;
      }
    } else if (std::fabs(hu - uf) <= 1.0E-7L * (1 + std::fabs(hu))) {
      MHState.v = v;
      MHState.u = hu;
      MHState.h = hu + K_ * Psat * v;
      return;
    }
  }
  ErrorNumber = 0;
  MHState.v = v;
  if (uGiven) MHState.u = hu; else MHState.h = hu;
  TTrial t;
  Extended x = 0;
  auto G = [&](Extended T) -> Extended {
    if (!SaturationTrial(T, t)) return -999;
    const Extended h = uGiven ? hu + K_ * t.P * v : hu;
    const Extended xv = (v - t.vf) / (t.vg - t.vf);
    const Extended xh = (h - (t.hg - t.hfg)) / t.hfg;
    x = (xv + xh) / 2;
    return xh - xv;
  };
  const Extended tc = Tc();
  Extended T1 = TwoPhaseStart(G, tc);
  ErrorNumber = HasError() ? ErrorNumber : 0;
  Extended G1 = G(T1);
  Extended T2 = 1.05L * T1;
  Extended G2 = G(T2);
  const int steps = TwoPhaseSecant(G, T1, G1, T2, G2);
  Extended T = T2;
  if (steps > 50 || T > tc || x > 1 || x < 0 || ErrorNumber != 0 || std::fabs(G2) >= QualityTolerance) {
    ErrorNumber = 0;
    Extended P = 10;
    T = 460;
    auto residuals = [&](Extended Tt, Extended Pt, Extended& Fv, Extended& Fh) {
      Fv = MHVaporVolumeOf(Tt, Pt) - v;
      const Extended h = uGiven ? hu + K_ * Pt * v : hu;
      Fh = MHEnthalpyOf(Tt, v, Pt) - h;
    };
    Newton2D(T, P, residuals, 1.0E-5L, 1.0E-5L, 1.0E-5L, 1.0E-5L, false);
    if (Failed() && !AbortRequested) {
      // The fixed start (460 R, 10 psia) does not reach every vapour state; the temperature along the
      // isochore is then found directly.
      ErrorNumber = 0;
      VaporHVByTemperature(hu, v, uGiven, T, P);
    }
    if (Failed()) return;
    MHState.T = T;
    MHState.P = P;
    MHState.s = MHEntropyOf(T, v);
    MHState.x = 100;
  } else {
    MHState.T = T;
    MHState.P = t.P;
    MHState.x = x;
    const Extended sf = t.sg - t.hfg / T;
    MHState.s = (1 - x) * sf + x * t.sg;
  }
  MHState.v = v;
  if (uGiven) {
    MHState.u = hu;
    MHState.h = hu + K_ * MHState.P * v;
  } else {
    MHState.h = hu;
    MHState.u = MHIntEnergy();
  }
}

Extended& StateField(int kind) {
  switch (kind) {
    case T_: return MHState.T;
    case P_: return MHState.P;
    case H_: return MHState.h;
    case U_: return MHState.u;
    case S_: return MHState.s;
    case V_: return MHState.v;
    default: return MHState.x;
  }
}

const char* KindLetter(int kind) {
  static const char* const letters[8] = {"?", "T", "P", "h", "u", "s", "v", "x"};
  return kind >= 1 && kind <= 7 ? letters[kind] : "?";
}

// Refuses a pair that two states share (206), naming both inputs in the user's units.
void RefuseTwoStates(int kind1, Extended value1, int kind2, Extended value2, Extended molarMass) {
  auto text = [&](int kind, Extended value) {
    FromEnglishUnits(kind, value, molarMass);
    std::string t = FormatNumber(TNumberFormat{StyleAutomatic, 6}, value);
    const std::string units = UnitsText(kind);
    return units.empty() ? t : t + " " + units;
  };
  SetError(msg::StateNotDeterminedCompressed, KindLetter(kind1), text(kind1, value1), KindLetter(kind2),
           text(kind2, value2));
}

// The highest temperature of the saturated states: the set's saturation limit, or Tc where its line
// reaches the critical point.
Extended SaturationTop() {
  const Extended limit = MHSaturationLimit();
  return limit > 0 ? limit : Tc();
}

// A value and a limit printed with the same number of digits, as few as show on which side of the limit
// the value lies (at least `digits`).
void TextsApart(Extended value, Extended limit, std::string& valueText, std::string& limitText, int digits = 4) {
  const int savedDigits = AutoFormatDigits;  // the automatic style takes its digits from the setting
  struct TRestore {
    int digits;
    ~TRestore() { AutoFormatDigits = digits; }
  } restore{savedDigits};
  for (int d = digits;; ++d) {
    const TNumberFormat f{StyleAutomatic, static_cast<std::int16_t>(d)};
    AutoFormatDigits = d;
    valueText = FormatNumber(f, value);
    limitText = FormatNumber(f, limit);
    if (d >= 18 || value == limit) return;
    try {
      const long double shownValue = std::stold(valueText), shownLimit = std::stold(limitText);
      if ((value > limit) == (shownValue > shownLimit) && shownValue != shownLimit) return;
    } catch (...) {
      return;
    }
  }
}

std::string FluidNameOfRow() {
  std::string name = Row > 0 && Row < SubstanceTableRows ? SubstanceTable[Row].Name : std::string();
  if (name.empty()) name = MHFluidName(MHSetNumber);
  return name;
}

// Completes the range message of a state refused near saturation (137 from the vapour volume or the
// enthalpy of vaporization): the temperatures up to the limit, the temperature of the state tried and
// the fluid.
void RefuseBeyondSaturationRange(Extended molarMass) {
  Extended T = MHState.T;
  Extended limit = SaturationTop();
  FromEnglishUnits(T_, T, molarMass);
  FromEnglishUnits(T_, limit, molarMass);
  const std::string units = UnitsText(T_);
  std::string tText, limitText;
  TextsApart(T, limit, tText, limitText);
  SetError(msg::TemperatureOutRangeAllowable, "T <= " + limitText + " " + units, tText + " " + units,
           " for " + FluidNameOfRow() + " near saturation");
}

// A fitted set follows its reference equation in the gas above the critical temperature only up to the
// critical pressure, the highest pressure of the gas states it was fitted to: beyond it the form departs
// from the reference by tens of per cent in volume and turns the enthalpy the wrong way. The limit
// (psia) is the higher of the set's own Pc and its reference's; 0 for a set without one.
Extended FittedGasLimit() {
  const Extended reference = mhdata::FittedGasPressureLimit(MHSetNumber);
  return reference > 0 ? std::fmax(reference, Pc()) : 0;
}

// The smallest volume of the gas at T >= Tc that the set describes: for a fitted set the gas at its limit
// pressure; for another set the critical volume, or where the isotherm still folds back beyond it, the
// volume from which on the pressure falls with the volume.
Extended GasVolumeLimit(Extended T) {
  static std::int32_t lastSet = -1;
  static Extended lastT = -1, lastTc = -1, lastV = 0;
  if (lastSet == MHSetNumber && lastT == T && lastTc == Tc()) return lastV;
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  Extended v = Vc();
  const Extended fitted = FittedGasLimit();
  if (fitted > 0) {
    v = MHVaporVolumeOf(T, fitted);
  } else {
    Extended rising = -1;
    for (Extended trial = Vc(); trial < 50 * Vc(); trial *= 1.02L)
      if (MHdPdv(T, trial) >= 0) rising = trial;
    if (rising > 0) {
      Extended a = rising, b = 1.02L * rising;
      for (int k = 0; k < 80 && b - a > 1.0E-15L * b; ++k) {
        const Extended m = (a + b) / 2;
        if (MHdPdv(T, m) >= 0) a = m; else b = m;
      }
      v = std::fmax(v, b);
    }
  }
  ErrorNumber = saved;
  lastSet = MHSetNumber;
  lastT = T;
  lastTc = Tc();
  lastV = v;
  return v;
}

// The highest pressure of the gas at T >= Tc.
Extended GasPressureLimit(Extended T) {
  const Extended fitted = FittedGasLimit();
  return fitted > 0 ? fitted : MHPressure(T, GasVolumeLimit(T));
}

// A solved gas state at or above Tc denser than the set describes.
bool BeyondGasRange() {
  if (!(MHState.x > 1) || !(MHState.T >= Tc())) return false;
  const Extended limit = FittedGasLimit();
  if (limit > 0 && MHState.P > limit * (1 + 1.0E-9L)) return true;
  return MHState.v < GasVolumeLimit(MHState.T) * (1 - 1.0E-9L);
}

// True when y of kind h, u, s or v at temperature T (R) at or above Tc lies on the dense side of its
// value at the limit pressure, as seen from half that pressure: the gas of (T, y) lies beyond the range.
bool DenseSideOfFittedLimit(int kind, Extended T, Extended y) {
  const Extended limit = FittedGasLimit();
  if (!(limit > 0) || !(T >= Tc())) return false;
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  auto value = [&](Extended P) {
    const Extended v = MHVaporVolumeOf(T, P);
    const Extended h = MHEnthalpyOf(T, v, P);
    switch (kind) {
      case H_: return h;
      case U_: return h - MHPvEnergy * P * v;
      case S_: return MHEntropyOf(T, v);
      default: return v;
    }
  };
  const Extended atLimit = value(limit), below = value(limit / 2);
  const bool dense = NoError() && (y - atLimit) * (below - atLimit) < 0;
  ErrorNumber = saved;
  return dense;
}

// The range message of a gas state beyond the set's range: the pressures up to the limit above Tc (a
// fitted set) or at the state's temperature T (R; another set), in the user's units, and the fluid.
void RefuseBeyondGasRange(Extended molarMass, Extended T) {
  const bool fitted = FittedGasLimit() > 0;
  if (!(T >= Tc())) T = Tc();
  Extended P = fitted ? FittedGasLimit() : GasPressureLimit(T);
  Extended TU = fitted ? Tc() : T;
  FromEnglishUnits(P_, P, molarMass);
  FromEnglishUnits(T_, TU, molarMass);
  const TNumberFormat f{StyleAutomatic, 5};
  SetError(msg::PressureOutRangeAllowable, "0 < P <= " + FormatNumber(f, P) + " " + UnitsText(P_) + " for " +
                                               FluidNameOfRow() + (fitted ? " at or above " : " at ") +
                                               FormatNumber(TNumberFormat{StyleAutomatic, 7}, TU) + " " +
                                               UnitsText(T_));
}

// ---- Searches over the gas and the two-phase states ----
// The pair solvers above start from fixed guesses and can end on another root of the form, or on none.
// A state they give is checked against its inputs; where it does not reproduce them, the state is
// searched for over the gas region the set describes (T and v) and over its two-phase states (T and x).

enum class TSide { Invalid, Valid, Beyond };

Extended DewOrSaturationPressure(Extended T) { return Zeo ? MHDewPressure(T) : MHSatPressure(T); }

Extended GasValue(int kind, Extended T, Extended v) {
  if (kind == T_) return T;
  if (kind == V_) return v;
  const Extended P = MHPressure(T, v);
  if (kind == P_) return P;
  if (kind == S_) return MHEntropyOf(T, v);
  const Extended h = MHEnthalpyOf(T, v, P);
  return kind == H_ ? h : h - K_ * P * v;
}

// The equation's routines take v - b as at most 1e5 ft^3/lbm: a vapour more dilute than that (below about
// 1e-3 kPa) is not described by the form, and neither is a saturation line whose vapour is.
bool WithinForm(Extended v) { return v - Wc(mhslot::B) <= 1.0E5L; }

// The smallest volume of the gas at T: the limit above Tc and above the highest saturated temperature of
// the set (where its gas reaches up to the same limit), the saturated (dew) vapour below; 0 when the set
// has no vapour there.
Extended GasVolumeFloor(Extended T) {
  if (T >= Tc()) return GasVolumeLimit(T);
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  const Extended Pd = DewOrSaturationPressure(T);
  const Extended vg = NoError() && Pd > 0 ? MHVaporVolumeOf(T, Pd) : 0;
  bool ok = NoError() && vg > 0;
  ErrorNumber = 0;
  Extended floor = vg;
  if (!ok && T > SaturationTop()) {
    // above the end of the saturation line: the gas up to the limit, no denser than the saturated vapour
    // where the line ends, so it does not reach into the volumes of the two-phase states below it
    const Extended top = SaturationTop();
    const Extended Pt = DewOrSaturationPressure(top);
    const Extended vt = NoError() && Pt > 0 ? MHVaporVolumeOf(top, Pt) : 0;
    ok = NoError() && vt > 0;
    floor = std::fmax(GasVolumeLimit(T), vt);
  }
  ErrorNumber = saved;
  return ok ? floor : 0;
}

TSide GasSide(Extended T, Extended v) {
  if (!(T > 0) || !(v > Wc(mhslot::B)) || !WithinForm(v) || T > TemperatureTop() * (1 + TopTolerance)) return TSide::Invalid;
  const Extended floor = GasVolumeFloor(T);
  if (!(floor > 0)) return TSide::Invalid;
  if (v >= floor * (1 - 1.0E-12L)) return TSide::Valid;
  return T >= Tc() ? TSide::Beyond : TSide::Invalid;
}

bool Close(Extended have, Extended want, Extended tolerance) {
  return std::isfinite(have) && std::fabs(have - want) <= tolerance * (1 + std::fabs(want));
}

struct TScan {
  int roots = 0;
  bool beyond = false;
  Extended at = 0;
};

// Roots of a residual over [lo, hi] (geometric steps when logScale): f(x, r) gives the side of x and the
// residual r there. Sign changes between neighbouring samples of one side are roots; where the side
// changes, the border is located first and the residual taken on each side of it.
template <class F>
TScan ScanRoots(F f, Extended lo, Extended hi, int n, bool logScale) {
  TScan result;
  auto between = [&](Extended a, Extended b) { return logScale ? std::sqrt(a * b) : (a + b) / 2; };
  auto refine = [&](Extended a, Extended fa, Extended b) {
    for (int k = 0; k < 200 && !AbortRequested; ++k) {
      const Extended m = between(a, b);
      if (m <= std::fmin(a, b) || m >= std::fmax(a, b) || std::fabs(b - a) <= 1.0E-16L * std::fabs(b)) break;
      Extended fm = 0;
      f(m, fm);
      if (fm == 0) return m;
      if ((fm < 0) == (fa < 0)) {
        a = m;
        fa = fm;
      } else {
        b = m;
      }
    }
    return between(a, b);
  };
  auto sample = [&](Extended a, Extended fa, TSide sa, Extended b, Extended fb, TSide sb) {
    if (sa != sb || sa == TSide::Invalid) return;
    if (!(fa == 0 || fb == 0 || (fa < 0) != (fb < 0))) return;
    if (sa == TSide::Beyond) {
      result.beyond = true;
      return;
    }
    ++result.roots;
    if (result.roots == 1) result.at = fa == 0 ? a : fb == 0 ? b : refine(a, fa, b);
  };
  Extended xPrev = lo, fPrev = 0;
  TSide sPrev = f(lo, fPrev);
  for (int i = 1; i <= n && !AbortRequested; ++i) {
    const Extended x = logScale ? lo * std::pow(hi / lo, static_cast<Extended>(i) / n) : lo + (hi - lo) * i / n;
    Extended fx = 0;
    const TSide s = f(x, fx);
    if (s == sPrev) {
      if (!(fPrev == 0 && result.roots > 0)) sample(xPrev, fPrev, sPrev, x, fx, s);
    } else {
      // the border between the sides
      Extended a = xPrev, b = x;
      for (int k = 0; k < 60; ++k) {
        const Extended m = between(a, b);
        Extended fm = 0;
        if (f(m, fm) == sPrev) a = m; else b = m;
      }
      Extended fa = 0, fb = 0;
      const TSide sa = f(a, fa), sb = f(b, fb);
      sample(xPrev, fPrev, sPrev, a, fa, sa);
      sample(b, fb, sb, x, fx, s);
    }
    xPrev = x;
    fPrev = fx;
    sPrev = s;
  }
  return result;
}

// The gas state (T, v) from a pair without x; false when the gas region holds none (beyond: a root lies
// in the gas denser than the range; twin: two roots).
bool GasSearch(int k1, int k2, Extended a, Extended b, bool& beyond, bool& twin) {
  beyond = twin = false;
  const Extended tc = Tc(), bCo = Wc(mhslot::B);
  const Extended vHigh = 1.0E6L * Wc(mhslot::R) * tc / (Pc() > 0 ? Pc() : 1);
  Extended T = 0, v = 0;
  // the volume of the gas at T with value y of kind (s, h, u, v or P); false where there is none
  auto volumeAt = [&](Extended Tt, int kind, Extended y, TSide& side, Extended& vOut) {
    const Extended floor = GasVolumeFloor(Tt);
    if (!(floor > 0)) {
      side = TSide::Invalid;
      return false;
    }
    auto g = [&](Extended vv, Extended& r) {
      r = GasValue(kind, Tt, vv) - y;
      if (!WithinForm(vv)) return TSide::Invalid;
      return vv >= floor * (1 - 1.0E-12L) ? TSide::Valid : TSide::Beyond;
    };
    const TScan valid = ScanRoots(g, floor, vHigh, kind == S_ || kind == V_ ? 24 : 48, true);
    if (valid.roots >= 1) {
      side = TSide::Valid;
      vOut = valid.at;
      if (valid.roots > 1) twin = true;
      return true;
    }
    side = TSide::Invalid;
    if (Tt >= tc && floor > bCo * 1.001L) {
      const TScan dense = ScanRoots(g, bCo * 1.001L + 1.0E-9L, floor, 24, true);
      if (dense.roots + (dense.beyond ? 1 : 0) > 0) side = TSide::Beyond;
    }
    return false;
  };
  auto clean = [&](auto&& body) {
    const std::int32_t saved = ErrorNumber;
    ErrorNumber = 0;
    body();
    const bool ok = NoError();
    ErrorNumber = saved;
    return ok;
  };
  bool found = false;
  clean([&] {
    if (k1 == T_) {
      T = a;
      TSide side = TSide::Invalid;
      found = volumeAt(T, k2, b, side, v);
      if (!found && side == TSide::Beyond) beyond = true;
    } else if (k1 == P_) {
      const Extended P = a;
      // the isobar's gas from the dew point (below Tc) or from the limit (above Tc) upwards
      auto side = [&](Extended Tt) {
        if (Tt >= tc || Tt > SaturationTop())
          return P <= GasPressureLimit(Tt) * (1 + 1.0E-12L) ? TSide::Valid : TSide::Beyond;
        const Extended Pd = DewOrSaturationPressure(Tt);
        return P < Pd ? TSide::Valid : TSide::Invalid;
      };
      auto f = [&](Extended Tt, Extended& r) {
        const std::int32_t saved = ErrorNumber;
        ErrorNumber = 0;
        TSide s = side(Tt);
        if (s != TSide::Invalid) {
          const Extended vv = MHVaporVolumeOf(Tt, P);
          r = GasValue(k2, Tt, vv) - b;
          if (HasError() || !std::isfinite(r) || !WithinForm(vv)) s = TSide::Invalid;
        }
        ErrorNumber = saved;
        return s;
      };
      const TScan scan = ScanRoots(f, 0.3L * tc, TemperatureTop(), 120, true);
      if (scan.roots >= 1) {
        T = scan.at;
        v = MHVaporVolumeOf(T, P);
        found = NoError();
        if (scan.roots > 1) twin = true;
      }
      beyond = scan.beyond;
    } else {
      // (h, s), (u, s): the volume from s at each T; (h, v), (u, v), (s, v): the volume given
      const bool vGiven = k2 == V_;
      auto f = [&](Extended Tt, Extended& r) {
        const std::int32_t saved = ErrorNumber;
        ErrorNumber = 0;
        TSide s = TSide::Invalid;
        Extended vv = b;
        if (vGiven) {
          s = GasSide(Tt, vv);
        } else if (!volumeAt(Tt, S_, b, s, vv)) {
          vv = 0;
        }
        if (s == TSide::Valid) r = GasValue(k1, Tt, vv) - a;
        if (s == TSide::Beyond) r = vGiven ? GasValue(k1, Tt, vv) - a : 0;
        if (HasError() || !std::isfinite(r)) s = TSide::Invalid;
        ErrorNumber = saved;
        return s;
      };
      const bool twinBefore = twin;
      const TScan scan = ScanRoots(f, 0.3L * tc, TemperatureTop(), 120, true);
      twin = twinBefore;
      if (scan.roots >= 1) {
        T = scan.at;
        TSide s = TSide::Invalid;
        if (vGiven) {
          v = b;
        } else {
          volumeAt(T, S_, b, s, v);
        }
        found = v > 0;
        if (scan.roots > 1) twin = true;
      }
      beyond = scan.beyond;
    }
  });
  if (!found || !(T > 0) || !(v > 0)) return false;
  if (twin) return false;
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  VaporStateTV(T, v);
  if (k1 == P_) MHState.P = a;
  const bool ok = NoError();
  ErrorNumber = saved;
  return ok;
}

// The two ends of the saturation at T as the two-phase state takes them.
struct TSatEnds {
  Extended Pb = 0, Pd = 0, vf = 0, vg = 0, hfg = 0, hg = 0, sg = 0;
};

bool SatEndsAt(Extended T, TSatEnds& e) {
  if (!(T > 0) || T > SaturationTop() || T >= Tc()) return false;
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  e.Pb = MHSatPressure(T);
  e.Pd = Zeo ? MHDewPressure(T) : e.Pb;
  const Extended Pv = e.Pd;
  e.vf = Vf(T);
  e.vg = MHVaporVolumeOf(T, Pv);
  e.hfg = MHLatentHeat(T, e.vg, e.vf, Pv);
  e.hg = MHEnthalpyOf(T, e.vg, Pv);
  e.sg = MHEntropyOf(T, e.vg);
  const bool ok = NoError() && e.vg > e.vf && e.hfg > 0 && WithinForm(e.vg);
  ErrorNumber = saved;
  return ok;
}

Extended TwoPhaseValue(int kind, Extended T, const TSatEnds& e, Extended x) {
  const Extended P = e.Pb + x * (e.Pd - e.Pb);
  const Extended v = e.vf + x * (e.vg - e.vf);
  const Extended h = e.hg - (1 - x) * e.hfg;
  switch (kind) {
    case T_: return T;
    case P_: return P;
    case H_: return h;
    case U_: return h - K_ * P * v;
    case S_: return e.sg - (1 - x) * e.hfg / T;
    case V_: return v;
    default: return x;
  }
}

// The quality in [0, 1] at which the two-phase state at T has value y of kind; false when none.
// margin: how far past 0 and 1 the quality is taken (the values are linear in it there), so that a search
// over T sees the saturated ends inside its range; the state found is then held to 0 to 1.
bool QualityAt(Extended T, const TSatEnds& e, int kind, Extended y, Extended& x, Extended margin = 0) {
  Extended lo = -margin, hi = 1 + margin;
  Extended flo = TwoPhaseValue(kind, T, e, lo) - y, fhi = TwoPhaseValue(kind, T, e, hi) - y;
  if (flo == 0) { x = lo; return true; }
  if (fhi == 0) { x = hi; return true; }
  if ((flo < 0) == (fhi < 0)) return false;
  for (int k = 0; k < 200 && hi - lo > 1.0E-18L; ++k) {
    const Extended m = (lo + hi) / 2;
    const Extended fm = TwoPhaseValue(kind, T, e, m) - y;
    if ((fm < 0) == (flo < 0)) { lo = m; flo = fm; } else { hi = m; }
  }
  x = (lo + hi) / 2;
  return true;
}

// The two-phase state (T, x) of a pair without x; false when none. The qualities are followed a little past
// 0 and 1 so that a saturated end is a root inside the searched range, not on its border.
constexpr Extended EndMargin = 1.0E-3L;
bool TwoPhaseSearch(int k1, int k2, Extended a, Extended b) {
  const Extended tc = Tc(), top = SaturationTop();
  const Extended tLow = 0.3L * tc, tHigh = std::fmin(top, tc * (1 - 1.0E-9L));
  Extended T = 0, x = 0;
  bool found = false;
  if (k1 == T_) {
    TSatEnds e;
    T = a;
    found = SatEndsAt(T, e) && QualityAt(T, e, k2, b, x, EndMargin);
  } else if (k1 == P_) {
    const Extended P = a;
    // the quality the pressure gives at T (its glide), or for a pure fluid its saturation temperature
    auto f = [&](Extended Tt, Extended& r) {
      TSatEnds e;
      if (!SatEndsAt(Tt, e)) return TSide::Invalid;
      if (!Zeo) {
        r = e.Pb - P;
        return TSide::Valid;
      }
      const Extended xx = e.Pb > e.Pd ? (e.Pb - P) / (e.Pb - e.Pd) : 0;
      if (xx < -EndMargin || xx > 1 + EndMargin) return TSide::Invalid;
      r = TwoPhaseValue(k2, Tt, e, xx) - b;
      return TSide::Valid;
    };
    // a blend's glide at P lies between its bubble and dew temperatures
    Extended from = tLow, to = tHigh;
    if (Zeo) {
      const std::int32_t saved = ErrorNumber;
      ErrorNumber = 0;
      Extended Tb = 0, Td = 0;
      MHBubbleDewTemperature(P, true, Tb, Td);
      if (NoError() && Tb > 0 && Td > Tb) {
        from = std::fmax(tLow, Tb * (1 - 1.0E-5L));
        to = std::fmin(tHigh, Td * (1 + 1.0E-5L));
      }
      ErrorNumber = saved;
    }
    const TScan scan = ScanRoots(f, from, to, Zeo ? 40 : 120, false);
    if (scan.roots == 1) {
      T = scan.at;
      TSatEnds e;
      if (SatEndsAt(T, e)) {
        if (Zeo) {
          x = e.Pb > e.Pd ? (e.Pb - P) / (e.Pb - e.Pd) : 0;
          found = true;
        } else {
          found = QualityAt(T, e, k2, b, x, EndMargin);
        }
      }
    }
  } else {
    // the quality from the first linear property (s or v), the residual in the other
    const int first = k2 == S_ || k2 == V_ ? k2 : k1;
    const int other = first == k2 ? k1 : k2;
    const Extended yFirst = first == k2 ? b : a, yOther = first == k2 ? a : b;
    auto f = [&](Extended Tt, Extended& r) {
      TSatEnds e;
      if (!SatEndsAt(Tt, e)) return TSide::Invalid;
      Extended xx = 0;
      if (!QualityAt(Tt, e, first, yFirst, xx, EndMargin)) return TSide::Invalid;
      r = TwoPhaseValue(other, Tt, e, xx) - yOther;
      return TSide::Valid;
    };
    const TScan scan = ScanRoots(f, tLow, tHigh, 120, false);
    if (scan.roots == 1) {
      T = scan.at;
      TSatEnds e;
      found = SatEndsAt(T, e) && QualityAt(T, e, first, yFirst, x, EndMargin);
    }
  }
  // a quality past 0 or 1 by more than round-off is a liquid or a gas, not a two-phase state
  if (!found || x < -SaturatedEndTolerance || x > 1 + SaturatedEndTolerance) return false;
  x = std::fmin(1, std::fmax(0, x));
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  TwoPhaseState(T, x, PressureAtTX(T, x));
  const bool ok = NoError();
  if (!ok) ErrorNumber = saved;
  return ok;
}

// ---- The highest temperature ----

// True when a pair without T names a gas hotter than the set's highest temperature L. At L the gas of the
// pair's pressure, volume or entropy (in this order) is taken; the pair's other value lies above its value
// there when the state is hotter (h, u, s and v rise with T along an isobar, h, u and s along an isochore,
// h and u along an isentrope, as long as the heat capacity is that of a gas). False where the gas at L
// does not reach that pressure, volume or entropy (the other ranges decide).
bool AboveTemperatureTop(int k1, int k2, Extended a, Extended b) {
  int fixed = 0, other = 0;
  Extended fixedValue = 0, otherValue = 0;
  if (k1 == P_ && k2 >= H_ && k2 <= V_) {
    fixed = P_, fixedValue = a, other = k2, otherValue = b;
  } else if (k2 == V_ && k1 >= H_ && k1 <= S_) {
    fixed = V_, fixedValue = b, other = k1, otherValue = a;
  } else if (k2 == S_ && (k1 == H_ || k1 == U_)) {
    fixed = S_, fixedValue = b, other = k1, otherValue = a;
  } else {
    return false;
  }
  const Extended L = TemperatureTop();
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  bool above = false;
  Extended v = 0;
  if (fixed == P_) {
    if (fixedValue > 0 && fixedValue <= GasPressureLimit(L)) v = MHVaporVolumeOf(L, fixedValue);
  } else if (fixed == V_) {
    if (GasSide(L, fixedValue) == TSide::Valid) v = fixedValue;
  } else {
    // the gas at L with entropy s: s rises with the volume along the isotherm; more entropy than the most
    // dilute gas of the form at L has is that gas's with its h or u exceeded only above L
    Extended lo = GasVolumeFloor(L), hi = Wc(mhslot::B) + 1.0E5L;
    if (lo > 0 && hi > lo && MHEntropyOf(L, lo) <= fixedValue) {
      if (MHEntropyOf(L, hi) < fixedValue) {
        v = hi;
      } else {
        for (int k = 0; k < 200 && hi - lo > 1.0E-15L * hi; ++k) {
          const Extended m = std::sqrt(lo * hi);
          if (MHEntropyOf(L, m) < fixedValue) lo = m; else hi = m;
        }
        v = std::sqrt(lo * hi);
      }
    }
  }
  if (v > 0 && NoError()) {
    const Extended atTop = GasValue(other, L, v);
    above = NoError() && otherValue > atTop + 1.0E-12L * (std::fabs(atTop) + 1);
  }
  ErrorNumber = saved;
  return above;
}

// Refuses a state hotter than the set's highest temperature (137): the range up to it, the temperature
// given or that the pair lies above it, and the fluid.
void RefuseAboveTemperatureTop(int kind1, Extended user1, int kind2, Extended user2, Extended molarMass,
                               Extended givenT) {
  Extended limit = TemperatureTop();
  FromEnglishUnits(T_, limit, molarMass);
  const std::string units = UnitsText(T_);
  std::string tText, limitText;
  if (givenT > 0) {
    Extended T = givenT;
    FromEnglishUnits(T_, T, molarMass);
    TextsApart(T, limit, tText, limitText);
    tText += " " + units;
  } else {
    limitText = FormatNumber(TNumberFormat{StyleAutomatic, 4}, limit);
    auto text = [&](int kind, Extended user) {
      std::string t = FormatNumber(TNumberFormat{StyleAutomatic, 4}, user);
      const std::string u = UnitsText(kind);
      return std::string(KindLetter(kind)) + "=" + (u.empty() ? t : t + " " + u);
    };
    tText = "above " + limitText + " " + units + " for " + text(kind1, user1) + " and " + text(kind2, user2);
  }
  SetError(msg::TemperatureOutRangeAllowable, "T <= " + limitText + " " + units, tText, " for " + FluidNameOfRow());
}

// ---- Compressed liquids ----

// The compressed liquid (the saturated liquid of its temperature at a pressure above its bubble pressure,
// h = u + 0.18509 P v) that holds a pair fixing it: (P, h), (P, u), (P, s) and (P, v) by its temperature,
// (h, s) and (h, v) by its temperature and pressure. False when no liquid on the saturation line the set
// keeps holds the pair; twin when two temperatures do. The state is left in MHState.
bool LiquidSearch(int k1, int k2, Extended a, Extended b, bool& twin) {
  twin = false;
  int kind = 0;
  Extended P = 0, y = b, h = 0;
  if (k1 == P_ && k2 >= H_ && k2 <= V_) {
    kind = k2, P = a;
  } else if (k1 == H_ && (k2 == S_ || k2 == V_)) {
    kind = k2, h = a;
  } else {
    return false;
  }
  const Extended tc = Tc(), lo = 0.3L * tc, hi = std::fmin(SaturationTop(), tc * (1 - 1.0E-9L));
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  auto f = [&](Extended Tt, Extended& r) {
    TSatEnds e;
    if (!SatEndsAt(Tt, e)) return TSide::Invalid;
    r = kind == H_ ? TwoPhaseValue(U_, Tt, e, 0) + K_ * P * e.vf - y : TwoPhaseValue(kind, Tt, e, 0) - y;
    return std::isfinite(r) ? TSide::Valid : TSide::Invalid;
  };
  bool found = false;
  Extended T = 0;
  Extended rLo = 0, rHi = 0;
  // the saturated liquid's s, u, v (and h at a fixed pressure) rise with T: a value outside the range of
  // the line's ends has no liquid
  const TSide sLo = hi > lo ? f(lo, rLo) : TSide::Invalid, sHi = hi > lo ? f(hi, rHi) : TSide::Invalid;
  if (hi > lo && !(sLo == TSide::Valid && sHi == TSide::Valid && (rLo < 0) == (rHi < 0))) {
    const TScan scan = ScanRoots(f, lo, hi, 60, false);
    if (scan.roots > 1) twin = true;
    if (scan.roots == 1) {
      T = scan.at;
      found = true;
    }
  }
  TSatEnds e;
  found = found && !twin && SatEndsAt(T, e);
  if (found && k1 == H_) P = (h - TwoPhaseValue(U_, T, e, 0)) / (K_ * e.vf);
  found = found && P > e.Pb && std::isfinite(P);
  if (found) {
    CompressedLiquid(T, P);
    found = NoError();
    if (found) {
      StateField(k1) = a;
      StateField(k2) = b;
      if (k1 == H_) MHState.u = MHState.h - K_ * P * MHState.v;
    }
  }
  ErrorNumber = saved;
  return found;
}

// Two solved states that are one state (to the searches' tolerance).
bool SameState(const TMHState& p, const TMHState& q) { return Close(p.T, q.T, 1.0E-7L) && Close(p.P, q.P, 1.0E-6L); }

// True when the solved state reproduces its two inputs (English units) within the tolerance: a gas in the
// set's range, a two-phase state of the saturation, or a compressed liquid as the solvers build it.
bool Reproduces(int k1, int k2, Extended a, Extended b, Extended tolerance) {
  const TMHState s = MHState;
  if (!(s.T > 0) || !(s.P > 0) || !(s.v > 0) || !std::isfinite(s.h) || !std::isfinite(s.s)) return false;
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  bool ok = false;
  if (s.x == -100) {
    // A liquid is the saturated liquid of its temperature, whose s, u and v it keeps at any pressure. A
    // liquid solve from two inputs other than T that stopped on a step of the saturated liquid's properties
    // (at the end of the saturation line) has no liquid of the pair; the estimate is taken within the
    // looser tolerance its own solvers reach. (With T given, the solvers take the saturated liquid of T
    // whatever the other value; h follows the pressure and is not compared.)
    ok = true;
    if (k1 != T_) {
      const Extended loose = std::fmax(tolerance, 1.0E-6L);
      ok = s.T > 0 && s.T <= SaturationTop();
      if (ok) {
        TwoPhaseState(s.T, 0, PressureAtTX(s.T, 0));
        const TMHState liquid = MHState;
        for (const auto& [kind, value] : {std::pair{k1, a}, std::pair{k2, b}}) {
          const Extended have = kind == S_ ? liquid.s : kind == U_ ? liquid.u : kind == V_ ? liquid.v : value;
          ok = ok && Close(have, value, loose);
        }
      }
    }
  } else if (s.x == 100) {
    ok = GasSide(s.T, s.v) == TSide::Valid && Close(GasValue(k1, s.T, s.v), a, tolerance) &&
         Close(GasValue(k2, s.T, s.v), b, tolerance);
  } else if (s.x >= 0 && s.x <= 1) {
    TSatEnds e;
    ok = SatEndsAt(s.T, e) && Close(TwoPhaseValue(k1, s.T, e, s.x), a, tolerance) &&
         Close(TwoPhaseValue(k2, s.T, e, s.x), b, tolerance);
    // the rest of the state is the two-phase state (T, x) too, whichever pair it came from
    const Extended rest = std::fmax(tolerance, 1.0E-9L);
    for (const int kind : {P_, H_, S_, V_}) {
      const Extended have = kind == P_ ? s.P : kind == H_ ? s.h : kind == S_ ? s.s : s.v;
      ok = ok && Close(have, TwoPhaseValue(kind, s.T, e, s.x), rest);
    }
  }
  ok = ok && NoError();
  ErrorNumber = saved;
  MHState = s;
  return ok;
}

void Dispatch(int k1, int k2, Extended a, Extended b) {
  const int pair = 10 * k1 + k2;
  switch (pair) {
    case 12: Zeo ? StateTPBlend(a, b) : StateTP(a, b); break;
    case 13: StateTH(a, b); break;
    case 14: StateTU(a, b); break;
    case 15: StateTS(a, b); break;
    case 16: StateTV(a, b); break;
    case 17: StateTX(a, b); break;
    case 23: Zeo ? StatePHBlend(a, b) : StatePH(a, b); break;
    case 24: StatePU(a, b); break;
    case 25: StatePS(a, b); break;
    case 26: StatePV(a, b); break;
    case 27: StatePX(a, b); break;
    case 34: ErrorNumber = msg::PropertyCorrelationsUnavailableSpecified; break;
    case 35: StateHS(a, b, false); break;
    case 36: StateHV(a, b, false); break;
    case 37: StateHX(a, b, true); break;
    case 45: StateHS(a, b, true); break;
    case 46: StateHV(a, b, true); break;
    case 47: StateUX(a, b, true); break;
    case 56: StateSV(a, b); break;
    case 57: StateSX(a, b, true); break;
    case 67: StateVX(a, b, true); break;
    default: ErrorNumber = msg::PropertyCorrelationsUnavailableSpecified; break;
  }
}

}  // namespace

void MHSecantSolve(Extended& x, MHResidual residual, Extended a, Extended b, Extended relStep) {
  Extended F = residual(a, b, x);
  if (HasError()) return;
  int count = 0;
  Extended d = 0;
  do {
    ++count;
    CheckAbort();
    const Extended x0 = x, F0 = F;
    x = x0 + std::fmax(relStep * x0, relStep);
    const Extended F1 = residual(a, b, x);
    if (HasError()) return;
    const Extended slope = (F1 - F0) / (x - x0);
    if (std::fabs(slope) < 1.0E-10L) {
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
      return;
    }
    d = 2 * F0 / slope;
    for (int halving = 0; halving < 11; ++halving) {
      CheckAbort();
      d /= 2;
      x = x0 - d;
      ErrorNumber = 0;
      F = residual(a, b, x);
      if (std::fabs(F) < std::fabs(F0) && NoError()) break;
      if (AbortRequested) break;
    }
    if (AbortRequested) return;
  } while (std::fabs(d / x) >= relStep && std::fabs(d) >= 1.0E-6L && count <= 50 && NoError());
  if (count > 50) ErrorNumber = msg::ThermodynamicFunctionCallNot;
}

namespace {
// Secant steps on a saturation temperature the coarse solve left within about 1e-5 of the root, down to the
// round-off of the pressure: a saturated end of a given pressure is then at its own temperature.
void PolishSaturationTemperature(Extended& T, MHResidual residual, Extended P) {
  if (HasError() || !(T > 0)) return;
  const std::int32_t saved = ErrorNumber;
  Extended T0 = T, F0 = residual(0, P, T0);
  Extended T1 = T0 * (1 + 1.0E-7L), F1 = residual(0, P, T1);
  for (int k = 0; k < 8 && NoError() && F1 != F0 && std::isfinite(F1); ++k) {
    const Extended T2 = T1 - F1 * (T1 - T0) / (F1 - F0);
    if (!(T2 > 0) || !std::isfinite(T2)) break;
    T0 = T1, F0 = F1, T1 = T2, F1 = residual(0, P, T1);
    if (std::fabs(T1 - T0) <= 1.0E-17L * T1) break;
  }
  if (NoError() && std::isfinite(F1) && std::fabs(F1) <= std::fabs(residual(0, P, T))) T = T1;
  ErrorNumber = saved;
}
}  // namespace

void MHBubbleDewTemperature(Extended P, bool zeotropic, Extended& Tb, Extended& Td) {
  Tb = 0.8L * Tc();
  MHSecantSolve(Tb, ResSatPressure, 0, P, RelStep);
  PolishSaturationTemperature(Tb, ResSatPressure, P);
  Td = Tb;
  if (zeotropic && NoError()) {
    MHSecantSolve(Td, ResDewPressure, 0, P, RelStep);
    PolishSaturationTemperature(Td, ResDewPressure, P);
  }
}

std::int64_t MHSolveCount() { return SolveCounter; }

void MHSolveState(std::int32_t row, bool checkOnly, bool zeotropic, Extended molarMass, Extended pMax,
                  std::int32_t inputCount, std::int32_t outputKind, std::int32_t kind1, std::int32_t kind2,
                  Extended value1, Extended value2) {
  if (inputCount != 2) {
    ErrorNumber = kind1 == 0 ? 28 : 201;
    MessageHelpContext = 129;
    return;
  }
  if (kind1 == kind2) {
    ErrorNumber = msg::IndependentVariablesIdenticalThermodynamic;
    return;
  }
  if (outputKind == kind1 || outputKind == kind2) {
    ErrorNumber = msg::OneIndependentVariablesSame;
    MessageHelpContext = 129;
    return;
  }
  if (kind1 < T_ || kind1 > X_ || kind2 < T_ || kind2 > X_) {
    ErrorNumber = msg::ImproperPropertyIndicatorEncountered;
    MessageHelpContext = 129;
    return;
  }
  if (checkOnly) return;
  if (kind1 > kind2) {
    std::swap(kind1, kind2);
    std::swap(value1, value2);
  }
  if (outputKind >= 9) {
    // Transport mode: T (R) and P (psia) as given.
    for (std::size_t i = 1; i <= 10; ++i) MHStateCache[i] = NoValue;
    MHState.P = value2;
    MHStateCache[6] = MHVaporVolumeOf(value1, value2);
    MHStateCache[8] = value1 >= Tc() ? 9.99E+99L : MHSatPressure(value1);
    MHCacheSet = -99;
    return;
  }
  if (MHCacheSet == MHSetNumber && std::fabs(value1 - MHStateCache[static_cast<std::size_t>(kind1)]) < 1.0E-9L &&
      std::fabs(value2 - MHStateCache[static_cast<std::size_t>(kind2)]) < 1.0E-9L && !(kind1 == T_ && kind2 == P_) &&
      MHStateCache[7] >= 0) {
    return;
  }
  // The pair solvers try paths that end outside the equation's range (an enthalpy of vaporization of 0
  // beyond the saturation line, say) before the searches find the state; what such a path raises is not
  // the caller's: the state found is checked for finite values and for its inputs instead.
  TFloatFaultGuard floatGuard;
  const Extended user1 = value1, user2 = value2;
  ToEnglishUnits(kind1, value1, molarMass);
  ToEnglishUnits(kind2, value2, molarMass);
  if (HasError()) return;
  ++SolveCounter;
  Zeo = zeotropic;
  Row = row;
  MHState = TMHState{};
  StateField(kind1) = value1;
  StateField(kind2) = value2;
  // a state hotter than the set's highest temperature, given or named by the pair, is refused from every
  // pair (above it the fitted ideal-gas heat capacity is not that of a gas)
  if (kind2 != X_ && !(kind1 == H_ && kind2 == U_) &&
      ((kind1 == T_ && value1 > TemperatureTop() * (1 + TopTolerance)) ||
       (kind1 != T_ && AboveTemperatureTop(kind1, kind2, value1, value2)))) {
    RefuseAboveTemperatureTop(kind1, user1, kind2, user2, molarMass, kind1 == T_ ? value1 : 0);
    MHCacheSet = -99;
    return;
  }
  // a temperature and pressure of the dense gas beyond a fitted set's range need no solve to be refused
  if (kind1 == T_ && kind2 == P_ && FittedGasLimit() > 0 && value1 >= Tc() && value2 > FittedGasLimit() * (1 + 1.0E-9L)) {
    RefuseBeyondGasRange(molarMass, value1);
    MHCacheSet = -99;
    return;
  }
  SaturatedTwin = false;
  Dispatch(kind1, kind2, value1, value2);
  if (SaturatedTwin) {
    SaturatedTwin = false;
    ErrorNumber = 0;
    RefuseTwoStates(kind1, value1, kind2, value2, molarMass);
    MHCacheSet = -99;
    return;
  }
  // A solve that ends far outside the equation's range (a non-positive temperature or pressure, or a
  // value that is not a number) has not found a state.
  if (NoError() && !AbortRequested &&
      (!(MHState.T > 0) || !(MHState.P > 0) || !std::isfinite(MHState.h) || !std::isfinite(MHState.s) ||
       !std::isfinite(MHState.v) || !std::isfinite(MHState.T) || !std::isfinite(MHState.P))) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
  }
  // A state that does not give back its inputs (or none) is searched for over the gas, the two-phase
  // states and the compressed liquids the set describes; so is one hotter than the set's highest
  // temperature, where the fitted ideal-gas heat capacity no longer holds and h or u can come back to a
  // cooler state's value.
  bool refusedBeyond = false;
  if (kind2 != X_ && !(kind1 == T_ && kind2 == P_) && !(kind1 == H_ && kind2 == U_) && !AbortRequested &&
      (ErrorNumber <= 0 || ErrorNumber == msg::ThermodynamicFunctionCallNot ||
       ErrorNumber == msg::TemperatureOutRangeAllowable) &&
      !(NoError() && Reproduces(kind1, kind2, value1, value2, 1.0E-11L) &&
        !(kind1 != T_ && MHState.T > TemperatureTop() * (1 + TopTolerance)))) {
    const TMHState solved = MHState;
    const std::int32_t error = ErrorNumber;
    const bool solvedClose = NoError() && Reproduces(kind1, kind2, value1, value2, 1.0E-6L);
    bool beyond = false, twin = false;
    const bool gas = GasSearch(kind1, kind2, value1, value2, beyond, twin);
    const TMHState gasState = MHState;
    ErrorNumber = 0;
    const bool wet = !twin && TwoPhaseSearch(kind1, kind2, value1, value2);
    const TMHState wetState = MHState;
    ErrorNumber = 0;
    bool liquidTwin = false;
    const bool liquid = !twin && LiquidSearch(kind1, kind2, value1, value2, liquidTwin);
    const TMHState liquidState = MHState;
    ErrorNumber = 0;
    if (twin || liquidTwin || (gas && wet && !SameState(gasState, wetState)) ||
        (liquid && gas && !SameState(liquidState, gasState)) || (liquid && wet && !SameState(liquidState, wetState))) {
      MHState = solved;
      RefuseTwoStates(kind1, value1, kind2, value2, molarMass);
      MHCacheSet = -99;
      return;
    }
    if (wet) {
      MHState = wetState;
    } else if (liquid) {
      MHState = liquidState;
    } else if (gas) {
      MHState = gasState;
    } else if (beyond && !solvedClose) {
      MHState = solved;
      ErrorNumber = 0;
      // the temperature of the refused state: given, or where the search found the dense root
      RefuseBeyondGasRange(molarMass, kind1 == T_ ? value1 : solved.T);
      refusedBeyond = true;
    } else if (solvedClose || error > 0) {
      MHState = solved;
      ErrorNumber = error;
    } else {
      MHState = solved;
      ErrorNumber = msg::ThermodynamicFunctionCallNot;
    }
  }
  // A gas at or above Tc from T with h or u: along a hot isotherm h and u fall from their dilute values
  // and rise again in the dense gas, so a second gas state of the set's range may share the pair.
  if (!refusedBeyond && NoError() && !AbortRequested && kind1 == T_ && (kind2 == H_ || kind2 == U_) &&
      MHState.x == 100 && value1 >= Tc()) {
    const TMHState solved = MHState;
    bool beyond = false, twin = false;
    GasSearch(kind1, kind2, value1, value2, beyond, twin);
    MHState = solved;
    ErrorNumber = 0;
    if (twin) {
      RefuseTwoStates(kind1, value1, kind2, value2, molarMass);
      refusedBeyond = true;
    }
  }
  // A compressed liquid from a pair that fixes it is taken as the liquid search gives it (the pair
  // solvers reach it by passes that stop short at high pressures); a gas or two-phase state from such a
  // pair may have a liquid that holds the pair too (above the critical pressure, or where the solver's
  // own liquid test found none): the pair then names two states. Below the critical pressure h, u, s and v
  // rise with T along the isobar through liquid, mixture and gas, so a liquid found there is the only state.
  bool liquidAlone = false;
  if (!refusedBeyond && NoError() && !AbortRequested && (MHState.x == -100 || kind1 != P_ || value1 > Pc())) {
    const TMHState solved = MHState;
    bool liquidTwin = false;
    const bool liquid = LiquidSearch(kind1, kind2, value1, value2, liquidTwin);
    const TMHState liquidState = MHState;
    ErrorNumber = 0;
    if (solved.x == -100) {
      MHState = liquid ? liquidState : solved;
      liquidAlone = liquid && kind1 == P_ && value1 < Pc();
      if (liquidTwin) {
        RefuseTwoStates(kind1, value1, kind2, value2, molarMass);
        refusedBeyond = true;
      }
    } else {
      MHState = solved;
      if (liquidTwin || (liquid && !SameState(liquidState, solved))) {
        RefuseTwoStates(kind1, value1, kind2, value2, molarMass);
        refusedBeyond = true;
      }
    }
  }
  // A compressed liquid from two inputs other than T and P: the gas or a two-phase state may hold the
  // same pair (the liquid's model reaches any pressure); the pair then names two states.
  if (!refusedBeyond && !liquidAlone && NoError() && MHState.x == -100 && kind1 != T_ && kind2 != X_ &&
      !(kind1 == H_ && kind2 == U_) && !AbortRequested) {
    const TMHState liquid = MHState;
    bool beyond = false, twin = false;
    const bool gas = GasSearch(kind1, kind2, value1, value2, beyond, twin);
    const TMHState gasState = MHState;
    ErrorNumber = 0;
    const bool wet = !twin && TwoPhaseSearch(kind1, kind2, value1, value2) &&
                     Reproduces(kind1, kind2, value1, value2, 1.0E-9L);
    const TMHState wetState = MHState;
    // a liquid is one where its pressure lies above its saturation pressure
    ErrorNumber = 0;
    const Extended psat = liquid.T > 0 && liquid.T <= SaturationTop() ? MHSatPressure(liquid.T) : -1;
    const bool liquidHolds =
        NoError() && psat > 0 && liquid.P >= psat * (1 - 1.0E-9L) && liquid.T >= 0.3L * Tc();
    MHState = liquid;
    ErrorNumber = 0;
    if (!liquidHolds && !twin && gas != wet) {
      MHState = gas ? gasState : wetState;
    } else if (gas || wet || twin) {
      RefuseTwoStates(kind1, value1, kind2, value2, molarMass);
      refusedBeyond = true;
    }
  }
  if (refusedBeyond) {
    MHCacheSet = -99;
    return;
  }
  // a solve from a pressure above the critical one of a fitted set with h, u, s or v that finds no state
  // (the saturation and the gas it passes lie beyond the fit) is outside the same range
  // likewise a solve from a temperature at or above Tc whose h, u, s or v lies beyond the value at the limit
  if (FittedGasLimit() > 0 && !AbortRequested &&
      (ErrorNumber == msg::TemperatureOutRangeAllowable || ErrorNumber == msg::ThermodynamicFunctionCallNot) &&
      ((kind1 == P_ && value1 > FittedGasLimit()) ||
       (kind1 == T_ && kind2 >= H_ && kind2 <= V_ && DenseSideOfFittedLimit(kind2, value1, value2)))) {
    ErrorNumber = 0;
    RefuseBeyondGasRange(molarMass, kind1 == T_ ? value1 : Tc());
  }
  if (ErrorNumber == msg::TemperatureOutRangeAllowable) RefuseBeyondSaturationRange(molarMass);
  if (ErrorNumber == msg::ThermodynamicFunctionCallNot && !(kind1 == P_ && kind2 == H_)) {
    auto text = [&](int kind, Extended user) {
      std::string t = FormatNumber(TNumberFormat{StyleAutomatic, 4}, user);
      if (kind != X_) {
        const std::string units = UnitsText(kind);
        if (!units.empty()) t += " " + units;
      }
      return t;
    };
    SetError(msg::ThermodynamicFunctionCallNotConverge, KindLetter(kind1), text(kind1, user1), KindLetter(kind2), text(kind2, user2));
  }
  if (NoError() && !AbortRequested && BeyondGasRange()) RefuseBeyondGasRange(molarMass, MHState.T);
  // no answer lies above the set's highest temperature
  if (NoError() && !AbortRequested && kind2 != X_ && MHState.T > TemperatureTop() * (1 + 1.0E-9L))
    RefuseAboveTemperatureTop(kind1, user1, kind2, user2, molarMass, kind1 == T_ ? value1 : 0);
  // a liquid or gas found at its own bubble or dew pressure to round-off is the saturated end: quality 0 or 1
  if (NoError() && !AbortRequested && kind2 != X_ && !(kind1 == T_ && kind2 == P_) &&
      (MHState.x == -100 || MHState.x == 100) && MHState.T > 0 && MHState.T < Tc() && MHState.T <= SaturationTop()) {
    const std::int32_t saved = ErrorNumber;
    Extended Pb = 0, Pd = 0;
    BubbleDew(MHState.T, Pb, Pd);
    const Extended end = MHState.x < 0 ? Pb : Pd;
    if (NoError() && std::fabs(MHState.P - end) <= SaturatedEndTolerance * end) {
      // a liquid only where it is the saturated liquid in every value (an estimated liquid of (T, h) below
      // the saturated liquid's enthalpy is put at the saturation pressure with the enthalpy given)
      bool same = true;
      if (MHState.x < 0) {
        const TMHState solved = MHState;
        TwoPhaseState(solved.T, 0, Pb);
        same = NoError() && Close(solved.h, MHState.h, 1.0E-9L) && Close(solved.u, MHState.u, 1.0E-9L) &&
               Close(solved.s, MHState.s, 1.0E-9L) && Close(solved.v, MHState.v, 1.0E-9L);
        MHState = solved;
      }
      if (same) MHState.x = MHState.x < 0 ? 0 : 1;
    } else if (NoError() && std::fabs(MHState.P - end) <= 1.0E-6L * end && kind1 != P_) {
      // a pair solver that stops short of the end leaves the pressure that far off: the saturated end that
      // holds the pair is the state
      const TMHState solved = MHState;
      ErrorNumber = 0;
      const Extended xEnd = solved.x < 0 ? 0 : 1;
      bool wet = TwoPhaseSearch(kind1, kind2, value1, value2) && std::fabs(MHState.x - xEnd) <= SaturatedEndTolerance &&
                 SameState(MHState, solved);
      if (wet) {
        TwoPhaseState(MHState.T, xEnd, PressureAtTX(MHState.T, xEnd));
        wet = NoError() && Reproduces(kind1, kind2, value1, value2, 1.0E-10L);
      }
      if (!wet) MHState = solved;
    }
    ErrorNumber = saved;
  }
  if (HasError()) {
    MHCacheSet = -99;
    return;
  }
  Extended T = MHState.T;
  FromEnglishUnits(T_, T, molarMass);
  if (pMax > 0 && MHState.P > pMax) {
    ScratchNumberFormat = TNumberFormat{StyleAutomatic, 4};
    Extended limit = pMax;
    FromEnglishUnits(P_, limit, molarMass);
    MessageParams[1] = "0 to " + FormatNumber(ScratchNumberFormat, limit) + " [" + UnitsText(P_) + "]";
    AddWarning(MessageTextOf(msg::PressureOutRangeAllowable));
  }
  Extended values[8] = {0, T, MHState.P, MHState.h, MHState.u, MHState.s, MHState.v, MHState.x};
  for (int k = 2; k <= 6; ++k) FromEnglishUnits(k, values[k], molarMass);
  for (int k = 1; k <= 7; ++k) MHStateCache[static_cast<std::size_t>(k)] = values[k];
  MHCacheSet = MHSetNumber;
  if (MHState.x == -100 && NoError() && !checkOnly) {
    std::string name = MHFluidName(MHSetNumber);
    if (name.empty() && row > 0 && row < SubstanceTableRows) name = SubstanceTable[row].Name;
    MessageParams[1] = name;
    AddWarning(MessageTextOf(msg::PropertiesSubcooledRegionEstimated));
    ErrorNumber = 0;
  }
}

}  // namespace qor
