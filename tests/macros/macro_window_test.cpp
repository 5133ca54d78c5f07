// The macro window (recording, Play, Step, Stop and Esc), the command server and the program as shipped
// driven through qor-send.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QDialog>
#include <QAction>
#include <QTest>
#include <QEventLoop>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/command_requests.h"
#include "commands/macro_words.h"
#include "commands/program_mode.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "diagram/diagram_window.h"
#include "files/solution_file.h"
#include "macros/command_server.h"
#include "macros/macro_commands.h"
#include "macros/macro_window.h"
#include "platform/services.h"
#include "platform/widgets/gform.h"
#include "plots/plot_window.h"
#include "printing/print_dialog.h"
#include "results/solution_form.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/problem_file_commands.h"
#include "tables/table_model.h"
#include "../program_mode_for_tests.h"
#include "../child_process.h"

namespace qor::macros {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class MacroWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::EnsureApplication(); }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    window_ = std::make_unique<shell::TQOR_D>();
    window_->Equations()->Show();
    ASSERT_TRUE(folder_.isValid());
    test_support::SetProgramSilent(true);
  }
  void TearDown() override {
    CloseMacroWindow();
    window_.reset();
    SetMacroRecorder(nullptr);
    RecordingMacro = false;
    test_support::SetProgramSilent(false);
  }
  std::string Path(const std::string& name) const { return QDir(folder_.path()).filePath(QString::fromStdString(name)).toStdString(); }
  TMacroHost Host() {
    shell::TQOR_D* w = window_.get();
    return {&w->Registry(), w->Area(), [w] { return w->ProblemFile().FileName; }};
  }
  commands::TCommandRequest Request(commands::TCommandKind kind, const std::string& file = {}) const {
    commands::TCommandRequest request;
    request.Kind = kind;
    request.File = file;
    request.Silent = true;
    return request;
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<shell::TQOR_D> window_;
  QTemporaryDir folder_;
};

TEST_F(MacroWindowTest, ARecordedSessionReplaysToTheSameSolution) {
  WriteWhole(Path("problem.txt"), "c = a + b\r\nd = c^2\r\n");
  WriteWhole(Path("inputs.txt"), "a = 2\r\nb = 3\r\n");
  WriteWhole(Path("more.txt"), "e = d / 5\r\n");
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("session"));
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->FileName(), Path("session.qmf"));
  EXPECT_TRUE(RecordingMacro);
  commands::TCommandRegistry& registry = window_->Registry();
  using commands::TCommandKind;
  const commands::TCommandRequest steps[] = {
      Request(TCommandKind::Open, Path("problem.txt")), Request(TCommandKind::Merge, Path("inputs.txt")),
      Request(TCommandKind::Check), Request(TCommandKind::Solve), Request(TCommandKind::Save, Path("first.qor")),
      Request(TCommandKind::Merge, Path("more.txt")), Request(TCommandKind::Check), Request(TCommandKind::Solve),
      Request(TCommandKind::Save, Path("second.qor")), Request(TCommandKind::Solve)};
  for (const auto& step : steps) ASSERT_TRUE(registry.Run(step).Ok) << static_cast<int>(step.Kind) << " " << ErrorNumber;
  const std::string solved = SolutionFileText(commands::ProgramRunMode());
  ASSERT_NE(solved.find("e=5"), std::string::npos) << solved;
  const QStringList recorded = macro->Memo()->toPlainText().split('\n');
  // Check records no line
  const QStringList recordedLines{QString::fromStdString("Open " + Path("problem.txt")),
                             QString::fromStdString("MERGE " + Path("inputs.txt")),
                             "Solve",
                             QString::fromStdString("SAVE " + Path("first.qor")),
                             QString::fromStdString("MERGE " + Path("more.txt")),
                             "Solve",
                             QString::fromStdString("SAVE " + Path("second.qor")),
                             "Solve"};
  EXPECT_EQ(recorded, recordedLines) << macro->Memo()->toPlainText().toStdString();

  RecordingMacro = false;
  ASSERT_TRUE(registry.Run(Request(TCommandKind::New)).Ok);
  RecordingMacro = true;
  ASSERT_EQ(window_->Equations()->Memo()->Text(), "");
  ASSERT_TRUE(macro->Play()) << macro->Memo()->toPlainText().toStdString();
  EXPECT_EQ(SolutionFileText(commands::ProgramRunMode()), solved);
  // playing records nothing, and recording is on again afterwards
  EXPECT_EQ(macro->Memo()->toPlainText().split('\n'), recorded);
  EXPECT_TRUE(RecordingMacro);

  // closing asks once; Yes writes every line
  headless_->scriptedAnswers.push_back(MrYes);
  CloseMacroWindow();
  EXPECT_EQ(MacroWindow(), nullptr);
  EXPECT_FALSE(RecordingMacro);
  std::string expected;
  for (const QString& line : recorded) expected += line.toStdString() + "\r\n";
  EXPECT_EQ(ReadWhole(Path("session.qmf")), expected);
}

// The recording is never lost: Play writes the macro to its file before its lines run, and a problem
// opened by the run (which arranges the problem's windows, the Equations window maximised as the program
// starts) leaves the macro window in view.
TEST_F(MacroWindowTest, PlaySavesTheMacroAndItsOpenKeepsTheWindowInView) {
  WriteWhole(Path("p.txt"), "x = 2\r\ny = x^3\r\n");
  window_->show();
  window_->Equations()->Frame()->showMaximized();
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("kept"));
  ASSERT_NE(macro, nullptr);
  const std::string lines = "OPEN " + Path("p.txt") + "\nSOLVE\nSAVESOL " + Path("kept.txt");
  macro->Memo()->setPlainText(QString::fromStdString(lines));
  ASSERT_FALSE(fs::exists(Path("kept.qmf")));
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_NE(ReadWhole(Path("kept.txt")).find("y=8"), std::string::npos);
  EXPECT_EQ(ReadWhole(Path("kept.qmf")),
            "OPEN " + Path("p.txt") + "\r\nSOLVE\r\nSAVESOL " + Path("kept.txt") + "\r\n");
  EXPECT_FALSE(macro->Memo()->document()->isModified());
  ASSERT_EQ(MacroWindow(), macro);
  QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(macro->parentWidget());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  for (QMdiSubWindow* other : window_->Area()->subWindowList())
    EXPECT_FALSE(other != frame && other->isVisible() && other->isMaximized())
        << other->windowTitle().toStdString() << " covers the macro window";
  EXPECT_TRUE(RecordingMacro);
  // nothing changed since: closing asks nothing and the file stays as Play wrote it
  headless_->boxes.clear();
  CloseMacroWindow();
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_NE(ReadWhole(Path("kept.qmf")).find("SAVESOL"), std::string::npos);
}

