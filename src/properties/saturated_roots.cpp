#include "properties/saturated_roots.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

struct Sample {
  Extended T;
  Extended r;
};

constexpr int UniformSamples = 100;
constexpr int MostRefinedExtremes = 8;

// The extreme of the residual between a and c (b a sample between them whose residual is beyond both
// ends' in the direction `upward`), by golden-section search. Appends the extreme's sample when found.
void RefineExtreme(const SaturatedResidual& residual, Sample a, Sample b, Sample c, bool upward,
                   std::vector<Sample>& extra) {
  constexpr Extended g = 0.38196601125010515180L;
  auto better = [upward](Extended x, Extended y) { return upward ? x > y : x < y; };
  Extended lo = a.T, hi = c.T;
  Sample best = b;
  for (int k = 0; k < 60 && hi - lo > 1E-12L * std::fabs(hi); ++k) {
    const bool leftPart = best.T - lo > hi - best.T;
    const Extended t = leftPart ? best.T - g * (best.T - lo) : best.T + g * (hi - best.T);
    Extended r = 0;
    if (!residual(t, r) || !std::isfinite(r)) return;
    if (better(r, best.r)) {
      if (leftPart) hi = best.T;
      else lo = best.T;
      best = {t, r};
    } else if (leftPart) {
      lo = t;
    } else {
      hi = t;
    }
    if ((best.r > 0) != (b.r > 0)) break;  // the extreme crosses zero: the two roots are bracketed
  }
  if (best.T != b.T) extra.push_back(best);
}

}  // namespace

Extended NarrowSignChange(const SaturatedResidual& residual, Extended aT, Extended aR, Extended bT, Extended bR,
                          Extended& r) {
  Sample a{aT, aR}, b{bT, bR};
  int side = 0;
  for (int k = 0; k < 200; ++k) {
    if (b.T - a.T <= 1E-15L * std::fabs(b.T) || a.r == 0 || b.r == 0) break;
    Extended t = b.T - b.r * (b.T - a.T) / (b.r - a.r);
    if (!(t > a.T && t < b.T) || k % 4 == 3) t = (a.T + b.T) / 2;
    if (t <= a.T || t >= b.T) break;
    Extended rt = 0;
    if (!residual(t, rt) || !std::isfinite(rt)) {
      t = (a.T + b.T) / 2;
      if (t <= a.T || t >= b.T || !residual(t, rt) || !std::isfinite(rt)) break;
    }
    if ((rt > 0) == (a.r > 0)) {
      a = {t, rt};
      if (side == -1) b.r /= 2;
      side = -1;
    } else {
      b = {t, rt};
      if (side == 1) a.r /= 2;
      side = 1;
    }
  }
  // the halved residuals of the Illinois steps are no values: take the ends' own
  Extended ra = 0, rb = 0;
  const bool okA = residual(a.T, ra) && std::isfinite(ra);
  const bool okB = residual(b.T, rb) && std::isfinite(rb);
  if (okA && (!okB || std::fabs(ra) <= std::fabs(rb))) {
    r = ra;
    return a.T;
  }
  if (okB) {
    r = rb;
    return b.T;
  }
  r = a.r;
  return a.T;
}

std::vector<Extended> SaturatedLineRoots(const SaturatedResidual& residual, Extended low, Extended high,
                                         Extended tolerance) {
  std::vector<Extended> roots;
  if (!(high > low)) return roots;
  std::vector<Extended> temperatures;
  for (int i = 0; i < UniformSamples; ++i) temperatures.push_back(low + (high - low) * i / UniformSamples);
  temperatures.push_back(high);
  for (int k = 4; k <= 20; ++k) temperatures.push_back(high - (high - low) * std::pow(10.0L, -k / 2.0L));
  std::sort(temperatures.begin(), temperatures.end());
  std::vector<Sample> samples;
  for (Extended T : temperatures) {
    if (!samples.empty() && T <= samples.back().T) continue;
    Extended r = 0;
    if (residual(T, r) && std::isfinite(r)) samples.push_back({T, r});
  }
  // Extremes of the samples that lean towards zero without reaching it may hide two roots.
  std::vector<Sample> extra;
  for (std::size_t i = 1; i + 1 < samples.size() && extra.size() < MostRefinedExtremes; ++i) {
    const Sample &a = samples[i - 1], &b = samples[i], &c = samples[i + 1];
    if ((a.r > 0) != (b.r > 0) || (b.r > 0) != (c.r > 0) || b.r == 0) continue;
    const bool peak = b.r > a.r && b.r >= c.r, trough = b.r < a.r && b.r <= c.r;
    if ((peak && b.r < 0) || (trough && b.r > 0)) RefineExtreme(residual, a, b, c, peak, extra);
  }
  if (!extra.empty()) {
    samples.insert(samples.end(), extra.begin(), extra.end());
    std::sort(samples.begin(), samples.end(), [](const Sample& x, const Sample& y) { return x.T < y.T; });
  }
  auto add = [&](const Sample& s) {
    if (!(std::fabs(s.r) <= tolerance)) return;
    if (!roots.empty() && s.T - roots.back() <= 1E-9L * std::fabs(s.T)) return;
    roots.push_back(s.T);
  };
  auto signChange = [&](std::size_t i) {
    return i + 1 < samples.size() && samples[i].r != 0 && samples[i + 1].r != 0 &&
           (samples[i].r > 0) != (samples[i + 1].r > 0);
  };
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].r == 0) {
      add(samples[i]);
      continue;
    }
    // a state at an end of the line (a triple point, the lowest temperature of a set) meets the value
    // there without the residual changing sign inside the range
    const bool end = (i == 0 && samples[i].T == low) || (i + 1 == samples.size() && samples[i].T == high);
    if (end && !signChange(i) && !(i > 0 && signChange(i - 1))) add(samples[i]);
    if (signChange(i)) {
      Extended r = 0;
      const Extended T = NarrowSignChange(residual, samples[i].T, samples[i].r, samples[i + 1].T, samples[i + 1].r, r);
      add({T, r});
    }
  }
  return roots;
}

SaturatedChoice ChooseSaturatedTemperature(bool localOk, Extended localT, const SaturatedResidual& residual,
                                           Extended low, Extended high, Extended tolerance) {
  if (localOk) {
    // a secant that stops a rounding error outside an end of the line has found the state at that end
    const Extended slack = 1E-12L * std::fabs(high);
    const Extended T = localT < low && localT >= low - slack ? low : localT > high && localT <= high + slack ? high : localT;
    Extended r = 0;
    if (T >= low && T <= high && residual(T, r) && std::fabs(r) <= tolerance) return {1, T};
  }
  const std::vector<Extended> roots = SaturatedLineRoots(residual, low, high, tolerance);
  SaturatedChoice choice;
  choice.roots = static_cast<int>(roots.size());
  if (!roots.empty()) choice.T = roots.front();
  // A value the line does not hold keeps the secant's state below the line where it met the value there
  // (the ends extrapolated): an equation system iterating through the call from a guess off the line
  // goes on from it, as it always did.
  Extended r = 0;
  if (roots.empty() && localOk && localT < low && localT > 0 && residual(localT, r) && std::fabs(r) <= tolerance)
    choice = {1, localT};
  return choice;
}

}  // namespace qor
