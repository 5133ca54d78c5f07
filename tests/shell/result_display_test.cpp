// What the program window shows after a calculation, driven through the real window: the Solution
// window's items for the shipped examples, its min/max line and Check Units button, the unit-problem
// listing of F8, the errors of Min/Max, library routines found at start-up, and the variable hint of the
// editor under the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTextCursor>
#include <QDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "platform/headless.h"
#include "results/solution_form.h"
#include "shell/calculation_commands.h"
#include "shell/command_actions.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/minmax_dialog.h"
#include "shell/modal_runner.h"
#include "shell_test_support.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "core/settings.h"
#include "commands/settings_changes.h"
#include <QTabBar>

namespace fs = std::filesystem;

namespace qor::shell {
namespace {


class ResultDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    headless_->advancePerRead = 1;  // the clock moves, slowly enough for long solves
    window_ = std::make_unique<TQOR_D>();
    window_->InstallCalculationWindows();
    window_->Equations()->Show();
    RunScriptedDialogs(steps_);
  }
  void TearDown() override {
    SetModalRunner({});
    window_.reset();
    OpenProblemSolution.MinMaxResult = false;
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted dialogs were not shown";
  }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }
  results::TSolutionForm& Solution() { return *window_->Solution(); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : headless_->boxes) texts.push_back(box.text);
    return texts;
  }
  static TVariableInfo* Var(const std::string& name) {
    const std::int32_t k = LookupVariable(*MainModule, name);
    return k > 0 ? MainModule->Variable(k) : nullptr;
  }
  // Paints the Solution window as the screen would (twice: a new column count asks for a second paint).
  void PaintSolution() {
    QApplication::processEvents();
    Solution().View()->viewport()->grab();
    QApplication::processEvents();
    Solution().View()->viewport()->grab();
  }
  // Accepts the Min/Max dialog with y as the objective and x as the independent variable.
  void ScriptMinMaxOk() {
    steps_.push_back([](QDialog& dialog) {
      auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
      d.ListBox1->clearSelection();
      for (QListWidgetItem* y : d.ListBox1->findItems(QStringLiteral("y"), Qt::MatchExactly)) y->setSelected(true);
      const QList<QListWidgetItem*> found = d.ListBox2->findItems(QStringLiteral("x"), Qt::MatchExactly);
      if (found.isEmpty()) {
        ADD_FAILURE() << "no x to vary";
        return static_cast<int>(QDialog::Rejected);
      }
      TVariableInfo* x = Var("x");
      x->Lower = 0;
      x->Upper = 5;
      x->Guess = 1;
      found.front()->setSelected(true);
      d.ListBox2->setCurrentItem(found.front(), QItemSelectionModel::NoUpdate);
      d.ListBox2Click();
      d.OKBtnClick();
      return d.result();
    });
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
  std::vector<TStep> steps_;
};

