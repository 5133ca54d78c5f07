#include "solver/rounding_check.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/postfix_code.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/warnings.h"
#include "solver/evaluator.h"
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

// The residual of an equation of arithmetic and one-argument functions, evaluated with what rounding
// took from each operation carried along, and what it tells about a point the residual meets.
struct TCarriedRun {
  Extended Value = 0;  // the residual
  Extended Bound = 0;  // what the carried evaluation itself may be off by
  Extended Terms = 0;  // the largest of the terms added in it that read one of the variables asked about
  Extended Smallest = 0;  // the smallest of its constants and values that are not 0 (0: none)
};

// f(a) for a = Hi + Lo of the one-argument function token: f(Hi) and its slope there, which takes Lo
// into account to first order. False for another token or an argument outside the function's range.
bool CarriedFunction(std::int32_t token, TTwoPart a, TTwoPart& result, Extended& bound) {
  const Extended w = a.Hi, angle = UnitSettings.AngleFactor;
  Extended f = 0, slope = 0;
  switch (token) {
    case TokenExp:
      if (std::fabs(w) > 10000) return false;
      f = std::exp(w);
      slope = f;
      break;
    case TokenLn:
    case TokenLog10:
      if (!(w > 0)) return false;
      f = std::log(w);
      slope = 1 / w;
      if (token == TokenLog10) {
        constexpr Extended Ln10 = 2.302585092994045684017991454684364208L;
        f /= Ln10;
        slope /= Ln10;
      }
      break;
    case TokenSin:
      f = std::sin(w * angle);
      slope = angle * std::cos(w * angle);
      break;
    case TokenCos:
      f = std::cos(w * angle);
      slope = -angle * std::sin(w * angle);
      break;
    case TokenTan: {
      const Extended c = std::cos(w * angle);
      if (c == 0) return false;
      f = std::tan(w * angle);
      slope = angle / (c * c);
      break;
    }
    case TokenSqrt:
      if (w < 0 || (w == 0 && a.Lo != 0)) return false;
      f = std::sqrt(w);
      slope = f > 0 ? 1 / (2 * f) : 0;
      break;
    case TokenAbs:
      result = (a.Hi < 0 || (a.Hi == 0 && a.Lo < 0)) ? Negated(a) : a;
      return true;
    case TokenArcsin:
    case TokenArccos:
      if (std::fabs(w) > 1 || (std::fabs(w) == 1 && a.Lo != 0)) return false;
      f = (token == TokenArcsin ? std::asin(w) : std::acos(w)) / angle;
      slope = std::fabs(w) < 1 ? (token == TokenArcsin ? 1 : -1) / (angle * std::sqrt(1 - w * w)) : 0;
      break;
    case TokenArctan:
      f = std::atan(w) / angle;
      slope = 1 / (angle * (1 + w * w));
      break;
    case TokenSinh:
    case TokenCosh:
    case TokenTanh:
      if (std::fabs(w) > 10000) return false;
      if (token == TokenSinh) {
        f = std::sinh(w);
        slope = std::cosh(w);
      } else if (token == TokenCosh) {
        f = std::cosh(w);
        slope = std::sinh(w);
      } else {
        f = std::tanh(w);
        slope = 1 - f * f;
      }
      break;
    default:
      return false;
  }
  result = Normalized(f, slope * a.Lo);
  // The function's own rounding, and that of its argument's parts beyond the first order.
  bound += 4 * LDBL_EPSILON * std::fabs(f) + LDBL_EPSILON * std::fabs(slope * a.Lo);
  return true;
}

