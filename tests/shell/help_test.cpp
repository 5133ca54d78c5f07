// The help window and the Help menu's commands: the contents page and its links, the built-in functions
// page written from the function table, Using Help, and the manual with and without its PDF.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "commands/program_mode.h"
#include "core/function_table.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "core/variable_lookup.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/engine.h"
#include "plots/plot_save.h"
#include "shell/equation_form.h"
#include "shell/help_commands.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "../printing/pdf_reading.h"

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

class HelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    savedFolder_ = ProgramFolder;
    folder_ = fs::temp_directory_path() / ("qor_help_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    window_ = std::make_unique<TQOR_D>();
  }
  void TearDown() override {
    window_.reset();
    ProgramFolder = savedFolder_;
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  THelpWindow* Help() const { return window_->findChild<THelpWindow*>(QStringLiteral("HelpWindow")); }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
  std::string savedFolder_;
  fs::path folder_;
};

// The viewport point of the first link whose target is `href`.
QPoint LinkPoint(THelpBrowser& browser, const QString& href) {
  QTextDocument* document = browser.document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().anchorHref() != href) continue;
      QTextCursor cursor(document);
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      return browser.cursorRect(cursor).center();
    }
  }
  return {-1, -1};
}

TEST_F(HelpTest, HelpIndexOpensTheContentsAndALinkOpensItsTopic) {
  ASSERT_EQ(Help(), nullptr);
  window_->RunCommand("Help.Index");
  THelpWindow* help = Help();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->Browser()->source().fileName(), QStringLiteral("index.html"));
  EXPECT_EQ(help->Browser()->documentTitle(), QStringLiteral("Qorvant Help"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));

  // a click on the link of a topic opens it, and Back returns to the contents
  const QPoint at = LinkPoint(*help->Browser(), QStringLiteral("getting_started.html"));
  ASSERT_GE(at.x(), 0);
  QTest::mouseClick(help->Browser()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(help->Browser()->source().fileName(), QStringLiteral("getting_started.html"));
  EXPECT_EQ(help->Browser()->documentTitle(), QStringLiteral("Getting started"));
  EXPECT_TRUE(help->Browser()->isBackwardAvailable());
  help->Browser()->backward();
  EXPECT_EQ(help->Browser()->source().fileName(), QStringLiteral("index.html"));

  // every page the contents names exists and has a title (no empty page behind a link)
  for (const char* page : {"getting_started.html", "equations.html", "menus.html", "functions.html",
                           "textbooks.html", "using_help.html"}) {
    help->ShowTopic(QString::fromLatin1(page));
    EXPECT_FALSE(help->Browser()->documentTitle().isEmpty()) << page;
    EXPECT_GT(help->Browser()->toPlainText().size(), 100) << page;
  }
  // a second Help Index reuses the one window
  window_->RunCommand("Help.Index");
  EXPECT_EQ(window_->findChildren<THelpWindow*>().size(), 1);
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(HelpTest, TheFunctionsPageListsEveryBuiltInFunctionWithItsUsage) {
  const QString page = BuiltInFunctionsPage();
  int listed = 0;
  for (std::size_t i = 1; i < FunctionTable.size(); ++i) {
    if (FunctionTable[i].Name.empty()) continue;
    ++listed;
    EXPECT_TRUE(page.contains(QStringLiteral("<b>%1</b>").arg(QString::fromStdString(FunctionTable[i].Name).toHtmlEscaped())))
        << FunctionTable[i].Name;
  }
  EXPECT_GT(listed, 50);
  // usages with "<" are escaped, not taken for markup
  EXPECT_FALSE(page.contains(QStringLiteral("<x")));
}

// Every call the property functions page lists solves to a value, its state given by values that fit
// together (the enthalpy, volume and humidity ratio of the state the temperature, pressure and relative
// humidity fix, each from the page's own call for the substance).
TEST_F(HelpTest, EveryCallOnThePropertyFunctionsPageSolvesToAValue) {
  const TUnitSettings savedUnits = UnitSettings;
  UnitSettings = TUnitSettings{};  // SI: C, kPa, kJ, per unit mass
  const QString page = PropertyFunctionsPage();
  const auto unescape = [](QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
  };
  static const QRegularExpression code(QStringLiteral("<code>((\\w+)\\((\\w+)(.*?)\\))</code>"));
  std::vector<QString> calls;
  std::map<std::pair<QString, QString>, QString> byFunction;  // (function, substance) -> call
  for (auto it = code.globalMatch(page); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString call = unescape(m.captured(1));
    calls.push_back(call);
    byFunction[{m.captured(2), m.captured(3)}] = call;
  }
  ASSERT_GT(calls.size(), 50u);
  // the calls the page once listed that no state can answer
  for (const QString& refused : {QStringLiteral("SoundSpeed(AirH2O"), QStringLiteral("VolExpCoef(AirH2O")})
    for (const QString& call : calls) EXPECT_FALSE(call.startsWith(refused)) << call.toStdString();
  static const QRegularExpression fugacityOfAir(QStringLiteral("Fugacity\\(Air\\b[^)]*P=P1"));
  EXPECT_TRUE(page.contains(fugacityOfAir));
  for (const QString& call : calls) {
    SCOPED_TRACE(call.toStdString());
    static const QRegularExpression substanceOf(QStringLiteral("^\\w+\\((\\w+)"));
    const QString substance = substanceOf.match(call).captured(1);
    // a surface tension is one of the saturated liquid: a temperature below the critical one
    const QString temperature = call.startsWith(QStringLiteral("SurfaceTension("))
                                    ? QStringLiteral("T1 = 0.8*(T_crit(%1) + 273.15) - 273.15\r\n").arg(substance)
                                    : QStringLiteral("T1 = 25\r\n");
    QString problem = temperature + QStringLiteral("P1 = 100\r\nR1 = 0.5\r\n");
    const auto stateValue = [&](const char* named, const char* variable, const char* function) {
      if (!call.contains(QString::fromLatin1(named))) return true;
      const auto found = byFunction.find({QString::fromLatin1(function), substance});
      if (found == byFunction.end()) return false;
      problem += QString::fromLatin1(variable) + QStringLiteral(" = ") + found->second + QStringLiteral("\r\n");
      return true;
    };
    ASSERT_TRUE(stateValue("h=h1", "h1", "Enthalpy"));
    ASSERT_TRUE(stateValue("v=v1", "v1", "Volume"));
    ASSERT_TRUE(stateValue("w=w1", "w1", "HumRat"));
    problem += QStringLiteral("y_shown = ") + call + QStringLiteral("\r\n");
    window_->Equations()->Memo()->SetText(problem.toStdString());
    headless_->boxes.clear();
    const TCompileOutcome outcome = CompileAndSolve(false, commands::ProgramRunMode());
    EXPECT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text << "\n" << problem.toStdString();
    EXPECT_TRUE(SolutionCurrent);
    const std::int32_t k = LookupVariable(*MainModule, "y_shown");
    ASSERT_GT(k, 0);
    const long double value = MainModule->Variable(k)->Value;
    EXPECT_TRUE(std::isfinite(static_cast<double>(value)) && value != NoValue) << static_cast<double>(value);
  }
  UnitSettings = savedUnits;
}

// The Plots entry of the menus page names the picture files the Save Picture dialog offers, and no other.
TEST_F(HelpTest, ThePlotsEntryNamesThePictureFilesTheSaveDialogOffers) {
  QFile file(QStringLiteral(":/help/menus.html"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const qsizetype from = html.indexOf(QStringLiteral("<h2>Plots</h2>"));
  ASSERT_GE(from, 0);
  const QString entry = html.mid(from, html.indexOf(QStringLiteral("<h2>"), from + 4) - from);
  plots::TPlotSaveDialog dialog(nullptr);
  const QString offered = dialog.nameFilters().join(QLatin1Char(' '));
  const std::pair<const char*, const char*> kinds[] = {
      {"PNG", "*.png"}, {"JPEG", "*.jpg"}, {"bitmap", "*.bmp"}, {"SVG", "*.svg"}, {"GIF", "*.gif"}, {"TIFF", "*.tif"}};
  for (const auto& [word, pattern] : kinds) {
    if (entry.contains(QString::fromLatin1(word))) {
      EXPECT_TRUE(offered.contains(QString::fromLatin1(pattern))) << word << " is named, the dialog offers " << offered.toStdString();
    }
  }
  for (const char* pattern : {"*.bmp", "*.jpg", "*.svg"})
    EXPECT_TRUE(entry.contains(QString::fromLatin1(pattern).mid(1))) << pattern;
}

// Every example of the help pages works as the page says: a whole problem (<pre class="problem">) solves,
// an equation shown in the text (<code class="equation">) compiles, and so does every property call on
// the pages written from the property tables (a substance constant's call solves).
TEST_F(HelpTest, EveryExampleOfTheHelpPagesCompilesAndTheProblemsSolve) {
  const auto unescape = [](QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
  };
  const auto run = [this](const QString& text, bool solve) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    window_->Equations()->Memo()->SetText(crlf.toStdString() + "\r\n");
    headless_->boxes.clear();
    return CompileAndSolve(!solve, commands::ProgramRunMode());
  };
  int problems = 0, equations = 0;
  const QDir pages(QStringLiteral(":/help"));
  const QStringList names = pages.entryList({QStringLiteral("*.html")});
  ASSERT_TRUE(names.contains(QStringLiteral("getting_started.html")));
  ASSERT_TRUE(names.contains(QStringLiteral("diagram.html")));
  for (const QString& name : names) {
    QFile file(pages.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    static const QRegularExpression problem(QStringLiteral("<pre class=\"problem\">(.*?)</pre>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = problem.globalMatch(html); it.hasNext();) {
      const QString text = unescape(it.next().captured(1));
      SCOPED_TRACE(name.toStdString() + ":\n" + text.toStdString());
      ++problems;
      const TCompileOutcome outcome = run(text, true);
      EXPECT_FALSE(outcome.Failed()) << outcome.Text;
      EXPECT_TRUE(SolutionCurrent);
    }
    static const QRegularExpression equation(QStringLiteral("<code class=\"equation\">(.*?)</code>"));
    for (auto it = equation.globalMatch(html); it.hasNext();) {
      const QString text = unescape(it.next().captured(1));
      SCOPED_TRACE(name.toStdString() + ": " + text.toStdString());
      ++equations;
      const TCompileOutcome outcome = run(text, false);
      // a single equation may leave unknowns: only a compile error counts
      EXPECT_TRUE(outcome.MessageId == 0 || outcome.MessageId == 61 || outcome.MessageId == 62)
          << outcome.MessageId << " " << outcome.Text;
    }
  }
  EXPECT_GE(problems, 2);
  EXPECT_GE(equations, 2);

  // the pages written from the tables: every call the property functions page and a substance's page
  // show compiles (its state values are left as unknowns), and a call without state values solves
  std::vector<std::pair<std::string, QString>> generated{{"property_functions.html", PropertyFunctionsPage()}};
  for (int row = 1; row <= SubstanceCount; ++row)
    generated.emplace_back(FluidPageName(row).toStdString(), FluidPage(row));
  int calls = 0;
  for (const auto& [name, html] : generated) {
    static const QRegularExpression call(QStringLiteral("<code>(\\w+\\(.*?\\))</code>"));
    for (auto it = call.globalMatch(html); it.hasNext();) {
      const QString text = unescape(it.next().captured(1));
      SCOPED_TRACE(name + ": " + text.toStdString());
      ++calls;
      // a constant of the substance needs no state values: its call solves
      const bool constant = !text.contains(QLatin1Char('='));
      const TCompileOutcome outcome = run(QStringLiteral("y_shown = ") + text, constant);
      if (constant) {
        EXPECT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
        EXPECT_TRUE(SolutionCurrent);
      } else {
        EXPECT_TRUE(outcome.MessageId == 0 || outcome.MessageId == 61 || outcome.MessageId == 62)
            << outcome.MessageId << " " << outcome.Text;
      }
    }
  }
  EXPECT_GT(calls, 100);
}

// The pages on what a user types: routines and repeated equations, lookup files and macro files. Each
// is listed in the contents, and every example of a file form works: the files a page shows
// (<pre class="file" title="name">) are written to a folder of the search path, and every problem that
// reads them (<pre class="problem-with-files">) solves. (The macro examples are played by the macro
// window's tests; the problems of the routines page solve in the test above.)
TEST_F(HelpTest, TheFileFormPagesExamplesReadTheirFilesAndSolve) {
  QFile index(QStringLiteral(":/help/index.html"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  const QString contents = QString::fromUtf8(index.readAll());
  for (const char* page : {"routines.html", "lookup_files.html", "macros.html"})
    EXPECT_TRUE(contents.contains(QString::fromLatin1(page))) << page;
  const auto unescape = [](QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
  };
  const fs::path files = folder_ / "page_files";
  fs::create_directories(files);
  AddSearchDirectory(files.string());
  int written = 0, solved = 0;
  for (const char* page : {"routines.html", "lookup_files.html", "macros.html"}) {
    QFile file(QStringLiteral(":/help/") + QString::fromLatin1(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
    const QString html = QString::fromUtf8(file.readAll());
    static const QRegularExpression shown(QStringLiteral("<pre class=\"file\" title=\"([^\"]+)\">(.*?)</pre>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = shown.globalMatch(html); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      std::ofstream(files / m.captured(1).toStdString(), std::ios::binary) << unescape(m.captured(2)).toStdString() << "\n";
      ++written;
    }
    static const QRegularExpression problem(QStringLiteral("<pre class=\"problem-with-files\">(.*?)</pre>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = problem.globalMatch(html); it.hasNext();) {
      QString text = unescape(it.next().captured(1));
      SCOPED_TRACE(std::string(page) + ":\n" + text.toStdString());
      text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
      window_->Equations()->Memo()->SetText(text.toStdString() + "\r\n");
      headless_->boxes.clear();
      const TCompileOutcome outcome = CompileAndSolve(false, commands::ProgramRunMode());
      EXPECT_FALSE(outcome.Failed()) << outcome.MessageId << " " << outcome.Text;
      EXPECT_TRUE(SolutionCurrent);
      ++solved;
    }
  }
  EXPECT_GE(written, 3);
  EXPECT_GE(solved, 3);
  // what the lookup page's problems read
  window_->Equations()->Memo()->SetText(
      "H_1 = Interpolate1('pump.txt', 'Q', 'H', Q=0.15)\r\ndP_fan = Interpolate1('fan.csv', 'Q', 'dP', Q=1.25)\r\n");
  ASSERT_FALSE(CompileAndSolve(false, commands::ProgramRunMode()).Failed());
  EXPECT_NEAR(static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, "H_1"))->Value), 40.25, 1e-9);
  EXPECT_NEAR(static_cast<double>(MainModule->Variable(LookupVariable(*MainModule, "dP_fan"))->Value), 265, 1e-9);
}

TEST_F(HelpTest, UsingHelpOpensItsPage) {
  window_->RunCommand("Help.UsingHelp");
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Help()->Browser()->source().fileName(), QStringLiteral("using_help.html"));
}

TEST_F(HelpTest, TheManualOpensWhenItsPdfIsThereAndSaysSoWhenNot) {
  ProgramFolder = folder_.string();
  fs::create_directories(folder_ / "bin");
  SetManualProgramDirectory((folder_ / "bin").string());
  // no manual: a message names the file, nothing is opened
  EXPECT_FALSE(OpenManual());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("QOR_MANUAL.PDF"), std::string::npos);
  EXPECT_NE(headless_->boxes[0].text.find("was not found"), std::string::npos);
  EXPECT_TRUE(headless_->openedDocuments.empty());

  // the manual (in any letter case) goes to the desktop's PDF viewer
  std::ofstream(folder_ / "qor_manual.pdf") << "%PDF-1.4\n";
  headless_->boxes.clear();
  headless_->documentOpener = true;
  window_->RunCommand("Help.Manual");
  EXPECT_TRUE(headless_->boxes.empty());
  ASSERT_EQ(headless_->openedDocuments.size(), 1u);
  EXPECT_EQ(fs::path(headless_->openedDocuments[0]).filename(), "qor_manual.pdf");
  SetManualProgramDirectory({});
}

// The manual is found in the data folder of an installed program and beside the program in a build
// tree, where the build makes it; the build's manual holds the pages its contents list.
TEST_F(HelpTest, TheManualIsFoundBesideTheProgramAndHoldsThePagesItsTopicsName) {
  ProgramFolder = (folder_ / "data").string();
  fs::create_directories(folder_ / "data");
  // the build tree: the test program's folder holds the manual the build made
  const fs::path built = fs::path(QOR_TOOLS_DIR) / "QOR_MANUAL.PDF";
  ASSERT_TRUE(fs::exists(built)) << built;
  EXPECT_EQ(fs::path(ManualFile()), built);
  headless_->documentOpener = true;
  window_->RunCommand("Help.Manual");
  EXPECT_TRUE(headless_->boxes.empty());
  ASSERT_EQ(headless_->openedDocuments.size(), 1u);
  // the installed layout: the data folder's copy comes first
  std::ofstream(folder_ / "data" / "QOR_MANUAL.PDF") << "%PDF-1.4\n";
  EXPECT_EQ(fs::path(ManualFile()), folder_ / "data" / "QOR_MANUAL.PDF");

  // the pages the contents name are in the PDF: its text holds their headings and a row of each table
  const std::string text = printing::pdf_reading::PdfText(QString::fromStdString(built.string()));
  for (const char* heading : {"Getting started", "Built-in functions", "Property functions", "Diagram"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  EXPECT_NE(text.find("Written as"), std::string::npos);
  EXPECT_NE(text.find("Enthalpy"), std::string::npos);
}

TEST_F(HelpTest, AHelpFileShowsAndAMissingOneIsReported) {
  const fs::path page = folder_ / "problem.htm";
  std::ofstream(page) << "<html><head><title>Pump</title></head><body><p>Pump help text</p></body></html>";
  THelpWindow& help = HelpWindowOf(*window_);
  EXPECT_TRUE(help.ShowFile(QString::fromStdString(page.string()), QStringLiteral("Pump problem")));
  EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("Pump help text")));
  EXPECT_EQ(help.windowTitle(), QStringLiteral("Help for Pump problem"));
  const fs::path text = folder_ / "notes.txt";
  std::ofstream(text) << "plain <b>notes</b>";
  EXPECT_TRUE(help.ShowFile(QString::fromStdString(text.string()), QStringLiteral("Notes")));
  EXPECT_EQ(help.Browser()->toPlainText(), QStringLiteral("plain <b>notes</b>"));
  EXPECT_FALSE(help.ShowFile(QString::fromStdString((folder_ / "none.htm").string()), QStringLiteral("x")));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("none.htm"), std::string::npos);
}

}  // namespace
}  // namespace qor::shell
