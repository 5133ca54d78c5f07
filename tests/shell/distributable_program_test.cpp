// A distributable program built from the program as it is built, with two problems: started in this
// process through the program's start-up, and as the program itself (offscreen, driven by a macro file);
// the setup dialog of File > Make Distributable Program and its .MDI files.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/command_registry.h"
#include "core/diagram_records.h"
#include "core/error_state.h"
#include "core/external_routines.h"
#include "core/file_dialogs.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/variable_lookup.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_window.h"
#include "files/distributable.h"
#include "platform/program_file.h"
#include "shell/command_actions.h"
#include "shell/distributable_dialog.h"
#include "plots/plot_window.h"
#include "shell/distributable_program.h"
#include "shell/equation_form.h"
#include "driver/equation_library.h"
#include "shell/main_window.h"
#include "shell/problem_file_commands.h"
#include "shell/startup.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

long double ValueOf(const std::string& name) {
  const std::int32_t k = LookupVariable(*MainModule, name);
  return k > 0 ? MainModule->Variable(k)->Value : -1;
}

class DistributableProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    headless_ = StartEngineWithData();
    ResetProblem();
    dir_ = fs::temp_directory_path() / ("qor_distributable_program_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A data folder whose unit definitions know metres only, with the shipped defaults and constants.
    data_ = dir_ / "data";
    fs::create_directories(data_);
    WriteAll(data_ / "UNITS.TXT", "$Length (L)\r\nm          1\r\n");
    for (const char* name : {"QOR.DFT", "Constants.txt"}) fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / name, data_ / name);
  }
  void TearDown() override {
    SetModalRunner({});
    // back to an ordinary start for the tests after this one
    headless_ = StartEngineWithData();
    ResetProblem();
    fs::remove_all(dir_);
  }
  std::string SaveProblem(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    TQOR_D writer;
    writer.Equations()->Memo()->SetText(text);
    EXPECT_TRUE(writer.ProblemFile().SaveAsFile(path));
    return path;
  }
  // The program built from the program file with two problems: the first with its equations
  // read-only and the Plots menu, the second with its equations hidden; defaults that the data
  // folder's QOR.DFT does not hold.
  std::string BuildTwo() {
    TDistributableSetup s;
    s.ExeName = (dir_ / "TWO.EXE").string();
    s.ShowStartupMsg = true;
    s.StartupText = "Two problems\r\nof the design office";
    s.SplashLines = {"Two", "problems", "2026"};
    s.Pages[0].Path = SaveProblem("first.qor", "a = 2\r\nb = a * 3");
    s.Pages[0].MenuText = "First";
    s.Pages[0].Options[OptionPlotMenu - 1] = true;
    s.Pages[0].Help = "..\\first help.txt";
    s.Pages[2].Path = SaveProblem("second.qor", "L = convert(ft, m) * 10");
    s.Pages[2].MenuText = "Second";
    s.Pages[2].Options[OptionEquationsVisible - 1] = false;
    s.Pages[2].Options[OptionEquationsReadOnly - 1] = false;
    const TStopCriteria stored = DefaultStopCriteria;
    DefaultStopCriteria.MaxIterations = 77;
    const TResult built = BuildDistributableProgram(s, QOR_PROGRAM_FILE, platform::RunningProgramPath());
    DefaultStopCriteria = stored;
    EXPECT_TRUE(built) << built.Failure.Text;
    return (dir_ / "TWO.EXE").string();
  }
  // Starts a program file as the program does, in this process.
  std::unique_ptr<TQOR_D> Start(const std::string& programFile, const std::vector<std::string>& parameters) {
    TEngineOptions options;
    options.DataFolder = data_.string();
    options.Libraries = false;
    StartProgramFile = programFile;
    const TEngine& engine = StartEngine(options);
    StartProgramFile.clear();
    headless_ = engine.Headless;
    EXPECT_FALSE(engine.MustEnd);
    return StartMainWindow(ParseCommandLine(parameters), dir_.string());
  }
  // The program file run as a program, offscreen, with a macro file; its exit code (-1: it did not end).
  int RunProgram(const std::string& program, const std::vector<std::string>& macro, const QStringList& more) {
    const fs::path file = dir_ / "run.qmf";
    std::string text;
    for (const std::string& line : macro) text += line + "\r\n";
    WriteAll(file, text);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // the instance locks and the command server's socket in a folder of this test's own
    const fs::path runtime = dir_ / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir_.string()));
    process.start(QString::fromStdString(program), QStringList{QString::fromStdString(file.string())} + more);
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    stderr_ = process.readAllStandardError().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  platform::HeadlessState* headless_ = nullptr;
  fs::path dir_, data_;
  std::string stderr_;
};

