// What a FUNCTION, PROCEDURE or SUBPROGRAM is given: arrays of the wrong size, array ranges in an
// equation's call, complex values for a routine that runs in real numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "text_problem.h"

namespace qor {
namespace {

using testing_support::Lines;

// Solves short problem texts in which a routine is handed arguments that do not fit its header or
// its real arithmetic, and checks that they are refused or computed in full. Solve returns 0 or
// the number of the message that stopped it, and the refused size and CALL cases also look for the
// routine's name in the last reported text. Tests that loop over refused texts call SetUp and
// TearDown themselves for each text, then SetUp once more before the case that must succeed.
class RoutineArguments : public testing_support::TTextProblemTest {};

TEST_F(RoutineArguments, AnArrayGivenFewerValuesThanItHoldsIsRefusedNamingTheCall) {
  struct Case {
    std::string text;
    const char* routine;
  };
  // Both arrays are one value short, four declared against three given and three against two; the
  // first goes through a CALL statement, the second through a function in an equation.
  const Case cases[] = {
      {Lines({"PROCEDURE st(x[1..4] : m)", " m := x[1] + x[2] + x[3] + x[4]", "END", "w[1] = 1", "w[2] = 2",
              "w[3] = 3", "CALL st(w[1..3] : a)"}),
       "PROCEDURE st"},
      {Lines({"FUNCTION tot(x[1..3])", " tot := x[1] + x[2] + x[3]", "END", "w[1] = 1", "w[2] = 2",
              "a = tot(w[1..2])"}),
       "FUNCTION tot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // GoogleTest has already run SetUp before the body and will run TearDown after it, so the
    // extra SetUp behind the loop is matched by the framework's own TearDown.
    SetUp();
    EXPECT_EQ(Solve(c.text), msg::CallGivesValuesHolds);
    EXPECT_NE(OpenProblemRecords.LastReported.Text.find(c.routine), std::string::npos)
        << OpenProblemRecords.LastReported.Text;
    TearDown();
  }
  // The whole array, and a routine given single values, still run.
  SetUp();
  ASSERT_EQ(Solve(Lines({"PROCEDURE st(x[1..4] : m)", " m := x[1] + x[2] + x[3] + x[4]", "END", "w[1] = 1", "w[2] = 2",
                         "w[3] = 3", "w[4] = 4", "CALL st(w[1..4] : a)"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("a"), 10);
}

TEST_F(RoutineArguments, AnArrayRangeIsAcceptedInAnEquationsSubprogramCall) {
  // Used in an equation, the last argument picks the output: 1 gives S = 1+2+3 = 6 and 2 gives P =
  // 1*2*3*2 = 12. The CALL fetches both at once and must agree.
  ASSERT_EQ(Solve(Lines({"SUBPROGRAM tot(x[1..3], n : S, P)", " S = x[1] + x[2] + x[3]", " P = x[1]*x[2]*x[3]*n",
                         "END", "v[1] = 1", "v[2] = 2", "v[3] = 3", "z = tot(v[1..3], 2, 1)", "q = tot(v[1..3], 2, 2)",
                         "CALL tot(v[1..3], 2 : S1, P1)"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("z"), 6);
  EXPECT_EQ(Value("q"), 12);
  EXPECT_EQ(Value("S1"), 6);
  EXPECT_EQ(Value("P1"), 12);
}

TEST_F(RoutineArguments, AComplexValueForARoutineIsRefusedNotCutToItsRealPart) {
  // Dropping the imaginary part would quietly give f = 2 and g = 1 + 3 = 4, so a message is
  // required instead.
  for (const std::string& text :
       {Lines({"$COMPLEX ON", "FUNCTION f(a)", " f := a*2", "END", "y = f(1 + 1*i)"}),
        Lines({"$COMPLEX ON", "FUNCTION g(a, b)", " g := a + b", "END", "z = 3 - 2*i", "y = g(1, z)"})}) {
    SCOPED_TRACE(text);
    SetUp();
    EXPECT_EQ(Solve(text), msg::EvaluatedRealNumbersCannot);
    TearDown();
  }
  // Real values still pass in complex mode.
  SetUp();
  ASSERT_EQ(Solve(Lines({"$COMPLEX ON", "FUNCTION f(a)", " f := a*2", "END", "y = f(1.5)"})), 0)
      << OpenProblemRecords.LastReported.Text;
}

TEST_F(RoutineArguments, ACallStatementGivenAComplexValueIsRefusedNotCutToItsRealPart) {
  const std::string procedure = Lines({"$COMPLEX ON", "PROCEDURE p(a, c : b, d)", " b := a*2", " d := c + a", "END"});
  // The complex value arrives as an expression, as a variable whose equation follows the CALL, and
  // as one set before it.
  for (const std::string& call : {Lines({"CALL p(1 + 1*i, 2 : y, q)"}), Lines({"CALL p(3, z : y, q)", "z = 3 + 2*i"}),
                                   Lines({"z = 2*i", "CALL p(z, 1 : y, q)"})}) {
    SCOPED_TRACE(call);
    SetUp();
    EXPECT_EQ(Solve(procedure + call), msg::EvaluatedRealNumbersCannot);
    EXPECT_NE(OpenProblemRecords.LastReported.Text.find("PROCEDURE p"), std::string::npos)
        << OpenProblemRecords.LastReported.Text;
    TearDown();
  }
  // Real values, given directly or by a variable solved after the call, still run.
  SetUp();
  ASSERT_EQ(Solve(procedure + Lines({"CALL p(z, 1.5 : y, q)", "z = 3"})), 0) << OpenProblemRecords.LastReported.Text;
  // With a = 3 and c = 1.5 the outputs are b = 6 and d = 4.5; the _r names read their real parts.
  EXPECT_EQ(Value("y_r"), 6);
  EXPECT_EQ(Value("q_r"), 4.5);
}

TEST_F(RoutineArguments, ComplexArrayRangesSumAndExportTheirParts) {
  ASSERT_EQ(Solve(Lines({"$COMPLEX ON", "w[1] = 1 + 2*i", "w[2] = 2 + 4*i", "s = sum(w[1..2])",
                         "t = sum(w[k], k=1,2)", "a = average(w[1..2])"})),
            0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("s_r"), 3);
  EXPECT_EQ(Value("s_i"), 6);
  EXPECT_EQ(Value("t_r"), 3);
  EXPECT_EQ(Value("t_i"), 6);
  EXPECT_EQ(Value("a_r"), 1.5);
  EXPECT_EQ(Value("a_i"), 3);

  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("qor_complex_export_" + std::to_string(::getpid()) + ".csv");
  // The switch is global, so it is put back before the ASSERT below, which leaves the test at once
  // on failure.
  AllowWritesAnywhere = true;
  const std::int32_t result = Solve(Lines({"$COMPLEX ON", "z = 1 + 2*i"}) + "$EXPORT '" + file.string() + "' z\r\n");
  AllowWritesAnywhere = false;
  ASSERT_EQ(result, 0) << OpenProblemRecords.LastReported.Text;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // A complex variable takes two columns, real part then imaginary part.
  EXPECT_EQ(text.str(), "1.00000000E+00,2.00000000E+00\r\n");
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace
}  // namespace qor