// Ctrl+S pressed in the macro window saves the macro; it is not the main window's Save (which would save
// the problem and record a SAVE line).
TEST_F(MacroWindowTest, CtrlSInTheMacroWindowSavesTheMacro) {
  WriteWhole(Path("p.txt"), "x = 2\r\n");
  commands::TCommandRegistry& registry = window_->Registry();
  ASSERT_TRUE(registry.Run(Request(commands::TCommandKind::Open, Path("p.txt"))).Ok);
  ASSERT_TRUE(registry.Run(Request(commands::TCommandKind::Save, Path("p.qor"))).Ok);
  const std::string problem = ReadWhole(Path("p.qor"));
  window_->show();
  window_->activateWindow();
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("keys.qmf"));
  macro->Memo()->setPlainText("UNITS K");
  macro->Memo()->setFocus();
  window_->Equations()->Memo()->setPlainText("x = 3\n");  // a change the problem's Save would write
  QTest::keyClick(macro->Memo(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadWhole(Path("keys.qmf")), "UNITS K\r\n");
  EXPECT_EQ(macro->Memo()->toPlainText(), QStringLiteral("UNITS K"));
  EXPECT_FALSE(macro->Memo()->document()->isModified());
  EXPECT_EQ(ReadWhole(Path("p.qor")), problem);
  // typed keys still reach the text
  QTest::keyClick(macro->Memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(macro->Memo(), Qt::Key_Return);
  QTest::keyClicks(macro->Memo(), QStringLiteral("SOLVE"));
  QTest::keyClick(macro->Memo(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadWhole(Path("keys.qmf")), "UNITS K\r\nSOLVE\r\n");
}

// Every word of the macro language is read into a command kind that a command of the program runs (the
// main window's registry, or the macro words that need no window); QUIT ends the run itself.
TEST_F(MacroWindowTest, EveryMacroWordHasACommandThatRunsIt) {
  const char* const lines[] = {
      "OPEN x.qor", "UNITS C", "SOLVETABLE", "SOLVE", "SAVESOL x.txt", "SAVETABLE 'T' x.txt",
      "SAVELOOK 'L' x.txt", "SAVEARR x.txt", "NEWTABLE 'T' 1 X", "ALTERVAL 'T' X CLEAR", "VARINFO X 1",
      "DEFVARINFO X 1", "LOADLIB x.lib", "PRINT EQU", "SAVE x.qor", "MERGE x.txt", "PASTE PARAMETRIC R1 C1",
      "NEW", "UPDATEGUESS", "RESETGUESS", "PRINTSETUP COPIES=1", "STOPCRIT IT 5", "NEWLOOK 'L' ROWS 1 COLS 1",
      "OPENLOOK x.lkt", "NEWPLOT", "NEWXYPLOT", "OVERLAYPLOT", "MODIFYAX", "MODIFYPLOT", "PROPPLOT", "DELETEPLOT",
      "PARAMETRIC['T',1,1]=1", "LOOKUP['L',1,1]=1", "COPY SOLUTION", "SHOW SOLUTIONWINDOW", "WORD.QUIT",
      "MINIMIZE y x", "MAXIMIZE y x", "CHECK"};
  const commands::TCommandRegistry& registry = window_->Registry();
  for (const char* line : lines) {
    const commands::TParsedMacroLine parsed = commands::ParseMacroLine(line);
    ASSERT_NE(parsed.Status, commands::TParsedMacroLine::TStatus::Foreign) << line;
    const commands::TCommandKind kind = parsed.Request.Kind;
    EXPECT_TRUE(registry.FindKind(kind) != nullptr || commands::MacroCommands().FindKind(kind) != nullptr)
        << line << ": no command runs " << commands::MacroWordOf(kind);
  }
  EXPECT_EQ(commands::ParseMacroLine("QUIT").Request.Kind, commands::TCommandKind::Quit);
}

// While a macro is recorded the File menu's item reads "Close Macro" and the Windows menu lists the
// macro window, which its item brings to the front.
TEST_F(MacroWindowTest, TheMenusShowTheMacroWindowWhileItIsOpen) {
  const auto item = [this](const char* id) { return window_->menuBar()->findChild<QAction*>(QString::fromLatin1(id)); };
  QAction* file = item("File.MakeMacro");
  QAction* listed = item("Windows.MacroWindow");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(listed, nullptr);
  const commands::TCommandRecord* record = window_->Registry().Find("Windows.MacroWindow");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->Enabled);
  EXPECT_FALSE(record->Enabled());
  const QString closed = file->text();

  window_->show();
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("menus.qmf"));
  EXPECT_EQ(file->text(), QStringLiteral("Close Macro"));
  EXPECT_TRUE(record->Enabled());
  window_->Equations()->BringToFront();
  window_->Equations()->Frame()->showMaximized();
  ASSERT_NE(window_->Area()->activeSubWindow(), macro->parentWidget());
  listed->trigger();
  EXPECT_EQ(window_->Area()->activeSubWindow(), macro->parentWidget());
  EXPECT_TRUE(macro->parentWidget()->isVisible());
  EXPECT_FALSE(window_->Equations()->Frame()->isMaximized());

  // the File item closes the window and reads its own text again
  file->trigger();
  EXPECT_EQ(MacroWindow(), nullptr);
  EXPECT_EQ(file->text(), closed);
  EXPECT_FALSE(record->Enabled());
}

TEST_F(MacroWindowTest, StepRunsOneLineAtATimeAndAnErrorSelectsItsLine) {
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("steps.qmf"));
  macro->Memo()->setPlainText("UNITS K\nUNITS R\nFROBNICATE\nUNITS C");
  ASSERT_TRUE(macro->Step());
  EXPECT_EQ(UnitSettings.UnitSystem, 0);
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);
  ASSERT_TRUE(macro->Step());
  EXPECT_EQ(UnitSettings.UnitSystem, 1);
  headless_->boxes.clear();
  EXPECT_FALSE(macro->Step());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Unrecognized command: FROBNICATE.");
  EXPECT_EQ(macro->Memo()->textCursor().selectedText(), QStringLiteral("FROBNICATE"));
  // Play stops at the same line; the line after it does not run
  EXPECT_FALSE(macro->Play());
  EXPECT_EQ(UnitSettings.UnitSystem, 1);
  EXPECT_EQ(macro->Memo()->textCursor().selectedText(), QStringLiteral("FROBNICATE"));

  // a QUIT line does not end the program in the window
  macro->Memo()->setPlainText("QUIT\nUNITS C");
  EXPECT_TRUE(macro->Play());
  EXPECT_EQ(UnitSettings.UnitSystem, 0);
}

TEST_F(MacroWindowTest, ShowAndCopyLinesWorkOnTheWindows) {
  WriteWhole(Path("solved.txt"), "y = 3*x\r\nx = 1\r\n");
  WriteWhole(Path("runs.txt"), "y = 3*x\r\n");
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("windows.qmf"));
  macro->Memo()->setPlainText(QString::fromStdString("OPEN " + Path("solved.txt") +
                                                     "\nSOLVE\nShow Solution\nCOPY SolutionWindow"));
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_TRUE(window_->Solution()->Shown());
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("y=3"))) << QApplication::clipboard()->text().toStdString();

  macro->Memo()->setPlainText(QString::fromStdString("OPEN " + Path("runs.txt") +
                                                     "\nNEWTABLE 'Runs' 2 x y\nALTERVAL 'Runs' x FIRST 1 INC 1"
                                                     "\nSolveTable 'Runs'\nShow Parametric 'Runs'"
                                                     "\nCopy ParametricTable 'Runs' R2 C2:R2 C2\nShow EquationWindow"
                                                     "\nCOPY Equations L1 C1:L1 C5"));
  ASSERT_TRUE(macro->Play()) << MessageText;
  ASSERT_NE(TableForm(TableParametric), nullptr);
  // the engine's copies go through the platform's clipboard service (the headless one here)
  EXPECT_EQ(headless_->clipboard, "y = 3");

  macro->Memo()->setPlainText("Copy ParametricTable 'Runs' R2 C2:R2 C2");
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_NE(headless_->clipboard.find('6'), std::string::npos) << headless_->clipboard;

  // SHOW DIAGRAM shows the Diagram window
  headless_->boxes.clear();
  macro->Memo()->setPlainText("Show Diagram");
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_TRUE(headless_->boxes.empty());
  ASSERT_NE(diagram::DiagramWindow(), nullptr);
  EXPECT_TRUE(diagram::DiagramWindow()->Shown());
}

TEST_F(MacroWindowTest, ShowPlotMakesThePlotOfItsCaptionCurrent) {
  WriteWhole(Path("runs.txt"), "y = 3*x\r\nz = x^2\r\n");
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("plots.qmf"));
  // without plots the line only logs
  macro->Memo()->setPlainText("SHOW PlotWindow 'Plot 1'");
  ASSERT_TRUE(macro->Play()) << MessageText;
  macro->Memo()->setPlainText(QString::fromStdString(
      "OPEN " + Path("runs.txt") +
      "\nNEWTABLE 'Runs' 4 x y z\nALTERVAL 'Runs' x FIRST 1 INC 1\nSolveTable 'Runs'"
      "\nNEWPLOT TABLE PAR1 X x Y y\nNEWPLOT TABLE PAR1 X x Y z\nSHOW EquationWindow"));
  ASSERT_TRUE(macro->Play()) << MessageText;
  ASSERT_EQ(PlotList.size(), 2u);
  plots::TPlotForm* form = plots::PlotWindow();
  ASSERT_NE(form, nullptr);
  for (const char* line : {"SHOW PlotWindow 'plot 1'", "SHOW PlotWindow 'Plot 2'"}) {
    macro->Memo()->setPlainText(line);
    ASSERT_TRUE(macro->Play()) << line << ": " << MessageText;
    ASSERT_NE(form->Frame(), nullptr);
    EXPECT_FALSE(form->Frame()->isHidden()) << line;
    EXPECT_EQ(form->PlotNumber(), line[22] - '0') << line;
  }
  // a caption that is no plot's leaves the current plot and still shows the window
  macro->Memo()->setPlainText("SHOW PlotWindow 'Pump'");
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_EQ(form->PlotNumber(), 2);
}

