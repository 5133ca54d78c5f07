/*
 * Evaluates the mathematical, list, text, unit-test and run-time array tokens of a postfix
 * program. InstallMathTokens enters the handlers in the token table, and the evaluator then calls
 * them with the run whose stack holds the operands. A handler reads its operands by their depth
 * below the top, lowers the stack to the deepest of their words and overwrites that word with the
 * result, so operands have to be copied before the stack shrinks. Text travels on the same stack
 * as a number: StringText turns it into characters and StringResult turns characters back into a
 * number. Failures go through the global ErrorNumber, in several places followed by EndRunAtOnce.
 */
#include "solver/math_tokens.h"

#include <cmath>
#include <memory>

#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "solver/evaluator.h"
#include "solver/function_tokens.h"
#include "solver/math_builtins.h"
#include "solver/solver_numerics.h"

namespace qor {

namespace {

using namespace tokens;

// Used just for the degree conversion of complex sin, cos and tan; the real functions scale by
// UnitSettings.AngleFactor instead.
constexpr Extended StoredPi = 3.14159265359L;
constexpr Extended Ln10 = 2.302585092994045684017991454684364208L;
constexpr std::int32_t HelpArithmetic = 388;
// Start value of the running minimum; its negative starts the maximum, so the first operand of
// ordinary size replaces both. The literal needs a long double with a wider exponent than double,
// which ends near 1.8E308.
constexpr Extended RunningMinimumStart = 9.99E+3998L;

// Both sources are null until the setters near the end are called; the tokens that need them test
// for null and report a message instead of calling.
TLookupRowCountSource g_lookupRows = nullptr;
TIntegralValueSource g_integralValue = nullptr;

// Assigns both globals unconditionally, so a number already in ErrorNumber is replaced.
void SetErrorWithHelp(std::int32_t id, std::int32_t help) {
  ErrorNumber = id;
  MessageHelpContext = help;
}

// ---- 225..240: one-argument mathematical functions ------------------------------------------------

void RealMathToken(TEvaluation& run, std::int32_t token) {
  // x refers to the stack slot that receives the result, while w is a copy of the operand; a
  // branch that does not assign x leaves the slot as it was.
  Extended& x = Entry(run, 0);
  const Extended w = run.W;
  // Multiplies angles going into sin, cos and tan and divides those coming out of the inverse
  // functions. With a factor of pi/180, sin takes 30 to 0.5 and arcsin takes 0.5 back to 30.
  const Extended angle = UnitSettings.AngleFactor;
  switch (token) {
    case TokenExp: x = GuardedExp(w); break;
    case TokenLog10:
    case TokenLn:
      // Written as w > 0 so that zero, negative numbers and NaN all reach the error branch, which
      // leaves -100 as the stand-by value.
      if (w > 0) {
        x = token == TokenLn ? std::log(w) : DecimalLog(w);
      } else {
        SetErrorWithHelp(msg::EvaluationResultedLogarithmNumber, HelpArithmetic);
        x = -100;
        EndRunAtOnce(run);
      }
      break;
    case TokenSin: x = std::sin(w * angle); break;
    case TokenCos: x = std::cos(w * angle); break;
    case TokenTan: x = TanFunction(w * angle); break;
    case TokenSqrt:
      if (w >= 0) {
        x = std::sqrt(w);
      } else {
        // Unlike the logarithm, no stand-by value is stored here: the slot keeps the operand when
        // the run ends.
        SetErrorWithHelp(msg::SquareRootNegativeNumber, HelpArithmetic);
        EndRunAtOnce(run);
      }
      break;
    case TokenAbs: x = std::fabs(w); break;
    case TokenArcsin:
    case TokenArccos:
      // Exactly 1 and -1 are accepted.
      if (std::fabs(w) > 1) {
        ErrorNumber = msg::ArgumentProvidedArcsinArccos;  // the run stops after the token
        break;
      }
      x = (token == TokenArcsin ? ArcsinFunction(w) : ArccosFunction(w)) / angle;
      break;
    case TokenArctan: x = std::atan(w) / angle; break;
    case TokenSinh:
    case TokenCosh:
    case TokenTanh: {
      // the guarded exponentials report an argument beyond 10000; the library forms keep the digits of
      // sinh and tanh near 0, where (e^w - e^-w) cancels
      const Extended p = GuardedExp(w);
      // One of the two calls reports message 323 when |w| exceeds 10000. For w = 20000, p is the
      // stand-by 1 and m is 0, so tanh comes out as (1 - 0) / (1 + 0) = 1 with the error still
      // set.
      const Extended m = GuardedExp(-w);
      const bool inRange = std::fabs(w) <= 10000;
      if (token == TokenSinh)
        x = inRange ? std::sinh(w) : (p - m) / 2;
      else if (token == TokenCosh)
        x = (p + m) / 2;
      else
        x = inRange ? std::tanh(w) : (p - m) / (p + m);
      break;
    }
    default: break;
  }
}

void ComplexMathToken(TEvaluation& run, std::int32_t token) {
  // The refusals come before the stacks are aligned, so a refused function changes neither of them
  // here.
  if (token == TokenArccos) return RefuseInComplexMode(run, "ARCCOS is", false);
  if (token == TokenArctan) return RefuseInComplexMode(run, "ARCTAN is", false);
  if (!run.AlignComplexStacks()) return EndRunAtOnce(run);
  Extended& rr = run.Real[static_cast<std::size_t>(run.RealTop)];
  Extended& ri = run.Imag[static_cast<std::size_t>(run.ImagTop)];
  // The operand is copied because rr and ri are written one after the other while both parts of
  // the input are still needed.
  Extended a = rr, b = ri;
  switch (token) {
    case TokenExp: ComplexExp(a, b, rr, ri); break;
    case TokenLog10:
      // log10 z = ln z / ln 10, applied to both parts. For 100i the logarithm is 4.60517 +
      // 1.5708i, which gives 2 + 0.68219i. For z = 0, ComplexLn has set message 6 and the division
      // leaves its 0 + 0i unchanged.
      ComplexLn(a, b, rr, ri);
      rr /= Ln10;
      ri /= Ln10;
      break;
    case TokenLn: ComplexLn(a, b, rr, ri); break;
    case TokenSin:
    case TokenCos:
    case TokenTan: {
      // AngleUnit 0 means degrees. Only the real part is an angle to convert, so 90 + 2i becomes
      // 1.5708 + 2i.
      if (UnitSettings.AngleUnit == 0) a = a * StoredPi / 180;
      if (token == TokenSin) {
        ComplexSin(a, b, rr, ri);
      } else if (token == TokenCos) {
        ComplexCos(a, b, rr, ri);
      } else {
        // tan is formed as sin / cos in separate variables; if the cosine is exactly zero,
        // ComplexDivide reports message 4 and gives -100 for both parts.
        Extended sr, si, cr, ci;
        ComplexSin(a, b, sr, si);
        ComplexCos(a, b, cr, ci);
        ComplexDivide(sr, si, cr, ci, rr, ri);
      }
      break;
    }
    case TokenSqrt: ComplexSqrt(a, b, rr, ri); break;
    case TokenAbs:
      // The modulus is real, so the imaginary part has to be cleared: 3 + 4i gives 5 + 0i.
      rr = std::sqrt(a * a + b * b);
      ri = 0;
      break;
    case TokenArcsin: {
      // -i ln(i z + sqrt(1 - z^2))
      Extended zr, zi, sr, si, lr, li;
      // zr + i*zi is z^2, hence 1 - z^2 has the parts 1 - zr and -zi, and i*z has the parts -b and
      // a.
      ComplexMultiply(a, b, a, b, zr, zi);
      ComplexSqrt(1 - zr, -zi, sr, si);
      ComplexLn(-b + sr, a + si, lr, li);
      // Multiplying lr + i*li by -i gives li - i*lr. For z = i: z^2 = -1, the root is 1.4142, the
      // logarithm of -1 + 1.4142 is -0.8814, and the result is 0 + 0.8814i.
      rr = li;
      ri = -lr;
      break;
    }
    case TokenSinh:
    case TokenCosh:
    case TokenTanh: {
      const Extended p = GuardedExp(a), m = GuardedExp(-a);
      const bool inRange = std::fabs(a) <= 10000;
      const Extended sh = inRange ? std::sinh(a) : (p - m) / 2, ch = (p + m) / 2;
      // Addition theorems: sinh(a + ib) = sinh a cos b + i cosh a sin b, and cosh(a + ib) = cosh a
      // cos b + i sinh a sin b. Only a goes through the exponentials, so only a can exceed their
      // range; b is taken in radians.
      const Extended sinhRe = sh * std::cos(b), sinhIm = ch * std::sin(b);
      const Extended coshRe = ch * std::cos(b), coshIm = sh * std::sin(b);
      if (token == TokenSinh) {
        rr = sinhRe;
        ri = sinhIm;
      } else if (token == TokenCosh) {
        rr = coshRe;
        ri = coshIm;
      } else {
        ComplexDivide(sinhRe, sinhIm, coshRe, coshIm, rr, ri);
      }
      break;
    }
    default: break;
  }
}

void MathToken(TEvaluation& run, std::int32_t token) {
  // Guards both branches, which read the top word without a check of their own.
  if (!NeedWords(run, 1)) return;
  if (run.ComplexMode)
    ComplexMathToken(run, token);
  else
    RealMathToken(run, token);
}

// ---- 233: MIN, MAX, AVERAGE and list sums ------------------------------------------------------------

void MinMaxToken(TEvaluation& run, std::int32_t) {
  using L = layout::MinMaxAverage;
  // From the top down the stack holds the number of values n, the n values and, deeper, the
  // sub-code that selects the function. The result replaces the sub-code.
  if (run.ComplexMode && !run.AlignComplexStacks()) return;
  if (!NeedWords(run, L::FixedWords)) return;
  const std::int64_t n = RoundedWord(run.W);
  // Checked while n is still 64 bits wide: the casts to 32 bits and the stack reads below rely on
  // n lying within the stack. It also keeps the average from dividing by zero.
  if (n < 1 || n > run.RealTop - L::FixedWords) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  if (run.ComplexMode) {
    // Complex numbers have a sum and an average, but no order.
    const std::int32_t depth = L::SubCodeDepth(static_cast<std::int32_t>(n));
    const std::int64_t code = RoundedWord(Entry(run, depth));
    if (code != layout::SubCodeAverage && code != layout::SubCodeListSum)
      return RefuseInComplexMode(run, "MIN and MAX are", false);
    Extended re = 0, im = 0;
    for (std::int64_t i = 1; i <= n; ++i) {
      // One index serves both parts because AlignComplexStacks has succeeded above.
      const std::size_t at = static_cast<std::size_t>(run.RealTop - static_cast<std::int32_t>(i));
      re += run.Real[at];
      im += run.Imag[at];
    }
    if (code == layout::SubCodeAverage) {
      re /= static_cast<Extended>(n);
      im /= static_cast<Extended>(n);
    }
    run.RealTop -= depth;
    // Both tops must end up equal, or the next complex token would pair a real part with the wrong
    // imaginary part.
    run.ImagTop = run.RealTop;
    run.Real[static_cast<std::size_t>(run.RealTop)] = re;
    run.Imag[static_cast<std::size_t>(run.RealTop)] = im;
    return;
  }
  Extended minimum = RunningMinimumStart, maximum = -RunningMinimumStart, sum = 0;
  for (std::int64_t i = 1; i <= n; ++i) {
    const Extended v = Entry(run, static_cast<std::int32_t>(i));
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
    sum += v;
  }
  const std::int32_t depth = L::SubCodeDepth(static_cast<std::int32_t>(n));
  // Lowering the stack makes the sub-code the top word, so result is first read as the selector
  // and then overwritten with the value. For MAX(3, 7) the loop has already seen Entry 1 = 7 and
  // Entry 2 = 3, and 7 replaces the code.
  run.RealTop -= depth;
  Extended& result = Entry(run, 0);
  switch (RoundedWord(result)) {
    case layout::SubCodeMin: result = minimum; break;
    case layout::SubCodeMax: result = maximum; break;
    case layout::SubCodeAverage: result = sum / static_cast<Extended>(n); break;
    case layout::SubCodeListSum: result = sum; break;
    default: break;
  }
}

// ---- 234: array elements with subscripts known only at run time -------------------------------------

void AppendLocal(TRoutineRecord& routine, std::unique_ptr<TLocalVariable> local) {
  // tail points at the owning pointer to fill, be it FirstLocal or some Next, so an empty list
  // needs no special case. Existing records do not move, which keeps the raw pointers in LocalHash
  // and LocalArray valid.
  std::unique_ptr<TLocalVariable>* tail = &routine.FirstLocal;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = std::move(local);
}

// The local of a routine named `upper` (an element name in upper case); created when there is none.
TLocalVariable* ElementLocal(TEvaluation& run, TRoutineRecord& routine, const std::string& upper) {
  // A positive slot may still hold no record; it is then remembered and filled once the local has
  // been found missing from the list and created.
  const std::int32_t slot = FindLocalVariable(upper, run.Routine);
  if (slot > 0 && routine.LocalHash[static_cast<std::size_t>(slot)] != nullptr)
    return routine.LocalHash[static_cast<std::size_t>(slot)];
  // Becomes one more than the highest link in use, or 0 if there is none. Links 0, 1, -4 and 2
  // give 3, since negative links belong to $COMMON variables and are not counted.
  std::int32_t next = 0;
  for (TLocalVariable* l = routine.FirstLocal.get(); l != nullptr; l = l->Next.get()) {
    if (l->UpperName == upper) return l;
    if (l->Link >= next) next = l->Link + 1;
  }
  auto created = std::make_unique<TLocalVariable>();
  // The raw pointer is taken before ownership moves into the list; the list owns the record, while
  // the array and the hash only refer to it.
  TLocalVariable* local = created.get();
  InitLocalVariable(*local, run.Routine, next, upper);
  AppendLocal(routine, std::move(created));
  ++routine.LocalCount;
  // LocalArray grows only when the new link equals its size, so the record lands at the index
  // given by its link.
  if (static_cast<std::size_t>(next) == routine.LocalArray.size()) routine.LocalArray.push_back(local);
  if (slot > 0) routine.LocalHash[static_cast<std::size_t>(slot)] = local;
  return local;
}

// Builds the element's name from the stacked subscripts, looks the name up and pushes its value.
// The top word counts the array name plus its subscripts: for X[2,5] it is 3, so n is 2.
void ArrayElementToken(TEvaluation& run, std::int32_t) {
  using L = layout::ArrayElement;
  const std::int64_t count = RoundedWord(run.W);
  const std::int64_t n = count - 1;
  if (n < 1) {
    SetError(msg::SyntaxError);
    EndRunAtOnce(run);
    return;
  }
  // Ensures that the name and the sub-code, which lie below the subscripts, are within the stack
  // before their depths are used.
  if (count + 1 > run.RealTop - 1) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  const auto c = static_cast<std::int32_t>(count);
  // With any other sub-code the token leaves the stack untouched.
  if (RoundedWord(Entry(run, L::SubCodeDepth(c))) != 1) return;

  std::string name = StringText(RoundedWord(Entry(run, L::NameDepth(c))));
  name += '[';
  for (std::int32_t i = 1; i <= n; ++i) {
    if (i > 1) name += ArgumentSeparator;
    // The first subscript lies deepest. With c = 3, i = 1 reads depth 2 and i = 2 reads depth 1,
    // so they are written in source order; each is rounded to an integer.
    name += std::to_string(RoundedWord(Entry(run, c - i)));
  }
  name += ']';
  name = UpperCase1252(std::move(name));
  // Safe to drop the words only now that the name is complete; the sub-code's slot becomes the
  // place of the result.
  run.RealTop -= L::SubCodeDepth(c);

  // Routine 0 means the equations of a module, where the element must already exist as a variable;
  // in a routine a missing element is created as a local instead.
  if (run.Routine == 0) {
    TModuleRecord* const unit = run.Context.Unit;
    const std::int32_t k = unit != nullptr ? LookupVariable(*unit, name) : 0;
    const TVariableInfo* v = k > 0 ? unit->Variable(k) : nullptr;
    if (v == nullptr) {
      // An error already set, for instance by the lookup, is kept rather than replaced.
      if (NoError()) SetError(msg::NotDefined, name);
      return;
    }
    Entry(run, 0) = v->Value;
    run.SetRealResult();
    return;
  }

  TRoutineRecord* routine =
      run.Routine <= MaxRoutines ? RoutineTable[static_cast<std::size_t>(run.Routine)].get() : nullptr;
  if (routine == nullptr) {
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    return;
  }
  TLocalVariable* local = ElementLocal(run, *routine, name);
  Extended value = local->Value;
  // A negative link refers to a variable of the main module by its negated index, so -7 reads
  // variable 7; the value stored in the local itself is then ignored.
  if (local->Link < 0) {
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-local->Link) : nullptr;
    value = v != nullptr ? v->Value : LocalUnset;
  }
  Entry(run, 0) = value;
  // An unset element is an error only when something lies beneath it on the stack. Alone at the
  // bottom it may be the element being assigned to, which cannot be expected to have a value yet.
  if (run.RealTop > 1 && value == LocalUnset && NoError()) {
    MessageHelpContext = 0;
    SetError(msg::RightHandSideEquations, local->Name);
  }
  std::int32_t target = 0;
  // Only the first element evaluated is recorded as the equation's target; later ones find a
  // target set and leave it alone.
  if (!RunTimeTarget(*run.Equation, target)) SetRunTimeTarget(*run.Equation, local->Link);
}

// ---- 247: one-argument functions of several kinds -------------------------------------------------------

const char* const OneArgumentNames[] = {"ROUND",     "TRUNC",      "ARCCOSH",    "ARCSINH",   "ARCTANH",
                                        "STRINGVAL", "STRING$",    "ERF",        "ERFC",      "STEP",
                                        "LOWERCASE$", "UPPERCASE$", "STRINGLEN", "NTABLEROWS", "GAMMA_"};

// Follows the Windows-1252 layout: A to Z and 0xC0 to 0xDE lie 0x20 below their lower-case forms,
// except 0xD7, the multiplication sign. Four letters lie elsewhere: 0x8A, 0x8C and 0x8E move up by
// 0x10, and 0x9F becomes 0xFF.
std::string LowerCase1252(std::string text) {
  for (char& ch : text) {
    // Where char is signed, codes from 0x80 up would be negative and fail the range tests without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
      ch = static_cast<char>(c + 0x20);
    } else if (c == 0x8A || c == 0x8C || c == 0x8E) {
      ch = static_cast<char>(c + 0x10);
    } else if (c == 0x9F) {
      ch = static_cast<char>(0xFF);
    }
  }
  return text;
}

