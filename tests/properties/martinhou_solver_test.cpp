// The Martin-Hou state solver on R12: every pair route back to T and P from vapour, compressed-liquid and
// two-phase states, the argument and phase messages, the warnings and the state cache.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/messages.h"
#include "core/warnings.h"
#include "martinhou_test_support.h"
#include "core/substance_table.h"
#include "properties/martinhou/mh_solver.h"

namespace qor::mhtest {
namespace {

class MartinHouSolverTest : public MartinHouFixture {
 protected:
  void SetUp() override {
    MartinHouFixture::SetUp();
    r12 = std::make_unique<TR12>();
    r12->SubstanceRow = 16;
  }
  struct TStateValues {
    Extended v[8]{};
  };
  // The full state from (kind1, value1, kind2, value2), read from the cache after a Temperature call.
  TStateValues Solve(int k1, Extended a, int k2, Extended b) {
    TStateValues s;
    MHCacheSet = -99;
    const int out = (k1 != T && k2 != T) ? T : (k1 != U && k2 != U ? U : H);
    Operation ops[8] = {nullptr, &TPropertyObject::Temperature, &TPropertyObject::Pressure,
                        &TPropertyObject::Enthalpy, &TPropertyObject::IntEnergy, &TPropertyObject::Entropy,
                        &TPropertyObject::Volume, &TPropertyObject::Quality};
    Call(*r12, ops[out], k1, a, k2, b);
    for (int k = 1; k <= 7; ++k) s.v[k] = MHStateCache[static_cast<std::size_t>(k)];
    return s;
  }
  std::unique_ptr<TR12> r12;
};

TEST_F(MartinHouSolverTest, EveryPairReturnsTheStateOfTAndP) {
  struct Case {
    const char* what;
    int k1;
    Extended a;
    int k2;
    Extended b;
    bool liquid;
  };
  const Case cases[] = {
      {"superheated vapour", T, 600, P, 50, false},
      {"dense vapour", T, 620, P, 200, false},
      {"supercritical gas", T, 750, P, 800, false},
      {"compressed liquid", T, 500, P, 150, true},
      {"two-phase", T, 520, X, 0.4L, false},
  };
  const int kinds[] = {T, P, H, U, S, V, X};
  for (const Case& c : cases) {
    const TStateValues ref = Solve(c.k1, c.a, c.k2, c.b);
    ASSERT_EQ(ErrorNumber, 0) << c.what;
    for (int i = 0; i < 7; ++i) {
      for (int j = i + 1; j < 7; ++j) {
        const int k1 = kinds[i], k2 = kinds[j];
        if (c.liquid && (k1 == X || k2 == X)) continue;  // a compressed liquid has no quality input
        if (ref.v[X] == 100 && (k1 == X || k2 == X)) continue;
        ErrorNumber = 0;
        const TStateValues got = Solve(k1, ref.v[k1], k2, ref.v[k2]);
        const std::string where = std::string(c.what) + " pair " + std::to_string(k1) + "," + std::to_string(k2);
        if (k1 == H && k2 == U) {
          EXPECT_EQ(ErrorNumber, msg::PropertyCorrelationsUnavailableSpecified) << where;
          continue;
        }
        if (k1 == T && k2 == P && ref.v[X] >= 0 && ref.v[X] <= 1) {
          EXPECT_EQ(ErrorNumber, msg::AppearsPSaturationPressure) << where;
          continue;
        }
        ASSERT_LE(ErrorNumber, 0) << where << " " << MessageTextOf(ErrorNumber);
        EXPECT_NEAR(got.v[T] / ref.v[T], 1, 1E-4L) << where << " T " << got.v[T] << " vs " << ref.v[T];
        // The incompressible liquid's h lies above the saturated liquid's at its temperature, so (T, h)
        // reads it as a wet state at the saturation pressure.
        const bool pRecoverable = !c.liquid || k1 == P || k2 == P || ((k1 == H || k2 == H) && k1 != T);
        if (pRecoverable) {
          EXPECT_NEAR(got.v[P] / ref.v[P], 1, 1E-4L) << where << " P " << got.v[P] << " vs " << ref.v[P];
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor::mhtest

namespace qor::mhtest {
namespace {

TEST_F(MartinHouSolverTest, MessagesOfThePairs) {
  TMHCoefficients* set = MHCoefficientSet(2);
  SelectMHFluid(*set, 2);
  const Extended psat = MHSatPressure(559.67L);
  struct Case {
    const char* what;
    int k1;
    Extended a;
    int k2;
    Extended b;
    int error;
  };
  const Case cases[] = {
      {"at Psat + 5e-8", T, 559.67L, P, psat + 5E-8L, 204},
      {"at Psat - 5e-8", T, 559.67L, P, psat - 5E-8L, 204},
      {"quality 1.2", T, 500, X, 1.2L, 211},
      {"quality -0.1 with P", P, 50, X, -0.1L, 211},
      {"P above Pc with x", P, 700, X, 0.5L, 209},
      {"T above Tc with x", T, 700, X, 0.5L, 209},
      {"h and u", H, 50, U, 40, 205},
      {"negative P with h", P, -5, H, 50, 144},
      {"far outside the range", T, 100, H, 1E6L, 217},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    MHCacheSet = -99;
    Call(*r12, &TPropertyObject::Volume, c.k1, c.a, c.k2, c.b);
    EXPECT_EQ(ErrorNumber, c.error) << c.what;
  }
  // 209 carries the substance's help context
  ErrorNumber = 0;
  Call(*r12, &TPropertyObject::Volume, P, 700, X, 0.5L);
  EXPECT_EQ(MessageHelpContext, SubstanceTable[16].HelpContext);
  // 217 names both inputs with their units
  ErrorNumber = 0;
  Call(*r12, &TPropertyObject::Volume, H, -1000, S, 5);
  EXPECT_EQ(ErrorNumber, msg::ThermodynamicFunctionCallNotConverge);
  EXPECT_EQ(MessageTextOf(msg::ThermodynamicFunctionCallNotConverge),
            "Thermodynamic function call did not converge with inputs h=-1000 " + UnitsText(H) + " and s=5 " +
                UnitsText(S) + ".");
  // wrong argument lists
  ErrorNumber = 0;
  r12->InputCount = 1;
  r12->InputKinds = {T, 0, 0};
  r12->Volume({500, 0, 0});
  EXPECT_EQ(ErrorNumber, msg::TwoIndependentVariablesSupplied);
  ErrorNumber = 0;
  Call(*r12, &TPropertyObject::Temperature, T, 500, P, 20);
  EXPECT_EQ(ErrorNumber, msg::OneIndependentVariablesSame);
  ErrorNumber = 0;
  Call(*r12, &TPropertyObject::Volume, T, 500, T, 520);
  EXPECT_EQ(ErrorNumber, msg::IndependentVariablesIdenticalThermodynamic);
}

TEST_F(MartinHouSolverTest, CompressedLiquidIsTheSaturatedLiquidWithWarning147) {
  THeadlessWarningsView& warnings = InstallHeadlessWarnings();
  Preferences.SetWarningsEnabled(true);
  const Extended h = Call(*r12, &TPropertyObject::Enthalpy, T, 500, P, 150);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(MHStateCache[7], -100);
  const Extended v = MHStateCache[6], u = MHStateCache[4], s = MHStateCache[5];
  EXPECT_NEAR(h, u + 0.18509L * 150 * v, 1E-12L);
  const TPropertyInputs sat{500, 0, 0};
  r12->InputKinds = {T, X, 0};
  EXPECT_NEAR(r12->Volume(sat), v, 1E-12L);
  EXPECT_NEAR(r12->Entropy(sat), s, 1E-12L);
  EXPECT_NEAR(r12->IntEnergy(sat), u, 1E-12L);
  ASSERT_FALSE(warnings.Lines.empty());
  EXPECT_EQ(warnings.Lines[0],
            "Properties for R12 in the subcooled region have been estimated assuming the fluid to be incompressible.");
}

TEST_F(MartinHouSolverTest, StateCacheAnswersRepeatedInputsExceptTPAndCompressedLiquids) {
  Call(*r12, &TPropertyObject::Enthalpy, T, 520, X, 0.3L);
  const std::int64_t solves = MHSolveCount();
  Call(*r12, &TPropertyObject::Entropy, T, 520, X, 0.3L);
  Call(*r12, &TPropertyObject::Volume, X, 0.3L, T, 520);  // same pair in the other order
  EXPECT_EQ(MHSolveCount(), solves);
  Call(*r12, &TPropertyObject::Entropy, T, 520, X, 0.31L);
  EXPECT_EQ(MHSolveCount(), solves + 1);
  Call(*r12, &TPropertyObject::Enthalpy, T, 600, P, 50);
  Call(*r12, &TPropertyObject::Entropy, T, 600, P, 50);
  EXPECT_EQ(MHSolveCount(), solves + 3);  // (T, P) is always solved again
  Call(*r12, &TPropertyObject::Volume, T, 500, H, 10);  // a liquid below the saturated enthalpy
  Call(*r12, &TPropertyObject::Entropy, T, 500, H, 10);
  EXPECT_EQ(MHSolveCount(), solves + 5);  // a cached compressed liquid is solved again
  // a second object of the same fluid shares the cache and the coefficient set
  TR12 other;
  EXPECT_EQ(other.Coefficients, r12->Coefficients);
  Call(*r12, &TPropertyObject::Enthalpy, T, 520, X, 0.3L);
  const std::int64_t before = MHSolveCount();
  Call(other, &TPropertyObject::Entropy, T, 520, X, 0.3L);
  EXPECT_EQ(MHSolveCount(), before);
  // a check-only call solves nothing and keeps the cache
  const auto cache = MHStateCache;
  r12->CheckOnly = 1;
  Call(*r12, &TPropertyObject::Entropy, T, 540, X, 0.5L);
  r12->CheckOnly = 0;
  EXPECT_EQ(MHSolveCount(), before);
  EXPECT_EQ(MHStateCache, cache);
}

TEST_F(MartinHouSolverTest, PressureLimitWarns140) {
  THeadlessWarningsView& warnings = InstallHeadlessWarnings();
  Preferences.SetWarningsEnabled(true);
  TR410A r410a;
  if (r410a.Coefficients == nullptr) GTEST_SKIP() << "R410A set not built";
  Call(r410a, &TPropertyObject::Enthalpy, T, 700, P, 650);
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_FALSE(warnings.Lines.empty());
  EXPECT_EQ(warnings.Lines[0], "Pressure is out of range.  The allowable range is 0 to 600 [psia].");
}

}  // namespace
}  // namespace qor::mhtest

namespace qor::mhtest {
namespace {

TEST_F(MartinHouSolverTest, CancelledSolvesEndAndHardInputsStayBounded) {
  // with the cancel state set every iteration stops at its first poll
  AbortRequested = true;
  const std::int64_t before = MHSolveCount();
  Call(*r12, &TPropertyObject::Temperature, H, 99.37L, S, 0.1626L);
  Call(*r12, &TPropertyObject::Temperature, P, 50, U, 80);
  EXPECT_EQ(MHSolveCount(), before + 2);
  AbortRequested = false;
  // inputs far outside the equation's range end, with an error or with a positive finite state
  for (const Extended s : {Extended(-5), Extended(5)}) {
    ErrorNumber = 0;
    MHCacheSet = -99;
    const Extended T0 = Call(*r12, &TPropertyObject::Temperature, H, 1E5L, S, s);
    EXPECT_TRUE(HasError() || (T0 > 0 && std::isfinite(T0) && MHStateCache[2] > 0)) << s;
  }
}

}  // namespace
}  // namespace qor::mhtest
