#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>

#include <QApplication>
#include <QGroupBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QTest>
#include <QTableView>
#include <QHeaderView>
#include <QTextCursor>

#include "commands/command_registry.h"
#include "compiler/compiling_window.h"
#include "core/external_routines.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/plot_records.h"
#include "core/problem_model.h"
#include "core/warnings.h"
#include "diagram/diagram_window.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "formatted/formatted_form.h"
#include "files/problem_file.h"
#include "platform/headless.h"
#include "plots/plot_window.h"
#include "results/solution_form.h"
#include "table_windows/table_item_model.h"
#include "settings_dialogs/preferences_dialog.h"
#include "settings_dialogs/save_prompts.h"
#include "settings_dialogs/unit_system_dialog.h"
#include "shell/calculation_windows.h"
#include "shell/equation_form.h"
#include "shell/fatal_exit.h"
#include "shell/find_replace.h"
#include "shell/modal_runner.h"
#include "shell/save_dialog.h"
#include "shell/startup.h"
#include "shell/window_places.h"
#include "shell_test_support.h"
#include "table_windows/table_dialogs.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"
#include "tables/table_text.h"
#include "window_kit/modal_dialog.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    Preferences.SetWord(31, 8);  // recent-file count
    DefaultPreferences.SetWord(31, 8);
    folder_ = fs::temp_directory_path() / ("qor_shell_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
  }
  void TearDown() override {
    window_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }
  // The window shown at 1200 x 900 with `x = 2`, `y = x + 1` and a Parametric table of x over 3 runs made
  // through the New Parametric Table dialog.
  void ShowWithATableOfX() {
    window_->resize(1200, 900);
    window_->show();
    Memo().SetText("x = 2\r\ny = x + 1\r\n");
    results::SetModalDialogRunner([](QDialog& d) {
      auto& dialog = dynamic_cast<table_windows::TNewTableDlg&>(d);
      const auto found = dialog.VarList()->findItems(QStringLiteral("x"), Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1);
      if (!found.empty()) found.front()->setSelected(true);
      dialog.Include();
      dialog.Runs()->setValue(3);
      dialog.accept();
      return dialog.result();
    });
    EXPECT_TRUE(commands::Commands().Trigger("Tables.NewParametric"));
    results::SetModalDialogRunner({});
  }
  void Type(const QString& text) {
    Memo().setFocus();
    for (const QChar c : text) {
      if (c == u'\n') {
        QTest::keyClick(&Memo(), Qt::Key_Return);
      } else {
        QTest::keyClicks(&Memo(), QString(c));
      }
    }
  }
  // A Lookup table of 2 rows and 2 columns with the title, made as the New Lookup Table dialog makes it.
  static void LookupTableForTest(const std::string& title) {
    TDiagnostic failure;
    TTableForm* form = NewTable(TableLookup, 2, 2, failure);
    ASSERT_NE(form, nullptr);
    form->TableTitle = title;
    if (TTableRecord* record = form->Record(form->CurrentTable)) record->Title = title;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // The item of a main-menu menu by its caption, with the menu opened and closed as the user does.
  QAction* MenuItem(const QString& menuCaption, const QString& itemCaption) {
    for (QAction* top : window_->menuBar()->actions()) {
      if (top->text() != menuCaption || top->menu() == nullptr) continue;
      QMenu* menu = top->menu();
      Q_EMIT menu->aboutToShow();
      QAction* found = nullptr;
      for (QAction* item : menu->actions())
        if (item->text() == itemCaption) found = item;
      return found;
    }
    return nullptr;
  }
  void CloseMenu(const QString& menuCaption) {
    for (QAction* top : window_->menuBar()->actions())
      if (top->text() == menuCaption && top->menu() != nullptr) Q_EMIT top->menu()->aboutToHide();
  }
  std::string ReadAll(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : headless_->boxes) texts.push_back(box.text);
    return texts;
  }

  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
  std::unique_ptr<TQOR_D> window_;
};

// The frame, its document windows and its dialogs carry the program's own icon, not the toolkit's.
TEST_F(MainWindowTest, TheWindowsCarryTheProgramsIcon) {
  const QIcon own(QStringLiteral(":/qorvant.svg"));
  ASSERT_FALSE(own.isNull());
  const QImage expected = own.pixmap(32, 32).toImage();
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(window_->windowIcon().pixmap(32, 32).toImage(), expected);
  EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), expected);
  QMdiSubWindow* frame = window_->Equations()->Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowIcon().pixmap(32, 32).toImage(), expected);
}

TEST_F(MainWindowTest, TheEditorIsTheEnginesEquationsTextWithCrLfOffsets) {
  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("x = 2\ny = x + 1\n"));
  EXPECT_EQ(Memo().Text(), "x = 2\r\ny = x + 1\r\n");
  EXPECT_EQ(Memo().LineOffset(1), 7);
  Memo().SetSelection(7, 1);
  EXPECT_EQ(Memo().textCursor().selectedText(), QStringLiteral("y"));
  EXPECT_EQ(Memo().SelStart(), 7);
  EXPECT_EQ(Memo().LineFromChar(8), 1);
  EXPECT_EQ(CurrentNeighbours().Editor, &Memo());
}

TEST_F(MainWindowTest, SolveShowsTheSolutionAndAFailureTheLastIterationCaption) {
  Memo().SetText("x = 2\r\ny = x^2 + 1\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent) << (BoxTexts().empty() ? "" : BoxTexts().back());
  EXPECT_TRUE(window_->Solution()->Shown());
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Solution"));
  EXPECT_TRUE(window_->Solution()->Listing().contains(QStringLiteral("y = 5")));
  EXPECT_FALSE(window_->Calculating);

  Memo().SetText("x = 2\r\nx = 3\r\n");
  window_->RunCommand("Calculate.Solve");
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_FALSE(window_->Solution()->Shown());
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Last Iteration Values"));

  // a solve while one runs is ignored
  headless_->boxes.clear();
  window_->Calculating = true;
  Memo().SetText("x = 4\r\n");
  window_->RunCommand("Calculate.Solve");
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_FALSE(SolutionCurrent);
}

// The title follows complex mode and the tool bar follows the Preferences choice: the tool bar hidden by
// Preferences is gone from the window at once, and shown again it reads the unit system in force.
TEST_F(MainWindowTest, TheTitleAndTheToolBarFollowTheSettingsWhateverTheToolBarOption) {
  window_->resize(1200, 900);
  window_->show();
  const auto preferences = [this](bool speedbar, bool complex) {
    const TModalRunner saved = SetModalRunner([speedbar, complex](QDialog& d) {
      auto& dialog = dynamic_cast<settings_dialogs::TPreferencesDlg&>(d);
      dialog.SpeedbarCB->setChecked(speedbar);
      dialog.DoComplexBox->setChecked(complex);
      dialog.OKBtn->click();
      return dialog.result();
    });
    EXPECT_TRUE(commands::Commands().Trigger("Options.Preferences"));
    SetModalRunner(saved);
    window_->Idle();
  };
  const auto complexInTitle = [this] { return window_->windowTitle().contains(QStringLiteral("Complex Mode")); };
  preferences(false, true);
  EXPECT_TRUE(window_->Speedbar()->isHidden());
  EXPECT_TRUE(complexInTitle()) << window_->windowTitle().toStdString();
  preferences(false, false);
  EXPECT_FALSE(complexInTitle()) << window_->windowTitle().toStdString();

  UnitSettings.UnitSystem = 1;
  window_->Idle();
  UnitSettings.UnitSystem = 0;
  preferences(true, false);
  EXPECT_FALSE(window_->Speedbar()->isHidden());
  EXPECT_EQ(window_->ToolButton(QStringLiteral("UnitSystemButton1"))->iconText(), QStringLiteral("SI"));
}

// Results calculated in other units are not shown under the new units' names: OK and Store of the unit
// system take the Solution window away until the next calculation.
TEST_F(MainWindowTest, TheSolutionOfOtherUnitsIsNotShownAfterTheUnitSystemChanges) {
  const TUnitSettings before = UnitSettings;
  const TUnitSettings defaultsBefore = DefaultUnitSettings;
  for (const bool store : {false, true}) {
    SCOPED_TRACE(store ? "Store" : "OK");
    Memo().SetText("T = 300\r\nh = 2*T\r\n");
    window_->RunCommand("Calculate.Solve");
    ASSERT_TRUE(SolutionCurrent);
    ASSERT_TRUE(window_->Solution()->Shown());
    const TModalRunner saved = SetModalRunner([store](QDialog& d) {
      auto& dialog = dynamic_cast<settings_dialogs::TUnitSysDlg&>(d);
      dialog.KelvinButton->setChecked(true);
      (store ? dialog.StoreBtn : dialog.OKBtn)->click();
      return dialog.result();
    });
    EXPECT_TRUE(commands::Commands().Trigger("Options.UnitSystem"));
    SetModalRunner(saved);
    EXPECT_FALSE(SolutionCurrent);
    EXPECT_FALSE(window_->Solution()->Shown());
    UnitSettings = before;
    DefaultUnitSettings = defaultsBefore;
  }
}

// A change is an edit of what the problem file holds: opening a problem and only checking or solving it
// (arrays among its variables, which fill the Arrays table) asks no question about saving it.
TEST_F(MainWindowTest, CheckingOrSolvingAloneLeavesTheProblemUnchanged) {
  const char* texts[] = {"x = 2\r\ny = x + 1\r\n", "h[1] = 2\r\nh[2] = h[1] + 1\r\n"};
  for (const char* text : texts) {
    for (const char* command : {"Calculate.Check", "Calculate.Solve"}) {
      SCOPED_TRACE(std::string(text) + command);
      Memo().SetText(text);
      const std::string file = (folder_ / "solved.QOR").string();
      ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
      window_->ProblemFile().OpenFileName(file);
      ASSERT_TRUE(ProblemUnchanged);
      window_->RunCommand(command);
      EXPECT_TRUE(ProblemUnchanged);
    }
  }
}

// A file that shows the Diagram (maximised, on top) brings it back so, though the window is otherwise
// made only when first asked for; it stays the window on top when the main window is next activated.
// The window the file names active is the one maximised, also when another window became the active one
// while the file was read (the idle pass follows the area's active window).
TEST_F(MainWindowTest, AFileThatShowsTheDiagramBringsItBackMaximised) {
  window_->resize(1200, 900);
  window_->show();
  for (TWindowPlacement& p : WindowPlacements) p = TWindowPlacement{};
  TWindowPlacement& equations = WindowPlacements[static_cast<std::size_t>(TagEquations)];
  equations = TWindowPlacement{true, true, false, 10, 50, 500, 400, 2};
  TWindowPlacement& diagram = WindowPlacements[static_cast<std::size_t>(TagDiagram)];
  diagram = TWindowPlacement{true, true, true, 20, 60, 620, 460, 1};
  FileActiveChildWindow = TagDiagram;
  ActiveChildWindow = TagEquations;  // the idle pass followed the Equations window during the read
  ArrangeWindowsAfterRead(*window_->Area());
  QApplication::processEvents();
  diagram::TDiagramForm* form = diagram::DiagramWindowIfMade();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Frame()->isVisible());
  EXPECT_TRUE(form->Frame()->isMaximized());
  EXPECT_EQ(window_->Area()->activeSubWindow(), form->Frame());
}

// A file that shows the Formatted Equations window brings it back at its place also when the window has
// not been made yet (a problem named on the command line): every window the file shows is shown.
TEST_F(MainWindowTest, AFileThatShowsTheFormattedEquationsBringsThemBackBeforeTheyWereAskedFor) {
  window_->resize(1200, 900);
  window_->show();
  ASSERT_EQ(window_->Area()->findChild<formatted::TFormattedForm*>(), nullptr);
  for (TWindowPlacement& p : WindowPlacements) p = TWindowPlacement{};
  WindowPlacements[static_cast<std::size_t>(TagEquations)] = TWindowPlacement{true, true, false, 10, 50, 500, 400, 2};
  WindowPlacements[static_cast<std::size_t>(TagFormatted)] = TWindowPlacement{true, true, false, 520, 60, 1020, 460, 1};
  FileActiveChildWindow = TagFormatted;
  ArrangeWindowsAfterRead(*window_->Area());
  QApplication::processEvents();
  auto* form = window_->Area()->findChild<formatted::TFormattedForm*>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Frame()->isVisible());
  EXPECT_EQ(form->Frame()->geometry(), QRect(516, 18, 500, 400));
  EXPECT_EQ(window_->Area()->activeSubWindow(), form->Frame());
}

TEST_F(MainWindowTest, TheVariableHintShowsTheSelectedVariableAfterASolve) {
  Memo().SetText("D = 2\r\nArea = pi*D^2/4\r\n");
  Memo().SetSelection(7, 4);  // "Area"
  ASSERT_EQ(Memo().textCursor().selectedText(), QStringLiteral("Area"));
  const QRect box = Memo().cursorRect();
  const QPoint overSelection = box.center() - QPoint(Memo().fontMetrics().horizontalAdvance(u'A') * 2, 0);
  EXPECT_TRUE(Memo().VariableHint(overSelection).isEmpty());  // nothing before a solve
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  Memo().SetSelection(7, 4);
  EXPECT_EQ(Memo().VariableHint(overSelection), QStringLiteral("Area=3.142"));
  EXPECT_TRUE(Memo().VariableHint(QPoint(1, Memo().viewport()->height() - 2)).isEmpty());  // outside the selection
}

TEST_F(MainWindowTest, ACompileErrorSelectsTheErringEquation) {
  std::string text;
  for (int i = 1; i <= 11; ++i) text += "a" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
  text += "b = (a1 + \r\n";  // line 12 does not compile
  Memo().SetText(text);
  window_->RunCommand("Calculate.Solve");
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(Memo().LineFromChar(Memo().SelStart()), 11);
  EXPECT_TRUE(Memo().textCursor().selectedText().startsWith(QStringLiteral("b")));
}

