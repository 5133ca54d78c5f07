#include "solver/evaluator.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/variable_lookup.h"
#include "solver/function_tokens.h"
#include "solver/evaluator_slots.h"
#include "solver/math_builtins.h"
#include "solver/math_tokens.h"
#include "solver/routine_calls.h"
#include "solver/integral_function.h"
#include "solver/table_tokens.h"
#include "solver/unit_calls.h"
#include "solver/whole_power.h"
#include "solver/external_calls.h"

namespace qor {

namespace {

constexpr std::int32_t HelpStackLimit = 231;
constexpr std::int32_t HelpArithmetic = 388;

std::array<TTokenHandler, 256> g_handlers{};

// The tokens that run a handler (all of them within FirstFunctionToken..LastFunctionToken).
constexpr bool DispatchedToken(std::int32_t token) {
  return (token >= 198 && token <= 204) || (token >= 208 && token <= 223) || (token >= 225 && token <= 255 && token != 243);
}
static_assert(!DispatchedToken(FirstFunctionToken - 1) && !DispatchedToken(LastFunctionToken + 1));
TNamedConstantSource g_namedConstants = nullptr;
TTableNameSource g_tableName = nullptr;
TParametricColumnTest g_parametricColumn = nullptr;

// ---- Helpers of the machine ----------------------------------------------------------------------

void SetHelpAndError(std::int32_t id, std::int32_t help) {
  MessageHelpContext = help;
  ErrorNumber = id;
}

TRoutineRecord* RoutineOf(std::int32_t n) {
  if (n < 1 || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

// Message 37 for a routine statement that reads a local not assigned yet.
void ReportUnsetLocal(const TEvaluation& run, const std::string& name) {
  TRoutineRecord* routine = RoutineOf(run.Routine);
  MessageParams[1] = name.substr(0, MessageParamLength);
  MessageHelpContext = (routine != nullptr && routine->OutputCount > 0) ? 148 : 147;
  ErrorNumber = msg::RightHandSideEquations;
  FreeRoutineEquationTexts(run.Routine);
}

// Pops one entry for a binary operator; false (message 9) when the stack holds fewer than two.
bool PopForBinary(TEvaluation& run) {
  if (run.RealTop < 2) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    if (run.RealTop > 0) run.RealTop = 0;
    return false;
  }
  --run.RealTop;
  return true;
}

// u^w for a base u above 0 into result, from operands where they lie (result not one of them): whole
// powers by multiplication where that is at least as accurate (whole_power.h states the rule), else
// through the exponential. Every route of "^" takes it.
static inline void PositiveBasePower(const Extended& u, const Extended& w, Extended& result) {
  if (!WholePowerByProducts(u, w, result)) result = RealExp(w * std::log(u));
}

// The same as a value.
static inline Extended PositiveBasePower(Extended u, Extended w) {
  Extended result;
  PositiveBasePower(u, w, result);
  return result;
}

// "^" in real mode with base u and exponent w. Returns false when the run ends at once.
bool RealPowerOperator(TEvaluation& run, Extended u, Extended w, Extended& result) {
  if (u > 0) {
    result = PositiveBasePower(u, w);
    return true;
  }
  if (u == 0) {
    if (w == 0) {
      result = 1;
    } else if (w > 0) {
      result = 0;
    } else {
      result = 0;
      ErrorNumber = msg::EvaluationResultedDivisionZero;  // the loop stops after this word
    }
    return true;
  }
  // Negative base: only whole exponents, by repeated multiplication. An exponent beyond the 32-bit range
  // is not whole after the cut and is refused the same way.
  constexpr Extended limit = 2147483647.0L;
  std::int32_t n = 0;
  if (std::isfinite(w)) n = static_cast<std::int32_t>(w > limit ? limit : (w < -limit ? -limit : std::trunc(w)));
  if (std::isfinite(w) && w - static_cast<Extended>(n) == 0) {
    result = IntegerPower(n, u);
    return true;
  }
  SetHelpAndError(msg::AttemptsRaiseNegativeNumber, HelpArithmetic);
  run.EndAtOnce = true;
  return false;
}

void RealOperator(TEvaluation& run, std::int32_t op) {
  if (op == OpNegate) {
    run.Real[static_cast<std::size_t>(run.RealTop)] = -run.W;
    return;
  }
  if (!PopForBinary(run)) return;
  const Extended u = run.U, w = run.W;
  Extended result = 0;
  switch (op) {
    case OpPlus: result = u + w; break;
    case OpMinus: result = u - w; break;
    case OpTimes: result = u * w; break;
    case OpDivide:
      if (w == 0) {
        SetHelpAndError(msg::EvaluationResultedDivisionZero, HelpArithmetic);
        run.EndAtOnce = true;
        return;
      }
      result = u / w;
      break;
    case OpPower:
      if (!RealPowerOperator(run, u, w, result)) return;
      break;
    case OpEquals:
      run.Equation->LhsValue = (u != 0 && w != 0) ? w : 1;
      run.Context.LastRightSide = w;
      run.Context.LastRightSideImag = 0;
      result = u - w;
      break;
    default: break;
  }
  run.Real[static_cast<std::size_t>(run.RealTop)] = result;
}

// A value of complex mode: the real and imaginary parts of one pair of stack entries.
struct TComplex {
  Extended Re = 0, Im = 0;
};

void ComplexOperator(TEvaluation& run, std::int32_t op) {
  if (!run.AlignComplexStacks()) {
    run.EndAtOnce = true;
    return;
  }
  auto top = [&run]() { return TComplex{run.Real[run.RealTop], run.Imag[run.ImagTop]}; };
  if (op == OpNegate) {
    if (run.RealTop < 1) return;
    run.Real[run.RealTop] = -run.Real[run.RealTop];
    run.Imag[run.ImagTop] = -run.Imag[run.ImagTop];
    return;
  }
  if (run.RealTop < 2 || run.ImagTop < 2) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  const TComplex w = top();
  --run.RealTop;
  --run.ImagTop;
  const TComplex u = top();
  TComplex r;
  switch (op) {
    case OpPlus: r = {u.Re + w.Re, u.Im + w.Im}; break;
    case OpMinus: r = {u.Re - w.Re, u.Im - w.Im}; break;
    case OpTimes: ComplexMultiply(u.Re, u.Im, w.Re, w.Im, r.Re, r.Im); break;
    case OpDivide:  // a zero divisor: message 4, -100 for both parts
      ComplexDivide(u.Re, u.Im, w.Re, w.Im, r.Re, r.Im);
      break;
    case OpPower: {
      TComplex l;
      ComplexLn(u.Re, u.Im, l.Re, l.Im);
      if (ErrorNumber == msg::EvaluationResultedLogarithmNumber && l.Re == 0) {
        // 0 raised to any complex power is 0
        ErrorNumber = 0;
        r = {0, 0};
      } else if (HasError()) {
        r = {0, 0};
      } else {
        TComplex p;
        ComplexMultiply(w.Re, w.Im, l.Re, l.Im, p.Re, p.Im);
        ComplexExp(p.Re, p.Im, r.Re, r.Im);
      }
      break;
    }
    case OpEquals: {
      const bool imagPart = run.Equation->ComplexPart == 1;
      const Extended lu = imagPart ? u.Im : u.Re;
      const Extended lw = imagPart ? w.Im : w.Re;
      run.Equation->LhsValue = (lu != 0 && lw != 0) ? lw : 1;
      run.Context.LastRightSide = w.Re;
      run.Context.LastRightSideImag = w.Im;
      r = {u.Re - w.Re, u.Im - w.Im};
      break;
    }
    default: r = u; break;
  }
  run.Real[run.RealTop] = r.Re;
  run.Imag[run.ImagTop] = r.Im;
}

// ---- Operand words ------------------------------------------------------------------------------

// Reads the operand word after the current one; false (message 9) when the code ends first.
bool OperandWord(TEvaluation& run, const TEquationRecord& eq, std::int32_t& value) {
  if (run.CodePosition + 1 > eq.CodeCount) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return false;
  }
  ++run.CodePosition;
  value = eq.Code[run.CodePosition];
  return true;
}

// The variable of the current module named by the operand word; null (message 9) when there is none.
const TVariableInfo* OperandVariable(TEvaluation& run, const TEquationRecord& eq) {
  std::int32_t index = 0;
  if (!OperandWord(run, eq, index)) return nullptr;
  const TModuleRecord* unit = run.Context.Unit;
  const TVariableInfo* v = unit != nullptr ? unit->Variable(index) : nullptr;
  if (v == nullptr) ErrorNumber = msg::SyntaxErrorErrorOccur;
  return v;
}

// The imaginary entry of a real-part variable just pushed: its partner's value, 0 on the left side or
// without a partner.
bool PushPartnerImag(TEvaluation& run, const TVariableInfo& v) {
  while (run.ImagTop < run.RealTop - 1)
    if (!run.PushImag(0)) return false;
  Extended imag = 0;
  const TModuleRecord* unit = run.Context.Unit;
  if (run.CodePosition != 2 && v.IsImaginaryPart == 0 && v.PartnerIndex != 0 && unit != nullptr)
    if (const TVariableInfo* partner = unit->Variable(v.PartnerIndex); partner != nullptr && partner->IsImaginaryPart != 0)
      imag = partner->Value;
  return run.PushImag(imag);
}

void PushLocal(TEvaluation& run, std::int32_t number) {
  const bool firstOperand = run.CodePosition == 2;  // the word after CodeLocal is the second word
  Extended value = 0;
  std::string name;
  if (number >= 0) {
    TRoutineRecord* routine = RoutineOf(run.Routine);
    TLocalVariable* local = routine != nullptr ? LocalByLink(*routine, number) : nullptr;
    if (local == nullptr) {
      ErrorNumber = msg::SyntaxErrorErrorOccur;
      return;
    }
    value = local->IsString ? RoundToInteger(local->Value) : local->Value;
    name = local->Name;
  } else {
    TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-number) : nullptr;
    if (v == nullptr) {
      ErrorNumber = msg::SyntaxErrorErrorOccur;
      return;
    }
    value = v->Value;
    name = v->Name;
    if (v->UnknownNo == 0 && !(g_parametricColumn != nullptr && g_parametricColumn(-number))) {
      MessageParams[1] = v->Name.substr(0, MessageParamLength);
      ErrorNumber = msg::VariableAppearingCOMMONNot;
      FreeRoutineEquationTexts(run.Routine);
    }
  }
  if (!run.PushReal(value, HelpStackLimit)) {
    run.EndAtOnce = true;
    return;
  }
  if (!firstOperand && value == LocalUnset && NoError()) ReportUnsetLocal(run, name);
}

// ---- The loop ---------------------------------------------------------------------------------

// One code word, with the whole state of the run in `run` (CodePosition names the word). Everything the
// loop below does not take itself comes here: the rarer operands, complex mode, the function tokens and
// every path that ends in a message.
[[gnu::noinline]] void ExecuteWord(TEvaluation& run, TEquationRecord& eq, std::int32_t word) {
  if (word <= 0) {
    switch (word) {
      case CodeConstant:
        if (run.ConstantCursor >= eq.ConstantCount) {
          ErrorNumber = msg::SyntaxErrorErrorOccur;
          break;
        }
        if (!run.PushReal(eq.Constants[++run.ConstantCursor]) ||
            (run.ComplexMode && !run.PushImag(0))) {
          run.EndAtOnce = true;
        }
        break;
      case CodeVariable: {
        const TVariableInfo* v = OperandVariable(run, eq);
        if (v == nullptr) break;
        if (!run.PushReal(v->Value, HelpStackLimit)) break;  // an overflow stops the loop
        // A real-part variable alone on the left gets its imaginary entry as well: the stacks are
        // levelled at their tops, and without it every complex value of the right side would be paired
        // with the wrong entries.
        if (run.ComplexMode && run.CodePosition == 2 && eq.ComplexPart == 0 && eq.LhsIsRealPart != 0 &&
            run.ImagTop < run.RealTop && !run.PushImag(0))
          run.EndAtOnce = true;
        // An equation of a CALL statement names the real parts alone: each value goes with its imaginary
        // part (the left side with 0), so that a routine refuses a complex value instead of running on
        // its real part.
        if (run.ComplexMode && eq.ComplexPart == 2 && !PushPartnerImag(run, *v))
          run.EndAtOnce = true;
        break;
      }
      case CodeLocal: {
        std::int32_t number = 0;
        if (OperandWord(run, eq, number)) PushLocal(run, number);
        break;
      }
      case CodeIntOperand:
        if (run.IntOperandCursor >= eq.IntOperandCount) {
          ErrorNumber = msg::SyntaxErrorErrorOccur;
          break;
        }
        if (!run.PushReal(static_cast<Extended>(eq.IntOperands[++run.IntOperandCursor]), HelpStackLimit))
          run.EndAtOnce = true;
        break;
      case CodeTableRun:
        if (!run.PushReal(static_cast<Extended>(run.Context.Run))) run.EndAtOnce = true;
        break;
      case CodeNamedConstant: {
        std::int32_t index = 0;
        if (!OperandWord(run, eq, index)) break;
        Extended value = 0;
        if (g_namedConstants == nullptr || !g_namedConstants(index, UnitSettings.UnitSystem, value)) {
          ErrorNumber = msg::SyntaxErrorErrorOccur;
          break;
        }
        run.PushReal(value);  // an overflow stops the loop
        break;
      }
      case CodeTableName: {
        Extended value = 0;
        if (g_tableName != nullptr && !g_tableName(value)) value = 0;
        if (!run.PushReal(value)) run.EndAtOnce = true;
        break;
      }
      case CodeImaginaryUnit:
        if (!run.PushReal(0) || !run.PushImag(1)) run.EndAtOnce = true;
        break;
      case CodeImagVariable: {
        const TVariableInfo* v = OperandVariable(run, eq);
        if (v == nullptr) break;
        if (!run.PushImag(v->Value)) {
          run.EndAtOnce = true;
          break;
        }
        if (run.CodePosition == 2 && eq.ComplexPart == 1 && eq.LhsIsImagPart != 0) {
          run.RealTop = run.ImagTop < run.RealLimit() ? run.ImagTop : run.RealLimit();
          run.Real[static_cast<std::size_t>(run.RealTop)] = v->Value;
        }
        break;
      }
      case CodeToRadians:
        if (UnitSettings.AngleFactor > 0.9L)
          run.Real[static_cast<std::size_t>(run.RealTop)] = run.Real[static_cast<std::size_t>(run.RealTop)] * DegreePi / 180;
        break;
      case CodeToDegrees:
        if (UnitSettings.AngleFactor < 0.2L)
          run.Real[static_cast<std::size_t>(run.RealTop)] = run.Real[static_cast<std::size_t>(run.RealTop)] * 180 / DegreePi;
        break;
      case CodeEnd:
        run.StopAfterWord = true;
        break;
      default:
        if (CodeTakesOperand(word)) ++run.CodePosition;  // e.g. a label after CodeGoto
        break;
    }
  } else {
    run.W = run.Real[static_cast<std::size_t>(run.RealTop)];
    run.U = run.RealTop >= 1 ? run.Real[static_cast<std::size_t>(run.RealTop - 1)] : 0;
    if (word >= OpPlus && word <= OpPower) {
      if (run.ComplexMode)
        ComplexOperator(run, word);
      else
        RealOperator(run, word);
    } else if (word <= LastFunctionToken && DispatchedToken(word)) {
      TTokenHandler handler = g_handlers[static_cast<std::size_t>(word)];
      if (handler == nullptr)
        ErrorNumber = msg::SyntaxErrorErrorOccur;  // a function whose family is not available
      else
        handler(run, word);
    }
  }
}

// The words of the code in order while words remain, no error is set and no word asked to stop. The
// common words of real mode (constants, variables, the arithmetic operators, "=" and the separators of a
// call's arguments) run here on the stack top held in a local (`top` entries, the last of them in `last`,
// the entry at `top` in memory out of date meanwhile), with the constant cursor and the code position in
// locals as well; each of them does what ExecuteWord does for it (the stack top and second that
// ExecuteWord notes at every word are noted again at the next function token, which alone reads them),
// and every case that could end in a message (a stack limit, too few operands, a missing operand word, a
// division by 0, a base that is not positive) goes to ExecuteWord with the state written back. False
// when a word ended the run at once.
bool RunCode(TEvaluation& run, TEquationRecord& eq) {
  const std::int32_t count = eq.CodeCount;
  const bool complexMode = run.ComplexMode;
  const std::int32_t limit = run.RealLimit();
  Extended* const real = run.Real.data();
  std::int32_t top = run.RealTop;
  Extended last = real[top];
  std::int32_t position = 1;
  std::int32_t constantCursor = run.ConstantCursor;
  // What a word outside this loop may change: the code and constant pools of the record and the unit
  // whose variables CodeVariable reads. Taken again after each such word.
  const std::int32_t* code = nullptr;
  std::int32_t codeCount = 0;
  const Extended* constants = nullptr;
  std::int32_t constantCount = 0;
  const std::unique_ptr<TVariableInfo>* variables = nullptr;
  std::int32_t lastVariable = 0;
  auto refresh = [&] {
    codeCount = count < eq.Code.Slots() ? count : eq.Code.Slots();
    code = codeCount > 0 ? &eq.Code[1] : nullptr;
    constantCount = eq.ConstantCount < eq.Constants.Slots() ? eq.ConstantCount : eq.Constants.Slots();
    constants = constantCount > 0 ? &eq.Constants[1] : nullptr;
    const TModuleRecord* unit = run.Context.Unit;
    variables = unit != nullptr ? unit->Variables.data() : nullptr;
    lastVariable = unit == nullptr ? 0
                   : unit->VariableCount < static_cast<std::int32_t>(unit->Variables.size())
                       ? unit->VariableCount
                       : static_cast<std::int32_t>(unit->Variables.size()) - 1;
  };
  // The variable named by the operand word after `position`; null when the word is missing or names
  // no variable (ExecuteWord then reports it).
  auto operandVariable = [&]() -> const TVariableInfo* {
    if (position >= codeCount) return nullptr;
    const std::int32_t index = code[position];
    return index >= 1 && index <= lastVariable ? variables[index].get() : nullptr;
  };
  refresh();

  // The common words can neither set an error nor ask to stop, so the error state and the stop request
  // are tested before the first word and after each word that ExecuteWord runs; between those the loop
  // runs on the words that the code pool holds (a code count beyond the pool is met at its end).
  if (!NoError()) position = count + 1;
  while (position <= count) {
    const std::int32_t fastEnd = count < codeCount ? count : codeCount;
    std::int32_t word = 0;
    bool other = false;
    if (!complexMode) {
      while (position <= fastEnd) {
        word = code[position - 1];
        switch (word) {
          case CodeConstant:
            if (constantCursor < constantCount && top < limit) {
              real[top++] = last;
              last = constants[constantCursor++];
              ++position;
              continue;
            }
            break;
          case CodeVariable:
            if (top < limit) {
              if (const TVariableInfo* v = operandVariable()) {
                real[top++] = last;
                last = v->Value;
                position += 2;
                continue;
              }
            }
            break;
          case OpPlus:
            if (top >= 2) {
              last = real[--top] + last;
              ++position;
              continue;
            }
            break;
          case OpMinus:
            if (top >= 2) {
              last = real[--top] - last;
              ++position;
              continue;
            }
            break;
          case OpTimes:
            if (top >= 2) {
              last = real[--top] * last;
              ++position;
              continue;
            }
            break;
          case OpDivide:
            if (top >= 2 && last != 0) {
              last = real[--top] / last;
              ++position;
              continue;
            }
            break;
          case OpNegate:
            last = -last;
            ++position;
            continue;
          case OpArgumentSeparator:
            // Between a call's arguments: ExecuteWord does nothing for it (the call's token takes its
            // operands, and its stack top and second, when it comes).
            ++position;
            continue;
          case OpPower:
            if (top >= 2 && real[top - 1] > 0) {
              const Extended u = real[--top];
              last = PositiveBasePower(u, last);
              ++position;
              continue;
            }
            break;
          case OpEquals:
            if (top >= 2) {
              const Extended u = real[--top], w = last;
              eq.LhsValue = (u != 0 && w != 0) ? w : 1;
              run.Context.LastRightSide = w;
              run.Context.LastRightSideImag = 0;
              last = u - w;
              ++position;
              continue;
            }
            break;
          default:
            break;
        }
        other = true;
        break;
      }
    } else {
      while (position <= fastEnd) {
        word = code[position - 1];
        // In complex mode a variable is pushed on the real stack alone, as in real mode (ExecuteWord
        // pairs a real-part variable alone on the left with its imaginary entry, and each variable of a
        // CALL statement's equation with its partner's).
        if (word == CodeVariable && top < limit && eq.ComplexPart != 2 &&
            !(position == 1 && eq.LhsIsRealPart != 0 && eq.ComplexPart == 0)) {
          if (const TVariableInfo* v = operandVariable()) {
            real[top++] = last;
            last = v->Value;
            position += 2;
            continue;
          }
        }
        other = true;
        break;
      }
    }
    if (!other) {
      if (position <= count) ErrorNumber = msg::SyntaxErrorErrorOccur;  // a code count beyond the record's code pool
      break;
    }
    real[top] = last;
    run.RealTop = top;
    run.ConstantCursor = constantCursor;
    run.CodePosition = position;
    ExecuteWord(run, eq, word);
    if (run.EndAtOnce) return false;
    top = run.RealTop;
    last = real[top];
    constantCursor = run.ConstantCursor;
    position = run.CodePosition + 1;
    refresh();
    if (!NoError() || run.StopAfterWord) break;
  }
  real[top] = last;
  run.RealTop = top;
  run.ConstantCursor = constantCursor;
  run.CodePosition = position;
  return true;
}

// ---- Lanes ----------------------------------------------------------------------------------------

constexpr int LaneStackLimit = 64;

// The runs of EvaluateLanes; FixedLanes > 0 is the lane count known when compiling (one lane: a
// single run), 0 takes lanes.Count.
template <int FixedLanes>
bool RunLanes(TEquationRecord& eq, const TModuleRecord* unit, TLaneRuns& lanes) {
  const int k = FixedLanes > 0 ? FixedLanes : lanes.Count;
  // An equation that raised the last warning has that message dropped at the start of its run: the
  // evaluator does that.
  if (unit == nullptr || unit->ComplexMode != 0 || k < 1 || k > TLaneRuns::MaxLanes || ErrorNumber != 0 ||
      ErrorEquation == &eq)
    return false;
  const std::int32_t count = eq.CodeCount;
  if (count < 1 || count > eq.Code.Slots()) return false;
  const std::int32_t* const code = &eq.Code[1];
  const std::int32_t constantCount = eq.ConstantCount < eq.Constants.Slots() ? eq.ConstantCount : eq.Constants.Slots();
  const Extended* const constants = constantCount > 0 ? &eq.Constants[1] : nullptr;
  const std::unique_ptr<TVariableInfo>* const variables = unit->Variables.data();
  const std::int32_t lastVariable = unit->VariableCount < static_cast<std::int32_t>(unit->Variables.size())
                                        ? unit->VariableCount
                                        : static_cast<std::int32_t>(unit->Variables.size()) - 1;
  // The abort poll of the runs comes first; a refusal on the way leaves nothing changed (a second
  // poll by the runs one by one is within the poll interval and does nothing).
  CheckAbort();
  if (ErrorNumber != 0) return false;

  // stack[i][l]: entry i (1..top) of lane l
  constexpr int Width = FixedLanes > 0 ? FixedLanes : TLaneRuns::MaxLanes;
  Extended stack[LaneStackLimit + 1][Width];
  bool rightSide = false;
  int top = 0, constantCursor = 0;
  for (std::int32_t p = 0; p < count; ++p) {
    const std::int32_t word = code[p];
    switch (word) {
      case CodeConstant: {
        if (constantCursor >= constantCount || top >= LaneStackLimit) return false;
        const Extended value = constants[constantCursor++];
        ++top;
        for (int l = 0; l < k; ++l) stack[top][l] = value;
        continue;
      }
      case CodeVariable: {
        if (p + 1 >= count || top >= LaneStackLimit) return false;
        const std::int32_t index = code[++p];
        if (index < 1 || index > lastVariable || variables[index] == nullptr) return false;
        const Extended value = variables[index]->Value;
        ++top;
        for (int l = 0; l < k; ++l) stack[top][l] = lanes.Variables[static_cast<std::size_t>(l)] == index ? lanes.Values[static_cast<std::size_t>(l)] : value;
        continue;
      }
      case OpNegate:
        if (top < 1) return false;
        for (int l = 0; l < k; ++l) stack[top][l] = -stack[top][l];
        continue;
      case OpPlus:
        if (top < 2) return false;
        --top;
        for (int l = 0; l < k; ++l) stack[top][l] = stack[top][l] + stack[top + 1][l];
        continue;
      case OpMinus:
        if (top < 2) return false;
        --top;
        for (int l = 0; l < k; ++l) stack[top][l] = stack[top][l] - stack[top + 1][l];
        continue;
      case OpTimes:
        if (top < 2) return false;
        --top;
        for (int l = 0; l < k; ++l) stack[top][l] = stack[top][l] * stack[top + 1][l];
        continue;
      case OpDivide:
        if (top < 2) return false;
        for (int l = 0; l < k; ++l)
          if (stack[top][l] == 0) return false;
        --top;
        for (int l = 0; l < k; ++l) stack[top][l] = stack[top][l] / stack[top + 1][l];
        continue;
      case OpPower:
        if (top < 2) return false;
        for (int l = 0; l < k; ++l)
          if (!(stack[top - 1][l] > 0)) return false;
        --top;
        for (int l = 0; l < k; ++l) {
          stack[top][l] = PositiveBasePower(stack[top][l], stack[top + 1][l]);
        }
        continue;
      case OpEquals:
        if (top < 2) return false;
        --top;
        for (int l = 0; l < k; ++l) {
          const Extended u = stack[top][l], w = stack[top + 1][l];
          lanes.LeftSides[static_cast<std::size_t>(l)] = u;
          lanes.RightSides[static_cast<std::size_t>(l)] = w;
          stack[top][l] = u - w;
        }
        rightSide = true;
        continue;
      case CodeEnd:  // the words after it are not run
        p = count;
        continue;
      default:
        return false;
    }
  }
  if (top != 1) return false;
  for (int l = 0; l < k; ++l) lanes.Results[static_cast<std::size_t>(l)] = stack[1][l];
  lanes.RightSideSet = rightSide;
  return true;
}

}  // namespace

