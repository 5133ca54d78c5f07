/*
 * Evaluates function tokens of compiled postfix expressions on the evaluator's real stack, moving
 * the imaginary stack too where complex values are handled. InstallFunctionTokens enters the
 * handlers in the dispatch table, and each is then called with the run and the token number. A
 * handler typically checks the stack depth, copies its operands, lowers the top and writes its
 * result into the entry now on top. Failures travel through shared error state such as ErrorNumber
 * and MessageText, and EndAtOnce stops a run early. Property tokens also follow the equation's
 * linked list of property objects through run.PropertyCursor, with PreparePropertyCall gathering
 * inputs.
 */
#include "solver/function_tokens.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "properties/substance_factory.h"
#include "core/unit_expressions.h"
#include "core/warnings.h"
#include "solver/math_builtins.h"

namespace qor {

namespace tokens {

bool NeedWords(TEvaluation& run, std::int32_t words) {
  // RealTop is both the index of the top entry and the number of entries, so the deepest word of a
  // call that passes this test lies at index 1 or above.
  if (run.RealTop >= words) return true;
  ErrorNumber = msg::SyntaxErrorErrorOccur;
  return false;
}

void RefuseInComplexMode(TEvaluation& run, const char* what, bool atOnce) {
  SetError(msg::NotImplementedComplexNumbers, what);
  if (atOnce) EndRunAtOnce(run);
}

std::int64_t RoundedWord(Extended value) { return TruncReal(RoundToInteger(value)); }

std::int64_t StringIndexOf(Extended value, std::int32_t raise) {
  std::int64_t index = RoundedWord(value);
  if (raise > 0 && index >= raise) index -= raise;
  return index;
}

bool IsStringIndex(std::int64_t index) {
  // Indexes count from 1. The lower bound is tested before the cast, because a negative index
  // would turn into a huge unsigned number.
  return index >= 1 && static_cast<std::uint64_t>(index) <= StringValues.size();
}

const std::string& StringText(std::int64_t index) {
  // The fallback is static because the function returns a reference, which must outlive the call.
  static const std::string unknown = "??";
  return IsStringIndex(index) ? StringValues[static_cast<std::size_t>(index - 1)] : unknown;
}

Extended StringResult(std::string text) {
  if (text.size() > MaxTextLength) text.resize(MaxTextLength);
  return static_cast<Extended>(StoreStringValue(std::move(text)));
}

}  // namespace tokens

namespace {

using namespace tokens;

// Pi to twelve digits, about 2E-13 above the true value. It serves the degree conversions of
// sub-codes 5 and 8 in ComplexFunctionToken, so a more exact constant would change the last digits
// of their results.
constexpr Extended StoredPi = 3.14159265359L;
constexpr std::int32_t HelpConditionOperator = 150;
constexpr std::int32_t HelpComplexOnly = 207;

// ---- 198: ERROR and WARNING -------------------------------------------------------------------------

// Replaces the first "XXX" placeholder of a routine's message by the value (see the handler).
std::string ComposeRoutineMessage(std::string text, Extended value) {
  // The search runs on an upper-case copy, so "xxxf2" works like "XXXF2". Positions found in the
  // copy are applied to the original text, which relies on the conversion keeping the length
  // unchanged.
  const std::string upper = UpperCase1252(text);
  const std::size_t p = upper.find("XXX");
  if (p == std::string::npos) return text;
  const std::size_t letter = p + 3;
  // A placeholder at the very end of the text has no format letter, so its three characters are
  // removed and no value is shown.
  if (letter >= text.size()) return text.erase(p, 3);
  const char kind = upper[letter];
  // The character after the format letter belongs to the placeholder unless it is a space. "XXXF2"
  // is replaced as five characters in fixed style with 2 digits, while in "XXXF bar" four
  // characters go and the 3 digits set below apply.
  const bool hasFifth = letter + 1 < text.size() && text[letter + 1] != ' ';
  std::string replacement;
  if (kind == 'F' || kind == 'E' || kind == 'A') {
    TNumberFormat format{StyleAutomatic, 3};
    if (kind == 'F') format.Style = StyleFixed;
    if (kind == 'E') format.Style = StyleExponential;
    if (hasFifth && text[letter + 1] >= '0' && text[letter + 1] <= '9')
      format.Digits = static_cast<std::int16_t>(text[letter + 1] - '0');
    replacement = FormatNumber(format, value);
  } else if (kind == 'S' || kind == '$') {
    // For S and $ the value is not a number to print but the index of a string, possibly in its
    // raised form.
    replacement = StringText(StringIndexOf(value, layout::RaiseUnitText));
  } else {
    // With an unknown letter the three X are removed but the letter stays in the message: "XXXQ"
    // becomes "Q".
    return text.erase(p, 3);
  }
  text.replace(p, hasFifth ? 5 : 4, replacement);
  return text;
}

// Pops the text word, and the value when there is one, so that the word on top afterwards tells an
// error from a warning. Either kind is first composed as an error in ErrorNumber and MessageText;
// a warning is then moved to the warning list and the error state cleared.
void ErrorWarningToken(TEvaluation& run, std::int32_t) {
  using L = layout::ErrorWarning;
  if (!NeedWords(run, L::WordsWithoutValue)) return;
  // The statement's assignment target lies below the call: more than three entries mean a value.
  Extended value;
  std::int64_t textIndex;
  if (run.RealTop > L::WordsWithValue) {
    value = run.W;
    textIndex = RoundedWord(run.U);
    run.RealTop -= 2;
  } else {
    value = run.W;
    // Without a separate value the same word serves as both value and text index, so the message
    // composed below can still print it.
    textIndex = RoundedWord(run.W);
    run.RealTop -= 1;
  }
  const bool warning = RoundedWord(Entry(run, 0)) > layout::ErrorKindError;
  ErrorNumber = msg::TextInMessageText;
  MessageText.clear();

  if (textIndex == layout::ErrorTextNone) {
    const TRoutineRecord* routine =
        run.Routine >= 1 && run.Routine <= MaxRoutines ? RoutineTable[static_cast<std::size_t>(run.Routine)].get()
                                                       : nullptr;
    std::string shown;
    RealToStr(shown, TNumberFormat{StyleExponential, 4}, value);
    // A routine with outputs is reported as a procedure, any other as a function. If run.Routine
    // names no record, the message says FUNCTION with an empty name.
    const bool procedure = routine != nullptr && routine->OutputCount > 0;
    SetError(msg::CalculationsHaltedBecauseParameter, shown, (procedure ? "PROCEDURE " : "FUNCTION ") + (routine != nullptr ? routine->Name : std::string()));
    MessageText = (" " + MessageTextOf(msg::CalculationsHaltedBecauseParameter)).substr(0, MaxTextLength);
  } else {
    // A message held in a string variable arrives as the value, with the text word marking it.
    const std::int64_t index = textIndex == layout::ErrorTextFromValue ? RoundedWord(value) : textIndex;
    MessageText = ComposeRoutineMessage(StringText(index), value).substr(0, MaxTextLength);
  }

  if (warning) {
    // The preference is saved and put back, so it has the same setting after AddWarning as before.
    // The message must be handed over before MessageText is cleared.
    const bool enabled = Preferences.WarningsEnabled();
    AddWarning(MessageText);
    Preferences.SetWarningsEnabled(enabled);
    MessageText.clear();
    // Clearing the error number lets the calculation go on after a warning; left set, it would
    // count as an error.
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
}

// ---- 199: conditions of IF statements ---------------------------------------------------------------

void ConditionToken(TEvaluation& run, std::int32_t) {
  using L = layout::Condition;
  if (run.RealTop < L::Words) {
    ErrorNumber = msg::UnrecognizedBooleanOperatorStatement;
    MessageHelpContext = HelpConditionOperator;
    EndRunAtOnce(run);
    return;
  }
  const std::int64_t op = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::Operator)));
  const Extended a = run.U, b = run.W;
  // The operator and both operands are copied before this, because the result overwrites the
  // operator's own entry.
  KeepDeepest(run, L::Words);
  Extended& result = Entry(run, 0);
  auto relativeDifference = [a, b]() {
    // The divisor is the sum of the operands, or 1 when they cancel. For 100 and 100.000000001 the
    // result is about 5E-12, below 1E-10, so they count as equal; for -5 and 5 the divisor is 1
    // and the result 10, so they differ. Two zeros give 0 and are equal.
    const Extended s = a + b == 0 ? 1 : a + b;
    return std::fabs((b - a) / s);
  };
  switch (op) {
    // Codes 1 to 4 compare exactly, without the tolerance of codes 5 and 6. Two values that code 5
    // calls equal can therefore also satisfy code 1 or 2.
    case 1: result = a < b ? 1 : 0; break;
    case 2: result = a > b ? 1 : 0; break;
    case 3: result = a <= b ? 1 : 0; break;
    case 4: result = a >= b ? 1 : 0; break;
    case 5: result = relativeDifference() < 1E-10L ? 1 : 0; break;
    case 6: result = relativeDifference() > 1E-10L ? 1 : 0; break;
    case 7:
    case 8: {
      // The operands are rounded first, so 0.4 counts as false and 0.6 as true. Refused operands
      // end the run with the operator code still in the result entry.
      const Extended ra = RoundToInteger(a), rb = RoundToInteger(b);
      if (!CheckLogicalOperands(ra, rb)) {
        EndRunAtOnce(run);
        return;
      }
      result = op == 7 ? (ra > 0 && rb > 0 ? 1 : 0) : (ra > 0 || rb > 0 ? 1 : 0);
      break;
    }
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
      // Two strings, compared by their texts with letter case ignored.
      const std::string left = UpperCase1252(StringText(RoundedWord(a))), right = UpperCase1252(StringText(RoundedWord(b)));
      const int order = left.compare(right);
      // The order of the tests must match codes 11 to 16, since the code less 11 is the index: 11
      // is less, 12 greater, 13 less or equal, 14 greater or equal, 15 equal and 16 not equal.
      static constexpr std::array<bool (*)(int), 6> Tests = {
          [](int c) { return c < 0; },  [](int c) { return c > 0; },  [](int c) { return c <= 0; },
          [](int c) { return c >= 0; }, [](int c) { return c == 0; }, [](int c) { return c != 0; }};
      result = Tests[static_cast<std::size_t>(op - 11)](order) ? 1 : 0;
      break;
    }
    default: break;  // the entry keeps the operator code
  }
  run.SetRealResult();
}