void OneArgumentToken(TEvaluation& run, std::int32_t) {
  using L = layout::SubCodeOneArgument;
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
  if (run.ComplexMode) {
    // The name is found by sub - 1, so the order of OneArgumentNames must match the cases below; a
    // new function needs a name, a case and a higher limit here.
    return RefuseInComplexMode(run, sub >= 1 && sub <= 15 ? OneArgumentNames[sub - 1] : "", true);
  }
  // The argument and the sub-code are both read before KeepDeepest drops the words above the
  // result slot.
  const Extended x = run.W;
  KeepDeepest(run, L::Words);
  Extended& result = Entry(run, 0);
  switch (sub) {
    case 1: result = RoundToInteger(x); break;
    // Adding 0.0 turns the -0 that trunc gives for -0.5 into +0; infinities and NaN pass
    // unchanged.
    case 2: result = std::isfinite(x) ? std::trunc(x) + 0.0L : x; break;  // exact over the whole range
    case 3:
      // The negated comparison also rejects NaN, as does the one for ARCTANH, where 1 and -1 are
      // excluded because the result would be infinite.
      if (!(x >= 1)) {
        result = 1;
        SetError(msg::ArccoshArgumentOutRange);
        return EndRunAtOnce(run);
      }
      result = std::acosh(x);
      break;
    case 4: result = std::asinh(x); break;
    case 5:
      if (!(std::fabs(x) < 1)) {
        result = 1;
        SetError(msg::ArccoshArgumentOutRange);
        return EndRunAtOnce(run);
      }
      result = std::atanh(x);
      break;
    case 6: {
      const std::int64_t index = StringIndexOf(x, layout::RaiseStringArgument);
      if (!IsStringIndex(index)) {
        SetError(msg::SyntaxErrorSTRINGVALFunction);
        return EndRunAtOnce(run);
      }
      const std::string text = TrimBlanks(StringText(index));
      Extended value = 0;
      // Blank text counts as a failed conversion, not as 0.
      if (text.empty() || !StrToRealOK(text, value)) {
        SetError(msg::STRINGVALFunctionUnableConvert, text);
        return EndRunAtOnce(run);
      }
      result = value;
      break;
    }
    case 7: result = StringResult(FormatNumber(TNumberFormat{StyleAutomatic, 4}, x)); break;
    case 8: result = ErfFunction(x); break;
    case 9: result = ErfcFunction(x); break;
    // The step is already up at zero: x = 0 gives 1.
    case 10: result = x < 0 ? 0 : 1; break;
    case 11: result = StringResult(LowerCase1252(StringText(RoundedWord(x)))); break;
    case 12: result = StringResult(UpperCase1252(StringText(RoundedWord(x)))); break;
    case 13: {
      const std::int64_t index = RoundedWord(x);
      // A number that is no string index has length 0 and raises no error.
      result = IsStringIndex(index) ? static_cast<Extended>(StringText(index).size()) : 0;
      break;
    }
    case 14: {
      const std::int64_t index = StringIndexOf(x, layout::RaiseStringArgument);
      if (!IsStringIndex(index)) {
        SetError(msg::ErrorEncounteredInterpretingNTABLEROWS);
        return EndRunAtOnce(run);
      }
      const std::string name = UpperCase1252(TrimBlanks(StringText(index)));
      Extended rows = 0;
      if (g_lookupRows == nullptr) {
        SetError(msg::LookupTableFileName, name);
      } else if (g_lookupRows(name, run.Routine, run.Context.Unit, rows)) {
        result = rows;
      }
      break;
    }
    case 15:
      result = GammaFunction(x);
      if (HasError()) EndRunAtOnce(run);  // a pole: message 4 and -999
      break;
    default: ErrorNumber = msg::SyntaxErrorErrorOccur; break;
  }
}

