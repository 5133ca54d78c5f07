// Viscosity and conductivity of the Martin-Hou fluids whose sets carry fitted transport correlations (R22,
// R134a, ammonia, propane), held against this program's multiparameter fluids of the same substances, and
// the sets without such data.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "martinhou_test_support.h"
#include "properties/substance_factory.h"

namespace qor::mhtest {
namespace {

class MartinHouTransportTest : public MartinHouFixture {};

struct TState {
  Extended T;
  int Kind2;  // P (kPa) for the gas states, X = 0 for the saturated liquid
  Extended Value2;
};

struct TFluidCase {
  const char* Name;
  std::int32_t MartinHouRow, ReferenceRow;
  std::array<TState, 10> States;  // five gas states, then five liquid states, across the correlations' ranges
  // The liquid viscosity of R22 is a cubic in T over 170 K to 360 K; it cannot follow the reference closer
  // than about 11 % (the fit's equal-ripple optimum).
  Extended LiquidViscosityTolerance;
};

const TFluidCase Cases[] = {
    {"R22", 21, 57,
     {{{250, P, 100}, {300, P, 100}, {350, P, 100}, {400, P, 100}, {440, P, 100},
       {180, X, 0}, {220, X, 0}, {260, X, 0}, {300, X, 0}, {340, X, 0}}},
     0.11L},
    {"R134a", 19, 47,
     {{{230, P, 30}, {280, P, 100}, {330, P, 100}, {400, P, 100}, {450, P, 100},
       {230, X, 0}, {260, X, 0}, {300, X, 0}, {340, X, 0}, {365, X, 0}}},
     0.02L},
    {"Ammonia", 3, 50,
     {{{230, P, 30}, {300, P, 100}, {400, P, 100}, {550, P, 100}, {690, P, 100},
       {244, X, 0}, {280, X, 0}, {320, X, 0}, {360, X, 0}, {390, X, 0}}},
     0.02L},
    {"Propane", 32, 52,
     {{{240, P, 100}, {300, P, 100}, {380, P, 100}, {450, P, 100}, {530, P, 100},
       {210, X, 0}, {250, X, 0}, {290, X, 0}, {330, X, 0}, {360, X, 0}}},
     0.02L},
};

TEST_F(MartinHouTransportTest, FollowsTheMultiparameterFluidsTransportInGasAndLiquid) {
  UnitSettings = KelvinKPa();
  for (const TFluidCase& fluid : Cases) {
    auto martinHou = CreateSubstanceObject(fluid.MartinHouRow);
    auto reference = CreateSubstanceObject(fluid.ReferenceRow);
    ASSERT_NE(martinHou, nullptr);
    ASSERT_NE(reference, nullptr);
    for (const TState& state : fluid.States) {
      for (const bool conductivity : {false, true}) {
        const Operation op = conductivity ? &TPropertyObject::Conductivity : &TPropertyObject::Viscosity;
        const std::string where = std::string(fluid.Name) + (conductivity ? " conductivity" : " viscosity") +
                                  " at T = " + std::to_string(static_cast<double>(state.T)) +
                                  (state.Kind2 == X ? " K, saturated liquid" : " K, P = " +
                                   std::to_string(static_cast<double>(state.Value2)) + " kPa");
        ErrorNumber = 0;
        const Extended expected = Call(*reference, op, T, state.T, state.Kind2, state.Value2);
        ASSERT_EQ(ErrorNumber, 0) << where;
        const Extended value = Call(*martinHou, op, T, state.T, state.Kind2, state.Value2);
        ASSERT_EQ(ErrorNumber, 0) << where << ": " << MessageTextOf(ErrorNumber);
        const Extended tolerance =
            state.Kind2 == X && !conductivity ? fluid.LiquidViscosityTolerance : 0.02L;
        EXPECT_NEAR(value / expected, 1, tolerance) << where;
      }
    }
  }
}

TEST_F(MartinHouTransportTest, TheFittedRangesAreEnforced) {
  UnitSettings = KelvinKPa();
  struct TRangeCase {
    std::int32_t Row;
    bool Conductivity;
    Extended T, P;
    const char* Range;
  };
  // Gas ranges end where the multiparameter fluid's transport ends; the liquid ranges are the sets' own.
  const TRangeCase cases[] = {{21, true, 600, 100, "230 < T [K] < 549"},
                              {21, false, 450, 100, "250 < T [K] < 440"},
                              {19, false, 470, 100, "230 < T [K] < 459"},
                              {3, false, 800, 100, "200 < T [K] < 700"},
                              {3, true, 800, 100, "230 < T [K] < 699"},
                              {32, true, 200, 1000, "210 < T [K] < 370"}};
  for (const TRangeCase& c : cases) {
    auto fluid = CreateSubstanceObject(c.Row);
    ErrorNumber = 0;
    for (auto& p : MessageParams) p.clear();
    Call(*fluid, c.Conductivity ? &TPropertyObject::Conductivity : &TPropertyObject::Viscosity, T, c.T, P, c.P);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << c.Row << " " << static_cast<double>(c.T);
    EXPECT_EQ(MessageParams[1], c.Range) << c.Row << " " << static_cast<double>(c.T);
  }
}

TEST_F(MartinHouTransportTest, SetsWithoutTransportDataSayDataAreNotAvailable) {
  UnitSettings = KelvinKPa();
  // R11, R13, R14, R114, R500, R502, R141b, R508B: no correlations for either property, gas or liquid
  struct TNoDataCase {
    std::int32_t Row;
    Extended T, P;
  };
  const TNoDataCase cases[] = {{15, 400, 100},  {18, 300, 100}, {22, 400, 100},
                               {24, 300, 100},  {38, 400, 100}, {76, 300, 100},
                               {20, 200, 100},  {20, 160, 3000},
                               {23, 350, 100}, {23, 250, 3000}};
  for (const TNoDataCase& c : cases) {
    auto fluid = CreateSubstanceObject(c.Row);
    for (const bool conductivity : {false, true}) {
      ErrorNumber = 0;
      for (auto& p : MessageParams) p.clear();
      EXPECT_EQ(Call(*fluid, conductivity ? &TPropertyObject::Conductivity : &TPropertyObject::Viscosity, T, c.T, P,
                     c.P),
                -999)
          << c.Row;
      EXPECT_EQ(ErrorNumber, msg::DataNotAvailableSubstance) << c.Row;
      EXPECT_EQ(MessageTextOf(msg::DataNotAvailableSubstance),
                std::string(conductivity ? "Conductivity" : "Viscosity") + " data are not available for this substance.")
          << c.Row;
    }
  }
}

}  // namespace
}  // namespace qor::mhtest