TEST_F(MacroWindowTest, AMacroCopiesTheSolutionAndAPlotIntoADocument) {
  WriteWhole(Path("solved.txt"), "y = 3*x\r\nx = 2\r\n");
  WriteWhole(Path("runs.txt"), "y = 3*x\r\n");
  const std::string document = Path("plot report.odt");
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("document.qmf"));
  macro->Memo()->setPlainText(QString::fromStdString(
      "OPEN " + Path("solved.txt") +
      "\nSOLVE\nShow Solution\nWORD.FILENEW\nWORD.INSERT('Pump results')\nCOPY SolutionWindow\nWORD.PASTE"
      "\nOPEN " + Path("runs.txt") +
      "\nNEWTABLE 'Runs' 4 x y\nALTERVAL 'Runs' x FIRST 1 INC 1\nSolveTable 'Runs'\nNEWPLOT TABLE PAR1 X x Y y"
      "\nCOPY PlotWindow 1\nWORD.PASTE\nWORD.FILESAVEAS('" + document + "')"));
  ASSERT_TRUE(macro->Play()) << MessageText;
  ASSERT_EQ(PlotList.size(), 1u);
  // the plot's picture went through the platform's clipboard service in place of the Solution's text
  EXPECT_TRUE(headless_->clipboard.empty());
  ASSERT_FALSE(headless_->clipboardPng.empty());
  EXPECT_NE(headless_->clipboardSvg.find("<svg"), std::string::npos);
  ASSERT_TRUE(fs::exists(document));

  // the document, unzipped: the title, the Solution's text, then the picture of the plot
  if (test_support::RunShell("unzip -v >/dev/null 2>&1").status != 0) GTEST_SKIP() << "unzip is not installed";
  const std::string out = Path("unzipped");
  ASSERT_EQ(test_support::RunShell("unzip -q -o \"" + document + "\" -d \"" + out + "\"").status, 0);
  const std::string content = ReadWhole(out + "/content.xml");
  const std::size_t title = content.find("<text:p>Pump results</text:p>");
  const std::size_t solution = content.find("y=6");
  const std::size_t picture = content.find("xlink:href=\"Pictures/picture1.png\"");
  ASSERT_NE(title, std::string::npos) << content;
  ASSERT_NE(solution, std::string::npos) << content;
  ASSERT_NE(picture, std::string::npos) << content;
  EXPECT_LT(title, solution);
  EXPECT_LT(solution, picture);
  EXPECT_EQ(ReadWhole(out + "/Pictures/picture1.png"), headless_->clipboardPng);
  const QImage image = QImage::fromData(QByteArray::fromStdString(headless_->clipboardPng), "PNG");
  EXPECT_GE(image.width(), 400);

  // a plot that does not exist stops the run with its message and leaves the clipboard as it was
  headless_->boxes.clear();
  macro->Memo()->setPlainText("COPY PlotWindow 2");
  EXPECT_FALSE(macro->Play());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Plot Window 2 does not currently exist.");
  EXPECT_FALSE(headless_->clipboardPng.empty());
}

// Answers every modal window that comes up (a box or a dialog shown by Qt itself rather than through the
// program's box service) by closing it, and keeps what it said, so that no test waits on one for ever.
class TModalCloser {
 public:
  TModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      const auto* box = qobject_cast<QMessageBox*>(modal);
      shown.push_back((box != nullptr ? box->text() : modal->windowTitle()).toStdString());
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
    });
    timer_.start(50);
  }
  std::vector<std::string> shown;

 private:
  QTimer timer_;
};

// A SOLVE that fails (fewer equations than variables) stops a run of the macro window, whatever the
// answer to the question it asks: the lines after it do not run (no guesses are saved as a solution) and
// the log has the error.
TEST_F(MacroWindowTest, AFailedSolveStopsTheRunOfTheMacroWindow) {
  WriteWhole(Path("under.txt"), "x + y = 3\r\n");
  WriteWhole(Path("over.txt"), "x = 3\r\nx = 4\r\n");
  // no real solution; a matrix that stays singular; equations that contradict each other
  WriteWhole(Path("nosolution.txt"), "x^2 = -1\r\n");
  WriteWhole(Path("singular.txt"), "x*0 = 1\r\n");
  WriteWhole(Path("inconsistent.txt"), "x + y = 1\r\nx + y = 2\r\n");
  // as a person plays it: the question about the Debug window is shown and answered
  test_support::SetProgramSilent(false);
  const struct {
    const char* problem;
    int answer;
    const char* solve = "SOLVE";
  } cases[] = {{"under.txt", MrYes}, {"under.txt", MrNo}, {"over.txt", MrNo}, {"nosolution.txt", MrNo},
               {"singular.txt", MrNo}, {"inconsistent.txt", MrNo},
               {"under.txt", MrNo, "NEWTABLE 'T' 2 x y\nSOLVETABLE 'T'"},
               {"nosolution.txt", MrNo, "NEWTABLE 'T' 2 x\nSOLVETABLE 'T'"}};
  for (const auto& [problem, answer, solve] : cases) {
    std::filesystem::remove(Path("sol.txt"));
    TMacroWindow* macro = OpenMacroWindow(Host(), Path("failed.qmf"));
    ASSERT_NE(macro, nullptr);
    UnitSettings.UnitSystem = 0;
    macro->Memo()->setPlainText(QStringLiteral("OPEN %1\n%2\nSAVESOL sol.txt\nUNITS R")
                                    .arg(QLatin1String(problem), QLatin1String(solve)));
    macro->Memo()->document()->setModified(false);
    headless_->boxes.clear();
    headless_->scriptedAnswers.assign(8, answer);
    TModalCloser closer;
    EXPECT_FALSE(macro->Play()) << problem << " " << solve << " " << answer;
    EXPECT_FALSE(std::filesystem::exists(Path("sol.txt"))) << "the guesses were saved as a solution: " << answer;
    EXPECT_EQ(UnitSettings.UnitSystem, 0) << "a line after the failed SOLVE ran: " << problem << " " << solve;
    const std::string log = ReadWhole(Path("QORMacro.log"));
    EXPECT_NE(log.find("*** Error ***"), std::string::npos) << answer << "\n" << log;
    EXPECT_EQ(log.find("Saving Solution"), std::string::npos) << "SAVESOL ran: " << problem << " " << answer << "\n" << log;
    EXPECT_FALSE(headless_->boxes.empty() && closer.shown.empty()) << "the failure was not told: " << answer;
    CloseMacroWindow();
  }
  test_support::SetProgramSilent(true);
}

// File > Exit with lines of the macro window not saved asks "Save macro in file ...?" as Close Macro asks:
// Yes writes the lines, No leaves the file as it was; a saved macro is not asked about.
TEST_F(MacroWindowTest, ExitAsksToSaveTheMacroWindowsLines) {
  test_support::SetProgramSilent(false);
  struct Case {
    int answer;
    bool edited;
    bool asked;
    std::string file;  // after the exit
  } cases[] = {
      {MrYes, true, true, "UNITS K\r\nSOLVE\r\n"},
      {MrNo, true, true, "old\r\n"},
      {MrYes, false, false, "old\r\n"},
  };
  for (const Case& c : cases) {
    window_ = std::make_unique<shell::TQOR_D>();
    window_->Equations()->Show();
    WriteWhole(Path("exit.qmf"), "old\r\n");
    TMacroWindow* macro = OpenMacroWindow(Host(), Path("exit.qmf"));
    ASSERT_NE(macro, nullptr);
    // typed lines (a text set whole counts as the file's own)
    macro->Memo()->selectAll();
    if (c.edited) macro->Memo()->insertPlainText(QStringLiteral("UNITS K\nSOLVE"));
    // the problem has nothing to save: the one question is the macro's
    ProblemUnchanged = true;
    headless_->boxes.clear();
    headless_->scriptedAnswers.assign(1, c.answer);
    {
      TModalCloser closer;
      window_->RunCommand("File.Exit");
      EXPECT_TRUE(closer.shown.empty()) << closer.shown.front();
    }
    bool asked = false;
    for (const auto& box : headless_->boxes) asked = asked || box.text == "Save macro in file " + Path("exit.qmf") + "?";
    std::string boxes;
    for (const auto& box : headless_->boxes) boxes += box.text + "\n";
    EXPECT_EQ(asked, c.asked) << c.answer << " " << c.edited << "\n" << boxes;
    EXPECT_EQ(ReadWhole(Path("exit.qmf")), c.file) << c.answer << " " << c.edited;
    CloseMacroWindow();
  }
  test_support::SetProgramSilent(true);
}

