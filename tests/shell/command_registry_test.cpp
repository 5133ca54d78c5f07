// The main window's menus and tool bar as the command registry builds them, and commands run from
// macro lines through the same registry.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "commands/command_registry.h"
#include "core/globals.h"
#include "core/macro_recording.h"
#include "results/solution_form.h"
#include "shell/modal_runner.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

class CommandRegistryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
  }
  void TearDown() override {
    window_.reset();
    SetMacroRecorder(nullptr);
    RecordingMacro = false;
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(CommandRegistryTest, EveryMenuItemAndToolButtonComesFromACommandWithItsMacroWord) {
  const commands::TCommandRegistry& registry = window_->Registry();
  EXPECT_EQ(&commands::Commands(), &registry);
  // the macro words of the commands that a macro line can run
  const std::map<std::string, std::string> macroWords = {
      {"File.New", "NEW"},           {"File.Open", "OPEN"},           {"File.Merge", "MERGE"},
      {"File.Save", "SAVE"},         {"Calculate.Solve", "SOLVE"},    {"Calculate.SolveTable", "SOLVETABLE"},
      {"Calculate.Check", "CHECK"},  {"Calculate.MinMax", "MINIMIZE"}, {"File.SaveAs", ""},
      {"Calculate.CheckUnits", ""},  {"Calculate.Uncertainty", ""},
  };
  std::set<std::string> listed;
  int items = 0;
  for (QAction* top : window_->menuBar()->actions()) {
    ASSERT_NE(top->menu(), nullptr) << top->text().toStdString();
    QList<QAction*> entries = top->menu()->actions();
    for (int k = 0; k < entries.size(); ++k) {
      QAction* item = entries[k];
      if (item->menu() != nullptr) {  // a submenu: its items are commands, checked in turn
        entries.append(item->menu()->actions());
        continue;
      }
      if (item->isSeparator()) continue;
      ++items;
      const std::string id = item->objectName().toStdString();
      const commands::TCommandRecord* record = registry.Find(id);
      ASSERT_NE(record, nullptr) << top->text().toStdString() << " > " << item->text().toStdString();
      EXPECT_EQ(QString::fromStdString(record->Menu), top->text()) << id;
      EXPECT_EQ(QString::fromStdString(record->Text), item->text()) << id;
      EXPECT_EQ(QKeySequence(QString::fromStdString(record->Shortcut)), item->shortcut()) << id;
      listed.insert(id);
      if (const auto word = macroWords.find(id); word != macroWords.end()) {
        EXPECT_EQ(record->MacroText(), word->second) << id;
        EXPECT_TRUE(static_cast<bool>(record->Run)) << id << " runs from a request";
      }
    }
  }
  for (const auto& [id, word] : macroWords) EXPECT_TRUE(listed.contains(id)) << id << " has no menu item";
  // every record with a menu is in the menu bar, every button on the tool bar has its command
  int menuRecords = 0;
  for (const commands::TCommandRecord& record : registry.Records()) {
    if (record.Menu.empty()) continue;
    ++menuRecords;
    EXPECT_TRUE(listed.contains(record.Id)) << record.Id;
  }
  EXPECT_EQ(items, menuRecords);
  int buttons = 0;
  for (QAction* action : window_->Speedbar()->actions()) {
    if (action->isSeparator()) continue;
    ++buttons;
    bool found = false;
    for (const commands::TCommandRecord& record : registry.Records())
      found = found || QString::fromStdString(record.ButtonName) == action->objectName();
    EXPECT_TRUE(found) << action->objectName().toStdString();
  }
  EXPECT_EQ(buttons, static_cast<int>(registry.ToolButtons().size()));
}

TEST_F(CommandRegistryTest, MacroLinesRunTheCommandsOfTheMenusAndSolveRecordsItsLine) {
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  window_->Equations()->Memo()->SetText("x = 2\r\ny = x^2 + 1\r\n");
  std::string problem;
  ASSERT_TRUE(window_->Registry().RunMacroLine("SOLVE", &problem)) << problem;
  ASSERT_TRUE(SolutionCurrent);
  EXPECT_TRUE(window_->Solution()->Listing().contains(QStringLiteral("y = 5")));
  EXPECT_EQ(recorder.Lines, std::vector<std::string>{"Solve"});
  EXPECT_FALSE(window_->Calculating);

  // the Solve menu item runs the same command (F2 is its key)
  QAction* solve = nullptr;
  for (QAction* top : window_->menuBar()->actions())
    for (QAction* item : top->menu()->actions())
      if (item->objectName() == QStringLiteral("Calculate.Solve")) solve = item;
  ASSERT_NE(solve, nullptr);
  EXPECT_EQ(solve->shortcut(), QKeySequence(Qt::Key_F2));
  window_->Equations()->Memo()->SetText("x = 3\r\ny = x^2 + 1\r\n");
  // the menu's Solve asks for a results file while recording; Cancel records nothing more
  int prompts = 0;
  SetModalRunner([&prompts](QDialog&) {
    ++prompts;
    return static_cast<int>(QDialog::Rejected);
  });
  solve->trigger();
  SetModalRunner({});
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(window_->Solution()->Listing().contains(QStringLiteral("y = 10")));
  EXPECT_EQ(recorder.Lines, (std::vector<std::string>{"Solve", "Solve"}));

  // the window commands write their own lines
  recorder.Lines.clear();
  EXPECT_TRUE(window_->Registry().Trigger("Windows.Equations"));
  EXPECT_TRUE(window_->Registry().Trigger("Windows.Solution"));
  EXPECT_EQ(recorder.Lines, (std::vector<std::string>{"Show EquationWindow", "Show Solution"}));

  // a Min/Max over named variables is not built: the note says so and the line is not run
  headless_->boxes.clear();
  EXPECT_FALSE(window_->Registry().RunMacroLine("MINIMIZE y x", &problem));
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_NE(headless_->boxes.back().text.find("not built yet"), std::string::npos);
  // a line of no registered command is refused with the reason
  EXPECT_FALSE(window_->Registry().RunMacroLine("NEWPLOT X", &problem));
  EXPECT_EQ(problem, "Not a command: NEWPLOT X");
}

TEST_F(CommandRegistryTest, CopyWritesTheSolutionWindowsLineOnlyWhenItCopiesTheSolution) {
  window_->show();
  window_->Equations()->BringToFront();
  window_->Equations()->Memo()->SetText("x = 2\r\n");
  ASSERT_TRUE(window_->Registry().RunMacroLine("SOLVE"));
  ASSERT_TRUE(SolutionCurrent);
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  window_->Equations()->BringToFront();
  EXPECT_TRUE(window_->Registry().Trigger("Edit.Copy"));
  EXPECT_TRUE(recorder.Lines.empty());
  window_->Solution()->BringToFront();
  EXPECT_TRUE(window_->Registry().Trigger("Edit.Copy"));
  EXPECT_EQ(recorder.Lines, std::vector<std::string>{"COPY SolutionWindow"});
}

TEST_F(CommandRegistryTest, TheRegistryStopsBeingTheProgramsWhenTheWindowGoes) {
  commands::TCommandRegistry* registry = &window_->Registry();
  EXPECT_EQ(&commands::Commands(), registry);
  window_.reset();
  EXPECT_NE(&commands::Commands(), registry);
  EXPECT_EQ(commands::Commands().Find("Calculate.Solve"), nullptr);
}

}  // namespace
}  // namespace qor::shell
