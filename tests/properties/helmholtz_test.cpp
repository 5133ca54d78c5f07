// The Helmholtz-fluid base: what a fluid gets when it supplies only its Helmholtz energy and ancillary
// equations. The test fluid carries water's pieces without water's own derivatives, saturation
// temperature, specific heat or surface tension, so the base's differences, secants and correlations
// answer, and water's analytic values check them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/water_iapws95.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;
constexpr int kRow = 120;  // a substance row of its own

using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

class TBaseWater : public THelmholtzFluid {
 public:
  explicit TBaseWater(bool referenceState = true) {
    FluidRow = kRow;
    GasConstant = 8.3144L;
    Tc = 647.096L;
    Pc = 22064;
    vc = 1 / 322.0L;
    Mw = 18.015268L;
    TMin = 200;
    TMax = 2000;
    PMax = 1000000;
    // the surface-tension equation of water as a correlation of the base
    SigmaTLow = 248.15L;
    SigmaTHigh = 647.096L;
    SigmaA = {0.2358L, -0.2358L * 0.625L, 0};
    SigmaN = {1.256L, 2.256L, 1};
    if (referenceState) ReferenceState();
  }
  Extended Phi0(Extended tau, Extended delta) override {
    TWaterIdealParts parts;
    WaterIdealPart(delta, tau, WaterPhi, parts);
    return parts.phi;
  }
  Extended PhiR(Extended tau, Extended delta) override {
    TWaterResidualParts parts;
    WaterResidualPart(delta, tau, WaterPhi, parts);
    return parts.phi;
  }
  Extended SatPressure(Extended T, Extended x) override { return WaterSatPressure(T) * (1 + BubbleExcess * (1 - x)); }
  Extended SatLiquidDensity(Extended T) override { return WaterSatLiquidDensity(T); }
  Extended SatVaporDensity(Extended T) override { return WaterSatVaporDensity(T); }

  // > 0: bubble pressures lie this fraction above the dew pressures (a pseudo-pure test mixture)
  Extended BubbleExcess = 0;
};

TUnitSettings InternalUnits() {
  TUnitSettings units;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  return units;
}

// One property call with two inputs.
Extended CallWith(THelmholtzFluid& object, Operation op, int kind1, Extended value1, int kind2, Extended value2) {
  object.InputCount = 2;
  object.InputKinds = {kind1, kind2, 0};
  return (object.*op)(TPropertyInputs{value1, value2, 0});
}

class HelmholtzBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    SubstanceTable[kRow] = TSubstanceInfo{};
    SubstanceTable[kRow].Name = "BaseWater";
    SubstanceTable[56] = TSubstanceInfo{};
    ClearHelmholtzState();
    ErrorNumber = 0;
    fluid = std::make_unique<TBaseWater>();
    water = std::make_unique<TSteam_IAPWS>();
  }
  void TearDown() override {
    UnitSettings = InternalUnits();
    SubstanceTable[kRow] = TSubstanceInfo{};
    ClearHelmholtzState();
    ErrorNumber = 0;
  }

  Extended Call(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    return CallWith(*fluid, op, kind1, value1, kind2, value2);
  }
  Extended Call(THelmholtzFluid& object, Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    return CallWith(object, op, kind1, value1, kind2, value2);
  }

  std::unique_ptr<TBaseWater> fluid;
  std::unique_ptr<TSteam_IAPWS> water;
};

Extended Relative(Extended a, Extended b) { return std::fabs(a / b - 1); }

