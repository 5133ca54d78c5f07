// The Debug and Residuals windows driven offscreen: what they draw (through the recording target) for
// broken and solved problems, their clicks and pop-up commands, Find, Copy, the scrolling keys and the
// wheel, a problem of 10,000 equations, a stale window, and a picture of each window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "debug/debug_form.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "driver/engine.h"
#include "driver/models/recording_canvas.h"
#include "platform/headless.h"
#include "window_kit/modal_dialog.h"
#include "window_kit/units_dialog.h"
#include "../program_mode_for_tests.h"

namespace qor::debug {
namespace {

// A Rankine-like cycle of 20 equations with P3 typed for P[3] on line 11.
const char* const RankineWithTypo =
    "P[1] = 10\nP[2] = 8000\nP[3] = P[2]\nP[4] = P[1]\nT[1] = 45\nh[1] = 4.18*T[1]\nv[1] = 0.001\n"
    "w_p = v[1]*(P[2]-P[1])\nh[2] = h[1] + w_p\nT[3] = 500\nh[3] = 2800 + 2*(T[3]-300) + 0.01*P3\n"
    "s[3] = 6 + 0.001*T[3] + 0.0001*h[3]\ns[4] = s[3]\nh[4] = 2000 + 100*s[4] - 0.001*P[4]\nw_t = h[3] - h[4]\n"
    "q_in = h[3] - h[2]\nq_out = h[4] - h[1]\nw_net = w_t - w_p\neta = w_net/q_in\nm_dot = 100/w_net\n";

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DebugWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    const TEngine& engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    headless_ = engine.Headless;
    neighbours_ = engine.Neighbours;
    test_support::SetProgramSilent(false);
    Preferences.SetAutoCheckUnits(true);
    Preferences.SetComplexMode(false);
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    area_ = new QMdiArea;
    area_->resize(900, 600);
    area_->show();
    InstallDebugWindows(area_);
    headless_->boxes.clear();
  }
  void TearDown() override {
    RemoveDebugWindows();
    QApplication::processEvents();
    delete area_;
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    results::SetModalDialogRunner(nullptr);
  }
  void Solve(const std::string& text) {
    neighbours_->Editor.SetText(text);
    ErrorNumber = 0;
    CompileAndSolve(false, commands::ProgramRunMode());
  }
  // Opens the Debug window the way the commands do after the offer was answered Yes.
  TDebugForm* OpenAfterSolve(const std::string& text) {
    Solve(text);
    OpenPendingDebugWindow();
    TDebugForm* form = DebugWindow();
    if (form != nullptr) {
      form->ShowMenus = false;
      form->LastClickTime = 0;
    }
    return form;
  }
  static void ClickLine(TDebugForm& form, std::int32_t line, int x = 20) {
    form.LastClickTime = 0;
    const int vy = form.View()->verticalScrollBar()->value();
    form.FormMouseDown(x, line * form.Layout().LineHeight + 2 - vy);
  }
  static std::int32_t LineOf(const TDebugLayout& layout, const std::string& text) {
    for (const TDebugText& t : layout.Texts)
      if (t.Text.find(text) != std::string::npos) return t.Line;
    return -1;
  }
  std::string Selected() const {
    const std::string text = neighbours_->Editor.RawText();
    const auto start = static_cast<std::size_t>(neighbours_->Editor.RawSelStart());
    return text.substr(start, static_cast<std::size_t>(neighbours_->Editor.RawSelLength()));
  }
  platform::HeadlessState* headless_ = nullptr;
  THeadlessNeighbours* neighbours_ = nullptr;
  QMdiArea* area_ = nullptr;
};

TEST_F(DebugWindowsTest, CountDiagnosisOfBrokenProblems) {
  struct TCase {
    const char* what;
    std::string text;
    std::vector<std::string> shown;  // lines (pieces joined) that must be drawn
    std::string unit;
  };
  const std::vector<TCase> cases = {
      {"stray variable", RankineWithTypo,
       {"The following variables only appear once and may be mistyped.", "P311", "P[3]3",
        "Your problem definition is missing one equation that likely involves one or more ",
        "of the following variables.", "P3115",
        "The blocking order in the Residuals window may also help identify the problem."},
       "Main"},
      {"surplus equation", "x + y = 3\nx - y = 1\nz = x*2\nz + y*x = 5\n",
       {"Your problem definition contains 1 too many equations.  The extraneous",
        "equation likely involves the following variables.", "x1", "y1"},
       "Main"},
      {"module counts", "MODULE Sq(a : b)\n b = a^2 + c\nEND\nCALL Sq(2 : y)\n", {"c2"}, "Sq"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDebugForm* form = OpenAfterSolve(c.text);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Frame()->windowTitle(), QStringLiteral("Debug"));
    ASSERT_NE(form->Layout().Unit, nullptr);
    EXPECT_EQ(form->Layout().Unit->Name, c.unit);
    const std::vector<std::string> lines = form->Layout().Listing();
    for (const std::string& line : c.shown)
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << Joined(lines);
    ReleaseDebugWindow();
    QApplication::processEvents();
  }
}

