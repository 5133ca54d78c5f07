#include "solver/minmax_methods.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/warnings.h"

namespace qor {

namespace {

constexpr Extended GoldenRatio = 1.618034L;
constexpr Extended LargestParabolicExpansion = 100;
constexpr Extended SmallestDivisor = 1E-20L;
constexpr Extended GradientStep = 1E-4L;

using TDirectionSet = std::array<TSearchVector, MaxIndependentVars + 1>;  // [k][i]: component i of direction k

std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

TVariableInfo& Independent(const TMinMaxSearch& s, std::int32_t i) { return *MainModule->Variable(s.Vars[At(i)]); }

Extended ClampToBounds(const TVariableInfo& v, Extended x) { return std::clamp(x, v.Lower, std::max(v.Lower, v.Upper)); }

Extended& H(TMinMaxSearch& s, std::int32_t i, std::int32_t j) {
  return s.InverseHessian[At((i - 1) * MaxIndependentVars + (j - 1))];
}

void ResetDirections(const TMinMaxSearch& s, TDirectionSet& directions) {
  for (std::int32_t k = 1; k <= s.Count; ++k)
    for (std::int32_t i = 1; i <= s.Count; ++i) directions[At(k)][At(i)] = k == i ? 1 : 0;
}

// The base point from the independent variables' values.
void BaseFromValues(TMinMaxSearch& s) {
  for (std::int32_t i = 1; i <= s.Count; ++i) s.SearchBase[At(i)] = Independent(s, i).Value;
}

// The end of both methods: the model solved at the best point found (at the base point when no
// evaluation qualified as best).
void SolveAtBestPoint(TMinMaxSearch& s) {
  if (s.Tally.Best == NoValue) s.BestPoint = s.SearchBase;
  for (std::int32_t i = 1; i <= s.Count; ++i) Independent(s, i).Value = s.BestPoint[At(i)];
  EvaluatePoint(s, s.BestPoint);
}

bool Stopped() { return ErrorNumber > 0 || AbortRequested; }

// Whether x sits on the lower (side -1) or upper (side 1) bound of v: within a part of that bound's own
// size (of the span up to 1 for a bound at 0). Not of the other bound's size: in bounds 0 to 1E20 a value
// of 1 is far from 0.
bool OnBound(const TVariableInfo& v, Extended x, int side) {
  const Extended span = std::fabs(v.Upper - v.Lower);
  const Extended bound = side < 0 ? v.Lower : v.Upper;
  const Extended tolerance = 1E-12L * std::max<Extended>({std::fabs(bound), std::min<Extended>(span, 1), 1E-300L});
  return side < 0 ? x <= v.Lower + tolerance : x >= v.Upper - tolerance;
}

// The direction with the components that push into an active bound at the base point removed: a bound
// the base sits on is not crossed, so moving along such a component cannot lower the objective.
void ProjectOnBounds(const TMinMaxSearch& s, TSearchVector& direction) {
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    const TVariableInfo& v = Independent(s, i);
    const Extended x = s.SearchBase[At(i)], d = direction[At(i)];
    if ((d < 0 && OnBound(v, x, -1)) || (d > 0 && OnBound(v, x, 1))) direction[At(i)] = 0;
  }
}

bool IsZero(const TMinMaxSearch& s, const TSearchVector& direction) {
  for (std::int32_t i = 1; i <= s.Count; ++i)
    if (direction[At(i)] != 0) return false;
  return true;
}

}  // namespace

Extended LimitStep(const TMinMaxSearch& s, Extended t) {
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    const TVariableInfo& v = *MainModule->Variable(s.Vars[At(i)]);
    const Extended base = s.SearchBase[At(i)], direction = s.SearchDirection[At(i)];
    const Extended p = t * direction + base;
    if (p < v.Lower) return (v.Lower - base) / direction;
    if (p > v.Upper) return (v.Upper - base) / direction;
  }
  return t;
}

