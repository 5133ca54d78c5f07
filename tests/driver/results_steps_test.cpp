// The after-compile dispatcher and its results steps: solving, the Debug offer, $EXPORT, $SAVELOOKUP and
// $INTEGRALTABLE, as a Solve command runs them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "core/write_targets.h"
#include "driver/calculation_time.h"
#include "driver/engine.h"
#include "driver/export_values.h"
#include "files/problem_file.h"
#include "files/solution_file.h"
#include "platform/headless.h"
#include "core/progress_dialog.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

class ResultsSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngineOptions options = TEngineOptions::WithData(QOR_SOURCE_DATA_DIR);
    const TEngine& engine = StartEngine(options);
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    dialogs_ = &InstallHeadlessFileDialogs();
    ErrorNumber = 0;
    MessageText.clear();
    OpenProblemRecords.LastReported.MessageId = 0;
    OpenProblemRecords.LastReported.Text.clear();
    test_support::SetProgramSilent(false);
    FirstRun = 1;
    Preferences.SetWarningsEnabled(true);
    headless_->boxes.clear();
    folder_ = std::filesystem::temp_directory_path() / ("qor_results_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // The problem lives in the test's folder: the files it writes go there.
    SetProblemFolderOf(Path("problem.qor"));
  }
  void TearDown() override {
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
    for (auto& form : TableForms) form.reset();
    for (auto& list : TableLists) list.reset();
    ReleaseProgressDlg();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    SetProblemFolderOf("");
    AllowWritesAnywhere = false;
    AllowedWriteFolders.clear();
  }
  // Compiles and solves; the error the user would be shown (0 when none).
  std::int32_t Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    const TCompileOutcome outcome = CompileAndSolve(false, commands::ProgramRunMode());
    return outcome.MessageId > 0 ? outcome.MessageId : (HasError() ? ErrorNumber : 0);
  }
  static Extended Value(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    return k > 0 ? MainModule->Variable(k)->Value : NoValue;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  THeadlessFileDialogs* dialogs_ = nullptr;
  std::filesystem::path folder_;
};