// Lines the person chose to save that cannot be written (a file marked read-only here; a full disk alike)
// stay in the open window with the message that says why: neither Close Macro nor File > Exit throws them
// away, and the file keeps what it had.
TEST_F(MacroWindowTest, AMacroWhoseLinesCannotBeSavedStaysOpenWithThem) {
  test_support::SetProgramSilent(false);
  const std::string file = Path("locked.qmf");
  WriteWhole(file, "old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  TMacroWindow* macro = OpenMacroWindow(Host(), file);
  ASSERT_NE(macro, nullptr);
  macro->Memo()->selectAll();
  macro->Memo()->insertPlainText(QStringLiteral("UNITS K\nSOLVE"));
  ProblemUnchanged = true;
  struct Step {
    const char* name;
    std::function<void()> run;
  } steps[] = {
      {"Close Macro", [] { EXPECT_FALSE(CloseMacroWindow()); }},
      {"Exit", [this] { window_->RunCommand("File.Exit"); }},
      {"another macro", [this] { EXPECT_EQ(OpenMacroWindow(Host(), Path("other.qmf")), nullptr); }},
  };
  for (const Step& step : steps) {
    headless_->boxes.clear();
    headless_->scriptedAnswers.assign(1, MrYes);
    step.run();
    ASSERT_EQ(headless_->boxes.size(), 2u) << step.name;
    EXPECT_EQ(headless_->boxes[0].text, "Save macro in file " + file + "?") << step.name;
    EXPECT_NE(headless_->boxes[1].text.find("File access denied."), std::string::npos)
        << step.name << ": " << headless_->boxes[1].text;
    ASSERT_EQ(MacroRecorder(), macro) << step.name << ": the window was closed";
    EXPECT_EQ(macro->Memo()->toPlainText(), QStringLiteral("UNITS K\nSOLVE")) << step.name;
    EXPECT_FALSE(window_->Closing) << step.name;
    EXPECT_EQ(ReadWhole(file), "old\r\n") << step.name;
  }
  // once the file can be written, the same question saves the lines and the window closes
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  headless_->scriptedAnswers.assign(1, MrYes);
  EXPECT_TRUE(CloseMacroWindow());
  EXPECT_EQ(ReadWhole(file), "UNITS K\r\nSOLVE\r\n");
  test_support::SetProgramSilent(true);
}

// Lines played from the macro window take relative names in the macro file's folder, as a command-line
// run does (not in the program's working folder): the files they read and every file they write.
TEST_F(MacroWindowTest, PlayedLinesTakeRelativeNamesInTheMacroFilesFolder) {
  const fs::path working = fs::current_path();
  ASSERT_NE(fs::absolute(working), fs::absolute(folder_.path().toStdString()));
  for (const char* name : {"p.txt", "more.txt", "sol.txt", "saved.qor", "rep.odt"})
    ASSERT_FALSE(fs::exists(working / name)) << name << " is in the working folder already";
  WriteWhole(Path("p.txt"), "x = 2\r\n");
  WriteWhole(Path("more.txt"), "y = x^3\r\n");
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("relative.qmf"));
  ASSERT_NE(macro, nullptr);
  macro->Memo()->setPlainText(
      "OPEN p.txt\nMERGE more.txt\nSOLVE\nSAVESOL sol.txt\nSAVE saved.qor\nWORD.FILENEW\nWORD.INSERT('done')"
      "\nWORD.FILESAVEAS('rep.odt')");
  const bool played = macro->Play();
  for (const char* name : {"sol.txt", "saved.qor", "rep.odt"}) {
    EXPECT_FALSE(fs::exists(working / name)) << name << " was written into the working folder";
    std::error_code ignored;
    fs::remove(working / name, ignored);
  }
  ASSERT_TRUE(played) << MessageText;
  EXPECT_NE(ReadWhole(Path("sol.txt")).find("y=8"), std::string::npos);
  EXPECT_TRUE(fs::exists(Path("saved.qor")));
  EXPECT_TRUE(fs::exists(Path("rep.odt")));
  EXPECT_EQ(window_->ProblemFile().FileName, Path("saved.qor"));
  // Step runs its one line the same way
  macro->Memo()->setPlainText("SAVESOL again.txt");
  const bool stepped = macro->Step();
  std::error_code ignored;
  EXPECT_FALSE(fs::exists(working / "again.txt"));
  fs::remove(working / "again.txt", ignored);
  ASSERT_TRUE(stepped) << MessageText;
  EXPECT_NE(ReadWhole(Path("again.txt")).find("y=8"), std::string::npos);
}

// Every macro example of the help's macro page plays as it stands, with the files the page shows beside
// the macro file, and does what the page says.
TEST_F(MacroWindowTest, TheMacroExamplesOfTheHelpPlay) {
  QFile file(QStringLiteral(":/help/macros.html"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const auto unescape = [](QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
  };
  static const QRegularExpression shown(QStringLiteral("<pre class=\"file\" title=\"([^\"]+)\">(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  for (auto it = shown.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    WriteWhole(Path(m.captured(1).toStdString()), unescape(m.captured(2)).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString() + "\r\n");
  }
  static const QRegularExpression example(QStringLiteral("<pre class=\"macro\">(.*?)</pre>"),
                                          QRegularExpression::DotMatchesEverythingOption);
  int played = 0;
  for (auto it = example.globalMatch(html); it.hasNext();) {
    const QString lines = unescape(it.next().captured(1));
    SCOPED_TRACE(lines.toStdString());
    TMacroWindow* macro = OpenMacroWindow(Host(), Path("example" + std::to_string(played) + ".qmf"));
    ASSERT_NE(macro, nullptr);
    macro->Memo()->setPlainText(lines);
    EXPECT_TRUE(macro->Play()) << MessageText;
    RecordingMacro = false;
    CloseMacroWindow();
    ++played;
  }
  EXPECT_GE(played, 2);
  // what the examples wrote: the solution with D's units, the table of three diameters
  const std::string solution = ReadWhole(Path("pipe_solution.txt"));
  EXPECT_NE(solution.find("D=0.05"), std::string::npos) << solution;
  EXPECT_NE(solution.find("[m]"), std::string::npos) << solution;
  const std::string sizes = ReadWhole(Path("sizes.txt"));
  EXPECT_NE(sizes.find("6.00000E-0002\t 2.82743E-0003"), std::string::npos) << sizes;  // pi 0.06^2 / 4
}

TEST_F(MacroWindowTest, EditCopyWithThePlotWindowInFrontCopiesThePicture) {
  WriteWhole(Path("runs.txt"), "y = x^2\r\n");
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("plot.qmf"));
  macro->Memo()->setPlainText(QString::fromStdString(
      "OPEN " + Path("runs.txt") +
      "\nNEWTABLE 'Runs' 3 x y\nALTERVAL 'Runs' x FIRST 1 INC 1\nSolveTable 'Runs'\nNEWPLOT TABLE PAR1 X x Y y"));
  ASSERT_TRUE(macro->Play()) << MessageText;
  CloseMacroWindow();
  plots::TPlotForm* plot = plots::PlotWindow();
  ASSERT_NE(plot, nullptr);
  window_->show();
  plot->ShowWindow();
  window_->Area()->setActiveSubWindow(plot->Frame());
  ASSERT_EQ(window_->ActiveChildTag(), shell::TagPlot);
  CopyTextToClipboard("before");
  const commands::TCommandRecord* copy = window_->Registry().Find("Edit.Copy");
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->Enabled());
  // Ctrl+C as the user presses it in the window
  plot->setFocus();
  QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(headless_->clipboard.empty());
  EXPECT_FALSE(headless_->clipboardPng.empty());
  // the menu's command does the same
  CopyTextToClipboard("again");
  copy->Trigger();
  EXPECT_TRUE(headless_->clipboard.empty());
  EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(headless_->clipboardPng), "PNG").isNull());
}

TEST_F(MacroWindowTest, PrintSetupSetsTheProgramsPrinter) {
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("printer.qmf"));
  macro->Memo()->setPlainText("PRINTSETUP  PRINTER='No Such Printer'  ORIENTATION=LANDSCAPE  COPIES=3");
  ASSERT_TRUE(macro->Play()) << MessageText;
  QPrinter& printer = printing::ProgramPrinter();
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer.copyCount(), 3);
  // a printer that is not installed chooses the default printer
  EXPECT_EQ(printer.printerName(), QPrinterInfo::defaultPrinterName());
  macro->Memo()->setPlainText("PrintSetup Orientation=Portrait");
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_EQ(printer.copyCount(), 3);
}

// The text of a PDF file (empty when pdftotext is missing).
std::string PdfText(const std::string& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
  if (!p.waitForFinished(20000)) return {};
  return p.readAllStandardOutput().toStdString();
}