TEST_F(DistributableProgram, StartsFromItsOwnFileOffersItsTwoProblemsAndObeysTheirOptions) {
  const std::string built = BuildTwo();
  headless_->boxes.clear();
  const std::unique_ptr<TQOR_D> window = Start(built, {"/2"});
  QApplication::processEvents();
  ASSERT_TRUE(DistributableMode);
  // Settings and units from the program's own file, not from the data folder.
  EXPECT_EQ(DefaultStopCriteria.MaxIterations, 77);
  EXPECT_GT(UnitList.Count(), 100u);
  // The startup message, titled with the program's file name.
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Two problems\r\nof the design office");
  EXPECT_EQ(headless_->boxes[0].caption, "TWO.EXE");
  EXPECT_EQ(window->CaptionText.toStdString(), "TWO - Distributable Program:  Second");

  // Exactly the two problems in the File menu, and no recent files.
  std::vector<std::string> offered;
  for (QAction* item : window->menuBar()->findChildren<QAction*>())
    if (item->objectName().startsWith(QStringLiteral("File.Embedded"))) offered.push_back(item->text().toStdString());
  EXPECT_EQ(offered, (std::vector<std::string>{"&1. First", "&2. Second"}));
  EXPECT_TRUE(window->ProblemFile().RecentFiles.isEmpty());

  // Problem 2 (the variant of the command line): its equations stay hidden, whatever asks for them.
  commands::TCommandRegistry& registry = window->Registry();
  EXPECT_EQ(DistributableFileIndex, 2);
  EXPECT_EQ(window->Equations()->Memo()->Text(), "L = convert(ft, m) * 10");
  EXPECT_FALSE(window->Equations()->Frame()->isVisible());
  EXPECT_FALSE(registry.Find("Windows.Equations")->Enabled());
  registry.Trigger("Windows.Equations");
  window->ActivateEquationsWindow();
  EXPECT_FALSE(window->Equations()->Frame()->isVisible());
  EXPECT_FALSE(registry.Find("Plots.XY")->Enabled());
  registry.Trigger("Calculate.Solve");
  EXPECT_NEAR(static_cast<double>(ValueOf("L")), 3.048, 1e-12);

  // Nothing is saved: not from the menu, a shortcut's command or a macro line; the Options menu is off.
  const auto files = [this] { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); };
  const auto before = files();
  for (const char* id : {"File.Save", "File.SaveAs", "File.Open", "File.New", "Options.VariableInfo",
                         "Options.Preferences", "File.MakeDistributable", "File.LoadTextbook"})
    EXPECT_FALSE(registry.Find(id)->Enabled()) << id;
  registry.Trigger("File.Save");
  EXPECT_FALSE(registry.RunMacroLine("SAVE '" + (dir_ / "copy.qor").string() + "'").Ok);
  EXPECT_EQ(files(), before);

  // Switching to problem 1: its equations shown and read-only, the Plots menu on, and it solves.
  registry.Trigger("File.Embedded1");
  QApplication::processEvents();
  EXPECT_EQ(DistributableFileIndex, 1);
  EXPECT_EQ(window->Equations()->Memo()->Text(), "a = 2\r\nb = a * 3");
  EXPECT_TRUE(window->Equations()->Frame()->isVisible());
  EXPECT_TRUE(window->Equations()->Memo()->isReadOnly());
  EXPECT_TRUE(registry.Find("Windows.Equations")->Enabled());
  EXPECT_EQ(window->CaptionText.toStdString(), "TWO - Distributable Program:  First");
  registry.Trigger("Calculate.Solve");
  EXPECT_NEAR(static_cast<double>(ValueOf("b")), 6.0, 1e-15);
  // The Help menu offers the startup message again, and the help file of problem 1, looked for in the
  // program's folder.
  headless_->boxes.clear();
  registry.Trigger("Help.StartupMessage");
  EXPECT_EQ(headless_->boxes.size(), 1u);
  QAction* help = MenuAction(*window->menuBar(), "Help.EmbeddedHelp");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->text().toStdString(), "Help for First");
  headless_->boxes.clear();
  registry.Trigger("Help.EmbeddedHelp");
  ASSERT_EQ(headless_->boxes.size(), 1u);  // not there yet: message 374 as a warning
  EXPECT_EQ(headless_->boxes[0].text, "File " + (dir_ / "first help.txt").string() + " was not found.");
  WriteAll(dir_ / "first help.txt", "How to use it");
  // the desktop cannot open it: the user is told so
  headless_->documentOpener = false;
  headless_->boxes.clear();
  registry.Trigger("Help.EmbeddedHelp");
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "The help file " + (dir_ / "first help.txt").string() +
                                          " could not be shown: the desktop has no program that opens it.");
  headless_->openedDocuments.clear();
  headless_->boxes.clear();
  headless_->documentOpener = true;
  registry.Trigger("Help.EmbeddedHelp");
  EXPECT_TRUE(headless_->boxes.empty());
  ASSERT_EQ(headless_->openedDocuments.size(), 1u);
  EXPECT_EQ(headless_->openedDocuments[0], (dir_ / "first help.txt").string());
  // Problem 2 has no help file: the item goes.
  registry.Trigger("File.Embedded2");
  EXPECT_FALSE(help->isVisible());
  // The lists of the program it was built from (recent files, folders) are left as they are.
  window->ProblemFile().WriteListFiles();
  EXPECT_FALSE(fs::exists(dir_ / "QOR.FNL"));
  EXPECT_FALSE(fs::exists(dir_ / "QOR.DIR"));
}

