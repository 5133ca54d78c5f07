// The Martin-Hou refrigerant blends: bubble and dew lines of the zeotropic blends, the azeotrope R507A,
// the density-based blend transport, and a blend read from a user file (message 207 between its lines).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "martinhou_test_support.h"

namespace qor::mhtest {
namespace {

class MartinHouBlendTest : public MartinHouFixture {
 protected:
  // The base set-up runs first, so the units chosen here are the ones in force: temperatures in K
  // and pressures in kPa.
  void SetUp() override {
    MartinHouFixture::SetUp();
    UnitSettings = KelvinKPa();
  }
};

TEST_F(MartinHouBlendTest, ZeotropesBoilOverAGlideAndTheAzeotropeDoesNot) {
  TR407C r407c;
  // Each call names two known properties with their values. Quality 0 gives the bubble pressure
  // and quality 1 the dew pressure at the same temperature.
  const Extended bubble = Call(r407c, &TPropertyObject::Pressure, T, 280, X, 0);
  const Extended dew = Call(r407c, &TPropertyObject::Pressure, T, 280, X, 1);
  EXPECT_EQ(ErrorNumber, 0);
  // Requires a clear gap of over 10 %, so that rounding in the solver cannot pass for a glide.
  EXPECT_GT(bubble, 1.1L * dew);
  // a pressure between the lines is a two-phase state with x = 1 - (P - Pd)/(Pb - Pd)
  const Extended middle = (bubble + 3 * dew) / 4;
  // The pressure lies a quarter of the way up from the dew to the bubble line: (Pb + 3 Pd)/4 - Pd
  // = (Pb - Pd)/4, which gives x = 1 - 1/4 = 0.75.
  EXPECT_NEAR(Call(r407c, &TPropertyObject::Quality, T, 280, P, middle), 0.75L, 1E-9L);
  // (P, x) solves the bubble and dew temperatures
  EXPECT_NEAR(Call(r407c, &TPropertyObject::Temperature, P, bubble, X, 0), 280, 0.01L);
  EXPECT_NEAR(Call(r407c, &TPropertyObject::Temperature, P, dew, X, 1), 280, 0.01L);
  EXPECT_EQ(ErrorNumber, 0);

  TR507A r507a;
  EXPECT_FALSE(r507a.Zeotropic);
  // Exact equality is intended: without a glide, quality must have no influence at all on the
  // saturation pressure.
  EXPECT_EQ(Call(r507a, &TPropertyObject::Pressure, T, 280, X, 0), Call(r507a, &TPropertyObject::Pressure, T, 280, X, 1));
}

TEST_F(MartinHouBlendTest, BlendTransportDependsOnTemperatureAndDensity) {
  TR410A r410a;
  const TMHBlendTransport& c = r410a.Transport;
  for (const Extended pressure : {Extended(500), Extended(3000)}) {  // vapour and compressed liquid at 300 K
    const Extended mu = Call(r410a, &TPropertyObject::Viscosity, T, 300, P, pressure);
    const Extended k = Call(r410a, &TPropertyObject::Conductivity, T, 300, P, pressure);
    // The correlations take density, so it is derived from the volume at the same state; the
    // expected values then test the transport formulas, not the equation of state.
    const Extended rho = 1 / Call(r410a, &TPropertyObject::Volume, T, 300, P, pressure);
    ASSERT_EQ(ErrorNumber, 0);
    // The dilute part is quadratic in temperature for viscosity (90000 is 300 squared) but linear
    // for conductivity.
    Extended muExpected = c.ViscDilute[0] + c.ViscDilute[1] * 300 + c.ViscDilute[2] * 90000;
    Extended kExpected = c.CondDilute[0] + c.CondDilute[1] * 300;
    for (int j = 1; j <= 6; ++j) muExpected += c.ViscDense[j - 1] * std::pow(rho, j);
    // Conductivity uses the density divided by RhoRef and four powers, whereas viscosity uses the
    // plain density and six. Mixing up the two forms would show most in the liquid.
    for (int j = 1; j <= 4; ++j) kExpected += c.CondDense[j - 1] * std::pow(rho / c.RhoRef, j);
    // The viscosity sum is in micro Pa s, hence the division by 1E6; the conductivity sum needs
    // only 1000.
    EXPECT_NEAR(mu, muExpected / 1E6L, 1E-12L) << pressure;
    EXPECT_NEAR(k, kExpected / 1000, 1E-12L) << pressure;
  }
  // R410A at 300 K: about 13 micro Pa s in the vapour and 110 micro Pa s in the liquid
  EXPECT_NEAR(Call(r410a, &TPropertyObject::Viscosity, T, 300, P, 500), 13.5E-6L, 2E-6L);
  EXPECT_NEAR(Call(r410a, &TPropertyObject::Viscosity, T, 300, P, 3000), 110E-6L, 25E-6L);
  for (const char* name : {"Viscosity", "Conductivity"}) {
    // Cleared on each pass, so the error number checked below belongs to this property and not to
    // the one before.
    ErrorNumber = 0;
    const Operation op = std::string(name) == "Viscosity" ? &TPropertyObject::Viscosity : &TPropertyObject::Conductivity;
    // At x = 0.5 there are two phases and no single transport value, so the result is -999 and the
    // message parameter names the property refused.
    EXPECT_EQ(Call(r410a, op, T, 280, X, 0.5L), -999);
    EXPECT_EQ(ErrorNumber, msg::NotDeterminedTwoPhase);
    EXPECT_EQ(MessageParams[1], name);
  }
}

TEST_F(MartinHouBlendTest, BlendFileUsesThePureTransportAndRefusesStatesBetweenItsLines) {
  // R410A's set in the blend layout, with R12's transport blocks
  const TMHCoefficients& c = *MHCoefficientSet(22);
  const TMHCoefficients& r12 = *MHCoefficientSet(2);
  std::ostringstream out;
  // 21 significant digits carry an 80-bit extended value through text unchanged; the stream's
  // default of 6 would spoil the comparison with the built-in set.
  out.precision(21);
  out << "// blend written from a built-in set\nMYBLEND\n72.584\n400\n";
  for (int i = 1; i <= 7; ++i) out << c[i] << "\n";
  // The file pairs slots on one line: 8 with 48, 9 with 49, up to 13 with 53.
  for (int i = 0; i <= 5; ++i) out << c[8 + i] << " " << c[48 + i] << "\n";
  for (int i = 14; i <= 44; ++i) out << c[i] << "\n";
  // Seven values follow this 7, slots 55 to 61.
  out << "7\n";
  for (int i = 55; i <= 61; ++i) out << c[i] << "\n";
  // The R12 values fill slots 66 to 78 and 82 to 94, thirteen in each block; slots 79 to 81 are
  // not written.
  for (int i = 66; i <= 78; ++i) out << r12[i] << "\n";
  for (int i = 82; i <= 94; ++i) out << r12[i] << "\n";
  const int row = 91;
  const auto path = std::filesystem::temp_directory_path() / ("qor_mh_blend_file_test_" + std::to_string(::getpid()) + ".MHE");
  std::ofstream(path, std::ios::binary) << out.str();
  // The table holds plain pointers that must be deleted by hand. Clearing the entry afterwards
  // avoids a dangling pointer and a second delete.
  delete MHCoefficientTable[row];
  MHCoefficientTable[row] = nullptr;
  SubstanceTable[row] = TSubstanceInfo{};
  // The same name as on the second line of the file.
  SubstanceTable[row].Name = "MYBLEND";
  SubstanceTable[row].FilePath = path.string();
  SubstanceTable[row].Kind = 2;
  {
    // The inner block ends the fluid's life before the coefficient set of its row is deleted
    // below.
    TMHEFileFluid blend(row);
    blend.SubstanceRow = row;
    ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
    EXPECT_TRUE(blend.Zeotropic);
    // the file's set has the same equations as the built-in R410A
    TR410A r410a;
    const Extended pFile = Call(blend, &TPropertyObject::Pressure, T, 280, X, 0.3L);
    // -99 is neither set 22 nor row 91, so the built-in fluid cannot be answered from state left
    // by the file's blend at the same temperature and quality.
    MHCacheSet = -99;
    EXPECT_NEAR(pFile, Call(r410a, &TPropertyObject::Pressure, T, 280, X, 0.3L), 1E-9L);
    // just inside the bubble line
    ErrorNumber = 0;
    // Even a quality this near the bubble line counts as two-phase. The error number differs from
    // the one the built-in R410A gives between its lines.
    EXPECT_EQ(Call(blend, &TPropertyObject::Viscosity, T, 280, X, 0.0005L), -999);
    EXPECT_EQ(ErrorNumber, msg::SpecifiedStateTwoPhase);
    // a vapour takes R12's gas correlation with the dense-gas correction
    ErrorNumber = 0;
    EXPECT_GT(Call(blend, &TPropertyObject::Viscosity, T, 300, P, 100), 0);
    EXPECT_EQ(ErrorNumber, 0);
  }
  // The tables are global to the process, so the row is emptied again for the tests that follow.
  delete MHCoefficientTable[row];
  MHCoefficientTable[row] = nullptr;
  SubstanceTable[row] = TSubstanceInfo{};
  std::filesystem::remove(path);
}

TEST_F(MartinHouBlendTest, EveryBuiltInFluidConstructsAndSolvesASaturatedState) {
  std::unique_ptr<TMartinHouFluid> fluids[] = {
      std::make_unique<TR11>(),      std::make_unique<TR12>(),      std::make_unique<TR13>(),
      std::make_unique<TR14>(),      std::make_unique<TR22_mh>(),   std::make_unique<TR114>(),
      std::make_unique<TR500>(),     std::make_unique<TR502>(),     std::make_unique<TR134a_mh>(),
      std::make_unique<TAmmonia_mh>(), std::make_unique<TPropane_mh>(), std::make_unique<TR141b>(),
      std::make_unique<TR407C>(),    std::make_unique<TR410A>(),    std::make_unique<TR404A>(),
      std::make_unique<TR507A>(),    std::make_unique<TR508B>()};
  for (auto& fluid : fluids) {
    // Reset for each fluid, so a failure is reported under the right class name and does not
    // spread to the next.
    ErrorNumber = 0;
    ASSERT_NE(fluid->Coefficients, nullptr) << fluid->ClassName();
    const Extended Tc = fluid->T_crit();
    // 0.8 Tc puts every fluid at a comparable saturated state, whatever its critical temperature.
    const Extended pressure = Call(*fluid, &TPropertyObject::Pressure, T, 0.8L * Tc, X, 1);
    EXPECT_EQ(ErrorNumber, 0) << fluid->ClassName();
    EXPECT_GT(pressure, 0) << fluid->ClassName();
    EXPECT_LT(pressure, fluid->P_crit()) << fluid->ClassName();
    // Runs the dew line backwards: the pressure just found must return the temperature it came
    // from, within 0.02 K.
    EXPECT_NEAR(Call(*fluid, &TPropertyObject::Temperature, P, pressure, X, 1), 0.8L * Tc, 0.02L)
        << fluid->ClassName();
    EXPECT_GE(fluid->AcentricFactor(), 0) << fluid->ClassName();
  }
}

}  // namespace
}  // namespace qor::mhtest
