// Lookup files read for the equations: the text form with its header, CSV, the binary .LKT form, the
// reload when the file changes, and files that are damaged or lie about their size.
#include <chrono>
#include <iterator>
#include <limits>
#include <fstream>
#include <cmath>
#include <filesystem>

#include "files/byte_io.h"
#include "files/lookup_open.h"
#include "files/lookup_writer.h"
#include "files/lookup_file_reader.h"
#include "files/problem_file.h"
#include "files/table_block.h"
#include "table_fixture.h"

namespace qor {
namespace {

using testing_support::TableProblem;

class LookupFiles : public TableProblem {};

TEST_F(LookupFiles, TheThreeFormsReadTheSameTable) {
  WriteFile("steam.txt",
            "4 -2\r\nf3 T [C]\r\nE4 P [kPa]\r\n1 10\r\n2 20\r\n3\r\n30\r\n"  // a row may run over its line
            "4 40\r\n");
  WriteFile("steam.csv", "1, 10\n2,20,\n3,30\n4,40\n");
  // The binary form: a 16-byte header, then the table block of a Lookup table.
  LookupTable("Bin", {"T\r[C]", "P"}, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
  TByteWriter w;
  w.ShortString("W1.0", 15);
  WriteTableBlock(w, 6, false);
  WriteFile("steam.lkt", w.Bytes());
  DisposeAllTableWindows();
  for (auto& list : TableLists) list.reset();

  // A CSV file has no header: its columns are named Column1, Column2, ...
  const std::pair<const char*, const char*> files[] = {
      {"steam.txt", "'P', 'T', T=3.5"}, {"steam.csv", "'Column2', 'Column1', Column1=3.5"}, {"steam", "'P', 'T', T=3.5"}};
  for (const auto& [name, columns] : files) {
    const std::string file = std::string("'") + name + "'";
    ASSERT_EQ(Solve("y = Lookup(" + file + ", 2.5, 2)\r\nn = NLookupRows(" + file + ")\r\nr = LookupRow(" + file +
                    ", 1, 3.25)\r\nz = Interpolate1(" + file + ", " + columns + ")"),
              0)
        << name << " " << ErrorNumber << " " << MessageParams[1];
    EXPECT_EQ(Value("y"), 25) << name;
    EXPECT_EQ(Value("n"), 4) << name;
    EXPECT_EQ(Value("r"), 3.25L) << name;
    EXPECT_EQ(Value("z"), 35) << name;
  }
  TLookupFile* file = nullptr;
  ASSERT_LT(FindLookupTable(MainModule, "steam.txt", 0, nullptr, file), 1000);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->FirstColumn->Name, "T");
  EXPECT_EQ(file->FirstColumn->Units, "[C]");
  EXPECT_EQ(file->FirstColumn->Style, StyleFixed);
  EXPECT_EQ(file->FirstColumn->Next->Style, StyleExponential);
  EXPECT_EQ(file->FirstColumn->Next->Digits, 4);
}

TEST_F(LookupFiles, AChangedFileIsReadAgain) {
  const std::string path = WriteFile("data.txt", "2 2\n1 5\n2 6\n");
  ASSERT_EQ(Solve("y = Lookup('data.txt', 2, 2)"), 0);
  EXPECT_EQ(Value("y"), 6);
  WriteFile("data.txt", "2 2\n1 7\n2 8\n");
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  ASSERT_EQ(Solve("y = Lookup('data.txt', 2, 2)"), 0);
  EXPECT_EQ(Value("y"), 8);
}

TEST_F(LookupFiles, DamagedFilesGiveAMessageNamingTheFileAndRow) {
  std::string wide = "1,";
  for (int i = 0; i < 1000000; ++i) wide += "1,";
  std::string binary("2 2\n1 2\n", 8);
  binary += std::string("\x00\xff\x01\x02 7\n", 7);
  const struct {
    const char* name;
    std::string bytes;
    std::int32_t error;
    const char* place;
  } cases[] = {
      {"short.txt", "5 2\n1 2\n3 4\n", msg::UnexpectedErrorOccurredWhile, "row 3"},  // header claims 5 rows
      {"huge.txt", "2000000000 2\n1 2\n", msg::UnexpectedErrorOccurredWhile, "row "},
      {"nocolumns.txt", "1666666667 0\n", msg::UnexpectedErrorOccurredWhile, "row "},  // rows without values
      {"binary.txt", binary, msg::UnexpectedErrorOccurredWhile, "row 2"},
      {"endless.txt", "1 1\n" + std::string(100000, '7'), msg::UnexpectedErrorOccurredWhile, "row 1"},
      {"wide.csv", wide, msg::UnexpectedErrorOccurredWhile, "row 1"},
      {"word.csv", "1,2\n3,x4\n", msg::IllegalCharacterEncounteredPosition, "row 2"},
      {"extra.csv", "1,2\n3,4,5\n", msg::IllegalCharacterEncounteredPosition, "row 2"},
      // Only a column declared as text (letter S) takes unquoted words.
      {"word.txt", "2 -2\nA3 a\nA3 b\n1 2\n3 x\n", msg::UnexpectedErrorOccurredWhile, "row 2"},
      {"bad.lkt", std::string(16, 'W') + "\x05\x00garbage", msg::UnexpectedErrorOccurredWhile, "bad.lkt"},
      // Files that end before what their first line announced: inside a column line, before the second
      // of two column lines, at a blank column line where rows were announced.
      {"cutunits.txt", "3 -2\nA [m", msg::UnexpectedErrorOccurredWhile, "row 0"},
      {"cutnames.txt", "3 -2\nF2 A [m]\n", msg::UnexpectedErrorOccurredWhile, "row 0"},
      {"cutcounted.txt", "-1 -3\nA\nF2 B", msg::UnexpectedErrorOccurredWhile, "row 0"},
      {"blanknames.txt", "2 -2\nA\n\n", msg::UnexpectedErrorOccurredWhile, "row 1"},
  };
  for (const auto& c : cases) {
    WriteFile(c.name, c.bytes);
    EXPECT_EQ(Solve(std::string("y = Lookup('") + c.name + "', 1, 1)"), c.error) << c.name;
    std::string all = MessageParams[1] + MessageParams[2] + MessageParams[3];
    EXPECT_NE(all.find(c.name), std::string::npos) << c.name << ": " << all;
    EXPECT_NE(all.find(c.place), std::string::npos) << c.name << ": " << all;
    EXPECT_EQ(LookupFileList, nullptr) << c.name;  // a file that fails to load is not kept
  }
  EXPECT_EQ(Solve("y = Lookup('missing.txt', 1, 1)"), msg::LookupTableFileName);
}

// A row with more values than the file has columns, and a column line whose format has a number of
// digits no column takes, are refused with a message naming the row or line, for the equations and in the
// Lookup window alike: nothing is read with values dropped or with a format read as the name.
TEST_F(LookupFiles, RowsWithExtraValuesAndFormatsOutOfRangeAreRefused) {
  const struct {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"2 2\n1 2\n3 4 5\n", "Row 2 of "},
      {"2 2\n1 2\n3 4 junk\n", "(junk is one too many)"},
      {"2 -2\nF3 T\nE4 P\n1 10\n2 20 30\n", "holds more values than its 2 columns"},
      {"-1 -2\nS1 Name\nF2 X\nab 1\ncd 2 e\n", "Row 2 of "},
      {"1 -2\nF12 T\nA3 P\n1 2\n", "Line 2 of "},
      {"1 -2\nF3 T\nE99 P\n1 2\n", "gives the column format E99"},
      // a format field that is no format letter with one digit or none, and a name or units beyond 30
      // characters: refused with the line, never read as part name or cut
      {"1 -2\nF3 T\nAAAAAAAAAA H [m]\n1 2\n", "Line 3 of "},
      {"1 -2\nF3 T\nQ3 H [m]\n1 2\n", "gives the column format Q3"},
      {"1 -2\nF3 T\nFx H\n1 2\n", "gives the column format Fx"},
      {"1 -2\nF3 T\nF3 H123456789012345678901234567890x\n1 2\n", "a column name has at most 30"},
      {"1 -2\nF3 T\nF3 H [m1234567890123456789012345678901]\n1 2\n", "column units have at most 30"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile("bad.txt", c.bytes);
    EXPECT_NE(Solve("y = Lookup('bad.txt', 1, 1)"), 0) << c.bytes;
    EXPECT_EQ(LookupFileList, nullptr) << c.bytes;
    DisposeAllTableWindows();
    const TResult opened = OpenLookupFile(path);
    ASSERT_FALSE(opened) << c.bytes;
    EXPECT_NE(opened.Failure.Text.find(c.message), std::string::npos) << c.bytes << ": " << opened.Failure.Text;
    EXPECT_EQ(TableForm(TableLookup), nullptr) << c.bytes;
  }
  // what the writer writes, a row running over its line and a separator after the last value still read
  // a format letter without digits takes the name after its blank whole
  const std::string letter = WriteFile("letter.txt", "1 -2\nF Time [s]\nn2 Pressure\n1 2\n");
  ASSERT_TRUE(OpenLookupFile(letter));
  ASSERT_NE(TableForm(TableLookup), nullptr);
  ASSERT_NE(TableForm(TableLookup)->FirstColumn, nullptr);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Header.substr(0, 4), "Time");
  DisposeAllTableWindows();
  const std::string good = WriteFile("good.txt", "3 -2\nF3 T [C]\nE4 P\n1 10,\n2\n20\n3 30 \t\n");
  ASSERT_EQ(Solve("y = Lookup('good.txt', 3, 2)"), 0);
  EXPECT_EQ(Value("y"), 30);
  DisposeAllTableWindows();
  EXPECT_TRUE(OpenLookupFile(good));
}

// A file cut inside its column lines is refused in the Lookup window too, and nothing is added there.
TEST_F(LookupFiles, AFileCutInsideItsColumnLinesOpensNowhere) {
  for (const char* bytes : {"3 -2\nA [m", "2 -3\nA\nF2 B [kg]\n", "-1 -2\nE3 A [m]"}) {
    const std::string path = WriteFile("cut.txt", bytes);
    ErrorNumber = 0;
    const TResult opened = OpenLookupFile(path);
    EXPECT_FALSE(opened) << bytes;
    EXPECT_EQ(opened.Failure.MessageId, msg::UnexpectedErrorOccurredWhile) << bytes;
    EXPECT_EQ(TableForm(TableLookup), nullptr) << bytes;
    EXPECT_EQ(Solve("y = NLookupRows('cut.txt')"), msg::UnexpectedErrorOccurredWhile) << bytes;
  }
  // whole files of the same shape open
  WriteFile("whole.txt", "-1 -2\nE3 A [m]\nF2 B\n");
  ASSERT_EQ(Solve("n = NLookupRows('whole.txt')"), 0);
  EXPECT_EQ(Value("n"), 0);
}

// The messages about a text or CSV file that cannot be read say what such a file holds: a CSV file
// with a names line and a word among its values, a text file that starts with names.
// A binary lookup file whose cell holds no number (an infinity or a NaN, which no table of the program
// holds) is damaged: refused for the equations and for the Lookup window alike, so that no such cell
// reaches a problem file, whose next opening would refuse it.
TEST_F(LookupFiles, ABinaryFileWithACellThatIsNoNumberIsRefused) {
  for (const Extended bad : {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(),
                             -std::numeric_limits<Extended>::infinity()}) {
    SCOPED_TRACE(static_cast<double>(bad));
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    DisposeLookupFileList();
    LookupTable("Bin", {"T", "P"}, {{1, 10}, {2, bad}, {3, 30}});
    TByteWriter w;
    w.ShortString("W1.0", 15);
    WriteTableBlock(w, 6, false);
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    WriteFile("bad.lkt", w.Bytes());
    EXPECT_EQ(Solve("y = Lookup('bad.lkt', 1, 2)"), msg::UnexpectedErrorOccurredWhile);
    EXPECT_NE(MessageTextOf(msg::UnexpectedErrorOccurredWhile).find("bad.lkt"), std::string::npos);
    const TResult opened = OpenLookupFile(folder_ + "/bad.lkt");
    EXPECT_FALSE(opened);
    EXPECT_EQ(TableForm(TableLookup), nullptr);
  }
}

TEST_F(LookupFiles, TheMessagesOfABadLookupFileNameTheExpectedForm) {
  const std::string sep(1, ArgumentSeparator);
  WriteFile("map.csv", "Q" + sep + "H\n1" + sep + "x2\n");
  ASSERT_EQ(Solve("y = Lookup('map.csv', 1, 2)"), msg::IllegalCharacterEncounteredPosition);
  std::string text = MessageTextOf(msg::IllegalCharacterEncounteredPosition);
  EXPECT_NE(text.find("x2"), std::string::npos) << text;
  EXPECT_NE(text.find("row 2"), std::string::npos) << text;
  EXPECT_NE(text.find("A CSV lookup file holds a row of numbers per line"), std::string::npos) << text;
  EXPECT_NE(text.find("line 1 may name the columns, as Q [kW]" + sep + "H [m]."), std::string::npos) << text;
  WriteFile("map.txt", "Q\tH\n1\t2\n");
  ASSERT_EQ(Solve("y = Lookup('map.txt', 1, 2)"), msg::UnexpectedErrorOccurredWhile);
  text = MessageTextOf(msg::UnexpectedErrorOccurredWhile);
  EXPECT_NE(text.find("map.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("Line 1 of a text lookup file holds its number of rows and of columns"), std::string::npos) << text;
  // the same in the Lookup window
  const TResult opened = OpenLookupFile(folder_ + "/map.txt");
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.Failure.Text.find("Line 1 of a text lookup file"), std::string::npos) << opened.Failure.Text;

  // a binary file cut short is told as the binary form it is, for the equations and in the window
  LookupTable("Bin", {"T\r[C]", "P"}, {{1, 10}, {2, 20}});
  TByteWriter w;
  w.ShortString("W1.0", 15);
  WriteTableBlock(w, 6, false);
  DisposeAllTableWindows();
  for (auto& list : TableLists) list.reset();
  WriteFile("cut.lkt", w.Bytes().substr(0, w.Bytes().size() - 9));
  ASSERT_EQ(Solve("y = Lookup('cut.lkt', 1, 2)"), msg::UnexpectedErrorOccurredWhile);
  text = MessageTextOf(msg::UnexpectedErrorOccurredWhile);
  EXPECT_NE(text.find("cut.lkt"), std::string::npos) << text;
  EXPECT_EQ(text.find("row"), std::string::npos) << text;
  EXPECT_EQ(text.find("text lookup file"), std::string::npos) << text;
  EXPECT_NE(text.find("An .LKT lookup file holds a 16-byte header"), std::string::npos) << text;
  const TResult cut = OpenLookupFile(folder_ + "/cut.lkt");
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.Failure.Text.find("An .LKT lookup file holds"), std::string::npos) << cut.Failure.Text;
  EXPECT_EQ(cut.Failure.Text.find("text lookup file"), std::string::npos) << cut.Failure.Text;
}

// Units follow a column's name after a blank; brackets right after a name are part of it: an array
// element of $Export, the Arrays table's columns as SAVEARR writes them. What the program writes as CSV it
// reads back under the same names.
TEST_F(LookupFiles, BracketsOfACsvNameAreUnitsOnlyAfterABlank) {
  const std::string sep(1, ArgumentSeparator);
  WriteFile("arrays.csv", "x[i]" + sep + "T[i] [C]" + sep + "y[2]" + sep + "Q [kW]" + sep + "[m]\n1" + sep + "2" + sep +
                              "3" + sep + "4" + sep + "5\n");
  TLookupFile* file = nullptr;
  ASSERT_LT(FindLookupTable(MainModule, "arrays.csv", 0, nullptr, file), 1000);
  ASSERT_NE(file, nullptr);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"x[i]", ""}, {"T[i]", "[C]"}, {"y[2]", ""}, {"Q", "[kW]"}, {"Column5", "[m]"}};
  std::size_t i = 0;
  for (const TLookupColumn* c = file->FirstColumn.get(); c != nullptr; c = c->Next.get(), ++i) {
    ASSERT_LT(i, expected.size());
    EXPECT_EQ(c->Name, expected[i].first) << i;
    EXPECT_EQ(c->Units, expected[i].second) << i;
  }
  EXPECT_EQ(i, expected.size());
  ASSERT_EQ(Solve("a = Lookup('arrays.csv', 1, 'x[i]')\r\nb = Lookup('arrays.csv', 1, 'T[i]')"), 0)
      << ErrorNumber << " " << MessageTextOf(ErrorNumber);
  EXPECT_EQ(Value("a"), 1);
  EXPECT_EQ(Value("b"), 2);
}