TEST_F(DistributableProgram, ItsDiagramComesInFrontFitsTheScreenAndSwitchesProblems) {
  // Problem 1 shows its diagram in front, maximised and fitted; a link button opens problem 2.
  TDiagram& d = DiagramModel();
  TDiagramItem title;
  title.Text = "Pump station";
  title.Bounds = {40, 30, UnmeasuredEdge, UnmeasuredEdge};
  d.TextItems.push_back(title);
  TDiagramButtonRecord link;
  link.Type = LinkButton;
  link.Caption = "Second problem";
  link.LinkKind = 3;
  link.Target = "2";
  link.Bounds = {40, 80, 160, 105};
  d.Buttons.push_back(link);
  TDistributableSetup s;
  s.ExeName = (dir_ / "PUMPS.EXE").string();
  s.Pages[0].Path = SaveProblem("pumps.qor", "a = 2");
  s.Pages[0].MenuText = "Pumps";
  for (const std::int32_t k : {OptionDiagramForemost, OptionMaximizeWindows, OptionFitDiagrams})
    s.Pages[0].Options[static_cast<std::size_t>(k - 1)] = true;
  ClearDiagram();
  s.Pages[1].Path = SaveProblem("other.qor", "b = 3");
  s.Pages[1].MenuText = "Other";
  ASSERT_TRUE(BuildDistributableProgram(s, QOR_PROGRAM_FILE, platform::RunningProgramPath())) << ErrorNumber;
  const std::unique_ptr<TQOR_D> window = Start((dir_ / "PUMPS.EXE").string(), {});
  window->resize(900, 700);
  QApplication::processEvents();
  ASSERT_EQ(DistributableFileIndex, 1);
  diagram::TDiagramForm* form = diagram::DiagramWindow();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Shown());
  EXPECT_EQ(window->Area()->activeSubWindow(), form->Frame());
  EXPECT_TRUE(form->Frame()->isMaximized());
  ASSERT_EQ(DiagramModel().TextItems.size(), 1u);
  // The first paint fits the window: the extent starts at the top-left corner and fonts grew.
  form->grab();
  QApplication::processEvents();
  EXPECT_EQ(DiagramModel().TextItems[0].Bounds.Left, 0);
  EXPECT_GT(DiagramModel().TextItems[0].FontSize, 12);
  auto* button = form->findChild<diagram::TPlotButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Second problem"));
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(DistributableFileIndex, 2);
  EXPECT_EQ(window->Equations()->Memo()->Text(), "b = 3");
  ClearDiagram();
}