TEST_F(DebugWindowsTest, ClicksInTheCountDiagnosisShowTheVariableAndTheResidualsWindow) {
  TDebugForm* form = OpenAfterSolve(RankineWithTypo);
  ASSERT_NE(form, nullptr);
  form->Layout().Listing();  // draws: the area of the word Residuals is known
  // the stray variable of the first list: its name selected on its line of the Equations window
  const auto stray = std::find_if(form->Layout().Hits.begin(), form->Layout().Hits.end(), [](const TDebugHit& h) { return h.Name == "P3"; });
  ASSERT_NE(stray, form->Layout().Hits.end());
  const std::int32_t once = stray->Line;
  ClickLine(*form, once);
  EXPECT_EQ(Selected(), "P3");
  EXPECT_EQ(neighbours_->Editor.LineFromChar(neighbours_->Editor.RawSelStart()), 10);
  // a click within 100 ms of the activation does nothing
  neighbours_->Editor.SetSelection(0, 0);
  headless_->clock = 5000;
  form->LastClickTime = 4950;
  form->FormMouseDown(20, once * form->Layout().LineHeight + 2);
  EXPECT_EQ(neighbours_->Editor.RawSelLength(), 0);
  // the word Residuals opens the Residuals window
  const TDebugLayout& layout = form->Layout();
  ASSERT_GT(layout.ResidualsLine, 0);
  form->LastClickTime = 0;
  // a click beside the word does nothing
  form->FormMouseDown(layout.ResidualsLink.Left - 3, layout.ResidualsLink.Top + 2);
  EXPECT_TRUE(ResidualsWindow() == nullptr || !ResidualsWindow()->Shown());
  form->FormMouseDown(layout.ResidualsLink.Left + 3, layout.ResidualsLink.Top + 2);
  ASSERT_NE(ResidualsWindow(), nullptr);
  EXPECT_TRUE(ResidualsWindow()->Shown());
}