// ---- 248: UnitSystem ------------------------------------------------------------------------------------------

void UnitSystemToken(TEvaluation& run, std::int32_t) {
  if (!NeedWords(run, 1)) return;
  const TUnitSettings& u = UnitSettings;
  // The unit numbers repeat between the two systems, so pressure codes 7 to 10 and temperature
  // codes 11 to 14 test the system as well; codes 15 to 17 hold in either one.
  const bool si = u.UnitSystem == 0, english = u.UnitSystem == 1;
  bool holds = false;
  switch (RoundedWord(run.W)) {
    case 1: holds = si; break;
    case 2: holds = english; break;
    case 3: holds = u.MolarUnits == 0; break;
    case 4: holds = u.MolarUnits != 0; break;
    case 5: holds = u.AngleUnit == 0; break;
    case 6: holds = u.AngleUnit == 1; break;
    case 7: holds = u.PressureUnit == 0 && si; break;
    case 8: holds = u.PressureUnit == 1 && si; break;
    case 9: holds = u.PressureUnit == 0 && english; break;
    case 10: holds = u.PressureUnit == 1 && english; break;
    case 11: holds = u.TemperatureUnit == 0 && si; break;
    case 12: holds = u.TemperatureUnit == 1 && si; break;
    case 13: holds = u.TemperatureUnit == 0 && english; break;
    case 14: holds = u.TemperatureUnit == 1 && english; break;
    case 15: holds = u.PressureUnit == 2; break;
    case 16: holds = u.PressureUnit == 3; break;
    case 17: holds = u.EnergyUnit == 1; break;
    default: break;
  }
  // The question's code is replaced by 1 or 0; an unknown code answers 0 without an error.
  Entry(run, 0) = holds ? 1 : 0;
  run.SetRealResult();
}