bool EvaluateLanes(TEquationRecord& eq, const TModuleRecord* unit, TLaneRuns& lanes) {
  return lanes.Count == 1 ? RunLanes<1>(eq, unit, lanes) : RunLanes<0>(eq, unit, lanes);
}

namespace {

// The relative residual of a residual top whose scale value (the right side, or 1 where a side is 0) is
// scale: top / scale; where the right side is not 0 but no larger than 1E-30, top against the larger of
// the two sides, so that a residual as large as the equation's own terms is not met (x*y = 1E-30 at
// x*y = 1E-16).
inline Extended RelativeResidual(Extended top, Extended scale) {
  if (std::fabs(scale) > 1E-30L) return top / scale;
  const Extended larger = std::max(std::fabs(top + scale), std::fabs(scale));
  return scale != 0 && larger > 0 && std::isfinite(larger) ? top / larger : top;
}

// The start of a run of the equation, before its abort poll: an error the equation raised before is
// cleared, and with no error pending no equation is named as the one that raised it; the scratch word is
// reset; a run that reports its problems here names the equation as the unit's problem equation.
inline void StartRun(TEquationRecord& eq, TModuleRecord* unit, bool reportHere) {
  if (ErrorEquation == &eq) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  if (ErrorNumber == 0) ErrorEquation = nullptr;
  eq.EvalScratch = 0;
  if (reportHere && unit != nullptr) unit->ProblemEquation = &eq;
}

}  // namespace