TEST_F(HelmholtzBaseTest, CentralDifferencesApproximateTheAnalyticDerivatives) {
  const struct {
    Extended tau, delta;
  } points[] = {{647.096L / 500, 838.025L / 322}, {647.096L / 900, 0.241L / 322}, {1.0L, 1.0L}, {0.5L, 2.0L}};
  for (const auto& pt : points) {
    SCOPED_TRACE(static_cast<double>(pt.tau));
    const Extended numericD = fluid->dPhiRdDelta(pt.tau, pt.delta), analyticD = water->dPhiRdDelta(pt.tau, pt.delta);
    const Extended numericT = fluid->dPhiRdTau(pt.tau, pt.delta), analyticT = water->dPhiRdTau(pt.tau, pt.delta);
    const Extended numeric0 = fluid->dPhi0dTau(pt.tau, pt.delta), analytic0 = water->dPhi0dTau(pt.tau, pt.delta);
    // the error of a central difference with relative steps 0.001 (0.0001 for Phi0)
    EXPECT_LT(Relative(numericD, analyticD), 1e-4L);
    EXPECT_LT(Relative(numericT, analyticT), 1e-4L);
    EXPECT_LT(Relative(numeric0, analytic0), 1e-8L);
    EXPECT_NE(numericD, analyticD);
  }
}

TEST_F(HelmholtzBaseTest, StatesWithNumericDerivativesMatchTheAnalyticOnes) {
  for (const auto& [t, p] : {std::pair<Extended, Extended>{300, 1000}, {500, 100}, {700, 30000}}) {
    SCOPED_TRACE(static_cast<double>(t));
    const Extended hBase = Call(&TPropertyObject::Enthalpy, T, t, P, p);
    const Extended vBase = HelmholtzState[V];
    const Extended hWater = Call(*water, &TPropertyObject::Enthalpy, T, t, P, p);
    const Extended vWater = HelmholtzState[V];
    EXPECT_LT(Relative(vBase, vWater), 1e-5L);
    EXPECT_NEAR(static_cast<double>(hBase), static_cast<double>(hWater), 0.05);
    EXPECT_EQ(ErrorNumber, 0);
  }
}