TEST_F(DebugWindowsTest, ConstrainedModeListsLimitsAndOffersTheEquationCommands) {
  Solve("x^2 = 16\ny = 2\n");
  MainModule->Variable(LookupVariable(*MainModule, "x"))->Upper = 1;
  headless_->scriptedAnswers = {platform::ResultNo};
  Solve("x^2 = 16\ny = 2\n");
  TDebugForm* form = OpenDebugWindow(1, MainModule);
  ASSERT_NE(form, nullptr);
  form->ShowMenus = false;
  EXPECT_EQ(form->Frame()->windowTitle(), QStringLiteral("Constrained Variable Information"));
  const std::string all = Joined(form->Layout().Listing());
  EXPECT_NE(all.find("CONSTRAINED VARIABLES\nVariableValueLowerUpperRoutine\nx1.000E+00-infinity1.000E+00Main"), std::string::npos)
      << all;
  EXPECT_NE(all.find("CONSTRAINED EQUATIONS\nx^2=16\n"), std::string::npos) << all;
  // a click on the equation opens the menu; Jump selects the equation's text
  ClickLine(*form, LineOf(form->Layout(), "x^2=16"));
  EXPECT_EQ(form->MenuToOpen, form->ConstrainedPopup());
  form->JumptoEquationsWindow1Click();
  EXPECT_EQ(Selected(), "x^2 = 16");
  // a click on the variable opens the program's Variable Information dialog
  int opened = 0;
  TDebugForm::VariableInformationCommand = [&opened] { ++opened; };
  headless_->boxes.clear();
  ClickLine(*form, form->Layout().Hits.front().Line);
  TDebugForm::VariableInformationCommand = nullptr;
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(DebugWindowsTest, UnitCheckModeListsWholeProblemsAndItsMenuWorks) {
  std::string text = "L1 = 3 \"[m]\"\nT1 = 4 \"[s]\"\nQ = L1";
  for (int i = 0; i < 33; ++i) text += "+L1*" + std::to_string(i + 2);
  text += "+T1 \"[m]\"\nz = L1 \"[m]\"\n";
  Solve(text);
  TDebugForm* form = OpenDebugWindow(2, MainModule);
  ASSERT_NE(form, nullptr);
  form->ShowMenus = false;
  EXPECT_EQ(form->Frame()->windowTitle(), QStringLiteral("Check Units"));
  const std::vector<std::string> lines = form->Layout().Listing();
  ASSERT_GE(lines.size(), 3u) << Joined(lines);
  EXPECT_EQ(lines[0].rfind("Q=L1+L1*2", 0), 0u) << Joined(lines);
  // the problem's text is drawn as one piece, as the check made it
  EXPECT_EQ(lines[1].rfind("The dimensions of L1+L1*2", 0), 0u);
  EXPECT_NE(lines[1].find("are inconsistent."), std::string::npos) << lines[1];
  EXPECT_EQ(lines.back(), "Click the left or right mouse button on an equation to access options.");
  // a click on the message line opens the menu for the equation above it
  const std::int32_t line = LineOf(form->Layout(), "Q=L1");
  ClickLine(*form, line + 1);
  ASSERT_EQ(form->MenuToOpen, form->UnitCheckPopUp());
  form->JumptoEquationsWindow1Click();
  EXPECT_EQ(Selected().rfind("Q = L1+L1*2", 0), 0u) << Selected();
  // Set Variable Units of a main-program equation needs the Variable Information dialog
  headless_->boxes.clear();
  form->SetVariableUnits1Click();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  // Disable Unit Checking takes it out of the list
  form->Dontcheckthisequation1Click();
  EXPECT_EQ(Joined(form->Layout().Listing()).find("Q=L1"), std::string::npos);
  EXPECT_NE(Joined(form->Layout().Listing()).find("No unit consistency or conversion problems were detected."), std::string::npos);
}

TEST_F(DebugWindowsTest, UnitsDialogOfARoutineStatement) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  Solve("FUNCTION f(a, b)\n f := a + b\nEND\nx = 2 \"[m]\"\nt = 3 \"[s]\"\ny = f(x, t)\n");
  // the locals have no units until the dialog gives them: give a and b clashing ones
  TRoutineRecord* routine = RoutineTable[1].get();
  ASSERT_NE(routine, nullptr);
  for (TLocalVariable* local = routine->FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    if (local->UpperName == "A") local->Units = "m";
    if (local->UpperName == "B") local->Units = "s";
  }
  TDebugForm* form = OpenDebugWindow(2, MainModule);
  ASSERT_NE(form, nullptr);
  form->ShowMenus = false;
  const std::string all = Joined(form->Layout().Listing());
  ASSERT_NE(all.find("Function f"), std::string::npos) << all;
  ClickLine(*form, LineOf(form->Layout(), "f:=a+b"));
  ASSERT_EQ(form->MenuToOpen, form->UnitCheckPopUp()) << all;
  std::vector<std::string> rows;
  QString caption;
  results::SetModalDialogRunner([&](QDialog& dialog) {
    auto& d = dynamic_cast<results::TFuncProcUnits&>(dialog);
    caption = d.windowTitle();
    for (const results::TUnitsEntry& e : d.Entries()) rows.push_back(e.Text);
    return static_cast<int>(QDialog::Rejected);
  });
  form->SetVariableUnits1Click();
  EXPECT_EQ(caption, QStringLiteral("f:=a+b"));
  EXPECT_EQ(rows, (std::vector<std::string>{"A", "B", "F"}));
}

