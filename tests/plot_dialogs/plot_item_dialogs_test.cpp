// The line, box and minimum/maximum dialogs offscreen: settings carried to the other selected objects,
// Delete, the fill rules, refused entries, Cancel, and the line dialog opened by a double click.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QSlider>

#include "commands/command_registry.h"
#include "plot_dialogs/plot_dialog_widgets.h"
#include "plot_dialogs/plot_edit_commands.h"
#include "plot_dialogs/plot_item_dialogs.h"
#include "plot_item_test_support.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"

namespace qor::plot_dialogs {
namespace {

using namespace testing;

// Builds a drawn object for the tests. In these tests kind 0 is opened by the line dialog and
// kinds 1 and 3 are taken by the box dialog. Fields not set here keep the defaults of TObjectItem,
// and later checks rest on them, such as LineType 1 and SingleHead 1 on objects a dialog did not
// change.
TObjectItem Object(std::uint8_t kind, TPackedRect bounds, bool selected) {
  TObjectItem o;
  o.Kind = kind;
  o.Bounds = bounds;
  o.Selected = selected ? 1 : 0;
  return o;
}

// Each test starts from a fresh one-curve plot and puts its own objects into it. There is no
// TearDown, so a test that changes global state has to put it back itself.
class PlotItemDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    shell::StartEngineWithData();
    plot_ = SamplePlot(1);
  }
  TPlotRecord plot_;
};

// OK accepts the limits only when both fields read as numbers. A comma is not taken as a decimal
// sign and an empty field is refused. After a refusal both values stay at the 0 and 1 given to the
// constructor, even if the other field was good: "abc" with "10" still leaves the maximum at 1.
TEST_F(PlotItemDialogsTest, ScaleLimitsReadBothValuesOrMarkTheBadOne) {
  struct TCase {
    const char* Min;
    const char* Max;
    bool Accepted;
    const char* Marked;
  };
  const TCase cases[] = {
      {"-2.5", "1E3", true, nullptr},
      {"abc", "10", false, "MinEdit"},
      {"0", "", false, "MaxEdit"},
      {"1,5", "10", false, "MinEdit"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Min);
    TScaleMinMax dialog(QStringLiteral("Z limits"), 0, 1);
    // The dialog has to be shown first, or the check that a refused OK leaves it visible would
    // fail.
    dialog.show();
    Type(Child<QLineEdit>(dialog, "MinEdit"), QString::fromLatin1(c.Min));
    Type(Child<QLineEdit>(dialog, "MaxEdit"), QString::fromLatin1(c.Max));
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted);
    if (c.Accepted) {
      // These values belong to the one accepted row, where "1E3" reads as 1000. Another accepted
      // row would need its own expected values in the table.
      EXPECT_EQ(dialog.MinValue(), -2.5L);
      EXPECT_EQ(dialog.MaxValue(), 1000);
    } else {
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_TRUE(IsMarkedRefused(Child<QLineEdit>(dialog, c.Marked)));
      EXPECT_EQ(dialog.MinValue(), 0);
      EXPECT_EQ(dialog.MaxValue(), 1);
    }
  }
}