// The Solution window shows the time of the calculation that gave the results, from the start of the
// calculation to the end of its solve, not what an earlier calculation left.
TEST_F(ResultsSteps, TheTimeShownIsThatOfTheLastCalculation) {
  test_support::SetProgramSilent(true);
  constexpr std::uint32_t earlierEnd = 10'000'000;
  NoteCalculationTime(TCalculationClock{0, earlierEnd});
  headless_->clock = 50'000;
  headless_->advancePerRead = 3;
  ASSERT_EQ(Solve("x + y = 3\r\nx - y = 1"), 0);
  headless_->advancePerRead = 0;
  EXPECT_GT(CalculationMilliseconds(), 0u);
  EXPECT_LE(CalculationMilliseconds(), earlierEnd - 50'000);
}

TEST_F(ResultsSteps, TheCompileLeavesTheSolveAndItsResultsStepsToTheDriver) {
  // A block of two unknowns is not solved while compiling; $EXPORT writes only after a solve.
  const std::string file = Path("block.txt");
  const std::string block = "$EXPORT '" + file + "' x, y\r\nx + y = 3\r\nx - y = 1";
  struct TCase {
    const char* Name;
    std::string Text;
    bool CheckOnly;
    bool SolveDue;
  };
  const TCase cases[] = {
      {"solve", block, false, true},
      {"check", block, true, false},
      {"compile error", "x + y = \r\nx - y = 1", false, false},
      {"no variable", "1 = 2", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(file);
    neighbours_->Editor.SetText(c.Text);
    TCompileRequest request;
    request.Mode = commands::ProgramRunMode();
    request.CheckOnly = c.CheckOnly;
    request.SolveCommand = !c.CheckOnly;
    const TCompileOutcome compiled = CompileProgram(OpenProblemRecords, request);
    EXPECT_EQ(compiled.SolveDue, c.SolveDue);
    EXPECT_EQ(compiled.Failed(), !c.CheckOnly && !c.SolveDue);
    EXPECT_FALSE(std::filesystem::exists(file));
    if (const std::int32_t x = LookupVariable(*MainModule, "x"); x > 0) {
      EXPECT_NE(MainModule->Variable(x)->Value, 2);
    }
  }
  // The same text through the driver: solved, the file written, no solve left due.
  neighbours_->Editor.SetText(block);
  const TCompileOutcome solved = CompileAndSolve(false, commands::ProgramRunMode());
  EXPECT_FALSE(solved.Failed()) << solved.Text;
  EXPECT_FALSE(solved.SolveDue);
  EXPECT_NEAR(static_cast<double>(Value("x")), 2.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("y")), 1.0, 1e-9);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(EquationsChecked);
  EXPECT_TRUE(SolutionCurrent);
}

TEST_F(ResultsSteps, UnbalancedProblemsGiveTheSummaryAndTheDebugOffer) {
  // The box is the report: No discards the compiled equations.
  headless_->scriptedAnswers = {platform::ResultNo};
  Solve("x + y + z = 3\r\nx - y = 1");
  EXPECT_FALSE(SolutionCurrent);
  ASSERT_FALSE(headless_->boxes.empty());
  const std::string& text = headless_->boxes.back().text;
  EXPECT_NE(text.find("3 variables"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 24), " Show Debug information?");
}

TEST_F(ResultsSteps, OneUnknownEquationsSolveWithoutBlocks) {
  EXPECT_EQ(Solve("a = 2\r\nb = a^2 + 1\r\nc = b / a"), 0);
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_EQ(Value("c"), 2.5L);
}

TEST_F(ResultsSteps, CommonVariablesReachTheRoutineAtRunTime) {
  EXPECT_EQ(Solve("FUNCTION weight(m)\r\n$COMMON g\r\nweight := m * g\r\nEND\r\ng = 9.81\r\nW = weight(2)"), 0);
  EXPECT_NEAR(static_cast<double>(Value("W")), 19.62, 1e-12);
}

TEST_F(ResultsSteps, ASubprogramCalledInAnEquationAfterACallOfIt) {
  // The equation that calls the subprogram is solved with the problem, not while the text is compiled
  // (when the subprogram is not yet prepared and gave the not-set value).
  EXPECT_EQ(Solve("SUBPROGRAM S(a: b)\r\nb = a*2\r\nEND\r\nCALL S(4: w)\r\nz = S(9, 1)"), 0);
  EXPECT_NEAR(static_cast<double>(Value("z")), 18, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("w")), 8, 1e-9);
}

TEST_F(ResultsSteps, TheArraysTableFollowsEverySolveAndIsSaved) {
  // Built after the solve, rebuilt after a change; the problem file keeps it, and the solution file of a
  // program without an Arrays window keeps the arrays.
  auto element = [](std::int32_t row) {
    const TTableForm* arrays = TableForm(TableArrays);
    const TTableColumn* c = arrays != nullptr ? FindColumn(arrays->FirstColumn, 1) : nullptr;
    return c != nullptr ? c->Cell(row) : NoValue;
  };
  ASSERT_EQ(Solve("$Arrays On\r\nA[1] = 2\r\nA[2] = 3*A[1]"), 0);
  EXPECT_EQ(element(2), 6);
  ASSERT_EQ(Solve("$Arrays On\r\nA[1] = 5\r\nA[2] = 3*A[1]"), 0);
  EXPECT_EQ(element(2), 15);
  EXPECT_EQ(SolutionFileText(commands::ProgramRunMode()).find("A[2]"), std::string::npos);
  EXPECT_NE(SolutionFileText(commands::ProgramRunMode(), true).find("A[2]=15"), std::string::npos) << SolutionFileText(commands::ProgramRunMode(), true);
  const std::string file = Path("arrays.qor");
  ASSERT_TRUE(SaveProblemFile(file, false, false, false));
  for (auto& form : TableForms) form.reset();
  ASSERT_EQ(element(2), NoValue);
  ASSERT_TRUE(OpenProblemFile(false, file)) << ErrorNumber;
  EXPECT_EQ(element(2), 15);
}