TEST_F(DebugWindowsTest, ResidualsListInSolvingOrderWithBlocksAndBoldVariables) {
  Solve("x + y = 3\nx - y = 1\nz = x*2\nw = 5\n");
  ASSERT_EQ(ErrorNumber, 0);
  ShowResidualsWindow();
  TResidualForm* form = ResidualsWindow();
  ASSERT_NE(form, nullptr);
  form->ShowMenus = false;
  // the pop-up menu's items, each caption as a user reads it
  ASSERT_EQ(form->PopupMenu1()->actions().size(), 3);
  EXPECT_EQ(form->PopupMenu1()->actions()[0]->text(), QStringLiteral("Jump to Equation Window"));
  EXPECT_EQ(form->PopupMenu1()->actions()[1]->text(), QStringLiteral("Check Units"));
  TRecordingCanvas target(7);
  form->Layout().Draw(target, 0, -1, 0, true);
  const std::vector<std::string> lines = target.Lines(form->Layout().LineHeight);
  ASSERT_GE(lines.size(), 6u) << Joined(lines);
  EXPECT_EQ(lines[0], "There are a total of 4 equations in 3 blocks.");
  EXPECT_EQ(lines[1], "BlockRel. Res.Abs. Res.UnitsEquation");
  EXPECT_EQ(lines[2], "00.000E+000.000E+00 OKw=5");
  // the block of x and y before z's equation, with x and y in bold in the block only
  const auto row = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
  const auto blockRow = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("x+y=3") != std::string::npos; });
  ASSERT_NE(blockRow, lines.end());
  const auto zRow = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("z=x*2") != std::string::npos; });
  ASSERT_NE(zRow, lines.end());
  EXPECT_LT(blockRow, zRow);
  (void)row;
  std::vector<std::string> bold;
  for (const auto& op : target.Calls)
    if (op.Kind == "text" && results::ResultFontKind(op.Font) == results::FontBold) bold.push_back(op.Text);
  EXPECT_EQ(std::count(bold.begin(), bold.end(), "x"), 2);  // x+y=3 and x-y=1, not z=x*2
  EXPECT_EQ(std::count(bold.begin(), bold.end(), "z"), 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Variables shown in bold font are determined by the equation(s) in each block."), lines.end());

  // the pop-up jumps to the equation; Disable Unit Checking turns its column to X
  const std::int32_t zLine = static_cast<std::int32_t>(zRow - lines.begin()) + 1;
  form->FormMouseDown(30, zLine * form->Layout().LineHeight + form->Layout().TopOffset + 2);
  ASSERT_TRUE(form->MenuOpened);
  form->JumptoEqns();
  EXPECT_EQ(Selected(), "z = x*2");
  form->IgnoreUnitConversionErrors1Click();
  EXPECT_EQ(form->Layout().Listing()[static_cast<std::size_t>(zLine - 1)], "20.000E+000.000E+00 Xz=x*2");
  EXPECT_FALSE(ProblemUnchanged);

  // Find walks the matches as whole words and beeps after the last
  EXPECT_TRUE(form->Find("x", false, false, true));
  const std::int32_t first = form->FoundLine;
  EXPECT_TRUE(form->Find("x", true, false, true));
  EXPECT_GT(form->FoundLine, first);
  EXPECT_TRUE(form->Find("x", true, false, true));
  EXPECT_FALSE(form->Find("x", true, false, true));
  EXPECT_FALSE(form->Find("xx", false, false, true));

  // Copy: four TAB-separated columns, numbers with 4 decimals, no headings
  form->CopytoClip();
  const std::string copied = headless_->clipboard;
  EXPECT_EQ(copied.rfind("0 \t0.0000E+00 \t0.0000E+00 \tw=5\r\n", 0), 0u) << copied;
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 4);
}

// One block is "1 block"; a procedure call is copied as the window shows it, without the marks of its
// compiled form.
TEST_F(DebugWindowsTest, ResidualsOfOneBlockAndACallReadAsWritten) {
  Solve("PROCEDURE twice(a : b)\n  b := 2*a\nEND\nCALL twice(3 : y)\n");
  ASSERT_EQ(ErrorNumber, 0);
  ShowResidualsWindow();
  TResidualForm* form = ResidualsWindow();
  ASSERT_NE(form, nullptr);
  TRecordingCanvas target(7);
  form->Layout().Draw(target, 0, -1, 0, true);
  const std::vector<std::string> lines = target.Lines(form->Layout().LineHeight);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "There is a total of 1 equation in 1 block.") << Joined(lines);
  form->CopytoClip();
  const std::string copied = headless_->clipboard;
  EXPECT_EQ(copied.find('~'), std::string::npos) << copied;
  EXPECT_NE(copied.find("y=twice(3"), std::string::npos) << copied;
  EXPECT_EQ(copied.find('\xFE'), std::string::npos) << copied;
}