TEST_F(HelmholtzBaseTest, SecantSaturationTemperature) {
  for (Extended Tk : {280.0L, 373.15L, 500.0L, 640.0L}) {
    SCOPED_TRACE(static_cast<double>(Tk));
    const Extended p = fluid->SatPressure(Tk, 0);
    EXPECT_NEAR(static_cast<double>(fluid->SatTemperature(p, 0)), static_cast<double>(Tk), 1e-3);
    EXPECT_EQ(ErrorNumber, 0);
  }
  // a trial above Tc is never passed to SatPressure: pressures up to Pc still converge below Tc
  EXPECT_LE(fluid->SatTemperature(22064, 0), 647.096L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(HelmholtzBaseTest, RefinedSaturationDensityMeetsTheSaturationPressure) {
  for (Extended Tk : {300.0L, 450.0L, 600.0L}) {
    SCOPED_TRACE(static_cast<double>(Tk));
    const Extended ps = fluid->SatPressure(Tk, 0);
    for (Extended start : {fluid->SatLiquidDensity(Tk), fluid->SatVaporDensity(Tk)}) {
      const Extended rho = fluid->RefineSaturationDensity(Tk, start, 0);
      EXPECT_LT(std::fabs(fluid->PressureAt(647.096L / Tk, rho / 322) - ps), 0.001L);
      EXPECT_LT(Relative(rho, start), 1e-2L);  // near the ancillary density
    }
  }
  // a start from which the secant cannot reach the pressure gives the start back
  const Extended nowhere = fluid->RefineSaturationDensity(300, 2000, 0);
  EXPECT_TRUE(nowhere == 2000 ||
              std::fabs(fluid->PressureAt(647.096L / 300, nowhere / 322) - fluid->SatPressure(300, 0)) < 0.001L);
}

TEST_F(HelmholtzBaseTest, SpecificHeatsByDifferences) {
  // cp from enthalpy differences and cv from internal-energy differences against the analytic values
  for (const auto& [t, p] : {std::pair<Extended, Extended>{300, 1000}, {500, 100}, {900, 20000}}) {
    SCOPED_TRACE(static_cast<double>(t));
    const Extended cp = Call(&TPropertyObject::SpecHeat, T, t, P, p);
    const Extended cv = Call(&TPropertyObject::Cv, T, t, P, p);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_LT(Relative(cp, Call(*water, &TPropertyObject::SpecHeat, T, t, P, p)), 2e-4L);
    EXPECT_LT(Relative(cv, Call(*water, &TPropertyObject::Cv, T, t, P, p)), 2e-4L);
  }
  // saturated liquid: the compressed liquid at 1.01 times the saturation pressure
  const Extended psat = fluid->SaturationPressure(400, 0);
  EXPECT_EQ(Call(&TPropertyObject::SpecHeat, T, 400, X, 0), Call(&TPropertyObject::SpecHeat, T, 400, P, 1.01L * psat));
  // two-phase: refused, the value -1
  EXPECT_EQ(Call(&TPropertyObject::SpecHeat, T, 400, X, 0.5L), -1);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  EXPECT_EQ(MessageHelpContext, 139);
  ErrorNumber = 0;
  EXPECT_EQ(Call(&TPropertyObject::Cv, T, 400, X, 0.5L), -1);
  EXPECT_EQ(MessageTextOf(msg::NotDeterminedTwoPhase), "Cv can not be determined for a two-phase state with a quality of 0.5.");
}

TEST_F(HelmholtzBaseTest, DerivedPropertiesKeepTheCallersState) {
  const Extended h = Call(&TPropertyObject::Enthalpy, T, 450, P, 500);
  const auto before = HelmholtzState;
  fluid->InputKinds = {T, P, 0};
  Call(&TPropertyObject::SpecHeat, T, 450, P, 500);
  Call(&TPropertyObject::VolExpCoef, T, 450, P, 500);
  Call(&TPropertyObject::SoundSpeed, T, 450, P, 500);
  EXPECT_EQ(HelmholtzState, before);
  EXPECT_EQ(fluid->InputCount, 2);
  EXPECT_EQ(fluid->InputKinds[0], T);
  EXPECT_EQ(fluid->InputKinds[1], P);
  EXPECT_EQ(HelmholtzState[H], h);
}

TEST_F(HelmholtzBaseTest, VolumeExpansivity) {
  // beta = (1/T) (1 + delta phir_d - delta tau phir_dt) / (1 + 2 delta phir_d + delta^2 phir_dd)
  for (const auto& [t, p] : {std::pair<Extended, Extended>{300, 100}, {500, 100}, {600, 20000}}) {
    SCOPED_TRACE(static_cast<double>(t));
    const Extended beta = Call(&TPropertyObject::VolExpCoef, T, t, P, p);
    const Extended delta = 1 / HelmholtzState[V] / 322, tau = 647.096L / t;
    TWaterResidualParts r;
    WaterResidualPart(delta, tau, WaterPhiAll, r);
    const Extended exact =
        (1 + delta * r.delta - delta * tau * r.deltatau) / (1 + 2 * delta * r.delta + delta * delta * r.deltadelta) / t;
    EXPECT_LT(Relative(beta, exact), 2e-3L);
  }
  EXPECT_EQ(Call(&TPropertyObject::VolExpCoef, T, 400, X, 0.5L), -1);
  EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
  EXPECT_EQ(MessageHelpContext, 347);
}

TEST_F(HelmholtzBaseTest, SurfaceTensionCorrelation) {
  fluid->InputCount = 1;
  fluid->InputKinds = {T, 0, 0};
  // 0.2358 t^1.256 (1 - 0.625 t), t = 1 - T/Tc
  EXPECT_NEAR(static_cast<double>(fluid->SurfaceTension({373.15L, 0, 0})), 0.05891186858766407, 1e-15);
  EXPECT_EQ(fluid->SurfaceTension({200, 0, 0}), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(MessageTextOf(msg::TemperatureOutRangeAllowable),
            "Temperature is out of range.  The allowable range is 248.1 K < T < 647.1 K. The "
            "temperature provided to this function is 200 K.");
  ErrorNumber = 0;
  fluid->InputCount = 2;
  EXPECT_EQ(fluid->SurfaceTension({300, 100, 0}), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOnlyArgumentAside);
  ErrorNumber = 0;
  fluid->SigmaTLow = -1;
  EXPECT_EQ(fluid->SurfaceTension({300, 0, 0}), -999);
  EXPECT_EQ(MessageTextOf(ErrorNumber), "Surface tension data are not available for this substance.");
}

TEST_F(HelmholtzBaseTest, AcentricFactorIsNeverNegative) {
  EXPECT_NEAR(static_cast<double>(fluid->AcentricFactor()), 0.3443, 1e-3);
  fluid->BubbleExcess = 20;  // reduced pressure above 0.1 at 0.7 Tc
  fluid->EquationSaturationEnabled = false;  // from the fluid's saturation pressure
  EXPECT_EQ(fluid->AcentricFactor(), 0);
}

// A pseudo-pure fluid's two-phase state is the one its temperature and quality give, the pressure moving
// with the quality from the bubble to the dew pressure, whichever pair names it (once (T, v) gave the dew
// pressure, and (P, h) a temperature mixed linearly between the bubble and the dew temperature).
TEST_F(HelmholtzBaseTest, PseudoPureTwoPhaseStatesAreTheStatesOfTheirQuality) {
  fluid->PseudoPure = true;
  fluid->BubbleExcess = 0.05L;
  EXPECT_GT(fluid->BubblePressure(400), fluid->DewPressure(400));
  const Extended x = 0.3L;
  const Extended p = Call(&TPropertyObject::Pressure, T, 400, X, x);
  const Extended v = Call(&TPropertyObject::Volume, T, 400, X, x);
  const Extended h = Call(&TPropertyObject::Enthalpy, T, 400, X, x);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(p / fluid->SatPressure(400, x), 1, 1e-15L);
  // (T, v): the pressure of the quality
  EXPECT_NEAR(Call(&TPropertyObject::Pressure, T, 400, V, v) / p, 1, 1e-12L);
  EXPECT_NEAR(Call(&TPropertyObject::Quality, T, 400, V, v), x, 1e-12L);
  // (P, h): the temperature of the state, between the bubble and the dew temperatures of P
  const Extended tb = fluid->SatTemperature(p, 0), td = fluid->SatTemperature(p, 1);
  EXPECT_LT(tb, td);
  const Extended t = Call(&TPropertyObject::Temperature, P, p, H, h);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(t / 400, 1, 1e-12L);
  EXPECT_NEAR(Call(&TPropertyObject::Quality, P, p, H, h), x, 1e-10L);
}

TEST_F(HelmholtzBaseTest, CheckModeAnswers) {
  fluid->CheckOnly = 1;
  EXPECT_EQ(Call(&TPropertyObject::SpecHeat, T, 400, P, 100), 1);
  EXPECT_EQ(Call(&TPropertyObject::Prandtl, T, 400, P, 100), -999);
  EXPECT_EQ(Call(&TPropertyObject::Fugacity, T, 400, P, 100), 1);
  EXPECT_EQ(Call(&TPropertyObject::SoundSpeed, T, 400, P, 100), 1);
  EXPECT_EQ(fluid->CvAtState({400, 100, 0}), -999);
  EXPECT_EQ(ErrorNumber, 0);
  // the solves that run in check mode report their messages
  EXPECT_EQ(Call(&TPropertyObject::Fugacity, T, 100, P, 100), -999);
  EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
  EXPECT_EQ(fluid->CheckOnly, 1);
  fluid->CheckOnly = 0;
}

TEST_F(HelmholtzBaseTest, ReferenceStates) {
  // DFT for a fluid named R134a: saturated liquid at 233.15 K is the zero
  SubstanceTable[kRow].Name = "R134a";
  fluid = std::make_unique<TBaseWater>();
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, T, 233.15L, X, 0)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Entropy, T, 233.15L, X, 0)), 0, 1e-12);
  // ASH: the same state; the next call after the change solves again and shows the new zero
  SubstanceTable[kRow].Name = "BaseWater";
  SubstanceTable[kRow].ReferenceState = 0;
  fluid = std::make_unique<TBaseWater>();
  const Extended own = Call(&TPropertyObject::Enthalpy, T, 233.15L, X, 0);
  EXPECT_NE(own, 0);
  SubstanceTable[kRow].ReferenceState = 2;
  fluid = std::make_unique<TBaseWater>();
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, T, 233.15L, X, 0)), 0, 1e-9);
  // conditions that fail: ASH with Tc exactly 233.15 K, NBP with Pc at 101.3 kPa
  ErrorNumber = 0;
  auto bare = std::make_unique<TBaseWater>(false);
  bare->Tc = 233.15L;
  bare->ReferenceState();
  EXPECT_EQ(ErrorNumber, msg::ReferenceOptionNotValid);
  EXPECT_EQ(MessageTextOf(msg::ReferenceOptionNotValid), "The ASH reference option is not valid for BaseWater.");
  EXPECT_EQ(SubstanceTable[kRow].EnthalpyOffset, 0);
  ErrorNumber = 0;
  SubstanceTable[kRow].ReferenceState = 1;
  bare->Pc = 101.3L;
  bare->ReferenceState();
  EXPECT_EQ(ErrorNumber, msg::ReferenceOptionNotValid);
  EXPECT_EQ(MessageParams[2], "NBP");
}