void ApplyLaneRun(TEquationRecord& eq, const TLaneRuns& lanes, int lane, TSolveContext& context) {
  const std::size_t l = static_cast<std::size_t>(lane);
  StartRun(eq, context.Unit, true);
  if (lanes.RightSideSet) {
    const Extended u = lanes.LeftSides[l], w = lanes.RightSides[l];
    eq.LhsValue = (u != 0 && w != 0) ? w : 1;
    context.LastRightSide = w;
    context.LastRightSideImag = 0;
  }
  const Extended result = lanes.Results[l], scale = eq.LhsValue;
  eq.RelResidual = RelativeResidual(result, scale);
}

// ---- TEvaluation ----------------------------------------------------------------------------------

void TEvaluation::ReportStackLimit(std::int32_t helpContext) {
  MessageHelpContext = helpContext;
  ErrorNumber = msg::OperationExceedsUpperLimit;
}

bool TEvaluation::AlignComplexStacks() {
  while (ImagTop < RealTop)
    if (!PushImag(0)) return false;
  while (RealTop < ImagTop)
    if (!PushReal(0)) return false;
  return true;
}

void TEvaluation::SetRealResult() {
  if (!ComplexMode) return;
  ImagTop = RealTop < ImagStackLimit ? RealTop : ImagStackLimit;
  Imag[static_cast<std::size_t>(ImagTop)] = 0;
  Imag[0] = 0;
}