// The first line of a CSV file may name its columns (with units in square brackets): the equations
// find the columns by those names, the Lookup window shows them, and Save Lookup Table writes them.
TEST_F(LookupFiles, ACsvFileMayNameItsColumnsInItsFirstLine) {
  const std::string sep(1, ArgumentSeparator);
  for (const std::string& names : {"Q" + sep + "H", "Q [m^3/s]" + sep + " H [m]" + sep, "\"Q\"" + sep + "\"H\""}) {
    SCOPED_TRACE(names);
    WriteFile("pump.csv", names + "\n1" + sep + "10\n2" + sep + "20\n3" + sep + "30\n");
    ASSERT_EQ(Solve("n = NLookupRows('pump.csv')\r\nh = Interpolate1('pump.csv', 'Q', 'H', Q=2.5)\r\n"
                    "v = Lookup('pump.csv', 3, 'H')"),
              0)
        << ErrorNumber << " " << MessageTextOf(ErrorNumber);
    EXPECT_EQ(Value("n"), 3);
    EXPECT_EQ(Value("h"), 25);
    EXPECT_EQ(Value("v"), 30);
  }
  TLookupFile* file = nullptr;
  ASSERT_LT(FindLookupTable(MainModule, "pump.csv", 0, nullptr, file), 1000);
  ASSERT_NE(file, nullptr);

  // the Lookup window takes the names and units
  WriteFile("fan.csv", "Q [m^3/s]" + sep + "H [m]\n1" + sep + "10\n");
  ASSERT_TRUE(OpenLookupFile(folder_ + "/fan.csv"));
  TTableForm* form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(CountColumns(form->FirstColumn), 2);
  EXPECT_EQ(form->FirstColumn->Header, "Q\r[m^3/s]");
  EXPECT_EQ(form->FirstColumn->Next->Header, "H\r[m]");
  EXPECT_EQ(form->FirstColumn->Next->Cell(1), 10);
  DisposeAllTableWindows();
  for (auto& list : TableLists) list.reset();

  // written and read back: names, units and values, a name that reads as a number and one that holds the
  // separator among them
  LookupTable("Map", {"Q\r[kW]", "2020", "a" + sep + "b"}, {{1, 10, 5}, {2, 20, 6}});
  const std::string saved = folder_ + "/compmap3.csv";
  ASSERT_TRUE(SaveLookupFile(saved, MainModule));
  std::ifstream in(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // the separator stands between fields: no line ends with an empty field
  EXPECT_EQ(bytes.substr(0, bytes.find('\r')), "Q [kW]" + sep + "\"2020\"" + sep + "\"a" + sep + "b\"") << bytes;
  EXPECT_EQ(bytes.find(sep + "\r\n"), std::string::npos) << bytes;
  DisposeAllTableWindows();
  for (auto& list : TableLists) list.reset();
  ASSERT_TRUE(OpenLookupFile(saved));
  form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(CountColumns(form->FirstColumn), 3);
  EXPECT_EQ(form->FirstColumn->Header, "Q\r[kW]");
  EXPECT_EQ(form->FirstColumn->Next->Header, "2020");
  EXPECT_EQ(form->FirstColumn->Next->Next->Header, "a" + sep + "b");
  EXPECT_EQ(form->FirstColumn->Cell(2), 2);
  EXPECT_EQ(form->FirstColumn->Next->Next->Cell(2), 6);
  const TTableRecord* record = form->Record(form->CurrentTable);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Rows, 2);
}

