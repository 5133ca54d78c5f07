// Directives, $INCLUDE, $COMMON and $IMPORT as the compiler carries them out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/problem_records.h"
#include "compiler/compile_state.h"
#include "compiler/directives.h"
#include "compiler/include_files.h"
#include "compiler/statement_hooks.h"
#include "compiler_fixture.h"
#include "core/file_dialogs.h"
#include "core/message_ids.h"
#include "core/substance_table.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"
#include "../child_process.h"

namespace qor {
namespace {

class Directives : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    state_.Unit = MainModule;
    if (SubstanceCount == 0) BuildSubstanceTable();
    UnitSettings = TUnitSettings{};
    dialogs_ = &InstallHeadlessFileDialogs();
    folder_ = std::filesystem::temp_directory_path() / ("qor_directives_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    headless_->boxes.clear();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    for (auto& form : TableForms) form.reset();
    for (auto& list : TableLists) list.reset();
    UnitSettings = TUnitSettings{};
    CompilerTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Offers one statement to the directive parser with a fresh compile state.
  bool Directive(const std::string& text) {
    std::string statement = text;
    bool handled = false;
    ErrorNumber = 0;
    ParseDirective(statement, handled, state_);
    return handled;
  }
  TCompileState state_{OpenProblemRecords};
  THeadlessFileDialogs* dialogs_ = nullptr;
  std::filesystem::path folder_;
};

TEST_F(Directives, OnOffArgumentsLoseTheirBlanksAndAnythingElseIsASyntaxError) {
  Preferences.SetWarningsEnabled(true);
  EXPECT_TRUE(Directive("$WARNINGS OFF"));
  EXPECT_FALSE(Preferences.WarningsEnabled());
  EXPECT_TRUE(Directive("$Warnings O N"));
  EXPECT_TRUE(Preferences.WarningsEnabled());
  EXPECT_EQ(ErrorNumber, 0);
  // Words a directive does not take, or no word at all: nothing changes, and the directive says so.
  const bool complexBefore = Preferences.ComplexMode();
  for (const char* text : {"$WARNINGS NO", "$WARNINGS", "$COMPLEX ON j", "$Complex", "$SumRow yes", "$LOCAL ON OFF",
                           "$CheckUnits maybe", "$ARRAYS 1"}) {
    EXPECT_TRUE(Directive(text)) << text;
    EXPECT_EQ(ErrorNumber, msg::SyntaxErrorDirective) << text;
    const std::string typed(text);
    EXPECT_EQ(MessageParams[1], typed.substr(0, typed.find(' '))) << text;
  }
  ErrorNumber = 0;
  EXPECT_TRUE(Preferences.WarningsEnabled());
  EXPECT_EQ(Preferences.ComplexMode(), complexBefore);

  const struct {
    const char* on;
    const char* off;
    std::size_t byte;
  } flags[] = {{"$LOCAL ON", "$LOCAL OFF", 15}, {"$CHECKUNITS ON", "$CheckUnits off", 152},
               {"$ARRAYS ON", "$ARRAYS OFF", 14}, {"$SUMROW ON", "$SUMROW OFF", 16}};
  for (const auto& f : flags) {
    EXPECT_TRUE(Directive(f.on));
    EXPECT_EQ(Preferences.Byte(f.byte), 1) << f.on;
    EXPECT_TRUE(Directive(f.off));
    EXPECT_EQ(Preferences.Byte(f.byte), 0) << f.off;
  }
  // A statement that begins with "$" but with no keyword goes on to the other parsers.
  EXPECT_FALSE(Directive("$NOTADIRECTIVE ON"));
}

TEST_F(Directives, UnitSystemWordsAreTakenInOrder) {
  EXPECT_TRUE(Directive("$UNITSYSTEM ENG MOL RAD PSIA R"));
  EXPECT_TRUE(Directive("$UnitSystem SI MASS DEG KPA C KJ"));
  EXPECT_EQ(UnitSettings.UnitSystem, 0);
  EXPECT_EQ(UnitSettings.MolarUnits, 0);
  EXPECT_EQ(UnitSettings.AngleUnit, 0);
  EXPECT_EQ(UnitSettings.PressureUnit, 0);
  EXPECT_EQ(UnitSettings.TemperatureUnit, 0);
  EXPECT_EQ(UnitSettings.EnergyUnit, 1);

  const struct {
    const char* text;
    std::uint8_t system, pressure, energy, angle;
  } cases[] = {{"$UNITS SI PA J", 0, 2, 0, 0},
               {"$UNITS ENG MPA", 1, 2, 0, 0},          // MPa only in SI: the pressure stays
               {"$UNITS SI MPA KJ RADIAN", 0, 3, 1, 1},
               {"$UnitSystem English BAR", 1, 1, 1, 1}};  // ENGLISH begins with ENG
  for (const auto& c : cases) {
    Directive(c.text);
    EXPECT_EQ(UnitSettings.UnitSystem, c.system) << c.text;
    EXPECT_EQ(UnitSettings.PressureUnit, c.pressure) << c.text;
    EXPECT_EQ(UnitSettings.EnergyUnit, c.energy) << c.text;
    EXPECT_EQ(UnitSettings.AngleUnit, c.angle) << c.text;
  }
  EXPECT_EQ(UnitSettings.AngleFactor, 1.0L);
}

TEST_F(Directives, ReferenceStatesAndTheirErrors) {
  EXPECT_TRUE(Directive("$REFERENCE R123 ASHRAE"));
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(OpenProblemRecords.ReferenceDirectives.size(), 1u);
  EXPECT_EQ(OpenProblemRecords.ReferenceDirectives[0].Code, 2);
  EXPECT_TRUE(state_.RecompileAfterReset);
  // The same directive again does not ask for a second compile.
  state_.RecompileAfterReset = false;
  Directive("$Reference r123 ASH");
  EXPECT_FALSE(state_.RecompileAfterReset);
  Directive("$REFERENCE R123 NBP");
  EXPECT_TRUE(state_.RecompileAfterReset);
  EXPECT_EQ(OpenProblemRecords.ReferenceDirectives[0].Code, 1);

  const struct {
    const char* text;
    std::int32_t error;
    const char* parameter;
  } errors[] = {{"$REFERENCE R123", msg::UnrecognizedFormatREFERENCEDirective, ""},
                {"$REFERENCE Air IIR", msg::ReferenceStateCannotChanged, "Air"},
                {"$REFERENCE R123 XYZ", msg::NotRecognizedReferenceDesignation, "XYZ"},
                {"$REFERENCE Unobtainium DFT", msg::NotRecognizedSubstanceName, "UNOBTAINIUM"}};
  for (const auto& e : errors) {
    MessageParams = {};
    EXPECT_TRUE(Directive(e.text));
    EXPECT_EQ(ErrorNumber, e.error) << e.text;
    EXPECT_EQ(MessageParams[1], e.parameter) << e.text;
  }
  ErrorNumber = 0;
  // Through a compile: the recompile happens once, and an unconfirmed entry is dropped afterwards.
  EXPECT_EQ(Compile("$REFERENCE R123 IIR\r\nx = 1"), 0);
  ASSERT_EQ(OpenProblemRecords.ReferenceDirectives.size(), 1u);
  EXPECT_EQ(OpenProblemRecords.ReferenceDirectives[0].Code, 3);
  EXPECT_EQ(Compile("x = 1"), 0);
  EXPECT_TRUE(OpenProblemRecords.ReferenceDirectives.empty());
}

TEST_F(Directives, TabWidthInCentimetresAndInches) {
  Directive("$TABWIDTH 2.5 cm");
  EXPECT_EQ(Preferences.Word(164), 9449);
  EXPECT_EQ(neighbours_->Log.back(), "Editor.SetFontInfo");
  Directive("$TabWidth 1 IN");
  EXPECT_EQ(Preferences.Word(164), 9600);
  // A bad number or unit: message 607 as a warning, nothing changed, no error.
  for (const char* bad : {"$TABWIDTH abc cm", "$TABWIDTH 2 mm"}) {
    headless_->boxes.clear();
    Directive(bad);
    EXPECT_EQ(ErrorNumber, 0) << bad;
    ASSERT_EQ(headless_->boxes.size(), 1u) << bad;
    EXPECT_EQ(headless_->boxes[0].text, "Syntax error in the TABWIDTH directive.");
    EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(Preferences.Word(164), 9600);
  }
}

TEST_F(Directives, SaveLookupIsQueuedWithTheTableAndTheFile) {
  // Without a Lookup window the directive cannot name a table.
  EXPECT_TRUE(Directive("$SAVELOOKUP 'Lookup 1' 'out.csv'"));
  EXPECT_EQ(ErrorNumber, msg::ErrorEncounteredWhileTryingImplement);

  TableRows[TableLookup] = 3;
  TableColumns[TableLookup] = 2;
  ASSERT_NE(NewTable(TableLookup, 3, 2), nullptr);
  TTableForm* form = TableForm(TableLookup);
  form->Record(1)->Title = "Props";
  form->Tabs[0] = "Props";

  EXPECT_TRUE(Directive("$SaveLookup 'Props' 'result.csv'"));
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(state_.Requests.SaveLookupPending);
  ASSERT_EQ(state_.Requests.SaveLookupDirectives.size(), 1u);
  EXPECT_EQ(state_.Requests.SaveLookupDirectives[0], std::make_pair(std::string("result.csv"), 0));

  Directive("$SaveLookup '' 'plain'");  // one table: the empty name is it; no extension gets .LKT
  EXPECT_EQ(state_.Requests.SaveLookupDirectives.back().first, "plain.LKT");
  state_.CompileLineCount = 7;
  Directive("$SaveLookup 'Props' ?");
  EXPECT_EQ(state_.Requests.SaveLookupDirectives.back().first, "?7");
  Directive("$SaveLookup T$ F$");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_LT(state_.Requests.SaveLookupDirectives.back().second, 0);
  EXPECT_EQ(state_.Requests.SaveLookupDirectives.back().first, "F$");

  const struct {
    const char* text;
    std::int32_t error;
  } errors[] = {{"$SaveLookup 'Nope' 'x.lkt'", msg::LookupTableNotExist},
                {"$SaveLookup 'Props' 'x.doc'", msg::FilenameSuppliedSavelookupDirective},
                {"$SaveLookup 'Props' x.lkt", msg::FilenameProvidedEitherString},
                {"$SaveLookup 'Props'", msg::ErrorEncounteredWhileTryingImplement},
                {"$SaveLookup 'Props 'x.lkt", msg::LookupTableNotExist},
                {"$SaveLookup Props 'x.lkt'", msg::ProvidedSavelookupDirectiveEither}};
  for (const auto& e : errors) {
    Directive(e.text);
    EXPECT_EQ(ErrorNumber, e.error) << e.text;
  }
  // Inside a FUNCTION both lookup directives are refused.
  EXPECT_EQ(Compile("FUNCTION f(a)\r\n$OpenLookup 'x.lkt'\r\nf := a\r\nEND\r\nx = f(1)"), msg::DirectivePlacedMainBody);
  EXPECT_EQ(MessageParams[1], "$OpenLookup");
  EXPECT_EQ(Compile("FUNCTION f(a)\r\n$SaveLookup 'Props' 'x.lkt'\r\nf := a\r\nEND\r\nx = f(1)"),
            msg::DirectivePlacedMainBody);
}

TEST_F(Directives, OpenLookupAsksForMissingFilesAndNeverBlocks) {
  // A missing file: the question (No) cancels the compile.
  headless_->scriptedAnswers = {platform::ResultNo};
  EXPECT_EQ(Compile("$OpenLookup 'missing_table.lkt'\r\nx = 1"), msg::CalculationsCancelledUser);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes[0].text,
            "File missing_table.lkt was not found.  Do you want to browse to locate this file?");
  // "?" opens the dialog; Cancel (the headless dialog without answers) cancels.
  EXPECT_EQ(Compile("$OpenLookup ?\r\nx = 1"), msg::CalculationsCancelledUser);
  ASSERT_EQ(dialogs_->Requests.size(), 1u);
  EXPECT_EQ(dialogs_->Requests[0].Title, "Open Lookup File");
  // An existing file with no reader installed: a clear error, not silence.
  const std::string path = Write("t.txt", "1 1\r\n5\r\n");
  const TScopedHook<TOpenLookupFile> noReader(OpenLookupFileHook, nullptr);
  EXPECT_EQ(Compile("$OpenLookup '" + path + "'\r\nx = 1"), msg::TextInMessageText);
  EXPECT_NE(MessageText.find("$OpenLookup"), std::string::npos);
}

TEST_F(Directives, OpenLookupOfAMissingFileInASilentRunIsFileNotFound) {
  // No question can be asked: the error names the file, as $INCLUDE and $IMPORT do.
  test_support::SetProgramSilent(true);
  EXPECT_EQ(Compile("$OpenLookup 'missing_table.lkt'\r\nx = 1"), msg::FileNotFound);
  test_support::SetProgramSilent(false);
  EXPECT_EQ(MessageParams[1], "missing_table.lkt");
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_TRUE(dialogs_->Requests.empty());
}

// Whether a compile may ask is its request's to say, not the program's: two compiles of one process,
// the program's own mode interactive throughout, the first asked to be silent and the second not.
TEST_F(Directives, EachCompileAsksOrKeepsSilentAsItsRequestSays) {
  const auto questions = [this] {
    return std::count_if(headless_->boxes.begin(), headless_->boxes.end(),
                         [](const platform::MessageBoxRequest& box) { return (box.buttons & platform::ButtonYes) != 0; });
  };
  for (const std::string& text : {std::string("$INCLUDE nowhere_to_be_found.txt\r\nx = 1"),
                                  std::string("$OpenLookup 'missing_table.lkt'\r\nx = 1")}) {
    SCOPED_TRACE(text);
    headless_->boxes.clear();
    neighbours_->Editor.SetText(text);
    TCompileRequest silent;
    silent.Mode = commands::ProgramRunMode();
    silent.CheckOnly = true;
    silent.Mode.Silent = true;
    EXPECT_EQ(CompileProgram(OpenProblemRecords, silent).Result, msg::FileNotFound);
    EXPECT_EQ(questions(), 0);
    EXPECT_FALSE(commands::ProgramMode().Silent);

    // Interactive: the question whether to look for the file; No leaves the missing file an error.
    headless_->boxes.clear();
    headless_->scriptedAnswers = {platform::ResultNo};
    EXPECT_NE(Compile(text), 0);
    EXPECT_EQ(questions(), 1);
  }
}

TEST_F(Directives, OpenLookupReadsTheFileIntoANewLookupTable) {
  ASSERT_NE(OpenLookupFileHook, nullptr);
  const std::string path = Write("steam.txt", "2 -2\r\nF2 T [C]\r\nE4 p\r\n100 1.5\r\n200 2.5\r\n");
  EXPECT_EQ(Compile("$OpenLookup '" + path + "' Name$\r\nx = 1"), 0);
  const TTableForm* form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(TableCount(TableLookup), 1);
  EXPECT_EQ(form->TableTitle, "steam");
  const TTableColumn* t = form->FirstColumn;
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->Next, nullptr);
  EXPECT_EQ(t->Header, "T\r[C]");
  EXPECT_EQ(t->Style, StyleFixed);
  EXPECT_EQ(t->Digits, 2);
  EXPECT_EQ(t->Cell(2), 200);
  EXPECT_EQ(t->Next->Name(), "p");
  EXPECT_EQ(t->Next->Cell(1), 1.5L);
  EXPECT_EQ(form->Record(1)->SourcePath, path);
  const std::int32_t name = LookupVariable(*MainModule, "Name$");
  ASSERT_GT(name, 0);
  EXPECT_EQ(GetStringValue(std::lround(static_cast<double>(MainModule->Variable(name)->Value))), "steam");

