#include "core/message_ids.h"
#include "solver/evaluator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <optional>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/numeric.h"
#include "driver/engine.h"
#include "solver/solver_numerics.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

Extended Eval(TEquationRecord* e) { return EvaluateEquation(e, 0, MainModule); }

TEST(Evaluator, ResidualAndRelativeResidual) {
  TProblem p;
  p.Known("x", 3);
  TEquationRecord* two = p.Eq("x 2 =");
  TEquationRecord* zero = p.Eq("x 0 =");
  EXPECT_EQ(Eval(two), 1);
  EXPECT_EQ(two->RelResidual, 0.5L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Eval(zero), 3);
  EXPECT_EQ(zero->RelResidual, 3);
  EXPECT_EQ(p.M().ProblemEquation, zero);
}

TEST(Evaluator, PowersOfNegativeAndZeroBases) {
  struct Case {
    const char* code;
    Extended value;
    std::int32_t error;
    std::int32_t help;
  };
  const Case cases[] = {
      {"2 neg 3 ^", -8, 0, 0},   {"2 neg 2 neg ^", 0.25L, 0, 0}, {"0 0 ^", 1, 0, 0},
      {"0 2 ^", 0, 0, 0},        {"3 2 ^", 9, 0, 0},             {"0 1 neg ^", 1, 4, 0},
      {"8 neg 1 3 / ^", AtOnceResult, 5, 388}, {"1 0 /", AtOnceResult, 4, 388},
      {"2 neg 1e30 ^", AtOnceResult, 5, 388},
  };
  for (const Case& c : cases) {
    TProblem p;
    TEquationRecord* e = p.Eq(c.code);
    const Extended r = Eval(e);
    EXPECT_EQ(ErrorNumber, c.error) << c.code;
    EXPECT_EQ(MessageHelpContext, c.help) << c.code;
    if (c.error == 0) {
      EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.value), 1e-15) << c.code;
    } else {
      EXPECT_EQ(r, c.value) << c.code;  // 1 after a stopped loop, -999 after "at once"
    }
  }
}

TEST(Evaluator, StackFaultsGiveSyntaxErrorOrStackLimit) {
  {
    TProblem p;
    EXPECT_EQ(Eval(p.Eq("1 2")), 1);  // two values left
    EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
  }
  {
    TProblem p;
    Eval(p.Eq("1 +"));  // an operator that would pop an empty stack
    EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
  }
  {
    TProblem p;
    std::string code;
    for (int i = 0; i < 2011; ++i) code += "1 ";
    EXPECT_EQ(Eval(p.Eq(code)), AtOnceResult);
    EXPECT_EQ(ErrorNumber, msg::OperationExceedsUpperLimit);
  }
  {
    TProblem p;
    std::string code;
    for (int i = 0; i < 2010; ++i) code += "1 ";
    for (int i = 0; i < 2009; ++i) code += "+ ";
    EXPECT_EQ(Eval(p.Eq(code)), 2010);  // the stack holds exactly 2010
    EXPECT_EQ(ErrorNumber, 0);
  }
}

TEST(Evaluator, TokensWithoutHandlerStopWithMessageAndMarkersDoNothing) {
  TProblem p;
  p.Known("x", 2);
  EXPECT_EQ(Eval(p.Eq("x #195 #197 #224 #243 2 =")), 0);
  EXPECT_EQ(ErrorNumber, 0);
  const TScopedTokenHandler none(252, nullptr);
  EXPECT_EQ(Eval(p.Eq("x #252 2 =")), 1);
  EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
}