TEST_F(PlotItemDialogsTest, LineSettingsGoToTheOtherSelectedObjects) {
  // Three objects are selected: two lines and a rectangle. The dialog edits the first one and
  // carries settings to the other two; the fourth is there to show that unselected objects are
  // left alone.
  plot_.ObjectItems = {Object(0, {10, 10, 50, 10}, true), Object(0, {10, 30, 50, 30}, true),
                       Object(1, {100, 100, 150, 150}, true), Object(0, {10, 60, 50, 60}, false)};
  TPlotLineDlg dialog(plot_);
  ASSERT_TRUE(dialog.HasObject());
  EXPECT_FALSE(Child<QLineEdit>(dialog, "StartXE")->isEnabled());  // several selected
  Child<QComboBox>(dialog, "LineColorBox")->setCurrentIndex(3);     // colour 2, red
  // The list index is one below the stored type, so index 1 is stored as LineType 2.
  Child<QComboBox>(dialog, "LineBox")->setCurrentIndex(1);
  Child<QRadioButton>(dialog, "OpenB")->setChecked(true);
  Child<QSlider>(dialog, "SizeBar")->setValue(7);
  Child<QCheckBox>(dialog, "MoveableB")->setChecked(false);
  Child<QCheckBox>(dialog, "DoubleArrowB")->setChecked(true);
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const TObjectItem& first = plot_.ObjectItems[0];
  // Red is the low byte of the stored colour.
  EXPECT_EQ(first.LineColor, 0x0000FFu);
  EXPECT_EQ(first.LineType, 2);
  EXPECT_EQ(first.ArrowType, 2);
  EXPECT_EQ(first.ArrowSize, 7);
  // The box is the inverse of the stored flag: "moveable" unchecked gives Locked 1. In the same
  // way "double arrow" checked gives SingleHead 0.
  EXPECT_EQ(first.Locked, 1);
  EXPECT_EQ(first.SingleHead, 0);
  for (std::size_t i : {1u, 2u}) {
    const TObjectItem& o = plot_.ObjectItems[i];
    EXPECT_EQ(o.LineColor, first.LineColor);
    EXPECT_EQ(o.LineType, 2);
    EXPECT_EQ(o.ArrowType, 2);
    EXPECT_EQ(o.ArrowSize, 7);  // the rectangle's corner radius too
    EXPECT_EQ(o.Locked, 1);
    EXPECT_EQ(o.SingleHead, 1);  // "Double arrow" stays with the edited line
  }
  // Position is not among the carried settings, so the second line stays where it was.
  EXPECT_EQ(plot_.ObjectItems[1].Bounds, (TPackedRect{10, 30, 50, 30}));
  EXPECT_EQ(plot_.ObjectItems[3].LineType, 1);  // not selected
  // OK also clears the selection, on the carried-to objects as well as on the edited one.
  for (const TObjectItem& o : plot_.ObjectItems) EXPECT_EQ(o.Selected, 0);
}

TEST_F(PlotItemDialogsTest, LinePositionAndCancel) {
  plot_.ObjectItems = {Object(0, {10, 10, 50, 10}, true)};
  plot_.ObjectItems[0].LineType = 9;  // out of range: taken as the nearest type, dotted, on opening
  {
    TPlotLineDlg dialog(plot_);
    // The copy is taken after the constructor has run, because opening already turns LineType 9
    // into 3. Cancel goes back to this state, not to the 9.
    const TPlotRecord opened = plot_;
    EXPECT_EQ(plot_.ObjectItems[0].LineType, 3);
    Type(Child<QLineEdit>(dialog, "EndXE"), "80");
    Child<QComboBox>(dialog, "LineBox")->setCurrentIndex(0);
    dialog.reject();
    EXPECT_EQ(plot_, opened);
  }
  TPlotLineDlg dialog(plot_);
  dialog.show();
  // The same dialog is used for the bad and the good entry, which shows that a refused OK can be
  // corrected and pressed again.
  Type(Child<QLineEdit>(dialog, "EndXE"), "x");
  dialog.OKBtnClick();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(IsMarkedRefused(Child<QLineEdit>(dialog, "EndXE")));
  Type(Child<QLineEdit>(dialog, "EndXE"), "80");
  Type(Child<QLineEdit>(dialog, "EndYE"), "40");
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(plot_.ObjectItems[0].Bounds, (TPackedRect{10, 10, 80, 40}));
}