TEST_F(ResultsSteps, ExportToATextFileWritesAHeaderOnceAndLinesAfterIt) {
  const std::string file = Path("out.txt");
  const std::string text = "$EXPORT '" + file + "' a, b s$\r\na = 1.5\r\nb = 2 * a\r\ns$ = 'hi'";
  ASSERT_EQ(Solve(text), 0);
  EXPECT_EQ(Read(file), "-1 -3\r\nA3 a \r\nA3 b \r\nA0 s$ \r\n1.50000000E+00,3.00000000E+00,'hi'\r\n");
  // A second solve writes the file anew; with /A it adds a line.
  ASSERT_EQ(Solve(text), 0);
  const std::string again = Read(file);
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 5);
  ASSERT_EQ(Solve("$EXPORT /A '" + file + "' a, b s$\r\na = 1.5\r\nb = 2 * a\r\ns$ = 'hi'"), 0);
  const std::string appended = Read(file);
  EXPECT_EQ(std::count(appended.begin(), appended.end(), '\n'), 6);
  EXPECT_EQ(appended.substr(appended.size() - 36), "1.50000000E+00,3.00000000E+00,'hi'\r\n");

  // Table runs after the first extend the file: one line per run.
  const std::vector<std::string> directives = {"'" + file + "' a"};
  for (std::int32_t run = 1; run <= 3; ++run) ExportVariables(directives, run, 1);
  const std::string runs = Read(file);
  EXPECT_EQ(runs, "-1 -1\r\nA3 a \r\n1.50000000E+00\r\n1.50000000E+00\r\n1.50000000E+00\r\n");
}

TEST_F(ResultsSteps, AnExportedTextFileOpensAsALookupFile) {
  // The values of an exported line are separated by the argument separator, strings are quoted: both the
  // Lookup window ($OPENLOOKUP) and the equations' lookup-file reader take the file as it was written.
  const std::string file = Path("runs.txt");
  ASSERT_EQ(Solve("$EXPORT '" + file + "' a, b s$\r\na = 1.5 \"[m]\"\r\nb = 2 * a\r\ns$ = 'two words'"), 0);
  ASSERT_EQ(Solve("$EXPORT /A '" + file + "' a, b s$\r\na = 4\r\nb = 2 * a\r\ns$ = 'x'"), 0);
  ASSERT_EQ(Solve("$OPENLOOKUP '" + file + "'\r\nc = Lookup('runs', 2, 'b')\r\nt$ = Lookup$('runs', 1, 's$')"), 0)
      << MessageText;
  EXPECT_EQ(Value("c"), 8.0L);
  const TTableForm* form = TableForm(TableLookup);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->FirstColumn->Header, "a\r[m]");
  EXPECT_EQ(GetStringValue(std::lround(static_cast<double>(Value("t$")))), "two words");
  // The equations read the same file directly.
  ASSERT_EQ(Solve("d = Lookup('" + file + "', 2, 'a') + Lookup('" + file + "', 1, 'b')"), 0) << MessageText;
  EXPECT_EQ(Value("d"), 7.0L);
}

TEST_F(ResultsSteps, ExportToCsvAndToTheClipboard) {
  const std::string csv = Path("out.csv");
  ASSERT_EQ(Solve("$Export '" + csv + "' x y[1..2]\r\nx = 4\r\ny[1] = 1; y[2] = 2"), 0);
  EXPECT_EQ(Read(csv), "4.00000000E+00,1.00000000E+00,2.00000000E+00\r\n");

  headless_->clipboard.clear();
  ASSERT_EQ(Solve("$Export /A CLIPBOARD x\r\nx = 4"), 0);
  ASSERT_EQ(Solve("$Export /A CLIPBOARD x\r\nx = 5"), 0);
  EXPECT_EQ(headless_->clipboard, "4.00000000E+00\r\n5.00000000E+00");
  // The clipboard keeps at most 32,764 characters, whatever it held before.
  headless_->clipboard = std::string(40000, 'z');
  ASSERT_EQ(Solve("$Export /A CLIPBOARD x\r\nx = 5"), 0);
  EXPECT_EQ(headless_->clipboard.size(), ExportClipboardLimit);
}