TEST_F(LookupFiles, TextColumnsAreReadAsStrings) {
  // A column line with S makes a text column: its words are strings, quoted or not, numbers among them too.
  WriteFile("fluids.txt",
            "3 -3\r\nF1 T [C]\r\nS0 fluid\r\ns2 note\r\n"
            "1 water 'two words'\r\n2 'R134a' 12\r\n3 air x\r\n");
  ASSERT_EQ(Solve("a$ = Lookup$('fluids.txt', 1, 'fluid')\r\nb$ = Lookup$('fluids.txt', 2, 'fluid')\r\n"
                  "c$ = Lookup$('fluids.txt', 2, 'note')\r\nd$ = Lookup$('fluids.txt', 1, 3)\r\n"
                  "t = Lookup('fluids.txt', 3, 'T')"),
            0)
      << ErrorNumber << " " << MessageParams[1] << MessageParams[2];
  const auto text = [this](const char* name) { return GetStringValue(std::lround(static_cast<double>(Value(name)))); };
  EXPECT_EQ(text("a$"), "water");
  EXPECT_EQ(text("b$"), "R134a");
  EXPECT_EQ(text("c$"), "12");
  EXPECT_EQ(text("d$"), "two words");
  EXPECT_EQ(Value("t"), 3);

  // Opened into the Lookup window, the text columns are string columns the Lookup functions read.
  ASSERT_EQ(Solve("$OPENLOOKUP '" + folder_ + "/fluids.txt'\r\ne$ = Lookup$('fluids', 3, 'fluid')\r\n"
                  "f$ = Lookup$('fluids', 3, 'note')"),
            0)
      << ErrorNumber << " " << MessageParams[1] << MessageParams[2];
  EXPECT_EQ(text("e$"), "air");
  EXPECT_EQ(text("f$"), "x");
  const TTableForm* form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  const TTableColumn* fluid = form->FirstColumn->Next.get();
  ASSERT_NE(fluid, nullptr);
  EXPECT_EQ(form->FirstColumn->IsString, 0);
  EXPECT_EQ(fluid->Style, StyleString);
  EXPECT_EQ(fluid->IsString, 1);
}