  // The same file unchanged: the table stays, nothing is read again. Another file of the same name asks
  // (655); Cancel keeps the old table and cancels the compile.
  EXPECT_EQ(Compile("$OpenLookup '" + path + "'\r\nx = 1"), 0);
  EXPECT_EQ(TableCount(TableLookup), 1);
  std::filesystem::create_directories(folder_ / "other");
  const std::string other = (folder_ / "other" / "steam.csv").string();
  std::ofstream(other, std::ios::binary) << "1,2\r\n";
  headless_->boxes.clear();
  headless_->scriptedAnswers = {platform::ResultCancel};
  EXPECT_EQ(Compile("$OpenLookup '" + other + "'\r\nx = 1"), msg::CalculationsCancelledUser);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes[0].text, "A Lookup table with name steam exists.  Delete the existing table?");
  EXPECT_EQ(TableCount(TableLookup), 1);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Cell(2), 200);
  // OK replaces it.
  headless_->scriptedAnswers = {platform::ResultOK};
  EXPECT_EQ(Compile("$OpenLookup '" + other + "'\r\nx = 1"), 0);
  EXPECT_EQ(TableCount(TableLookup), 1);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Cell(1), 1);

  // A file whose contents do not read: the reader's message, naming the file and the row; no table.
  const std::string bad = Write("bad.txt", "2 2\r\n1 2\r\n3 x\r\n");
  EXPECT_EQ(Compile("$OpenLookup '" + bad + "'\r\nx = 1"), msg::UnexpectedErrorOccurredWhile);
  EXPECT_NE(MessageParams[2].find("row 2"), std::string::npos) << MessageParams[2];
  EXPECT_EQ(TableCount(TableLookup), 1);
}