TEST_F(ResultsSteps, ExportErrorsAreShownAndKept) {
  // An unused variable is written as -999 (the export file's mark for "no value").
  // (a variable of the previous compile that no equation of this one uses).
  const std::string csv = Path("u.csv");
  ASSERT_EQ(Solve("x = 4\r\nunused = 1"), 0);
  ASSERT_EQ(Solve("$Export '" + csv + "' x unused\r\nx = 4"), 0);
  EXPECT_EQ(Read(csv), "4.00000000E+00,-999\r\n");

  test_support::SetProgramSilent(true);
  const struct {
    std::string directive;
    std::int32_t error;
  } errors[] = {{"$Export '" + Path("e.doc") + "' x", msg::FilenameExtensionExportDirective},
                {"$Export '" + Path("e.csv") + "' x nothere", msg::VariableExportDirectiveNot},
                {"$Export F$ x", msg::NotValidFilenameDirective}};
  for (const auto& e : errors) EXPECT_EQ(Solve(e.directive + "\r\nx = 4"), e.error) << e.directive;
  // The unknown variable does not stop the others.
  EXPECT_EQ(Read(Path("e.csv")), "4.00000000E+00\r\n");

  // A folder that does not exist: the export is an error, not a silent skip, and it says so.
  neighbours_->Editor.SetText("$Export '" + Path("no/such/folder.csv") + "' x\r\nx = 4");
  const TCompileOutcome missing = CompileAndSolve(false, commands::ProgramRunMode());
  EXPECT_EQ(missing.MessageId, msg::TextInMessageText);
  EXPECT_NE(missing.Text.find("its folder does not exist"), std::string::npos) << missing.Text;
  // A target that cannot be written leaves the good file as it was.
  const std::string good = Path("locked/keep.csv");
  std::filesystem::create_directories(folder_ / "locked");
  std::ofstream(good) << "old\r\n";
  std::filesystem::permissions(folder_ / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_GT(Solve("$Export '" + good + "' x\r\nx = 4"), 0);
    EXPECT_EQ(Read(good), "old\r\n");
  }
}

TEST_F(ResultsSteps, SaveLookupWritesTheNamedTableAfterTheSolve) {
  ASSERT_NE(NewTable(TableLookup, 2, 2), nullptr);
  TTableForm* form = TableForm(TableLookup);
  form->Record(1)->Title = "Props";
  form->Tabs[0] = "Props";
  form->TableTitle = "Props";
  form->FirstColumn->Header = "T\r[C]";
  form->SetmyCell(1, 0, 10, 1, 1, 1);
  form->SetmyCell(1, 0, 20, 2, 1, 1);
  form->SetmyCell(1, 0, 1.5L, 1, 2, 1);
  form->SetmyCell(1, 0, 2.5L, 2, 2, 1);
  const std::string csv = Path("props.csv");
  const std::string txt = Path("props.txt");
  ASSERT_EQ(Solve("$SaveLookup 'Props' '" + csv + "'\r\n$SaveLookup 'Props' '" + txt + "'\r\nx = 1"), 0);
  EXPECT_EQ(Read(csv), "T [C],Column2\r\n1.00000000E+01,1.50000000E+00\r\n2.00000000E+01,2.50000000E+00\r\n");  // names line first
  const std::string text = Read(txt);
  EXPECT_EQ(text.substr(0, 8), "2 -2\r\nA3");
  EXPECT_NE(text.find("T [C]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1.00000000E+01\t1.50000000E+00\t\r\n"), std::string::npos) << text;

  // "?" asks; Cancel saves nothing, a chosen name is written into the directive's line.
  const std::string chosen = Path("chosen.csv");
  dialogs_->Answers = {chosen};
  ASSERT_EQ(Solve("x = 1\r\n$SaveLookup 'Props' ?"), 0);
  EXPECT_TRUE(std::filesystem::exists(chosen));
  EXPECT_NE(neighbours_->Editor.RawText().find("$SaveLookup 'Props' '" + chosen + "'"), std::string::npos);
}

