#include "solver/rounding_check.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/numeric.h"
#include "core/postfix_code.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "solver/evaluator.h"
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
// A residual is met within its own rounding when it is no larger than this many times what a change of
// each of its variables by its last unit makes of it.
constexpr Extended OwnRoundingFactor = 4;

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

// Low parts of variables of a unit (by variable index): what the rounding of the values given to a
// unit's inputs left below them.
using TLowParts = std::unordered_map<std::int32_t, Extended>;

// One value of the carried evaluation: its two parts, whether it reads one of the variables asked
// about, and whether it is the result of an addition or subtraction.
struct TCarriedEntry {
  TTwoPart Value;
  bool Reads = false;
  bool Sum = false;
};

// How far the carried evaluation follows calls: routine bodies and unit solves nested in one another,
// routine statements run in one evaluation (a routine's loop beyond them is taken as the evaluator gives
// it), and the unknowns of a unit whose outputs it corrects.
constexpr std::int32_t MaxCarriedDepth = 8;
// Unit outputs corrected inside the correction of another unit's output: each correction evaluates its
// unit's equations once per unknown and more, and every evaluation of an equation that calls a unit solves
// that unit and all it calls, so the work grows as a power of this depth (a unit called deeper keeps the
// output the evaluator gives).
constexpr std::int32_t MaxCarriedUnitDepth = 2;
constexpr std::int64_t MaxCarriedStatements = 20000;
constexpr std::size_t MaxCarriedUnitSize = 100;

// What the evaluator leaves after the words 1..last of the code of e (of unit, or of a statement of
// RoutineTable[routine]), its error state, warnings and the equation's scratch as they were. False after
// an error.
bool RunPrefix(const TEquationRecord& e, std::int32_t last, const TModuleRecord& unit, std::int32_t routine,
               TCodePrefix& prefix, const TSolveContext* within) {
  TEquationRecord* const errorEquation = ErrorEquation;
  const std::int32_t scratch = e.EvalScratch;
  const std::int32_t warningLines = WarningLineCount();
  TKeptErrorState kept;
  ErrorNumber = 0;
  const bool ran =
      EvaluateCodePrefix(const_cast<TEquationRecord*>(&e), last, const_cast<TModuleRecord*>(&unit), prefix, routine, within);
  ClearWarningsAfter(warningLines);
  ErrorEquation = errorEquation;
  const_cast<TEquationRecord&>(e).EvalScratch = scratch;
  return ran && !prefix.Stack.empty();
}