TEST_F(PlotItemDialogsTest, BoxFillRulesPlaceAndDelete) {
  // The corners are given in reverse, right before left and bottom before top, to see them put in
  // order: 150..100 becomes 100..150, so the width field shows 50.
  plot_.ObjectItems = {Object(1, {150, 120, 100, 100}, true), Object(2, {200, 100, 240, 120}, false)};
  {
    TPlotBoxDlg dialog(plot_);
    ASSERT_TRUE(dialog.HasObject());
    // the bounds were put in order on opening
    EXPECT_EQ(plot_.ObjectItems[0].Bounds, (TPackedRect{100, 100, 150, 120}));
    EXPECT_EQ(Child<QLineEdit>(dialog, "WidthE")->text(), "50");
    auto* style = Child<QComboBox>(dialog, "FillStyleBox");
    auto* color = Child<QComboBox>(dialog, "FillColorBox");
    // a colour with no fill style switches to solid
    color->setCurrentIndex(3);
    // In Qt, setCurrentIndex does not emit activated, which stands for a choice by the user. The
    // test emits it by hand so that the fill rules run.
    Q_EMIT color->activated(3);
    EXPECT_EQ(style->currentIndex(), 1);
    // no fill turns the colour white
    style->setCurrentIndex(0);
    Q_EMIT style->activated(0);
    EXPECT_EQ(color->currentData().toUInt(), 0xFFFFFFu);
    color->setCurrentIndex(3);
    Q_EMIT color->activated(3);
    Child<QSlider>(dialog, "CurveBar")->setValue(12);
    // Moving the left edge keeps the width: 110 + 50 puts the right edge at 160. The top stays at
    // 100, so height 30 puts the bottom at 130.
    Type(Child<QLineEdit>(dialog, "LeftE"), "110");
    Type(Child<QLineEdit>(dialog, "HeightE"), "30");
    dialog.OKBtnClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  // This refers to an element of the list and must not be used once the list is replaced further
  // down.
  const TObjectItem& box = plot_.ObjectItems[0];
  EXPECT_EQ(box.FillStyle, 1);
  EXPECT_EQ(box.FillColor, 0x0000FFu);
  // A rectangle keeps its corner radius in ArrowSize, the field that holds the arrow size of a
  // line.
  EXPECT_EQ(box.ArrowSize, 12);
  EXPECT_EQ(box.Bounds, (TPackedRect{110, 100, 160, 130}));
  // Delete takes the selected rectangles, ellipses and pictures and keeps the others
  plot_.ObjectItems = {Object(1, {0, 0, 10, 10}, true), Object(3, {20, 0, 30, 10}, true),
                       Object(3, {40, 0, 50, 10}, false), Object(0, {0, 20, 10, 20}, true)};
  TPlotBoxDlg dialog(plot_);
  dialog.DeleteClick();
  EXPECT_EQ(dialog.result(), TPlotBoxDlg::Deleted);
  // The selected line survives because its kind is not one this dialog deletes, and the picture
  // because it is not selected. The two keep their order.
  ASSERT_EQ(plot_.ObjectItems.size(), 2u);
  EXPECT_EQ(plot_.ObjectItems[0].Kind, 3);
  EXPECT_EQ(plot_.ObjectItems[0].Selected, 0);
  EXPECT_EQ(plot_.ObjectItems[1].Kind, 0);
}

TEST_F(PlotItemDialogsTest, DoubleClickOnALineOpensTheLineDialog) {
  auto* area = new QMdiArea;
  area->resize(900, 700);
  area->show();
  commands::TCommandRegistry registry;
  plots::RegisterPlotCommands(registry, area);
  RegisterPlotEditCommands(registry);
  TPlotRecord plot = SamplePlot(1);
  plot.ObjectItems = {Object(0, {120, 80, 200, 80}, false), Object(1, {300, 180, 350, 220}, false)};
  PlotList = {plot};
  plots::PlotWindow()->SyncTabs();
  QApplication::processEvents();
  QString title;
  // Stands in for the modal loop and returns the dialog's result. A line dialog gets size 9 and
  // OK; another dialog is cancelled. It holds a reference to title, so it must be removed before
  // this test ends.
  results::SetModalDialogRunner([&title](QDialog& d) {
    title = d.windowTitle();
    if (auto* line = qobject_cast<TPlotLineDlg*>(&d)) {
      line->findChild<QSlider*>(QStringLiteral("SizeBar"))->setValue(9);
      line->OKBtnClick();
      return line->result();
    }
    d.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  // The point is the middle of the line from 120 to 200 at height 80. It also lies inside the plot
  // frame, so the title check shows that the object under the pointer comes before the frame.
  QTest::mouseDClick(plots::PlotWindow(), Qt::LeftButton, {}, QPoint(160, 80));
  EXPECT_EQ(title, "Plot Line Characteristics");
  EXPECT_EQ(PlotList[0].ObjectItems[0].ArrowSize, 9);
  const TPlotRecord before = PlotList[0];
  QTest::mouseDClick(plots::PlotWindow(), Qt::LeftButton, {}, QPoint(320, 200));
  EXPECT_EQ(title, "Plot Object Characteristics");
  EXPECT_EQ(PlotList[0], before);  // cancelled
  // The checks above are all EXPECT, which do not leave the test when they fail, so this cleanup
  // of the runner, the window area and the global plot list is still reached.
  results::SetModalDialogRunner(nullptr);
  delete area;
  PlotList.clear();
  QApplication::processEvents();
}

}  // namespace
}  // namespace qor::plot_dialogs