// ---- 249: two-argument functions ------------------------------------------------------------------------

const char* const TwoArgumentNames[] = {"CONCAT$", "STRINGPOS", "INTEGRALVALUE", "RANDOM", "MOD", "UNCERTAINTYOF"};

void TwoArgumentToken(TEvaluation& run, std::int32_t) {
  using L = layout::TwoArguments;
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
  if (run.ComplexMode) {
    return RefuseInComplexMode(run, sub >= 1 && sub <= 6 ? TwoArgumentNames[sub - 1] : "", true);
  }
  const Extended a = Entry(run, layout::DepthFromTop(L::Words, L::A));
  const Extended b = Entry(run, layout::DepthFromTop(L::Words, L::B));
  KeepDeepest(run, L::Words);
  Extended& result = Entry(run, 0);
  switch (sub) {
    case 1: result = StringResult(StringText(RoundedWord(a)) + StringText(RoundedWord(b))); break;
    case 2: {
      const std::string& needle = StringText(RoundedWord(a));
      // An empty search text is treated as not found, since find would report it at the very
      // start. Positions count from 1 with 0 for none: "cd" in "abcde" is found at 2 and gives 3.
      const std::size_t at = needle.empty() ? std::string::npos : StringText(RoundedWord(b)).find(needle);
      result = at == std::string::npos ? 0 : static_cast<Extended>(at + 1);
      break;
    }
    case 3: {
      // Stored in advance so that both failure paths leave it in place; a successful call
      // overwrites it and breaks out before the error test.
      result = NotAvailable;
      Extended value = 0;
      if (g_integralValue == nullptr) {
        SetError(msg::IntegralvalueFunctionOnlyUsed);
      } else if (g_integralValue(run.Context, a, static_cast<std::int32_t>(RoundedWord(b)), value)) {
        result = value;
        break;
      }
      if (HasError()) EndRunAtOnce(run);
      break;
    }
    case 4:
      if (run.Routine > 0) {
        // Scales the random number linearly between the bounds: a draw of 0.25 with a = 2 and b =
        // 10 gives 4.
        result = a + FunctionRandom() * (b - a);
      } else {
        result = NotAvailable;
        SetError(msg::RANDOMFunctionOnlyUsed);
      }
      break;
    case 5:
      if (b == 0) {
        SetError(msg::EvaluationResultedDivisionZero);
        break;
      }
      // Truncating the quotient gives the remainder the sign of a: for -7 and 3 the quotient is
      // cut to -2, and -7 + 6 = -1.
      result = a - std::trunc(a / b) * b;
      break;
    case 6: {
      result = 0;
      const std::int64_t k = RoundedWord(b);
      // b carries the index of a main-module variable. Outside an uncertainty calculation, or for
      // an index out of range, the answer stays 0 without a message.
      if (!run.Context.Uncertainty || MainModule == nullptr || k < 1 || k > MainModule->VariableCount) break;
      const TVariableInfo* v = MainModule->Variable(static_cast<std::int32_t>(k));
      if (v == nullptr || v->Uncertainty == NoValue) break;
      // A relative uncertainty is turned into an absolute one: 0.05 on a value of 200 gives 10.
      result = v->RelativeUncertainty != 0 ? v->Uncertainty * v->Value : v->Uncertainty;
      break;
    }
    default: ErrorNumber = msg::SyntaxErrorErrorOccur; break;
  }
}