TRoutineRecord* CarriedRoutineAt(std::int64_t n) {
  if (n < 1 || n > RoutineCount || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

// The arithmetic of one carried evaluation: the words of an equation's code, and through its calls the
// statements of FUNCTION and PROCEDURE bodies (assignments, IF and GOTO, as the evaluator runs them) and
// the equations of the SUBPROGRAMs it calls, with what rounding takes from each operation carried along.
class TCarriedMachine {
 public:
  // within: the solve the evaluation is part of (its table run, its clock), nil for none.
  TCarriedMachine(TCarriedRun& run, std::int32_t depth, std::int64_t* statements, const TSolveContext* within,
                  std::int32_t unitDepth = 0)
      : run_(run),
        depth_(depth),
        unitDepth_(unitDepth),
        statements_(statements != nullptr ? statements : &ownStatements_),
        within_(within) {}

  // The residual of equation e of unit (its "=" required), with the variables vars asked about and the
  // low parts low of the unit's variables (nil: none).
  bool Residual(const TEquationRecord& e, const TModuleRecord& unit, const std::vector<std::int32_t>& vars,
                const TLowParts* low) {
    if (unit.ComplexMode != 0) return false;
    TScope scope{&unit, &vars, low, nullptr};
    TCarriedEntry result;
    bool equals = false;
    if (!RunCode(e, scope, false, result, equals) || !equals) return false;
    run_.Value = result.Value.Hi + result.Value.Lo;
    run_.Bound += 8 * LDBL_EPSILON * LDBL_EPSILON * largest_ * (operations_ + 1);
    return std::isfinite(run_.Value);
  }

 private:
  // The routine whose statements run, with the carried values of its locals (by link).
  struct TFrame {
    TRoutineRecord* Routine = nullptr;
    std::int32_t Number = 0;
    std::unordered_map<std::int32_t, TCarriedEntry> Locals;
  };
  struct TScope {
    const TModuleRecord* Unit;
    const std::vector<std::int32_t>* Vars;
    const TLowParts* Low;
    TFrame* Frame;  // nil for an equation of the unit
  };

  bool RunCode(const TEquationRecord& e, const TScope& scope, bool assignment, TCarriedEntry& result, bool& equals);
  bool Call(const TScope& scope, std::vector<TCarriedEntry>& stack, const TArgumentList*& cursor, Extended& scale);
  bool Body(TRoutineRecord& routine, std::int32_t number, const std::vector<TCarriedEntry>& arguments,
            std::int32_t resultLink, const TScope& outer, TCarriedEntry& result, Extended& scale);
  bool CorrectUnitOutput(TModuleRecord& unit, std::int32_t p, const std::vector<TCarriedEntry>& inputs,
                         TCarriedEntry& output);

  TCarriedRun& run_;
  std::int32_t depth_;
  std::int32_t unitDepth_;  // unit outputs being corrected around this evaluation
  std::int64_t ownStatements_ = 0;
  std::int64_t* statements_;
  const TSolveContext* within_;
  Extended largest_ = 0;
  std::int32_t operations_ = 0;
};

bool TCarriedMachine::RunCode(const TEquationRecord& e, const TScope& scope, bool assignment, TCarriedEntry& result,
                              bool& equals) {
  const TModuleRecord& unit = *scope.Unit;
  const std::vector<std::int32_t>& vars = *scope.Vars;
  const std::int32_t routine = scope.Frame != nullptr ? scope.Frame->Number : 0;
  std::vector<TCarriedEntry> stack;
  std::int32_t constantCursor = 0;
  const TArgumentList* callCursor = e.Calls.get();
  equals = false;
  bool assigned = false;
  const std::int32_t count = std::min<std::int32_t>(e.CodeCount, e.Code.Slots());
  const std::int32_t constants = std::min<std::int32_t>(e.ConstantCount, e.Constants.Slots());
  const auto leaf = [&](Extended value) {
    if (value != 0 && (run_.Smallest == 0 || std::fabs(value) < run_.Smallest)) run_.Smallest = std::fabs(value);
  };
  const auto term = [&](const TCarriedEntry& t) {
    if (t.Reads && !t.Sum) run_.Terms = std::max(run_.Terms, std::fabs(t.Value.Hi));
  };
  // A word this evaluation does not know (a call of a property function, of a built-in of several
  // arguments, a lookup, a table reference, a named constant, a call it cannot follow) is run by the
  // evaluator, words 1..i of the code; what it leaves on the stack in place of the entries it took is
  // taken as exact but for its own last unit.
  const auto byEvaluator = [&](std::int32_t& i) {
    const std::int32_t last = CodeTakesOperand(e.Code[i]) ? i + 1 : i;
    if (last > count) return false;
    TCodePrefix prefix;
    if (!RunPrefix(e, last, unit, routine, prefix, within_)) return false;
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
      run_.Bound += LDBL_EPSILON * std::fabs(value);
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
    if (word == TokenUserFunction) {
      // The list of the call is taken as the evaluator takes it, whether the call is followed or not.
      Extended scale = 0;
      if (!Call(scope, stack, callCursor, scale)) {
        if (!byEvaluator(i)) return false;
      } else {
        // The body run again gives what the evaluator's call gives but for the rounding of its terms;
        // where it does not (a random number drawn, a value the body reads that the evaluator's run
        // keeps elsewhere), the evaluator's value is taken as exact but for its last unit.
        TCodePrefix prefix;
        if (!RunPrefix(e, i, unit, routine, prefix, within_)) return false;
        const Extended evaluated = prefix.Stack.back();
        const TTwoPart& carried = stack.back().Value;
        if (!std::isfinite(evaluated)) return false;
        if (!(std::fabs((carried.Hi - evaluated) + carried.Lo) <= 64 * LDBL_EPSILON * scale)) {
          stack.back() = {{evaluated, 0}, stack.back().Reads, false};
          run_.Bound += LDBL_EPSILON * std::fabs(evaluated);
        }
      }
      ++operations_;
      continue;
    }
    if (word == TokenModuleCall) {
      const TModuleRecord* called =
          e.CalledModule > 0 && static_cast<std::size_t>(e.CalledModule) < ModuleList.size()
              ? ModuleList[static_cast<std::size_t>(e.CalledModule)].get()
              : nullptr;
      const std::size_t words = called != nullptr ? static_cast<std::size_t>(std::max<std::int32_t>(called->InputCount, 0)) + 1 : 0;
      std::vector<TCarriedEntry> inputs;
      Extended p = 0;
      if (called != nullptr && stack.size() >= words) {
        inputs.assign(stack.end() - static_cast<std::ptrdiff_t>(words), stack.end() - 1);
        p = stack.back().Value.Hi;
      }
      const Extended boundBefore = run_.Bound;
      if (!byEvaluator(i)) return false;
      ++operations_;
      // The output corrected to what the unit's terms give is off by that correction's own bound, not by
      // its last unit.
      const Extended evaluated = run_.Bound;
      run_.Bound = boundBefore;
      if (!(called != nullptr && stack.size() >= 1 && inputs.size() + 1 == words && p == std::nearbyint(p) &&
            CorrectUnitOutput(*const_cast<TModuleRecord*>(called), static_cast<std::int32_t>(p), inputs, stack.back())))
        run_.Bound = evaluated;
      continue;
    }
    const bool known = word == CodeConstant || word == CodeVariable || word == CodeLocal || word == OpNegate ||
                       (word >= TokenExp && word <= TokenTanh) || (word >= OpPlus && word <= OpPower && word != OpNegate);
    if (!known) {
      if (!byEvaluator(i)) return false;
      ++operations_;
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
      Extended lo = 0;
      if (scope.Low != nullptr)
        if (const auto found = scope.Low->find(index); found != scope.Low->end()) lo = found->second;
      stack.push_back({Normalized(v->Value, lo), std::find(vars.begin(), vars.end(), index) != vars.end(), false});
      leaf(v->Value);
      continue;
    }
    if (word == CodeLocal) {
      if (i >= count || scope.Frame == nullptr) return false;
      const std::int32_t link = e.Code[++i];
      if (assignment && i == 2) {
        // The local an assignment sets: its old value takes no part.
        stack.push_back({{0, 0}, false, false});
        continue;
      }
      if (link < 0) {
        // A $COMMON local: the main program's variable.
        const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-link) : nullptr;
        if (v == nullptr || v->IsString != 0) return false;
        const bool reads = &unit == MainModule && std::find(vars.begin(), vars.end(), -link) != vars.end();
        stack.push_back({{v->Value, 0}, reads, false});
        leaf(v->Value);
        continue;
      }
      if (const auto found = scope.Frame->Locals.find(link); found != scope.Frame->Locals.end()) {
        stack.push_back(found->second);
        leaf(found->second.Value.Hi);
        continue;
      }
      const TLocalVariable* local = LocalByLink(*scope.Frame->Routine, link);
      if (local == nullptr || local->Value == LocalUnset) return false;
      const Extended value = local->IsString ? RoundToInteger(local->Value) : local->Value;
      stack.push_back({{value, 0}, false, false});
      leaf(value);
      continue;
    }
    if (stack.empty()) return false;
    TCarriedEntry& top = stack.back();
    if (word == OpNegate) {
      top.Value = Negated(top.Value);
      continue;
    }
    if (word >= TokenExp && word <= TokenTanh) {
      TTwoPart value;
      if (!CarriedFunction(word, top.Value, value, run_.Bound)) {
        if (!byEvaluator(i)) return false;
        ++operations_;
        continue;
      }
      top.Value = value;
      top.Sum = false;
    } else {
      if (stack.size() < 2) return false;
      const TCarriedEntry b = stack.back();
      stack.pop_back();
      TCarriedEntry& a = stack.back();
      TTwoPart r;
      switch (word) {
        case OpPlus:
        case OpMinus:
          term(a);
          term(b);
          r = Plus(a.Value, word == OpPlus ? b.Value : Negated(b.Value));
          break;
        case OpEquals:
          if (assignment) {
            // The value assigned is the right side.
            result = b;
            assigned = true;
            r = Plus(a.Value, Negated(b.Value));
            break;
          }
          term(a);
          term(b);
          r = Plus(a.Value, Negated(b.Value));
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
    ++operations_;
    const TTwoPart& now = stack.back().Value;
    if (!std::isfinite(now.Hi) || !std::isfinite(now.Lo)) return false;
    largest_ = std::max(largest_, std::fabs(now.Hi));
  }
  if (stack.size() != 1) return false;
  if (assignment) return assigned && std::isfinite(result.Value.Hi) && std::isfinite(result.Value.Lo);
  result = stack.back();
  return true;
}

// A FUNCTION or PROCEDURE call (token 208) whose routine number is on top of the stack: its body is run
// with the arguments' carried values, and the result replaces the call's words. False, the stack as it
// was, for a call the evaluator is to make (arrays, a table cell assigned, a loop too long, a routine
// already running); the call's argument list is taken either way.
bool TCarriedMachine::Call(const TScope& scope, std::vector<TCarriedEntry>& stack, const TArgumentList*& cursor,
                           Extended& scale) {
  const TArgumentList* call = cursor;
  while (call != nullptr && call->Kind <= 0) call = call->Next.get();
  if (call == nullptr) return false;
  cursor = call->Next.get();
  if (stack.empty() || stack.back().Value.Lo != 0) return false;
  const Extended word = stack.back().Value.Hi;
  if (word != std::nearbyint(word) || word != static_cast<Extended>(call->Kind)) return false;
  const std::int32_t number = call->Kind;
  TRoutineRecord* routine = CarriedRoutineAt(number);
  // A body that reads the table run's number is left to the evaluator, which knows the run.
  if (routine == nullptr || routine->Active != 0 || routine->UsesTableRun != 0 || depth_ >= MaxCarriedDepth) return false;
  const bool procedure = routine->OutputCount > 0;
  std::size_t top = stack.size() - 1;  // the routine number
  std::int32_t p = 0;
  if (procedure) {
    if (top < 1) return false;
    const Extended asked = stack[top - 1].Value.Hi;
    if (asked != std::nearbyint(asked) || asked < 1 || asked > routine->OutputCount) return false;
    p = static_cast<std::int32_t>(asked);
    --top;
  }
  const std::int32_t inputGroups = procedure && call->CallGroups > 0 ? call->CallGroups - 1 : call->GroupCount;
  std::int32_t supplied = 0;
  for (std::int32_t g = 1; g <= inputGroups && g <= MaxArgumentGroups; ++g) supplied += call->GroupSizes[static_cast<std::size_t>(g)];
  // Only a call that gives one value to each input (and takes each output) binds its arguments in order.
  if (supplied != routine->ParameterCount || (procedure && call->CallOutputs != routine->OutputCount)) return false;
  if (static_cast<std::size_t>(supplied) > top) return false;
  const std::vector<TCarriedEntry> arguments(stack.begin() + static_cast<std::ptrdiff_t>(top - static_cast<std::size_t>(supplied)),
                                             stack.begin() + static_cast<std::ptrdiff_t>(top));
  TCarriedEntry result;
  if (!Body(*routine, number, arguments, procedure ? routine->ParameterCount + p : 0, scope, result, scale)) return false;
  stack.resize(top - static_cast<std::size_t>(supplied));
  for (const TCarriedEntry& a : arguments) result.Reads = result.Reads || a.Reads;
  stack.push_back(result);
  return true;
}

// Runs the body of routine number with the arguments bound to its inputs, as the evaluator runs it, and
// gives the carried value of the local resultLink. The routine's locals are as they were afterwards.
bool TCarriedMachine::Body(TRoutineRecord& routine, std::int32_t number, const std::vector<TCarriedEntry>& arguments,
                           std::int32_t resultLink, const TScope& outer, TCarriedEntry& result, Extended& scale) {
  // The largest value and the operations of the body's own arithmetic (scale: their product).
  const Extended largestBefore = largest_;
  const std::int32_t operationsBefore = operations_;
  largest_ = 0;
  for (const TCarriedEntry& a : arguments) largest_ = std::max(largest_, std::fabs(a.Value.Hi));
  std::vector<std::pair<TLocalVariable*, Extended>> kept;
  for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get())
    kept.emplace_back(local, local->Value);
  const auto restore = [&]() {
    for (const auto& [local, value] : kept) local->Value = value;
  };
  TFrame frame;
  frame.Routine = &routine;
  frame.Number = number;
  for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    if (local->Link >= 1 && local->Link <= routine.ParameterCount) {
      const TCarriedEntry& a = arguments[static_cast<std::size_t>(local->Link - 1)];
      local->Value = a.Value.Hi;
      frame.Locals[local->Link] = a;
    } else if (local->Link < 0) {
      const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-local->Link) : nullptr;
      local->Value = v != nullptr ? v->Value : NoValue;
    } else {
      local->Value = LocalUnset;
    }
  }
  TModuleRecord* unit = const_cast<TModuleRecord*>(outer.Unit);
  const TScope scope{outer.Unit, outer.Vars, outer.Low, &frame};
  bool ok = true;
  ++depth_;
  for (TEquationRecord* s = routine.FirstStatement.get(); s != nullptr && ok;) {
    if (++*statements_ > MaxCarriedStatements) {
      ok = false;
      break;
    }
    const std::int32_t count = s->CodeCount < s->Code.Slots() ? s->CodeCount : s->Code.Slots();
    if (count == 0) {
      s = s->Next.get();
      continue;
    }
    if (s->Code[1] == CodeGoto) {
      s = s->JumpTargets ? s->JumpTargets->IfTrue : nullptr;
      ok = s != nullptr;
      continue;
    }
    if (s->JumpTargets && s->JumpTargets->Condition != 0) {
      // A condition takes its branch as the evaluator does, on the locals' values.
      Extended v = 0;
      {
        TEquationRecord* const errorEquation = ErrorEquation;
        const std::int32_t warningLines = WarningLineCount();
        TKeptErrorState keptError;
        ErrorNumber = 0;
        TSolveContext context;
        if (within_ != nullptr) {
          context = *within_;
          context.Failure.reset();
        }
        context.Unit = unit;
        v = EvaluateEquation(s, number, context);
        ok = NoError() && std::isfinite(v);
        ClearWarningsAfter(warningLines);
        ErrorEquation = errorEquation;
      }
      s = v > 0.9L ? s->JumpTargets->IfTrue : s->JumpTargets->IfFalse;
      continue;
    }
    // An assignment to a local named in the code; any other target (an element chosen at run time, a
    // table cell) is left to the evaluator.
    if (s->Code[1] != CodeLocal || count < 2 || s->Code[2] < 0) {
      ok = false;
      break;
    }
    TLocalVariable* target = LocalByLink(routine, s->Code[2]);
    TCarriedEntry value;
    bool equals = false;
    if (target == nullptr || target->IsString != 0 || !RunCode(*s, scope, true, value, equals)) {
      ok = false;
      break;
    }
    target->Value = value.Value.Hi;
    frame.Locals[s->Code[2]] = value;
    s = s->JumpTargets && s->JumpTargets->Successor != nullptr ? s->JumpTargets->Successor : s->Next.get();
  }
  --depth_;
  if (ok) {
    const auto found = frame.Locals.find(resultLink);
    ok = found != frame.Locals.end();
    if (ok) result = found->second;
  }
  restore();
  if (ok) largest_ = std::max(largest_, std::fabs(result.Value.Hi));
  scale = largest_ * (operations_ - operationsBefore + 1);
  largest_ = std::max(largest_, largestBefore);
  return ok;
}

