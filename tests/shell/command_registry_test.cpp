// The main window's menus and tool bar as the command registry builds them, and commands run from
// macro lines through the same registry.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "commands/command_registry.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "debug/unit_check_commands.h"
#include "results/solution_form.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"
#include "shell_test_support.h"
#include "../program_mode_for_tests.h"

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
      EXPECT_TRUE(static_cast<bool>(record->Trigger)) << id << " has no action";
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
    for (const commands::TCommandRecord& record : registry.Records()) {
      if (QString::fromStdString(record.ButtonName) != action->objectName()) continue;
      found = true;
      EXPECT_TRUE(static_cast<bool>(record.Trigger)) << record.Id << " has no action";
    }
    EXPECT_TRUE(found) << action->objectName().toStdString();
  }
  EXPECT_EQ(buttons, static_cast<int>(registry.ToolButtons().size()));
}

// The commands of the window folders keep their menu place, key, tool button and request kind whichever
// folder registered the record first.
TEST_F(CommandRegistryTest, CommandsOfTheWindowFoldersKeepTheShellsMenuPlaceKeyAndButton) {
  struct TPlace {
    const char* Id;
    const char* Menu;
    const char* Text;
    const char* Shortcut;
    const char* Button;
  };
  const TPlace places[] = {
      {"Calculate.CheckUnits", "&Calculate", "Check &Units", "F8", ""},
      {"Options.VariableInfo", "&Options", "&Variable Info", "F9", "VariableInfo1"},
      {"Options.DefaultInfo", "&Options", "&Default Info", "", ""},
      {"Tables.NewParametric", "&Tables", "&New Parametric Table", "", "NewTableButton1"},
      {"Windows.FormattedEquations", "&Windows", "&Formatted Equations", "Ctrl+F", "FmtEqnsWindowButton1"},
  };
  const commands::TCommandRegistry& registry = window_->Registry();
  for (const TPlace& place : places) {
    const commands::TCommandRecord* record = registry.Find(place.Id);
    ASSERT_NE(record, nullptr) << place.Id;
    EXPECT_EQ(record->Menu, place.Menu) << place.Id;
    EXPECT_EQ(record->Text, place.Text) << place.Id;
    EXPECT_EQ(record->Shortcut, place.Shortcut) << place.Id;
    EXPECT_EQ(record->ButtonName, place.Button) << place.Id;
    EXPECT_TRUE(static_cast<bool>(record->Trigger)) << place.Id;
  }
  const commands::TCommandRecord* checkUnits = registry.FindKind(commands::TCommandKind::CheckUnits);
  ASSERT_NE(checkUnits, nullptr);
  EXPECT_EQ(checkUnits->Id, "Calculate.CheckUnits");
  EXPECT_TRUE(static_cast<bool>(checkUnits->Run));
  // the menu's Formatted Equations is the frame's Ctrl+F, not a second item of the Windows menu
  int formattedItems = 0;
  for (const commands::TCommandRecord* item : registry.MenuItems("&Windows"))
    formattedItems += item->Id == "Windows.FormattedEquations" ? 1 : 0;
  EXPECT_EQ(formattedItems, 1);
}

// A request runs Check Units as the menu item does (refused while a calculation runs); a silent one
// leaves the silent mode as it found it.
TEST_F(CommandRegistryTest, CheckUnitsRunsFromARequestAndRestoresTheSilentMode) {
  window_->Equations()->Memo()->SetText("t = 3 {[s]}\r\nz = t {[m]}\r\n");
  commands::TCommandRequest request;
  request.Kind = commands::TCommandKind::CheckUnits;
  request.Silent = true;
  test_support::SetProgramSilent(false);
  ASSERT_TRUE(window_->Registry().Run(request).Ok);
  EXPECT_FALSE(commands::ProgramMode().Silent);
  EXPECT_FALSE(window_->Calculating);
  ASSERT_FALSE(debug::LastUnitProblems().empty());
  EXPECT_NE(debug::LastUnitProblems().front().find("line 2: "), std::string::npos) << debug::LastUnitProblems().front();
  // while a calculation runs the request is refused and the last list stays
  const std::vector<std::string> last = debug::LastUnitProblems();
  window_->Equations()->Memo()->SetText("t = 3 {[s]}\r\nz = t {[s]}\r\n");
  window_->Calculating = true;
  EXPECT_FALSE(window_->Registry().Run(request).Ok);
  window_->Calculating = false;
  EXPECT_EQ(debug::LastUnitProblems(), last);
  EXPECT_FALSE(commands::ProgramMode().Silent);
}

TEST_F(CommandRegistryTest, MacroLinesRunTheCommandsOfTheMenusAndSolveRecordsItsLine) {
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  window_->Equations()->Memo()->SetText("x = 2\r\ny = x^2 + 1\r\n");
  std::string problem;
  ASSERT_TRUE(window_->Registry().RunMacroLine("SOLVE", &problem).Ok) << problem;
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

  // a MINIMIZE line searches over the variables it names, within their own bounds, without the dialog
  SetModalRunner([](QDialog& dialog) -> int {
    ADD_FAILURE() << "no dialog expected: " << dialog.objectName().toStdString();
    return static_cast<int>(QDialog::Rejected);
  });
  recorder.Lines.clear();
  window_->Equations()->Memo()->SetText("y = (x - 2)^2 + 1\r\n");
  ASSERT_TRUE(window_->Registry().RunMacroLine("VARINFO x GUESS=0 LOWER=-10 UPPER=10", &problem).Ok) << problem;
  ASSERT_TRUE(window_->Registry().RunMacroLine("MINIMIZE y x", &problem).Ok) << problem;
  EXPECT_LE(ErrorNumber, 0);
  ASSERT_TRUE(SolutionCurrent);
  const QString found = window_->Solution()->Listing();
  EXPECT_TRUE(found.contains(QStringLiteral("y = 1"))) << found.toStdString();
  EXPECT_TRUE(found.contains(QStringLiteral("x = 2"))) << found.toStdString();
  // MAXIMIZE of a bowl ends at a bound
  ASSERT_TRUE(window_->Registry().RunMacroLine("MAXIMIZE y x", &problem).Ok) << problem;
  EXPECT_TRUE(window_->Solution()->Listing().contains(QStringLiteral("y = 145"))) << window_->Solution()->Listing().toStdString();
  SetModalRunner({});
  // a line of no command, and a line of a command that is not one of the window's, are refused with the
  // reason
  EXPECT_FALSE(window_->Registry().RunMacroLine("FROBNICATE X", &problem).Ok);
  EXPECT_EQ(problem, "Not a command: FROBNICATE X");
  EXPECT_FALSE(window_->Registry().RunMacroLine("NEWPLOT X", &problem).Ok);
  EXPECT_EQ(problem, "No command runs NEWPLOT here");
}

TEST_F(CommandRegistryTest, CopyWritesTheSolutionWindowsLineOnlyWhenItCopiesTheSolution) {
  window_->show();
  window_->Equations()->BringToFront();
  window_->Equations()->Memo()->SetText("x = 2\r\n");
  ASSERT_TRUE(window_->Registry().RunMacroLine("SOLVE").Ok);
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
