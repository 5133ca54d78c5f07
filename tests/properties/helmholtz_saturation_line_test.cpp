// The saturation line of every pure Helmholtz fluid is one line up to the critical point (Tc, Pc): rising
// and continuous, the liquid denser than the vapour below Tc, its pressure at a temperature and its
// temperature at a pressure the inverse of each other (T and x, then P and x), and the P-h, P-s and P-u
// solves next to Tc on the same line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/substance_table.h"
#include "helmholtz_test_support.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, X = 7;
using namespace testing_support;

const char* const kPureFluids[] = {"CarbonDioxide", "Ammonia", "Methane", "Nitrogen", "Argon", "Oxygen", "Ethane",
                                   "R134a", "R22", "R32", "R152a", "R123", "R23", "R125", "Neon", "Ethylene",
                                   "Methanol", "n-Pentane", "Cyclohexane", "Isopentane", "RC318", "Propylene",
                                   "Hydrogen", "CarbonMonoxide", "Xenon", "n-Hexane", "Helium", "Propane",
                                   "Isobutane", "n-Butane", "Steam_IAPWS"};

std::unique_ptr<TPropertyObject> Create(const std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return CreateSubstanceObject(FindSubstanceRow(upper));
}

std::string Where(const std::string& fluid, Extended Tk) {
  std::ostringstream where;
  where.precision(15);
  where << fluid << " at " << static_cast<double>(Tk) << " K";
  return where.str();
}

using HelmholtzSaturationLineTest = THelmholtzFixture;

// Over the last kelvin (the last 2 % of Tc for the fluids whose Tc is below 50 K), on a grid that grows
// denser towards Tc, and at Tc itself: the pressure rises with a bounded slope (no step anywhere), is the
// same for the liquid and the vapour, reaches Pc at Tc, and the saturated liquid is denser than the
// vapour, each density moving towards the critical one.
TEST_F(HelmholtzSaturationLineTest, OneRisingLineUpToTheCriticalPoint) {
  for (const char* name : kPureFluids) {
    std::unique_ptr<TPropertyObject> object = Create(name);
    auto* fluid = dynamic_cast<THelmholtzFluid*>(object.get());
    ASSERT_NE(fluid, nullptr) << name;
    const Extended Tc = fluid->Tc, Pc = fluid->Pc;
    const Extended span = std::min(Extended(1), 0.02L * Tc);
    const Extended slopeBound = 30 * Pc / Tc;  // the Clapeyron slope at Tc is some 5 to 8 Pc/Tc
    Extended lastT = 0, lastP = 0, lastVl = 0, lastVv = 0;
    constexpr int steps = 240;
    for (int i = 0; i <= steps; ++i) {
      const Extended share = 1 - Extended(i) / steps;
      const Extended Tk = Tc - span * share * share * share;
      const std::string where = Where(name, Tk);
      ErrorNumber = 0;
      const Extended p0 = Call(*fluid, &TPropertyObject::Pressure, T, Tk, X, 0);
      const Extended p1 = Call(*fluid, &TPropertyObject::Pressure, T, Tk, X, 1);
      const Extended vl = Call(*fluid, &TPropertyObject::Volume, T, Tk, X, 0);
      const Extended vv = Call(*fluid, &TPropertyObject::Volume, T, Tk, X, 1);
      ASSERT_EQ(ErrorNumber, 0) << where;
      EXPECT_EQ(p0, p1) << where;
      if (i == steps) {
        EXPECT_NEAR(p0 / Pc, 1, 1e-12L) << where;
        EXPECT_NEAR(vl / vv, 1, 1e-12L) << where;
      } else {
        EXPECT_LT(vl, vv) << where;
        EXPECT_LT(p0, Pc) << where;
      }
      if (i > 0) {
        EXPECT_GT(p0, lastP) << where;
        EXPECT_LE((p0 - lastP) / (Tk - lastT), slopeBound) << where << " after " << static_cast<double>(lastT);
        EXPECT_GE(vl, lastVl) << where;
        EXPECT_LE(vv, lastVv) << where;
      }
      lastT = Tk, lastP = p0, lastVl = vl, lastVv = vv;
    }
  }
}

