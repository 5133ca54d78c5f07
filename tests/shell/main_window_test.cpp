#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTextCursor>

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "driver/engine.h"
#include "shell_test_support.h"
#include "platform/headless.h"
#include "shell/equation_form.h"
#include "shell/fatal_exit.h"
#include "shell/modal_runner.h"
#include "shell/save_dialog.h"
#include "files/problem_file.h"
#include "shell/find_replace.h"
#include "results/solution_form.h"
#include "shell/startup.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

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
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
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
  window_->Solve1Click();
  ASSERT_TRUE(SolutionCurrent) << (BoxTexts().empty() ? "" : BoxTexts().back());
  EXPECT_TRUE(window_->Solution()->Shown());
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Solution"));
  EXPECT_TRUE(window_->Solution()->Listing().contains(QStringLiteral("y = 5")));
  EXPECT_FALSE(window_->Calculating);

  Memo().SetText("x = 2\r\nx = 3\r\n");
  window_->Solve1Click();
  EXPECT_FALSE(SolutionCurrent);
  EXPECT_FALSE(window_->Solution()->Shown());
  EXPECT_EQ(window_->Solution()->Frame()->windowTitle(), QStringLiteral("Last Iteration Values"));

  // a solve while one runs is ignored
  headless_->boxes.clear();
  window_->Calculating = true;
  Memo().SetText("x = 4\r\n");
  window_->Solve1Click();
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_FALSE(SolutionCurrent);
}

TEST_F(MainWindowTest, TheVariableHintShowsTheSelectedVariableAfterASolve) {
  Memo().SetText("D = 2\r\nArea = pi*D^2/4\r\n");
  Memo().SetSelection(7, 4);  // "Area"
  ASSERT_EQ(Memo().textCursor().selectedText(), QStringLiteral("Area"));
  const QRect box = Memo().cursorRect();
  const QPoint overSelection = box.center() - QPoint(Memo().fontMetrics().horizontalAdvance(u'A') * 2, 0);
  EXPECT_TRUE(Memo().VariableHint(overSelection).isEmpty());  // nothing before a solve
  window_->Solve1Click();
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
  window_->Solve1Click();
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_EQ(Memo().LineFromChar(Memo().SelStart()), 11);
  EXPECT_TRUE(Memo().textCursor().selectedText().startsWith(QStringLiteral("b")));
}

TEST_F(MainWindowTest, SolveTableWithoutATableGives304) {
  window_->SolveTable1Click();
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "A Parametric table must exist to use this command.");
}

TEST_F(MainWindowTest, SolveTableSolvesEveryRunOfTheParametricTable) {
  Memo().SetText("y = 2*x + 1\r\n");
  window_->CheckFormat1Click();
  ASSERT_TRUE(ReadParametricResultsText("x\ty\r\n1\t\r\n2\t\r\n3\t\r\n", "runs.txt")) << ErrorNumber;
  headless_->boxes.clear();
  window_->SolveTable1Click();
  const TTableForm* form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  const TTableColumn* y = form->FirstColumn->Next.get();
  for (int run = 1; run <= 3; ++run) EXPECT_DOUBLE_EQ(static_cast<double>(y->Cell(run)), 2.0 * run + 1) << run;
  EXPECT_FALSE(window_->Calculating);
}

TEST_F(MainWindowTest, CanClearAsksTheRightQuestionAndHonoursTheAnswer) {
  // unchanged .QOR: no question
  ProblemUnchanged = true;
  window_->FileName = "/work/pump.qor";
  EXPECT_TRUE(window_->CanClear());
  EXPECT_TRUE(headless_->boxes.empty());

  struct Case {
    std::string file;
    bool unchanged;
    int answer;
    bool result;
    std::string question;
  } cases[] = {
      {"", false, MrCancel, false, "Untitled file has changed. Save?"},
      {"/w/DATA.TXT", false, MrNo, true, "File /w/DATA.TXT has changed.  Save?"},
      {"/w/DATA.TXT", true, MrNo, true, "This file has been saved as /w/DATA.TXT.  Do you wish to save it as /w/DATA.QOR?"},
      {"/w/pump.qor", false, MrCancel, false, "File /w/pump.qor has changed.  Save?"},
  };
  for (const Case& c : cases) {
    headless_->boxes.clear();
    headless_->scriptedAnswers = {c.answer};
    window_->FileName = c.file;
    ProblemUnchanged = c.unchanged;
    EXPECT_EQ(window_->CanClear(), c.result) << c.question;
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, c.question);
  }

  // Yes on a changed .TXT saves it under its .QOR name, which becomes the current file
  const std::string txt = Write("DATA.TXT", "x = 1\r\n");
  window_->ReadaFile(txt);
  Type(QStringLiteral("y = 2\n"));
  headless_->scriptedAnswers = {MrYes};
  EXPECT_TRUE(window_->CanClear());
  EXPECT_EQ(window_->FileName, (folder_ / "DATA.QOR").string());
  EXPECT_TRUE(fs::exists(folder_ / "DATA.QOR"));
}