// ---- Handler table and sources --------------------------------------------------------------------

bool IsDispatchedToken(std::int32_t token) { return DispatchedToken(token); }

void InstallTokenHandlers() {
  InstallFunctionTokens();
  InstallMathTokens();
  InstallRoutineCallToken();
  InstallTableTokens();
  InstallIntegralToken();
  InstallUnitCallToken();
  InstallExternalCallTokens();
}

void SetTokenHandler(std::int32_t token, TTokenHandler handler) {
  if (token < FirstFunctionToken || token > LastFunctionToken) return;
  g_handlers[static_cast<std::size_t>(token)] = handler;
}

TTokenHandler GetTokenHandler(std::int32_t token) {
  if (token < FirstFunctionToken || token > LastFunctionToken) return nullptr;
  return g_handlers[static_cast<std::size_t>(token)];
}

void SetNamedConstantSource(TNamedConstantSource source) { g_namedConstants = source; }
void SetTableNameSource(TTableNameSource source) { g_tableName = source; }
void SetParametricColumnTest(TParametricColumnTest test) { g_parametricColumn = test; }

// ---- The run --------------------------------------------------------------------------------------

Extended EvaluateEquation(TEquationRecord* equation, std::int32_t routine, TModuleRecord* unit) {
  TSolveContext context;
  context.Unit = unit;
  return EvaluateEquation(equation, routine, context);
}