// PRINT prints the named windows in the order of the words, all in one job (one file of pages), and logs
// one line; a window that cannot be printed stops the run with its message and the job ends.
TEST_F(MacroWindowTest, PrintPrintsTheNamedWindowsInTheirOrderInOneJob) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext is missing";
  WriteWhole(Path("prob.txt"), "alpha = 3*beta\r\nbeta = 1\r\n");
  QPrinter& printer = printing::ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = Path("out.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("print.qmf"));
  macro->Memo()->setPlainText(QString::fromStdString("OPEN " + Path("prob.txt") +
                                                     "\nSOLVE\nNEWTABLE 'Zeta' 2 beta alpha\nPrint Par1 Sol Equations"));
  ASSERT_TRUE(macro->Play()) << MessageText;
  const std::string text = PdfText(pdf);
  const std::size_t table = text.find("Parametric Table: ZETA");
  const std::size_t solution = text.find("Unit Settings");
  const std::size_t equations = text.find("3*beta");
  ASSERT_NE(table, std::string::npos) << text;
  ASSERT_NE(solution, std::string::npos) << text;
  ASSERT_NE(equations, std::string::npos) << text;
  EXPECT_LT(table, solution);
  EXPECT_LT(solution, equations);
  // one job: the page header's page count starts once
  EXPECT_EQ(text.find("Page 2"), std::string::npos) << text;
  EXPECT_NE(ReadWhole(Path("QORMacro.log")).find("Printing  PAR1 SOL EQU\n"), std::string::npos)
      << ReadWhole(Path("QORMacro.log"));

  // the words in another order print in that order
  macro->Memo()->setPlainText("PRINT EQU PAR1");
  ASSERT_TRUE(macro->Play()) << MessageText;
  const std::string again = PdfText(pdf);
  ASSERT_NE(again.find("3*beta"), std::string::npos) << again;
  EXPECT_LT(again.find("3*beta"), again.find("Parametric Table: ZETA")) << again;

  // DIAGRAM prints the main Diagram window into the same job
  macro->Memo()->setPlainText("PRINT DIAGRAM EQU");
  ASSERT_TRUE(macro->Play()) << MessageText;
  EXPECT_NE(PdfText(pdf).find("3*beta"), std::string::npos);
  EXPECT_NE(ReadWhole(Path("QORMacro.log")).find("Printing  DIAG EQU\n"), std::string::npos)
      << ReadWhole(Path("QORMacro.log"));
  EXPECT_FALSE(Printing);

  // what cannot be printed stops the run with its message
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"PRINT LOOK1", "Error encountered while attempting to print the Lookup Table Window.  Perhaps the Lookup "
                      "Table Window does not exist."},
      {"PRINT PAR", "PRINT PAR: there is no Parametric table of that number."},
      {"PRINT PAR2", "PRINT PAR2: there is no Parametric table of that number."},
      {"PRINT PLOT1", "PRINT PLOT1: there is no plot 1."},
      {"PRINT EQU NOTEPAD", "Error encountered while attempting to print the NOTEPAD.  Perhaps the NOTEPAD does "
                            "not exist."},
  };
  for (const Case& c : cases) {
    headless_->boxes.clear();
    macro->Memo()->setPlainText(c.line);
    EXPECT_FALSE(macro->Play()) << c.line;
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.line;
    EXPECT_EQ(headless_->boxes[0].text, c.message) << c.line;
    EXPECT_FALSE(Printing) << c.line;
  }
  // without a current solution the Solution cannot be printed
  macro->Memo()->setPlainText(QString::fromStdString("OPEN " + Path("prob.txt") + "\nPRINT SOL"));
  headless_->boxes.clear();
  EXPECT_FALSE(macro->Play());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text,
            "Error encountered while attempting to print the Solution.  Perhaps the Solution does not exist.");
  printer.setOutputFileName({});
  printer.setOutputFormat(QPrinter::NativeFormat);
}

TEST_F(MacroWindowTest, EscStopsARunningMacro) {
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("stop.qmf"));
  macro->Memo()->setPlainText("UNITS K\nUNITS R\nUNITS C");
  UnitSettings = TUnitSettings{};
  // the key arrives while the first line's events run
  QCoreApplication::postEvent(macro->Memo(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_FALSE(macro->Play());
  EXPECT_EQ(UnitSettings.UnitSystem, 0);
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);  // UNITS K ran, UNITS R did not
  EXPECT_FALSE(macro->Running());
  EXPECT_TRUE(RecordingMacro);
}

// Between runs Esc belongs to the window that has the focus (the progress window of a calculation
// started from the menus, a dialog): the macro window takes it only while its lines run.
TEST_F(MacroWindowTest, EscReachesTheOtherWindowsWhileNoMacroRuns) {
  window_->show();
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("idle.qmf"));
  ASSERT_TRUE(macro->isVisible());
  QDialog other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(other.isVisible());
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_FALSE(other.isVisible());  // the dialog's own Esc closed it
  EXPECT_FALSE(macro->Running());
}

// Stop (and Esc, which presses it) while a line's calculation runs cancels the calculation too, as Esc
// does for a calculation started from the menus.
TEST_F(MacroWindowTest, StopCancelsTheCalculationOfTheLineThatRuns) {
  TMacroWindow* macro = OpenMacroWindow(Host(), Path("long.qmf"));
  macro->Memo()->setPlainText("UNITS K\nUNITS C");
  AbortRequested = false;
  bool cancelled = false;
  QTimer::singleShot(0, macro, [&] {
    const commands::TCalculationScope calculating;
    macro->Stop();
    cancelled = AbortRequested;
  });
  EXPECT_FALSE(macro->Play());
  EXPECT_TRUE(cancelled);
  AbortRequested = false;
  ErrorNumber = 0;
  // with no calculation going on Stop ends the run only
  macro->Stop();
  EXPECT_FALSE(AbortRequested);
}

// PRINT on a machine without a printer says so (not a printer exception).
TEST_F(MacroWindowTest, PrintWithoutAPrinterSaysNoneIsInstalled) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed here";
  QPrinter& printer = printing::ProgramPrinter();
  const QPrinter::OutputFormat format = printer.outputFormat();
  const QString file = printer.outputFileName();
  printer.setOutputFileName(QString());
  printer.setOutputFormat(QPrinter::NativeFormat);
  WriteWhole(Path("prob.txt"), "alpha = 3\r\n");
  commands::TMacroRun run;
  run.Registry = &window_->Registry();
  run.Folder = folder_.path().toStdString();
  const commands::TMacroOutcome outcome = commands::RunMacroLines({"OPEN prob.txt", "PRINT Equations"}, run);
  EXPECT_FALSE(outcome.Completed);
  EXPECT_EQ(outcome.Message, "PRINT EQUATIONS was not printed: no printer is installed.");
  printer.setOutputFormat(format);
  printer.setOutputFileName(file);
}

// Sends one request and waits for the answer (empty: none).
std::string Ask(const QString& path, const QByteArray& request) {
  QLocalSocket socket;
  socket.connectToServer(path);
  QElapsedTimer timer;
  timer.start();
  while (socket.state() != QLocalSocket::ConnectedState && timer.elapsed() < 5000) QCoreApplication::processEvents();
  if (socket.state() != QLocalSocket::ConnectedState) return "no connection";
  socket.write(request);
  socket.flush();
  QByteArray answer;
  while (socket.state() != QLocalSocket::UnconnectedState && timer.elapsed() < 10000) {
    QCoreApplication::processEvents();
    answer += socket.readAll();
  }
  answer += socket.readAll();
  return answer.toStdString();
}

