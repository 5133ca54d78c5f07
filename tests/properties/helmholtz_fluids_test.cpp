// The Helmholtz fluids on published equations of state: every single-phase, saturation and transport
// state of the independent check tables (tests/data/fluid_checks), the telling values of each fluid,
// round trips of the input pairs, and the messages of the transport families.
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "driver/engine.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "core/substance_table.h"

namespace qor {
namespace {

// Kinds of input as they are put into InputKinds. The same numbers index HelmholtzState, as in
// HelmholtzState[X] below, so they have to agree with the numbering the fluids use.
constexpr int T = 1, P = 2, H = 3, U = 4, S = 5, V = 6, X = 7;
using Operation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// Results are compared with the table columns without any conversion, so these codes have to give
// the units the column names state: K, kPa, kJ/kg and kJ/(kg K).
TUnitSettings InternalUnits() {
  TUnitSettings units;
  units.UnitSystem = 0;
  units.TemperatureUnit = 1;
  units.PressureUnit = 0;
  units.EnergyUnit = 1;
  units.MolarUnits = 0;
  return units;
}

// One parameter of the suite. The file field serves twice, as the table's base name and as the
// suffix of the test name, so it must be unique and hold only letters, digits and underscores.
struct TFluidCase {
  const char* file;  // check table
  const char* name;  // substance name of the row
  int row;
  // A factory instead of an object: the parameter stays copyable, and each test builds its own
  // fluid and owns it.
  std::function<std::unique_ptr<THelmholtzFluid>()> make;
};

template <typename Fluid>
std::function<std::unique_ptr<THelmholtzFluid>()> Maker() {
  return [] { return std::unique_ptr<THelmholtzFluid>(new Fluid); };
}

// The list is built once, at the first call. The suite's parameters and Prepare both read it, so a
// fluid added here gets its substance row and its test together.
const std::vector<TFluidCase>& Fluids() {
  static const std::vector<TFluidCase> fluids = {
      {"carbon_dioxide", "CarbonDioxide", 29, Maker<TCarbonDioxide>()},
      {"nitrogen", "Nitrogen", 28, Maker<TNitrogen>()},
      {"r134a", "R134a", 47, Maker<TR134a>()},
      {"air", "Air_ha", 74, Maker<TAir_ha>()},
      {"methane", "Methane", 51, Maker<TMethane>()},
      {"ammonia", "Ammonia", 50, Maker<TAmmonia>()},
      {"argon", "Argon", 59, Maker<TArgon>()},
      {"oxygen", "Oxygen", 31, Maker<TOxygen>()},
      {"ethane", "Ethane", 48, Maker<TEthane>()},
      {"r22", "R22", 57, Maker<TR22>()},
      {"r32", "R32", 37, Maker<TR32>()},
      {"r152a", "R152a", 58, Maker<TR152a>()},
      {"r123", "R123", 17, Maker<TR123>()},
      {"r23", "R23", 49, Maker<TR23>()},
      {"r125", "R125", 73, Maker<TR125>()},
      {"helium", "Helium", 33, Maker<THelium>()},
      {"propane", "Propane", 52, Maker<TPropane>()},
      {"isobutane", "Isobutane", 53, Maker<TIsobutane>()},
      {"n_butane", "n-Butane", 54, Maker<TnButane>()},
      {"neon", "Neon", 55, Maker<TNeon>()},
      {"ethylene", "Ethylene", 34, Maker<TEthylene>()},
      {"methanol", "Methanol", 64, Maker<TMethanol>()},
      {"n_pentane", "n-Pentane", 35, Maker<TnPentane>()},
      {"cyclohexane", "Cyclohexane", 78, Maker<TCyclohexane>()},
      {"isopentane", "Isopentane", 60, Maker<TIsopentane>()},
      {"rc318", "RC318", 62, Maker<TRC318>()},
      {"n_hexane", "n-Hexane", 68, Maker<TnHexane>()},
      {"propylene", "Propylene", 61, Maker<TPropylene>()},
      {"hydrogen", "Hydrogen", 65, Maker<THydrogen>()},
      {"carbon_monoxide", "CarbonMonoxide", 67, Maker<TCarbonMonoxide>()},
  };
  return fluids;
}

class HelmholtzFluidEnvironment {
 public:
  // Brings the globals the property calls depend on to a known condition before each test: engine,
  // units, substance rows, cached state and error flags. All listed rows are named, not just that
  // of the fluid under test.
  static void Prepare() {
    StartEngine(TEngineOptions::HeadlessOnly());
    ConvertPropertyUnits = true;
    UnitSettings = InternalUnits();
    for (const TFluidCase& c : Fluids()) {
      // The row is reset to its defaults first, so nothing an earlier user left in it stays beside
      // the new name.
      SubstanceTable[c.row] = TSubstanceInfo{};
      SubstanceTable[c.row].Name = c.name;
    }
    ClearHelmholtzState();
    ErrorNumber = 0;
    AbortRequested = false;
  }
};

// One property call with two inputs.
Extended Call(THelmholtzFluid& fluid, Operation op, int kind1, Extended value1, int kind2, Extended value2) {
  // The kinds are stored in the object while the values travel as the argument, so the two must
  // keep the same order. The third kind and value are zero because only two inputs count.
  fluid.InputCount = 2;
  fluid.InputKinds = {kind1, kind2, 0};
  return (fluid.*op)(TPropertyInputs{value1, value2, 0});
}

// ---- The check tables ----

struct TCheckTable {
  std::map<std::string, std::vector<Extended>> sizes;  // p, h, s, cv, cp, w: away from / near Tc
  // Expected relative deviations of the saturation pressure and of the two saturated densities.
  // They stay 0 if the table has no saturation line, and the limits then shrink to their 1E-9
  // floor.
  Extended satP = 0, satLiquid = 0, satVapour = 0;
  // Cells are kept as text, keyed by column name, so that an empty cell can be told from a zero.
  std::vector<std::map<std::string, std::string>> rows;
};

// A file that cannot be opened records a failure but does not stop the test: the table comes back
// empty and the loop over its rows does nothing.
TCheckTable ReadTable(const std::string& file) {
  TCheckTable table;
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/fluid_checks/" + file + ".csv");
  EXPECT_TRUE(in.good()) << file;
  std::string line;
  std::vector<std::string> columns;
  while (std::getline(in, line)) {
    // The two headed lines must be tested before the general '#' branch, which would drop them as
    // plain comments.
    if (line.rfind("# sizes", 0) == 0) {
      // The offset 8 passes over "# sizes" and one blank. After it come triples: "p 1e-9 1e-7"
      // would store {1e-9, 1e-7} under p, index 0 away from the critical point and index 1 near
      // it.
      std::istringstream words(line.substr(8));
      std::string name;
      long double a, b;
      while (words >> name >> a >> b) table.sizes[name] = {a, b};
    } else if (line.rfind("# saturation", 0) == 0) {
      // The labels are read into word and dropped, so the three numbers count by position:
      // pressure, liquid, vapour.
      std::istringstream words(line.substr(13));
      std::string word;
      words >> word >> table.satP >> word >> table.satLiquid >> word >> table.satVapour;
    } else if (line.empty() || line[0] == '#') {
      continue;
    } else {
      // getline yields no cell after a final comma: "a,b," gives two cells, not three. Short rows
      // are therefore filled up with empty cells to the number of columns, which keeps cells[i] in
      // range below.
      std::vector<std::string> cells;
      std::stringstream stream(line);
      std::string cell;
      while (std::getline(stream, cell, ',')) cells.push_back(cell);
      while (cells.size() < columns.size()) cells.emplace_back();
      // The first line that is neither empty nor a comment names the columns.
      if (columns.empty()) {
        columns = cells;
        continue;
      }
      std::map<std::string, std::string> row;
      for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = cells[i];
      table.rows.push_back(row);
    }
  }
  return table;
}

// Text that is empty or no number gives 0, so a caller that divides by the result must rule out
// empty cells first.
Extended Number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// Largest deviations of one fluid, printed at the end of its test.
struct TDeviations {
  std::map<std::string, Extended> largest;
  void Note(const std::string& what, Extended deviation) {
    // A new name starts at 0. A NaN compares false and leaves the slot as it was; it shows in the
    // EXPECT_LE on the same deviation, not in the printed summary.
    Extended& slot = largest[what];
    if (std::fabs(deviation) > slot) slot = std::fabs(deviation);
  }
  std::string Text() const {
    std::ostringstream out;
    out << std::scientific << std::setprecision(1);
    for (const auto& [name, value] : largest) out << " " << name << " " << static_cast<double>(value);
    return out.str();
  }
};

class FluidCheckTableTest : public ::testing::TestWithParam<TFluidCase> {
 protected:
  void SetUp() override { HelmholtzFluidEnvironment::Prepare(); }
  // Units, cached state and error number are globals that outlive the test, so they are put back
  // for whatever runs next.
  void TearDown() override {
    UnitSettings = InternalUnits();
    ClearHelmholtzState();
    ErrorNumber = 0;
  }
};

// Each row is checked by the branch its kind selects; a row whose kind matches no branch is passed
// over without a check.
TEST_P(FluidCheckTableTest, AgreesWithTheIndependentEvaluation) {
  const TFluidCase& c = GetParam();
  const TCheckTable table = ReadTable(c.file);
  std::unique_ptr<THelmholtzFluid> fluid = c.make();
  ASSERT_EQ(ErrorNumber, 0);
  TDeviations dev;
  // h and s compared as differences: R123 and n-butane have their own integration constants a1, a2, and
  // R134a's zero is its saturated liquid at 233.15 K, which the program takes at the equation's own
  // saturation pressure and the table at another (its zero lies 1.3E-5 kJ/kg and 5E-8 kJ/(kg K) apart)
  const bool differences =
      std::string(c.file) == "r123" || std::string(c.file) == "n_butane" || std::string(c.file) == "r134a";
  // For the other fluids these offsets stay 0 and the plain values are compared. Where differences
  // are taken, the first single-phase row supplies them, so its own dh and ds are 0 and it tests
  // only p, cv, cp and w.
  Extended h0 = 0, s0 = 0, h0Table = 0, s0Table = 0;
  bool first = true;
  for (const auto& row : table.rows) {
    const std::string kind = row.at("kind");
    const Extended Tk = Number(row.at("T_K"));
    SCOPED_TRACE(kind + " T = " + row.at("T_K") + " rho = " + row.at("rho_kg_m3"));
    if (kind == "liquid" || kind == "vapour" || kind == "supercritical" || kind == "near_critical") {
      // Selects the second number of each size pair for rows near the critical point.
      const int near = kind == "near_critical" ? 1 : 0;
      const Extended v = 1 / Number(row.at("rho_kg_m3"));
      auto size = [&](const char* name) { return table.sizes.at(name)[near]; };
      ErrorNumber = 0;
      const Extended p = Call(*fluid, &TPropertyObject::Pressure, T, Tk, V, v);
      const Extended h = Call(*fluid, &TPropertyObject::Enthalpy, T, Tk, V, v);
      const Extended s = Call(*fluid, &TPropertyObject::Entropy, T, Tk, V, v);
      // Reads the state left by the Entropy call: a single phase carries one of the two markers,
      // whereas a mixture would carry its quality.
      EXPECT_TRUE(HelmholtzState[X] == QualityLiquid || HelmholtzState[X] == QualityVapour);
      const Extended cv = Call(*fluid, &TPropertyObject::Cv, T, Tk, V, v);
      const Extended cp = Call(*fluid, &TPropertyObject::SpecHeat, T, Tk, V, v);
      const Extended w = Call(*fluid, &TPropertyObject::SoundSpeed, T, Tk, V, v);
      ASSERT_EQ(ErrorNumber, 0);
      const Extended pT = Number(row.at("p_kPa")), hT = Number(row.at("h_kJ_kg")), sT = Number(row.at("s_kJ_kgK"));
      if (first && differences) {
        h0 = h;
        s0 = s;
        h0Table = hT;
        s0Table = sT;
      }
      first = false;
      const Extended dp = p / pT - 1;
      // With h0 = 200 and h0Table = 5, h = 210 against hT = 15 gives 10 - 10 = 0: a constant shift
      // of the zero point cancels.
      const Extended dh = (h - h0) - (hT - h0Table), ds = (s - s0) - (sT - s0Table);
      const Extended dcv = cv / Number(row.at("cv_kJ_kgK")) - 1, dcp = cp / Number(row.at("cp_kJ_kgK")) - 1;
      const Extended dw = w / Number(row.at("w_m_s")) - 1;
      // The floor of 1E-9 leaves room for rounding where the table's size is close to 0.
      EXPECT_LE(std::fabs(dp), 1.5L * size("p") + 1e-9L) << "p " << static_cast<double>(p);
      // dh is an absolute difference, unlike dp, so the floor grows with the value but never falls
      // below 1E-9: hT = 400 gives 4E-7, hT = 0.2 gives 1E-9.
      EXPECT_LE(std::fabs(dh), 1.5L * size("h") + 1e-9L * std::max<Extended>(1, std::fabs(hT))) << "h";
      EXPECT_LE(std::fabs(ds), 1.5L * size("s") + 1e-9L * std::max<Extended>(1, std::fabs(sT))) << "s";
      // cv, cp and w come from difference quotients whose steps the sizes model only roughly
      EXPECT_LE(std::fabs(dcv), 2 * size("cv") + 1e-9L) << "cv";
      EXPECT_LE(std::fabs(dcp), 2 * size("cp") + 1e-9L) << "cp";
      EXPECT_LE(std::fabs(dw), 2 * size("w") + 1e-9L) << "w";
      dev.Note("p", dp);
      dev.Note("h", dh);
      dev.Note("s", ds);
      dev.Note("cv", dcv);
      dev.Note("cp", dcp);
      dev.Note("w", dw);
    } else if (kind == "saturation_eos") {
      const Extended ps = fluid->SatPressure(Tk, 0);
      const Extended dps = ps / Number(row.at("p_kPa")) - 1;
      EXPECT_LE(std::fabs(dps), 1.2L * table.satP + 1e-9L) << "Psat";
      ErrorNumber = 0;
      // Quality 0 asks for the saturated liquid and quality 1 for the saturated vapour. The table
      // holds densities, hence the reciprocals below.
      const Extended vl = Call(*fluid, &TPropertyObject::Volume, T, Tk, X, 0);
      const Extended vv = Call(*fluid, &TPropertyObject::Volume, T, Tk, X, 1);
      ASSERT_EQ(ErrorNumber, 0);
      const Extended dl = 1 / vl / Number(row.at("rho_liq_kg_m3")) - 1;
      const Extended dv = 1 / vv / Number(row.at("rho_vap_kg_m3")) - 1;
      // the refinement runs on the fluid's own derivative slots (central differences for argon)
      EXPECT_LE(std::fabs(dl), 1.5L * table.satLiquid + 1e-9L) << "rho'";
      EXPECT_LE(std::fabs(dv), 1.5L * table.satVapour + 1e-9L) << "rho''";
      dev.Note("Psat", dps);
      dev.Note("rho'", dl);
      dev.Note("rho''", dv);
    } else if (kind == "bubble_ancillary_p" || kind == "dew_ancillary_p") {
      // Such a row has a single pressure column for either end of the line, so the kind picks the
      // pressure method, the density method and the density column together.
      const bool bubble = kind == "bubble_ancillary_p";
      const Extended ps = bubble ? fluid->BubblePressure(Tk) : fluid->DewPressure(Tk);
      const Extended dps = ps / Number(row.at("p_kPa")) - 1;
      EXPECT_LE(std::fabs(dps), 1e-12L) << "ancillary pressure";
      const Extended rho = bubble ? fluid->SatLiquidDensity(Tk) : fluid->SatVaporDensity(Tk);
      const Extended drho = rho / Number(row.at(bubble ? "rho_liq_kg_m3" : "rho_vap_kg_m3")) - 1;
      EXPECT_LE(std::fabs(drho), 1e-6L) << "refined density";
      dev.Note(bubble ? "Pbubble" : "Pdew", dps);
      dev.Note(bubble ? "rho'" : "rho''", drho);
    } else if (kind.rfind("transport_", 0) == 0) {
      const Extended v = 1 / Number(row.at("rho_kg_m3"));
      const bool co2 = std::string(c.file) == "carbon_dioxide";
      for (const char* property : {"eta_Pa_s", "lambda_W_mK"}) {
        // A row may give only one of the two properties; reading the empty cell would divide by 0.
        if (row.at(property).empty()) continue;
        // The first letter tells the two column names apart: 'e' for eta_Pa_s, 'l' for
        // lambda_W_mK.
        const bool eta = property[0] == 'e';
        ErrorNumber = 0;
        const Extended value = Call(*fluid, eta ? &TPropertyObject::Viscosity : &TPropertyObject::Conductivity, T, Tk, V, v);
        ASSERT_EQ(ErrorNumber, 0) << property;
        const Extended d = value / Number(row.at(property)) - 1;
        // the enhancement of CO2 takes cp, cv and the compressibility from difference quotients
        EXPECT_LE(std::fabs(d), co2 && !eta ? 1e-5L : 1e-6L) << property;
        dev.Note(eta ? "eta" : "lambda", d);
      }
    }
  }
  // Reached only if no ASSERT ended the test earlier, so a fluid that stopped on an error number
  // prints no deviations.
  std::cout << "[ deviations ] " << c.file << ":" << dev.Text() << "\n";
}

// Tests are named after the file, not the substance, because a test name may not contain a hyphen:
// "n_butane" is accepted where "n-Butane" is not.
INSTANTIATE_TEST_SUITE_P(Fluids, FluidCheckTableTest, ::testing::ValuesIn(Fluids()),
                         [](const ::testing::TestParamInfo<TFluidCase>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace qor
