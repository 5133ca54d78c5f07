// External routines from shared libraries: registration, the calls of functions and procedures of both
// conventions with their caches and error reports, compiled from text and solved.
#include <gtest/gtest.h>

#include "commands/calculation_runs.h"
#include <sys/wait.h>
#include <cstdio>
#include <array>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/problem_records.h"
#include "commands/program_mode.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "compiler/variable_table.h"
#include "core/external_routines.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "../program_mode_for_tests.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/property_object.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "driver/table_runs.h"
#include "tables/table_model.h"
#include "driver/window_services.h"
#include "platform/headless.h"
#include "platform/services.h"
#include "properties/janaf.h"
#include "solver/evaluator.h"
#include "solver/external_calls.h"
#include "core/progress_dialog.h"
#include "text_problem.h"

namespace qor {
namespace {

class ExternalRoutines : public testing_support::TTextProblemTest {
 protected:
  void SetUp() override {
    TTextProblemTest::SetUp();
    ReleaseExternalRoutines();
    folder_ = std::filesystem::current_path();
  }
  void TearDown() override {
    EXPECT_EQ(std::filesystem::current_path(), folder_);  // the working folder is restored on every path
    ReleaseExternalRoutines();
    TTextProblemTest::TearDown();
  }
  // Loads one of the test libraries.
  static void Load(const std::string& file) {
    ErrorNumber = 0;
    LoadLibraryFile(std::string(QOR_EXTERNAL_TEST_DIR) + "/" + file);
  }
  // The calls of the procedure that reached its library (the library runs in a process of its own, so
  // its own count is out of reach).
  static long LibraryCalls(const TExternalProcedure* record) { return record != nullptr ? record->CallCount : -1; }
  // The text of a routine's exception, crash or hang for functions and list procedures.
  static std::string UnresolvableText(const std::string& name) {
    std::string first, second;
    MessageParams[1] = name;
    GetMessageText(0, msg::UnresolvableErrorEncounteredWhile, first);
    GetMessageText(0, msg::CallingParametersDLFDLP, second);
    return first + "  " + second;
  }
  std::filesystem::path folder_;
};

using testing_support::Lines;

namespace fs = std::filesystem;

TEST_F(ExternalRoutines, FunctionIsRegisteredOnceAndCalled) {
  Load("EXTSQ.dlf");
  Load("EXTSQ.dlf");
  ASSERT_EQ(ExternalFunctions.size(), 1u);
  const TExternalFunction* f = ExternalFunctions.front().get();
  EXPECT_EQ(f->Name, "EXTSQ");
  EXPECT_EQ(f->Sequence, 1);
  EXPECT_EQ(FindExternalFunction("EXTSQ"), 1);
  ASSERT_EQ(Solve(Lines({"y = extsq(3)", "z = EXTSQ(1, 2)", "w = 2*EXTSQ(y^0.5) + 1"})), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 9);
  EXPECT_EQ(Value("z"), 5);
  EXPECT_NEAR(static_cast<double>(Value("w")), 19, 1e-9);
}

TEST_F(ExternalRoutines, MultiRoutineLibraryRegistersEveryListedName) {
  Load("MULTI.dll");
  ASSERT_EQ(ExternalFunctions.size(), 2u);  // ",EXTSQ,,EXTCUBE": empty pieces register nothing
  EXPECT_EQ(ExternalFunctions[0]->Name, "EXTSQ");
  EXPECT_EQ(ExternalFunctions[1]->Name, "EXTCUBE");
  ASSERT_EQ(ExternalLibraryFileList.size(), 1u);
  EXPECT_EQ(ExternalLibraryFileList[0], "MULTI.DLL");
  ASSERT_EQ(Solve("y = EXTCUBE(2)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 8);
}

TEST_F(ExternalRoutines, FilesThatCannotBeRegistered) {
  const fs::path dir = fs::temp_directory_path() / ("qor_external_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "EXTSQ.dlf", dir / "OTHER.dlf", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "SUMPROD.dlp", dir / "OTHERP.dlp", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "SUMDIFF.fdl", dir / "OTHERF.fdl", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "BROKEN.dlf") << "not a library";
  struct Case {
    const char* file;
    std::int32_t error;
  };
  for (const Case& c : {Case{"OTHER.dlf", msg::NotFindFunction}, Case{"OTHERP.dlp", msg::NotFindProcedure},
                        Case{"OTHERF.fdl", msg::NotFindProcedure}, Case{"BROKEN.dlf", msg::UnexpectedErrorOccurredWhile},
                        Case{"MISSING.dlf", msg::UnexpectedErrorOccurredWhile}}) {
    ErrorNumber = 0;
    LoadLibraryFile((dir / c.file).string());
    EXPECT_EQ(ErrorNumber, c.error) << c.file;
  }
  EXPECT_TRUE(ExternalFunctions.empty());
  EXPECT_TRUE(ExternalProcedures.empty());
  ErrorNumber = 0;
  fs::remove_all(dir);
}

TEST_F(ExternalRoutines, MessagesAndExceptionsOfAFunction) {
  Load("EXTSQ.dlf");
  // A message written by the routine stops the run with exactly that text.
  EXPECT_EQ(Solve("y = EXTSQ('fail', 3)\r\n"), msg::TextInMessageText);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text, "EXTSQ refuses this input.");
  // An exception thrown inside the library is caught at the boundary.
  EXPECT_EQ(Solve("y = EXTSQ('throw', 3)\r\n"), msg::TextInMessageText);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text, UnresolvableText("EXTSQ"));
  // A text that runs past the buffer without its zero is read back bounded.
  EXPECT_EQ(Solve("y = EXTSQ('overrun', 3)\r\n"), msg::TextInMessageText);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text, std::string(QOR_TEXT_SIZE - 1, 'x'));
  // The library's folder is current while it runs.
  EXPECT_EQ(Solve("y = EXTSQ('folder', 3)\r\n"), msg::TextInMessageText);
  EXPECT_EQ(fs::path(OpenProblemRecords.LastReported.Text), fs::canonical(QOR_EXTERNAL_TEST_DIR));
  // The same text left in the buffer is no message.
  ASSERT_EQ(Solve("y = EXTSQ('anything', 3)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 9);
}

TEST_F(ExternalRoutines, ListProcedureRunsOncePerChangeOfItsInputs) {
  Load("SUMPROD.dlp");
  ASSERT_EQ(ExternalProcedures.size(), 1u);
  const TExternalProcedure* p = ExternalProcedures.front().get();
  EXPECT_FALSE(p->FortranConvention);
  ASSERT_EQ(Solve("CALL SUMPROD(2, 3 : s, t)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("s"), 5);
  EXPECT_EQ(Value("t"), 6);
  EXPECT_EQ(LibraryCalls(p), 1);  // two output equations, one call
  // An implicit use: the inputs change during the iteration, each change calls once.
  ASSERT_EQ(Solve("CALL SUMPROD(x, 3 : s, t)\r\ns = 10\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("x")), 7, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("t")), 21, 1e-9);
  EXPECT_EQ(Solve("CALL SUMPROD('fail', 2, 3 : s, t)\r\n"), msg::TextInMessageText);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text, "SUMPROD cannot do this.");
  EXPECT_EQ(Solve("CALL SUMPROD('throw', 2, 3 : s, t)\r\n"), msg::TextInMessageText);
}

TEST_F(ExternalRoutines, ArrayProcedureErrorCodeRunsAgainNextTime) {
  Load("SUMDIFF.fdl");
  const TExternalProcedure* p = ExternalProcedures.front().get();
  EXPECT_TRUE(p->FortranConvention);
  ASSERT_EQ(Solve("CALL SUMDIFF(5, 3 : s, d)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("s"), 8);
  EXPECT_EQ(Value("d"), 2);
  EXPECT_EQ(LibraryCalls(p), 1);
  EXPECT_EQ(Solve("CALL SUMDIFF('code7', 5, 3 : s, d)\r\n"), msg::ErrorExternalRoutine);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text, "Error 7 in external routine SUMDIFF.");
  const long before = LibraryCalls(p);
  EXPECT_EQ(Solve("CALL SUMDIFF('code7', 5, 3 : s, d)\r\n"), msg::ErrorExternalRoutine);
  EXPECT_GT(LibraryCalls(p), before);  // the failed call left no cache
  EXPECT_EQ(Solve("CALL SUMDIFF('fail', 5, 3 : s, d)\r\n"), msg::TextInMessageText);
  EXPECT_EQ(OpenProblemRecords.LastReported.Text, "SUMDIFF needs two inputs.");
}

TEST_F(ExternalRoutines, CrashOrHangInsideARoutineIsReportedAndTheNextSolveWorks) {
  Load("EXTSQ.dlf");
  Load("SUMPROD.dlp");
  Load("SUMDIFF.fdl");
  StopCriteria.MaxElapsedTime = 1;  // seconds: how long a routine that never returns is waited for
  struct Case {
    const char* failing;
    const char* working;
    const char* routine;
    bool arrayConvention;
  };
  for (const Case& c : {Case{"y = EXTSQ('crash', 3)", "y = EXTSQ(3)", "EXTSQ", false},
                        Case{"y = EXTSQ('hang', 3)", "y = EXTSQ(3)", "EXTSQ", false},
                        Case{"CALL SUMPROD('crash', 2, 7 : s, y)", "CALL SUMPROD(2, 4.5 : s, y)", "SUMPROD", false},
                        Case{"CALL SUMDIFF('crash', 5, 3 : y, d)", "CALL SUMDIFF(6, 3 : y, d)", "SUMDIFF", true},
                        Case{"CALL SUMDIFF('hang', 5, 3 : y, d)", "CALL SUMDIFF(6, 3 : y, d)", "SUMDIFF", true}}) {
    SCOPED_TRACE(c.failing);
    headless_->boxes.clear();
    if (std::string(c.failing).find("'hang'") != std::string::npos) {
      // A routine that never returns ends the calculation at the time limit, as any calculation that runs
      // too long: message 50, never a crash of the routine.
      EXPECT_EQ(Solve(std::string(c.failing) + "\r\n"), msg::MaximumTimeSpecifiedStop);
      EXPECT_EQ(OpenProblemRecords.LastReported.Text, MessageTextOf(msg::MaximumTimeSpecifiedStop));
    } else if (c.arrayConvention) {
      // The array convention shows the text in a box and stops the calculation as if cancelled.
      EXPECT_EQ(Solve(std::string(c.failing) + "\r\n"), msg::CalculationsCancelledUser);
      std::string text;
      MessageParams[1] = c.routine;
      GetMessageText(0, msg::UnresolvableErrorEncounteredWhile, text);
      ASSERT_FALSE(headless_->boxes.empty());
      EXPECT_EQ(headless_->boxes.front().text, text);
    } else {
      EXPECT_EQ(Solve(std::string(c.failing) + "\r\n"), msg::TextInMessageText);
      EXPECT_EQ(OpenProblemRecords.LastReported.Text, UnresolvableText(c.routine));
    }
    // The library is started again for the next call.
    ASSERT_EQ(Solve(std::string(c.working) + "\r\n"), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value("y"), 9);
  }
}

// Esc pressed while a routine never returns ends the wait at once with the cancel (58), whatever the
// time limit, for each convention and whether the call is made by the compile or by the solve; the
// library's process is stopped and the next solve starts a new one. Esc pressed before the description
// of a routine was asked for does not stop it.
TEST_F(ExternalRoutines, EscStopsARoutineThatNeverReturns) {
  Load("EXTSQ.dlf");
  Load("SUMPROD.dlp");
  Load("SUMDIFF.fdl");
  StopCriteria.MaxElapsedTime = 3600;
  headless_->systemClock = true;
  using Clock = std::chrono::steady_clock;
  Clock::time_point start;
  bool pressed = false;
  long polls = 0;
  // Esc goes down a while after the solve began: the routine is running by then.
  platform::CurrentServices().takeKeyMessage = [&]() -> std::optional<platform::KeyMessage> {
    ++polls;
    if (pressed || Clock::now() - start < std::chrono::milliseconds(300)) return std::nullopt;
    pressed = true;
    platform::KeyMessage key;
    key.key = platform::Key::Escape;
    key.isEscape = true;
    key.down = true;
    return key;
  };
  struct Case {
    const char* failing;
    const char* routine;
  };
  for (const Case& c : {Case{"y = EXTSQ('hang', 3)", "EXTSQ"}, Case{"x = 2\r\nCALL SUMPROD('hang', x, 7 : s, y)", "SUMPROD"},
                        Case{"CALL SUMDIFF('hang', 5, 3 : y, d)", "SUMDIFF"}}) {
    const char* failing = c.failing;
    SCOPED_TRACE(failing);
    pressed = false;
    polls = 0;
    headless_->processEventsCalls = 0;
    headless_->boxes.clear();
    start = Clock::now();
    EXPECT_EQ(Solve(std::string(failing) + "\r\n"), msg::CalculationsCancelledUser);
    // Generous: the time limit is an hour; what matters is that the wait did not run on to it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(pressed);
    EXPECT_GT(polls, 1);
    EXPECT_GT(headless_->processEventsCalls, polls);  // the windows are let run between two looks at the keys
    EXPECT_TRUE(headless_->boxes.empty());
    // The routine's process was stopped.
    const std::string routine = c.routine;
    if (routine == "EXTSQ") {
      EXPECT_FALSE(RoutineHostFor(ExternalFunctions.front()->LibraryPath, ExternalFunctions.front()->Folder).Running());
    } else {
      const TExternalProcedure* record = ExternalProcedureBySequence(FindExternalProcedure(routine));
      ASSERT_NE(record, nullptr);
      EXPECT_FALSE(RoutineHostFor(record->LibraryPath, record->Folder).Running());
    }
    AbortRequested = false;
    pressed = true;  // no more keys
    ASSERT_EQ(Solve("y = EXTSQ(3)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value("y"), 9);
  }
  // A cancel left from an earlier calculation does not stop a description.
  AbortRequested = true;
  pressed = true;
  std::string example;
  EXPECT_TRUE(DescribeExternalRoutine(true, 0, example));
  EXPECT_EQ(example, "y = EXTSQ(x)");
  AbortRequested = false;
}

// A routine that fails in a run of a Parametric table names the run, in the box of the window as in the
// report of a run without a person (qor-solve, macros): its own message, its crash, the crash of an
// array-convention routine (whose box is shown at once) and its error code without a message.
TEST_F(ExternalRoutines, ARoutineFailingInATableRunNamesTheRun) {
  Load("EXTSQ.dlf");
  Load("SUMDIFF.fdl");
  const struct {
    const char* equation;
    const char* failing;
    const char* text;  // what follows "Run 2: "
  } cases[] = {
      {"y = EXTSQ(t$, x)", "fail", "EXTSQ refuses this input."},
      {"y = EXTSQ(t$, x)", "crash", nullptr},
      {"CALL SUMDIFF(t$, x, 3 : y, d)", "crash", "An unresolvable error was encountered while trying to access SUMDIFF.  "},
      {"CALL SUMDIFF(t$, x, 3 : y, d)", "code7", "Error 7 in external routine SUMDIFF."},
  };
  for (const bool silent : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.equation) + " " + c.failing + (silent ? " silent" : ""));
      const std::string expected = "Run 2: " + (c.text != nullptr ? std::string(c.text) : UnresolvableText("EXTSQ"));
      neighbours_->Editor.SetText(std::string(c.equation) + "\r\n");
      TCompileRequest check;
      check.Mode = commands::ProgramRunMode();
      check.CheckOnly = true;
      ErrorNumber = 0;
      CompileProgram(OpenProblemRecords, check);
      ASSERT_EQ(ErrorNumber, 0) << MessageText;
      DisposeAllTableWindows();
      ParametricColumnVars[0] = static_cast<std::int16_t>(LookupVariable(*MainModule, "x"));
      ParametricColumnVars[1] = static_cast<std::int16_t>(LookupVariable(*MainModule, "t$"));
      ParametricColumnVars[2] = static_cast<std::int16_t>(LookupVariable(*MainModule, "y"));
      TTableForm* form = NewTable(TableParametric, 3, 3);
      ASSERT_NE(form, nullptr);
      for (int run = 1; run <= 3; ++run) {
        form->SetmyCell(0, 0, run, run, 1, 1);
        form->SetmyCell(0, 0, StoreStringValue(run == 2 ? c.failing : "ok"), run, 2, 1);
      }
      FirstRun = 1;
      LastRun = 3;
      headless_->boxes.clear();
      test_support::SetProgramSilent(silent);
      const TTableRunOutcome outcome = RunSolveTable(false, false, commands::ProgramRunMode());
      test_support::SetProgramSilent(false);
      EXPECT_TRUE(outcome.Failed());
      EXPECT_NE(FindColumn(form->FirstColumn, 3)->Cell(1), NoValue);  // the run before it was solved
      if (silent) {
        EXPECT_EQ(outcome.Text, expected);
        EXPECT_TRUE(headless_->boxes.empty());
      } else {
        ASSERT_FALSE(headless_->boxes.empty());
        EXPECT_EQ(headless_->boxes.front().text, expected);
      }
      DisposeAllTableWindows();
    }
  }
}

// A routine asked for its example (Function Information) that never answers is held to the time limit of
// a calculation: the windows are let run meanwhile, a note says what is waited for, and no other call of
// that library starts while it waits (a Solve started meanwhile is refused at once, not left waiting);
// at the limit the routine's process is stopped with a box that says so, and the next solve works.
TEST_F(ExternalRoutines, ARoutineThatNeverGivesItsExampleIsHeldToTheTimeLimit) {
  Load("SLOWDESC.dlf");
  ASSERT_EQ(ExternalFunctions.size(), 1u);
  StopCriteria.MaxElapsedTime = 2;
  headless_->systemClock = true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<std::string> notes;
  int hidden = 0;
  platform::Services& services = platform::CurrentServices();
  services.showWaitNote = [&](const std::string& text) { notes.push_back(text); };
  services.hideWaitNote = [&] { ++hidden; };
  // A Solve started while the example is awaited (a click that the windows would let through).
  std::optional<std::int32_t> nested;
  Clock::duration nestedTook{};
  const std::function<void()> pump = services.processEvents;
  services.processEvents = [&] {
    pump();
    if (nested || Clock::now() - start < std::chrono::milliseconds(300)) return;
    nested = 0;
    const Clock::time_point at = Clock::now();
    nested = Solve("y = SLOWDESC(3)\r\n");
    nestedTook = Clock::now() - at;
  };
  std::string example;
  EXPECT_FALSE(DescribeExternalRoutine(true, 0, example));
  services.processEvents = pump;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(*nested, msg::TextInMessageText);
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("still answering"), std::string::npos)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_LT(nestedTook, std::chrono::seconds(1));
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes.front().find("SLOWDESC"), std::string::npos) << notes.front();
  EXPECT_EQ(hidden, 1);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_NE(headless_->boxes.back().text.find("SLOWDESC did not give its example within 2 seconds"), std::string::npos)
      << headless_->boxes.back().text;
  EXPECT_FALSE(RoutineHostFor(ExternalFunctions.front()->LibraryPath, ExternalFunctions.front()->Folder).Running());
  services.showWaitNote = nullptr;
  services.hideWaitNote = nullptr;
  ASSERT_EQ(Solve("y = SLOWDESC(3)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 9);
}

// A library that never finishes loading keeps the windows running (painted) while it is waited for, and
// Esc ends the wait at once: the file is reported by name and nothing of it is registered.
TEST_F(ExternalRoutines, EscEndsTheWaitForALibraryThatNeverFinishesLoading) {
  headless_->systemClock = true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  platform::CurrentServices().takeKeyMessage = [&]() -> std::optional<platform::KeyMessage> {
    if (Clock::now() - start < std::chrono::milliseconds(300)) return std::nullopt;
    platform::KeyMessage key;
    key.key = platform::Key::Escape;
    key.isEscape = true;
    key.down = true;
    return key;
  };
  headless_->processEventsCalls = 0;
  headless_->boxes.clear();
  AbortRequested = false;
  Load("HANGLOAD.dlf");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_GT(headless_->processEventsCalls, 1);
  EXPECT_EQ(ErrorNumber, msg::UnexpectedErrorOccurredWhile);
  EXPECT_NE(MessageTextOf(ErrorNumber).find("HANGLOAD.dlf"), std::string::npos) << MessageTextOf(ErrorNumber);
  EXPECT_NE(MessageTextOf(ErrorNumber).find("Esc"), std::string::npos) << MessageTextOf(ErrorNumber);
  EXPECT_TRUE(ExternalFunctions.empty());
  EXPECT_FALSE(AbortRequested);  // the Esc ended the wait, not a calculation to come
  ErrorNumber = 0;
}

// While routines are held (the checks after a problem file is opened), no routine of a library runs,
// not even one the compile would solve for its only unknown; the program's JANAF procedure still does.
TEST_F(ExternalRoutines, HeldRoutinesAreNotRun) {
  Load("EXTSQ.dlf");
  Load("SUMDIFF.fdl");
  StopCriteria.MaxElapsedTime = 2;  // were the routine run, the test would end after this long with 662
  {
    const TUserRoutinesHold held;
    for (const char* text : {"y = EXTSQ('hang', 3)\r\n", "CALL SUMDIFF('hang', 5, 3 : y, d)\r\n"}) {
      SCOPED_TRACE(text);
      ErrorNumber = 0;
      neighbours_->Editor.SetText(text);
      CheckEquationsIfChanged(commands::ProgramRunMode(), true, true);
      EXPECT_NE(OpenProblemRecords.LastReported.MessageId, msg::TextInMessageText);
      ErrorNumber = 0;
    }
    EXPECT_EQ(ExternalFunctions.front()->CallCount, 0);
    for (const auto& record : ExternalProcedures) EXPECT_EQ(record->CallCount, 0) << record->Name;
  }
  EXPECT_FALSE(UserRoutinesHeld);
  ASSERT_EQ(Solve("y = EXTSQ(3)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 9);
}

// A check compiles without running a routine of a library (the compile would otherwise solve an equation
// whose only unknown a routine gives); the solve after it runs it.
TEST_F(ExternalRoutines, ACheckRunsNoRoutine) {
  Load("EXTSQ.dlf");
  neighbours_->Editor.SetText("y = EXTSQ(3)\r\n");
  commands::TCommandRequest check;
  check.Kind = commands::TCommandKind::Check;
  check.Silent = true;
  commands::RunCheck(check);
  EXPECT_EQ(ExternalFunctions.front()->CallCount, 0);
  ErrorNumber = 0;
  ASSERT_EQ(Solve("y = EXTSQ(3)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_GT(ExternalFunctions.front()->CallCount, 0);
}

TEST_F(ExternalRoutines, InsideTheProgramTheCallsGiveTheSameAnswers) {
  Load("EXTSQ.dlf");
  Load("SUMPROD.dlp");
  Load("SUMDIFF.fdl");
  const std::string text = Lines({"y = EXTSQ(1, 2)", "CALL SUMPROD(2, 3 : s, p)", "CALL SUMDIFF(5, 3 : a, d)"});
  for (bool inProcess : {false, true}) {
    SCOPED_TRACE(inProcess);
    ExternalRoutinesInProcess = inProcess;
    ASSERT_EQ(Solve(text), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_EQ(Value("y"), 5);
    EXPECT_EQ(Value("p"), 6);
    EXPECT_EQ(Value("d"), 2);
    EXPECT_EQ(Solve("y = EXTSQ('fail', 3)\r\n"), msg::TextInMessageText);
    EXPECT_EQ(OpenProblemRecords.LastReported.Text, "EXTSQ refuses this input.");
    EXPECT_EQ(Solve("CALL SUMPROD('throw', 2, 3 : s, t)\r\n"), msg::TextInMessageText);
    EXPECT_EQ(OpenProblemRecords.LastReported.Text, UnresolvableText("SUMPROD"));
    EXPECT_EQ(Solve("CALL SUMDIFF('code7', 5, 3 : s, d)\r\n"), msg::ErrorExternalRoutine);
    EXPECT_EQ(OpenProblemRecords.LastReported.Text, "Error 7 in external routine SUMDIFF.");
  }
  ExternalRoutinesInProcess = false;
}

TEST_F(ExternalRoutines, AHostProgramThatCannotStartIsReportedByName) {
  Load("EXTSQ.dlf");
  const fs::path missing = fs::temp_directory_path() / ("qor_no_host_" + std::to_string(::getpid())) / "qor-routine-host";
  RoutineHostProgram = missing.string();
  EXPECT_EQ(Solve("y = EXTSQ(3)\r\n"), msg::TextInMessageText);
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("The external routine EXTSQ cannot run"), std::string::npos) << OpenProblemRecords.LastReported.Text;
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find(missing.string()), std::string::npos) << OpenProblemRecords.LastReported.Text;
  RoutineHostProgram.clear();
  ReleaseExternalRoutines();
  Load("EXTSQ.dlf");
  ASSERT_EQ(Solve("y = EXTSQ(3)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 9);
}

TEST_F(ExternalRoutines, UnknownIdentifierGives382) {
  Load("EXTSQ.dlf");
  ASSERT_EQ(Solve("y = EXTSQ(3)\r\n"), 0);
  TEquationRecord* e = MainModule->FirstEquation.get();
  ASSERT_NE(e, nullptr);
  ReleaseExternalRoutines();
  ErrorNumber = 0;
  EvaluateEquation(e, 0, MainModule);
  EXPECT_EQ(ErrorNumber, msg::ExternalProcedureNotFound);
  ErrorNumber = 0;
}

TEST_F(ExternalRoutines, ArrayConventionRefusesMoreThan200Values) {
  Load("SUMDIFF.fdl");
  CreateMainProgramRecord();
  auto e = std::make_unique<TEquationRecord>();
  AddConstant(e.get(), 0);  // text argument
  for (int i = 0; i < 201; ++i) AddConstant(e.get(), i);
  for (Extended word : {202.0L, 2.0L, 1.0L, 1.0L}) AddConstant(e.get(), word);
  EmitCode(e.get(), TokenExternalProcedure);
  ErrorNumber = 0;
  EvaluateEquation(e.get(), 0, MainModule);
  EXPECT_EQ(ErrorNumber, msg::ProcedurePassesMostInputs);
  EXPECT_EQ(LibraryCalls(ExternalProcedures.front().get()), 0);
  ErrorNumber = 0;
}

// The user's configuration folder set to one of the test's own while it lives.
class TConfigFolder {
 public:
  explicit TConfigFolder(const fs::path& base) : folder_(base / "qorvant") {
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) saved_ = config;
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
  }
  ~TConfigFolder() {
    if (saved_) ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  fs::path File(const std::string& name) const { return folder_ / name; }

 private:
  fs::path folder_;
  std::optional<std::string> saved_;
};

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ExternalRoutines, UserLibraryScanFollowsLibraryManagerList) {
  const fs::path program = fs::temp_directory_path() / ("qor_program_" + std::to_string(::getpid()));
  const fs::path userlib = program / "USERLIB";
  fs::create_directories(userlib / "more");
  fs::create_directories(userlib / "skip.d");
  const fs::path libs(QOR_EXTERNAL_TEST_DIR);
  fs::copy_file(libs / "EXTSQ.dlf", userlib / "EXTSQ.dlf", fs::copy_options::overwrite_existing);
  fs::copy_file(libs / "SUMPROD.dlp", userlib / "more" / "SUMPROD.dlp", fs::copy_options::overwrite_existing);
  fs::copy_file(libs / "SUMDIFF.fdl", userlib / "SUMDIFF.fdl", fs::copy_options::overwrite_existing);
  fs::copy_file(libs / "MULTI.dll", userlib / "skip.d" / "MULTI.dll", fs::copy_options::overwrite_existing);
  const std::string sumdiff = (userlib / "SUMDIFF.fdl").string();
  {
    std::ofstream manager(userlib / "LibraryManager.txt", std::ios::binary);
    manager << sumdiff << " N\r\n" << (userlib / "GONE.dlf").string() << " Y\r\n";
  }
  const TConfigFolder config(program / "config");
  const std::string shipped = ReadWhole(userlib / "LibraryManager.txt");
  const std::string saved = ProgramFolder;
  ProgramFolder = program.string();
  ReadExternals();
  ProgramFolder = saved;
  EXPECT_EQ(FindExternalFunction("EXTSQ"), 1);
  EXPECT_GT(FindExternalProcedure("SUMPROD"), 0);  // a direct subfolder is scanned
  EXPECT_EQ(FindExternalProcedure("SUMDIFF"), 0);  // marked N
  EXPECT_EQ(FindExternalFunction("EXTCUBE"), 0);   // a folder whose name holds a dot is not scanned
  // the list read from USERLIB is written back as the user's own; the shipped one stays as it was
  EXPECT_EQ(ReadWhole(userlib / "LibraryManager.txt"), shipped);
  const std::string list = ReadWhole(config.File("LibraryManager.txt"));
  EXPECT_NE(list.find(sumdiff + " N\r\n"), std::string::npos);  // kept
  EXPECT_EQ(list.find("GONE"), std::string::npos);                // a deleted file loses its line
  EXPECT_NE(list.find(UpperText((userlib / "EXTSQ.dlf").string()) + " Y\r\n"), std::string::npos);
  fs::remove_all(program);
}

// A choice of LibraryManager.txt holds however the program folder is named (relative or absolute) and
// however the list spells the file; a choice for a file that was not scanned this time (it lies in a
// user-library folder not given now) stays in the list while the file is there.
TEST_F(ExternalRoutines, LibraryManagerChoicesHoldWhateverTheFolderSpelling) {
  const fs::path program = fs::temp_directory_path() / ("qor_program_spelling_" + std::to_string(::getpid()));
  const fs::path userlib = program / "USERLIB";
  const fs::path other = program / "other";
  fs::create_directories(userlib);
  fs::create_directories(other);
  const fs::path libs(QOR_EXTERNAL_TEST_DIR);
  fs::copy_file(libs / "EXTSQ.dlf", userlib / "EXTSQ.dlf", fs::copy_options::overwrite_existing);
  fs::copy_file(libs / "SUMDIFF.fdl", userlib / "SUMDIFF.fdl", fs::copy_options::overwrite_existing);
  fs::copy_file(libs / "SUMPROD.dlp", other / "SUMPROD.dlp", fs::copy_options::overwrite_existing);
  const std::string relative = fs::relative(program, fs::current_path()).string();
  struct Case {
    std::string programFolder;  // as the program is told it
    std::string listed;         // SUMDIFF as the list names it
  };
  for (const Case& c : {Case{relative, (userlib / "SUMDIFF.fdl").string()},
                        Case{program.string(), relative + "/./USERLIB/SUMDIFF.fdl"},
                        Case{program.string() + "/", "data/USERLIB/sumdiff.FDL"}}) {
    SCOPED_TRACE(c.programFolder + " | " + c.listed);
    ReleaseExternalRoutines();
    const TConfigFolder config(program / "config");
    fs::remove(config.File("LibraryManager.txt"));
    const std::string unscanned = (other / "SUMPROD.dlp").string() + " N";
    {
      std::ofstream manager(userlib / "LibraryManager.txt", std::ios::binary);
      manager << c.listed << " N\r\n" << unscanned << "\r\n";
    }
    const std::string saved = ProgramFolder;
    ProgramFolder = c.programFolder;
    ReadExternals();
    ReadExternals();  // a second start reads the list the first one wrote
    ProgramFolder = saved;
    EXPECT_GT(FindExternalFunction("EXTSQ"), 0);
    EXPECT_EQ(FindExternalProcedure("SUMDIFF"), 0);
    const std::string list = ReadWhole(config.File("LibraryManager.txt"));
    EXPECT_NE(list.find(c.listed + " N\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find(unscanned + "\r\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("SUMDIFF.FDL Y"), std::string::npos) << list;  // no second line that loads it
    std::size_t extsq = 0;
    for (std::size_t at = list.find("EXTSQ.DLF Y"); at != std::string::npos; at = list.find("EXTSQ.DLF Y", at + 1)) ++extsq;
    EXPECT_EQ(extsq, 1u) << list;
  }
  fs::remove_all(program);
}

// A library that crashes while it is loaded is reported by name (368) and the program goes on: loaded by
// name, and in the start-up scan, where the next file still loads.
TEST_F(ExternalRoutines, ALibraryThatCrashesWhileLoadingIsReported) {
  // Message 368 reads as a sentence: the code (the signal of a crash) or the reason in brackets where
  // the text of the reason stood alone ("Unexpected error the library ended the process that loaded it
  // occurred while reading ...").
  const fs::path notes = fs::temp_directory_path() / ("qor_notes_" + std::to_string(::getpid()));
  fs::create_directories(notes);
  std::ofstream(notes / "NOTES.dlf") << "these are notes, not a library";
  struct Case {
    std::string file;
    bool inProcess;
    std::string start;  // the message up to the reason's own words
    std::string end;
  };
  const std::string crash = std::string(QOR_EXTERNAL_TEST_DIR) + "/CRASHLOAD.dlf";
#if defined(__SANITIZE_ADDRESS__)
  // the address sanitizer in the routine host catches the crash and ends the process itself
  const std::string crashText = "Unexpected error (the library ended the process that loaded it) occurred while reading CRASHLOAD.dlf.";
#else
  const std::string crashText = "Unexpected error 11 (the library crashed while it was loaded: Segmentation fault) occurred while reading CRASHLOAD.dlf.";
#endif
  const Case cases[] = {
      {crash, false, crashText, ""},
      {(notes / "NOTES.dlf").string(), false, "Unexpected error (", ") occurred while reading NOTES.dlf."},
      {(notes / "NOTES.dlf").string(), true, "Unexpected error (", ") occurred while reading NOTES.dlf."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (c.inProcess ? " in the program" : " in a process of its own"));
    ExternalRoutinesInProcess = c.inProcess;
    ErrorNumber = 0;
    LoadLibraryFile(c.file);
    ExternalRoutinesInProcess = false;
    EXPECT_EQ(ErrorNumber, msg::UnexpectedErrorOccurredWhile);
    std::string text;
    GetMessageText(0, ErrorNumber, text);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    EXPECT_EQ(text.size() >= c.end.size() ? text.substr(text.size() - c.end.size()) : text, c.end) << text;
    EXPECT_EQ(text.find("error the"), std::string::npos) << text;
    ErrorNumber = 0;
  }
  EXPECT_EQ(FindExternalFunction("CRASHLOAD"), 0);
  EXPECT_EQ(FindExternalFunction("NOTES"), 0);
  fs::remove_all(notes);

  const fs::path program = fs::temp_directory_path() / ("qor_program_crash_" + std::to_string(::getpid()));
  const fs::path userlib = program / "USERLIB";
  fs::create_directories(userlib);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "CRASHLOAD.dlf", userlib / "CRASHLOAD.dlf", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "EXTSQ.dlf", userlib / "EXTSQ.dlf", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "MULTI.dll", userlib / "MULTI.dll", fs::copy_options::overwrite_existing);
  const std::string saved = ProgramFolder;
  ProgramFolder = program.string();
  headless_->boxes.clear();
  ReadExternals();
  ProgramFolder = saved;
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("occurred while reading CRASHLOAD.dlf."), std::string::npos) << headless_->boxes[0].text;
  // The libraries after it load, the routines of a multi-routine library from its name lists.
  EXPECT_GT(FindExternalFunction("EXTSQ"), 0);
  EXPECT_GT(FindExternalFunction("EXTCUBE"), 0);
  ASSERT_EQ(Solve("y = EXTCUBE(2)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 8);
  fs::remove_all(program);
}

TEST_F(ExternalRoutines, UserLibraryFileThatIsNoLibraryIsReported) {
  const fs::path program = fs::temp_directory_path() / ("qor_program_nolib_" + std::to_string(::getpid()));
  const fs::path userlib = program / "USERLIB";
  fs::create_directories(userlib);
  std::ofstream(userlib / "NOTES.dll") << "these are notes, not a library";
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "EXTSQ.dlf", userlib / "EXTSQ.dlf", fs::copy_options::overwrite_existing);
  const std::string saved = ProgramFolder;
  ProgramFolder = program.string();
  headless_->boxes.clear();
  ReadExternals();
  ProgramFolder = saved;
  // A notice names the file; the scan goes on with the next one.
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("occurred while reading NOTES.dll."), std::string::npos) << headless_->boxes[0].text;
  EXPECT_EQ(FindExternalFunction("EXTSQ"), 1);
  EXPECT_EQ(ErrorNumber, 0);
  // Loaded by name, it is an error.
  ErrorNumber = 0;
  LoadLibraryFile((userlib / "NOTES.dll").string());
  EXPECT_EQ(ErrorNumber, msg::UnexpectedErrorOccurredWhile);
  ErrorNumber = 0;
  fs::remove_all(program);
}

TEST_F(ExternalRoutines, IncludeLoadsARoutineOnlyFromTheUserLibrary) {
  const fs::path program = fs::temp_directory_path() / ("qor_include_" + std::to_string(::getpid()));
  const fs::path userlib = program / "USERLIB";
  const fs::path elsewhere = program / "downloads";
  fs::create_directories(userlib / "more");
  fs::create_directories(elsewhere);
  const fs::path libs(QOR_EXTERNAL_TEST_DIR);
  fs::copy_file(libs / "EXTSQ.dlf", elsewhere / "EXTSQ.dlf", fs::copy_options::overwrite_existing);
  fs::copy_file(libs / "SUMPROD.dlp", userlib / "more" / "SUMPROD.dlp", fs::copy_options::overwrite_existing);
  std::ofstream(userlib / "BROKEN.dlf") << "not a library";
  const std::string saved = ProgramFolder;
  ProgramFolder = program.string();

  // A library the problem names outside USERLIB is not run: the compile stops naming it.
  EXPECT_EQ(Solve("$INCLUDE '" + (elsewhere / "EXTSQ.dlf").string() + "'\r\ny = extsq(3)"), msg::NotLoadedProblemLoads);
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("EXTSQ.dlf was not loaded"), std::string::npos) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(FindExternalFunction("EXTSQ"), 0);
  // One in USERLIB (or a folder directly inside it) is loaded and called.
  ASSERT_EQ(Solve("$INCLUDE '" + (userlib / "more" / "SUMPROD.dlp").string() + "'\r\nCALL SUMPROD(2, 3 : s, p)"), 0)
      << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("s"), 5);
  EXPECT_EQ(Value("p"), 6);
  // A routine already loaded (Load Library) is used as it is, wherever the include names it.
  Load("EXTSQ.dlf");
  ASSERT_EQ(Solve("$INCLUDE '" + (elsewhere / "EXTSQ.dlf").string() + "'\r\ny = extsq(3)"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_EQ(Value("y"), 9);
  EXPECT_EQ(ExternalFunctions.size(), 1U);
  // A file in USERLIB that is no library: the loader's message.
  EXPECT_EQ(Solve("$INCLUDE '" + (userlib / "BROKEN.dlf").string() + "'\r\ny = 1"), msg::UnexpectedErrorOccurredWhile);
  ProgramFolder = saved;
  fs::remove_all(program);
}

TEST_F(ExternalRoutines, JanafIsABuiltInProcedure) {
  ReadExternals();  // the program's data folder holds JANAF.DLP
  const std::int32_t id = FindExternalProcedure("JANAF");
  ASSERT_GT(id, 0);
  EXPECT_TRUE(ExternalProcedureBySequence(id)->BuiltIn);
  ASSERT_EQ(Solve("CALL JANAF('N2', 500 : cp, h, s)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  double cp = 0, h = 0, s = 0;
  std::string message;
  JanafLookup(QOR_SOURCE_DATA_DIR, "N2", 500, cp, h, s, message);
  ASSERT_EQ(message, "");
  EXPECT_NEAR(static_cast<double>(Value("cp")), cp, 1e-9 * std::fabs(cp));
  EXPECT_NEAR(static_cast<double>(Value("h")), h, 1e-9 * std::fabs(h));
  EXPECT_NEAR(static_cast<double>(Value("s")), s, 1e-9 * std::fabs(s));
  EXPECT_EQ(Solve("CALL JANAF('Unobtainium', 500 : cp, h, s)\r\n"), msg::TextInMessageText);
}

// The outside fluid-property library procedure called from equations, through a stand-in library that
// records its calls and answers output i with 1000 + i.
class FluidLibraryProcedure : public ExternalRoutines {
 protected:
  void SetUp() override {
    ExternalRoutines::SetUp();
    library_ = fs::temp_directory_path() / ("qor_fluid_procedure_" + std::to_string(::getpid()));
    fs::remove_all(library_);
    fs::create_directories(library_ / "FLUIDS");
    fs::copy_file(QOR_RECORDING_FLUID_LIBRARY, library_ / "REFP32.DLL");
    for (const char* fluid : {"R32", "R125"}) std::ofstream(library_ / "FLUIDS" / (std::string(fluid) + ".FLD")) << "fluid\n";
    std::ofstream(library_ / "FLUIDS" / "HMX.BNC") << "mixing rules\n";
    log_ = (library_ / "calls.log").string();
    ::setenv("QOR_FLUID_LIBRARY_LOG", log_.c_str(), 1);
    savedFolders_ = FluidLibraryFolders;
    FluidLibraryFolders = {library_.string()};
    ReadExternals();
  }
  void TearDown() override {
    FluidLibraryFolders = savedFolders_;
    ::unsetenv("QOR_FLUID_LIBRARY_LOG");
    fs::remove_all(library_);
    ExternalRoutines::TearDown();
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    fs::remove(log_);
    return lines;
  }
  fs::path library_;
  std::string log_;
  std::vector<std::string> savedFolders_;
};

TEST_F(FluidLibraryProcedure, AnEquationCallsTheLibraryAndGetsItsOutputs) {
  const std::int32_t id = FindExternalProcedure("VEZUREZ6");
  ASSERT_GT(id, 0);
  EXPECT_TRUE(ExternalProcedureBySequence(id)->BuiltIn);
  ASSERT_EQ(Solve("CALL VEZUREZ6('R32+R125', 12, 300, 1000, 0.5: a, b)\r\nc = a + b\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("a")), 1000, 1e-6);  // T from output 0
  EXPECT_NEAR(static_cast<double>(Value("b")), 1001, 1e-6);  // P from output 1
  EXPECT_NEAR(static_cast<double>(Value("c")), 2001, 1e-6);
  const std::vector<std::string> log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "load");
  EXPECT_NE(log[2].find("flag=0 nIn=5 in=1.01,300,1000,0.5,0.5"), std::string::npos) << log[2];
  EXPECT_EQ(log.back(), "unload");

  // Letter case is ignored, and code 21 with (P, T) is code 12 with (T, P); h is output 4.
  ASSERT_EQ(Solve("call vezurez6('R32', 21, 1000, 300: T, P, rho, v, h)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("h")), 1005, 1e-6);
}

TEST_F(FluidLibraryProcedure, ItsFailuresBecomeErrorsAndTheNextSolveWorks) {
  struct Case {
    const char* equations;
    std::int32_t error;
    const char* text;
  };
  const std::string outside = (fs::temp_directory_path() / "qor_not_chosen").string() + "/R32";
  const std::string notChosen = "CALL VEZUREZ6('" + outside + "', 12, 300, 1000: a, b)\r\n";
  const Case cases[] = {
      {"CALL VEZUREZ6('R32', 55, 300, 1000: a, b)\r\n", msg::TextInMessageText,
       "VEZUREZ6 does not recognize a calculation code of 55."},
      {"CALL VEZUREZ6('R32+R125', 12, 300, 1000, 1.5: a, b)\r\n", msg::TextInMessageText,
       "Mole fractions must be greater than 0 and sum to unity."},
      {"CALL VEZUREZ6('XENON', 12, 300, 1000: a, b)\r\n", msg::TextInMessageText,
       "XENON is not a recognized fluid name."},
      // A folder that the user has not chosen is never loaded, whatever the equations say.
      {notChosen.c_str(), msg::TextInMessageText, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Solve(c.equations), c.error) << c.equations;
    if (c.text != nullptr) {
      EXPECT_NE(OpenProblemRecords.LastReported.Text.find(c.text), std::string::npos) << OpenProblemRecords.LastReported.Text;
    }
    ErrorNumber = 0;
  }
  EXPECT_NE(OpenProblemRecords.LastReported.Text.find("is not one of the folders chosen"), std::string::npos) << OpenProblemRecords.LastReported.Text;
  ASSERT_EQ(Solve("CALL VEZUREZ6('R32', 12, 300, 1000: a, b)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
  EXPECT_NEAR(static_cast<double>(Value("a")), 1000, 1e-6);
}

// The outside library runs in a process of its own: a crash or a hang inside it is reported with its
// message (the box and the cancel of the array convention; the error itself where no person is in front
// of the program), the program goes on, and the next solve loads the library again.
TEST_F(FluidLibraryProcedure, ACrashOrHangOfTheLibraryIsReportedAndTheNextSolveWorks) {
  // StopCriteria.MaxElapsedTime (seconds) is how long a library that never returns is waited for
  struct Case {
    const char* fail;
    bool silent;
    const char* said;
  };
  // the failing call's inputs differ from the working call's, whose answer the procedure keeps
  for (const Case& c : {Case{"crash", false, "crashed"}, Case{"hang", false, "did not answer within"},
                        Case{"crash", true, "crashed"}, Case{"hang", true, "did not answer within"}}) {
    SCOPED_TRACE(std::string(c.fail) + (c.silent ? " without a person" : ""));
    // a crash ends the library's process at once, but under the sanitizers its report takes a while on a
    // loaded machine: only the hang is waited for briefly
    StopCriteria.MaxElapsedTime = std::string(c.fail) == "crash" ? 30 : 1;
    ::setenv("QOR_FLUID_LIBRARY_FAIL", c.fail, 1);
    test_support::SetProgramSilent(c.silent);
    headless_->boxes.clear();
    const std::int32_t error = Solve("CALL VEZUREZ6('R32', 12, 310, 1000: a, b)\r\n");
    test_support::SetProgramSilent(false);
    ::unsetenv("QOR_FLUID_LIBRARY_FAIL");
    std::string text;
    if (c.silent) {
      EXPECT_EQ(error, msg::TextInMessageText);
      EXPECT_TRUE(headless_->boxes.empty());
      text = OpenProblemRecords.LastReported.Text;
    } else {
      EXPECT_EQ(error, msg::CalculationsCancelledUser);
      ASSERT_FALSE(headless_->boxes.empty());
      text = headless_->boxes.front().text;
    }
    EXPECT_NE(text.find("An unresolvable error was encountered while trying to access VEZUREZ6."), std::string::npos) << text;
    EXPECT_NE(text.find("REFP32.DLL " + std::string(c.said)), std::string::npos) << text;
    ErrorNumber = 0;
    TakeLog();
    ASSERT_EQ(Solve("CALL VEZUREZ6('R32', 12, 300, 1000: a, b)\r\n"), 0) << OpenProblemRecords.LastReported.Text;
    EXPECT_NEAR(static_cast<double>(Value("a")), 1000, 1e-6);
    const std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "load");
    EXPECT_EQ(log.back(), "unload");
  }
}

// The same through qor-solve: the library's crash or hang ends neither the program nor its run without
// a message; the run ends with its error (status 1) naming the library, and a working request solves.
TEST_F(FluidLibraryProcedure, QorSolveReportsACrashOrHangOfTheLibrary) {
  const fs::path problem = library_ / "problem.txt";
  std::ofstream(problem, std::ios::binary) << "CALL VEZUREZ6('R32', 12, 300, 1000: a, b)\r\n";
  // a crash ends the library's process at once, but under the sanitizers its report takes a while on a
  // loaded machine: only the hang is given the short limit
  auto run = [&](const std::string& fail) {
    const std::string limit = fail == "crash" ? "30" : "1";
    const std::string command = "QOR_FLUID_LIBRARY_FAIL=" + fail + " timeout 60 '" + std::string(QOR_TOOLS_DIR) +
                                "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR + "' --time-limit=" + limit + " --fluid-library '" +
                                library_.string() + "' '" + problem.string() + "' 2>&1";
    std::pair<int, std::string> result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) result.second.append(buffer.data(), n);
    const int raw = pclose(pipe);
    result.first = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
  };
  for (const auto& [fail, said] : {std::pair<std::string, std::string>{"crash", "REFP32.DLL crashed"},
                                   std::pair<std::string, std::string>{"hang", "REFP32.DLL did not answer within 1 seconds"}}) {
    SCOPED_TRACE(fail);
    const auto [status, out] = run(fail);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("An unresolvable error was encountered while trying to access VEZUREZ6."), std::string::npos) << out;
    EXPECT_NE(out.find(said), std::string::npos) << out;
  }
  const auto [status, out] = run("none");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("a = 1000"), std::string::npos) << out;
}

}  // namespace
}  // namespace qor
