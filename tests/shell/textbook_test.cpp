// Textbook menus: the menu a .TXB file makes (chapters, a chapter with sections), the Select Problem
// dialog, the problem opened with its help item in the Help menu, and the files that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "shell/command_actions.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/textbook_menus.h"
#include "shell_test_support.h"

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

// Gives each test a fresh engine, main window and folder for its book. A test loads the book,
// triggers menu actions and lets scripted steps answer the dialogs; the results are read from the
// window, the menus and the recorded message boxes.
class TextbookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    folder_ = fs::temp_directory_path() / ("qor_textbook_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "ch2");
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
  }
  void TearDown() override {
    // The scripted runner holds a reference to the test's local steps, which are gone by now, so
    // it is replaced before the window is destroyed.
    SetModalRunner({});
    window_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Writes the book afresh under the same name, so a second call gives the same path. Headings
  // count in file order, chapters and sections alike: Chapter 1 is 1, Chapter 2 is 2, Section 2.1
  // is 3 and Section 2.2 is 4. The problem and help files it names are not made here; a test
  // writes those it wants found.
  std::string Book() {
    Write("pump.qor", "");
    return Write("book.txb",
                 "Thermo Examples\r\n1\r\nExamples of the book\r\nsecond line\r\nthird line\r\nunused\r\n"
                 "; the chapters\r\n"
                 ">Chapter 1 Basics\r\n"
                 "Area of a circle|circle.txt|circle.htm|\r\n"
                 "Pump work|pump.txt|\r\n"
                 "\r\n"
                 ">Chapter 2 Cycles\r\n"
                 ">>Section 2.1\r\n"
                 "Rankine|ch2\\rankine.txt|missing.htm|\r\n"
                 ">>Section 2.2\r\n"
                 "Broken line without bars\r\n");
  }
  TTextbookMenus& Menus() { return *TextbookMenusOf(*window_); }

  platform::HeadlessState* headless_ = nullptr;
  fs::path folder_;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(TextbookTest, ABookWithTwoChaptersMakesItsMenuAfterHelp) {
  ASSERT_TRUE(Menus().Load(Book()));
  // This list is a copy taken after the first load, so its size can be compared with the menu bar
  // after the second load.
  const QList<QAction*> tops = window_->menuBar()->actions();
  ASSERT_GE(tops.size(), 2);
  EXPECT_EQ(tops[tops.size() - 2]->text(), QStringLiteral("&Help"));
  QMenu* book = Menus().Menu();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(tops.back(), book->menuAction());
  EXPECT_EQ(book->title(), QStringLiteral("Thermo Examples"));
  EXPECT_TRUE(book->menuAction()->isChecked());
  const QList<QAction*> chapters = book->actions();
  ASSERT_EQ(chapters.size(), 2);
  EXPECT_EQ(chapters[0]->text(), QStringLiteral("Chapter 1 Basics"));
  EXPECT_EQ(chapters[0]->menu(), nullptr);
  EXPECT_EQ(chapters[0]->data().toInt(), 1);
  // a chapter with sections opens a submenu of them, numbered on from the chapter
  QMenu* sections = chapters[1]->menu();
  ASSERT_NE(sections, nullptr);
  EXPECT_EQ(chapters[1]->text(), QStringLiteral("Chapter 2 Cycles"));
  ASSERT_EQ(sections->actions().size(), 2);
  EXPECT_EQ(sections->actions()[0]->text(), QStringLiteral("Section 2.1"));
  // The action carries the heading's number in the whole book, not its place in the submenu:
  // Chapter 2 itself took 2, so its first section is 3.
  EXPECT_EQ(sections->actions()[0]->data().toInt(), 3);
  EXPECT_EQ(sections->actions()[1]->data().toInt(), 4);

  // loading the book again replaces the menu, never adds a second one
  ASSERT_TRUE(Menus().Load(Book()));
  EXPECT_EQ(window_->menuBar()->actions().size(), tops.size());
  EXPECT_TRUE(headless_->boxes.empty());
}

TEST_F(TextbookTest, AChapterOpensAProblemAndAddsItsHelpItem) {
  Write("circle.txt", "r = 2\r\nA = pi*r^2\r\n");
  // The page must exist before the dialog opens, since the Help button is enabled only for a help
  // file that is there.
  Write("circle.htm", "<html><head><title>Circle</title></head><body>help</body></html>");
  ASSERT_TRUE(Menus().Load(Book()));
  std::vector<TStep> steps = {[](QDialog& dialog) {
    auto& index = dynamic_cast<TIndexDlg&>(dialog);
    // the headings of the book and the chapter's two problems; no choice yet
    EXPECT_EQ(index.List()->count(), 2);
    EXPECT_EQ(index.List()->item(0)->text(), QStringLiteral("Area of a circle"));
    EXPECT_EQ(index.List()->item(1)->text(), QStringLiteral("Pump work"));
    EXPECT_FALSE(index.OkButton()->isEnabled());
    // the list taking the focus makes its first row current, which chooses nothing
    index.List()->setFocus();
    index.List()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(index.OkButton()->isEnabled());
    EXPECT_FALSE(index.HelpButton()->isEnabled());
    index.List()->setCurrentRow(0);
    EXPECT_TRUE(index.OkButton()->isEnabled());
    EXPECT_TRUE(index.HelpButton()->isEnabled());  // circle.htm is there
    // The click runs the dialog's own handling of OK, but the scripted runner takes its result
    // from the step, so Accepted is returned as well.
    index.OkButton()->click();
    return static_cast<int>(QDialog::Accepted);
  }};
  RunScriptedDialogs(steps);
  ProblemUnchanged = true;  // no saving question
  Menus().Menu()->actions()[0]->trigger();
  // A step is removed when a dialog uses it, so an empty list proves that the dialog came up.
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(fs::path(window_->ProblemFile().FileName), folder_ / "circle.txt");
  EXPECT_TRUE(window_->Equations()->Memo()->toPlainText().contains(QStringLiteral("A = pi*r^2")));
  ASSERT_NE(Menus().HelpItem(), nullptr);
  // The item is named after the problem's line in the book, not after the page's title, which is
  // just Circle.
  EXPECT_EQ(Menus().HelpItem()->text(), QStringLiteral("Help for Area of a circle"));
  QMenu* help = TopMenu(*window_->menuBar(), QStringLiteral("&Help"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->actions().back(), Menus().HelpItem());
  const qsizetype items = help->actions().size();

  // a problem without a help file takes the help item away again
  Write("pump.txt", "W = 3\r\n");
  // The runner refers to this vector, so filling it again is enough and no new runner has to be
  // set.
  steps = {[](QDialog& dialog) {
    auto& index = dynamic_cast<TIndexDlg&>(dialog);
    index.List()->setCurrentRow(1);
    EXPECT_FALSE(index.HelpButton()->isEnabled());
    index.OkButton()->click();
    return static_cast<int>(QDialog::Accepted);
  }};
  ProblemUnchanged = true;  // no saving question
  Menus().Menu()->actions()[0]->trigger();
  EXPECT_EQ(fs::path(window_->ProblemFile().FileName), folder_ / "pump.txt");
  EXPECT_EQ(Menus().HelpItem(), nullptr);
  // The count was taken with the help item in place; two entries leave the menu, the item itself
  // and one more.
  EXPECT_EQ(help->actions().size(), items - 2);
}

// With a single problem there is nothing to choose between, so the row is selected and OK enabled
// from the start, unlike the chapter with two. SetUp makes the ch2 folder but rankine.txt is not
// written, so accepting ends in a message and the current problem keeps its file name.
TEST_F(TextbookTest, ASectionWithOneProblemPreselectsItAndAMissingFileChangesNothing) {
  ASSERT_TRUE(Menus().Load(Book()));
  const std::string before = window_->ProblemFile().FileName;
  std::vector<TStep> steps = {[](QDialog& dialog) {
    auto& index = dynamic_cast<TIndexDlg&>(dialog);
    EXPECT_EQ(index.List()->count(), 1);
    EXPECT_EQ(index.List()->currentRow(), 0);
    EXPECT_TRUE(index.OkButton()->isEnabled());
    EXPECT_FALSE(index.HelpButton()->isEnabled());  // its help file is not there
    index.OkButton()->click();
    return static_cast<int>(QDialog::Accepted);
  }};
  RunScriptedDialogs(steps);
  ProblemUnchanged = true;
  // Action 1 is Chapter 2, and the first entry of its submenu is Section 2.1.
  Menus().Menu()->actions()[1]->menu()->actions()[0]->trigger();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("rankine.txt"), std::string::npos);
  EXPECT_NE(headless_->boxes[0].text.find("was not found"), std::string::npos);
  EXPECT_EQ(window_->ProblemFile().FileName, before);
}

TEST_F(TextbookTest, AProblemLineWithoutItsBarsIsReportedAndTheLinesBeforeItStay) {
  const std::string book = Book();
  std::vector<TTextbookProblem> problems;
  // Heading 4 is Section 2.2, whose only line has no bars: the read fails and adds no problem.
  // Heading 1 can still be read from the same book, so a bad line spoils only its own section
  // here.
  EXPECT_FALSE(ReadTextbookProblems(book, 4, problems));
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(ReadTextbookProblems(book, 1, problems));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].Help, "circle.htm");
  EXPECT_EQ(problems[1].Help, "");  // the help field is not taken without its bar
  // the dialog reports the book by name
  std::vector<TStep> steps = {[](QDialog&) { return static_cast<int>(QDialog::Rejected); }};
  RunScriptedDialogs(steps);
  ASSERT_TRUE(Menus().Load(book));
  Menus().Menu()->actions()[1]->menu()->actions()[1]->trigger();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Error in file " + book + ".");
}

