// The Solution window as a widget: selection by clicks, the format dialog on Enter and right click, undo
// and redo of a format action, tabs rebuilt on activation, and a picture of the window after a solve.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services.h"
#include "results/format_dialog.h"
#include "results/solution_form.h"
#include "results_test_support.h"
#include "window_kit/modal_dialog.h"

namespace qor::results {
namespace {

class SolutionFormTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    area_ = std::make_unique<QMdiArea>();
    area_->resize(700, 420);
    form_ = new TSolutionForm(area_.get());
    form_->Frame()->resize(640, 360);
    area_->show();
    SetModalDialogRunner([this](QDialog& dialog) {
      auto& d = dynamic_cast<TFormatSolnDlg&>(dialog);
      opened_.push_back(d.RoutineNo != 0 ? -d.RoutineNo : d.VarIndex);
      if (!apply_) return static_cast<int>(QDialog::Rejected);
      d.FormActivate();
      d.TextColour = 2;
      d.Highlight = HighlightBold;
      d.Apply();
      return static_cast<int>(QDialog::Accepted);
    });
  }
  void TearDown() override {
    SetModalDialogRunner({});
    area_.reset();
    ResultsTest::TearDown();
  }
  // Activates and paints the window the way the user sees it.
  void Show() {
    form_->BringToFront();
    form_->FormActivate();
    form_->View()->viewport()->grab();
    form_->View()->viewport()->grab();  // the second paint that a new column count asks for
    form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  }
  void Click(const std::string& name, Qt::MouseButton button = Qt::LeftButton) {
    const TRect r = Var(name)->DrawnRect;
    ASSERT_NE(r, TRect{}) << name << " was not drawn";
    form_->FormMouseDown(button, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  }
  static bool Selected(const std::string& name) { return Var(name)->DisplayFormatCode < 0; }

  std::unique_ptr<QMdiArea> area_;
  TSolutionForm* form_ = nullptr;
  std::vector<std::int32_t> opened_;
  bool apply_ = false;
};

TEST_F(SolutionFormTest, ClicksToggleTheSelection) {
  ASSERT_EQ(Solve("a = 1\nb = 2\nc = 3"), 0);
  Show();
  Click("a");
  EXPECT_TRUE(Selected("a"));
  EXPECT_EQ(form_->Layout().SelectedVar, Index("a"));
  Click("a");
  EXPECT_FALSE(Selected("a"));
  EXPECT_EQ(form_->Layout().SelectedVar, 0);
  Click("a");
  Click("c");
  EXPECT_TRUE(Selected("a"));
  EXPECT_TRUE(Selected("c"));
  EXPECT_FALSE(Selected("b"));
  // A click on empty space clears both.
  form_->FormMouseDown(Qt::LeftButton, 5, 300);
  EXPECT_FALSE(Selected("a"));
  EXPECT_FALSE(Selected("c"));
}

TEST_F(SolutionFormTest, TheActivatingClickAndOtherWindowsClicksAreIgnored) {
  ASSERT_EQ(Solve("a = 1\nb = 2"), 0);
  Show();
  form_->LastClickTime = static_cast<qint64>(platform::TickCountNow());
  const TRect r = Var("a")->DrawnRect;
  form_->FormMouseDown(Qt::LeftButton, r.Left + 2, r.Top + 2);
  EXPECT_FALSE(Selected("a"));
  form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  ActiveChildWindow = shell::TagEquations;
  form_->FormMouseDown(Qt::LeftButton, r.Left + 2, r.Top + 2);
  EXPECT_FALSE(Selected("a"));
  ActiveChildWindow = shell::TagSolution;
  form_->FormMouseDown(Qt::LeftButton, r.Left + 2, r.Top + 2);
  EXPECT_TRUE(Selected("a"));
}

TEST_F(SolutionFormTest, EnterOpensTheFormatDialogOnlyWithASelection) {
  ASSERT_EQ(Solve("a = 1\nb = 2\nc = 3"), 0);
  Show();
  form_->FormKeyDown(Qt::Key_Return);
  EXPECT_TRUE(opened_.empty());
  Click("b");
  form_->FormKeyDown(Qt::Key_Return);
  EXPECT_THAT(opened_, ::testing::ElementsAre(Index("b")));
  EXPECT_FALSE(Selected("b"));  // unselected after the dialog
  // A right click opens the dialog for the variable under the mouse and leaves nothing selected.
  Click("c", Qt::RightButton);
  EXPECT_THAT(opened_, ::testing::ElementsAre(Index("b"), Index("c")));
  EXPECT_FALSE(Selected("c"));
}

TEST_F(SolutionFormTest, UndoTwiceIsRedo) {
  ASSERT_EQ(Solve("a = 1\nb = 2\nc = 3"), 0);
  Show();
  const std::int16_t before = Var("b")->DisplayFormatCode;
  apply_ = true;
  Click("a");
  Click("b");
  form_->FormKeyDown(Qt::Key_Return);
  const std::int32_t after = PackDisplayFormatCode(2, 0, HighlightBold, 0);
  EXPECT_EQ(Var("a")->DisplayFormatCode, after);
  EXPECT_EQ(Var("b")->DisplayFormatCode, after);
  EXPECT_EQ(Var("c")->DisplayFormatCode, before);
  form_->doUndo();
  EXPECT_EQ(Var("a")->DisplayFormatCode, before);
  EXPECT_EQ(Var("b")->DisplayFormatCode, before);
  form_->doUndo();
  EXPECT_EQ(Var("a")->DisplayFormatCode, after);
  EXPECT_EQ(Var("b")->DisplayFormatCode, after);
}

TEST_F(SolutionFormTest, TabsRebuiltOnActivationKeepTheirIndex) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve(RoutineProblem), 0);
  Show();
  QTabBar* tabs = form_->TabControl();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Main"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("f"));
  EXPECT_EQ(tabs->tabText(3), QStringLiteral("Sq"));
  tabs->setCurrentIndex(2);
  form_->FormActivate();
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_THAT(form_->Listing().toStdString(), ::testing::HasSubstr("Local variables in Procedure p (1 call)"));
  // A recompile with fewer routines: the saved index is beyond the tabs, tab 0 is selected.
  ASSERT_EQ(Solve("y = 2"), 0);
  form_->FormActivate();
  EXPECT_EQ(tabs->count(), 1) << tabs->tabText(1).toStdString();
  EXPECT_EQ(tabs->currentIndex(), 0);
}