// ---- 250: three-argument functions ----------------------------------------------------------------------

void ThreeArgumentToken(TEvaluation& run, std::int32_t) {
  using L = layout::ThreeArguments;
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
  if (run.ComplexMode) return RefuseInComplexMode(run, sub == 2 ? "CONVERTTEMP" : "COPY$", true);
  const Extended first = Entry(run, layout::DepthFromTop(L::Words, L::First));
  const Extended second = Entry(run, layout::DepthFromTop(L::Words, L::Second));
  const Extended third = Entry(run, layout::DepthFromTop(L::Words, L::Third));
  KeepDeepest(run, L::Words);
  Extended& result = Entry(run, 0);
  switch (sub) {
    case 1: {
      const std::string& text = StringText(RoundedWord(first));
      std::int64_t start = RoundedWord(second);
      const std::int64_t length = RoundedWord(third);
      // Positions count from 1, and a start below that is moved to the first character without
      // shortening the length.
      if (start < 1) start = 1;
      std::string part;
      // The tests must precede substr, which throws for a start beyond the end and would take a
      // negative length as a huge one. For "abcdef", start 3 and length 2 give "cd"; a length
      // running past the end is cut there.
      if (length > 0 && static_cast<std::uint64_t>(start) <= text.size())
        part = text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
      result = StringResult(std::move(part));
      break;
    }
    case 2: result = ConvertTemperature(first, second, third); break;
    default: ErrorNumber = msg::SyntaxErrorErrorOccur; break;
  }
}

}  // namespace

