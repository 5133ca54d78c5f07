// The main window's tool bar and idle pass, its message hook, Check Units, the silent update and the
// no-unit-check comment after opening, the window commands of windows not built yet, the second-copy
// warning and the window that start-up leaves for the message loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QFileDialog>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "commands/command_registry.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "diagram/diagram_window.h"
#include "files/problem_file.h"
#include "platform/services.h"
#include "platform/widgets/qt_services.h"
#include "formatted/formatted_form.h"
#include "results/solution_form.h"
#include "settings_dialogs/preferences_dialog.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"
#include "shell/problem_file_commands.h"
#include "shell/startup.h"
#include "shell_test_support.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

class WindowCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    folder_ = fs::temp_directory_path() / ("qor_commands_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    window_ = std::make_unique<TQOR_D>();
    window_->show();
    window_->Equations()->BringToFront();
  }
  void TearDown() override {
    window_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }
  bool On(const char* button) { return window_->ToolButton(QString::fromLatin1(button))->isEnabled(); }
  std::string LastBox() const { return headless_->boxes.empty() ? std::string() : headless_->boxes.back().text; }

  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(WindowCommandsTest, TheIdlePassSetsTheButtonsFromTheProgramState) {
  QToolBar* bar = window_->Speedbar();
  ASSERT_NE(bar, nullptr);
  SolutionCurrent = false;
  ResultsAvailable = false;
  // every button of the tool bar, left to right, with its hint
  const char* names[] = {"OpenButton", "SaveButton1", "Printbutton1", "Cutbutton1", "CopyButton1", "PasteButton1",
                         "VariableInfo1", "FunctionInfo", "UnitSystemButton1", "CheckButton1", "SolveButton1",
                         "SolveTableButton1", "MinMaxButton1", "UpdateGuessesButton1", "NewTableButton1",
                         "NewPlotButton1", "OverlayPlotButton1", "AddPlotTextButton1", "PropertyPlotButton1",
                         "EqnWindowButton1", "FmtEqnsWindowButton1", "SolnWindowButton1", "ResButton",
                         "ArraysButton", "ParametricWindowButton1", "IntegralButton", "PlotWindowButton",
                         "LookupButton", "DiagramWindowButton1", "HelpButton1"};
  for (const char* name : names) EXPECT_NE(window_->ToolButton(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(window_->ToolButton(QStringLiteral("SaveButton1"))->toolTip(), QStringLiteral("Save file"));

  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  ProblemUnchanged = true;
  QApplication::clipboard()->setText(QStringLiteral("z = 1"));
  Memo().SetSelection(0, 0);
  window_->Idle();
  EXPECT_EQ(window_->ActiveChildTag(), TagEquations);
  EXPECT_FALSE(On("Cutbutton1"));
  EXPECT_FALSE(On("CopyButton1"));
  EXPECT_TRUE(On("PasteButton1"));
  EXPECT_FALSE(On("SaveButton1"));
  EXPECT_FALSE(On("SolnWindowButton1"));
  EXPECT_FALSE(On("SolveTableButton1"));
  EXPECT_FALSE(On("UpdateGuessesButton1"));
  EXPECT_FALSE(On("NewPlotButton1"));
  EXPECT_TRUE(On("PropertyPlotButton1"));

  Memo().SetSelection(0, 1);
  window_->MarkChanged();
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  window_->Equations()->BringToFront();
  window_->Idle();
  EXPECT_TRUE(On("Cutbutton1"));
  EXPECT_TRUE(On("CopyButton1"));
  EXPECT_TRUE(On("SaveButton1"));
  EXPECT_TRUE(On("SolnWindowButton1"));
  EXPECT_TRUE(On("ResButton"));
  EXPECT_TRUE(On("UpdateGuessesButton1"));

  // the Solution window in front: Copy on, Cut off, Paste as it was
  window_->Solution()->BringToFront();
  window_->Idle();
  EXPECT_EQ(ActiveChildWindow, TagSolution);
  EXPECT_FALSE(On("Cutbutton1"));
  EXPECT_TRUE(On("CopyButton1"));
  window_->RunCommand("Edit.Copy");
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("y=3")));
  // the Residuals window in front: Copy puts its listing on the clipboard, one TAB-separated line per equation
  window_->RunCommand("Windows.Residuals");
  ASSERT_NE(debug::ResidualsWindow(), nullptr);
  window_->Idle();
  ASSERT_EQ(ActiveChildWindow, TagResiduals);
  EXPECT_TRUE(On("CopyButton1"));
  headless_->clipboard.clear();
  window_->RunCommand("Edit.Copy");
  const QString residuals = QString::fromStdString(headless_->clipboard);
  EXPECT_EQ(residuals.count(QStringLiteral("\r\n")), 2) << residuals.toStdString();
  EXPECT_EQ(residuals.count(QLatin1Char('\t')), 6) << residuals.toStdString();
  EXPECT_TRUE(residuals.contains(QStringLiteral("y=")) || residuals.contains(QStringLiteral("y =")))
      << residuals.toStdString();

  // a Parametric table turns Solve Table and New Plot on
  window_->RunCommand("Calculate.Check");
  ASSERT_TRUE(ReadParametricResultsText("x\ty\r\n1\t\r\n", "runs.txt")) << ErrorNumber;
  window_->Idle();
  EXPECT_TRUE(On("SolveTableButton1"));
  EXPECT_TRUE(On("NewPlotButton1"));

  // the idle pass ends a calculation's flag, except while the command runs or the tool bar is hidden
  window_->Calculating = true;
  window_->Idle();
  EXPECT_FALSE(window_->Calculating);
  Preferences.Bytes[TPreferences::OffHideSpeedbar] = 1;
  window_->Calculating = true;
  window_->Idle();
  EXPECT_TRUE(window_->Calculating);
  Preferences.Bytes[TPreferences::OffHideSpeedbar] = 0;
  {
    TCommandScope running(*window_);
    window_->Idle();
    EXPECT_TRUE(window_->Calculating);
  }
  window_->Calculating = false;
}