TEST(Evaluator, AnEarlierErrorOfTheSameEquationIsDroppedOthersStay) {
  TProblem p;
  p.Known("x", 0);
  TEquationRecord* e = p.Eq("1 x / 2 =");
  Eval(e);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
  ErrorEquation = e;
  p.Known("x", 1);
  EXPECT_EQ(Eval(e), -1);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(ErrorEquation, nullptr);

  // A warning raised by another equation stays, and its equation is not changed.
  TEquationRecord* other = p.Eq("x 1 =");
  ErrorNumber = -msg::WarningInMessageText;
  ErrorEquation = other;
  Eval(e);
  EXPECT_EQ(ErrorNumber, -msg::WarningInMessageText);
  EXPECT_EQ(ErrorEquation, other);
}

TEST(Evaluator, AngleConversionWords) {
  TProblem p;
  p.Known("a", 90);
  TEquationRecord* toDegrees = p.Eq("a #-14");
  TEquationRecord* toRadians = p.Eq("a #-13");
  UnitSettings.AngleFactor = DegreePi / 180;  // degrees
  EXPECT_NEAR(static_cast<double>(Eval(toDegrees)), 90 * 180 / 3.14159265359, 1e-9);
  EXPECT_EQ(Eval(toRadians), 90);
  UnitSettings.AngleFactor = 1;  // radians
  EXPECT_EQ(Eval(toDegrees), 90);
  EXPECT_NEAR(static_cast<double>(Eval(toRadians)), 90 * 3.14159265359 / 180, 1e-12);
}

TEST(Evaluator, MathTokensInRealMode) {
  TProblem p;
  UnitSettings.AngleFactor = 1;
  EXPECT_NEAR(static_cast<double>(Eval(p.Eq("1 exp"))), std::exp(1.0), 1e-15);
  EXPECT_NEAR(static_cast<double>(Eval(p.Eq("0.5 arcsin sin"))), 0.5, 1e-15);
  EXPECT_EQ(Eval(p.Eq("4 sqrt")), 2);
  EXPECT_EQ(Eval(p.Eq("1 neg sqrt")), AtOnceResult);
  EXPECT_EQ(ErrorNumber, msg::SquareRootNegativeNumber);
  ErrorNumber = 0;
  EXPECT_EQ(Eval(p.Eq("0 ln")), AtOnceResult);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedLogarithmNumber);
  ErrorNumber = 0;
  Eval(p.Eq("10001 exp"));
  EXPECT_EQ(ErrorNumber, msg::AttemptEvaluateExpX);
}

TEST(Evaluator, UnsetLocalOfAFunctionGivesMessage37) {
  TProblem p;
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = "F";
  auto makeLocal = [](const char* name, int link) {
    auto l = std::make_unique<TLocalVariable>();
    l->Name = name;
    l->Link = link;
    return l;
  };
  routine->FirstLocal = makeLocal("F", 0);
  routine->FirstLocal->Next = makeLocal("z", 1);
  routine->FirstLocal->Next->Next = makeLocal("y", 2);
  auto statement = std::make_unique<TEquationRecord>();
  statement->Text = "y=z+1";
  EmitCode(statement.get(), CodeLocal);
  EmitCode(statement.get(), 2);
  EmitCode(statement.get(), CodeLocal);
  EmitCode(statement.get(), 1);
  AddConstant(statement.get(), 1);
  EmitCode(statement.get(), OpPlus);
  EmitCode(statement.get(), OpEquals);
  TEquationRecord* s = statement.get();
  routine->FirstStatement = std::move(statement);
  RoutineTable[1] = std::move(routine);
  RoutineCount = 1;

  EvaluateEquation(s, 1, MainModule);
  EXPECT_EQ(ErrorNumber, msg::RightHandSideEquations);
  EXPECT_EQ(MessageParams[1], "z");  // the target y may be unset
  EXPECT_EQ(MessageHelpContext, 147);
  EXPECT_TRUE(s->Text.empty());  // compiled again next time

  RoutineTable[1].reset();
  RoutineCount = 0;
}

