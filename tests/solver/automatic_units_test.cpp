/*
 * Checks how a variable on the left of an equation gets units without the user giving them: copied
 * from another variable, taken from a property function, or read from the target string of a
 * CONVERT factor. Equations are written as postfix code, and TProblem builds them into a problem
 * that must be finished before a rule runs. The first test goes through the solver, while the
 * others call the rules directly with the variable's number and its equation record.
 * UnitsAutomatic set to 1 marks units that a rule assigned.
 */
#include "solver/automatic_units.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_units.h"
#include "core/services.h"
#include "solver/solve_drivers.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

TEST(AutomaticUnits, AssignmentFromAnotherVariable) {
  struct Case {
    const char* code;
    const char* units;  // nullptr: no units
  };
  const Case cases[] = {
      {"x y 273.15 + =", "K"},  // x = y + 273.15
      {"x y 2 - =", "K"},       // x = y - 2
      {"x y =", "K"},           // x = y
      {"x 2 y * =", nullptr},   // x = 2*y: not a plain assignment
      {"x y 2 * =", nullptr},
  };
  for (const Case& c : cases) {
    TProblem p;
    p.Known("y", 300);
    p.V("y").Units = "K";
    p.Eq(c.code);
    p.Finish();
    // Solving the single equation is what triggers the rule here. An offset such as y + 273.15
    // keeps the K of y, while a factor of 2 on either side leaves x with no units and the flag at
    // 0.
    SolveSingleEquations(*MainModule, false);
    ASSERT_EQ(ErrorNumber, 0) << c.code;
    EXPECT_EQ(p.V("x").Units, c.units ? c.units : "") << c.code;
    EXPECT_EQ(p.V("x").UnitsAutomatic, c.units ? 1 : 0) << c.code;
  }
}

TEST(AutomaticUnits, UnitsTheUserGaveStayAndAutomaticOnesAreReplaced) {
  TProblem p;
  p.Known("y", 1);
  p.V("y").Units = "m";
  TEquationRecord* e = p.Eq("x y =");
  p.Finish();
  TVariableInfo& x = p.V("x");
  x.Units = "ft";
  // With the flag still unset, ft counts as the user's choice and stays. Once the flag is 1, the
  // same call replaces it with the m of y.
  AssignAutomaticUnits(p.M(), p.Var("x"), *e);
  EXPECT_EQ(x.Units, "ft");
  x.UnitsAutomatic = 1;
  AssignAutomaticUnits(p.M(), p.Var("x"), *e);
  EXPECT_EQ(x.Units, "m");
}

TEST(AutomaticUnits, PropertyFunctionResults) {
  struct Case {
    const char* code;
    const char* text;
    int kind;             // quantity kind of the units, or -1 for the literal
    const char* literal;  // units when kind is -1 (nullptr: the rule does not apply)
  };
  // Five rows share the code 1 2 #216 and differ in their result, so the equation's text has to
  // decide the units. An empty literal means the rule applies and gives no units, unlike nullptr.
  const Case cases[] = {
      {"T1 1 2 3 #209 =", "T1=Temperature(Steam,h=h1,P=P1)", KindTemperature, nullptr},
      {"P1 1 2 #210 =", "P1=Pressure(Air,T=T1)", KindPressure, nullptr},
      {"d 1 2 #223 =", "d=Density(Air,T=T1,P=P1)", KindDensity, nullptr},
      {"mu 1 2 #216 =", "mu=Viscosity(Air,T=T1)", KindViscosity, nullptr},
      {"k 1 2 #216 =", "k=Conductivity(Air,T=T1)", KindConductivity, nullptr},
      {"c 1 2 #216 =", "cp1=SoundSpeed(Air,T=T1)", KindEntropy, nullptr},  // "CP" before "SOUNDSPEED"
      {"b 1 2 #216 =", "b=VolExpCoef(Air,T=T1)", -1, "1/K"},
      {"pr 1 2 #216 =", "pr=Prandtl(Air,T=T1)", -1, ""},
      {"m 1 #217 =", "m=MolarMass(Air)", KindMolarMass, nullptr},
      {"q 1 2 #215 =", "q=Quality(Steam,T=T1,h=h1)", -1, nullptr},
  };
  for (const Case& c : cases) {
    TProblem p;
    TEquationRecord* e = p.Eq(c.code, c.text);
    p.Finish();
    // Word 2 of the code holds the number of the variable on the left.
    const std::int32_t v = e->Code[2];
    const bool applied = AssignPropertyUnits(p.M(), v, *e);
    const TVariableInfo& info = *p.M().Variable(v);
    if (c.kind < 0 && c.literal == nullptr) {
      EXPECT_FALSE(applied) << c.text;
      continue;
    }
    EXPECT_TRUE(applied) << c.text;
    EXPECT_EQ(info.Units, c.kind >= 0 ? UnitsText(c.kind) : std::string(c.literal)) << c.text;
    EXPECT_EQ(info.UnitsAutomatic, 1) << c.text;
  }
  UnitSettings.UnitSystem = 1;
  TProblem p;
  TEquationRecord* e = p.Eq("b 1 2 #216 =", "b=VolExpCoef(Air,T=T1)");
  p.Finish();
  // Set again after the problem is built, so that system 1 is in force at the call and gives 1/R
  // instead of 1/K.
  UnitSettings.UnitSystem = 1;
  AssignPropertyUnits(p.M(), e->Code[2], *e);
  EXPECT_EQ(p.V("b").Units, "1/R");
}

TEST(AutomaticUnits, TargetUnitsOfAConvertFactor) {
  TProblem p;
  p.Known("y", 3);
  // A string operand is written in the code as its store index plus 20000.
  const long index = StoreStringValue("m");
  // x = y * CONVERT(...): eleven words, the seventh a constant, CONVERT and "*" before "=".
  TEquationRecord* e = p.Eq("x y 1 2 3 " + std::to_string(index + 20000) + " #201 * =");
  p.Finish();
  ASSERT_EQ(e->CodeCount, 11);
  EXPECT_TRUE(UnitsFromConvert(p.M(), p.Var("x"), *e));
  EXPECT_EQ(p.V("x").Units, "m");
  EXPECT_EQ(p.V("x").UnitsAutomatic, 1);
}

}  // namespace
}  // namespace qor
