// Libraries in the program window: the start-up scan of USERLIB (with the built-in JANAF procedure) and
// File > Load Library with its reload question, each followed by a solve in the window.
#include "shell/library_commands.h"

#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "commands/command_registry.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "properties/janaf.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

double MainValue(const std::string& name) {
  const std::int32_t k = LookupVariable(*MainModule, name);
  EXPECT_GT(k, 0) << name;
  return k > 0 ? static_cast<double>(MainModule->Variable(k)->Value) : std::nan("");
}

void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(LibraryCommands, UserLibrariesLoadAtStartAndFromTheFileMenu) {
  EnsureApplication();
  platform::HeadlessState* headless = StartEngineWithData();
  ResetProblem();
  const fs::path program = fs::temp_directory_path() / ("qor_library_window_" + std::to_string(::getpid()));
  fs::remove_all(program);
  fs::create_directories(program / "USERLIB");
  fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "JANAF.DLP", program / "JANAF.DLP");
  WriteFile(program / "USERLIB" / "Twice.lib", "FUNCTION TWICE(x)\r\n  TWICE := 2*x\r\nEND\r\n");
  const fs::path thirds = program / "Thirds.lib";
  WriteFile(thirds, "FUNCTION THIRD(x)\r\n  THIRD := x/3\r\nEND\r\n");

  const std::string savedFolder = ProgramFolder;
  ProgramFolder = program.string();
  FolderList = {"", "", ""};
  headless->boxes.clear();
  headless->advancePerRead = 60000;  // the progress window's wait after a solve ends at once
  const std::unique_ptr<TQOR_D> window = StartMainWindow(ParseCommandLine({}), program.string());
  QApplication::processEvents();
  EXPECT_TRUE(headless->boxes.empty()) << headless->boxes.front().text;

  // The scan ran in the program: JANAF and the routine of USERLIB solve in the window.
  TOwnerDrawMemo* memo = window->Equations()->Memo();
  memo->SetText("CALL JANAF('N2', 500 : cp, h, s)\r\nw = TWICE(21)\r\n");
  ASSERT_TRUE(window->Registry().Trigger("Calculate.Solve"));
  ASSERT_TRUE(headless->boxes.empty()) << headless->boxes.front().text;
  double cp = 0, h = 0, s = 0;
  std::string message;
  JanafLookup(QOR_SOURCE_DATA_DIR, "N2", 500, cp, h, s, message);
  ASSERT_EQ(message, "");
  EXPECT_NEAR(MainValue("cp"), cp, 1e-9 * std::fabs(cp));
  EXPECT_NEAR(MainValue("s"), s, 1e-9 * std::fabs(s));
  EXPECT_NEAR(MainValue("w"), 42, 1e-9);

  // File > Load Library: the chosen file loads, and the Equations text stays as the user left it.
  const std::string userText = "t = THIRD(9)\r\n";
  memo->SetText(userText);
  std::vector<TStep> steps;
  for (int i = 0; i < 2; ++i)
    steps.push_back([&thirds](QDialog& d) {
      auto* dialog = dynamic_cast<QFileDialog*>(&d);
      EXPECT_NE(dialog, nullptr);
      if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
      dialog->selectFile(QString::fromStdString(thirds.string()));
      return static_cast<int>(QDialog::Accepted);
    });
  RunScriptedDialogs(steps);
  ASSERT_TRUE(window->Registry().Trigger("File.LoadLibrary"));
  EXPECT_TRUE(headless->boxes.empty()) << headless->boxes.front().text;
  EXPECT_EQ(memo->Text(), userText);
  ASSERT_TRUE(window->Registry().Trigger("Calculate.Solve"));
  EXPECT_NEAR(MainValue("t"), 3, 1e-9);

  // Chosen again, it asks before loading it a second time.
  headless->scriptedAnswers = {platform::ResultCancel};
  ASSERT_TRUE(window->Registry().Trigger("File.LoadLibrary"));
  ASSERT_EQ(headless->boxes.size(), 1u);
  EXPECT_EQ(headless->boxes[0].text, "Library file Thirds.lib has been previously loaded.  Reload?");
  EXPECT_TRUE(steps.empty());
  SetModalRunner({});
  headless->scriptedAnswers.clear();
  EXPECT_EQ(memo->Text(), userText);

  headless->advancePerRead = 0;
  ProgramFolder = savedFolder;
  fs::remove_all(program);
}

}  // namespace
}  // namespace qor::shell