void BracketMinimum(TMinMaxSearch& s, TSearchRecord& r) {
  TSearchPoint& a = r.First;
  TSearchPoint& b = r.Second;
  TSearchPoint& c = r.Third;
  TSearchPoint u;
  const auto evaluate = [&s](TSearchPoint& p) { p.F = EvaluateObjective(s, p.X); };
  const Extended trial = b.X;
  a.X = LimitStep(s, a.X);
  b.X = LimitStep(s, b.X);
  // A base on the bound that the first step runs into has no room that way: the bracket is looked for on
  // the other side (a search started on an upper bound would else never leave it).
  if (b.X == a.X && trial != a.X) b.X = LimitStep(s, a.X - (trial - a.X));
  evaluate(a);
  evaluate(b);
  if (b.F > a.F) std::swap(a, b);
  c.X = LimitStep(s, b.X + GoldenRatio * (b.X - a.X));
  evaluate(c);
  while (c.F <= b.F && ErrorNumber <= 0 && !AbortRequested) {
    const Extended rr = (b.X - a.X) * (b.F - c.F);
    const Extended q = (b.X - c.X) * (b.F - a.F);
    Extended den = std::fabs(q - rr);
    if (den <= SmallestDivisor) den = SmallestDivisor;
    if (q - rr < 0) den = -den;
    u.X = LimitStep(s, b.X - ((b.X - c.X) * q - (b.X - a.X) * rr) / (2 * den));
    const Extended ulim = LimitStep(s, b.X + LargestParabolicExpansion * (c.X - b.X));
    if ((b.X - u.X) * (u.X - c.X) > 0) {
      evaluate(u);
      if (u.F < c.F) {
        a = b;
        b = u;
        break;
      }
      if (u.F > b.F) {
        c = u;
        break;
      }
      u.X = LimitStep(s, c.X + GoldenRatio * (c.X - b.X));
      evaluate(u);
    } else if ((c.X - u.X) * (u.X - ulim) > 0) {
      evaluate(u);
      if (u.F < c.F) {
        b = c;
        c = u;
        u.X = LimitStep(s, c.X + GoldenRatio * (c.X - b.X));
        evaluate(u);
      }
    } else if ((u.X - ulim) * (ulim - c.X) >= 0) {
      if (ulim == b.X || ulim == c.X) break;  // a limit stops the expansion
      u.X = ulim;
      evaluate(u);
    } else {
      u.X = LimitStep(s, c.X + GoldenRatio * (c.X - b.X));
      evaluate(u);
    }
    a = b;
    b = c;
    c = u;
  }
  // a: the smallest abscissa, b: the largest, c: the one between.
  if (b.X < a.X) std::swap(a, b);
  if (b.X < c.X) std::swap(b, c);
  if (a.X > c.X) std::swap(a, c);
  if (a.X < 0 && b.X > 0) {
    c.X = 0;
    c.F = s.Tally.Best;
  } else {
    c.X = (a.X + b.X) / 2;
  }
}

void LineMinimize(TMinMaxSearch& s, Extended& f) {
  Extended sum = 0;
  for (std::int32_t i = 1; i <= s.Count; ++i) sum += s.SearchDirection[At(i)] * s.SearchDirection[At(i)];
  if (sum <= 0) {
    ErrorNumber = msg::SolutionSetDivergedProblem;
    return;
  }
  ++s.LineSearches;
  // The first step is a unit step along the direction, or a billionth of the largest of the base's
  // components it moves where that is longer: next to a value of 5E19 a step of 1 is lost in rounding,
  // and the objective's last digits would pass for a minimum beside the base.
  Extended scale = 0;
  for (std::int32_t i = 1; i <= s.Count; ++i)
    if (s.SearchDirection[At(i)] != 0) scale = std::max(scale, std::fabs(s.SearchBase[At(i)]));
  TSearchRecord r;
  r.First.X = 0;
  r.Second.X = std::max<Extended>(1, scale * 1E-9L) / std::sqrt(sum);
  BracketMinimum(s, r);
  Extended t = 0;
  f = QuadraticSearch(s, r, t);
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    s.SearchDirection[At(i)] *= t;
    s.SearchBase[At(i)] = ClampToBounds(Independent(s, i), s.SearchBase[At(i)] + s.SearchDirection[At(i)]);
  }
}