// From the lowest temperature to the last before Tc: the saturation pressure of T and x, given back with
// the same quality, gives T back to 1E-9, and a fresh object gives the same temperature bit for bit as
// one that solved other states before.
TEST_F(HelmholtzSaturationLineTest, TemperatureAtThePressureGivesTheTemperatureBack) {
  for (const char* name : kPureFluids) {
    std::unique_ptr<TPropertyObject> object = Create(name);
    auto* fluid = dynamic_cast<THelmholtzFluid*>(object.get());
    ASSERT_NE(fluid, nullptr) << name;
    const Extended Tc = fluid->Tc, low = fluid->TMin;
    std::vector<Extended> temperatures;
    for (int i = 0; i < 12; ++i) temperatures.push_back(low + (Tc - low) * (0.001L + i / 12.0L));
    for (const Extended below : {1.0L, 0.3L, 0.1L, 0.03L, 0.01L, 3e-3L, 1e-3L, 3e-4L, 1e-4L, 1e-5L, 1e-6L, 1e-7L})
      if (below < 0.05L * Tc) temperatures.push_back(Tc - below);
    std::unique_ptr<TPropertyObject> used = Create(name);
    for (const Extended Tk : temperatures) {
      for (const Extended x : {0.0L, 1.0L}) {
        const std::string where = Where(name, Tk) + (x == 0 ? ", x = 0" : ", x = 1");
        ErrorNumber = 0;
        const Extended p = Call(*fluid, &TPropertyObject::Pressure, T, Tk, X, x);
        ASSERT_EQ(ErrorNumber, 0) << where;
        if (p < 1e-5L) continue;  // below the pressures the range check accepts
        // a fresh object (the state of the call before is no answer to this one), and the object that
        // solved the states of the temperatures before
        std::unique_ptr<TPropertyObject> fresh = Create(name);
        const Extended back = Call(*fresh, &TPropertyObject::Temperature, P, p, X, x);
        EXPECT_EQ(ErrorNumber, 0) << where;
        EXPECT_NEAR(back / Tk, 1, 1e-9L) << where;
        ErrorNumber = 0;
        EXPECT_EQ(Call(*used, &TPropertyObject::Temperature, P, p, X, x), back) << where;
        EXPECT_EQ(ErrorNumber, 0) << where;
      }
    }
  }
}

// Pressures between the equation's saturation pressure just below Tc and Pc: P with s, u or h gives the
// state that T and P gave, and the saturation temperature of such a pressure has that pressure.
TEST_F(HelmholtzSaturationLineTest, StatesAtPressuresNextToPc) {
  struct TCase {
    const char* fluid;
    Extended T, P;
  };
  for (const TCase& c : {TCase{"R23", 296, 4820}, TCase{"R23", 300, 4820}, TCase{"R23", 299.2L, 4826},
                         TCase{"CarbonDioxide", 300, 7370}, TCase{"Methane", 185, 4595}, TCase{"Oxygen", 150, 5040},
                         TCase{"R134a", 370, 4055}, TCase{"CarbonMonoxide", 130, 3490},
                         TCase{"R125", 335, 3615}}) {
    const std::string where = Where(c.fluid, c.T) + ", " + std::to_string(static_cast<double>(c.P)) + " kPa";
    std::unique_ptr<TPropertyObject> fluid = Create(c.fluid);
    ErrorNumber = 0;
    const Extended s = Call(*fluid, &TPropertyObject::Entropy, T, c.T, P, c.P);
    const Extended u = Call(*fluid, &TPropertyObject::IntEnergy, T, c.T, P, c.P);
    const Extended h = Call(*fluid, &TPropertyObject::Enthalpy, T, c.T, P, c.P);
    ASSERT_EQ(ErrorNumber, 0) << where;
    for (const auto& [kind, value] : {std::pair{S, s}, std::pair{U, u}, std::pair{H, h}}) {
      std::unique_ptr<TPropertyObject> fresh = Create(c.fluid);
      ErrorNumber = 0;
      EXPECT_NEAR(Call(*fresh, &TPropertyObject::Temperature, P, c.P, kind, value) / c.T, 1, 1e-8L)
          << where << ", kind " << kind;
      EXPECT_EQ(ErrorNumber, 0) << where << ", kind " << kind;
    }
    ErrorNumber = 0;
    const Extended Tsat = Call(*fluid, &TPropertyObject::Temperature, P, c.P, X, 0);
    ASSERT_EQ(ErrorNumber, 0) << where;
    EXPECT_NEAR(Call(*fluid, &TPropertyObject::Pressure, T, Tsat, X, 0) / c.P, 1, 1e-12L) << where;
  }
}

