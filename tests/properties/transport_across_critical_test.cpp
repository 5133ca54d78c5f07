// Transport properties follow the state: a liquid below Tc keeps its liquid correlation where the pressure
// passes Pc, so viscosity, conductivity and the Prandtl number are continuous there, in every family; and
// the correlations that are one function of temperature and density are continuous where the temperature
// passes Tc above Pc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

using testing_support::Call;
using testing_support::Operation;

constexpr int T_ = 1, P_ = 2;

std::int32_t RowOf(const std::string& name) {
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row)
    if (SubstanceTable[static_cast<std::size_t>(row)].Name == name) return row;
  return 0;
}

class TransportAcrossCriticalTest : public testing_support::THelmholtzFixture {
 protected:
  struct TAnswer {
    std::int32_t error = 0;
    Extended value = 0;
    std::string text;
  };
  static TAnswer Ask(TPropertyObject& fluid, Operation op, Extended T, Extended P) {
    ErrorNumber = 0;
    TAnswer a;
    a.value = Call(fluid, op, T_, T, P_, P);
    a.error = ErrorNumber > 0 ? ErrorNumber : 0;
    if (a.error > 0) a.text = MessageTextOf(a.error);
    ErrorNumber = 0;
    return a;
  }
  // A range named in a message ("a < T [K] < b", "a <= P [kPa] < b") does not hold the value given.
  static void ExpectOutsideNamedRange(const std::string& text, const char* quantity, Extended value) {
    const std::regex range(std::string(R"(([-0-9.E+]+) (<|<=) )") + quantity + R"( \[[A-Za-z]+\] (<|<=) ([-0-9.E+]+))");
    std::smatch m;
    if (!std::regex_search(text, m, range)) return;
    const Extended low = std::stold(m[1].str()), high = std::stold(m[4].str());
    const bool aboveLow = m[2] == "<" ? value > low : value >= low;
    const bool belowHigh = m[3] == "<" ? value < high : value <= high;
    EXPECT_FALSE(aboveLow && belowHigh) << text << " (given " << static_cast<double>(value) << ")";
  }
  // The two answers are the same refusal, or values within tol of each other.
  static void ExpectSame(const TAnswer& a, const TAnswer& b, Extended tol) {
    EXPECT_EQ(a.error, b.error);
    if (a.error == 0 && b.error == 0) {
      EXPECT_GT(a.value, 0);
      EXPECT_NEAR(b.value / a.value, 1, tol);
    }
  }
  struct TProperty {
    const char* name;
    Operation op;
  };
  static constexpr TProperty Properties[3] = {{"Viscosity", &TPropertyObject::Viscosity},
                                              {"Conductivity", &TPropertyObject::Conductivity},
                                              {"Prandtl", &TPropertyObject::Prandtl}};
};

TEST_F(TransportAcrossCriticalTest, EveryRealFluidsLiquidIsContinuousWherePPassesPc) {
  int answered = 0;
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) {
    const TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
    if (std::abs(info.Kind) != 2 || info.Name == "Ice") continue;
    SCOPED_TRACE(info.Name);
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
    ASSERT_TRUE(fluid);
    const Extended Tc = fluid->T_crit(), Pc = fluid->P_crit();
    ASSERT_EQ(ErrorNumber, 0);
    for (Extended fraction : {0.6L, 0.75L, 0.9L, 0.97L}) {
      const Extended T = fraction * Tc;
      SCOPED_TRACE("T = " + std::to_string(static_cast<double>(T)));
      for (const TProperty& property : Properties) {
        SCOPED_TRACE(property.name);
        const TAnswer below = Ask(*fluid, property.op, T, Pc * (1 - 1E-4L));
        const TAnswer above = Ask(*fluid, property.op, T, Pc * (1 + 1E-4L));
        ExpectSame(below, above, 1E-3L);
        if (below.error == 0) ++answered;
      }
    }
  }
  EXPECT_GT(answered, 100);
}

TEST_F(TransportAcrossCriticalTest, OneCorrelationInTemperatureAndDensityIsContinuousWhereTPassesTcAbovePc) {
  for (const char* name : {"CarbonDioxide", "Ethane", "Methane", "Propane", "Isobutane", "n-Butane", "R23", "R125",
                           "Argon", "Steam_IAPWS", "Steam", "Water", "Steam_NBS"}) {
    SCOPED_TRACE(name);
    const std::int32_t row = RowOf(name);
    ASSERT_GT(row, 0);
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
    const Extended Tc = fluid->T_crit(), Pc = fluid->P_crit();
    for (Extended ratio : {1.2L, 2.0L}) {
      for (const TProperty& property : Properties) {
        SCOPED_TRACE(property.name);
        const TAnswer below = Ask(*fluid, property.op, Tc * (1 - 1E-5L), ratio * Pc);
        const TAnswer above = Ask(*fluid, property.op, Tc * (1 + 1E-5L), ratio * Pc);
        EXPECT_EQ(below.error, 0);
        ExpectSame(below, above, 1E-3L);
      }
    }
  }
}