// A compile error far down a long text scrolls the editor so that the erring line stands in the middle
// third of the visible lines, not at the bottom edge where a plain selection leaves it.
TEST_F(MainWindowTest, ACompileErrorCentresTheErringLineInTheEditor) {
  window_->resize(900, 700);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  std::string text;
  for (int i = 1; i <= 200; ++i)
    text += (i == 120 ? std::string("b = (a1 + ") : "a" + std::to_string(i) + " = " + std::to_string(i)) + "\r\n";
  Memo().SetText(text);
  Memo().verticalScrollBar()->setValue(0);
  window_->RunCommand("Calculate.Solve");
  ASSERT_FALSE(headless_->boxes.empty());
  ASSERT_EQ(Memo().LineFromChar(Memo().SelStart()), 119);
  QApplication::processEvents();
  const int first = Memo().cursorForPosition(QPoint(2, 2)).blockNumber();
  const int visible = Memo().viewport()->height() / Memo().fontMetrics().lineSpacing();
  ASSERT_GT(visible, 5);
  EXPECT_GE(119, first + visible / 3) << "first visible line " << first << ", " << visible << " lines";
  EXPECT_LT(119, first + 2 * visible / 3) << "first visible line " << first << ", " << visible << " lines";
}

// The engine's file dialogs are Qt's in the program: $OPENLOOKUP ? asks for the file through a Qt file
// dialog (its caption and filters from the request), and the table chosen there is the one the equations
// read. Without the window the headless form answers again.
TEST_F(MainWindowTest, TheEnginesFileDialogsAreQtDialogs) {
  EXPECT_NE(InstalledFileDialogs(), nullptr);
  const std::string path = (folder_ / "steps.csv").string();
  std::ofstream(path) << "1" << ArgumentSeparator << "10\n2" << ArgumentSeparator << "20\n";
  QString caption;
  QStringList filters;
  QTimer answer;
  answer.setInterval(20);
  // A shown file dialog leaves the typed name alone while its name field has the focus (as it has once
  // the dialog is active), so the focus is taken off it before the file is chosen.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answer.stop();
    caption = dialog->windowTitle();
    filters = dialog->nameFilters();
    if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
    dialog->selectFile(QString::fromStdString(path));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  answer.start();
  Memo().SetText("$OPENLOOKUP ?\r\ny = Lookup('steps', 2, 2)\r\n");
  window_->RunCommand("Calculate.Solve");
  answer.stop();
  EXPECT_EQ(caption, QStringLiteral("Open Lookup File"));
  EXPECT_FALSE(filters.isEmpty());
  ASSERT_TRUE(SolutionCurrent) << (BoxTexts().empty() ? "" : BoxTexts().back());
  EXPECT_EQ(window_->Solution()->Listing().contains(QStringLiteral("y = 20")), true)
      << window_->Solution()->Listing().toStdString();

  window_.reset();
  EXPECT_EQ(InstalledFileDialogs(), nullptr);
}

TEST_F(MainWindowTest, SolveTableWithoutATableGives304) {
  window_->RunCommand("Calculate.SolveTable");
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "A Parametric table must exist to use this command.");
}

TEST_F(MainWindowTest, SolveTableSolvesEveryRunOfTheParametricTable) {
  Memo().SetText("y = 2*x + 1\r\n");
  window_->RunCommand("Calculate.Check");
  ASSERT_TRUE(ReadParametricResultsText("x\ty\r\n1\t\r\n2\t\r\n3\t\r\n", "runs.txt")) << ErrorNumber;
  headless_->boxes.clear();
  // F3 opens the Solve Table dialog; its OK solves the table's run range (every run of a new table)
  int dialogs = 0;
  results::SetModalDialogRunner([&dialogs](QDialog& dialog) {
    ++dialogs;
    dialog.accept();
    return dialog.result();
  });
  window_->RunCommand("Calculate.SolveTable");
  results::SetModalDialogRunner({});
  EXPECT_EQ(dialogs, 1);
  const TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  const TTableColumn* y = form->FirstColumn->Next.get();
  for (int run = 1; run <= 3; ++run) EXPECT_DOUBLE_EQ(static_cast<double>(y->Cell(run)), 2.0 * run + 1) << run;
  EXPECT_FALSE(window_->Calculating);
}

TEST_F(MainWindowTest, CanClearAsksTheRightQuestionAndHonoursTheAnswer) {
  // unchanged: no question, whatever the file's form (nothing was changed or saved)
  for (const char* file : {"/data/pump.qor", "/w/DATA.TXT", "/w/pump.eqn", ""}) {
    ProblemUnchanged = true;
    window_->ProblemFile().FileName = file;
    EXPECT_TRUE(window_->ProblemFile().CanClear()) << file;
    EXPECT_TRUE(headless_->boxes.empty()) << file;
  }
  // a text problem only opened, solved and opened again asks nothing either
  window_->ProblemFile().ReadaFile(Write("look.eqn", "x = 1\r\ny = 2*x\r\n"));
  window_->RunCommand("Calculate.Solve");
  headless_->boxes.clear();
  EXPECT_TRUE(window_->ProblemFile().CanClear());
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;

  struct Case {
    std::string file;
    bool unchanged;
    int answer;
    bool result;
    std::string question;
  } cases[] = {
      {"", false, MrCancel, false, "Untitled file has changed. Save?"},
      {"/w/DATA.TXT", false, MrNo, true, "File /w/DATA.TXT has changed.  Save?"},
      {"/w/pump.qor", false, MrCancel, false, "File /w/pump.qor has changed.  Save?"},
  };
  for (const Case& c : cases) {
    headless_->boxes.clear();
    headless_->scriptedAnswers = {c.answer};
    window_->ProblemFile().FileName = c.file;
    ProblemUnchanged = c.unchanged;
    EXPECT_EQ(window_->ProblemFile().CanClear(), c.result) << c.question;
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, c.question);
    // the question box: "File Changed", the question icon, Yes, No and Cancel
    EXPECT_EQ(headless_->boxes[0].caption, "File Changed");
    EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(headless_->boxes[0].buttons, platform::ButtonYes | platform::ButtonNo | platform::ButtonCancel);
  }

  // Yes on a changed .TXT saves it under its .QOR name, which becomes the current file
  const std::string txt = Write("DATA.TXT", "x = 1\r\n");
  window_->ProblemFile().ReadaFile(txt);
  Type(QStringLiteral("y = 2\n"));
  headless_->scriptedAnswers = {MrYes};
  EXPECT_TRUE(window_->ProblemFile().CanClear());
  EXPECT_EQ(window_->ProblemFile().FileName, (folder_ / "DATA.QOR").string());
  EXPECT_TRUE(fs::exists(folder_ / "DATA.QOR"));
  // what was written is named: the newest recent file and the Save item are the .QOR, the text file
  // stays listed below it
  const QStringList& recent = window_->ProblemFile().RecentFiles;
  ASSERT_GE(recent.size(), 2);
  EXPECT_EQ(recent.back().toStdString(), (folder_ / "DATA.QOR").string());
  EXPECT_EQ(recent[recent.size() - 2].toStdString(), txt);
  EXPECT_NE(MenuItem(QStringLiteral("&File"), QString::fromStdString(MessageTextOf(msg::Save) + (folder_ / "DATA.QOR").string())),
            nullptr);
  CloseMenu(QStringLiteral("&File"));
}

TEST_F(MainWindowTest, SaveAndReopenKeepTheTextAndTheRecentListMovesTheEntryToTheTop) {
  Memo().SetText("x = 2\r\n{a comment} y = x + 1\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "first.qor").string()));
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("first.qor")));
  window_->RunCommand("File.New");
  EXPECT_TRUE(Memo().toPlainText().isEmpty());
  EXPECT_TRUE(window_->ProblemFile().FileName.empty());

  std::vector<std::string> files;
  for (int i = 0; i < 9; ++i) files.push_back(Write("p" + std::to_string(i) + ".txt", "x = " + std::to_string(i) + "\r\n"));
  window_->ProblemFile().ReadaFile((folder_ / "first.qor").string());
  EXPECT_EQ(Memo().Text(), "x = 2\r\n{a comment} y = x + 1\r\n");
  for (const std::string& f : files) window_->ProblemFile().ReadaFile(f);
  ASSERT_EQ(window_->ProblemFile().RecentFiles.size(), 8);  // the oldest (first.qor) dropped
  EXPECT_EQ(window_->ProblemFile().RecentFiles.back().toStdString(), files[8]);
  headless_->boxes.clear();
  window_->ProblemFile().OpenFileItem(0);              // the oldest entry still listed: p1
  EXPECT_EQ(window_->ProblemFile().RecentFiles.back().toStdString(), files[1]);
  EXPECT_EQ(window_->ProblemFile().FileName, files[1]);
  EXPECT_TRUE(headless_->boxes.empty());  // an unchanged .txt is left without asking to save it as .QOR
  // the File menu lists the newest first
  const QList<QAction*> items = window_->FileMenu()->actions();
  EXPECT_TRUE(items.back()->text().startsWith(QStringLiteral("8. ")));
  bool firstListed = false;
  for (QAction* a : items) firstListed |= a->text() == QStringLiteral("1. ") + QString::fromStdString(files[1]);
  EXPECT_TRUE(firstListed);

  // a listed file that no longer exists is reported and dropped
  fs::remove(files[5]);
  const int tag = static_cast<int>(window_->ProblemFile().RecentFiles.indexOf(QString::fromStdString(files[5])));
  headless_->boxes.clear();
  window_->ProblemFile().OpenFileItem(tag);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, files[5] + " no longer exists");
  EXPECT_FALSE(window_->ProblemFile().RecentFiles.contains(QString::fromStdString(files[5])));
}

TEST_F(MainWindowTest, MergeInsertsTheEquationsOfAFileAtTheCaret) {
  Memo().SetText("a = 1\r\nc = 3\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "base.qor").string()));
  Memo().SetText("b = 2\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "middle.qor").string()));
  window_->ProblemFile().ReadaFile((folder_ / "base.qor").string());
  Memo().SetSelection(7, 0);  // the start of line 2
  window_->ProblemFile().MergeChosenFile((folder_ / "middle.qor").string());
  EXPECT_EQ(Memo().Text(), "a = 1\r\nb = 2\r\nc = 3\r\n");
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(window_->ProblemFile().FileName, (folder_ / "base.qor").string());  // the merged file does not become current
  Memo().SetSelection(0, 0);
  window_->ProblemFile().MergeChosenFile(Write("more.txt", "z = 9\r\n"));
  EXPECT_EQ(Memo().Text(), "z = 9\r\na = 1\r\nb = 2\r\nc = 3\r\n");
}

// Merging an export file (or a problem file) is a text merge: its Equations text goes in at the caret, the
// rest of the problem stays, Undo takes the merge back, and the file that stays current is the problem's.
TEST_F(MainWindowTest, MergeOfAnExportFileInsertsItsEquationsAndCanBeUndone) {
  Memo().SetText("b = 2\r\n");
  UnitSettings.PressureUnit = 3;
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "other.xpt").string()));
  Memo().SetText("a = 1\r\nc = 3\r\n");
  UnitSettings.PressureUnit = 1;
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "base.qor").string()));
  window_->ProblemFile().ReadaFile((folder_ / "base.qor").string());
  const std::string caption = window_->windowTitle().toStdString();
  for (const char* merged : {"other.xpt", "base.qor"}) {
    Memo().SetSelection(7, 0);
    ASSERT_TRUE(window_->ProblemFile().MergeChosenFile((folder_ / merged).string())) << merged;
    EXPECT_EQ(Memo().Text(), std::string("a = 1\r\n") + (merged[0] == 'o' ? "b = 2\r\n" : "a = 1\r\nc = 3\r\n") + "c = 3\r\n")
        << merged;
    EXPECT_EQ(UnitSettings.PressureUnit, 1) << merged;
    EXPECT_EQ(window_->ProblemFile().FileName, (folder_ / "base.qor").string()) << merged;
    EXPECT_EQ(window_->windowTitle().toStdString(), caption) << merged;
    EXPECT_FALSE(ProblemUnchanged) << merged;
    Memo().undo();
    EXPECT_EQ(Memo().Text(), "a = 1\r\nc = 3\r\n") << merged;
  }
}

// A text problem of length characters (CR LF lines of short equations with a comment each); with
// commentAcross, a comment opens shortly before the editor's limit and closes after it.
std::string EquationsText(std::size_t length, bool commentAcross = false) {
  std::string text;
  const std::size_t body = commentAcross ? static_cast<std::size_t>(EditorCharacterLimit) - 300 : length;
  for (int i = 1; text.size() + 200 < body; ++i)
    text += "x" + std::to_string(i) + " = " + std::to_string(i) + "  {" + std::string(60, 'p') + "}\r\n";
  if (commentAcross) {
    const std::size_t open = static_cast<std::size_t>(EditorCharacterLimit) - 40;
    while (text.size() < open) text += ' ';
    text += "{ a comment across the limit";
    while (text.size() < static_cast<std::size_t>(EditorCharacterLimit) + 40) text += '.';
    text += "}\r\n";
  }
  while (text.size() + 11 < length) text += ' ';
  text += "\r\nlast = 42";
  while (text.size() < length) text += ' ';
  return text;
}