// A file the problem writes into a folder reached through a loop of links, or through a link that leads
// nowhere, is refused with what happened and the file's name, as for any other write.
TEST_F(ResultsSteps, WritesThroughBrokenLinksSayWhatHappened) {
  namespace fs = std::filesystem;
  ASSERT_NE(NewTable(TableLookup, 1, 1), nullptr);
  TTableForm* form = TableForm(TableLookup);
  form->Record(1)->Title = "Props";
  form->Tabs[0] = "Props";
  form->TableTitle = "Props";
  fs::create_symlink(folder_ / "gone", folder_ / "dangling");
  fs::create_symlink(folder_ / "loop1", folder_ / "loop2");
  fs::create_symlink(folder_ / "loop2", folder_ / "loop1");
  const struct {
    std::string Directive;
    std::string File;
    std::string Said;
  } cases[] = {
      {"$Export '", Path("loop1/e.csv"), "its path holds a loop of symbolic links"},
      {"$Export '", Path("dangling/e.csv"), "its folder does not exist"},
      {"$SaveLookup 'Props' '", Path("loop1/t.lkt"), "its path holds a loop of symbolic links"},
      {"$SaveLookup 'Props' '", Path("dangling/t.csv"), "its folder does not exist"},
  };
  for (const auto& c : cases) {
    neighbours_->Editor.SetText(c.Directive + c.File + "'" + (c.Directive[1] == 'E' ? " x" : "") + "\r\nx = 4");
    const TCompileOutcome outcome = CompileAndSolve(false, commands::ProgramRunMode());
    EXPECT_GT(outcome.MessageId, 0) << c.Directive << c.File;
    EXPECT_NE(outcome.Text.find(c.File), std::string::npos) << outcome.Text;
    EXPECT_NE(outcome.Text.find(c.Said), std::string::npos) << outcome.Text;
    EXPECT_EQ(outcome.Text.find("number"), std::string::npos) << outcome.Text;
    ErrorNumber = 0;
  }
}