// Every shipped example solves in the window with no unit problem, and the items of its Solution window,
// laid out in the window's own proportional font, never run into each other.
TEST_F(ResultDisplayTest, SolutionItemsOfTheShippedExamplesNeverOverlap) {
  window_->resize(1400, 900);
  window_->show();
  int checked = 0;
  // a copy of the examples, so that the files they write stay out of the sources; their own files
  // ($INCLUDE) are found beside them
  const fs::path copy = fs::temp_directory_path() / ("qor_examples_" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(fs::path(QOR_SOURCE_DIR) / "examples", copy, fs::copy_options::recursive);
  struct TFolderBack {
    fs::path saved = fs::current_path();
    ~TFolderBack() { fs::current_path(saved); }
  } back;
  fs::current_path(copy);
  for (const auto& entry : fs::directory_iterator(copy)) {
    if (entry.path().extension() != ".eqn") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // pipes_in_series needs the COLEBROOK library of examples/external_library, built for the solver's
    // tests only
    if (name == "pipes_in_series.eqn") continue;
    headless_->boxes.clear();
    ResetProblem();  // each example on its own, with the default variable information
    window_->ProblemFile().OpenFileName(entry.path().string());
    // the examples run over a table or by Min/Max get the one value they leave open
    if (name == "pump_curve.eqn") Memo().SetText(Memo().Text() + "\r\nN = 1450\r\n");
    if (name == "pipe_diameter_design.eqn") Memo().SetText(Memo().Text() + "\r\nD = 0.2\r\n");
    window_->RunCommand("Calculate.Solve");
    ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
    Solution().Frame()->resize(1200, 700);
    // only what this paint draws counts
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (TVariableInfo* v = MainModule->Variable(k)) v->DrawnRect = TRect{};
    PaintSolution();
    std::vector<std::pair<std::string, TRect>> items;
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
      const TVariableInfo* v = MainModule->Variable(k);
      if (v == nullptr || v->DrawnRect.Right <= v->DrawnRect.Left) continue;
      items.emplace_back(v->Name, v->DrawnRect);
    }
    ASSERT_FALSE(items.empty());
    // and the examples are unit-clean
    EXPECT_TRUE(Solution().Listing().contains(QStringLiteral("No unit consistency or conversion problems were detected.")))
        << Solution().Listing().toStdString();
    for (std::size_t i = 0; i < items.size(); ++i)
      for (std::size_t j = i + 1; j < items.size(); ++j) {
        const TRect& a = items[i].second;
        const TRect& b = items[j].second;
        const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
        EXPECT_TRUE(apart) << items[i].first << " [" << a.Left << ", " << a.Right << "] and " << items[j].first
                           << " [" << b.Left << ", " << b.Right << "] overlap";
      }
    ++checked;
  }
  std::error_code ec;
  fs::remove_all(copy, ec);
  EXPECT_GE(checked, 10);
}

// The Solution window shows the min/max line of the search it displays; the next Solve clears it.
TEST_F(ResultDisplayTest, TheMinMaxLineShowsAfterASearch) {
  Memo().SetText("y = (x - 2)^2 + 1\r\n");
  ScriptMinMaxOk();
  window_->RunCommand("Calculate.MinMax");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  EXPECT_TRUE(Solution().Shown());
  PaintSolution();
  EXPECT_TRUE(Solution().Listing().contains(QStringLiteral("Minimization of y(x)"))) << Solution().Listing().toStdString();
  window_->RunCommand("Calculate.Solve");  // underspecified: refused, and a plain solve again
  EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
}

// Min/Max with nothing to vary reports once; a Debug answer notes the missing window and leaves the
// report's own text as it was.
TEST_F(ResultDisplayTest, MinMaxWithoutDegreesOfFreedomReportsOnce) {
  Memo().SetText("x = 2\r\ny = x^2\r\n");
  for (const int answer : {MrNo, MrYes}) {
    headless_->boxes.clear();
    headless_->scriptedAnswers = {answer};
    window_->RunCommand("Calculate.MinMax");
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    MessageParams[1] = "0";
    const std::string report = MessageTextOf(msg::NumberDegreesFreedomOptimization) + MessageTextOf(msg::ShowDebugInformation);
    EXPECT_EQ(boxes.front(), report);
    std::size_t reports = 0;
    for (const std::string& text : boxes) reports += text.find("degrees of freedom") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1u) << boxes.back();
    // Yes opens the Debug window (no further box)
    EXPECT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_EQ(debug::DebugWindow() != nullptr, answer == MrYes);
    debug::ReleaseDebugWindow();
    EXPECT_FALSE(OpenProblemSolution.MinMaxResult);
    EXPECT_FALSE(window_->Calculating);
  }
}

// A Solve refused as underspecified in a problem with a warning does not take the next Min/Max's
// dialog away.
TEST_F(ResultDisplayTest, MinMaxAfterARefusedSolveWithAWarningShowsItsDialog) {
  // the name longer than 30 characters is cut with a warning
  Memo().SetText("y = (x - 2)^2 + b_name_that_is_longer_than_thirty_characters\r\n"
                 "b_name_that_is_longer_than_thirty_characters = 1\r\n");
  headless_->scriptedAnswers = {MrNo, MrNo, MrNo};
  window_->RunCommand("Calculate.Solve");
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_TRUE(WarningsIssued);
  headless_->scriptedAnswers = {MrNo, MrNo, MrNo};
  headless_->boxes.clear();
  bool shown = false;
  steps_.push_back([&shown](QDialog& dialog) {
    shown = true;
    auto& d = dynamic_cast<TMinMaxDlg&>(dialog);
    d.CancelBtnClick();
    return d.result();
  });
  window_->RunCommand("Calculate.MinMax");
  EXPECT_TRUE(shown) << (Boxes().empty() ? "no box" : Boxes().front());
}