TEST_F(DistributableProgram, TheTablesAndPlotsMenusFollowTheOptionsOfTheProblemInUse) {
  TDistributableSetup s;
  s.ExeName = (dir_ / "MENUS.EXE").string();
  // 1: lookup tables only; 2: the Tables and Plots menus; 3: neither
  s.Pages[0].Path = SaveProblem("lookup.qor", "a = 1");
  s.Pages[0].MenuText = "Lookup";
  s.Pages[0].Options[OptionLookupTable - 1] = true;
  s.Pages[1].Path = SaveProblem("tables.qor", "b = 2");
  s.Pages[1].MenuText = "Tables";
  s.Pages[1].Options[OptionTableMenu - 1] = true;
  s.Pages[1].Options[OptionPlotMenu - 1] = true;
  s.Pages[2].Path = SaveProblem("none.qor", "c = 3");
  s.Pages[2].MenuText = "None";
  ASSERT_TRUE(BuildDistributableProgram(s, QOR_PROGRAM_FILE, platform::RunningProgramPath())) << ErrorNumber;
  const std::unique_ptr<TQOR_D> window = Start((dir_ / "MENUS.EXE").string(), {"/1"});
  ASSERT_TRUE(DistributableMode);
  commands::TCommandRegistry& registry = window->Registry();
  const auto menu = [&window](const char* title) -> QAction* {
    for (QAction* top : window->menuBar()->actions())
      if (top->text().remove(QLatin1Char('&')) == QLatin1String(title)) return top;
    return nullptr;
  };
  ASSERT_NE(menu("Tables"), nullptr);
  ASSERT_NE(menu("Plots"), nullptr);
  struct TCase {
    const char* Item;
    bool Tables, Plots, OpenLookup, NewParametric, WindowsLookup;
  };
  const TCase cases[] = {{"File.Embedded1", true, false, true, false, false},
                         {"File.Embedded2", true, true, false, false, false},
                         {"File.Embedded3", false, false, false, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Item);
    registry.Trigger(c.Item);
    EXPECT_EQ(menu("Tables")->isEnabled(), c.Tables);
    EXPECT_EQ(menu("Plots")->isEnabled(), c.Plots);
    EXPECT_EQ(registry.Find("Tables.OpenLookup")->Enabled(), c.OpenLookup);
    EXPECT_EQ(registry.Find("Tables.NewParametric")->Enabled(), c.NewParametric);
    EXPECT_EQ(registry.Find("Windows.LookupTables")->Enabled(), c.WindowsLookup);  // no Lookup table yet
  }
  // a problem without the Plots menu closes the Plot window of the problem before
  registry.Trigger("File.Embedded2");
  PlotList.emplace_back();
  plots::TPlotForm* plot = plots::PlotWindow();
  ASSERT_NE(plot, nullptr);
  plot->ShowWindow();
  ASSERT_TRUE(plot->Frame()->isVisible());
  registry.Trigger("File.Embedded3");
  EXPECT_FALSE(plot->Frame()->isVisible());
  PlotList.clear();
}

TEST_F(DistributableProgram, AnOrdinaryProgramFileStartsAsTheProgram) {
  const std::unique_ptr<TQOR_D> window = Start(QOR_PROGRAM_FILE, {});
  EXPECT_FALSE(DistributableMode);
  // the File menu without embedded problems, Save and Make Distributable on
  EXPECT_TRUE(DistributableProgramFile.empty());
  EXPECT_EQ(window->Registry().Find("File.Embedded1"), nullptr);
  EXPECT_TRUE(window->Registry().Find("File.MakeDistributable")->Enabled());
  EXPECT_TRUE(window->Registry().Find("File.Save")->Enabled());
}