// ---- 200: Bessel functions ----------------------------------------------------------------------------

void BesselToken(TEvaluation& run, std::int32_t) {
  using L = layout::SubCodeOneArgument;
  if (run.ComplexMode) return RefuseInComplexMode(run, "Bessel functions are ", true);
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
  const Extended x = run.W;
  KeepDeepest(run, L::Words);
  // A sub-code outside 0 to 8 is passed on as 0. The test is made on the 64-bit number, so a huge
  // value cannot wrap into a valid code when narrowed.
  Entry(run, 0) = BesselBySubCode(static_cast<std::int32_t>(sub < 0 || sub > 8 ? 0 : sub), x);
}

// ---- 201: Convert with a unit known only at run time -----------------------------------------------

void ConvertToken(TEvaluation& run, std::int32_t) {
  using L = layout::Convert;
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t to = RoundedWord(run.W), from = RoundedWord(run.U);
  KeepDeepest(run, L::Words);
  Extended& factor = Entry(run, 0);
  // A unit word at or above the raise marks a unit whose factor may already stand in the deepest
  // entry. That factor, say 0.3048, is kept unless it holds the run-time marker; if either word is
  // below the raise, the factor is computed again.
  const bool bothKnown = to >= layout::RaiseUnitText && from >= layout::RaiseUnitText;
  if (!bothKnown || factor == layout::ConvertFactorAtRunTime) {
    // ConvertUnits works only from a clear error state; a pending warning is kept.
    const std::int32_t pending = ErrorNumber;
    if (pending < 0) ErrorNumber = 0;
    // Converting the value 1 yields the factor itself.
    Extended value = 1;
    std::string text;
    ConvertUnits(StringText(StringIndexOf(static_cast<Extended>(from), layout::RaiseUnitText)),
                 StringText(StringIndexOf(static_cast<Extended>(to), layout::RaiseUnitText)), value, text);
    // The earlier warning returns only if the conversion left no error of its own; a new error
    // takes its place.
    if (ErrorNumber == 0) ErrorNumber = pending;
    factor = value;
  }
  run.SetRealResult();
}