// The last kelvin below Tc, where the line once fell back to the ancillary equations: the pressure that T
// and x give is accepted by P and x, and gives T back.
TEST_F(HelmholtzSaturationLineTest, PressuresOfTheLastKelvinAreAccepted) {
  struct TCase {
    const char* fluid;
    Extended T;
  };
  for (const TCase& c : {TCase{"Methanol", 513.3799L}, TCase{"Methanol", 513.0L}, TCase{"Ethane", 305.3295L},
                         TCase{"Ammonia", 405.395L}, TCase{"R22", 369.27995L}, TCase{"Isobutane", 407.8499L},
                         TCase{"R123", 456.8305L}, TCase{"Argon", 150.686999L}}) {
    const std::string where = Where(c.fluid, c.T);
    std::unique_ptr<TPropertyObject> fluid = Create(c.fluid);
    ErrorNumber = 0;
    const Extended p = Call(*fluid, &TPropertyObject::Pressure, T, c.T, X, 0);
    ASSERT_EQ(ErrorNumber, 0) << where;
    EXPECT_NEAR(Call(*fluid, &TPropertyObject::Temperature, P, p, X, 0) / c.T, 1, 1e-9L) << where;
    EXPECT_EQ(ErrorNumber, 0) << where;
    EXPECT_LT(Call(*fluid, &TPropertyObject::Volume, T, c.T, X, 0), Call(*fluid, &TPropertyObject::Volume, T, c.T, X, 1))
        << where;
  }
}