TEST(Evaluator, ComplexMode) {
  TProblem p;
  p.M().ComplexMode = 1;
  // 0 raised to a complex power is 0 without an error.
  EXPECT_EQ(Eval(p.Eq("0 2 I + ^")), 0);
  EXPECT_EQ(ErrorNumber, 0);
  // (1 + 2i) * (3 + 4i) = -5 + 10i: the real-part equation returns -5, the imaginary one 10.
  TEquationRecord* re = p.Eq("1 2 I * + 3 4 I * + * 0 =");
  TEquationRecord* im = p.Eq("1 2 I * + 3 4 I * + * 0 =");
  im->ComplexPart = 1;
  EXPECT_EQ(Eval(re), -5);
  EXPECT_EQ(Eval(im), 10);
  EXPECT_EQ(ErrorNumber, 0);
  // "=" leaves both parts of its right side in the context, whichever part the equation is about.
  TEquationRecord* rightRe = p.Eq("7 2 I 3 * - =");
  TEquationRecord* rightIm = p.Eq("7 2 I 3 * - =");
  rightIm->ComplexPart = 1;
  for (TEquationRecord* part : {rightRe, rightIm}) {
    TSolveContext context;
    context.Unit = MainModule;
    EvaluateEquation(part, 0, context);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_EQ(context.LastRightSide, 2);
    EXPECT_EQ(context.LastRightSideImag, -3);
  }
  // Division by zero in complex mode.
  Eval(p.Eq("1 0 /"));
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
}

// ---- The common words and the rest of the machine ---------------------------------------------------
// Constants, variables, the arithmetic operators and "=" run on a cached stack top; every other word
// sees the machine state written back. These cases mix the two and check every bit of the result.

// What a stand-in token saw of the machine, and what it does.
struct TSeen {
  std::int32_t Position = 0, Top = 0, ConstantCursor = 0;
  Extended W = 0, U = 0;
  enum class TAction { Nothing, SubtractTwiceTop, Warn, Stop } Action = TAction::Nothing;
};
TSeen g_seen;

void RecordingToken(TEvaluation& run, std::int32_t) {
  g_seen.Position = run.CodePosition;
  g_seen.Top = run.RealTop;
  g_seen.ConstantCursor = run.ConstantCursor;
  g_seen.W = run.W;
  g_seen.U = run.U;
  switch (g_seen.Action) {
    case TSeen::TAction::Nothing: break;
    case TSeen::TAction::SubtractTwiceTop:  // pops one entry: U - 2 W
      --run.RealTop;
      run.Real[static_cast<std::size_t>(run.RealTop)] = run.U - 2 * run.W;
      break;
    case TSeen::TAction::Warn: ErrorNumber = -msg::WarningInMessageText; break;
    case TSeen::TAction::Stop: run.StopAfterWord = true; break;
  }
}

TEST(Evaluator, MixedWordsGiveTheBitsOfTheSameLongDoubleSteps) {
  TProblem p;
  const Extended x = 1.0L / 3, y = 0.7L, z = -2.25e-7L;
  p.Known("x", x);
  p.Known("y", y);
  p.Known("z", z);
  UnitSettings.AngleFactor = 1;
  const TScopedTokenHandler recording(253, RecordingToken);
  g_seen = {};
  g_seen.Action = TSeen::TAction::SubtractTwiceTop;
  struct Case {
    const char* code;
    Extended value;
  };
  const Case cases[] = {
      {"x y -", x - y},
      {"y x -", y - x},
      {"x y / y x / -", x / y - y / x},
      {"x neg y * x +", -x * y + x},
      {"x y * z * x y z * * -", x * y * z - x * (y * z)},
      {"1 x sqrt + 2 * 3 -", (1 + std::sqrt(x)) * 2 - 3},  // constants on both sides of a handler
      {"x sin y cos / z exp *", std::sin(x) / std::cos(y) * std::exp(z)},
      {"x y 0.1 #253 * 7 +", x * (y - 2 * 0.1L) + 7},     // a token that pops, between cached words
      {"z abs x 2 ^ +", std::fabs(z) + x * x},
      {"x 1 neg ^ y 0 ^ -", 1 / x - 1},
  };
  for (const Case& c : cases) {
    const Extended r = Eval(p.Eq(c.code));
    EXPECT_EQ(ErrorNumber, 0) << c.code;
    EXPECT_EQ(r, c.value) << c.code << ": " << static_cast<double>(r - c.value);
  }

  // "=": the residual, the scale value and the right side left for the caller.
  TEquationRecord* e = p.Eq("x y z + =");
  TSolveContext context;
  context.Unit = MainModule;
  EXPECT_EQ(EvaluateEquation(e, 0, context), x - (y + z));
  EXPECT_EQ(e->LhsValue, y + z);
  EXPECT_EQ(e->RelResidual, (x - (y + z)) / (y + z));
  EXPECT_EQ(context.LastRightSide, y + z);
}

