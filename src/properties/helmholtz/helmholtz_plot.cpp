// Property-plot curves of the Helmholtz fluids: the critical point, default isoline values, the saturation
// dome, isobars, isotherms, lines of constant quality, isochores and isentropes of the T-s, T-v, P-v, P-h,
// h-s and T-h diagrams. Every point is a state solved by SolveState on a pair of inputs in the user's units.
#include <algorithm>
#include <cmath>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/property_caches.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

namespace {

// These kinds also serve as indexes into HelmholtzState and as the digits of a pair code in
// SolvePair, where T with P is 12.
constexpr int T_ = HelmholtzKindT, P_ = HelmholtzKindP, H_ = HelmholtzKindH, S_ = HelmholtzKindS,
              V_ = HelmholtzKindV, X_ = HelmholtzKindX;

// A kind is ten times the diagram plus the curve, so 45 is curve 5 of diagram 4. Kind 76 is listed
// by itself because diagram 7 otherwise ends at curve 4.
bool Handled(int kind) {
  const int diagram = kind / 10, curve = kind % 10;
  if (kind == 1 || kind == 99 || kind == 76) return true;
  if (diagram >= 1 && diagram <= 4) return curve <= 6;
  if (diagram == 6 || diagram == 7) return curve <= 4;
  return false;
}

// x- and y-axis kinds of a diagram.
void Axes(int diagram, int& xKind, int& yKind) {
  switch (diagram) {
    case 1: xKind = S_; yKind = T_; break;
    case 2: xKind = V_; yKind = T_; break;
    case 3: xKind = V_; yKind = P_; break;
    case 4: xKind = H_; yKind = P_; break;
    case 6: xKind = S_; yKind = H_; break;
    default: xKind = H_; yKind = T_; break;  // 7, and the isentrope in temperature (99) is re-set below
  }
}

// Clears SkipRangeCheck however the operation ends.
struct TSkipRangeCheck {
  // The destructor sets the flag to false rather than to its earlier value, so a caller that had
  // it set finds it cleared afterwards.
  bool& flag;
  explicit TSkipRangeCheck(bool& f) : flag(f) { flag = true; }
  ~TSkipRangeCheck() { flag = false; }
};

}  // namespace

