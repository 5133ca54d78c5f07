#include "tables/table_commands.h"

#include <limits>

#include "core/message_ids.h"
#include "tables/arrays_table.h"
#include "tables/table_text.h"
#include "tables_fixture.h"

namespace qor {
namespace {

using TableCommands = TablesFixture;

TEST_F(TableCommands, InsertAboveKeepsTheRunColourInsertBelowKeepsTheGridRow) {
  TTableForm* form = Parametric(3, {x_, y_}, "T");
  Put(form, 2, 1, 20);
  Put(form, 3, 1, 30);
  form->RowInfo[2].Background = 5;  // run 2 coloured
  ASSERT_TRUE(InsertRowsAbove(*form, 2, 2));
  EXPECT_EQ(TableRows[TableParametric], 5);
  EXPECT_EQ(Cell(form, 4, 1), 20);  // run 2 moved down by two
  EXPECT_EQ(Cell(form, 5, 1), 30);
  EXPECT_EQ(Cell(form, 2, 1), NoValue);
  EXPECT_EQ(Status(form, 2, 1), 0);  // new Parametric runs are calculated cells
  EXPECT_EQ(form->RowInfo[4].Background, 5);
  EXPECT_EQ(form->RowInfo[2].Background, -1);
  EXPECT_TRUE(SameSlots(form));

  ASSERT_TRUE(InsertRowsBelow(*form, 4, 1));
  EXPECT_EQ(Cell(form, 6, 1), 30);
  EXPECT_EQ(form->RowInfo[4].Background, 5);  // stays on its grid row
  EXPECT_EQ(form->Record(form->CurrentTable)->Rows, 6);

  TTableForm* lookup = Lookup(1, 1, "L");
  ASSERT_TRUE(InsertRows(*lookup, 1, 1));
  EXPECT_EQ(Status(lookup, 2, 1), 1);  // new cells of other kinds are entered

  // A count beyond what can be held fails like running out of memory: message 405, nothing changed.
  headless_->boxes.clear();
  EXPECT_FALSE(InsertRows(*form, 1, std::numeric_limits<std::int32_t>::max()));
  EXPECT_EQ(ErrorNumber, msg::NotEnoughMemoryCompleteOperation);
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_EQ(TableRows[TableParametric], 6);
  EXPECT_TRUE(SameSlots(form));
  EXPECT_EQ(Cell(form, 6, 1), 30);
}

TEST_F(TableCommands, UndoBringsADeletedColumnBackAndRedoDeletesItAgain) {
  TTableForm* form = Parametric(2, {x_, y_, z_}, "T");
  Put(form, 1, 2, 5);
  Put(form, 2, 2, 6);
  form->Selection = {2, 1, 2, 2};  // all rows of column 2
  Clear(*form, MainModule);
  ASSERT_EQ(TableColumns[TableParametric], 2);
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->VarNo, z_);
  EXPECT_EQ(ParametricColumnVars[1], z_);

  Undo(*form);
  ASSERT_EQ(TableColumns[TableParametric], 3);
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->VarNo, y_);
  EXPECT_EQ(Cell(form, 2, 2), 6);
  EXPECT_EQ(ParametricColumnVars[1], y_);

  Undo(*form);
  EXPECT_EQ(TableColumns[TableParametric], 2);
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->VarNo, z_);
  EXPECT_EQ(form->Record(form->CurrentTable)->Cols, 2);
}

TEST_F(TableCommands, DeletingRunsKeepsEveryColumnOnTheSameRowCount) {
  SetTableSumRow(true);
  TTableForm* form = Parametric(4, {x_, y_}, "T");
  for (std::int32_t r = 1; r <= 4; ++r) Put(form, r, 1, r);
  form->Selection = {1, 2, 2, 3};
  Clear(*form, MainModule);
  EXPECT_EQ(TableRows[TableParametric], 2);
  EXPECT_EQ(LastRun, 2);
  EXPECT_EQ(Cell(form, 2, 1), 4);
  EXPECT_EQ(Cell(form, 3, 1), 5);  // the Sum row, recomputed
  EXPECT_TRUE(SameSlots(form));
  Undo(*form);
  EXPECT_EQ(TableRows[TableParametric], 4);
  EXPECT_EQ(Cell(form, 3, 1), 3);
}