// A .CSV file leaves empty cells empty (a spreadsheet would read the not-set value as a number), and an
// empty field reads back as an empty cell, wherever it lies in the row.
TEST_F(LookupFiles, EmptyCellsOfACsvFileStayEmpty) {
  LookupTable("Gaps", {"a", "b", "c"}, {{1, NoValue, 3}, {NoValue, 5, NoValue}, {7, 8, 9}, {NoValue, NoValue, NoValue}});
  const std::string saved = folder_ + "/gaps.csv";
  ASSERT_TRUE(SaveLookupFile(saved, MainModule));
  std::ifstream in(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("3998"), std::string::npos) << bytes;
  const std::string sep(1, ArgumentSeparator);
  EXPECT_NE(bytes.find("\r\n" + sep + sep + "\r\n"), std::string::npos) << bytes;  // the empty last row
  EXPECT_NE(bytes.find("\r\n" + sep + "5.00000000E+00" + sep + "\r\n"), std::string::npos) << bytes;  // an empty last cell
  DisposeAllTableWindows();
  for (auto& list : TableLists) list.reset();

  ErrorNumber = 0;
  ASSERT_TRUE(OpenLookupFile(saved));
  TTableForm* form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(CountColumns(form->FirstColumn), 3);
  const Extended expected[4][3] = {{1, NoValue, 3}, {NoValue, 5, NoValue}, {7, 8, 9}, {NoValue, NoValue, NoValue}};
  for (std::int32_t r = 1; r <= 4; ++r) {
    std::int32_t c = 1;
    for (const TTableColumn* column = form->FirstColumn; column != nullptr; column = column->Next.get(), ++c)
      EXPECT_EQ(column->Cell(r), expected[r - 1][c - 1]) << "row " << r << " column " << c;
  }
}