namespace {
// Adds a warning when the best point found is not where the objective stops changing.
void WarnUnlessStationary(TMinMaxSearch& s);
}  // namespace

void DirectSearch(TMinMaxSearch& s) {
  const std::int32_t n = s.Count;
  TDirectionSet directions{};
  BaseFromValues(s);
  ResetDirections(s, directions);
  s.SearchDirection = directions[At(n)];
  Extended fbest = EvaluateObjective(s, 0);
  bool unitDirections = true;
  while (ErrorNumber <= 0 && !AbortRequested) {
    // One cycle: a line search along every direction of the set, noting the one that gained most.
    const TSearchVector start = s.SearchBase;
    const Extended fstart = fbest;
    std::int32_t biggest = 0;
    Extended biggestGain = 0;
    for (std::int32_t k = n; k >= 1 && !Stopped(); --k) {
      const Extended before = fbest;
      s.SearchDirection = directions[At(k)];
      LineMinimize(s, fbest);
      if (before - fbest > biggestGain || biggest == 0) {
        biggestGain = std::max<Extended>(before - fbest, 0);
        biggest = k;
      }
    }
    if (Stopped()) break;
    TSearchVector d{}, extrapolated{};
    Extended sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      d[At(i)] = s.SearchBase[At(i)] - start[At(i)];
      sum += d[At(i)] * d[At(i)];
      extrapolated[At(i)] = ClampToBounds(Independent(s, i), s.SearchBase[At(i)] + d[At(i)]);
    }
    // The cycle has converged when its whole displacement is within the tolerance of every variable, along
    // the variables' own directions: directions that mix the variables may all point into a bound the
    // point has reached, where a variable's own direction still runs along it.
    s.SearchDirection = d;
    if (sum == 0 || StepConverged(s, 1)) {
      if (unitDirections) break;
      ResetDirections(s, directions);
      unitDirections = true;
      continue;
    }
    // The displacement of the cycle joins the set in place of the direction that gained most, and the
    // point is minimised along it, unless the point twice as far along it is no better or the set would
    // lose a direction it still needs (the usual tests of the direction-set method). On a quadratic
    // objective the directions become conjugate, so that a valley across the variables is followed instead
    // of zigzagged down.
    const Extended fend = fbest;
    const Extended fext = EvaluatePoint(s, extrapolated);
    if (Stopped()) break;
    if (fext >= fstart) continue;
    const Extended a = fstart - fend - biggestGain, b = fstart - fext;
    if (2 * (fstart - 2 * fend + fext) * a * a - biggestGain * b * b >= 0) continue;
    const Extended length = std::sqrt(sum);
    for (std::int32_t i = 1; i <= n; ++i) d[At(i)] /= length;
    directions[At(biggest)] = directions[At(1)];
    directions[At(1)] = d;
    unitDirections = false;
    s.SearchDirection = d;
    LineMinimize(s, fbest);
  }
  if (!Stopped()) WarnUnlessStationary(s);
  SolveAtBestPoint(s);
}

Extended RelativeTrialPoint(Extended step, Extended v, Extended lower, Extended upper) {
  const Extended t = v != 0 ? (1 + step) * v : step;
  if (t < lower) return lower + 1E-20L;
  if (t > upper) return upper - 1E-20L;
  return t;
}