TEST_F(Directives, ComplexChangeAfterCompiledEquationsStopsWithAWarning) {
  Preferences.SetComplexMode(false);
  EXPECT_EQ(Compile("x = 1\r\n$COMPLEX ON\r\ny = 2"), msg::WarningInMessageText);
  EXPECT_TRUE(Preferences.ComplexMode());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Warning);
  EXPECT_NE(headless_->boxes[0].text.find("You have changed the complex number mode."), std::string::npos);
  // The next compile has nothing to change.
  EXPECT_EQ(Compile("x = 1\r\n$COMPLEX ON\r\ny = 2"), 0);
  // At the top of a text that was never compiled the change is quiet.
  OpenProblemRecords.ReusableEquations.Clear();
  ReleaseProblemModel();
  CreateMainProgramRecord();
  headless_->boxes.clear();
  EXPECT_EQ(Compile("$COMPLEX OFF\r\nx = 1"), 0);
  EXPECT_FALSE(Preferences.ComplexMode());
  EXPECT_TRUE(headless_->boxes.empty());
}

// $WARNINGS OFF silences the complex-mode warning where the change needs no recompile (nothing of this
// compile translated yet); equations translated in the old mode still stop the compile with it.
TEST_F(Directives, WarningsOffSilencesTheComplexModeWarningAtTheTop) {
  Preferences.SetComplexMode(false);
  Preferences.SetWarningsEnabled(true);
  ASSERT_EQ(Compile("x = 1\r\ny = 2"), 0);
  headless_->boxes.clear();
  EXPECT_EQ(Compile("$WARNINGS OFF\r\n$COMPLEX ON\r\nx = 1\r\ny = 2"), 0);
  EXPECT_TRUE(Preferences.ComplexMode());
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes[0].text;
  EXPECT_NE(MainModule->FirstEquation, nullptr);  // the problem compiled in the new mode

  EXPECT_EQ(Compile("$WARNINGS OFF\r\nx = 1\r\n$COMPLEX OFF\r\ny = 2"), msg::WarningInMessageText);
  EXPECT_FALSE(Preferences.ComplexMode());
  Preferences.SetWarningsEnabled(true);
}