TEST_F(HelmholtzBaseTest, VolumeOfZeroIsNotAvailable) {
  // a state whose volume is exactly 0, planted in the cache that the next call reuses
  EXPECT_GT(Call(&TPropertyObject::Volume, T, 400, X, 0.25L), 0);
  HelmholtzState[V] = 0;
  EXPECT_EQ(Call(&TPropertyObject::Volume, T, 400, X, 0.25L), -999);
}

// ---- A second fluid: n-hexane on the 13-term Benedict-Webb-Rubin-Starling form ----
// Everything but the Helmholtz energy and the ancillary equations is the base's: numeric derivatives,
// the secant saturation temperature, refined saturated densities.

constexpr int kHexaneRow = 121;

class TTestHexane : public THelmholtzFluid {
 public:
  TTestHexane() {
    FluidRow = kHexaneRow;
    GasConstant = 8.315952424L;
    Mw = 86.172L;
    Tc = 507.85L;
    Pc = 3058;
    vc = 1 / (2.715922819L * Mw);
    TMin = 222.04L;
    TMax = 644;
    PMax = 55000;
    SigmaTLow = 177.83L;
    SigmaTHigh = Tc;
    SigmaA = {0.0522937L, 0.0061685L, -0.0035869L};
    SigmaN = {1.25L, 2.25L, 3.25L};
    ReferenceState();
  }