void ObjectiveGradient(TMinMaxSearch& s, TSearchVector& g, Extended* lowest) {
  TModuleRecord& m = *MainModule;
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    TVariableInfo& v = Independent(s, i);
    v.Value = ClampToBounds(v, s.SearchBase[At(i)]);
  }
  const auto solvedValue = [&m, &s](TVariableInfo& v, Extended x) {
    v.Value = x;
    if (ErrorNumber <= 0 && m.UnknownCount > 0) SolveAtPoint(s);
    const TVariableInfo* objective = m.Variable(MinMaxSettings.ObjectiveVar);
    return objective != nullptr ? objective->Value * s.Tally.Sign : NoValue;
  };
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    TVariableInfo& v = Independent(s, i);
    v.SavedValue = v.Value;
    const Extended x1 = RelativeTrialPoint(-GradientStep, v.SavedValue, v.Lower, v.Upper);
    const Extended f1 = solvedValue(v, x1);
    m.IterationCount = 1;
    const Extended x2 = RelativeTrialPoint(GradientStep, v.SavedValue, v.Lower, v.Upper);
    const Extended f2 = solvedValue(v, x2);
    g[At(i)] = x1 != x2 ? (f1 - f2) / (x1 - x2) : 0;
    v.Value = v.SavedValue;
    if (lowest != nullptr && ErrorNumber <= 0)
      for (const Extended f : {f1, f2})
        if (f != NoValue && (*lowest == NoValue || f < *lowest)) *lowest = f;
  }
}

namespace {
void WarnUnlessStationary(TMinMaxSearch& s) {
  // The gradient at the best point, with the components that push into a bound the point sits on taken
  // out; each component weighed by the size of its variable, against the size of the objective.
  const TSearchVector base = s.SearchBase;
  if (s.Tally.Best != NoValue) s.SearchBase = s.BestPoint;
  TSearchVector g{};
  Extended lowest = NoValue;
  ObjectiveGradient(s, g, &lowest);
  if (Stopped()) {
    s.SearchBase = base;
    return;
  }
  for (std::int32_t i = 1; i <= s.Count; ++i) g[At(i)] = -g[At(i)];
  ProjectOnBounds(s, g);
  Extended change = 0, f = s.Tally.Best != NoValue ? std::fabs(s.Tally.Best) : 0;
  std::int32_t steepest = 0;
  for (std::int32_t i = 1; i <= s.Count; ++i) {
    const Extended part = std::fabs(g[At(i)]) * std::max<Extended>(std::fabs(s.SearchBase[At(i)]), 1);
    if (part > change) {
      change = part;
      steepest = i;
    }
  }
  s.SearchBase = base;
  if (steepest == 0 || change <= 1E-3L * std::max<Extended>(f, 1)) return;
  // A slope the difference shows but no point beside the best one lower than it: the best point sits in a
  // narrow valley whose curvature the difference cannot resolve, not on a slope the search left.
  if (s.Tally.Best != NoValue && lowest != NoValue && !(lowest < s.Tally.Best - 1E-12L * std::fabs(s.Tally.Best)))
    return;
  MessageParams[1] = Independent(s, steepest).Name.substr(0, MessageParamLength);
  AddWarning(MessageTextOf(msg::SearchStoppedPointWhere));
}
}  // namespace

void ResetInverseHessian(TMinMaxSearch& s, std::int32_t& iteration) {
  for (std::int32_t i = 1; i <= s.Count; ++i)
    for (std::int32_t j = 1; j <= s.Count; ++j) H(s, i, j) = i == j ? 1 : 0;
  iteration = 0;
}

