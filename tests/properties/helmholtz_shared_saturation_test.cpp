// The saturated and ancillary densities the objects of one fluid share on a thread: a fresh object that
// takes them from an object before it ends in the state, bit for bit, and with the refinements counted,
// of an object that computed everything itself (one on a thread of its own, whose share is empty).
#include <gtest/gtest.h>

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
  // a state next to the saturated vapour at 300 K, which refines the vapour end
  auto evaluate = [row](bool moved) {
    std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    auto& f = dynamic_cast<THelmholtzFluid&>(*object);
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

}  // namespace
}  // namespace qor