// ---- 202: complex-number functions; 203: PolarToRect -----------------------------------------------

void ComplexFunctionToken(TEvaluation& run, std::int32_t) {
  using L = layout::SubCodeOneArgument;
  if (!run.ComplexMode) {
    SetError(msg::RealImagMagnitudeAngle);
    MessageHelpContext = HelpComplexOnly;
    EndRunAtOnce(run);
    return;
  }
  // The stacks must be aligned before the imaginary top is used, because NeedWords checks the real
  // stack alone.
  if (!run.AlignComplexStacks()) return EndRunAtOnce(run);
  if (!NeedWords(run, L::Words)) return;
  const std::int64_t sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
  const Extended re = run.Real[static_cast<std::size_t>(run.RealTop)];
  const Extended im = run.Imag[static_cast<std::size_t>(run.ImagTop)];
  // Both tops drop onto the sub-code's entry, which receives the result. The argument was copied
  // beforehand, and the references below are bound to the new top.
  --run.RealTop;
  --run.ImagTop;
  Extended& rr = run.Real[static_cast<std::size_t>(run.RealTop)];
  Extended& ri = run.Imag[static_cast<std::size_t>(run.ImagTop)];
  Extended magnitude = 0, angle = 0;
  if (sub >= 3 && sub <= 6) ComplexToPolar(magnitude, angle, re, im);
  switch (sub) {
    case 1: rr = re; ri = 0; break;
    case 2: rr = 0; ri = im; break;
    case 3: rr = std::sqrt(re * re + im * im); ri = 0; break;
    // The angle is in radians here: sub-code 4 gives it in the user's angle unit, 5 in degrees and
    // 6 unchanged.
    case 4: rr = angle / UnitSettings.AngleFactor; ri = 0; break;
    case 5: rr = angle * 180 / StoredPi; ri = 0; break;
    case 6: rr = angle; ri = 0; break;
    case 7: rr = re; ri = -im; break;
    case 8: {
      // Only the real part of the argument is used as the angle. With angle unit 0 it is taken as
      // degrees, so 90 gives a real part near 0 and an imaginary part near 1; otherwise it goes to
      // the cosine and sine as it stands.
      const Extended x = UnitSettings.AngleUnit == 0 ? re * StoredPi / 180 : re;
      rr = std::cos(x);
      ri = std::sin(x);
      break;
    }
    default: ErrorNumber = msg::SyntaxErrorErrorOccur; break;
  }
}