// The output p of a unit call, solved by the evaluator for inputs whose carried values are inputs: the
// unit's equations evaluated with rounding carried (the inputs' low parts given to them) at its solution
// tell what the arithmetic lost there, and one Newton step on them, with the matrix from differences of
// those residuals, gives the output that the equations' terms give. The output is left as the evaluator
// gave it where that cannot be done.
bool TCarriedMachine::CorrectUnitOutput(TModuleRecord& unit, std::int32_t p, const std::vector<TCarriedEntry>& inputs,
                                        TCarriedEntry& output) {
  if (depth_ >= MaxCarriedDepth || unitDepth_ >= MaxCarriedUnitDepth || unit.ComplexMode != 0 || p < 1 || p > unit.OutputCount ||
      static_cast<std::int32_t>(inputs.size()) != unit.InputCount)
    return false;
  TLowParts low;
  std::vector<std::int32_t> parameters;
  bool reads = false;
  for (std::int32_t i = 1; i <= unit.InputCount; ++i) {
    const std::int32_t index = unit.ParameterVariables[static_cast<std::size_t>(i)];
    const TVariableInfo* v = unit.Variable(index);
    if (v == nullptr || v->IsString != 0) return false;
    const TTwoPart d = Plus(inputs[static_cast<std::size_t>(i - 1)].Value, {-v->Value, 0});
    low[index] = d.Hi + d.Lo;
    parameters.push_back(index);
    reads = reads || inputs[static_cast<std::size_t>(i - 1)].Reads;
  }
  std::vector<std::int32_t> unknowns;
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k) {
    const TVariableInfo* v = unit.Variable(k);
    if (v == nullptr || v->IsString != 0 || v->CommonLink > 0) continue;
    if (std::find(parameters.begin(), parameters.end(), k) != parameters.end()) continue;
    unknowns.push_back(k);
  }
  std::vector<const TEquationRecord*> rows;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->CodeCount > 0) rows.push_back(e);
  const std::size_t n = unknowns.size();
  if (n == 0 || rows.size() != n || n > MaxCarriedUnitSize) return false;
  const std::int32_t wanted = unit.ParameterVariables[static_cast<std::size_t>(MaxParameters + p)];
  const auto at = std::find(unknowns.begin(), unknowns.end(), wanted);
  if (at == unknowns.end()) return false;
  const std::size_t o = static_cast<std::size_t>(at - unknowns.begin());
  std::vector<std::int32_t> vars = unknowns;
  vars.insert(vars.end(), parameters.begin(), parameters.end());
  std::unordered_map<std::int32_t, std::size_t> columnOf;
  for (std::size_t j = 0; j < n; ++j) columnOf.emplace(unknowns[j], j);
  // The rows that read each unknown in their own words; a row that calls another unit reads them all.
  std::vector<std::vector<std::size_t>> readers(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (rows[i]->CalledModule != 0) {
      for (std::size_t j = 0; j < n; ++j) readers[j].push_back(i);
      continue;
    }
    for (const std::int32_t v : VariablesReadBy(*rows[i]))
      if (const auto c = columnOf.find(v); c != columnOf.end()) readers[c->second].push_back(i);
  }
  ++depth_;
  const auto rowRun = [&](std::size_t i, TCarriedRun& run) {
    run = TCarriedRun{};
    TCarriedMachine inner(run, depth_, statements_, within_, unitDepth_ + 1);
    return inner.Residual(*rows[i], unit, vars, &low);
  };
  std::vector<TCarriedRun> runs(n);
  bool ok = true;
  for (std::size_t i = 0; i < n && ok; ++i) ok = rowRun(i, runs[i]);
  // The matrix, transposed: a[j][i] = d row i / d unknown j.
  std::vector<std::vector<Extended>> a(n, std::vector<Extended>(n + 1, 0));
  for (std::size_t j = 0; j < n && ok; ++j) {
    TVariableInfo* v = unit.Variable(unknowns[j]);
    const Extended x = v->Value;
    const Extended h = std::max<Extended>(std::fabs(x), 1) * 1E-8L;
    const Extended moved = x + h;
    if (moved == x) {
      ok = false;
      break;
    }
    v->Value = moved;
    for (const std::size_t i : readers[j]) {
      TCarriedRun there;
      if (!rowRun(i, there)) {
        ok = false;
        break;
      }
      a[j][i] = (there.Value - runs[i].Value) / (moved - x);
    }
    v->Value = x;
  }
  --depth_;
  if (!ok) return false;
  // z with J^T z = e_o: the output's row of the inverse, which gives both its step and its bound.
  for (std::size_t j = 0; j < n; ++j) a[j][n] = j == o ? 1 : 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t piv = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[piv][k])) piv = i;
    if (!(a[piv][k] != 0) || !std::isfinite(a[piv][k])) return false;
    std::swap(a[piv], a[k]);
    for (std::size_t i = k + 1; i < n; ++i) {
      if (a[i][k] == 0) continue;
      const Extended f = a[i][k] / a[k][k];
      for (std::size_t j = k; j <= n; ++j) a[i][j] -= f * a[k][j];
    }
  }
  std::vector<Extended> z(n, 0);
  for (std::size_t k = n; k-- > 0;) {
    Extended sum = a[k][n];
    for (std::size_t j = k + 1; j < n; ++j) sum -= a[k][j] * z[j];
    z[k] = sum / a[k][k];
    if (!std::isfinite(z[k])) return false;
  }
  Extended step = 0, bound = 0, terms = 0;
  for (std::size_t i = 0; i < n; ++i) {
    step -= z[i] * runs[i].Value;
    bound += std::fabs(z[i]) * runs[i].Bound;
    terms = std::max(terms, runs[i].Terms);
  }
  if (!std::isfinite(step) || !std::isfinite(bound)) return false;
  output.Value = Normalized(output.Value.Hi, output.Value.Lo + step);
  run_.Bound += bound;
  if (reads) {
    output.Reads = true;
    run_.Terms = std::max(run_.Terms, terms);
  }
  return true;
}