TEST_F(TextbookTest, RefusedFilesLeaveNoMenu) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Message;
  };
  // The first file has all its heading lines but says 2 where Book() says 1; the second ends
  // before that line. Both get the same message, while a file that cannot be found gets one with
  // its name.
  for (const TCase& c : {TCase{"v2.txb", "Book\r\n2\r\na\r\nb\r\nc\r\nd\r\n>Ch\r\n", "Incorrect textbook file format."},
                         TCase{"noversion.txb", "Book\r\n", "Incorrect textbook file format."}}) {
    headless_->boxes.clear();
    EXPECT_FALSE(Menus().Load(Write(c.Name, c.Text))) << c.Name;
    EXPECT_EQ(Menus().Menu(), nullptr) << c.Name;
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.Name;
    EXPECT_EQ(headless_->boxes[0].text, c.Message) << c.Name;
  }
  headless_->boxes.clear();
  EXPECT_FALSE(Menus().Load((folder_ / "absent.txb").string()));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("absent.txb"), std::string::npos);
  // a good book after a refused one, then a refused one removes it
  ASSERT_TRUE(Menus().Load(Book()));
  // A failed load does not keep the menu that was there, so callers cannot count on the earlier
  // book after a refusal.
  EXPECT_FALSE(Menus().Load(Write("v3.txb", "Book\r\n3\r\n")));
  EXPECT_EQ(Menus().Menu(), nullptr);
}

TEST(TextbookPaths, NamesAreResolvedAgainstTheBookOrTheProgramFolder) {
  const std::string saved = ProgramFolder;
  // ProgramFolder is global and is put back at the end. The checks are EXPECT, which go on after a
  // failure; an ASSERT could return early and leave this value to later tests.
  ProgramFolder = "/opt/qor";
  EXPECT_EQ(TextbookPath("/books/b.txb", "p.qor"), "/books/p.qor");
  EXPECT_EQ(TextbookPath("/books/b.txb", "ch2\\p.qor"), "/books/ch2/p.qor");
  EXPECT_EQ(TextbookPath("/books/b.txb", "..\\examples\\p.qor"), "/opt/qor/examples/p.qor");
  EXPECT_EQ(TextbookPath("/books/b.txb", "/abs/p.qor"), "/abs/p.qor");
  // An empty name stays empty instead of becoming the book's folder, so a problem without a help
  // file has no path.
  EXPECT_EQ(TextbookPath("/books/b.txb", ""), "");
  ProgramFolder = saved;
}

}  // namespace
}  // namespace qor::shell
