#include "solver/evaluator.h"

#include <cmath>
#include <string>

#include "core/globals.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

constexpr Extended StoredHalfPi = 1.570796326795L;  // pi/2 as tan's pole is recognised
constexpr Extended Ln10 = 2.302585092994045684017991454684364208L;
constexpr std::int32_t HelpStackLimit = 231;
constexpr std::int32_t HelpArithmetic = 388;

std::array<TTokenHandler, 256> g_handlers{};
TNamedConstantSource g_namedConstants = nullptr;
TTableNameSource g_tableName = nullptr;
TParametricColumnTest g_parametricColumn = nullptr;

// ---- Complex arithmetic of complex mode ---------------------------------------------------------

struct TComplex {
  Extended Re = 0, Im = 0;
};

Extended GuardedExp(Extended x) {
  if (x < -10000) return 0;
  if (x > 10000) {
    MessageParams[1] = FormatNumber(TNumberFormat{StyleAutomatic, 4}, x).substr(0, MessageParamLength);
    ErrorNumber = 323;
    return 1;
  }
  return std::exp(x);
}

TComplex ComplexMultiply(TComplex a, TComplex b) {
  return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}

TComplex ComplexDivide(TComplex a, TComplex b) {
  const Extended d = b.Re * b.Re + b.Im * b.Im;
  if (d == 0) {
    ErrorNumber = 4;
    return {-100, -100};
  }
  return {(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
}

TComplex ComplexExp(TComplex a) {
  const Extended m = GuardedExp(a.Re);
  return {m * std::cos(a.Im), m * std::sin(a.Im)};
}

TComplex ComplexLn(TComplex a) {
  Extended r = 0, phi = 0;
  ComplexToPolar(r, phi, a.Re, a.Im);
  if (r > 0) return {std::log(r), phi};
  ErrorNumber = 6;
  return {0, 0};
}

TComplex ComplexSqrt(TComplex a) {
  Extended r = 0, phi = 0;
  ComplexToPolar(r, phi, a.Re, a.Im);
  const Extended s = std::sqrt(r);
  return {s * std::cos(phi / 2), s * std::sin(phi / 2)};
}

TComplex ComplexSin(TComplex a) {
  const TComplex p = ComplexExp({-a.Im, a.Re});  // e^(ia)
  const TComplex q = ComplexExp({a.Im, -a.Re});  // e^(-ia)
  return ComplexDivide({p.Re - q.Re, p.Im - q.Im}, {0, 2});
}

TComplex ComplexCos(TComplex a) {
  const TComplex p = ComplexExp({-a.Im, a.Re});
  const TComplex q = ComplexExp({a.Im, -a.Re});
  return {(p.Re + q.Re) / 2, (p.Im + q.Im) / 2};
}

// ---- Helpers of the machine ----------------------------------------------------------------------

void SetHelpAndError(std::int32_t id, std::int32_t help) {
  MessageHelpContext = help;
  ErrorNumber = id;
}

TRoutineRecord* RoutineOf(std::int32_t n) {
  if (n < 1 || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

TLocalVariable* LocalOf(TRoutineRecord& routine, std::int32_t number) {
  if (number >= 0 && static_cast<std::size_t>(number) < routine.LocalArray.size()) {
    TLocalVariable* local = routine.LocalArray[static_cast<std::size_t>(number)];
    if (local != nullptr && local->Link == number) return local;
  }
  for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get())
    if (local->Link == number) return local;
  return nullptr;
}

// Message 37 for a routine statement that reads a local not assigned yet.
void ReportUnsetLocal(const TEvaluation& run, const std::string& name) {
  TRoutineRecord* routine = RoutineOf(run.Routine);
  MessageParams[1] = name.substr(0, MessageParamLength);
  MessageHelpContext = (routine != nullptr && routine->OutputCount > 0) ? 148 : 147;
  ErrorNumber = 37;
  FreeRoutineEquationTexts(run.Routine);
}

// Pops one entry for a binary operator; false (message 9) when the stack holds fewer than two.
bool PopForBinary(TEvaluation& run) {
  if (run.RealTop < 2) {
    ErrorNumber = 9;
    if (run.RealTop > 0) run.RealTop = 0;
    return false;
  }
  --run.RealTop;
  return true;
}

// "^" in real mode with base u and exponent w. Returns false when the run ends at once.
bool RealPowerOperator(TEvaluation& run, Extended u, Extended w, Extended& result) {
  if (u > 0) {
    result = RealExp(w * std::log(u));
    return true;
  }
  if (u == 0) {
    if (w == 0) {
      result = 1;
    } else if (w > 0) {
      result = 0;
    } else {
      result = 0;
      ErrorNumber = 4;  // the loop stops after this word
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
  SetHelpAndError(5, HelpArithmetic);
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
        SetHelpAndError(4, HelpArithmetic);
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
      result = u - w;
      break;
    default: break;
  }
  run.Real[static_cast<std::size_t>(run.RealTop)] = result;
}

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
    ErrorNumber = 9;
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
    case OpTimes: r = ComplexMultiply(u, w); break;
    case OpDivide: r = ComplexDivide(u, w); break;  // a zero divisor: message 4, -100 for both parts
    case OpPower: {
      const TComplex l = ComplexLn(u);
      if (ErrorNumber == 6 && l.Re == 0) {
        // 0 raised to any complex power is 0
        ErrorNumber = 0;
        r = {0, 0};
      } else if (ErrorNumber > 0) {
        r = {0, 0};
      } else {
        r = ComplexExp(ComplexMultiply(w, l));
      }
      break;
    }
    case OpEquals: {
      const bool imagPart = run.Equation->ComplexPart == 1;
      const Extended lu = imagPart ? u.Im : u.Re;
      const Extended lw = imagPart ? w.Im : w.Re;
      run.Equation->LhsValue = (lu != 0 && lw != 0) ? lw : 1;
      r = {u.Re - w.Re, u.Im - w.Im};
      break;
    }
    default: r = u; break;
  }
  run.Real[run.RealTop] = r.Re;
  run.Imag[run.ImagTop] = r.Im;
}

// ---- Default handlers: the one-argument mathematical functions (tokens 225..240) ------------------

void RefuseComplex(TEvaluation& run, const char* what, bool atOnce) {
  MessageParams[1] = what;
  ErrorNumber = 261;
  if (atOnce) run.EndAtOnce = true;
}

void RealMathToken(TEvaluation& run, std::int32_t token) {
  Extended& x = run.Real[static_cast<std::size_t>(run.RealTop)];
  const Extended w = run.W;
  const Extended angle = UnitSettings.AngleFactor;
  switch (token) {
    case TokenExp: x = GuardedExp(w); break;
    case TokenLog10:
    case TokenLn:
      if (w > 0) {
        x = token == TokenLn ? std::log(w) : DecimalLog(w);
      } else {
        SetHelpAndError(6, HelpArithmetic);
        x = -100;
        run.EndAtOnce = true;
      }
      break;
    case TokenSin: x = std::sin(w * angle); break;
    case TokenCos: x = std::cos(w * angle); break;
    case TokenTan: {
      const Extended a = w * angle;
      x = a == StoredHalfPi ? Infinity : std::sin(a) / std::cos(a);
      break;
    }
    case TokenSqrt:
      if (w >= 0) {
        x = std::sqrt(w);
      } else {
        SetHelpAndError(8, HelpArithmetic);
        run.EndAtOnce = true;
      }
      break;
    case TokenAbs: x = std::fabs(w); break;
    case TokenArcsin:
    case TokenArccos: {
      if (std::fabs(w) > 1) {
        ErrorNumber = 11;
        break;
      }
      Extended a;
      if (token == TokenArcsin)
        a = w >= 1 ? StoredHalfPi : (w <= -1 ? -StoredHalfPi : std::atan(w / std::sqrt(1 - w * w)));
      else
        a = w >= 1 ? 0 : (w <= -1 ? DegreePi : StoredHalfPi - std::atan(w / std::sqrt(1 - w * w)));
      x = a / angle;
      break;
    }
    case TokenArctan: x = std::atan(w) / angle; break;
    case TokenSinh:
    case TokenCosh:
    case TokenTanh: {
      const Extended p = GuardedExp(w);
      const Extended m = GuardedExp(-w);
      if (token == TokenSinh)
        x = (p - m) / 2;
      else if (token == TokenCosh)
        x = (p + m) / 2;
      else
        x = (p - m) / (p + m);
      break;
    }
    default: break;
  }
}

void ComplexMathToken(TEvaluation& run, std::int32_t token) {
  if (token == TokenArccos) return RefuseComplex(run, "ARCCOS is", false);
  if (token == TokenArctan) return RefuseComplex(run, "ARCTAN is", false);
  if (!run.AlignComplexStacks()) {
    run.EndAtOnce = true;
    return;
  }
  TComplex z{run.Real[run.RealTop], run.Imag[run.ImagTop]};
  const bool degrees = UnitSettings.AngleUnit == 0;
  TComplex r = z;
  switch (token) {
    case TokenExp: r = ComplexExp(z); break;
    case TokenLog10:
      r = ComplexLn(z);
      r = {r.Re / Ln10, r.Im / Ln10};
      break;
    case TokenLn: r = ComplexLn(z); break;
    case TokenSin:
    case TokenCos:
    case TokenTan:
      if (degrees) z.Re = z.Re * DegreePi / 180;
      if (token == TokenSin)
        r = ComplexSin(z);
      else if (token == TokenCos)
        r = ComplexCos(z);
      else
        r = ComplexDivide(ComplexSin(z), ComplexCos(z));
      break;
    case TokenSqrt: r = ComplexSqrt(z); break;
    case TokenAbs: r = {std::sqrt(z.Re * z.Re + z.Im * z.Im), 0}; break;
    case TokenArcsin: {
      // -i ln(i z + sqrt(1 - z^2))
      const TComplex z2 = ComplexMultiply(z, z);
      const TComplex s = ComplexSqrt({1 - z2.Re, -z2.Im});
      const TComplex l = ComplexLn({-z.Im + s.Re, z.Re + s.Im});
      r = {l.Im, -l.Re};
      break;
    }
    case TokenSinh:
    case TokenCosh:
    case TokenTanh: {
      const Extended p = GuardedExp(z.Re), m = GuardedExp(-z.Re);
      const Extended sh = (p - m) / 2, ch = (p + m) / 2;
      const TComplex sinhz{sh * std::cos(z.Im), ch * std::sin(z.Im)};
      const TComplex coshz{ch * std::cos(z.Im), sh * std::sin(z.Im)};
      r = token == TokenSinh ? sinhz : (token == TokenCosh ? coshz : ComplexDivide(sinhz, coshz));
      break;
    }
    default: break;
  }
  run.Real[run.RealTop] = r.Re;
  run.Imag[run.ImagTop] = r.Im;
}

void MathToken(TEvaluation& run, std::int32_t token) {
  if (run.RealTop < 1) {
    ErrorNumber = 9;
    return;
  }
  if (run.ComplexMode)
    ComplexMathToken(run, token);
  else
    RealMathToken(run, token);
}

bool InstallDefaultHandlers() {
  for (std::int32_t t = TokenExp; t <= TokenAbs; ++t) g_handlers[static_cast<std::size_t>(t)] = MathToken;
  for (std::int32_t t = TokenArcsin; t <= TokenTanh; ++t) g_handlers[static_cast<std::size_t>(t)] = MathToken;
  return true;
}
const bool g_defaultsInstalled = InstallDefaultHandlers();

// ---- Operand words ------------------------------------------------------------------------------

// Reads the operand word after the current one; false (message 9) when the code ends first.
bool OperandWord(TEvaluation& run, const TEquationRecord& eq, std::int32_t& value) {
  if (run.CodePosition + 1 > eq.CodeCount) {
    ErrorNumber = 9;
    return false;
  }
  ++run.CodePosition;
  value = eq.Code[run.CodePosition];
  return true;
}

void PushLocal(TEvaluation& run, std::int32_t number) {
  const bool firstOperand = run.CodePosition == 2;  // the word after CodeLocal is the second word
  Extended value = 0;
  std::string name;
  if (number >= 0) {
    TRoutineRecord* routine = RoutineOf(run.Routine);
    TLocalVariable* local = routine != nullptr ? LocalOf(*routine, number) : nullptr;
    if (local == nullptr) {
      ErrorNumber = 9;
      return;
    }
    value = local->IsString ? RoundToInteger(local->Value) : local->Value;
    name = local->Name;
  } else {
    TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-number) : nullptr;
    if (v == nullptr) {
      ErrorNumber = 9;
      return;
    }
    value = v->Value;
    name = v->Name;
    if (v->UnknownNo == 0 && !(g_parametricColumn != nullptr && g_parametricColumn(-number))) {
      MessageParams[1] = v->Name.substr(0, MessageParamLength);
      ErrorNumber = 333;
      FreeRoutineEquationTexts(run.Routine);
    }
  }
  if (!run.PushReal(value, HelpStackLimit)) {
    run.EndAtOnce = true;
    return;
  }
  if (!firstOperand && value == LocalUnset && ErrorNumber <= 0) ReportUnsetLocal(run, name);
}

}  // namespace