// The carried evaluation of equation e of a real unit at the current values, as part of the solve within
// (nil: none): false for an equation with a word it cannot run, or a value that is not finite. low: the
// low parts of the unit's variables (nil: none).
bool CarriedResidual(const TEquationRecord& e, const TModuleRecord& unit, const std::vector<std::int32_t>& vars,
                     TCarriedRun& run, const TSolveContext* within, const TLowParts* low = nullptr) {
  run = TCarriedRun{};
  TCarriedMachine machine(run, 0, nullptr, within);
  return machine.Residual(e, unit, vars, low);
}

// What the variables vars make of the carried residual of equation e, here at the current values: the sum
// over them of the residual's slope times the variable's magnitude (from a difference of carried residuals
// over a hundred-millionth of the value); -1 where a carried evaluation fails. The values are left as they
// were.
Extended CarriedReach(TModuleRecord& m, const TEquationRecord& e, const std::vector<std::int32_t>& vars,
                      const TCarriedRun& here, const TSolveContext* within) {
  Extended reach = 0;
  for (const std::int32_t n : vars) {
    TVariableInfo* v = m.Variable(n);
    if (v == nullptr || v->IsString != 0) continue;
    const Extended x = v->Value;
    if (x == 0) continue;
    const Extended moved = x + std::fabs(x) * 1E-8L;
    v->Value = moved;
    TCarriedRun there;
    const bool ok = CarriedResidual(e, m, vars, there, within);
    v->Value = x;
    if (!ok) return -1;
    reach += std::fabs((there.Value - here.Value) / (moved - x)) * std::fabs(x);
  }
  return std::isfinite(reach) ? reach : -1;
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
    bool directed = ok;
    if (directed) {
      up = ResidualRoundedTo(FE_UPWARD, e, context);
      directed = NoError() && std::isfinite(up);
    }
    if (directed) {
      down = ResidualRoundedTo(FE_DOWNWARD, e, context);
      directed = NoError() && std::isfinite(down);
    }
    // A directed evaluation may fail where the nearest one does not (a unit the equation calls is solved
    // in that rounding too): the carried evaluation then tells alone.
    ErrorNumber = 0;
    // What the arithmetic lost, where the residual can be evaluated with its rounding carried ((x + 1) -
    // (x + 2) loses the same in both directed roundings).
    TCarriedRun carried;
    const bool carries = ok && context.Unit != nullptr && CarriedResidual(*e, *context.Unit, {}, carried, &context);
    ok = ok && (directed || carries);
    if (ok) {
      nearest = r;
      noise = sides;
      if (directed) noise = std::max({noise, std::fabs(up - r), std::fabs(down - r)});
      if (carries) noise = std::max(noise, std::fabs(carried.Value - r));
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
  if (CarriedResidual(*e, m, vars, carried, &context)) {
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
  if (!CarriedResidual(*e, m, vars, carried, &context)) return false;
  if (std::fabs(carried.Value) <= 16 * carried.Bound || !(carried.Terms > 0) ||
      std::fabs(carried.Value) < StopCriteria.MaxResidual * carried.Terms)
    return false;
  const TEvaluateAgain again{e, context};
  Extended here = 0, noise = 0;
  if (!ResidualRounding(e, context, here, noise)) return false;
  return !FollowsAVariable(m, e, vars, context, here, noise);
}

bool MetWithinItsRounding(TModuleRecord& m, const TEquationRecord& e, const TSolveContext* within) {
  std::vector<std::int32_t> vars;
  for (const std::int32_t n : VariablesReadBy(e))
    if (const TVariableInfo* v = m.Variable(n); v != nullptr && v->IsString == 0) vars.push_back(n);
  TCarriedRun here;
  if (!CarriedResidual(e, m, vars, here, within)) return false;
  const Extended residual = std::fabs(here.Value);
  if (residual == 0) return true;
  // What a change of each variable by its last unit makes of the residual, and the carried
  // evaluation's own rounding.
  const Extended reach = CarriedReach(m, e, vars, here, within);
  // The units and routines the equation calls stand again as the values as they are give them.
  if (e.CalledModule != 0 || e.Calls) {
    const std::int32_t lines = WarningLineCount();
    {
      TKeptErrorState kept;
      TSolveContext context;
      if (within != nullptr) {
        context = *within;
        context.Failure.reset();
      }
      context.Unit = &m;
      EvaluateResidual(const_cast<TEquationRecord*>(&e), 0, context);
    }
    ClearWarningsAfter(lines);
  }
  return reach >= 0 && residual <= OwnRoundingFactor * (reach * LDBL_EPSILON + here.Bound);
}

bool CarriedResidualUnmet(TModuleRecord& m, const TEquationRecord& e, const std::vector<std::int32_t>& vars,
                          const TSolveContext* within) {
  TCarriedRun carried;
  return CarriedResidual(e, m, vars, carried, within) && std::fabs(carried.Value) > 16 * carried.Bound &&
         carried.Terms > 0 && std::fabs(carried.Value) >= StopCriteria.MaxResidual * carried.Terms;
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
    carries[i] = CarriedResidual(*rows[i], m, rowVars[i], probe, &context);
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
        if (!CarriedResidual(*rows[i], m, rowVars[i], out[i], &context) || !std::isfinite(out[i].Value)) return false;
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
    found = at(u, runs) && u == x;
    // A row evaluated with its rounding carried is met against what its variables make of it: terms that
    // cancel whatever the variables are ((x + 1E-20) - x) meet no right side but their own.
    for (std::size_t i = 0; i < n && found; ++i) {
      if (std::fabs(runs[i].Value) <= 16 * runs[i].Bound) continue;
      const Extended scale = carries[i] ? CarriedReach(m, *rows[i], rowVars[i], runs[i], &context) : runs[i].Terms;
      found = scale > 0 && std::fabs(runs[i].Value) <= StopCriteria.MaxResidual * scale;
    }
  }
  for (std::size_t j = 0; j < n; ++j) vars[j]->Value = found ? x[j] : kept[j];
  for (TEquationRecord* e : rows) {
    TKeptErrorState keptError;
    EvaluateResidual(e, 0, context);
  }
  ClearWarningsAfter(warningLines);
  return found;
}

bool SolveOnCarriedResidual(TModuleRecord& m, TEquationRecord* e, std::int32_t n, TSolveContext& context) {
  TVariableInfo* v = m.Variable(n);
  if (e == nullptr || v == nullptr || v->IsString != 0) return false;
  // The block search of one row, from the variable's guess.
  const Extended kept = v->Value;
  Extended x = v->Guess;
  bool clamped = false;
  ClampToLimits(m, *v, x, clamped);
  v->Value = x;
  if (SolveBlockOnCarriedResiduals(m, {e}, {n}, context)) return true;
  v->Value = kept;
  const std::int32_t lines = WarningLineCount();
  {
    TKeptErrorState keptError;
    EvaluateResidual(e, 0, context);
  }
  ClearWarningsAfter(lines);
  return false;
}

bool UnmetAtEveryValue(TModuleRecord& m, TEquationRecord* e, std::int32_t n, TSolveContext& context) {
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
    const bool ok = CarriedResidual(*e, m, {n}, carried, &context);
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
      if (!CarriedResidual(*e, m, {n}, carried, &context) || !(16 * carried.Bound <= StopCriteria.MaxResidual * carried.Smallest) ||
          std::fabs(carried.Value) <= 1000 * 16 * carried.Bound)
        continue;
      if (std::fabs(carried.Value - first) > 16 * (carried.Bound + firstBound)) unmet = false;
    }
  v->Value = x;
  return unmet && any;
}

}  // namespace qor