// Open and Merge refuse a text beyond the editor's character limit with message 399, never cut: the editor
// keeps what it held, and a sound file whose comment crosses the limit is not read as a cut comment. A text
// at the limit opens whole; a merge is refused when the two texts together would not fit. The Open and
// Merge commands that macro lines and requests run stop with the message.
TEST_F(MainWindowTest, OpenAndMergeRefuseATextBeyondTheEditorLimit) {
  const std::string limitMessage = "This operation exceeds the 196608 maximum character limit of the editor.  Sorry...";
  const std::string fits = Write("fits.txt", EquationsText(EditorCharacterLimit));
  const std::string over = Write("over.txt", EquationsText(EditorCharacterLimit + 1));
  const std::string across = Write("across.txt", EquationsText(EditorCharacterLimit + 200, true));
  ASSERT_EQ(fs::file_size(over), static_cast<std::uintmax_t>(EditorCharacterLimit) + 1);

  ASSERT_TRUE(window_->ProblemFile().OpenChosenFile(fits));
  EXPECT_EQ(Memo().Text().size(), static_cast<std::size_t>(EditorCharacterLimit));
  EXPECT_NE(Memo().Text().find("last = 42"), std::string::npos);
  EXPECT_EQ(window_->ProblemFile().FileName, fits);

  for (const std::string& file : {over, across}) {
    Memo().SetText("a = 1\r\n");
    headless_->boxes.clear();
    EXPECT_FALSE(window_->ProblemFile().OpenChosenFile(file)) << file;
    ASSERT_EQ(headless_->boxes.size(), 1u) << file;
    EXPECT_EQ(headless_->boxes[0].text, limitMessage);
    EXPECT_EQ(Memo().Text(), "a = 1\r\n");  // nothing of the file, cut or whole
    EXPECT_TRUE(window_->ProblemFile().FileName.empty());
    EXPECT_EQ(window_->ProblemFile().ReadFailure.MessageId, msg::OperationExceedsMaximumCharacter);

    headless_->boxes.clear();
    EXPECT_FALSE(window_->ProblemFile().MergeChosenFile(file)) << file;
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, limitMessage);
    EXPECT_EQ(Memo().Text(), "a = 1\r\n");
  }

  // a file that fits alone, merged into a text that leaves it no room
  Memo().SetText("a = 1\r\n");
  headless_->boxes.clear();
  EXPECT_FALSE(window_->ProblemFile().MergeChosenFile(fits));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, limitMessage);
  EXPECT_EQ(Memo().Text(), "a = 1\r\n");
  const std::string small = Write("small.txt", EquationsText(EditorCharacterLimit - 100));
  EXPECT_TRUE(window_->ProblemFile().MergeChosenFile(small));
  EXPECT_NE(Memo().Text().find("last = 42"), std::string::npos);

  // the commands a macro line or a request runs stop with the message
  commands::TCommandRequest open;
  open.Kind = commands::TCommandKind::Open;
  open.File = over;
  open.Silent = true;
  const commands::TCommandOutcome opened = window_->Registry().Run(open);
  EXPECT_FALSE(opened.Ok);
  EXPECT_EQ(opened.Message, limitMessage);
  commands::TCommandRequest merge = open;
  merge.Kind = commands::TCommandKind::Merge;
  const commands::TCommandOutcome merged = window_->Registry().Run(merge);
  EXPECT_FALSE(merged.Ok);
  EXPECT_EQ(merged.Message, limitMessage);
}

// The editor's limit counts line ends as the editor holds them (CR LF, two characters), on every way in
// and on the save: a text of LF lines under the limit in bytes but over it in the editor does not open,
// paste or type its way in; a text the window holds saves and opens again, and a save of more is refused
// before anything is written.
TEST_F(MainWindowTest, TheEditorLimitCountsLineEndsAsTwoCharactersEverywhere) {
  // 4,352 LF lines: 195,764 characters as bytes, 200,116 as the editor holds them
  std::string lines;
  for (int i = 0; lines.size() < 195764 - 46; ++i) lines += i % 3 == 0 ? "{ a comment line that fills up the line ... }\n" : i % 3 == 1 ? "a = 2                                        \n" : "b = a*3                                      \n";
  while (lines.size() < 195764) lines.insert(lines.size() - 1, " ");
  ASSERT_EQ(lines.size(), 195764u);
  ASSERT_GT(EditorTextLength(lines), EditorCharacterLimit);
  const std::string lf = Write("lf.txt", lines);
  Memo().SetText("a = 1\r\n");
  headless_->boxes.clear();
  EXPECT_FALSE(window_->ProblemFile().OpenChosenFile(lf));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text.rfind("This operation exceeds the 196608 maximum character limit", 0), 0u);
  EXPECT_EQ(Memo().Text(), "a = 1\r\n");
  EXPECT_FALSE(window_->ProblemFile().MergeChosenFile(lf));
  EXPECT_EQ(Memo().Text(), "a = 1\r\n");

  // pasting the same text, and typing a line end past the limit, are refused
  QApplication::clipboard()->setText(QString::fromStdString(lines));
  Memo().paste();
  EXPECT_EQ(Memo().Text(), "a = 1\r\n");
  std::string full(static_cast<std::size_t>(EditorCharacterLimit) - 3, 'c');
  full.insert(10, "\r\n");
  Memo().SetText(full);
  ASSERT_EQ(Memo().Text().size(), static_cast<std::size_t>(EditorCharacterLimit) - 1);
  QTextCursor end = Memo().textCursor();
  end.movePosition(QTextCursor::End);
  Memo().setTextCursor(end);
  Type(QStringLiteral("\n"));
  EXPECT_EQ(Memo().Text().size(), static_cast<std::size_t>(EditorCharacterLimit) - 1);
  Type(QStringLiteral("d"));  // one character still fits
  EXPECT_EQ(Memo().Text().size(), static_cast<std::size_t>(EditorCharacterLimit));

  // what the window holds saves and opens again
  const std::string saved = (folder_ / "full.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(saved));
  const std::string held = Memo().Text();
  Memo().SetText("");
  ASSERT_TRUE(window_->ProblemFile().OpenChosenFile(saved));
  EXPECT_EQ(Memo().Text(), held);
  // a text past the limit (set from outside the editor's ways in) is not saved: the old file stays
  Memo().SetText(lines);
  headless_->boxes.clear();
  EXPECT_FALSE(window_->ProblemFile().SaveAsFile(saved));
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_NE(headless_->boxes.back().text.find("could not be opened again"), std::string::npos) << headless_->boxes.back().text;
  Memo().SetText("");
  ASSERT_TRUE(window_->ProblemFile().OpenChosenFile(saved));
  EXPECT_EQ(Memo().Text(), held);
}

TEST_F(MainWindowTest, AutosaveWritesTheTildeCopyAndLeavesCaptionAndChangedState) {
  Memo().SetText("x = 2\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "PUMP.qor").string()));
  Type(QStringLiteral("y = 3\n"));
  ASSERT_FALSE(ProblemUnchanged);
  const QString caption = window_->windowTitle();
  window_->ProblemFile().AutoSaveTimerTimer();
  EXPECT_TRUE(fs::exists(folder_ / "~PUMP.qor"));
  EXPECT_EQ(window_->ProblemFile().AutoSaveFileName, (folder_ / "~PUMP.qor").string());
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(window_->windowTitle(), caption);
  // opening another problem deletes the copy
  window_->ProblemFile().ReadaFile(Write("other.txt", "z = 1\r\n"));
  EXPECT_FALSE(fs::exists(folder_ / "~PUMP.qor"));
}

TEST_F(MainWindowTest, FindNextReplaceAndReplaceAll) {
  Memo().SetText("T1 = 2\r\nT = T1 + t\r\naa = 1\r\n");
  TFindDialog& find = *window_->FindDialog();
  find.Activate();
  find.FindWhat->setText(QStringLiteral("T"));
  find.WholeWord->setChecked(true);
  find.TopRB->setChecked(true);
  find.FindNextClick();
  EXPECT_EQ(Memo().textCursor().selectionStart(), 7);  // "T" alone, not the T of T1
  find.FindNextClick();
  EXPECT_EQ(Memo().textCursor().selectionStart(), 16);  // "t", case ignored
  EXPECT_EQ(find.Cancel->text(), QStringLiteral("Done"));
  window_->Search().LastSearchWasFind = true;
  window_->RunCommand("Search.Next");  // nothing further: the selection stays and a beep sounds
  EXPECT_EQ(Memo().textCursor().selectionStart(), 17);

  // opened over the Residuals window the dialog searches it from the top for whole words, whatever the
  // last search of the equations chose; over the equations again, their choices come back
  find.WholeWord->setChecked(false);
  find.CursorPosRB->setChecked(true);
  find.Options = 0;
  find.FromCursor = true;
  find.CallerTag = TagResiduals;
  find.Activate();
  EXPECT_TRUE(find.WholeWord->isChecked());
  EXPECT_TRUE(find.TopRB->isChecked());
  EXPECT_TRUE(find.StartAt->isHidden());
  find.CallerTag = TagEquations;
  find.Activate();
  EXPECT_FALSE(find.WholeWord->isChecked());
  EXPECT_TRUE(find.CursorPosRB->isChecked());

  TReplaceDialog& replace = *window_->ReplaceDialog();
  replace.Activate();
  EXPECT_EQ(replace.FindWhat->text(), QStringLiteral("T"));  // shared with Find
  replace.FindWhat->setText(QStringLiteral("a"));
  replace.ReplaceWith->setText(QStringLiteral("b"));
  replace.WholeWord->setChecked(false);
  replace.TopRB->setChecked(true);
  replace.ReplaceAllClick();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("T1 = 2\nT = T1 + t\nbb = 1\n"));
}

// Replace and Replace All replace the selection only when it is a match by the dialog's own options
// (Match case, Match whole word only); any other selection (one that Find chose with other options, or
// one the user made) stays, and the next match is found instead.
TEST_F(MainWindowTest, ReplaceTakesTheSelectionOnlyWhenItMatchesByTheOptions) {
  struct Case {
    const char* Name;
    const char* Text;
    int SelStart, SelLength;  // the selection before Replace
    const char* Find;
    std::uint8_t Options;
    bool All;
    const char* After;
    int Selected;  // the selection start after Replace (-1: not checked)
  };
  const Case cases[] = {
      {"match case: the selected tin is no Tin", "{tin} Tin = 3\r\n", 1, 3, "Tin", FindMatchCase, false, "{tin} Tin = 3\n", 6},
      {"match case: the selected Tin is replaced", "{tin} Tin = 3\r\n", 6, 3, "Tin", FindMatchCase, false, "{tin} Tout = 3\n", -1},
      {"case ignored: the selected tin is replaced", "{tin} Tin = 3\r\n", 1, 3, "Tin", 0, false, "{Tout} Tin = 3\n", 7},
      {"whole word: the T of T1 is no T", "T1 = 2\r\nT = T1\r\n", 0, 1, "T", FindWholeWord, false, "T1 = 2\nT = T1\n", 7},
      {"whole word: the word T is replaced", "T1 = 2\r\nT = T1\r\n", 7, 1, "T", FindWholeWord, false, "T1 = 2\nTout = T1\n", -1},
      {"replace all keeps a selection that is no match", "{tin} Tin = 3\r\nx = Tin\r\n", 1, 3, "Tin", FindMatchCase, true,
       "{tin} Tout = 3\nx = Tout\n", -1},
  };
  TReplaceDialog& replace = *window_->ReplaceDialog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Memo().SetText(c.Text);
    QTextCursor cursor = Memo().textCursor();
    cursor.setPosition(c.SelStart);
    cursor.setPosition(c.SelStart + c.SelLength, QTextCursor::KeepAnchor);
    Memo().setTextCursor(cursor);
    replace.Activate();
    replace.FindWhat->setText(QString::fromLatin1(c.Find));
    replace.ReplaceWith->setText(QStringLiteral("Tout"));
    replace.MatchCase->setChecked((c.Options & FindMatchCase) != 0);
    replace.WholeWord->setChecked((c.Options & FindWholeWord) != 0);
    replace.CursorPosRB->setChecked(true);
    if (c.All) {
      replace.ReplaceAllClick();
    } else {
      replace.ReplaceClick();
    }
    EXPECT_EQ(Memo().toPlainText(), QString::fromLatin1(c.After));
    if (c.Selected >= 0) {
      EXPECT_EQ(Memo().textCursor().selectionStart(), c.Selected);
    }
  }
}

TEST_F(MainWindowTest, EditorMarksCommentsParenthesesAndRefusesOverlongText) {
  Type(QStringLiteral("f(a))"));
  const QTextBlock block = Memo().document()->firstBlock();
  const auto boldAt = [&](int pos) {
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
      if (pos >= r.start && pos < r.start + r.length) return r.format.fontWeight() == QFont::Bold;
    return false;
  };
  EXPECT_TRUE(boldAt(4));
  EXPECT_FALSE(boldAt(1));

  Memo().SetText("x=1\r\n");
  QTextCursor c = Memo().textCursor();
  c.setPosition(0);
  c.setPosition(3, QTextCursor::KeepAnchor);
  Memo().setTextCursor(c);
  Memo().ToggleCommentOfSelection();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("{x=1}\n"));
  Memo().ToggleCommentOfSelection();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("x=1\n"));

  Memo().SetText(std::string(MaxEquationTextLength, 'a'));
  Type(QStringLiteral("b"));
  EXPECT_EQ(Memo().toPlainText().size(), MaxEquationTextLength);
}

TEST_F(MainWindowTest, AChangeOfLengthMarksTheProblemChangedAndClosesTheSolution) {
  Preferences.SetByte(7, 1);  // hide the solution after a change
  Memo().SetText("x = 2\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(window_->Solution()->Shown());
  ProblemUnchanged = true;
  Memo().setFocus();
  QTest::keyClick(&Memo(), Qt::Key_Home);
  Memo().setOverwriteMode(true);
  Type(QStringLiteral("y"));  // overtyping keeps the length: the solution stays
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("y = 2\n"));
  EXPECT_TRUE(window_->Solution()->Shown());
  Memo().setOverwriteMode(false);
  Type(QStringLiteral("1"));  // a longer text closes it
  EXPECT_FALSE(window_->Solution()->Shown());
  EXPECT_FALSE(SolutionCurrent);
  Preferences.SetByte(7, 0);
}