void PolarToRectToken(TEvaluation& run, std::int32_t) {
  using L = layout::PolarToRect;
  if (!run.ComplexMode) {
    SetError(msg::RealImagMagnitudeAngle);
    EndRunAtOnce(run);
    return;
  }
  if (!run.AlignComplexStacks()) return EndRunAtOnce(run);
  if (!NeedWords(run, L::Words)) return;
  // Depths count from the current top, so all three words must be read before either top moves.
  const std::int64_t sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
  const Extended magnitude = Entry(run, layout::DepthFromTop(L::Words, L::Magnitude));
  const Extended angle = Entry(run, layout::DepthFromTop(L::Words, L::Angle));
  --run.RealTop;
  --run.ImagTop;
  if (sub != 1) return;
  --run.RealTop;
  --run.ImagTop;
  // Multiplying by AngleFactor turns the user's angle unit into radians, the reverse of the
  // division for sub-code 4 in ComplexFunctionToken.
  PolarToComplex(run.Real[static_cast<std::size_t>(run.RealTop)], run.Imag[static_cast<std::size_t>(run.ImagTop)],
                 magnitude, angle * UnitSettings.AngleFactor);
}

// ---- 204: IF(A, B, X, Y, Z) ----------------------------------------------------------------------------

void IfToken(TEvaluation& run, std::int32_t) {
  using L = layout::IfFunction;
  if (run.ComplexMode && !run.AlignComplexStacks()) return EndRunAtOnce(run);
  if (!NeedWords(run, L::Words)) return;
  const auto depth = [](std::int32_t index) { return layout::DepthFromTop(L::Words, index); };
  const Extended a = Entry(run, depth(L::A)), b = Entry(run, depth(L::B));
  // All three alternatives have already been evaluated on the stack; this picks the depth of one.
  // IF(2, 3, 10, 20, 30) gives 10. Equality is exact here, a NaN in either operand leads to Z, and
  // complex operands are compared by their real parts.
  const std::int32_t chosen = depth(a < b ? L::X : (a == b ? L::Y : L::Z));
  const Extended value = Entry(run, chosen);
  if (run.ComplexMode) {
    // The choice takes the whole complex value: the imaginary stack drops with the real one.
    const Extended imag = run.Imag[static_cast<std::size_t>(run.ImagTop - chosen)];
    run.ImagTop -= L::Words - 1;
    run.Imag[static_cast<std::size_t>(run.ImagTop)] = imag;
  }
  KeepDeepest(run, L::Words);
  Entry(run, 0) = value;
}