TEST_F(MainWindowTest, SaveAndReopenKeepTheTextAndTheRecentListMovesTheEntryToTheTop) {
  Memo().SetText("x = 2\r\n{a comment} y = x + 1\r\n");
  ASSERT_TRUE(window_->SaveAsFile((folder_ / "first.qor").string()));
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("first.qor")));
  window_->New1Click();
  EXPECT_TRUE(Memo().toPlainText().isEmpty());
  EXPECT_TRUE(window_->FileName.empty());

  std::vector<std::string> files;
  for (int i = 0; i < 9; ++i) files.push_back(Write("p" + std::to_string(i) + ".txt", "x = " + std::to_string(i) + "\r\n"));
  window_->ReadaFile((folder_ / "first.qor").string());
  EXPECT_EQ(Memo().Text(), "x = 2\r\n{a comment} y = x + 1\r\n");
  for (const std::string& f : files) window_->ReadaFile(f);
  ASSERT_EQ(window_->RecentFiles.size(), 8);  // the oldest (first.qor) dropped
  EXPECT_EQ(window_->RecentFiles.back().toStdString(), files[8]);
  headless_->scriptedAnswers = {MrNo};  // an unchanged .txt asks whether to save it as .QOR
  window_->OpenFileItem(0);              // the oldest entry still listed: p1
  EXPECT_EQ(window_->RecentFiles.back().toStdString(), files[1]);
  EXPECT_EQ(window_->FileName, files[1]);
  // the File menu lists the newest first
  const QList<QAction*> items = window_->FileMenu()->actions();
  EXPECT_TRUE(items.back()->text().startsWith(QStringLiteral("8. ")));
  bool firstListed = false;
  for (QAction* a : items) firstListed |= a->text() == QStringLiteral("1. ") + QString::fromStdString(files[1]);
  EXPECT_TRUE(firstListed);

  // a listed file that no longer exists is reported and dropped
  fs::remove(files[5]);
  const int tag = static_cast<int>(window_->RecentFiles.indexOf(QString::fromStdString(files[5])));
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrNo};
  window_->OpenFileItem(tag);
  ASSERT_EQ(headless_->boxes.size(), 2u);
  EXPECT_EQ(headless_->boxes[1].text, files[5] + " no longer exists");
  EXPECT_FALSE(window_->RecentFiles.contains(QString::fromStdString(files[5])));
}

TEST_F(MainWindowTest, MergeInsertsTheEquationsOfAFileAtTheCaret) {
  Memo().SetText("a = 1\r\nc = 3\r\n");
  ASSERT_TRUE(window_->SaveAsFile((folder_ / "base.qor").string()));
  Memo().SetText("b = 2\r\n");
  ASSERT_TRUE(window_->SaveAsFile((folder_ / "middle.qor").string()));
  window_->ReadaFile((folder_ / "base.qor").string());
  Memo().SetSelection(7, 0);  // the start of line 2
  window_->MergeChosenFile((folder_ / "middle.qor").string());
  EXPECT_EQ(Memo().Text(), "a = 1\r\nb = 2\r\nc = 3\r\n");
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(window_->FileName, (folder_ / "base.qor").string());  // the merged file does not become current
  Memo().SetSelection(0, 0);
  window_->MergeChosenFile(Write("more.txt", "z = 9\r\n"));
  EXPECT_EQ(Memo().Text(), "z = 9\r\na = 1\r\nb = 2\r\nc = 3\r\n");
}

