/*
 * Exercises the table windows and the Lookup files behind them without a display, reading results
 * back from the forms and from shared globals. The fixture starts a headless engine, builds a
 * problem with three numeric variables and one string variable, and swaps in a recorder for macro
 * lines and a fake file loader. Tests create tables through two helpers, write cells with
 * SetmyCell and read them through a wrapper around GetMyCell. Much of the state (forms, lists,
 * ErrorNumber, FirstRun, preferences) is global, so each test relies on SetUp and TearDown to
 * start and leave it known.
 */
#include "core/message_ids.h"
#include "driver/engine.h"
#include "tables/table_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/solution_records.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "platform/headless.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Must be defined before the reference below, which binds to its Lines member during
// initialization in order of definition.
THeadlessMacroRecorder g_recorder;
std::vector<std::string>& g_macroLines = g_recorder.Lines;

// Tell the tests whether a lookup really read a file or was served from the list already in
// memory; SetUp resets both.
int g_loads = 0;
bool g_loaderFails = false;
// A loader that needs no file format: two columns named after the file, three rows.
TResult FakeLoader(TLookupFile& file, const std::string& path, std::int32_t position) {
  // Counted before the failure check, so a refused load counts as an attempt too.
  ++g_loads;
  if (g_loaderFails) return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, "1", path);
  file.Path = path;
  file.Position = position;
  file.Rows = 3;
  file.Columns = 2;
  file.FirstColumn = std::make_unique<TLookupColumn>();
  file.FirstColumn->Number = 1;
  file.FirstColumn->Name = "Temp";
  file.FirstColumn->Values = {1, 2, 3};
  file.FirstColumn->Next = std::make_unique<TLookupColumn>();
  file.FirstColumn->Next->Number = 2;
  file.FirstColumn->Next->Name = "Press";
  file.FirstColumn->Next->Values = {10, 20, 30};
  file.Loaded = 1;
  // Keeps the file's own time, so the reload test can move that time forward and expect a second
  // load.
  file.FileDate = FileDateTime(path);
  return {};
}