TEST_F(MacroWindowTest, TheCommandServerSolvesAndOnlyItsUserMayConnect) {
  const std::string path = Path("QOR");
  TCommandServer* server = StartCommandServer(Host(), path);
  ASSERT_NE(server, nullptr);
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
  EXPECT_EQ(info.st_uid, ::getuid());

  window_->Equations()->Memo()->SetText("x = 2\r\ny = x^2 + 1\r\n");
  EXPECT_EQ(Ask(QString::fromStdString(path), "SOLVE\n"), "CalcsDone\n");
  EXPECT_TRUE(window_->Solution()->Listing().contains(QStringLiteral("y = 5")));
  window_->Equations()->Memo()->SetText("y = (x\r\n");
  EXPECT_EQ(Ask(QString::fromStdString(path), "SOLVE\n"), "Error\n");
  // a request of no known word is answered too
  EXPECT_EQ(Ask(QString::fromStdString(path), "HELLO\n"), "Error\n");
  // a second server for the same socket stays out while the first answers...
  TCommandServer second(commands::TCommandServerHooks{}, nullptr);
  EXPECT_TRUE(second.Listen(path));
  EXPECT_FALSE(second.Listening());
  EXPECT_EQ(Ask(QString::fromStdString(path), "[UNITS K]\n"), "CalcsDone\n");
  // ...and takes the socket once the first is gone (a copy started while the one before it closes)
  server->Close();
  QElapsedTimer timer;
  timer.start();
  while (!second.Listening() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(second.Listening());
}

// A request longer than the server takes (64 KB) is answered Error with a message on standard error and
// is never run, whole or cut; a long request under the limit, sent in pieces, is run whole.
TEST_F(MacroWindowTest, ARequestOverTheLimitIsAnsweredErrorAndNeverRunCut) {
  const std::string path = Path("QOR");
  ASSERT_NE(StartCommandServer(Host(), path), nullptr);
  const QString name = QString::fromStdString(path);
  window_->Equations()->Memo()->SetText("x = 2\r\n");
  const std::string saved = Path("cut.qor");
  struct Case {
    std::size_t blanks;  // between the file name and the line's end
    std::string answer;
    bool written;
  } cases[] = {
      {70000, "Error\n", false},
      {65536, "Error\n", false},
      {60000, "CalcsDone\n", true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(saved);
    const QByteArray request =
        QByteArray::fromStdString("[SAVE " + saved + std::string(c.blanks, ' ') + "]\n");
    ::testing::internal::CaptureStderr();
    const std::string answer = Ask(name, request);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << request.size() << " bytes";
    EXPECT_EQ(std::filesystem::exists(saved), c.written) << request.size() << " bytes";
    EXPECT_EQ(told.find("The request is longer than 65536 characters and was not carried out.") != std::string::npos,
              !c.written)
        << request.size() << " bytes: " << told;
  }
  // the server goes on answering
  EXPECT_EQ(Ask(name, "[UNITS K]\n"), "CalcsDone\n");
}

// Waits (handling events) until the condition holds or 20 seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return condition();
}

// Two copies meet at one socket: the one that closes never removes the socket file of a copy that made its
// own in its place (one that found no answer at the path while the first was closing), and a copy whose
// file was removed or replaced notices and serves again as soon as it can.
TEST_F(MacroWindowTest, TheCommandServerKeepsItsSocketReachableWhenAnotherCopyComesOrGoes) {
  const std::string path = Path("QOR");
  const QString name = QString::fromStdString(path);
  commands::TCommandServerHooks hooks;
  hooks.Macro.Registry = &window_->Registry();
  TCommandServer first(hooks, nullptr);
  ASSERT_TRUE(first.Listen(path));
  ASSERT_TRUE(first.Listening());

  // The file goes (as when a closing copy has removed it and not yet closed its socket); a second copy
  // finds no answer and makes its own; then the first one closes.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  TCommandServer second(hooks, nullptr);
  ASSERT_TRUE(second.Listen(path));
  ASSERT_TRUE(second.Listening());
  first.Close();
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0) << "the closing copy removed the other copy's socket";
  EXPECT_EQ(Ask(name, "[UNITS K]\n"), "CalcsDone\n");

  // A copy whose file another one replaced stops listening and waits; when the file goes it serves again.
  TCommandServer third(hooks, nullptr);
  ASSERT_TRUE(third.Listen(path));
  EXPECT_FALSE(third.Listening()) << "the second copy answers there";
  second.Close();
  EXPECT_TRUE(WaitFor([&] { return third.Listening(); }));
  EXPECT_EQ(Ask(name, "[UNITS K]\n"), "CalcsDone\n");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_TRUE(WaitFor([&] { return third.Listening(); })) << "a removed socket file is made again";
  EXPECT_EQ(Ask(name, "[UNITS K]\n"), "CalcsDone\n");
}

// A server made before the window holds its clients until it is given the commands, then answers them.
TEST_F(MacroWindowTest, RequestsThatComeWhileTheProgramStartsAreAnsweredOnceItServes) {
  const std::string path = Path("QOR");
  TCommandServer* early = ListenForRequests(path);
  ASSERT_NE(early, nullptr);
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(client.waitForConnected(5000));
  client.write("[UNITS K]\n");
  client.flush();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(client.bytesAvailable(), 0) << "answered before the commands were there";
  EXPECT_EQ(client.state(), QLocalSocket::ConnectedState);
  EXPECT_EQ(StartCommandServer(Host(), path), early);
  QByteArray answer;
  EXPECT_TRUE(WaitFor([&] {
    answer += client.readAll();
    return answer.contains('\n');
  }));
  EXPECT_EQ(answer, "CalcsDone\n");
}