TEST_F(MainWindowTest, AutosaveWritesTheTildeCopyAndLeavesCaptionAndChangedState) {
  Memo().SetText("x = 2\r\n");
  ASSERT_TRUE(window_->SaveAsFile((folder_ / "PUMP.qor").string()));
  Type(QStringLiteral("y = 3\n"));
  ASSERT_FALSE(ProblemUnchanged);
  const QString caption = window_->windowTitle();
  window_->AutoSaveTimerTimer();
  EXPECT_TRUE(fs::exists(folder_ / "~PUMP.qor"));
  EXPECT_EQ(window_->AutoSaveFileName, (folder_ / "~PUMP.qor").string());
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(window_->windowTitle(), caption);
  // opening another problem deletes the copy
  window_->ReadaFile(Write("other.txt", "z = 1\r\n"));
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
  window_->LastSearchWasFind = true;
  window_->Next1Click();  // nothing further: the selection stays and a beep sounds
  EXPECT_EQ(Memo().textCursor().selectionStart(), 17);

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
  window_->Solve1Click();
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
  window_->ReadaFile(saved.string());
  EXPECT_EQ(Memo().Text(), "x = 2\r\ny = 3*x\r\n");
}

TEST_F(MainWindowTest, ExitWritesTheRecentFileAndFolderLists) {
  window_->ListFolder = folder_.string();
  FolderList = {"/work/problems", "/work/lib", ""};
  window_->ReadaFile(Write("a.txt", "x = 1\r\n"));
  window_->ReadaFile(Write("b.txt", "x = 2\r\n"));
  window_->Exit1Click();
  EXPECT_TRUE(window_->Closing);
  std::ifstream fnl(folder_ / "QOR.FNL", std::ios::binary);
  const std::string recent((std::istreambuf_iterator<char>(fnl)), {});
  EXPECT_EQ(recent, (folder_ / "a.txt").string() + "\r\n" + (folder_ / "b.txt").string() + "\r\n");
  EXPECT_EQ(ReadFolderList((folder_ / "QOR.DIR").string()), FolderList);
  // a new window reads the list back, newest last
  TQOR_D again;
  again.ListFolder = folder_.string();
  again.LoadRecentFiles();
  EXPECT_EQ(again.RecentFiles, window_->RecentFiles);
}

TEST(StartUp, CommandLineInstancesAndFolderList) {
  EXPECT_TRUE(ParseCommandLine({"run.qmf"}).SilentMode);
  EXPECT_EQ(ParseCommandLine({"RUN.QMF"}).StartMacroFile, "RUN.QMF");
  EXPECT_TRUE(ParseCommandLine({"/hide"}).HiddenMode);
  EXPECT_FALSE(ParseCommandLine({"pump.qor"}).HiddenMode);
  EXPECT_TRUE(ParseCommandLine({"pump.qor", "x/mult"}).Multiple);
  EXPECT_FALSE(ParseCommandLine({}).Multiple);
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
  std::ofstream(folder / "two.dir", std::ios::binary) << "/work\r\n/lib\r\n";
  EXPECT_EQ(ReadFolderList((folder / "two.dir").string()), (std::vector<std::string>{"/work", "/lib", ""}));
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
  window_->Solve1Click();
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
  window_->CheckFormat1Click();
  Memo().SetText("x = 1\r\n");
  window_->CheckFormat1Click();
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(CountUnusedVariables(), 120);

  // the older format asks first: Cancel writes nothing
  const std::string older = (folder_ / "older.qor").string();
  steps = {{older, true, false}};
  headless_->scriptedAnswers = {MrCancel};
  EXPECT_FALSE(window_->SaveAs1Click());
  EXPECT_TRUE(hadPurgeBox);
  EXPECT_EQ(purgeText, QStringLiteral("Purge 120 unused variables"));
  EXPECT_FALSE(fs::exists(older));

  // purged: the saved problem holds only x
  const std::string purged = (folder_ / "purged.qor").string();
  steps = {{purged, false, true}};
  ASSERT_TRUE(window_->SaveAs1Click());
  EXPECT_EQ(window_->FileName, purged);
  EXPECT_TRUE(window_->RecentFiles.contains(QString::fromStdString(purged)));
  const qsizetype listed = window_->RecentFiles.size();
  window_->ReadaFile(purged);
  EXPECT_EQ(MainModule->VariableCount, 1);
  EXPECT_EQ(window_->RecentFiles.size(), listed);

  // few unused variables: no purge box; OK to the question saves the older form
  steps = {{older, true, false}};
  headless_->scriptedAnswers = {MrOK};
  ASSERT_TRUE(window_->SaveAs1Click());
  EXPECT_FALSE(hadPurgeBox);
  EXPECT_TRUE(fs::exists(older));
  SetModalRunner({});
}

}  // namespace
}  // namespace qor::shell