  Extended PhiR(Extended tau, Extended delta) override {
    static constexpr Extended n[14] = {0,
                                       2.61128818398L,
                                       0.45139678077L,
                                       -0.783362300734L,
                                       -1.08785843809L,
                                       0.124906986929L,
                                       -0.0155020819852L,
                                       0.42399441457L,
                                       -0.636532521368L,
                                       -0.0524764104726L,
                                       0.0120405133154L,
                                       0.000992632580157L,
                                       -2.61128818398L,
                                       -0.558196781075L};
    static constexpr int t[14] = {0, 3, 0, 1, 3, 4, 5, 0, 1, 2, 1, 2, 3, 3};
    static constexpr int d[14] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 5, 5, 0, 2};
    Extended sum = 0, damped = 0;
    for (int i = 1; i <= 11; ++i) sum += n[i] * std::pow(tau, t[i]) * std::pow(delta, d[i]);
    for (int i = 12; i <= 13; ++i) damped += n[i] * std::pow(tau, t[i]) * std::pow(delta, d[i]);
    return sum + std::exp(-0.42752599L * delta * delta) * damped;
  }

  Extended Phi0(Extended tau, Extended delta) override {
    static constexpr Extended c[5] = {14.98189L, -0.06297024L, 0.0003703404L, -5.289704e-7L, 2.589765e-10L};
    const Extended T0 = 298.15L, P0 = 101.325L, h0 = 31286.953L, s0 = 91.449L, R = GasConstant;
    const Extended T = Tc / tau;
    const Extended delta0 = P0 * Mw * vc / (R * T0);
    Extended H = 0, S = c[0] * std::log(T / T0);
    for (int k = 0; k < 5; ++k) {
      H += c[k] * (std::pow(T, k + 1) - std::pow(T0, k + 1)) / (k + 1);
      if (k > 0) S += c[k] * (std::pow(T, k) - std::pow(T0, k)) / k;
    }
    return std::log(delta * T / (delta0 * T0)) + h0 / (R * T) - s0 / R - 1 + H / T - S;
  }

  Extended SatPressure(Extended T, Extended) override {
    static constexpr Extended a[6] = {-8.35955469293L, 6.72656762496L,  -13.704280473L,
                                      12.0770395265L,  -9.07486800833L, -107.553828218L};
    static constexpr int k[6] = {2, 3, 4, 5, 8, 26};
    Extended x = T / Tc;
    if (x > 1) x = 0.999999L;
    const Extended root = std::sqrt(1 - x);
    Extended sum = 0;
    for (int i = 0; i < 6; ++i) sum += a[i] * std::pow(root, k[i]);
    return Pc * std::exp(sum / x);
  }

  Extended SatLiquidDensity(Extended T) override {
    static constexpr Extended a[8] = {-30.2895095474L, 779.703699707L,  38025.6075533L, -109334.307236L,
                                      186768.492474L,  -168614.660253L, 68868.9784873L, 5963.22203062L};
    static constexpr int k[8] = {1, 2, 4, 5, 6, 7, 8, 22};
    const Extended x = T / Tc, b = RealPower(1 - x, 1.0L / 3);
    Extended sum = 1 + 7552.99598227L * std::log(x);
    for (int i = 0; i < 8; ++i) sum += a[i] * std::pow(b, k[i]);
    return RefineSaturationDensity(T, sum / vc, 0);
  }

  Extended SatVaporDensity(Extended T) override {
    static constexpr Extended a[4] = {-13.9741253403L, -32.5619125064L, -39.5259820129L, -114.576263027L};
    static constexpr int k[4] = {2, 5, 13, 24};
    const Extended x = T / Tc, b = RealPower(1 - x, 1.0L / 3);
    Extended sum = -19.4685887152L * std::log(x);
    for (int i = 0; i < 4; ++i) sum += a[i] * std::pow(b, k[i]);
    const Extended ancillary = std::exp(sum) / vc;
    const Extended refined = RefineSaturationDensity(T, ancillary, 1);
    return std::fabs(refined - ancillary) < 0.05L * ancillary ? refined : ancillary;
  }
};

class HexaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    SubstanceTable[kHexaneRow] = TSubstanceInfo{};
    SubstanceTable[kHexaneRow].Name = "n-Hexane";
    ClearHelmholtzState();
    ErrorNumber = 0;
    hexane = std::make_unique<TTestHexane>();
  }
  void TearDown() override {
    SubstanceTable[kHexaneRow] = TSubstanceInfo{};
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
  Extended Call(Operation op, int kind1, Extended value1, int kind2, Extended value2) {
    return CallWith(*hexane, op, kind1, value1, kind2, value2);
  }
  std::unique_ptr<TTestHexane> hexane;
};

TEST_F(HexaneTest, EquationAndAncillaries) {
  // the delta^0 terms cancel: no residual Helmholtz energy at zero density
  EXPECT_EQ(hexane->PhiR(1.3L, 0), 0);
  // normal boiling point 341.9 K (the vapour-pressure equation puts it at 342.4 K), saturated liquid at
  // 298.15 K about 655 kg/m3
  EXPECT_NEAR(static_cast<double>(hexane->SatTemperature(101.325L, 0)), 341.9, 1.0);
  EXPECT_NEAR(static_cast<double>(hexane->SatLiquidDensity(298.15L)), 655, 7);
  // the refined densities lie on the equation's saturation pressure
  for (Extended T : {250.0L, 350.0L, 450.0L}) {
    SCOPED_TRACE(static_cast<double>(T));
    const Extended tau = 507.85L / T, ps = hexane->SatPressure(T, 0);
    EXPECT_LT(std::fabs(hexane->PressureAt(tau, hexane->SatLiquidDensity(T) * hexane->vc) - ps), 0.001L);
    EXPECT_LT(std::fabs(hexane->PressureAt(tau, hexane->SatVaporDensity(T) * hexane->vc) - ps), 0.001L);
  }
  EXPECT_NEAR(static_cast<double>(hexane->AcentricFactor()), 0.30, 0.015);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(HexaneTest, IdealGasLimitMatchesTheReferenceValues) {
  // at 298.15 K and a pressure low enough for the ideal gas: h0 and s0 of the ideal part, per kg
  const Extended p = 0.01L;
  const Extended h = Call(&TPropertyObject::Enthalpy, T, 298.15L, P, p);
  const Extended s = Call(&TPropertyObject::Entropy, T, 298.15L, P, p);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(h), static_cast<double>(31286.953L / 86.172L), 0.05);
  const Extended sIdeal = (91.449L - 8.315952424L * std::log(p / 101.325L)) / 86.172L;
  EXPECT_NEAR(static_cast<double>(s), static_cast<double>(sIdeal), 2e-4);
}