bool EvaluateCodePrefix(TEquationRecord* equation, std::int32_t last, TModuleRecord* unit, TCodePrefix& out,
                        std::int32_t routine, const TSolveContext* within) {
  if (equation == nullptr || unit == nullptr || unit->ComplexMode != 0 || last < 1 || last > equation->CodeCount)
    return false;
  TEquationRecord& eq = *equation;
  TSolveContext context;
  if (within != nullptr) {
    context = *within;
    context.Failure.reset();
  }
  context.Unit = unit;
  TEvaluation run(context);
  run.Equation = equation;
  run.Routine = routine;
  run.PropertyCursor = eq.PropertyObjects;
  run.CallCursor = eq.Calls.get();
  run.Real[0] = 0;
  run.Imag[0] = 0;
  StartRun(eq, unit, false);
  const std::int32_t count = eq.CodeCount;
  eq.CodeCount = last;
  const bool ran = RunCode(run, eq);
  eq.CodeCount = count;
  if (!ran || !NoError() || run.RealTop < 1) return false;
  out.Stack.assign(run.Real.begin() + 1, run.Real.begin() + 1 + run.RealTop);
  out.ConstantCursor = run.ConstantCursor;
  out.Position = run.CodePosition;
  return true;
}

namespace {

// The run after its start (the error state taken, the equation named, the abort poll made): the words
// of the code and the end steps.
[[gnu::noinline]] Extended RunAfterStart(TEquationRecord* equation, std::int32_t routine, TSolveContext& context,
                                         bool reportHere) {
  TEquationRecord& eq = *equation;
  TEvaluation run(context);
  run.Equation = equation;
  run.Routine = routine;
  TModuleRecord* const unit = context.Unit;
  run.ComplexMode = routine == 0 && unit != nullptr && unit->ComplexMode != 0;
  run.PropertyCursor = eq.PropertyObjects;
  run.CallCursor = eq.Calls.get();
  run.Real[0] = 0;
  run.Imag[0] = 0;

  if (unit != nullptr && routine == 0 && IntegralLimitsDifferBeforeRun(*unit, eq)) {
    if (reportHere) unit->ProblemEquation = equation;
    return 1;
  }
  if (!RunCode(run, eq)) return run.AtOnceValue;

  // End of the run.
  if (run.ComplexMode) {
    if (eq.ComplexPart == 1)
      run.RealTop = run.ImagTop;
    else
      run.ImagTop = run.RealTop < ImagStackLimit ? run.RealTop : ImagStackLimit;
  }
  if (run.RealTop != 1 && NoError()) ErrorNumber = msg::SyntaxErrorErrorOccur;
  if (HasError()) {
    if (reportHere && unit != nullptr) unit->ProblemEquation = equation;
    return 1;
  }
  if (ErrorNumber < 0 && ErrorEquation == nullptr) ErrorEquation = equation;
  const Extended scale = eq.LhsValue;
  Extended top = run.Real[1];
  eq.RelResidual = RelativeResidual(top, scale);
  if (run.ComplexMode && eq.ComplexPart == 1 && eq.LhsIsImagPart == 0) {
    if (run.ImagTop != 1) {
      ErrorNumber = msg::SyntaxErrorErrorOccur;
      return top;
    }
    top = run.Imag[1];
    eq.RelResidual = std::fabs(scale) > 1E-30L ? top / scale : top;
  }
  return top;
}

// ---- Slot codes -----------------------------------------------------------------------------------

// The largest variable index of the unit that a run may read.
std::int32_t LastVariableOf(const TModuleRecord& unit) {
  return unit.VariableCount < static_cast<std::int32_t>(unit.Variables.size()) ? unit.VariableCount
                                                                              : static_cast<std::int32_t>(unit.Variables.size()) - 1;
}

// The code was made for this equation of this unit, in real mode, and its variables are still there.
bool SlotCodeApplies(const TSlotCode& code, const TEquationRecord* equation, const TModuleRecord* unit) {
  return equation != nullptr && code.Equation == equation && unit != nullptr && code.Unit == unit && unit->ComplexMode == 0 &&
         code.LargestVariable <= LastVariableOf(*unit) &&
         code.ConstantCount <= (equation->ConstantCount < equation->Constants.Slots() ? equation->ConstantCount
                                                                                        : equation->Constants.Slots());
}

// Moves a value without the floating-point unit: the same bits, and no 80-bit load and store.
[[gnu::always_inline]] inline void CopyValue(Extended& to, const Extended& from) { std::memcpy(&to, &from, sizeof(Extended)); }

// The variable and constant slots from the unit and the equation (the constants unless withConstants
// is false); false when a variable is missing.
bool LoadSlots(const TSlotCode& code, const TEquationRecord& eq, const TModuleRecord& unit, Extended* slots,
               bool withConstants = true) {
  const std::unique_ptr<TVariableInfo>* const variables = unit.Variables.data();
  const std::int32_t* const indices = code.Variables;
  const std::int32_t variableCount = code.VariableCount, constantCount = code.ConstantCount;
  for (std::int32_t j = 0; j < variableCount; ++j) {
    const TVariableInfo* v = variables[indices[j]].get();
    if (v == nullptr) return false;
    CopyValue(slots[j], v->Value);
  }
  if (withConstants && constantCount > 0) {
    const Extended* constants = &eq.Constants[1];
    Extended* out = slots + variableCount;
    for (std::int32_t k = 0; k < constantCount; ++k) CopyValue(out[k], constants[k]);
  }
  return true;
}

// Steps from..StepCount-1 on the slots; with Changed, only those whose Reads meet the mask. False at a
// step that the word-by-word run does not take in its loop (a divisor of 0, a base that is not
// positive): the runs are then that run's to make. The value of the step made last stays in a register
// for a step that reads it (most steps read the one before them): the 80-bit load of a value just
// stored waits for the store, and the register holds the same bits.
template <bool Changed>
inline bool RunSlotSteps(const TSlotCode& code, Extended* slots, std::int32_t from, std::uint64_t mask) {
  const TSlotStep* const steps = code.Steps;
  const std::int32_t firstStep = code.FirstStepSlot();
  Extended* const out = slots + firstStep;
  Extended last = 0;
  std::int32_t lastSlot = -1;  // the slot whose value last holds (-1: none)
  for (std::int32_t s = from; s < code.StepCount; ++s) {
    const TSlotStep& step = steps[s];
    if (Changed && (step.Reads & mask) == 0) continue;
    const Extended u = step.A == lastSlot ? last : slots[step.A];
    Extended r;
    // Run holds one of the operations as the code was made (RunOf), so the dispatch needs no bounds test.
    switch (step.Run) {
      case TSlotRun::Plus: r = u + (step.B == lastSlot ? last : slots[step.B]); break;
      case TSlotRun::Minus: r = u - (step.B == lastSlot ? last : slots[step.B]); break;
      case TSlotRun::Times: r = u * (step.B == lastSlot ? last : slots[step.B]); break;
      case TSlotRun::Divide: {
        const Extended w = step.B == lastSlot ? last : slots[step.B];
        if (w == 0) return false;
        r = u / w;
        break;
      }
      case TSlotRun::Power: {
        if (!(u > 0)) return false;
        PositiveBasePower(slots[step.A], slots[step.B], out[s]);
        lastSlot = -1;
        continue;
      }
      case TSlotRun::Negate: r = -u; break;
      case TSlotRun::Other: return false;
      default: __builtin_unreachable();
    }
    out[s] = r;
    last = r;
    lastSlot = firstStep + s;
  }
  return true;
}

// The code's last run kept, when the variables it read hold the same bits now: a run at the values as
// they are would give the same slots again (the constants are the equation's code, which does not change
// while the code is in use). Nil otherwise.
inline const Extended* KeptRun(const TSlotCode& code, const TModuleRecord& unit) {
  if (!code.LastRunKept || code.LastRun == nullptr) return nullptr;
  const std::unique_ptr<TVariableInfo>* const variables = unit.Variables.data();
  for (std::int32_t j = 0; j < code.VariableCount; ++j) {
    const TVariableInfo* v = variables[code.Variables[j]].get();
    if (v == nullptr) return nullptr;
    std::uint64_t nowLow = 0, keptLow = 0;
    std::uint16_t nowHigh = 0, keptHigh = 0;
    std::memcpy(&nowLow, &v->Value, 8);
    std::memcpy(&keptLow, &code.LastRun[j], 8);
    std::memcpy(&nowHigh, reinterpret_cast<const unsigned char*>(&v->Value) + 8, 2);
    std::memcpy(&keptHigh, reinterpret_cast<const unsigned char*>(&code.LastRun[j]) + 8, 2);
    if (nowLow != keptLow || nowHigh != keptHigh) return nullptr;
  }
  return code.LastRun;
}

// Every step of the code on the slots, as RunSlotSteps.
[[gnu::noinline]] bool RunAllSlotSteps(const TSlotCode& code, Extended* slots) {
  return RunSlotSteps<false>(code, slots, 0, 0);
}

// The scale value and the right side that the last "=" of the code leaves (its operands' slots).
inline void EqualsEffects(const TSlotCode& code, const Extended* slots, Extended& lhs, Extended& rightSide) {
  const TSlotStep& step = code.Steps[code.LastEquals];
  const Extended u = slots[step.A], w = slots[step.B];
  lhs = (u != 0 && w != 0) ? w : 1;
  rightSide = w;
}

}  // namespace