TEST_F(MainWindowTest, AFatalErrorSavesTheProblemBeforeTheProgramEnds) {
  Memo().SetText("x = 2\r\ny = 3*x\r\n");
  const fs::path saved = folder_ / "QORERROR.QOR";
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  ::testing::FLAGS_gtest_death_test_style = "fast";  // the child keeps the editor and the folder
  EXPECT_EXIT(
      {
        InstallFatalExitHandler();
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(128 + SIGSEGV), "Unexpected fatal error #139");
  fs::current_path(before);
  ASSERT_TRUE(fs::exists(saved));
  // the saved file opens with the equations
  Memo().SetText("");
  window_->ProblemFile().ReadaFile(saved.string());
  EXPECT_EQ(Memo().Text(), "x = 2\r\ny = 3*x\r\n");
}

TEST_F(MainWindowTest, ExitWritesTheRecentFileAndFolderLists) {
  window_->ProblemFile().ListFolder = folder_.string();
  FolderList = {"/data/problems", "/data/lib", ""};
  const std::vector<std::string> savedFluid = FluidLibraryFolders;
  FluidLibraryFolders = {"/opt/fluids", "/srv/refprop"};
  window_->ProblemFile().ReadaFile(Write("a.txt", "x = 1\r\n"));
  window_->ProblemFile().ReadaFile(Write("b.txt", "x = 2\r\n"));
  Type(QStringLiteral("y = 3\n"));  // changed: the exit asks whether to save it
  window_->RunCommand("File.Exit");
  EXPECT_TRUE(window_->Closing);
  std::ifstream fnl(folder_ / "QOR.FNL", std::ios::binary);
  const std::string recent((std::istreambuf_iterator<char>(fnl)), {});
  // the exit's question saved the changed text problem as b.QOR (the answer Yes), which is listed newest
  EXPECT_EQ(recent, (folder_ / "a.txt").string() + "\r\n" + (folder_ / "b.txt").string() + "\r\n" +
                        (folder_ / "b.QOR").string() + "\r\n");
  // The folders of the fluid-property library follow the three folders and come back at the next start.
  std::vector<std::string> folders = ReadFolderList((folder_ / "QOR.DIR").string());
  EXPECT_EQ(TakeFluidLibraryFolders(folders), (std::vector<std::string>{"/opt/fluids", "/srv/refprop"}));
  EXPECT_EQ(folders, FolderList);
  FluidLibraryFolders = savedFluid;
  // a new window reads the list back, newest last
  TQOR_D again;
  again.ProblemFile().ListFolder = folder_.string();
  again.ProblemFile().LoadRecentFiles();
  EXPECT_EQ(again.ProblemFile().RecentFiles, window_->ProblemFile().RecentFiles);
}

// With the defaults file the program ships (no setting of the test's own), the recent-file list shows
// in the File menu and QOR.FNL is written at exit.
TEST(ShippedDefaults, TheRecentFileListShowsAndIsWrittenAtExit) {
  EnsureApplication();
  StartEngineWithData();  // reads data/QOR.DFT
  ASSERT_EQ(Preferences.Word(TPreferences::OffRecentFileCount), 8);
  EXPECT_EQ(Preferences.Word(TPreferences::OffAutosaveMinutes), 0);
  const fs::path folder = fs::temp_directory_path() / ("qor_shipped_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "a.txt").string();
  std::ofstream(file, std::ios::binary) << "x = 1\r\n";
  {
    TQOR_D window;
    window.ProblemFile().ListFolder = folder.string();
    window.ProblemFile().ReadaFile(file);
    const QList<QAction*> items = window.FileMenu()->actions();
    EXPECT_EQ(items.back()->text(), QStringLiteral("1. ") + QString::fromStdString(file));
    EXPECT_FALSE(window.ProblemFile().AutoSaveTimer.isActive());
    ProblemUnchanged = false;  // as after an edit: the exit asks whether to save it
    window.RunCommand("File.Exit");
  }
  std::ifstream fnl(folder / "QOR.FNL", std::ios::binary);
  // the exit's question saved the changed text problem as a.QOR (the answer Yes), which is listed newest
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fnl), {}), file + "\r\n" + (folder / "a.QOR").string() + "\r\n");
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST(StartUp, CommandLineInstancesAndFolderList) {
  EXPECT_TRUE(ParseCommandLine({"run.qmf"}).SilentMode);
  // a batch macro is a run of its own: no question about other running copies
  EXPECT_TRUE(ParseCommandLine({"run.qmf"}).Multiple);
  EXPECT_EQ(ParseCommandLine({"RUN.QMF"}).StartMacroFile, (fs::current_path() / "RUN.QMF").string());
  EXPECT_TRUE(ParseCommandLine({"/hide"}).HiddenMode);
  EXPECT_FALSE(ParseCommandLine({"pump.qor"}).HiddenMode);
  EXPECT_TRUE(ParseCommandLine({"pump.qor", "x/mult"}).Multiple);
  EXPECT_FALSE(ParseCommandLine({}).Multiple);
  // "/MULT" is an option wherever it stands, never the file to open
  for (const std::vector<std::string>& line : {std::vector<std::string>{"/MULT", "pump.qor"},
                                               std::vector<std::string>{"pump.qor", "/mult"}}) {
    const TCommandLine parsed = ParseCommandLine(line);
    EXPECT_TRUE(parsed.Multiple);
    EXPECT_EQ(parsed.FirstParameter, (fs::current_path() / "pump.qor").string());
  }
  EXPECT_TRUE(ParseCommandLine({"/MULT"}).FirstParameter.empty());
  EXPECT_TRUE(ParseCommandLine({"/MULT", "/HIDE"}).HiddenMode);
  // "--data DIR" too: the data folder as a whole path; without it none is named (never the working
  // folder's)
  for (const std::vector<std::string>& line : {std::vector<std::string>{"--data", "shared/data", "run.qmf"},
                                               std::vector<std::string>{"run.qmf", "--data=shared/data"}}) {
    const TCommandLine parsed = ParseCommandLine(line);
    EXPECT_EQ(parsed.DataFolder, (fs::current_path() / "shared/data").string());
    EXPECT_TRUE(parsed.SilentMode);
    EXPECT_EQ(parsed.StartMacroFile, (fs::current_path() / "run.qmf").string());
  }
  EXPECT_TRUE(ParseCommandLine({"--data", "/d", "/HIDE"}).HiddenMode);
  EXPECT_TRUE(ParseCommandLine({"run.qmf"}).DataFolder.empty());
  // start-up names are absolute: a relative one is taken in the folder the program started in
  EXPECT_EQ(ParseCommandLine({"sub/../work/p.qor"}).FirstParameter, (fs::current_path() / "work" / "p.qor").string());
  EXPECT_EQ(ParseCommandLine({"/abs/p.qor"}).FirstParameter, "/abs/p.qor");
  EXPECT_EQ(InstanceTitle(1), "QOR");
  EXPECT_EQ(InstanceTitle(2), "QOR(2)");

  const fs::path folder = fs::temp_directory_path() / ("qor_instances_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<std::unique_ptr<QLockFile>> first, second, third;
  EXPECT_EQ(ClaimInstanceNumber(folder.string(), first), 1);
  EXPECT_EQ(ClaimInstanceNumber(folder.string(), second), 2);
  EXPECT_EQ(ClaimInstanceNumber(folder.string(), third), 3);
  first.clear();  // the first copy ends: its number is free again
  std::vector<std::unique_ptr<QLockFile>> fourth;
  EXPECT_EQ(ClaimInstanceNumber(folder.string(), fourth), 1);

  std::ofstream(folder / "one.dir", std::ios::binary) << "C:\\WORK\r\n";
  EXPECT_EQ(ReadFolderList((folder / "one.dir").string()), std::vector<std::string>(3));
  std::ofstream(folder / "two.dir", std::ios::binary) << "/calc\r\n/lib\r\n";
  EXPECT_EQ(ReadFolderList((folder / "two.dir").string()), (std::vector<std::string>{"/calc", "/lib", ""}));
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST_F(MainWindowTest, TheSolvedExampleWindowGrabsToAPicture) {
  window_->resize(900, 600);
  window_->show();
  std::string text;
  {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/examples/nonlinear_pair.eqn", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(text.empty());
  Memo().SetText(text);
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  QApplication::processEvents();
  const QImage picture = window_->grab().toImage();
  const fs::path png = folder_ / "main_window.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
  EXPECT_GT(fs::file_size(png), 1000u);
  EXPECT_EQ(picture.width(), window_->width());
  // both child windows are there, the editor holds the text
  int visible = 0;
  for (QMdiSubWindow* w : window_->Area()->subWindowList()) visible += w->isVisible() ? 1 : 0;
  EXPECT_EQ(visible, 2);
  EXPECT_FALSE(Memo().toPlainText().isEmpty());
}


// Saving over a file another program changed asks a question, shown as one: the question mark and
// Yes, No and Cancel; Cancel writes nothing.
TEST_F(MainWindowTest, TheQuestionBeforeReplacingAChangedFileIsShownAsAQuestion) {
  Memo().SetText("x = 2\r\n");
  const std::string file = (folder_ / "changed.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "written by another program\r\n";
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrCancel};
  EXPECT_FALSE(window_->ProblemFile().Save());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("was changed by another program"), std::string::npos);
  EXPECT_EQ(headless_->boxes[0].icon, platform::MessageIcon::Question);
  EXPECT_EQ(headless_->boxes[0].buttons, platform::ButtonYes | platform::ButtonNo | platform::ButtonCancel);
  EXPECT_EQ(ReadAll(fs::path(file)), "written by another program\r\n");
}

// The .QOR name of a problem read from another kind of file changes only the extension of its file
// name: a dot in a folder name does not cut the path. A file already under that name is replaced only
// through Save As and its overwrite question.
TEST_F(MainWindowTest, SavingATextProblemAsQorChangesOnlyItsExtensionAndNeverOverwritesUnasked) {
  fs::create_directories(folder_ / "v1.2");
  const std::string text = Write("v1.2/dot.txt", "x = 1\r\n");
  const std::string unrelated = Write("v1.QOR", "precious");
  window_->ProblemFile().ReadaFile(text);
  Type(QStringLiteral("y = 2\n"));
  headless_->scriptedAnswers = {MrYes};
  MenuItem(QStringLiteral("&File"), QStringLiteral("&New"))->trigger();  // File > New asks first
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "File " + text + " has changed.  Save?");
  EXPECT_TRUE(fs::exists(folder_ / "v1.2" / "dot.QOR"));
  EXPECT_EQ(ReadAll(folder_ / "v1.QOR"), "precious");
  EXPECT_TRUE(Memo().toPlainText().isEmpty());  // the New went on after the save

  // the .QOR name is taken: Save As opens on it (its overwrite question guards the file); cancelled,
  // nothing is written and the problem stays open under its own name
  Write("v1.2/taken.QOR", "other problem");
  const std::string second = Write("v1.2/taken.txt", "z = 3\r\n");
  window_->ProblemFile().ReadaFile(second);
  Type(QStringLiteral("w = 4\n"));
  QString proposed, directory;
  bool confirmsOverwrite = false;
  SetModalRunner([&](QDialog& d) {
    auto* dialog = dynamic_cast<TMySaveDialog*>(&d);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    proposed = dialog->selectedFiles().value(0);
    directory = dialog->directory().absolutePath();
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    return static_cast<int>(QDialog::Rejected);
  });
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrYes};
  EXPECT_FALSE(window_->ProblemFile().CanClear());
  SetModalRunner({});
  EXPECT_EQ(directory.toStdString(), (folder_ / "v1.2").string());
  EXPECT_TRUE(proposed.contains(QStringLiteral("v1.2/taken"))) << proposed.toStdString();
  EXPECT_TRUE(confirmsOverwrite);
  EXPECT_EQ(ReadAll(folder_ / "v1.2" / "taken.QOR"), "other problem");
  EXPECT_EQ(window_->ProblemFile().FileName, second);
  (void)unrelated;
}

// A problem file that was refused or read only in part is never saved over without a question: the
// problem is untitled afterwards, and Save asks for a name.
TEST_F(MainWindowTest, AFileReadOnlyInPartIsNeverSavedOverSilently) {
  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  const std::string file = (folder_ / "damaged.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  std::string bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 60u);
  bytes.resize(bytes.size() / 2);  // cut after the Equations text
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  window_->RunCommand("File.New");

  headless_->boxes.clear();
  window_->ProblemFile().OpenChosenFile(file);
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_NE(headless_->boxes[0].text.find("occurred while reading"), std::string::npos) << headless_->boxes[0].text;
  EXPECT_TRUE(window_->ProblemFile().FileName.empty());
  EXPECT_EQ(window_->CaptionText.toStdString(), "Qorvant:  ");
  EXPECT_FALSE(Memo().toPlainText().isEmpty());  // what was read stays to be seen

  // one edit and File > Save: the Save As dialog asks for a name; cancelled, the file is as it was
  Type(QStringLiteral("z = 3\n"));
  int dialogs = 0;
  SetModalRunner([&](QDialog&) {
    ++dialogs;
    return static_cast<int>(QDialog::Rejected);
  });
  QAction* save = nullptr;  // the item's caption names the file; its key is Ctrl+S
  for (QAction* item : window_->FileMenu()->actions())
    if (item->shortcut() == QKeySequence(QStringLiteral("Ctrl+S"))) save = item;
  ASSERT_NE(save, nullptr);
  save->trigger();
  SetModalRunner({});
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ReadAll(file), bytes);

  // a file that cannot be read at all leaves the problem untitled as well
  window_->ProblemFile().FileName = (folder_ / "earlier.qor").string();
  headless_->boxes.clear();
  window_->ProblemFile().OpenChosenFile((folder_ / "missing.qor").string());
  EXPECT_TRUE(window_->ProblemFile().FileName.empty());
}