TEST_F(TransportAcrossCriticalTest, TheLiquidsOfTheReportAnswerAsTheSameLiquidBelowPc) {
  struct TCase {
    const char* fluid;
    Extended T, Pbelow, Pabove;
  };
  // each pair straddles Pc; the last is a liquid far denser than the vapour-side correlations take
  const TCase cases[] = {{"Air_ha", 106.02L, 3780, 3792},    {"Ammonia", 324.32L, 11320, 11345},
                         {"Nitrogen", 100.95L, 3394, 3402},  {"Helium", 4.8L, 226, 229},
                         {"Nitrogen", 75.7158L, 3000, 5096.7L}, {"R134a", 340, 4050, 4070},
                         {"Methanol", 400, 8000, 8200}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K");
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(RowOf(c.fluid));
    for (const TProperty& property : Properties) {
      SCOPED_TRACE(property.name);
      const TAnswer below = Ask(*fluid, property.op, c.T, c.Pbelow);
      const TAnswer above = Ask(*fluid, property.op, c.T, c.Pabove);
      if (std::string(c.fluid) == "Methanol" && property.op != &TPropertyObject::Viscosity) continue;
      EXPECT_EQ(below.error, 0);
      // the Prandtl number takes cp, which the compression changes a little
      ExpectSame(below, above, property.op == &TPropertyObject::Prandtl ? 2E-2L : 1E-2L);
    }
  }
}

// Over the whole plane of states, from a third of Tc to over three times it and from a hundredth of Pc to
// twenty times it, each transport property is positive and finite, or refused with a message.
// The plane is swept at every twentieth of Tc; the sanitizer build, many times slower, takes every third
// of those temperatures.
#if defined(__SANITIZE_ADDRESS__)
constexpr int TemperatureStride = 3;
#else
constexpr int TemperatureStride = 1;
#endif

TEST_F(TransportAcrossCriticalTest, EveryRealFluidsTransportIsPositiveOrRefused) {
  for (std::int32_t row = 1; row <= BuiltInSubstanceCount; ++row) {
    const TSubstanceInfo& info = SubstanceTable[static_cast<std::size_t>(row)];
    if (std::abs(info.Kind) != 2 || info.Name == "Ice") continue;
    SCOPED_TRACE(info.Name);
    std::unique_ptr<TPropertyObject> fluid = CreateSubstanceObject(row);
    const Extended Tc = fluid->T_crit(), Pc = fluid->P_crit();
    for (int i = 0; i <= 60; i += TemperatureStride) {
      const Extended T = Tc * (0.3L + i * 0.05L);
      for (Extended ratio : {0.001L, 0.01L, 0.1L, 0.5L, 0.9L, 1.1L, 2.0L, 5.0L, 20.0L}) {
        for (const TProperty& property : Properties) {
          const TAnswer a = Ask(*fluid, property.op, T, ratio * Pc);
          SCOPED_TRACE(std::string(property.name) + " at " + std::to_string(static_cast<double>(T)) + " K, " +
                       std::to_string(static_cast<double>(ratio * Pc)) + " kPa");
          if (a.error == 0) {
            EXPECT_TRUE(a.value > 0 && std::isfinite(static_cast<double>(a.value))) << static_cast<double>(a.value);
          } else {
            ExpectOutsideNamedRange(a.text, "T", T);
            ExpectOutsideNamedRange(a.text, "P", ratio * Pc);
          }
        }
      }
    }
  }
}

TEST_F(TransportAcrossCriticalTest, TheBranchIsTheSameInEveryUnitSystem) {
  std::unique_ptr<TPropertyObject> nitrogen = CreateSubstanceObject(RowOf("Nitrogen"));
  const TAnswer si = Ask(*nitrogen, &TPropertyObject::Viscosity, 100.95L, 3402);
  ASSERT_EQ(si.error, 0);
  // English units on the molar basis: R, psia, lbm/(ft hr)
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 1;
  UnitSettings.PressureUnit = 0;
  UnitSettings.MolarUnits = 1;
  const TAnswer english = Ask(*nitrogen, &TPropertyObject::Viscosity, 100.95L * 1.8L, 3402 / 6.894758L);
  ASSERT_EQ(english.error, 0);
  EXPECT_NEAR(english.value / (si.value * 2419.1L), 1, 1E-6L);
  // Celsius, MPa, J, molar
  UnitSettings = testing_support::InternalUnits();
  UnitSettings.TemperatureUnit = 0;
  UnitSettings.PressureUnit = 3;
  UnitSettings.EnergyUnit = 0;
  UnitSettings.MolarUnits = 1;
  const TAnswer celsius = Ask(*nitrogen, &TPropertyObject::Viscosity, 100.95L - 273.15L, 3.402L);
  ASSERT_EQ(celsius.error, 0);
  EXPECT_NEAR(celsius.value / si.value, 1, 1E-9L);
}

}  // namespace
}  // namespace qor