TEST(Evaluator, ATokenSeesTheMachineStateOfTheWordsBeforeIt) {
  TProblem p;
  p.Known("x", 5);
  const TScopedTokenHandler recording(253, RecordingToken);
  g_seen = {};
  // x (words 1-2), 1 (3), 2 (4), the token (5), then + and =.
  TEquationRecord* e = p.Eq("x 1 2 #253 + =");
  EXPECT_EQ(Eval(e), 2);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(g_seen.Position, 5);
  EXPECT_EQ(g_seen.Top, 3);
  EXPECT_EQ(g_seen.ConstantCursor, 2);
  EXPECT_EQ(g_seen.W, 2);
  EXPECT_EQ(g_seen.U, 1);

  // The separators between a call's arguments change nothing: the token sees its operands, and the
  // stack top and second, as without them (the run takes them without noting the top at each).
  g_seen = {};
  TEquationRecord* separated = p.Eq("x 1 #4 2 #4 #253 + =");
  EXPECT_EQ(Eval(separated), 2);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(g_seen.Position, 7);
  EXPECT_EQ(g_seen.Top, 3);
  EXPECT_EQ(g_seen.ConstantCursor, 2);
  EXPECT_EQ(g_seen.W, 2);
  EXPECT_EQ(g_seen.U, 1);

  // Integer operands and constants take their own cursors across the words between them.
  auto record = std::make_unique<TEquationRecord>();
  AddConstant(record.get(), 10);
  AddIntOperand(record.get(), 3);
  EmitCode(record.get(), OpTimes);
  AddConstant(record.get(), 4);
  EmitCode(record.get(), OpMinus);
  AddIntOperand(record.get(), 2);
  EmitCode(record.get(), OpDivide);
  EXPECT_EQ(Eval(record.get()), 13);
  EXPECT_EQ(ErrorNumber, 0);

  // A warning raised by a token does not stop the words after it; a token may stop them.
  g_seen.Action = TSeen::TAction::Warn;
  TEquationRecord* warned = p.Eq("x #253 1 +");
  EXPECT_EQ(Eval(warned), 6);
  EXPECT_EQ(ErrorNumber, -msg::WarningInMessageText);
  EXPECT_EQ(ErrorEquation, warned);
  ErrorNumber = 0;
  ErrorEquation = nullptr;
  g_seen.Action = TSeen::TAction::Stop;
  EXPECT_EQ(Eval(p.Eq("x #253 1 +")), 5);  // "1 +" never ran
  EXPECT_EQ(ErrorNumber, 0);

  // An error that a token sets stops the words after it; the run ends with 1 and the error stays. An
  // error of another equation pending at the start lets no word run at all.
  g_seen = {};
  {
    const TScopedTokenHandler none(252, nullptr);
    EXPECT_EQ(Eval(p.Eq("x 1 + #252 x #253 + 3 =")), 1);
  }
  EXPECT_EQ(g_seen.Position, 0);  // the recording token after the failed one never ran
  EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
  ErrorNumber = msg::CalculationsCancelledUser;
  ErrorEquation = nullptr;
  EXPECT_EQ(Eval(p.Eq("x #253 1 =")), 1);
  EXPECT_EQ(g_seen.Position, 0);  // the token never ran
  EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
  ErrorNumber = 0;
}

