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
#include "shell/equation_form.h"
#include "shell/main_window.h"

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
      {"[SOLVE", "Error"},  // the last character always goes: SOLV is no command
      {"[UNITS K]", "CalcsDone"},
      {"[NO SUCH COMMAND]", "Error"},
      {"HELLO", std::nullopt},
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
  EXPECT_EQ(Ask("RUN " + Path("missing.qor")), std::nullopt);
  EXPECT_EQ(shown_, "File " + Path("missing.qor") + " was not found.");

  Write("play.qmf", "UNITS K\r\nFROBNICATE\r\n");
  EXPECT_EQ(Ask("PLAY " + Path("play.qmf")), "Error");
  Write("play.qmf", "UNITS C\r\nSOLVE\r\n");
  EXPECT_EQ(Ask("PLAY " + Path("play.qmf")), "CalcsDone");
  EXPECT_EQ(quits_, 0);
  EXPECT_EQ(Ask("QUIT"), std::nullopt);
  EXPECT_EQ(quits_, 1);
}

}  // namespace
}  // namespace qor::macros