// A text problem opened after another problem starts from the defaults: nothing of the earlier
// problem's variables (units, guesses, limits) carries over to same-named variables.
TEST_F(MainWindowTest, OpeningATextProblemStartsFromTheDefaults) {
  Memo().SetText("P = 100\r\nT = P/2\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  TVariableInfo* t = MainModule->Variable(LookupVariable(*MainModule, "T"));
  ASSERT_NE(t, nullptr);
  t->Units = "kPa";
  t->Guess = 77;
  t->Lower = 10;
  t->Upper = 90;
  ProblemUnchanged = true;
  window_->ProblemFile().OpenChosenFile(Write("next.txt", "T = 5\r\n"));
  const std::int32_t k = LookupVariable(*MainModule, "T");
  ASSERT_GT(k, 0);
  const TVariableInfo* fresh = MainModule->Variable(k);
  const TDefaultVarInfo& defaults = DefaultVarInfo[static_cast<std::size_t>(DefaultVarInfoRow("T"))];
  EXPECT_EQ(fresh->Units, defaults.Units);
  EXPECT_EQ(fresh->Guess, defaults.Guess);
  EXPECT_EQ(fresh->Lower, defaults.Lower);
  EXPECT_EQ(fresh->Upper, defaults.Upper);
  EXPECT_NE(fresh->Units, "kPa");
  EXPECT_EQ(Memo().Text(), "T = 5\r\n");
}

// Windows > Solution shows values only after a solve: after a compile error the item is off and its
// shortcut shows nothing; the values of a failed solve are captioned as such, never "Solution".
TEST_F(MainWindowTest, TheSolutionItemNeverShowsAFailedProblemAsASolution) {
  window_->show();
  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  window_->Solution()->Hide();

  Memo().SetText("x = 2\r\ny = (x + 1\r\n");  // a compile error
  window_->RunCommand("Calculate.Solve");
  EXPECT_FALSE(SolutionCurrent);
  QAction* item = MenuItem(QStringLiteral("&Windows"), QStringLiteral("&Solution"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());
  CloseMenu(QStringLiteral("&Windows"));
  item->trigger();  // the shortcut, once the menu is closed
  EXPECT_FALSE(window_->Solution()->Shown());

  // a solve that ends without a solution: the last values are there, captioned as what they are
  headless_->scriptedAnswers = {MrNo, MrNo, MrNo};
  Memo().SetText("x^2 + y^2 = -1\r\nx = y\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_FALSE(SolutionCurrent);
  ASSERT_TRUE(ResultsAvailable);
  item = MenuItem(QStringLiteral("&Windows"), QStringLiteral("&Solution"));
  EXPECT_TRUE(item->isEnabled());
  CloseMenu(QStringLiteral("&Windows"));
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(window_->Solution()->Shown());
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Last Iteration Values"));

  // solved again: the item is on and shows the solution
  Memo().SetText("x = 3\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_TRUE(SolutionCurrent);
  window_->Solution()->Hide();
  item = MenuItem(QStringLiteral("&Windows"), QStringLiteral("&Solution"));
  EXPECT_TRUE(item->isEnabled());
  CloseMenu(QStringLiteral("&Windows"));
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(window_->Solution()->Shown());
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Solution"));
}

// The labels of Find and Replace show their access keys underlined (with a buddy), not a literal "&",
// and the key moves the focus to the box.
TEST_F(MainWindowTest, FindAndReplaceLabelsCarryTheirAccessKeys) {
  for (QDialog* dialog : {static_cast<QDialog*>(window_->FindDialog()), static_cast<QDialog*>(window_->ReplaceDialog())}) {
    ASSERT_NE(dialog, nullptr);
    int labels = 0;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!label->text().contains(u'&')) continue;
      ++labels;
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_GE(labels, 1);
  }
  auto* replace = window_->ReplaceDialog();
  replace->show();
  QApplication::setActiveWindow(replace);
  replace->FindWhat->setFocus();
  QTest::keyClick(replace, Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(replace->ReplaceWith->hasFocus());
  replace->hide();
}

// Save As offers the older format always and purging only for more than 100 unused variables of a
// checked problem; the older format asks message 642 first, and a new name joins the recent list.
TEST_F(MainWindowTest, SaveAsOffersOlderFormatAndPurgeAndAsksBeforeAnOlderSave) {
  struct TStep {
    std::string file;
    bool older = false;
    bool purge = false;
  };
  std::vector<TStep> steps;
  QString purgeText;
  bool hadPurgeBox = false;
  SetModalRunner([&](QDialog& d) {
    auto* dialog = dynamic_cast<TMySaveDialog*>(&d);
    if (dialog == nullptr || steps.empty()) return static_cast<int>(QDialog::Rejected);
    const TStep step = steps.front();
    steps.erase(steps.begin());
    hadPurgeBox = dialog->PurgeBox != nullptr;
    if (dialog->PurgeBox != nullptr) {
      purgeText = dialog->PurgeBox->text();
      dialog->PurgeBox->setChecked(step.purge);
    }
    dialog->OlderFormatBox->setChecked(step.older);
    dialog->selectFile(QString::fromStdString(step.file));
    return static_cast<int>(QDialog::Accepted);
  });

  // a problem whose check leaves 120 variables without an equation
  std::string text;
  for (int k = 1; k <= 120; ++k) text += "a" + std::to_string(k) + " = " + std::to_string(k) + "\r\n";
  Memo().SetText(text);
  window_->RunCommand("Calculate.Check");
  Memo().SetText("x = 1\r\n");
  window_->RunCommand("Calculate.Check");
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(CountUnusedVariables(), 120);

  // the older format asks first: Cancel writes nothing
  const std::string older = (folder_ / "older.qor").string();
  steps = {{older, true, false}};
  headless_->scriptedAnswers = {MrCancel};
  EXPECT_FALSE(window_->ProblemFile().SaveAs());
  EXPECT_TRUE(hadPurgeBox);
  EXPECT_EQ(purgeText, QStringLiteral("Purge 120 unused variables"));
  EXPECT_FALSE(fs::exists(older));

  // purged: the saved problem holds only x
  const std::string purged = (folder_ / "purged.qor").string();
  steps = {{purged, false, true}};
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  EXPECT_EQ(window_->ProblemFile().FileName, purged);
  EXPECT_TRUE(window_->ProblemFile().RecentFiles.contains(QString::fromStdString(purged)));
  const qsizetype listed = window_->ProblemFile().RecentFiles.size();
  window_->ProblemFile().ReadaFile(purged);
  EXPECT_EQ(MainModule->VariableCount, 1);
  EXPECT_EQ(window_->ProblemFile().RecentFiles.size(), listed);

  // few unused variables: no purge box; OK to the question saves the older form
  steps = {{older, true, false}};
  headless_->scriptedAnswers = {MrOK};
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  EXPECT_FALSE(hadPurgeBox);
  EXPECT_TRUE(fs::exists(older));
  SetModalRunner({});
}


// Save As takes the extension of the file type chosen for a name typed without one: "Export file (*.XPT)"
// and g1 writes g1.XPT (the export form), the QOR type g2.QOR; a name typed with an extension keeps it.
TEST_F(MainWindowTest, SaveAsTakesTheExtensionOfTheChosenType) {
  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  struct TStep {
    QString filter;
    QString typed;
  };
  std::vector<TStep> steps;
  SetModalRunner([&](QDialog& d) {
    auto* dialog = dynamic_cast<TMySaveDialog*>(&d);
    if (dialog == nullptr || steps.empty()) return static_cast<int>(QDialog::Rejected);
    const TStep step = steps.front();
    steps.erase(steps.begin());
    dialog->setDirectory(QString::fromStdString(folder_.string()));
    const QString chosen = dialog->nameFilters().filter(step.filter).value(0);
    EXPECT_FALSE(chosen.isEmpty()) << step.filter.toStdString();
    dialog->selectNameFilter(chosen);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(name, nullptr);
    if (name == nullptr) return static_cast<int>(QDialog::Rejected);
    name->setText(step.typed);
    // a box the dialog would show (a question about the name) is a failure: it is answered No
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "the Save As dialog asked: " << box->text().toStdString();
        box->reject();
        closer.stop();
      }
    });
    closer.start(20);
    dialog->accept();
    return dialog->result();
  });
  steps = {{QStringLiteral("Export file"), QStringLiteral("g1")}};
  window_->ProblemFile().FileName.clear();
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  EXPECT_EQ(window_->ProblemFile().FileName, (folder_ / "g1.XPT").string());
  ASSERT_TRUE(fs::exists(folder_ / "g1.XPT"));
  EXPECT_FALSE(fs::exists(folder_ / "g1.QOR"));
  EXPECT_NE(ReadAll(folder_ / "g1.XPT").find("y = x + 1"), std::string::npos);
  // (untitled again each time, so that the dialog proposes no name of its own)
  steps = {{QStringLiteral("QOR file"), QStringLiteral("g2")}, {QStringLiteral("Export file"), QStringLiteral("g3.txt")}};
  window_->ProblemFile().FileName.clear();
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  EXPECT_EQ(window_->ProblemFile().FileName, (folder_ / "g2.QOR").string());
  window_->ProblemFile().FileName.clear();
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  EXPECT_EQ(window_->ProblemFile().FileName, (folder_ / "g3.txt").string());
  EXPECT_FALSE(fs::exists(folder_ / "g3.txt.XPT"));
  SetModalRunner({});
  EXPECT_EQ(FilterExtension(QStringLiteral("Export file (*.XPT)")), QStringLiteral("XPT"));
  EXPECT_EQ(FilterExtension(QStringLiteral("All files (*.*)")), QString());
}

// Save of a problem read from a text file keeps its name with its own extension's letter case (hx.txt
// is saved as hx.txt, never as a second file hx.TXT beside it), and the recent-file list follows every
// Save As: the saved name is its newest entry, and names that differ in case are two entries.
TEST_F(MainWindowTest, SaveOfATextProblemKeepsItsNameAndTheRecentListFollows) {
  const std::string hx = Write("hx.txt", "x = 2\r\n");
  const std::string other = Write("other.txt", "z = 1\r\n");
  window_->ProblemFile().ReadaFile(hx);
  window_->ProblemFile().ReadaFile(other);
  window_->ProblemFile().ReadaFile(hx);
  window_->ProblemFile().ReadaFile(other);  // hx is now the older entry
  window_->ProblemFile().ReadaFile(hx);
  ASSERT_EQ(window_->ProblemFile().RecentFiles.back(), QString::fromStdString(hx));
  Type(QStringLiteral("y = x + 1\n"));
  QString proposed;
  int dialogs = 0;
  SetModalRunner([&](QDialog& d) {
    auto* dialog = dynamic_cast<TMySaveDialog*>(&d);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    ++dialogs;
    proposed = dialog->selectedFiles().value(0);
    // Enter on what the dialog proposes (the question about replacing the file is the dialog's own)
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->accept();
    return dialog->result();
  });
  QAction* save = nullptr;  // Ctrl+S
  for (QAction* item : window_->FileMenu()->actions())
    if (item->shortcut() == QKeySequence(QStringLiteral("Ctrl+S"))) save = item;
  ASSERT_NE(save, nullptr);
  save->trigger();
  SetModalRunner({});
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(window_->ProblemFile().FileName, hx) << proposed.toStdString();
  EXPECT_FALSE(fs::exists(folder_ / "hx.TXT"));
  EXPECT_NE(ReadAll(hx).find("y = x + 1"), std::string::npos);

  // Save As under a name already listed makes it the newest entry; another case is another entry
  SetModalRunner([&](QDialog& d) {
    auto* dialog = dynamic_cast<TMySaveDialog*>(&d);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->selectFile(QString::fromStdString(other));
    dialog->accept();
    return dialog->result();
  });
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  EXPECT_EQ(window_->ProblemFile().FileName, other);
  const QStringList& recent = window_->ProblemFile().RecentFiles;
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(recent.back(), QString::fromStdString(other));
  EXPECT_EQ(recent.count(QString::fromStdString(other)), 1);
  const std::string upper = (folder_ / "OTHER.txt").string();
  SetModalRunner([&](QDialog& d) {
    auto* dialog = dynamic_cast<TMySaveDialog*>(&d);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    dialog->selectFile(QString::fromStdString(upper));
    dialog->accept();
    return dialog->result();
  });
  ASSERT_TRUE(window_->ProblemFile().SaveAs());
  SetModalRunner({});
  EXPECT_EQ(recent.back(), QString::fromStdString(upper));
  EXPECT_TRUE(recent.contains(QString::fromStdString(other)));
  // the File menu lists the newest first
  QAction* first = nullptr;
  for (QAction* item : window_->FileMenu()->actions())
    if (item->text().startsWith(QStringLiteral("1. "))) first = item;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), QStringLiteral("1. ") + QString::fromStdString(upper));
}

// The save dialogs the engine asks for (Save Lookup Table among them) take the extension of the file
// type chosen for a name typed without one: "CSV files" and compmap3 give compmap3.CSV.
TEST_F(MainWindowTest, TheEngineSaveDialogTakesTheExtensionOfTheChosenType) {
  TFileDialogRequest request;
  request.Title = "Save Lookup Table";
  request.Filter = "Lookup files (*.LKT)|*.LKT|Text files (*.TXT)|*.TXT|CSV files (*.CSV)|*.CSV";
  request.DefaultExtension = "LKT";
  request.Save = true;
  struct TCase {
    QString type;
    QString typed;
    std::string expected;
  };
  const TCase cases[] = {{QStringLiteral("CSV files"), QStringLiteral("compmap3"), "compmap3.CSV"},
                         {QStringLiteral("Text files"), QStringLiteral("compmap4"), "compmap4.TXT"},
                         {QStringLiteral("Lookup files"), QStringLiteral("compmap5"), "compmap5.LKT"},
                         {QStringLiteral("CSV files"), QStringLiteral("compmap6.csv"), "compmap6.csv"}};
  for (const TCase& c : cases) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      driven = true;
      dialog->setDirectory(QString::fromStdString(folder_.string()));
      dialog->selectNameFilter(dialog->nameFilters().filter(c.type).value(0));
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(c.typed);
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
      if (dialog->isVisible()) QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
    });
    TQtFileDialogs dialogs;
    const std::string chosen = dialogs.Choose(request);
    EXPECT_TRUE(driven);
    EXPECT_EQ(chosen, (folder_ / c.expected).string()) << c.type.toStdString();
  }
}

