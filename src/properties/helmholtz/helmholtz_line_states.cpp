// States on and next to the saturation line of a Helmholtz fluid, solved to the rounding of the arithmetic:
// the mixture of the line that has two given values, the single phase beside the line that has them, the
// choice between the two, and the state at a given volume found over the fluid's whole temperature range.
//
// A mixture is the one the fluid's temperature and quality give: the saturated liquid and vapour at T
// (each at its own saturation pressure), h, s and v mixed by the quality, the pressure the quality's own
// (for a pseudo-pure fluid it moves from the bubble pressure at x = 0 to the dew pressure at x = 1, so
// along an isobar the temperature moves from the bubble to the dew temperature) and u = h - P v.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/helmholtz_support.h"
#include "properties/saturated_roots.h"

namespace qor {

using namespace helmholtz;

namespace {

constexpr int T_ = HelmholtzKindT, P_ = HelmholtzKindP, H_ = HelmholtzKindH, U_ = HelmholtzKindU, S_ = HelmholtzKindS,
              V_ = HelmholtzKindV;

// The root of f between a and b (fa, fb of opposite signs) down to neighbouring numbers: regula falsi
// (Illinois) with a bisection every fourth step and wherever a step would not move inside the bracket.
// Returns the end with the smaller |f| (its value in fRoot); a zero found ends it at once.
template <typename F>
Extended NarrowToRounding(F f, Extended a, Extended fa, Extended b, Extended fb, Extended& fRoot) {
  int side = 0;
  for (int k = 0; k < 400; ++k) {
    if (fa == 0) break;
    if (fb == 0) break;
    const Extended middle = a + (b - a) / 2;
    if (middle == a || middle == b) break;  // neighbouring numbers
    Extended t = b - fb * (b - a) / (fb - fa);
    if (!(t > std::min(a, b) && t < std::max(a, b)) || k % 4 == 3) t = middle;
    Extended ft = 0;
    if (!f(t, ft)) {
      t = middle;
      if (!f(t, ft)) break;
    }
    if (ft == 0) {
      fRoot = 0;
      return t;
    }
    if ((ft > 0) == (fa > 0)) {
      a = t, fa = ft;
      if (side == -1) fb /= 2;
      side = -1;
    } else {
      b = t, fb = ft;
      if (side == 1) fa /= 2;
      side = 1;
    }
  }
  // the halved values of the Illinois steps are no values: take the ends' own
  Extended ra = 0, rb = 0;
  const bool okA = f(a, ra), okB = f(b, rb);
  if (okA && (!okB || std::fabs(ra) <= std::fabs(rb))) {
    fRoot = ra;
    return a;
  }
  fRoot = okB ? rb : std::numeric_limits<Extended>::infinity();
  return b;
}

// A bracket of a sign change of f around z0 (f(z0) = f0), from steps of `step` growing twofold on both
// sides, within [low, high]: true with the bracket in a, fa, b, fb.
template <typename F>
bool BracketAround(F f, Extended z0, Extended f0, Extended step, Extended low, Extended high, Extended& a, Extended& fa,
                   Extended& b, Extended& fb) {
  Extended below = z0, fBelow = f0, above = z0, fAbove = f0;
  bool belowOpen = true, aboveOpen = true;
  for (int k = 0; k < 80 && (belowOpen || aboveOpen); ++k, step *= 2) {
    if (aboveOpen) {
      const Extended z = std::min(z0 + step, high);
      Extended fz = 0;
      if (z > above && f(z, fz)) {
        if ((fz > 0) != (fAbove > 0) || fz == 0) {
          a = above, fa = fAbove, b = z, fb = fz;
          return true;
        }
        above = z, fAbove = fz;
      }
      if (!(z < high)) aboveOpen = false;
    }
    if (belowOpen) {
      const Extended z = std::max(z0 - step, low);
      Extended fz = 0;
      if (z < below && f(z, fz)) {
        if ((fz > 0) != (fBelow > 0) || fz == 0) {
          a = z, fa = fz, b = below, fb = fBelow;
          return true;
        }
        below = z, fBelow = fz;
      }
      if (!(z > low)) belowOpen = false;
    }
  }
  return false;
}

// The given values of a state kept exactly: the third of h and u follows from h = u + P v.
void KeepGiven(int kind, Extended value, THelmholtzWork& w) {
  switch (kind) {
    case T_:
      w.T = value;
      break;
    case P_:
      w.P = value;
      break;
    case H_:
      w.h = value;
      break;
    case U_:
      w.u = value;
      break;
    case S_:
      w.s = value;
      break;
    case V_:
      w.v = value;
      break;
    default:
      break;
  }
}

}  // namespace

namespace helmholtz {

Extended RefineRoot(const std::function<bool(Extended, Extended&)>& f, Extended z0, Extended step, Extended low,
                    Extended high, Extended tolerance) {
  Extended f0 = 0, a = 0, fa = 0, b = 0, fb = 0, r = 0;
  if (!f(z0, f0) || f0 == 0 || !BracketAround(f, z0, f0, step, low, high, a, fa, b, fb)) return z0;
  const Extended z = NarrowToRounding(f, a, fa, b, fb, r);
  return std::fabs(r) <= tolerance && std::fabs(r) <= std::fabs(f0) ? z : z0;
}

}  // namespace helmholtz

bool THelmholtzFluid::LineEndsAt(Extended T, TLineEnds& ends) {
  if (!(T > 0 && T < Tc)) return false;
  const std::int32_t saved = ErrorNumber;
  const Extended tau = Tc / T;
  ends.T = T;
  EvaluateState(tau, vc * SaturatedDensity(0, T), ends.liquid);
  EvaluateState(tau, vc * SaturatedDensity(1, T), ends.vapour);
  const bool ok = ErrorNumber == saved && Finite(ends.liquid.h) && Finite(ends.vapour.h) && Finite(ends.liquid.s) &&
                  Finite(ends.vapour.s) && ends.liquid.v > 0 && ends.vapour.v > ends.liquid.v;
  ErrorNumber = saved;
  return ok;
}

void THelmholtzFluid::LineMixture(const TLineEnds& ends, Extended x, Extended P, THelmholtzWork& w) {
  const THelmholtzWork &liquid = ends.liquid, &vapour = ends.vapour;
  w.T = ends.T;
  w.P = P;
  w.x = x;
  w.h = (1 - x) * liquid.h + x * vapour.h;
  w.s = (1 - x) * liquid.s + x * vapour.s;
  w.v = (1 - x) * liquid.v + x * vapour.v;
  w.u = w.h - P * w.v;
}

int THelmholtzFluid::LineQualities(const TLineEnds& ends, int kind, Extended target, Extended roots[2]) {
  const THelmholtzWork &liquid = ends.liquid, &vapour = ends.vapour;
  const auto linear = [&](Extended low, Extended high) {
    if (!(high != low)) return 0;
    roots[0] = (target - low) / (high - low);
    return 1;
  };
  switch (kind) {
    case P_:
      // only a pseudo-pure fluid's pressure moves with the quality
      if (!PseudoPure) return 0;
      return linear(SaturationPressure(ends.T, 0), SaturationPressure(ends.T, 1));
    case H_:
      return linear(liquid.h, vapour.h);
    case S_:
      return linear(liquid.s, vapour.s);
    case V_:
      return linear(liquid.v, vapour.v);
    case U_: {
      // u(x) = h(x) - P(x) v(x), each of h, P and v linear in x: c0 + c1 x + c2 x^2
      const Extended P0 = SaturationPressure(ends.T, 0), P1 = SaturationPressure(ends.T, 1);
      const Extended dh = vapour.h - liquid.h, dP = P1 - P0, dv = vapour.v - liquid.v;
      const Extended c0 = liquid.h - P0 * liquid.v - target, c1 = dh - P0 * dv - dP * liquid.v, c2 = -dP * dv;
      if (std::fabs(c2) <= 1e-15L * std::fabs(c1)) {
        if (!(c1 != 0)) return 0;
        roots[0] = -c0 / c1;
        return 1;
      }
      const Extended discriminant = c1 * c1 - 4 * c2 * c0;
      if (discriminant < 0) return 0;
      const Extended q = -(c1 + std::copysign(std::sqrt(discriminant), c1)) / 2;
      Extended r1 = q / c2, r2 = q != 0 ? c0 / q : r1;
      if (r1 > r2) std::swap(r1, r2);
      // one Newton step on each takes up the rounding of the formula
      for (Extended* r : {&r1, &r2}) {
        const Extended slope = c1 + 2 * c2 * *r;
        if (slope != 0) *r -= (c0 + (c1 + c2 * *r) * *r) / slope;
      }
      roots[0] = r1;
      roots[1] = r2;
      return 2;
    }
    default:
      return 0;
  }
}

int THelmholtzFluid::SolveOnLine(int ka, Extended a, int kb, Extended b, Extended Tstart, THelmholtzWork& w,
                                 Extended& quality) {
  quality = std::numeric_limits<Extended>::quiet_NaN();
  const std::int32_t saved = ErrorNumber;
  // the mixture of these ends with the value b of kind kb, at the pressure P of the quality (the given
  // pressure where P is given); the number of qualities in [0, 1]
  const auto mixWith = [&](const TLineEnds& ends, Extended Pgiven, THelmholtzWork& state) {
    Extended roots[2];
    const int n = LineQualities(ends, kb, b, roots);
    if (n == 0) return 0;
    int inside = 0;
    Extended x = roots[0];
    for (int i = 0; i < n; ++i) {
      if (roots[i] >= 0 && roots[i] <= 1) {
        if (inside == 0) x = roots[i];
        ++inside;
      }
    }
    // outside [0, 1] the root nearest to it tells how far off the line the values lie
    if (inside == 0 && n == 2 && std::fabs(roots[1] - 0.5L) < std::fabs(roots[0] - 0.5L)) x = roots[1];
    quality = x;
    LineMixture(ends, x, Pgiven > 0 ? Pgiven : SaturationPressure(ends.T, x), state);
    return inside;
  };
  const auto finish = [&](int found) {
    ErrorNumber = saved;
    if (found == 1) {
      KeepGiven(ka, a, w);
      KeepGiven(kb, b, w);
      if (ka == U_ || kb == U_)
        w.h = w.u + w.P * w.v;
      else
        w.u = w.h - w.P * w.v;
    }
    return found;
  };
  TLineEnds ends;
  if (ka == T_) {
    if (!LineEndsAt(a, ends)) return finish(0);
    return finish(mixWith(ends, 0, w));
  }
  if (ka == P_ && !PseudoPure) {
    // a pure fluid's pressure fixes the temperature of its mixtures
    if (!(a > 0 && a < Pc)) return finish(0);
    const Extended T = SaturationTemperature(a, 0);
    if (HasError() || !LineEndsAt(T, ends)) return finish(0);
    return finish(mixWith(ends, a, w));
  }
  // Along the line: at each temperature the quality from the first kind (the pressure of a pseudo-pure
  // fluid, else the volume, the entropy or the enthalpy, all linear in x), and the second kind's value of
  // that mixture against its target.
  int primary = ka, secondary = kb;
  Extended pTarget = a, sTarget = b;
  const auto rank = [](int kind) { return kind == P_ ? 0 : kind == V_ ? 1 : kind == S_ ? 2 : kind == H_ ? 3 : 4; };
  if (rank(kb) < rank(ka)) {
    std::swap(primary, secondary);
    std::swap(pTarget, sTarget);
  }
  if (primary == U_) return finish(0);  // (h, u) names no state
  const auto mixtureAt = [&](Extended T, THelmholtzWork& state, Extended& x) {
    TLineEnds e;
    Extended roots[2];
    if (!LineEndsAt(T, e) || LineQualities(e, primary, pTarget, roots) != 1) return false;
    x = roots[0];
    LineMixture(e, x, primary == P_ ? pTarget : SaturationPressure(T, x), state);
    return Finite(state.Of(secondary));
  };
  const auto residual = [&](Extended T, Extended& r) {
    THelmholtzWork state;
    Extended x = 0;
    if (!mixtureAt(T, state, x)) return false;
    r = state.Of(secondary) - sTarget;
    return true;
  };
  // A temperature found by a search is a mixture with the values where the second value is met to the
  // rounding (a liquid just beyond the line's end meets it to within the search's tolerance at that end).
  const Extended R = SpecificGasConstant();
  const Extended scale = secondary == V_ || secondary == P_ ? std::fabs(sTarget)
                         : secondary == S_                ? std::max(std::fabs(sTarget), R)
                                                          : std::max(std::fabs(sTarget), R * Tc);
  const auto meets = [&](Extended T) {
    Extended r = 0;
    return residual(T, r) && std::fabs(r) <= 1E-13L * scale;
  };
  Extended lo = 0, flo = 0, hi = 0, fhi = 0;
  bool bracketed = false;
  // the line from the fluid's lowest temperature up to Tc (below TMin its equations are extrapolated)
  Extended top = Tc * (1 - 1E-12L), bottom = TMin * (1 - 1E-9L);
  if (primary == P_) {
    // a pseudo-pure fluid's mixtures at P lie between its bubble and dew temperatures
    if (!(pTarget > 0 && pTarget < Pc)) return finish(0);
    const Extended Tb = SaturationTemperature(pTarget, 0);
    if (HasError()) return finish(0);
    const Extended Td = SaturationTemperature(pTarget, 1);
    if (HasError()) return finish(0);
    lo = std::min(Tb, Td), hi = std::max(Tb, Td);
    // Along the isobar the second kind need not be monotonic (next to the dew line the dew vapour at a
    // lower temperature is the lighter): every temperature between the two with the value is sought, and
    // two mixtures with the values are told.
    std::vector<Extended> found;
    const Extended tolerance = 1E-9L * (1 + std::fabs(sTarget));
    for (const Extended root : SaturatedLineRoots(residual, lo, hi, tolerance)) {
      const Extended exact = RefineRoot(residual, root, 1E-15L * root, lo, hi, tolerance);
      THelmholtzWork state;
      Extended x = 0;
      if (mixtureAt(exact, state, x) && x >= -1E-12L && x <= 1 + 1E-12L && meets(exact)) found.push_back(exact);
    }
    if (found.size() >= 2) {
      Extended x = 0;
      mixtureAt(found.front(), w, x);
      quality = x;
      return finish(2);
    }
    if (found.size() == 1) {
      // (a quality a rounding beyond an end is that end)
      TLineEnds e;
      Extended roots[2];
      if (!LineEndsAt(found.front(), e) || LineQualities(e, P_, pTarget, roots) != 1) return finish(0);
      quality = std::clamp(roots[0], Extended(0), Extended(1));
      LineMixture(e, quality, pTarget, w);
      return finish(1);
    } else {
      bracketed = residual(lo, flo) && residual(hi, fhi) && ((flo > 0) != (fhi > 0) || flo == 0 || fhi == 0);
    }
    if (!bracketed) {
      // the ends themselves: the temperatures' rounding can leave the target just beyond them
      Extended f0 = 0;
      const Extended Tm = (lo + hi) / 2;
      bracketed = residual(Tm, f0) &&
                  BracketAround(residual, Tm, f0, (hi - lo) / 2, bottom, top, lo, flo, hi, fhi);
    }
  } else if (!(Tstart > 0)) {
    // no start: the whole line from TMin up to Tc, every temperature with the values
    const Extended tolerance = 1E-9L * (1 + std::fabs(sTarget));
    std::vector<Extended> found;
    for (const Extended root : SaturatedLineRoots(residual, bottom, top, tolerance)) {
      const Extended exact = RefineRoot(residual, root, 1E-15L * root, bottom, top, tolerance);
      THelmholtzWork state;
      Extended x = 0;
      if (mixtureAt(exact, state, x) && x >= 0 && x <= 1 && meets(exact)) found.push_back(exact);
    }
    if (found.empty()) return finish(0);
    Extended x = 0;
    if (!mixtureAt(found.front(), w, x)) return finish(0);
    quality = x;
    return finish(found.size() >= 2 ? 2 : 1);
  } else {
    // within 5 % of the start: the mixture sought lies next to a state the secants left
    Extended f0 = 0;
    if (!(Tstart > 0) || !residual(Tstart, f0)) return finish(0);
    top = std::min(top, 1.05L * Tstart);
    bottom = std::max(bottom, 0.95L * Tstart);
    bracketed = f0 == 0 ? (lo = hi = Tstart, flo = fhi = 0, true)
                        : BracketAround(residual, Tstart, f0, 1E-9L * Tstart, bottom, top, lo, flo, hi, fhi);
  }
  if (!bracketed) return finish(0);
  Extended fRoot = 0;
  const Extended T = lo == hi ? lo : NarrowToRounding(residual, lo, flo, hi, fhi, fRoot);
  Extended x = 0;
  if (!mixtureAt(T, w, x)) return finish(0);
  quality = x;
  return finish(x >= 0 && x <= 1 ? 1 : 0);
}

bool THelmholtzFluid::NewtonSinglePhase(int ka, Extended a, int kb, Extended b, Extended& T, Extended& rho) {
  if (!HasSlopes() || !(T > 0 && rho > 0)) return false;
  const Extended R = SpecificGasConstant();
  const int kinds[2] = {ka, kb};
  const Extended targets[2] = {a, b};
  Extended scales[2];
  for (int i = 0; i < 2; ++i) {
    const Extended t = std::fabs(targets[i]);
    scales[i] = kinds[i] == S_ ? std::max(t, R) : kinds[i] == H_ || kinds[i] == U_ ? std::max(t, R * Tc) : t;
    if (!(scales[i] > 0)) return false;
  }
  THelmholtzSlopes sl;
  sl.withEntropy = ka == S_ || kb == S_;
  Extended f[2], J[2][2];
  // scaled residuals and their derivatives in T and rho
  const auto evaluate = [&](Extended Tt, Extended rt) {
    if (!(Tt > 0 && rt > 0) || !SlopesAt(Tc / Tt, rt * vc, sl)) return false;
    for (int i = 0; i < 2; ++i) {
      Extended value = 0, dT = 0, dRho = 0;
      switch (kinds[i]) {
        case T_:
          value = Tt, dT = 1;
          break;
        case P_:
          value = sl.P, dT = sl.dPdT, dRho = sl.dPdrho;
          break;
        case H_:
          value = sl.h, dT = sl.dhdT, dRho = sl.dhdrho;
          break;
        case U_:
          value = sl.u, dT = sl.dudT, dRho = sl.dudrho;
          break;
        case S_:
          value = sl.s, dT = sl.dsdT, dRho = sl.dsdrho;
          break;
        case V_:
          value = 1 / rt, dRho = -1 / (rt * rt);
          break;
        default:
          return false;
      }
      f[i] = (value - targets[i]) / scales[i];
      J[i][0] = dT / scales[i];
      J[i][1] = dRho / scales[i];
      if (!Finite(f[i]) || !Finite(J[i][0]) || !Finite(J[i][1])) return false;
    }
    return true;
  };
  if (!evaluate(T, rho)) return false;
  Extended merit = std::max(std::fabs(f[0]), std::fabs(f[1]));
  for (int step = 0; step < 40 && merit > 0; ++step) {
    const Extended det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    if (!(det != 0) || !Finite(det)) break;
    const Extended dT = (-f[0] * J[1][1] + J[0][1] * f[1]) / det;
    const Extended dRho = (-J[0][0] * f[1] + J[1][0] * f[0]) / det;
    if (!Finite(dT) || !Finite(dRho)) break;
    if (std::fabs(dT) <= 1E-18L * T && std::fabs(dRho) <= 1E-18L * rho) break;  // at the rounding
    // keep T within a factor 2 and rho within a factor 4 of the current point; halve while the misfit grows
    Extended lambda = 1;
    if (T + dT < 0.5L * T) lambda = std::min(lambda, -0.5L * T / dT);
    if (T + dT > 2 * T) lambda = std::min(lambda, T / dT);
    if (rho + dRho < 0.25L * rho) lambda = std::min(lambda, -0.75L * rho / dRho);
    if (rho + dRho > 4 * rho) lambda = std::min(lambda, 3 * rho / dRho);
    const Extended T0 = T, rho0 = rho;
    Extended f0[2] = {f[0], f[1]}, J0[2][2] = {{J[0][0], J[0][1]}, {J[1][0], J[1][1]}};
    bool fell = false;
    for (int halving = 0; halving < 40; ++halving, lambda /= 2) {
      const Extended Tn = T0 + lambda * dT, rn = rho0 + lambda * dRho;
      if (evaluate(Tn, rn)) {
        const Extended m = std::max(std::fabs(f[0]), std::fabs(f[1]));
        // at the rounding a full step may leave the misfit as it is
        if (m < merit || (lambda == 1 && m <= merit && m <= 1E-17L)) {
          T = Tn, rho = rn, merit = m, fell = true;
          break;
        }
      }
    }
    if (!fell) {
      f[0] = f0[0], f[1] = f0[1];
      for (int i = 0; i < 2; ++i) J[i][0] = J0[i][0], J[i][1] = J0[i][1];
      break;
    }
  }
  return merit <= 1E-14L;
}

bool THelmholtzFluid::SinglePhaseState(Extended T, Extended rho, Extended quality, THelmholtzWork& w) {
  if (!(T > 0 && rho > 0)) return false;
  // below Tc the state must lie beyond the saturated end of its own side (the equation's own volumes decide)
  if (T < Tc && QualityFromVolume(T, 1 / rho) != quality) return false;
  const std::int32_t saved = ErrorNumber;
  EvaluateState(Tc / T, vc * rho, w);
  const bool ok = ErrorNumber == saved && Finite(w.P) && Finite(w.h) && Finite(w.s);
  ErrorNumber = saved;
  w.x = quality;
  return ok;
}

bool THelmholtzFluid::NearSaturationLine(Extended T, Extended v) {
  if (!(T > 0 && T < Tc && v > 0)) return false;
  const std::int32_t saved = ErrorNumber;
  const Extended liquid = EquationSaturatedDensity(0, T), vapour = EquationSaturatedDensity(1, T);
  ErrorNumber = saved;
  const Extended rho = 1 / v;
  // a liquid's volume hardly changes with its pressure, a vapour's in proportion to it
  return rho <= liquid * (1 + 1E-3L) && rho >= vapour * (1 - 0.05L);
}

void THelmholtzFluid::SettleNearLine(int ka, Extended a, int kb, Extended b, const TSolveInputs& in,
                                     THelmholtzWork& w) {
  if (HasError() || !(w.T > 0 && w.T < Tc) || !(w.v > 0)) return;
  const bool mixture = w.x >= 0 && w.x <= 1;
  if (!mixture && !NearSaturationLine(w.T, w.v)) return;
  const std::int32_t saved = ErrorNumber;
  // the single phase beside the line on the side of a state (of a mixture: the side of its nearer end),
  // from the state itself, or from the saturated end of that side at temperature T
  THelmholtzWork single;
  bool singleOk = false;
  const auto trySingle = [&](bool liquid, Extended T, bool fromEnd) {
    Extended rho = 1 / w.v;
    if (fromEnd) rho = EquationSaturatedDensity(liquid ? 0 : 1, T) * (liquid ? 1 + 1E-12L : 1 - 1E-12L);
    singleOk = NewtonSinglePhase(ka, a, kb, b, T, rho) &&
               SinglePhaseState(T, rho, liquid ? QualityLiquid : QualityVapour, single);
    if (singleOk) {
      KeepGiven(ka, a, single);
      KeepGiven(kb, b, single);
    }
  };
  if (!mixture) {
    // A single phase that meets both values to the rounding on its side, clearly off the saturation
    // pressure, is the state: no mixture of a pure fluid has its values (a pseudo-pure fluid's line is not
    // bound by that: its mixture is sought as well).
    trySingle(w.x == QualityLiquid, w.T, false);
    const Extended Ps = SaturationPressure(single.T, w.x == QualityLiquid ? 0 : 1);
    if (singleOk && NoError() && !PseudoPure && std::fabs(single.P / Ps - 1) > 1E-6L) {
      ErrorNumber = saved;
      w = single;
      return;
    }
    ErrorNumber = saved;
  }
  // the mixture of the line with both values, from the state's temperature
  THelmholtzWork line;
  Extended xLine = std::numeric_limits<Extended>::quiet_NaN();
  const int mixtures = SolveOnLine(ka, a, kb, b, w.T, line, xLine);
  const bool lineOk = mixtures == 1;
  if (mixtures >= 2) {
    ErrorNumber = saved;
    SetError(msg::StateNotDeterminedCompressed, KindLetter(ka), ValueWithUnits(ka, in.UserValue(ka)), KindLetter(kb),
             ValueWithUnits(kb, in.UserValue(kb)));
    return;
  }
  if (mixture && (!lineOk || xLine < 1E-3L || xLine > 1 - 1E-3L)) {
    const bool liquid = (Finite(xLine) ? xLine : w.x) < 0.5L;
    trySingle(liquid, Finite(line.T) && line.T > 0 ? line.T : w.T, true);
  }
  ErrorNumber = saved;
  if (lineOk && singleOk) {
    // Both meet the values at a saturated end itself, to the rounding (the same state), or where the
    // mixture's quality is within the rounding of an end: at a low saturation pressure a liquid a little
    // above it differs from the saturated liquid by less in u and s than the rounding of a quality (its
    // pressure is not told by the pair: the single phase that meets the values is the answer).
    const bool same = std::fabs(line.P / single.P - 1) <= 1E-9L && std::fabs(line.v / single.v - 1) <= 1E-9L;
    if (same) {
      w = line;
    } else if (std::min(xLine, 1 - xLine) < 1E-12L) {
      w = single;
    } else {
      SetError(msg::StateNotDeterminedCompressed, KindLetter(ka), ValueWithUnits(ka, in.UserValue(ka)), KindLetter(kb),
               ValueWithUnits(kb, in.UserValue(kb)));
    }
  } else if (lineOk) {
    w = line;
  } else if (singleOk) {
    w = single;
  }
}

int THelmholtzFluid::SolveAtVolume(int kind, Extended target, Extended v, Extended Tstart, THelmholtzWork& w) {
  if (!(v > 0)) return 0;
  const std::int32_t saved = ErrorNumber;
  const Extended delta = vc / v;
  // the value of kind at T and the given volume (a mixture where the volume lies inside the line at T),
  // against its target; the variable is ln T
  const auto residual = [&](Extended z, Extended& r) {
    const Extended T = std::exp(z);
    if (!(T > 0) || !Finite(T)) return false;
    THelmholtzWork state;
    EvaluateState(Tc / T, delta, state);
    const bool ok = ErrorNumber == saved && Finite(state.Of(kind));
    ErrorNumber = saved;
    r = state.Of(kind) - target;
    return ok;
  };
  std::vector<Extended> roots;
  if (Tstart > 0) {
    Extended f0 = 0, a = 0, fa = 0, b = 0, fb = 0;
    const Extended z0 = std::log(Tstart);
    if (!residual(z0, f0)) return 0;
    if (f0 == 0) {
      roots.push_back(z0);
    } else if (BracketAround(residual, z0, f0, 1E-10L, std::log(0.5L * TMin), std::log(2 * TMax), a, fa, b, fb)) {
      // a sign change that is a jump of the value is no root
      Extended r = 0;
      const Extended z = NarrowToRounding(residual, a, fa, b, fb, r);
      if (std::fabs(r) <= 1E-6L * (1 + std::fabs(target))) roots.push_back(z);
    }
  } else {
    // Every temperature of the fluid's range with the value: at a fixed volume h, u, s and P rise with T
    // wherever the states are stable, so one is expected; the others are artefacts of the equations
    // beyond their data, and two of them name no state.
    // Samples in ln T (more where the line lies, below Tc), each sign change between two narrowed down; a
    // change that is a jump of the value is no root.
    const Extended tolerance = 1E-6L * (1 + std::fabs(target));
    const Extended low = std::log(TMin), high = std::log(TMax);
    const Extended knee = Tc > TMin && Tc < TMax ? std::log(Tc) : high;
    std::vector<Extended> zs;
    for (int i = 0; i <= 48; ++i) zs.push_back(low + (knee - low) * i / 48);
    for (int i = 1; i <= 16 && knee < high; ++i) zs.push_back(knee + (high - knee) * i / 16);
    Extended za = zs.front(), fa = 0;
    bool okA = residual(za, fa);
    for (std::size_t i = 1; i < zs.size(); ++i) {
      Extended zb = zs[i], fb = 0;
      const bool okB = residual(zb, fb);
      if (okA && okB && (fa == 0 || (fa > 0) != (fb > 0))) {
        Extended r = fa;
        const Extended z = fa == 0 ? za : NarrowToRounding(residual, za, fa, zb, fb, r);
        if (std::fabs(r) <= tolerance && (roots.empty() || z > roots.back())) roots.push_back(z);
      }
      za = zb, fa = fb, okA = okB;
    }
    if (okA && fa == 0 && (roots.empty() || za > roots.back())) roots.push_back(za);
  }
  ErrorNumber = saved;
  if (roots.size() != 1) return static_cast<int>(roots.size());
  const Extended T = std::exp(roots.front());
  EvaluateState(Tc / T, delta, w);
  w.v = v;
  w.x = T < Tc ? QualityFromVolume(T, v) : QualityVapour;
  if (kind == P_) w.P = target;
  if (kind == H_) w.h = target;
  if (kind == U_) w.u = target;
  if (kind == S_) w.s = target;
  const bool ok = ErrorNumber == saved;
  ErrorNumber = saved;
  return ok ? 1 : 0;
}

}  // namespace qor