TEST_F(DistributableProgram, TheBuiltProgramRunsItsProblemsAndRefusesToSave) {
  const std::string built = BuildTwo();
  const std::string out = (dir_ / "out.txt").string();
  // Problem 2 solved by the program itself: "ft" is known only to the units it carries.
  ASSERT_EQ(RunProgram(built, {"SOLVE", "SAVESOL " + out}, {QStringLiteral("/2")}), 0) << stderr_;
  EXPECT_NE(ReadAll(out).find("L=3.048"), std::string::npos) << ReadAll(out);
  // Problem 1 (no variant) solved; a SAVE line is refused and nothing is written.
  fs::remove(out);
  const std::string copy = (dir_ / "copy.qor").string();
  EXPECT_EQ(RunProgram(built, {"SOLVE", "SAVESOL " + out, "SAVE " + copy}, {}), 1);
  EXPECT_NE(stderr_.find("(line 3)"), std::string::npos) << stderr_;
  EXPECT_NE(ReadAll(out).find("b=6"), std::string::npos) << ReadAll(out);
  EXPECT_FALSE(fs::exists(copy));
  // The program file without a block, with the same data folder: an ordinary program, whose units
  // lack "ft".
  fs::remove(out);
  const std::string plain = (dir_ / "plain").string();
  fs::copy_file(QOR_PROGRAM_FILE, plain);
  fs::create_directories(dir_ / "work");
  WriteAll(dir_ / "work" / "feet.qor", ReadAll(dir_ / "second.qor"));
  EXPECT_EQ(RunProgram(plain, {"OPEN " + (dir_ / "work" / "feet.qor").string(), "SOLVE"}, {}), 1);
  EXPECT_NE(stderr_.find("FT is not a recognized unit"), std::string::npos) << stderr_;
}

TEST_F(DistributableProgram, TheSetupDialogBuildsAndKeepsItsSetupInMdiFiles) {
  const std::string problem = SaveProblem("pump.qor", "x = 4");
  TStandAloneDlg dialog(nullptr, problem);
  TDistributableSetup s = dialog.Setup();
  EXPECT_EQ(s.ExeName, (dir_ / "pump").string());
  EXPECT_EQ(s.Pages[0].Path, problem);
  EXPECT_EQ(s.Pages[0].MenuText, "pump");
  EXPECT_EQ(dialog.Pages()->count(), 6);
  EXPECT_EQ(dialog.Pages()->tabText(0).toStdString(), "Startup");
  EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("CB21"))->text().toStdString(), "Equations window visible");
  // "Adjust Diagram Windows to Fit Screen" follows "Maximize windows".
  QCheckBox* fit = dialog.findChild<QCheckBox*>(QStringLiteral("CB19"));
  EXPECT_FALSE(fit->isEnabled());
  dialog.findChild<QCheckBox*>(QStringLiteral("CB15"))->setChecked(true);
  EXPECT_TRUE(fit->isEnabled());
  fit->setChecked(true);
  dialog.findChild<QCheckBox*>(QStringLiteral("CB15"))->setChecked(false);
  EXPECT_FALSE(fit->isChecked());

  // Every field comes back from an .MDI file as typed.
  s.ShowStartupMsg = true;
  s.StartupText = "Pump\r\nsizing";
  s.SplashLines = {"one", "two", "three"};
  s.Pages[1].Path = "..\\other\\b.qor";
  s.Pages[1].Help = "D:\\TOOLS\\MANUAL.HTM";
  s.Pages[1].MenuText = " B";
  s.Pages[1].Options = {false, true, false, true, true, true, false, true, true};
  dialog.SetSetup(s);
  const std::string mdi = (dir_ / "setup.mdi").string();
  ASSERT_TRUE(dialog.SaveMDIFile(mdi));
  EXPECT_EQ(ReadAll(mdi).size(), 256 + StandAloneInfoSize);
  TStandAloneDlg again(nullptr, "");
  ASSERT_TRUE(again.OpenMDIFile(mdi));
  const TDistributableSetup back = again.Setup();
  EXPECT_EQ(back.ExeName, s.ExeName);
  EXPECT_EQ(back.StartupText, s.StartupText);
  EXPECT_EQ(back.SplashLines, s.SplashLines);
  EXPECT_EQ(back.Pages[1].Path, s.Pages[1].Path);
  EXPECT_EQ(back.Pages[1].Help, s.Pages[1].Help);
  EXPECT_EQ(back.Pages[1].MenuText, s.Pages[1].MenuText);
  EXPECT_EQ(back.Pages[1].Options, s.Pages[1].Options);

  // OK: no name is refused; the notice cancelled writes nothing; OK builds under the name as typed and
  // says where.
  headless_->boxes.clear();
  dialog.findChild<QLineEdit*>(QStringLiteral("EXEName"))->setText(QString());
  dialog.OKBtnClick();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "The distributable program needs a file name: '' names none.");
  dialog.findChild<QLineEdit*>(QStringLiteral("EXEName"))->setText(QString::fromStdString((dir_ / "PUMP").string()));
  dialog.findChild<QLineEdit*>(QStringLiteral("FN2"))->clear();
  std::vector<TStep> steps = {[](QDialog& d) {
                                EXPECT_EQ(d.windowTitle().toStdString(), "Notice!");
                                return static_cast<int>(QDialog::Rejected);
                              },
                              [](QDialog&) { return static_cast<int>(QDialog::Accepted); }};
  RunScriptedDialogs(steps);
  dialog.OKBtnClick();
  EXPECT_FALSE(fs::exists(dir_ / "PUMP"));
  headless_->boxes.clear();
  dialog.OKBtnClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(dir_ / "PUMP.EXE"));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "The distributable program was written to " + (dir_ / "PUMP").string() + ".");
  TDistributableBlock block;
  ASSERT_EQ(ReadDistributableBlock((dir_ / "PUMP").string(), block), TDistributableState::Distributable)
      << block.Damage;
  EXPECT_EQ(block.Info.FileCount, 1);
  EXPECT_EQ(block.Info.EmbeddedName[0], "pump.qor");
  EXPECT_TRUE(block.Info.Option(OptionMaximizeWindows, 1) == false);
}

