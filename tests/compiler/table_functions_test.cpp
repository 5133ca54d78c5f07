/*
 * Checks how calls that read tables, such as Lookup, Interpolate and Differentiate, turn into
 * postfix items, and which message a wrong call leaves. The fixture gives each test one Lookup
 * table, and the tests compile a line of text, then compare the item list or the error number, its
 * parameters and the help number. The table item shows where the table comes from: negated for a
 * Lookup window table, plain for a file, and offset by 10000 for a string variable. The last test
 * calls the column translator and two text predicates directly, without compiling an equation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "call_fixture.h"
#include "compiler/table_functions.h"
#include "core/message_ids.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

class TableFunctions : public CallTest {
 protected:
  void SetUp() override {
    CallTest::SetUp();
    // The order fixes the column numbers expected below: A is '#1', B is '#2' and Temp is '#3'.
    LookupTable("Lookup 1", {"A", "B", "Temp\r[C]"});
  }
  void TearDown() override {
    // Empty unless LookupFile ran, so tests without a file delete nothing.
    if (!tempDir_.empty()) fs::remove_all(tempDir_);
    CallTest::TearDown();
  }

  // A lookup file with the columns X and Y (read by a stand-in loader).
  std::string LookupFile() {
    // The process id keeps test processes running at the same time out of each other's directory.
    tempDir_ = (fs::temp_directory_path() / ("qor_tablefn_" + std::to_string(::getpid()))).string();
    fs::create_directories(tempDir_);
    const std::string path = tempDir_ + "/data.lkt";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before its path is used. Its content does not matter, because the loader below never reads
    // it.
    std::ofstream(path) << "x\n";
    // The columns form an owned linked list, X then Y, numbered from 1. Rows and Columns have to
    // agree with it: two columns of two values each.
    SetLookupFileLoader([](TLookupFile& file, const std::string& from, std::int32_t position) -> TResult {
      file.Path = from;
      file.Position = position;
      file.Rows = 2;
      file.Columns = 2;
      file.FirstColumn = std::make_unique<TLookupColumn>();
      file.FirstColumn->Number = 1;
      file.FirstColumn->Name = "X";
      file.FirstColumn->Values = {1, 2};
      file.FirstColumn->Next = std::make_unique<TLookupColumn>();
      file.FirstColumn->Next->Number = 2;
      file.FirstColumn->Next->Name = "Y";
      file.FirstColumn->Next->Values = {3, 4};
      file.Loaded = 1;
      return {};
    });
    return path;
  }

  // Set by LookupFile and read by TearDown, which removes the directory with everything in it.
  std::string tempDir_;
};

TEST_F(TableFunctions, LookupFamilyCompilesTheTableAndColumnArguments) {
  // In the expected items, the number after y tells apart functions that share a code: with #244,
  // 1 is Lookup, 2 is Lookup$ and 3 is LookupCellEmpty. For #244 and #246 the column is followed
  // by a flag: 1 for a resolved column such as '#3' or a string variable, 0 for a numeric
  // expression such as N+1. LookupCol (#245) has no column argument and so no flag.
  const struct {
    const char* text;
    Items code;
  } cases[] = {
      // No table: the first table of the Lookup window; an unquoted column stays a number expression.
      {"y=Lookup(R,C)", {"y", "1", "1", "neg", ",", "R", ",", "C", ",", "0", ",", "#244", "="}},
      // A column named by its header (letter case ignored, units after the carriage return ignored).
      {"y=Lookup('Lookup 1',2,'temp')", {"y", "1", "1", "neg", ",", "2", ",", "'#3'", ",", "1", ",", "#244", "="}},
      {"y=Lookup('lookup 1',2,#B)", {"y", "1", "1", "neg", ",", "2", ",", "'#2'", ",", "1", ",", "#244", "="}},
      {"y=Lookup('Lookup 1',2,3)", {"y", "1", "1", "neg", ",", "2", ",", "'#3'", ",", "1", ",", "#244", "="}},
      {"y=Lookup('Lookup 1',2,N+1)",
       {"y", "1", "1", "neg", ",", "2", ",", "N", "1", "+", ",", "0", ",", "#244", "="}},
      {"y=Lookup('Lookup 1',2,c$)", {"y", "1", "1", "neg", ",", "2", ",", "c$", ",", "1", ",", "#244", "="}},
      {"y$=Lookup$('Lookup 1',2,'A')", {"y$", "2", "1", "neg", ",", "2", ",", "'#1'", ",", "1", ",", "#244", "="}},
      {"y=LookupCellEmpty(2,1)", {"y", "3", "1", "neg", ",", "2", ",", "'#1'", ",", "1", ",", "#244", "="}},
      {"y=LookupCol('Lookup 1',2,5.5)", {"y", "1", "1", "neg", ",", "2", ",", "5.5", ",", "#245", "="}},
      {"y=LookupRow('Lookup 1','B',5.5)",
       {"y", "1", "1", "neg", ",", "'#2'", ",", "1", ",", "5.5", ",", "#246", "="}},
      {"y=Lookup$Row(2,'x')", {"y", "2", "1", "neg", ",", "'#2'", ",", "1", ",", "'x'", ",", "#246", "="}},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text << " error " << ErrorNumber;
}

// With the table unknown while compiling, a column name cannot become a number, so 'Temp' stays a
// quoted name where a known table would give '#3'.
TEST_F(TableFunctions, ATableNamedByAStringVariableIsResolvedAtRunTime) {
  // Main program: 10000 + the variable's index, and the equation is not solved on its own.
  EXPECT_EQ(Code("y=Lookup(T$,1,'Temp')"), (Items{"y", "1", "10002", ",", "1", ",", "'Temp'", ",", "1", ",", "#244", "="}));
  EXPECT_EQ(Equation(0)->OneUnknownEligible, 0);
  EXPECT_EQ(Code("y=Interpolate(T$,'B',A,A=1)"),
            (Items{"y", "3", "10002", ",", "'B'", ",", "'A'", ",", "1", ",", "1", ",", "#241", "="}));
  EXPECT_EQ(Equation(0)->OneUnknownEligible, 0);
  // Unlike the Lookup and Interpolate calls above, Interpolate2D leaves the equation eligible.
  ASSERT_EQ(Compile("y=Interpolate2D(T$,'A','B','C',A=1,B=2)"), 0);
  EXPECT_EQ(Equation(0)->OneUnknownEligible, 1);

  // Inside a FUNCTION a $COMMON variable (local link -7) names main-program variable 7.
  TRoutineRecord& f = EnterFunction("f");
  // The negative link gives -(10000 + 7), seen as 10007 followed by neg; the main program's own T$
  // above, with index 2, gives a plain 10002.
  AddLocal(f, "T$", -7);
  ASSERT_EQ(Translate("f:=Lookup(T$,1,2)"), 0);
  EXPECT_EQ(Described(), (Items{"local 0", "1", "10007", "neg", ",", "1", ",", "'#2'", ",", "1", ",", "#244", "="}));
  // Leaves the function, so that the module part below is not translated as part of f.
  compile_.CurrentRoutine = 0;

  // Inside a MODULE the main program's variable names the table.
  TModuleRecord* unit = NewModuleRecord();
  unit->Name = unit->UpperName = "M";
  unit->ModuleIndex = 1;
  // Tab$ must exist in the main program before the module is entered, since its index there is
  // what the table item is compared with.
  EnterUnit(compile_, MainModule);
  const std::int32_t main = FindOrAddVariable("Tab$", 0, compile_);
  EnterUnit(compile_, unit);
  ASSERT_EQ(Translate("y=Lookup(Tab$,1,2)"), 0);
  EXPECT_EQ(Described()[2], std::to_string(10000 + main));
  // Translating the call must not add a variable of that name to the module itself; 0 means it was
  // not found.
  EXPECT_EQ(LookupVariable(*unit, "TAB$"), 0);
}

TEST_F(TableFunctions, LookupFilesAreKnownAtCompileTime) {
  const std::string path = LookupFile();
  // The table item is a plain 1, without the neg of a window table. The loader supplies the column
  // names, so 'y' already becomes '#2' and the unknown 'z' fails while compiling.
  EXPECT_EQ(Code("y=Lookup('" + path + "',1,'y')"),
            (Items{"y", "1", "1", ",", "1", ",", "'#2'", ",", "1", ",", "#244", "="}));
  EXPECT_EQ(Compile("y=Lookup('" + path + "',1,'z')"), 356);
  EXPECT_EQ(MessageParams[1], "Z");
}

TEST_F(TableFunctions, InterpolateNamesTheIndependentColumn) {
  EXPECT_EQ(Code("y=Interpolate('Lookup 1','B','A',A=2.5)"),
            (Items{"y", "3", "1", "neg", ",", "'#2'", ",", "'#1'", ",", "1", ",", "2.5", ",", "#241", "="}));
  // Given the first column: the two columns change places and the swap flag is -1.
  EXPECT_EQ(Code("y=Differentiate1('Lookup 1','B','A',b=2.5)"),
            (Items{"y", "4", "1", "neg", ",", "'#1'", ",", "'#2'", ",", "1", "neg", ",", "2.5", ",", "#241", "="}));
  // Three arguments: the first Lookup table.
  EXPECT_EQ(Code("y=Interpolate2('Temp','A',A=x)"),
            (Items{"y", "2", "1", "neg", ",", "'#3'", ",", "'#1'", ",", "1", ",", "x", ",", "#241", "="}));
}

TEST_F(TableFunctions, Interpolate2DCompilesPositionsAndThePointCount) {
  EXPECT_EQ(Code("y=Interpolate2D('Lookup 1','A','B','Temp',A=1,B=2)"),
            (Items{"y", "1", "1", "neg", ",", "'#1'", ",", "'#2'", ",", "'#3'", ",", "1", ",", "2", ",", "1", ",", "2",
                   ",", "64", ",", "#242", "="}));
  // Shows the item order: the positions of the named columns first (temp is 3, a is 1), then their
  // values 1 and 2, then the point count, 16 here and 64 when omitted.
  EXPECT_EQ(Code("y=Interpolate2D('Lookup 1','A','B','Temp',temp=1,a=2,16)"),
            (Items{"y", "1", "1", "neg", ",", "'#1'", ",", "'#2'", ",", "'#3'", ",", "3", ",", "1", ",", "1", ",", "2",
                   ",", "16", ",", "#242", "="}));
  // A value that is itself a call keeps its separators.
  const Items nested = Code("y=Interpolate2D('Lookup 1','A','B','Temp',A=max(1,2),B=2)");
  // The indexes below count back from the end, and an unsigned size under 4 would wrap around.
  ASSERT_GE(nested.size(), 4u);
  EXPECT_NE(std::find(nested.begin(), nested.end(), "#233"), nested.end());
  EXPECT_EQ(nested[nested.size() - 4], "64");
  EXPECT_EQ(nested[nested.size() - 2], "#242");
}

TEST_F(TableFunctions, BadTableCallsGiveTheirMessages) {
  // A help of 0 or an empty params list means that part is not compared for the case.
  const struct {
    const char* text;
    std::int32_t error;
    std::vector<std::string> params;
    std::int32_t help;
  } cases[] = {
      {"y=Lookup('Lookup 1',2,'nothere')", 356, {"NOTHERE"}, 0},
      {"y=Lookup('Parametric',1,'x')", 304, {"Parametric"}, 6},
      {"y=Lookup('nosuch',1,2)", 354, {"nosuch"}, 0},
      {"y=Lookup(1,c$,2)", 164, {}, 110},
      {"y=LookupRow(1,c$,2)", 166, {}, 112},
      {"y=Interpolate('Lookup 1','B','A',Z=2.5)", 308, {"A", "B", "Interpolate", "Z"}, 183},
      {"y=Differentiate('Lookup 1','B','A',Z=2.5)", 308, {"A", "B", "Differentiate", "Z"}, 186},
      {"y=Interpolate('Lookup 1','B',2,A=1)", 94, {}, 0},
      {"y=Interpolate('Lookup 1','B','A',2.5)", 377, {"Interpolate"}, 183},
      {"y=Differentiate2('Lookup 1','B','A',A=1,2)", 377, {"Differentiate"}, 186},
      {"y=Interpolate2D('Lookup 1','A','B','Temp',A=1)", 312, {"Interpolate2D", "6 or 7"}, 399},
      {"y=Interpolate2D('Lookup 1','A','B','A',A=1,B=2)", 305, {"Interpolate2D"}, 399},
      {"y=Interpolate2D('Lookup 1','A','B','Temp',A=1,A=2)", 306, {"A", "Interpolate2D"}, 399},
      {"y=Interpolate2D('Lookup 1','A','B','Temp',Z=1,B=2)", 308, {"B, A", "TEMP", "Interpolate2D", "Z"}, 399},
      {"y=Interpolate2D('Lookup 1','A','B','Temp',A=1,2,3)", 377, {"Interpolate2D"}, 399},
      {"y=Interpolate2D('Lookup 1','A','B','Temp','x',A=1,B=2)", 377, {"Interpolate2D"}, 399},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    // Parameters are numbered from 1, so params[0] is compared with MessageParams[1].
    for (std::size_t k = 0; k < c.params.size(); ++k) EXPECT_EQ(MessageParams[k + 1], c.params[k]) << c.text;
    if (c.help != 0) {
      EXPECT_EQ(LastHelp(), c.help) << c.text;
    }
  }
}

TEST_F(TableFunctions, WithoutTheLookupWindowNamedColumnsCannotBeFound) {
  // Removes the table that SetUp made, so no Lookup table is left to search for 'Y' and 'X'.
  DisposeAllTables(TableLookup);
  EXPECT_EQ(Compile("y=Interpolate('Y','X',X=2.5)"), 304);
  EXPECT_EQ(MessageParams[1], "Lookup");
  EXPECT_EQ(LastHelp(), 8);
  // A numbered column needs no window.
  EXPECT_EQ(Compile("y=Lookup(2,3)"), 0);
}

TEST_F(TableFunctions, AQuoteWithoutItsPartnerIsMessage162) {
  // The quote opened before Lookup 1 is still open when the text ends.
  EXPECT_EQ(TranslatePrepared("(y)=(Lookup('Lookup 1,2,3))"), 162);
}

TEST_F(TableFunctions, ColumnArgumentRules) {
  bool byName = false, isString = false;
  // The fourth argument selects the rule: an empty column gives one message with 0 and another
  // with 1. ErrorNumber is cleared by hand after each failure so that the next check starts from
  // zero.
  EXPECT_EQ(TranslateColumnArgument("", -1, 2, 0, nullptr, byName, isString), "");
  EXPECT_EQ(ErrorNumber, msg::ColumnParameterLookupLookuprow);
  ErrorNumber = 0;
  EXPECT_EQ(TranslateColumnArgument("", -1, 2, 1, nullptr, byName, isString), "");
  EXPECT_EQ(ErrorNumber, msg::StringStringVariableContaining);
  ErrorNumber = 0;
  // A table known only at run time: names stay names, quoted for the evaluator.
  EXPECT_EQ(TranslateColumnArgument("Temp", 10003, 2, 1, nullptr, byName, isString), "'Temp'");
  EXPECT_TRUE(byName);
  EXPECT_EQ(TranslateColumnArgument("'Temp'", 10003, 2, 0, nullptr, byName, isString), "'Temp'");
  EXPECT_TRUE(byName);
  // byName was left true by the call before, so this also shows that the function clears the flag
  // and does not merely set it.
  EXPECT_EQ(TranslateColumnArgument("c$", 10003, 2, 1, nullptr, byName, isString), "c$");
  EXPECT_TRUE(isString);
  EXPECT_FALSE(byName);
  EXPECT_EQ(TranslateColumnArgument("2*k", 10003, 2, 0, nullptr, byName, isString), "2*k");
  EXPECT_FALSE(byName);
  EXPECT_EQ(ErrorNumber, 0);

  // Only the start of the text decides: an index or further arguments may follow the variable, but
  // a quoted 'T$' is a literal and T lacks the dollar sign.
  EXPECT_TRUE(IsStringVariableReference("T$"));
  EXPECT_TRUE(IsStringVariableReference("T$[2],1"));
  EXPECT_TRUE(IsStringVariableReference("T$,1"));
  EXPECT_FALSE(IsStringVariableReference("'T$'"));
  EXPECT_FALSE(IsStringVariableReference("T"));
  EXPECT_TRUE(HasArithmeticOperator("a^2"));
  EXPECT_FALSE(HasArithmeticOperator("a2"));
}

}  // namespace
}  // namespace qor