// The setters store the bare pointer, so passing null switches the function back to its error
// message.
void SetLookupRowCountSource(TLookupRowCountSource source) { g_lookupRows = source; }
void SetIntegralValueSource(TIntegralValueSource source) { g_integralValue = source; }

// A set target keeps the local's link apart from "none": links from 0 up are stored one higher, the
// negative links of $COMMON variables as they are.
void SetRunTimeTarget(TEquationRecord& equation, std::int32_t localLink) {
  // Link 0 is stored as 1, link 4 as 5 and link -3 as -3, which leaves 0 free to mean that no
  // target is set.
  equation.EvalScratch = localLink >= 0 ? localLink + 1 : localLink;
}

// Reverses SetRunTimeTarget. localLink is written even when the answer is false; it is then 0,
// which is also a valid link, so callers must go by the return value.
bool RunTimeTarget(const TEquationRecord& equation, std::int32_t& localLink) {
  const std::int32_t s = equation.EvalScratch;
  localLink = s > 0 ? s - 1 : s;
  return s != 0;
}

void InstallMathTokens() {
  // Two loops are needed because the MIN/MAX and array-element tokens, 233 and 234, lie among the
  // one-argument functions and have handlers of their own. Both loops rely on the token numbers
  // between their ends being consecutive.
  for (std::int32_t t = TokenExp; t <= TokenAbs; ++t) SetTokenHandler(t, MathToken);
  for (std::int32_t t = TokenArcsin; t <= TokenTanh; ++t) SetTokenHandler(t, MathToken);
  SetTokenHandler(TokenMinMaxAverage, MinMaxToken);
  SetTokenHandler(TokenArrayElement, ArrayElementToken);
  SetTokenHandler(TokenMixed247, OneArgumentToken);
  SetTokenHandler(TokenUnitSystem, UnitSystemToken);
  SetTokenHandler(TokenMixed249, TwoArgumentToken);
  SetTokenHandler(TokenMixed250, ThreeArgumentToken);
}

}  // namespace qor