// A CSV file whose first row ends in an empty field (its last cell is empty) is read as that row with an
// empty cell, where a later row fills the field: the equations and the Lookup window read it alike.
TEST_F(LookupFiles, AFirstRowEndingInAnEmptyFieldHasAnEmptyCell) {
  const std::string sep(1, ArgumentSeparator);
  for (const std::string& bytes : {"1" + sep + "10" + sep + "\n2" + sep + "20" + sep + "200\n",
                                   "1" + sep + "10" + sep + "\r\n2" + sep + "20" + sep + "200" + sep + "\r\n",
                                   "1" + sep + "10" + sep + " \n2" + sep + "20" + sep + "200\n3" + sep + "30\n"}) {
    SCOPED_TRACE(bytes);
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    DisposeLookupFileList();
    WriteFile("ragged.csv", bytes);
    ASSERT_EQ(Solve("c = 3\r\ny = Lookup('ragged.csv', 2, c)\r\ne = LookupCellEmpty('ragged.csv', 1, c)\r\n"
                    "w = Lookup('ragged.csv', 1, 2)"),
              0)
        << ErrorNumber << " " << MessageText << MessageTextOf(ErrorNumber);
    EXPECT_EQ(Value("y"), 200);
    EXPECT_EQ(Value("e"), 0);
    EXPECT_EQ(Value("w"), 10);
    ASSERT_EQ(Solve("$OPENLOOKUP '" + folder_ + "/ragged.csv'\r\ny = Lookup('ragged', 2, 3)\r\n"
                    "e = LookupCellEmpty('ragged', 1, 3)"),
              0)
        << ErrorNumber << " " << MessageTextOf(ErrorNumber);
    EXPECT_EQ(Value("y"), 200);
    EXPECT_EQ(Value("e"), 0);
    ASSERT_NE(TableForm(TableLookup), nullptr);
    EXPECT_EQ(CountColumns(TableForm(TableLookup)->FirstColumn), 3);
  }
}

