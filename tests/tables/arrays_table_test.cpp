/*
 * Builds tables from variables named like array elements and checks the resulting columns, rows
 * and cells. Each Arrays case appends its elements to MainModule, calls IndexVariables and then
 * BuildArraysTable, and reads the outcome back through the form, its column chain and globals such
 * as TableRows. Rebuilding after more elements are added shows what an existing table hands on to
 * the next. The last case creates an Integral table from a list of variables instead.
 */
#include "tables/arrays_table.h"

#include "core/variable_lookup.h"
#include "tables/table_commands.h"

#include "tables_fixture.h"

namespace qor {
namespace {

class ArraysTable : public TablesFixture {
 protected:
  // Returns the variable's index in MainModule. Elements added after a build show up only once
  // IndexVariables and BuildArraysTable have run again.
  std::int32_t Element(const std::string& name, Extended value) {
    const std::int32_t k = AppendVariable(*MainModule, name);
    MainModule->Variable(k)->Value = value;
    return k;
  }
  // Follows the chain from FirstColumn, so the result is in display order. The form is
  // dereferenced unchecked: an Arrays table must exist.
  static std::vector<std::string> Headers() {
    std::vector<std::string> list;
    for (const TTableColumn* c = TableForm(TableArrays)->FirstColumn; c != nullptr; c = c->Next.get()) list.push_back(c->Header);
    return list;
  }
};

TEST_F(ArraysTable, RowsSpanEveryFirstSubscript) {
  for (int i = 1; i <= 3; ++i) Element("X[" + std::to_string(i) + "]", 10 * i);
  for (int i = 0; i <= 2; ++i) Element("Y[" + std::to_string(i) + "]", i);
  MainModule->Variable(LookupVariable(*MainModule, "X[1]"))->Units = "m";
  IndexVariables();
  BuildArraysTable(MainModule, true);
  TTableForm* form = TableForm(TableArrays);
  ASSERT_NE(form, nullptr);
  // X covers subscripts 1 to 3 and Y 0 to 2, so the rows span 0 to 3. With ArraysFirstIndex 0,
  // subscript 3 is in row 3 - 0 + 1 = 4.
  EXPECT_EQ(TableRows[TableArrays], 4);
  EXPECT_EQ(ArraysFirstIndex, 0);
  // Units set on X[1] alone are enough to label the whole column.
  EXPECT_EQ(Headers(), (std::vector<std::string>{"X[i]\r[m]", "Y[i]"}));
  EXPECT_EQ(Cell(form, 1, 1), NoValue);  // X[0]
  EXPECT_EQ(Cell(form, 4, 1), 30);       // X[3]
  EXPECT_EQ(Cell(form, 1, 2), 0);        // Y[0]
  EXPECT_EQ(Cell(form, 4, 2), NoValue);  // Y[3]
}

TEST_F(ArraysTable, TwoDimensionsGiveAColumnPerLaterSubscript) {
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) Element("Z[" + std::to_string(i) + "," + std::to_string(j) + "]", 10 * i + j);
  IndexVariables();
  BuildArraysTable(MainModule, false);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Z[i,1]", "Z[i,2]", "Z[i,3]"}));
  EXPECT_EQ(TableRows[TableArrays], 2);
  // Row 2, column 3 is Z[2,3], stored as 10 * 2 + 3 = 23.
  EXPECT_EQ(Cell(TableForm(TableArrays), 2, 3), 23);
}

// Each element lands in the column of its later subscripts, also where one column name is a prefix of
// another (Z[i,1] and Z[i,10]) and where a column carries units.
TEST_F(ArraysTable, EveryElementFillsTheColumnThatNamesIt) {
  const std::vector<int> later{1, 10, 2};
  for (int i = 1; i <= 3; ++i)
    for (int j : later) Element("Z[" + std::to_string(i) + "," + std::to_string(j) + "]", 100 * i + j);
  MainModule->Variable(LookupVariable(*MainModule, "Z[1,10]"))->Units = "K";
  IndexVariables();
  BuildArraysTable(MainModule, false);
  TTableForm* form = TableForm(TableArrays);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(Headers().size(), 3U);
  for (int i = 1; i <= 3; ++i)
    for (int j : later) {
      const std::string name = "Z[" + std::to_string(i) + "," + std::to_string(j) + "]";
      // The position is looked up from the element's name, so the test does not depend on how
      // columns 1, 10 and 2 are ordered.
      const std::int32_t column = ArraysColumnPosition(name);
      const TTableColumn* c = FindColumn(form->FirstColumn, column);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->Name(), "Z[i," + std::to_string(j) + "]") << name;
      EXPECT_EQ(c->Header.find("\r[K]") != std::string::npos, j == 10) << name;
      EXPECT_EQ(MainModule->Variable(LookupVariable(*MainModule, name))->ArrayColumn, column) << name;
      // 100 * i + j differs for every element, for example 210 for Z[2,10], so a value in the
      // wrong column cannot pass.
      EXPECT_EQ(Cell(form, i, column), 100 * i + j) << name;
    }
}

TEST_F(ArraysTable, FormatAndOrderSurviveARebuildNewColumnsFollowByName) {
  Element("B[1]", 1);
  Element("A[1]", 2);
  IndexVariables();
  BuildArraysTable(MainModule, false);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"A[i]", "B[i]"}));
  TTableColumn* b = FindColumn(TableForm(TableArrays)->FirstColumn, 2);
  b->Style = StyleFixed;
  b->Digits = 2;
  b->Color = 4;
  // B moves ahead of A, an order that sorting by name would not give, so the rebuild must take it
  // from the existing table.
  MoveColumn(*TableForm(TableArrays), 2, 1, MainModule);
  Element("D[1]", 3);
  Element("C[1]", 4);
  IndexVariables();
  BuildArraysTable(MainModule, false);
  // D was appended before C, yet C comes first among the new columns.
  EXPECT_EQ(Headers(), (std::vector<std::string>{"B[i]", "A[i]", "C[i]", "D[i]"}));
  const TTableColumn* kept = FindColumn(TableForm(TableArrays)->FirstColumn, 1);
  EXPECT_EQ(kept->Style, StyleFixed);
  EXPECT_EQ(kept->Digits, 2);
  EXPECT_EQ(kept->Color, 4);
  EXPECT_EQ(Cell(TableForm(TableArrays), 1, 1), 1);

  // Hidden arrays do not appear; with none left there is no Arrays table.
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) MainModule->Variable(k)->DisplayFormatCode = 0;
  BuildArraysTable(MainModule, false);
  EXPECT_EQ(TableForm(TableArrays), nullptr);
}

TEST_F(ArraysTable, IntegralTableColumnsTakeTheirVariables) {
  // Set before the table is created, because the new column copies its style from the variable.
  MainModule->Variable(x_)->Format = {StyleFixed, 4};
  TTableForm* form = CreateIntegralTable({x_, y_}, 21);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TableRows[TableIntegral], 21);
  const TTableColumn* first = form->FirstColumn;
  EXPECT_EQ(first->Header, "x");
  EXPECT_EQ(first->VarNo, x_);
  EXPECT_EQ(first->Style, StyleFixed);
  EXPECT_EQ(first->Next->Header, "y");
  // An empty list yields no form and also removes the earlier table, so form and first are not
  // used past this point.
  EXPECT_EQ(CreateIntegralTable({}, 21), nullptr);
  EXPECT_EQ(TableForm(TableIntegral), nullptr);
}

}  // namespace
}  // namespace qor