// ---- 209..223: property functions ---------------------------------------------------------------------

TPropertyObject* FindPropertyObject(TEquationRecord& equation, std::int32_t token) {
  // The first object with the token wins, so two calls of the same function in one equation cannot
  // be told apart here. The cursor does that, and this search is the fallback.
  for (TPropertyObject* o = equation.PropertyObjects; o != nullptr; o = o->Next)
    if (o->Token == token) return o;
  return nullptr;
}

// The slot of a property token (and sub-code for 216 and 217). False when the sub-code has no slot.
bool CallPropertySlot(TPropertyObject& o, std::int32_t token, std::int64_t sub, const TPropertyInputs& in,
                      Extended& value) {
  switch (token) {
    case 209: value = o.Temperature(in); return true;
    case 210: value = o.Pressure(in); return true;
    case 211: value = o.Enthalpy(in); return true;
    case 212: value = o.IntEnergy(in); return true;
    case 213: value = o.Entropy(in); return true;
    case 214: value = o.Volume(in); return true;
    case 215: value = o.Quality(in); return true;
    case 216:
      // Sub-codes 1 and 8 share the specific heat slot. An unlisted sub-code returns false with
      // value untouched, and PropertyToken then leaves the stack entry as it is.
      switch (sub) {
        case 1:
        case 8: value = o.SpecHeat(in); return true;
        case 2: value = o.Viscosity(in); return true;
        case 3: value = o.Conductivity(in); return true;
        case 4: value = o.Prandtl(in); return true;
        case 5: value = o.SoundSpeed(in); return true;
        case 6: value = o.SurfaceTension(in); return true;
        case 7: value = o.VolExpCoef(in); return true;
        case 9: value = o.Cv(in); return true;
        case 10: value = o.Fugacity(in); return true;
        default: return false;
      }
    case 217:
      switch (sub) {
        case 1: value = o.MolarMass(); return true;
        case 2: value = o.T_crit(); return true;
        case 3: value = o.P_crit(); return true;
        case 4: value = o.v_crit(); return true;
        case 5: value = o.IsIdealGas(); return true;
        case 6: value = o.AcentricFactor(); return true;
        default: return false;
      }
    case 219: value = o.WetBulb(in); return true;
    case 220: value = o.DewPoint(in); return true;
    case 221: value = o.HumRat(in); return true;
    case 222: value = o.RelHum(in); return true;
    case 223: {
      // Density is the reciprocal of the volume: 0.5 gives 2. An error from the volume call is
      // tested first, so its returned value passes through uninverted and no division error hides
      // the original one.
      const Extended v = o.Volume(in);
      if (HasError()) {
        value = v;
      } else if (v == 0) {
        ErrorNumber = msg::EvaluationResultedDivisionZero;  // a density from a zero volume
        value = NotAvailable;
      } else {
        value = 1 / v;
      }
      return true;
    }
    default: return false;
  }
}