TEST_F(DebugWindowsTest, LongListsScrollAndPaintOnlyWhatIsVisible) {
  std::string text;
  for (int i = 1; i <= 10000; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  Solve(text);
  ASSERT_EQ(ErrorNumber, 0);
  ShowResidualsWindow();
  TResidualForm* form = ResidualsWindow();
  ASSERT_NE(form, nullptr);
  // summary, headings, the equations, a blank line, the note on bold variables, a blank line
  EXPECT_EQ(form->Layout().Lines.size(), 10000u + 5u);
  TRecordingCanvas target(7);
  form->Layout().Draw(target, 5000 * form->Layout().LineHeight, 400, 0, true);
  const std::size_t drawn = target.Calls.size();
  EXPECT_LT(drawn, 300u);
  // keys and wheel
  form->View()->resize(600, 300);
  QScrollBar* v = form->View()->verticalScrollBar();
  QApplication::processEvents();
  form->FormKeyDown(Qt::Key_End);
  EXPECT_EQ(v->value(), v->maximum());
  EXPECT_GT(v->maximum(), 10000 * form->Layout().LineHeight - 400);
  form->FormKeyDown(Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  form->FormKeyDown(Qt::Key_Down);
  EXPECT_EQ(v->value(), form->Layout().LineHeight);
  form->FormMouseWheel(-120);
  EXPECT_EQ(v->value(), form->Layout().LineHeight + 240);
  form->FormKeyDown(Qt::Key_PageDown);
  EXPECT_GT(v->value(), form->Layout().LineHeight + 240);
}

TEST_F(DebugWindowsTest, AStaleWindowNeverShowsTheLinesOfAnotherProblem) {
  Solve("a = 1\nb = a + 1\n");
  ShowResidualsWindow();
  TResidualForm* form = ResidualsWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_NE(Joined(form->Layout().Listing()).find("b=a+1"), std::string::npos);
  Solve("c = 7\n");
  QImage image(400, 300, QImage::Format_RGB32);
  form->View()->viewport()->render(&image);  // paints: the lines are made again for the new problem
  const std::string all = Joined(form->Layout().Listing());
  EXPECT_EQ(all.find("b=a+1"), std::string::npos) << all;
  EXPECT_NE(all.find("c=7"), std::string::npos) << all;
  // after a reset the window is cleared
  ResetProblem();
  EXPECT_TRUE(form->Layout().Lines.empty());
}

TEST_F(DebugWindowsTest, PicturesOfTheWindowsForTheExampleProblems) {
  // With QOR_PICTURE_DIR set the pictures are kept there, so that two builds' pictures can be compared.
  const char* keep = std::getenv("QOR_PICTURE_DIR");
  const std::filesystem::path folder =
      keep != nullptr ? std::filesystem::path(keep)
                      : std::filesystem::temp_directory_path() / ("qor_debug_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto picture = [&](QWidget* window, const std::string& name) {
    window->resize(760, 420);
    QApplication::processEvents();
    const QImage image = window->grab().toImage();
    const std::string path = (folder / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    // something besides the white background was drawn
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 50) << name;
    EXPECT_GT(std::filesystem::file_size(path), 1000u) << name;
  };
  const std::string example = ReadFile(std::string(QOR_SOURCE_DIR) + "/examples/r134a_refrigeration_cycle.eqn");
  ASSERT_FALSE(example.empty());
  Solve(example);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  ShowResidualsWindow();
  picture(ResidualsWindow(), "residuals.png");
  picture(OpenDebugWindow(2, MainModule), "check_units.png");
  ReleaseDebugWindow();
  QApplication::processEvents();
  picture(OpenAfterSolve(RankineWithTypo), "debug.png");
  ReleaseDebugWindow();
  QApplication::processEvents();
  Solve("x^2 = 16\n");
  MainModule->Variable(LookupVariable(*MainModule, "x"))->Upper = 1;
  headless_->scriptedAnswers = {platform::ResultNo};
  Solve("x^2 = 16\n");
  picture(OpenDebugWindow(1, MainModule), "constrained.png");
  if (keep == nullptr) std::filesystem::remove_all(folder);
}

TEST_F(DebugWindowsTest, ClosingTheCountDiagnosisReleasesItAndTheCompiledProblem) {
  TDebugForm* form = OpenAfterSolve(RankineWithTypo);
  ASSERT_NE(form, nullptr);
  form->Frame()->resize(500, 250);
  const QPoint place = form->Frame()->pos();
  form->Frame()->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(DebugWindow(), nullptr);
  EXPECT_FALSE(DebugWindowOpened);
  EXPECT_EQ(MainModule->FirstEquation, nullptr);  // the next Solve compiles again
  // the next opening comes back at the remembered place and size
  form = OpenAfterSolve(RankineWithTypo);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Frame()->size(), QSize(500, 250));
  EXPECT_EQ(form->Frame()->pos(), place);
}

}  // namespace
}  // namespace qor::debug
