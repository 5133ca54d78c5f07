// Problems in complex mode compiled and solved as a Solve command does it: the results of routines run in
// real numbers, the values the user typed, and the mode as part of the problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/progress_dialog.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "driver/problem_records.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

class ComplexProblems : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    ErrorNumber = 0;
    MessageText.clear();
    OpenProblemRecords.LastReported.MessageId = 0;
    OpenProblemRecords.LastReported.Text.clear();
    test_support::SetProgramSilent(false);
    StopCriteria = TStopCriteria{};
    headless_->boxes.clear();
  }
  void TearDown() override {
    ReleaseProgressDlg();
    Preferences.SetComplexMode(false);
    DefaultPreferences.SetComplexMode(false);
    DefaultPreferences.SetByte(TPreferences::OffImaginaryJ, 0);
    ImaginaryUnit = "i";
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
  }

  std::int32_t Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    CompileAndSolve(false, commands::ProgramRunMode());
    return HasError() ? ErrorNumber : OpenProblemRecords.LastReported.MessageId;
  }
  bool Has(const std::string& name) const { return LookupVariable(*MainModule, name) > 0; }
  Extended Value(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainModule->Variable(k)->Value : NoValue;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
};

// A routine runs in real numbers: the outputs of a CALL have imaginary parts, and they are 0, as a
// FUNCTION's result has it, whatever kind of routine the CALL runs.
TEST_F(ComplexProblems, OutputsOfACallHaveImaginaryPartsOfZero) {
  struct TCase {
    const char* What;
    std::string Text;
    std::vector<std::pair<const char*, Extended>> Values;
  };
  const std::vector<TCase> cases = {
      {"procedure",
       "$COMPLEX ON\r\nPROCEDURE pp(a : b)\r\n  b := 3*a\r\nEND\r\nx = 5\r\nCALL pp(x : y)\r\nw = y*(1+i)\r\n",
       {{"y_r", 15}, {"y_i", 0}, {"w_r", 15}, {"w_i", 15}}},
      {"procedure with two outputs",
       "$COMPLEX ON\r\nPROCEDURE two(a : b, c)\r\n  b := a + 1\r\n  c := 2*a\r\nEND\r\nCALL two(4 : p, q)\r\n"
       "z = p + q*i\r\n",
       {{"p_r", 5}, {"p_i", 0}, {"q_r", 8}, {"q_i", 0}, {"z_r", 5}, {"z_i", 8}}},
      {"subprogram",
       "$COMPLEX ON\r\nSUBPROGRAM S(a : b)\r\n  b = 2*a\r\nEND\r\nCALL S(3 : r)\r\nv = r*i\r\n",
       {{"r_r", 6}, {"r_i", 0}, {"v_r", 0}, {"v_i", 6}}},
      {"output named as its real part",
       "$COMPLEX ON\r\nPROCEDURE pp(a : b)\r\n  b := 3*a\r\nEND\r\nCALL pp(2 : y_r)\r\ny_i = 1\r\nw = y*2\r\n",
       {{"y_r", 6}, {"y_i", 1}, {"w_r", 12}, {"w_i", 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(Solve(c.Text), 0) << MessageText;
    for (const auto& [name, value] : c.Values) EXPECT_EQ(Value(name), value) << name;
    ResetProblem();
  }
}

// In complex mode a value the user typed, and every value known exactly, keeps its value: an AC circuit.
TEST_F(ComplexProblems, TypedValuesKeepTheirValues) {
  const std::string text =
      "$COMPLEX ON\r\nf = 50\r\nomega = 2*pi*f\r\nR = 10\r\nL = 0.05\r\nC = 100e-6\r\nZ_L = i*omega*L\r\n"
      "Z_C = 1/(i*omega*C)\r\nZ = R + Z_L + Z_C\r\nV = 120\r\nIcur = V/Z\r\n";
  ASSERT_EQ(Solve(text), 0) << MessageText;
  for (const auto& [name, value] : std::vector<std::pair<const char*, Extended>>{
           {"f_r", 50}, {"f_i", 0}, {"R_r", 10}, {"L_r", 0.05L}, {"C_r", 100e-6L}, {"V_r", 120}, {"V_i", 0}})
    EXPECT_EQ(Value(name), value) << name;
  EXPECT_EQ(Value("Z_r"), 10);
  EXPECT_EQ(Value("Z_L_r"), 0);
}

// A unit given fewer values for an array than the array holds names the unit and the array, in a CALL
// statement and in an equation alike.
TEST_F(ComplexProblems, AShortArrayGivenToAUnitNamesTheUnitAndTheArray) {
  const std::string head = "x[1] = 1\r\nx[2] = 2\r\n";
  const struct {
    std::string Text;
    const char* Said;
  } cases[] = {
      {"SUBPROGRAM S(a[1..3] : b)\r\n  b = a[1] + a[2] + a[3]\r\nEND\r\n" + head + "CALL S(x[1..2] : y)\r\n",
       "The call of SUBPROGRAM S gives 2 values for Array a, which holds 3 values."},
      {"SUBPROGRAM S(a[1..3] : b)\r\n  b = a[1] + a[2] + a[3]\r\nEND\r\n" + head + "y = S(x[1..2], 1)\r\n",
       "The call of SUBPROGRAM S gives 2 values for Array a, which holds 3 values."},
      {"MODULE M(a[1..3] : b)\r\n  b = a[1] + a[2] + a[3]\r\nEND\r\n" + head + "CALL M(x[1..2] : y)\r\n",
       "The call of MODULE M gives 2 values for Array a, which holds 3 values."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Solve(c.Text), msg::CallGivesValuesHolds);
    std::string text;
    GetMessageText(0, msg::CallGivesValuesHolds, text);
    EXPECT_EQ(text, c.Said);
    ErrorNumber = 0;
    ResetProblem();
  }
}

// A complex value given to a procedure is still refused, not run on its real part.
TEST_F(ComplexProblems, AProcedureStillRefusesAComplexInput) {
  EXPECT_EQ(Solve("$COMPLEX ON\r\nPROCEDURE pp(a : b)\r\n  b := 3*a\r\nEND\r\nx = 5 + 2*i\r\nCALL pp(x : y)\r\n"),
            msg::EvaluatedRealNumbersCannot);
}

// Complex mode belongs to the problem: after a complex problem, the next one (New or Open reset the
// problem) starts in the mode and with the imaginary unit of the defaults.
TEST_F(ComplexProblems, TheNextProblemStartsFromTheDefaultMode) {
  ASSERT_EQ(Solve("$COMPLEX ON\r\nz = 2 + 3*i\r\n"), 0);
  ASSERT_EQ(MainModule->ComplexMode, 1);
  ImaginaryUnit = "j";
  ResetProblem();
  EXPECT_EQ(MainModule->ComplexMode, 0);
  EXPECT_FALSE(Preferences.ComplexMode());
  EXPECT_EQ(ImaginaryUnit, "i");
  ASSERT_EQ(Solve("a = 1\r\nb = 2\r\nc = max(a, b)\r\n"), 0) << MessageText;
  EXPECT_EQ(Value("c"), 2);
  EXPECT_FALSE(Has("c_r"));

  // defaults in complex mode with j: the next problem takes them
  DefaultPreferences.SetComplexMode(true);
  DefaultPreferences.SetByte(TPreferences::OffImaginaryJ, 1);
  ResetProblem();
  EXPECT_EQ(MainModule->ComplexMode, 1);
  EXPECT_EQ(ImaginaryUnit, "j");
  DefaultPreferences.SetByte(TPreferences::OffImaginaryJ, 0);
}

}  // namespace
}  // namespace qor