TEST_F(TableCommands, DeletingEveryRowAsksAndKeepsTheOtherTable) {
  Lookup(2, 1, "First");
  TTableForm* form = Lookup(2, 1, "Second");
  form->Selection = {1, 1, 1, 2};
  headless_->scriptedAnswers.push_back(MrNo);
  DeleteSelectedRows(*form, MainModule);
  EXPECT_EQ(TableCount(TableLookup), 2);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes.back().text, MessageTextOf(msg::ActionDeleteTableContinue));
  DeleteSelectedRows(*form, MainModule);  // Yes
  EXPECT_EQ(TableCount(TableLookup), 1);
  EXPECT_EQ(form->TableTitle, "First");

  // Everything selected: the table question; OK deletes the last table and releases the form.
  form->Selection = {1, 1, 1, 2};
  Clear(*form, MainModule);
  EXPECT_EQ(headless_->boxes.back().text, "Delete existing Lookup table?");
  EXPECT_EQ(TableForm(TableLookup), nullptr);
  EXPECT_EQ(TableRows[TableLookup], ReleasedTableRows);
}

TEST_F(TableCommands, MovingAColumnRenumbersWhatRefersToIt) {
  TTableForm* form = Parametric(1, {x_, y_, z_}, "T");
  Put(form, 1, 1, 10);
  MoveColumn(*form, 1, 3, MainModule);
  EXPECT_EQ(FindColumn(form->FirstColumn, 3)->VarNo, x_);
  EXPECT_EQ(Cell(form, 1, 3), 10);
  EXPECT_EQ((std::vector<std::int32_t>{ParametricColumnVars[0], ParametricColumnVars[1], ParametricColumnVars[2]}),
            (std::vector<std::int32_t>{y_, z_, x_}));

  TTableForm* lookup = Lookup(1, 3, "L");
  MoveColumn(*lookup, 3, 1, MainModule);
  const TTableColumn* first = FindColumn(lookup->FirstColumn, 1);
  EXPECT_EQ(first->Header, "Column3");
  EXPECT_EQ(first->VarNo, 1);
  EXPECT_EQ(first->OldVarNo, 3);
  EXPECT_EQ(FindColumn(lookup->FirstColumn, 2)->OldVarNo, 1);

  // Arrays: the array elements follow their column.
  const std::int32_t a = AppendVariable(*MainModule, "A[1]");
  const std::int32_t b = AppendVariable(*MainModule, "B[1]");
  MainModule->Variable(a)->Value = 1;
  MainModule->Variable(b)->Value = 2;
  IndexVariables();
  BuildArraysTable(MainModule, false);
  TTableForm* arrays = TableForm(TableArrays);
  ASSERT_NE(arrays, nullptr);
  ASSERT_EQ(MainModule->Variable(a)->ArrayColumn, 1);
  MoveColumn(*arrays, 1, 2, MainModule);
  EXPECT_EQ(MainModule->Variable(a)->ArrayColumn, 2);
  EXPECT_EQ(MainModule->Variable(b)->ArrayColumn, 1);
}

TEST_F(TableCommands, DuplicateAndMoveTables) {
  TTableForm* form = Parametric(3, {x_, y_}, "Study");
  Put(form, 2, 1, 42);
  FindColumn(form->FirstColumn, 2)->Color = 3;
  FirstRun = 2;
  LastRun = 3;
  form->MultipleTableRefresh();
  DuplicateTable(*form);
  ASSERT_EQ(TableCount(TableParametric), 2);
  EXPECT_EQ(form->CurrentTable, 2);
  EXPECT_EQ(form->TableTitle, "Study (copy)");
  EXPECT_EQ(form->Tabs[1], "Study (copy)");
  EXPECT_EQ(Cell(form, 2, 1), 42);
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->Color, 3);
  EXPECT_EQ(FirstRun, 1);
  EXPECT_EQ(LastRun, 3);
  EXPECT_EQ(form->Record(1)->FirstRun, 2);  // the source keeps its range

  MoveTable(*form, 2, 1, MainModule);
  EXPECT_EQ(form->CurrentTable, 1);
  EXPECT_EQ(form->Tabs, (std::vector<std::string>{"Study (copy)", "Study"}));
  EXPECT_EQ(form->Record(2)->Number, 2);
  EXPECT_EQ(form->Record(2)->Title, "Study");
}

