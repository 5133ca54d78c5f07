// The Solution window's clipboard listing and picture.
#include "results/solution_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/display_attributes.h"
#include "dialog_test_support.h"
#include "platform/headless.h"

namespace qor::results {
namespace {

// Checks the text and the picture that the Solution window copies to the clipboard. The tests
// solve a short problem, set formats, units, selection or tabs directly on the variables and on
// the shared layout_, then compare the listing or picture made from that layout. Solve has to come
// first, because variables and module numbers can only be looked up once the problem is compiled.
class SolutionExportTest : public DialogTest {
 protected:
  // The tab strip as the window builds it, with tab index selected.
  void Tabs(std::vector<TSolutionTab> tabs, std::int32_t index) {
    layout_.Tabs = std::move(tabs);
    layout_.TabsVisible = true;
    // The index counts from 0 within the strip just given: with {Main, twice}, 1 selects twice.
    layout_.TabIndex = index;
  }
  // The position in ModuleList is the number a module's tab carries. The first match wins, and -1
  // means that no module has the name.
  static std::int32_t UnitIndex(const std::string& name) {
    for (std::size_t i = 0; i < ModuleList.size(); ++i)
      if (ModuleList[i]->Name == name) return static_cast<std::int32_t>(i);
    return -1;
  }
};

TEST_F(SolutionExportTest, WholeListingWithoutSelection) {
  ASSERT_EQ(Solve("T = 25\r\nx = 3\r\ns$ = 'text'\r\nlabel$ = 'kPa'\r\np = 101.3\r\nh = 7\r\nc[1] = 1"), 0);
  Var("T")->Format = {StyleFixed, 2};
  Var("T")->Units = "C";
  // label$ holds 'kPa', so a resolved listing would read p=101.3 [kPa].
  Var("p")->Units = "label$";  // not resolved in the clipboard text
  Var("h")->DisplayFormatCode = 0;  // hidden ones are listed too
  Preferences.SetByte(TPreferences::OffUseArraysWindow, 1);
  Var("c[1]")->ArrayRow = 1;  // and those left to the Arrays window
  // Names are sorted without regard to case, so T falls between s$ and x. A number without units
  // keeps its trailing space, a string value has none.
  EXPECT_EQ(SolutionClipboardText(layout_),
            "Variables in Main\r\n"
            "c[1]=1 \r\n"
            "h=7 \r\n"
            "label$='kPa'\r\n"
            "p=101.3 [label$]\r\n"
            "s$='text'\r\n"
            "T=25.00 [C]\r\n"
            "x=3 \r\n");
}

TEST_F(SolutionExportTest, SelectedLinesOnlyAndNoHeading) {
  ASSERT_EQ(Solve("a = 1\r\nb = 2\r\nc = 3\r\nd = 4"), 0);
  // The selection is stored in DisplayFormatCode itself, where a negative code means selected.
  for (const char* name : {"b", "d"}) Var(name)->DisplayFormatCode = SelectedCode(1, true);
  // selected but hidden: left out
  Var("c")->DisplayFormatCode = SelectedCode(PackDisplayFormatCode(0, 0, HighlightHidden, 1), true);
  // a is missing because it isn't selected, c because it is hidden.
  EXPECT_EQ(SolutionClipboardText(layout_), "b=2 \r\nd=4 \r\n");
}

TEST_F(SolutionExportTest, ModuleCalledTwiceGivesTwoBlocks) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve("MODULE twice(x : y)\r\n  y = 2*x\r\nEND\r\nCALL twice(2 : q)\r\nCALL twice(q : r)"), 0);
  const std::int32_t unit = UnitIndex("twice");
  // This has to hold before unit becomes a tab number: 0 is Main, and -1 would denote a routine's
  // tab.
  ASSERT_GT(unit, 0);
  Tabs({{"Main", 0}, {"twice", unit}}, 1);
  // The first call gives y = 2*2 = 4, which q passes on as x = 4 to the second, so y = 8 there.
  EXPECT_EQ(SolutionClipboardText(layout_),
            "Local variables in twice\\1  (CALL twice(2:q))\r\n"
            "twice\\1: x=2 \r\n"
            "twice\\1: y=4 \r\n"
            "\r\n"
            "Local variables in twice\\2  (CALL twice(q:r))\r\n"
            "twice\\2: x=4 \r\n"
            "twice\\2: y=8 \r\n");
  // A selected instance variable: that line alone, and no headings.
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
    if (MainModule->Variable(k)->Name.rfind("@", 0) == 0 && MainModule->Variable(k)->Name.back() == 'y' &&
        MainModule->Variable(k)->Name.find("\\2.") != std::string::npos)
      MainModule->Variable(k)->DisplayFormatCode = -1;
  // Only y of the second instance now has a negative code; its prefix still tells which instance
  // it belongs to.
  const std::string text = SolutionClipboardText(layout_);
  EXPECT_EQ(text, "twice\\2: y=8 \r\n");
  EXPECT_EQ(text.find("q="), std::string::npos);  // the main program's variables are on their own tab
}