// A request that shows a message box runs an event loop; a client that gives up meanwhile has its socket
// closed and deleted there. The server must not answer into the deleted socket.
TEST_F(MacroWindowTest, AClientThatLeavesWhileAMessageIsShownDoesNotBringTheServerDown) {
  QLocalSocket client;
  bool shown = false;
  commands::TCommandServerHooks hooks;
  hooks.ShowError = [&](const std::string&) {
    shown = true;
    client.abort();  // the client gives up while the message is up
    QEventLoop box;  // what a modal message box runs
    QTimer::singleShot(300, &box, &QEventLoop::quit);
    box.exec();
  };
  TCommandServer server(std::move(hooks), nullptr);
  const std::string path = Path("QOR");
  ASSERT_TRUE(server.Listen(path));
  client.connectToServer(QString::fromStdString(path));
  QElapsedTimer timer;
  timer.start();
  while (client.state() != QLocalSocket::ConnectedState && timer.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_EQ(client.state(), QLocalSocket::ConnectedState);
  client.write(QByteArray("PLAY ") + QByteArray::fromStdString(Path("missing.emf")) + "\n");
  client.flush();
  while (!shown && timer.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_TRUE(shown);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  // the server still answers the next client
  window_->Equations()->Memo()->SetText("x = 3\r\n");
  TCommandServer* live = StartCommandServer(Host(), Path("QOR2"));
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(Ask(QString::fromStdString(Path("QOR2")), "SOLVE\n"), "CalcsDone\n");
}

// The program as shipped: qorvant without a screen, driven by qor-send.
TEST_F(MacroWindowTest, AStartMacroSavesUnderAQuotedNameAndEndsWithAFailureStatusOnAnyError) {
  WriteWhole(Path("p.txt"), "x = 3\r\ny = x^2\r\n");
  struct Case {
    std::string lines;
    int status;
    std::string logged;  // in the log ("" for nothing particular)
  };
  const Case cases[] = {
      // the name in quotes, with a blank in it, as the window's file dialogs give them
      {"OPEN " + Path("p.txt") + "\r\nSOLVE\r\nSAVE '" + Path("my problem.qor") + "'\r\n", 0, "Saving "},
      // a folder that does not exist: the run stops with the message, and no box waits for an answer
      {"OPEN " + Path("p.txt") + "\r\nSAVE '" + Path("none/out.qor") + "'\r\nSOLVE\r\n", 1,
       "*** Error *** " + Path("none/out.qor") + " was not written: its folder does not exist"},
      // a message a command only logs ends the run's program with a failure status all the same
      {"OPEN " + Path("p.txt") + "\r\nWORD.INSERT 'x'\r\nSOLVE\r\nSAVESOL " + Path("after.txt") + "\r\n", 1,
       "WORD must be opened"},
  };
  for (const Case& c : cases) {
    WriteWhole(Path("start.qmf"), c.lines);
    headless_->boxes.clear();
    EXPECT_EQ(RunStartMacro(Host(), Path("start.qmf")), c.status) << c.lines;
    EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
    EXPECT_NE(ReadWhole(Path("QORMacro.log")).find(c.logged), std::string::npos) << ReadWhole(Path("QORMacro.log"));
  }
  EXPECT_TRUE(fs::exists(Path("my problem.qor")));
  EXPECT_FALSE(fs::exists(Path("none")));
  // the run went on after the logged message
  EXPECT_NE(ReadWhole(Path("after.txt")).find("y=9"), std::string::npos);
}

// A run started without a person shows no box in any command of the program with its windows: every
// macro word, those that work and those that fail, runs with a box service that fails the test when it is
// called. A plot over runs that are not solved tells its message in the log and ends the run with a
// failure status; the command server's PLAY of the same file answers as that status says.
TEST_F(MacroWindowTest, AStartRunOfEveryCommandShowsNoBoxAndPlayAnswersAsItsStatus) {
  platform::Services& services = platform::CurrentServices();
  const auto saved = services.showMessageBox;
  int called = 0;
  std::string text;
  services.showMessageBox = [&](const platform::MessageBoxRequest& box) {
    ++called;
    text = box.text;
    return static_cast<int>(platform::ResultOK);
  };
  WriteWhole(Path("problem.txt"), "$INTEGRALTABLE q:0.5 x\r\nx = 2\r\neta = 1 - 1000/P_b\r\n");
  WriteWhole(Path("more.txt"), "z = eta + 1\r\n");
  WriteWhole(Path("plot.qmf"), "OPEN problem.txt\r\nNEWTABLE 'PAR1' 3 P_b eta\r\nNEWPLOT TABLE PAR1 X P_b Y eta\r\n"
                               "UNITS K\r\n");
  EXPECT_EQ(RunStartMacro(Host(), Path("plot.qmf")), 1);
  EXPECT_EQ(called, 0) << text;
  const std::string log = ReadWhole(Path("QORMacro.log"));
  EXPECT_NE(log.find("\nMissing data in row 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n*** Error *** "), std::string::npos) << log;
  const std::string socket = Path("QOR");
  ASSERT_NE(StartCommandServer(Host(), socket), nullptr);
  EXPECT_EQ(Ask(QString::fromStdString(socket), QByteArray("PLAY ") + QByteArray::fromStdString(Path("plot.qmf")) + "\n"),
            "Error\n");
  EXPECT_EQ(called, 0) << text;

  // each line after the lines that make what it works on
  const std::string setup = "OPEN problem.txt\r\nNEWTABLE 'T' 3 P_b eta\r\nALTERVAL 'T' P_b FIRST 1000 INC 1000\r\n"
                            "SOLVETABLE 'T'\r\nNEWLOOK 'L' ROWS 2 COLS 2\r\nNEWPLOT TABLE PAR1 X P_b Y eta\r\n";
  const char* const lines[] = {
      "UNITS K KPA", "CHECK", "SOLVE", "SAVESOL sol.txt", "NEWTABLE 'T2' 3 P_b eta", "SAVETABLE 'T' table.txt",
      "LOOKUP['L',1,1]=3", "PARAMETRIC['T',1,1]=5", "SAVELOOK 'L' look.txt", "SAVEARR arrays.txt",
      "VARINFO x GUESS 2 LOWER 0", "DEFVARINFO A GUESS 1", "LOADLIB nosuch.lib", "SAVE saved.qor", "MERGE more.txt",
      "PASTE PARAMETRIC 'T' R1 C1", "UPDATEGUESS", "RESETGUESS", "STOPCRIT IT 50", "OPENLOOK nosuch.lkt",
      "NEWPLOT TABLE PAR1 X P_b Y eta", "OVERLAYPLOT 5 X P_b Y eta", "MODIFYAXIS X MIN 0", "MODIFYAXIS Q",
      "MODIFYPLOT 1 WIDTH 5 CM HEIGHT 4 CM", "PROPPLOT STEAM 0 1 100 0", "DELETEPLOT 7", "DELETEPLOT 1",
      "COPY EQUATIONS", "COPY SOLUTIONWINDOW", "SHOW SOLUTION", "SHOW PLOT 'none'", "WORD.INSERT 'x'",
      "MINIMIZE eta P_b", "MAXIMIZE nosuch P_b", "NEWTABLE 'U' 2 x eta", "PARAMETRIC['U',1,1]=3", "SOLVETABLE 'U'",
      "FROBNICATE", "NEW", "QUIT"};
  for (const char* line : lines) {
    WriteWhole(Path("one.qmf"), setup + line + "\r\n");
    RunStartMacro(Host(), Path("one.qmf"));
    EXPECT_NE(ReadWhole(Path("QORMacro.log")).find("NEWXYPlot "), std::string::npos) << ReadWhole(Path("QORMacro.log"));
    EXPECT_EQ(called, 0) << line << ": " << text;
    called = 0;
  }
  services.showMessageBox = saved;
}

// A line that opens, merges or loads a file and fails, or reads the file only in part, stops a start macro
// with its message: a text beyond the editor's character limit among them (never cut), a problem file cut
// short, a library or a lookup file that cannot be read. The lines after it do not run, nothing is saved
// over the file, and PLAY of the same macro answers Error.
TEST_F(MacroWindowTest, AFileLineThatFailsOrReadsInPartStopsAStartMacro) {
  WriteWhole(Path("p.txt"), "x = 3\r\ny = x^2\r\n");
  std::string over;
  for (int i = 1; over.size() <= 196608; ++i)
    over += "x" + std::to_string(i) + " = " + std::to_string(i) + "  {" + std::string(60, 'p') + "}\r\n";
  over += "last = 42\r\n";
  WriteWhole(Path("over.txt"), over);
  window_->Equations()->Memo()->SetText("x = 3\r\ny = x^2\r\n");
  ASSERT_TRUE(window_->ProblemFile().SaveAsFile(Path("whole.qor")));
  const std::string whole = ReadWhole(Path("whole.qor"));
  ASSERT_GT(whole.size(), 60u);
  WriteWhole(Path("cutend.qor"), whole.substr(0, whole.size() / 2));  // after the Equations text
  WriteWhole(Path("cuttext.qor"), whole.substr(0, 28));               // inside it
  WriteWhole(Path("broken.dlf"), "not a library");
  WriteWhole(Path("broken.lkt"), "not a lookup file");
  struct Case {
    std::string lines;
    const char* logged;
  };
  const std::string limit = "*** Error *** This operation exceeds the 196608 maximum character limit of the editor.";
  const std::string cut = "*** Error *** Unexpected error 100 occurred while reading ";
  const Case cases[] = {
      {"OPEN over.txt\r\nSOLVE\r\nSAVESOL sol.txt\r\nSAVE over.txt\r\n", limit.c_str()},
      {"OPEN p.txt\r\nMERGE " + Path("over.txt") + "\r\nSOLVE\r\nSAVESOL sol.txt\r\n", limit.c_str()},
      {"OPEN cutend.qor\r\nSOLVE\r\nSAVESOL sol.txt\r\nSAVE cutend.qor\r\n", cut.c_str()},
      {"OPEN p.txt\r\nMERGE " + Path("cuttext.qor") + "\r\nSOLVE\r\nSAVESOL sol.txt\r\n", cut.c_str()},
      {"LOADLIB broken.dlf\r\nOPEN p.txt\r\nSOLVE\r\nSAVESOL sol.txt\r\n", "*** Error *** "},
      {"OPEN p.txt\r\nOPENLOOK broken.lkt\r\nSOLVE\r\nSAVESOL sol.txt\r\n", "*** Error *** "},
  };
  for (const Case& c : cases) {
    WriteWhole(Path("job.qmf"), c.lines);
    headless_->boxes.clear();
    EXPECT_EQ(RunStartMacro(Host(), Path("job.qmf")), 1) << c.lines;
    EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
    const std::string log = ReadWhole(Path("QORMacro.log"));
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.lines << log;
    EXPECT_EQ(log.find("Solving"), std::string::npos) << c.lines << log;
    EXPECT_FALSE(fs::exists(Path("sol.txt"))) << c.lines;
    EXPECT_EQ(ReadWhole(Path("over.txt")), over);
    EXPECT_EQ(ReadWhole(Path("cutend.qor")), whole.substr(0, whole.size() / 2));
  }
  WriteWhole(Path("job.qmf"), cases[2].lines);
  const std::string socket = Path("QOR");
  ASSERT_NE(StartCommandServer(Host(), socket), nullptr);
  EXPECT_EQ(Ask(QString::fromStdString(socket), QByteArray("PLAY ") + QByteArray::fromStdString(Path("job.qmf")) + "\n"),
            "Error\n");
  EXPECT_EQ(ReadWhole(Path("cutend.qor")), whole.substr(0, whole.size() / 2));
}

// Relative names of a start macro are taken in its folder: the problem opened is named by its whole path
// in the caption and the recent files.
TEST_F(MacroWindowTest, AStartMacroNamesItsFilesByTheirWholePath) {
  QDir(QString::fromStdString(Path(""))).mkpath("job");
  WriteWhole(Path("job/m.txt"), "x = 3\r\ny = x^2\r\n");
  WriteWhole(Path("job/m.qmf"), "OPEN m.txt\r\nSOLVE\r\nSAVE m.qor\r\n");
  ASSERT_EQ(RunStartMacro(Host(), Path("job/m.qmf")), 0) << ReadWhole(Path("job/QORMacro.log"));
  EXPECT_EQ(window_->ProblemFile().FileName, Path("job/m.qor"));
  EXPECT_TRUE(fs::exists(Path("job/m.qor")));
  // a request's relative names are taken in the program's working folder
  const fs::path working = fs::current_path();
  fs::current_path(Path(""));
  ASSERT_NE(StartCommandServer(Host(), Path("QOR")), nullptr);
  EXPECT_EQ(Ask(QString::fromStdString(Path("QOR")), "[OPEN job/m.txt]\n"), "CalcsDone\n");
  fs::current_path(working);
  EXPECT_EQ(window_->ProblemFile().FileName, Path("job/m.txt"));
}

TEST_F(MacroWindowTest, TheProgramAnswersQorSendAndQuitEndsIt) {
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant")) GTEST_SKIP() << "qorvant is not built";
  const QString runtime = QString::fromStdString(Path("run"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  WriteWhole(Path("p.txt"), "x = 3\r\ny = x^2\r\n");

  QProcess program;
  program.setProcessEnvironment(env);
  program.start(tools + "/qorvant", {"/MULT", QString::fromStdString(Path("p.txt"))});
  ASSERT_TRUE(program.waitForStarted());
  const QString socket = runtime + "/QOR";
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(socket) && timer.elapsed() < 20000) QThread::msleep(50);
  ASSERT_TRUE(QFileInfo::exists(socket));
  const auto send = [&](const QStringList& words, int* status) {
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(tools + "/qor-send", words);
    client.waitForFinished(30000);
    *status = client.exitCode();
    return client.readAllStandardOutput().toStdString();
  };
  int status = -1;
  EXPECT_EQ(send({"SOLVE"}, &status), "CalcsDone\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(send({"RUN", QString::fromStdString(Path("p.txt"))}, &status), "CalcsDone\n");
  EXPECT_NE(ReadWhole(Path("p.txt.TXT")).find("y=9"), std::string::npos);
  // QUIT is not answered: the connection closed after it is its success
  EXPECT_EQ(send({"QUIT"}, &status), "");
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  // a macro file on the command line runs and the program ends with it
  WriteWhole(Path("start.qmf"), "OPEN " + Path("p.txt") + "\r\nSOLVE\r\nSAVESOL " + Path("start.txt") + "\r\n");
  QProcess run;
  run.setProcessEnvironment(env);
  run.start(tools + "/qorvant", {QString::fromStdString(Path("start.qmf"))});
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  EXPECT_NE(ReadWhole(Path("start.txt")).find("y=9"), std::string::npos);
  EXPECT_NE(ReadWhole(Path("QORMacro.log")).find("Saving Solution Window to file"), std::string::npos);
}

// Batch jobs a user writes, run by the program as shipped without a screen: a parametric study with its
// plot, saved and opened again; a Min/Max; and runs that fail, which end with a failure status and their
// message in the log, never waiting for anyone.
TEST_F(MacroWindowTest, BatchJobsFromTheCommandLineComeOutRightOrFailWithTheirMessage) {
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant")) GTEST_SKIP() << "qorvant is not built";
  const QString runtime = QString::fromStdString(Path("run"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  // the jobs name their files relative to their own folder, and the program starts elsewhere
  const auto run = [&](const std::string& macro, std::string* errors) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QDir::rootPath());
    program.start(tools + "/qorvant", {QString::fromStdString(Path(macro))});
    if (!program.waitForFinished(60000)) {
      program.kill();
      program.waitForFinished();
      return -1;
    }
    *errors = program.readAllStandardError().toStdString();
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
  };
  std::string errors;

  WriteWhole(Path("study.eqn"), "eta = 1 - 1000/P_b\r\n");
  WriteWhole(Path("study.qmf"),
             "OPEN study.eqn\r\nNEWTABLE 'Study' 5 P_b eta\r\nALTERVAL 'Study' P_b FIRST 1000 LAST 5000\r\n"
             "SOLVETABLE 'Study'\r\nNEWPLOT TABLE PAR1 X P_b Y eta\r\nSAVETABLE 'Study' table.txt\r\nSAVE study.qor\r\n"
             "NEW\r\nOPEN study.qor\r\nMODIFYAXIS X PLOT 1 MIN 0\r\nSAVETABLE 'Study' reopened.txt\r\n"
             "SOLVETABLE 'Study'\r\nSAVETABLE 'Study' again.txt\r\n");
  EXPECT_EQ(run("study.qmf", &errors), 0) << errors << ReadWhole(Path("QORMacro.log"));
  const std::string table = ReadWhole(Path("table.txt"));
  EXPECT_EQ(table,
            "P_b\teta\r\n 1.00000E+0003\t 0.00000E+0000\r\n 2.00000E+0003\t 5.00000E-0001\r\n"
            " 3.00000E+0003\t 6.66667E-0001\r\n 4.00000E+0003\t 7.50000E-0001\r\n 5.00000E+0003\t 8.00000E-0001\r\n");
  // the saved problem holds the table and the plot, and its runs solve again to the same values
  EXPECT_EQ(ReadWhole(Path("reopened.txt")), table);
  EXPECT_EQ(ReadWhole(Path("again.txt")), table);
  EXPECT_NE(ReadWhole(Path("QORMacro.log")).find("Solving Table 'STUDY'  Runs 1..5\n"), std::string::npos);

  WriteWhole(Path("mm.eqn"), "y = (x - 3)^2 + 1\r\n");
  WriteWhole(Path("mm.qmf"), "OPEN mm.eqn\r\nVARINFO x GUESS 1 LOWER 0 UPPER 10\r\nMINIMIZE y x\r\nSAVESOL mm.txt\r\n");
  EXPECT_EQ(run("mm.qmf", &errors), 0) << errors << ReadWhole(Path("QORMacro.log"));
  EXPECT_NE(ReadWhole(Path("mm.txt")).find("x=3 "), std::string::npos) << ReadWhole(Path("mm.txt"));

  struct Case {
    std::string macro;
    const char* logged;
  };
  const Case failing[] = {
      // a table whose column the equations set
      {"OPEN fixed.eqn\r\nNEWTABLE 'Study' 3 P_b eta\r\nALTERVAL 'Study' P_b FIRST 1000 INC 1000\r\n"
       "SOLVETABLE 'Study'\r\nSAVE never.qor\r\n",
       "*** Error *** P_b is set to a value in the worksheet and in run 1 of the Parametric Table."},
      // a plot over runs that are not solved
      {"OPEN study.eqn\r\nNEWTABLE 'Study' 3 P_b eta\r\nNEWPLOT TABLE PAR1 X P_b Y eta\r\nSAVE never.qor\r\n",
       "\nMissing data in row 1\n"},
      // equations that do not solve
      {"OPEN bad.eqn\r\nSOLVE\r\nSAVE never.qor\r\n", "*** Error *** "},
  };
  WriteWhole(Path("fixed.eqn"), "P_b = 8000\r\neta = 1 - 1000/P_b\r\n");
  WriteWhole(Path("bad.eqn"), "x + y = 2\r\nx + y = 3\r\n");
  for (const Case& c : failing) {
    WriteWhole(Path("fails.qmf"), c.macro);
    EXPECT_EQ(run("fails.qmf", &errors), 1) << c.macro << errors;
    EXPECT_NE(ReadWhole(Path("QORMacro.log")).find(c.logged), std::string::npos) << ReadWhole(Path("QORMacro.log"));
    EXPECT_FALSE(fs::exists(Path("never.qor"))) << c.macro;
  }
}

// A macro file named on the command line is a batch job of its own: while another copy runs (its lock is
// held) it runs without asking whether to start another copy, which no one would be there to answer.
TEST_F(MacroWindowTest, AMacroOnTheCommandLineRunsBesideARunningCopyWithoutAsking) {
  const QString tools = QStringLiteral(QOR_TOOLS_DIR);
  if (!QFileInfo::exists(tools + "/qorvant")) GTEST_SKIP() << "qorvant is not built";
  const QString runtime = QString::fromStdString(Path("run"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QLockFile running(runtime + "/QORApp.lock");
  ASSERT_TRUE(running.tryLock(0));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  WriteWhole(Path("p.txt"), "x = 4\r\ny = x^2\r\n");
  WriteWhole(Path("batch.qmf"), "OPEN " + Path("p.txt") + "\r\nSOLVE\r\nSAVESOL " + Path("batch.txt") + "\r\n");
  QProcess run;
  run.setProcessEnvironment(env);
  run.start(tools + "/qorvant", {QString::fromStdString(Path("batch.qmf"))});
  // generous: the program only has to start, solve and end; a question would keep it waiting for ever
  const bool finished = run.waitForFinished(120000);
  if (!finished) {
    run.kill();
    run.waitForFinished(10000);
  }
  ASSERT_TRUE(finished) << "the batch run waited for an answer";
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  EXPECT_NE(ReadWhole(Path("batch.txt")).find("y=16"), std::string::npos);
}

}  // namespace
}  // namespace qor::macros