TEST(Evaluator, FaultsOfCommonWordsKeepTheirMessages) {
  struct Case {
    const char* code;
    Extended value;
    std::int32_t error;
    std::int32_t help;
  };
  const Case cases[] = {
      {"x #-2", 1, msg::SyntaxErrorErrorOccur, 0},         // a variable word without its index
      {"x #-2 #9999 +", 1, msg::SyntaxErrorErrorOccur, 0},  // an index beyond the unit's variables
      {"x #-2 #0 +", 1, msg::SyntaxErrorErrorOccur, 0},
      {"x #-1 +", 1, msg::SyntaxErrorErrorOccur, 0},        // a constant beyond the pool
      {"x *", 1, msg::SyntaxErrorErrorOccur, 0},
      {"x =", 1, msg::SyntaxErrorErrorOccur, 0},
      {"x 0 /", AtOnceResult, msg::EvaluationResultedDivisionZero, 388},
      {"x neg 0.5 ^", AtOnceResult, msg::AttemptsRaiseNegativeNumber, 388},
      {"x x - 1 neg ^", 1, msg::EvaluationResultedDivisionZero, 0},
  };
  for (const Case& c : cases) {
    TProblem p;
    p.Known("x", 2);
    const Extended r = Eval(p.Eq(c.code));
    EXPECT_EQ(ErrorNumber, c.error) << c.code;
    EXPECT_EQ(MessageHelpContext, c.help) << c.code;
    EXPECT_EQ(r, c.value) << c.code;
  }
  {
    // 2011 variables: message 267 with help context 231; the loop stops (result 1), no word after runs.
    TProblem p;
    p.Known("x", 2);
    std::string code;
    for (int i = 0; i < 2011; ++i) code += "x ";
    EXPECT_EQ(Eval(p.Eq(code)), 1);
    EXPECT_EQ(ErrorNumber, msg::OperationExceedsUpperLimit);
    EXPECT_EQ(MessageHelpContext, 231);
  }
  {
    // A code count beyond the record's code words is refused, never read past.
    TProblem p;
    p.Known("x", 2);
    TEquationRecord* e = p.Eq("x 1 +");
    e->CodeCount = e->Code.Slots() + 1;
    EXPECT_EQ(Eval(e), 1);
    EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
  }
}

// A token that divides 1 by 0 in hardware, for the status-flag mapping.
void DivideByZeroToken(TEvaluation& run, std::int32_t) {
  volatile Extended zero = 0;
  run.Real[static_cast<std::size_t>(run.RealTop)] = 1 / zero;
}

TEST(EvaluateResidual, FloatingPointFlagsBecomeMessages) {
  TProblem p;
  std::optional<TScopedTokenHandler> dividing(std::in_place, 253, DivideByZeroToken);
  struct Case {
    const char* code;
    std::int32_t error;
  };
  const Case cases[] = {
      {"1e3000 1e3000 * 1 =", 319},                                // overflow
      {"1e3000 1e3000 * 1e3000 1e3000 * - 1 =", 319},              // inf - inf after the overflow: the overflow
      {"1 #253 1 =", 318},                                         // a division by zero in a token
      {"1 1 =", 0},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    const Extended r = EvaluateResidual(p.Eq(c.code), 0, MainModule);
    EXPECT_EQ(ErrorNumber, c.error) << c.code;
    if (c.error != 0) {
      EXPECT_EQ(r, 1.0L) << c.code;
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0) << "flags left set after " << c.code;
  }
  dividing.reset();
  // An error of the evaluator itself passes through unchanged.
  ErrorNumber = 0;
  EvaluateResidual(p.Eq("1 0 / 1 ="), 0, MainModule);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
}

}  // namespace
}  // namespace qor