Extended EvaluateEquation(TEquationRecord* equation, std::int32_t routine, TSolveContext& context) {
  if (equation == nullptr) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return 1;
  }
  TRoutineRecord* routineRecord = RoutineOf(routine);
  const bool reportHere = routine == 0 || (routineRecord != nullptr && routineRecord->FromLibrary == 0);
  StartRun(*equation, context.Unit, reportHere);
  CheckAbort();
  return RunAfterStart(equation, routine, context, reportHere);
}

Extended EvaluateEquation(TEquationRecord* equation, const TSlotCode& code, TSolveContext& context) {
  TModuleRecord* const unit = context.Unit;
  if (!SlotCodeApplies(code, equation, unit)) return EvaluateEquation(equation, 0, context);
  // The start of EvaluateEquation's run of routine 0.
  TEquationRecord& eq = *equation;
  StartRun(eq, unit, true);
  if (SlotRunPollsAbort()) CheckAbort();

  // The run is made in the code's kept run when it has one (it is marked kept only once complete); the
  // constants stay there from one run to the next, as the equation's code does not change while its
  // slot code is in use.
  std::array<Extended, TSlotCode::MaxSlots> ownSlots;
  const bool inKept = code.LastRun != nullptr;
  Extended* const slots = inKept ? code.LastRun : ownSlots.data();
  code.LastRunKept = false;
  if (!NoError() || !LoadSlots(code, eq, *unit, slots, !(inKept && code.LastRunConstants)))
    return RunAfterStart(equation, 0, context, true);
  if (inKept) code.LastRunConstants = true;
  if (!RunSlotSteps<false>(code, slots, 0, 0)) return RunAfterStart(equation, 0, context, true);
  if (code.LastRun != nullptr) code.LastRunKept = true;
  // What the loop's "=" and the end of the run leave.
  if (code.LastEquals >= 0) {
    Extended rightSide = 0;
    EqualsEffects(code, slots, eq.LhsValue, rightSide);
    context.LastRightSide = rightSide;
    context.LastRightSideImag = 0;
  }
  if (ErrorNumber < 0 && ErrorEquation == nullptr) ErrorEquation = equation;
  const Extended scale = eq.LhsValue;
  const Extended top = slots[code.ResultSlot];
  eq.RelResidual = RelativeResidual(top, scale);
  return top;
}