TEST_F(Directives, StoredRequestsAndPrivateMarks) {
  // The requests come back with the compile's outcome.
  neighbours_->Editor.SetText("$INTEGRALTABLE t:0.5 x,y\r\n$EXPORT 'a.csv' x y\r\n$Export /A CLIPBOARD x\r\nx = 1\r\ny = 2");
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  check.CheckOnly = true;
  TCompileOutcome outcome = CompileProgram(OpenProblemRecords, check);
  EXPECT_EQ(outcome.Result, 0);
  const std::vector<std::string>& exports = outcome.Requests.ExportDirectives;
  ASSERT_EQ(exports.size(), 2u);
  EXPECT_EQ(exports[0], "'a.csv' x y");
  EXPECT_EQ(exports[1], "/A CLIPBOARD x");
  EXPECT_EQ(outcome.Requests.IntegralTableArgument, "t:0.5 x,y");
  // The requests are cleared by the next compile.
  neighbours_->Editor.SetText("x = 1");
  outcome = CompileProgram(OpenProblemRecords, check);
  EXPECT_EQ(outcome.Result, 0);
  EXPECT_TRUE(outcome.Requests.ExportDirectives.empty());
  EXPECT_TRUE(outcome.Requests.IntegralTableArgument.empty());

  EXPECT_EQ(Compile("FUNCTION f(a)\r\n$PRIVATE\r\nf := a\r\nEND\r\n$PRIVATE\r\nx = f(1)"), 0);
  ASSERT_NE(RoutineTable[1], nullptr);
  EXPECT_EQ(RoutineTable[1]->IsPrivate, 1);
}

