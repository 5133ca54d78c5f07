// The Equations editor: its pop-up menu (items, state and commands), the variable hint shown by moving
// the mouse over a selected name after a solve, the tab stops of the TabWidth preference, and the
// warning that stays silent while warnings are off.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "../printing/pdf_reading.h"
#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/problem_model.h"
#include "core/variable_lookup.h"
#include "driver/problem_records.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

class EditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
  }
  void TearDown() override { window_.reset(); }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }
  // The pop-up's items by object name, in order (separators as "-").
  static std::vector<std::string> Items(QMenu& menu) {
    std::vector<std::string> items;
    for (QAction* a : menu.actions()) items.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    return items;
  }
  static QAction* Item(QMenu& menu, const char* name) {
    for (QAction* a : menu.actions())
      if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
  }
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(EditorTest, ThePopupHasTheDesignedItemsAndTheirState) {
  Memo().SetText("x = 1\r\n{y = 2}\r\n");
  QApplication::clipboard()->clear();
  Memo().SetSelection(0, 0);
  std::unique_ptr<QMenu> menu(Memo().CreatePopupMenu());
  EXPECT_EQ(Items(*menu), (std::vector<std::string>{"Comment1", "-", "Cut1", "Copy1", "Paste1", "-", "VariableInfo1",
                                                    "-", "Printselection1"}));
  // no selection: Comment, Cut, Copy and Print Selection off; nothing on the clipboard: Paste off
  for (const char* name : {"Comment1", "Cut1", "Copy1", "Paste1", "Printselection1"})
    EXPECT_FALSE(Item(*menu, name)->isEnabled()) << name;
  EXPECT_TRUE(Item(*menu, "VariableInfo1")->isEnabled());
  EXPECT_EQ(Item(*menu, "Comment1")->text(), QStringLiteral("Comment"));

  struct TCase {
    std::int32_t Start, Length;
    const char* Caption;
  };
  for (const TCase& c : {TCase{0, 5, "Comment"}, TCase{7, 7, "Undo Comment"}, TCase{7, 9, "Undo Comment"}}) {
    QApplication::clipboard()->setText(QStringLiteral("z = 3"));
    Memo().SetSelection(c.Start, c.Length);
    menu.reset(Memo().CreatePopupMenu());
    for (const char* name : {"Comment1", "Cut1", "Copy1", "Paste1", "Printselection1"})
      EXPECT_TRUE(Item(*menu, name)->isEnabled()) << name << " at " << c.Start;
    // a selection that runs over the line end loses it before the caption is chosen
    EXPECT_EQ(Item(*menu, "Comment1")->text(), QString::fromLatin1(c.Caption)) << c.Start << "+" << c.Length;
  }
}