TEST_F(SolutionExportTest, RoutineTabListsItsLocals) {
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  ASSERT_EQ(Solve("FUNCTION f(x)\r\n  y := 2*x\r\n  f := y + 1\r\nEND\r\nq = f(3)"), 0);
  // A routine's tab carries a negative number, a module's a positive one.
  Tabs({{"Main", 0}, {"f", -1}}, 1);
  const std::string text = SolutionClipboardText(layout_);
  // Searching backwards from position 0 can only match at the start, so the listing must begin
  // with this heading.
  EXPECT_EQ(text.rfind("Local variables in FUNCTION f\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("y=6"), std::string::npos) << text;
  EXPECT_EQ(text.find('['), std::string::npos) << text;  // no units on locals
}

TEST_F(SolutionExportTest, UncertaintyTabsCopyTheMainProgram) {
  ASSERT_EQ(Solve("a = 1\r\nb = 2"), 0);
  OpenProblemSolution.UncertaintyResult = true;
  // The main program is the second tab here: its number 0 decides what is listed, not its
  // position.
  Tabs({{"Uncertainty Results", UncertaintyTabObject}, {"Solution", 0}}, 1);
  EXPECT_EQ(SolutionClipboardText(layout_), "Variables in Main\r\na=1 \r\nb=2 \r\n");
  EXPECT_TRUE(OpenProblemSolution.UncertaintyResult);
}

TEST_F(SolutionExportTest, CopyPutsTextAndPictureAndCtrlOnlyText) {
  ASSERT_EQ(Solve("T = 25\r\nx = 3"), 0);
  Var("T")->Format = {StyleFixed, 2};
  Var("T")->Units = "C";
  Var("x")->DisplayFormatCode = SelectedCode(1, true);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Emptied first, so that a picture from an earlier copy can't fail the text-only check.
  clipboard->clear();
  headless_->controlDown = true;
  ASSERT_TRUE(CopySolutionToClipboard(layout_, QFont(), 400, 300));
  EXPECT_EQ(headless_->clipboard, "x=3 \r\n");
  const QMimeData* textOnly = clipboard->mimeData();
  EXPECT_TRUE(textOnly == nullptr || !textOnly->hasFormat(QStringLiteral("image/svg+xml")));

  headless_->controlDown = false;
  // A positive code ends the selection, so the next copy has the heading and both variables again.
  Var("x")->DisplayFormatCode = 1;
  ASSERT_TRUE(CopySolutionToClipboard(layout_, QFont(), 400, 300));
  EXPECT_EQ(headless_->clipboard, "Variables in Main\r\nT=25.00 [C]\r\nx=3 \r\n");
  const QMimeData* data = clipboard->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
  EXPECT_TRUE(data->hasImage());
  EXPECT_EQ(data->text(), QStringLiteral("Variables in Main\r\nT=25.00 [C]\r\nx=3 \r\n"));
  // While this flag is set, OktoPrint accepts every line, even those outside the visible area.
  EXPECT_FALSE(layout_.CopyingPicture);
}

TEST_F(SolutionExportTest, PictureDrawsTheValuesWithoutTheScreenOnlyLines) {
  ASSERT_EQ(Solve("T = 25\r\nx = 3"), 0);
  Var("T")->Format = {StyleFixed, 2};
  Var("T")->Units = "C";
  // A scrolled window must neither shift the picture nor lose its own position.
  layout_.ScrollY = 40;
  const TSolutionPicture picture = DrawSolutionPicture(layout_, QFont(), 400, 300);
  const QString svg = QString::fromUtf8(picture.Svg);
  EXPECT_TRUE(svg.contains(QStringLiteral("25.00"))) << svg.toStdString();
  EXPECT_FALSE(svg.contains(QStringLiteral("Unit Settings")));
  EXPECT_FALSE(svg.contains(QStringLiteral("Calculation time")));
  EXPECT_TRUE(svg.contains(QStringLiteral("Solution window")));
  EXPECT_EQ(layout_.ScrollY, 40);  // the window's own state is left as it was
  ASSERT_FALSE(picture.Png.isNull());
  EXPECT_EQ(picture.Png.width(), 400);
  EXPECT_LT(picture.Png.height(), 300);  // the lines drawn, not the whole window
  // Stops at the first pixel that isn't white, which is enough to show that the picture isn't
  // blank.
  bool inked = false;
  for (int y = 0; y < picture.Png.height() && !inked; ++y)
    for (int x = 0; x < picture.Png.width() && !inked; ++x) inked = picture.Png.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace qor::results