// Gives each test a fresh problem and empty table globals. Variable numbers are kept in members
// because AppendVariable hands them out at run time.
class TableModel : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    // Tables and files left from earlier work go before the problem model they may refer to, and
    // the main program record must exist before variables can be appended to MainModule.
    DisposeAllTableWindows();
    DisposeLookupFileList();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    x_ = AppendVariable(*MainModule, "x");
    y_ = AppendVariable(*MainModule, "y");
    z_ = AppendVariable(*MainModule, "z");
    s_ = AppendVariable(*MainModule, "name$");
    // These two settings are what later checks look for: two fixed decimals turn 2.5 in column x
    // into "2.50", and y supplies "kPa" as its header units.
    MainModule->Variable(x_)->Format = {StyleFixed, 2};
    MainModule->Variable(y_)->Units = "kPa";
    Preferences = InitialPreferences();
    SetTableSumRow(false);
    ErrorNumber = 0;
    ProblemUnchanged = true;
    RecordingMacro = false;
    ArgumentSeparator = ',';
    OpenProblemSolution.UncertaintyTableResult = false;
    UncertaintySettings = TUncertaintySettings{};
    g_macroLines.clear();
    SetMacroRecorder(&g_recorder);
    SetLookupFileLoader(&FakeLoader);
    g_loads = 0;
    g_loaderFails = false;
    // Some tests point ProgramFolder at a temporary directory, so TearDown needs the old value to
    // put back.
    savedFolder_ = ProgramFolder;
  }
  void TearDown() override {
    DisposeAllTableWindows();
    DisposeLookupFileList();
    ReleaseProblemModel();
    SetMacroRecorder(nullptr);
    SetLookupFileLoader(nullptr);
    RecordingMacro = false;
    OpenProblemSolution.UncertaintyTableResult = false;
    Preferences = InitialPreferences();
    ArgumentSeparator = ',';
    ProgramFolder = savedFolder_;
    if (!tempDir_.empty()) fs::remove_all(tempDir_);
  }

  // A Parametric table of the given variables, titled and stored.
  static TTableForm* Parametric(std::int32_t rows, const std::vector<std::int32_t>& vars, const std::string& title) {
    // NewTable takes the columns of a Parametric table from this global array, so it has to be
    // filled first. The array counts from 0, while table columns count from 1.
    for (std::size_t c = 0; c < vars.size(); ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(vars[c]);
    TTableForm* form = NewTable(TableParametric, rows, static_cast<std::int32_t>(vars.size()));
    form->TableTitle = title;
    form->MultipleTableRefresh();
    return form;
  }
  // Lookup columns need no variables; they get default headers such as "Column2", which tests
  // overwrite where a name matters.
  static TTableForm* Lookup(std::int32_t rows, std::int32_t cols, const std::string& title) {
    TTableForm* form = NewTable(TableLookup, rows, cols);
    form->TableTitle = title;
    form->MultipleTableRefresh();
    return form;
  }

  // Reads one cell, table 0 meaning the shown table. The text and status start with marker values,
  // "untouched" and 9, so a test can tell an output that was left alone from one that was set to
  // empty or 0.
  static Extended Read(TTableForm* form, std::int32_t table, std::int32_t row, std::int32_t col,
                       std::string* text = nullptr, std::uint8_t* status = nullptr, std::int32_t mode = CellModeAny) {
    std::string t = "untouched";
    std::uint8_t s = 9;
    const Extended v = form->GetMyCell(table, row, col, t, CellTextLength, s, mode);
    if (text != nullptr) *text = t;
    if (status != nullptr) *status = s;
    return v;
  }

  const std::string& TempDir() {
    if (tempDir_.empty()) {
      // The process id keeps test processes running at the same time out of each other's folder.
      // The directory is made on first use, and TearDown removes it only if a path was set.
      tempDir_ = (fs::temp_directory_path() / ("qor_tables_" + std::to_string(::getpid()))).string();
      fs::create_directories(tempDir_);
    }
    return tempDir_;
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  std::int32_t x_ = 0, y_ = 0, z_ = 0, s_ = 0;
  std::string savedFolder_, tempDir_;
};

// ---- Cell access ---------------------------------------------------------------------------------

TEST_F(TableModel, CellsReadEmptyUntilWrittenAndShowTheVariablesFormat) {
  TTableForm* p = Parametric(3, {x_, y_}, "Table 1");
  ASSERT_EQ(TableForms[TableParametric].get(), p);
  EXPECT_EQ(TableRows[TableParametric], 3);
  // Three runs plus one header row; a shown Sum row would make it five.
  EXPECT_EQ(p->GridRowCount, 4);
  EXPECT_EQ(p->FirstColumn->Header, "x");

  std::string text;
  std::uint8_t status = 9;
  EXPECT_EQ(Read(p, 0, 1, 1, &text, &status), NoValue);
  EXPECT_EQ(text, "");
  EXPECT_EQ(status, 0);

  // The arguments are table, Sum update, value, row, column and mode. In writes, CellModeString
  // marks a Parametric cell as entered (status 1) and CellModeNumber as calculated (status 0).
  p->SetmyCell(1, 1, 2.5L, 2, 1, CellModeString);
  EXPECT_EQ(Read(p, 1, 2, 1, &text, &status), 2.5L);
  EXPECT_EQ(text, "2.50");
  EXPECT_EQ(status, 1);

  // Values within 0.99999 of the empty mark show as empty.
  p->SetmyCell(1, 1, NoValue * 0.999995L, 3, 1, 0);
  // The factor 0.999995 lies above 0.99999, so the text is empty although the stored number comes
  // back exactly.
  EXPECT_EQ(Read(p, 1, 3, 1, &text), NoValue * 0.999995L);
  EXPECT_EQ(text, "");
}

TEST_F(TableModel, SpecialRowsGiveHeaderTitleAndColumnByName) {
  TTableForm* l = Lookup(2, 3, "Steam");
  // The part before the carriage return is the name and the bracketed part the units. Columns 2
  // and 3 now differ only in case, which sets up the search for the first match.
  l->FirstColumn->Next->Header = "Temp\r[C]";
  l->FirstColumn->Next->Next->Header = "temp";

  std::string text;
  // Special row codes select what is asked for instead of a cell, and the code itself is returned
  // to show success.
  EXPECT_EQ(Read(l, 0, CellRowHeader, 2, &text), CellRowHeader);
  EXPECT_EQ(text, "Temp");
  EXPECT_EQ(Read(l, 0, CellRowTitle, 1, &text), CellRowTitle);
  EXPECT_EQ(text, "Steam");

  text = "tEmP";
  std::uint8_t status = 0;
  // For this code the text is input as well as output: it brings the name to find and comes back
  // in upper case. The result is the column number, or -1 when no header matches.
  EXPECT_EQ(l->GetMyCell(0, CellRowFindColumn, 0, text, CellTextLength, status, 0), 2);  // the first of two
  EXPECT_EQ(text, "TEMP");
  text = "nothing";
  EXPECT_EQ(l->GetMyCell(0, CellRowFindColumn, 0, text, CellTextLength, status, 0), -1);

  // An unknown column or a row the column does not hold: NoValue, text and status untouched.
  std::uint8_t untouched = 9;
  EXPECT_EQ(Read(l, 0, 1, 7, &text, &untouched), NoValue);
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(untouched, 9);
  EXPECT_EQ(Read(l, 0, 999, 1, &text), NoValue);
  EXPECT_EQ(Read(l, 0, 0, 1, &text), NoValue);
  EXPECT_EQ(text, "untouched");
}

TEST_F(TableModel, ModeMismatchGives247AndStringCellsGiveTheirIndex) {
  TTableForm* p = Parametric(2, {x_, s_}, "T");
  // A string cell holds the number of a stored string, not its characters; the reading side turns
  // the number back into text.
  const long index = StoreStringValue("water");
  p->SetmyCell(1, 1, static_cast<Extended>(index), 1, 2, CellModeString);

  struct Case {
    std::int32_t col, mode;
    bool mismatch;
  };
  // A mismatch arises when a string column is read as a number or a numeric column as a string;
  // CellModeAny accepts the string column too.
  for (const Case c : {Case{2, CellModeNumber, true}, Case{2, CellModeString, false}, Case{2, CellModeAny, false},
                       Case{1, CellModeString, true}, Case{1, CellModeNumber, false}}) {
    // Cleared for each case, so an error from the previous case cannot be taken for one of this
    // case.
    ErrorNumber = 0;
    std::string text;
    const Extended v = Read(p, 1, 1, c.col, &text, nullptr, c.mode);
    if (c.mismatch) {
      EXPECT_EQ(ErrorNumber, msg::IllegalAssignmentFormatString) << c.col << " " << c.mode;
      EXPECT_EQ(v, -999);
      EXPECT_EQ(text, "untouched");
    } else {
      EXPECT_EQ(ErrorNumber, 0) << c.col << " " << c.mode;
      if (c.col == 2) {
        EXPECT_EQ(v, index);
        EXPECT_EQ(text, "water");
      }
    }
  }

  // In a Lookup table a column holds strings exactly when its style is 4.
  TTableForm* l = Lookup(1, 1, "L");
  // Style and flag are set to disagree. The style wins: the numeric read fails, and the flag
  // stands at 1 after StrVarType.
  l->FirstColumn->Style = StyleString;
  l->FirstColumn->IsString = 0;
  ErrorNumber = 0;
  Read(l, 0, 1, 1, nullptr, nullptr, CellModeNumber);
  EXPECT_EQ(ErrorNumber, msg::IllegalAssignmentFormatString);
  EXPECT_TRUE(l->StrVarType(1));
  EXPECT_EQ(l->FirstColumn->IsString, 1);
  EXPECT_FALSE(l->StrVarType(5));
}

TEST_F(TableModel, StatusByKind) {
  TTableForm* l = Lookup(2, 1, "L");
  TTableForm* a = NewTable(TableArrays, 2, 1);
  TTableForm* i = NewTable(TableIntegral, 2, 1);
  // The same write goes to three kinds. Only the Lookup read reports status 1; Arrays and Integral
  // report 0 although their stored byte is 1.
  for (auto [form, expected] : {std::pair{l, 1}, std::pair{a, 0}, std::pair{i, 0}}) {
    std::uint8_t status = 9;
    form->SetmyCell(0, form->Kind, 4, 1, 1, 0);
    EXPECT_EQ(Read(form, 0, 1, 1, nullptr, &status), 4);
    EXPECT_EQ(status, expected) << form->Kind;
    EXPECT_EQ(form->FirstColumn->Status[1], 1);  // the stored byte is always 1 outside the Parametric table
  }
}

TEST_F(TableModel, WritingTheSameValueChangesNothing) {
  SetTableSumRow(true);
  TTableForm* p = Parametric(2, {x_, y_}, "T");
  p->SetmyCell(1, 1, 5, 1, 1, CellModeNumber);  // calculated
  p->SetmyCell(1, 1, 7, 1, 2, CellModeNumber);
  p->FillSumAvg(1);
  // Set after the preparing writes, so the checks below see only the effect of the repeated one.
  ProblemUnchanged = true;
  RecordingMacro = true;
  g_macroLines.clear();

  // An entry normally marks the cell as entered and empties the run's calculated cells. Because 5
  // is already there, the write ends early: status stays 0, y keeps 7, and no macro line appears.
  p->SetmyCell(1, 1, 5, 1, 1, CellModeString);
  EXPECT_EQ(p->FirstColumn->Status[1], 0);
  EXPECT_EQ(Read(p, 1, 1, 2), 7);  // the run was not cleared
  EXPECT_EQ(Read(p, 1, 3, 1), 5);  // Sum
  EXPECT_TRUE(ProblemUnchanged);
  EXPECT_TRUE(g_macroLines.empty());
}

TEST_F(TableModel, EnteringAValueClearsTheCalculatedCellsOfItsRun) {
  TTableForm* p = Parametric(2, {x_, y_, z_}, "T");
  p->SetmyCell(1, 1, 1, 1, 1, CellModeString);  // entered
  p->SetmyCell(1, 1, 2, 1, 2, CellModeNumber);  // calculated
  p->SetmyCell(1, 1, 3, 2, 2, CellModeNumber);  // calculated, other run
  // Run 1 holds x=1 entered and y=2 calculated. Entering z=9 makes y out of date, so only y is
  // emptied; x, and y=3 in run 2, stay.
  p->SetmyCell(1, 1, 9, 1, 3, CellModeString);  // entered: clears run 1's calculated cell

  EXPECT_EQ(Read(p, 1, 1, 1), 1);
  EXPECT_EQ(Read(p, 1, 1, 2), NoValue);
  EXPECT_EQ(Read(p, 1, 2, 2), 3);
  EXPECT_EQ(Read(p, 1, 1, 3), 9);
  EXPECT_FALSE(ProblemUnchanged);

  // Writing NoValue with mode 0 also clears the calculated cells of the run; an entered cell keeps its
  // status under mode 0.
  p->SetmyCell(1, 1, 4, 2, 1, CellModeNumber);
  // Run 2 now holds 4, 3 and 6, all calculated, and calculated writes do not clear one another.
  // Emptying z then empties x and y as well.
  p->SetmyCell(1, 1, 6, 2, 3, CellModeNumber);
  EXPECT_EQ(Read(p, 1, 2, 2), 3);
  p->SetmyCell(1, 1, NoValue, 2, 3, CellModeNumber);
  EXPECT_EQ(Read(p, 1, 2, 1), NoValue);
  EXPECT_EQ(Read(p, 1, 2, 2), NoValue);
  p->SetmyCell(1, 1, 8, 1, 1, CellModeNumber);
  EXPECT_EQ(p->FirstColumn->Status[1], 1);
  // Mode 1 with NoValue makes the cell calculated.
  p->SetmyCell(1, 1, NoValue, 1, 1, CellModeString);
  EXPECT_EQ(p->FirstColumn->Status[1], 0);
}

TEST_F(TableModel, AnotherParametricTableIsReadAndWrittenWithoutDisturbingTheShownOne) {
  Parametric(2, {x_, y_}, "First");
  TTableForm* p = TableForm(TableParametric);
  p->SetmyCell(1, 1, 11, 1, 2, CellModeNumber);  // calculated cell of table 1
  p->SetmyCell(1, 1, 12, 1, 1, CellModeString);  // entered (clears nothing else: run had only y)
  // Entering x has just emptied the calculated y of this run, so 11 is written again to have a
  // value to look for after the switch.
  p->SetmyCell(1, 1, 11, 1, 2, CellModeNumber);

  Parametric(3, {x_, y_}, "Second");
  // Both Parametric tables share one form, so p stays valid and now shows table 2; table 1 is
  // reached only by its number.
  ASSERT_EQ(p->CurrentTable, 2);
  p->SetmyCell(2, 1, 21, 1, 2, CellModeNumber);

  EXPECT_EQ(Read(p, 1, 1, 2), 11);
  EXPECT_EQ(Read(p, 1, CellRowTitle, 1, nullptr), CellRowTitle);
  std::string title;
  Read(p, 1, CellRowTitle, 1, &title);
  EXPECT_EQ(title, "First");
  EXPECT_EQ(Read(p, 0, 1, 2), 21);  // the shown table is still table 2

  // The entry rule holds for a table that is not shown: y=11 in run 1 of table 1 is emptied, while
  // 21 in the same cell of table 2 remains.
  p->SetmyCell(1, 1, 13, 1, 1, CellModeString);
  EXPECT_EQ(Read(p, 1, 1, 1), 13);
  EXPECT_EQ(Read(p, 1, 1, 2), NoValue);  // table 1's calculated cell of run 1 is emptied
  EXPECT_EQ(Read(p, 2, 1, 2), 21);       // the shown table is left alone
  EXPECT_EQ(p->CurrentTable, 2);

  std::int32_t rows = 0, cols = 0;
  p->MultipleTableRowsCols(1, rows, cols);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 2);
  p->MultipleTableRowsCols(0, rows, cols);
  EXPECT_EQ(rows, 3);
  // A table number that does not exist gives zero rows and columns rather than leaving the earlier
  // 3 and 2 in place.
  p->MultipleTableRowsCols(7, rows, cols);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(cols, 0);
}