// Opening or starting a problem leaves nothing of the last one's windows over it: the Solution and
// Formatted Equations windows go (no "Last Iteration Values" of variables the new problem does not
// have), a plot window closed by File > New stays closed when Save As records the windows, and the
// Lookup window of the new problem names no file of the old one.
TEST_F(MainWindowTest, OpeningOrStartingAProblemClosesTheLastOnesWindows) {
  window_->resize(1200, 900);
  window_->show();
  QMdiArea* area = window_->Area();
  const auto shownTags = [area] {
    std::vector<int> tags;
    for (QMdiSubWindow* sub : area->subWindowList())
      if (sub->isVisible()) tags.push_back(TagOfSubWindow(sub));
    return tags;
  };
  const auto has = [](const std::vector<int>& tags, int tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); };
  for (const char* how : {"open", "new"}) {
    SCOPED_TRACE(how);
    Memo().SetText("x1 = 2\r\ny1 = x1 + 1\r\n");
    window_->RunCommand("Calculate.Solve");
    ASSERT_TRUE(SolutionCurrent);
    window_->RunCommand("Windows.FormattedEquations");
    QApplication::processEvents();
    ASSERT_TRUE(window_->Solution()->Shown());
    ASSERT_TRUE(has(shownTags(), TagFormatted));
    ProblemUnchanged = true;
    if (std::string(how) == "open") {
      window_->ProblemFile().OpenChosenFile(Write("next.txt", "z = 3\r\n"));
    } else {
      window_->RunCommand("File.New");
    }
    QApplication::processEvents();
    const std::vector<int> tags = shownTags();
    EXPECT_FALSE(has(tags, TagSolution));
    EXPECT_FALSE(has(tags, TagFormatted));
    EXPECT_FALSE(window_->Solution()->Shown());
    QAction* item = MenuItem(QStringLiteral("&Windows"), QStringLiteral("&Solution"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    CloseMenu(QStringLiteral("&Windows"));
  }

  // a maximised plot window, then File > New: Save As brings no empty plot window up
  TPlotRecord& plot = CreatePlotRecord();
  TPlotCurve curve;
  curve.XValues = {0, 1};
  curve.YValues = {0, 1};
  curve.PointCount = 2;
  curve.XMax = curve.YMax = 1;
  plot.Curves.push_back(curve);
  plots::TPlotForm* plots = plots::PlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->SyncTabs();
  plots->ShowWindow();
  plots->Frame()->showMaximized();
  QApplication::processEvents();
  window_->RunCommand("File.New");
  QApplication::processEvents();
  ASSERT_FALSE(plots->Frame()->isVisible());
  Memo().SetText("a = 1\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile((folder_ / "after_new.qor").string()));
  QApplication::processEvents();
  EXPECT_FALSE(plots->Frame()->isVisible());
  EXPECT_FALSE(has(shownTags(), TagPlot));

  // the Lookup window's caption names the file its table was saved to, and no file of a later problem
  LookupTableForTest("Pump");
  table_windows::TTableWindow* lookup = table_windows::TableWindow(TableLookup, true);
  ASSERT_NE(lookup, nullptr);
  const std::string saved = (folder_ / "pump.lkt").string();
  lookup->Frame()->setWindowTitle(QString::fromStdString("Lookup Table: " + saved));
  window_->RunCommand("File.New");
  table_windows::SyncTableWindows();
  LookupTableForTest("Fan");
  table_windows::SyncTableWindows();
  lookup = table_windows::TableWindow(TableLookup, false);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->Frame()->windowTitle(), QStringLiteral("Lookup Table"));
  PlotList.clear();
  PlotCount = 0;
}

// Windows come up at a usable size: a Formatted Equations window a file left at 100 x 70 pixels, the
// windows Windows > Cascade arranges, and a plot window that was minimised to its title bar, are given
// a size that shows their contents (at least 240 x 160 pixels).
TEST_F(MainWindowTest, WindowsComeUpAtAUsableSize) {
  constexpr int usableWidth = 240, usableHeight = 160;
  window_->resize(1200, 900);
  window_->show();
  Memo().SetText("x = 2\r\n");
  window_->RunCommand("Calculate.Check");
  window_->RunCommand("Windows.FormattedEquations");
  QApplication::processEvents();
  QMdiSubWindow* formatted = nullptr;
  for (QMdiSubWindow* sub : window_->Area()->subWindowList())
    if (TagOfSubWindow(sub) == TagFormatted) formatted = sub;
  ASSERT_NE(formatted, nullptr);
  formatted->hide();
  formatted->setGeometry(10, 10, 100, 70);
  window_->RunCommand("Windows.FormattedEquations");
  QApplication::processEvents();
  EXPECT_TRUE(formatted->isVisible());
  EXPECT_GE(formatted->width(), usableWidth);
  EXPECT_GE(formatted->height(), usableHeight);

  TPlotRecord& plot = CreatePlotRecord();
  TPlotCurve curve;
  curve.XValues = {0, 1};
  curve.YValues = {0, 1};
  curve.PointCount = 2;
  curve.XMax = curve.YMax = 1;
  plot.Curves.push_back(curve);
  plots::TPlotForm* plots = plots::PlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->SyncTabs();
  plots->ShowWindow();
  window_->RunCommand("Windows.Cascade");
  QApplication::processEvents();
  // cascaded, every window in view keeps a usable size (the plot's was cut to its title bar)
  for (QMdiSubWindow* sub : window_->Area()->subWindowList()) {
    if (!sub->isVisible()) continue;
    EXPECT_GE(sub->width(), usableWidth) << sub->windowTitle().toStdString();
    EXPECT_GE(sub->height(), usableHeight) << sub->windowTitle().toStdString();
  }
  plots->Frame()->showMinimized();
  QApplication::processEvents();
  window_->RunCommand("Windows.PlotWindows");
  QApplication::processEvents();
  EXPECT_FALSE(plots->Frame()->isMinimized());
  EXPECT_GE(plots->Frame()->width(), usableWidth);
  EXPECT_GE(plots->Frame()->height(), usableHeight);
  PlotList.clear();
  PlotCount = 0;
}

TEST_F(MainWindowTest, AProblemFileReopensWithItsWindowsWhereTheyStood) {
  ShowWithATableOfX();
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  QMdiSubWindow* equations = window_->Equations()->Frame();
  QMdiArea* area = window_->Area();
  const QRect equationsPlace(10, 20, 500, 350), tablePlace(300, 40, 420, 260);
  equations->setGeometry(equationsPlace);
  table->Frame()->setGeometry(tablePlace);
  window_->Equations()->BringToFront();
  table->BringToFront();
  const std::string first = (folder_ / "places.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(first));

  // Everything moved and the table closed: reading the file puts the windows back.
  const auto scramble = [&] {
    equations->showNormal();
    equations->setGeometry(200, 200, 300, 300);
    table->Frame()->setGeometry(0, 0, 200, 200);
    table->Hide();
    window_->Equations()->BringToFront();
  };
  scramble();
  window_->ProblemFile().ReadaFile(first);
  table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(equations->geometry(), equationsPlace);
  EXPECT_EQ(table->Frame()->geometry(), tablePlace);
  EXPECT_TRUE(equations->isVisible());
  EXPECT_TRUE(table->Frame()->isVisible());
  // the table was on top and active, the Equations window below it
  EXPECT_EQ(area->activeSubWindow(), table->Frame());
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  EXPECT_GT(stack.indexOf(table->Frame()), stack.indexOf(equations));
  EXPECT_EQ(ActiveChildWindow, TagParametric);

  // The Equations window maximised and active, the table closed.
  table->Hide();
  window_->Equations()->BringToFront();
  equations->showMaximized();
  const std::string second = (folder_ / "maximised.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(second));
  EXPECT_EQ(ActiveChildWindow, TagEquations);
  EXPECT_TRUE(WindowPlacements[TagEquations].Maximized);
  scramble();
  table->BringToFront();
  window_->ProblemFile().OpenFileName(second);
  EXPECT_TRUE(equations->isMaximized());
  EXPECT_EQ(area->activeSubWindow(), equations);
  EXPECT_FALSE(table_windows::TableWindow(TableParametric, false)->Frame()->isVisible());
  equations->showNormal();
  EXPECT_EQ(equations->geometry(), equationsPlace);

  // A file that stored no window at all still shows the Equations window.
  for (TWindowPlacement& p : WindowPlacements) p = TWindowPlacement{};
  window_->Equations()->Hide();
  ASSERT_TRUE(SaveProblemFile((folder_ / "none.qor").string(), false, false, false));
  window_->Equations()->Hide();
  window_->ProblemFile().ReadaFile((folder_ / "none.qor").string());
  EXPECT_TRUE(equations->isVisible());
}

// The Solution window, the Find and Replace dialogs and the Compiling and Warnings windows are not made
// at the start: each is made when first asked for, as it stood when it was made at the start (the
// Solution window hidden at its first place below the other windows, Find and Replace sharing their
// text), and what the engine asks of an empty Warnings list or a hidden Compiling window makes nothing.
TEST_F(MainWindowTest, TheWindowsTheStartDoesNotShowAreMadeWhenFirstAskedFor) {
  window_->InstallCalculationWindows();
  EXPECT_EQ(window_->findChild<results::TSolutionForm*>(), nullptr);
  EXPECT_EQ(window_->findChild<TFindDialog*>(), nullptr);
  EXPECT_EQ(window_->findChild<TReplaceDialog*>(), nullptr);
  EXPECT_EQ(window_->findChild<TCompilingForm*>(), nullptr);
  EXPECT_EQ(window_->findChild<TWarningsForm*>(), nullptr);
  EXPECT_EQ(window_->SolutionIfMade(), nullptr);
  EXPECT_EQ(window_->WindowTable(TagSolution), nullptr);

  // an empty list, its caption and wrap, a hidden window and a repeat of no search need none of them
  SetupForWarnings();
  WarningsView().SetCaption("Listing");
  WarningsView().SetWordWrap(false);
  WarningsView().Clear();
  WarningsView().DeleteLinesFrom(0);
  EXPECT_EQ(WarningsView().LineCount(), 0);
  EXPECT_EQ(WarningsView().Line(0), "");
  Compiling().Display().Hide();
  EXPECT_FALSE(Compiling().Display().AbortClicked());
  window_->Search().Next();
  window_->CloseResultWindows();
  EXPECT_EQ(window_->findChild<TWarningsForm*>(), nullptr);
  EXPECT_EQ(window_->findChild<TCompilingForm*>(), nullptr);
  EXPECT_EQ(window_->findChild<TFindDialog*>(), nullptr);
  EXPECT_EQ(window_->findChild<results::TSolutionForm*>(), nullptr);

  // the first warning makes the window, which holds it from then on
  WarningsView().AppendLine("first warning");
  TWarningsForm* warnings = window_->findChild<TWarningsForm*>();
  ASSERT_NE(warnings, nullptr);
  EXPECT_EQ(warnings, window_->WarningsForm());
  EXPECT_EQ(WarningsView().LineCount(), 1);
  EXPECT_EQ(warnings->Line(0), "first warning");
  EXPECT_EQ(warnings->windowTitle(), QStringLiteral("Listing"));
  EXPECT_EQ(warnings->HelpMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  WarningsView().SetCaption("Warnings");
  EXPECT_EQ(warnings->windowTitle(), QStringLiteral("Warnings"));
  WarningsView().Clear();
  EXPECT_EQ(warnings->LineCount(), 0);
  // a compile that shows its window makes it, once
  Compiling().Display().ShowLine(7);
  TCompilingForm* compiling = window_->findChild<TCompilingForm*>();
  ASSERT_NE(compiling, nullptr);
  EXPECT_EQ(compiling->LineL->text(), QStringLiteral("7"));
  EXPECT_EQ(window_->CompilingForm(), compiling);

  // Find and Replace come as a pair that shares the text to find
  TFindDialog* find = window_->FindDialog();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->Replace, window_->ReplaceDialog());
  EXPECT_EQ(window_->ReplaceDialog()->Find, find);
  EXPECT_EQ(window_->findChildren<TFindDialog*>().size(), 1);

  // the Solution window asked for before a solve: hidden, at its first place, below the Equations window
  results::TSolutionForm* solution = window_->Solution();
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(window_->Solution(), solution);
  EXPECT_EQ(window_->SolutionIfMade(), solution);
  EXPECT_FALSE(solution->Shown());
  EXPECT_FALSE(solution->Frame()->isVisible());
  EXPECT_EQ(solution->Frame()->geometry(), QRect(300, 160, 420, 360));
  const QList<QMdiSubWindow*> stack = window_->Area()->subWindowList(QMdiArea::StackingOrder);
  EXPECT_LT(stack.indexOf(solution->Frame()), stack.indexOf(window_->Equations()->Frame()));
  EXPECT_EQ(window_->Area()->findChildren<results::TSolutionForm*>().size(), 1);
}

// A Solve makes the Solution window and shows the values in it; the menu's Solution item reaches the
// same window.
TEST_F(MainWindowTest, TheFirstSolveMakesAndShowsTheSolutionWindow) {
  Memo().SetText("x = 2\r\ny = x + 1\r\n");
  ASSERT_EQ(window_->SolutionIfMade(), nullptr);
  EXPECT_TRUE(commands::Commands().Trigger("Calculate.Solve"));
  results::TSolutionForm* solution = window_->SolutionIfMade();
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->Shown());
  EXPECT_EQ(solution->Frame()->size(), QSize(420, 360));
  solution->Hide();
  EXPECT_TRUE(commands::Commands().Trigger("Windows.Solution"));
  EXPECT_TRUE(solution->Shown());
  EXPECT_EQ(window_->Area()->findChildren<results::TSolutionForm*>().size(), 1);
}

// A problem saved before anything was solved keeps the Solution window's first place, as when the window
// was made at the start; a program that reads a file with a place for it puts the window there when it
// is made.
TEST_F(MainWindowTest, TheSolutionWindowsPlaceIsKeptBeforeTheWindowIsAskedFor) {
  Memo().SetText("x = 2\r\n");
  const std::string first = (folder_ / "first.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(first));
  const TWindowPlacement& kept = WindowPlacements[TagSolution];
  EXPECT_TRUE(kept.Exists);
  EXPECT_FALSE(kept.Shown);
  EXPECT_EQ(kept.ZOrder, 0);
  // the stored rectangle is the place moved by the frame's border and caption (4 and 42 pixels)
  EXPECT_EQ(std::vector<int>({kept.Left, kept.Top, kept.Right, kept.Bottom}), std::vector<int>({304, 202, 724, 562}));

  // the places a file read keeps, arranged in a program that has not asked for the window yet
  delete window_->Solution()->Frame();
  ASSERT_EQ(window_->SolutionIfMade(), nullptr);
  WindowPlacements[TagSolution].Left = 54;
  WindowPlacements[TagSolution].Top = 102;
  WindowPlacements[TagSolution].Right = 454;
  WindowPlacements[TagSolution].Bottom = 402;
  ArrangeWindowsAfterRead(*window_->Area());
  ASSERT_NE(window_->SolutionIfMade(), nullptr);
  EXPECT_EQ(window_->Solution()->Frame()->geometry(), QRect(50, 60, 400, 300));
  EXPECT_FALSE(window_->Solution()->Shown());
}

// A new table window opens at a size that shows its grid; saved maximised and active, it comes back
// maximised and active, with its grid-sized place to return to, also when the problem is read while
// another window of the program is the active one (as while the Open dialog closes).
TEST_F(MainWindowTest, ATableWindowOpensShowingItsGridAndReopensMaximised) {
  ShowWithATableOfX();
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  QMdiSubWindow* frame = table->Frame();
  EXPECT_GE(frame->width(), 400);
  EXPECT_GE(frame->height(), 250);
  EXPECT_GE(table->Grid()->height(), 150) << "the grid shows below the caption";

  table->BringToFront();
  frame->showMaximized();
  const std::string file = (folder_ / "table_maximised.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  EXPECT_EQ(ActiveChildWindow, TagParametric);
  EXPECT_TRUE(WindowPlacements[TagParametric].Maximized);
  frame->showNormal();
  table->Hide();
  window_->Equations()->BringToFront();

  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  window_->ProblemFile().OpenFileName(file);
  frame = table_windows::TableWindow(TableParametric, false)->Frame();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(ActiveChildWindow, TagParametric);
  frame->showNormal();
  EXPECT_GE(frame->width(), 400);
  EXPECT_GE(frame->height(), 250);
}

// A table window maximised at save comes back maximised when the file is read while the area is still
// smaller than a window the file places (as while a starting program waits for the window manager to
// maximise it): the other windows are put wholly inside the area, and get their stored places back when
// the area grows. The table keeps its row titles and its header's height.
TEST_F(MainWindowTest, AMaximisedTableComesBackMaximisedOverASmallAreaAndTheOthersFitInside) {
  ShowWithATableOfX();
  QMdiSubWindow* equations = window_->Equations()->Frame();
  QMdiArea* area = equations->mdiArea();
  equations->showNormal();
  const QRect equationsPlace(10, 10, 600, 380);
  equations->setGeometry(equationsPlace);
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  table->BringToFront();
  table->Frame()->showMaximized();
  const std::string file = (folder_ / "maximised_over_small.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  ASSERT_EQ(ActiveChildWindow, TagParametric);

  window_->resize(480, 340);
  QTest::qWait(20);
  ASSERT_LT(area->viewport()->width(), equationsPlace.right());
  window_->ProblemFile().ReadaFile(file);
  QTest::qWait(20);
  table = table_windows::TableWindow(TableParametric, false);
  EXPECT_TRUE(table->Frame()->isMaximized());
  EXPECT_EQ(area->activeSubWindow(), table->Frame());
  EXPECT_TRUE(area->viewport()->rect().contains(equations->geometry()))
      << equations->geometry().x() << "," << equations->geometry().y() << " " << equations->width() << "x"
      << equations->height();
  window_->resize(1200, 900);
  QTest::qWait(20);
  EXPECT_EQ(equations->geometry(), equationsPlace);
  EXPECT_TRUE(table->Frame()->isMaximized());

  // File > Open over the maximised table: the row titles and the column header keep their room.
  window_->ProblemFile().OpenFileName(file);
  QTest::qWait(20);
  table = table_windows::TableWindow(TableParametric, false);
  QTableView* grid = table->Grid();
  EXPECT_TRUE(table->Frame()->isMaximized());
  EXPECT_EQ(table->Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "Run 1");
  EXPECT_GE(grid->verticalHeader()->width(), grid->verticalHeader()->sizeHint().width());
  EXPECT_GE(grid->horizontalHeader()->height(), grid->horizontalHeader()->sizeHint().height());
}

// Windows saved in view at their own places, one of them minimised, come back at those places when the
// file is read while the area is still smaller than the places (a starting program), once the area has
// grown: showing a window low in the small area does not move it for good. A minimised window keeps the
// place it is restored to, and the window active at the save is active again.
TEST_F(MainWindowTest, WindowsComeBackAtTheirSavedPlacesAfterAReadOverASmallArea) {
  ShowWithATableOfX();
  QMdiArea* area = window_->Area();
  QMdiSubWindow* equations = window_->Equations()->Frame();
  equations->showNormal();
  QTest::qWait(20);
  struct Place {
    QMdiSubWindow* frame;
    QRect rect;
  };
  diagram::TDiagramForm* diagram = diagram::DiagramWindow();
  ASSERT_NE(diagram, nullptr);
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  const Place places[] = {
      {equations, QRect(10, 10, 500, 300)},
      {table->Frame(), QRect(520, 20, 560, 330)},
      {diagram->Frame(), QRect(240, 560, 520, 240)},
  };
  table->BringToFront();
  diagram->BringToFront();
  for (const Place& p : places) p.frame->setGeometry(p.rect);
  table->Frame()->showMinimized();
  diagram->BringToFront();
  QTest::qWait(20);
  ASSERT_EQ(area->currentSubWindow(), diagram->Frame());
  const std::string file = (folder_ / "places.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  EXPECT_EQ(ActiveChildWindow, TagDiagram);
  const TWindowPlacement& kept = WindowPlacements[TagParametric];
  EXPECT_EQ(QRect(kept.Left - 4, kept.Top - 42, kept.Right - kept.Left, kept.Bottom - kept.Top), places[1].rect)
      << "the minimised window keeps the place it is restored to";
  EXPECT_TRUE(table->Frame()->isMinimized());
  EXPECT_EQ(area->currentSubWindow(), diagram->Frame());

  window_->resize(480, 340);
  QTest::qWait(20);
  ASSERT_LT(area->viewport()->height(), places[2].rect.bottom());
  window_->ProblemFile().ReadaFile(file);
  QTest::qWait(20);
  window_->resize(1200, 900);
  QTest::qWait(20);
  for (const Place& p : places) {
    EXPECT_TRUE(p.frame->isVisible()) << p.frame->windowTitle().toStdString();
    EXPECT_EQ(p.frame->geometry(), p.rect) << p.frame->windowTitle().toStdString();
  }
  EXPECT_EQ(area->currentSubWindow(), diagram->Frame());
  EXPECT_EQ(ActiveChildWindow, TagDiagram);
}

// Saving while one window is maximised and another minimised leaves both as they stand, and the minimised
// window keeps its own place to restore to (not the maximised area): so it comes back at that place.
TEST_F(MainWindowTest, SavingBesideAMaximisedWindowKeepsAMinimisedWindowsOwnPlace) {
  ShowWithATableOfX();
  QMdiArea* area = window_->Area();
  QMdiSubWindow* equations = window_->Equations()->Frame();
  diagram::TDiagramForm* diagram = diagram::DiagramWindow();
  ASSERT_NE(diagram, nullptr);
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  struct Case {
    const char* name;
    std::function<QMdiSubWindow*()> minimised;
    QRect place;
  } cases[] = {
      {"Diagram", [] { return diagram::DiagramWindow()->Frame(); }, QRect(0, 400, 560, 300)},
      {"Parametric", [] { return table_windows::TableWindow(TableParametric, false)->Frame(); }, QRect(30, 60, 420, 260)},
  };
  for (const Case& c : cases) {
    for (QMdiSubWindow* sub : area->subWindowList())
      if (sub->isMaximized() || sub->isMinimized()) sub->showNormal();
    diagram->BringToFront();
    table->BringToFront();
    QMdiSubWindow* small = c.minimised();
    small->setGeometry(c.place);
    small->showMinimized();
    window_->Equations()->BringToFront();
    equations->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(small->isMinimized()) << c.name;
    ASSERT_EQ(area->currentSubWindow(), equations) << c.name;
    const std::string file = (folder_ / (std::string("minimised_") + c.name + ".qor")).string();
    ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file)) << c.name;
    QApplication::processEvents();
    EXPECT_TRUE(equations->isMaximized()) << c.name << ": the maximised window stays maximised";
    EXPECT_TRUE(small->isMinimized()) << c.name;
    EXPECT_EQ(area->currentSubWindow(), equations) << c.name;
    const TWindowPlacement& kept = WindowPlacements[static_cast<std::size_t>(TagOfSubWindow(small))];
    EXPECT_EQ(QRect(kept.Left - 4, kept.Top - 42, kept.Right - kept.Left, kept.Bottom - kept.Top), c.place)
        << c.name << ": the minimised window keeps the place it is restored to";
    window_->ProblemFile().OpenFileName(file);
    QTest::qWait(20);
    small = c.minimised();
    EXPECT_TRUE(equations->isMaximized()) << c.name;
    EXPECT_FALSE(small->isMaximized()) << c.name;
    equations->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(small->geometry(), c.place) << c.name;
  }
}

// A window that comes back maximised on a smaller area than it was saved on is restored inside the area:
// the place it returns to is kept inside the area as the places of the other windows are.
TEST_F(MainWindowTest, AWindowComingBackMaximisedIsRestoredInsideASmallerArea) {
  ShowWithATableOfX();
  QMdiArea* area = window_->Area();
  QMdiSubWindow* equations = window_->Equations()->Frame();
  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  struct Case {
    const char* name;
    std::function<QMdiSubWindow*()> frame;
  } cases[] = {
      {"Equations", [this] { return window_->Equations()->Frame(); }},
      {"Parametric", [] { return table_windows::TableWindow(TableParametric, false)->Frame(); }},
  };
  for (const Case& c : cases) {
    window_->resize(1200, 900);
    QTest::qWait(20);
    for (QMdiSubWindow* sub : area->subWindowList())
      if (sub->isMaximized() || sub->isMinimized()) sub->showNormal();
    table->BringToFront();
    table->Frame()->setGeometry(QRect(20, 20, 400, 300));
    window_->Equations()->BringToFront();
    equations->setGeometry(QRect(30, 40, 420, 280));
    QMdiSubWindow* frame = c.frame();
    area->setActiveSubWindow(frame);
    const QRect low(600, 480, 560, 360);  // the lower right of the large area
    frame->setGeometry(low);
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(area->currentSubWindow(), frame) << c.name;
    const std::string file = (folder_ / (std::string("restored_inside_") + c.name + ".qor")).string();
    ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file)) << c.name;

    window_->resize(640, 480);
    QTest::qWait(20);
    ASSERT_LT(area->viewport()->width(), low.right());
    window_->ProblemFile().OpenFileName(file);
    QTest::qWait(20);
    frame = c.frame();
    ASSERT_TRUE(frame->isMaximized()) << c.name;
    EXPECT_TRUE(ProblemUnchanged) << c.name;
    frame->showNormal();
    QTest::qWait(20);
    EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry()))
        << c.name << ": " << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x"
        << frame->height() << " in " << area->viewport()->width() << "x" << area->viewport()->height();
  }
  window_->resize(1200, 900);
}