// Between the join and Tc, where the line is joined to the critical point and the equation of state does
// not follow it: a T-P state on either side of the line next to it is either a state of that side (a
// vapour no denser than the joined saturated vapour, a liquid no lighter than the joined saturated liquid)
// or refused with the pressure range; an answered state comes back from every other pair (or is one of two
// states of the pair, 206), each call on a fresh object.
TEST_F(HelmholtzSaturationLineTest, StatesNextToTheJoinedLineLieOnTheirSide) {
  constexpr int V = 6;
  for (const char* name : kPureFluids) {
    std::unique_ptr<TPropertyObject> object = Create(name);
    auto* fluid = dynamic_cast<THelmholtzFluid*>(object.get());
    ASSERT_NE(fluid, nullptr) << name;
    const THelmholtzFluid::TSaturationJoin join = fluid->SaturationJoin();
    const Extended Tc = fluid->Tc;
    if (!join.joined || !(Tc - join.T > 1e-6L)) continue;
    for (const Extended share : {0.2L, 0.5L, 0.8L}) {
      const Extended Tk = Tc - share * (Tc - join.T);
      ErrorNumber = 0;
      const Extended psat = Call(*fluid, &TPropertyObject::Pressure, T, Tk, X, 0);
      const Extended vl = Call(*fluid, &TPropertyObject::Volume, T, Tk, X, 0);
      const Extended vv = Call(*fluid, &TPropertyObject::Volume, T, Tk, X, 1);
      ASSERT_EQ(ErrorNumber, 0) << Where(name, Tk);
      for (const Extended factor : {0.9L, 0.99L, 0.999L, 1.001L, 1.01L}) {
        const Extended p = factor * psat;
        const std::string where = Where(name, Tk) + ", " + std::to_string(static_cast<double>(factor)) + " Psat";
        std::unique_ptr<TPropertyObject> fresh = Create(name);
        ErrorNumber = 0;
        const Extended v = Call(*fresh, &TPropertyObject::Volume, T, Tk, P, p);
        const Extended h = Call(*fresh, &TPropertyObject::Enthalpy, T, Tk, P, p);
        const Extended s = Call(*fresh, &TPropertyObject::Entropy, T, Tk, P, p);
        const Extended u = Call(*fresh, &TPropertyObject::IntEnergy, T, Tk, P, p);
        if (ErrorNumber != 0) {
          EXPECT_EQ(ErrorNumber, 140) << where;
          // the message names the pressures at T outside which the states are answered
          const std::string text = MessageTextOf(ErrorNumber);
          const std::size_t below = text.find("P [kPa] <= "), above = text.find("P [kPa] >= ");
          ASSERT_TRUE(below != std::string::npos && above != std::string::npos) << where << ": " << text;
          EXPECT_LT(std::stold(text.substr(below + 11)), p) << where << ": " << text;
          EXPECT_GT(std::stold(text.substr(above + 11)), p) << where << ": " << text;
          EXPECT_NE(text.find("next to the critical point."), std::string::npos) << where << ": " << text;
          continue;
        }
        if (factor < 1)
          EXPECT_GE(v / vv, 1 - 1e-9L) << where << ": a vapour denser than the saturated vapour";
        else
          EXPECT_LE(v / vl, 1 + 1e-9L) << where << ": a liquid lighter than the saturated liquid";
        struct TPair {
          int k1;
          Extended v1;
          int k2;
          Extended v2;
        };
        for (const TPair& pair : {TPair{P, p, H, h}, TPair{P, p, S, s}, TPair{P, p, U, u}, TPair{T, Tk, H, h},
                                  TPair{T, Tk, S, s}, TPair{T, Tk, V, v}}) {
          const std::string inputs = where + ", inputs " + std::to_string(pair.k1) + std::to_string(pair.k2);
          std::unique_ptr<TPropertyObject> other = Create(name);
          ErrorNumber = 0;
          // the property the pair leaves open: P of a pair with T, T of a pair with P; and h of (T, v), else v
          const bool withT = pair.k1 == T;
          const Extended back = Call(*other, withT ? &TPropertyObject::Pressure : &TPropertyObject::Temperature,
                                     pair.k1, pair.v1, pair.k2, pair.v2);
          const bool byVolume = pair.k2 == V;
          const Extended second = Call(*other, byVolume ? &TPropertyObject::Enthalpy : &TPropertyObject::Volume,
                                       pair.k1, pair.v1, pair.k2, pair.v2);
          if (ErrorNumber == 206) continue;
          EXPECT_EQ(ErrorNumber, 0) << inputs;
          EXPECT_NEAR(back / (withT ? p : Tk), 1, withT ? 1e-6L : 1e-8L) << inputs;
          EXPECT_NEAR(second / (byVolume ? h : v), 1, 1e-5L) << inputs;
        }
      }
    }
  }
}

