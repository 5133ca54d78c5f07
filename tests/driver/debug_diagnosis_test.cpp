// The count diagnosis, the constrained lists and the unit-check list of broken problems, and the order and
// marking of the Residuals listing, computed headless from compiled problems.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "compiler/unit_check.h"
#include "commands/settings_changes.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/debug_diagnosis.h"
#include "driver/engine.h"
#include "driver/residual_listing.h"
#include "platform/headless.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

// A Rankine-like cycle of 20 equations in 20 variables (simple fits in place of the property functions).
const std::vector<std::string> Rankine = {
    "P[1] = 10",
    "P[2] = 8000",
    "P[3] = P[2]",
    "P[4] = P[1]",
    "T[1] = 45",
    "h[1] = 4.18*T[1]",
    "v[1] = 0.001",
    "w_p = v[1]*(P[2]-P[1])",
    "h[2] = h[1] + w_p",
    "T[3] = 500",
    "h[3] = 2800 + 2*(T[3]-300) + 0.01*P[3]",
    "s[3] = 6 + 0.001*T[3] + 0.0001*h[3]",
    "s[4] = s[3]",
    "h[4] = 2000 + 100*s[4] - 0.001*P[4]",
    "w_t = h[3] - h[4]",
    "q_in = h[3] - h[2]",
    "q_out = h[4] - h[1]",
    "w_net = w_t - w_p",
    "eta = w_net/q_in",
    "m_dot = 100/w_net",
};

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> Names(const std::vector<TDiagnosedVariable>& list) {
  std::vector<std::string> out;
  for (const TDiagnosedVariable& v : list) out.push_back(v.Name);
  return out;
}

class DebugDiagnosis : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    test_support::SetProgramSilent(false);
    Preferences.SetAutoCheckUnits(true);
    Preferences.SetComplexMode(false);
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    headless_->boxes.clear();
  }
  void TearDown() override { Preferences.SetByte(TPreferences::OffShowRoutineValues, 0); }
  // Solves; the offer of the Debug information is answered Yes, so the blocks are decomposed.
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    ErrorNumber = 0;
    CompileAndSolve(false, commands::ProgramRunMode());
  }
  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
};