TEST_F(TableCommands, CutEmptiesTheSelectionWithoutTouchingTheSumRow) {
  SetTableSumRow(true);
  TTableForm* form = Parametric(2, {x_}, "T");
  Put(form, 1, 1, 1);
  Put(form, 2, 1, 2);
  form->FillSumAvg(1);
  form->Selection = {1, 1, 1, 1};
  EXPECT_EQ(CutCells(*form), "1");
  EXPECT_EQ(Cell(form, 1, 1), NoValue);
  EXPECT_EQ(Status(form, 1, 1), 0);
  EXPECT_EQ(Cell(form, 3, 1), 3);
  form->FillSumAvg(1);
  EXPECT_EQ(Cell(form, 3, 1), 2);
  Undo(*form);
  EXPECT_EQ(Cell(form, 1, 1), 1);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Cell reads go through an index of the columns: it must follow every change of the chain.
TEST_F(TableCommands, CellReadsFollowMovedDeletedAndUndoneColumns) {
  TTableForm* form = Parametric(1, {x_, y_, z_}, "T");
  Put(form, 1, 1, 1);
  Put(form, 1, 2, 2);
  Put(form, 1, 3, 3);
  auto read = [&](std::int32_t col) {
    std::string text;
    std::uint8_t status = 0;
    return form->GetMyCell(0, 1, col, text, 0, status, CellModeNumber);
  };
  EXPECT_EQ(read(2), 2);
  MoveColumn(*form, 1, 3, MainModule);
  EXPECT_EQ(read(1), 2);
  EXPECT_EQ(read(3), 1);
  form->Selection = {1, 1, 1, 1};
  Clear(*form, MainModule);
  EXPECT_EQ(read(1), 3);
  EXPECT_EQ(read(3), NoValue);
  Undo(*form);
  EXPECT_EQ(read(1), 2);
  EXPECT_EQ(read(3), 1);
  form->SetmyCell(0, 1, 9, 1, 3, 1);
  EXPECT_EQ(Cell(form, 1, 3), 9);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Types text into a cell of the current table and commits it.
bool TypeInto(TTableForm& form, std::int32_t row, std::int32_t col, const std::string& text) {
  form.EditRow = row;
  form.EditCol = col;
  form.EditText = text;
  return RegisterEdit(form);
}

TEST_F(TableCommands, TypedTextCommitsAsEntryOrIsRefusedKeepingTheCell) {
  SetTableSumRow(true);
  TTableForm* form = Parametric(3, {x_, y_}, "Table 1");
  form->SetmyCell(1, 1, 1.234567L, 1, 1, 1);
  form->SetmyCell(1, 1, 8.0L, 2, 2, 0);  // a calculated value of run 2

  struct TCase {
    const char* text;
    std::int32_t row, col;
    bool committed;
    Extended value;  // the cell afterwards
    std::uint8_t status;
  };
  const TCase cases[] = {
      {nullptr, 1, 1, true, 1.234567L, 1},  // the shown text of a rounded value keeps the full value
      {" 2 5 ", 3, 1, true, 25.0L, 1},      // blanks are removed
      {"abc", 1, 1, false, 1.234567L, 1},   // not a number: the cell keeps its value
      {"7", 2, 1, true, 7.0L, 1},           // an entry clears the run's calculated cells
      {"", 1, 1, true, NoValue, 0},         // an empty text empties the cell and makes it calculated
  };
  for (const TCase& c : cases) {
    std::string shown;
    std::uint8_t status = 0;
    form->GetMyCell(1, c.row, c.col, shown, CellTextLength, status, CellModeAny);
    const std::string text = c.text != nullptr ? c.text : shown;
    SCOPED_TRACE(text);
    if (c.text == nullptr) {
      ASSERT_NE(shown, "1.234567");
    }
    ASSERT_EQ(TypeInto(*form, c.row, c.col, text), c.committed);
    const TTableColumn* column = FindColumn(form->FirstColumn, c.col);
    EXPECT_EQ(column->Cell(c.row), c.value);
    EXPECT_EQ(column->Status[static_cast<std::size_t>(c.row)], c.status);
    EXPECT_EQ(form->BadEntry, !c.committed);
    if (c.committed) {
      EXPECT_EQ(form->EditRow, -1);
    } else {
      EXPECT_EQ(form->EditText, text);  // the typed text is kept for the editor
      EXPECT_EQ(form->Selection, (std::array<std::int32_t, 4>{c.col, c.row, c.col, c.row}));
    }
  }
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->Cell(2), NoValue);
  // The Sum row is no run: text typed there changes nothing.
  const Extended sum = FindColumn(form->FirstColumn, 1)->Cell(4);
  EXPECT_TRUE(TypeInto(*form, 4, 1, "99"));
  EXPECT_EQ(FindColumn(form->FirstColumn, 1)->Cell(4), sum);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST_F(TableCommands, SortOrdersARangeAndKeepsRowsTogetherWhenAskedTo) {
  const Extended e = NoValue;
  struct TCase {
    bool descending, allColumns;
    std::vector<Extended> x, y;  // runs 1..8 after sorting runs 3..7 by x
  };
  // Before: x = 8, 7, 5, e, 1, 3, 2, 0; y = 10 * run.
  const TCase cases[] = {
      {false, false, {8, 7, 1, 2, 3, 5, e, 0}, {10, 20, 30, 40, 50, 60, 70, 80}},
      {true, false, {8, 7, e, 5, 3, 2, 1, 0}, {10, 20, 30, 40, 50, 60, 70, 80}},
      {false, true, {8, 7, 1, 2, 3, 5, e, 0}, {10, 20, 50, 70, 60, 30, 40, 80}},
      {true, true, {8, 7, e, 5, 3, 2, 1, 0}, {10, 20, 40, 30, 60, 70, 50, 80}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "descending " << c.descending << " all " << c.allColumns);
    DisposeAllTableWindows();
    TTableForm* form = Parametric(8, {x_, y_}, "Table 1");
    const Extended before[] = {8, 7, 5, e, 1, 3, 2, 0};
    for (std::int32_t run = 1; run <= 8; ++run) {
      form->SetmyCell(1, 1, before[run - 1], run, 1, 1);
      form->SetmyCell(1, 1, 10.0L * run, run, 2, 0);
    }
    const std::vector<std::uint8_t> status = FindColumn(form->FirstColumn, 1)->Status;
    ASSERT_TRUE(SortTableRows(*form, 1, 3, 7, c.descending, c.allColumns));
    for (std::int32_t run = 1; run <= 8; ++run) {
      EXPECT_EQ(FindColumn(form->FirstColumn, 1)->Cell(run), c.x[static_cast<std::size_t>(run - 1)]) << run;
      EXPECT_EQ(FindColumn(form->FirstColumn, 2)->Cell(run), c.y[static_cast<std::size_t>(run - 1)]) << run;
    }
    EXPECT_EQ(FindColumn(form->FirstColumn, 1)->Status, status);  // status bytes stay with their rows
  }
  // One row, or an empty table range, changes nothing.
  TTableForm* form = TableForm(TableParametric);
  EXPECT_FALSE(SortTableRows(*form, 1, 4, 4, false, true));
  EXPECT_FALSE(SortTableRows(*form, 9, 1, 8, false, true));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

using AlterValues = TablesFixture;

// The series of Alter Values over a column: the modes, the patterns and the range, each as the cells it
// gives (NoValue: the cell is left empty).
TEST_F(AlterValues, SeriesAndPatternsGiveTheCellsOfTheirRows) {
  const Extended E = NoValue;
  const struct {
    const char* name;
    TAlterSeries series;
    std::int32_t first, last;
    std::vector<Extended> cells;  // rows 1..12
  } cases[] = {
      {"last value 0..10", {TAlterMode::LastValue, 0, 10}, 1, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, E}},
      {"one row keeps First", {TAlterMode::LastValue, 0, 10}, 5, 5, {E, E, E, E, 0, E, E, E, E, E, E, E}},
      {"multiplier 2", {TAlterMode::Multiplier, 1, 2}, 1, 5, {1, 2, 4, 8, 16, E, E, E, E, E, E, E}},
      {"increment from row 3", {TAlterMode::Increment, 5, -1}, 3, 6, {E, E, 5, 4, 3, 2, E, E, E, E, E, E}},
      {"repeat 5 rows 0..4",
       {TAlterMode::LastValue, 0, 4, TAlterPattern::Repeat, 5},
       1,
       12,
       {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}},
      {"repeat longer than the range", {TAlterMode::LastValue, 0, 4, TAlterPattern::Repeat, 5}, 1, 3,
       {0, 1, 2, E, E, E, E, E, E, E, E, E}},
      {"apply 3 rows increment 10",
       {TAlterMode::Increment, 0, 10, TAlterPattern::Apply, 3},
       1,
       7,
       {0, 0, 0, 10, 10, 10, 20, E, E, E, E, E}},
      {"apply 4 rows last value", {TAlterMode::LastValue, 1, 3, TAlterPattern::Apply, 4}, 1, 9,
       {1, 1, 1, 1, 2, 2, 2, 2, 3, E, E, E}},
      {"apply over one block keeps First", {TAlterMode::LastValue, 1, 3, TAlterPattern::Apply, 4}, 1, 3,
       {1, 1, 1, E, E, E, E, E, E, E, E, E}},
      {"range past the rows is clipped", {TAlterMode::Increment, 1, 1}, 10, 99, {E, E, E, E, E, E, E, E, E, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    DisposeAllTableWindows();
    TTableForm* form = Parametric(12, {x_, y_}, "T");
    ASSERT_TRUE(SetColumnSeries(*form, 1, c.first, c.last, c.series)) << c.name;
    for (std::int32_t row = 1; row <= 12; ++row) {
      EXPECT_EQ(Cell(form, row, 1), c.cells[static_cast<std::size_t>(row - 1)]) << c.name << " row " << row;
      EXPECT_EQ(Status(form, row, 1), c.cells[static_cast<std::size_t>(row - 1)] == E ? 0 : 1) << c.name;
    }
    EXPECT_EQ(FindColumn(form->FirstColumn, 1)->AlterMode, static_cast<std::uint8_t>(c.series.Mode)) << c.name;
  }
}

TEST_F(AlterValues, EnteredRunsLoseTheirResultsAndBadRangesChangeNothing) {
  TTableForm* form = Parametric(4, {x_, y_}, "T");
  for (std::int32_t row = 1; row <= 4; ++row) Put(form, row, 2, 100 + row, 0);  // calculated results
  Put(form, 3, 1, 7);                                                           // an entered input in run 3
  ASSERT_TRUE(SetColumnSeries(*form, 1, 1, 2, {TAlterMode::Increment, 1, 1}));
  EXPECT_EQ(Cell(form, 1, 2), NoValue);  // the runs set lose their results
  EXPECT_EQ(Cell(form, 2, 2), NoValue);
  EXPECT_EQ(Cell(form, 3, 2), 103);
  // clearing the entered cell of run 3 empties the calculated cells of run 3; run 4 keeps them
  ASSERT_TRUE(ClearColumnRows(*form, 1, 3, 4, false));
  EXPECT_EQ(Cell(form, 3, 1), NoValue);
  EXPECT_EQ(Status(form, 3, 1), 0);
  EXPECT_EQ(Cell(form, 3, 2), NoValue);
  EXPECT_EQ(Cell(form, 4, 2), 104);
  // with every run cleared, run 4 goes too
  ASSERT_TRUE(ClearColumnRows(*form, 1, 4, 4, true));
  EXPECT_EQ(Cell(form, 4, 2), NoValue);

  // zero rows, an unknown column, a pattern of one row: nothing changes
  Put(form, 1, 1, 42);
  EXPECT_FALSE(SetColumnSeries(*form, 1, 3, 2, {TAlterMode::Increment, 0, 1}));
  EXPECT_FALSE(SetColumnSeries(*form, 9, 1, 2, {TAlterMode::Increment, 0, 1}));
  EXPECT_FALSE(SetColumnSeries(*form, 1, 1, 4, {TAlterMode::Increment, 0, 1, TAlterPattern::Repeat, 1}));
  EXPECT_FALSE(ClearColumnRows(*form, 1, 5, 9, false));
  EXPECT_EQ(Cell(form, 1, 1), 42);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

using TableShape = TablesFixture;

TEST_F(TableShape, LookupColumnsInsertedAndDeletedAroundAPosition) {
  TTableForm* form = Lookup(2, 4, "L");
  for (std::int32_t c = 1; c <= 4; ++c) Put(form, 1, c, 10 * c);
  ASSERT_EQ(InsertLookupColumns(*form, 2, 3, MainModule), 1);
  ASSERT_EQ(CountColumns(form->FirstColumn), 7);
  EXPECT_EQ(TableColumns[TableLookup], 7);
  const char* headers[] = {"Column1", "Column2", "New 3", "New 4", "New 5", "Column3", "Column4"};
  const Extended values[] = {10, 20, NoValue, NoValue, NoValue, 30, 40};
  std::int32_t c = 1;
  for (const TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get(), ++c) {
    EXPECT_EQ(column->Header, headers[c - 1]) << c;
    EXPECT_EQ(column->Number, c);
    EXPECT_EQ(column->VarNo, c);
    EXPECT_EQ(column->Cell(1), values[c - 1]) << c;
    EXPECT_EQ(column->Status[2], 1) << c;  // Lookup cells are entered
  }
  EXPECT_TRUE(SameSlots(form));
  // deleting two after column 1 drops the old columns 2 and "New 3"
  ASSERT_EQ(InsertLookupColumns(*form, 1, -2, MainModule), 1);
  EXPECT_EQ(FindColumn(form->FirstColumn, 2)->Header, "New 4");
  // more columns to delete than there are: nothing changes
  EXPECT_EQ(InsertLookupColumns(*form, 4, -2, MainModule), 0);
  EXPECT_EQ(CountColumns(form->FirstColumn), 5);

  // the limit of 1000 columns: 999 take one more and refuse two with message 417
  TTableForm* wide = Lookup(1, 999, "W");
  headless_->boxes.clear();
  EXPECT_EQ(InsertLookupColumns(*wide, 999, 2, MainModule), 0);
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_NE(headless_->boxes.back().text.find("1000"), std::string::npos);
  EXPECT_EQ(InsertLookupColumns(*wide, 999, 1, MainModule), 1);
  EXPECT_EQ(CountColumns(wide->FirstColumn), 1000);
}

TEST_F(TableShape, ParametricVariablesReorderedAddedAndRemovedKeepTheirValues) {
  TTableForm* form = Parametric(3, {x_, y_, z_}, "T");
  for (std::int32_t r = 1; r <= 3; ++r) {
    Put(form, r, 1, r);
    Put(form, r, 2, 10 * r, 0);
    Put(form, r, 3, 100 * r);
  }
  FindColumn(form->FirstColumn, 3)->Color = 4;
  // z before y, x removed, a new column for x again at the end
  ASSERT_TRUE(SetParametricColumns(*form, {z_, y_}, MainModule));
  ASSERT_EQ(TableColumns[TableParametric], 2);
  EXPECT_EQ(FindColumn(form->FirstColumn, 1)->VarNo, z_);
  EXPECT_EQ(FindColumn(form->FirstColumn, 1)->Color, 4);
  EXPECT_EQ(ParametricColumnVars[0], z_);
  EXPECT_EQ(ParametricColumnVars[1], y_);
  for (std::int32_t r = 1; r <= 3; ++r) {
    EXPECT_EQ(Cell(form, r, 1), 100 * r);
    EXPECT_EQ(Cell(form, r, 2), 10 * r);
    EXPECT_EQ(Status(form, r, 2), 0);
  }
  ASSERT_TRUE(SetParametricColumns(*form, {z_, y_, x_}, MainModule));
  EXPECT_EQ(Cell(form, 1, 3), NoValue);  // the removed variable's values are gone
  EXPECT_EQ(FindColumn(form->FirstColumn, 3)->Header, MainModule->Variable(x_)->Name);
  EXPECT_TRUE(SameSlots(form));
  // nothing or an unknown variable changes nothing
  EXPECT_FALSE(SetParametricColumns(*form, {}, MainModule));
  EXPECT_FALSE(SetParametricColumns(*form, {z_, 9999}, MainModule));
  EXPECT_EQ(TableColumns[TableParametric], 3);
}

// Add/Remove Border puts a line under the last selected row, and above the first for a block of rows;
// Background Color colours the rows, "None" takes the colour away.
TEST(RowFormats, BordersAndBackgroundsOfTheSelectedRows) {
  TTableForm form(TableParametric);
  form.GridRowCount = 11;
  struct TCase {
    std::int32_t Top, Bottom;
    std::vector<std::int32_t> Bordered;
  };
  const std::vector<TCase> cases = {{3, 3, {3}}, {3, 3, {}}, {4, 6, {3, 6}}, {1, 2, {2, 3, 6}}};
  for (const TCase& c : cases) {
    ToggleRowBorders(form, c.Top, c.Bottom);
    std::vector<std::int32_t> bordered;
    for (std::int32_t row = 0; row <= 11; ++row)
      if (RowHasBorder(form, row)) bordered.push_back(row);
    EXPECT_EQ(bordered, c.Bordered) << c.Top << ".." << c.Bottom;
  }
  SetRowBackground(form, 5, 7, 3);
  SetRowBackground(form, 7, 7, -1);
  SetRowBackground(form, 8, 8, 42);  // no such colour: none
  for (std::int32_t row = 1; row <= 10; ++row)
    EXPECT_EQ(form.RowInfo[static_cast<std::size_t>(row)].Background, row >= 5 && row <= 6 ? 3 : -1) << row;
}

}  // namespace
}  // namespace qor
