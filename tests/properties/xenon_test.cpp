// Xenon on the equation of Lemmon and Span (2006): the states of the independent reference table, the
// ancillary equations' edges and the property functions of every input pair.
#include <gtest/gtest.h>

#include "helmholtz_test_support.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "driver/engine.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/substance_factory.h"

namespace qor {
namespace {

constexpr int T = 1, P = 2, H = 3, S = 5, V = 6, X = 7;
using namespace testing_support;

class XenonTest : public testing_support::THelmholtzFixture {};

std::vector<std::map<std::string, std::string>> ReadRows(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> columns;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) cells.push_back(cell);
    if (columns.empty()) {
      columns = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) row[columns[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

Extended Number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// The table's h and s are on the IIR reference; the equation's own values are lower by these offsets.
constexpr Extended kTableOffsetH = 200 - 44.7927657L, kTableOffsetS = 1 - 0.19663027L;

TEST_F(XenonTest, SinglePhaseStatesOfTheReferenceTable) {
  TXenon xenon;
  const auto rows = ReadRows(std::string(QOR_TEST_DATA_DIR) + "/fluid_checks/xenon_reference.csv");
  int count = 0;
  Extended worst[5] = {0, 0, 0, 0, 0};
  for (const auto& row : rows) {
    if (row.at("section") != "single_phase") continue;
    ++count;
    const Extended Tk = Number(row.at("T_K")), Pk = Number(row.at("P_kPa"));
    SCOPED_TRACE(row.at("phase") + " T = " + row.at("T_K") + " P = " + row.at("P_kPa"));
    const Extended v = Call(xenon, &TPropertyObject::Volume, T, Tk, P, Pk);
    const Extended h = Call(xenon, &TPropertyObject::Enthalpy, T, Tk, P, Pk);
    const Extended s = Call(xenon, &TPropertyObject::Entropy, T, Tk, P, Pk);
    const Extended cp = Call(xenon, &TPropertyObject::SpecHeat, T, Tk, P, Pk);
    const Extended w = Call(xenon, &TPropertyObject::SoundSpeed, T, Tk, P, Pk);
    ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    const Extended d[5] = {Relative(1 / v, Number(row.at("rho_kg_m3"))),
                           std::fabs(h - (Number(row.at("h_kJ_kg")) - kTableOffsetH)),
                           std::fabs(s - (Number(row.at("s_kJ_kgK")) - kTableOffsetS)),
                           Relative(cp, Number(row.at("cp_kJ_kgK"))), Relative(w, Number(row.at("w_m_s")))};
    EXPECT_LE(d[0], 1e-8L) << "rho";
    EXPECT_LE(d[1], 1e-6L) << "h";
    EXPECT_LE(d[2], 1e-8L) << "s";
    EXPECT_LE(d[3], 1e-4L) << "cp (difference quotients)";
    EXPECT_LE(d[4], 1e-8L) << "w";
    for (int i = 0; i < 5; ++i) worst[i] = std::max(worst[i], d[i]);
  }
  EXPECT_EQ(count, 30);
  std::cout << "[ deviations ] xenon: rho " << static_cast<double>(worst[0]) << " h " << static_cast<double>(worst[1])
            << " s " << static_cast<double>(worst[2]) << " cp " << static_cast<double>(worst[3]) << " w "
            << static_cast<double>(worst[4]) << "\n";
}

// The ancillary equations of the saturation pressure and densities against the equation's own saturation
// states of the table.
TEST_F(XenonTest, AncillariesAgainstTheEquationsSaturation) {
  TXenon xenon;
  const auto rows = ReadRows(std::string(QOR_TEST_DATA_DIR) + "/fluid_checks/xenon_reference.csv");
  Extended worstP = 0, worstL = 0, worstV = 0;
  for (const auto& row : rows) {
    if (row.at("section") != "saturation") continue;
    const Extended Tk = Number(row.at("T_K"));
    SCOPED_TRACE(row.at("phase") + " T = " + row.at("T_K"));
    worstP = std::max(worstP, Relative(xenon.SatPressure(Tk, 0), Number(row.at("P_kPa"))));
    if (row.at("phase") == "liquid")
      worstL = std::max(worstL, Relative(xenon.SatLiquidDensity(Tk), Number(row.at("rho_kg_m3"))));
    else
      worstV = std::max(worstV, Relative(xenon.SatVaporDensity(Tk), Number(row.at("rho_kg_m3"))));
  }
  std::cout << "[ deviations ] xenon ancillaries: Psat " << static_cast<double>(worstP) << " rho' "
            << static_cast<double>(worstL) << " rho'' " << static_cast<double>(worstV) << "\n";
  // the ancillaries were fitted to another equation: 1.5 %, 0.6 % and 1.5 % off this one's saturation
  EXPECT_LE(worstP, 0.02L);
  EXPECT_LE(worstL, 0.01L);
  EXPECT_LE(worstV, 0.02L);
}

TEST_F(XenonTest, AncillaryEdges) {
  TXenon xenon;
  // within 1e-5 K of the ancillaries' critical temperature both densities are 1099 kg/m^3
  EXPECT_EQ(xenon.SatLiquidDensity(289.74L), 1099);
  EXPECT_EQ(xenon.SatVaporDensity(289.74L + 5e-6L), 1099);
  // the liquid density never falls below 1099 kg/m^3; above Tc the theta terms vanish
  for (Extended Tk : {200.0L, 289.0L, 289.7399L, 300.0L})
    EXPECT_GE(xenon.SatLiquidDensity(Tk), 1099) << static_cast<double>(Tk);
  EXPECT_LE(Relative(xenon.SatPressure(300, 0), 5840 * std::exp(289.74L / 300 * -5.988397L * (1 - 300 / 289.74L))),
            1e-15L);
  // ln(1e-6) in place of ln 0
  EXPECT_NEAR(static_cast<double>(xenon.Phi0(1.1L, 0) - xenon.Phi0(1.1L, 1)), std::log(1e-6), 1e-12);
}

// Surface tension on the correlation of Mulero, Cachadina and Parra (2012), from the triple point to the
// critical point; the call gave message 215 (no correlation) for every temperature.
TEST_F(XenonTest, SurfaceTensionFromTheTriplePointToTheCriticalPoint) {
  TXenon xenon;
  xenon.InputCount = 1;
  xenon.InputKinds = {T, 0, 0};
  const struct {
    Extended T, sigma;
  } values[] = {{161.4L, 0.018860L}, {250, 0.004442L}, {289.733L, 0}};
  for (const auto& v : values) {
    ErrorNumber = 0;
    EXPECT_NEAR(static_cast<double>(xenon.SurfaceTension(TPropertyInputs{v.T, 0, 0})), static_cast<double>(v.sigma),
                5e-7)
        << static_cast<double>(v.T);
    EXPECT_EQ(ErrorNumber, 0);
  }
  // The range is printed as it is taken: up to 289.733 K, not rounded to 289.7.
  for (const auto& [outside, shown] : {std::pair{161.3L, "161.3 K"}, std::pair{289.8L, "289.8 K"}, std::pair{289.7331L, "289.7331 K"}}) {
    ErrorNumber = 0;
    EXPECT_EQ(xenon.SurfaceTension(TPropertyInputs{outside, 0, 0}), NotAvailable) << static_cast<double>(outside);
    EXPECT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable);
    EXPECT_EQ(MessageParams[1], "161.4 K < T < 289.733 K");
    EXPECT_EQ(MessageParams[2], shown);
  }
}

// The correlation's terms cancel near 289.61 K; from there up to the critical point the surface tension is
// 0, never negative (it gave -4.9E-7 N/m at 289.7 K), and every temperature up to 289.733 K is inside the
// range. Below the zero the value is the correlation's own.
TEST_F(XenonTest, SurfaceTensionIsZeroFromItsZeroUpToTheCriticalPoint) {
  TXenon xenon;
  xenon.InputCount = 1;
  xenon.InputKinds = {T, 0, 0};
  auto correlation = [](Extended Tk) {
    const Extended t = 1 - Tk / 289.733L;
    return -0.11538L * std::pow(t, 1.0512L) + 0.16598L * std::pow(t, 1.098L);
  };
  ASSERT_GT(correlation(289.60L), 0);
  ASSERT_LT(correlation(289.62L), 0);
  struct Case {
    Extended T;
    Extended sigma;
  };
  for (const Case& c : {Case{289.5L, correlation(289.5L)}, Case{289.60L, correlation(289.60L)}, Case{289.62L, 0},
                        Case{289.7L, 0}, Case{289.73L, 0}, Case{289.733L, 0}}) {
    ErrorNumber = 0;
    const Extended sigma = xenon.SurfaceTension(TPropertyInputs{c.T, 0, 0});
    EXPECT_EQ(ErrorNumber, 0) << static_cast<double>(c.T);
    EXPECT_GE(sigma, 0) << static_cast<double>(c.T);
    EXPECT_NEAR(static_cast<double>(sigma), static_cast<double>(c.sigma), 1e-15) << static_cast<double>(c.T);
  }
  EXPECT_GT(correlation(289.5L), 1e-7);
}

TEST_F(XenonTest, EveryPropertyFunctionAndPair) {
  const std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(FindSubstanceRow("XENON"));
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->ClassName(), "TXenon");
  TPropertyObject& xenon = *object;
  // liquid, vapour, supercritical and two-phase states
  const struct {
    int k1;
    Extended v1;
    int k2;
    Extended v2;
  } starts[] = {{T, 200, P, 2000}, {T, 250, P, 500}, {T, 400, P, 10000}, {T, 250, X, 0.4L}};
  for (const auto& start : starts) {
    SCOPED_TRACE(static_cast<double>(start.v2));
    ClearHelmholtzState();
    ErrorNumber = 0;
    Call(xenon, &TPropertyObject::Enthalpy, start.k1, start.v1, start.k2, start.v2);
    ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    const std::vector<Extended> state(HelmholtzState.begin(), HelmholtzState.begin() + 8);
    const bool twoPhase = state[X] >= 0 && state[X] <= 1;
    for (auto [a, b] : {std::pair{H, P}, std::pair{S, P}, std::pair{T, V}, std::pair{H, S}, std::pair{P, V}}) {
      ErrorNumber = 0;
      ClearHelmholtzState();
      Call(xenon, a == T ? &TPropertyObject::Enthalpy : &TPropertyObject::Temperature, a, state[a], b, state[b]);
      ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber) << " pair " << a << "," << b;
      EXPECT_NEAR(static_cast<double>(HelmholtzState[T]), static_cast<double>(state[T]), 1e-3);
      EXPECT_LE(Relative(HelmholtzState[P], state[P]), 1e-4L);
    }
    if (twoPhase) continue;
    ErrorNumber = 0;
    for (Operation op : {&TPropertyObject::Cv, &TPropertyObject::SpecHeat, &TPropertyObject::SoundSpeed,
                         &TPropertyObject::VolExpCoef, &TPropertyObject::Fugacity}) {
      const Extended value = Call(xenon, op, start.k1, start.v1, start.k2, start.v2);
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_NE(value, NotAvailable);
    }
    EXPECT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  }
  // transport: the gas side at 250 K, 500 kPa
  ErrorNumber = 0;
  EXPECT_GT(Call(xenon, &TPropertyObject::Viscosity, T, 250, P, 500), 0);
  EXPECT_GT(Call(xenon, &TPropertyObject::Conductivity, T, 250, P, 500), 0);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(xenon.AcentricFactor()), 0.0036, 0.01);
}

}  // namespace
}  // namespace qor