TEST_F(TableModel, SumRowFollowsWritesAndFillSumAvgRestoresIt) {
  SetTableSumRow(true);
  TTableForm* p = Parametric(3, {x_, s_}, "T");
  EXPECT_EQ(p->SumRowShown, 1);
  EXPECT_EQ(p->GridRowCount, 5);
  // The Sum stands in the row after the last run, here row 4 of a three-run table.
  auto sum = [&] { return Read(p, 0, 4, 1); };

  p->FillSumAvg(1);
  EXPECT_EQ(sum(), NoValue);  // all cells empty
  p->SetmyCell(1, 1, 2, 1, 1, CellModeString);
  EXPECT_EQ(sum(), NoValue);  // the old value was empty
  p->FillSumAvg(1);
  EXPECT_EQ(sum(), 2);
  // Run 2 was empty, so the Sum cannot be adjusted by a difference and becomes NoValue until
  // FillSumAvg adds up 2 + 5 = 7.
  p->SetmyCell(1, 1, 5, 2, 1, CellModeString);
  EXPECT_EQ(sum(), NoValue);
  p->FillSumAvg(1);
  EXPECT_EQ(sum(), 7);
  // Both old and new values are known, so the Sum moves by their difference: 7 - 5 + 4 = 6,
  // without a refill.
  p->SetmyCell(1, 1, 4, 2, 1, CellModeString);
  EXPECT_EQ(sum(), 6);
  p->SetmyCell(1, 0, 10, 2, 1, CellModeString);  // SumUpdate 0 leaves the Sum
  EXPECT_EQ(sum(), 6);
  EXPECT_EQ(p->FirstColumn->Status[4], 0);

  p->SetmyCell(1, 1, static_cast<Extended>(StoreStringValue("a")), 1, 2, CellModeString);
  // String cells hold string numbers, and adding those up would mean nothing, so the column's Sum
  // stays empty.
  p->FillSumAvg(2);
  EXPECT_EQ(Read(p, 0, 4, 2), NoValue);

  SetTableSumRow(false);
  p->SetmyCell(1, 1, 1, 1, 1, CellModeString);
  EXPECT_EQ(sum(), 6);  // no Sum row upkeep without the preference
}