// The carried evaluation of equation e of a real unit at the current values: false for an equation with
// words beyond the arithmetic operators and the one-argument functions, or a value that is not finite.
bool CarriedResidual(const TEquationRecord& e, const TModuleRecord& unit, const std::vector<std::int32_t>& vars,
                     TCarriedRun& run) {
  if (unit.ComplexMode != 0) return false;
  struct TEntry {
    TTwoPart Value;
    bool Reads = false;  // reads one of vars
    bool Sum = false;    // the result of an addition or subtraction
  };
  std::vector<TEntry> stack;
  Extended largest = 0;
  std::int32_t operations = 0, constantCursor = 0;
  bool equals = false;
  const std::int32_t count = std::min<std::int32_t>(e.CodeCount, e.Code.Slots());
  const std::int32_t constants = std::min<std::int32_t>(e.ConstantCount, e.Constants.Slots());
  const auto leaf = [&](Extended value) {
    if (value != 0 && (run.Smallest == 0 || std::fabs(value) < run.Smallest)) run.Smallest = std::fabs(value);
  };
  const auto term = [&](const TEntry& t) {
    if (t.Reads && !t.Sum) run.Terms = std::max(run.Terms, std::fabs(t.Value.Hi));
  };
  // A word this evaluation does not know (a call of a property function, of a built-in of several
  // arguments, of a FUNCTION, a lookup, a table reference, a named constant) is run by the evaluator,
  // words 1..i of the code; what it leaves on the stack in place of the entries it took is taken as
  // exact but for its own last unit.
  const auto byEvaluator = [&](std::int32_t& i) {
    const std::int32_t last = CodeTakesOperand(e.Code[i]) ? i + 1 : i;
    if (last > count) return false;
    TCodePrefix prefix;
    {
      TEquationRecord* const errorEquation = ErrorEquation;
      const std::int32_t scratch = e.EvalScratch;
      const std::int32_t warningLines = WarningLineCount();
      TKeptErrorState kept;
      ErrorNumber = 0;
      const bool ran =
          EvaluateCodePrefix(const_cast<TEquationRecord*>(&e), last, const_cast<TModuleRecord*>(&unit), prefix);
      ClearWarningsAfter(warningLines);
      ErrorEquation = errorEquation;
      const_cast<TEquationRecord&>(e).EvalScratch = scratch;
      if (!ran || prefix.Stack.empty()) return false;
    }
    const std::size_t depth = prefix.Stack.size();
    const std::size_t keep = std::min(stack.size(), depth - 1);
    bool reads = false;
    for (std::size_t k = keep; k < stack.size(); ++k) reads = reads || stack[k].Reads;
    stack.resize(keep);
    for (std::size_t k = keep; k < depth; ++k) {
      const Extended value = prefix.Stack[k];
      if (!std::isfinite(value)) return false;
      stack.push_back({{value, 0}, reads, false});
      leaf(value);
      run.Bound += LDBL_EPSILON * std::fabs(value);
    }
    constantCursor = prefix.ConstantCursor;
    i = prefix.Position - 1;  // the position of the next word to run
    return true;
  };
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t word = e.Code[i];
    if (word == CodeEnd) break;
    if (word == OpArgumentSeparator) continue;
    // A code that jumps (a sum or a product over an index) is not run word after word.
    if (word == CodeGoto || word == TokenSumStart || word == TokenProductStart || word == TokenSumEnd) return false;
    const bool known = word == CodeConstant || word == CodeVariable || word == OpNegate ||
                       (word >= TokenExp && word <= TokenTanh) || (word >= OpPlus && word <= OpPower && word != OpNegate);
    if (!known) {
      if (!byEvaluator(i)) return false;
      ++operations;
      continue;
    }
    if (word == CodeConstant) {
      if (constantCursor >= constants) return false;
      stack.push_back({{e.Constants[++constantCursor], 0}, false, false});
      leaf(stack.back().Value.Hi);
      continue;
    }
    if (word == CodeVariable) {
      if (i >= count) return false;
      const std::int32_t index = e.Code[++i];
      const TVariableInfo* v = index >= 1 && index <= unit.VariableCount ? unit.Variable(index) : nullptr;
      if (v == nullptr || v->IsString != 0) return false;
      stack.push_back({{v->Value, 0}, std::find(vars.begin(), vars.end(), index) != vars.end(), false});
      leaf(v->Value);
      continue;
    }
    if (stack.empty()) return false;
    TEntry& top = stack.back();
    if (word == OpNegate) {
      top.Value = Negated(top.Value);
      continue;
    }
    if (word >= TokenExp && word <= TokenTanh) {
      TTwoPart value;
      if (!CarriedFunction(word, top.Value, value, run.Bound)) {
        if (!byEvaluator(i)) return false;
        ++operations;
        continue;
      }
      top.Value = value;
      top.Sum = false;
    } else {
      if (stack.size() < 2) return false;
      const TEntry b = stack.back();
      stack.pop_back();
      TEntry& a = stack.back();
      TTwoPart r;
      switch (word) {
        case OpPlus:
        case OpMinus:
        case OpEquals:
          term(a);
          term(b);
          r = Plus(a.Value, word == OpPlus ? b.Value : Negated(b.Value));
          break;
        case OpTimes: r = Times(a.Value, b.Value); break;
        case OpDivide:
          if (!Divided(a.Value, b.Value, r)) return false;
          break;
        case OpPower:
          if (!Power(a.Value, b.Value, r)) return false;
          break;
        default:
          return false;
      }
      if (word == OpEquals) equals = true;
      a = {r, a.Reads || b.Reads, word == OpPlus || word == OpMinus};
    }
    ++operations;
    const TTwoPart& now = stack.back().Value;
    if (!std::isfinite(now.Hi) || !std::isfinite(now.Lo)) return false;
    largest = std::max(largest, std::fabs(now.Hi));
  }
  if (stack.size() != 1 || !equals) return false;
  run.Value = stack.back().Value.Hi + stack.back().Value.Lo;
  run.Bound += 8 * LDBL_EPSILON * LDBL_EPSILON * largest * (operations + 1);
  return true;
}