namespace {

// The lanes' values of the slots that read a lane's variable: entry [slot][l] for lane l. The other
// slots hold the base run's value in every lane and are read from the base run itself; their entries
// here are neither written nor read.
using TLaneSlots = std::array<std::array<Extended, TLaneRuns::MaxLanes>, TSlotCode::MaxSlots>;

// The binary operators and unary minus of a step in every lane at once, into out; each case finds the
// operands it reads: in the lanes (values) or one for all (base). False at a divisor of 0 in a lane, and
// for the forms made elsewhere or not at all (Same, Power, Other).
template <int K>
[[gnu::always_inline]] inline bool RunLaneForm(TLaneForm form, const TSlotStep& step, const TLaneSlots& values,
                                               const Extended* base, Extended* out) {
  auto lanesOf = [&values](std::uint16_t slot) -> const Extended* { return values[slot].data(); };
  switch (form) {
    case TLaneForm::PlusLL: {
      const Extended *a = lanesOf(step.A), *b = lanesOf(step.B);
      for (int l = 0; l < K; ++l) out[l] = a[l] + b[l];
      break;
    }
    case TLaneForm::PlusLS: {
      const Extended* a = lanesOf(step.A);
      const Extended& w = base[step.B];
      for (int l = 0; l < K; ++l) out[l] = a[l] + w;
      break;
    }
    case TLaneForm::PlusSL: {
      const Extended& u = base[step.A];
      const Extended* b = lanesOf(step.B);
      for (int l = 0; l < K; ++l) out[l] = u + b[l];
      break;
    }
    case TLaneForm::MinusLL: {
      const Extended *a = lanesOf(step.A), *b = lanesOf(step.B);
      for (int l = 0; l < K; ++l) out[l] = a[l] - b[l];
      break;
    }
    case TLaneForm::MinusLS: {
      const Extended* a = lanesOf(step.A);
      const Extended& w = base[step.B];
      for (int l = 0; l < K; ++l) out[l] = a[l] - w;
      break;
    }
    case TLaneForm::MinusSL: {
      const Extended& u = base[step.A];
      const Extended* b = lanesOf(step.B);
      for (int l = 0; l < K; ++l) out[l] = u - b[l];
      break;
    }
    case TLaneForm::TimesLL: {
      const Extended *a = lanesOf(step.A), *b = lanesOf(step.B);
      for (int l = 0; l < K; ++l) out[l] = a[l] * b[l];
      break;
    }
    case TLaneForm::TimesLS: {
      const Extended* a = lanesOf(step.A);
      const Extended& w = base[step.B];
      for (int l = 0; l < K; ++l) out[l] = a[l] * w;
      break;
    }
    case TLaneForm::TimesSL: {
      const Extended& u = base[step.A];
      const Extended* b = lanesOf(step.B);
      for (int l = 0; l < K; ++l) out[l] = u * b[l];
      break;
    }
    case TLaneForm::DivideLL: {
      const Extended *a = lanesOf(step.A), *b = lanesOf(step.B);
      for (int l = 0; l < K; ++l)
        if (b[l] == 0) return false;
      for (int l = 0; l < K; ++l) out[l] = a[l] / b[l];
      break;
    }
    case TLaneForm::DivideLS: {
      const Extended* a = lanesOf(step.A);
      const Extended& w = base[step.B];
      if (w == 0) return false;
      for (int l = 0; l < K; ++l) out[l] = a[l] / w;
      break;
    }
    case TLaneForm::DivideSL: {
      const Extended& u = base[step.A];
      const Extended* b = lanesOf(step.B);
      for (int l = 0; l < K; ++l)
        if (b[l] == 0) return false;
      for (int l = 0; l < K; ++l) out[l] = u / b[l];
      break;
    }
    case TLaneForm::Negate: {
      const Extended* a = lanesOf(step.A);
      for (int l = 0; l < K; ++l) out[l] = -a[l];
      break;
    }
    case TLaneForm::Same:
    case TLaneForm::Power:
    case TLaneForm::Other: return false;
    default: __builtin_unreachable();
  }
  return true;
}

// Step first and the steps after it that go on with the value of the step before them (TLaneLink), in
// every lane at once: the values carried stay in registers, and only the last such step's values are
// put in its slot. Step first is made from its operands by a binary operator or unary minus (as a step
// that the next one goes on from is). The last step made; -1 at a divisor of 0.
template <int K>
std::int32_t RunLaneChain(const TSlotStep* steps, std::int32_t stepCount, std::int32_t first, TLaneSlots& values,
                          const Extended* base, std::size_t firstStep) {
  auto lanesOf = [&values](std::uint16_t slot) -> const Extended* { return values[slot].data(); };
  Extended v[K];
  // Step first is made by a binary operator or unary minus (the forms of RunLaneForm).
  if (!RunLaneForm<K>(steps[first].Form, steps[first], values, base, v)) return -1;
  std::int32_t t = first + 1;
  for (; t < stepCount && steps[t].Link != TLaneLink::None; ++t) {
    const TSlotStep& step = steps[t];
    // The other operand, in the lanes (values) or one for all (base); each case finds its own.
    switch (step.Link) {
      case TLaneLink::PlusAL: {
        const Extended* o = lanesOf(step.B);
        for (int l = 0; l < K; ++l) v[l] = v[l] + o[l];
        break;
      }
      case TLaneLink::PlusAS: {
        const Extended& o = base[step.B];
        for (int l = 0; l < K; ++l) v[l] = v[l] + o;
        break;
      }
      case TLaneLink::PlusBL: {
        const Extended* o = lanesOf(step.A);
        for (int l = 0; l < K; ++l) v[l] = o[l] + v[l];
        break;
      }
      case TLaneLink::PlusBS: {
        const Extended& o = base[step.A];
        for (int l = 0; l < K; ++l) v[l] = o + v[l];
        break;
      }
      case TLaneLink::MinusAL: {
        const Extended* o = lanesOf(step.B);
        for (int l = 0; l < K; ++l) v[l] = v[l] - o[l];
        break;
      }
      case TLaneLink::MinusAS: {
        const Extended& o = base[step.B];
        for (int l = 0; l < K; ++l) v[l] = v[l] - o;
        break;
      }
      case TLaneLink::MinusBL: {
        const Extended* o = lanesOf(step.A);
        for (int l = 0; l < K; ++l) v[l] = o[l] - v[l];
        break;
      }
      case TLaneLink::MinusBS: {
        const Extended& o = base[step.A];
        for (int l = 0; l < K; ++l) v[l] = o - v[l];
        break;
      }
      case TLaneLink::TimesAL: {
        const Extended* o = lanesOf(step.B);
        for (int l = 0; l < K; ++l) v[l] = v[l] * o[l];
        break;
      }
      case TLaneLink::TimesAS: {
        const Extended& o = base[step.B];
        for (int l = 0; l < K; ++l) v[l] = v[l] * o;
        break;
      }
      case TLaneLink::TimesBL: {
        const Extended* o = lanesOf(step.A);
        for (int l = 0; l < K; ++l) v[l] = o[l] * v[l];
        break;
      }
      case TLaneLink::TimesBS: {
        const Extended& o = base[step.A];
        for (int l = 0; l < K; ++l) v[l] = o * v[l];
        break;
      }
      case TLaneLink::DivideAL: {
        const Extended* o = lanesOf(step.B);
        for (int l = 0; l < K; ++l)
          if (o[l] == 0) return -1;
        for (int l = 0; l < K; ++l) v[l] = v[l] / o[l];
        break;
      }
      case TLaneLink::DivideAS: {
        const Extended& o = base[step.B];
        if (o == 0) return -1;
        for (int l = 0; l < K; ++l) v[l] = v[l] / o;
        break;
      }
      case TLaneLink::DivideBL: {
        const Extended* o = lanesOf(step.A);
        for (int l = 0; l < K; ++l)
          if (v[l] == 0) return -1;
        for (int l = 0; l < K; ++l) v[l] = o[l] / v[l];
        break;
      }
      case TLaneLink::DivideBS: {
        const Extended& o = base[step.A];
        for (int l = 0; l < K; ++l)
          if (v[l] == 0) return -1;
        for (int l = 0; l < K; ++l) v[l] = o / v[l];
        break;
      }
      case TLaneLink::None: return -1;  // left out by the loop
      default: __builtin_unreachable();
    }
  }
  const std::int32_t last = t - 1;
  Extended* const to = values[firstStep + static_cast<std::size_t>(last)].data();
  for (int l = 0; l < K; ++l) to[l] = v[l];
  return last;
}

// The runs of K lanes (K the lane count, known when compiling, so that each loop over the lanes is
// laid out in full) from the base run: each step that reads a lane's variable is made in every lane
// at once. A lane whose variable the step does not read has the base run's operands there, so the same
// operation on them gives the base run's value bit for bit (and cannot fail, as the base run did not);
// only the powers, which cost more, are made in the lanes that read them alone. A slot that reads no
// lane's variable is taken from the base run where it is read. With EveryVariable the lanes change
// every variable of the code, and the steps' forms were found when the code was made. False where a
// lane would leave the evaluator's loop.
template <int K, bool EveryVariable>
bool RunSlotLanes(const TSlotCode& code, const Extended* base, const std::array<std::int32_t, TLaneRuns::MaxLanes>& laneSlot,
              std::uint64_t active, TLaneRuns& lanes) {
  TLaneSlots values;
  // The variable slots of the lanes: the base value in every lane but the variable's own.
  for (int l = 0; l < K; ++l)
    if (const std::int32_t j = laneSlot[static_cast<std::size_t>(l)]; j >= 0) {
      Extended* const row = values[static_cast<std::size_t>(j)].data();
      for (int m = 0; m < K; ++m) CopyValue(row[m], base[j]);
      // The lane's value was stored as a long double just before the call: it is read as one (a wider
      // read of it would wait for the store).
      row[l] = lanes.Values[static_cast<std::size_t>(l)];
    }
  const TSlotStep* const steps = code.Steps;
  const std::int32_t stepCount = code.StepCount;
  const std::size_t firstStep = static_cast<std::size_t>(code.FirstStepSlot());
  for (std::int32_t s = 0; s < stepCount; ++s) {
    const TSlotStep& step = steps[s];
    const TLaneForm form = EveryVariable ? step.Form
                                         : LaneFormOf(step.Op, (step.ReadsA & active) != 0, (step.ReadsB & active) != 0);
    if (form == TLaneForm::Same) continue;
    // A step that the next one goes on from starts a run of such steps, carried in registers.
    if (EveryVariable && s + 1 < stepCount && steps[s + 1].Link != TLaneLink::None) {
      s = RunLaneChain<K>(steps, stepCount, s, values, base, firstStep);
      if (s < 0) return false;
      continue;
    }
    const std::size_t slot = firstStep + static_cast<std::size_t>(s);
    Extended* const out = values[slot].data();
    // A power is made in the lanes that read it; every other form by RunLaneForm.
    if (form == TLaneForm::Power) {
      const bool laneA = (step.ReadsA & active) != 0, laneB = (step.ReadsB & active) != 0;
      const std::uint64_t read = step.Reads & active;
      for (int l = 0; l < K; ++l) {
        const std::int32_t j = laneSlot[static_cast<std::size_t>(l)];
        if (j < 0 || ((read >> j) & 1U) == 0) {
          CopyValue(out[l], base[slot]);
          continue;
        }
        const Extended& u = laneA ? values[step.A][static_cast<std::size_t>(l)] : base[step.A];
        if (!(u > 0)) return false;
        PositiveBasePower(u, laneB ? values[step.B][static_cast<std::size_t>(l)] : base[step.B], out[l]);
      }
      continue;
    }
    if (!RunLaneForm<K>(form, step, values, base, out)) return false;
  }

  // A lane's value of a slot: its own where the slot reads a lane's variable, else the base run's.
  auto take = [&](std::size_t slot, std::array<Extended, TLaneRuns::MaxLanes>& to) {
    if ((code.SlotReads[slot] & active) != 0) {
      for (int l = 0; l < K; ++l) CopyValue(to[static_cast<std::size_t>(l)], values[slot][static_cast<std::size_t>(l)]);
    } else {
      for (int l = 0; l < K; ++l) CopyValue(to[static_cast<std::size_t>(l)], base[slot]);
    }
  };
  take(static_cast<std::size_t>(code.ResultSlot), lanes.Results);
  const bool equals = code.LastEquals >= 0;
  if (equals) {
    const TSlotStep& last = code.Steps[code.LastEquals];
    take(last.A, lanes.LeftSides);
    take(last.B, lanes.RightSides);
  }
  lanes.RightSideSet = equals;
  return true;
}

template <int K>
bool RunSlotLanes(const TSlotCode& code, const Extended* base, const std::array<std::int32_t, TLaneRuns::MaxLanes>& laneSlot,
                  std::uint64_t active, TLaneRuns& lanes) {
  return active == code.VariableSlots ? RunSlotLanes<K, true>(code, base, laneSlot, active, lanes)
                                      : RunSlotLanes<K, false>(code, base, laneSlot, active, lanes);
}

}  // namespace

