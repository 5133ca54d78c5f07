#include "tables/table_text.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/message_ids.h"
#include "tables/table_commands.h"
#include "tables_fixture.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

using TableText = TablesFixture;

TEST_F(TableText, NumberFieldsHaveOneDigitBeforeThePointAndFourExponentDigits) {
  struct Case {
    Extended value;
    int width;
    const char* text;
  };
  for (const Case& c : {Case{1500, 14, " 1.50000E+0003"}, Case{1500, 20, " 1.50000000000E+0003"},
                        Case{-0.00125L, 14, "-1.25000E-0003"}, Case{0, 14, " 0.00000E+0000"},
                        Case{9.999996L, 14, " 1.00000E+0001"}})
    EXPECT_EQ(TableNumberField(c.value, c.width), c.text) << static_cast<double>(c.value);
}

TEST_F(TableText, ParametricTextFormLeavesOutTheSumRowAndReadsBack) {
  SetTableSumRow(true);
  TTableForm* form = Parametric(2, {x_, y_}, "Table 1");
  Put(form, 1, 1, 1500);
  Put(form, 2, 1, -2.5L);
  Put(form, 1, 2, 7, 0);
  form->FillSumAvg(1);
  std::string text;
  WriteTable(*form, text);
  const std::string expected = "2 2\r\n" + std::to_string(x_) + "\r\n" + std::to_string(y_) +
                               "\r\n1  1.50000000000E+0003\r\n0  7.00000000000E+0000\r\n"
                               "1 -2.50000000000E+0000\r\n0 " + TableNumberField(NoValue, 20) + "\r\n";
  EXPECT_EQ(text, expected);

  // Read back into a fresh table of the same size: the caller has read the count and column lines.
  TTableForm* copy = Parametric(2, {x_, y_}, "Table 2");
  std::size_t pos = text.find("\r\n1 ");
  pos += 2;
  ASSERT_TRUE(ReadTable(*copy, text, pos, true, "t.xpt"));
  EXPECT_EQ(Cell(copy, 1, 1), 1500);
  EXPECT_EQ(Cell(copy, 2, 1), -2.5L);
  EXPECT_EQ(Cell(copy, 1, 2), 7);
  EXPECT_EQ(Status(copy, 1, 2), 0);
  EXPECT_EQ(Status(copy, 2, 1), 1);
  EXPECT_EQ(Cell(copy, 2, 2), NoValue);
  EXPECT_EQ(pos, text.size());
}

TEST_F(TableText, LookupTextFormCarriesHeadersFormatsAndStatusZero) {
  TTableForm* form = Lookup(1, 2, "Lookup 1");
  FindColumn(form->FirstColumn, 1)->Header = "T\r[C]";
  FindColumn(form->FirstColumn, 2)->Style = StyleFixed;
  FindColumn(form->FirstColumn, 2)->Digits = 2;
  Put(form, 1, 1, 20, 1);
  std::string text;
  WriteTable(*form, text);
  EXPECT_EQ(text, "1 2\r\nT[C]\r\n3\r\n3\r\nColumn2\r\n1\r\n2\r\n0  2.00000000000E+0001\r\n0 " +
                      TableNumberField(NoValue, 20) + "\r\n");
}

TEST_F(TableText, FullFormErrorsAndOldEmptyMarks) {
  TTableForm* form = Lookup(2, 1, "L");
  std::string text = "1 9.99E+98\r\n1 oops\r\n";
  std::size_t pos = 0;
  const TResult full = ReadTable(*form, text, pos, true, "f");
  EXPECT_FALSE(full);
  EXPECT_EQ(full.Failure.MessageId, msg::ErrorEncounteredReadingLookup);
  EXPECT_EQ(Cell(form, 1, 1), NoValue);  // the empty mark of older files
}

