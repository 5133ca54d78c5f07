// Property calls of the real fluids inside solved problems: a state kept from one call serves another
// call only for the same inputs and never skips the refusal of a pair with two states, so the outcome
// of a problem does not depend on the order of its lines; and a (T, v) call solved for a liquid volume.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/program_mode.h"
#include "core/message_ids.h"
#include "core/variable_lookup.h"
#include "text_problem.h"

namespace qor {
namespace {

using testing_support::TTextProblemTest;

class PropertyStates : public TTextProblemTest {
 protected:
  // The outcome of the text with its lines in the given order.
  std::int32_t SolveLines(const std::vector<std::string>& lines) {
    std::string text = "$UnitSystem SI MASS K KPA KJ\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    SetUp();
    return Solve(text);
  }
  void Check(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(true, commands::ProgramRunMode());
  }
};

// The state at v1 + 5E-10 is another state than the one at v1: its pressure is the equation's there
// (about 998.89 kPa), whichever line comes first.
TEST_F(PropertyStates, AKeptStateServesOnlyTheSameInputs) {
  const std::string p2 = "p2 = Pressure(Steam_IAPWS, T=300, v=v1 + 5E-10)";
  const std::string v1 = "v1 = Volume(Steam_IAPWS, T=300, P=1000)";
  const std::string p3 = "p3 = Pressure(Steam_IAPWS, T=300, v=v1)";
  std::vector<Extended> pressures;
  for (const auto& lines : {std::vector<std::string>{p2, v1, p3}, std::vector<std::string>{v1, p3, p2}}) {
    ASSERT_EQ(SolveLines(lines), 0) << MessageText;
    EXPECT_NEAR(Value("p2"), 998.891L, 0.002L);
    // the same inputs are the same state
    EXPECT_NEAR(Value("p3"), 1000, 1E-6L);
    pressures.push_back(Value("p2"));
  }
  EXPECT_EQ(pressures[0], pressures[1]);
}

// A (T, h), (T, u) or (T, s) pair that names two states is refused with 206, also when the state of its
// inputs was kept from the (T, P) call that gave the value, in either order of the lines.
TEST_F(PropertyStates, TheTwoStateRefusalHoldsOnTheKeptState) {
  struct TCase {
    const char* given;   // the (T, P) call that gives the value
    const char* asked;   // the call by T and the value
  };
  const TCase cases[] = {
      {"h = Enthalpy(Nitrogen, T=300, P=500)", "p = Pressure(Nitrogen, T=300, h=h)"},
      {"h = Enthalpy(CarbonDioxide, T=320, P=11589.237)", "p = Pressure(CarbonDioxide, T=320, h=h)"},
      {"s = Entropy(Steam_IAPWS, T=275.5, P=5000)", "p = Pressure(Steam_IAPWS, T=275.5, s=s)"},
      {"s = Entropy(Water, T=276, P=5000)", "p = Pressure(Water, T=276, s=s)"},
      {"s = Entropy(Steam, T=276, P=9990)", "v = Volume(Steam, s=s, T=276)"},
      {"h = Enthalpy(Water, T=700, P=990000)", "p = Pressure(Water, T=700, h=h)"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SolveLines({c.given, c.asked}), msg::StateNotDeterminedCompressed) << c.asked;
    EXPECT_EQ(SolveLines({c.asked, c.given}), msg::StateNotDeterminedCompressed) << c.asked;
  }
  // one line: the inner call's state is kept for the outer call
  EXPECT_EQ(SolveLines({"p = Pressure(Nitrogen, T=300, h=Enthalpy(Nitrogen, T=300, P=500))"}),
            msg::StateNotDeterminedCompressed);
  EXPECT_EQ(SolveLines({"p = Pressure(Water, T=276, s=Entropy(Water, T=276, P=5000))"}),
            msg::StateNotDeterminedCompressed);
  EXPECT_EQ(SolveLines({"p = Pressure(Water, T=276, s=0.04371525805399795)"}), msg::StateNotDeterminedCompressed);
  // a pair with one state is answered from the kept state
  ASSERT_EQ(SolveLines({"h = Enthalpy(Nitrogen, T=300, P=800000)", "p = Pressure(Nitrogen, T=300, h=h)"}), 0)
      << MessageText;
  EXPECT_NEAR(Value("p"), 800000, 1E-2L);
}

// A derived property (cv, cp, speed of sound) refused by its state call shows that call's own message:
// the range of the fluid or both inputs of a pair with two states. Only the two-phase refusal, which is
// the derived property's own, names the property.
TEST_F(PropertyStates, DerivedPropertiesShowTheStateCallsMessage) {
  struct TCase {
    const char* line;
    std::int32_t error;
    const char* shown;  // a part of the message the user is shown
  };
  const TCase cases[] = {
      {"c = Cv(Water, T=300, P=1E7)", msg::PressureOutRangeAllowable, "range is 0 < P [kPa] < 1000000"},
      {"c = SoundSpeed(Water, T=300, P=1E7)", msg::PressureOutRangeAllowable, "range is 0 < P [kPa] < 1000000"},
      {"c = Cv(Steam_IAPWS, T=300, P=1E7)", msg::PressureOutRangeAllowable, "range is 0 < P [kPa]"},
      {"c = SoundSpeed(Nitrogen, T=30, P=100)", msg::TemperatureOutRangeAllowable, "range is 63.15 < T [K]"},
      {"c = Cv(Nitrogen, T=30, P=100)", msg::TemperatureOutRangeAllowable, "range is 63.15 < T [K]"},
      {"c = Cv(Nitrogen, T=300, h=Enthalpy(Nitrogen, T=300, P=500))", msg::StateNotDeterminedCompressed,
       "determined by T=300 K and h="},
      {"c = SoundSpeed(Water, T=276, s=Entropy(Water, T=276, P=5000))", msg::StateNotDeterminedCompressed,
       "determined by T=276 K and s="},
      {"c = Cv(Water, T=373.15, x=0.5)", msg::NotDeterminedTwoPhase, "Cv can not be determined"},
      {"c = SoundSpeed(Nitrogen, T=100, x=0.5)", msg::NotDeterminedTwoPhase, "SoundSpeed can not be determined"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SolveLines({c.line}), c.error) << c.line;
    const std::string& shown = OpenProblemRecords.LastReported.Text;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.line << ": " << shown;
  }
}

// Pressure(Steam_IAPWS, T=300, v=vx) = 999 is solved for the liquid volume from guesses at and near the
// root, where a change of 1E-9 m^3/kg in v moves the pressure by some 2 kPa; a gas volume likewise.
TEST_F(PropertyStates, ALiquidVolumeIsSolvedForItsPressure) {
  struct TCase {
    const char* text;
    Extended guess, root;
  };
  const TCase cases[] = {
      {"Pressure(Steam_IAPWS, T=300, v=vx) = 999", 0.0010030496978L, 0.0010030496978L},
      {"Pressure(Steam_IAPWS, T=300, v=vx) = 999", 0.001L, 0.0010030496978L},
      {"Pressure(Steam_IAPWS, T=300, v=vx) = 999", 0.00099L, 0.0010030496978L},
      {"Pressure(Steam_IAPWS, T=300, v=vx) = 2", 100, 69.16L},
  };
  for (const TCase& c : cases) {
    const std::string text = std::string("$UnitSystem SI MASS K KPA KJ\r\n") + c.text + "\r\n";
    SetUp();
    Check(text);
    ASSERT_EQ(ErrorNumber, 0);
    const std::int32_t k = LookupVariable(*MainModule, "vx");
    ASSERT_GT(k, 0);
    MainModule->Variable(k)->Guess = c.guess;
    EXPECT_EQ(Solve(text), 0) << c.text << " from " << static_cast<double>(c.guess) << ": " << MessageText;
    EXPECT_NEAR(Value("vx") / c.root, 1, c.root < 0.01L ? 1E-9L : 1E-3L) << c.text << " from " << static_cast<double>(c.guess);
  }
}

// A saturated state asked for by its temperature through a (h, x), (s, x) or (u, x) call, with the value the
// unknown: from the default guess (a value no state of the line holds) the iteration goes on and reaches
// the value of that temperature.
TEST_F(PropertyStates, AnUnknownSaturatedValueIsSolvedThroughItsQualityCall) {
  struct TCase {
    const char* line;
    const char* unknown;
    const char* forward;
  };
  const TCase cases[] = {
      {"224.5 = Temperature(R134a, h=h1, x=0.5)", "h1", "Enthalpy(R134a, T=224.5, x=0.5)"},
      {"250 = Temperature(R22_mh, s=s1, x=1)", "s1", "Entropy(R22_mh, T=250, x=1)"},
      // u from the guess: the secant runs far below the line, where u = h - P v at an extrapolated
      // pressure would not be smooth
      {"253.925 = Temperature(n-Hexane, u=u1, x=1)", "u1", "IntEnergy(n-Hexane, T=253.925, x=1)"},
      {"66.2653 = Temperature(Air_ha, u=u1, x=1)", "u1", "IntEnergy(Air_ha, T=66.2653, x=1)"},
      {"224.5 = Temperature(R134a, u=u1, x=0.5)", "u1", "IntEnergy(R134a, T=224.5, x=0.5)"},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(SolveLines({c.line}), 0) << c.line << ": " << MessageText;
    const Extended solved = Value(c.unknown);
    ASSERT_EQ(SolveLines({std::string("w = ") + c.forward}), 0) << c.forward << ": " << MessageText;
    EXPECT_NEAR(solved, Value("w"), 1E-6L * (1 + std::fabs(Value("w")))) << c.line;
  }
}

}  // namespace
}  // namespace qor
