// Helium and the alkanes on MBWR equations: the conversion of the published constants to the Helmholtz
// form, the ancillary equations, the aliases, the reference constants of the ideal parts, and the
// transport correlations (the alkane correlations and helium's dense-fluid family).
#include "properties/helmholtz/alkane_fluids.h"

#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <cmath>
#include <iomanip>
#include <tuple>
#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/mbwr.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, V = 6, X = 7;
using namespace testing_support;
using namespace helmholtz;

class AlkaneFluidsTest : public testing_support::THelmholtzFixture {};

// ---- The conversion ----

TEST(MbwrConversion, ReproducesTheTellingCoefficients) {
  const TMbwrHelmholtz helium = ConvertMbwr(HeliumMbwr());
  const TMbwrHelmholtz butane = ConvertMbwr(nButaneMbwr());
  const TMbwrHelmholtz isobutane = ConvertMbwr(IsobutaneMbwr());
  const TMbwrHelmholtz propane = ConvertMbwr(PropaneMbwr());
  const struct {
    const char* name;
    const TMbwrHelmholtz& table;
    int term;
    Extended n;
  } cases[] = {
      {"helium", helium, 1, 2.08984171567L},     {"helium", helium, 2, -0.381792817549L},
      {"helium", helium, 3, 0.0441393943069L},   {"helium", helium, 4, 0.0954038242224L},
      {"n-butane", butane, 1, 0.247415799621L},  {"n-butane", butane, 4, 0.724845519962L},
      {"n-butane", butane, 23, 1.0973533266L},   {"isobutane", isobutane, 1, -10.0236875969L},
      {"propane", propane, 1, 0.796570884954L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " n" + std::to_string(c.term));
    EXPECT_LE(Relative(c.table.N(c.term), c.n), 1e-8L) << static_cast<double>(c.table.N(c.term));
  }
  for (const TMbwrHelmholtz* table : {&helium, &butane, &isobutane, &propane}) {
    EXPECT_LE(Relative(table->N(3), table->N(25)), 1e-15L);
    // PhiR(tau, 0) = 0: the first group carries exp(-delta^2) - 1
    const TMbwrResidual residual(HeliumMbwr());
    TPhiValues values;
    residual.Residual().Evaluate(1.3L, 1e-30L, PhiValue, values);
    EXPECT_NEAR(static_cast<double>(values.phi), 0, 1e-25);
  }
  // the exponents of the form
  EXPECT_EQ(helium.power[0].t, 0);
  EXPECT_EQ(helium.power[0].d, 1);
  EXPECT_EQ(helium.power[18].t, 3);
  EXPECT_EQ(helium.power[18].d, 8);
  EXPECT_EQ(helium.power[33].t, 5);
  EXPECT_EQ(helium.power[33].d, 10);
  EXPECT_EQ(helium.power[33].l, 2);
}

// ---- Ancillaries ----

TEST_F(AlkaneFluidsTest, AncillarySaturationPressureAtTheCriticalTemperature) {
  TPropane propane;
  TIsobutane isobutane;
  TnButane butane;
  EXPECT_NEAR(static_cast<double>(propane.SatPressure(propane.Tc, 0)), 4275.4, 0.05);
  EXPECT_NEAR(static_cast<double>(isobutane.SatPressure(isobutane.Tc, 0)), 3649.3, 0.05);
  EXPECT_NEAR(static_cast<double>(butane.SatPressure(butane.Tc, 0)), 3805.4, 0.05);
  // at the triple point x = 0: the triple-point pressure
  EXPECT_LE(Relative(butane.SatPressure(butane.TTriple, 0), 1000 * butane.PTriple), 1e-15L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(butane.SatPressure(0, 0), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
}

TEST_F(AlkaneFluidsTest, AncillaryDensities) {
  THelium helium;
  EXPECT_NEAR(static_cast<double>(helium.AncillaryLiquidDensity(2.1768L) / helium.Mw), 36.5149, 1e-4);
  EXPECT_NEAR(static_cast<double>(helium.AncillaryVaporDensity(2.1768L) / helium.Mw), 0.294059, 1e-6);
  // near and above the critical point the floor of y keeps both finite
  EXPECT_TRUE(std::isfinite(helium.AncillaryVaporDensity(5.1953L)));
  EXPECT_TRUE(std::isfinite(helium.AncillaryLiquidDensity(5.1953L)));
  // the alkanes meet the triple-point densities at the triple point
  TnButane butane;
  EXPECT_LE(Relative(butane.AncillaryLiquidDensity(butane.TTriple), butane.RhoTripleLiquid * butane.Mw), 1e-15L);
  EXPECT_LE(Relative(butane.AncillaryVaporDensity(butane.TTriple), butane.RhoTripleVapor * butane.Mw), 1e-3L);
  EXPECT_EQ(butane.AncillaryLiquidDensity(butane.Tc + 1), 1 / butane.vc);
  // refined: on the equation's own pressure at the ancillary saturation pressure
  TPropane propane;
  for (Extended Tk : {200.0L, 300.0L, 360.0L}) {
    const Extended rho = propane.SatLiquidDensity(Tk);
    EXPECT_LE(Relative(propane.PressureAt(propane.Tc / Tk, rho * propane.vc), propane.SatPressure(Tk, 0)), 1e-7L);
  }
}

// ---- Aliases and the classes ----

TEST_F(AlkaneFluidsTest, AliasesCreateTheMainRowsClass) {
  for (auto [alias, name] : {std::pair{"R290", "PROPANE"}, std::pair{"R600", "N-BUTANE"}}) {
    SCOPED_TRACE(alias);
    const std::unique_ptr<TPropertyObject> a = CreateSubstanceObject(FindSubstanceRow(alias));
    const std::unique_ptr<TPropertyObject> b = CreateSubstanceObject(FindSubstanceRow(name));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->ClassName(), b->ClassName());
    EXPECT_EQ(static_cast<THelmholtzFluid*>(a.get())->FluidRow, static_cast<THelmholtzFluid*>(b.get())->FluidRow);
    for (auto [k1, v1, k2, v2] : {std::tuple{T, 300.0L, P, 500.0L}, std::tuple{T, 280.0L, X, 0.4L}}) {
      for (Operation op : {&TPropertyObject::Enthalpy, &TPropertyObject::Entropy, &TPropertyObject::Viscosity}) {
        if (k2 == X && op == &TPropertyObject::Viscosity) continue;  // two-phase: no transport
        ClearHelmholtzState();
        const Extended va = Call(*a, op, k1, v1, k2, v2);
        ClearHelmholtzState();
        const Extended vb = Call(*b, op, k1, v1, k2, v2);
        EXPECT_EQ(va, vb);
      }
    }
  }
  EXPECT_EQ(ErrorNumber, 0);
  const std::unique_ptr<TPropertyObject> helium = CreateSubstanceObject(FindSubstanceRow("HELIUM"));
  ASSERT_NE(helium, nullptr);
  EXPECT_STREQ(helium->ClassName(), "THelium");
}

// The ideal parts' integration constants put the saturated liquid at 273.15 K at h = 200 kJ/kg and
// s = 1 kJ/(kg K) with the equation's own zero (DFT, offsets 0); n-butane's after the corrected tau^2 term.
TEST_F(AlkaneFluidsTest, IdealPartConstantsGiveTheIirStateAt273K) {
  TPropane propane;  // the printed constants: within 5e-4 kJ/kg and 5e-6 kJ/(kg K)
  TnButane butane;   // recomputed for the corrected tau^2 term
  const struct {
    THelmholtzFluid* fluid;
    double h, s;
  } cases[] = {{&propane, 1e-3, 1e-5}, {&butane, 1e-6, 1e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fluid->ClassName());
    const Extended h = Call(*c.fluid, &TPropertyObject::Enthalpy, T, 273.15L, X, 0);
    const Extended s = Call(*c.fluid, &TPropertyObject::Entropy, T, 273.15L, X, 0);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_NEAR(static_cast<double>(h), 200, c.h) << std::setprecision(15) << static_cast<double>(h);
    EXPECT_NEAR(static_cast<double>(s), 1, c.s) << std::setprecision(15) << static_cast<double>(s);
  }
}

// ---- Alkane transport ----

TEST_F(AlkaneFluidsTest, DiluteGasPiecesOfMethane) {
  TMethane methane;
  EXPECT_NEAR(static_cast<double>(methane.DiluteGasViscosity(300)), 11.24, 0.01);
  EXPECT_NEAR(static_cast<double>(methane.IdealCp(300)), 35.78, 0.01);
  EXPECT_NEAR(static_cast<double>(methane.DiluteGasConductivity(300)), 0.0343, 1e-4);
  // at zero density the dense terms vanish
  EXPECT_LE(Relative(methane.ViscosityAt(300, 0), methane.DiluteGasViscosity(300) * 1e-6L), 1e-15L);
  EXPECT_LE(Relative(methane.ConductivityAt(300, 0), methane.DiluteGasConductivity(300)), 1e-15L);
  // the collision integral
  EXPECT_NEAR(static_cast<double>(methane.CollisionIntegral(2 * methane.LJEpsK)), 1.17, 0.01);
  EXPECT_NEAR(static_cast<double>(methane.CollisionIntegral(10 * methane.LJEpsK)), 0.83, 0.01);
  // propane has no initial-density term: its viscosity is the dilute-gas value plus the dense term only
  TPropane propane;
  const Extended rho = 2;
  const Extended rhoC = 1 / (propane.vc * propane.Mw);
  const Extended* J = propane.DeltaEtaJ.data();
  const Extended Tk = 400;
  const Extended dense = std::exp(J[0] + J[1] / Tk + (J[2] + J[3] / std::pow(Tk, 1.5L)) * std::pow(rho, 0.1L) +
                                  (J[4] + J[5] / Tk + J[6] / (Tk * Tk)) * std::sqrt(rho) * (rho - rhoC) / rhoC) -
                         std::exp(J[0] + J[1] / Tk);
  EXPECT_LE(Relative(propane.ViscosityAt(Tk, rho), (propane.DiluteGasViscosity(Tk) + dense) * 1e-6L), 1e-14L);
}

TEST_F(AlkaneFluidsTest, TransportOfStatesAndMessages) {
  TPropane propane;
  // two-phase states are refused naming the property
  for (auto [op, name, help] : {std::tuple{&TPropertyObject::Viscosity, "Viscosity", 144},
                                std::tuple{&TPropertyObject::Conductivity, "Conductivity", 130}}) {
    ErrorNumber = 0;
    EXPECT_EQ(Call(propane, op, T, 300, X, 0.5L), NotAvailable);
    EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
    EXPECT_EQ(MessageParams[1], name);
    EXPECT_EQ(MessageHelpContext, help);
  }
  // saturated states are computed at their density
  ErrorNumber = 0;
  const Extended liquid = Call(propane, &TPropertyObject::Viscosity, T, 300, X, 0);
  const Extended vapour = Call(propane, &TPropertyObject::Viscosity, T, 300, X, 1);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_GT(liquid, 5 * vapour);
  // a check-only call answers -999 without a message
  propane.CheckOnly = 1;
  EXPECT_EQ(Call(propane, &TPropertyObject::Conductivity, T, 300, P, 100), NotAvailable);
  EXPECT_EQ(ErrorNumber, 0);
  propane.CheckOnly = 0;
  // a state the solver refuses keeps its message
  EXPECT_EQ(Call(propane, &TPropertyObject::Viscosity, T, 700, P, 100), NotAvailable);
  EXPECT_GT(ErrorNumber, 0);
  // the molar basis gives the same value (the density is already molar)
  ErrorNumber = 0;
  const Extended mass = Call(propane, &TPropertyObject::Conductivity, T, 350, P, 2000);
  UnitSettings.MolarUnits = 1;
  const Extended molar = Call(propane, &TPropertyObject::Conductivity, T, 350, P, 2000);
  UnitSettings.MolarUnits = 0;
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_LE(Relative(molar, mass), 1e-12L);
}

// ---- Helium on the dense-fluid family ----

TEST_F(AlkaneFluidsTest, HeliumTransport) {
  THelium helium;
  // the liquid conductivity table
  struct TLiquidCase {
    Extended T, lambda;
  };
  for (const TLiquidCase& c : {TLiquidCase{5.1L, 0.0263L}, TLiquidCase{2.25L, (0.0148L + 0.0155L) / 2},
                               TLiquidCase{2.2L, 0.0148L}, TLiquidCase{4.95L, (0.0210L + 0.0222L) / 2}}) {
    SCOPED_TRACE(static_cast<double>(c.T));
    ErrorNumber = 0;
    const Extended p = (helium.SatPressure(c.T, 0) + helium.Pc) / 2;  // a compressed liquid below Pc
    const Extended lambda = Call(helium, &TPropertyObject::Conductivity, T, c.T, P, p);
    ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    EXPECT_EQ(HelmholtzState[X], QualityLiquid);
    EXPECT_NEAR(static_cast<double>(lambda), static_cast<double>(c.lambda), 1e-12);
  }
  // the dense-fluid terms by reduced density
  ErrorNumber = 0;
  const Extended eta0 = helium.DiluteGasViscosity(20);
  EXPECT_LE(Relative(helium.DenseViscosity(eta0, 2.6L), eta0), 1e-15L);
  EXPECT_EQ(ErrorNumber, 0);
  helium.DenseViscosity(eta0, 2.6000001L);
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeAllowable);
  ErrorNumber = 0;
  Extended lambda = 0;
  EXPECT_TRUE(helium.DenseConductivity(0.03L, 2.8L, lambda));
  EXPECT_FALSE(helium.DenseConductivity(0.03L, 2.8000001L, lambda));
  EXPECT_EQ(ErrorNumber, msg::PressureOutRangeConductivity);
  ErrorNumber = 0;
  // continuity at the branch points
  for (Extended r : {0.1L, 0.9L, 2.2L}) {
    SCOPED_TRACE(static_cast<double>(r));
    EXPECT_LE(Relative(helium.DenseViscosity(eta0, r * (1 + 1e-12L)), helium.DenseViscosity(eta0, r)), 5e-3L);
  }
  const Extended lambda0 = helium.DiluteGasConductivity(20);
  for (Extended r : {0.5L, 2.0L}) {
    SCOPED_TRACE(static_cast<double>(r));
    Extended below = 0, above = 0;
    helium.DenseConductivity(lambda0, r, below);
    helium.DenseConductivity(lambda0, r * (1 + 1e-12L), above);
    EXPECT_LE(Relative(above, below), 5e-3L);
  }
  EXPECT_EQ(ErrorNumber, 0);
}

}  // namespace
}  // namespace qor