// F8 and the Solution window's Check Units button both list every unit problem, however long the list.
TEST_F(ResultDisplayTest, CheckUnitsListsEveryProblemFromTheKeyAndTheButton) {
  window_->resize(1000, 700);
  window_->show();
  std::string text;
  for (int i = 1; i <= 12; ++i)
    text += "length_" + std::to_string(i) + " = 2 \"[m]\"\r\ntime_" + std::to_string(i) + " = 3 \"[s]\"\r\nsum_" +
            std::to_string(i) + " = length_" + std::to_string(i) + " + time_" + std::to_string(i) + "\r\n";
  Memo().SetText(text);
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  // the Debug window's list in unit-check mode, as drawn
  const auto listed = [] {
    std::string all;
    if (debug::TDebugForm* form = debug::DebugWindow(); form != nullptr && form->Layout().Mode == 2)
      for (const std::string& line : form->Layout().Listing()) all += line + "\n";
    return all.find("length_12 [m] and time_12 [s]") != std::string::npos ? all : std::string();
  };
  headless_->boxes.clear();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Memo().setFocus();
  QTest::keyClick(&Memo(), Qt::Key_F8);
  std::string listing = listed();
  ASSERT_FALSE(listing.empty()) << (Boxes().empty() ? "no box" : Boxes().back());
  EXPECT_GT(listing.size(), 255u);
  for (int i = 1; i <= 12; ++i) EXPECT_NE(listing.find("length_" + std::to_string(i) + " [m]"), std::string::npos) << i;

  // the button of the Solution window runs the same command
  debug::ReleaseDebugWindow();
  QApplication::processEvents();
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  PaintSolution();
  QPushButton* button = Solution().ChkUnitsButton();
  ASSERT_TRUE(button->isVisible());
  headless_->boxes.clear();
  QTest::mouseClick(button, Qt::LeftButton);
  listing = listed();
  EXPECT_FALSE(listing.empty()) << (Boxes().empty() ? "no box" : Boxes().back());
  EXPECT_TRUE(Boxes().empty()) << Boxes().back();
}

// The Solution window's tabs as painted, one text per tab.
std::vector<std::string> TabTexts(results::TSolutionForm& solution) {
  std::vector<std::string> texts;
  QTabBar* tabs = solution.TabControl();
  for (int i = 0; i < std::max(1, tabs->count()); ++i) {
    if (tabs->count() > 0) tabs->setCurrentIndex(i);
    QApplication::processEvents();
    solution.View()->viewport()->grab();
    texts.push_back(solution.Listing().toStdString());
  }
  if (tabs->count() > 0) tabs->setCurrentIndex(0);
  return texts;
}

// The routine and subprogram values shown on tabs of their own, for the time of a test.
struct TRoutineValuesShown {
  TRoutineValuesShown() { Preferences.SetByte(TPreferences::OffShowRoutineValues, 1); }
  ~TRoutineValuesShown() { Preferences.SetByte(TPreferences::OffShowRoutineValues, saved); }
  std::uint8_t saved = Preferences.Byte(TPreferences::OffShowRoutineValues);
};

