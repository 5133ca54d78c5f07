#include "commands/command_server_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "commands/command_registry.h"
#include "commands/macro_interpreter.h"
#include "../headless_commands_for_tests.h"
#include "core/error_state.h"
#include "core/macro_recording.h"
#include "platform/services.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "files/problem_file.h"
#include "driver/engine.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"

namespace qor::commands {
namespace {

namespace fs = std::filesystem;

// A request line is read into the macro line it carries in brackets or the request of a server word.
TEST(ServerLines, AreReadIntoAMacroLineOrTheRequestOfTheirWord) {
  struct Case {
    const char* text;
    bool known, macro;
    const char* line;
    TCommandKind kind;
    const char* file;
  };
  const Case cases[] = {
      {"[SOLVE]\r\n", true, true, "SOLVE", TCommandKind::Solve, ""},
      // a request without its closing "]" keeps its line, and is not carried out (below)
      {"  [UNITS K", true, true, "UNITS K", TCommandKind::Solve, ""},
      {"play My Macros/run.qmf", true, false, "", TCommandKind::PlayMacro, "My Macros/run.qmf"},
      {"RUN  pump.qor ", true, false, "", TCommandKind::RunProblem, "pump.qor"},
      {"Solve", true, false, "", TCommandKind::Solve, ""},
      {"QUIT", true, false, "", TCommandKind::Quit, ""},
      {"PLAYBACK x", false, false, "", TCommandKind::Solve, ""},
      {"", false, false, "", TCommandKind::Solve, ""},
  };
  for (const Case& c : cases) {
    const TServerLine parsed = ParseServerLine(c.text);
    EXPECT_EQ(parsed.Known, c.known) << c.text;
    EXPECT_EQ(parsed.Macro, c.macro) << c.text;
    EXPECT_EQ(parsed.Line, c.line) << c.text;
    if (!c.known || c.macro) continue;
    EXPECT_EQ(parsed.Request.Kind, c.kind) << c.text;
    EXPECT_EQ(parsed.Request.File, c.file) << c.text;
    EXPECT_TRUE(parsed.Request.Silent && parsed.Request.Server) << c.text;
  }
}

class CommandServerLines : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    RegisterHeadlessCommands(registry_, neighbours_->Editor);
    hooks_.Macro.Registry = &registry_;
    hooks_.Quit = [this] { ++quits_; };
    hooks_.ShowError = [this](const std::string& text) { shown_ = text; };
    folder_ = fs::temp_directory_path() / ("qor_server_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ErrorNumber = 0;
    ProblemUnchanged = true;  // as the program starts: nothing of the user's to keep
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    test_support::SetProgramSilent(false);
    fs::remove_all(folder_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out << text;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  THeadlessNeighbours* neighbours_ = nullptr;
  TCommandRegistry registry_;
  TCommandServerHooks hooks_;
  fs::path folder_;
  int quits_ = 0;
  std::string shown_;
};

TEST_F(CommandServerLines, RequestsAreAnsweredAsTheCommandEnded) {
  neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
  struct Case {
    std::string request;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"SOLVE", "CalcsDone"},
      {"  solve", "CalcsDone"},
      {"[SOLVE]", "CalcsDone"},
      // a macro request without its closing "]", or without a line, is not carried out
      {"[SOLVE", "Error"},
      {"[", "Error"},
      {"[]", "Error"},
      {"[  ]  ", "Error"},
      {"[UNITS K]", "CalcsDone"},
      {"[UNITS K]  ", "CalcsDone"},
      {"[NO SUCH COMMAND]", "Error"},
      // every request that is not carried out is answered: unknown words, empty lines, bytes that are no text
      {"HELLO", "Error"},
      {"", "Error"},
      {"]", "Error"},
      {"%s%n%x", "Error"},
      {std::string(8, '\0'), "Error"},
      {std::string("S\0O\0L\0V\0E\0", 10), "Error"},
      {"\xff\xfe\xc3(", "Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(CarryOutServerLine(c.request, hooks_), c.answer) << c.request;
  EXPECT_FALSE(commands::ProgramMode().Silent);
  EXPECT_FALSE(commands::ProgramMode().Server);

  neighbours_->Editor.SetText("x = 2\r\nx = 3\r\n");
  EXPECT_EQ(CarryOutServerLine("SOLVE", hooks_), "Error");
}

TEST_F(CommandServerLines, RunSolvesAFileAndWritesItsSolutionText) {
  Write("Case.txt", "a = 4\r\nb = a * 2\r\n");
  EXPECT_EQ(CarryOutServerLine("RUN " + Path("Case.txt"), hooks_), "CalcsDone");
  std::ifstream in(folder_ / "Case.txt.TXT");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("b=8"), std::string::npos) << text.str();

  // a file that is not there is told and answered "Error" (a client waiting for an answer gets one)
  EXPECT_EQ(CarryOutServerLine("RUN " + Path("missing.qor"), hooks_), "Error");
  EXPECT_EQ(shown_, "File " + Path("missing.qor") + " was not found.");
}

TEST_F(CommandServerLines, PlayRunsAMacroFileAndQuitEndsTheProgram) {
  Write("play.qmf", "UNITS K\r\nFROBNICATE\r\n");
  EXPECT_EQ(CarryOutServerLine("PLAY " + Path("play.qmf"), hooks_), "Error");
  Write("play.qmf", "UNITS C\r\n");
  EXPECT_EQ(CarryOutServerLine("PLAY " + Path("play.qmf"), hooks_), "CalcsDone");
  EXPECT_EQ(CarryOutServerLine("PLAY " + Path("none.qmf"), hooks_), "Error");
  EXPECT_EQ(shown_, "File " + Path("none.qmf") + " was not found.");
  EXPECT_EQ(quits_, 0);
  EXPECT_EQ(CarryOutServerLine("QUIT", hooks_), std::nullopt);
  EXPECT_EQ(quits_, 1);
}

// A recorder standing for the macro window with lines not written to their file.
class TUnsavedMacro final : public TMacroRecorder {
 public:
  void AppendLine(const std::string&) override {}
  bool UnsavedLines() const override { return true; }
};

// QUIT from another program (plain, in brackets, or a line of a PLAY) never ends the program over changes
// that are not saved (the problem's or the macro window's): it is answered Error, and the program goes on,
// unless the request says /DISCARD.
TEST_F(CommandServerLines, QuitOverChangesNotSavedIsRefusedUnlessItDiscardsThem) {
  Write("quit.qmf", "UNITS K\r\nQUIT\r\n");
  Write("discard.qmf", "UNITS K\r\nQUIT /DISCARD\r\n");
  const TUnitSettings units = UnitSettings;
  TUnsavedMacro macro;
  struct Case {
    bool problemChanged, macroChanged;
    const char* request;
    std::optional<std::string> answer;
    int quits;
  };
  const Case cases[] = {
      {true, false, "QUIT", "Error", 0},
      {true, false, "[QUIT]", "Error", 0},
      {false, true, "QUIT", "Error", 0},
      {false, true, "[QUIT]", "Error", 0},
      {true, false, "PLAY quit.qmf", "Error", 0},
      {true, true, "QUIT /DISCARD", std::nullopt, 1},
      {true, false, "[QUIT /discard]", "CalcsDone", 1},
      {true, false, "PLAY discard.qmf", "CalcsDone", 1},
      {false, false, "QUIT", std::nullopt, 1},
      {false, false, "[QUIT]", "CalcsDone", 1},
  };
  for (const Case& c : cases) {
    quits_ = 0;
    UnitSettings = TUnitSettings{};
    ProblemUnchanged = !c.problemChanged;
    SetMacroRecorder(c.macroChanged ? &macro : nullptr);
    const std::string request =
        std::string(c.request).starts_with("PLAY") ? "PLAY " + Path(std::string(c.request).substr(5)) : c.request;
    EXPECT_EQ(CarryOutServerLine(request, hooks_), c.answer) << c.request;
    EXPECT_EQ(quits_, c.quits) << c.request;
  }
  SetMacroRecorder(nullptr);
  ProblemUnchanged = true;
  UnitSettings = units;
}

// A request that arrives while a calculation lets events run (the Parametric table being solved) is
// refused as a second SOLVE is: the table keeps its runs, and the calculation ends as it would have.
TEST_F(CommandServerLines, RequestsThatArriveWhileACalculationRunsAreRefused) {
  // an equation the solver iterates on in every run, so that the run polls for Esc and lets events run
  neighbours_->Editor.SetText("y^3 + y = 2*x\r\n");
  ASSERT_EQ(CarryOutServerLine("[NEWTABLE 'Big' 40 x y]", hooks_), "CalcsDone");
  ASSERT_EQ(CarryOutServerLine("[ALTERVAL 'Big' x FIRST 1 INC 1]", hooks_), "CalcsDone");
  ProblemUnchanged = true;
  Write("during.qmf", "UNITS K\r\n");
  const std::vector<std::string> during = {"[NEWTABLE 'Big' RUNS 2 P h T]",
                                           "[ALTERVAL 'Big' x FIRST 100 INC 1]",
                                           "[Parametric['Big',3,1]=77]",
                                           "[NEW]",
                                           "[OPEN " + Path("during.qmf") + "]",
                                           "[UNITS K]",
                                           "[SOLVETABLE]",
                                           "SOLVE",
                                           "RUN " + Path("during.qmf"),
                                           "PLAY " + Path("during.qmf")};
  std::vector<std::optional<std::string>> answers;
  platform::Services& services = platform::CurrentServices();
  const auto savedEvents = services.processEvents;
  const auto savedKeys = services.takeKeyMessage;
  const auto savedClock = services.tickCount;
  const auto serve = [&] {
    if (answers.empty())
      for (const std::string& request : during) answers.push_back(CarryOutServerLine(request, hooks_));
  };
  // the clock moves on at each look, so that the run polls at once
  std::uint32_t now = 0;
  services.tickCount = [&now] { return now += 1000; };
  services.processEvents = serve;
  services.takeKeyMessage = [&serve]() -> std::optional<platform::KeyMessage> {
    serve();
    return std::nullopt;
  };
  TCommandRequest q;
  q.Kind = TCommandKind::SolveTable;
  const TCommandOutcome solved = registry_.Run(q);
  services.processEvents = savedEvents;
  services.takeKeyMessage = savedKeys;
  services.tickCount = savedClock;
  EXPECT_TRUE(solved.Ok) << solved.Message;
  ASSERT_EQ(answers.size(), during.size()) << "no request came while the table ran";
  for (std::size_t i = 0; i < during.size(); ++i) EXPECT_EQ(answers[i], "Error") << during[i];
  EXPECT_EQ(UnitSettings.TemperatureUnit, 0);
  EXPECT_EQ(TableRows[TableParametric], 40);
  TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  std::string text;
  std::uint8_t status = 0;
  EXPECT_EQ(form->GetMyCell(form->CurrentTable, 3, 1, text, 40, status, 0), 3);
  const double y = static_cast<double>(form->GetMyCell(form->CurrentTable, 40, 2, text, 40, status, 0));
  EXPECT_NEAR(y * y * y + y, 80, 1e-6);
  // once the calculation has ended requests are taken again
  EXPECT_EQ(CarryOutServerLine("[Parametric['Big',3,1]=77]", hooks_), "CalcsDone");
}

// Lines of the macro window played while a calculation runs are refused with their message, and the
// calculation goes on to its end: the refusal leaves nothing pending that would end or fail it.
TEST_F(CommandServerLines, MacroWindowLinesDuringACalculationAreRefusedAndTheCalculationGoesOn) {
  neighbours_->Editor.SetText("y^3 + y = 2*x\r\n");
  ASSERT_EQ(CarryOutServerLine("[NEWTABLE 'Big' 40 x y]", hooks_), "CalcsDone");
  ASSERT_EQ(CarryOutServerLine("[ALTERVAL 'Big' x FIRST 1 INC 1]", hooks_), "CalcsDone");
  ProblemUnchanged = true;
  std::vector<std::string> shown;
  std::optional<TMacroOutcome> played;
  platform::Services& services = platform::CurrentServices();
  const auto savedEvents = services.processEvents;
  const auto savedKeys = services.takeKeyMessage;
  const auto savedClock = services.tickCount;
  const auto play = [&] {
    if (played) return;
    TMacroRun run;
    run.Registry = &registry_;
    run.WindowRun = true;
    run.SourceName = "MACROWINDOW";
    run.ShowError = [&shown](int, const std::string& message) { shown.push_back(message); };
    played = RunMacroLines({"UNITS K", "SOLVE"}, run);
  };
  std::uint32_t now = 0;
  services.tickCount = [&now] { return now += 1000; };
  services.processEvents = play;
  services.takeKeyMessage = [&play]() -> std::optional<platform::KeyMessage> {
    play();
    return std::nullopt;
  };
  TCommandRequest q;
  q.Kind = TCommandKind::SolveTable;
  const TCommandOutcome solved = registry_.Run(q);
  services.processEvents = savedEvents;
  services.takeKeyMessage = savedKeys;
  services.tickCount = savedClock;
  ASSERT_TRUE(played.has_value()) << "no line came while the table ran";
  EXPECT_FALSE(played->Completed);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("UNITS K was not carried out: a calculation is going on."), std::string::npos) << shown[0];
  EXPECT_EQ(UnitSettings.TemperatureUnit, 0);
  EXPECT_TRUE(solved.Ok) << solved.Message;
  TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  std::string text;
  std::uint8_t status = 0;
  const double y = static_cast<double>(form->GetMyCell(form->CurrentTable, 40, 2, text, 40, status, 0));
  EXPECT_NEAR(y * y * y + y, 80, 1e-6);
}

// RUN writes its results beside the problem, but never over a file it did not write (the problem's own
// notes of that name): such a RUN is refused before it does anything. Its own result it writes again.
TEST_F(CommandServerLines, RunNeverWritesItsResultsOverAFileItDidNotMake) {
  neighbours_->Editor.SetText("a = 4\r\nb = a * 2\r\n");
  ASSERT_EQ(CarryOutServerLine("[SAVE " + Path("model.qor") + "]", hooks_), "CalcsDone");
  Write("model.TXT", "notes of the model");
  EXPECT_EQ(CarryOutServerLine("RUN " + Path("model.qor"), hooks_), "Error");
  std::ifstream notes(folder_ / "model.TXT");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>()), "notes of the model");
  fs::remove(folder_ / "model.TXT");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(CarryOutServerLine("RUN " + Path("model.qor"), hooks_), "CalcsDone") << pass;
    std::ifstream in(folder_ / "model.TXT");
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("b=8"), std::string::npos) << written;
  }
}