// OK refuses a name longer than the setup keeps (the field keeps what was typed whole, nothing is written
// under a cut name), and asks before a file under the name is replaced: No writes nothing and leaves the
// dialog open; Yes builds over it.
TEST_F(DistributableProgram, TheSetupDialogRefusesALongNameAndAsksBeforeReplacingAFile) {
  const std::string problem = SaveProblem("pump.qor", "x = 4");
  TStandAloneDlg dialog(nullptr, problem);
  QLineEdit* exe = dialog.findChild<QLineEdit*>(QStringLiteral("EXEName"));
  const std::string folder = dir_.string() + "/";
  const std::string typed = folder + std::string(262 - folder.size(), 'n');
  const std::string cut = typed.substr(0, 255);
  WriteAll(cut, "the user's text\n");
  exe->setText(QString::fromStdString(typed));
  EXPECT_EQ(exe->text().size(), 262);
  int shown = 0;
  std::vector<TStep> none;
  RunScriptedDialogs(none, &shown);
  headless_->boxes.clear();
  dialog.OKBtnClick();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "The EXE Name has 262 characters, more than the 255 it may have: nothing was written.");
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(ReadAll(cut), "the user's text\n");
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  const fs::path exist = dir_ / "exist.txt";
  WriteAll(exist, "the user's text\n");
  exe->setText(QString::fromStdString(exist.string()));
  headless_->boxes.clear();
  headless_->scriptedAnswers = {platform::ResultNo};
  dialog.OKBtnClick();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, exist.string() + " already exists.  Do you want to replace it?");
  EXPECT_EQ(headless_->boxes[0].buttons, platform::ButtonYes | platform::ButtonNo);
  EXPECT_EQ(headless_->boxes[0].defaultResult, platform::ResultNo);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(ReadAll(exist), "the user's text\n");
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  std::vector<TStep> notice = {[](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Notice!");
    return static_cast<int>(QDialog::Accepted);
  }};
  RunScriptedDialogs(notice, &shown);
  headless_->boxes.clear();
  headless_->scriptedAnswers = {platform::ResultYes};
  dialog.OKBtnClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  TDistributableBlock block;
  EXPECT_EQ(ReadDistributableBlock(exist.string(), block), TDistributableState::Distributable) << block.Damage;
}