TEST_F(Directives, ArrayRangesAndListSeparators) {
  EXPECT_EQ(FindListSeparator("a[1,2] b"), 7u);
  EXPECT_EQ(FindListSeparator("x,y"), 2u);
  EXPECT_EQ(FindListSeparator("abc"), 4u);

  std::vector<std::string> names;
  const auto collect = [&names](const std::string& n) { names.push_back(n); };
  ForEachArrayElement(MainModule, "a[1..2,0..1]", collect, false);
  EXPECT_EQ(names, (std::vector<std::string>{"a[1,0]", "a[1,1]", "a[2,0]", "a[2,1]"}));
  names.clear();
  ForEachArrayElement(MainModule, "b[1..2,1..1,3..4]", collect, false);
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(names.back(), "b[2,1,4]");
  const struct {
    const char* text;
    std::int32_t error;
  } errors[] = {{"c1..3", msg::SyntaxError},
                {"c[1,2]", msg::SyntaxError},
                {"c[1..2,1..2,1..2,1..2]", msg::ImplementationLimitThreeDimensional},
                {"c[1..n]", msg::ErrorEncounteredInterpretingArray},
                {"c[..2]", msg::ErrorEncounteredInterpretingArray}};
  for (const auto& e : errors) {
    ErrorNumber = 0;
    Compile("n = 3");  // n is not known at compile time in a check without the solver
    Var("n")->UnknownNo = 1;
    ErrorNumber = 0;
    ForEachArrayElement(MainModule, e.text, collect, false);
    EXPECT_EQ(ErrorNumber, e.error) << e.text;
  }
}

// ---- $INCLUDE -----------------------------------------------------------------------------------------

TEST_F(Directives, IncludedTextCompilesAtTheIncludeStatement) {
  const std::string path = Write("part.txt", "b = a + 1; c = b * 2\r\n{ a comment }\r\nd = c\r\n");
  ASSERT_EQ(Compile("a = 1\r\n$INCLUDE " + path + "\r\ne = d"), 0);
  EXPECT_EQ(EquationCount(), 5);
  ASSERT_NE(Var("d"), nullptr);
  EXPECT_EQ(Equation(4)->Line, 3);  // the line after the include is still line 3
  ASSERT_EQ(OpenProblemRecords.IncludeFileList.size(), 1u);
  EXPECT_EQ(OpenProblemRecords.IncludeFileList[0].second, 2);
  EXPECT_EQ(Equation(1)->TextStart, Equation(2)->TextStart);  // placed at the $INCLUDE statement

  // A file written with the decimal comma: its first line says so, and numbers are converted.
  const std::string comma = Write("comma.txt", "{$DS,}\r\nf = 1,5: g = max(2;3)\r\n");
  ASSERT_EQ(Compile("$INCLUDE '" + comma + "'"), 0);
  ASSERT_EQ(EquationCount(), 2);
  EXPECT_EQ(Equation(0)->Text, "f=1.5");

  // An error inside the included text is reported once, at the $INCLUDE line.
  const std::string bad = Write("bad.txt", "h = (1\r\n");
  headless_->boxes.clear();
  EXPECT_GT(Compile("x = 1\r\n$INCLUDE " + bad), 0);
  EXPECT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(neighbours_->Editor.SelStart(), 7);
}