// Right next to the joined line the equation's isotherm may still loop (its own two-phase region reaching
// past the joined line), so the T-P state there is the other branch's. A refusal of such a state names
// pressure ends that leave its own pressure outside the answered ones.
TEST_F(HelmholtzSaturationLineTest, RefusalNextToTheJoinedLineNamesEndsAroundTheState) {
  struct TCase {
    const char* name;
    Extended belowTc;  // K
    Extended factor;   // of the saturation pressure at T
  };
  for (const TCase& c : {TCase{"CarbonMonoxide", 0.1L, 1.000001L}, TCase{"CarbonMonoxide", 0.1L, 0.999999L},
                         TCase{"Hydrogen", 0.1L, 1.000001L}, TCase{"Methanol", 0.5L, 0.999999L},
                         TCase{"R23", 0.03L, 1.000001L}, TCase{"n-Hexane", 1.0L, 1.0001L}}) {
    std::unique_ptr<TPropertyObject> object = Create(c.name);
    auto* fluid = dynamic_cast<THelmholtzFluid*>(object.get());
    ASSERT_NE(fluid, nullptr) << c.name;
    const Extended Tk = fluid->Tc - c.belowTc;
    ErrorNumber = 0;
    const Extended p = c.factor * Call(*fluid, &TPropertyObject::Pressure, T, Tk, X, 0);
    ASSERT_EQ(ErrorNumber, 0) << Where(c.name, Tk);
    std::unique_ptr<TPropertyObject> fresh = Create(c.name);
    ErrorNumber = 0;
    Call(*fresh, &TPropertyObject::Volume, T, Tk, P, p);
    if (ErrorNumber == 0) continue;
    const std::string where = Where(c.name, Tk) + ", P = " + std::to_string(static_cast<double>(p));
    ASSERT_EQ(ErrorNumber, 140) << where;
    const std::string text = MessageTextOf(ErrorNumber);
    const std::size_t below = text.find("P [kPa] <= "), above = text.find("P [kPa] >= ");
    ASSERT_TRUE(below != std::string::npos && above != std::string::npos) << where << ": " << text;
    EXPECT_LT(std::stold(text.substr(below + 11)), p) << where << ": " << text;
    EXPECT_GT(std::stold(text.substr(above + 11)), p) << where << ": " << text;
  }
}

// Air as a pseudo-pure fluid: its bubble and dew lines both end where its two-phase states end (Tc, Pc of
// the object, the maxcondentherm). Up to there each line rises, the liquid is denser than the vapour,
// and the pressure of T and x is accepted by P and x and gives T back, on a fresh object.
TEST_F(HelmholtzSaturationLineTest, PseudoPureAirLinesEndWhereItsTwoPhaseStatesEnd) {
  std::unique_ptr<TPropertyObject> object = Create("Air_ha");
  auto* air = dynamic_cast<THelmholtzFluid*>(object.get());
  ASSERT_NE(air, nullptr);
  const Extended Tc = air->Tc, Pc = air->Pc;
  for (const Extended x : {0.0L, 1.0L}) {
    Extended lastP = 0;
    for (const Extended below : {3.0L, 1.0L, 0.5L, 0.3L, 0.2L, 0.15L, 0.1L, 0.07L, 0.05L, 0.03L, 0.02L, 0.01L, 3e-3L,
                                 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L}) {
      const Extended Tk = Tc - below;
      const std::string where = Where("Air_ha", Tk) + (x == 0 ? ", x = 0" : ", x = 1");
      ErrorNumber = 0;
      const Extended p = Call(*air, &TPropertyObject::Pressure, T, Tk, X, x);
      ASSERT_EQ(ErrorNumber, 0) << where;
      EXPECT_LE(p, Pc) << where;
      EXPECT_GT(p, lastP) << where;
      lastP = p;
      EXPECT_LT(Call(*air, &TPropertyObject::Volume, T, Tk, X, 0), Call(*air, &TPropertyObject::Volume, T, Tk, X, 1))
          << where;
      std::unique_ptr<TPropertyObject> fresh = Create("Air_ha");
      ErrorNumber = 0;
      EXPECT_NEAR(Call(*fresh, &TPropertyObject::Temperature, P, p, X, x) / Tk, 1, 1e-9L) << where;
      EXPECT_EQ(ErrorNumber, 0) << where;
    }
  }
}

}  // namespace
}  // namespace qor