// The Notice's own steps: a problem that uses an external routine library (COLEBROOK.dlf), a user fluid
// file (.IDG) and a lookup file is made a distributable program; the program is copied alone to another
// folder, qor-routine-host beside it, and the files the Notice lists go where its text says (the library
// and the fluid file into a folder USERLIB beside the program, the lookup file beside it). There the
// program solves the problem, standing alone and with a data folder of its own beside it, run from
// another folder.
TEST_F(DistributableProgram, TheNoticesStepsMakeTheProgramRunWhereverItIsCopied) {
  // The program that builds: its USERLIB holds the library and the fluid file.
  const fs::path userlib = data_ / "USERLIB";
  fs::create_directories(userlib);
  fs::copy_file(fs::path(QOR_EXTERNAL_TEST_DIR) / "COLEBROOK.dlf", userlib / "COLEBROOK.dlf");
  fs::copy_file(fs::path(QOR_TEST_DATA_DIR) / "idg" / "CP29.IDG", userlib / "CP29.IDG");
  WriteAll(dir_ / "table.txt", "2 2\n1 5\n2 6\n");
  const std::string problem =
      SaveProblem("pipes.qor", "f = COLEBROOK(1E5, 0.001)\r\nc = Cp(CP29, T=500)\r\ny = Lookup('table.txt', 2, 2)");
  std::vector<std::string> listed;
  std::string told;
  {
    const std::unique_ptr<TQOR_D> window = Start(QOR_PROGRAM_FILE, {});
    ASSERT_TRUE(window->ProblemFile().OpenChosenFile(problem));
    window->Registry().Trigger("Calculate.Solve");
    ASSERT_NEAR(static_cast<double>(ValueOf("y")), 6.0, 0);
    TStdAloneMsgDlg notice(window.get());
    told = notice.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().toStdString();
    const QListWidget* list = notice.findChild<QListWidget*>(QStringLiteral("FileList"));
    for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text().toStdString());
  }
  const auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(listed), sorted({(userlib / "COLEBROOK.dlf").string(), (userlib / "CP29.IDG").string(),
                                    (dir_ / "table.txt").string()}));
  // What the Notice says to do with them.
  const std::string intoUserlib = "into a folder named USERLIB beside the distributable program";
  const std::string lookupBeside = "- lookup files: beside the distributable program.";
  EXPECT_NE(told.find(intoUserlib), std::string::npos) << told;
  EXPECT_NE(told.find(lookupBeside), std::string::npos) << told;
  EXPECT_NE(told.find("qor-routine-host"), std::string::npos) << told;

  TDistributableSetup s;
  fs::create_directories(dir_ / "made");
  s.ExeName = (dir_ / "made" / "PIPES").string();
  s.Pages[0].Path = problem;
  s.Pages[0].MenuText = "Pipes";
  ASSERT_TRUE(BuildDistributableProgram(s, QOR_PROGRAM_FILE, platform::RunningProgramPath()));

  for (const bool dataBeside : {false, true}) {
    SCOPED_TRACE(dataBeside ? "with a data folder beside" : "standing alone");
    const fs::path app = dir_ / (dataBeside ? "app_data" : "app");
    fs::create_directories(app / "USERLIB");
    fs::copy_file(dir_ / "made" / "PIPES", app / "PIPES");
    fs::permissions(app / "PIPES", fs::perms::owner_all);
    fs::copy_file(dir_ / "made" / "qor-routine-host", app / "qor-routine-host");
    fs::permissions(app / "qor-routine-host", fs::perms::owner_all);
    for (const std::string& file : listed) {
      const fs::path path(file);
      const bool lookup = path.extension() == ".txt";
      fs::copy_file(path, (lookup ? app : app / "USERLIB") / path.filename());
    }
    if (dataBeside) {
      fs::create_directories(app / "data");
      for (const char* name : {"UNITS.TXT", "QOR.DFT", "Constants.txt"}) fs::copy_file(data_ / name, app / "data" / name);
    }
    // run from a folder of its own, which holds nothing of the problem's
    const fs::path elsewhere = dir_ / (dataBeside ? "elsewhere_data" : "elsewhere");
    fs::create_directories(elsewhere);
    const fs::path macro = elsewhere / "run.qmf";
    const fs::path out = elsewhere / "out.txt";
    WriteAll(macro, "SOLVE\r\nSAVESOL " + out.string() + "\r\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const fs::path runtime = elsewhere / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((elsewhere / "config").string()));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(elsewhere.string()));
    process.start(QString::fromStdString((app / "PIPES").string()), {QString::fromStdString(macro.string())});
    ASSERT_TRUE(process.waitForFinished(60000));
    const std::string errors = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << errors;
    const std::string solution = ReadAll(out);
    EXPECT_NE(solution.find("y=6"), std::string::npos) << solution << errors;
    EXPECT_NE(solution.find("c=1"), std::string::npos) << solution << errors;
    EXPECT_NE(solution.find("f=0.02"), std::string::npos) << solution << errors;
  }
}