// A window saved maximised and active comes back so over the other windows the file shows, whatever
// kind it is: the Diagram over a plot window and a table, and a plot over the Diagram. The place a
// maximised window returns to may be wider than the screen (a Diagram whose content spans a maximised
// window): it still comes back maximised.
TEST_F(MainWindowTest, AMaximisedWindowOfAnyKindComesBackMaximisedOverTheOthers) {
  ShowWithATableOfX();
  QMdiArea* area = window_->Area();
  TPlotRecord& plot = CreatePlotRecord();
  TPlotCurve curve;
  curve.XValues = {0, 1};
  curve.YValues = {0, 1};
  curve.PointCount = 2;
  curve.XMax = curve.YMax = 1;
  plot.Curves.push_back(curve);
  plots::TPlotForm* plots = plots::PlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->SyncTabs();
  plots->ShowWindow();
  diagram::TDiagramForm* diagram = diagram::DiagramWindow();
  ASSERT_NE(diagram, nullptr);
  struct Case {
    const char* name;
    std::function<QMdiSubWindow*()> frame;
    int tag;
  } cases[] = {
      {"Diagram", [] { return diagram::DiagramWindow()->Frame(); }, TagDiagram},
      {"Plot", [] { return plots::PlotWindow()->Frame(); }, TagPlot},
      {"Parametric", [] { return table_windows::TableWindow(TableParametric, false)->Frame(); }, TagParametric},
  };
  for (const Case& c : cases) {
    for (QMdiSubWindow* sub : area->subWindowList())
      if (sub->isMaximized()) sub->showNormal();
    plots->ShowWindow();
    diagram->BringToFront();
    table_windows::TableWindow(TableParametric, false)->BringToFront();
    QMdiSubWindow* frame = c.frame();
    frame->show();
    area->setActiveSubWindow(frame);
    const int wide = frame->screen()->size().width() + 40;
    frame->resize(wide, 300);
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(area->currentSubWindow(), frame) << c.name;
    const std::string file = (folder_ / (std::string(c.name) + ".qor")).string();
    ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file)) << c.name;
    EXPECT_EQ(ActiveChildWindow, c.tag) << c.name;
    window_->ProblemFile().OpenFileName(file);
    QTest::qWait(20);
    frame = c.frame();
    EXPECT_TRUE(frame->isMaximized()) << c.name;
    EXPECT_EQ(area->currentSubWindow(), frame) << c.name;
    EXPECT_EQ(ActiveChildWindow, c.tag) << c.name;
  }
  PlotList.clear();
  PlotCount = 0;
}

// New windows open wholly inside the area: a window whose place reaches out of the area is moved in at
// its first show, and one larger than the area is made as large as the area; a plot's own window size
// does not take the plot window out of the area either.
TEST_F(MainWindowTest, NewWindowsOpenWhollyInsideTheArea) {
  window_->resize(900, 700);
  window_->show();
  QMdiArea* area = window_->Equations()->Frame()->mdiArea();
  QTest::qWait(20);
  const QRect room = area->viewport()->rect();
  TGForm form(area, TagLookup, QStringLiteral("Lookup Table"));
  form.Frame()->setGeometry(room.width() - 100, room.height() - 80, 400, 300);
  form.BringToFront();
  QTest::qWait(20);
  EXPECT_TRUE(room.contains(form.Frame()->geometry()));
  EXPECT_EQ(form.Frame()->size(), QSize(400, 300));
  TGForm wide(area, TagArrays, QStringLiteral("Arrays Table"));
  wide.Frame()->setGeometry(30, 30, room.width() + 200, 200);
  wide.BringToFront();
  QTest::qWait(20);
  EXPECT_TRUE(room.contains(wide.Frame()->geometry()));

  TPlotRecord& plot = CreatePlotRecord();
  plot.Settings.WindowWidth = static_cast<std::int16_t>(room.width() + 300);
  plot.Settings.WindowHeight = static_cast<std::int16_t>(room.height() + 300);
  TPlotCurve curve;
  curve.XValues = {0, 1};
  curve.YValues = {0, 1};
  curve.PointCount = 2;
  curve.XMax = curve.YMax = 1;
  plot.Curves.push_back(curve);
  plots::TPlotForm* plots = plots::PlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->SyncTabs();
  QTest::qWait(20);
  ASSERT_TRUE(plots->Frame()->isVisible());
  EXPECT_TRUE(room.contains(plots->Frame()->geometry()));
  PlotList.clear();
  PlotCount = 0;
}