// A subprogram's tab: a right click on its variable opens the Format dialog on that variable (units
// typed go to it, not to the main program's variable of the same number); back on Main, a click where
// the subprogram's variable was drawn never selects that hidden variable. Real mouse events on the
// window's view.
TEST_F(SolutionFormTest, ClicksActOnTheVariablesOfTheTabOnScreen) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve("SUBPROGRAM Sub(a : u)\n u = a*2\nEND\nb = 5\nc = 7\nCALL Sub(b : d)"), 0);
  TModuleRecord* sub = nullptr;
  for (std::size_t i = 1; i < ModuleList.size(); ++i)
    if (ModuleList[i] && ModuleList[i]->Name == "Sub") sub = ModuleList[i].get();
  ASSERT_NE(sub, nullptr);
  const std::int32_t u = LookupVariable(*sub, "u");
  ASSERT_GT(u, 0);
  TVariableInfo* mainTwin = MainModule->Variable(u);  // the main program's variable of the same number
  ASSERT_NE(mainTwin, nullptr);
  const std::string twinUnits = mainTwin->Units;

  Show();
  QTabBar* tabs = form_->TabControl();
  int subTab = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QStringLiteral("Sub")) subTab = i;
  ASSERT_GE(subTab, 1);
  tabs->setCurrentIndex(subTab);
  form_->View()->viewport()->grab();
  const TRect r = sub->Variable(u)->DrawnRect;
  ASSERT_NE(r, TRect{}) << "u was not drawn";
  const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);

  std::vector<TModuleRecord*> edited;
  SetModalDialogRunner([&](QDialog& dialog) {
    auto& d = dynamic_cast<TFormatSolnDlg&>(dialog);
    opened_.push_back(d.VarIndex);
    edited.push_back(d.Unit);
    d.FormActivate();
    d.Unitstr->setText(QStringLiteral("kPa"));
    d.Apply();
    return static_cast<int>(QDialog::Accepted);
  });
  form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  QTest::mouseClick(form_->View()->viewport(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], u);
  EXPECT_EQ(edited[0], sub);
  EXPECT_EQ(sub->Variable(u)->Units, "kPa");
  EXPECT_EQ(mainTwin->Units, twinUnits);

  // selected by a click and opened by Enter: the same variable of the subprogram
  form_->View()->viewport()->grab();
  form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  QTest::mouseClick(form_->View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_LT(sub->Variable(u)->DisplayFormatCode, 0);
  QTest::keyClick(form_->View(), Qt::Key_Return);
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], u);
  EXPECT_EQ(edited[1], sub);
  EXPECT_EQ(mainTwin->Units, twinUnits);

  // back on Main: the subprogram's variable is hidden and cannot be hit
  tabs->setCurrentIndex(0);
  form_->View()->viewport()->grab();
  form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  QTest::mouseClick(form_->View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_GE(sub->Variable(u)->DisplayFormatCode, 0) << "the hidden variable was selected";
  // and a click on a main variable still selects it
  form_->LastClickTime = static_cast<qint64>(platform::TickCountNow()) - 1000;
  const TRect c = Var("c")->DrawnRect;
  ASSERT_NE(c, TRect{});
  QTest::mouseClick(form_->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  EXPECT_TRUE(Selected("c"));
}

TEST_F(SolutionFormTest, TheCheckUnitsButtonSitsBesideTheProblemLine) {
  ASSERT_EQ(Solve("L = 2\nt = 3\nv = L + t"), 0);
  Var("L")->Units = "m";
  Var("t")->Units = "s";
  Var("v")->Units = "m";
  Show();
  EXPECT_TRUE(form_->ChkUnitsButton()->isVisible());
  EXPECT_EQ(form_->ChkUnitsButton()->pos(), QPoint(form_->Layout().ButtonLeft, form_->Layout().ButtonTop));
  int commands = 0;
  TSolutionForm::CheckUnitsCommand = [&] { ++commands; };
  form_->ChkUnitsButtonClick();
  TSolutionForm::CheckUnitsCommand = nullptr;
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(MainModule->FirstEquation->UnitCheckResult, -9);  // checks pending again
}

TEST_F(SolutionFormTest, PictureOfTheWindowAfterSolvingAnExample) {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/examples/explicit_chain.eqn");
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_EQ(Solve(text.str()), 0);
  Show();
  // The screen as a PNG picture.
  const QImage image = form_->View()->viewport()->grab().toImage();
  const auto file = std::filesystem::temp_directory_path() / ("qor_solution_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(dark, 200);
  std::filesystem::remove(file);
  // The same paint into a vector picture keeps the texts: the values are there.
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(form_->View()->viewport()->size());
  {
    QPainter painter(&generator);
    form_->FormPaint(painter);
  }
  const QString svgText = QString::fromUtf8(svg.data());
  const QString listing = form_->Listing();
  for (const char* value : {"= 0.05 ", "= 120 ", "= 998 ", "Re", "= 101", "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]"}) {
    EXPECT_TRUE(svgText.contains(QString::fromLatin1(value))) << value;
    EXPECT_TRUE(listing.contains(QString::fromLatin1(value))) << value << "\n" << listing.toStdString();
  }
}

TEST_F(SolutionFormTest, ScrollKeysAndTheWheel) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "v" + std::to_string(1000 + i) + " = " + std::to_string(i) + "\n";
  ASSERT_EQ(Solve(text), 0);
  Show();
  QScrollBar* v = form_->View()->verticalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  const int line = form_->Layout().ResultLineHeight;
  form_->FormKeyDown(Qt::Key_Down);
  EXPECT_EQ(v->value(), line);
  form_->FormKeyDown(Qt::Key_PageDown);
  EXPECT_EQ(v->value(), line + form_->View()->viewport()->height() - line);
  form_->FormKeyDown(Qt::Key_End);
  EXPECT_EQ(v->value(), v->maximum());
  form_->FormKeyDown(Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  form_->FormMouseWheel(-120);
  EXPECT_EQ(v->value(), 120);
  // Scrolled, a click still selects the variable under the mouse.
  form_->View()->viewport()->grab();
  const std::string name = "v1100";
  const TRect r = Var(name)->DrawnRect;
  ASSERT_NE(r, TRect{});
  form_->FormMouseDown(Qt::LeftButton, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - v->value());
  EXPECT_TRUE(Selected(name));
}

TEST_F(SolutionFormTest, SelectAllAndClosing) {
  ASSERT_EQ(Solve("a = 1\nb = 2"), 0);
  Show();
  form_->SelectAll();
  EXPECT_TRUE(Selected("a"));
  EXPECT_TRUE(Selected("b"));
  form_->Frame()->close();  // hides the window and clears the selection
  EXPECT_FALSE(form_->Shown());
  EXPECT_FALSE(Selected("a"));
  EXPECT_FALSE(Selected("b"));
}

}  // namespace
}  // namespace qor::results