TEST_F(HexaneTest, RoundTripsWithNumericDerivatives) {
  struct Start {
    int kind1;
    Extended value1;
    int kind2;
    Extended value2;
  };
  for (const Start& start :
       {Start{T, 300, P, 1000}, Start{T, 400, P, 100}, Start{T, 550, P, 5000}, Start{T, 350, X, 0.3L}}) {
    SCOPED_TRACE(static_cast<double>(start.value1));
    ClearHelmholtzState();
    Call(&TPropertyObject::Enthalpy, start.kind1, start.value1, start.kind2, start.value2);
    ASSERT_EQ(ErrorNumber, 0);
    const auto reference = HelmholtzState;
    const bool twoPhase = reference[X] >= 0 && reference[X] <= 1;
    const std::pair<int, int> pairs[] = {{P, H}, {P, S}, {T, S}, {P, V}, {H, V}, {S, V}, {T, U}};
    for (const auto& [a, b] : pairs) {
      SCOPED_TRACE(std::string(1, "?TPhusvx"[a]) + "-" + "?TPhusvx"[b]);
      ClearHelmholtzState();
      const int want = a == T ? P : T;
      Call(want == T ? &TPropertyObject::Temperature : &TPropertyObject::Pressure, a, reference[a], b, reference[b]);
      ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
      EXPECT_NEAR(static_cast<double>(HelmholtzState[T]), static_cast<double>(reference[T]), 1e-3);
      EXPECT_LT(Relative(HelmholtzState[P], reference[P]), 1e-4L);
      if (twoPhase) {
        EXPECT_NEAR(static_cast<double>(HelmholtzState[X]), 0.3, 1e-4);
      }
    }
  }
}

TEST_F(HexaneTest, ReferenceStatesOfASecondFluid) {
  SubstanceTable[kHexaneRow].ReferenceState = 1;  // NBP
  hexane = std::make_unique<TTestHexane>();
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, P, 101.3L, X, 0)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Entropy, P, 101.3L, X, 0)), 0, 1e-12);
  SubstanceTable[kHexaneRow].ReferenceState = 3;  // IIR
  hexane = std::make_unique<TTestHexane>();
  EXPECT_NEAR(static_cast<double>(Call(&TPropertyObject::Enthalpy, T, 273.15L, X, 0)), 200, 1e-9);
}
}  // namespace
}  // namespace qor