// SAVESOL of a problem that has no solution (not solved, or its solve failed) writes nothing and fails.
TEST_F(CommandServerLines, SaveSolOfAProblemWithoutASolutionFails) {
  neighbours_->Editor.SetText("x = y + 1\r\n");
  EXPECT_EQ(CarryOutServerLine("SOLVE", hooks_), "Error");
  EXPECT_EQ(CarryOutServerLine("[SAVESOL " + Path("unsolved.txt") + "]", hooks_), "Error");
  EXPECT_FALSE(fs::exists(folder_ / "unsolved.txt"));
  neighbours_->Editor.SetText("x = 2\r\n");
  ASSERT_EQ(CarryOutServerLine("SOLVE", hooks_), "CalcsDone");
  EXPECT_EQ(CarryOutServerLine("[SAVESOL " + Path("solved.txt") + "]", hooks_), "CalcsDone");
  EXPECT_TRUE(fs::exists(folder_ / "solved.txt"));
}

// A file run writes some command messages to its log and goes on with the next line; the run then did
// not do all it was asked, and PLAY answers so, although every line ran.
TEST_F(CommandServerLines, PlayAnswersErrorWhenTheRunLoggedAMessageAndWentOn) {
  const TUnitSettings saved = UnitSettings;
  struct Case {
    const char* macro;
    std::string answer;
  };
  const Case cases[] = {
      {"UNITS C\r\nWORD.NOSUCHTHING\r\nUNITS K\r\n", "Error"},
      {"VARINFO Nowhere/x Guess=2\r\nUNITS K\r\n", "Error"},
      {"WORD.INSERT 'Title'\r\nUNITS K\r\n", "Error"},
      {"UNITS C\r\n; a note for the log\r\nUNITS K\r\n", "CalcsDone"},
  };
  for (const Case& c : cases) {
    UnitSettings.TemperatureUnit = 0;
    Write("logged.qmf", c.macro);
    EXPECT_EQ(CarryOutServerLine("PLAY " + Path("logged.qmf"), hooks_), c.answer) << c.macro;
    // the line after the message ran
    EXPECT_EQ(UnitSettings.TemperatureUnit, 1) << c.macro;
    EXPECT_FALSE(commands::ProgramMode().Silent);
  }
  // the next request starts without the messages of the last run
  neighbours_->Editor.SetText("x = 2\r\n");
  EXPECT_EQ(CarryOutServerLine("SOLVE", hooks_), "CalcsDone");
  UnitSettings = saved;
}