// The equation gives variable n directly: n stands alone on one side, read nowhere else, and the
// residual is n less the other side, or the other side less n, as computed.
bool GivesVariableDirectly(TModuleRecord& m, TEquationRecord* e, std::int32_t n, TSolveContext& context) {
  TVariableInfo* v = m.Variable(n);
  if (v == nullptr || v->IsString != 0 || e->CodeCount < 3) return false;
  std::int32_t reads = 0, lastWord = 0, beforeLast = 0, beforeThat = 0;
  for (std::int32_t i = 1; i <= e->CodeCount; ++i) {
    const std::int32_t word = e->Code[i];
    if (word == CodeEnd) break;
    if ((word == CodeVariable || word == CodeImagVariable) && i < e->CodeCount && e->Code[i + 1] == n) ++reads;
    beforeThat = beforeLast;
    beforeLast = lastWord;
    lastWord = word;
    if (CodeTakesOperand(word)) {
      ++i;
      beforeThat = beforeLast;
      beforeLast = lastWord;
      lastWord = i <= e->CodeCount ? e->Code[i] : 0;
    }
  }
  if (reads != 1 || lastWord != OpEquals) return false;
  const bool left = e->Code[1] == CodeVariable && e->Code[2] == n;
  const bool right = beforeThat == CodeVariable && beforeLast == n;
  if (!left && !right) return false;
  const std::int32_t warningLines = WarningLineCount();
  // The right side is the last value the "=" takes; a left side that begins with the variable is that
  // variable alone when the residual is its value less the right side, here and at another value
  // (x*1E-30 + 1 = 1 begins with x as well).
  const Extended x = v->Value;
  bool gives = true;
  for (const Extended t : {x, 2 * x + 1}) {
    TKeptErrorState kept;
    ErrorNumber = 0;
    context.LastRightSide = 0;
    v->Value = t;
    const Extended r = EvaluateResidual(e, 0, context);
    const Extended w = context.LastRightSide;
    gives = gives && NoError() && std::isfinite(r) && (right ? w == t : r == t - w);
  }
  v->Value = x;
  ClearWarningsAfter(warningLines);
  {
    TKeptErrorState kept;
    EvaluateResidual(e, 0, context);
  }
  ClearWarningsAfter(warningLines);
  return gives;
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

// The residual of e, here with its rounding noise at the current values, follows one of the variables
// vars: a move of it by a millionth of its value (of 1 below 1), inside its limits, changes the residual
// by more than 16 times its rounding.
bool FollowsAVariable(TModuleRecord& m, TEquationRecord* e, const std::vector<std::int32_t>& vars,
                      TSolveContext& context, Extended here, Extended noise) {
  for (const std::int32_t n : vars) {
    TVariableInfo* v = m.Variable(n);
    if (v == nullptr || v->IsString != 0) continue;
    const Extended x = v->Value;
    const Extended d = std::max<Extended>(std::fabs(x), 1) * RelativeMove;
    for (const Extended t : {x + d, x - d}) {
      Extended r = 0, noiseThere = 0;
      if (!RoundingAt(m, *v, t, e, context, r, noiseThere)) continue;
      if (std::fabs(r - here) > FollowFactor * std::max(noise, noiseThere)) return true;
    }
  }
  return false;
}

// The evaluation of an equation again at the values as they are, whatever was evaluated last, when the
// object goes.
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
};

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
  const TEvaluateAgain again{e, context};
  Extended here = 0, noise = 0;
  if (!ResidualRounding(e, context, here, noise)) return false;
  const auto couldBeLostHere = [&](Extended r) { return std::fabs(r) <= LostFactor * noise + std::fabs(here); };
  if (evidence >= 0 && !couldBeLostHere(evidence)) return false;

  // The residual follows one of the variables: there is a root among the terms, whatever their size.
  if (FollowsAVariable(m, e, vars, context, here, noise)) return false;
  // A variable computed directly from the others is what their values give, whatever rounding took there.
  if (vars.size() == 1 && GivesVariableDirectly(m, e, vars.front(), context)) return false;

  // Where the residual can be evaluated with what rounding takes carried along, that residual tells: 0
  // within its own rounding, and that rounding far below its smallest constant or value, the equation
  // holds ((x + 1E-20) - x = 1E-20 and sin(x)^2 + cos(x)^2 = 1 for every x); not met against the
  // terms that read the variables, a term the equation needs was lost (sin(x) + 1E20 = 1E20 + 0.5 at
  // x = 1 is sin(1) - 0.5 with the sine against 1, not against 1E20).
  TCarriedRun carried;
  if (CarriedResidual(*e, m, vars, carried)) {
    if (std::fabs(carried.Value) <= 16 * carried.Bound && 16 * carried.Bound <= StopCriteria.MaxResidual * carried.Smallest)
      return false;
    if (std::fabs(carried.Value) > 16 * carried.Bound && carried.Terms > 0 &&
        std::fabs(carried.Value) >= StopCriteria.MaxResidual * carried.Terms)
      return true;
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

namespace qor {

bool TermLostWithoutRoot(TModuleRecord& m, TEquationRecord* e, const std::vector<std::int32_t>& vars,
                         TSolveContext& context) {
  if (e == nullptr || vars.empty()) return false;
  TCarriedRun carried;
  if (!CarriedResidual(*e, m, vars, carried)) return false;
  if (std::fabs(carried.Value) <= 16 * carried.Bound || !(carried.Terms > 0) ||
      std::fabs(carried.Value) < StopCriteria.MaxResidual * carried.Terms)
    return false;
  const TEvaluateAgain again{e, context};
  Extended here = 0, noise = 0;
  if (!ResidualRounding(e, context, here, noise)) return false;
  return !FollowsAVariable(m, e, vars, context, here, noise);
}

bool CarriedResidualUnmet(TModuleRecord& m, const TEquationRecord& e, const std::vector<std::int32_t>& vars) {
  TCarriedRun carried;
  return CarriedResidual(e, m, vars, carried) && std::fabs(carried.Value) > 16 * carried.Bound &&
         carried.Terms > 0 && std::fabs(carried.Value) >= StopCriteria.MaxResidual * carried.Terms;
}

bool SolveOnCarriedResidual(TModuleRecord& m, TEquationRecord* e, std::int32_t n, TSolveContext& context) {
  TVariableInfo* v = m.Variable(n);
  if (e == nullptr || v == nullptr || v->IsString != 0) return false;
  const Extended kept = v->Value;
  // The carried residual at u (clamped to the limits), or false where it cannot be evaluated.
  const auto at = [&](Extended& u, TCarriedRun& run) {
    bool clamped = false;
    ClampToLimits(m, *v, u, clamped);
    v->Value = u;
    run = TCarriedRun{};
    return CarriedResidual(*e, m, {n}, run) && std::isfinite(run.Value);
  };
  // Met against the equation's own terms that read the variable, or 0 within the evaluation's rounding.
  const auto met = [](const TCarriedRun& run) {
    return std::fabs(run.Value) <= 16 * run.Bound ||
           (run.Terms > 0 && std::fabs(run.Value) <= StopCriteria.MaxResidual * run.Terms);
  };
  Extended x = v->Guess;
  TCarriedRun here;
  bool found = false;
  if (at(x, here)) {
    constexpr int MaxSteps = 200, MaxHalvings = 60;
    for (int step = 0; step < MaxSteps && !found; ++step) {
      if (std::fabs(here.Value) <= 16 * here.Bound) {
        found = true;
        break;
      }
      // The slope from a difference of carried residuals, with a step the arithmetic sees in x.
      Extended h = std::max<Extended>(std::fabs(x), 1) * 1E-8L;
      Extended xh = x + h;
      TCarriedRun there;
      if (!at(xh, there) || xh == x) {
        xh = x - h;
        if (!at(xh, there) || xh == x) break;
      }
      const Extended slope = (there.Value - here.Value) / (xh - x);
      if (!(slope != 0) || !std::isfinite(slope)) break;
      Extended move = -here.Value / slope;
      bool better = false;
      TCarriedRun next;
      Extended xn = x;
      for (int k = 0; k < MaxHalvings && !better; ++k, move /= 2) {
        xn = x + move;
        if (!std::isfinite(xn) || !at(xn, next)) continue;
        better = std::fabs(next.Value) < std::fabs(here.Value);
      }
      if (!better) break;
      const bool settled = std::fabs(xn - x) <= 1E-15L * std::max<Extended>(std::fabs(xn), 1E-300L);
      x = xn;
      here = next;
      if (settled) {
        found = met(here);
        break;
      }
      found = std::fabs(here.Value) <= 16 * here.Bound;
    }
    if (!found) found = met(here) && std::isfinite(x);
  }
  // The final point must be met where it stands, against its own terms.
  if (found) {
    Extended u = x;
    found = at(u, here) && u == x && met(here);
  }
  v->Value = found ? x : kept;
  const std::int32_t lines = WarningLineCount();
  {
    TKeptErrorState keptError;
    EvaluateResidual(e, 0, context);
  }
  ClearWarningsAfter(lines);
  return found;
}

bool SolveBlockOnCarriedResiduals(TModuleRecord& m, const std::vector<TEquationRecord*>& rows,
                                  const std::vector<std::int32_t>& columns, TSolveContext& context) {
  const std::size_t n = columns.size();
  if (n == 0 || rows.size() != n) return false;
  std::vector<TVariableInfo*> vars;
  for (const std::int32_t c : columns) {
    TVariableInfo* v = m.Variable(c);
    if (v == nullptr || v->IsString != 0) return false;
    vars.push_back(v);
  }
  for (TEquationRecord* e : rows)
    if (e == nullptr) return false;
  std::vector<Extended> kept, x;
  for (TVariableInfo* v : vars) {
    kept.push_back(v->Value);
    x.push_back(v->Value);
  }
  // Each equation that cannot be evaluated with rounding carried is evaluated as usual, and met as usual
  // against its right side; at least one must be carried.
  // Each row's own variables of the block, and the rows that read each column: an equation evaluated as
  // usual counts for every column (what its calls read is not in its words).
  std::unordered_map<std::int32_t, std::size_t> columnOf;
  for (std::size_t j = 0; j < n; ++j) columnOf.emplace(columns[j], j);
  std::vector<bool> carries(n, false);
  std::vector<std::vector<std::int32_t>> rowVars(n);
  std::vector<std::vector<std::size_t>> readers(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::int32_t v : VariablesReadBy(*rows[i]))
      if (columnOf.count(v) != 0) rowVars[i].push_back(v);
    TCarriedRun probe;
    carries[i] = CarriedResidual(*rows[i], m, rowVars[i], probe);
    if (!carries[i])
      for (std::size_t j = 0; j < n; ++j) readers[j].push_back(i);
    else
      for (const std::int32_t v : rowVars[i]) readers[columnOf[v]].push_back(i);
  }
  if (std::none_of(carries.begin(), carries.end(), [](bool b) { return b; })) return false;
  const std::int32_t warningLines = WarningLineCount();
  std::vector<TCarriedRun> runs(n);
  std::vector<std::size_t> everyRow(n);
  for (std::size_t i = 0; i < n; ++i) everyRow[i] = i;
  // The residuals of the rows only (all by default) at values u (clamped to the limits), or false where
  // one cannot be evaluated; the other rows of out are left as they are.
  const auto at = [&](std::vector<Extended>& u, std::vector<TCarriedRun>& out,
                      const std::vector<std::size_t>* only = nullptr) {
    for (std::size_t j = 0; j < n; ++j) {
      bool clamped = false;
      ClampToLimits(m, *vars[j], u[j], clamped);
      vars[j]->Value = u[j];
    }
    for (const std::size_t i : only != nullptr ? *only : everyRow) {
      out[i] = TCarriedRun{};
      if (carries[i]) {
        if (!CarriedResidual(*rows[i], m, rowVars[i], out[i]) || !std::isfinite(out[i].Value)) return false;
        continue;
      }
      TKeptErrorState keptError;
      ErrorNumber = 0;
      out[i].Value = EvaluateResidual(rows[i], 0, context);
      const Extended scale = std::fabs(rows[i]->LhsValue);
      out[i].Terms = scale > 1E-30L ? scale : 1;
      if (!NoError() || !std::isfinite(out[i].Value)) return false;
    }
    return true;
  };
  const auto rowMet = [](const TCarriedRun& run) {
    return std::fabs(run.Value) <= 16 * run.Bound ||
           (run.Terms > 0 && std::fabs(run.Value) <= StopCriteria.MaxResidual * run.Terms);
  };
  const auto allMet = [&](const std::vector<TCarriedRun>& r) {
    return std::all_of(r.begin(), r.end(), rowMet);
  };
  const auto norm = [](const std::vector<TCarriedRun>& r) {
    Extended sum = 0;
    for (const TCarriedRun& run : r) sum += run.Value * run.Value;
    return sum;
  };
  bool found = false;
  if (at(x, runs)) {
    constexpr int MaxSteps = 200, MaxHalvings = 60;
    for (int step = 0; step < MaxSteps; ++step) {
      if (std::all_of(runs.begin(), runs.end(), [](const TCarriedRun& r) { return std::fabs(r.Value) <= 16 * r.Bound; })) {
        found = true;
        break;
      }
      // The matrix from differences of carried residuals, a column at a time, with steps the arithmetic
      // sees in each value.
      std::vector<std::vector<Extended>> a(n, std::vector<Extended>(n + 1, 0));
      bool ok = true;
      std::vector<TCarriedRun> moved(n);
      // Only the rows that read a column's variable move with it.
      for (std::size_t j = 0; j < n && ok; ++j) {
        std::vector<Extended> u = x;
        const Extended h = std::max<Extended>(std::fabs(x[j]), 1) * 1E-8L;
        u[j] = x[j] + h;
        if (!at(u, moved, &readers[j]) || u[j] == x[j]) {
          u = x;
          u[j] = x[j] - h;
          if (!at(u, moved, &readers[j]) || u[j] == x[j]) ok = false;
        }
        if (!ok) break;
        for (const std::size_t i : readers[j]) a[i][j] = (moved[i].Value - runs[i].Value) / (u[j] - x[j]);
      }
      if (!ok) break;
      for (std::size_t i = 0; i < n; ++i) a[i][n] = -runs[i].Value;
      // Gaussian elimination with the largest pivot of each column.
      for (std::size_t k = 0; k < n && ok; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
          if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        if (!(a[p][k] != 0) || !std::isfinite(a[p][k])) ok = false;
        if (!ok) break;
        std::swap(a[p], a[k]);
        for (std::size_t i = k + 1; i < n; ++i) {
          if (a[i][k] == 0) continue;
          const Extended f = a[i][k] / a[k][k];
          for (std::size_t j = k; j <= n; ++j) a[i][j] -= f * a[k][j];
        }
      }
      if (!ok) break;
      std::vector<Extended> move(n, 0);
      for (std::size_t k = n; k-- > 0;) {
        Extended sum = a[k][n];
        for (std::size_t j = k + 1; j < n; ++j) sum -= a[k][j] * move[j];
        move[k] = sum / a[k][k];
        if (!std::isfinite(move[k])) ok = false;
      }
      if (!ok) break;
      // The step, halved until it lowers the sum of the squared carried residuals.
      const Extended before = norm(runs);
      std::vector<Extended> xn = x;
      std::vector<TCarriedRun> next(n);
      bool better = false;
      for (int k = 0; k < MaxHalvings && !better; ++k) {
        for (std::size_t j = 0; j < n; ++j) xn[j] = x[j] + move[j];
        if (at(xn, next)) better = norm(next) < before;
        for (Extended& d : move) d /= 2;
      }
      if (!better) break;
      bool settled = true;
      for (std::size_t j = 0; j < n; ++j)
        if (std::fabs(xn[j] - x[j]) > 1E-15L * std::max<Extended>(std::fabs(xn[j]), 1E-300L)) settled = false;
      x = xn;
      runs = next;
      if (settled) break;
    }
  }
  // The final point must be met where it stands, every row against its own terms.
  if (!found) {
    std::vector<Extended> u = x;
    found = at(u, runs) && u == x && allMet(runs);
  }
  for (std::size_t j = 0; j < n; ++j) vars[j]->Value = found ? x[j] : kept[j];
  for (TEquationRecord* e : rows) {
    TKeptErrorState keptError;
    EvaluateResidual(e, 0, context);
  }
  ClearWarningsAfter(warningLines);
  return found;
}

bool UnmetAtEveryValue(TModuleRecord& m, TEquationRecord* e, std::int32_t n, [[maybe_unused]] TSolveContext& context) {
  TVariableInfo* v = m.Variable(n);
  if (e == nullptr || v == nullptr || v->IsString != 0) return false;
  const Extended x = v->Value, guess = v->Guess;
  bool unmet = true;
  Extended first = 0, firstBound = 0;
  bool any = false;
  for (const Extended t : {guess, 2 * guess + 1, -guess - 3, 1000 * guess + 7}) {
    bool clamped = false;
    Extended u = t;
    ClampToLimits(m, *v, u, clamped);
    v->Value = u;
    TCarriedRun carried;
    const bool ok = CarriedResidual(*e, m, {n}, carried);
    // Only where that rounding is far below every constant and value of the equation does it tell
    // (y = abs(-1E4932) has a root, beyond the limits, that no move from the guess shows).
    if (!ok || !(16 * carried.Bound <= StopCriteria.MaxResidual * carried.Smallest) ||
        std::fabs(carried.Value) <= 1000 * 16 * carried.Bound) {
      unmet = false;
      break;
    }
    if (!any) {
      first = carried.Value;
      firstBound = carried.Bound;
      any = true;
    } else if (std::fabs(carried.Value - first) > 16 * (carried.Bound + firstBound)) {
      unmet = false;
      break;
    }
  }
  // Far out on both sides: a residual flat only over a stretch, folded by abs or saturated by tanh
  // (abs(x + 5000) - x = 5002 is -2 for every x above -5000 and has its root at -5001), differs there.
  // A point the carried evaluation cannot reach, or reaches too coarsely to tell, says nothing.
  const Extended reach = std::max<Extended>(std::fabs(guess), 1);
  for (Extended far = 1E3L; unmet && any && far <= 1E15L; far *= 1E3L)
    for (const Extended t : {guess + far * reach, guess - far * reach}) {
      bool clamped = false;
      Extended u = t;
      ClampToLimits(m, *v, u, clamped);
      v->Value = u;
      TCarriedRun carried;
      if (!CarriedResidual(*e, m, {n}, carried) || !(16 * carried.Bound <= StopCriteria.MaxResidual * carried.Smallest) ||
          std::fabs(carried.Value) <= 1000 * 16 * carried.Bound)
        continue;
      if (std::fabs(carried.Value - first) > 16 * (carried.Bound + firstBound)) unmet = false;
    }
  v->Value = x;
  return unmet && any;
}

}  // namespace qor
