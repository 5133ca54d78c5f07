// The variable hint in every part of the equations: the main program, a SUBPROGRAM (its own variables)
// and a user PROCEDURE (its local variables), shown as the mouse rests over the selected name after a
// solve; a name the part under the mouse does not know gives no hint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <string>

#include "core/problem_state.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

const std::string Problem =
    "PROCEDURE Twice(aIn : bOut)\r\n"
    "  cval := aIn*3\r\n"
    "  bOut := cval - aIn\r\n"
    "END\r\n"
    "SUBPROGRAM Square(pIn : qOut)\r\n"
    "  qOut = pIn^2\r\n"
    "END\r\n"
    "CALL Twice(2 : tres)\r\n"
    "CALL Square(3 : sres)\r\n"
    "zz = tres + sres\r\n";

class VariableHintPlacesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    window_ = std::make_unique<TQOR_D>();
    window_->InstallCalculationWindows();
    window_->resize(900, 600);
    window_->show();
    window_->Equations()->Show();
    Memo().SetText(Problem);
    headless_->advancePerRead = 60000;  // the progress window's wait after the solve ends at once
    window_->RunCommand("Calculate.Solve");
    headless_->advancePerRead = 0;
    window_->Equations()->BringToFront();
    QApplication::processEvents();
  }
  void TearDown() override { window_.reset(); }
  TOwnerDrawMemo& Memo() { return *window_->Equations()->Memo(); }

  // Selects the name where `place` begins (its first occurrence in the text), rests the mouse over it
  // and gives the tool tip on the screen (empty when none).
  QString HintOver(const std::string& place, const std::string& name) {
    const std::size_t at = Problem.find(place);
    EXPECT_NE(at, std::string::npos) << place;
    const std::size_t offset = at + place.find(name);
    Memo().SetSelection(static_cast<std::int32_t>(offset), static_cast<std::int32_t>(name.size()));
    EXPECT_EQ(Memo().textCursor().selectedText().toStdString(), name);
    const QRect caret = Memo().cursorRect();
    const int width = Memo().fontMetrics().horizontalAdvance(u'x');
    const QPoint over = caret.center() - QPoint(width * static_cast<int>(name.size()) / 2 + 1, 0);
    QToolTip::hideText();
    headless_->clock += 10'000;
    QTest::mouseMove(Memo().viewport(), over);
    QApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(VariableHintPlacesTest, EachPartOfTheTextShowsItsOwnVariables) {
  ASSERT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  ASSERT_TRUE(SolutionCurrent);
  struct Case {
    const char* place;  // where the selected name stands
    const char* name;
    const char* hint;  // empty: none
  } cases[] = {
      {"zz = tres", "tres", "tres=4"},           // main program
      {"zz = tres + sres", "sres", "sres=9"},    // main program
      {"qOut = pIn^2", "qOut", "qOut=9"},         // the subprogram's own variable
      {"qOut = pIn^2", "pIn", "pIn=3"},           // its input
      {"cval := aIn*3", "cval", "cval=6"},         // a local of the procedure
      {"cval := aIn*3", "aIn", "aIn=2"},           // a parameter of the procedure
      {"bOut := cval", "cval", "cval=6"},
      {"CALL Square(3 : sres)", "Square", ""},    // not a variable of the main program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " / " + c.name);
    const QString shown = HintOver(c.place, c.name);
    if (*c.hint != 0) {
      EXPECT_EQ(shown.toStdString(), c.hint);
    } else {
      // A tip being hidden stays on the screen for a moment; one that is shown stays for seconds.
      EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << QToolTip::text().toStdString();
    }
  }
}

}  // namespace
}  // namespace qor::shell