// The .MDI buttons ask for the file with the dialogs of their own titles and filters; a name typed
// without an extension is saved with ".MDI", so that the Load dialog lists it; a name with an extension
// is kept as typed.
TEST_F(DistributableProgram, TheMdiSaveAddsTheExtensionTheLoadDialogLists) {
  const std::string problem = SaveProblem("fan.qor", "x = 4");
  TStandAloneDlg dialog(nullptr, problem);
  THeadlessFileDialogs& files = InstallHeadlessFileDialogs();
  struct TCase {
    std::string typed, written;
  };
  for (const TCase& c : {TCase{"layout", "layout.MDI"}, TCase{"fan setup", "fan setup.MDI"},
                         TCase{"kept.mdi", "kept.mdi"}, TCase{"other.dat", "other.dat"}}) {
    SCOPED_TRACE(c.typed);
    files.Requests.clear();
    files.Answers = {(dir_ / c.typed).string()};
    ASSERT_TRUE(dialog.SaveMDIFile());
    ASSERT_EQ(files.Requests.size(), 1u);
    EXPECT_EQ(files.Requests[0].Title, "Save Make Distributable Information File");
    EXPECT_EQ(files.Requests[0].Filter, "Make Distributable Info (.MDI)|*.MDI");
    EXPECT_TRUE(files.Requests[0].Save);
    EXPECT_TRUE(fs::exists(dir_ / c.written));
    if (c.written != c.typed) EXPECT_FALSE(fs::exists(dir_ / c.typed));
  }
  // The file written loads through the Load dialog.
  files.Requests.clear();
  files.Answers = {(dir_ / "layout.MDI").string()};
  TStandAloneDlg again(nullptr, "");
  ASSERT_TRUE(again.OpenMDIFile());
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].Title, "Load Make Distributable Information File.");
  EXPECT_EQ(files.Requests[0].Filter, "Make Distributable Information File(.MDI)|*.MDI");
  EXPECT_FALSE(files.Requests[0].Save);
  EXPECT_EQ(again.Setup().Pages[0].Path, problem);
  // Cancel writes nothing.
  files.Answers = {""};
  EXPECT_FALSE(dialog.SaveMDIFile());
  InstallFileDialogs(nullptr);
}

// A text problem (not a .QOR file) is carried as it stands and opens and solves in the program made.
TEST_F(DistributableProgram, ATextProblemOpensAndSolvesInTheProgramMade) {
  const std::string problem = (dir_ / "rankine.eqn").string();
  WriteAll(problem, "{A text problem}\r\nT_1 = 300\r\nT_2 = T_1 + 25\r\nq = 2 * (T_2 - T_1)\r\n");
  TDistributableSetup s;
  s.ExeName = (dir_ / "rankine_app").string();
  s.Pages[0].Path = problem;
  s.Pages[0].MenuText = "Rankine";
  ASSERT_TRUE(BuildDistributableProgram(s, QOR_PROGRAM_FILE, platform::RunningProgramPath()));
  const std::string out = (dir_ / "out.txt").string();
  ASSERT_EQ(RunProgram((dir_ / "rankine_app").string(), {"SOLVE", "SAVESOL " + out}, {}), 0) << stderr_;
  EXPECT_EQ(stderr_.find("character limit"), std::string::npos) << stderr_;
  EXPECT_NE(ReadAll(out).find("q=50"), std::string::npos) << ReadAll(out);
}

// The Notice lists every equation library the problem's routines came from, also one that brought a
// single function.
TEST_F(DistributableProgram, TheNoticeListsEachLoadedEquationLibrary) {
  const std::string library = (dir_ / "single.lib").string();
  WriteAll(library, "FUNCTION twice(x)\r\n  twice = 2 * x\r\nEND\r\n");
  TQOR_D window;
  window.Equations()->Memo()->SetText("y = twice(3)");
  ErrorNumber = 0;
  LoadEquationLibrary(library, true);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  TStdAloneMsgDlg notice(nullptr);
  const QListWidget* list = notice.findChild<QListWidget*>(QStringLiteral("FileList"));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> files;
  for (int i = 0; i < list->count(); ++i) files.push_back(list->item(i)->text().toStdString());
  EXPECT_NE(std::find(files.begin(), files.end(), library), files.end()) << ::testing::PrintToString(files);
  // the library goes with the problem, for the tests after this one
  ResetIncludesLibraries = true;
  ResetProblem();
  ResetIncludesLibraries = false;
  LibraryFileList.clear();
  LibraryRoutineOrigins.clear();
  LibraryUnitOrigins.clear();
}

}  // namespace
}  // namespace qor::shell