TEST_F(TableModel, MacroLinesOfCellAssignments) {
  TTableForm* p = Parametric(2, {x_, y_}, "Table 1");
  TTableForm* l = Lookup(2, 2, "Lookup 1");
  TTableForm* a = NewTable(TableArrays, 2, 1);
  RecordingMacro = true;
  // An entry is recorded in the column's format, hence "5.00" for x and a plain "7" for y below.
  p->SetmyCell(1, 1, 5, 2, 1, CellModeString);
  p->SetmyCell(1, 1, 6, 2, 2, CellModeNumber);  // table runs record nothing
  l->SetmyCell(1, 2, 1.5L, 1, 2, CellModeNumber);
  a->SetmyCell(0, 3, 1, 1, 1, CellModeNumber);
  // The new separator appears only between row and column; the comma after the table name stays a
  // comma.
  ArgumentSeparator = ';';
  p->SetmyCell(1, 1, 7, 1, 2, CellModeString);
  EXPECT_EQ(g_macroLines, (std::vector<std::string>{"Parametric['Table 1',2,1]=5.00", "Lookup['Lookup 1',1,2]=1.5",
                                                    "Parametric['Table 1',1;2]=7"}));
}

TEST_F(TableModel, WritesOutsideTheTableBeepAndChangeNothing) {
  TTableForm* p = Parametric(2, {x_}, "T");
  headless_->clock = 5000;
  p->SetmyCell(1, 1, 3, 1, 4, CellModeString);
  EXPECT_EQ(headless_->beeps, 1);
  // Moving the headless clock on by 5000 lets one more beep through. The two bad writes that
  // follow share one clock value, so they add a single beep.
  headless_->clock = 10000;
  p->SetmyCell(1, 1, 3, 50, 1, CellModeString);
  p->SetmyCell(1, 1, 3, -5, 1, CellModeString);
  EXPECT_EQ(headless_->beeps, 2);  // rate-limited
  EXPECT_TRUE(ProblemUnchanged);
  // Two runs take four slots: an unused slot 0, the runs in 1 and 2, and the Sum in 3. A bad row
  // such as 50 must not enlarge the column.
  EXPECT_EQ(p->FirstColumn->SlotCount(), 4);
}