// A problem received from someone else writes only in its own folder: a relative name is taken there,
// whatever the working folder; a target elsewhere (absolute, "..", or a link that leads out) is asked
// about in the window and refused in a silent run unless the user allowed the folder or every folder.
TEST_F(ResultsSteps, FilesTheProblemWritesStayInItsFolderUnlessAllowed) {
  namespace fs = std::filesystem;
  const fs::path outside = folder_.string() + "_elsewhere";
  fs::create_directories(outside);
  const std::string victim = (outside / "victim.csv").string();
  std::ofstream(victim, std::ios::binary) << "private\r\n";
  fs::create_symlink(victim, folder_ / "link.csv");
  // Links to files outside that do not exist yet: writing through them would create those files.
  fs::create_symlink(outside / "made.csv", folder_ / "dangling.csv");
  fs::create_symlink(outside / "made.lkt", folder_ / "dangling.lkt");
  fs::create_symlink("dangling.csv", folder_ / "chain.csv");
  ASSERT_NE(NewTable(TableLookup, 1, 1), nullptr);
  TTableForm* form = TableForm(TableLookup);
  form->Record(1)->Title = form->Tabs[0] = form->TableTitle = "Props";
  form->SetmyCell(1, 0, 10, 1, 1, 1);

  // Relative names resolve against the problem's folder, not the working folder.
  test_support::SetProgramSilent(true);
  ASSERT_EQ(Solve("$Export 'rel.csv' x\r\n$SaveLookup 'Props' 'rel.lkt'\r\nx = 4"), 0);
  EXPECT_EQ(Read(Path("rel.csv")), "4.00000000E+00\r\n");
  EXPECT_TRUE(fs::exists(Path("rel.lkt")));
  EXPECT_FALSE(fs::exists(fs::current_path() / "rel.csv"));

  // Silent: every way out is refused with the message, and the file outside is left as it was.
  const std::string escapes[] = {"$Export '" + victim + "' x", "$Export '../" + outside.filename().string() + "/victim.csv' x",
                                 "$Export 'link.csv' x", "$SaveLookup 'Props' '" + (outside / "t.lkt").string() + "'",
                                 "$SaveLookup 'Props' 'sub/../../" + outside.filename().string() + "/t.txt'",
                                 "$Export 'dangling.csv' x", "$Export 'chain.csv' x", "$SaveLookup 'Props' 'dangling.lkt'"};
  for (const std::string& directive : escapes) {
    EXPECT_EQ(Solve(directive + "\r\nx = 4"), msg::NotWrittenLiesOutside) << directive;
    EXPECT_NE(MessageTextOf(msg::NotWrittenLiesOutside).find("was not written: it lies outside the folder"), std::string::npos);
  }
  EXPECT_EQ(Read(victim), "private\r\n");
  EXPECT_FALSE(fs::exists(outside / "t.lkt"));
  EXPECT_FALSE(fs::exists(outside / "t.txt"));
  EXPECT_FALSE(fs::exists(outside / "made.csv"));
  EXPECT_FALSE(fs::exists(outside / "made.lkt"));
  EXPECT_TRUE(headless_->boxes.empty());

  // The user's leave: the folder, or every folder.
  AllowedWriteFolders = {outside.string()};
  ASSERT_EQ(Solve("$Export '" + victim + "' x\r\nx = 4"), 0);
  EXPECT_EQ(Read(victim), "4.00000000E+00\r\n");
  AllowedWriteFolders.clear();
  AllowWritesAnywhere = true;
  ASSERT_EQ(Solve("$SaveLookup 'Props' '" + (outside / "t.lkt").string() + "'\r\nx = 4"), 0);
  EXPECT_TRUE(fs::exists(outside / "t.lkt"));
  AllowWritesAnywhere = false;

  // The window asks, naming the file: No refuses, Yes writes and is not asked again for that file.
  test_support::SetProgramSilent(false);
  headless_->scriptedAnswers = {platform::ResultNo};
  EXPECT_EQ(Solve("$Export '" + victim + "' x\r\nx = 5"), msg::NotWrittenLiesOutside);
  ASSERT_EQ(headless_->boxes.size(), 2u);  // the question, then the error
  EXPECT_EQ(headless_->boxes[0].text,
            "The problem asks to write " + victim + ", outside the folder of the problem.  Do you want to allow this?");
  // Enter answers No: the write happens only when the user chooses it
  EXPECT_EQ(headless_->boxes[0].defaultResult, platform::ResultNo);
  EXPECT_EQ(Read(victim), "4.00000000E+00\r\n");
  headless_->boxes.clear();
  headless_->scriptedAnswers = {platform::ResultYes};
  ASSERT_EQ(Solve("$Export '" + victim + "' x\r\nx = 5"), 0);
  EXPECT_EQ(Read(victim), "5.00000000E+00\r\n");
  ASSERT_EQ(Solve("$Export '" + victim + "' x\r\nx = 6"), 0);
  EXPECT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(Read(victim), "6.00000000E+00\r\n");
  fs::remove_all(outside);
}

TEST_F(ResultsSteps, IntegralTableNeedsAnIntegrationVariable) {
  headless_->boxes.clear();
  EXPECT_EQ(Solve("$INTEGRALTABLE q:0.5 x\r\nx = 2"), 0);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes[0].text,
            "q must be an integration variable in the equation-based integral. An Integral Table will not be created.");
  EXPECT_EQ(TableForm(TableIntegral), nullptr);
  EXPECT_EQ(Value("x"), 2.0L);  // the solve still runs
  headless_->boxes.clear();
  EXPECT_EQ(Solve("$INTEGRALTABLE t:later x\r\nx = 2\r\nlater + y = 3\r\nlater - y = 1"), 0);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(headless_->boxes[0].text, "later is not a legal integration table output increment.  An Integral Table will not be created.");
}

}  // namespace
}  // namespace qor