TEST_F(Directives, IncludeErrorsEndTheCompile) {
  // A missing file: 424 asks; No leaves 374 and nothing is compiled after it.
  headless_->scriptedAnswers = {platform::ResultNo};
  EXPECT_EQ(Compile("$INCLUDE nowhere_to_be_found.txt\r\nx = 1"), msg::FileNotFound);
  EXPECT_EQ(headless_->boxes[0].text,
            "File nowhere_to_be_found.txt was not found.  Do you want to browse to locate this file?");
  EXPECT_EQ(Var("x"), nullptr);
  // Yes and then Cancel in the dialog: 58.
  headless_->scriptedAnswers = {platform::ResultYes};
  EXPECT_EQ(Compile("$INCLUDE nowhere_to_be_found.lib\r\nx = 1"), msg::CalculationsCancelledUser);
  EXPECT_EQ(dialogs_->Requests.back().FilterIndex, 2);
  // Yes and a chosen file: the name in the text is replaced and the file compiles.
  const std::string path = Write("found.txt", "y = 2\r\n");
  headless_->scriptedAnswers = {platform::ResultYes};
  dialogs_->Answers = {path};
  EXPECT_EQ(Compile("$INCLUDE lost.txt\r\nx = y"), 0);
  EXPECT_NE(neighbours_->Editor.RawText().find(path), std::string::npos);
  EXPECT_NE(Var("y"), nullptr);
  // Silent runs do not ask.
  test_support::SetProgramSilent(true);
  headless_->boxes.clear();
  EXPECT_EQ(Compile("$INCLUDE nowhere_to_be_found.txt\r\nx = 1"), msg::FileNotFound);
  EXPECT_TRUE(headless_->boxes.empty());
  test_support::SetProgramSilent(false);

  const std::string problem = Write("p.qor", "");
  EXPECT_EQ(Compile("$INCLUDE " + problem + "\r\nx = 1"), msg::OnlyTextFilesUsed);
  // an export file is a problem file too, not text of statements
  const std::string exported = Write("p.xpt", "-304\r\n0\r\n");
  EXPECT_EQ(Compile("$INCLUDE " + exported + "\r\nx = 1"), msg::OnlyTextFilesUsed);
}