TEST_F(TableModel, HeaderInfoByKind) {
  TTableForm* p = Parametric(1, {x_, y_}, "T");
  std::string name, units;
  // A Parametric column takes its name and units from its variable, while a Lookup column splits
  // its own header.
  p->HeaderInfo(*p->FirstColumn->Next, name, 30, units, 30);
  EXPECT_EQ(name, "y");
  EXPECT_EQ(units, "kPa");
  TTableForm* l = Lookup(1, 2, "L");
  l->FirstColumn->Header = "Temp\r[C]";
  l->HeaderInfo(*l->FirstColumn, name, 30, units, 30);
  EXPECT_EQ(name, "Temp");
  EXPECT_EQ(units, "C");
  // The number after each string limits its length, so the default header of column 2 is cut to
  // three characters.
  l->HeaderInfo(*l->FirstColumn->Next, name, 3, units, 30);
  EXPECT_EQ(name, "Col");
  EXPECT_EQ(units, "");
}

TEST_F(TableModel, UncertaintyTextAndSumUncertainty) {
  SetTableSumRow(true);
  TTableForm* p = Parametric(2, {x_, y_, z_}, "T");
  TVariableInfo* x = MainModule->Variable(x_);
  TVariableInfo* y = MainModule->Variable(y_);
  x->UncertaintyVar = 0;  // the calculated variable: one uncertainty per run
  x->Uncertainty = 0;
  // Being nonzero, this is an index into the settings arrays, which are filled from 1. Entry 1
  // names z as the column that holds y's uncertainty.
  y->UncertaintyVar = 1;  // a measured variable whose uncertainty stands in column z
  y->Uncertainty = 0.5L;
  y->RelativeUncertainty = 1;
  y->Format = {StyleFixed, 1};
  UncertaintySettings.MeasuredCount = 1;
  UncertaintySettings.MeasuredVars[1] = y_;
  UncertaintySettings.UncertaintyVars[1] = static_cast<std::int16_t>(z_);
  // Uses the same slots as a column of two runs: 1 and 2 are filled, 0 and 3 stay NoValue.
  p->TableUncertainties.assign(4, NoValue);
  p->TableUncertainties[1] = 0.3L;
  p->TableUncertainties[2] = 0.4L;
  OpenProblemSolution.UncertaintyTableResult = true;

  p->SetmyCell(1, 1, 10, 1, 1, CellModeString);
  p->SetmyCell(1, 1, 20, 2, 1, CellModeString);
  p->SetmyCell(1, 1, 4, 1, 2, CellModeString);
  p->SetmyCell(1, 1, 0.25L, 1, 3, CellModeString);

  std::string text;
  Read(p, 0, 1, 1, &text);
  // The literal is split after \xB1 because a hex escape takes in all hex digits that follow, and
  // "0.30" begins with one.
  EXPECT_EQ(text, "10.00\xB1" "0.30");
  Read(p, 0, 1, 2, &text);
  // The value in column z replaces y's own 0.5: 0.25 * 4 gives 1.0, where 0.5 would have given
  // 2.0.
  EXPECT_EQ(text, "4.0\xB1" "1.0");  // 0.25 from column z, relative: times 4

  p->FillSumAvg(1);
  Read(p, 0, 3, 1, &text);
  EXPECT_EQ(text, "30.00\xB1" "0.50");  // sqrt(0.3^2 + 0.4^2)
  EXPECT_NEAR(static_cast<double>(p->FirstColumn->SumUncertainty), 0.5, 1E-12);

  OpenProblemSolution.UncertaintyTableResult = false;
  Read(p, 0, 1, 1, &text);
  EXPECT_EQ(text, "10.00");
}

