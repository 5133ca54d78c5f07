// The steam and water property object: the state solver over every accepted pair of T, P, h, u, s, v
// and x, the state cache, and the state operations.
#include "properties/steam_object.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/saturated_roots.h"
#include "properties/state_pair.h"
#include "properties/steam_nbs.h"

namespace qor {

namespace {

constexpr int T_ = KindTemperature, P_ = KindPressure, H_ = KindEnthalpy, U_ = KindInternalEnergy,
              S_ = KindEntropy, V_ = KindSpecificVolume, X_ = KindQuality;

constexpr Extended CriticalT = 647.134L;          // K: above it a state has no saturation
constexpr Extended SupercriticalP = 22050;         // kPa: from here (P, y) pairs iterate on T directly
constexpr Extended CriticalPkPa = 22064;
constexpr Extended Tolerance = 1E-7L;              // residual of every iteration, internal units
constexpr Extended HighestPressure = 1E6L;         // kPa: the upper end of the formulation's range
constexpr Extended HighestLiquidPressure = HighestPressure;  // kPa: the liquid states (T, h) is checked up to
constexpr Extended HighestTemperature = 2500;      // K: the upper end of the formulation's range
// Relative band around a saturated end, of the difference between the two ends, within which a value
// given with the pressure is that end: the saturation temperature meets the pressure only to its
// rounding, so the single phase beside the end never reaches the end's value exactly.
constexpr Extended SaturatedEndBand = 1E-8L;
// Relative rounding of a saturated end's value as a printout with 17 digits gives it back.
constexpr Extended EndRounding = 1E-13L;

std::int64_t SolveCounter = 0;

// The working state of one solve, in K, kPa, kJ/kg, kJ/(kg K), m3/kg.
struct TSteamWork {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
};

Extended& Field(TSteamWork& w, int kind) {
  switch (kind) {
    case T_: return w.T;
    case P_: return w.P;
    case H_: return w.h;
    case U_: return w.u;
    case S_: return w.s;
    case V_: return w.v;
    default: return w.x;
  }
}

// Saturated-liquid (liquid true) or saturated-vapour value of h, u, s or v.
Extended SatValue(const TSteamSaturation& sat, int kind, bool liquid) {
  switch (kind) {
    case H_: return liquid ? sat.hf : sat.hg;
    case U_: return liquid ? sat.uf : sat.ug;
    case S_: return liquid ? sat.sf : sat.sg;
    default: return liquid ? sat.vf : sat.vg;
  }
}

// A two-phase state at quality w.x and pressure w.P: the values of v, s and h that were not given follow
// the lever rule, and u = h - P v (h = u + P v when u was given).
void TwoPhase(TSteamWork& w, const TSteamSaturation& sat, int givenKind) {
  auto lever = [&w](Extended yf, Extended yg) { return yf + w.x * (yg - yf); };
  if (givenKind != V_) w.v = lever(sat.vf, sat.vg);
  if (givenKind != S_) w.s = lever(sat.sf, sat.sg);
  if (givenKind == U_) {
    w.h = w.u + w.P * w.v;
  } else {
    if (givenKind != H_) w.h = lever(sat.hf, sat.hg);
    w.u = w.h - w.P * w.v;
  }
}

// The single-phase state at (w.T, w.P); x is the side marker.
void EvaluateTP(TSteamWork& w) {
  TSteamStateTP state;
  state.v = w.v;
  SteamStateTP(w.T, w.P, state);
  w.u = state.u;
  w.h = state.h;
  w.s = state.s;
  w.v = state.v;
  w.x = state.marker;
}

// The secant iteration with halving shared by the pressure iteration at fixed T and the temperature
// iteration at fixed P: x0 and x1 = 1.01 x0 start it; each step halves back towards the previous point
// at most 19 times while the residual grows. Stops at |r| < 1E-7 (after at least minSteps steps), after
// the 20th step, or on an error; 20 steps give error 210.
template <typename Residual>
Extended SecantWithHalving(Extended x0, int minSteps, Extended tolerance, Residual residual) {
  Extended x = x0;
  Extended r = residual(x);
  SecantState state;
  state.XPrev = x;
  state.FPrev = r;
  x = 1.01L * x0;
  r = residual(x);
  int count = 0;
  while (NoError()) {
    ++count;
    SecantStep(count, x, r, state);
    r = residual(x);
    for (int halving = 0; halving < 19 && NoError() && std::fabs(r) > std::fabs(state.FPrev); ++halving) {
      x = (x + state.XPrev) / 2;
      r = residual(x);
    }
    if ((std::fabs(r) < tolerance && count >= minSteps) || count > 20) break;
  }
  if (count >= 20) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  return x;
}

// Residual tolerance of an iteration on y. A specific volume counts relative to itself: 1E-7 m3/kg is a
// ten-thousandth of a liquid volume, which would leave the pressure of (T, v) tens of kPa off the
// pressure that gave v.
Extended ToleranceFor(int kind, Extended y) { return kind == V_ ? MinReal(Tolerance, 1E-12L * std::fabs(y)) : Tolerance; }

// Pairs (T, y): pressure iteration at fixed T from P0; y keeps its given value.
void PressureIterationAtT(TSteamWork& w, int kind, Extended y, Extended P0) {
  const Extended T = w.T;
  const int minSteps = kind == V_ ? 4 : 0;
  SecantWithHalving(P0, minSteps, ToleranceFor(kind, y), [&](Extended P) {
    w.T = T;
    w.P = P;
    EvaluateTP(w);
    return y - Field(w, kind);
  });
  Field(w, kind) = y;
}

// Pairs (P, y): temperature iteration at fixed P from T0.
void TemperatureIterationAtP(TSteamWork& w, int kind, Extended y, Extended T0) {
  const Extended P = w.P;
  SecantWithHalving(T0, 0, ToleranceFor(kind, y), [&](Extended T) {
    w.T = T;
    w.P = P;
    EvaluateTP(w);
    return y - Field(w, kind);
  });
  Field(w, kind) = y;
}

// True when the liquid enthalpy along the isotherm T, from Psat up to the highest liquid pressure, falls
// to y or below and is back at or above y at that pressure (h = y then has two liquid roots).
bool TwoLiquidStates(Extended T, Extended Psat, Extended y) {
  const std::int32_t saved = ErrorNumber;
  TSteamStateTP state;
  SteamStateTP(T, HighestLiquidPressure, state);
  bool two = NoError() && state.marker < 0 && state.h >= y;
  if (two) {
    Extended lowest = state.h;
    constexpr int Steps = 60;
    const Extended P0 = MaxReal(Psat, 1), ratio = std::pow(HighestLiquidPressure / P0, 1.0L / Steps);
    Extended P = P0;
    for (int i = 1; i < Steps && NoError(); ++i) {
      P *= ratio;
      SteamStateTP(T, P, state);
      if (NoError() && state.marker < 0) lowest = MinReal(lowest, state.h);
    }
    two = NoError() && lowest <= y;
  }
  ErrorNumber = saved;
  return two;
}

void SolveTP(TSteamWork& w) {
  if (w.P < 0) {
    ErrorNumber = msg::AbsolutePressureSuppliedProperty;
    return;
  }
  EvaluateTP(w);
}

// ---- (T, y) above the ice point -------------------------------------------------------------------
//
// The formulation is explicit in density: at a fixed temperature every density has one pressure and one
// value of h, u, s and v. Along an isotherm h, u and s need not be monotone (the enthalpy of a cold
// liquid rises with pressure and that of a hot one falls; the entropy of water below about 4 C rises with
// pressure up to some megapascals and falls beyond), so a (T, y) pair may name several states. The
// isotherm is therefore sampled over the whole pressure range of the formulation, and the pair is solved
// only when exactly one state has the value: two or more are refused (206), none beyond the highest
// pressure is the range message (140).

constexpr Extended IcePointT = 273.15L;
constexpr Extended HighestSaturationT = 647.1421L;  // K: the saturation routines stop here
// K: the lowest temperature a saturated state from a property and its quality is searched at (over ice)
constexpr Extended LowestSaturationT = 100;
// kPa: the lowest pressure of the sampled isotherms (a density of some 1E-7 g/cm3, well inside the reach
// of the density iteration); below it the gas is ideal to a part in a million
constexpr Extended LowestSampledPressure = 0.01L;

// v, u, h and s of the fluid at (T, rho) (rho in g/cm3) into w; P and x are left alone.
void FluidAtDensity(TSteamWork& w, Extended T, Extended rho) {
  Extended uRT, hRT, sR;
  SteamReducedProperties(T, rho, uRT, hRT, sR);
  w.v = 0.001L / rho;
  w.u = uRT * SteamGasConstant * T;
  w.h = hRT * SteamGasConstant * T;
  w.s = sR * SteamGasConstant;
}

Extended KindAtDensity(Extended T, Extended rho, int kind) {
  TSteamWork w;
  FluidAtDensity(w, T, rho);
  return Field(w, kind);
}

// The density (g/cm3) at (T, P in kPa) on the branch of the start density.
Extended BranchDensity(Extended T, Extended P, Extended start) {
  Extended slope;
  const Extended rho = SteamDensity(T, start, P / 1000, slope);
  return SteamDensity(T, rho, P / 1000, slope);
}

// The side marker of a single-phase state as the (T, P) pair gives it: liquid above the saturation
// pressure below the highest saturation temperature, else vapour.
Extended SideMarker(Extended T, Extended P, Extended Psat) {
  if (T >= HighestSaturationT) return 100;
  return P > Psat ? -100 : 100;
}

// (T, v): the pressure of the density; inside the saturated volumes at T the state is two-phase.
void SolveTVByDensity(TSteamWork& w, Extended v) {
  w.v = v;
  if (!(v > 0) || !std::isfinite(v)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return;
  }
  Extended Psat = 0;
  TSteamSaturation sat;
  if (w.T <= CriticalT) {
    SteamSaturationAtT(w.T, sat);
    if (HasError()) return;
    if (sat.vf <= v && v <= sat.vg) {
      w.P = sat.P;
      w.x = (v - sat.vf) / (sat.vg - sat.vf);
      TwoPhase(w, sat, V_);
      return;
    }
    Psat = sat.P;
  } else if (w.T < HighestSaturationT) {
    Psat = 1000 * SteamSatPressure(w.T);
  }
  InvalidateSteamCaches();
  const Extended rho = 0.001L / v;
  const Extended P = 1000 * SteamPressureAtDensity(w.T, rho);
  if (!(P > 0) || !std::isfinite(P)) {
    ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return;
  }
  FluidAtDensity(w, w.T, rho);
  w.P = P;
  w.v = v;
  w.x = w.T <= CriticalT ? (v < sat.vf ? -100 : 100) : SideMarker(w.T, P, Psat);
}

// One sampled point of an isotherm: pressure (kPa), density (g/cm3) and the value of the kind solved for.
struct TIsothermPoint {
  Extended P = 0, rho = 0, y = 0;
};

// A stretch of one phase along the isotherm, sampled at pressures rising geometrically from its first
// to its last point; each density starts from the one before.
struct TIsothermBranch {
  std::vector<TIsothermPoint> points;
  Extended marker = 100;
};

TIsothermBranch SampleBranch(Extended T, int kind, Extended P0, Extended rho0, Extended P1, int count, Extended marker) {
  TIsothermBranch branch;
  branch.marker = marker;
  const Extended ratio = std::pow(P1 / P0, 1.0L / count);
  Extended rho = rho0;
  for (int i = 0; i <= count; ++i) {
    const Extended P = i == count ? P1 : P0 * std::pow(ratio, static_cast<Extended>(i));
    rho = BranchDensity(T, P, rho);
    branch.points.push_back({P, rho, KindAtDensity(T, rho, kind)});
  }
  return branch;
}

// A bracket of one state on a branch: the two sampled points around it.
struct TStateBracket {
  TIsothermPoint a, b;
  Extended marker = 100;
};

// The extreme value of y between two sampled points around a sampled extremum (golden section on ln P).
Extended RefinedExtremum(Extended T, int kind, const TIsothermPoint& left, const TIsothermPoint& middle,
                         const TIsothermPoint& right, bool maximum) {
  constexpr Extended Golden = 0.6180339887498948482L;
  Extended lo = std::log(left.P), hi = std::log(right.P);
  auto value = [&](Extended lnP) {
    const Extended y = KindAtDensity(T, BranchDensity(T, std::exp(lnP), middle.rho), kind);
    return maximum ? y : -y;
  };
  Extended c = hi - Golden * (hi - lo), d = lo + Golden * (hi - lo);
  Extended fc = value(c), fd = value(d);
  for (int k = 0; k < 60 && hi - lo > 1E-12L; ++k) {
    if (fc > fd) {
      hi = d;
      d = c;
      fd = fc;
      c = hi - Golden * (hi - lo);
      fc = value(c);
    } else {
      lo = c;
      c = d;
      fc = fd;
      d = lo + Golden * (hi - lo);
      fd = value(d);
    }
  }
  const Extended best = MaxReal(MaxReal(fc, fd), maximum ? middle.y : -middle.y);
  return maximum ? best : -best;
}

// Counts the states of y on a branch and keeps the bracket of the last one found. The first point of a
// branch that starts on the saturation line is the saturated state, counted with the two-phase states.
int CountBranchStates(Extended T, int kind, Extended y, const TIsothermBranch& branch, TStateBracket& bracket) {
  const auto& p = branch.points;
  int states = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const Extended f0 = p[i].y - y, f1 = p[i + 1].y - y;
    if ((f0 < 0 && f1 > 0) || (f0 > 0 && f1 < 0) || (f1 == 0 && i + 2 < p.size())) {
      ++states;
      bracket = {p[i], p[i + 1], branch.marker};
    }
    // between samples that stay on one side an extremum of the isotherm may still reach y twice
    if (i >= 1) {
      const Extended rise0 = p[i].y - p[i - 1].y, rise1 = p[i + 1].y - p[i].y;
      const bool maximum = rise0 > 0 && rise1 < 0, minimum = rise0 < 0 && rise1 > 0;
      if ((maximum && p[i].y < y) || (minimum && p[i].y > y)) {
        const Extended extreme = RefinedExtremum(T, kind, p[i - 1], p[i], p[i + 1], maximum);
        if ((maximum && extreme > y) || (minimum && extreme < y)) states += 2;
      }
    }
  }
  return states;
}

// The state inside a bracket: regula falsi (Illinois) on the pressure, densities on the bracket's branch.
void SolveInBracket(TSteamWork& w, int kind, Extended y, const TStateBracket& bracket, Extended Psat) {
  const Extended T = w.T;
  Extended a = bracket.a.P, fa = bracket.a.y - y, b = bracket.b.P, fb = bracket.b.y - y;
  Extended rho = bracket.b.rho, P = b, f = fb;
  if (fb == 0) {
    rho = bracket.b.rho;
  } else {
    const Extended scale = std::fabs(y) + 1;
    for (int k = 0; k < 200; ++k) {
      P = (a * fb - b * fa) / (fb - fa);
      if (!(P > MinReal(a, b) && P < MaxReal(a, b))) P = (a + b) / 2;
      rho = BranchDensity(T, P, rho);
      f = KindAtDensity(T, rho, kind) - y;
      if (std::fabs(f) <= 1E-13L * scale || std::fabs(b - a) <= 1E-15L * P) break;
      if ((f < 0) == (fb < 0)) {
        fa /= 2;
      } else {
        a = b;
        fa = fb;
      }
      b = P;
      fb = f;
    }
  }
  FluidAtDensity(w, T, rho);
  w.P = P;
  w.x = bracket.marker < 0 ? -100 : SideMarker(T, P, Psat);
  Field(w, kind) = y;
}

// (T, y) for y = h, u or s at or above the ice point.
void SolveTYByIsotherm(TSteamWork& w, int kind, Extended y) {
  const Extended T = w.T;
  InvalidateSteamCaches();
  std::vector<TIsothermBranch> branches;
  bool twoPhase = false;
  Extended Psat = 0;
  TSteamSaturation sat;
  // the sampled stretch ends at its lowest pressure; below it the fluid is a nearly ideal gas whose
  // value runs on monotonically
  Extended lowest = 0;
  if (T <= CriticalT) {
    SteamSaturationAtT(T, sat);
    if (HasError()) return;
    Psat = sat.P;
    const Extended yf = SatValue(sat, kind, true), yg = SatValue(sat, kind, false);
    twoPhase = yf <= y && y <= yg;
    lowest = LowestSampledPressure;
    TIsothermBranch vapour = SampleBranch(T, kind, lowest, lowest / (1000 * SteamGasConstant * T), Psat, 50, 100);
    vapour.points.back() = {Psat, 0.001L / sat.vg, yg};
    branches.push_back(std::move(vapour));
    TIsothermBranch liquid = SampleBranch(T, kind, Psat, 0.001L / sat.vf, HighestPressure, 80, -100);
    liquid.points.front() = {Psat, 0.001L / sat.vf, yf};
    // A saturated end's value given to its rounding is that end: the branches start from it exactly, so
    // that the rounding between the line's values and the sampled ones counts no second state beside it.
    if (std::fabs(y - yf) <= EndRounding * MaxReal(std::fabs(yf), 1)) {
      liquid.points.front().y = y;
      twoPhase = true;
    } else if (std::fabs(y - yg) <= EndRounding * MaxReal(std::fabs(yg), 1)) {
      branches.front().points.back().y = y;
      twoPhase = true;
    }
    branches.push_back(std::move(liquid));
  } else {
    if (T < HighestSaturationT) Psat = 1000 * SteamSatPressure(T);
    lowest = LowestSampledPressure;
    branches.push_back(SampleBranch(T, kind, lowest, lowest / (1000 * SteamGasConstant * T), HighestPressure, 120, 100));
  }
  InvalidateSteamCaches();
  int states = twoPhase ? 1 : 0;
  TStateBracket bracket;
  for (const TIsothermBranch& branch : branches) states += CountBranchStates(T, kind, y, branch, bracket);
  // below the lowest sampled pressure: the value of the dilute gas, from h and u at vanishing density
  // (finite) or s (without bound)
  const TIsothermPoint& low = branches.front().points.front();
  const TIsothermPoint& next = branches.front().points[1];
  bool dilute = false;
  if (kind == S_) {
    dilute = y > low.y && next.y < low.y;
  } else {
    const Extended limit = KindAtDensity(T, 1E-12L, kind);
    dilute = (y > low.y && y < limit) || (y < low.y && y > limit);
  }
  if (dilute) ++states;
  if (states > 1) {
    ErrorNumber = msg::StateNotDeterminedCompressed;
    return;
  }
  if (states == 0 && T <= CriticalT) {
    // a saturated end's value given to its rounding (a printout of it) lies a rounding outside the line's
    // values, where no single phase reaches it: that end
    const Extended yf = SatValue(sat, kind, true), yg = SatValue(sat, kind, false);
    const bool liquidEnd = std::fabs(y - yf) <= EndRounding * MaxReal(std::fabs(yf), 1);
    if (liquidEnd || std::fabs(y - yg) <= EndRounding * MaxReal(std::fabs(yg), 1)) {
      w.P = sat.P;
      w.x = liquidEnd ? 0 : 1;
      TwoPhase(w, sat, X_);
      Field(w, kind) = y;
      return;
    }
  }
  if (states == 0) {
    // none in the range: beyond the highest pressure when the isotherm runs towards y there
    const auto& top = branches.back().points;
    const Extended fTop = top.back().y - y, slope = top.back().y - top[top.size() - 2].y;
    ErrorNumber = (fTop > 0 && slope < 0) || (fTop < 0 && slope > 0) ? msg::PressureOutRangeAllowable
                                                                       : msg::ThermodynamicFunctionCallNot;
    return;
  }
  if (twoPhase) {
    w.P = sat.P;
    const Extended yf = SatValue(sat, kind, true), yg = SatValue(sat, kind, false);
    w.x = std::clamp((y - yf) / (yg - yf), Extended(0), Extended(1));
    TwoPhase(w, sat, kind);
    return;
  }
  if (dilute) {
    PressureIterationAtT(w, kind, y, lowest);
    return;
  }
  SolveInBracket(w, kind, y, bracket, Psat);
}

// (T, y) for y = h, u, s, v: two-phase inside the saturation values at T, else a pressure iteration.
void SolveTY(TSteamWork& w, int kind, Extended y) {
  Field(w, kind) = y;
  if (w.T >= IcePointT) {
    if (kind == V_) {
      SolveTVByDensity(w, y);
    } else {
      SolveTYByIsotherm(w, kind, y);
    }
    return;
  }
  if (w.T > CriticalT) {
    PressureIterationAtT(w, kind, y, 500);
    return;
  }
  TSteamSaturation sat;
  SteamSaturationAtT(w.T, sat);
  if (HasError()) return;
  const Extended yf = SatValue(sat, kind, true), yg = SatValue(sat, kind, false);
  if (yf <= y && y <= yg) {
    // The enthalpy of a compressed liquid rises with pressure at the lower temperatures: an h above hf is
    // then also a liquid state below the highest pressure of the formulation. The pair names two states.
    if (kind == H_ && y > yf && w.T >= 273.15L) {
      TSteamStateTP top;
      const std::int32_t saved = ErrorNumber;
      SteamStateTP(w.T, HighestLiquidPressure, top);
      if (NoError() && top.marker < 0 && top.h >= y) {
        ErrorNumber = msg::StateNotDeterminedCompressed;
        return;
      }
      ErrorNumber = saved;
    }
    w.P = sat.P;
    w.x = (y - yf) / (yg - yf);
    TwoPhase(w, sat, kind);
    return;
  }
  if (y < yf && kind == H_) {
    // Below hf no pressure iteration is made; but where the liquid's enthalpy dips below y and is back
    // above it by the highest pressure, two liquid states have this T and h: say so.
    ErrorNumber = TwoLiquidStates(w.T, sat.P, y) ? msg::StateNotDeterminedCompressed : msg::ThermodynamicFunctionCallNot;
    return;
  }
  PressureIterationAtT(w, kind, y, y < yf ? 5 * sat.P : 0.9L * sat.P);
}

void SolveTX(TSteamWork& w, std::uint8_t iceFlag) {
  if (w.T > 647.134001L) {
    ErrorNumber = msg::TemperaturePressureAboveCritical;
    return;
  }
  if (w.x < 0 || w.x > 1) {
    ErrorNumber = msg::QualityBetween;
    return;
  }
  // at the melting point the object decides the side: ice for Ice, liquid water for the others
  const bool atMelting = std::fabs(w.T - 273.15L) < 1E-6L;
  const Extended T = atMelting ? (iceFlag != 0 ? 273.149999L : 273.150001L) : w.T;
  TSteamSaturation sat;
  SteamSaturationAtT(T, sat);
  if (HasError()) return;
  w.P = sat.P;
  TwoPhase(w, sat, X_);
  w.T = atMelting ? 273.15L : T;
}

// (P, y) for y = h, u, s, v: two-phase inside the saturation values at Tsat(P), else a temperature
// iteration; from 22050 kPa on always the temperature iteration.
void SolvePY(TSteamWork& w, int kind, Extended y) {
  Field(w, kind) = y;
  if (w.P >= SupercriticalP) {
    TemperatureIterationAtP(w, kind, y, 400);
    return;
  }
  const Extended Tsat = SteamSatTemperature(w.P);
  if (HasError()) return;
  TSteamSaturation sat;
  SteamSaturationAtT(Tsat, sat);
  if (HasError()) return;
  const Extended yf = SatValue(sat, kind, true), yg = SatValue(sat, kind, false);
  // (a volume is no such value: the liquid's changes by less than that band over kilopascals)
  const Extended band = kind == V_ ? 0 : SaturatedEndBand * std::fabs(yg - yf);
  if ((yf <= y && y <= yg) || std::fabs(y - yf) <= band || std::fabs(y - yg) <= band) {
    w.T = Tsat;
    w.x = yg == yf ? 0 : std::clamp((y - yf) / (yg - yf), Extended(0), Extended(1));
    TwoPhase(w, sat, kind);
    return;
  }
  TemperatureIterationAtP(w, kind, y, y < yf ? 0.95L * Tsat : 1.1L * Tsat);
  if (ErrorNumber == msg::ThermodynamicFunctionCallNot && kind == V_) {
    // a saturated volume given to its rounding, where the temperature iteration finds no single phase
    const bool liquidEnd = std::fabs(y - yf) <= EndRounding * yf;
    if (liquidEnd || std::fabs(y - yg) <= EndRounding * yg) {
      ErrorNumber = 0;
      w = TSteamWork{};
      w.P = sat.P;
      w.T = Tsat;
      w.x = liquidEnd ? 0 : 1;
      TwoPhase(w, sat, X_);
      w.v = y;
    }
  }
}

void SolvePX(TSteamWork& w) {
  if (w.P > CriticalPkPa) {
    ErrorNumber = msg::TemperaturePressureAboveCritical;
    return;
  }
  if (w.x < 0 || w.x > 1) {
    ErrorNumber = msg::QualityBetween;
    return;
  }
  const Extended T = SteamSatTemperature(w.P);
  if (HasError()) return;
  TSteamSaturation sat;
  SteamSaturationAtT(T, sat);
  if (HasError()) return;
  w.T = T;
  TwoPhase(w, sat, X_);
}

// Pairs without T, P or x: a pressure iteration from 100 and 105 kPa around the (P, innerKind) routine,
// on the residual of the other given value. More than 20 steps or any error give 210.
void PressureIterationForPair(TSteamWork& w, int innerKind, Extended innerValue, int otherKind,
                              Extended otherValue) {
  auto residual = [&](Extended P) {
    w = TSteamWork{};
    w.P = P;
    SolvePY(w, innerKind, innerValue);
    return otherValue - Field(w, otherKind);
  };
  Extended P = 100;
  Extended r = residual(P);
  SecantState state;
  state.XPrev = P;
  state.FPrev = r;
  P = 105;
  r = residual(P);
  int count = 0;
  while (NoError()) {
    ++count;
    SecantStep(count, P, r, state);
    if (P < 0.001L) P = 0.001L;
    r = residual(P);
    for (int halving = 0; halving < 19 && NoError() && std::fabs(r) > std::fabs(state.FPrev); ++halving) {
      P = (P + state.XPrev) / 2;
      r = residual(P);
    }
    if (std::fabs(r) < Tolerance || count > 20) break;
  }
  if (count > 20 || HasError()) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  Field(w, otherKind) = otherValue;
}

// Residual of the saturation-line iteration at T: y minus its lever-rule value at quality x; the
// saturation found is left in sat and the two-phase state in w.
Extended SatLineResidual(TSteamWork& w, int kind, Extended y, Extended x, Extended T, TSteamSaturation& sat) {
  w.T = T;
  w.x = x;
  SteamSaturationAtT(T, sat);
  w.P = sat.P;
  TwoPhase(w, sat, X_);
  return y - Field(w, kind);
}

// Start temperature of the (v, x) iteration from the ideal-gas vapour: vg = v/x = R T / Ps(T).
Extended VXStartEstimate(Extended v, Extended x) {
  if (!(x > 0)) return 350;
  auto residual = [v, x](Extended T) { return 1 - (v / x) * SteamSatPressure(T) / (4.615198875621139388E-4L * T); };
  Extended T = 350;
  Extended r = residual(T);
  SecantState state;
  state.XPrev = T;
  state.FPrev = r;
  T = 355;
  r = residual(T);
  for (int n = 1; n <= 16 && std::fabs(r) >= 1E-4L; ++n) {
    SecantStep(n, T, r, state);
    if (T < 273.15L) T = 273.15L + 0.1L * n;
    if (T > CriticalT) T = CriticalT - 0.1L * n;
    r = residual(T);
  }
  return T;
}

// The secant iteration on T along the saturation line for (y, x): true when it converged below the
// critical temperature, with T its answer.
bool SecantAlongLine(TSteamWork& w, int kind, Extended y, Extended x, std::uint8_t iceFlag, Extended& T) {
  TSteamSaturation sat;
  SecantState state;
  Extended r;
  int maxHalvings = 19;
  if (kind == S_) {
    // a failed saturation evaluation ends the pair with its own error
    auto evaluate = [&](Extended t) {
      ErrorNumber = 0;
      return SatLineResidual(w, kind, y, x, t, sat);
    };
    T = 500;
    r = evaluate(T);
    if (HasError()) {
      return false;
    }
    state.XPrev = T;
    state.FPrev = r;
    T = 505;
    r = evaluate(T);
    if (NoError() && std::fabs(r) > std::fabs(state.FPrev)) {
      T = 495;
      r = evaluate(T);
    }
    if (HasError()) {
      return false;
    }
    int count = 0;
    for (;;) {
      ++count;
      SecantStep(count, T, r, state);
      if (T > CriticalT) T = CriticalT;
      r = evaluate(T);
      for (int halving = 0; halving < maxHalvings && NoError() && std::fabs(r) > std::fabs(state.FPrev);
           ++halving) {
        T = (T + state.XPrev) / 2;
        r = evaluate(T);
      }
      if (HasError()) {
        return false;
      }
      if (std::fabs(r) < Tolerance || count > 20) break;
    }
    ErrorNumber = (count < 20 && T < CriticalT) ? 0 : 210;
  } else {
    Extended T0 = 500, T1 = 505;
    if (kind == V_) {
      maxHalvings = 9;
      T0 = iceFlag != 0 ? 250 : VXStartEstimate(y, x);
      T1 = 1.01L * T0;
      if (T1 > CriticalT) T1 = 647.133L;
    }
    T = T0;
    r = SatLineResidual(w, kind, y, x, T, sat);
    state.XPrev = T;
    state.FPrev = r;
    T = T1;
    r = SatLineResidual(w, kind, y, x, T, sat);
    int count = 0;
    while (NoError()) {
      ++count;
      const Extended previous = T;
      SecantStep(count, T, r, state);
      if (kind == H_) {
        if (T < 100) T = previous / 2;
        if (T > CriticalT) T = previous + (CriticalT - previous) / (count + 1);
      } else if (kind == U_) {
        if (T > CriticalT) T = CriticalT;
      } else if (T > CriticalT) {
        T = CriticalT - 0.001L / count;
      }
      r = SatLineResidual(w, kind, y, x, T, sat);
      for (int halving = 0; halving < maxHalvings && NoError() && std::fabs(r) > std::fabs(state.FPrev);
           ++halving) {
        T = (T + state.XPrev) / 2;
        r = SatLineResidual(w, kind, y, x, T, sat);
      }
      if (std::fabs(r) < Tolerance || count > 20) break;
    }
    const bool inRange = kind == H_ ? T < CriticalT : T <= CriticalT;
    ErrorNumber = (ErrorNumber == 0 && count < 20 && inRange) ? 0 : 210;
  }
  return NoError();
}

// (y, x) for y = h, u, s, v: secant iteration on T along the saturation line.
void SolveYX(TSteamWork& w, int kind, Extended y, Extended x, std::uint8_t iceFlag) {
  if (x < 0 || x > 1) {
    ErrorNumber = msg::QualityBetween;
    return;
  }
  Extended T = 0;
  const bool localOk = SecantAlongLine(w, kind, y, x, iceFlag, T);
  TSteamSaturation sat;
  // The secant's answer counts where it lies on the saturation line and meets the value; else the line is
  // searched for every temperature with the value: one is the state, two or more name two states.
  auto onLine = [&](Extended t, Extended& residual) {
    ErrorNumber = 0;
    residual = SatLineResidual(w, kind, y, x, t, sat);
    const bool ok = NoError();
    ErrorNumber = 0;
    return ok;
  };
  const Extended tolerance = kind == V_ ? 1E-7L * std::fabs(y) : 1E-6L * (1 + std::fabs(y));
  // Water's line from its triple point is searched first; the sublimation line below it only where that
  // has no state with the value (the ice object's line is one)
  const Extended low = iceFlag != 0 ? LowestSaturationT : IcePointT;
  SaturatedChoice choice = ChooseSaturatedTemperature(localOk && T >= low, T, onLine, low, CriticalT, tolerance);
  if (choice.roots == 0 && iceFlag == 0)
    choice = ChooseSaturatedTemperature(localOk, T, onLine, LowestSaturationT, IcePointT, tolerance);
  if (choice.roots != 1) {
    ErrorNumber = choice.roots >= 2 ? msg::StateNotDeterminedCompressed : 210;
    return;
  }
  T = choice.T;
  SatLineResidual(w, kind, y, x, T, sat);
  if (HasError()) return;
  w.T = T;
  w.x = x;
  Field(w, kind) = y;
  TwoPhase(w, sat, kind);
}

// (y, v) for y = h, u or s: at the given density y rises with temperature, so the single-phase state is the
// temperature where y(T, rho) meets y, found by bisection between the ice point and the highest
// temperature. True when that gives the state (or its refusal beyond the highest pressure); false when
// it does not (no such temperature, or one inside the saturation dome), leaving w to the pair's
// iteration.
bool SolveYVByDensity(TSteamWork& w, int kind, Extended y, Extended v) {
  if (!(v > 0) || !std::isfinite(v) || !std::isfinite(y)) return false;
  const Extended rho = 0.001L / v;
  InvalidateSteamCaches();
  Extended lo = IcePointT, hi = HighestTemperature;
  Extended fLo = KindAtDensity(lo, rho, kind) - y, fHi = KindAtDensity(hi, rho, kind) - y;
  if (!(fLo < 0 && fHi > 0)) return false;
  for (int k = 0; k < 200 && hi - lo > 1E-13L * hi; ++k) {
    const Extended middle = (lo + hi) / 2;
    const Extended f = KindAtDensity(middle, rho, kind) - y;
    if (f < 0) {
      lo = middle;
    } else {
      hi = middle;
    }
  }
  const Extended T = (lo + hi) / 2;
  Extended Psat = 0;
  if (T <= CriticalT) {
    TSteamSaturation sat;
    const std::int32_t saved = ErrorNumber;
    SteamSaturationAtT(T, sat);
    if (HasError()) {
      ErrorNumber = saved;
      return false;
    }
    if (sat.vf <= v && v <= sat.vg) return false;  // a two-phase state: the iteration finds it
    Psat = sat.P;
  } else if (T < HighestSaturationT) {
    Psat = 1000 * SteamSatPressure(T);
  }
  InvalidateSteamCaches();
  const Extended P = 1000 * SteamPressureAtDensity(T, rho);
  if (!(P > 0) || !std::isfinite(P)) return false;
  if (P > HighestPressure * (1 + 1E-9L)) {
    ErrorNumber = msg::PressureOutRangeAllowable;
    return true;
  }
  w.T = T;
  FluidAtDensity(w, T, rho);
  w.P = P;
  w.v = v;
  Field(w, kind) = y;
  w.x = SideMarker(T, P, Psat);
  return true;
}

// (u, s) where the pressure iteration wanders (a cold compressed liquid, whose s hardly changes with the
// pressure at a fixed u): along the isentrope u rises steadily with the pressure (du = -P dv), so the
// pressure is bisected in ln P between the lowest and the highest pressure. False (w and the error of the
// pressure iteration untouched) when u lies outside the isentrope's range or a (P, s) state on the way fails.
bool IsentropeBisection(TSteamWork& w, Extended u, Extended s) {
  const std::int32_t failed = ErrorNumber;
  const auto refuse = [&] {
    ErrorNumber = failed;
    return false;
  };
  TSteamWork at;
  auto g = [&](Extended P, Extended& r) {
    at = TSteamWork{};
    at.P = P;
    ErrorNumber = 0;
    SolvePY(at, S_, s);
    const bool ok = NoError() && std::isfinite(at.u);
    ErrorNumber = 0;
    r = at.u - u;
    return ok;
  };
  Extended lo = 1, hi = HighestPressure, r = 0;
  if (!g(lo, r) || !(r < 0) || !g(hi, r) || !(r > 0)) return refuse();
  for (int k = 0; k < 200 && hi / lo - 1 > 1E-16L; ++k) {
    const Extended middle = std::sqrt(lo * hi);
    if (middle <= lo || middle >= hi || !g(middle, r)) break;
    if (r < 0) lo = middle;
    else hi = middle;
  }
  if (!g(std::sqrt(lo * hi), r)) return refuse();
  w = at;
  w.u = u;
  return true;
}

// (h, s) or (u, s) of a single-phase state: in a liquid s hardly changes with the pressure at a fixed h or
// u, so the pressure iteration meets both values to its tolerance with the pressure well off. Newton steps
// in T and the density on both values (slopes by central differences) put the state where the
// formulation gives them to the rounding; the state keeps its side of the saturation line and its range.
void PolishSinglePhasePair(TSteamWork& w, int kind, Extended y, Extended s) {
  if (HasError() || std::fabs(w.x) != 100 || !(w.T > 0 && w.v > 0)) return;
  InvalidateSteamCaches();
  const Extended scaleY = std::max<Extended>(std::fabs(y), 100), scaleS = std::max<Extended>(std::fabs(s), 1);
  auto residuals = [&](Extended T, Extended rho, Extended& fy, Extended& fs) {
    TSteamWork at;
    FluidAtDensity(at, T, rho);
    fy = (Field(at, kind) - y) / scaleY;
    fs = (at.s - s) / scaleS;
    return std::isfinite(fy) && std::isfinite(fs);
  };
  Extended T = w.T, rho = 0.001L / w.v, fy = 0, fs = 0;
  if (!residuals(T, rho, fy, fs)) return;
  Extended misfit = std::max(std::fabs(fy), std::fabs(fs));
  bool moved = false;
  for (int step = 0; step < 10 && misfit > 1E-18L; ++step) {
    const Extended hT = 1E-6L * T, hRho = 1E-6L * rho;
    Extended y1, s1, y2, s2, y3, s3, y4, s4;
    if (!residuals(T + hT, rho, y1, s1) || !residuals(T - hT, rho, y2, s2) || !residuals(T, rho + hRho, y3, s3) ||
        !residuals(T, rho - hRho, y4, s4))
      break;
    const Extended a11 = (y1 - y2) / (2 * hT), a21 = (s1 - s2) / (2 * hT);
    const Extended a12 = (y3 - y4) / (2 * hRho), a22 = (s3 - s4) / (2 * hRho);
    const Extended det = a11 * a22 - a12 * a21;
    if (!(det != 0) || !std::isfinite(det)) break;
    const Extended dT = (-fy * a22 + a12 * fs) / det, dRho = (-a11 * fs + a21 * fy) / det;
    // small corrections only: the iteration leaves the state within its tolerance of the answer
    if (!(std::fabs(dT) <= 1E-3L * T && std::fabs(dRho) <= 1E-2L * rho)) break;
    Extended nextY = 0, nextS = 0;
    if (!residuals(T + dT, rho + dRho, nextY, nextS)) break;
    const Extended next = std::max(std::fabs(nextY), std::fabs(nextS));
    if (!(next < misfit)) break;
    T += dT, rho += dRho, fy = nextY, fs = nextS, misfit = next;
    moved = true;
  }
  if (!moved) return;
  InvalidateSteamCaches();
  const Extended P = 1000 * SteamPressureAtDensity(T, rho);
  if (!(P > 0) || !std::isfinite(P) || P > HighestPressure || T > HighestTemperature) return;
  Extended Psat = 0;
  if (T < HighestSaturationT) Psat = 1000 * SteamSatPressure(T);
  if (HasError() || SideMarker(T, P, Psat) != w.x) {
    ErrorNumber = 0;
    return;
  }
  w.T = T;
  FluidAtDensity(w, T, rho);
  w.P = P;
  Field(w, kind) = y;
  w.s = s;
}

// ---- pairs without T, P or x next to the saturation line ----
//
// The iterations on the pressure meet both values to their tolerance only: next to the saturation line a
// mixture a billionth into the dome and a liquid a little above the saturation pressure meet them both,
// and the single phase the iteration stops on can lie far off (at a fixed u the entropy of a cold liquid
// hardly changes with the pressure). The state is settled where the formulation gives both values to
// the rounding: the mixture of the line with both values, or the single phase beside it.

// The size a difference of a value of this kind is measured against: the volume itself, an entropy of at
// least 1, an energy of at least 100.
Extended PairScale(int kind, Extended y) {
  return kind == V_ ? std::fabs(y) : kind == S_ ? MaxReal(std::fabs(y), 1) : MaxReal(std::fabs(y), 100);
}

// The saturated states at T, the error state left as it was; false where T has none.
bool SaturationKeepingError(Extended T, TSteamSaturation& sat) {
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  SteamSaturationAtT(T, sat);
  const bool ok = NoError();
  ErrorNumber = saved;
  return ok;
}

// The mixture at T whose value of `primary` is yp (the quality from the lever rule, u = h - P v as the
// (T, x) pair gives it); false where T has no saturation or the ends do not differ.
bool LineMixtureAt(Extended T, int primary, Extended yp, TSteamWork& mix, TSteamSaturation& sat) {
  if (!SaturationKeepingError(T, sat)) return false;
  TSteamWork liquid, vapour;
  liquid.P = vapour.P = sat.P;
  liquid.x = 0;
  vapour.x = 1;
  TwoPhase(liquid, sat, X_);
  TwoPhase(vapour, sat, X_);
  const Extended yf = Field(liquid, primary), yg = Field(vapour, primary);
  if (!(yg != yf) || !std::isfinite(yg - yf)) return false;
  mix = TSteamWork{};
  mix.T = T;
  mix.P = sat.P;
  mix.x = (yp - yf) / (yg - yf);
  TwoPhase(mix, sat, X_);
  return std::isfinite(mix.x);
}

// The rank of a kind as the one that gives the quality along the line: the volume, then s, h and u.
int LineRank(int kind) { return kind == V_ ? 0 : kind == S_ ? 1 : kind == H_ ? 2 : 3; }

// Every mixture of the water line with both values: the number found (0, 1, or 2 for two or more) and
// the first in `line` with its misfit; Tstart (0 for none) is the temperature the iteration ended at.
int MixturesWithPair(int kind1, Extended y1, int kind2, Extended y2, Extended Tstart, TSteamWork& line,
                     Extended& misfit) {
  int primary = kind1, secondary = kind2;
  Extended yp = y1, ys = y2;
  if (LineRank(kind2) < LineRank(kind1)) {
    std::swap(primary, secondary);
    std::swap(yp, ys);
  }
  const Extended scale = PairScale(secondary, ys);
  const SaturatedResidual residual = [&](Extended T, Extended& r) {
    TSteamWork mix;
    TSteamSaturation sat;
    if (!LineMixtureAt(T, primary, yp, mix, sat)) return false;
    r = (Field(mix, secondary) - ys) / scale;
    return std::isfinite(r);
  };
  const Extended top = CriticalT * (1 - 1E-9L);
  std::vector<Extended> roots = SaturatedLineRoots(residual, IcePointT, top, 1E-9L);
  if (Tstart > IcePointT && Tstart < top) {
    // Next to a saturated end the mixtures with one value may reach the other only in a narrow bend of
    // the line (the entropy and enthalpy of a mixture and of the liquid beside it both change as T ds),
    // which the samples of the whole line step over: the line is searched outwards from the iteration's
    // temperature on both sides.
    Extended r0 = 0;
    if (residual(Tstart, r0)) {
      for (const int side : {-1, 1}) {
        Extended previous = Tstart, rPrevious = r0;
        for (Extended step = 1E-9L * Tstart; step <= 0.05L * Tstart; step *= 2) {
          const Extended t = Tstart + side * step;
          Extended r = 0;
          if (t <= IcePointT || t >= top || !residual(t, r)) break;
          if ((r > 0) != (rPrevious > 0) || r == 0) {
            Extended rRoot = 0;
            const Extended root = side < 0 ? NarrowSignChange(residual, t, r, previous, rPrevious, rRoot)
                                           : NarrowSignChange(residual, previous, rPrevious, t, r, rRoot);
            roots.push_back(root);
            break;
          }
          previous = t, rPrevious = r;
        }
      }
    }
  }
  std::sort(roots.begin(), roots.end());
  int found = 0;
  Extended last = -1;
  for (const Extended T : roots) {
    if (last > 0 && std::fabs(T - last) <= 1E-9L * T) continue;  // the same root found twice
    last = T;
    TSteamWork mix;
    TSteamSaturation sat;
    Extended r = 0;
    // a mixture meets the second value to the rounding, with its quality inside the line's ends
    if (!residual(T, r) || !(std::fabs(r) <= 1E-12L) || !LineMixtureAt(T, primary, yp, mix, sat)) continue;
    if (!(mix.x >= -1E-12L && mix.x <= 1 + 1E-12L)) continue;
    if (found == 0) {
      mix.x = std::clamp(mix.x, Extended(0), Extended(1));
      TwoPhase(mix, sat, X_);
      line = mix;
      misfit = MaxReal(std::fabs(Field(mix, primary) - yp) / PairScale(primary, yp), std::fabs(Field(mix, secondary) - ys) / scale);
    }
    ++found;
  }
  if (found == 1) {
    Field(line, kind1) = y1;
    Field(line, kind2) = y2;
    if (kind1 == U_ || kind2 == U_) line.h = line.u + line.P * line.v;
    else line.u = line.h - line.P * line.v;
  }
  return MinReal(found, 2);
}

// Newton steps in T and the density on both values (slopes by central differences) from (T, rho): true
// when the formulation gives both to the rounding there (misfit: the larger scaled residual).
bool NewtonOnPair(int kind1, Extended y1, int kind2, Extended y2, Extended& T, Extended& rho, Extended& misfit) {
  const Extended scale1 = PairScale(kind1, y1), scale2 = PairScale(kind2, y2);
  auto residuals = [&](Extended t, Extended r, Extended& f1, Extended& f2) {
    if (!(t > 0 && r > 0)) return false;
    TSteamWork at;
    FluidAtDensity(at, t, r);
    f1 = (Field(at, kind1) - y1) / scale1;
    f2 = (Field(at, kind2) - y2) / scale2;
    return std::isfinite(f1) && std::isfinite(f2);
  };
  Extended f1 = 0, f2 = 0;
  if (!residuals(T, rho, f1, f2)) return false;
  misfit = MaxReal(std::fabs(f1), std::fabs(f2));
  for (int step = 0; step < 30 && misfit > 0; ++step) {
    const Extended hT = 1E-7L * T, hRho = 1E-7L * rho;
    Extended a1, a2, b1, b2, c1, c2, d1, d2;
    if (!residuals(T + hT, rho, a1, a2) || !residuals(T - hT, rho, b1, b2) || !residuals(T, rho + hRho, c1, c2) ||
        !residuals(T, rho - hRho, d1, d2))
      return false;
    const Extended j11 = (a1 - b1) / (2 * hT), j21 = (a2 - b2) / (2 * hT);
    const Extended j12 = (c1 - d1) / (2 * hRho), j22 = (c2 - d2) / (2 * hRho);
    const Extended det = j11 * j22 - j12 * j21;
    if (!(det != 0) || !std::isfinite(det)) return false;
    Extended dT = (-f1 * j22 + j12 * f2) / det, dRho = (-j11 * f2 + j21 * f1) / det;
    Extended lambda = 1;
    if (std::fabs(dT) > 0.05L * T) lambda = MinReal(lambda, 0.05L * T / std::fabs(dT));
    if (std::fabs(dRho) > 0.25L * rho) lambda = MinReal(lambda, 0.25L * rho / std::fabs(dRho));
    bool fell = false;
    for (int halving = 0; halving < 30; ++halving, lambda /= 2) {
      Extended n1 = 0, n2 = 0;
      if (residuals(T + lambda * dT, rho + lambda * dRho, n1, n2)) {
        const Extended next = MaxReal(std::fabs(n1), std::fabs(n2));
        if (next < misfit) {
          T += lambda * dT, rho += lambda * dRho, f1 = n1, f2 = n2, misfit = next;
          fell = true;
          break;
        }
      }
    }
    if (!fell) break;
  }
  // the formulation's values carry a rounding of some 1E-15 of their own
  return misfit <= 1E-13L;
}

// The single phase with both values on the liquid (marker -100) or vapour side from (T, rho): the state
// must lie on its side of the saturation pressure at its own temperature.
bool SinglePhaseWithPair(int kind1, Extended y1, int kind2, Extended y2, Extended T, Extended rho,
                         Extended marker, TSteamWork& single, Extended& misfit) {
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  bool ok = NewtonOnPair(kind1, y1, kind2, y2, T, rho, misfit) && T <= HighestTemperature;
  Extended Psat = 0;
  if (ok && T <= CriticalT) {
    // beyond the saturated end of its side (to the rounding of the saturated volumes), where the
    // equation's loop inside the dome also rises above the saturation pressure
    TSteamSaturation sat;
    SteamSaturationAtT(T, sat);
    Psat = sat.P;
    const Extended v = 0.001L / rho;
    ok = NoError() && (marker < 0 ? v <= sat.vf * (1 + 1E-9L) : v >= sat.vg * (1 - 1E-9L));
  } else if (ok && T < HighestSaturationT) {
    Psat = 1000 * SteamSatPressure(T);
    ok = NoError();
  }
  if (ok) {
    InvalidateSteamCaches();
    const Extended P = 1000 * SteamPressureAtDensity(T, rho);
    ok = NoError() && P > 0 && std::isfinite(P) && (T > CriticalT || SideMarker(T, P, Psat) == marker);
    if (ok) {
      single = TSteamWork{};
      single.T = T;
      FluidAtDensity(single, T, rho);
      single.P = P;
      single.x = T > CriticalT ? SideMarker(T, P, Psat) : marker;
      Field(single, kind1) = y1;
      Field(single, kind2) = y2;
    }
  }
  ErrorNumber = saved;
  return ok;
}

// Settles a pair without T, P or x next to the saturation line (see above). The iteration's answer (or
// its error) stands where the state lies clearly off the line.
bool WorkFiniteState(const TSteamWork& w) {
  for (Extended v : {w.T, w.P, w.h, w.u, w.s, w.v, w.x})
    if (!std::isfinite(v)) return false;
  return true;
}

void SettleNearSaturation(TSteamWork& w, int kind1, Extended y1, int kind2, Extended y2) {
  const bool solved = NoError() && WorkFiniteState(w);
  const bool mixture = solved && w.x >= 0 && w.x <= 1;
  if (solved && !mixture) {
    // a single phase well away from the line is the iteration's own
    if (!(w.T < CriticalT)) return;
    TSteamSaturation sat;
    const std::int32_t saved = ErrorNumber;
    SteamSaturationAtT(w.T, sat);
    const bool ok = NoError();
    ErrorNumber = saved;
    if (!ok) return;
    const bool near = w.x < 0 ? w.v >= sat.vf * (1 - 1E-3L) : w.v <= sat.vg * 1.05L;
    if (!near) return;
  }
  TSteamWork line;
  Extended lineMisfit = 0, singleMisfit = 0;
  const int mixtures = MixturesWithPair(kind1, y1, kind2, y2, solved ? w.T : 0, line, lineMisfit);
  if (mixtures >= 2) {
    ErrorNumber = msg::StateNotDeterminedCompressed;
    return;
  }
  // the single phase beside the line: from the iteration's state, else from the saturated ends at the
  // temperature of the mixture found (or of the iteration)
  TSteamWork single;
  bool singleOk = false;
  if (solved && !mixture) singleOk = SinglePhaseWithPair(kind1, y1, kind2, y2, w.T, 0.001L / w.v, w.x, single, singleMisfit);
  const Extended Tend = mixtures == 1 ? line.T : solved ? w.T : 0;
  if (!singleOk && Tend > 0 && Tend < CriticalT) {
    TSteamSaturation sat;
    if (SaturationKeepingError(Tend, sat)) {
      const bool liquidFirst = mixtures == 1 ? line.x < 0.5L : !(w.x > 0.5L);
      for (const bool liquid : {liquidFirst, !liquidFirst}) {
        const Extended rho = 0.001L / (liquid ? sat.vf : sat.vg) * (liquid ? 1 + 1E-12L : 1 - 1E-12L);
        singleOk = SinglePhaseWithPair(kind1, y1, kind2, y2, Tend, rho, liquid ? -100 : 100, single, singleMisfit);
        if (singleOk) break;
      }
    }
  }
  if (mixtures == 1 && singleOk) {
    // both at a saturated end to the rounding are the same state; of a mixture a rounding from an end
    // and the single phase beside it, the mixture where it meets the values to the rounding of the
    // saturated ends, else the one that meets them the closer (at a low saturation pressure a liquid a
    // little above it differs from the saturated liquid by less in u and s than the rounding of a
    // quality); else two states hold the pair
    const bool same = std::fabs(line.P / single.P - 1) <= 1E-9L && std::fabs(line.v / single.v - 1) <= 1E-9L;
    if (same) {
      w = line;
    } else if (MinReal(line.x, 1 - line.x) < 1E-12L) {
      w = lineMisfit <= 1E-13L || lineMisfit <= singleMisfit ? line : single;
    } else {
      ErrorNumber = msg::StateNotDeterminedCompressed;
      return;
    }
  } else if (mixtures == 1) {
    w = line;
  } else if (singleOk) {
    w = single;
  } else {
    return;
  }
  ErrorNumber = 0;
}

// Runs the routine of the ordered pair (kind1 < kind2) with internal values.
void SolvePair(TSteamWork& w, int kind1, Extended value1, int kind2, Extended value2, std::uint8_t iceFlag) {
  Field(w, kind1) = value1;
  Field(w, kind2) = value2;
  switch (kind1) {
    case T_:
      if (kind2 == P_) SolveTP(w);
      else if (kind2 == X_) SolveTX(w, iceFlag);
      else SolveTY(w, kind2, value2);
      return;
    case P_:
      if (kind2 == X_) SolvePX(w);
      else SolvePY(w, kind2, value2);
      return;
    default: break;
  }
  if (kind2 == X_) {
    SolveYX(w, kind1, value1, value2, iceFlag);
    return;
  }
  if (kind1 == H_ && kind2 == U_) {
    ErrorNumber = msg::EnthalpyInternalEnergyNot;
    return;
  }
  if (kind2 == V_) {
    if (!SolveYVByDensity(w, kind1, value1, value2)) {
      w = TSteamWork{};
      PressureIterationForPair(w, V_, value2, kind1, value1);  // (h, v), (u, v), (s, v)
    }
    if (iceFlag == 0 && (NoError() || ErrorNumber == msg::ThermodynamicFunctionCallNot))
      SettleNearSaturation(w, kind1, value1, kind2, value2);
  } else {
    PressureIterationForPair(w, kind1, value1, S_, value2);  // (h, s), (u, s)
    if (ErrorNumber == msg::ThermodynamicFunctionCallNot && kind1 == U_ && IsentropeBisection(w, value1, value2))
      ErrorNumber = 0;
    if (NoError()) PolishSinglePhasePair(w, kind1, value1, value2);
    if (ErrorNumber == msg::ThermodynamicFunctionCallNot) {
      // At a fixed enthalpy the entropy falls with pressure (ds = -v dP / T); at a fixed internal energy
      // it falls as the volume does. An entropy below its value at the highest pressure belongs to a
      // state beyond it.
      TSteamWork top;
      top.P = HighestPressure;
      ErrorNumber = 0;
      SolvePY(top, kind1, value1);
      const bool beyond = NoError() && value2 < top.s;
      ErrorNumber = beyond ? msg::PressureOutRangeAllowable : msg::ThermodynamicFunctionCallNot;
    }
    if (iceFlag == 0 && (NoError() || ErrorNumber == msg::ThermodynamicFunctionCallNot))
      SettleNearSaturation(w, kind1, value1, kind2, value2);
  }
}

bool WorkFinite(const TSteamWork& w) {
  for (Extended v : {w.T, w.P, w.h, w.u, w.s, w.v, w.x}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

const char* KindLetter(int kind) {
  static const char* const letters[8] = {"?", "T", "P", "h", "u", "s", "v", "x"};
  return kind >= 1 && kind <= 7 ? letters[kind] : "?";
}

// A given value for message 217: the number in the message format, a blank and its units.
std::string ValueWithUnits(int kind, Extended value) {
  TNumberFormat format;
  format.Style = StyleAutomatic;
  format.Digits = static_cast<std::int16_t>(AutoFormatDigits);
  std::string text = FormatNumber(format, value);
  const std::string units = UnitsText(kind);
  if (!units.empty()) text += " " + units;
  return text;
}

bool Extensive(int kind) { return kind >= H_ && kind <= V_; }

}  // namespace

std::int64_t SteamSolveCount() { return SolveCounter; }

void SolveSteamState(bool checkOnly, std::uint8_t iceFlag, std::int32_t inputCount, std::int32_t requestedKind,
                     std::int32_t kind1, Extended value1, std::int32_t kind2, Extended value2) {
  // the caller's floating-point flags are kept; faults on the way become messages
  TSteamFaultGuard guard;
  const std::int32_t savedError = ErrorNumber;
  ErrorNumber = 0;
  if (!CheckStatePair(inputCount, requestedKind, kind1, kind2)) return;
  if (checkOnly) {
    ErrorNumber = savedError;
    return;
  }
  if (kind2 < kind1) {
    std::swap(kind1, kind2);
    std::swap(value1, value2);
  }

  // The kept state answers the same inputs only (a state a little beside it is another state); a pair of
  // T with h, u or s, which may name several states that its solve refuses, only when the state was
  // solved from that pair, so that the answer never depends on where the value came from.
  auto& cache = SteamStateCache;
  const int pair = kind1 * 10 + kind2;
  if (cache[SteamCacheValid] < 0 && std::fabs(cache[SteamCacheIce] - iceFlag) < 0.5L && value1 == cache[kind1] &&
      value2 == cache[kind2] && !(kind1 == T_ && kind2 == P_ && std::fabs(cache[X_]) <= 1) &&
      !(kind1 == T_ && (kind2 == H_ || kind2 == U_ || kind2 == S_) && cache[SteamCachePair] != pair)) {
    ErrorNumber = savedError;
    return;
  }

  const bool molar = UnitSettings.MolarUnits != 0;
  Extended internal1 = value1, internal2 = value2;
  ToInternalUnits(kind1, internal1);
  ToInternalUnits(kind2, internal2);
  if (molar && Extensive(kind1)) internal1 /= SteamMolarMass;
  if (molar && Extensive(kind2)) internal2 /= SteamMolarMass;
  // the formulation holds up to its highest pressure: a pressure above it is refused, given or solved
  auto pressureOutOfRange = [] {
    TNumberFormat f;
    f.Style = StyleAutomatic;
    f.Digits = 4;
    SetError(msg::PressureOutRangeAllowable, "0 < P [kPa] < " + FormatNumber(f, HighestPressure));
  };
  if ((kind1 == P_ && internal1 > HighestPressure) || (kind2 == P_ && internal2 > HighestPressure)) {
    pressureOutOfRange();
    for (int i = 1; i <= 11; ++i) cache[i] = 999;
    return;
  }

  ++SolveCounter;
  TSteamWork w;
  SolvePair(w, kind1, internal1, kind2, internal2, iceFlag);
  // a state that lies beyond the highest pressure is refused with the range, as a given pressure is
  if (ErrorNumber == msg::PressureOutRangeAllowable) pressureOutOfRange();
  if (NoError() && (guard.Faulted() || !WorkFinite(w))) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  // a state on the limit is solved onto it only to the iteration's tolerance
  if (NoError() && w.P > HighestPressure * (1 + 1E-9L)) pressureOutOfRange();
  if (NoError() && w.T > HighestTemperature) {
    // the secants follow the formulation far beyond the temperatures it holds for
    TNumberFormat f;
    f.Style = StyleAutomatic;
    f.Digits = 4;
    SetError(msg::TemperatureOutRangeAllowable, "0 < T [K] < " + FormatNumber(f, HighestTemperature),
             OutsideRangeText(w.T, 0, HighestTemperature, 4) + " K", "");
  }
  if (ErrorNumber == msg::ThermodynamicFunctionCallNot && kind2 != X_) {
    SetError(msg::ThermodynamicFunctionCallNotConverge, KindLetter(kind1), ValueWithUnits(kind1, value1), KindLetter(kind2),
             ValueWithUnits(kind2, value2));
  }
  if (ErrorNumber == msg::StateNotDeterminedCompressed) {
    SetError(msg::StateNotDeterminedCompressed, KindLetter(kind1), ValueWithUnits(kind1, value1), KindLetter(kind2),
             ValueWithUnits(kind2, value2));
  }
  if (HasError()) {
    for (int i = 1; i <= 11; ++i) cache[i] = 999;
    return;
  }
  for (int kind = T_; kind <= V_; ++kind) {
    Extended value = Field(w, kind);
    FromInternalUnits(kind, value);
    if (molar && Extensive(kind)) value *= SteamMolarMass;
    cache[kind] = value;
  }
  cache[X_] = w.x;
  cache[SteamCachePair] = pair;
  cache[SteamCacheValid] = -1;
  cache[SteamCacheIce] = iceFlag;
}

inline namespace steam1984 {

TSteamNBS::TSteamNBS() {
  static bool coefficientsReady = false;
  if (!coefficientsReady) {
    NBSSteamCoefficients();
    coefficientsReady = true;
  }
}

Extended TSteamNBS::IsIdealGas() { return 0; }

Extended TSteamNBS::MolarMass() { return SteamMolarMass; }

Extended TSteamNBS::T_crit() { return ConstantInUserUnits(T_, CriticalT); }

Extended TSteamNBS::P_crit() { return ConstantInUserUnits(P_, CriticalPkPa); }

Extended TSteamNBS::v_crit() {
  // per kilomole on the molar basis, as Volume gives it
  const Extended v = UnitSettings.MolarUnits != 0 ? 0.0031059L * SteamMolarMass : 0.0031059L;
  return ConstantInUserUnits(V_, v);
}

Extended TSteamNBS::StateProperty(int kind, const TPropertyInputs& inputs) {
  SolveSteamState(CheckOnly != 0, IceFlag, InputCount, kind, InputKinds[0], inputs[0], InputKinds[1], inputs[1]);
  return SteamStateCache[kind];
}

bool TSteamNBS::SolveCallState(const TPropertyInputs& inputs) {
  const int requested = (InputKinds[0] == U_ || InputKinds[1] == U_) ? H_ : U_;
  SolveSteamState(CheckOnly != 0, IceFlag, InputCount, requested, InputKinds[0], inputs[0], InputKinds[1],
                  inputs[1]);
  return NoError();
}

Extended TSteamNBS::Temperature(const TPropertyInputs& inputs) { return StateProperty(T_, inputs); }
Extended TSteamNBS::Pressure(const TPropertyInputs& inputs) { return StateProperty(P_, inputs); }
Extended TSteamNBS::Enthalpy(const TPropertyInputs& inputs) {
  const Extended h = StateProperty(H_, inputs);
  return HasError() ? 999 : h;
}
Extended TSteamNBS::IntEnergy(const TPropertyInputs& inputs) { return StateProperty(U_, inputs); }
Extended TSteamNBS::Entropy(const TPropertyInputs& inputs) { return StateProperty(S_, inputs); }
Extended TSteamNBS::Volume(const TPropertyInputs& inputs) { return StateProperty(V_, inputs); }
Extended TSteamNBS::Quality(const TPropertyInputs& inputs) { return StateProperty(X_, inputs); }

Extended TSteamNBS::AcentricFactor() {
  TFloatFaultGuard guard;
  return -1 - std::log10(1000 * SteamSatPressure(0.7L * CriticalT) / CriticalPkPa);
}

}  // namespace steam1984

}  // namespace qor