void VariableMetricSearch(TMinMaxSearch& s) {
  const std::int32_t n = s.Count;
  s.InverseHessian.fill(0);
  BaseFromValues(s);
  const TSearchVector startPoint = s.SearchBase;
  Extended fp = EvaluatePoint(s, s.SearchBase);
  const Extended fstart = fp;
  TSearchVector g{}, dg{}, hdg{};
  ObjectiveGradient(s, g);
  std::int32_t iteration = 0;
  ResetInverseHessian(s, iteration);
  for (std::int32_t i = 1; i <= n; ++i) s.SearchDirection[At(i)] = -g[At(i)];
  ProjectOnBounds(s, s.SearchDirection);
  // A line search that gains nothing ends the search only along the steepest descent with the bounds
  // the point sits on taken out: after a step along the metric's direction (which a bound may have cut
  // short) the search goes on once along that descent.
  bool alongDescent = true;
  while (ErrorNumber <= 0 && !AbortRequested) {
    ++iteration;
    Extended fret = fp;
    if (!IsZero(s, s.SearchDirection)) LineMinimize(s, fret);
    if (Stopped()) break;
    const bool stalled = 2 * std::fabs(fret - fp) <= 1E-7L * (std::fabs(fret) + std::fabs(fp) + 1E-15L);
    if (stalled && alongDescent) break;
    if (stalled) {
      ObjectiveGradient(s, g);
      if (Stopped()) break;
      for (std::int32_t i = 1; i <= n; ++i) s.SearchDirection[At(i)] = -g[At(i)];
      ProjectOnBounds(s, s.SearchDirection);
      if (IsZero(s, s.SearchDirection)) break;
      ResetInverseHessian(s, iteration);
      alongDescent = true;
      fp = fret;
      continue;
    }
    alongDescent = false;
    dg = g;
    ObjectiveGradient(s, g);
    for (std::int32_t i = 1; i <= n; ++i) dg[At(i)] = g[At(i)] - dg[At(i)];
    Extended fac = 0, fae = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      hdg[At(i)] = 0;
      for (std::int32_t j = 1; j <= n; ++j) hdg[At(i)] += H(s, i, j) * dg[At(j)];
    }
    for (std::int32_t i = 1; i <= n; ++i) {
      fac += dg[At(i)] * s.SearchDirection[At(i)];
      fae += dg[At(i)] * hdg[At(i)];
    }
    if (std::fabs(fac) < 1E-30L) {
      fac = 1E-6L;
      iteration = n + 1;
    }
    fac = 1 / fac;
    if (std::fabs(fae) < 1E-30L) {
      fae = 1E-6L;
      iteration = n + 1;
    }
    const Extended fad = 1 / fae;
    for (std::int32_t i = 1; i <= n; ++i) dg[At(i)] = fac * s.SearchDirection[At(i)] - fad * hdg[At(i)];
    if (iteration > n && fret < fp) {
      ResetInverseHessian(s, iteration);
    } else {
      // The update is symmetric; each pair is computed once so that H stays exactly symmetric.
      for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = i; j <= n; ++j) {
          H(s, i, j) += fac * s.SearchDirection[At(i)] * s.SearchDirection[At(j)] - fad * hdg[At(i)] * hdg[At(j)] +
                        fae * dg[At(i)] * dg[At(j)];
          H(s, j, i) = H(s, i, j);
        }
    }
    fp = fret;
    for (std::int32_t i = 1; i <= n; ++i) {
      s.SearchDirection[At(i)] = 0;
      for (std::int32_t j = 1; j <= n; ++j) s.SearchDirection[At(i)] -= H(s, i, j) * g[At(j)];
    }
    ProjectOnBounds(s, s.SearchDirection);
    Extended slope = 0;
    for (std::int32_t i = 1; i <= n; ++i) slope += s.SearchDirection[At(i)] * g[At(i)];
    if (!(slope < 0)) {
      // The metric's direction does not descend within the bounds: the steepest descent instead.
      for (std::int32_t i = 1; i <= n; ++i) s.SearchDirection[At(i)] = -g[At(i)];
      ProjectOnBounds(s, s.SearchDirection);
      ResetInverseHessian(s, iteration);
      alongDescent = true;
    }
  }
  if (!Stopped() && fstart != NoValue && !(s.Tally.Best < fstart)) {
    // Nothing gained from the start: the gradient there showed no slope the line searches could follow (a
    // saddle, or an objective flat to first order along the variables). The direct search probes along
    // each variable with finite steps instead.
    for (std::int32_t i = 1; i <= n; ++i) Independent(s, i).Value = startPoint[At(i)];
    DirectSearch(s);
    return;
  }
  if (!Stopped()) WarnUnlessStationary(s);
  SolveAtBestPoint(s);
}

}  // namespace qor