TEST_F(WindowCommandsTest, ShowHideToolBarFollowsThePlotsAndTogglesThePlotToolBar) {
  PlotList.clear();
  window_->Idle();
  EXPECT_FALSE(On("AddPlotTextButton1"));
  EXPECT_FALSE(window_->Registry().Find("Plots.ShowToolBar")->Enabled());
  CreatePlotRecord();
  window_->Idle();
  EXPECT_TRUE(On("AddPlotTextButton1"));
  EXPECT_TRUE(window_->Registry().Find("Plots.ShowToolBar")->Enabled());
  // each press turns the plot's tool bar the other way
  const std::uint8_t visible = PlotList[0].Settings.ToolBarVisible;
  window_->ToolButton(QStringLiteral("AddPlotTextButton1"))->trigger();
  EXPECT_NE(PlotList[0].Settings.ToolBarVisible, visible);
  window_->ToolButton(QStringLiteral("AddPlotTextButton1"))->trigger();
  EXPECT_EQ(PlotList[0].Settings.ToolBarVisible, visible);
  PlotList.clear();
}

// A box that waits for an answer while a command runs (Ctrl+K's summary shown during the check, the
// questions and errors on the way) takes its own Esc, whatever its kind: a box with only OK closes with
// OK, one with Cancel answers Cancel, a Yes/No question answers No. The Esc cancels nothing.
TEST_F(WindowCommandsTest, EscAnswersEveryKindOfBoxShownWhileACommandRuns) {
  platform::InstallQtServices();
  ErrorNumber = 0;
  AbortRequested = false;
  // Presses Esc on the next box that waits; a box that keeps the key is answered by its first button,
  // so that the test goes on, and counted.
  int seen = 0;
  int kept = 0;
  std::function<void()> press = [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) {
      QTimer::singleShot(0, press);
      return;
    }
    ++seen;
    QTest::keyClick(box, Qt::Key_Escape);
    if (auto* left = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); left != nullptr && left->isVisible()) {
      ++kept;
      left->buttons().front()->click();
    }
  };

  // Ctrl+K: the summary box of the check
  Memo().SetText("x = 2\ny = 3*x\n");
  QTimer::singleShot(0, press);
  window_->RunCommand("Calculate.Check");
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(kept, 0) << "the summary box kept its Esc";
  EXPECT_FALSE(AbortRequested);
  EXPECT_FALSE(window_->Calculating);

  // every kind of box, shown while a command calculates
  const struct {
    int Kind;
    int Result;
  } cases[] = {{MsgInfo, MrOK},         {MsgWarning, MrOK},     {MsgError, MrOK},
               {MsgWarnOKCancel, MrCancel}, {MsgInfoYesNo, MrNo}, {MsgErrorYesNo, MrNo},
               {MsgInfoYesNoCancel, MrCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    seen = 0;
    kept = 0;
    TCommandScope scope(*window_);
    window_->Calculating = true;
    QTimer::singleShot(0, press);
    const int answer = ShowMessageBox("There are 26 equations and 26 variables.", c.Kind, false);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(window_->Calculating);  // the box was shown while the command calculated
    EXPECT_EQ(kept, 0) << "the box kept its Esc";
    if (kept == 0) {
      EXPECT_EQ(answer, c.Result);
    }
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(ErrorNumber, 0);
    AbortRequested = false;
    ErrorNumber = 0;
    window_->Calculating = false;
  }
}

