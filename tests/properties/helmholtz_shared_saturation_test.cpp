// What a fresh Helmholtz-fluid object takes from before it instead of computing it again: the saturated
// and ancillary densities the objects of one fluid share on a thread (a fresh object that takes them
// ends in the state, bit for bit, and with the refinements counted, of an object that computed
// everything itself: one on a thread of its own, whose share is empty), and the answer of a call
// repeated on one object, which follows every change of the units and reference offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

using testing_support::Call;
using testing_support::Operation;

constexpr int T = 1, P = 2, H = 3, X = 7;

class HelmholtzSharedSaturationTest : public testing_support::THelmholtzFixture {};

struct TCall {
  int k1, k2;
  Extended v1, v2;
  int wanted;
};

// A fresh object of the row answers the call: the state it leaves, the error number and the number of
// saturated densities it refined, as one list.
std::vector<Extended> FreshAnswer(int row, const TCall& call) {
  std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
  auto& fluid = dynamic_cast<THelmholtzFluid&>(*object);
  ClearHelmholtzState();
  ErrorNumber = 0;
  Call(fluid, call.wanted == T ? &TPropertyObject::Temperature : &TPropertyObject::Enthalpy, call.k1, call.v1, call.k2,
       call.v2);
  std::vector<Extended> answer(HelmholtzState.begin(), HelmholtzState.end());
  answer.push_back(ErrorNumber);
  answer.push_back(static_cast<Extended>(fluid.RefinementCount));
  ErrorNumber = 0;
  return answer;
}

TEST_F(HelmholtzSharedSaturationTest, FreshObjectsAnswerAsObjectsThatComputeEverything) {
  const struct {
    const char* name;
    Extended P0, TLow, THigh;
  } fluids[] = {{"R134A", 500, 250, 400},  {"CARBONDIOXIDE", 5000, 230, 450}, {"STEAM_IAPWS", 1000, 300, 700},
                {"PROPANE", 1000, 230, 450}, {"NITROGEN", 1000, 80, 400},       {"AIR_HA", 100, 250, 600}};
  for (const auto& f : fluids) {
    const int row = FindSubstanceRow(f.name);
    ASSERT_GT(row, 0) << f.name;
    // the enthalpies at the ends of the range at P0, then calls across it: liquid, mixtures, vapour
    const Extended hLow = FreshAnswer(row, {T, P, f.TLow, f.P0, H})[H];
    const Extended hHigh = FreshAnswer(row, {T, P, f.THigh, f.P0, H})[H];
    std::vector<TCall> calls;
    constexpr int steps = 12;
    for (int i = 1; i < steps; ++i) {
      calls.push_back({P, H, f.P0, hLow + (hHigh - hLow) * i / steps, T});
      calls.push_back({T, P, f.TLow + (f.THigh - f.TLow) * i / steps, f.P0, H});
    }
    calls.push_back({P, X, f.P0, 0.3L, H});
    for (const TCall& call : calls) {
      const std::vector<Extended> shared = FreshAnswer(row, call);
      std::vector<Extended> alone;
      std::thread([&] { alone = FreshAnswer(row, call); }).join();
      EXPECT_EQ(shared, alone) << f.name << " " << call.k1 << "-" << call.k2 << " at "
                               << static_cast<double>(call.v1) << ", " << static_cast<double>(call.v2);
    }
  }
}

// An object whose critical constant was moved is another fluid: it takes nothing its row's other objects
// computed.
TEST_F(HelmholtzSharedSaturationTest, MovedConstantsMakeAnotherFluid) {
  const int row = FindSubstanceRow("R134A");
  // The first object of a fluid in a process solves its reference state, which counts refinements of its
  // own: that is done here, so that the counts below are those of the state alone.
  (void)CreateSubstanceObject(row);
  // a state next to the saturated vapour at 300 K, which refines the vapour end
  auto evaluate = [row](bool moved) {
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    auto& f = dynamic_cast<THelmholtzFluid&>(*object);
    f.EquationSaturationEnabled = false;  // the ancillary saturation state, refined
    if (moved) f.Tc *= 1.01L;
    Extended rl, rv;
    f.AncillaryDensities(300, rl, rv);
    THelmholtzWork w;
    f.EvaluateState(f.Tc / 300, 0.99L * rv * f.vc, w);
    ErrorNumber = 0;
    return std::vector<Extended>{w.P, w.u, w.h, w.s, static_cast<Extended>(f.RefinementCount)};
  };
  const std::vector<Extended> plain = evaluate(false);
  EXPECT_EQ(plain.back(), 1);
  const std::vector<Extended> moved = evaluate(true);
  std::vector<Extended> alone;
  std::thread([&] { alone = evaluate(true); }).join();
  EXPECT_EQ(moved, alone);
  EXPECT_NE(moved, plain);
}

// A call repeated on one object after the units or the reference offsets changed answers as a fresh
// object does in the new setting (a P-h call solved again from the object's last state to the last
// digits), and the same call once more gives the same answer.
TEST_F(HelmholtzSharedSaturationTest, RepeatedCallFollowsUnitsAndOffsets) {
  const int row = FindSubstanceRow("R134A");
  const struct {
    const char* change;
    void (*apply)(int row);
  } changes[] = {
      {"none", [](int) {}},
      {"J", [](int) { UnitSettings.EnergyUnit = 0; }},
      {"bar", [](int) { UnitSettings.PressureUnit = 1; }},
      {"Celsius", [](int) { UnitSettings.TemperatureUnit = 0; }},
      {"molar", [](int) { UnitSettings.MolarUnits = 1; }},
      {"English", [](int) { UnitSettings.UnitSystem = 1; }},
      {"offsets", [](int r) { SubstanceTable[r].EnthalpyOffset += 10; }},
  };
  const TSubstanceInfo saved = SubstanceTable[row];
  for (const auto& c : changes) {
    for (const TCall& call : {TCall{T, P, 300, 500, H}, TCall{P, H, 500, 420, T}}) {
      const Operation op = call.wanted == T ? &TPropertyObject::Temperature : &TPropertyObject::Enthalpy;
      // the value, or minus the error number when the call fails (the inputs may be out of range now)
      auto answer = [&](TPropertyObject& object) {
        ClearHelmholtzState();
        ErrorNumber = 0;
        const Extended value = Call(object, op, call.k1, call.v1, call.k2, call.v2);
        const Extended failed = -ErrorNumber;
        ErrorNumber = 0;
        return failed != 0 ? failed : value;
      };
      // made before the change: a fluid's constructor writes its row's offsets
      std::unique_ptr<TPropertyObject> kept = CreateSubstanceObject(row);
      std::unique_ptr<TPropertyObject> fresh = CreateSubstanceObject(row);
      UnitSettings = testing_support::InternalUnits();
      answer(*kept);
      c.apply(row);
      const Extended again = answer(*kept);
      const Extended expected = answer(*fresh);
      if (call.k1 == T || expected < 0)
        EXPECT_EQ(again, expected) << c.change;
      else
        EXPECT_NEAR(again, expected, 1e-12L * std::fabs(expected)) << c.change;
      EXPECT_EQ(answer(*kept), again) << c.change;
      SubstanceTable[row] = saved;
      UnitSettings = testing_support::InternalUnits();
    }
  }
}

}  // namespace
}  // namespace qor
