#include "solver/rounding_check.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>

#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/postfix_code.h"
#include "core/program_settings.h"
#include "core/warnings.h"
#include "solver/evaluator_slots.h"
#include "solver/solver_numerics.h"

namespace qor {

namespace {

// A move of a variable by this part of its value (of 1 below 1) tells whether the residual follows it.
constexpr Extended RelativeMove = 1E-6L;
// A residual follows a variable when the move changes it by more than this many times its rounding.
constexpr Extended FollowFactor = 16;
// A residual seen elsewhere could have been lost here when it is no larger than this many times the
// rounding here.
constexpr Extended LostFactor = 1000;
// How many doublings farther out a point met with nothing unmet seen is looked beyond (to about 1E12
// times the point): each doubling, so that a term that grows fast (exp(x)) is seen before it outgrows
// what rounding could hide at the point.
constexpr int FartherProbes = 40;

// A value as an unevaluated sum Hi + Lo: the arithmetic below keeps in Lo what rounding takes from Hi,
// so that a term lost next to a large one (the 1 of x + 1 at x = 1E21) stays in the sum.
struct TTwoPart {
  Extended Hi = 0, Lo = 0;
};

TTwoPart Normalized(Extended a, Extended b) {
  const Extended s = a + b;
  const Extended bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

TTwoPart Plus(TTwoPart a, TTwoPart b) {
  const TTwoPart s = Normalized(a.Hi, b.Hi);
  return Normalized(s.Hi, s.Lo + a.Lo + b.Lo);
}

TTwoPart Negated(TTwoPart a) { return {-a.Hi, -a.Lo}; }

TTwoPart Times(TTwoPart a, TTwoPart b) {
  const Extended p = a.Hi * b.Hi;
  const Extended e = std::fma(a.Hi, b.Hi, -p);
  return Normalized(p, e + a.Hi * b.Lo + a.Lo * b.Hi);
}

bool Divided(TTwoPart a, TTwoPart b, TTwoPart& q) {
  if (b.Hi == 0) return false;
  const Extended h = a.Hi / b.Hi;
  const Extended remainder = std::fma(-h, b.Hi, a.Hi);
  q = Normalized(h, (remainder + a.Lo - h * b.Lo) / b.Hi);
  return true;
}

// a^b: by products for a whole exponent of moderate size, else from the power of the larger parts with
// the first-order terms of the smaller ones.
bool Power(TTwoPart a, TTwoPart b, TTwoPart& result) {
  if (b.Lo == 0 && b.Hi == std::nearbyint(b.Hi) && std::fabs(b.Hi) <= 64) {
    std::int32_t n = static_cast<std::int32_t>(std::fabs(b.Hi));
    TTwoPart r{1, 0}, base = a;
    while (n > 0) {
      if (n & 1) r = Times(r, base);
      n >>= 1;
      if (n > 0) base = Times(base, base);
    }
    if (b.Hi < 0) return Divided({1, 0}, r, result);
    result = r;
    return true;
  }
  if (!(a.Hi > 0)) return false;
  const Extended p = std::pow(a.Hi, b.Hi);
  result = Normalized(p, p * (b.Hi * a.Lo / a.Hi + std::log(a.Hi) * b.Lo));
  return true;
}

// The residual of an equation of plain arithmetic (one with a slot form: evaluator_slots.h) at the
// current values, with what rounding took from each operation kept: false for another equation, or
// when a value is not finite.
bool CompensatedResidual(const TEquationRecord& e, const TModuleRecord& unit, Extended& value) {
  if (unit.ComplexMode != 0) return false;
  TSlotCode code;
  std::vector<std::int32_t> integers;
  std::vector<TSlotStep> steps;
  std::vector<std::uint64_t> reads;
  if (!MakeSlotCode(e, unit, code, integers, steps, reads)) return false;
  std::vector<TTwoPart> slots(static_cast<std::size_t>(code.FirstStepSlot() + code.StepCount));
  for (std::int32_t j = 0; j < code.VariableCount; ++j) {
    const TVariableInfo* v = unit.Variable(code.Variables[j]);
    if (v == nullptr) return false;
    slots[static_cast<std::size_t>(j)] = {v->Value, 0};
  }
  for (std::int32_t k = 0; k < code.ConstantCount; ++k)
    slots[static_cast<std::size_t>(code.VariableCount + k)] = {e.Constants[k + 1], 0};
  for (std::int32_t s = 0; s < code.StepCount; ++s) {
    const TSlotStep& step = code.Steps[s];
    const TTwoPart a = slots[step.A], b = slots[step.B];
    TTwoPart r;
    switch (step.Op) {
      case OpPlus: r = Plus(a, b); break;
      case OpMinus:
      case OpEquals: r = Plus(a, Negated(b)); break;
      case OpTimes: r = Times(a, b); break;
      case OpDivide:
        if (!Divided(a, b, r)) return false;
        break;
      case OpPower:
        if (!Power(a, b, r)) return false;
        break;
      case OpNegate: r = Negated(a); break;
      default: return false;
    }
    if (!std::isfinite(r.Hi) || !std::isfinite(r.Lo)) return false;
    slots[static_cast<std::size_t>(code.FirstStepSlot() + s)] = r;
  }
  const TTwoPart& result = slots[static_cast<std::size_t>(code.ResultSlot)];
  value = result.Hi + result.Lo;
  return true;
}

// Evaluates the residual with the floating-point unit rounding the given way, and back to nearest after.
Extended ResidualRoundedTo(int mode, TEquationRecord* e, TSolveContext& context) {
  std::fesetround(mode);
  const Extended r = EvaluateResidual(e, 0, context);
  std::fesetround(FE_TONEAREST);
  return r;
}

// The residual of e and its rounding at the current value t of variable v (restored after), inside v's
// limits; false when t leaves them or an evaluation fails.
bool RoundingAt(TModuleRecord& m, TVariableInfo& v, Extended t, TEquationRecord* e, TSolveContext& context,
                Extended& nearest, Extended& noise) {
  bool clamped = false;
  ClampToLimits(m, v, t, clamped);
  if (clamped) return false;
  const Extended before = v.Value;
  v.Value = t;
  const bool ok = ResidualRounding(e, context, nearest, noise);
  v.Value = before;
  return ok;
}

}  // namespace

bool ResidualRounding(TEquationRecord* e, TSolveContext& context, Extended& nearest, Extended& noise) {
  nearest = 0;
  noise = 0;
  if (e == nullptr) return false;
  const std::int32_t warningLines = WarningLineCount();
  bool ok = false;
  {
    TKeptErrorState kept;
    ErrorNumber = 0;
    context.LastRightSide = 0;
    const Extended r = EvaluateResidual(e, 0, context);
    ok = NoError() && std::isfinite(r);
    // The rounding of the two sides themselves (x + 2 = x + 5 far out loses the same in both).
    const Extended right = context.Unit != nullptr && context.Unit->ComplexMode == 0 ? context.LastRightSide : 0;
    const Extended sides = std::isfinite(right) ? std::max(std::fabs(right), std::fabs(r + right)) * LDBL_EPSILON : 0;
    Extended up = r, down = r;
    if (ok) {
      up = ResidualRoundedTo(FE_UPWARD, e, context);
      ok = NoError() && std::isfinite(up);
    }
    if (ok) {
      down = ResidualRoundedTo(FE_DOWNWARD, e, context);
      ok = NoError() && std::isfinite(down);
    }
    if (ok) {
      nearest = r;
      noise = std::max({std::fabs(up - r), std::fabs(down - r), sides});
      // What the arithmetic lost, where it is plain arithmetic ((x + 1) - (x + 2) loses the same in both
      // directed roundings).
      Extended exact = 0;
      if (context.Unit != nullptr && CompensatedResidual(*e, *context.Unit, exact)) noise = std::max(noise, std::fabs(exact - r));
    }
  }
  ClearWarningsAfter(warningLines);
  // The equation's residual, its scale and the right side as the caller had them.
  {
    TKeptErrorState kept;
    EvaluateResidual(e, 0, context);
  }
  ClearWarningsAfter(warningLines);
  return ok;
}

std::vector<std::int32_t> VariablesReadBy(const TEquationRecord& e) {
  std::vector<std::int32_t> vars;
  for (std::int32_t i = 1; i < e.CodeCount; ++i) {
    const std::int32_t word = e.Code[i];
    if (word == CodeEnd) break;
    if (word == CodeVariable || word == CodeImagVariable) {
      const std::int32_t v = e.Code[i + 1];
      if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
    }
    if (CodeTakesOperand(word)) ++i;
  }
  return vars;
}

bool MetWithoutRoot(TModuleRecord& m, TEquationRecord* e, const std::vector<std::int32_t>& vars, Extended evidence,
                    TSolveContext& context, bool probeSmaller) {
  if (e == nullptr || vars.empty()) return false;
  // A search that saw the equation unmet nowhere, and may not look closer to 0, has nothing to compare.
  if (evidence < 0 && !probeSmaller) return false;
  // Whatever the trials evaluated last, the equation's residual is that of the values as they are.
  struct TEvaluateAgain {
    TEquationRecord* E;
    TSolveContext& Context;
    ~TEvaluateAgain() {
      const std::int32_t lines = WarningLineCount();
      {
        TKeptErrorState kept;
        EvaluateResidual(E, 0, Context);
      }
      ClearWarningsAfter(lines);
    }
  } again{e, context};
  Extended here = 0, noise = 0;
  if (!ResidualRounding(e, context, here, noise)) return false;
  const auto couldBeLostHere = [&](Extended r) { return std::fabs(r) <= LostFactor * noise + std::fabs(here); };
  if (evidence >= 0 && !couldBeLostHere(evidence)) return false;

  // The residual follows one of the variables: there is a root among the terms, whatever their size.
  for (const std::int32_t n : vars) {
    TVariableInfo* v = m.Variable(n);
    if (v == nullptr || v->IsString != 0) continue;
    const Extended x = v->Value;
    const Extended d = std::max<Extended>(std::fabs(x), 1) * RelativeMove;
    for (const Extended t : {x + d, x - d}) {
      Extended r = 0, noiseThere = 0;
      if (!RoundingAt(m, *v, t, e, context, r, noiseThere)) continue;
      if (std::fabs(r - here) > FollowFactor * std::max(noise, noiseThere)) return false;
    }
  }

  if (evidence < 0) {
    // Values of the variable nearer 0, where rounding may keep what it loses here.
    TVariableInfo* v = m.Variable(vars.front());
    if (v == nullptr || v->IsString != 0) return false;
    const Extended x = v->Value;
    bool found = false;
    for (Extended t = x / 1000; std::fabs(t) >= 1E-3L && !found; t /= 1000) {
      Extended r = 0, noiseThere = 0;
      if (!RoundingAt(m, *v, t, e, context, r, noiseThere)) continue;
      // A residual the stop criteria do not accept there (the one at that point is the equation's own).
      if (std::fabs(e->RelResidual) >= StopCriteria.MaxResidual && couldBeLostHere(r) && r != 0) found = true;
    }
    // Values farther out, where a term lost next to larger ones here comes back as a residual no larger
    // than that rounding could hide (x + 1E20 = 1E20 + 5 is 0 at x = 1, about 11 at x = 16); a residual
    // farther out that the rounding here could not have hidden (round(x) = 1 at x = 2) leaves the
    // point a root.
    const Extended start = x != 0 ? x : 1;
    for (int k = 1; k <= FartherProbes && !found; ++k) {
      const Extended t = start * std::ldexp(1.0L, k);
      Extended r = 0, noiseThere = 0;
      if (!RoundingAt(m, *v, t, e, context, r, noiseThere)) break;
      // The first residual that differs from the one here tells (the stop criteria, relative to the large
      // terms, may accept it as well: the unknown is lost among them all the same).
      if (r != here) {
        found = couldBeLostHere(r);
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace qor
