#include "core/message_ids.h"
#include "solver/evaluator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <optional>

#include "core/globals.h"
#include "core/numeric.h"
#include "driver/engine.h"
#include "solver/solver_numerics.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

Extended Eval(TEquationRecord* e) { return EvaluateEquation(e, 0); }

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
  CurrentEquation = statement.get();
  EmitCode(CodeLocal);
  EmitCode(2);
  EmitCode(CodeLocal);
  EmitCode(1);
  AddConstant(1);
  EmitCode(OpPlus);
  EmitCode(OpEquals);
  CurrentEquation = nullptr;
  TEquationRecord* s = statement.get();
  routine->FirstStatement = std::move(statement);
  RoutineTable[1] = std::move(routine);
  RoutineCount = 1;

  EvaluateEquation(s, 1);
  EXPECT_EQ(ErrorNumber, msg::RightHandSideEquations);
  EXPECT_EQ(MessageParams[1], "z");  // the target y may be unset
  EXPECT_EQ(MessageHelpContext, 147);
  EXPECT_TRUE(s->Text.empty());  // compiled again next time
  EXPECT_EQ(CurrentRoutine, 1);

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
    EvaluateEquation(part, 0, context);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_EQ(context.LastRightSide, 2);
    EXPECT_EQ(context.LastRightSideImag, -3);
  }
  // Division by zero in complex mode.
  Eval(p.Eq("1 0 /"));
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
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
      {"1e3000 1e3000 * 1e3000 1e3000 * - 1 =", 317},              // inf - inf: invalid
      {"1 #253 1 =", 318},                                         // a division by zero in a token
      {"1 1 =", 0},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    const Extended r = EvaluateResidual(p.Eq(c.code), 0);
    EXPECT_EQ(ErrorNumber, c.error) << c.code;
    if (c.error != 0) {
      EXPECT_EQ(r, 1.0L) << c.code;
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0) << "flags left set after " << c.code;
  }
  dividing.reset();
  // An error of the evaluator itself passes through unchanged.
  ErrorNumber = 0;
  EvaluateResidual(p.Eq("1 0 / 1 ="), 0);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
}

}  // namespace
}  // namespace qor