void PropertyToken(TEvaluation& run, std::int32_t token) {
  TEquationRecord& equation = *run.Equation;
  // The cursor and the match are fixed before the call, because ResolveSubstance may replace the
  // object. At the end the step uses the replacement's Next if the cursor's own object served the
  // call, and the cursor's Next otherwise. This also happens after a failed preparation, so later
  // tokens keep their place in the list.
  TPropertyObject* const cursor = run.PropertyCursor;
  const bool atCursor = cursor != nullptr && cursor->Token == token;
  TPropertyObject* object = atCursor ? cursor : FindPropertyObject(equation, token);
  if (object == nullptr) {
    SetError(msg::UnableCalculatePropertiesNested);
    EndRunAtOnce(run);
    return;
  }

  std::int64_t sub = 0;
  TPropertyInputs inputs{};
  bool prepared = false;
  if (token == 217) {
    using L = layout::PropertyConstant;
    if (NeedWords(run, L::Words)) {
      const std::int64_t substance = RoundedWord(run.W);
      sub = RoundedWord(Entry(run, layout::DepthFromTop(L::Words, L::SubCode)));
      KeepDeepest(run, L::Words);
      // A substance word of 0 or below keeps the object's present substance.
      if (substance > 0 && substance != object->NameIndex)
        ResolveSubstance(static_cast<std::int32_t>(substance), equation, object);
      prepared = NoError();
    }
  } else if (token == 216 ? NeedWords(run, object->InputCount + 2) : true) {
    prepared = PreparePropertyCall(run, object, inputs);
    if (prepared && token == 216) {
      // The sub-code lies just below input 1. With two inputs the stack holds sub-code, input 1,
      // input 2 and substance: preparation leaves the top on input 1, the sub-code is read one
      // below, and the top then drops there for the result.
      sub = RoundedWord(Entry(run, 1));
      --run.RealTop;
    }
    if (!prepared && token == 216) EndRunAtOnce(run);
  }

  if (prepared) {
    // The unit conversion switch is global, so its former setting returns after the call. Token
    // 217 runs with whatever setting it finds.
    const bool savedConvert = ConvertPropertyUnits;
    if (token != 217) ConvertPropertyUnits = true;
    Extended value = 0;
    if (CallPropertySlot(*object, token, sub, inputs, value)) Entry(run, 0) = value;
    ConvertPropertyUnits = savedConvert;
    if (run.ComplexMode) run.SetRealResult();
  }

  // The cursor steps past the object it stood on when the token began (a replaced object included).
  if (atCursor)
    run.PropertyCursor = object->Next;
  else
    run.PropertyCursor = cursor != nullptr ? cursor->Next : nullptr;
}

}  // namespace

bool PreparePropertyCall(TEvaluation& run, TPropertyObject*& object, TPropertyInputs& inputs) {
  // The count is limited to the capacity of the inputs array, which the loop below fills. It is
  // taken before ResolveSubstance may swap the object, so it still describes the words on the
  // stack.
  const std::int32_t count = object->InputCount < 0 ? 0
                             : object->InputCount > layout::MaxPropertyInputs ? layout::MaxPropertyInputs
                                                                             : object->InputCount;
  if (!NeedWords(run, count + 1)) return false;
  // The substance word of a compiled call holds its object's name index itself: an exact match needs no
  // rounding.
  const std::int64_t substance =
      run.W == static_cast<Extended>(object->NameIndex) ? object->NameIndex : RoundedWord(run.W);
  if (substance != object->NameIndex) {
    ResolveSubstance(static_cast<std::int32_t>(substance), *run.Equation, object);
    // Leaving here, before any entry is moved, keeps the stack as the caller had it.
    if (HasError()) return false;
  }
  // The substance is at depth 0 and the inputs lie below it in order: with two inputs, input 1 is
  // at depth 2 and input 2 at depth 1.
  for (std::int32_t i = 0; i < count; ++i) inputs[static_cast<std::size_t>(i)] = Entry(run, count - i);
  // The substance's entry is dropped and the inputs give way to one place for the result, on input 1.
  run.RealTop -= count > 0 ? count : 0;
  // Without inputs the substance's own entry becomes the result's place, and it is zeroed so that
  // the string index does not remain there as a number.
  if (count == 0) Entry(run, 0) = 0;
  return true;
}

void InstallFunctionTokens() {
  SetTokenHandler(TokenErrorWarning, ErrorWarningToken);
  SetTokenHandler(TokenCondition, ConditionToken);
  SetTokenHandler(TokenBessel, BesselToken);
  SetTokenHandler(TokenConvert, ConvertToken);
  SetTokenHandler(TokenComplex, ComplexFunctionToken);
  SetTokenHandler(TokenPolarToRect, PolarToRectToken);
  SetTokenHandler(TokenIf, IfToken);
  // One handler serves the whole property range and tells the functions apart by the token number
  // it receives. Token 218 gets no handler here, and CallPropertySlot has no case for it.
  for (std::int32_t token = FirstPropertyToken; token <= LastPropertyToken; ++token)
    if (token != 218) SetTokenHandler(token, PropertyToken);
}

}  // namespace qor
