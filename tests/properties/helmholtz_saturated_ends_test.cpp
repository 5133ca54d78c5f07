// Saturated liquid and saturated vapour given back by their pressure and enthalpy, or pressure and
// entropy, on every Helmholtz fluid: the state found must be the saturated end itself (its temperature
// and its quality 0 or 1), never a compressed liquid or a superheated vapour beside the line.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "properties/helmholtz/alkane_fluids.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/helmholtz/water_iapws95.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, S = 5, X = 7;
using namespace testing_support;

class HelmholtzSaturatedEndsTest : public THelmholtzFixture {};

struct TFluidMaker {
  const char* name;
  std::function<std::unique_ptr<THelmholtzFluid>()> make;
};

template <typename Fluid>
TFluidMaker Maker(const char* name) {
  return {name, [] { return std::unique_ptr<THelmholtzFluid>(new Fluid); }};
}

// Every fluid of the Helmholtz family.
const TFluidMaker kFluids[] = {
    Maker<TSteam_IAPWS>("water"),       Maker<TCarbonDioxide>("carbon dioxide"),
    Maker<TNitrogen>("nitrogen"),       Maker<TR134a>("R134a"),
    Maker<TAir_ha>("air"),              Maker<TMethane>("methane"),
    Maker<TAmmonia>("ammonia"),         Maker<TArgon>("argon"),
    Maker<TOxygen>("oxygen"),           Maker<TEthane>("ethane"),
    Maker<TR22>("R22"),                 Maker<TR32>("R32"),
    Maker<TR152a>("R152a"),             Maker<TR123>("R123"),
    Maker<TR23>("R23"),                 Maker<TR125>("R125"),
    Maker<THelium>("helium"),           Maker<TPropane>("propane"),
    Maker<TIsobutane>("isobutane"),     Maker<TnButane>("n-butane"),
    Maker<TNeon>("neon"),               Maker<TEthylene>("ethylene"),
    Maker<TMethanol>("methanol"),       Maker<TnPentane>("n-pentane"),
    Maker<TCyclohexane>("cyclohexane"), Maker<TIsopentane>("isopentane"),
    Maker<TRC318>("RC318"),             Maker<TnHexane>("n-hexane"),
    Maker<TPropylene>("propylene"),     Maker<THydrogen>("hydrogen"),
    Maker<TCarbonMonoxide>("carbon monoxide"), Maker<TXenon>("xenon"),
};

// Ethane's saturated vapour at 0.8 Tc given by P and h came back 0.034 K superheated (quality 100): its
// ancillary vapour density, which the saturated end is built on, lies off the equation's own saturation
// line, and the single-phase state with that enthalpy was taken in place of the end. Each fluid is swept
// from 0.55 Tc (or its lowest temperature) to 0.98 Tc, both ends, by P and h and by P and s.
TEST_F(HelmholtzSaturatedEndsTest, SaturatedEndsSolveBackFromPressureWithEnthalpyOrEntropy) {
  for (const TFluidMaker& maker : kFluids) {
    SCOPED_TRACE(maker.name);
    std::unique_ptr<THelmholtzFluid> fluid = maker.make();
    const Extended Tc = fluid->Tc;
    int failures = 0;
    for (int step = 55; step <= 98 && failures < 3; ++step) {
      const Extended Tk = Tc * step / 100;
      if (Tk < fluid->TMin) continue;
      for (int end = 0; end <= 1; ++end) {
        ClearHelmholtzState();
        ErrorNumber = 0;
        const Extended Pk = Call(*fluid, &TPropertyObject::Pressure, T, Tk, X, end);
        const Extended h = HelmholtzState[H], s = HelmholtzState[S];
        ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
        for (int kind : {H, S}) {
          const std::string what = std::string(end == 0 ? "liquid" : "vapour") + (kind == H ? " by P, h" : " by P, s") +
                                   " at " + std::to_string(step) + " % of Tc";
          ClearHelmholtzState();
          ErrorNumber = 0;
          const Extended back = Call(*fluid, &TPropertyObject::Temperature, P, Pk, kind, kind == H ? h : s);
          const bool ok = ErrorNumber == 0 && std::fabs(back - Tk) < 1e-5L && std::fabs(HelmholtzState[X] - end) < 1e-6L;
          EXPECT_TRUE(ok) << what << ": T = " << static_cast<double>(back) << " (" << static_cast<double>(Tk)
                          << "), quality " << static_cast<double>(HelmholtzState[X]) << ", message " << ErrorNumber;
          if (!ok) ++failures;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor
