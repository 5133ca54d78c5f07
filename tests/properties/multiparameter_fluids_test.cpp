// Neon, ethylene, methanol, n-pentane, cyclohexane, isopentane, RC318, n-hexane, propylene, hydrogen and
// carbon monoxide: the telling rows of their residual tables, the named values of their ancillary
// equations and ideal parts, methanol's residual group and viscosity, and the transport messages.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/fluid_tables.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, V = 6, X = 7;
using namespace testing_support;
using namespace helmholtz;

class MultiparameterFluidsTest : public testing_support::THelmholtzFixture {};

TEST(MultiparameterFluidTables, TellingRows) {
  struct Row {
    const char* fluid;
    std::span<const TPowerTerm> terms;
    int index;  // 1-based
    Extended n, t, d;
    int l;
  };
  const Row rows[] = {
      {"neon", NeonPowerTerms(), 1, 3.532653449L, 0.5L, 1, 0},
      {"neon", NeonPowerTerms(), 19, 0.04652799333L, 4, 1, 3},
      {"neon", NeonPowerTerms(), 29, 0.006034022431L, 9, 8, 2},
      {"ethylene", EthylenePowerTerms(), 16, 0.06258987063L, 0.5L, 1, 3},
      {"ethylene", EthylenePowerTerms(), 41, 0.002945841426L, 5, 8, 2},
      {"n-pentane", nPentanePowerTerms(), 1, 1.0968643098001L, 0.25L, 1, 0},
      {"n-pentane", nPentanePowerTerms(), 12, 0.016877016216975L, 12, 4, 3},  // t = 12 (the publication's)
      {"cyclohexane", CyclohexanePowerTerms(), 1, 0.8425412659L, 0, 1, 0},
      {"cyclohexane", CyclohexanePowerTerms(), 8, -0.6427428062L, 5, 1, 2},
      {"cyclohexane", CyclohexanePowerTerms(), 26, 0.003985052291L, 0.5L, 8, 2},
      {"methanol A", MethanolPowerTerms(), 1, -2.80062505988L, 0, 1, 0},
      {"methanol A", MethanolPowerTerms(), 17, 1.15080328802e-6L, 7, 7, 0},
      {"methanol B", MethanolPowerTerms(), 18, -12.5099747447L, 1, 1, 2},
      {"methanol B", MethanolPowerTerms(), 36, 0.00249860798459L, 19, 4, 6},
      {"isopentane", IsopentanePowerTerms(), 1, -1.43819012123L, 3, 0, 0},
      {"isopentane", IsopentanePowerTerms(), 4, 0.619304204378L, 0, 1, 0},
      {"isopentane", IsopentanePowerTerms(), 22, -3.35666356499L, 5, 2, 2},
      {"RC318", RC318PowerTerms(), 1, -1.04729119796L, 3, 0, 0},
      {"RC318", RC318PowerTerms(), 4, 1.09415569278L, 0, 1, 0},
      {"RC318", RC318PowerTerms(), 22, -1.3853089397L, 5, 2, 2},
      {"hydrogen", HydrogenPowerTerms(), 1, -8.19267257565L, 3, 0, 0},
      {"hydrogen", HydrogenPowerTerms(), 4, 0.0839918647516L, 0, 1, 0},
      {"hydrogen", HydrogenPowerTerms(), 26, 5.66493981456L, 3, 2, 2},
      {"hydrogen", HydrogenPowerTerms(), 40, -0.000179444975323L, 5, 10, 2},
      {"propylene group 2", PropylenePowerTerms(), 1, 0.18624829L, 1, 1, 0},
      {"propylene group 2", PropylenePowerTerms(), 15, 0.00325228355714L, 3, 7, 0},
      {"propylene group 3", PropylenePowerTerms(), 16, -0.63192268146L, 3, 2, 2},
      {"propylene group 3", PropylenePowerTerms(), 26, -0.00014257673695L, 4, 12, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fluid) + " term " + std::to_string(row.index));
    ASSERT_LE(row.index, static_cast<int>(row.terms.size()));
    const TPowerTerm& term = row.terms[row.index - 1];
    EXPECT_EQ(term.n, row.n);
    EXPECT_EQ(term.t, row.t);
    EXPECT_EQ(term.d, row.d);
    EXPECT_EQ(term.l, row.l);
  }
  // the MBWR forms converted with the gamma of their exponentials; carbon monoxide's telling values differ
  // from the exact conversion by up to 2.6e-9
  const std::span<const TPowerTerm> co = CarbonMonoxidePowerTerms();
  const struct {
    int index;
    Extended n;
  } coRows[] = {{1, -17.2096587419L}, {4, 1.154329895L}, {26, 12.7558323746L}, {40, 0.00102300267121L}};
  for (const auto& row : coRows) EXPECT_LE(Relative(co[row.index - 1].n, row.n), 1e-8L) << row.index;
  EXPECT_EQ(HydrogenPowerTerms()[25].gamma, 0.91464479L);
  EXPECT_EQ(HydrogenPowerTerms()[0].gamma, 1);
  EXPECT_EQ(IsopentanePowerTerms()[21].gamma, 1.002528L);
  EXPECT_EQ(RC318PowerTerms()[21].gamma, 0.99943992L);
  // the Bender and MBWR forms vanish at zero density: the delta^0 terms cancel
  for (const THelmholtzResidual* residual : {&IsopentaneResidual(), &RC318Residual(), &HydrogenResidual(),
                                             &CarbonMonoxideResidual(), &PropyleneResidual()}) {
    TPhiValues values;
    residual->Evaluate(1.4L, 1e-30L, PhiValue, values);
    EXPECT_NEAR(static_cast<double>(values.phi), 0, 1e-16);  // rounding of terms of order 10
  }
}

// Analytic derivatives with gamma-scaled exponentials and methanol's group C, against differences.
TEST_F(MultiparameterFluidsTest, AnalyticDerivativesMatchDifferences) {
  TMethanol methanol;
  const std::function<void(Extended, Extended, unsigned, TPhiValues&)> evaluators[] = {
      [&](Extended tau, Extended delta, unsigned want, TPhiValues& out) {
        methanol.ResidualValues(tau, delta, want, out);
      },
      [](Extended tau, Extended delta, unsigned want, TPhiValues& out) {
        HydrogenResidual().Evaluate(tau, delta, want, out);
      }};
  for (const auto& evaluate : evaluators) {
    for (auto [tau, delta] : {std::pair{1.1L, 0.8L}, std::pair{0.9L, 2.1L}, std::pair{1.6L, 0.05L}}) {
      TPhiValues at, a, b;
      evaluate(tau, delta, PhiAll, at);
      const Extended h = 1e-6L;
      evaluate(tau, delta + h, PhiAll, a);
      evaluate(tau, delta - h, PhiAll, b);
      const double scale = 1 + std::fabs(static_cast<double>(at.phi));
      EXPECT_NEAR(static_cast<double>(at.delta), static_cast<double>((a.phi - b.phi) / (2 * h)), 1e-7 * scale);
      EXPECT_NEAR(static_cast<double>(at.deltadelta), static_cast<double>((a.delta - b.delta) / (2 * h)), 1e-6 * scale);
      EXPECT_NEAR(static_cast<double>(at.deltatau), static_cast<double>((a.tau - b.tau) / (2 * h)), 1e-6 * scale);
      evaluate(tau + h, delta, PhiAll, a);
      evaluate(tau - h, delta, PhiAll, b);
      EXPECT_NEAR(static_cast<double>(at.tau), static_cast<double>((a.phi - b.phi) / (2 * h)), 1e-7 * scale);
      EXPECT_NEAR(static_cast<double>(at.tautau), static_cast<double>((a.tau - b.tau) / (2 * h)), 1e-6 * scale);
    }
  }
}

TEST_F(MultiparameterFluidsTest, NamedAncillaryValues) {
  TNeon neon;
  // the ancillary itself, with (Tc - T)/T as its variable
  EXPECT_NEAR(static_cast<double>(neon.SatLiquidDensity(27.1L)), 1205, 3);
  // ln(1e-6) in place of ln 0
  EXPECT_NEAR(static_cast<double>(neon.Phi0(1.2L, 0) - neon.Phi0(1.2L, 1)), std::log(1e-6), 1e-12);
  TCyclohexane cyclohexane;
  EXPECT_EQ(cyclohexane.SatPressure(600, 0), cyclohexane.SatPressure(0.999999L * cyclohexane.Tc, 0));
  TnHexane hexane;
  EXPECT_EQ(hexane.SatPressure(520, 0), hexane.SatPressure(0.999999L * hexane.Tc, 0));
  THydrogen hydrogen;
  EXPECT_NEAR(static_cast<double>(hydrogen.SatPressure(20.37L, 0)), 100.74, 0.01);
  TRC318 rc318;
  // the vapour ancillary at Tc is rho_c exp(-2.043095), about 0.13 rho_c; the refinement starts from it
  EXPECT_TRUE(std::isfinite(rc318.SatVaporDensity(rc318.Tc)));
  EXPECT_EQ(ErrorNumber, 0);
  // the ancillary saturation pressures meet Pc at Tc
  TEthylene ethylene;
  TPropylene propylene;
  TCarbonMonoxide co;
  TIsopentane isopentane;
  TMethanol methanol;
  for (THelmholtzFluid* f : std::initializer_list<THelmholtzFluid*>{&ethylene, &propylene, &co, &isopentane,
                                                                    &methanol, &rc318}) {
    SCOPED_TRACE(f->ClassName());
    EXPECT_LE(Relative(f->SatPressure(f->Tc, 0), f->Pc), 1e-12L);
  }
}

TEST_F(MultiparameterFluidsTest, MethanolViscosity) {
  TMethanol methanol;
  const Extended expected = 8.203e-6L * std::exp(1251.4L / 298.15L);
  EXPECT_LE(Relative(TMethanol::LiquidViscosityAt(298.15L, 101.3L), expected), 1e-15L);
  EXPECT_NEAR(static_cast<double>(Call(methanol, &TPropertyObject::Viscosity, T, 298.15L, P, 101.3L)), 5.4551e-4,
              1e-8);
  EXPECT_EQ(ErrorNumber, 0);
  // a saturated liquid and a compressed liquid are computed (above Pc a state is coded supercritical)
  EXPECT_GT(Call(methanol, &TPropertyObject::Viscosity, T, 320, X, 0), 0);
  EXPECT_GT(Call(methanol, &TPropertyObject::Viscosity, T, 320, P, 5000), 0);
  EXPECT_EQ(ErrorNumber, 0);
  // two-phase, saturated vapour and superheated vapour: message 142
  for (auto [k2, v2] : {std::pair{X, 0.5L}, std::pair{X, 1.0L}, std::pair{P, 10.0L}}) {
    ErrorNumber = 0;
    EXPECT_EQ(Call(methanol, &TPropertyObject::Viscosity, T, 320, k2, v2), NotAvailable);
    EXPECT_EQ(ErrorNumber, msg::DataNotAvailableConditions);
    EXPECT_EQ(MessageParams[1], "Viscosity");
  }
  // where the pressure correction's base turns negative (cold, at high pressure) there is no value
  ErrorNumber = 0;
  EXPECT_EQ(Call(methanol, &TPropertyObject::Viscosity, T, 180, P, 300000), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::DataNotAvailableConditions);
  // a check-only call
  ErrorNumber = 0;
  methanol.CheckOnly = 1;
  EXPECT_EQ(Call(methanol, &TPropertyObject::Viscosity, T, 298.15L, P, 101.3L), NotAvailable);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MultiparameterFluidsTest, TransportWithoutCorrelations) {
  // isopentane has no conductivity data (liquid side 215, vapour side 142); methanol no vapour conductivity
  TIsopentane isopentane;
  EXPECT_EQ(Call(isopentane, &TPropertyObject::Conductivity, T, 250, P, 1000), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::DataNotAvailableSubstance);
  ErrorNumber = 0;
  EXPECT_EQ(Call(isopentane, &TPropertyObject::Conductivity, T, 400, P, 100), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::DataNotAvailableConditions);
  ErrorNumber = 0;
  TMethanol methanol;
  EXPECT_EQ(Call(methanol, &TPropertyObject::Conductivity, T, 400, P, 50), NotAvailable);
  EXPECT_EQ(ErrorNumber, msg::DataNotAvailableConditions);
  ErrorNumber = 0;
  // n-hexane's dilute-gas viscosity in Pa s (about 6.6 micro Pa s at 300 K)
  TnHexane hexane;
  EXPECT_NEAR(static_cast<double>(hexane.DiluteGasViscosity(300)), 6.57e-6, 0.05e-6);
}

TEST_F(MultiparameterFluidsTest, FactoryCreatesTheClasses) {
  const struct {
    const char* name;
    const char* cls;
  } cases[] = {{"NEON", "TNeon"},           {"ETHYLENE", "TEthylene"},
               {"METHANOL", "TMethanol"},   {"N-PENTANE", "TnPentane"},
               {"CYCLOHEXANE", "TCyclohexane"}, {"ISOPENTANE", "TIsopentane"},
               {"RC318", "TRC318"},         {"N-HEXANE", "TnHexane"},
               {"PROPYLENE", "TPropylene"}, {"HYDROGEN", "THydrogen"},
               {"CARBONMONOXIDE", "TCarbonMonoxide"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t row = FindSubstanceRow(c.name);
    ASSERT_GT(row, 0);
    const std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(row);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->ClassName(), c.cls);
    ErrorNumber = 0;
    const THelmholtzFluid& fluid = *static_cast<THelmholtzFluid*>(object.get());
    EXPECT_GT(Call(*object, &TPropertyObject::Enthalpy, T, (fluid.Tc + fluid.TMax) / 2, P, 100), -1e6L);
    EXPECT_EQ(ErrorNumber, 0);
  }
}

}  // namespace
}  // namespace qor