// An included file that is there but may not be read is an access error (388), not "not found". The
// compile runs in a child process as an ordinary user, since the superuser may read any file.
TEST_F(Directives, UnreadableIncludeIsAnAccessError) {
  const std::string path = Write("private.txt", "y = 2\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ::chmod(std::filesystem::path(path).parent_path().c_str(), 0755);
  test_support::ChildGuard child(::fork());
  if (child.Pid() == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    test_support::SetProgramSilent(true);
    const std::int32_t error = Compile("$INCLUDE '" + path + "'\r\nx = 1");
    ::_exit(error == msg::FileAccessDeniedEither ? 0 : error == msg::UnexpectedErrorOccurredWhile ? 2 : 1);
  }
  ASSERT_GT(child.Pid(), 0);
  int status = 0;
  ASSERT_TRUE(child.WaitFor(std::chrono::seconds(120), &status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::chmod(path.c_str(), 0644);
}

TEST_F(Directives, IncludedVariableInformationSetsGuessesLimitsFormatsAndUnits) {
  const std::string var = Write("v.var",
                                "//C:\\PROBLEMS\\OTHER.QOR\r\n"
                                "A\t-2.5\t-10\t0\tF2\t-231\tm/s\r\n"
                                "B\t3,0\t-infinity\tINFINITY\tE4\t\t\r\n"
                                "S$\thello\t-infinity\tinfinity\tS0\t1\t\r\n"
                                "NOPE\t1\t2\t3\tA3\t1\t\r\n"
                                "PUMP/A\t99\t-infinity\tinfinity\tA3\t1\t\r\n"
                                "C[1;2]\t1,5\t0\t9\tA3\t1\tkg\r\n\r\n");
  ASSERT_EQ(Compile("a + b = 3\r\na*b = -4\r\ns$ = 'x'\r\nc[1,2] = 2\r\n$INCLUDE '" + var + "'"), 0) << MessageText;
  const TVariableInfo* a = Var("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Guess, -2.5L);
  EXPECT_EQ(a->Lower, -10);
  EXPECT_EQ(a->Upper, 0);
  EXPECT_EQ(a->Format.Style, StyleFixed);
  EXPECT_EQ(a->Format.Digits, 2);
  EXPECT_EQ(a->DisplayFormatCode, 231);
  EXPECT_EQ(a->Units, "m/s");
  const TVariableInfo* b = Var("b");
  EXPECT_EQ(b->Lower, -Infinity);
  EXPECT_EQ(b->Upper, Infinity);
  EXPECT_EQ(b->Format.Style, StyleExponential);
  EXPECT_EQ(b->DisplayFormatCode, 1);  // an empty display field
  EXPECT_EQ(GetStringValue(std::lround(static_cast<double>(Var("s$")->Value))), "hello");
  EXPECT_EQ(Var("nope"), nullptr);  // a variable the problem lacks is skipped
  // A number written with the decimal comma (B's guess): the keys after it are converted too.
  const TVariableInfo* c = Var("c[1,2]");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Guess, 1.5L);
  EXPECT_EQ(c->Units, "kg");

  // A guess that is no number ends the reading with 370, naming the position and the file; the lines
  // before it stay read.
  const std::string bad = Write("bad.var", "A\t7\t-infinity\tinfinity\tA3\t1\t\r\nB\t1e400x\t0\t1\tA3\t1\t\r\n");
  EXPECT_EQ(Compile("a + b = 3\r\na*b = -4\r\n$INCLUDE '" + bad + "'"), msg::IllegalCharacterEncounteredPosition);
  EXPECT_EQ(MessageParams[2], "1e400x");
  EXPECT_NE(MessageParams[3].find("bad.var, line 2"), std::string::npos);
  EXPECT_EQ(Var("a")->Guess, 7);
  EXPECT_EQ(Var("b")->Guess, 3);
  // A line without its fields: 368 naming the line.
  const std::string short_line = Write("short.var", "A 7\r\n");
  EXPECT_EQ(Compile("a = 1\r\n$INCLUDE '" + short_line + "'"), msg::UnexpectedErrorOccurredWhile);
  EXPECT_NE(MessageParams[2].find("short.var, line 1"), std::string::npos);
  // A lower limit above the upper limit: the record is refused with a message naming the file and the
  // line, and the variable keeps its guess and limits.
  const std::string reversed = Write("reversed.var", "A\t5\t-1\t1\tA3\t1\t\r\nB\t2\t10\t0\tA3\t1\t\r\n");
  EXPECT_EQ(Compile("a + b = 3\r\na*b = -4\r\n$INCLUDE '" + reversed + "'"), msg::LowerLimitAboveUpper);
  EXPECT_EQ(MessageParams[1], "B");
  EXPECT_NE(MessageParams[2].find("reversed.var, line 2"), std::string::npos);
  EXPECT_EQ(Var("a")->Guess, 5);
  EXPECT_EQ(Var("b")->Lower, -Infinity);
  EXPECT_EQ(Var("b")->Upper, Infinity);
  EXPECT_NE(Var("b")->Guess, 2);
}

TEST_F(Directives, LibrariesCompileTheirRoutinesAndRefuseCommon) {
  const std::string lib = Write("lib.lib", "FUNCTION twice(a)\r\ntwice := 2 * a\r\nEND\r\n");
  ASSERT_EQ(Compile("$INCLUDE " + lib + "\r\nx = twice(3)"), 0);
  ASSERT_NE(RoutineTable[1], nullptr);
  EXPECT_EQ(RoutineTable[1]->Name, "twice");
  const std::string common = Write("common.lib", "FUNCTION g(a)\r\n$COMMON q\r\ng := a + q\r\nEND\r\n");
  EXPECT_EQ(Compile("$INCLUDE " + common + "\r\nq = 1\r\nx = g(3)"), msg::COMMONNotSupportedLibrary);
}

// A library the program saved in its library form (the "$SB1-" header, the int32 length of the text and
// its zero byte, the text, then the module records) compiles as its text does: its routines and units
// come in, a comma in the header converts the numbers, and a text section cut short is error 368.
TEST_F(Directives, ALibraryInItsLibraryFormCompilesAsItsText) {
  const auto libraryForm = [](const std::string& header, const std::string& text, std::size_t cut = 0) {
    std::string bytes(1, static_cast<char>(header.size()));
    bytes += header;
    bytes.resize(31, '\0');
    const std::uint32_t n = static_cast<std::uint32_t>(text.size() + 1);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
    bytes += text;
    bytes += '\0';
    bytes += std::string("\0\0\0\0\0\0", 6);  // no module records, no locals
    return bytes.substr(0, bytes.size() - cut);
  };
  const std::string text = "FUNCTION twice(a)\r\ntwice := 2 * a\r\nEND\r\nMODULE half(a : b)\r\nb = a / 2\r\nEND\r\n{$NC$ 2 }";
  const std::string lib = Write("saved.lib", libraryForm("$SB1-X6.546\r", text));
  ASSERT_EQ(Compile("$INCLUDE " + lib + "\r\nx = twice(3)\r\nCALL half(8 : y)"), 0) << MessageText;
  ASSERT_NE(Var("x"), nullptr);
  ASSERT_NE(RoutineTable[1], nullptr);
  EXPECT_EQ(RoutineTable[1]->Name, "twice");

  const std::string comma = Write("comma.lib", libraryForm("$SB1-,X6.546\r", "FUNCTION third(a)\r\nthird := a * 0,5 / 1,5\r\nEND"));
  ASSERT_EQ(Compile("$INCLUDE " + comma + "\r\nx = third(3)"), 0) << MessageText;

  const std::string cut = Write("cut.lib", libraryForm("$SB1-X6.546\r", text, 20 + 6));
  EXPECT_EQ(Compile("$INCLUDE " + cut + "\r\nx = twice(3)"), msg::UnexpectedErrorOccurredWhile);
  EXPECT_NE(MessageParams[2].find("cut.lib"), std::string::npos);
}

// ---- $COMMON ------------------------------------------------------------------------------------------

TEST_F(Directives, CommonInARoutineLinksMainProgramVariables) {
  ASSERT_EQ(Compile("FUNCTION f(a)\r\n$COMMON g, h[1..2]\r\nf := a * g + h[2]\r\nEND\r\ng = 9.81\r\nh[1]=1\r\nh[2]=2\r\nx = f(2)"), 0);
  TRoutineRecord* f = RoutineTable[1].get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->CommonText, "g,h[1..2]");
  std::vector<std::string> common;
  for (const TLocalVariable* l = f->FirstLocal.get(); l != nullptr; l = l->Next.get())
    if (l->Link < 0) {
      common.push_back(l->Name);
      EXPECT_EQ(MainModule->Variable(-l->Link)->Name, l->Name);
    }
  EXPECT_EQ(common, (std::vector<std::string>{"g", "h[1]", "h[2]"}));
  // A changed list makes the routine count as changed.
  ASSERT_EQ(Compile("FUNCTION f(a)\r\n$COMMON g\r\nf := a * g\r\nEND\r\ng = 9.81\r\nx = f(2)"), 0);
  EXPECT_EQ(RoutineTable[1]->CommonText, "g");

  EXPECT_EQ(Compile("FUNCTION f(a)\r\n$COMMON k[1..2,1..2,1..2,1..2]\r\nf := a\r\nEND\r\nx = f(2)"),
            msg::ImplementationLimitThreeDimensional);
}

TEST_F(Directives, CommonInAModuleMustComeFirst) {
  auto unit = std::make_unique<TModuleRecord>();
  unit->Name = "Pump";
  unit->ModuleIndex = 1;
  unit->Variables.resize(100);
  unit->NameHash.assign(200, 0);
  unit->SortedVariables.assign(100, 0);
  unit->Unknowns.assign(100, 0);
  TModuleRecord* pump = unit.get();
  ModuleList.push_back(std::move(unit));
  compile_.CurrentModuleIndex = 1;
  EnterUnit(compile_, pump);
  ErrorNumber = 0;
  AddModuleCommonList("T0,p[1..2]", compile_);
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(pump->CommonVariables.size(), 3u);
  const TVariableInfo* p2 = pump->Variable(pump->CommonVariables[2]);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->Name, "p[2]");
  EXPECT_EQ(p2->UnknownNo, -1);
  EXPECT_EQ(MainModule->Variable(p2->CommonLink)->Name, "p[2]");

  pump->EquationCount = 1;
  AddModuleCommonList("z", compile_);
  EXPECT_EQ(ErrorNumber, msg::COMMONStatementsPrecedeAll);
  EXPECT_EQ(MessageParams[1], "Module Pump");
  compile_.CurrentModuleIndex = 0;
  EnterUnit(compile_, MainModule);
  ErrorNumber = 0;
}

// ---- $IMPORT ------------------------------------------------------------------------------------------

TEST_F(Directives, ImportReadsOneLineIntoKnownVariables) {
  // Compiled as for a Solve (a check ends the data with a quiet cancel).
  headless_->clipboard = "1.5 2.5e3\r\n";
  ASSERT_EQ(Compile("$IMPORT CLIPBOARD a, b\r\nc = a + b", false), 0);
  EXPECT_EQ(Var("a")->Value, 1.5L);
  EXPECT_EQ(Var("b")->Value, 2500.0L);
  EXPECT_EQ(Var("a")->UnknownNo, -1);
  // A third variable finds no more data.
  EXPECT_EQ(Compile("$IMPORT CLIPBOARD a, b, d\r\nc = a + b", false), msg::EndDataEncounteredWhile);
  EXPECT_EQ(MessageParams[1], "Clipboard");

  const std::string path = Write("in.txt", "3, 'text', 1x5\r\n7 8 9\r\n");
  EXPECT_EQ(Compile("$IMPORT '" + path + "' a s$ e\r\nc = a"), msg::IllegalCharacterEncounteredPosition);
  EXPECT_EQ(MessageParams[1], "2");
  EXPECT_EQ(MessageParams[2], "1x5");
  EXPECT_EQ(Var("a")->Value, 3.0L);
  EXPECT_EQ(GetStringValue(static_cast<long>(Var("s$")->Value)), "text");
  // Ranges read element by element; values go on to the next line.
  ASSERT_EQ(Compile("$IMPORT '" + path + "' a s$ skip$ v[1..3]\r\nc = v[3]"), 0);
  EXPECT_EQ(Var("v[3]")->Value, 9.0L);
  // a string of 255 characters is read whole; a longer one, quoted or not, is refused, never kept cut
  const std::string text(255, 'w');
  const std::string fits = Write("fits.txt", "'" + text + "'\r\n");
  ASSERT_EQ(Compile("$IMPORT '" + fits + "' s$\r\nc = 1"), 0);
  EXPECT_EQ(GetStringValue(static_cast<long>(Var("s$")->Value)), text);
  for (const std::string& line : {"'" + text + "x'", text + "x"}) {
    const std::string longPath = Write("long.txt", line + "\r\n");
    EXPECT_EQ(Compile("$IMPORT '" + longPath + "' t$\r\nc = 1"), msg::TextInMessageText) << line.size();
    EXPECT_NE(MessageText.find("is 256 characters long"), std::string::npos) << MessageText;
  }

  const struct {
    std::string text;
    std::int32_t error;
  } errors[] = {{"$IMPORT 'no_such_file.txt' a", msg::FileNotFound},
                {"$IMPORT F$ a", msg::NotValidFilenameDirective}};
  for (const auto& e : errors) EXPECT_EQ(Compile(e.text + "\r\nc = 1"), e.error) << e.text;
  headless_->clipboard.clear();
  EXPECT_EQ(Compile("$IMPORT CLIPBOARD a\r\nc = 1"), msg::NoTextInformationClipboard);
}

}  // namespace
}  // namespace qor