// Check Units (F8) while a solution is shown checks that solution and leaves it shown as it was: the
// routine tab keeps its call count, the Residuals window its blocks and residuals.
TEST_F(ResultDisplayTest, CheckUnitsLeavesTheShownSolutionAsItWas) {
  const TRoutineValuesShown routines;
  window_->resize(1000, 700);
  window_->show();
  Memo().SetText("FUNCTION twice(a)\r\n  twice := 2*a\r\nEND\r\nSUBPROGRAM Half(a : h)\r\n  h = a/2\r\nEND\r\n"
                 "x = 3\r\ny = twice(x)\r\nz^3 + z = y\r\nCALL Half(z : w)\r\nlength = 2 \"[m]\"\r\n"
                 "time = 3 \"[s]\"\r\nsum = length + time\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  const std::vector<std::string> tabs = TabTexts(Solution());
  ASSERT_GE(tabs.size(), 3u);
  std::string all;
  for (const std::string& t : tabs) all += t + "\n";
  ASSERT_NE(all.find("Function twice (1 call)"), std::string::npos) << all;
  window_->RunCommand("Windows.Residuals");
  debug::TResidualForm* residuals = debug::ResidualsWindow();
  ASSERT_NE(residuals, nullptr);
  residuals->Refresh();
  const std::vector<std::string> residualLines = residuals->Layout().Listing();
  std::string residualText;
  for (const std::string& line : residualLines) residualText += line + "\n";
  ASSERT_EQ(residualText.find("*****"), std::string::npos) << residualText;

  headless_->boxes.clear();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Memo().setFocus();
  QTest::keyClick(&Memo(), Qt::Key_F8);
  ASSERT_NE(debug::DebugWindow(), nullptr) << (Boxes().empty() ? "no box" : Boxes().back());
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_EQ(TabTexts(Solution()), tabs);
  residuals->Refresh();
  EXPECT_EQ(residuals->Layout().Listing(), residualLines);
}

// Check Units (F8) after an edit, with "hide solution after change" off: the check compiles the edited
// equations, which replaces the records the shown results are read from. Those results are then out of
// date and close, as after a change with the option on; nothing shows the half-reset records of the old
// solution, and the Debug window lists the problems of the equations as edited.
TEST_F(ResultDisplayTest, CheckUnitsAfterAnEditClosesTheResultsItWouldMakeStale) {
  ASSERT_EQ(Preferences.Byte(prefs::HideSolutionAfterChange), 0);
  window_->resize(1000, 700);
  window_->show();
  Memo().SetText("FUNCTION twice(a)\r\n  twice := 2*a\r\nEND\r\nx = 3\r\ny = twice(x)\r\nlength = 2 \"[m]\"\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  window_->RunCommand("Windows.Residuals");
  ASSERT_TRUE(Solution().Shown());
  ASSERT_NE(debug::ResidualsWindow(), nullptr);
  ASSERT_TRUE(debug::ResidualsWindow()->Shown());

  // an edit: the results stay shown while the option is off
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->Equations()->BringToFront();
  Memo().setFocus();
  Memo().moveCursor(QTextCursor::End);
  QTest::keyClick(&Memo(), Qt::Key_Return);
  QTest::keyClicks(&Memo(), QStringLiteral("time = 3 \"[s]\""));
  QTest::keyClick(&Memo(), Qt::Key_Return);
  QTest::keyClicks(&Memo(), QStringLiteral("sum = length + time"));
  ASSERT_FALSE(EquationsChecked);
  ASSERT_TRUE(Solution().Shown());
  ASSERT_TRUE(SolutionCurrent);

  headless_->boxes.clear();
  QTest::keyClick(&Memo(), Qt::Key_F8);
  debug::TDebugForm* debugForm = debug::DebugWindow();
  ASSERT_NE(debugForm, nullptr) << (Boxes().empty() ? "no box" : Boxes().back());
  std::string listing;
  for (const std::string& line : debugForm->Layout().Listing()) listing += line + "\n";
  EXPECT_NE(listing.find("length [m] and time [s]"), std::string::npos) << listing;
  EXPECT_FALSE(Solution().Shown());
  EXPECT_FALSE(debug::ResidualsWindow()->Shown());
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_FALSE(ResultsAvailable);
  QAction* solutionItem = MenuAction(*window_->menuBar(), "Windows.Solution");
  ASSERT_NE(solutionItem, nullptr);
  RefreshMenuState(*window_->menuBar(), window_->Registry());
  EXPECT_FALSE(solutionItem->isEnabled());
  // a solve of the edited equations shows its own results again
  window_->RunCommand("Calculate.Solve");
  EXPECT_TRUE(SolutionCurrent);
  EXPECT_TRUE(Solution().Shown());
}

// One list of unit problems: the count the Solution window shows under the main program and on a
// SUBPROGRAM's tab, the Residuals window's unit column and the list of Check Units name the same
// equations, a SUBPROGRAM's among them.
TEST_F(ResultDisplayTest, EveryViewOfUnitProblemsReadsTheSameList) {
  const TRoutineValuesShown routines;
  window_->resize(1000, 700);
  window_->show();
  Memo().SetText("SUBPROGRAM Mix(L, t : s)\r\n  s = L + t\r\nEND\r\nlength = 2 \"[m]\"\r\ntime = 3 \"[s]\"\r\n"
                 "CALL Mix(length, time : total)\r\ntotal2 = length + time\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  for (std::size_t i = 1; i < ModuleList.size(); ++i)
    if (ModuleList[i] && ModuleList[i]->Name == "Mix") {
      ModuleList[i]->Variable(LookupVariable(*ModuleList[i], "L"))->Units = "m";
      ModuleList[i]->Variable(LookupVariable(*ModuleList[i], "t"))->Units = "s";
    }
  results::TSolutionForm::ClearUnitsCheck();  // as the Variable Information dialog leaves them
  const std::vector<std::string> tabs = TabTexts(Solution());
  std::string all;
  for (const std::string& t : tabs) all += t + "\n";
  EXPECT_NE(all.find("2 potential unit problems were detected."), std::string::npos) << all;
  EXPECT_NE(all.find("1 potential unit problem was detected in this Subprogram."), std::string::npos) << all;

  // the Residuals window marks both equations
  window_->RunCommand("Windows.Residuals");
  ASSERT_NE(debug::ResidualsWindow(), nullptr);
  debug::ResidualsWindow()->Refresh();
  int marked = 0;
  for (const std::string& line : debug::ResidualsWindow()->Layout().Listing())
    if (line.find(" ?") != std::string::npos && (line.find("s=L+t") != std::string::npos ||
                                                 line.find("total2=length+time") != std::string::npos))
      ++marked;
  EXPECT_EQ(marked, 2);

  // F8 lists both, the SUBPROGRAM's under its heading
  window_->RunCommand("Calculate.CheckUnits");
  debug::TDebugForm* form = debug::DebugWindow();
  ASSERT_NE(form, nullptr) << (Boxes().empty() ? "no box" : Boxes().back());
  std::string listed;
  for (const std::string& line : form->Layout().Listing()) listed += line + "\n";
  EXPECT_NE(listed.find("Subprogram Mix"), std::string::npos) << listed;
  EXPECT_NE(listed.find("s=L+t"), std::string::npos) << listed;
  EXPECT_NE(listed.find("total2=length+time"), std::string::npos) << listed;
}

// The JANAF procedure that the start-up scan registers is there in the program window too.
TEST_F(ResultDisplayTest, CallJanafSolvesInTheWindow) {
  Memo().SetText("CALL JANAF('N2', 500 : cp, h, s)\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  ASSERT_NE(Var("cp"), nullptr);
  EXPECT_NEAR(static_cast<double>(Var("cp")->Value), 29.58, 0.2);  // kJ/kmol-K of nitrogen at 500 K
  EXPECT_TRUE(Solution().Listing().contains(QStringLiteral("cp = ")));
}

// After a solve, the mouse resting over a selected variable name shows its value as a tool tip.
TEST_F(ResultDisplayTest, TheVariableHintFollowsTheMouse) {
  window_->resize(900, 600);
  window_->show();
  Memo().SetText("D = 2\r\nArea = pi*D^2/4\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  window_->Equations()->BringToFront();
  QApplication::processEvents();
  Memo().SetSelection(7, 4);  // "Area"
  ASSERT_EQ(Memo().textCursor().selectedText(), QStringLiteral("Area"));
  const QRect caret = Memo().cursorRect();
  const QPoint overSelection = caret.center() - QPoint(Memo().fontMetrics().horizontalAdvance(u'A') * 2, 0);
  headless_->clock += 10'000;
  QTest::mouseMove(Memo().viewport(), overSelection);
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Area=3.142"));
  // away from the selection the hint goes
  headless_->clock += 10'000;
  QTest::mouseMove(Memo().viewport(), QPoint(2, Memo().viewport()->height() - 3));
  for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) QTest::qWait(20);
  EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
}  // namespace qor::shell

namespace qor::shell {
namespace {

// After a change of the unit settings the equations are let go and nothing is checked: the Solution
// window (its values the last calculation's) does not say that no unit problem was found; it tells the
// last calculation's check, and that the equations have not been checked with the present settings. A
// problem whose units were never checked says so.
TEST_F(ResultDisplayTest, TheUnitCheckLineTellsWhatIsKnownAfterTheUnitSettingsChange) {
  window_->resize(1000, 700);
  window_->show();
  std::string text;
  for (int i = 1; i <= 5; ++i)
    text += "length_" + std::to_string(i) + " = 2 \"[m]\"\r\ntime_" + std::to_string(i) + " = 3 \"[s]\"\r\nsum_" +
            std::to_string(i) + " = length_" + std::to_string(i) + " + time_" + std::to_string(i) + "\r\n";
  Memo().SetText(text);
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  PaintSolution();
  ASSERT_TRUE(Solution().Listing().contains(QStringLiteral("5 potential unit problems were detected.")))
      << Solution().Listing().toStdString();

  // Options > Unit System: Kelvin
  TUnitSettings kelvin = UnitSettings;
  kelvin.TemperatureUnit = 1;
  UnitSettings = kelvin;
  commands::CommitUnitSettings();
  window_->RunCommand("Windows.Solution");
  PaintSolution();
  QString listing = Solution().Listing();
  EXPECT_FALSE(listing.contains(QStringLiteral("No unit consistency or conversion problems were detected.")))
      << listing.toStdString();
  EXPECT_TRUE(listing.contains(QStringLiteral("5 potential unit problems were detected in the last calculation.")))
      << listing.toStdString();
  EXPECT_TRUE(listing.contains(QStringLiteral("have not been checked"))) << listing.toStdString();

  // values no check was ever run for (the window never drew them before the change) say that
  OpenProblemSolution.UnitCheckProblems = -1;
  PaintSolution();
  listing = Solution().Listing();
  EXPECT_FALSE(listing.contains(QStringLiteral("No unit consistency or conversion problems were detected.")))
      << listing.toStdString();
  EXPECT_TRUE(listing.contains(QStringLiteral("The units of the equations have not been checked.")))
      << listing.toStdString();
}

// The check told once the equations are let go is the last calculation's: a calculation whose values the
// window never drew (it failed, the window closed) leaves no check of the equations before it behind, here
// "no problem" of equations without the unit problem the failed ones have.
TEST_F(ResultDisplayTest, TheUnitCheckLineNeverTellsTheCheckOfEarlierEquations) {
  window_->resize(1000, 700);
  window_->show();
  Memo().SetText("x = 2 \"[m]\"\r\ny = x*3 \"[m]\"\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (Boxes().empty() ? "" : Boxes().back());
  PaintSolution();
  ASSERT_TRUE(Solution().Listing().contains(QStringLiteral("No unit consistency or conversion problems were detected.")))
      << Solution().Listing().toStdString();
  Solution().hide();

  // z's units are not x's, and the last equation has no solution
  Memo().SetText("x = 2 \"[m]\"\r\ny = x*3 \"[m]\"\r\nz = x \"[s]\"\r\nexp(w) = -z\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_FALSE(SolutionCurrent);

  TUnitSettings kelvin = UnitSettings;
  kelvin.TemperatureUnit = kelvin.TemperatureUnit == 0 ? 1 : 0;
  UnitSettings = kelvin;
  commands::CommitUnitSettings();
  window_->RunCommand("Windows.Solution");
  PaintSolution();
  const QString listing = Solution().Listing();
  EXPECT_FALSE(listing.contains(QStringLiteral("No unit consistency or conversion problems were detected")))
      << listing.toStdString();
  EXPECT_TRUE(listing.contains(QStringLiteral("The units of the equations have not been checked.")))
      << listing.toStdString();
}

}  // namespace
}  // namespace qor::shell