// ---- Tables of a kind ----------------------------------------------------------------------------

TEST_F(TableModel, TabsSwitchBetweenTablesWithTheirOwnState) {
  SetTableSumRow(true);
  TTableForm* p = Parametric(3, {x_, y_}, "One");
  p->SetmyCell(1, 1, 1, 1, 1, CellModeString);
  p->SetmyCell(1, 1, 2, 2, 1, CellModeString);
  // The scroll position and the run range are set to values a new table would not have, so their
  // return after the switch proves they were saved per table.
  p->TopRow = 2;
  FirstRun = 2;
  LastRun = 3;
  Parametric(5, {z_}, "Two");
  EXPECT_EQ(p->CurrentTable, 2);
  EXPECT_EQ(p->Tabs, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(FirstRun, 1);
  EXPECT_EQ(LastRun, 5);
  EXPECT_EQ(ParametricColumnVars[0], z_);

  // TabIndex counts from 0 and CurrentTable from 1. Setting the index alone switches nothing;
  // TabControl1Change does the work and returns whether it went through.
  p->TabIndex = 0;
  ASSERT_TRUE(p->TabControl1Change());
  EXPECT_EQ(p->CurrentTable, 1);
  EXPECT_EQ(TableRows[TableParametric], 3);
  EXPECT_EQ(TableColumns[TableParametric], 2);
  EXPECT_EQ(p->TableTitle, "One");
  EXPECT_EQ(p->TopRow, 2);
  EXPECT_EQ(FirstRun, 2);
  EXPECT_EQ(LastRun, 3);
  EXPECT_EQ(ParametricColumnVars[0], x_);
  EXPECT_EQ(ParametricColumnVars[1], y_);
  EXPECT_EQ(Read(p, 0, 2, 1), 2);
  EXPECT_EQ(Read(p, 0, 4, 1), 3);  // the Sum row is filled on the switch
  EXPECT_EQ(p->GridRowCount, 5);

  // Stands for a view whose open cell edit cannot be accepted. The switch must then be abandoned
  // and the tab put back, or tab and table would disagree.
  struct Refusing : TTableView {
    bool CommitEdit() override { return false; }
  } refusing;
  p->View = &refusing;
  p->TabIndex = 1;
  EXPECT_FALSE(p->TabControl1Change());
  EXPECT_EQ(p->CurrentTable, 1);
  EXPECT_EQ(p->TabIndex, 0);
  // The view is a local object and the form outlives it, so the pointer is taken out before the
  // test ends.
  p->View = nullptr;

  // A Lookup window never shows a Sum row.
  Lookup(2, 1, "L1");
  TTableForm* l = Lookup(3, 1, "L2");
  l->TabIndex = 0;
  l->TabControl1Change();
  // Table L1 has two rows, so the grid has three with the header, even though the Sum row
  // preference is still on.
  EXPECT_EQ(l->SumRowShown, 0);
  EXPECT_EQ(l->GridRowCount, 3);
}

TEST_F(TableModel, DeletingTablesRenumbersAndTheLastOneReleasesTheForm) {
  Lookup(1, 1, "A");
  Lookup(2, 1, "B");
  TTableForm* l = Lookup(3, 1, "C");
  l->TabIndex = 1;
  l->TabControl1Change();  // B shown

  // Deleting a table ahead of the shown one lowers the shown number from 2 to 1, but B remains the
  // table on view.
  l->DeleteSingleTable(1);  // A goes; B becomes table 1
  EXPECT_EQ(l->CurrentTable, 1);
  EXPECT_EQ(l->Record(1)->Title, "B");
  EXPECT_EQ(l->Record(2)->Number, 2);
  EXPECT_EQ(l->Tabs, (std::vector<std::string>{"B", "C"}));

  DeleteShownTable(TableLookup);  // B goes; C is shown
  ASSERT_EQ(TableCount(TableLookup), 1);
  EXPECT_EQ(l->CurrentTable, 1);
  EXPECT_EQ(l->TableTitle, "C");
  EXPECT_EQ(TableRows[TableLookup], 3);
  EXPECT_FALSE(ProblemUnchanged);

  // With its last table gone the form is destroyed, so l must not be used from here on. The next
  // Lookup call builds a new form and numbers from 1 again.
  DeleteShownTable(TableLookup);
  EXPECT_EQ(TableForms[TableLookup], nullptr);
  EXPECT_EQ(TableLists[TableLookup], nullptr);
  EXPECT_EQ(TableRows[TableLookup], ReleasedTableRows);
  EXPECT_EQ(TableColumns[TableLookup], 0);

  TTableForm* again = Lookup(2, 2, "New");
  EXPECT_EQ(again->CurrentTable, 1);
  EXPECT_EQ(TableCount(TableLookup), 1);
}

TEST_F(TableModel, ProblemResetDisposesTablesAndUnkeptLookupFiles) {
  Parametric(2, {x_}, "P");
  Lookup(2, 2, "L");
  NewTable(TableArrays, 2, 2);
  NewTable(TableIntegral, 21, 2);
  // Each file is put at the head, giving the order f2, f1, f0. Only the middle one is marked to
  // stay, so the reset has to unlink both the head and the tail.
  for (int i = 0; i < 3; ++i) {
    auto f = std::make_unique<TLookupFile>();
    f->Path = "/f" + std::to_string(i);
    f->FromLibrary = i == 1 ? 1 : 0;
    // The old list is moved into Next before the head is replaced; in the other order the
    // assignment would destroy it.
    f->Next = std::move(LookupFileList);
    LookupFileList = std::move(f);
  }
  SolveTableDialogChoice = 5;

  ResetProblem();
  for (std::int32_t kind = 1; kind <= TableKindCount; ++kind) {
    EXPECT_EQ(TableForms[static_cast<std::size_t>(kind)], nullptr) << kind;
    EXPECT_EQ(TableLists[static_cast<std::size_t>(kind)], nullptr) << kind;
    EXPECT_EQ(TableRows[static_cast<std::size_t>(kind)], ReleasedTableRows) << kind;
  }
  ASSERT_NE(LookupFileList, nullptr);
  EXPECT_EQ(LookupFileList->Path, "/f1");
  EXPECT_EQ(LookupFileList->Next, nullptr);
  EXPECT_EQ(SolveTableDialogChoice, 1);
}

TEST_F(TableModel, ClearingTheListsKeepsThoseOfFormsThatStillShowTables) {
  Lookup(2, 2, "L");
  // This list has no form behind it, so clearing drops it, while the Lookup list is kept because
  // its form is still showing a table.
  TableLists[TableIntegral] = std::make_unique<TTableList>();
  CurrentNeighbours().Tables->ClearTableLists();
  EXPECT_EQ(TableCount(TableLookup), 1);
  EXPECT_EQ(TableLists[TableIntegral], nullptr);
  EXPECT_EQ(Read(TableForm(TableLookup), 0, CellRowTitle, 1), CellRowTitle);
}

TEST_F(TableModel, IntegralTabsShowTheirRunSnapshots) {
  TTableForm* i = NewTable(TableIntegral, 2, 1);
  // Tabs of an Integral table choose a run's snapshot rather than another table. Slots 1 and 2 are
  // the rows, so row 2 reads 6 in the second run and 2 in the first.
  i->FirstColumn->RunSnapshots = {{NoValue, 1, 2, NoValue}, {NoValue, 5, 6, NoValue}};
  i->Tabs = {"Run 1", "Run 2"};
  i->TabIndex = 1;
  i->TabControl1Change();
  EXPECT_EQ(Read(i, 0, 2, 1), 6);
  i->TabIndex = 0;
  i->TabControl1Change();
  EXPECT_EQ(Read(i, 0, 2, 1), 2);
}

TEST_F(TableModel, ParametricColumnsNeedExistingVariables) {
  ParametricColumnVars[0] = static_cast<std::int16_t>(x_);
  // No variable has this number, so the column is skipped; the table is still created with the one
  // valid column.
  ParametricColumnVars[1] = 999;
  TTableForm* p = NewTable(TableParametric, 2, 2);
  EXPECT_EQ(CountColumns(p->FirstColumn), 1);
  EXPECT_EQ(TableCount(TableParametric), 1);
}

TEST_F(TableModel, EvaluatorSources) {
  Extended index = 0;
  EXPECT_FALSE(ParametricTableNameIndex(index));
  EXPECT_FALSE(IsParametricColumnVariable(x_));
  Parametric(2, {x_, y_}, "Runs");
  ASSERT_TRUE(ParametricTableNameIndex(index));
  // The name comes back as a string number in floating-point form and has to be looked up to get
  // the text.
  EXPECT_EQ(GetStringValue(static_cast<long>(index)), "Runs");
  EXPECT_TRUE(IsParametricColumnVariable(y_));
  EXPECT_FALSE(IsParametricColumnVariable(z_));
}

TEST_F(TableModel, TagsOfTheKinds) {
  for (std::int32_t kind = 1; kind <= 4; ++kind) EXPECT_EQ(TagToTableKind(TableKindToTag(kind)), kind);
  EXPECT_EQ(TableKindToTag(1), 4);
  EXPECT_EQ(TableKindToTag(4), 10);
  EXPECT_EQ(TableKindToTag(5), 0);
  EXPECT_EQ(TagToTableKind(5), 0);
}

// ---- Lookup tables and files ---------------------------------------------------------------------

TEST_F(TableModel, NamesFindWindowTablesParametricAndStringVariables) {
  ProgramFolder = TempDir();
  std::ofstream(TempDir() + "/STEAM.LKT") << "x";
  std::ofstream(TempDir() + "/PARAMETRIC.LKT") << "x";
  Lookup(2, 2, "Other");
  Lookup(2, 2, "Steam");
  // A non-null marker that is never dereferenced; it proves that the call sets the pointer to null
  // when a window table is found.
  TLookupFile* file = reinterpret_cast<TLookupFile*>(1);

  // The result tells where the name was found: minus the table number for a window table, a
  // positive position for a file, 0 for nothing. STEAM.LKT exists as well, but the window table
  // wins and no file is loaded.
  EXPECT_EQ(FindLookupTable(MainModule, "steam", 0, nullptr, file), -2);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(FindLookupTable(MainModule, "Parametric", 0, nullptr, file), ParametricTableId);
  EXPECT_EQ(g_loads, 0);

  TVariableInfo* t = MainModule->Variable(AppendVariable(*MainModule, "T$"));
  t->IsString = 1;
  // T$ holds the string "other", so the search goes on with that name and finds Lookup table 1.
  t->Value = static_cast<Extended>(StoreStringValue("other"));
  EXPECT_EQ(FindLookupTable(MainModule, "T$", 0, nullptr, file), -1);

  ErrorNumber = 0;
  EXPECT_EQ(FindLookupTable(MainModule, "Nowhere", 0, nullptr, file), 0);
  EXPECT_EQ(ErrorNumber, msg::LookupTableFileName);
  EXPECT_EQ(MessageTextOf(msg::LookupTableFileName), "A Lookup table or file with name Nowhere was not found.");
}

TEST_F(TableModel, LookupFilesLoadOnceAndReloadWhenTheirDateChanges) {
  ProgramFolder = TempDir();
  const std::string path = TempDir() + "/data.lkt";
  std::ofstream(path) << "x";
  TLookupFile* file = nullptr;

  // Neither case nor a missing extension matters: "DATA" and "data.lkt" lead to the same file at
  // position 1.
  EXPECT_EQ(FindLookupTable(MainModule, "DATA", 0, nullptr, file), 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Position, 1);
  EXPECT_EQ(g_loads, 1);
  EXPECT_EQ(FindLookupTable(MainModule, "data.lkt", 0, nullptr, file), 1);
  EXPECT_EQ(g_loads, 1);  // unchanged: not read again

  // Moving the time stamp by an hour avoids depending on how finely the file system records time.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
  EXPECT_EQ(FindLookupTable(MainModule, "data", 0, nullptr, file), 1);
  EXPECT_EQ(g_loads, 2);
  EXPECT_EQ(ErrorNumber, 0);

  EXPECT_EQ(FindLookupColumn("press", file, 1), 2);
  ErrorNumber = 0;
  EXPECT_EQ(FindLookupColumn("volume", file, 1), 0);
  EXPECT_EQ(ErrorNumber, msg::ColumnNameNotFound);
  EXPECT_EQ(MessageParams[1], "VOLUME");

  // A file that fails to load is not kept.
  std::ofstream(TempDir() + "/BAD.LKT") << "x";
  g_loaderFails = true;
  ErrorNumber = 0;
  EXPECT_EQ(FindLookupTable(MainModule, "bad", 0, nullptr, file), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(ErrorNumber, msg::UnexpectedErrorOccurredWhile);
  // The failed file must not stay in the list, or a later search could find an entry without data.
  EXPECT_EQ(LookupFileAt(2), nullptr);
}

TEST_F(TableModel, ColumnsByNameOrNumber) {
  TLookupFile* none = nullptr;
  ErrorNumber = 0;
  EXPECT_EQ(FindLookupColumn("x", none, ParametricTableId), 0);
  EXPECT_EQ(ErrorNumber, msg::TableExistUseCommand);
  EXPECT_EQ(MessageParams[1], "Parametric");
  ErrorNumber = 0;
  EXPECT_EQ(FindLookupColumn("x", none, -1), 0);
  EXPECT_EQ(MessageParams[1], "Lookup");

  ErrorNumber = 0;
  Parametric(2, {x_, y_}, "P");
  EXPECT_EQ(FindLookupColumn("Y", none, ParametricTableId), 2);
  TTableForm* l = Lookup(2, 3, "L1");
  l->FirstColumn->Next->Next->Header = "Temp\r[C]";
  Lookup(2, 2, "L2");  // shown; table 1 is still searched by its number
  // Table numbers are negative for window tables, so -1 means L1 although L2 is shown.
  EXPECT_EQ(FindLookupColumn("temp", none, -1), 3);
  EXPECT_EQ(FindLookupColumn("column2", none, -2), 2);

  // A leading # gives the column by number, other text by header. "#x" is not a number and yields
  // NoValue with an error.
  EXPECT_EQ(ResolveColumnArg(StoreStringValue("#3"), none, -1), 3);
  EXPECT_EQ(ResolveColumnArg(StoreStringValue("TEMP"), none, -1), 3);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(ResolveColumnArg(StoreStringValue("#x"), none, -1), NoValue);
  EXPECT_EQ(ErrorNumber, msg::UnexpectedErrorWhileEvaluating);
}

}  // namespace
}  // namespace qor