TEST_F(WindowCommandsTest, EscCancelsOnlyARunningCalculationAndTheKeypadTypesTheSeparator) {
  Memo().SetText("");
  Memo().setFocus();
  ErrorNumber = 0;
  AbortRequested = false;
  QTest::keyClick(&Memo(), Qt::Key_Escape);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_FALSE(AbortRequested);

  window_->Calculating = true;
  QTest::keyClick(&Memo(), Qt::Key_Escape);
  EXPECT_EQ(ErrorNumber, 58);
  EXPECT_TRUE(AbortRequested);
  window_->Calculating = false;
  ErrorNumber = 0;
  AbortRequested = false;

  const char saved = DecimalSeparator;
  DecimalSeparator = ',';
  QTest::keyClick(&Memo(), Qt::Key_Period, Qt::KeypadModifier);
  DecimalSeparator = '.';
  QTest::keyClick(&Memo(), Qt::Key_Period, Qt::KeypadModifier);
  QTest::keyClick(&Memo(), Qt::Key_Period);  // the main keyboard's full stop stays what it is
  DecimalSeparator = saved;
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral(",.."));
}

TEST_F(WindowCommandsTest, CommandsOfWindowsNotBuiltSayWhatIsMissing) {
  Memo().SetText("x = 1\r\n");
  // The Diagram window is built: its button shows it.
  {
    QAction* button = window_->ToolButton(QStringLiteral("DiagramWindowButton1"));
    headless_->boxes.clear();
    button->setEnabled(true);
    button->trigger();
    EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
    const auto frames = window_->Area()->subWindowList();
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](QMdiSubWindow* f) {
      return f->isVisible() && f->windowTitle() == QStringLiteral("Diagram Window");
    }));
  }
  // Variable Information opens its dialog over the compiled problem.
  QString title;
  const TModalRunner previous = SetModalRunner([&](QDialog& d) {
    title = d.windowTitle();
    return static_cast<int>(QDialog::Rejected);
  });
  headless_->boxes.clear();
  QAction* info = window_->ToolButton(QStringLiteral("VariableInfo1"));
  info->setEnabled(true);
  info->trigger();
  SetModalRunner(previous);
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  EXPECT_EQ(title, QStringLiteral("Variable Information"));
  // Preferences: autosave switched on and off takes effect on the timer at once.
  const TPreferences savedPreferences = Preferences;
  for (const bool on : {true, false}) {
    SetModalRunner([on](QDialog& d) {
      auto& p = dynamic_cast<settings_dialogs::TPreferencesDlg&>(d);
      p.AutosaveCB->setChecked(on);
      p.MinuteEd->setValue(5);
      p.accept();
      return p.result();
    });
    EXPECT_TRUE(commands::Commands().Trigger("Options.Preferences"));
    SetModalRunner(previous);
    EXPECT_EQ(window_->ProblemFile().AutoSaveTimer.isActive(), on);
    if (on) {
      EXPECT_EQ(window_->ProblemFile().AutoSaveTimer.interval(), 5 * 60'000);
    }
  }
  Preferences = savedPreferences;
  // Options > Default Info opens its dialog.
  headless_->boxes.clear();
  title.clear();
  SetModalRunner([&](QDialog& d) {
    title = d.windowTitle();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_TRUE(commands::Commands().Trigger("Options.DefaultInfo"));
  SetModalRunner(previous);
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  EXPECT_EQ(title, QStringLiteral("Default Variable Information"));

  // Formatted Equations: an equation error is shown by the check compile, not the note on the window
  Memo().SetText("x = (2\r\n");
  headless_->boxes.clear();
  window_->RunCommand("Windows.FormattedEquations");
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text.find("not built"), std::string::npos) << headless_->boxes[0].text;
  Memo().SetText("x = 2\r\n");
  headless_->boxes.clear();
  window_->RunCommand("Windows.FormattedEquations");
  // A problem that compiles opens the window.
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  auto* formatted = window_->Area()->findChild<formatted::TFormattedForm*>();
  ASSERT_NE(formatted, nullptr);
  EXPECT_TRUE(formatted->Shown());

  // the Residuals button shows its window (once there is a solution to show)
  EXPECT_TRUE(commands::Commands().Trigger("Calculate.Solve"));
  headless_->boxes.clear();
  QAction* residuals = window_->ToolButton(QStringLiteral("ResButton"));
  residuals->setEnabled(true);
  residuals->trigger();
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  ASSERT_NE(debug::ResidualsWindow(), nullptr);
  EXPECT_TRUE(debug::ResidualsWindow()->Shown());
}

// Select All reaches every window whose items Copy takes: in the Formatted Equations window it selects the
// equations in view, so that Select All then Copy puts them on the clipboard (text and a picture with ink).
TEST_F(WindowCommandsTest, SelectAllThenCopyInFormattedEquationsCopiesTheEquations) {
  Memo().SetText("x = 2\r\ny = x^2 + 1\r\n");
  window_->RunCommand("Windows.FormattedEquations");
  auto* formatted = window_->Area()->findChild<formatted::TFormattedForm*>();
  ASSERT_NE(formatted, nullptr);
  ASSERT_TRUE(formatted->Shown());
  formatted->View()->viewport()->repaint();
  QApplication::processEvents();
  window_->Idle();
  ASSERT_EQ(ActiveChildWindow, TagFormatted);
  EXPECT_FALSE(formatted->IsSelected());
  window_->RunCommand("Edit.SelectAll");
  EXPECT_TRUE(formatted->IsSelected());
  QApplication::clipboard()->clear();
  window_->RunCommand("Edit.Copy");
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains(QStringLiteral("x = 2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("y = x^2 + 1"))) << text.toStdString();
  const QImage picture = QApplication::clipboard()->image();
  ASSERT_FALSE(picture.isNull());
  std::int64_t ink = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(ink, 20) << picture.width() << "x" << picture.height();
}

TEST_F(WindowCommandsTest, CheckFormatRenamesParametricColumnsAfterTheirVariables) {
  Memo().SetText("y = 2*x + 1\r\n");
  window_->RunCommand("Calculate.Check");
  ASSERT_TRUE(ReadParametricResultsText("x\ty\r\n1\t\r\n", "runs.txt")) << ErrorNumber;
  // a column whose variable number lies past the variables, and one whose header went stale
  TTableColumn* first = TableForm(TableParametric)->FirstColumn;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Next, nullptr);
  first->VarNo = MainModule->VariableCount + 5;
  const std::string second = first->Next->Header;
  first->Next->Header = "old";
  const long beeps = headless_->beeps;
  headless_->clock += 5000;  // the beep is rate-limited
  window_->RunCommand("Calculate.Check");
  EXPECT_EQ(first->Header, "??");
  EXPECT_EQ(first->Next->Header, second);
  EXPECT_GT(headless_->beeps, beeps);
  ResetProblem();
}

TEST_F(WindowCommandsTest, CheckUnitsListsTheProblemsInTheDebugWindow) {
  const auto listing = [] {
    std::string all;
    if (debug::TDebugForm* form = debug::DebugWindow())
      for (const std::string& line : form->Layout().Listing()) all += line + "\n";
    return all;
  };
  Memo().SetText("a = 2\r\nt = 3 {[s]}\r\nz = t {[m]}\r\n");
  headless_->boxes.clear();
  window_->RunCommand("Calculate.CheckUnits");
  EXPECT_TRUE(headless_->boxes.empty()) << LastBox();
  ASSERT_NE(debug::DebugWindow(), nullptr);
  EXPECT_EQ(debug::DebugWindow()->Layout().Mode, 2);
  EXPECT_EQ(debug::DebugWindow()->Frame()->windowTitle(), QStringLiteral("Check Units"));
  EXPECT_NE(listing().find("z=t\nThe dimensions of z [m] and t [s] are inconsistent.\n"), std::string::npos) << listing();

  Memo().SetText("t = 3 {[s]}\r\nz = t {[s]}\r\n");
  headless_->boxes.clear();
  window_->RunCommand("Calculate.CheckUnits");
  EXPECT_NE(listing().find("No unit consistency or conversion problems were detected."), std::string::npos) << listing();

  // refused while a calculation runs and in complex mode; an equation error stops it before the list
  debug::ReleaseDebugWindow();
  QApplication::processEvents();
  headless_->boxes.clear();
  window_->Calculating = true;
  window_->RunCommand("Calculate.CheckUnits");
  window_->Calculating = false;
  Preferences.Bytes[TPreferences::OffComplexMode] = 1;
  window_->RunCommand("Calculate.CheckUnits");
  Preferences.Bytes[TPreferences::OffComplexMode] = 0;
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(debug::DebugWindow(), nullptr);
  Memo().SetText("a = (2\r\n");
  window_->RunCommand("Calculate.CheckUnits");
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(debug::DebugWindow(), nullptr);

  // the solver's offer of the Debug window for an unbalanced problem, answered Yes
  Memo().SetText("x + y = 3\r\n");
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrYes};
  window_->RunCommand("Calculate.Solve");
  EXPECT_EQ(headless_->boxes.size(), 1u);
  ASSERT_NE(debug::DebugWindow(), nullptr);
  EXPECT_EQ(debug::DebugWindow()->Layout().Mode, 0);
  EXPECT_EQ(debug::DebugWindow()->Frame()->windowTitle(), QStringLiteral("Debug"));
  EXPECT_NE(listing().find("Your problem definition is missing one equation"), std::string::npos) << listing();
}

TEST_F(WindowCommandsTest, OpeningAProblemUpdatesSilentlyAndAppliesTheNoUnitCheckComment) {
  std::string text;
  for (int i = 1; i <= 8; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
  Memo().SetText(text);
  window_->RunCommand("Calculate.Check");
  for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->Line == 3 || e->Line == 7) e->CheckUnits = 0;
  const std::string file = (folder_ / "nc.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));

  window_->RunCommand("File.New");
  headless_->boxes.clear();
  window_->ProblemFile().OpenFileName(file);
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(Memo().Text(), text);  // the comment is not in the Equations window
  std::vector<std::int32_t> off;
  for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (e->CheckUnits == 0) off.push_back(e->Line);
  EXPECT_EQ(off, (std::vector<std::int32_t>{3, 7}));
  EXPECT_TRUE(ProblemUnchanged);
  // the silent update computed the single equations
  const TVariableInfo* v5 = nullptr;
  for (std::int32_t i = 1; i <= MainModule->VariableCount; ++i)
    if (MainModule->Variables[static_cast<std::size_t>(i)]->Name == "v5") v5 = MainModule->Variables[static_cast<std::size_t>(i)].get();
  ASSERT_NE(v5, nullptr);
  EXPECT_EQ(v5->Value, 5);

  // a comment typed into the text is taken out and read the same way; an unknown line drops no other
  Memo().SetText("a = 1\r\nb = 2\r\n{$NC$ 9 2 }");
  window_->RunCommand("Calculate.Check");
  window_->ProblemFile().FixNoUnitCheckInfo();
  EXPECT_EQ(Memo().Text(), "a = 1\r\nb = 2\r\n");
  EXPECT_EQ(MainModule->FirstEquation->Next->CheckUnits, 0);
  EXPECT_EQ(MainModule->FirstEquation->CheckUnits, 1);

  // an equation error in the opened file is not reported by the silent update
  const std::string bad = (folder_ / "bad.txt").string();
  std::ofstream(bad, std::ios::binary) << "x = (1\r\n";
  headless_->boxes.clear();
  window_->ProblemFile().OpenFileName(bad);
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(WindowCommandsTest, ASecondCopyAsksThroughTheMessageBoxAndRemembersTheTick) {
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrNo};
  EXPECT_FALSE(ConfirmAnotherCopy(folder_.string()));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "QOR is currently running.  Start up another copy?");
  EXPECT_EQ(headless_->boxes[0].buttons, platform::ButtonYes | platform::ButtonNo);
  EXPECT_EQ(headless_->boxes[0].checkBox, "Do not show this dialog next time");
  EXPECT_FALSE(fs::exists(folder_ / "QOR.NWM"));

  headless_->scriptedAnswers = {MrYes};
  EXPECT_TRUE(ConfirmAnotherCopy(folder_.string()));
  EXPECT_FALSE(fs::exists(folder_ / "QOR.NWM"));  // not ticked

  headless_->scriptedAnswers = {MrYes};
  headless_->scriptedChecks = {true};
  EXPECT_TRUE(ConfirmAnotherCopy(folder_.string()));
  std::ifstream in(folder_ / "QOR.NWM", std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "N\r");
  // from now on no question
  headless_->boxes.clear();
  EXPECT_TRUE(ConfirmAnotherCopy(folder_.string()));
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST(StartMainWindow, AProblemFileOpensInAUsableWindowCaptionedWithItsName) {
  EnsureApplication();
  platform::HeadlessState* headless = StartEngineWithData();
  ResetProblem();  // no table of an earlier test goes into the file
  Preferences.SetWord(31, 8);  // recent-file count
  DefaultPreferences.SetWord(31, 8);
  const fs::path folder = fs::temp_directory_path() / ("qor_start_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "pair.qor").string();
  {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/examples/nonlinear_pair.eqn", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    TQOR_D writer;
    writer.Equations()->Memo()->SetText(text);
    ASSERT_TRUE(writer.ProblemFile().SaveAsFile(file));
  }
  headless->boxes.clear();
  const std::unique_ptr<TQOR_D> window = StartMainWindow(ParseCommandLine({file}), folder.string());
  QApplication::processEvents();
  EXPECT_TRUE(headless->boxes.empty()) << headless->boxes.front().text;
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_GE(window->width(), 640);
  EXPECT_GE(window->height(), 400);
  // (a maximised child window adds its own name after the caption)
  EXPECT_EQ(window->CaptionText.toStdString(), "Qorvant:  " + file);
  EXPECT_TRUE(window->windowTitle().startsWith(window->CaptionText));
  EXPECT_TRUE(window->Speedbar()->isVisible());
  EXPECT_TRUE(window->Equations()->Frame()->isVisible());
  EXPECT_GE(window->Equations()->Frame()->width(), 400);
  EXPECT_EQ(window->ActiveChildTag(), TagEquations);
  EXPECT_FALSE(window->Equations()->Memo()->toPlainText().isEmpty());
  EXPECT_TRUE(ProblemUnchanged);
  ASSERT_FALSE(window->ProblemFile().RecentFiles.empty());
  EXPECT_EQ(window->ProblemFile().RecentFiles.back().toStdString(), file);

  // a problem named relative to the start folder: the program keeps its whole path, so that Save As
  // opens in its folder even after the current folder changes
  const fs::path started = fs::current_path();
  fs::current_path(folder);
  const std::unique_ptr<TQOR_D> relative = StartMainWindow(ParseCommandLine({"pair.qor"}), folder.string());
  fs::current_path(fs::temp_directory_path());
  EXPECT_EQ(relative->ProblemFile().FileName, file);
  QString saveFolder;
  SetModalRunner([&](QDialog& d) {
    if (auto* dialog = dynamic_cast<QFileDialog*>(&d)) saveFolder = dialog->directory().absolutePath();
    return static_cast<int>(QDialog::Rejected);
  });
  relative->ProblemFile().SaveAs();
  SetModalRunner({});
  fs::current_path(started);
  EXPECT_EQ(saveFolder.toStdString(), folder.string());

  // /hide starts minimised and opens nothing
  const std::unique_ptr<TQOR_D> hidden = StartMainWindow(ParseCommandLine({"/hide"}), folder.string());
  EXPECT_TRUE(hidden->isMinimized());
  EXPECT_TRUE(hidden->ProblemFile().FileName.empty());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// The start's silent checks run before the window is first drawn: they show no busy cursor (the first
// one reads the cursor theme's pictures), the cursor service is the program's own again after them, and
// the start makes no hidden Diagram window (its service is asked by the check compile).
TEST(StartMainWindow, TheChecksOfTheStartShowNoBusyCursorAndMakeNoDiagramWindow) {
  EnsureApplication();
  StartEngineWithData();
  ResetProblem();
  const fs::path folder = fs::temp_directory_path() / ("qor_start_cursor_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  platform::Services& services = platform::CurrentServices();
  const std::function<void(platform::CursorShape)> before = services.setCursor;
  int changes = 0;
  services.setCursor = [&changes](platform::CursorShape) { ++changes; };
  {
    const std::unique_ptr<TQOR_D> window = StartMainWindow(ParseCommandLine({}), folder.string());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(diagram::DiagramWindowIfMade(), nullptr);
    // the check did run: the equations of the start are checked
    EXPECT_TRUE(EquationsChecked);
    ASSERT_TRUE(services.setCursor);
    services.setCursor(platform::CursorShape::Hourglass);
    EXPECT_EQ(changes, 1);
    // a Check the user asks for shows it
    window->Equations()->Memo()->SetText("x = 2\r\n");
    ASSERT_TRUE(window->Registry().Trigger("Calculate.Check"));
    EXPECT_GT(changes, 1);
  }
  services.setCursor = before;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace qor::shell