TEST_F(DebugDiagnosis, BrokenSetsNameTheirLikelyCause) {
  struct TCase {
    const char* what;
    std::vector<std::string> lines;
    std::int32_t missing;
    std::vector<std::string> once;      // exactly these, in sorted order
    std::vector<std::string> involved;  // at least these
    std::vector<std::string> notInvolved;
  };
  std::vector<std::string> typo = Rankine;
  typo[10] = "h[3] = 2800 + 2*(T[3]-300) + 0.01*P3";
  std::vector<std::string> dropped = Rankine;
  dropped.erase(dropped.begin() + 9);  // T[3] = 500
  // a surplus equation in a simultaneous set (one that is solved singly is refused by the compile)
  const std::vector<std::string> surplus = {"x + y = 3", "x - y = 1", "z = x*2", "z + y*x = 5"};
  const std::vector<TCase> cases = {
      {"typo P3 for P[3]", typo, 1, {"eta", "m_dot", "P3", "P[3]", "q_out"}, {"P3", "w_net", "h[3]"}, {"P[1]", "T[3]"}},
      {"missing equation", dropped, 1, {"eta", "m_dot", "q_out"}, {"w_net", "h[3]", "h[4]"}, {"P[1]", "T[1]", "P[3]"}},
      {"over-specified", surplus, -1, {}, {"x", "y"}, {"z"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Solve(Join(c.lines));
    ASSERT_NE(MainModule, nullptr);
    ASSERT_TRUE(DebugWindowOpened);
    const TCountDiagnosis d = DiagnoseEquationCount(*MainModule);
    EXPECT_EQ(d.Missing, c.missing);
    EXPECT_EQ(Names(d.Once), c.once);
    const std::vector<std::string> involved = Names(d.Involved);
    for (const std::string& name : c.involved) EXPECT_NE(std::find(involved.begin(), involved.end(), name), involved.end()) << name;
    for (const std::string& name : c.notInvolved) EXPECT_EQ(std::find(involved.begin(), involved.end(), name), involved.end()) << name;
    if (c.missing < 0) {
      // the surplus equation's variables: those of the equations left without a block
      EXPECT_FALSE(d.Involved.empty());
      for (const TDiagnosedVariable& v : d.Involved) EXPECT_GT(v.Line, 0);
    }
  }
}

TEST_F(DebugDiagnosis, TheOnceListGivesTheSourceLineOfTheStrayVariable) {
  std::vector<std::string> typo = Rankine;
  typo[10] = "h[3] = 2800 + 2*(T[3]-300) + 0.01*P3";
  Solve(Join(typo));
  const TCountDiagnosis d = DiagnoseEquationCount(*MainModule);
  ASSERT_EQ(d.Once.size(), 5u);
  EXPECT_EQ(d.Once[2].Name, "P3");
  EXPECT_EQ(d.Once[2].Line, 11);
  EXPECT_EQ(d.Once[3].Name, "P[3]");
  EXPECT_EQ(d.Once[3].Line, 3);
}

TEST_F(DebugDiagnosis, AModuleWhoseOwnCountsDifferIsTheDiagnosedUnit) {
  Solve("MODULE Sq(a : b)\n b = a^2 + c\nEND\nCALL Sq(2 : y)\n");
  ASSERT_TRUE(DebugWindowOpened);
  TModuleRecord* unit = UnitWithCountMismatch();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Name, "Sq");
  const TCountDiagnosis d = DiagnoseEquationCount(*unit, 1);
  EXPECT_EQ(d.Missing, 1);
  const std::vector<std::string> once = Names(d.Once);
  EXPECT_NE(std::find(once.begin(), once.end(), "c"), once.end());
}

TEST_F(DebugDiagnosis, ConstrainedListsNameLimitsAndUnsolvedEquations) {
  // x cannot reach the root 4 because of its upper limit 1: x sits at the limit, the equation stays above
  // tolerance. y sits exactly at its lower limit; z at 1E-90 above a lower limit 0 is not listed.
  Solve("x^2 = 16\ny = 2\nz = 1E-90\n");
  MainModule->Variable(LookupVariable(*MainModule, "x"))->Upper = 1;
  MainModule->Variable(LookupVariable(*MainModule, "y"))->Lower = 2;
  MainModule->Variable(LookupVariable(*MainModule, "z"))->Lower = 0;
  Solve("x^2 = 16\ny = 2\nz = 1E-90\n");
  std::vector<std::string> names;
  for (const TConstrainedVariable& v : ConstrainedVariables()) names.push_back(v.Name + (v.AtLower ? " lower" : " upper"));
  EXPECT_EQ(names, (std::vector<std::string>{"x upper", "y lower"}));
  const std::vector<TConstrainedEquation> equations = ConstrainedEquations();
  ASSERT_EQ(equations.size(), 1u);
  EXPECT_EQ(equations[0].Text, "x^2=16");
}

TEST_F(DebugDiagnosis, UnitProblemsKeepTheirWholeText) {
  // A long statement with a unit problem: the list carries the check's text as it stands.
  std::string text = "L1 = 3\nT1 = 4\n";
  std::string rhs = "L1";
  for (int i = 0; i < 33; ++i) rhs += "+L1*" + std::to_string(i + 2);
  text += "Q = " + rhs + " + T1\n";
  Solve(text);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  ASSERT_GT(LookupVariable(*MainModule, "Q"), 0);
  MainModule->Variable(LookupVariable(*MainModule, "L1"))->Units = "m";
  MainModule->Variable(LookupVariable(*MainModule, "T1"))->Units = "s";
  MainModule->Variable(LookupVariable(*MainModule, "Q"))->Units = "m";
  const std::vector<TUnitProblem> problems = ListUnitProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_FALSE(problems[0].Heading);
  ErrorNumber = 0;
  CheckEquationUnits(MainModule, problems[0].Equation, 259, 0, false);
  EXPECT_EQ(problems[0].Message, MessageText);
  EXPECT_GT(problems[0].Message.size(), 120u);
  ErrorNumber = 0;
  EXPECT_NE(problems[0].Text.find("+T1"), std::string::npos);
  // switching its check off takes it out of the list
  problems[0].Equation->CheckUnits = 0;
  EXPECT_TRUE(ListUnitProblems().empty());
}

// The counts and the list are made over the same statements: a called SUBPROGRAM's equations take part
// while the routines' values are shown, a $PRIVATE SUBPROGRAM's never.
TEST_F(DebugDiagnosis, UnitProblemCountsAndTheListCoverTheSameStatements) {
  Solve("SUBPROGRAM Open(L, t : s)\n  s = L + t\nEND\n"
        "SUBPROGRAM Hidden(L, t : s)\n$PRIVATE\n  s = L + t\nEND\n"
        "length = 2\ntime = 3\nCALL Open(length, time : s1)\nCALL Hidden(length, time : s2)\n"
        "total = length + time\n");
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  MainModule->Variable(LookupVariable(*MainModule, "length"))->Units = "m";
  MainModule->Variable(LookupVariable(*MainModule, "time"))->Units = "s";
  TModuleRecord* open = nullptr;
  TModuleRecord* hidden = nullptr;
  for (const auto& unit : ModuleList) {
    if (!unit || unit->IsMainProgram()) continue;
    unit->Variable(LookupVariable(*unit, "L"))->Units = "m";
    unit->Variable(LookupVariable(*unit, "t"))->Units = "s";
    (unit->Name == "Open" ? open : hidden) = unit.get();
  }
  ASSERT_NE(open, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(UnitCheckedSubprogram(*open));
  EXPECT_FALSE(UnitCheckedSubprogram(*hidden));

  const auto listed = [] {
    std::vector<std::string> out;
    for (const TUnitProblem& p : ListUnitProblems()) out.push_back((p.Heading ? "# " : "") + p.Text);
    return out;
  };
  const auto equations = [](const std::vector<std::string>& list) {
    return static_cast<std::int32_t>(std::count_if(list.begin(), list.end(), [](const std::string& l) { return l.rfind("# ", 0) != 0; }));
  };
  for (const std::uint8_t shown : {0, 1}) {
    Preferences.SetByte(TPreferences::OffShowRoutineValues, shown);
    MarkUnitChecksPending();
    const std::int32_t counted = CountUnitProblems(shown != 0);
    const std::vector<std::string> list = listed();
    SCOPED_TRACE(::testing::PrintToString(list));
    EXPECT_EQ(counted, equations(list));
    EXPECT_EQ(CountUnitProblemsOf(*open), 1);  // its own tab counts it in any case
    EXPECT_EQ(CountUnitProblemsOf(*hidden), 0);
    if (shown != 0) {
      EXPECT_EQ(list, (std::vector<std::string>{"# Subprogram Open", "s=L+t", "# Main Program", "total=length+time"}));
    } else {
      EXPECT_EQ(list, (std::vector<std::string>{"total=length+time"}));
    }
  }
}

// The count of unit problems after a solve is the count Check Units lists, also after the unit system
// changed (the same equations are compiled again under the other temperature unit) and after it changed
// back, at every solve.
TEST_F(DebugDiagnosis, TheCountAfterASolveIsTheListAfterAUnitSystemChange) {
  const TUnitSettings saved = UnitSettings;
  const std::string text =
      "T_k1 = 300 \"[K]\"\nT_k2 = 310 \"[K]\"\nT_c1 = 25 \"[C]\"\nT_c2 = 35 \"[C]\"\n"
      "h_k1 = enthalpy(Air, T=T_k1) \"[kJ/kg]\"\nh_k2 = enthalpy(Air, T=T_k2) \"[kJ/kg]\"\n"
      "h_c1 = enthalpy(Air, T=T_c1) \"[kJ/kg]\"\nh_c2 = enthalpy(Air, T=T_c2) \"[kJ/kg]\"\n"
      "L = 2 \"[m]\"\ntime = 3 \"[s]\"\nmixed = L + time \"[m]\"\n";
  const auto countsAgree = [&](const char* when) {
    Solve(text);
    ASSERT_EQ(ErrorNumber, 0) << when << ": " << MessageText;
    const std::int32_t counted = CountUnitProblems(false);
    const std::int32_t listed = static_cast<std::int32_t>(ListUnitProblems().size());
    EXPECT_EQ(counted, listed) << when;
    EXPECT_GT(listed, 0) << when;
  };
  UnitSettings.TemperatureUnit = 0;  // C
  commands::CommitUnitSettings();
  countsAgree("first solve in C");
  UnitSettings.TemperatureUnit = 1;  // K
  commands::CommitUnitSettings();
  countsAgree("first solve in K");
  countsAgree("second solve in K");
  UnitSettings.TemperatureUnit = 0;
  commands::CommitUnitSettings();
  countsAgree("first solve in C again");
  countsAgree("second solve in C again");
  UnitSettings = saved;
}

TEST_F(DebugDiagnosis, ResidualListingFollowsTheSolvingOrderAndMarksEachBlocksVariables) {
  Solve("x + y = 3\nx - y = 1\nz = x*2\nw = 5\n");
  ASSERT_EQ(ErrorNumber, 0);
  const std::vector<TResidualSection> sections = BuildResidualListing();
  ASSERT_EQ(sections.size(), 1u);
  const TResidualSection& s = sections[0];
  ASSERT_EQ(s.Entries.size(), 4u);
  // w fixed or solved first, then the block of x and y, then z
  std::vector<std::string> texts;
  for (const TResidualEntry& e : s.Entries) texts.push_back(e.Text);
  const auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
  EXPECT_LT(at("\x01w\x01=5"), at("\x01x\x01+\x01y\x01=3"));
  EXPECT_LT(at("\x01x\x01-\x01y\x01=1"), at("\x01z\x01=x*2")) << ::testing::PrintToString(texts);
  for (const TResidualEntry& e : s.Entries) EXPECT_EQ(e.Units, TUnitState::Ok);
  EXPECT_EQ(s.Summary.substr(0, 21), "There are a total of ");
}

TEST_F(DebugDiagnosis, WholeWordMarkingLeavesLongerNamesAlone) {
  const struct {
    std::string text, name, expected;
  } cases[] = {
      {"x=xx+x", "x", "\x01x\x01=xx+\x01x\x01"},
      {"X1=x1*2", "x1", "\x01X1\x01=\x01x1\x01*2"},
      {"ab=b", "b", "ab=\x01" "b\x01"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    MarkWholeWord(text, c.name, BoldMark);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qor