// A text problem of length characters whose last line, "last = 42", ends it.
std::string EquationsText(std::size_t length) {
  std::string text;
  for (int i = 1; text.size() + 200 < length; ++i)
    text += "x" + std::to_string(i) + " = " + std::to_string(i) + "  {" + std::string(60, 'p') + "}\r\n";
  while (text.size() + 11 < length) text += ' ';
  text += "\r\nlast = 42";
  while (text.size() < length) text += ' ';
  return text;
}

// A text problem longer than the editor takes is refused with message 399 by RUN and by OPEN and MERGE
// lines, never cut and solved in part; one at the limit is read whole. A file a request could not read
// whole is never saved over by a later request.
TEST_F(CommandServerLines, TextsBeyondTheEditorLimitAndFilesNotReadWholeAreRefused) {
  Write("over.txt", EquationsText(EditorCharacterLimit + 1));
  Write("fits.txt", EquationsText(EditorCharacterLimit));
  EXPECT_EQ(CarryOutServerLine("RUN " + Path("over.txt"), hooks_), "Error");
  EXPECT_FALSE(fs::exists(folder_ / "over.txt.TXT"));
  neighbours_->Editor.SetText("a = 1\r\n");
  EXPECT_EQ(CarryOutServerLine("[OPEN " + Path("over.txt") + "]", hooks_), "Error");
  EXPECT_EQ(neighbours_->Editor.Text(), "a = 1\r\n");
  EXPECT_EQ(CarryOutServerLine("[MERGE " + Path("over.txt") + "]", hooks_), "Error");
  EXPECT_EQ(neighbours_->Editor.Text(), "a = 1\r\n");
  // the file at the limit fits alone, but not beside the text the editor holds
  EXPECT_EQ(CarryOutServerLine("[MERGE " + Path("fits.txt") + "]", hooks_), "Error");
  EXPECT_EQ(neighbours_->Editor.Text(), "a = 1\r\n");
  EXPECT_EQ(CarryOutServerLine("RUN " + Path("fits.txt"), hooks_), "CalcsDone");
  std::ifstream in(folder_ / "fits.txt.TXT");
  std::stringstream solution;
  solution << in.rdbuf();
  EXPECT_NE(solution.str().find("last=42"), std::string::npos);

  // a problem file cut short: the request that opens it fails, and a later one does not save over it
  neighbours_->Editor.SetText("x = 2\r\ny = x + 1\r\n");
  ASSERT_EQ(CarryOutServerLine("[SAVE " + Path("whole.qor") + "]", hooks_), "CalcsDone");
  std::ifstream saved(folder_ / "whole.qor", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 60u);
  bytes.resize(bytes.size() / 2);
  Write("cut.qor", bytes);
  EXPECT_EQ(CarryOutServerLine("[OPEN " + Path("cut.qor") + "]", hooks_), "Error");
  EXPECT_EQ(CarryOutServerLine("[SAVE " + Path("cut.qor") + "]", hooks_), "Error");
  std::ifstream after(folder_ / "cut.qor", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), bytes);
  EXPECT_EQ(CarryOutServerLine("[SAVE " + Path("elsewhere.qor") + "]", hooks_), "CalcsDone");
  // a file read whole again may be saved over
  EXPECT_EQ(CarryOutServerLine("[OPEN " + Path("whole.qor") + "]", hooks_), "CalcsDone");
  EXPECT_EQ(CarryOutServerLine("[SAVE " + Path("whole.qor") + "]", hooks_), "CalcsDone");
}

// A save line whose file name is too short to write saves nothing: the request answers Error.
TEST_F(CommandServerLines, ASaveOfANameTooShortToWriteAnswersError) {
  neighbours_->Editor.SetText("x = 2\r\n");
  ASSERT_EQ(CarryOutServerLine("SOLVE", hooks_), "CalcsDone");
  EXPECT_EQ(CarryOutServerLine("[SAVESOL ab]", hooks_), "Error");
  EXPECT_EQ(CarryOutServerLine("[SAVESOL]", hooks_), "Error");
  EXPECT_EQ(CarryOutServerLine("[SAVESOL " + Path("solution.txt") + "]", hooks_), "CalcsDone");
  EXPECT_TRUE(fs::exists(folder_ / "solution.txt"));
}

}  // namespace
}  // namespace qor::commands
