// Lookup, LookupCol, LookupRow, Lookup$Row, LookupCellEmpty, cell assignment, TableValue and NLookupRows
// at run time, on tables of the Lookup window and on lookup files.
#include <cmath>

#include "driver/debug_diagnosis.h"
#include "files/lookup_writer.h"
#include "table_fixture.h"

namespace qor {
namespace {

using testing_support::TableProblem;

class LookupFunctions : public TableProblem {
 protected:
  void SetUp() override {
    TableProblem::SetUp();
    // cell (r, c) = 10 r + c; row 4, column 2 is empty.
    std::vector<std::vector<Extended>> cells;
    for (int r = 1; r <= 5; ++r) {
      std::vector<Extended> row;
      for (int c = 1; c <= 4; ++c) row.push_back(r == 4 && c == 2 ? NoValue : 10.0L * r + c);
      cells.push_back(row);
    }
    LookupTable("Lookup 1", {"A", "B", "C\r[m]", "D"}, cells);
  }
};

TEST_F(LookupFunctions, CellsAndInterpolationBetweenRowsAndColumns) {
  const struct {
    const char* equation;
    Extended expected;
  } cases[] = {
      {"y = Lookup('Lookup 1', 2.5, 3)", (23 + 33) / 2.0L},  // the mean of rows 2 and 3
      {"y = Lookup('Lookup 1', 2, 3.25)", 23.25L},            // a quarter of the way to column 4
      {"y = Lookup('Lookup 1', 2.5, 3.5)", 28.5L},           // both at once
      {"y = Lookup('Lookup 1', 5.5, 4.5)", 54},              // no interpolation past the last row and column
      {"y = Lookup('Lookup 1', 3, 'c')", 33},                // a column by name
      {"y = Lookup(1, 2)", 12},                              // the first table of the window
      {"y = LookupCellEmpty('Lookup 1', 4, 2)", 0},
      {"y = LookupCellEmpty('Lookup 1', 4, 3)", 1},
      {"y = LookupRow('Lookup 1', 1, 26)", 2.5L},            // between rows 2 and 3 of an increasing column
      {"y = LookupRow('Lookup 1', 'D', 1000)", 5},           // above the largest entry: the last row
      {"y = LookupRow('Lookup 1', 'D', -1000)", 1},
      {"y = LookupCol('Lookup 1', 2, 22.5)", 2.5L},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Solve(c.equation), 0) << c.equation;
    EXPECT_NEAR(static_cast<double>(Value("y")), static_cast<double>(c.expected), 1e-12) << c.equation;
  }
}

TEST_F(LookupFunctions, ATableNamedByAStringVariableFollowsItsText) {
  LookupTable("Other", {"A"}, {{7}, {8}});
  ASSERT_EQ(Solve("T$ = 'Lookup 1'\r\ny = Lookup(T$, 2, 1)"), 0) << ErrorNumber;
  EXPECT_NEAR(static_cast<double>(Value("y")), 21, 1e-9);  // solved in a block: the table is known at run time
  ASSERT_EQ(Solve("T$ = 'Other'\r\ny = Lookup(T$, 2, 1)"), 0) << ErrorNumber;
  EXPECT_NEAR(static_cast<double>(Value("y")), 8, 1e-9);
  EXPECT_EQ(Solve("T$ = 'Nowhere'\r\ny = Lookup(T$, 2, 1)"), msg::LookupTableFileName);
}

TEST_F(LookupFunctions, OutOfRangeRowsAndColumns) {
  EXPECT_EQ(Solve("y = Lookup('Lookup 1', 0, 1)"), msg::RowOutsideRangeTable);
  EXPECT_EQ(MessageParams[1], "0");
  EXPECT_EQ(Solve("y = Lookup('Lookup 1', 9, 1)"), msg::RowOutsideRangeTable);
  EXPECT_EQ(Solve("y = Lookup('Lookup 1', 1, 0)"), msg::ColumnOutsideRangeTable);
  // A column past the end reads the last column and leaves one warning.
  ASSERT_EQ(Solve("y = Lookup('Lookup 1', 2, 7)"), 0);
  EXPECT_EQ(Value("y"), 24);
  const std::vector<std::string> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Column 7 is outside the range of the Lookup table.");
  // With warnings off rows and columns are clamped silently.
  Preferences.SetWarningsEnabled(false);
  ASSERT_EQ(Solve("y = Lookup('Lookup 1', 0, 0)"), 0);
  EXPECT_EQ(Value("y"), 11);
  // An empty cell read as a number.
  Preferences.SetWarningsEnabled(true);
  EXPECT_EQ(Solve("y = Lookup('Lookup 1', 4, 2)"), msg::NonNumericValueEncountered);
  EXPECT_EQ(Solve("y = LookupRow('Lookup 1', 9, 1)"), msg::RowColumnReferredLookupcol);
}

TEST_F(LookupFunctions, StringCellsAndLookupStringRow) {
  TTableForm* form = LookupTable("Names", {"Name", "Value"}, {{NoValue, 1}, {NoValue, 2}, {NoValue, 3}});
  TTableColumn* names = form->FirstColumn;
  names->Style = StyleString;
  names->IsString = 1;
  const char* texts[] = {"water", "air", "steam"};
  for (int r = 1; r <= 3; ++r) names->Values[static_cast<std::size_t>(r)] = StoreStringValue(texts[r - 1]);
  ASSERT_EQ(Solve("r = Lookup$Row('Names', 'Name', 'air')\r\ns$ = Lookup$('Names', 3, 'Name')"), 0);
  EXPECT_EQ(Value("r"), 2);
  EXPECT_EQ(GetStringValue(static_cast<long>(Value("s$"))), "steam");
  EXPECT_EQ(Solve("r = Lookup$Row('Names', 'Name', 'ice')"), msg::StringNotFoundColumn);
  EXPECT_EQ(MessageParams[1], "ice");
}

TEST_F(LookupFunctions, CellAssignmentInsideAProcedure) {
  const std::string procedure =
      "PROCEDURE fill(i, x : z)\r\n  Lookup('Lookup 1', i, 2) := x\r\n  z := Lookup('Lookup 1', i, 2)\r\nEND\r\n";
  ASSERT_EQ(Solve(procedure + "CALL fill(4, 7.5 : z)\r\n"), 0) << MessageParams[1] << " " << MessageParams[2];
  EXPECT_EQ(Value("z"), 7.5L);
  std::string text;
  std::uint8_t status = 0;
  EXPECT_EQ(TableForm(TableLookup)->GetMyCell(1, 4, 2, text, 255, status, CellModeAny), 7.5L);
  const std::string expression =
      "PROCEDURE fill(i, x : z)\r\n  Lookup('Lookup 1', i + 1, 2) := x\r\n  z := x\r\nEND\r\n";
  EXPECT_EQ(Solve(expression + "CALL fill(3, 7.5 : z)\r\n"), msg::AlgebraicExpressionsNotAllowed);
}

TEST_F(LookupFunctions, TableValueAndRowCounts) {
  EXPECT_EQ(Solve("y = TableValue('Table 1', 1, 1)"), msg::TableExistUseCommand);
  ParametricColumnVars[0] = 0;
  // A Parametric table of x and y with x set in rows 1 and 2.
  TTableForm* form = nullptr;
  {
    ASSERT_EQ(Solve("x = 1\r\nw = 2"), 0);
    ParametricColumnVars[0] = static_cast<std::int16_t>(LookupVariable(*MainModule, "x"));
    ParametricColumnVars[1] = static_cast<std::int16_t>(LookupVariable(*MainModule, "w"));
    form = NewTable(TableParametric, 3, 2);
    form->TableTitle = "Table 1";
    form->MultipleTableRefresh();
    form->Tabs.back() = "Table 1";
    form->SetmyCell(form->CurrentTable, 0, 4.5L, 1, 1, 1);
    form->SetmyCell(form->CurrentTable, 0, 6.5L, 2, 1, 1);
  }
  const struct {
    const char* equation;
    std::int32_t error;
    Extended expected;
  } cases[] = {
      {"y = TableValue('Table 1', 2, 1)", 0, 6.5L},
      {"y = TableValue('table 1', 1, 'x')", 0, 4.5L},
      {"y = TableValue('Table 1', 4, 1)", msg::FirstArgumentTablevalueFunction, 0},
      {"y = TableValue('Table 1', 3, 1)", msg::CellReferencedTablevalueFunction, 0},
      {"y = TableValue('Table 1', 1, 3)", msg::LastArgumentTablevalueFunction, 0},
      {"y = TableValue('Table 1', 1, 'q')", msg::LastArgumentTablevalueFunction, 0},
      {"y = TableValue('Table 9', 1, 1)", msg::ParametricTableNotExist, 0},
      {"y = NLookupRows('Lookup 1')", 0, 5},
      {"y = NLookupRows('nothing here')", msg::LookupTableFileName, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Solve(c.equation), c.error) << c.equation;
    if (c.error == 0) {
      EXPECT_EQ(Value("y"), c.expected) << c.equation;
    }
  }
}

// The unit check takes a column's units from its header, whether the table is one of the Lookup window
// (its header holds the units after a line break) or a lookup file: the same call gives the same answer.
TEST_F(LookupFunctions, UnitCheckTakesTheUnitsOfWindowAndFileColumnsAlike) {
  LookupTable("t2w", {"a\r[s]", "b\r[m]"}, {{1, 10}, {2, 20}, {3, 30}});
  WriteFile("t2f.txt", "-1 -2\r\nA3 a [s]\r\nA3 b [m]\r\n1 10\r\n2 20\r\n3 30\r\n");
  const struct {
    const char* call;  // T stands for the table
    const char* shown;
  } calls[] = {
      {"Lookup('T', 2.5, 'b')", "Lookup()"},
      {"Lookup('T', 2, 2)", "Lookup()"},
      {"Interpolate('T', 'b', 'a', a=1.5)", "Interpolate()"},
  };
  for (const char* table : {"t2w", "t2f.txt"}) {
    for (const auto& c : calls) {
      std::string call = c.call;
      call.replace(call.find('T'), 1, table);
      SCOPED_TRACE(call);
      ASSERT_EQ(Solve("y = " + call), 0);
      for (const auto& [units, problem] : {std::pair<std::string, std::string>{"m", ""},
                                           {"s", "The dimensions of y [s] and " + std::string(c.shown) +
                                                     " [m] are inconsistent."},
                                           {"", "The dimensions of y [dimensionless] and " + std::string(c.shown) +
                                                    " [m] are inconsistent."}}) {
        MainModule->Variable(LookupVariable(*MainModule, "y"))->Units = units;
        const std::vector<TUnitProblem> problems = ListUnitProblems();
        if (problem.empty()) {
          EXPECT_TRUE(problems.empty()) << units << ": " << (problems.empty() ? "" : problems[0].Message);
        } else {
          ASSERT_EQ(problems.size(), 1u) << units;
          EXPECT_EQ(problems[0].Message, problem);
        }
      }
    }
  }
}

// Lookup$Row passes over the empty cells of a string column, in the Lookup window as in a lookup file; an
// empty cell there answers LookupCellEmpty with 0 whether it holds no value or a blank text.
TEST_F(LookupFunctions, EmptyStringCellsAreSkippedAndCountAsEmpty) {
  TTableForm* form = LookupTable("Names", {"Name", "Value"}, {{NoValue, 1}, {NoValue, 2}, {NoValue, 3}, {NoValue, 4}});
  TTableColumn* names = form->FirstColumn;
  names->Style = StyleString;
  names->IsString = 1;
  names->Values[1] = StoreStringValue("water");
  names->Values[3] = StoreStringValue(" ");  // a blank text: empty as well
  names->Values[4] = StoreStringValue("steam");
  const std::string lkt = folder_ + "/names.lkt";
  ASSERT_TRUE(SaveLookupFile(lkt, MainModule)) << MessageText;
  for (const char* table : {"Names", "names.lkt"}) {
    SCOPED_TRACE(table);
    const std::string t = std::string("'") + table + "'";
    ASSERT_EQ(Solve("r = Lookup$Row(" + t + ", 'Name', 'steam')\r\ne2 = LookupCellEmpty(" + t +
                    ", 2, 1)\r\ne3 = LookupCellEmpty(" + t + ", 3, 1)\r\ne4 = LookupCellEmpty(" + t + ", 4, 1)"),
              0)
        << MessageText;
    EXPECT_EQ(Value("r"), 4);
    EXPECT_EQ(Value("e2"), 0);
    EXPECT_EQ(Value("e3"), 0);
    EXPECT_EQ(Value("e4"), 1);
    EXPECT_EQ(Solve("r = Lookup$Row(" + t + ", 'Name', 'ice')"), msg::StringNotFoundColumn);
  }
}

}  // namespace
}  // namespace qor