TEST_F(TableText, PlainFormCases) {
  struct Case {
    const char* text;
    std::vector<Extended> cells;  // row by row, 2 rows x 3 columns
  };
  const Extended E = NoValue;
  for (const Case& c : {Case{"1\t\t3\r\n4\t5\t6\r\n", {1, E, 3, 4, 5, 6}},
                        Case{"1   2 3\n4,5,6\n", {1, 2, 3, 4, 5, 6}},
                        Case{"1\t2\t3\n4\t5\t6", {1, 2, 3, 4, 5, 6}},
                        Case{"1 2 3 99\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
                        Case{"INF -INF 0\n1e3 2 3\n", {Infinity, -Infinity, 0, 1000, 2, 3}}}) {
    TTableForm* form = Lookup(2, 3, "L");
    std::size_t pos = 0;
    ASSERT_TRUE(ReadTable(*form, c.text, pos, false, "f.txt")) << c.text;
    for (std::int32_t r = 1; r <= 2; ++r)
      for (std::int32_t k = 1; k <= 3; ++k)
        EXPECT_EQ(Cell(form, r, k), c.cells[static_cast<std::size_t>((r - 1) * 3 + k - 1)]) << c.text << " r" << r << " c" << k;
    DeleteShownTable(TableLookup);
  }
}

TEST_F(TableText, PlainFormStringsAndErrors) {
  TTableForm* form = Lookup(1, 2, "L");
  std::size_t pos = 0;
  ASSERT_TRUE(ReadTable(*form, "'abc def'\t2\r\n", pos, false, "f.txt"));
  const TTableColumn* first = FindColumn(form->FirstColumn, 1);
  EXPECT_EQ(first->Style, StyleString);
  EXPECT_EQ(GetStringValue(std::lround(static_cast<double>(Cell(form, 1, 1)))), "abc def");
  EXPECT_EQ(Cell(form, 1, 2), 2);

  pos = 0;
  const TResult quoted = ReadTable(*form, "'abc\t2\r\n", pos, false, "f.txt");
  EXPECT_FALSE(quoted);
  EXPECT_EQ(quoted.Failure.MessageId, msg::MissingSingleQuoteMark);

  TTableForm* two = Lookup(2, 1, "M");
  pos = 0;
  const TResult number = ReadTable(*two, "5\r\nx7\r\n", pos, false, "data.txt");
  EXPECT_FALSE(number);
  EXPECT_EQ(number.Failure.MessageId, msg::IOErrorEncounteredWhile);
  EXPECT_EQ(number.Failure.Params[0], "in row 2");
  EXPECT_EQ(number.Failure.Params[1], "data.txt");
  EXPECT_EQ(Cell(two, 1, 1), 5);  // read before the error
}

TEST_F(TableText, ResultsFileSeparatorFollowsTheName) {
  ArgumentSeparator = ';';
  TTableForm* form = Parametric(1, {x_, s_}, "T");
  Put(form, 1, 1, 1500);
  Put(form, 1, 2, static_cast<Extended>(StoreStringValue("pump A")));
  EXPECT_EQ(TableResultsText(*form, "out.CsV"), "x;name$\r\n 1.50000E+0003;pump A\r\n");
  EXPECT_EQ(TableResultsText(*form, "out.txt"), "x\tname$\r\n 1.50000E+0003\tpump A\r\n");
  Put(form, 1, 2, NoValue, 0);  // an empty string cell is an empty field
  EXPECT_EQ(TableResultsText(*form, "out.txt"), "x\tname$\r\n 1.50000E+0003\t\r\n");

  const fs::path file = fs::temp_directory_path() / ("qor_results_" + std::to_string(::getpid()) + ".txt");
  SaveTable(*form, file.string(), false);
  SaveTable(*form, file.string(), true);
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "x\tname$\r\n 1.50000E+0003\t\r\nx\tname$\r\n 1.50000E+0003\t\r\n");
  fs::remove(file);

  // A CSV file writes a column's units after a blank, as lookup files name them ("x[i] [m]"), so that the
  // brackets of a name stay the name's when it is read back.
  const std::string header = form->FirstColumn->Header;
  form->FirstColumn->Header = "x[i]\r[m]";
  EXPECT_EQ(TableResultsText(*form, "out.csv").substr(0, 16), "x[i] [m];name$\r\n");
  EXPECT_EQ(TableResultsText(*form, "out.txt").substr(0, 15), "x[i][m]\tname$\r\n");
  form->FirstColumn->Header = header;

  // A number cell without a value (a run that failed) is an empty field, never the not-set marker.
  Put(form, 1, 1, NoValue, 0);
  Put(form, 1, 2, static_cast<Extended>(StoreStringValue("pump B")));
  EXPECT_EQ(TableResultsText(*form, "out.csv"), "x;name$\r\n;pump B\r\n");
  EXPECT_EQ(TableResultsText(*form, "out.txt").find("E+3998"), std::string::npos);
}

TEST_F(TableText, CopyGivesTabsAndCrLfWithoutTrailingLineEndAndHeadersOnRequest) {
  TTableForm* form = Parametric(3, {x_, y_, z_}, "Study");
  Put(form, 1, 1, 1);
  Put(form, 1, 2, 2);
  Put(form, 2, 1, 3);
  form->Selection = {1, 1, 5, 2};  // reaches past the last column
  RecordingMacro = true;
  EXPECT_EQ(CopytoClip(*form, false), "1\t2\t\r\n3\t\t");
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"Copy ParametricTable 'Study' R1 C1:R2 C5"});
  EXPECT_EQ(form->Selection, (TTableSelection{1, 1, 1, 1}));
  form->Selection = {1, 1, 2, 1};
  EXPECT_EQ(CopytoClip(*form, true), "x\ty\r\n\t[kPa]\r\n1\t2");
}