// A problem with a plot whose table window was maximised and active when it was saved: once the file is
// read and the program is back in its event loop, the table window is still the active, maximised one
// (the plots' window takes its tabs without coming to the front); a problem saved with the Equations
// window active gets the keys typed after Open.
TEST_F(MainWindowTest, APlotWindowReadWithAProblemStaysWhereTheFilePutIt) {
  ShowWithATableOfX();
  TPlotRecord& plot = CreatePlotRecord();
  TPlotCurve curve;
  curve.XValues = {0, 1};
  curve.YValues = {0, 1};
  curve.PointCount = 2;
  curve.XMax = curve.YMax = 1;
  plot.Curves.push_back(curve);
  plots::TPlotForm* plots = plots::PlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->SyncTabs();
  ASSERT_TRUE(plots->Frame()->isVisible());
  QMdiArea* area = plots->Frame()->mdiArea();
  ASSERT_NE(area, nullptr);

  table_windows::TTableWindow* table = table_windows::TableWindow(TableParametric, false);
  ASSERT_NE(table, nullptr);
  table->BringToFront();
  table->Frame()->showMaximized();
  const std::string file = (folder_ / "plot_and_table.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  ASSERT_EQ(ActiveChildWindow, TagParametric);
  window_->ProblemFile().OpenFileName(file);
  QTest::qWait(50);
  ASSERT_EQ(PlotList.size(), 1u);
  EXPECT_EQ(plots::PlotWindow()->Tabs()->count(), 1);
  QMdiSubWindow* frame = table_windows::TableWindow(TableParametric, false)->Frame();
  EXPECT_EQ(area->activeSubWindow(), frame);
  EXPECT_TRUE(frame->isMaximized());

  // the Equations window active when saved: it has the keyboard after Open
  frame->showNormal();
  window_->Equations()->BringToFront();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->ProblemFile().OpenFileName(file);
  QTest::qWait(50);
  EXPECT_EQ(area->activeSubWindow(), window_->Equations()->Frame());
  Memo().moveCursor(QTextCursor::End);
  QTest::keyClicks(QApplication::focusWidget(), "z");
  EXPECT_TRUE(Memo().toPlainText().endsWith(QStringLiteral("z"))) << Memo().toPlainText().toStdString();
}
// A problem with three plots reopens with the Plot window showing its tab row above its page, and the
// tool bar below the tabs, whatever state the window was saved in (maximised, normal, scrolled down) and
// however the problem comes in: Open with the program's area at its size, or a read while the area is
// still small and grows after (a problem named on the command line).
TEST_F(MainWindowTest, APlotWindowReadFromAFileShowsItsTabRow) {
  ShowWithATableOfX();
  QMdiArea* area = window_->Area();
  // the plots of the tests before are not part of this problem
  if (plots::TPlotForm* form = plots::PlotWindow()) form->DisposeAll();
  PlotList.clear();
  PlotCount = 0;
  for (int i = 0; i < 3; ++i) {
    TPlotRecord& plot = CreatePlotRecord();
    TPlotCurve curve;
    curve.XValues = {0, 1};
    curve.YValues = {0, 1};
    curve.PointCount = 2;
    curve.XMax = curve.YMax = 1;
    plot.Curves.push_back(curve);
  }
  plots::TPlotForm* plots = plots::PlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->SyncTabs();
  plots->ShowWindow();
  enum class Saved { Maximised, Normal, Scrolled };
  enum class Way { Open, SmallAreaThenGrow };
  struct Case {
    const char* name;
    Saved saved;
    Way way;
  } cases[] = {
      {"maximised, Open", Saved::Maximised, Way::Open},
      {"normal, Open", Saved::Normal, Way::Open},
      {"scrolled, Open", Saved::Scrolled, Way::Open},
      {"maximised, small area", Saved::Maximised, Way::SmallAreaThenGrow},
      {"normal, small area", Saved::Normal, Way::SmallAreaThenGrow},
      {"scrolled, small area", Saved::Scrolled, Way::SmallAreaThenGrow},
  };
  const std::string file = (folder_ / "three_plots.qor").string();
  for (const Case& c : cases) {
    window_->resize(1200, 900);
    QTest::qWait(20);
    plots = plots::PlotWindow();
    QMdiSubWindow* frame = plots->Frame();
    plots->ShowWindow();
    if (frame->isMaximized()) frame->showNormal();
    frame->setGeometry(20, 20, 700, 500);
    plots->SelectPlot(3);
    if (c.saved == Saved::Maximised) frame->showMaximized();
    if (c.saved == Saved::Scrolled) {
      frame->resize(420, 260);
      QTest::qWait(20);
      auto* bar = plots->findChild<QScrollBar*>(QStringLiteral("PlotScrollBar"));
      ASSERT_NE(bar, nullptr) << c.name;
      ASSERT_GT(bar->maximum(), 0) << c.name;
      bar->setValue(bar->maximum());
    }
    QTest::qWait(20);
    ASSERT_TRUE(window_->ProblemFile().SaveAsFile(file)) << c.name;
    if (c.way == Way::Open) {
      window_->ProblemFile().OpenFileName(file);
      QTest::qWait(50);
    } else {
      window_->resize(300, 200);
      QTest::qWait(20);
      window_->ProblemFile().ReadaFile(file);
      QTest::qWait(20);
      window_->resize(1024, 768);
      QTest::qWait(50);
    }
    plots = plots::PlotWindow();
    ASSERT_EQ(plots->Tabs()->count(), 3) << c.name;
    // the plot current at the save is current again
    EXPECT_EQ(plots->Tabs()->currentIndex(), 2) << c.name;
    EXPECT_EQ(CurrentPlotNumber, 3) << c.name;
    frame = plots->Frame();
    ASSERT_TRUE(frame->isVisible()) << c.name;
    const QRect room = area->viewport()->rect();
    // the window's own top (its title bar, or the area's top when maximised) and its tab row are in view
    EXPECT_GE(frame->y(), 0) << c.name;
    EXPECT_LE(frame->y(), room.height() - 72) << c.name;
    const QPoint tabs = plots->Tabs()->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_GE(tabs.y(), 0) << c.name;
    EXPECT_TRUE(plots->Tabs()->isVisible()) << c.name;
    EXPECT_GT(plots->Tabs()->height(), 0) << c.name;
    EXPECT_EQ(plots->Tabs()->y(), 0) << c.name;
    // the page starts at its top, the tool bar below the tab row
    auto* bar = plots->findChild<QScrollBar*>(QStringLiteral("PlotScrollBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 0) << c.name;
    if (plots->ToolBar()->isVisible()) {
      EXPECT_GE(plots->ToolBar()->y(), plots->Tabs()->height()) << c.name;
    }
    EXPECT_EQ(frame->isMaximized(), c.saved == Saved::Maximised) << c.name;
  }
  PlotList.clear();
  PlotCount = 0;
}

// Autosave of an untitled problem asks for a name: a cancelled Save As asks again, Disable Autosave
// leaves the timer stopped, and a name given starts the timer again.
TEST_F(MainWindowTest, AutosaveOfAnUntitledProblemAsksForAName) {
  Memo().SetText("x = 2\r\n");
  window_->ProblemFile().FileName.clear();
  std::vector<int> questionAnswers;
  std::vector<std::string> saveNames;  // "" cancels the Save As dialog
  int questions = 0;
  SetModalRunner([&](QDialog& d) {
    if (auto* question = dynamic_cast<settings_dialogs::TAutoSaveDlg*>(&d)) {
      ++questions;
      EXPECT_EQ(question->windowTitle(), QStringLiteral("Message from  AutoSave"));
      if (questionAnswers.empty()) return static_cast<int>(QDialog::Rejected);
      const int answer = questionAnswers.front();
      questionAnswers.erase(questionAnswers.begin());
      return answer;
    }
    auto* save = dynamic_cast<TMySaveDialog*>(&d);
    if (save == nullptr || saveNames.empty()) return static_cast<int>(QDialog::Rejected);
    const std::string name = saveNames.front();
    saveNames.erase(saveNames.begin());
    if (name.empty()) return static_cast<int>(QDialog::Rejected);
    save->selectFile(QString::fromStdString(name));
    return static_cast<int>(QDialog::Accepted);
  });
  window_->ProblemFile().AutoSaveTimer.start(60'000);
  // Save File As..., the save cancelled, the question again, Disable Autosave.
  questionAnswers = {QDialog::Accepted, QDialog::Rejected};
  saveNames = {""};
  window_->ProblemFile().AutoSaveTimerTimer();
  EXPECT_EQ(questions, 2);
  EXPECT_FALSE(window_->ProblemFile().AutoSaveTimer.isActive());
  EXPECT_TRUE(window_->ProblemFile().FileName.empty());
  // Save File As... with a name: the problem is saved and autosave runs again.
  questions = 0;
  const std::string named = (folder_ / "named.qor").string();
  questionAnswers = {QDialog::Accepted};
  saveNames = {named};
  window_->ProblemFile().AutoSaveTimerTimer();
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(window_->ProblemFile().FileName, named);
  EXPECT_TRUE(fs::exists(named));
  EXPECT_TRUE(window_->ProblemFile().AutoSaveTimer.isActive());
  // While a macro is recorded autosave does nothing.
  window_->ProblemFile().FileName.clear();
  questions = 0;
  RecordingMacro = true;
  window_->ProblemFile().AutoSaveTimerTimer();
  RecordingMacro = false;
  EXPECT_EQ(questions, 0);
  SetModalRunner({});
}

// A Solve while a macro is recorded asks where the replay saves the solution and records that line.
TEST_F(MainWindowTest, SolveWhileRecordingAsksForTheResultsFile) {
  THeadlessMacroRecorder recorder;
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  Memo().SetText("x = 2\r\n");
  struct TAnswer {
    const char* file;
    bool append;
    bool ok;
    const char* line;  // the line recorded after "Solve" ("" none)
  };
  const TAnswer answers[] = {
      {"/tmp/R.TXT", true, true, "SaveSolution /tmp/R.TXT  /APPEND"},
      {"/tmp/R.TXT", false, true, "SaveSolution /tmp/R.TXT"},
      {"/tmp/R.TXT", true, false, ""},
  };
  for (const TAnswer& a : answers) {
    SCOPED_TRACE(a.line);
    recorder.Lines.clear();
    QString caption;
    SetModalRunner([&](QDialog& d) {
      auto* prompt = dynamic_cast<settings_dialogs::TSaveAppendDlg*>(&d);
      if (prompt == nullptr) return static_cast<int>(QDialog::Rejected);
      caption = prompt->windowTitle();
      prompt->FileNameEdit->setText(QString::fromLatin1(a.file));
      prompt->doAppendCB->setChecked(a.append);
      if (!a.ok) return static_cast<int>(QDialog::Rejected);
      prompt->accept();
      return prompt->result();
    });
    EXPECT_TRUE(commands::Commands().Trigger("Calculate.Solve"));
    EXPECT_EQ(caption, QStringLiteral("Save Solution Results in File"));
    ASSERT_GE(recorder.Lines.size(), 1u);
    EXPECT_EQ(recorder.Lines[0], "Solve");
    if (*a.line == 0) {
      EXPECT_EQ(recorder.Lines.size(), 1u);
    } else {
      ASSERT_EQ(recorder.Lines.size(), 2u);
      EXPECT_EQ(recorder.Lines[1], a.line);
    }
  }
  // OK without a file name keeps the prompt open.
  settings_dialogs::TSaveAppendDlg prompt(nullptr, QStringLiteral("Save Solution Results in File"));
  prompt.accept();
  EXPECT_NE(prompt.result(), QDialog::Accepted);
  SetModalRunner({});
  RecordingMacro = false;
  SetMacroRecorder(nullptr);
}


// File > Open of a text problem starts from the defaults: the units, guesses and limits that the previous
// problem gave its variables of the same names do not carry over.
TEST_F(MainWindowTest, OpeningATextProblemDropsThePreviousProblemsVariableInformation) {
  Memo().SetText("x^2 = 4\r\ny = x + 1\r\n");
  window_->RunCommand("Calculate.Solve");
  ASSERT_NE(MainModule, nullptr);
  const std::int32_t k = LookupVariable(*MainModule, "X");
  ASSERT_GT(k, 0);
  TVariableInfo* x = MainModule->Variable(k);
  x->Units = "m";
  x->Guess = -1;
  x->Upper = 0;
  const std::string saved = (folder_ / "first.qor").string();
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(saved));
  window_->ProblemFile().OpenFileName(Write("second.txt", "x^2 = 4\r\n"));
  window_->RunCommand("Calculate.Solve");
  ASSERT_EQ(ErrorNumber, 0);
  const std::int32_t again = LookupVariable(*MainModule, "X");
  ASSERT_GT(again, 0);
  EXPECT_EQ(MainModule->Variable(again)->Units, "");
  EXPECT_EQ(MainModule->Variable(again)->Upper, Infinity);
  EXPECT_NEAR(static_cast<double>(MainModule->Variable(again)->Value), 2.0, 1e-9);
  // the problem file itself keeps them
  window_->ProblemFile().OpenFileName(saved);
  const std::int32_t stored = LookupVariable(*MainModule, "X");
  ASSERT_GT(stored, 0);
  EXPECT_EQ(MainModule->Variable(stored)->Units, "m");
}

// Opening a problem runs none of its external routines: one that never returns would keep the file
// from opening until the time limit. The Solve that follows does call it.
TEST_F(MainWindowTest, OpeningAProblemRunsNoExternalRoutine) {
  ReleaseExternalRoutines();
  ErrorNumber = 0;
  LoadLibraryFile(std::string(QOR_EXTERNAL_TEST_DIR) + "/EXTSQ.dlf");
  ASSERT_EQ(ErrorNumber, 0);
  ASSERT_FALSE(ExternalFunctions.empty());
  const TStopCriteria saved = StopCriteria;
  StopCriteria.MaxElapsedTime = 2;  // were the routine run, it would be given up after this long
  window_->ProblemFile().OpenFileName(Write("hang.txt", "y = EXTSQ('hang', 3)\r\n"));
  EXPECT_EQ(ExternalFunctions.front()->CallCount, 0);
  EXPECT_FALSE(UserRoutinesHeld);
  window_->ProblemFile().OpenFileName(Write("square.txt", "x = 2\r\ny = EXTSQ(x)\r\n"));
  EXPECT_EQ(ExternalFunctions.front()->CallCount, 0);
  window_->RunCommand("Calculate.Solve");
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_GT(ExternalFunctions.front()->CallCount, 0);
  const std::int32_t y = LookupVariable(*MainModule, "Y");
  ASSERT_GT(y, 0);
  EXPECT_NEAR(static_cast<double>(MainModule->Variable(y)->Value), 4.0, 1e-12);
  StopCriteria = saved;
  ReleaseExternalRoutines();
}

}  // namespace
}  // namespace qor::shell