// An empty cell of a string column is empty whatever form the table took on its way: saved as .LKT,
// .TXT or .CSV and read for the equations or opened into the Lookup window, or kept in the problem file.
// LookupCellEmpty answers 0 for it and Lookup$Row finds a text below it.
TEST_F(LookupFiles, AnEmptyStringCellStaysEmptyInEveryForm) {
  TTableForm* form = LookupTable("Fluids", {"Name", "Value"}, {{NoValue, 1}, {NoValue, 2}, {NoValue, 3}});
  TTableColumn* names = form->FirstColumn;
  names->Style = StyleString;
  names->IsString = 1;
  names->Values[1] = StoreStringValue("water");
  names->Values[3] = StoreStringValue("air");
  const auto check = [&](const std::string& table) {
    SCOPED_TRACE(table);
    const std::string t = "'" + table + "'";
    const std::string text = "e = LookupCellEmpty(" + t + ", 2, 1)\r\nf = LookupCellEmpty(" + t +
                             ", 3, 1)\r\nr = Lookup$Row(" + t + ", 'Name', 'air')";
    ASSERT_EQ(Solve(text), 0) << ErrorNumber << " " << MessageTextOf(ErrorNumber) << " " << MessageText;
    EXPECT_EQ(Value("e"), 0);
    EXPECT_EQ(Value("f"), 1);
    EXPECT_EQ(Value("r"), 3);
  };
  check("Fluids");
  for (const char* name : {"fluids.lkt", "fluids.txt", "fluids.csv"}) ASSERT_TRUE(SaveLookupFile(folder_ + "/" + name, MainModule)) << name;
  neighbours_->Editor.SetText("x = 1");
  ASSERT_TRUE(SaveProblemFile(folder_ + "/fluids.qor", false, false, false));
  for (const char* name : {"fluids.lkt", "fluids.txt", "fluids.csv"}) check(name);
  for (const char* name : {"fluids.lkt", "fluids.txt", "fluids.csv"}) {
    DisposeAllTableWindows();
    for (auto& list : TableLists) list.reset();
    ASSERT_TRUE(OpenLookupFile(folder_ + "/" + name)) << name;
    check("fluids");
  }
  DisposeAllTableWindows();
  for (auto& list : TableLists) list.reset();
  ASSERT_TRUE(OpenProblemFile(false, folder_ + "/fluids.qor")) << ErrorNumber;
  check("Fluids");
}

