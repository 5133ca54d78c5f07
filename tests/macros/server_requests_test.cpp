// The command server's requests carried out by the commands the program registers (its main window's
// registry), as a running copy carries them out: the answers, RUN's solution text and PLAY's runs.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "../shell/shell_test_support.h"
#include "commands/command_server_lines.h"
#include "commands/program_mode.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/problem_file_commands.h"

namespace qor::macros {
namespace {

class ServerRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    shell::StartEngineWithData();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->Equations()->Show();
    ASSERT_TRUE(folder_.isValid());
    hooks_.Macro.Registry = &window_->Registry();
    shell::TQOR_D* w = window_.get();
    hooks_.Macro.ProblemFileName = [w] { return w->ProblemFile().FileName; };
    hooks_.Quit = [this] { ++quits_; };
    hooks_.ShowError = [this](const std::string& text) { shown_ = text; };
    ErrorNumber = 0;
    ProblemUnchanged = true;  // as the program starts: nothing of the user's to keep
  }
  void TearDown() override {
    window_.reset();
    ErrorNumber = 0;
  }
  std::string Path(const std::string& name) const {
    return QDir(folder_.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(Path(name), std::ios::binary) << text; }
  std::optional<std::string> Ask(const std::string& line) { return commands::CarryOutServerLine(line, hooks_); }

  std::unique_ptr<shell::TQOR_D> window_;
  QTemporaryDir folder_;
  commands::TCommandServerHooks hooks_;
  int quits_ = 0;
  std::string shown_;
};

TEST_F(ServerRequests, AreAnsweredAsTheProgramsCommandsEnded) {
  window_->Equations()->Memo()->SetText("x = 2\r\ny = x + 1\r\n");
  struct Case {
    const char* request;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"SOLVE", "CalcsDone"},
      {"[SOLVE]", "CalcsDone"},
      {"[SOLVE", "Error"},  // no closing "]": not carried out
      {"[UNITS K]", "CalcsDone"},
      {"[NO SUCH COMMAND]", "Error"},
      {"HELLO", "Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.request), c.answer) << c.request;
  EXPECT_FALSE(commands::ProgramMode().Silent);
  EXPECT_FALSE(commands::ProgramMode().Server);

  window_->Equations()->Memo()->SetText("x = 2\r\nx = 3\r\n");
  EXPECT_EQ(Ask("SOLVE"), "Error");
}

TEST_F(ServerRequests, RunOpensSolvesAndWritesTheSolutionTextAndPlayRunsAMacroFile) {
  Write("Case.txt", "a = 4\r\nb = a * 2\r\n");
  EXPECT_EQ(Ask("RUN " + Path("Case.txt")), "CalcsDone");
  std::ifstream in(Path("Case.txt.TXT"));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("b=8"), std::string::npos) << text.str();
  EXPECT_EQ(window_->Equations()->Memo()->Text(), "a = 4\r\nb = a * 2\r\n");
  EXPECT_EQ(Ask("RUN " + Path("missing.qor")), "Error");
  EXPECT_EQ(shown_, "File " + Path("missing.qor") + " was not found.");

  Write("play.qmf", "UNITS K\r\nFROBNICATE\r\n");
  EXPECT_EQ(Ask("PLAY " + Path("play.qmf")), "Error");
  Write("play.qmf", "UNITS C\r\nSOLVE\r\n");
  EXPECT_EQ(Ask("PLAY " + Path("play.qmf")), "CalcsDone");
  EXPECT_EQ(quits_, 0);
  EXPECT_EQ(Ask("QUIT"), std::nullopt);
  EXPECT_EQ(quits_, 1);
}

// A request never throws away what the user typed and did not save: a RUN, or an OPEN or NEW of a
// request, over a changed problem is refused with its message, and the typed text stays. The files that
// requests open stay out of the user's recent files; a file refused on open leaves the list.
TEST_F(ServerRequests, UnsavedEditsAreNeverReplacedAndRecentFilesStayTheUsers) {
  Write("mine.txt", "m = 1\r\n");
  Write("other.txt", "a = 4\r\nb = a * 2\r\n");
  shell::TProblemFileCommands& problem = window_->ProblemFile();
  ASSERT_TRUE(problem.OpenChosenFile(Path("mine.txt")));
  problem.RecentFiles = {QString::fromStdString(Path("mine.txt"))};
  window_->Equations()->Memo()->SetText("m = 1\r\ntyped = 2\r\n");
  ProblemUnchanged = false;
  for (const std::string& request : {"RUN " + Path("other.txt"), "[OPEN " + Path("other.txt") + "]", std::string("[NEW]")}) {
    SCOPED_TRACE(request);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Ask(request), "Error");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("has changes that are not saved"), std::string::npos) << told;
    EXPECT_EQ(window_->Equations()->Memo()->Text(), "m = 1\r\ntyped = 2\r\n");
    EXPECT_FALSE(ProblemUnchanged);
  }
  EXPECT_EQ(problem.FileName, Path("mine.txt"));
  // saved, the problem may be replaced; the file the request ran is not among the recent files
  ProblemUnchanged = true;
  EXPECT_EQ(Ask("RUN " + Path("other.txt")), "CalcsDone");
  EXPECT_EQ(window_->Equations()->Memo()->Text(), "a = 4\r\nb = a * 2\r\n");
  EXPECT_EQ(problem.RecentFiles, QStringList{QString::fromStdString(Path("mine.txt"))});
  // the changes a macro makes before its OPEN are its own: they do not stop it
  Write("reopen.qmf", "UNITS K\r\nOPEN " + Path("mine.txt") + "\r\n");
  EXPECT_EQ(Ask("PLAY " + Path("reopen.qmf")), "CalcsDone");
  EXPECT_EQ(window_->Equations()->Memo()->Text(), "m = 1\r\n");
  EXPECT_EQ(problem.RecentFiles, QStringList{QString::fromStdString(Path("mine.txt"))});

  // opened by the user, a file that is refused leaves the list
  Write("bad.qor", "not a problem file");
  problem.RecentFiles = {QString::fromStdString(Path("bad.qor")), QString::fromStdString(Path("mine.txt"))};
  EXPECT_FALSE(problem.OpenChosenFile(Path("bad.qor")));
  EXPECT_EQ(problem.RecentFiles, QStringList{QString::fromStdString(Path("mine.txt"))});
  EXPECT_TRUE(problem.OpenChosenFile(Path("other.txt")));
  EXPECT_EQ(problem.RecentFiles.back(), QString::fromStdString(Path("other.txt")));
}

}  // namespace
}  // namespace qor::macros