// ---- TEvaluation ----------------------------------------------------------------------------------

bool TEvaluation::PushReal(Extended value, std::int32_t helpContext) {
  if (RealTop >= RealLimit()) {
    MessageHelpContext = helpContext;
    ErrorNumber = 267;
    return false;
  }
  Real[static_cast<std::size_t>(++RealTop)] = value;
  return true;
}

bool TEvaluation::PushImag(Extended value, std::int32_t helpContext) {
  if (ImagTop >= ImagStackLimit) {
    MessageHelpContext = helpContext;
    ErrorNumber = 267;
    return false;
  }
  Imag[static_cast<std::size_t>(++ImagTop)] = value;
  return true;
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

bool IsDispatchedToken(std::int32_t token) {
  return (token >= 198 && token <= 204) || (token >= 208 && token <= 223) || (token >= 225 && token <= 255 && token != 243);
}

void SetTokenHandler(std::int32_t token, TTokenHandler handler) {
  if (token < FirstFunctionToken || token > LastFunctionToken) return;
  g_handlers[static_cast<std::size_t>(token)] = handler;
}

TTokenHandler GetTokenHandler(std::int32_t token) {
  if (token < FirstFunctionToken || token > LastFunctionToken) return nullptr;
  (void)g_defaultsInstalled;
  return g_handlers[static_cast<std::size_t>(token)];
}

void SetNamedConstantSource(TNamedConstantSource source) { g_namedConstants = source; }
void SetTableNameSource(TTableNameSource source) { g_tableName = source; }
void SetParametricColumnTest(TParametricColumnTest test) { g_parametricColumn = test; }

// ---- The run --------------------------------------------------------------------------------------

Extended EvaluateEquation(TEquationRecord* equation, std::int32_t routine) {
  CurrentRoutine = routine;
  if (equation == nullptr) {
    ErrorNumber = 9;
    return 1;
  }
  TEquationRecord& eq = *equation;

  if (ErrorEquation == equation) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  if (ErrorNumber == 0) ErrorEquation = nullptr;

  TEvaluation run;
  run.Equation = equation;
  run.Routine = routine;
  run.ComplexMode = routine == 0 && CurrentModule != nullptr && CurrentModule->ComplexMode != 0;
  run.PropertyCursor = eq.PropertyObjects;
  run.CallCursor = eq.Calls.get();
  eq.EvalScratch = 0;
  TRoutineRecord* routineRecord = RoutineOf(routine);
  const bool reportHere = routine == 0 || (routineRecord != nullptr && routineRecord->FromLibrary == 0);
  if (reportHere && CurrentModule != nullptr) CurrentModule->ProblemEquation = equation;
  run.Real[0] = 0;
  run.Imag[0] = 0;

  CheckAbort();

  const std::int32_t count = eq.CodeCount;
  for (run.CodePosition = 1; run.CodePosition <= count && ErrorNumber <= 0 && !run.StopAfterWord;
       ++run.CodePosition) {
    const std::int32_t word = eq.Code[run.CodePosition];
    if (word <= 0) {
      switch (word) {
        case CodeConstant:
          if (run.ConstantCursor >= eq.ConstantCount) {
            ErrorNumber = 9;
            break;
          }
          if (!run.PushReal(eq.Constants[++run.ConstantCursor]) ||
              (run.ComplexMode && !run.PushImag(0))) {
            run.EndAtOnce = true;
          }
          break;
        case CodeVariable: {
          std::int32_t index = 0;
          if (!OperandWord(run, eq, index)) break;
          const TVariableInfo* v = CurrentModule != nullptr ? CurrentModule->Variable(index) : nullptr;
          if (v == nullptr) {
            ErrorNumber = 9;
            break;
          }
          run.PushReal(v->Value, HelpStackLimit);  // an overflow stops the loop
          break;
        }
        case CodeLocal: {
          std::int32_t number = 0;
          if (OperandWord(run, eq, number)) PushLocal(run, number);
          break;
        }
        case CodeIntOperand:
          if (run.IntOperandCursor >= eq.IntOperandCount) {
            ErrorNumber = 9;
            break;
          }
          if (!run.PushReal(static_cast<Extended>(eq.IntOperands[++run.IntOperandCursor]), HelpStackLimit))
            run.EndAtOnce = true;
          break;
        case CodeTableRun:
          if (!run.PushReal(static_cast<Extended>(CurrentRun))) run.EndAtOnce = true;
          break;
        case CodeNamedConstant: {
          std::int32_t index = 0;
          if (!OperandWord(run, eq, index)) break;
          Extended value = 0;
          if (g_namedConstants == nullptr || !g_namedConstants(index, UnitSettings.UnitSystem, value)) {
            ErrorNumber = 9;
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
          std::int32_t index = 0;
          if (!OperandWord(run, eq, index)) break;
          const TVariableInfo* v = CurrentModule != nullptr ? CurrentModule->Variable(index) : nullptr;
          if (v == nullptr) {
            ErrorNumber = 9;
            break;
          }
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
      } else if (word <= LastFunctionToken && IsDispatchedToken(word)) {
        TTokenHandler handler = GetTokenHandler(word);
        if (handler == nullptr)
          ErrorNumber = 9;  // a function whose family is not available
        else
          handler(run, word);
      }
    }
    if (run.EndAtOnce) return run.AtOnceValue;
  }

  // End of the run.
  if (run.ComplexMode) {
    if (eq.ComplexPart == 1)
      run.RealTop = run.ImagTop;
    else
      run.ImagTop = run.RealTop < ImagStackLimit ? run.RealTop : ImagStackLimit;
  }
  if (run.RealTop != 1 && ErrorNumber <= 0) ErrorNumber = 9;
  if (ErrorNumber > 0) {
    if (reportHere && CurrentModule != nullptr) CurrentModule->ProblemEquation = equation;
    return 1;
  }
  if (ErrorNumber < 0 && ErrorEquation == nullptr) ErrorEquation = equation;
  const Extended scale = eq.LhsValue;
  Extended top = run.Real[1];
  eq.RelResidual = std::fabs(scale) > 1E-30L ? top / scale : top;
  if (run.ComplexMode && eq.ComplexPart == 1 && eq.LhsIsImagPart == 0) {
    if (run.ImagTop != 1) {
      ErrorNumber = 9;
      return top;
    }
    top = run.Imag[1];
    eq.RelResidual = std::fabs(scale) > 1E-30L ? top / scale : top;
  }
  return top;
}

}  // namespace qor