bool EvaluateLanes(TEquationRecord& eq, const TModuleRecord* unit, const TSlotCode& code, TLaneRuns& lanes) {
  const int k = lanes.Count;
  if (!SlotCodeApplies(code, &eq, unit) || k < 1 || k > TLaneRuns::MaxLanes || ErrorNumber != 0 || ErrorEquation == &eq)
    return false;
  // The variable slot of each lane; a variable in two lanes leaves the runs to be made one by one.
  std::array<std::int32_t, TLaneRuns::MaxLanes> laneSlot;
  std::uint64_t active = 0;
  for (int l = 0; l < k; ++l) {
    const std::int32_t j = code.SlotOfVariable(lanes.Variables[static_cast<std::size_t>(l)]);
    laneSlot[static_cast<std::size_t>(l)] = j;
    if (j < 0) continue;
    if (((active >> j) & 1U) != 0) return false;
    active |= std::uint64_t{1} << j;
  }
  // The abort poll of the runs comes first, as for the lanes of the word code (on the slot runs' turn).
  if (SlotRunPollsAbort()) CheckAbort();
  if (ErrorNumber != 0) return false;

  // The run at the values as they are, then the lanes from it.
  std::array<Extended, TSlotCode::MaxSlots> baseRun;
  const Extended* base = KeptRun(code, *unit);
  if (base == nullptr) {
    if (!LoadSlots(code, eq, *unit, baseRun.data()) || !RunAllSlotSteps(code, baseRun.data())) return false;
    base = baseRun.data();
  }
  static_assert(TLaneRuns::MaxLanes == 8);
  switch (k) {
    case 1: return RunSlotLanes<1>(code, base, laneSlot, active, lanes);
    case 2: return RunSlotLanes<2>(code, base, laneSlot, active, lanes);
    case 3: return RunSlotLanes<3>(code, base, laneSlot, active, lanes);
    case 4: return RunSlotLanes<4>(code, base, laneSlot, active, lanes);
    case 5: return RunSlotLanes<5>(code, base, laneSlot, active, lanes);
    case 6: return RunSlotLanes<6>(code, base, laneSlot, active, lanes);
    case 7: return RunSlotLanes<7>(code, base, laneSlot, active, lanes);
    default: return RunSlotLanes<8>(code, base, laneSlot, active, lanes);
  }
}

}  // namespace qor
