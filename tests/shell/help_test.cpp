// The help window and the Help menu's commands: the contents page and its links, the built-in functions
// page written from the function table, Using Help, and the manual with and without its PDF.
#include <gtest/gtest.h>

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
#include "driver/engine.h"
#include "shell/equation_form.h"
#include "shell/help_commands.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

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

TEST_F(HelpTest, UsingHelpOpensItsPage) {
  window_->RunCommand("Help.UsingHelp");
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Help()->Browser()->source().fileName(), QStringLiteral("using_help.html"));
}

TEST_F(HelpTest, TheManualOpensWhenItsPdfIsThereAndSaysSoWhenNot) {
  ProgramFolder = folder_.string();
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