TEST_F(EditorTest, ThePopupsCommandsWork) {
  Memo().SetText("x = 1\r\n{y = 2}\r\n");
  // Undo Comment removes the braces
  Memo().SetSelection(7, 7);
  std::unique_ptr<QMenu> menu(Memo().CreatePopupMenu());
  Item(*menu, "Comment1")->trigger();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("x = 1\ny = 2\n"));
  // Comment puts them back around the selection
  Memo().SetSelection(0, 5);
  menu.reset(Memo().CreatePopupMenu());
  Item(*menu, "Comment1")->trigger();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("{x = 1}\ny = 2\n"));
  // Copy without the final line end, recorded while a macro is recorded
  THeadlessMacroRecorder recorder;
  TMacroRecorder* previous = MacroRecorder();
  SetMacroRecorder(&recorder);
  RecordingMacro = true;
  Memo().SetSelection(9, 7);  // "y = 2" and its line end
  menu.reset(Memo().CreatePopupMenu());
  Memo().SetSelection(9, 7);
  Item(*menu, "Copy1")->trigger();
  RecordingMacro = false;
  SetMacroRecorder(previous);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("y = 2"));
  EXPECT_EQ(recorder.Lines, (std::vector<std::string>{"COPY Equations L2 C1:L2 C5"}));
  // Cut, then Paste at the start
  Memo().SetSelection(9, 5);
  menu.reset(Memo().CreatePopupMenu());
  Item(*menu, "Cut1")->trigger();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("{x = 1}\n\n"));
  Memo().SetSelection(0, 0);
  menu.reset(Memo().CreatePopupMenu());
  Item(*menu, "Paste1")->trigger();
  EXPECT_EQ(Memo().toPlainText(), QStringLiteral("y = 2{x = 1}\n\n"));
  // Print Selection prints the selected text, and only it, on the printer the chooser sets up
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("selection.pdf"));
  int chosen = 0;
  Memo().PrinterChooser = [&pdf, &chosen](QPrinter& printer) {
    ++chosen;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  Memo().SetSelection(0, 5);
  menu.reset(Memo().CreatePopupMenu());
  Item(*menu, "Printselection1")->trigger();
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(headless_->boxes.empty());
  // the text is drawn character by character, so the reader may drop its blanks
  std::string printed = printing::pdf_reading::PdfText(pdf);
  std::erase(printed, ' ');
  EXPECT_NE(printed.find("(Untitled)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("y=2"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("x=1"), std::string::npos) << printed;
}

// A right click opens the pop-up; its Variable Info runs a modal dialog while the menu still exists, and
// the menu goes only after the command has returned.
TEST_F(EditorTest, ARightClickOpensThePopupWhoseVariableInfoRunsItsDialog) {
  window_->resize(800, 600);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  Memo().SetText("x = 1\r\n");
  window_->RunCommand("Calculate.Check");
  headless_->boxes.clear();
  std::vector<std::string> seen;
  std::vector<TStep> steps = {[&seen](QDialog& dialog) {
    seen.push_back(dialog.windowTitle().toStdString());
    return static_cast<int>(QDialog::Rejected);
  }};
  RunScriptedDialogs(steps);
  QPointer<QMenu> shown;
  QTimer::singleShot(0, [&shown] {
    shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (shown.isNull()) return;
    for (QAction* a : shown->actions())
      if (a->objectName() == QStringLiteral("VariableInfo1")) {
        shown->hide();
        a->trigger();
      }
  });
  const QPoint at(20, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, Memo().viewport()->mapToGlobal(at));
  QApplication::sendEvent(Memo().viewport(), &event);
  SetModalRunner({});
  EXPECT_EQ(seen, (std::vector<std::string>{"Variable Information"}));
  EXPECT_TRUE(shown.isNull());  // the menu is gone once its command returned
  QApplication::processEvents();
}

TEST_F(EditorTest, HoveringASelectedVariableAfterASolveShowsItsValueAndUnits) {
  window_->resize(800, 600);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  Memo().SetText("D = 2\r\nArea = pi*D^2/4\r\n");
  window_->RunCommand("Calculate.Solve");
  for (const auto& box : headless_->boxes) ADD_FAILURE() << box.text;
  ASSERT_TRUE(SolutionCurrent);
  // the units of the variable information, as Variable Info sets them
  const std::int32_t k = LookupVariable(*MainModule, "AREA");
  ASSERT_GT(k, 0);
  MainModule->Variable(k)->Units = "m^2";
  window_->Equations()->BringToFront();
  QApplication::processEvents();
  Memo().SetSelection(7, 4);  // "Area"
  ASSERT_EQ(Memo().textCursor().selectedText(), QStringLiteral("Area"));
  const QRect caret = Memo().cursorRect();
  const QPoint over = caret.center() - QPoint(Memo().fontMetrics().horizontalAdvance(u'A') * 2, 0);
  // the viewport follows the mouse with no button held
  EXPECT_TRUE(Memo().viewport()->hasMouseTracking());
  headless_->clock = 10'000;
  QTest::mouseMove(Memo().viewport(), over);
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Area=3.14"))) << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral(" m^2"))) << QToolTip::text().toStdString();
  // within half a second of the hint nothing changes; after it, moving off the selection takes it away
  headless_->clock += 300;
  QTest::mouseMove(Memo().viewport(), QPoint(2, Memo().viewport()->height() - 3));
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Area=")));
  headless_->clock += 300;
  QTest::mouseMove(Memo().viewport(), QPoint(3, Memo().viewport()->height() - 4));
  QTest::qWait(400);  // the tip closes after its short delay
  EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().startsWith(QStringLiteral("Area")));
}

TEST_F(EditorTest, TabStopsFollowTheTabWidthPreference) {
  const std::int16_t saved = Preferences.Word(164);
  for (const auto& [stored, pixels] : std::vector<std::pair<std::int16_t, double>>{{4000, 40}, {1920, 19}, {0, 20}, {-5, 20}}) {
    Preferences.SetWord(164, stored);
    Memo().SetFontInfo();
    EXPECT_DOUBLE_EQ(Memo().tabStopDistance(), pixels) << stored;
  }
  Preferences.SetWord(164, saved);
  Memo().SetFontInfo();
}

TEST_F(EditorTest, AWarningStaysSilentWhileWarningsAreOff) {
  const bool saved = Preferences.WarningsEnabled();
  Memo().SetText("x = 1\r\ny = 2\r\n");
  Memo().SetSelection(0, 0);
  MessageText = "A value lies outside the range of the correlation";
  Preferences.SetWarningsEnabled(false);
  ReportEqnError(OpenProblemRecords, msg::WarningInMessageText, 7, 12, 2);
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(Memo().SelLength(), 0);  // nothing selected either
  Preferences.SetWarningsEnabled(true);
  ReportEqnError(OpenProblemRecords, msg::WarningInMessageText, 7, 12, 2);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MessageText);
  Preferences.SetWarningsEnabled(saved);
}

}  // namespace
}  // namespace qor::shell