TEST_F(LookupFiles, TheWindowRectangleOfABinaryFile) {
  TTableForm* form = LookupTable("Sized", {"a", "b"}, {{1, 2}, {3, 4}});
  form->WindowWidth = 420;
  form->WindowHeight = 310;
  const std::string saved = folder_ + "/sized.lkt";
  ASSERT_TRUE(SaveLookupFile(saved, MainModule));
  std::ifstream in(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 8u);
  const std::string block = bytes.substr(0, bytes.size() - 8);
  const auto rect = [](std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
    TByteWriter w;
    for (std::int16_t v : {l, t, r, b}) w.I16(v);
    return w.Bytes();
  };
  EXPECT_EQ(bytes.substr(block.size()), rect(0, 0, 420, 310));
  DisposeAllTableWindows();

  // Read back, the rectangle gives the window's client size; a rectangle of zeros (a window saved
  // without a size) leaves the size as it is.
  const struct {
    const char* name;
    std::string tail;
    std::int32_t error, width, height;
  } cases[] = {
      {"back.lkt", rect(0, 0, 420, 310), 0, 420, 310},
      {"moved.lkt", rect(-50, 20, 250, 220), 0, 300, 200},
      {"nosize.lkt", rect(0, 0, 0, 0), 0, 0, 0},
      {"inverted.lkt", rect(300, 0, 100, 200), msg::UnexpectedErrorOccurredWhile, 0, 0},
      {"flat.lkt", rect(0, 50, 200, 50), msg::UnexpectedErrorOccurredWhile, 0, 0},
      {"toowide.lkt", rect(-32000, 0, 32000, 200), msg::UnexpectedErrorOccurredWhile, 0, 0},
      {"cut.lkt", rect(0, 0, 420, 310).substr(0, 5), msg::UnexpectedErrorOccurredWhile, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(c.name, block + c.tail);
    ErrorNumber = 0;
    const TResult read = OpenLookupFile(path);
    EXPECT_EQ(read.Failure.MessageId, c.error) << c.name;
    const TTableForm* opened = TableForm(TableLookup);
    if (c.error == 0) {
      ASSERT_NE(opened, nullptr) << c.name;
      EXPECT_EQ(opened->WindowWidth, c.width) << c.name;
      EXPECT_EQ(opened->WindowHeight, c.height) << c.name;
    } else {
      EXPECT_NE((read.Failure.Params[0] + read.Failure.Params[1]).find(c.name), std::string::npos) << c.name;
    }
    ErrorNumber = 0;
    DisposeAllTableWindows();
    // The equations read only the table block.
    ASSERT_EQ(Solve(std::string("y = Lookup('") + path + "', 2, 'b')"), 0) << c.name;
    EXPECT_EQ(Value("y"), 4) << c.name;
  }
}

}  // namespace
}  // namespace qor