// For default-value kinds index returns how many values were filled in; for isolines it is read as
// the number of the line to draw. A kind that is not handled leaves every argument as it was.
void THelmholtzFluid::PropertyPlotCurves(std::int32_t kind, std::int32_t& index,
                                         std::span<Extended, PlotLineValueCount> values, std::int32_t& count,
                                         std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  helmholtz::TFloatFlagsGuard guard;
  const Extended Tlo = PlotTLow, Thi = PlotTHigh;
  const Extended Plo = SaturationPressure(Tlo, 0);
  // With the range check off, SolveState also accepts states beyond the fluid's limits, which some
  // curves below ask for, such as pressures up to 4 Pc.
  TSkipRangeCheck skip(SkipRangeCheck);
  if (!Handled(kind)) return;
  const int diagram = kind / 10, curve = kind % 10;
  // SolveState returns before computing anything while CheckOnly is set, so these curves clear it
  // first.
  if (kind == 11 || kind == 16 || kind == 21 || kind == 31 || kind == 41 || kind == 61 || kind == 71) CheckOnly = 0;

  // The line values are numbered from 1: value(i) is values[i - 1].
  auto value = [&](int i) -> Extended& { return values[static_cast<std::size_t>(i - 1)]; };
  // Works on a copy, so the caller's internal value stays usable. Setting ConvertPropertyUnits
  // matters because SolveState must convert the same value back.
  auto user = [this](int k, Extended v) {
    ConvertPropertyUnits = true;
    InternalToUser(k, v);
    return v;
  };
  // Reads the last solved state, in the user's units. Each solve overwrites it, so a value needed
  // later must be copied out first.
  auto state = [](int k) { return HelmholtzState[static_cast<std::size_t>(k)]; };
  // Solves a state from two inputs in the user's units; true when ErrorNumber is 0 (or at most 0).
  auto solve = [this](int k1, Extended v1, int k2, Extended v2, bool warningsAllowed = false) {
    CheckAbort();
    // When SolveState answers from its cached state it puts back the ErrorNumber it found on
    // entry. Without this reset, an earlier failed point would make a good cached one look failed.
    ErrorNumber = 0;
    // Picks the first kind that is not an input, for instance h for T with P. The whole state is
    // solved whichever is chosen.
    int want = T_;
    while (want == k1 || want == k2) ++want;
    SolveState(2, want, k1, k2, v1, v2);
    return warningsAllowed ? NoError() : ErrorNumber == 0;
  };
  auto Tlin = [&](Extended i) { return Tlo + (i / 30) * (Tc - Tlo); };
  // Pressures in equal ratios: i = 0 gives Plo, i = 30 gives Pc and i = 15 their geometric mean.
  auto Plog = [&](Extended i) { return Plo * std::pow(Pc / Plo, i / 30); };
  const Extended PTop = std::min(10 * Pc, PMax);

  // ---- critical point and default values ----
  if (kind == 1) {
    index = 4;
    value(1) = user(T_, Tc);
    value(2) = user(T_, Tc);
    value(3) = user(P_, Pc);
    value(4) = user(V_, vc);
    return;
  }
  // Replaces the values by a series with a rounded start and step, using the fewest decimals (1 to
  // 4) that leave the step nonzero. From 1.234 and 1.394 with N = 4, the step 0.04 rounds to 0 at
  // one decimal and holds at two, giving 1.23, 1.27, 1.31, 1.35. Only the first and last inputs
  // count.
  auto decimalSteps = [&](int N) {
    const Extended s1 = value(1), sN = value(N);
    Extended scale = 10, step = 0;
    for (int k = 1; k <= 4; ++k) {
      scale = std::pow(10.0L, static_cast<Extended>(k));
      step = std::round((sN - s1) / N * scale) / scale;
      if (step != 0) break;
    }
    value(1) = std::round(s1 * scale) / scale;
    for (int j = 1; j < N; ++j) value(j + 1) = value(j) + step;
  };
  auto noPoints = [&]() {
    xPoints.clear();
    yPoints.clear();
  };
  // Curves 0 and 5 ask for default line values, not points. Kind 15 is kept out because its
  // volumes are set separately below.
  if (curve == 0 || (curve == 5 && diagram != 1)) {
    noPoints();
    if (kind == 10 || kind == 20 || kind == 70) {
      index = 4;
      // The saturation temperatures lie 1/8, 3/8, 5/8 and 7/8 of the way down from Tc to Tlo.
      for (int i = 1; i <= 4; ++i) value(i) = user(P_, SaturationPressure(Tc - (i - 0.5L) * (Tc - Tlo) / 4, 0));
    } else if (kind == 30 || kind == 40) {
      index = 4;
      for (int i = 1; i <= 4; ++i) value(i) = user(T_, SaturationTemperature(Pc * std::pow(Plo / Pc, value(i)), 0));
    } else if (kind == 60) {
      index = 6;
      value(1) = user(P_, 0.9L * Pc);
      value(6) = user(P_, std::min<Extended>(10, Plo));
      for (int i = 2; i <= 5; ++i) value(i) = value(1) * std::pow(value(6) / value(1), (i - 1) / 5.0L);
    } else if (kind == 25) {
      index = 4;
      solve(P_, user(P_, Pc / 2), X_, 0.9L);
      value(1) = state(S_);
      solve(P_, user(P_, Pc / 2), T_, user(T_, Tc));
      value(4) = state(S_);
      decimalSteps(4);
    } else if (kind == 35) {
      index = 4;
      solve(P_, user(P_, 0.95L * Pc), X_, 1);
      value(1) = state(S_);
      solve(P_, user(P_, Plo), X_, 1);
      const Extended vg = state(V_);
      solve(V_, 1.4L * vg, P_, user(P_, Plo));
      value(4) = state(S_);
      decimalSteps(4);
    } else if (kind == 45) {
      index = 5;
      Extended Pi[6], h1 = 0, h5 = 0;
      for (int i = 1; i <= 5; ++i) {
        Pi[i] = user(P_, Pc * std::pow(Plo / Pc, (i - 0.5L) / 5));
        solve(P_, Pi[i], X_, 1);
        value(i) = state(S_);
        if (i == 1) h1 = state(H_);
        if (i == 5) h5 = state(H_);
      }
      // If the saturated vapour at the lowest pressure has less enthalpy than at the highest, the
      // later entropies are taken at enthalpies above h1 instead.
      if (h5 < h1) {
        for (int i = 2; i <= 5; ++i) {
          solve(H_, h1 + (h1 - h5) * (i - 1) / 5, P_, Pi[i]);
          value(i) = state(S_);
        }
      }
      decimalSteps(5);
    }
    return;
  }
  if (kind == 15) {
    noPoints();
    index = 6;
    solve(T_, user(T_, Tlo), X_, 0);
    const Extended vl = state(V_);
    solve(T_, user(T_, Tlo), X_, 1);
    const Extended vv = state(V_);
    // Equal ratios ending at the saturated vapour: with vv/vl = 1E6 the volumes are 10, 100 and so
    // on up to 1E6 times vl.
    for (int i = 1; i <= 6; ++i) value(i) = vl * std::pow(vv / vl, i / 6.0L);
    return;
  }

  // ---- curves ----
  int xKind = S_, yKind = T_;
  Axes(diagram, xKind, yKind);
  if (kind == 99) {
    xKind = V_;
    yKind = T_;
  }
  std::vector<Extended> xs, ys;
  xs.reserve(48);
  ys.reserve(48);
  bool aborted = false;
  // kept when solved
  auto keep = [&](int k1, Extended v1, int k2, Extended v2, bool warningsAllowed = false) {
    // After a cancel the remaining calls return without solving, and the points found so far are
    // still handed back. A point that fails is left out, so count can be smaller than the loop
    // suggests.
    if (aborted) return false;
    const bool ok = solve(k1, v1, k2, v2, warningsAllowed);
    if (AbortRequested) {
      aborted = true;
      return false;
    }
    if (ok) {
      xs.push_back(state(xKind));
      ys.push_back(state(yKind));
    }
    return ok;
  };
  // always stored
  auto store = [&](int k1, Extended v1, int k2, Extended v2) {
    if (aborted) return;
    solve(k1, v1, k2, v2);
    if (AbortRequested) {
      aborted = true;
      return;
    }
    // A failed solve has filled HelmholtzState with 999, so that point is stored as 999 on both
    // axes and the curve keeps its number of points.
    xs.push_back(state(xKind));
    ys.push_back(state(yKind));
  };
  const bool dome = kind == 11 || kind == 21 || kind == 22 || kind == 61 || kind == 71 || kind == 72;
  const Extended line = value(std::clamp<int>(index, 1, static_cast<int>(PlotLineValueCount)));

  if (kind == 11 || kind == 61) {
    Extended Tk[36];
    const Extended m = (Tlo + Tc) / 2;
    for (int k = 1; k <= 30; ++k) Tk[k] = kind == 11 ? Tlin(k - 1) : m + (Tc - m) * k / 35;
    const Extended fractions[4] = {0.5L, 0.75L, 0.9L, 0.98L};
    // Closes the gap between the last even step and Tc with points that crowd towards the critical
    // point, where the dome bends most.
    for (int k = 31; k <= 34; ++k) Tk[k] = Tk[30] + fractions[k - 31] * (Tc - Tk[30]);
    Tk[35] = Tc - 1e-6L;
    for (int k = 1; k <= 35; ++k) keep(T_, user(T_, Tk[k]), X_, 0, dome);
  } else if (kind == 12 || kind == 62) {
    // The vapour line begins with a liquid state just below Tc, so that it joins the end of the
    // liquid line.
    store(T_, user(T_, Tc - 1e-6L), X_, 0);
    store(T_, user(T_, Tlo + 0.998L * (Tc - Tlo)), X_, 1);
    store(T_, user(T_, Tlo + 0.99L * (Tc - Tlo)), X_, 1);
    for (int k = 4; k <= 34; ++k) store(T_, user(T_, Tlin(33 - k)), X_, 1);
  } else if (kind == 21 || kind == 71) {
    for (int k = 1; k <= 30; ++k) keep(T_, user(T_, Tlin(k - 1)), X_, 0, dome);
    const Extended T30 = Tlin(29);
    // The distances from Tc shrink as 25, 16, 9, 4, 1 and 0 thirty-sixths of the last even step.
    // The final 1E-6 K keeps T below Tc, above which SolveTX refuses.
    for (int k = 31; k <= 36; ++k)
      keep(T_, user(T_, Tc - (Tc - T30) * (k - 36) * (k - 36) / 36 - 1e-6L), X_, 0, dome);
  } else if (kind == 22 || kind == 72) {
    const Extended T29 = Tlin(29);
    for (int k = 1; k <= 6; ++k) keep(T_, user(T_, Tc - (Tc - T29) * (k - 1) / 6 - 1e-6L), X_, k == 1 ? 0 : 1, dome);
    for (int i = 29; i >= 0; --i) keep(T_, user(T_, Tlin(i)), X_, 1, dome);
  } else if (kind == 31 || kind == 41) {
    for (int k = 1; k <= 30; ++k) store(P_, user(P_, Plog(k - 1)), X_, 0);
    const Extended P30 = Plog(29);
    for (int k = 31; k <= 36; ++k) store(P_, user(P_, Pc - 1e-6L - (Pc - P30) * (k - 36) * (k - 36) / 16), X_, 0);
  } else if (kind == 32 || kind == 42) {
    const Extended P30 = Plog(29);
    for (int k = 1; k <= 6; ++k)
      store(P_, user(P_, Pc - 1e-6L - (Pc - P30) * (k - 1) * (k - 1) / 16), X_, k == 1 ? 0 : 1);
    for (int k = 7; k <= 36; ++k) store(P_, user(P_, Plog(36 - k)), X_, 1);
  } else if (kind == 13 || kind == 23 || kind == 63 || kind == 73) {
    const Extended P = line;
    const int yk = kind == 23 ? V_ : S_;  // the property the points are spaced in
    if (P <= user(P_, Pc) && kind != 63) {
      // Two saturated points span the two-phase part; the other 28 run from the vapour end to the
      // state at Thi.
      store(P_, P, X_, 0);
      store(P_, P, X_, 1);
      const Extended yv = state(yk);
      solve(T_, user(T_, Thi), P_, P);
      const Extended yhi = state(yk);
      for (int i = 3; i <= 30; ++i) store(yk, yv + (i - 2) * (yhi - yv) / 28, P_, P);
    } else {
      Extended yLo = 0;
      if (kind == 63 && P <= user(P_, Pc)) {
        solve(P_, P, X_, 0.4L);
        yLo = state(S_);
      } else {
        // The cold end is a saturated liquid, so Ta must not exceed Tc. With Tlo 250, Tc 370 and
        // Thi 600, Ta starts at 582.5 and is moved to 328.
        Extended Ta = kind == 23 ? Tc - 0.05L * (Tc - Tlo) : Thi - 0.05L * (Thi - Tlo);
        if (kind != 23 && Ta > Tc) Ta = Tc - 0.35L * (Tc - Tlo);
        solve(T_, user(T_, Ta), X_, 0);
        yLo = state(yk);
      }
      solve(T_, user(T_, Thi), P_, P);
      const Extended yHi = state(yk);
      // Runs from hot to cold, and the factor 1.001 carries the last point 0.1 % of the span past
      // yLo.
      for (int i = 1; i <= 30; ++i) keep(yk, yHi + 1.001L * (yLo - yHi) * (i - 1) / 29, P_, P);
    }
  } else if (kind == 33 || kind == 43) {
    const Extended Tu = line;
    Extended Tk = Tu;
    ConvertPropertyUnits = true;
    ToInternalUnits(T_, Tk);
    if (Tu <= user(T_, Tc)) {
      constexpr int N = 46;
      const Extended Ps = SaturationPressure(Tk, 0);
      const Extended Pd = PseudoPure ? SaturationPressure(Tk, 1) : Ps;
      // The exponent stops at 15/16, short of Ps, because SolveTP refuses a pressure on the
      // saturation line. The saturated ends are solved from the quality instead.
      for (int i = 1; i <= 16; ++i) store(T_, Tu, P_, user(P_, PTop * std::pow(Ps / PTop, (i - 1) / 16.0L)));
      store(T_, Tu, X_, 0);
      store(T_, Tu, X_, 1);
      for (int i = 19; i <= N; ++i) {
        // An exponent of 0 would give the dew pressure itself, so the first vapour point uses 0.3
        // of a step.
        const Extended r = i == 19 ? 0.3L / (N - 19) : static_cast<Extended>(i - 19) / (N - 19);
        store(T_, Tu, P_, user(P_, Pd * std::pow(Plo / Pd, r)));
      }
    } else if (kind == 33) {
      solve(P_, user(P_, Pc - 10), X_, 1);
      const Extended va = state(V_);
      solve(P_, user(P_, Plo), X_, 1);
      const Extended vb = state(V_);
      for (int i = 1; i <= 46; ++i) keep(T_, Tu, V_, vb * std::pow(va / vb, (46 - i) / 45.0L));
    } else {
      for (int i = 1; i <= 48; ++i) keep(T_, Tu, P_, user(P_, PTop * std::pow(Plo / PTop, i / 48.0L)));
    }
  } else if (kind == 14 || kind == 24) {
    // SolveTX refuses temperatures above Tc, so keep drops those points. With Tlo 250, Tc 375 and
    // Thi 610, only the 11 from 370 down remain.
    for (int i = 0; i <= 30; ++i) keep(T_, user(T_, Thi + (Tlo - Thi) * i / 30), X_, line);
  } else if (kind == 34 || kind == 44 || kind == 64 || kind == 74) {
    const Extended top = kind == 34 || kind == 44 ? Plo + 0.9L * (Pc - Plo) : 0.9L * Pc;
    for (int i = 0; i <= 30; ++i) keep(P_, user(P_, top * std::pow(Plo / top, i / 30.0L)), X_, line);
  } else if (kind == 16) {
    const Extended v = line;
    // Where the volume is that of a saturated vapour, the isochore has a kink at that temperature.
    // Points are placed on both sides of it and one exactly on it, 17 + 1 + 18 = 36 in all.
    if (solve(V_, v, X_, 1)) {
      Extended Tsat = state(T_);
      ToInternalUnits(T_, Tsat);
      for (int i = 1; i <= 17; ++i) keep(T_, user(T_, Thi + (Tsat - Thi) * (i - 1) / 17), V_, v);
      keep(V_, v, X_, 1);
      for (int i = 1; i <= 18; ++i) keep(T_, user(T_, Tsat + (Tlo - Tsat) * i / 18), V_, v);
    } else {
      for (int i = 1; i <= 36; ++i) keep(T_, user(T_, Thi + (Tlo - Thi) * i / 36), V_, v);
    }
  } else if (kind == 26 || kind == 36 || kind == 46 || kind == 76) {
    const Extended s = line, ThiUser = user(T_, Thi);
    for (int i = 0; i <= 30 && !aborted; ++i) {
      // With the range check off, states hotter than Thi are solved too, so they are filtered
      // here, comparing in the user's units.
      if (solve(P_, user(P_, 4 * Pc * std::pow(Plo / (4 * Pc), i / 30.0L)), S_, s) && state(T_) <= ThiUser) {
        xs.push_back(state(xKind));
        ys.push_back(state(yKind));
      }
      if (AbortRequested) aborted = true;
    }
  } else if (kind == 99) {
    for (int i = 0; i <= 30; ++i) keep(S_, line, T_, user(T_, 2 * Tc + (Tlo - 2 * Tc) * i / 30));
  }
  // The count is taken from the points actually collected, before the vectors are moved out.
  count = static_cast<std::int32_t>(xs.size());
  xPoints = std::move(xs);
  yPoints = std::move(ys);
}

}  // namespace qor