TEST_F(TableText, PasteStopsAtTheLastRowAndDropsColumnsPastTheLast) {
  TTableForm* form = Parametric(2, {x_, y_}, "T");
  RecordingMacro = true;
  ASSERT_TRUE(PasteText(*form, "1\t2\t3\n4\t5\t6\n7\t8\t9\n", 1, 1));
  EXPECT_EQ(Cell(form, 1, 1), 1);
  EXPECT_EQ(Cell(form, 1, 2), 2);
  EXPECT_EQ(Cell(form, 2, 1), 4);
  EXPECT_EQ(Cell(form, 2, 2), 5);
  EXPECT_TRUE(SameSlots(form));
  EXPECT_EQ(recorder_.Lines, std::vector<std::string>{"Paste Parametric 'T' R1 C1"});

  // Bare LF and CR LF line ends paste the same; an empty field empties a cell with status 0.
  TTableForm* other = Parametric(2, {x_, y_}, "U");
  ASSERT_TRUE(PasteText(*other, "1\t2\r\n4\t\r\n", 1, 1));
  EXPECT_EQ(Cell(other, 2, 2), NoValue);
  EXPECT_EQ(Status(other, 2, 2), 0);
  EXPECT_EQ(Cell(other, 2, 1), 4);
  EXPECT_EQ(Status(other, 2, 1), 1);
}

TEST_F(TableText, PasteOfANonNumberShows248NamingTheCell) {
  TTableForm* form = Parametric(3, {x_, y_}, "T");
  RecordingMacro = true;
  headless_->boxes.clear();
  EXPECT_FALSE(PasteText(*form, "1\t2\nabc\t5\n", 1, 1));
  EXPECT_EQ(Cell(form, 1, 2), 2);  // pasted before the bad field
  EXPECT_EQ(Cell(form, 2, 1), NoValue);
  ASSERT_EQ(headless_->boxes.size(), 1U);
  EXPECT_NE(headless_->boxes[0].text.find("'abc' in row 2 column 1"), std::string::npos) << headless_->boxes[0].text;
  EXPECT_TRUE(recorder_.Lines.empty());
  // The undo copy made before the paste brings the table back.
  ASSERT_NE(form->UndoColumns, nullptr);
}

// A field that is not a number is refused wherever a numeric cell is entered, and the cell keeps what it
// held: pasted into a Parametric or a Lookup table (the cells pasted before it stay) or typed in. An
// empty field pasted into a string column empties the cell, as typing nothing does.
TEST_F(TableText, ARefusedEntryKeepsTheCellsValue) {
  for (const bool lookup : {false, true}) {
    SCOPED_TRACE(lookup ? "Lookup" : "Parametric");
    TTableForm* form = lookup ? Lookup(3, 2, "L") : Parametric(3, {x_, y_}, "T");
    Put(form, 2, 1, 300);
    Put(form, 3, 1, 400);
    headless_->boxes.clear();
    EXPECT_FALSE(PasteText(*form, "7\t8\nxyz\t9\n", 1, 1));
    EXPECT_EQ(Cell(form, 1, 1), 7);
    EXPECT_EQ(Cell(form, 2, 1), 300);
    EXPECT_EQ(Status(form, 2, 1), 1);
    ASSERT_EQ(headless_->boxes.size(), 1U);
    EXPECT_NE(headless_->boxes[0].text.find("'xyz' in row 2 column 1"), std::string::npos) << headless_->boxes[0].text;
    // typed in: refused with the text kept for correction, the value unchanged
    form->EditRow = 3;
    form->EditCol = 1;
    form->EditText = "xyz";
    EXPECT_FALSE(RegisterEdit(*form));
    EXPECT_TRUE(form->BadEntry);
    EXPECT_EQ(Cell(form, 3, 1), 400);
    form->EditText = "401";
    EXPECT_TRUE(RegisterEdit(*form));
    EXPECT_EQ(Cell(form, 3, 1), 401);
  }
  TTableForm* names = Lookup(2, 1, "Names");
  names->FirstColumn->Style = StyleString;
  names->FirstColumn->IsString = 1;
  ASSERT_TRUE(PasteText(*names, "water\n  \n", 1, 1));
  EXPECT_EQ(GetStringValue(std::lround(static_cast<double>(Cell(names, 1, 1)))), "water");
  EXPECT_EQ(Cell(names, 2, 1), NoValue);
}

TEST_F(TableText, ParametricTableFromResultsText) {
  ASSERT_TRUE(ReadParametricResultsText("x\ty\r\n1\t\r\n\t2\n", "runs.txt"));
  TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TableRows[TableParametric], 2);
  EXPECT_EQ(Cell(form, 1, 1), 1);
  EXPECT_EQ(Status(form, 1, 1), 1);
  EXPECT_EQ(Status(form, 1, 2), 0);
  EXPECT_EQ(Cell(form, 2, 2), 2);

  const TResult column = ReadParametricResultsText("x\tw\r\n1\t2\r\n", "runs.txt");
  EXPECT_FALSE(column);
  EXPECT_EQ(column.Failure.MessageId, msg::ParametricTableColumnNot);
  EXPECT_EQ(column.Failure.Params[0], "w");
  const TResult cell = ReadParametricResultsText("x\r\n1.5.2\r\n", "runs.txt");
  EXPECT_FALSE(cell);
  EXPECT_EQ(cell.Failure.MessageId, msg::IOErrorEncounteredWhile);
  EXPECT_EQ(cell.Failure.Params[0], "in row 1");
}

}  // namespace
}  // namespace qor
